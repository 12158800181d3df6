#include "support/BillFixture.h"
#include "support/CtlRunner.h"
#include "support/TestDb.h"

#include "data/Audit.h"
#include "data/Users.h"

#include <QJsonDocument>
#include <QJsonObject>

class LogCommandTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        admin = insertTestUser(*dm, "admin", QStringLiteral("管理员"));
        alice = insertTestUser(*dm, "alice", QStringLiteral("张三"));
        setTestPassword(*dm, admin);
        setTestPassword(*dm, alice);
        dm->run("INSERT INTO userFunAuth (userID, FunID) VALUES (?, ?)", {admin, int(kFunSystem)});
        mine = insertTestProject(*dm, alice, QStringLiteral("阳光花园"));
        other = insertTestProject(*dm, admin, QStringLiteral("别的工程"));
        dm->setActor(admin, "admin");
        Transaction tx(*dm);
        auditChange(*dm, kAuditAdd, "DetailBill", "1", QStringLiteral("序号: A1"), mine);
        auditChange(*dm, kAuditAdd, "DetailBill", "2", QStringLiteral("序号: B1"), other);
        auditChange(*dm, kAuditGrant, "userFunAuth", QString::number(alice), "FunID: 5");
        tx.commit();
        iniPath = tempDir.filePath("Config.ini");
        writeConfigIni(config, iniPath);
    }

    // The printed lines as objects; the exit code must be 0.
    QList<QJsonObject> log(const QStringList& args)
    {
        const CtlResult r = runGuardrailctl(QStringList{"--config", iniPath, "log"} + args, withPassword());
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        QList<QJsonObject> out;
        for (const QString& line : r.out.split('\n', Qt::SkipEmptyParts))
            out << QJsonDocument::fromJson(line.toUtf8()).object();
        return out;
    }

    int admin = 0, alice = 0, mine = 0, other = 0;
    QString iniPath;
};

TEST_P(LogCommandTest, PrintsTheEntriesTheUserMayReadAsJsonLines)
{
    const QList<QJsonObject> all = log({"--user", "admin"});
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0]["user"].toString(), "admin");
    EXPECT_EQ(all[0]["action"].toString(), kAuditAdd);
    EXPECT_EQ(all[0]["table"].toString(), "DetailBill");
    EXPECT_EQ(all[0]["key"].toString(), "1");
    EXPECT_EQ(all[0]["projectID"].toInt(), mine);
    EXPECT_EQ(all[0]["project"].toString(), QStringLiteral("阳光花园"));
    EXPECT_EQ(all[0]["description"].toString(), QStringLiteral("序号: A1"));
    EXPECT_TRUE(QDateTime::fromString(all[0]["time"].toString(), Qt::ISODate).isValid());
    EXPECT_EQ(all[2]["projectID"].toInt(), 0);

    // Without 系统管理维护: his own project's entries only.
    const QList<QJsonObject> own = log({"--user", "alice"});
    ASSERT_EQ(own.size(), 1);
    EXPECT_EQ(own[0]["key"].toString(), "1");

    EXPECT_EQ(log({"--user", "admin", "--project", QString::number(other)}).size(), 1);
    EXPECT_EQ(log({"--user", "admin", "--since", QDate::currentDate().addDays(1).toString(Qt::ISODate)}).size(), 0);
    EXPECT_EQ(log({"--user", "admin", "--since", QDate::currentDate().toString(Qt::ISODate)}).size(), 3);
}

TEST_P(LogCommandTest, RefusesAMissingUserAProjectThatIsNotThereAndABadDate)
{
    struct Case {
        QStringList args;
        int exitCode;
    };
    const Case cases[] = {
        {{}, 2},
        {{"--user", "admin", "--since", "2026-13-01"}, 2},
        {{"--user", "admin", "--project", "x"}, 2},
        {{"--user", "admin", "--project", "999"}, 1},
    };
    for (const Case& c : cases) {
        const CtlResult r = runGuardrailctl(QStringList{"--config", iniPath, "log"} + c.args, withPassword());
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString() << ": " << r.err.toStdString();
        EXPECT_TRUE(r.out.trimmed().isEmpty());
    }
}

INSTANTIATE_DB_TEST(LogCommandTest);
