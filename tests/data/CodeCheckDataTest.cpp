// The building-code settings of projects and the findings recorded with
// bills, on both databases.
#include "support/BillFixture.h"
#include "support/TestDb.h"

#include "data/CodeCheckData.h"
#include "data/Projects.h"
#include "data/Schema.h"
#include "data/Workspace.h"

class CodeCheckDataTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        user = insertTestUser(*dm, "alice", QStringLiteral("张三"));
        project = insertTestProject(*dm, user, QStringLiteral("阳光花园"));
    }
    int user = 0;
    int project = 0;
};

TEST_P(CodeCheckDataTest, SettingsRoundTripOnePerProject)
{
    EXPECT_FALSE(readProjectCodeSettings(*dm, project).has_value());
    const StoredCodeSettings school{QStringLiteral("children"), QStringLiteral("roof"), false};
    writeProjectCodeSettings(*dm, project, school);
    EXPECT_EQ(readProjectCodeSettings(*dm, project), school);
    const StoredCodeSettings shop{QStringLiteral("public"), QStringLiteral("above24"), true};
    writeProjectCodeSettings(*dm, project, shop);
    EXPECT_EQ(readProjectCodeSettings(*dm, project), shop);
    EXPECT_EQ(dm->scalar("SELECT COUNT(*) FROM projectCodeSettings").toInt(), 1);

    const int other = insertTestProject(*dm, user, QStringLiteral("其他工程"));
    EXPECT_FALSE(readProjectCodeSettings(*dm, other).has_value());
    // The settings go with their project.
    ASSERT_EQ(deleteProject(*dm, project), ProjectDelete::Deleted);
    EXPECT_EQ(dm->scalar("SELECT COUNT(*) FROM projectCodeSettings").toInt(), 0);
}

TEST_P(CodeCheckDataTest, FindingsAreReplacedListedAndDeletedWithTheBill)
{
    const int first = insertTestBill(*dm, project, TestBill("1"));
    const int second = insertTestBill(*dm, project, TestBill("2*1", "2000", "1100", "1"));
    insertTestBill(*dm, project, TestBill("3"));
    const StoredFinding gap{"gap", 118.5, 110, QStringLiteral("第1～2档"),
                            QStringLiteral("竖杆净间距 118.5 mm，超过 110 mm（住宅防攀爬）")};
    const StoredFinding height{"height", 1000, 1050, QStringLiteral("全长"), QStringLiteral("护栏高度 …")};
    replaceBillFindings(*dm, first, {gap, height});
    replaceBillFindings(*dm, second, {height});
    ASSERT_EQ(billFindings(*dm, first).size(), 2);
    EXPECT_EQ(billFindings(*dm, first)[0].rule, "gap");
    EXPECT_DOUBLE_EQ(billFindings(*dm, first)[0].value, 118.5);
    EXPECT_EQ(billFindings(*dm, first)[0].place, QStringLiteral("第1～2档"));
    EXPECT_EQ(billFindings(*dm, first)[0].text, gap.text);
    EXPECT_EQ(flaggedSuitOrderNums(*dm, project), (QSet<QString>{"1", "2*1"}));

    replaceBillFindings(*dm, second, {});
    EXPECT_TRUE(billFindings(*dm, second).isEmpty());
    EXPECT_EQ(flaggedSuitOrderNums(*dm, project), QSet<QString>{"1"});

    deleteDetailBill(*dm, first);
    EXPECT_EQ(dm->scalar("SELECT COUNT(*) FROM billCodeFindings").toInt(), 0);
    EXPECT_TRUE(flaggedSuitOrderNums(*dm, project).isEmpty());
}

TEST_P(CodeCheckDataTest, ADatabaseOfTheVersionBeforeGainsTheTables)
{
    dm->run("DROP TABLE projectCodeSettings");
    dm->run("DROP TABLE billCodeFindings");
    dm->run("UPDATE schemaVersion SET version = ?", {8});   // the version before the code-check step
    auto second = openSecondClient();
    EXPECT_EQ(schemaVersion(*second), kSchemaVersion);
    writeProjectCodeSettings(*second, project, {});
    EXPECT_EQ(readProjectCodeSettings(*second, project), StoredCodeSettings{});
    // One row per project, whoever writes it.
    EXPECT_THROW(second->run("INSERT INTO projectCodeSettings (projectID, buildingUse, dropClass, checksOn) "
                             "VALUES (?, 'public', 'roof', 1)",
                             {project}),
                 DbError);
}

INSTANTIATE_DB_TEST(CodeCheckDataTest);
