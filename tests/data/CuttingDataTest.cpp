#include "support/BillFixture.h"
#include "support/SheetFixture.h"
#include "support/TestDb.h"

#include "data/CuttingData.h"
#include "data/Schema.h"
#include "data/Views.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>

namespace {

// Rows a plan node and the nodes below it read from the bill and result
// tables: those passed on and those a filter dropped, over all loops.
double billRowsRead(const QJsonObject& node)
{
    double rows = 0;
    const QString relation = node.value("Relation Name").toString();
    if (relation == "detailbill" || relation == "subfieldmaterresult") {
        const double loops = node.value("Actual Loops").toDouble();
        rows += (node.value("Actual Rows").toDouble() + node.value("Rows Removed by Filter").toDouble()
                 + node.value("Rows Removed by Index Recheck").toDouble())
            * loops;
    }
    for (const QJsonValue child : node.value("Plans").toArray())
        rows += billRowsRead(child.toObject());
    return rows;
}

} // namespace

class CuttingDataTest : public DbTest {
protected:
    int handrail() { return testModelID(*dm, 11); }
    int column() { return testModelID(*dm, 12); }
};

TEST_P(CuttingDataTest, SettingsStartAtTheWorkshopDefaultsAndAreKept)
{
    const CutSettingsRow fresh = readCutSettings(*dm);
    EXPECT_EQ(fresh.kerf, 3);
    EXPECT_EQ(fresh.trim, 10);
    EXPECT_EQ(fresh.minRemnant, 500);
    EXPECT_EQ(fresh.timeLimit, 1);

    saveCutSettings(*dm, {2.5, 0, 800, 4});
    saveCutSettings(*dm, {4, 15, 600, 2});
    auto second = openSecondClient();
    const CutSettingsRow kept = readCutSettings(*second);
    EXPECT_EQ(kept.kerf, 4);
    EXPECT_EQ(kept.trim, 15);
    EXPECT_EQ(kept.minRemnant, 600);
    EXPECT_EQ(kept.timeLimit, 2);
    EXPECT_EQ(second->scalar("SELECT COUNT(*) FROM cutSettings").toInt(), 1);
}

TEST_P(CuttingDataTest, LabelSizeAndConfirmedPlansComeWithTheUpgrade)
{
    EXPECT_EQ(readLabelSize(*dm).width, 60);
    EXPECT_EQ(readLabelSize(*dm).height, 40);
    EXPECT_TRUE(readConfirmedCutPlanText(*dm, 1).isEmpty());
    // A database of the version before them gains both tables and the default size.
    dm->run("DROP TABLE cutLabelSettings");
    dm->run("DROP TABLE cutPlanConfirmed");
    dm->run("UPDATE schemaVersion SET version = ?", {9});   // the version before the cutting step
    auto second = openSecondClient();
    EXPECT_EQ(schemaVersion(*second), kSchemaVersion);
    EXPECT_EQ(readLabelSize(*second).width, 60);
    saveLabelSize(*second, {80, 50});
    EXPECT_EQ(readLabelSize(*second).height, 50);
    // One confirmed plan per project: the next confirmation replaces it.
    saveConfirmedCutPlanText(*second, 7, "first");
    saveConfirmedCutPlanText(*second, 7, "second");
    saveConfirmedCutPlanText(*second, 8, "other");
    EXPECT_EQ(readConfirmedCutPlanText(*second, 7), "second");
    EXPECT_EQ(second->scalar("SELECT COUNT(*) FROM cutPlanConfirmed").toInt(), 2);
}

TEST_P(CuttingDataTest, StockLengthsOfAModelAreReplacedAndOthersKept)
{
    saveStockLengths(*dm, column(), {{column(), 6000, {}}});
    saveStockLengths(*dm, handrail(), {{handrail(), 6000, 120.5}, {handrail(), 5800, {}}});
    saveStockLengths(*dm, handrail(), {{handrail(), 6500, 130}, {handrail(), 5800, {}}});

    const QList<StockLengthRow> rows = readStockLengths(*dm);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].mainmaterialID, handrail());
    EXPECT_EQ(rows[0].length, 5800);
    EXPECT_FALSE(rows[0].price);
    EXPECT_EQ(rows[1].length, 6500);
    EXPECT_EQ(rows[1].price.value_or(0), 130);
    EXPECT_EQ(rows[2].mainmaterialID, column());
}

