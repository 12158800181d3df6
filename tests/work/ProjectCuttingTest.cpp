// Cutting plans of a whole project: groups read from the feed views, planned
// on the stock lengths and offcuts of each model, confirmed into the stock.
#include "support/BillFixture.h"
#include "support/TestDb.h"

#include "data/CuttingData.h"
#include "work/ProjectCutting.h"

#include <map>

namespace {

const QString kWhite = QStringLiteral("白色");

// How often each length is cut over all bars of a plan.
std::map<double, int> cutLengths(const cutting::Plan& plan)
{
    std::map<double, int> out;
    for (const auto& p : plan.patterns)
        for (const auto& c : p.cuts)
            out[c.length] += p.count;
    return out;
}

std::map<double, int> demand(const cutting::Group& g)
{
    std::map<double, int> out;
    for (const auto& p : g.pieces)
        out[p.length] += p.count;
    return out;
}

} // namespace

class ProjectCuttingTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        const int user = insertTestUser(*dm, "alice", QStringLiteral("张三"));
        project = insertTestProject(*dm, user, QStringLiteral("阳光花园"));
        insertTestBill(*dm, project, TestBill(QStringLiteral("1")));
        insertTestBill(*dm, project, TestBill(QStringLiteral("2"), "3000", "1100", {}, "4200", "1"));
        handrail = testModelID(*dm, 11);
    }
    const ProjectCutGroup& handrailGroup(const ProjectCutInput& in)
    {
        for (const auto& g : in.groups)
            if (g.categoryID == 11)
                return g;
        throw std::logic_error("no handrail group");
    }
    int remnantCount(double length)
    {
        for (const auto& r : remnantsOf(*dm, handrail, kWhite))
            if (std::abs(r.length - length) < 0.01)
                return r.count;
        return 0;
    }
    int project = 0;
    int handrail = 0;
};

TEST_P(ProjectCuttingTest, OneGroupPerModelAndColourWithTheStoredSettings)
{
    saveCutSettings(*dm, {2, 5, 400, 0.5});
    saveStockLengths(*dm, handrail, {{handrail, 6500, 120}, {handrail, 5800, 100}});
    addRemnants(*dm, handrail, kWhite, 2600, 2);

    const ProjectCutInput in = readProjectCutInput(*dm, project);
    ASSERT_EQ(in.groups.size(), 4u);   // handrail, column, crosspiece, vertical bar
    EXPECT_EQ(in.settings.kerf, 2);
    EXPECT_EQ(in.settings.trim, 5);
    EXPECT_EQ(in.settings.minRemnant, 400);
    EXPECT_EQ(in.settings.timeLimitSeconds, 0.5);

    const ProjectCutGroup& h = handrailGroup(in);
    EXPECT_EQ(h.group.name, "扶手 60x40 白色");
    ASSERT_EQ(h.group.stock.size(), 3u);
    EXPECT_EQ(h.group.stock[0].length, 5800);
    EXPECT_EQ(h.group.stock[0].price.value_or(0), 100);
    EXPECT_EQ(h.group.stock[1].length, 6500);
    EXPECT_TRUE(h.group.stock[2].remnant);
    EXPECT_EQ(h.group.stock[2].available, 2);
    ASSERT_EQ(h.group.pieces.size(), 2u);
    EXPECT_EQ(h.group.pieces[0].label, "2");
    EXPECT_EQ(h.group.pieces[0].length, 4200);
    EXPECT_EQ(h.group.pieces[0].count, 2);

    // A model without lengths of its own is bought in bars of 6 m.
    for (const auto& g : in.groups)
        if (g.categoryID != 11) {
            ASSERT_EQ(g.group.stock.size(), 1u) << g.group.name;
            EXPECT_EQ(g.group.stock[0].length, kDefaultStockLength);
        }
}

