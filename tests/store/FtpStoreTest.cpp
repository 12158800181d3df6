// What only the FTP store has: folders relative to a login directory other
// than "/", GBK document paths, set-up failures and time-outs.
#include "support/TestStore.h"
#include "store/FtpStore.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using Folder = FileStore::Folder;
using namespace std::chrono_literals;

namespace {

QString writeTemp(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

} // namespace

TEST(FtpStore, FoldersAreRelativeToTheLoginDirectory)
{
    // homeuser starts in /home/u, like a local user on vsftpd: the folder
    // setting goes below it, whether or not it starts or ends with "/".
    struct Case {
        const char* lead;
        const char* trail;
    };
    const Case cases[] = {{"", ""}, {"/", ""}, {"/", "/"}};
    const QString docName = QStringLiteral("平面图_阳台工程_3_护栏图.dwg");
    const QString root = testFtpServer().root + "/home/u/";
    for (const Case& c : cases) {
        const QString bills = uniqueFolder("billbmp"), docs = uniqueFolder("文档");
        const QString billSetting = c.lead + bills + c.trail, docSetting = c.lead + docs + c.trail;
        SCOPED_TRACE(billSetting.toStdString());
        QTemporaryDir dir;
        FtpStore store(testFtpConfig(billSetting, docSetting, "homeuser"));
        ASSERT_TRUE(store.InitFtpClient()) << store.lastError().toStdString();
        EXPECT_EQ(store.workingDirectory(), "/home/u");
        EXPECT_EQ(store.remotePath("BillID_57.bmp", Folder::BillBmp), "/home/u/" + bills + "/BillID_57.bmp");
        EXPECT_EQ(store.remotePath(docName, Folder::ProjectDoc), "/home/u/" + docs + '/' + docName);

        ASSERT_TRUE(store.SendFtpFile(writeTemp(dir, "d.bmp", "diagram"), "BillID_57.bmp", Folder::BillBmp))
            << store.lastError().toStdString();
        EXPECT_TRUE(QFileInfo::exists(root + bills + "/BillID_57.bmp"));
        const std::optional<QByteArray> diagram = store.downloadftpfile("BillID_57.bmp");
        ASSERT_TRUE(diagram.has_value()) << store.lastError().toStdString();
        EXPECT_EQ(*diagram, "diagram");

        ASSERT_TRUE(store.SendFtpFile(writeTemp(dir, "d.dwg", "drawing"), docName, Folder::ProjectDoc))
            << store.lastError().toStdString();
        EXPECT_TRUE(QFileInfo::exists(root + docs + '/' + docName));
        ASSERT_TRUE(store.getFtpFile(docName, dir.filePath("back.dwg"))) << store.lastError().toStdString();
        QFile back(dir.filePath("back.dwg"));
        ASSERT_TRUE(back.open(QIODevice::ReadOnly));
        EXPECT_EQ(back.readAll(), "drawing");

        ASSERT_TRUE(store.InitFtpClient());
        EXPECT_TRUE(store.DeleteFtpFile(docName, Folder::ProjectDoc)) << store.lastError().toStdString();
        ASSERT_TRUE(store.InitFtpClient());
        EXPECT_TRUE(store.DeleteFtpFile("BillID_57.bmp", Folder::BillBmp)) << store.lastError().toStdString();
        EXPECT_FALSE(QFileInfo::exists(root + docs + '/' + docName));
        EXPECT_FALSE(QFileInfo::exists(root + bills + "/BillID_57.bmp"));
        EXPECT_FALSE(QFileInfo::exists(testFtpServer().root + '/' + bills)) << "nothing outside the login directory";
    }
}

TEST(FtpStore, EmptyFolderIsTheLoginDirectory)
{
    QTemporaryDir dir;
    FtpStore store(testFtpConfig("", "", "homeuser"));
    ASSERT_TRUE(store.InitFtpClient()) << store.lastError().toStdString();
    EXPECT_EQ(store.remotePath("a.txt", Folder::ProjectDoc), "/home/u/a.txt");
    const QString name = uniqueFolder("a") + ".txt";
    ASSERT_TRUE(store.SendFtpFile(writeTemp(dir, "a.txt", "A"), name, Folder::ProjectDoc))
        << store.lastError().toStdString();
    EXPECT_TRUE(QFileInfo::exists(testFtpServer().root + "/home/u/" + name));
    ASSERT_TRUE(store.InitFtpClient());
    EXPECT_TRUE(store.DeleteFtpFile(name, Folder::ProjectDoc)) << store.lastError().toStdString();
}

TEST(FtpStore, RefusedFolderIsReported)
{
    // A file where the folder should be: CWD and MKD both fail.
    const QString blocked = uniqueFolder("file");
    QFile blocker(testFtpServer().root + "/home/u/" + blocked);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QTemporaryDir dir;
    FtpStore store(testFtpConfig(blocked, "docs", "homeuser"));
    ASSERT_TRUE(store.InitFtpClient());
    EXPECT_FALSE(store.SendFtpFile(writeTemp(dir, "b.bmp", "B"), "BillID_1.bmp", Folder::BillBmp));
    EXPECT_TRUE(store.folderRefused()) << store.lastError().toStdString();

    // A missing file is not a refused folder.
    EXPECT_FALSE(store.SendFtpFile(dir.filePath("missing.bmp"), "BillID_1.bmp", Folder::BillBmp));
    EXPECT_FALSE(store.folderRefused());
}

TEST(FtpStore, DocumentPathsTravelInGbk)
{
    // The test server decodes paths as GBK: a name sent in UTF-8 would be
    // stored under other characters.
    QTemporaryDir dir;
    const QString docs = uniqueFolder("文档");
    FtpStore store(testFtpConfig("billbmp", docs));
    ASSERT_TRUE(store.InitFtpClient());
    ASSERT_TRUE(store.SendFtpFile(writeTemp(dir, "f", "gbk"), QStringLiteral("图纸.dwg"), Folder::ProjectDoc))
        << store.lastError().toStdString();
    EXPECT_TRUE(QFileInfo::exists(testFtpServer().root + '/' + docs + QStringLiteral("/图纸.dwg")));

    // Characters without a GBK form are refused rather than sent mangled.
    EXPECT_FALSE(store.SendFtpFile(dir.filePath("f"), QStringLiteral("plan\U0001F600.dwg"), Folder::ProjectDoc));
    EXPECT_TRUE(store.lastError().contains("GBK")) << store.lastError().toStdString();
}

TEST(FtpStore, PortMustBeANumber)
{
    for (const QString& port : {QString(), QString("  "), QString("21a"), QString("ftp"), QString("0"), QString("70000")}) {
        SCOPED_TRACE(port.toStdString());
        FtpConfig config = testFtpConfig("billbmp", "docs");
        config.serverPort = port;
        FtpStore store(config);
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(store.InitFtpClient());
        EXPECT_LT(clock.elapsed(), 200) << "refused before any network traffic";
        EXPECT_TRUE(store.lastError().contains("serverPort")) << store.lastError().toStdString();
        EXPECT_FALSE(store.isConnected());
    }
}

TEST(FtpStore, SetUpFailsOnBadAddressesAndLogins)
{
    struct Case {
        const char* what;
        QString host;
        QString user;
        QString password;
    };
    const Case cases[] = {
        {"host with a path", "127.0.0.1/x", "guardrail", "secret"},
        {"wrong password", QString(), "guardrail", "wrong"},
        {"unknown user", QString(), "nobody", "secret"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FtpConfig config = testFtpConfig("billbmp", "docs", c.user);
        if (!c.host.isEmpty())
            config.serverIP = c.host;
        config.serverPassword = c.password;
        FtpStore store(config);
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(store.InitFtpClient());
        EXPECT_LT(clock.elapsed(), 3000) << "a refused login ends within the set-up time-out";
        EXPECT_FALSE(store.lastError().isEmpty());
        EXPECT_FALSE(store.isConnected());
    }
}

TEST(FtpStore, ServerDownIsRefusedAtOnce)
{
    FtpConfig config = testFtpConfig("billbmp", "docs");
    config.serverPort = QString::number(closedPort());
    FtpStore store(config);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(store.InitFtpClient());
    EXPECT_LT(clock.elapsed(), FtpStore::kConnectTimeout.count());
    EXPECT_TRUE(store.lastError().contains(config.serverPort)) << store.lastError().toStdString();
}

TEST(FtpStore, SilentServerHitsTheTimeOuts)
{
    SilentServer silent;
    FtpConfig config = testFtpConfig("billbmp", "docs");
    config.serverPort = QString::number(silent.port());

    FtpStore store(config);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(store.InitFtpClient());
    EXPECT_GE(clock.elapsed(), FtpStore::kConnectTimeout.count() - 100);
    EXPECT_LT(clock.elapsed(), FtpStore::kConnectTimeout.count() + 1000);

    // The diagram display tries once more, with its shorter time-out, and
    // reports "not connected" rather than "no such diagram".
    clock.restart();
    EXPECT_FALSE(store.downloadftpfile("BillID_1.bmp").has_value());
    EXPECT_LT(clock.elapsed(), FtpStore::kDisplayConnectTimeout.count() + 700);
    EXPECT_FALSE(store.isConnected());
}

TEST(FtpStore, FolderMayBeNestedAndIsCreatedOnUpload)
{
    QTemporaryDir dir;
    const QString nested = uniqueFolder("a") + "/b/c";
    FtpStore store(testFtpConfig(nested, "docs"));
    ASSERT_TRUE(store.InitFtpClient());
    ASSERT_TRUE(store.SendFtpFile(writeTemp(dir, "d", "deep"), "BillID_9.bmp", Folder::BillBmp))
        << store.lastError().toStdString();
    EXPECT_TRUE(QFileInfo::exists(testFtpServer().root + '/' + nested + "/BillID_9.bmp"));
    const std::optional<QByteArray> back = store.downloadftpfile("BillID_9.bmp");
    ASSERT_TRUE(back.has_value()) << store.lastError().toStdString();
    EXPECT_EQ(*back, "deep");
}

TEST(FtpStore, FolderWithParentSegmentsIsRefused)
{
    // libcurl would resolve ".." in the upload's URL while the clean-up's
    // DELE passes it on: the two would name different files.
    const QString escape = uniqueFolder("escape");
    const QString root = testFtpServer().root;
    const QString settings[] = {"../../" + escape, "a/../../" + escape, "..\\" + escape, "..", "./../" + escape};
    QTemporaryDir dir;
    const QString local = writeTemp(dir, "e.bmp", "escape");
    for (const QString& setting : settings) {
        SCOPED_TRACE(setting.toStdString());
        FtpStore store(testFtpConfig(setting, setting, "homeuser"));
        ASSERT_TRUE(store.InitFtpClient()) << store.lastError().toStdString();
        EXPECT_FALSE(store.SendFtpFile(local, "BillID_66.bmp", Folder::BillBmp));
        EXPECT_TRUE(store.folderRefused());
        EXPECT_TRUE(store.lastError().contains("leaves the store")) << store.lastError().toStdString();
        EXPECT_FALSE(store.SendFtpFile(local, "d.dwg", Folder::ProjectDoc));
        EXPECT_FALSE(store.DeleteFtpFile("BillID_66.bmp", Folder::BillBmp));
        EXPECT_FALSE(store.downloadftpfile("BillID_66.bmp").has_value());
    }
    EXPECT_FALSE(QFileInfo::exists(root + '/' + escape));
    EXPECT_FALSE(QFileInfo::exists(root + "/home/" + escape));
    EXPECT_FALSE(QFileInfo::exists(root + "/home/u/" + escape));
}

TEST(FtpStore, UploadAndDeleteNameTheSameFile)
{
    // "." segments: the upload's URL loses them, so the delete must too.
    const QString folder = uniqueFolder("dots");
    const QString stored = testFtpServer().root + "/home/u/" + folder + "/sub/BillID_67.bmp";
    QTemporaryDir dir;
    FtpStore store(testFtpConfig("./" + folder + "/./sub/.", "docs", "homeuser"));
    ASSERT_TRUE(store.InitFtpClient()) << store.lastError().toStdString();
    EXPECT_EQ(store.remotePath("BillID_67.bmp", Folder::BillBmp), "/home/u/" + folder + "/sub/BillID_67.bmp");
    ASSERT_TRUE(store.SendFtpFile(writeTemp(dir, "d.bmp", "dots"), "BillID_67.bmp", Folder::BillBmp))
        << store.lastError().toStdString();
    EXPECT_TRUE(QFileInfo::exists(stored));
    ASSERT_TRUE(store.InitFtpClient());
    EXPECT_TRUE(store.DeleteFtpFile("BillID_67.bmp", Folder::BillBmp)) << store.lastError().toStdString();
    EXPECT_FALSE(QFileInfo::exists(stored));
}
