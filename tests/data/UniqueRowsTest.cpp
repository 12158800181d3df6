// One row per grant and per binding: the unique indexes, the procedures that
// skip a row another client stored first, and the upgrade that finds copies
// made before the indexes existed.
#include "support/BillFixture.h"
#include "support/TestDb.h"

#include "data/Bindings.h"
#include "data/Procedures.h"
#include "data/Schema.h"
#include "data/Users.h"

#include <QJsonDocument>
#include <QJsonObject>

class UniqueRowsTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        owner = insertTestUser(*dm, "owner", QStringLiteral("甲"));
        other = insertTestUser(*dm, "other", QStringLiteral("乙"));
        project = insertTestProject(*dm, owner, "P");
        bill = insertTestBill(*dm, project, {"1"});
        part = dm->scalar("SELECT MIN(partsID) FROM PartsTab").toInt();
    }

    int count(const QString& sql, const QVariantList& params = {})
    {
        return dm->scalar(sql, params).toInt();
    }

    int owner = 0, other = 0, project = 0, bill = 0, part = 0;
};

TEST_P(UniqueRowsTest, TheTablesRefuseASecondCopy)
{
    struct Case {
        const char* insert;
        QVariantList values;
    };
    const Case cases[] = {
        {"INSERT INTO billBindingParts (DetailBillID, partsID) VALUES (?, ?)", {bill, part}},
        {"INSERT INTO mountBindParts (projectID, partsID, bindmode, UseCount) VALUES (?, ?, ?, ?)",
         {project, part, QStringLiteral("扶手"), 2}},
        {"INSERT INTO userFunAuth (userID, FunID) VALUES (?, ?)", {other, 3}},
        {"INSERT INTO userDataAuth (userID, projectID) VALUES (?, ?)", {other, project}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.insert);
        dm->run(QString::fromLatin1(c.insert), c.values);
        try {
            dm->run(QString::fromLatin1(c.insert), c.values);
            ADD_FAILURE() << "a second copy was stored";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.isUniqueViolation()) << e.what();
        }
    }
    // The same part in another group of the project is another binding.
    dm->run("INSERT INTO mountBindParts (projectID, partsID, bindmode, UseCount) VALUES (?, ?, ?, ?)",
            {project, part, QStringLiteral("立柱"), 2});
}

// What a client that lost the race meets: the row is there already when its
// insert runs (its own check having found nothing).
TEST_P(UniqueRowsTest, AnInsertAfterAnotherClientsIsTheDuplicateNotAFailure)
{
    dm->run("INSERT INTO mountBindParts (projectID, partsID, bindmode, UseCount) VALUES (?, ?, ?, ?)",
            {project, part, QStringLiteral("扶手"), 2});
    const ProcResult r = dm->callProc("insertmountBindParts", {{"@partsID", QString::number(part)},
                                                               {"@projectID", project},
                                                               {"@bindmode", QStringLiteral("扶手")},
                                                               {"@UseCount", "4"},
                                                               {"@error", 0}});
    EXPECT_EQ(r.error, kUniqueViolationError);
    EXPECT_EQ(r.message, kDuplicateBindingMessage);

    // Inside a caller's transaction the skipped rows leave it usable
    // (PostgreSQL would refuse every later statement after a violation).
    Transaction tx(*dm);
    EXPECT_EQ(bindPartsToBill(*dm, bill, {part}), QList<int>{});
    EXPECT_EQ(bindPartsToBill(*dm, bill, {part}), QList<int>{part});
    const AuthResult first = grantFunction(*dm, other, kFunDocuments);
    const AuthResult second = grantFunction(*dm, other, kFunDocuments);
    EXPECT_TRUE(first.ok && first.changed);
    EXPECT_TRUE(second.ok) << second.reason.toStdString();
    EXPECT_FALSE(second.changed);
    EXPECT_TRUE(grantProject(*dm, other, project).changed);
    EXPECT_FALSE(grantProject(*dm, other, project).changed);
    EXPECT_EQ(dm->callProc("insertUserDataAuth", {{"@userID", other}, {"@projectID", project}}).error, 0);
    tx.commit();
    EXPECT_EQ(count("SELECT COUNT(*) FROM billBindingParts"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM userFunAuth WHERE userID = ?", {other}), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM userDataAuth"), 1);
}

