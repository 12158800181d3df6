// Result rows with typed keys and counts: the upgrade of a database that
// still holds them as texts, and the views that read them.
#include "DetailBillParams.h"
#include "support/TestDb.h"

#include "data/Lookups.h"
#include "data/RecordSet.h"
#include "data/Schema.h"
#include "data/TypedResults.h"
#include "data/Views.h"

#include <QSqlQuery>

namespace {

class TypedResultsTest : public DbTest {
protected:
    // Turns the fresh database back into the shape before the upgrade: text
    // result columns, no report table, at the given version (3, or 5 as a
    // database left by a build whose step 3 -> 4 did nothing).
    void makeTextColumns(int version = 3)
    {
        dropViews(*dm);
        dm->run("DROP TABLE unconvertedValues");
        if (dm->isPostgres()) {
            dm->run("ALTER TABLE subfieldMaterResult ALTER COLUMN mainmaterialID TYPE TEXT, "
                    "ALTER COLUMN count TYPE TEXT");
        } else {
            dm->run("ALTER TABLE subfieldMaterResult RENAME TO typedResults");
            dm->run("CREATE TABLE subfieldMaterResult (ResultID INTEGER PRIMARY KEY AUTOINCREMENT, projectID INTEGER, "
                    "DetailBillID INTEGER, SuitOrderNum TEXT, mainmaterialID TEXT, mainmaterialName TEXT, Size TEXT, "
                    "count TEXT)");
            dm->run("INSERT INTO subfieldMaterResult SELECT * FROM typedResults");
            dm->run("DROP TABLE typedResults");
        }
        dm->run("UPDATE schemaVersion SET version = ?", {version});
    }

    int addTextRow(int project, const QString& model, const QString& count)
    {
        return dm->scalar("INSERT INTO subfieldMaterResult (projectID, DetailBillID, SuitOrderNum, mainmaterialID, "
                          "mainmaterialName, Size, count) VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING ResultID",
                          {project, 1, "1", model, "60x40", "2400", count})
            .toInt();
    }

    // The stored type of a value: "integer", "real" or "null" (SQLite's
    // typeof; on PostgreSQL the column's type for a value that is set).
    QString storedType(int resultID, const char* column)
    {
        const QString sql = dm->isPostgres()
            ? QStringLiteral("SELECT CASE WHEN %1 IS NULL THEN 'null' ELSE pg_typeof(%1)::text END "
                             "FROM subfieldMaterResult WHERE ResultID = ?")
            : QStringLiteral("SELECT typeof(%1) FROM subfieldMaterResult WHERE ResultID = ?");
        return dm->scalar(sql.arg(QLatin1String(column)), {resultID}).toString();
    }
};

TEST_P(TypedResultsTest, UpgradeTypesStoredTextsAndReportsWhatIsNoNumber)
{
    const int project = addProject(*dm);
    makeTextColumns();
    struct Case {
        const char* model;
        const char* count;
        QVariant key;          // expected after the upgrade (null: NULL)
        QVariant number;
        QStringList reported;  // columns listed in unconvertedValues
    };
    const QString integerType = "integer";
    const QString realType = dm->isPostgres() ? "double precision" : "real";
    const Case cases[] = {
        {"12", "4", 12, 4.0, {}},
        {" 7 ", " 2.5 ", 7, 2.5, {}},
        {"", "0", QVariant(), 0.0, {}},            // absent material: no key, nothing to report
        {"", "", QVariant(), QVariant(), {}},
        {"abc", "3", QVariant(), 3.0, {"mainmaterialID"}},
        {"12", "x3", 12, QVariant(), {"count"}},
        {"1e3", "1,5", QVariant(), QVariant(), {"mainmaterialID", "count"}},
    };
    QList<int> ids;
    for (const Case& c : cases)
        ids << addTextRow(project, c.model, c.count);

    ScriptedPrompt upgradePrompt;
    dm.reset();
    dm = openSecondClient(&upgradePrompt);
    ASSERT_EQ(schemaVersion(*dm), kSchemaVersion);

    int reported = 0;
    for (int i = 0; i < ids.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(c.model) + " / " + c.count);
        const QVariant key = dm->scalar("SELECT mainmaterialID FROM subfieldMaterResult WHERE ResultID = ?", {ids[i]});
        const QVariant count = dm->scalar("SELECT count FROM subfieldMaterResult WHERE ResultID = ?", {ids[i]});
        EXPECT_EQ(key.isNull(), c.key.isNull());
        if (!c.key.isNull()) {
            EXPECT_EQ(key.toInt(), c.key.toInt());
            EXPECT_EQ(storedType(ids[i], "mainmaterialID"), integerType);
        }
        EXPECT_EQ(count.isNull(), c.number.isNull());
        if (!c.number.isNull()) {
            EXPECT_DOUBLE_EQ(count.toDouble(), c.number.toDouble());
            EXPECT_EQ(storedType(ids[i], "count"), realType);
        }
        QStringList columns;
        QSqlQuery q = dm->run("SELECT columnName, storedText, tableName FROM unconvertedValues WHERE rowKey = ? "
                              "ORDER BY unconvertedID",
                              {ids[i]});
        while (q.next()) {
            columns << q.value(0).toString();
            EXPECT_EQ(q.value(1).toString(), q.value(0).toString() == "count" ? c.count : c.model);
            EXPECT_EQ(q.value(2).toString(), "subfieldMaterResult");
        }
        EXPECT_EQ(columns, c.reported);
        reported += c.reported.size();
    }
    ASSERT_EQ(upgradePrompt.log.size(), 1u);
    EXPECT_EQ(upgradePrompt.log.front().text, kUnconvertedValuesText.arg(reported));