TEST_P(CuttingDataTest, RemnantsOfOneLengthShareARowAndAreTakenOnlyWhenHeld)
{
    const QString white = QStringLiteral("白色");
    addRemnants(*dm, handrail(), white, 1170, 2);
    addRemnants(*dm, handrail(), white, 1169.9999999, 1);   // the planner's sum of decimals
    addRemnants(*dm, handrail(), white, 2500, 1);
    addRemnants(*dm, handrail(), QStringLiteral("黑色"), 1170, 4);
    addRemnants(*dm, handrail(), white, 900, 0);              // nothing

    QList<RemnantRow> mine = remnantsOf(*dm, handrail(), white);
    ASSERT_EQ(mine.size(), 2);
    EXPECT_EQ(mine[0].length, 2500);   // longest first
    EXPECT_EQ(mine[1].length, 1170);
    EXPECT_EQ(mine[1].count, 3);
    EXPECT_EQ(mine[1].model, QStringLiteral("60x40"));
    EXPECT_EQ(mine[1].category, QStringLiteral("扶手"));

    EXPECT_FALSE(takeRemnants(*dm, handrail(), white, 1170, 4));
    EXPECT_EQ(remnantsOf(*dm, handrail(), white)[1].count, 3);
    EXPECT_FALSE(takeRemnants(*dm, handrail(), white, 1200, 1));
    EXPECT_TRUE(takeRemnants(*dm, handrail(), white, 1170.0000001, 3));
    mine = remnantsOf(*dm, handrail(), white);
    ASSERT_EQ(mine.size(), 1);   // a row taken to 0 is gone
    EXPECT_EQ(mine[0].length, 2500);

    setRemnantCount(*dm, mine[0].remnantStockID, 7);
    EXPECT_EQ(remnantsOf(*dm, handrail(), white)[0].count, 7);
    setRemnantCount(*dm, mine[0].remnantStockID, 0);
    EXPECT_TRUE(remnantsOf(*dm, handrail(), white).isEmpty());
    ASSERT_EQ(readRemnants(*dm).size(), 1);
    EXPECT_EQ(readRemnants(*dm)[0].colour, QStringLiteral("黑色"));
}

TEST_P(CuttingDataTest, PiecesAreTheCutRowsOverAllSetsWithoutGlassAndSharedColumns)
{
    const int user = insertTestUser(*dm, "alice", QStringLiteral("张三"));
    const int project = insertTestProject(*dm, user, QStringLiteral("阳光花园"));
    const int other = insertTestProject(*dm, user, QStringLiteral("别的工程"));
    const int first = insertTestBill(*dm, project, TestBill(QStringLiteral("1")));
    insertTestBill(*dm, project, TestBill(QStringLiteral("2"), "3000", "1100", {}, "4200", "1"));
    insertTestBill(*dm, other, TestBill(QStringLiteral("1")));
    addGlassRow(*dm, project, first);
    // The second bill shares three of its eight columns with the first.
    dm->run("UPDATE DetailBill SET publicColumns = '3' WHERE projectID = ? AND SuitOrderNum = '2'", {project});

    const QList<CutPieceRow> rows = readCutPieces(*dm, project);
    struct Expected {
        int category;
        const char* suit;
        double size;
        int count;
    };
    // Two sets per bill: handrail 1, columns 4, crosspieces 6, bars 24 per set.
    const Expected expected[] = {
        {11, "2", 4200, 2}, {11, "1", 5000, 2}, {12, "1", 1070, 8}, {12, "2", 1070, 5},
        {13, "1", 960, 12}, {13, "2", 960, 12}, {15, "1", 980, 48}, {15, "2", 980, 48},
    };
    ASSERT_EQ(rows.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].categoryID, expected[i].category);
        EXPECT_EQ(rows[i].suitOrderNum, expected[i].suit);
        EXPECT_EQ(rows[i].size, expected[i].size);
        EXPECT_EQ(rows[i].count, expected[i].count);
        EXPECT_EQ(rows[i].colour, QStringLiteral("白色"));
    }
    EXPECT_EQ(rows[0].mainmaterialID, handrail());
    EXPECT_EQ(rows[0].model, QStringLiteral("60x40"));
    EXPECT_EQ(rows[0].category, QStringLiteral("扶手"));
}

