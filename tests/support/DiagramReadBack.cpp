#include "DiagramReadBack.h"

#include "core/DivisionDiagram.h"
#include "core/Numeric.h"

#include <QFile>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

QStringList svgTextList(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    QXmlStreamReader xml(&f);
    QStringList texts;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("text"))
            texts << xml.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return texts;
}

QString mm(double v)
{
    return numberText(oneDecimal(v));
}

} // namespace

QSet<QString> svgTexts(const QString& path)
{
    QSet<QString> texts;
    for (const QString& t : svgTextList(path))
        texts.insert(t.trimmed());
    return texts;
}

QString svgJoinedText(const QString& path)
{
    return svgTextList(path).join(QString());
}

QSet<QString> expectedDimensions(const LayoutInput& in)
{
    GuardrailLayout g;
    EXPECT_TRUE(AccountingGuardrail(in, g));
    const DiagramGeometry d = DiagramGeometry::of(in, g, 1);
    QSet<QString> want{mm(d.length), mm(d.height), mm(d.spacing), mm(d.columnX(0) - d.columnWidth / 2),
                       mm(d.length - d.columnX(d.columnTotal() - 1) - d.columnWidth / 2), mm(d.top), mm(d.low)};
    for (qint64 k = 0; k < d.columnTotal(); ++k)
        want.insert(mm(d.columnX(k)));
    const double inner = d.bayInnerLeft(0);
    if (d.glass) {
        want << mm(d.glassRect(0).width()) << mm(d.glassRect(0).height()) << mm(d.glassRect(0).left() - inner);
        return want;
    }
    double edge = inner;
    for (qint64 j = 0; j < d.perBay; ++j) {
        const double x = d.standpipeX(0, j);
        want << mm(x - inner) << mm(x - d.standpipeWidth / 2 - edge);
        edge = x + d.standpipeWidth / 2;
    }
    want << mm(inner + d.spacing - edge) << mm(d.standpipeBottomY() - d.standpipeTopY());
    return want;
}
