// guardrailctl backup, restore and store sweep against real stores, and the
// local store folder of each database.
#include "support/CtlRunner.h"
#include "support/TestDb.h"
#include "support/TestStore.h"

#include "data/Users.h"
#include "store/StoreNames.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>

namespace {

const QString kBill = QStringLiteral(
    R"({"SuitOrderNum": "%1", "Guardraillen": %2, "GuardrailHeight": 1100, "LeftValue": 100, "Rightvalue": 100,)"
    R"( "TopValue": 100, "lowerValue": 100, "ColumnMaxSpace": 1200, "StandPipeSpace": 110, "FixedValue": 110,)"
    R"( "handrail": {"model": "50x50", "shape": "方管"}, "column": {"model": "50x50", "shape": "方管"},)"
    R"( "crosspiece": {"model": "40x20", "shape": "矩形管"}, "standpipe": {"model": "20x20", "shape": "方管"}})");

const QString kCornerPiece = QStringLiteral(
    R"({"GuardrailHeight": 1100, "ColumnMaxSpace": 1200, "StandPipeSpace": 110, "GuardrailPin": 3,)"
    R"( "sharedColumnCount": 2, "handrail": {"model": "50x50", "shape": "方管"},)"
    R"( "column": {"model": "50x50", "shape": "方管"}, "segments": [)"
    R"({"SuitOrderNum": "9*1", "inputLen": 1500, "LeftValue": 100, "Rightvalue": 0, "TopValue": 100,)"
    R"( "lowerValue": 100, "cornerMode": "L转角一端公用立柱", "handrailSize": 1500},)"
    R"({"SuitOrderNum": "9*2", "inputLen": 2000, "LeftValue": 0, "Rightvalue": 100, "TopValue": 100,)"
    R"( "lowerValue": 100, "cornerMode": "L转角一端公用立柱", "handrailSize": 2000}]})");

QList<QJsonObject> jsonLines(const QString& text)
{
    QList<QJsonObject> out;
    for (const QString& line : text.split('\n', Qt::SkipEmptyParts))
        out << QJsonDocument::fromJson(line.toUtf8()).object();
    return out;
}

} // namespace

class BackupCommandTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ASSERT_TRUE(data.isValid());
        env.insert("XDG_DATA_HOME", data.path());
        env = withPassword(kTestPassword, env);
        billFolder = uniqueFolder("billbmp");
        docFolder = uniqueFolder("docs");
        const int li = addAdministrator(*dm);
        dm->run("INSERT INTO mainProject (proJectName, userID) VALUES (?, ?)", {QStringLiteral("一号楼"), li});
        projectID = dm->scalar("SELECT MAX(projectID) FROM mainProject").toInt();
    }

    // "li" with every function (backup, restore and the store commands need
    // 系统管理维护), signed in with kTestPassword.
    static int addAdministrator(TDM& db)
    {
        const AddUserResult r = addUser(db, {"li", kTestPassword, QStringLiteral("李工"), {}, {}}, true);
        EXPECT_TRUE(r.userID) << r.reason.toStdString();
        return r.userID.value_or(0);
    }

    // A Config.ini for the database with the FTP store, or the local store when `ftp` is false.
    QString ini(bool ftp, const AppConfig& db, const QString& name = "Config.ini")
    {
        const QString path = tempDir.filePath(name);
        writeConfigIni(db, path);
        QSettings s(path, QSettings::IniFormat);
        if (ftp) {
            const FtpConfig f = testFtpConfig(billFolder, docFolder);
            s.setValue("FtpTransfer/serverIP", f.serverIP);
            s.setValue("FtpTransfer/serverPort", f.serverPort);
            s.setValue("FtpTransfer/serverUser", f.serverUser);
            s.setValue("FtpTransfer/serverPassword", f.serverPassword);
        }
        s.setValue("FtpTransfer/billIDbmpPath", billFolder);
        s.setValue("FtpTransfer/projectMapDocumentPath", docFolder);
        s.sync();
        return path;
    }

    CtlResult ctl(const QString& iniPath, const QStringList& args, const QByteArray& input = {})
    {
        return runGuardrailctlWithInput(QStringList{"--config", iniPath, "--as", "li"} + args, input, env, 120000);
    }

    // Saves bills (or a corner piece) through `bill add` / `corner add`; returns their IDs.
    QList<int> add(const QString& iniPath, const QString& command, const QStringList& lines)
    {
        const CtlResult r = ctl(iniPath, {command, "add", "--project", QString::number(projectID), "--user", "li"},
                                lines.join('\n').toUtf8() + '\n');
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString() << r.out.toStdString();
        QList<int> ids;
        for (const QJsonObject& o : jsonLines(r.out)) {
            if (o.contains("DetailBillID"))
                ids << o.value("DetailBillID").toInt();
            for (const QJsonValue& v : o.value("DetailBillIDs").toArray())
                ids << v.toInt();
        }
        return ids;
    }

    // The folder `store check` names for the configuration.
    QString localFolderOf(const QString& iniPath)
    {
        const CtlResult r = ctl(iniPath, {"store", "check"});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QRegularExpressionMatch m = QRegularExpression("store: local folder (.*)\n").match(r.out);
        EXPECT_TRUE(m.hasMatch()) << r.out.toStdString();
        return m.captured(1);
    }

    QString diagramIn(const QString& root, int billID) const
    {
        return root + u'/' + billFolder + u'/' + StoreNames::billDiagramName(billID);
    }
    // The one picture of corner piece `piece` of the project.
    QString pieceDiagramIn(const QString& root, const QString& piece) const
    {
        return root + u'/' + billFolder + u'/' + StoreNames::cornerDiagramName(projectID, piece);
    }

    QTemporaryDir data;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QString billFolder;
    QString docFolder;
    int projectID = 0;
};

// Backup, delete a bill, restore through the FTP store: the diagram is back
// byte for byte, and the fetch showed its progress.
TEST_P(BackupCommandTest, BackupDeleteRestoreOverFtp)
{
    const QString config = ini(true, this->config);
    const QList<int> ids = add(config, "bill", {kBill.arg("1").arg(2400), kBill.arg("2").arg(3000)});
    ASSERT_EQ(ids.size(), 2);
    const QString ftpRoot = testFtpServer().root;
    const QByteArray diagram = readFileBytes(diagramIn(ftpRoot, ids[0]));
    ASSERT_FALSE(diagram.isEmpty());

    const QString file = tempDir.filePath("workshop.Bak");
    const CtlResult b = ctl(config, {"backup", "--out", file});
    ASSERT_EQ(b.exitCode, 0) << b.err.toStdString();
    const QJsonObject saved = QJsonDocument::fromJson(b.out.toUtf8()).object();
    EXPECT_EQ(saved.value("diagrams").toInt(), 2);
    EXPECT_TRUE(b.err.contains("fetching 1/2 BillID_")) << b.err.toStdString();
    EXPECT_TRUE(b.err.contains("fetching 2/2 BillID_")) << b.err.toStdString();

    dm->run("DELETE FROM subfieldMaterResult WHERE DetailBillID = ?", {ids[0]});
    dm->run("DELETE FROM DetailBill WHERE DetailBillID = ?", {ids[0]});
    ASSERT_TRUE(QFile::remove(diagramIn(ftpRoot, ids[0])));

    const CtlResult r = ctl(config, {"restore", "--from", file});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject restored = QJsonDocument::fromJson(r.out.toUtf8()).object();
    EXPECT_TRUE(restored.value("filesIncluded").toBool());
    EXPECT_EQ(restored.value("billsWithoutDiagram").toInt(), 0);
    auto reopened = openSecondClient();
    EXPECT_EQ(reopened->scalar("SELECT COUNT(*) FROM DetailBill").toInt(), 2);
    EXPECT_EQ(readFileBytes(diagramIn(ftpRoot, ids[0])), diagram);

    // A changed byte: refused in one line, nothing changed.
    QByteArray bytes = readFileBytes(file);
    bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 1);
    const QString changed = tempDir.filePath("changed.Bak");
    ASSERT_TRUE(writeFileBytes(changed, bytes));
    const CtlResult bad = ctl(config, {"restore", "--from", changed});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(bad.err.trimmed().count('\n'), 0) << bad.err.toStdString();
    EXPECT_TRUE(bad.out.isEmpty());
}