TEST_P(CuttingDataTest, ASplitHandrailIsCutAsItsParts)
{
    const int user = insertTestUser(*dm, "alice", QStringLiteral("张三"));
    const int project = insertTestProject(*dm, user, QStringLiteral("阳光花园"));
    const int bill = insertTestBill(*dm, project, TestBill(QStringLiteral("3")));
    dm->run("DELETE FROM subfieldMaterResult WHERE DetailBillID = ? AND Size = '5000'", {bill});
    for (const char* part : {"3#1", "3#2"})
        dm->run("INSERT INTO subfieldMaterResult (projectID, DetailBillID, SuitOrderNum, mainmaterialID, "
                "mainmaterialName, Size, count) VALUES (?, ?, ?, ?, '60x40', '2500', '1')",
                {project, bill, QString::fromLatin1(part), QString::number(handrail())});

    QStringList handrails;
    for (const auto& r : readCutPieces(*dm, project))
        if (r.categoryID == 11)
            handrails << QStringLiteral("%1:%2x%3").arg(r.suitOrderNum).arg(r.size).arg(r.count);
    EXPECT_EQ(handrails, QStringList({"3#1:2500x2", "3#2:2500x2"}));
}

// Right after a bulk import the planner knows nothing of the tables. The
// statement of the cutting groups still reads the project's own rows only,
// never the history beside it.
TEST_P(CuttingDataTest, PiecesReadOnlyTheProjectsRowsOnANeverAnalysedDatabase)
{
    if (GetParam() != Backend::Postgres)
        GTEST_SKIP() << "SQLite plans without statistics";
    for (const char* table : {"DetailBill", "subfieldMaterResult"})
        dm->run(QStringLiteral("ALTER TABLE %1 SET (autovacuum_enabled = off)").arg(table));
    const int user = insertTestUser(*dm, "alice", QStringLiteral("张三"));
    const int project = insertTestProject(*dm, user, QStringLiteral("阳光花园"));
    const int history = insertTestProject(*dm, user, QStringLiteral("往期工程"));
    for (const char* suit : {"1", "2", "3"})
        insertTestBill(*dm, project, TestBill(QString::fromLatin1(suit)));

    // 9,000 bills and their result rows in the other project, copied by the server.
    QStringList columns = detailBillColumns(), copied = columns;
    copied.replace(columns.indexOf("projectID"), "?");
    copied.replace(columns.indexOf("SuitOrderNum"), "SuitOrderNum || '-' || g");
    dm->run(QStringLiteral("INSERT INTO DetailBill (%1) SELECT %2 FROM DetailBill CROSS JOIN generate_series(1, 3000) g "
                           "WHERE projectID = ?")
                .arg(columns.join(", "), copied.join(", ")),
            {history, project});
    dm->run("INSERT INTO subfieldMaterResult (projectID, DetailBillID, SuitOrderNum, mainmaterialID, "
            "mainmaterialName, Size, count) SELECT nb.projectID, nb.DetailBillID, nb.SuitOrderNum, r.mainmaterialID, "
            "r.mainmaterialName, r.Size, r.count FROM DetailBill nb "
            "JOIN DetailBill ob ON ob.projectID = ? AND nb.SuitOrderNum LIKE ob.SuitOrderNum || '-%' "
            "JOIN subfieldMaterResult r ON r.DetailBillID = ob.DetailBillID WHERE nb.projectID = ?",
            {project, history});
    const int own = dm->scalar("SELECT COUNT(*) FROM subfieldMaterResult WHERE projectID = ?", {project}).toInt();
    ASSERT_EQ(dm->scalar("SELECT COUNT(*) FROM subfieldMaterResult WHERE projectID = ?", {history}).toInt(), 3000 * own);
    ASSERT_EQ(dm->scalar("SELECT COUNT(*) FROM pg_stat_user_tables WHERE relname IN ('detailbill', "
                         "'subfieldmaterresult') AND (last_analyze IS NOT NULL OR last_autoanalyze IS NOT NULL)")
                  .toInt(),
              0);

    EXPECT_EQ(readCutPieces(*dm, project).size(), 12);
    // The packing sheet's rows are read the same way.
    for (QString sql : {projectCutPiecesSql(*dm), projectPackingRowsSql(*dm)}) {
        // EXPLAIN takes no bound values: the project's key is written in.
        sql.replace("?", QString::number(project));
        QSqlQuery q = dm->run("EXPLAIN (ANALYZE, FORMAT JSON) " + sql);
        ASSERT_TRUE(q.next());
        const QJsonObject plan =
            QJsonDocument::fromJson(q.value(0).toString().toUtf8()).array().at(0).toObject().value("Plan").toObject();
        ASSERT_FALSE(plan.isEmpty());
        // The project's 3 bills and its result rows, each read at most twice.
        EXPECT_LE(billRowsRead(plan), 2 * (3 + own)) << q.value(0).toString().toStdString();
    }
}

INSTANTIATE_DB_TEST(CuttingDataTest);