TEST_P(ProjectCuttingTest, OffcutsLongestFirstReadOnceForAllGroups)
{
    addRemnants(*dm, handrail, kWhite, 2600, 2);
    addRemnants(*dm, handrail, kWhite, 3100, 1);
    addRemnants(*dm, testModelID(*dm, 12), kWhite, 1500, 4);

    CutPlanOptions without;
    without.useRemnants = false;
    dm->resetStatementCount();
    const ProjectCutInput plain = readProjectCutInput(*dm, project, without);
    const long long plainStatements = dm->statementCount();
    dm->resetStatementCount();
    const ProjectCutInput in = readProjectCutInput(*dm, project);
    // One more statement for the offcuts of all four groups together.
    EXPECT_EQ(dm->statementCount(), plainStatements + 1);
    ASSERT_EQ(in.groups.size(), plain.groups.size());

    const ProjectCutGroup& h = handrailGroup(in);
    ASSERT_EQ(h.group.stock.size(), 3u);
    EXPECT_EQ(h.group.stock[1].length, 3100);
    EXPECT_EQ(h.group.stock[1].available, 1);
    EXPECT_EQ(h.group.stock[2].length, 2600);
    EXPECT_EQ(h.group.stock[2].available, 2);
    for (const auto& g : in.groups)
        if (g.categoryID == 12) {
            ASSERT_EQ(g.group.stock.size(), 2u);
            EXPECT_EQ(g.group.stock[1].length, 1500);
            EXPECT_EQ(g.group.stock[1].available, 4);
        }
}

TEST_P(ProjectCuttingTest, OptionsReplaceTheStoredValues)
{
    saveStockLengths(*dm, handrail, {{handrail, 6500, 120}});
    addRemnants(*dm, handrail, kWhite, 2600, 2);
    CutPlanOptions o;
    o.kerf = 4;
    o.trim = 0;
    o.stock = {5000, 7000};
    o.useRemnants = false;
    const ProjectCutInput in = readProjectCutInput(*dm, project, o);
    EXPECT_EQ(in.settings.kerf, 4);
    EXPECT_EQ(in.settings.trim, 0);
    EXPECT_EQ(in.settings.minRemnant, 500);
    for (const auto& g : in.groups) {
        ASSERT_EQ(g.group.stock.size(), 2u);
        EXPECT_EQ(g.group.stock[1].length, 7000);
        EXPECT_FALSE(g.group.stock[0].price);
    }
}

TEST_P(ProjectCuttingTest, EveryPieceIsCutOnceWithItsOrderNumber)
{
    const ProjectCutInput in = readProjectCutInput(*dm, project);
    std::vector<int> reported;
    const ProjectCutPlan plan = planProjectCuts(in, [&](int done, int total) {
        reported.push_back(done);
        EXPECT_EQ(total, 4);
    });
    EXPECT_TRUE(plan.complete());
    EXPECT_EQ(reported, (std::vector<int>{0, 1, 2, 3, 4}));
    ASSERT_EQ(plan.plans.size(), 4u);
    for (size_t i = 0; i < plan.plans.size(); ++i) {
        SCOPED_TRACE(plan.groups[i].group.name);
        EXPECT_TRUE(plan.plans[i].error.empty()) << plan.plans[i].error;
        EXPECT_EQ(cutLengths(plan.plans[i]), demand(plan.groups[i].group));
    }
    // Handrails 5000 ×2 (order 1) and 4200 ×2 (order 2): one piece per bar.
    const cutting::Plan& h = plan.plans[0];
    EXPECT_EQ(h.bars, 4);
    QStringList labels;
    for (const auto& p : h.patterns)
        for (const auto& c : p.cuts)
            for (const auto& l : c.labels)
                labels << QString::fromStdString(l);
    labels.sort();
    labels.removeDuplicates();
    EXPECT_EQ(labels, QStringList({"1", "2"}));
}

