// guardrailctl store check against the test FTP server and a local store.
#include "support/CtlRunner.h"
#include "support/TestStore.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class StoreCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work.isValid());
        env.insert("XDG_DATA_HOME", work.filePath("data"));
        // store check is the administrator's: the first user of the default
        // database (no [Database] section) is made here, then signs in.
        const CtlResult admin = runGuardrailctl({"--config", writeConfig({}), "user", "add", "--login", "admin",
                                                 "--password-stdin", "--name", "admin"},
                                                env, 60000, kTestPassword.toUtf8() + '\n');
        ASSERT_EQ(admin.exitCode, 0) << admin.err.toStdString();
        env = withPassword(kTestPassword, env);
    }

    QString writeConfig(const FtpConfig& ftp)
    {
        const QString path = work.filePath("Config.ini");
        QSettings ini(path, QSettings::IniFormat);
        ini.setValue("FtpTransfer/serverIP", ftp.serverIP);
        ini.setValue("FtpTransfer/serverPort", ftp.serverPort);
        ini.setValue("FtpTransfer/serverUser", ftp.serverUser);
        ini.setValue("FtpTransfer/serverPassword", ftp.serverPassword);
        ini.setValue("FtpTransfer/billIDbmpPath", ftp.billIDbmpPath);
        ini.setValue("FtpTransfer/projectMapDocumentPath", ftp.projectMapDocumentPath);
        ini.sync();
        return path;
    }

    CtlResult check(const FtpConfig& ftp)
    {
        return runGuardrailctl({"--config", writeConfig(ftp), "--as", "admin", "store", "check"}, env);
    }

    static void expectOneFailureLine(const CtlResult& r, const QString& mentions)
    {
        ASSERT_TRUE(r.finished);
        EXPECT_NE(r.exitCode, 0);
        const QStringList lines = r.err.trimmed().split('\n');
        EXPECT_EQ(lines.size(), 1) << r.err.toStdString();
        EXPECT_TRUE(lines.last().startsWith("store check failed")) << r.err.toStdString();
        EXPECT_TRUE(lines.last().contains(mentions)) << r.err.toStdString();
        EXPECT_FALSE(r.out.contains("store check passed"));
    }

    QTemporaryDir work;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
};

} // namespace

TEST_F(StoreCheckTest, PassesOnTheFtpServerAndLeavesNothingBehind)
{
    // The folder setting is relative to the login directory, with or
    // without a leading "/".
    struct Case {
        QString user;
        QString workingDirectory;
        QString lead;
    };
    const Case cases[] = {
        {"guardrail", "/", ""},
        {"guardrail", "/", "/"},
        {"homeuser", "/home/u", ""},
        {"homeuser", "/home/u", "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.user + ' ' + c.lead).toStdString());
        const QString bills = uniqueFolder("bills"), docs = uniqueFolder("docs");
        const CtlResult r = check(testFtpConfig(c.lead + bills, c.lead + docs, c.user));
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains("working directory: " + c.workingDirectory + '\n')) << r.out.toStdString();
        const QString base = c.workingDirectory == "/" ? QString("/") : c.workingDirectory + '/';
        EXPECT_TRUE(r.out.contains("billIDbmpPath: \"" + c.lead + bills + "\" -> " + base + bills + "/\n"))
            << r.out.toStdString();
        EXPECT_TRUE(r.out.contains("-> " + base + docs + "/\n")) << r.out.toStdString();
        EXPECT_TRUE(r.out.contains("billIDbmpPath folder: " + base + bills + '\n')) << r.out.toStdString();
        EXPECT_TRUE(r.out.contains("projectMapDocumentPath folder: " + base + docs + '\n')) << r.out.toStdString();
        EXPECT_EQ(r.out.count(": ok\n"), 6) << r.out.toStdString();
        EXPECT_FALSE(r.out.contains("hint:")) << r.out.toStdString();
        EXPECT_TRUE(r.out.endsWith("store check passed\n"));

        const QString root = testFtpServer().root;
        EXPECT_TRUE(QDir(root + base + bills).isEmpty(QDir::Files | QDir::NoDotAndDotDot));
        EXPECT_TRUE(QDir(root + base + docs).isEmpty(QDir::Files | QDir::NoDotAndDotDot));
    }
}

TEST_F(StoreCheckTest, FailsWithOneLine)
{
    // A folder name taken by a file: connecting works, the upload cannot.
    const QString blocked = uniqueFolder("file");
    for (const QString& home : {QString(), QString("/home/u")}) {
        QFile blocker(testFtpServer().root + home + '/' + blocked);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }

    struct Case {
        const char* what;
        QString port;
        QString user;
        QString billFolder;
        QString docFolder;
        QString mentions;
        QString hint;   // the stdout line naming the setting to change; empty: none
    };
    const QString hint = "hint: check [FtpTransfer] %1 in Config.ini: it is relative to the FTP login directory %2\n";
    const QString port = testFtpServer().port;
    const Case cases[] = {
        {"server down", QString::number(closedPort()), "guardrail", "bills", "docs", "cannot connect", {}},
        {"port not a number", "ftp", "guardrail", "bills", "docs", "serverPort", {}},
        {"folder cannot be made", port, "guardrail", blocked, "docs", "upload of /" + blocked,
         hint.arg("billIDbmpPath", "/")},
        {"folder below the login directory cannot be made", port, "homeuser", "/" + blocked, "docs",
         "upload of /home/u/" + blocked, hint.arg("billIDbmpPath", "/home/u")},
        {"document folder cannot be made", port, "homeuser", uniqueFolder("bills"), blocked,
         "upload of /home/u/" + blocked, hint.arg("projectMapDocumentPath", "/home/u")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FtpConfig ftp = testFtpConfig(c.billFolder, c.docFolder, c.user);
        ftp.serverPort = c.port;
        const CtlResult r = check(ftp);
        expectOneFailureLine(r, c.mentions);
        if (c.hint.isEmpty())
            EXPECT_FALSE(r.out.contains("hint:")) << r.out.toStdString();
        else
            EXPECT_TRUE(r.out.contains(c.hint)) << r.out.toStdString();
    }
}

TEST_F(StoreCheckTest, LocalStoreInTheUsersDataFolder)
{
    const CtlResult r = check(FtpConfig{{}, {}, {}, {}, "billbmp", "docs"});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The folder of the default database, named from it.
    const QString data = work.filePath("data") + "/Talvik/guardrail";
    const QRegularExpressionMatch m =
        QRegularExpression("store: local folder (" + QRegularExpression::escape(data)
                           + "/stores/sqlite-GuardrailProject.sqlite-[0-9a-f]{12})\n")
            .match(r.out);
    ASSERT_TRUE(m.hasMatch()) << r.out.toStdString();
    const QString root = m.captured(1);
    EXPECT_TRUE(r.out.contains("database: sqlite:" + data + "/GuardrailProject.sqlite\n")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("-> " + root + "/billbmp\n")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("billIDbmpPath folder: " + root + "/billbmp\n")) << r.out.toStdString();
    EXPECT_TRUE(r.out.endsWith("store check passed\n"));
    EXPECT_TRUE(QDir(root + "/billbmp").isEmpty());
    EXPECT_TRUE(QDir(root + "/docs").isEmpty());
}

TEST_F(StoreCheckTest, LocalStoreThatCannotBeCreatedFails)
{
    const QString parent = work.filePath("data") + "/Talvik/guardrail";
    ASSERT_TRUE(QDir().mkpath(parent));
    QFile blocker(parent + "/stores");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    expectOneFailureLine(check(FtpConfig{}), "cannot connect");
}
