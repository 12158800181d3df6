// cutplan: stock-bar cutting plans for groups of pieces given as JSON Lines.
#include "Ctl.h"
#include "CutplanJson.h"
#include "LayoutJson.h"

#include <QJsonDocument>

#include <fstream>
#include <iostream>

namespace {

// One output line for one input line; false when it is an error line.
bool planLine(const QByteArray& bytes)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        printLine(cutErrorLine({}, QStringLiteral("not valid JSON: %1").arg(parseError.errorString())));
        return false;
    }
    if (!doc.isObject()) {
        printLine(cutErrorLine({}, QStringLiteral("each line must be a JSON object")));
        return false;
    }
    const QJsonObject o = doc.object();
    try {
        const cutting::Plan plan = cutting::planGroup(readCutGroup(o));
        printLine(cutPlanLine(plan));
        return plan.error.empty();
    } catch (const JsonInputError& e) {
        printLine(cutErrorLine(o.value("group").toString(), e.message));
        return false;
    }
}

} // namespace

int cmdCutplan(CtlContext&, const CtlArgs& args)
{
    const QString source = args.value("pieces");
    if (source.isEmpty())
        throw CtlUsageError(QStringLiteral("cutplan needs --pieces FILE (or - for stdin)"));
    std::ifstream file;
    if (source != "-") {
        file.open(source.toStdString());
        if (!file)
            throw CtlError(QStringLiteral("cannot read %1").arg(source));
    }
    std::istream& in = source == "-" ? std::cin : file;
    bool allPlanned = true;
    std::string line;
    while (std::getline(in, line)) {
        const QByteArray bytes = QByteArray::fromStdString(line).trimmed();
        if (!bytes.isEmpty())   // a blank line is no group
            allPlanned = planLine(bytes) && allPlanned;
    }
    return allPlanned ? 0 : 1;
}
