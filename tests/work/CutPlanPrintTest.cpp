// The printed cutting plan, read back from its PDF: text at a size a person
// reads on A4 (the font in points at the device's resolution, not screen
// pixels scaled up), every group's header and pattern, continued over pages.
#include "work/CutPlanPrint.h"
#include "work/CutPlanReport.h"
#include "support/PopplerReadBack.h"

#include <QPageLayout>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

ProjectCutGroup group(const QString& category, const QString& model, std::vector<cutting::Piece> pieces)
{
    ProjectCutGroup g;
    g.category = category;
    g.model = model;
    g.colour = QStringLiteral("白色");
    g.group.name = (category + ' ' + model).toStdString();
    g.group.stock = {cutting::Stock(6000)};
    g.group.pieces = std::move(pieces);
    g.group.settings.timeLimitSeconds = 1;
    return g;
}

ProjectCutPlan planOf(std::vector<ProjectCutGroup> groups)
{
    ProjectCutInput input;
    input.groups = std::move(groups);
    return planProjectCuts(input);
}

// Prints at 1200 dpi, as a high-resolution printer does.
QString printed(const ProjectCutPlan& plan, const QString& path)
{
    QPdfWriter writer(path);
    writer.setResolution(1200);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
    EXPECT_TRUE(printCutPlan(writer, plan, QStringLiteral("阳光花园"), cutting::Settings{}));
    return path;
}

// Text without its spacing: pdftotext spaces words as it measures them.
QString flat(QString text)
{
    return text.remove(QRegularExpression("\\s"));
}

} // namespace

TEST(CutPlanPrint, TextIsReadableAndEveryFigureIsOnThePage)
{
    QTemporaryDir dir;
    const ProjectCutPlan plan = planOf({group(QStringLiteral("扶手"), "50x50", {{2400, 3, "1"}, {1070, 2, "2,3"}}),
                                        group(QStringLiteral("横杆"), "40x20", {{1025, 8, "10"}})});
    const QString pdf = printed(plan, dir.filePath("plan.pdf"));
    EXPECT_EQ(pdfPageCount(pdf), 1);
    const QList<PdfWord> words = pdfWords(pdf);
    ASSERT_FALSE(words.isEmpty());
    // Word boxes are about 1.4 times the font's size: 7.5 to 13 pt fonts, a
    // size read at arm's length on A4 (the screen-pixel layout scaled up for a
    // 1200-dpi printer gave boxes over 100 pt).
    for (const PdfWord& w : words) {
        EXPECT_GE(w.box.height(), 9) << w.text.toStdString();
        EXPECT_LE(w.box.height(), 20) << w.text.toStdString();
        EXPECT_LE(w.box.right(), 842 + 0.5) << w.text.toStdString();
    }
    const QString text = flat(pdfText(pdf));
    for (const QString& want : {QStringLiteral("扶手"), QStringLiteral("50x50"), QStringLiteral("白色"),
                                QStringLiteral("新料支数"), QStringLiteral("下界"), QStringLiteral("废料率"),
                                QStringLiteral("横杆"), QStringLiteral("2400"), QStringLiteral("1070"),
                                QStringLiteral("序号：1,2,3"), QStringLiteral("1025")})
        EXPECT_TRUE(text.contains(flat(want))) << want.toStdString();
    for (size_t i = 0; i < plan.plans.size(); ++i)
        for (const auto& p : plan.plans[i].patterns)
            EXPECT_TRUE(text.contains(flat(patternText(p)))) << patternText(p).toStdString();
}

TEST(CutPlanPrint, LongPlansContinueOnNewPagesWithTheirTitle)
{
    QTemporaryDir dir;
    std::vector<cutting::Piece> pieces;
    // Lengths that share no bar well: one pattern each.
    for (int i = 0; i < 30; ++i)
        pieces.push_back({3100.0 + 37 * i, 1, std::to_string(i + 1)});
    const ProjectCutPlan plan = planOf({group(QStringLiteral("立柱"), "50x50", pieces)});
    const QString pdf = printed(plan, dir.filePath("long.pdf"));
    const int pages = pdfPageCount(pdf);
    EXPECT_GE(pages, 2);
    EXPECT_FALSE(pdfScreenshot(pdf, "cut-plan-print").isEmpty());
    for (int page = 1; page <= pages; ++page) {
        const QString text = flat(pdfText(pdf, page));
        EXPECT_TRUE(text.contains(QStringLiteral("开料优化：阳光花园"))) << page;
        EXPECT_TRUE(text.contains(QStringLiteral("第%1页").arg(page))) << page;
    }
    int patternsPrinted = 0;
    const QString all = flat(pdfText(pdf));
    for (const auto& p : plan.plans[0].patterns)
        patternsPrinted += all.contains(flat(patternText(p))) ? 1 : 0;
    EXPECT_EQ(patternsPrinted, int(plan.plans[0].patterns.size()));
}