// A database of the version before the indexes, holding copies that racing
// clients left behind: the upgrade keeps one row of each, moves the copies
// aside where they can be read, says how many, and then has its indexes.
TEST_P(UniqueRowsTest, TheUpgradeSetsCopiesAsideAndSaysHowMany)
{
    for (const char* ix : {"ux_billBindingParts_bill_part", "ux_mountBindParts_project_part_group",
                           "ux_userFunAuth_user_function", "ux_userDataAuth_user_project"})
        dm->run(QStringLiteral("DROP INDEX %1").arg(QString::fromLatin1(ix)));
    dm->run("DROP TABLE duplicateRows");
    dm->run("UPDATE schemaVersion SET version = ?", {7});
    const int secondPart = dm->scalar("SELECT MAX(partsID) FROM PartsTab").toInt();
    for (int i = 0; i < 4; ++i)
        dm->run("INSERT INTO billBindingParts (DetailBillID, partsID) VALUES (?, ?)", {bill, part});
    dm->run("INSERT INTO billBindingParts (DetailBillID, partsID) VALUES (?, ?)", {bill, secondPart});
    QList<int> bindingIDs;
    for (const int useCount : {24, 24, 30})
        bindingIDs << dm->scalar("INSERT INTO mountBindParts (projectID, partsID, bindmode, UseCount) "
                                 "VALUES (?, ?, ?, ?) RETURNING mountBindPartsID",
                                 {project, part, QStringLiteral("扶手"), useCount})
                          .toInt();
    dm->run("INSERT INTO mountBindParts (projectID, partsID, bindmode, UseCount) VALUES (?, ?, ?, ?)",
            {project, part, QStringLiteral("立柱"), 8});
    for (int i = 0; i < 2; ++i) {
        dm->run("INSERT INTO userFunAuth (userID, FunID) VALUES (?, ?)", {other, 1});
        dm->run("INSERT INTO userDataAuth (userID, projectID) VALUES (?, ?)", {other, project});
    }

    ScriptedPrompt seen;
    auto second = openSecondClient(&seen);
    ASSERT_EQ(schemaVersion(*second), kSchemaVersion);
    // 3 bill bindings, 2 project bindings, 1 function and 1 project grant.
    EXPECT_EQ(seen.texts(), QStringList{kDuplicateRowsText.arg(7)});

    EXPECT_EQ(count("SELECT COUNT(*) FROM billBindingParts WHERE partsID = ?", {part}), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM billBindingParts WHERE partsID = ?", {secondPart}), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM userFunAuth WHERE userID = ?", {other}), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM userDataAuth WHERE userID = ?", {other}), 1);
    // The first binding of the group stays; the two later ones are set aside
    // with everything they held.
    EXPECT_EQ(count("SELECT COUNT(*) FROM mountBindParts"), 2);
    EXPECT_EQ(count("SELECT mountBindPartsID FROM mountBindParts WHERE bindmode = ?", {QStringLiteral("扶手")}),
              bindingIDs[0]);
    auto q = dm->run("SELECT tableName, storedRow FROM duplicateRows WHERE tableName = ? ORDER BY duplicateRowID",
                     {"mountBindParts"});
    QList<QJsonObject> rows;
    while (q.next())
        rows << QJsonDocument::fromJson(q.value(1).toString().toUtf8()).object();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value("mountBindPartsID").toInt(), bindingIDs[1]);
    EXPECT_EQ(rows[1].value("mountBindPartsID").toInt(), bindingIDs[2]);
    EXPECT_EQ(rows[1].value("UseCount").toDouble(), 30);
    EXPECT_EQ(rows[1].value("bindmode").toString(), QStringLiteral("扶手"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM duplicateRows WHERE tableName = ? AND storedRow = ?",
                    {"billBindingParts", QStringLiteral("{\"DetailBillID\":%1,\"partsID\":%2}").arg(bill).arg(part)}),
              3);

    EXPECT_THROW(dm->run("INSERT INTO userFunAuth (userID, FunID) VALUES (?, ?)", {other, 1}), DbError);
    // Said once: the next start has nothing to say.
    ScriptedPrompt later;
    openSecondClient(&later);
    EXPECT_TRUE(later.texts().isEmpty());
}

INSTANTIATE_DB_TEST(UniqueRowsTest);