    // Later starts say nothing more, and new rows continue above the old keys.
    ScriptedPrompt laterPrompt;
    auto later = openSecondClient(&laterPrompt);
    EXPECT_TRUE(laterPrompt.log.empty());
    EXPECT_GT(addBill(*later, project, BillSpec{"2"}), 0);
    EXPECT_GT(later->scalar("SELECT MIN(ResultID) FROM subfieldMaterResult WHERE SuitOrderNum = ?", {"2"}).toInt(),
              ids.last());
}

TEST_P(TypedResultsTest, UpgradeOfCleanRowsSaysNothingAndKeepsTheViewsRows)
{
    const int project = addProject(*dm);
    ASSERT_GT(addBill(*dm, project, BillSpec{"1"}), 0);
    const int before = dm->scalar("SELECT COUNT(*) FROM mainMaterFeed15_view").toInt();
    ASSERT_EQ(before, 1);
    makeTextColumns();
    ScriptedPrompt upgradePrompt;
    dm.reset();
    dm = openSecondClient(&upgradePrompt);
    EXPECT_TRUE(upgradePrompt.log.empty());
    EXPECT_EQ(dm->scalar("SELECT COUNT(*) FROM mainMaterFeed15_view").toInt(), before);
    EXPECT_EQ(unconvertedValueCount(*dm), 0);
}

TEST_P(TypedResultsTest, TextColumnsOfALaterVersionAreTypedToo)
{
    const int project = addProject(*dm);
    makeTextColumns(5);
    const int id = addTextRow(project, "abc", "4");
    ScriptedPrompt upgradePrompt;
    dm.reset();
    dm = openSecondClient(&upgradePrompt);
    EXPECT_TRUE(dm->scalar("SELECT mainmaterialID FROM subfieldMaterResult WHERE ResultID = ?", {id}).isNull());
    EXPECT_EQ(storedType(id, "count"), dm->isPostgres() ? "double precision" : "real");
    EXPECT_EQ(unconvertedValueCount(*dm), 1);
    ASSERT_EQ(upgradePrompt.log.size(), 1u);
    EXPECT_EQ(upgradePrompt.log.front().text, kUnconvertedValuesText.arg(1));
}

