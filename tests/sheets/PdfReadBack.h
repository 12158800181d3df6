#pragma once
// Reads a written PDF back with poppler's tools (pdftotext, pdfinfo), so the
// tests check what a reader or printer gets, not our own model.
#include <QProcess>
#include <cmath>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>
#include <gtest/gtest.h>

inline QString pdfToolOutput(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The CJK font draws some ideographs with the glyph of a radical (生 and ⽣,
// 页 and ⻚), and Qt's PDF names the glyph by the radical's code point, so a
// reader extracts the radical. Takes them back to the ideographs: the Kangxi
// radicals by their compatibility form, the simplified supplement ones the
// sheets use by hand.
inline QString withoutRadicals(QString text)
{
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x2F00 && u <= 0x2FDF)
            c = QString(c).normalized(QString::NormalizationForm_KC).at(0);
        else if (u == 0x2EDA)
            c = QChar(0x9875);   // 页
        else if (u == 0x2ED3)
            c = QChar(0x957F);   // 长
        else if (u == 0x2ED4)
            c = QChar(0x95E8);   // 门
    }
    return text;
}

// The text of the PDF without spaces (where they fall between glyphs is the
// reader's guess) and with ideographs for radicals.
inline QString pdfWords(const QString& path, const QStringList& options = {})
{
    return withoutRadicals(
        pdfToolOutput(QStringLiteral("pdftotext"), options + QStringList{path, QStringLiteral("-")}).remove(' '));
}

// Width and height in points of every page ("Page    1 size: 842 x 595 pts (A4)").
inline QList<QSizeF> pdfPageSizes(const QString& path)
{
    const QString info = pdfToolOutput(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                                  QStringLiteral("-l"), QStringLiteral("999"), path});
    static const QRegularExpression size(QStringLiteral("Page +\\d+ size: +([0-9.]+) x ([0-9.]+) pts \\(A4\\)"));
    QList<QSizeF> out;
    for (auto it = size.globalMatch(info); it.hasNext();) {
        const auto m = it.next();
        out << QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
    }
    return out;
}

// True when every page is A4 landscape (and there is one).
inline bool allA4Landscape(const QString& path)
{
    const QList<QSizeF> pages = pdfPageSizes(path);
    for (const QSizeF& s : pages)
        if (std::abs(s.width() - 841.89) > 1 || std::abs(s.height() - 595.28) > 1)
            return false;
    return !pages.isEmpty();
}
