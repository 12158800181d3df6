#include "PopplerReadBack.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text as written: a PDF font's map back to characters may name the
// radical form of a character that shares its glyph (⼿ for 手, ⻚ for 页).
QString unified(const QString& text)
{
    static const QHash<QChar, QChar> simplified{
        {QChar(0x2EC5), QChar(0x89C1)}, {QChar(0x2EC6), QChar(0x89D2)}, {QChar(0x2EC9), QChar(0x8D1D)},
        {QChar(0x2ECB), QChar(0x8F66)}, {QChar(0x2ED0), QChar(0x9485)}, {QChar(0x2ED3), QChar(0x957F)},
        {QChar(0x2ED4), QChar(0x95E8)}, {QChar(0x2EDA), QChar(0x9875)}, {QChar(0x2EDB), QChar(0x98CE)},
        {QChar(0x2EDC), QChar(0x98DE)}, {QChar(0x2EE2), QChar(0x9A6C)}, {QChar(0x2EE5), QChar(0x9C7C)},
        {QChar(0x2EE6), QChar(0x9E1F)}, {QChar(0x2EE9), QChar(0x9EC4)}, {QChar(0x2EEC), QChar(0x9F50)},
        {QChar(0x2EEE), QChar(0x9F7F)},
    };
    QString out = text;
    for (QChar& c : out) {
        if (c.unicode() >= 0x2F00 && c.unicode() <= 0x2FDF)   // Kangxi radicals
            c = QString(c).normalized(QString::NormalizationForm_KC).at(0);
        c = simplified.value(c, c);
    }
    return out;
}

QString info(const QString& path, int page)
{
    return run("pdfinfo", {"-f", QString::number(page), "-l", QString::number(page), path});
}

} // namespace

int pdfPageCount(const QString& path)
{
    const auto m = QRegularExpression(R"(^Pages:\s+(\d+))", QRegularExpression::MultilineOption)
                       .match(run("pdfinfo", {path}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QSizeF pdfPageSize(const QString& path, int page)
{
    const auto m = QRegularExpression(R"(size:\s+([\d.]+) x ([\d.]+) pts)").match(info(path, page));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

QString pdfText(const QString& path, int page)
{
    QStringList args;
    if (page > 0)
        args << "-f" << QString::number(page) << "-l" << QString::number(page);
    return unified(run("pdftotext", args << "-layout" << path << "-"));
}

QList<PdfWord> pdfWords(const QString& path)
{
    QList<PdfWord> words;
    QXmlStreamReader xml(run("pdftotext", {"-bbox", path, "-"}));
    int page = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page")) {
            ++page;
        } else if (xml.name() == QLatin1String("word")) {
            const auto a = xml.attributes();
            const QRectF box(QPointF(a.value("xMin").toDouble(), a.value("yMin").toDouble()),
                             QPointF(a.value("xMax").toDouble(), a.value("yMax").toDouble()));
            words.append({page, unified(xml.readElementText()), box});
        }
    }
    return words;
}

QString pdfScreenshot(const QString& pdf, const QString& name, int page, int dpi)
{
    QString dir = qEnvironmentVariable("GUARDRAIL_SCREENSHOT_DIR");
    if (dir.isEmpty())
        dir = QDir::temp().filePath("guardrail-screenshots");
    QDir().mkpath(dir);
    const QString base = QDir(dir).filePath(name);
    QProcess p;
    p.start("pdftoppm", {"-png", "-r", QString::number(dpi), "-f", QString::number(page), "-l", QString::number(page),
                         "-singlefile", pdf, base});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QFileInfo::exists(base + ".png") ? base + ".png" : QString();
}