// The feed views on a fixture of bills: each result row with a count becomes
// one production row of its category with all sets of the bill, rows of
// absent materials are left out, and other projects never add rows.
TEST_P(TypedResultsTest, FeedViewsGiveOneProductionRowPerCountedResult)
{
    const int project = addProject(*dm, "甲");
    const int other = addProject(*dm, "乙");
    BillSpec plain{"1"};
    plain.pin = "2";
    BillSpec glass{"2"};
    glass.glass = true;
    glass.glassSize = "900x1000";
    glass.glassCount = "3";
    glass.pin = "3";
    BillSpec noHandrail{"3"};
    noHandrail.handrailCount = "0";
    noHandrail.handrailSize = "0";
    noHandrail.holeNum = "20";
    BillSpec corner{"4*1"};
    corner.conerSetNum = "1";
    corner.inputLen = "2450";
    corner.publicColumns = "2";
    corner.pin = "2";
    const BillSpec specs[] = {plain, glass, noHandrail, corner};
    for (const BillSpec& b : specs) {
        ASSERT_GT(addBill(*dm, project, b), 0);
        ASSERT_GT(addBill(*dm, other, b), 0);
    }

    struct Row {
        const char* suit;
        const char* size;
        int totalfield;
        int totalcount;
    };
    struct ViewCase {
        const char* view;
        std::vector<Row> rows;
    };
    const ViewCase views[] = {
        {"mainMaterFeed11_view", {{"1", "2400", 6, 2}, {"2", "2400", 9, 3}, {"4*1", "2400", 6, 2}}},
        {"mainMaterFeed12_view", {{"1", "1050", 6, 8}, {"2", "1050", 9, 12}, {"3", "1050", 3, 4}, {"4*1", "1050", 6, 8}}},
        {"mainMaterFeed13_view", {{"1", "780", 6, 12}, {"2", "780", 9, 18}, {"3", "780", 3, 6}, {"4*1", "780", 6, 12}}},
        {"mainMaterFeed15_view", {{"1", "1000", 6, 54}, {"3", "1000", 3, 27}, {"4*1", "1000", 6, 54}}},
        {"mainMaterFeed17_view", {{"2", "900x1000", 9, 9}}},
    };
    for (const ViewCase& v : views) {
        SCOPED_TRACE(v.view);
        QSqlQuery q = dm->run(QStringLiteral("SELECT SuitOrderNum, Size, totalfield, totalcount, modename FROM %1 "
                                             "WHERE projectID = ? ORDER BY ResultID")
                                  .arg(QLatin1String(v.view)),
                              {project});
        std::size_t i = 0;
        for (; q.next(); ++i) {
            ASSERT_LT(i, v.rows.size());
            const Row& r = v.rows[i];
            EXPECT_EQ(q.value(0).toString(), r.suit);
            EXPECT_EQ(displayText(q.value(1)), r.size);
            EXPECT_EQ(q.value(2).toInt(), r.totalfield);
            EXPECT_EQ(q.value(3).toInt(), r.totalcount);
            EXPECT_FALSE(q.value(4).toString().isEmpty());
        }
        EXPECT_EQ(i, v.rows.size());
    }
    // The extras the sheets read: corner length, shared columns, holes.
    EXPECT_EQ(dm->scalar("SELECT inputlen FROM mainMaterFeed11_view WHERE projectID = ? AND SuitOrderNum = ?",
                         {project, "4*1"}).toString(), "2450");
    EXPECT_EQ(dm->scalar("SELECT SUM(publicColumns) FROM mainMaterFeed12_view WHERE projectID = ?", {project}).toInt(), 2);
    EXPECT_EQ(dm->scalar("SELECT CrosspieceHoleNum FROM mainMaterFeed13_view WHERE projectID = ? AND SuitOrderNum = ?",
                         {project, "3"}).toString(), "20");
    EXPECT_EQ(dm->scalar("SELECT holeCount FROM mainMaterFeed13_view WHERE projectID = ? AND SuitOrderNum = ?",
                         {project, "3"}).toInt(), 20);
    // The result view lists every row with a model, the absent ones not.
    EXPECT_EQ(dm->scalar("SELECT COUNT(*) FROM subfieldMaterResult_view WHERE projectid = ?", {project}).toInt(), 16);
}

