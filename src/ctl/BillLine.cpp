#include "BillLine.h"

#include "Ctl.h"
#include "core/Numeric.h"
#include "data/FeedingParams.h"
#include "data/Lookups.h"
#include "data/MaterialPicks.h"
#include "data/Users.h"

namespace {

QString categoryCaption(int category)
{
    switch (category) {
    case kHandrailCategory:
        return QStringLiteral("扶手");
    case kColumnCategory:
        return QStringLiteral("立柱");
    case kCrosspieceCategory:
        return QStringLiteral("横杆");
    case kStandpipeCategory:
        return QStringLiteral("竖杆");
    default:
        return QStringLiteral("玻璃");
    }
}

LineModel fromListed(const MaterialModel& m, int category)
{
    LineModel out;
    out.id = m.mainmaterialID;
    out.pickerText = m.pickerText(category);
    out.thick = m.Thick;
    if (category == kHandrailCategory) {
        out.dimension = m.length.toDouble();
        out.width = m.Width.toDouble();
    } else {
        out.dimension = m.Width.toDouble();
    }
    return out;
}

} // namespace

BillTarget billTarget(CtlContext& ctx, const CtlArgs& opts)
{
    BillTarget target{opts.intValue("project"), {}};
    const QString login = opts.required("user");
    TDM& dm = ctx.dm();
    if (getProjectName(dm, target.projectID).isEmpty())
        throw CtlError(QStringLiteral("no project %1").arg(target.projectID));
    const std::optional<int> user = userIDOfLogin(dm, login);
    if (!user)
        throw CtlError(QStringLiteral("no user %1").arg(login));
    target.userID = QString::number(*user);
    return target;
}

QJsonObject withUserParams(QJsonObject line, const FeedingParams& p)
{
    for (const BillParamCopy& c : billParamCopies()) {
        const QString key = QString::fromLatin1(c.column);
        const std::optional<double> value = parseNumber(p.*(c.field));
        if (!line.contains(key) && value)
            line.insert(key, *value);
    }
    if (!line.contains("spaceCalmethod"))
        line.insert("spaceCalmethod", spaceCalmethodFromDefault(p.spaceCalmethod));
    return line;
}

QString boxText(const QJsonObject& line, const char* key)
{
    const QJsonValue v = line.value(QLatin1String(key));
    return v.isUndefined() || v.isNull() ? QString() : jsonText(key, v).trimmed();
}

LineModel lineModel(TDM& dm, const QJsonObject& line, const char* key, int category)
{
    const QJsonValue value = line.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) {
        const QList<MaterialModel> commons = loadCommonModels(dm, category);
        return commons.isEmpty() ? LineModel{} : fromListed(commons.first(), category);
    }
    if (!value.isObject())
        throw JsonInputError{QStringLiteral("%1 must be an object {\"model\": ..., \"shape\": ...}").arg(key)};
    const QJsonObject m = value.toObject();
    const QString name = jsonText("model", m.value("model")).trimmed();
    const bool glass = category == kGlassCategory;
    const QString shape = glass ? name : m.value("shape").toString().trimmed();
    LineModel out;
    out.pickerText = glass ? name : name + "-" + shape;
    out.id = findMaterialID(dm, name, shape, category);
    out.thick = out.id.isEmpty() ? QString() : getMaterialWidth(dm, out.id);
    // Glass models without a shape type are found through the listed row.
    if (out.id.isEmpty() && glass) {
        for (const MaterialModel& g : loadCommonModels(dm, category)) {
            if (g.ModelName == name) {
                out.id = g.mainmaterialID;
                out.thick = g.Thick;
            }
        }
    }
    if (out.id.isEmpty())
        throw JsonInputError{categoryCaption(category) + QStringLiteral("型号“%1”不存在").arg(out.pickerText)};
    if (glass)
        return out;
    const double width = parseNumber(getMaterialWidth(dm, out.id)).value_or(0);
    if (category == kHandrailCategory) {
        out.dimension = parseNumber(getMaterialLength(dm, out.id)).value_or(0);
        out.width = width;
    } else {
        out.dimension = width;
    }
    return out;
}

void refuseModelSizes(const QJsonObject& line)
{
    for (const char* key : {"HandrailWidth", "ColumnWidth", "CrosspieceWidth", "standpipeWidth"}) {
        if (line.contains(QLatin1String(key)))
            throw JsonInputError{QStringLiteral("%1 comes from the model and cannot be given").arg(key)};
    }
}

LineTexts lineTexts(TDM& dm, const QJsonObject& line)
{
    LineTexts t;
    t.GuardrailPin = line.contains("GuardrailPin") ? boxText(line, "GuardrailPin") : QStringLiteral("1");
    if (line.contains("GuardrailColor"))
        t.GuardrailColor = jsonText("GuardrailColor", line.value("GuardrailColor")).trimmed();
    else
        t.GuardrailColor = loadColorValues(dm).value(0);
    t.remark = line.contains("remark") ? jsonText("remark", line.value("remark")).trimmed() : QString();
    return t;
}