// The old database-only backup restores and says on stderr what it lacks.
TEST_P(BackupCommandTest, OldBackupSaysFilesWereNotIncluded)
{
    const QString config = ini(false, this->config);
    ASSERT_EQ(add(config, "bill", {kBill.arg("1").arg(2400)}).size(), 1);
    const QString folder = localFolderOf(config);
    const CtlResult b = ctl(config, {"backup", "--out", tempDir.filePath("new.Bak")});
    ASSERT_EQ(b.exitCode, 0) << b.err.toStdString();
    // The dump inside a backup is what earlier versions wrote as the whole
    // backup; tar unpacks it.
    QTemporaryDir unpack;
    QProcess tar;
    tar.start("tar", {"-xf", tempDir.filePath("new.Bak"), "-C", unpack.path()});
    ASSERT_TRUE(tar.waitForFinished());
    ASSERT_EQ(tar.exitCode(), 0) << tar.readAllStandardError().toStdString();
    const QString old = unpack.filePath("database.dump");
    QDir(folder + u'/' + billFolder).removeRecursively();

    const CtlResult r = ctl(config, {"restore", "--from", old});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
    EXPECT_FALSE(o.value("filesIncluded").toBool());
    EXPECT_EQ(o.value("billsWithoutDiagram").toInt(), 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("不含分栏图和文档文件"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("1 张下料单缺少分栏图"))) << r.err.toStdString();
}

// Two databases on one computer, both with the local store: each has its own
// folder, named in store check, so equal bill IDs never share a file. An
// installation's files from before stay where they are, for its database.
TEST_P(BackupCommandTest, TwoDatabasesKeepTheirDiagramsApart)
{
    const QString legacy = data.path() + "/Talvik/guardrail/store";
    ASSERT_TRUE(QDir().mkpath(legacy + u'/' + billFolder));
    ASSERT_TRUE(writeFileBytes(legacy + u'/' + billFolder + "/BillID_77.bmp", "from before"));

    const QString first = ini(false, this->config, "first.ini");
    QTemporaryDir otherDir;
    const AppConfig otherDb = freshDatabaseConfig(Backend::Sqlite, otherDir);
    const QString second = ini(false, otherDb, "second.ini");
    ASSERT_EQ(ctl(second, {"init"}).exitCode, 0);
    {
        TDM other(&prompt);
        ASSERT_TRUE(other.open(otherDb.db));
        const int li = addAdministrator(other);
        for (int i = 0; i < projectID; ++i)   // the same project ID in both databases
            other.run("INSERT INTO mainProject (proJectName, userID) VALUES (?, ?)", {"p", li});
    }

    const QString firstFolder = localFolderOf(first);
    const QString secondFolder = localFolderOf(second);
    EXPECT_EQ(firstFolder, legacy) << "the database in use keeps the files found";
    EXPECT_NE(secondFolder, firstFolder);
    EXPECT_TRUE(secondFolder.startsWith(data.path() + "/Talvik/guardrail/stores/sqlite-")) << secondFolder.toStdString();
    EXPECT_EQ(localFolderOf(first), legacy) << "and keeps them on the next start";

    const QList<int> a = add(first, "bill", {kBill.arg("1").arg(2400)});
    const QList<int> b = add(second, "bill", {kBill.arg("1").arg(3600)});
    ASSERT_EQ(a.size(), 1);
    ASSERT_EQ(b.size(), 1);
    const QImage mine(diagramIn(firstFolder, a[0]));
    const QImage theirs(diagramIn(secondFolder, b[0]));
    ASSERT_FALSE(mine.isNull());
    ASSERT_FALSE(theirs.isNull());
    EXPECT_NE(mine, theirs);
    EXPECT_EQ(readFileBytes(legacy + u'/' + billFolder + "/BillID_77.bmp"), "from before");
}