// The bill texts the totals multiply by: a text that is no number counts as
// 0 on both databases, as it always did. PostgreSQL keeps number copies that
// follow every change of the text; the upgrade that adds them lists the
// texts that are set but no number.
TEST_P(TypedResultsTest, BillTextsThatAreNoNumberCountZeroAndAreReportedWhenCopied)
{
    const int project = addProject(*dm);
    struct Case {
        const char* pin;
        int handrails;      // the bill's handrail pieces in the totals
        bool reported;
    };
    const Case cases[] = {{"2", 2, false}, {" 3 ", 3, false}, {"", 0, false}, {"x", 0, true}, {"两", 0, true}};
    QList<int> bills;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        bills << addBill(*dm, project, BillSpec{QString::number(i + 1)});
        ASSERT_GT(bills.last(), 0);
    }
    // As an older program or a hand edit may have stored them.
    const auto storePins = [&] {
        for (std::size_t i = 0; i < std::size(cases); ++i)
            dm->run("UPDATE DetailBill SET GuardrailPin = ? WHERE DetailBillID = ?",
                    {QString::fromUtf8(cases[i].pin), bills[int(i)]});
    };

    if (dm->isPostgres()) {
        // The database as version 6 left it: texts only.
        dropViews(*dm);
        for (const char* table : {"DetailBill", "subfieldMaterResult"})
            for (const QString& column : numberCopyColumns(*dm, table))
                dm->run(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(table, column));
        storePins();
        dm->run("UPDATE schemaVersion SET version = ?", {6});
        ScriptedPrompt upgradePrompt;
        dm.reset();
        dm = openSecondClient(&upgradePrompt);
        ASSERT_EQ(upgradePrompt.log.size(), 1u);
        EXPECT_EQ(upgradePrompt.log.front().text, kUnconvertedValuesText.arg(2));
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(cases[i].pin);
            EXPECT_EQ(dm->scalar("SELECT COUNT(*) FROM unconvertedValues WHERE tableName = ? AND rowKey = ? "
                                 "AND columnName = ? AND storedText = ?",
                                 {"DetailBill", bills[int(i)], "GuardrailPin", QString::fromUtf8(cases[i].pin)})
                          .toInt(),
                      cases[i].reported ? 1 : 0);
        }
        // The copy follows the text it is made from.
        dm->run("UPDATE DetailBill SET GuardrailPin = ? WHERE DetailBillID = ?", {"4", bills[0]});
        EXPECT_DOUBLE_EQ(dm->scalar("SELECT GuardrailPinValue FROM DetailBill WHERE DetailBillID = ?", {bills[0]})
                             .toDouble(),
                         4.0);
        dm->run("UPDATE DetailBill SET GuardrailPin = ? WHERE DetailBillID = ?", {cases[0].pin, bills[0]});
    } else {
        EXPECT_TRUE(numberCopyColumns(*dm, "DetailBill").isEmpty());
        storePins();
    }

    int handrails = 0;
    for (const Case& c : cases)
        handrails += c.handrails;
    EXPECT_EQ(getHandrailPieces(*dm, project), QString::number(handrails));
    EXPECT_EQ(getGuardrailSets(*dm, project), QString::number(handrails));
    // Size 2400 per handrail.
    EXPECT_DOUBLE_EQ(getTotalMeters(*dm, project), handrails * 2.4);
}

} // namespace

INSTANTIATE_DB_TEST(TypedResultsTest);
