/*
 * Tests binding parts to projects and to single bills, and how those bindings feed the parts
 * sheets. The fixture builds one project with two bills and three parts of two types and two
 * dusting kinds. Each test binds through the data functions, then checks the stored rows, the
 * lookup of parts not yet bound and the summed counts. Project bindings are unique by part, group
 * and project. A bill's bindings are written all together or not at all, and each counts once per
 * set of the bill.
 */
#include "support/BillFixture.h"
#include "support/TestDb.h"

#include "data/Bindings.h"
#include "data/ShippingSheetData.h"
#include "data/Workspace.h"

class BindingsTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The user made here only owns the project; no test uses it again.
        project = insertTestProject(*dm, insertTestUser(*dm, "alice", QStringLiteral("张三")), "P");
        bill = insertTestBill(*dm, project, {"1"});   // two sets (GuardrailPin 2)
        // The sheet test later raises this bill's GuardrailPin to 3, giving it three sets against
        // the first bill's two.
        other = insertTestBill(*dm, project, {"2"});
        // screw and cap are both type 1 but differ in dusting, and base is the only type 2 part;
        // the type filter, name filter and dusting sheet checks below depend on this split. The
        // quote in the screw's name checks that names are bound as plain text.
        screw = addPart(1, QStringLiteral("螺丝'M6"), QStringLiteral("喷粉"));
        cap = addPart(1, QStringLiteral("扶手堵头"), QStringLiteral("不喷粉"));
        base = addPart(2, QStringLiteral("立柱底座"), QStringLiteral("喷粉"));
    }

    int addPart(int type, const QString& name, const QString& dusting)
    {
        // Every part gets the same model, quality, use, usenumMount of 2 and empty remark; only
        // type, name and dusting vary. The new key comes back through the insert's returning
        // clause.
        return dm->scalar("insert into PartsTab (PartsTypeID, partsName, PartsModel, PartsQuality, PartsUsed, "
                          "usenumMount, Dusting, Remark) values (?, ?, 'M', '304', '固定', 2, ?, '') "
                          "returning partsID",
                          {type, name, dusting})
            .toInt();
    }

    ProjectBinding binding(int part, const QString& group, const QString& count)
    {
        // The fields go in as part key as text, project, group, craftwork, use count as text and
        // model; the first test reads them back as bindmode, UseCount, craftwork and
        // BindPartsModel.
        return {QString::number(part), project, group, QStringLiteral("钻孔"), count, "60x40", ""};
    }

    QList<int> ids(const RecordSet& rows, const char* column = "partsID")
    {
        // Keeps the rows' order, so a caller can check the order the query returned.
        QList<int> out;
        for (int r = 0; r < rows.rowCount(); ++r)
            out << rows.value(r, column).toInt();
        return out;
    }

    // sumuse per partsID of the parts sheet rows.
    QMap<int, double> sheetCounts(const RecordSet& rows)
    {
        // A part listed in more than one row keeps only the last row's sumuse.
        QMap<int, double> out;
        for (int r = 0; r < rows.rowCount(); ++r)
            out[rows.value(r, "partsID").toInt()] = rows.value(r, "sumuse").toDouble();
        return out;
    }

    int project = 0, bill = 0, other = 0, screw = 0, cap = 0, base = 0;
};

TEST_P(BindingsTest, OneBindingPerPartAndGroupOfAProject)
{
    int id = 0;
    // id receives the new row's key, used at the end to unbind just this row.
    EXPECT_EQ(bindPartToProject(*dm, binding(screw, QStringLiteral("扶手"), "24"), &id), BindOutcome::Bound);
    EXPECT_GT(id, 0);
    // Same part and group again: refused before anything is written.
    EXPECT_EQ(bindPartToProject(*dm, binding(screw, QStringLiteral("扶手"), "48")), BindOutcome::Duplicate);
    EXPECT_EQ(bindOutcomeMessage(BindOutcome::Duplicate), QStringLiteral("已经存在该配件，可以解除绑定后更改数量！"));
    // Another group, or another project, is a binding of its own.
    EXPECT_EQ(bindPartToProject(*dm, binding(screw, QStringLiteral("立柱"), "8")), BindOutcome::Bound);
    const int second = insertTestProject(*dm, 1, "Q");
    ProjectBinding elsewhere = binding(screw, QStringLiteral("扶手"), "1");
    elsewhere.projectID = second;
    // The same part and group in project Q is a separate binding, and it stays out of the listing
    // below, which reads only the first project.
    EXPECT_EQ(bindPartToProject(*dm, elsewhere), BindOutcome::Bound);

    // Ordered by key, the rows come in insert order: the 扶手 binding with its count stored as a
    // number (24.0), then the 立柱 one.
    auto q = dm->run("select bindmode, UseCount, craftwork, BindPartsModel from mountBindParts where projectID = ? "
                     "order by mountBindPartsID",
                     {project});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("扶手"));
    EXPECT_EQ(q.value(1).toDouble(), 24.0);
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("钻孔"));
    EXPECT_EQ(q.value(3).toString(), "60x40");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("立柱"));
    EXPECT_FALSE(q.next());
    // Releases the query's result before the unbind writes to the same table.
    q.finish();

    // Only the row with id goes; the 立柱 binding of the same part stays, and an empty part key
    // matches nothing.
    EXPECT_TRUE(unbindProjectBinding(*dm, id));
    EXPECT_FALSE(projectBindingExists(*dm, QString::number(screw), project, QStringLiteral("扶手")));
    EXPECT_TRUE(projectBindingExists(*dm, QString::number(screw), project, QStringLiteral("立柱")));
    EXPECT_FALSE(projectBindingExists(*dm, "", project, QStringLiteral("立柱")));
}

