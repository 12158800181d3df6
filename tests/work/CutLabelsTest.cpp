// Labels for every cut piece: one PDF page of the stored size per piece of
// the confirmed (or a fresh) plan, in cutting order, and a QR code that a
// scanner reads back as the piece's fields.
#include "support/BillFixture.h"
#include "support/PopplerReadBack.h"
#include "support/TestDb.h"

#include "data/CuttingData.h"
#include "work/CutLabels.h"
#include "work/ProjectCutting.h"

#include <QProcess>
#include <QTemporaryDir>

namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;

int pieceCount(const ProjectCutPlan& plan)
{
    int n = 0;
    for (const auto& p : plan.plans)
        for (const auto& pattern : p.patterns)
            n += pattern.count * int(pattern.cuts.size());
    return n;
}

// What zbarimg reads from the picture of a page; empty when it reads nothing.
QString scannedCode(const QString& pdf, int page)
{
    const QString png = pdfScreenshot(pdf, QStringLiteral("label-%1").arg(page), page, 300);
    if (png.isEmpty())
        return {};
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), png});
    if (!zbar.waitForFinished(60000) || zbar.exitCode() != 0)
        return {};
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

} // namespace

class CutLabelsTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        const int user = insertTestUser(*dm, "alice", QStringLiteral("张三"));
        project = insertTestProject(*dm, user, QStringLiteral("阳光花园"));
        insertTestBill(*dm, project, TestBill(QStringLiteral("1")));
        insertTestBill(*dm, project, TestBill(QStringLiteral("2"), "3000", "1100", {}, "4200", "1"));
        ASSERT_TRUE(dir.isValid());
        pdf = dir.filePath(QStringLiteral("labels.pdf"));
    }
    int project = 0;
    QTemporaryDir dir;
    QString pdf;
};

TEST_P(CutLabelsTest, OnePageOfTheStoredSizePerPieceOfTheConfirmedPlan)
{
    LabelFileResult none = writeProjectLabels(*dm, project, false, pdf);
    EXPECT_FALSE(none.written);
    EXPECT_EQ(none.message, kNoConfirmedPlanText);

    const ProjectCutPlan plan = planProjectCuts(readProjectCutInput(*dm, project));
    ASSERT_TRUE(confirmCutPlan(*dm, plan).ok);
    const int pieces = pieceCount(plan);
    ASSERT_GT(pieces, 10);

    // The confirmed plan comes back as it was, with every piece's order number.
    const std::optional<ProjectCutPlan> stored = readConfirmedCutPlan(*dm, project);
    ASSERT_TRUE(stored.has_value());
    ASSERT_EQ(stored->plans.size(), plan.plans.size());
    for (size_t g = 0; g < plan.plans.size(); ++g) {
        EXPECT_EQ(stored->groups[g].model, plan.groups[g].model);
        ASSERT_EQ(stored->plans[g].patterns.size(), plan.plans[g].patterns.size());
        for (size_t i = 0; i < plan.plans[g].patterns.size(); ++i)
            EXPECT_EQ(stored->plans[g].patterns[i].barLabels, plan.plans[g].patterns[i].barLabels);
    }

    const struct {
        double width, height;
    } sizes[] = {{60, 40}, {80, 50}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.width);
        if (size.width != 60)
            saveLabelSize(*dm, {size.width, size.height});
        const LabelFileResult r = writeProjectLabels(*dm, project, false, pdf);
        ASSERT_TRUE(r.written) << r.message.toStdString();
        EXPECT_EQ(r.pages, pieces);
        EXPECT_EQ(pdfPageCount(pdf), pieces);
        for (int page : {1, pieces}) {
            const QSizeF points = pdfPageSize(pdf, page);
            EXPECT_NEAR(points.width(), size.width * kPointsPerMm, 0.5);
            EXPECT_NEAR(points.height(), size.height * kPointsPerMm, 0.5);
        }
    }
}

TEST_P(CutLabelsTest, PiecesInCuttingOrderAndTheCodeReadsAsTheirFields)
{
    const ProjectCutPlan plan = planProjectCuts(readProjectCutInput(*dm, project));
    const std::vector<PieceLabel> labels = pieceLabels(plan, QStringLiteral("阳光花园"));
    ASSERT_EQ(int(labels.size()), pieceCount(plan));
    // Bar by bar within a group, positions from 1 on each bar.
    for (size_t i = 1; i < labels.size(); ++i) {
        const PieceLabel &a = labels[i - 1], &b = labels[i];
        if (a.model == b.model && a.category == b.category && a.colour == b.colour && a.bar == b.bar)
            EXPECT_EQ(b.position, a.position + 1);
        else
            EXPECT_EQ(b.position, 1);
        EXPECT_FALSE(b.suit.isEmpty());
        EXPECT_LE(b.bar, b.bars);
    }
    // Handrails first: order 1 is 5000 long, order 2 4200.
    EXPECT_EQ(labels[0].category, QStringLiteral("扶手"));
    EXPECT_EQ(labels[0].suit, labels[0].length == 5000 ? QStringLiteral("1") : QStringLiteral("2"));

    // A fresh plan (--plan) labels without confirming or touching the stock.
    addRemnants(*dm, testModelID(*dm, 11), QStringLiteral("白色"), 5200, 1);
    const LabelFileResult r = writeProjectLabels(*dm, project, true, pdf);
    ASSERT_TRUE(r.written) << r.message.toStdString();
    EXPECT_FALSE(readConfirmedCutPlan(*dm, project).has_value());
    ASSERT_EQ(readRemnants(*dm).size(), 1);
    EXPECT_EQ(readRemnants(*dm)[0].count, 1);

    const std::vector<PieceLabel> fresh =
        pieceLabels(planProjectCuts(readProjectCutInput(*dm, project)), QStringLiteral("阳光花园"));
    ASSERT_EQ(r.pages, int(fresh.size()));
    for (int page : {1, r.pages}) {
        SCOPED_TRACE(page);
        const PieceLabel& l = fresh[size_t(page - 1)];
        const QString code = scannedCode(pdf, page);
        EXPECT_EQ(code, pieceLabelCode(l));
        EXPECT_TRUE(code.contains(QStringLiteral("序号:") + l.suit));
        EXPECT_TRUE(code.contains(QStringLiteral("型号:") + l.model));
    }
}

INSTANTIATE_DB_TEST(CutLabelsTest);