// store sweep finds a planted orphan and bills whose diagram was removed;
// --redraw stores a diagram pixel for pixel the one saved, straight and a
// corner piece's one picture, under their current names.
TEST_P(BackupCommandTest, SweepFindsLeftoversAndRedrawsPixelIdentical)
{
    const QString config = ini(true, this->config);
    const QList<int> straight = add(config, "bill", {kBill.arg("1").arg(2400)});
    const QList<int> corner = add(config, "corner", {kCornerPiece});
    ASSERT_EQ(straight.size(), 1);
    ASSERT_EQ(corner.size(), 2);
    const QString root = testFtpServer().root;
    const QImage straightBefore(diagramIn(root, straight[0]));
    const QImage cornerBefore(pieceDiagramIn(root, "1"));
    ASSERT_FALSE(straightBefore.isNull());
    ASSERT_FALSE(cornerBefore.isNull());
    ASSERT_TRUE(QFile::remove(diagramIn(root, straight[0])));
    ASSERT_TRUE(QFile::remove(pieceDiagramIn(root, "1")));
    ASSERT_TRUE(writeFileBytes(diagramIn(root, 987654), "orphan"));

    const CtlResult listed = ctl(config, {"store", "sweep"});
    ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    const QList<QJsonObject> found = jsonLines(listed.out);
    ASSERT_EQ(found.size(), 4) << listed.out.toStdString();
    EXPECT_EQ(found[0].value("kind").toString(), "diagramWithoutBill");
    EXPECT_EQ(found[0].value("file").toString(), "BillID_987654.png");
    EXPECT_EQ(found[1].value("kind").toString(), "billWithoutDiagram");
    EXPECT_EQ(found[1].value("DetailBillID").toInt(), straight[0]);
    EXPECT_EQ(found[1].value("SuitOrderNum").toString(), "1");
    EXPECT_EQ(found[1].value("file").toString(), StoreNames::billDiagramName(straight[0]));
    for (int k : {0, 1}) {
        EXPECT_EQ(found[2 + k].value("DetailBillID").toInt(), corner[k]);
        EXPECT_EQ(found[2 + k].value("file").toString(), StoreNames::cornerDiagramName(projectID, "1"));
    }

    const CtlResult redrawn = ctl(config, {"store", "sweep", "--redraw", "--delete"});
    ASSERT_EQ(redrawn.exitCode, 0) << redrawn.err.toStdString() << redrawn.out.toStdString();
    for (const QJsonObject& o : jsonLines(redrawn.out)) {
        if (o.value("kind") == "billWithoutDiagram")
            EXPECT_TRUE(o.value("redrawn").toBool()) << QJsonDocument(o).toJson().toStdString();
        else
            EXPECT_TRUE(o.value("deleted").toBool()) << QJsonDocument(o).toJson().toStdString();
    }
    EXPECT_FALSE(QFile::exists(diagramIn(root, 987654)));
    const QImage straightAfter(diagramIn(root, straight[0]));
    const QImage cornerAfter(pieceDiagramIn(root, "1"));
    EXPECT_EQ(straightAfter, straightBefore);
    EXPECT_EQ(cornerAfter, cornerBefore);

    const CtlResult clean = ctl(config, {"store", "sweep"});
    EXPECT_EQ(clean.exitCode, 0);
    EXPECT_TRUE(clean.out.isEmpty()) << clean.out.toStdString();
}

INSTANTIATE_DB_TEST(BackupCommandTest);