TEST_P(BindingsTest, UnboundPartsOfABillByTypeAndName)
{
    bindPartsToBill(*dm, bill, {cap});
    const QList<int> all = ids(unboundParts(*dm, bill));
    EXPECT_FALSE(all.contains(cap));
    EXPECT_TRUE(all.contains(screw));
    EXPECT_TRUE(all.contains(base));
    // Unbound parts come back in ascending partsID order.
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
    EXPECT_TRUE(ids(unboundParts(*dm, other)).contains(cap));   // still offered for the other bill

    // Each case gives an optional type, a name filter and whether screw and base should be found.
    // The filters narrow together, so type 1 with 底座 finds neither, and the name matches part of a
    // part's name.
    const struct {
        std::optional<int> type;
        QString name;
        bool screw, base;
    } cases[] = {
        {1, {}, true, false},
        {2, {}, false, true},
        {{}, QStringLiteral(" 'M6 "), true, false},   // trimmed, quotes are plain text
        {{}, QStringLiteral("底座"), false, true},
        {1, QStringLiteral("底座"), false, false},
    };
    for (const auto& c : cases) {
        const QList<int> found = ids(unboundParts(*dm, bill, c.type, c.name));
        EXPECT_EQ(found.contains(screw), c.screw) << c.name.toStdString();
        EXPECT_EQ(found.contains(base), c.base) << c.name.toStdString();
        // cap is type 1, so the type 1 case would list it if it were unbound; its binding to bill
        // keeps it out under every filter.
        EXPECT_FALSE(found.contains(cap));
    }
}

TEST_P(BindingsTest, BindingPartsToABillIsAllOrNothing)
{
    bindPartsToBill(*dm, bill, {screw, base});
    EXPECT_TRUE(billBindingExists(*dm, bill, screw));
    EXPECT_TRUE(billBindingExists(*dm, bill, base));

    // The second insert fails: the first is rolled back with it.
    if (dm->isPostgres()) {
        dm->run("create function refuse_cap() returns trigger as $$ begin if new.partsID = " + QString::number(cap) +
                " then raise exception 'refused'; end if; return new; end $$ language plpgsql");
        dm->run("create trigger refuse_cap before insert on billBindingParts for each row execute function refuse_cap()");
    } else {
        dm->run("create trigger refuse_cap before insert on billBindingParts when new.partsID = " +
                QString::number(cap) + " begin select raise(abort, 'refused'); end");
    }
    const int third = addPart(3, QStringLiteral("横杆堵头"), QStringLiteral("喷粉"));
    // third is listed before cap, so its insert succeeds and then has to be undone when cap's
    // insert fails.
    EXPECT_THROW(bindPartsToBill(*dm, other, {third, cap}), DbError);
    // After the throw no transaction is left open and no row for other survives.
    EXPECT_FALSE(dm->inTransaction());
    EXPECT_FALSE(billBindingExists(*dm, other, third));
    EXPECT_EQ(countRows(*dm, "billBindingParts", "DetailBillID", other), 0);
}

TEST_P(BindingsTest, PartsSheetsCountProjectBindingsByUseCountAndBillBindingsPerSet)
{
    // The screw is bound twice to the project, with counts 24 and 8, so its sheet count is 24 + 8
    // = 32.
    ASSERT_EQ(bindPartToProject(*dm, binding(screw, QStringLiteral("扶手"), "24"), nullptr), BindOutcome::Bound);
    ASSERT_EQ(bindPartToProject(*dm, binding(screw, QStringLiteral("立柱"), "8"), nullptr), BindOutcome::Bound);
    dm->run("update DetailBill set GuardrailPin = '3' where DetailBillID = ?", {other});
    // Bill bindings count once per set: cap gives 2 from bill plus 3 from other, 5 in all; base,
    // bound only to bill, gives 2.
    bindPartsToBill(*dm, bill, {cap, base});   // 2 sets
    bindPartsToBill(*dm, other, {cap});        // 3 sets

    // The flag leaves these totals unchanged.
    for (bool withDusting : {false, true}) {
        const QMap<int, double> counts = sheetCounts(projectPartsRows(*dm, project, withDusting));
        EXPECT_EQ(counts.value(screw), 32.0);
        EXPECT_EQ(counts.value(cap), 5.0);
        EXPECT_EQ(counts.value(base), 2.0);
    }
    // The dusting sheet with true lists the 喷粉 parts (screw and base); with false it lists only
    // the 不喷粉 cap.
    EXPECT_EQ(sheetCounts(dustingPartsRows(*dm, project, true)), (QMap<int, double>{{screw, 32.0}, {base, 2.0}}));
    EXPECT_EQ(sheetCounts(dustingPartsRows(*dm, project, false)), (QMap<int, double>{{cap, 5.0}}));

    // Deleting a bill takes its bindings and their counts with it.
    deleteDetailBill(*dm, bill);
    EXPECT_EQ(countRows(*dm, "billBindingParts", "DetailBillID", bill), 0);
    const QMap<int, double> left = sheetCounts(projectPartsRows(*dm, project, false));
    // The screw keeps 32 from the project bindings, cap falls to other's 3, and base has no row at
    // all.
    EXPECT_EQ(left, (QMap<int, double>{{screw, 32.0}, {cap, 3.0}}));
}

INSTANTIATE_DB_TEST(BindingsTest);