TEST_P(ProjectCuttingTest, OffcutsAreCutBeforeNewBarsAndTheStockFollowsTheConfirmedPlan)
{
    // Room for one 4200 each: 4210 + 3 leaves nothing worth keeping on 4300,
    // 5200 - 4213 = 987 goes back to the stock.
    addRemnants(*dm, handrail, kWhite, 4300, 1);
    addRemnants(*dm, handrail, kWhite, 5200, 1);
    const ProjectCutPlan plan = planProjectCuts(readProjectCutInput(*dm, project));
    const cutting::Plan& h = plan.plans[0];
    EXPECT_EQ(h.remnantBars, 2);
    EXPECT_EQ(h.bars, 2);   // the two 5000 on new bars

    const CutConfirmResult r = confirmCutPlan(*dm, plan);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.remnantsTaken, 2);
    EXPECT_EQ(remnantCount(4300), 0);
    EXPECT_EQ(remnantCount(5200), 0);
    EXPECT_EQ(remnantCount(987), 1);
    // Reusable remnants of the other groups went in as well, under their models.
    int added = 0;
    for (const auto& row : readRemnants(*dm))
        added += row.count;
    EXPECT_EQ(added, r.remnantsAdded);
    EXPECT_EQ(r.message, kCutPlanConfirmedText.arg(2).arg(r.remnantsAdded));
}

TEST_P(ProjectCuttingTest, AStockThatChangedOrAnUnfinishedPlanChangesNothing)
{
    // The vertical bars are the last group: the handrails before them leave
    // reusable remnants, which must not stay when the bars' offcut is gone.
    const int bars = testModelID(*dm, 15);
    addRemnants(*dm, bars, kWhite, 5910, 1);   // holds six bars, saving a new one
    const ProjectCutPlan plan = planProjectCuts(readProjectCutInput(*dm, project));
    ASSERT_EQ(plan.plans.back().remnantBars, 1);
    ASSERT_TRUE(plan.plans.front().patterns.front().reusable);
    // Someone else used the offcut in the meantime.
    ASSERT_TRUE(takeRemnants(*dm, bars, kWhite, 5910, 1));
    addRemnants(*dm, bars, kWhite, 3000, 1);

    const CutConfirmResult changed = confirmCutPlan(*dm, plan);
    EXPECT_FALSE(changed.ok);
    EXPECT_EQ(changed.message, kRemnantStockChangedText);
    ASSERT_EQ(readRemnants(*dm).size(), 1);
    EXPECT_EQ(readRemnants(*dm)[0].length, 3000);

    int polls = 0;
    const ProjectCutPlan stopped =
        planProjectCuts(readProjectCutInput(*dm, project), {}, [&] { return ++polls > 1; });
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_LT(stopped.plans.size(), stopped.groups.size());
    const CutConfirmResult unfinished = confirmCutPlan(*dm, stopped);
    EXPECT_FALSE(unfinished.ok);
    EXPECT_EQ(unfinished.message, kCutPlanIncompleteText);
    EXPECT_EQ(readRemnants(*dm).size(), 1);
}

INSTANTIATE_DB_TEST(ProjectCuttingTest);

// 保存设置 of 开料优化: a kerf or trim as long as the shortest bar, or a price
// no bar has, is refused naming its box.
TEST(CutSettingsProblem, KerfAndTrimBelowTheShortestBarPricesBelowABillion)
{
    struct Case {
        double kerf, trim;
        QList<double> lengths, prices;
        const char* box;   // empty: accepted
        QString message;
    };
    const Case cases[] = {
        {3, 10, {}, {}, "", {}},
        {5999, 5999, {}, {}, "", {}},
        {6000, 10, {}, {}, "kerf", QStringLiteral("锯缝必须小于最短的定尺长度（6000）")},
        {1e19, 10, {6500}, {}, "kerf", QStringLiteral("锯缝必须小于最短的定尺长度（6000）")},
        {3, 2000, {5800, 2000}, {}, "trim", QStringLiteral("端头切除必须小于最短的定尺长度（2000）")},
        {3, 10, {5800}, {1e308}, "price", QStringLiteral("单价必须小于1000000000")},
        {3, 10, {5800}, {999999999}, "", {}},
    };
    for (const Case& c : cases) {
        QString box;
        EXPECT_EQ(cutSettingsProblem(c.kerf, c.trim, c.lengths, c.prices, &box), c.message) << c.kerf << " " << c.trim;
        EXPECT_EQ(box, QString::fromLatin1(c.box));
    }
}
