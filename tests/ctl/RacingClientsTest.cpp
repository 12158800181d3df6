// Several guardrailctl processes granting or binding the same thing at the
// same moment: each check finds nothing, yet one row is stored, one client is
// told it changed something and the others get the answer of a repeat.
#include "support/BillFixture.h"
#include "support/CtlRunner.h"
#include "support/TestDb.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <memory>
#include <vector>

namespace {

struct ClientRun {
    int exitCode = -1;
    QString out;
    QString err;
};

} // namespace

class RacingClientsTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        iniPath = tempDir.filePath("Config.ini");
        writeConfigIni(config, iniPath);
        // The clients act as the project's owner, who also manages rights.
        const int owner = insertTestUser(*dm, "owner", QStringLiteral("甲"));
        setTestPassword(*dm, owner);
        dm->run("INSERT INTO userFunAuth (userID, FunID) VALUES (?, ?)", {owner, 6});
        insertTestUser(*dm, "bob", QStringLiteral("乙"));
        project = insertTestProject(*dm, owner, "P");
        bill = insertTestBill(*dm, project, {"1"});
        part = dm->scalar("SELECT MIN(partsID) FROM PartsTab").toInt();
    }

    // Starts every client before waiting for any.
    std::vector<ClientRun> runAtOnce(int clients, const QStringList& args)
    {
        const QString program = qEnvironmentVariable("GUARDRAIL_BIN_DIR") + "/guardrailctl";
        std::vector<std::unique_ptr<QProcess>> running;
        for (int i = 0; i < clients; ++i) {
            auto p = std::make_unique<QProcess>();
            p->setProcessEnvironment(withPassword());
            p->start(program, QStringList{"--config", iniPath, "--as", "owner"} + args);
            running.push_back(std::move(p));
        }
        std::vector<ClientRun> runs;
        for (auto& p : running) {
            EXPECT_TRUE(p->waitForFinished(60000));
            runs.push_back({p->exitCode(), QString::fromUtf8(p->readAllStandardOutput()).trimmed(),
                            QString::fromUtf8(p->readAllStandardError()).trimmed()});
        }
        return runs;
    }

    int count(const QString& sql, const QVariantList& params = {}) { return dm->scalar(sql, params).toInt(); }

    QString iniPath;
    int project = 0, bill = 0, part = 0;
};

TEST_P(RacingClientsTest, BindingsAreStoredOnce)
{
    struct Case {
        const char* what;
        QStringList args;
        QString repeatError;   // what a client that came second is told
        QString countSql;
    };
    const QString pt = QString::number(part);
    const Case cases[] = {
        {"bill binding", {"bind", "--bill", QString::number(bill), "--part", pt},
         QStringLiteral("part %1 is already bound to bill %2").arg(part).arg(bill),
         "SELECT COUNT(*) FROM billBindingParts"},
        {"project binding",
         {"bind", "--project", QString::number(project), "--part", pt, "--nodes", "6", "--per-node", "2", "--group",
          QStringLiteral("立柱")},
         QStringLiteral("已经存在该配件，可以解除绑定后更改数量！"), "SELECT COUNT(*) FROM mountBindParts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int stored = 0;
        for (const ClientRun& r : runAtOnce(8, c.args)) {
            if (r.exitCode == 0) {
                ++stored;
                continue;
            }
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_EQ(r.err, c.repeatError);
        }
        EXPECT_EQ(stored, 1);
        EXPECT_EQ(count(c.countSql), 1);
    }
}

TEST_P(RacingClientsTest, GrantsAreStoredOnce)
{
    const QStringList grants[] = {{"user", "grant", "--user", "bob", "--function", "3"},
                                  {"user", "grant", "--user", "bob", "--project", QString::number(project)}};
    for (const QStringList& args : grants) {
        SCOPED_TRACE(args.join(' ').toStdString());
        int changed = 0;
        for (const ClientRun& r : runAtOnce(6, args)) {
            // A grant that is there already is no failure.
            ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
            changed += QJsonDocument::fromJson(r.out.toUtf8()).object().value("changed").toBool() ? 1 : 0;
        }
        EXPECT_EQ(changed, 1);
    }
    const int bob = count("SELECT userID FROM projectuser WHERE logname = ?", {"bob"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM userFunAuth WHERE userID = ?", {bob}), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM userDataAuth WHERE userID = ?", {bob}), 1);
}

INSTANTIATE_DB_TEST(RacingClientsTest);
