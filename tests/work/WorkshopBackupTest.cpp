// The backup archive of the whole workshop and the store sweep, on both
// databases and both stores.
#include "support/BillFixture.h"
#include "support/TestDb.h"
#include "support/TestStore.h"

#include "data/Backup.h"
#include "data/BillVersions.h"
#include "data/Documents.h"
#include "data/Workspace.h"
#include "store/BackupArchive.h"
#include "store/FtpStore.h"
#include "store/LocalFolderStore.h"
#include "store/StoreNames.h"
#include "work/BillDelete.h"
#include "work/DocumentWork.h"
#include "work/StoreSweep.h"
#include "work/WorkshopBackup.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTemporaryDir>

class WorkshopBackupTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ASSERT_TRUE(localRoot.isValid());
        billFolder = uniqueFolder("billbmp");
        docFolder = uniqueFolder(QStringLiteral("图文档 "));
        owner = insertTestUser(*dm, "alice", QStringLiteral("张三"));
        project = insertTestProject(*dm, owner, QStringLiteral("东区 阳台"));
    }

    StoreFactory storeOf(bool ftp) const
    {
        return [this, ftp]() -> std::unique_ptr<FileStore> {
            if (ftp)
                return std::make_unique<FtpStore>(testFtpConfig(billFolder, docFolder));
            return std::make_unique<LocalFolderStore>(localRoot.path(), billFolder, docFolder);
        };
    }
    // Where a stored file lies on this machine (the FTP server serves a local folder).
    QString stored(bool ftp, FileStore::Folder folder, const QString& name) const
    {
        const QString root = ftp ? testFtpServer().root : localRoot.path();
        return root + u'/' + (folder == FileStore::Folder::BillBmp ? billFolder : docFolder) + u'/' + name;
    }
    // Stores a file through the store, as the program does (document names
    // travel in GBK to the FTP server, so only the store finds them again).
    bool put(bool ftp, FileStore::Folder folder, const QString& name, const QByteArray& bytes)
    {
        const QString local = tempDir.filePath("upload");
        std::unique_ptr<FileStore> store = storeOf(ftp)();
        return writeFileBytes(local, bytes) && store->InitFtpClient() && store->SendFtpFile(local, name, folder);
    }
    bool has(bool ftp, FileStore::Folder folder, const QString& name) const
    {
        std::unique_ptr<FileStore> store = storeOf(ftp)();
        return store->InitFtpClient() && store->listFiles(folder).value_or(QStringList()).contains(name);
    }
    QByteArray storedBytes(bool ftp, const StoredDocument& d)
    {
        const QString local = tempDir.filePath("download");
        QFile::remove(local);
        std::unique_ptr<FileStore> store = storeOf(ftp)();
        return store->InitFtpClient() && store->getFtpFile(documentStoreName(d), local) ? readFileBytes(local)
                                                                                        : QByteArray();
    }
    QString diagramPath(bool ftp, int billID) const
    {
        return stored(ftp, FileStore::Folder::BillBmp, StoreNames::billDiagramName(billID));
    }

    // A bill row with a diagram file of the given bytes.
    int billWithDiagram(bool ftp, const QString& suit, const QByteArray& diagram)
    {
        const int id = insertTestBill(*dm, project, TestBill(suit));
        EXPECT_TRUE(put(ftp, FileStore::Folder::BillBmp, StoreNames::billDiagramName(id), diagram));
        return id;
    }
    // A document row; its file is stored when `bytes` is given.
    StoredDocument document(bool ftp, const QString& fileName, const QByteArray& bytes = {})
    {
        StoredDocument d;
        d.documentID = dm->scalar("INSERT INTO projectMapDocument (mapDocumentTypeID, ProjectID, mapDocumentTypeName,"
                                  " PojectName, mapDocumentName, DocumentPathFileName) VALUES (1, ?, ?, ?, ?, ?)"
                                  " RETURNING mapDocumentID",
                                  {project, QStringLiteral("施工图"), QStringLiteral("东区 阳台"), QStringLiteral("平面图"),
                                   "/home/u/" + fileName})
                             .toInt();
        d.categoryName = QStringLiteral("施工图");
        d.projectName = QStringLiteral("东区 阳台");
        d.localPath = "/home/u/" + fileName;
        d.projectID = project;
        if (!bytes.isEmpty())
            EXPECT_TRUE(put(ftp, FileStore::Folder::ProjectDoc, documentStoreName(d), bytes));
        return d;
    }
    int projects() { return dm->scalar("SELECT COUNT(*) FROM mainProject").toInt(); }
    int bills() { return dm->scalar("SELECT COUNT(*) FROM DetailBill").toInt(); }

    QTemporaryDir localRoot;
    QString billFolder;
    QString docFolder;
    int owner = 0;
    int project = 0;
};

// Some bytes that look like nothing in particular, different per seed.
static QByteArray someBytes(int seed, int size = 5000)
{
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 31 + seed * 17 + (i >> 7)) & 0xff);
    return b;
}

TEST_P(WorkshopBackupTest, RestoreBringsBackDeletedBillAndDocumentByteForByte)
{
    for (const bool ftp : {false, true}) {
        SCOPED_TRACE(ftp ? "ftp" : "local");
        billFolder = uniqueFolder("billbmp");
        docFolder = uniqueFolder(QStringLiteral("图文档 "));
        const QByteArray d1 = someBytes(1), d2 = someBytes(2), doc = someBytes(3, 20000);
        // Each store starts from rows whose files it has.
        dm->run("DELETE FROM projectMapDocument");
        dm->run("DELETE FROM subfieldMaterResult");
        dm->run("DELETE FROM DetailBill");
        const QString prefix = ftp ? "F" : "L";
        const int gone = billWithDiagram(ftp, prefix + "1", d1);
        const int kept = billWithDiagram(ftp, prefix + "2", d2);
        const StoredDocument drawing = document(ftp, QStringLiteral("图纸 1.dwg"), doc);
        const QString file = tempDir.filePath(ftp ? "ftp.Bak" : "local.Bak");
        QList<int> told;
        const WorkshopBackupResult saved = backupWorkshop(*dm, storeOf(ftp), file,
                                                          [&told](int done, int, const QString&) { told << done; });
        ASSERT_TRUE(saved.ok) << saved.message.toStdString();
        EXPECT_GE(saved.diagrams, 2);
        EXPECT_GE(saved.documents, 1);
        EXPECT_TRUE(saved.missing.isEmpty()) << saved.missing.join(',').toStdString();
        EXPECT_EQ(told.size(), saved.diagrams + saved.documents) << "progress once per file";

        // Afterwards: a bill and a document deleted with their files, a
        // diagram changed, a project added.
        EXPECT_TRUE(deleteBill(*dm, gone, storeOf(ftp)).message.isEmpty());
        EXPECT_TRUE(deleteDocument(*dm, owner, drawing, storeOf(ftp)).done);
        ASSERT_FALSE(QFile::exists(diagramPath(ftp, gone)));
        ASSERT_TRUE(writeFileBytes(diagramPath(ftp, kept), "changed"));
        const int before = projects();
        insertTestProject(*dm, owner, QStringLiteral("后来的工程"));

        const WorkshopRestoreResult r = restoreWorkshop(*dm, storeOf(ftp), file);
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        EXPECT_TRUE(r.filesIncluded);
        EXPECT_EQ(r.billsWithoutDiagram, 0);
        EXPECT_TRUE(r.message.startsWith(QStringLiteral("数据库恢复成功!"))) << r.message.toStdString();
        EXPECT_EQ(projects(), before);
        EXPECT_EQ(countRows(*dm, "DetailBill", "DetailBillID", gone), 1);
        EXPECT_EQ(readFileBytes(diagramPath(ftp, gone)), d1);
        EXPECT_EQ(readFileBytes(diagramPath(ftp, kept)), d2);
        EXPECT_EQ(storedBytes(ftp, drawing), doc);
        EXPECT_TRUE(storedDocument(*dm, drawing.documentID).has_value());
    }
}

// The archive is a plain gzip-compressed tar: its manifest names the schema,
// the database kind and every file with its digest.
TEST_P(WorkshopBackupTest, ArchiveHoldsAManifestOfEveryFile)
{
    const int bill = billWithDiagram(false, "1", someBytes(1));
    const StoredDocument drawing = document(false, "plan.pdf", someBytes(2));
    const QString file = tempDir.filePath("w.Bak");
    ASSERT_TRUE(backupWorkshop(*dm, storeOf(false), file).ok);
    QTemporaryDir out;
    QString error;
    const auto entries = BackupArchive::extract(file, out.path(), &error);
    ASSERT_TRUE(entries.has_value()) << error.toStdString();
    QStringList names;
    for (const auto& e : *entries)
        names << e.name;
    const QString diagramEntry = "diagrams/" + StoreNames::billDiagramName(bill);
    const QString documentEntry = "documents/" + documentStoreName(drawing);
    EXPECT_EQ(names, QStringList({"manifest.json", "manifest.sha256", "database.dump", diagramEntry, documentEntry}));
    const QJsonObject m = QJsonDocument::fromJson(readFileBytes(entries->at(0).localPath)).object();
    EXPECT_EQ(m.value("format").toString(), "guardrail-backup");
    EXPECT_EQ(m.value("database").toString(), GetParam() == Backend::Postgres ? "postgresql" : "sqlite");
    EXPECT_GT(m.value("schemaVersion").toInt(), 0);
    EXPECT_FALSE(m.value("createdAt").toString().isEmpty());
    EXPECT_EQ(m.value("dump").toObject().value("sha256").toString(), BackupArchive::sha256OfFile(entries->at(2).localPath));
    EXPECT_EQ(m.value("files").toArray().at(0).toObject().value("sha256").toString(),
              BackupArchive::sha256OfBytes(someBytes(1)));
    EXPECT_EQ(readFileBytes(entries->at(1).localPath),
              BackupArchive::sha256OfFile(entries->at(0).localPath).toUtf8() + "  manifest.json\n");
}

// Whatever byte of the file changes, the restore refuses before it touches
// the database or the store.
TEST_P(WorkshopBackupTest, OneChangedByteAnywhereIsRefusedWithNothingChanged)
{
    const int bill = billWithDiagram(false, "1", someBytes(1));
    document(false, "plan.pdf", someBytes(2));
    const QString file = tempDir.filePath("w.Bak");
    ASSERT_TRUE(backupWorkshop(*dm, storeOf(false), file).ok);
    insertTestProject(*dm, owner, QStringLiteral("备份后的工程"));
    ASSERT_TRUE(writeFileBytes(diagramPath(false, bill), "later"));
    const int projectsNow = projects();

    const QByteArray original = readFileBytes(file);
    const qsizetype n = original.size();
    QList<qsizetype> offsets = {0, 1, 4, 8, 9, 10, 11, n / 2, n - 9, n - 8, n - 5, n - 1};
    for (qsizetype at = 17; at < n; at += n / 25)
        offsets << at;
    const QString changed = tempDir.filePath("changed.Bak");
    for (const qsizetype at : offsets) {
        SCOPED_TRACE(at);
        QByteArray bytes = original;
        bytes[at] = char(bytes[at] ^ 0x20);
        ASSERT_TRUE(writeFileBytes(changed, bytes));
        const WorkshopRestoreResult r = restoreWorkshop(*dm, storeOf(false), changed);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.message.contains(QStringLiteral("未作改动"))) << r.message.toStdString();
        ASSERT_TRUE(dm->isOpen());
        EXPECT_EQ(projects(), projectsNow);
        EXPECT_EQ(readFileBytes(diagramPath(false, bill)), "later");
    }
    // The untouched file still restores.
    ASSERT_TRUE(restoreWorkshop(*dm, storeOf(false), file).ok);
    EXPECT_EQ(projects(), projectsNow - 1);
}

// An archive put together again by hand, with a sound container but
// contents that do not match its manifest, is refused as well.
TEST_P(WorkshopBackupTest, RepackedArchiveThatDisagreesWithItsManifestIsRefused)
{
    billWithDiagram(false, "1", someBytes(1));
    const QString file = tempDir.filePath("w.Bak");
    ASSERT_TRUE(backupWorkshop(*dm, storeOf(false), file).ok);
    const int projectsNow = projects();
    QTemporaryDir out;
    QString error;
    const auto entries = BackupArchive::extract(file, out.path(), &error);
    ASSERT_TRUE(entries && entries->size() == 4) << error.toStdString();

    const auto manifestWith = [&](const QString& key, const QJsonValue& value) {
        QJsonObject m = QJsonDocument::fromJson(readFileBytes(entries->at(0).localPath)).object();
        m.insert(key, value);
        return QJsonDocument(m).toJson();
    };
    struct Case {
        const char* what;
        QString entry;        // the entry whose bytes change ("" adds one)
        QByteArray bytes;
        bool fixDigest;       // manifest.sha256 made to match a changed manifest
        QString mentions;
    };
    const QString otherKind = GetParam() == Backend::Postgres ? "sqlite" : "postgresql";
    const Case cases[] = {
        {"a diagram changed", entries->at(3).name, "other", false, QStringLiteral("SHA-256")},
        {"the dump changed", "database.dump", "other", false, QStringLiteral("SHA-256")},
        {"the manifest changed", "manifest.json", manifestWith("createdAt", "2001-01-01T00:00:00Z"), false,
         QStringLiteral("manifest.json")},
        {"another database kind", "manifest.json", manifestWith("database", otherKind), true, otherKind},
        {"a newer program", "manifest.json", manifestWith("schemaVersion", 999), true, QStringLiteral("更新版本")},
        {"an entry the manifest does not list", "", "extra", false, QStringLiteral("清单中没有")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QList<BackupArchive::Entry> repacked;
        QTemporaryDir work;
        for (const auto& e : *entries) {
            BackupArchive::Entry copy = e;
            if (e.name == c.entry || (c.fixDigest && e.name == "manifest.sha256")) {
                copy.localPath = work.filePath(QString::number(repacked.size()));
                const QByteArray bytes = e.name == c.entry
                    ? c.bytes
                    : BackupArchive::sha256OfBytes(c.bytes).toUtf8() + "  manifest.json\n";
                ASSERT_TRUE(writeFileBytes(copy.localPath, bytes));
            }
            repacked << copy;
        }
        if (c.entry.isEmpty()) {
            ASSERT_TRUE(writeFileBytes(work.filePath("extra"), c.bytes));
            repacked << BackupArchive::Entry{"documents/extra.txt", work.filePath("extra")};
        }
        const QString forged = tempDir.filePath("forged.Bak");
        ASSERT_TRUE(BackupArchive::write(forged, repacked, &error)) << error.toStdString();
        const WorkshopRestoreResult r = restoreWorkshop(*dm, storeOf(false), forged);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.message.contains(c.mentions)) << r.message.toStdString();
        EXPECT_TRUE(r.message.contains(QStringLiteral("未作改动"))) << r.message.toStdString();
        EXPECT_EQ(projects(), projectsNow);
    }
}

// Every kind of stored diagram a bill can have is archived and put back: a
// straight bill's PNG, an older bill's BMP, a corner piece's one picture and
// the BMP a segment row kept from before. The sweep recognises them all: a
// piece's picture is a leftover only once its piece has no row.
TEST_P(WorkshopBackupTest, EveryKindOfStoredDiagramIsBackedUpRestoredAndSwept)
{
    using Folder = FileStore::Folder;
    const int png = billWithDiagram(false, "1", someBytes(1));
    const int bmp = insertTestBill(*dm, project, TestBill("2"));
    const int first = insertTestBill(*dm, project, TestBill("3", "3000", "1100", "1"));
    const int second = insertTestBill(*dm, project, TestBill("4", "3000", "1100", "1"));
    const QString piece = StoreNames::cornerDiagramName(project, "1");
    const QMap<QString, QByteArray> diagrams = {
        {StoreNames::billDiagramName(png), someBytes(1)},
        {StoreNames::legacyBillDiagramName(bmp), someBytes(2)},
        {piece, someBytes(3)},
        {StoreNames::legacyBillDiagramName(second), someBytes(4)},
    };
    for (auto it = diagrams.begin(); it != diagrams.end(); ++it)
        ASSERT_TRUE(put(false, Folder::BillBmp, it.key(), it.value()));
    const SweepReport clean = sweepStore(*dm, storeOf(false), {});
    ASSERT_TRUE(clean.ok) << clean.message.toStdString();
    EXPECT_TRUE(clean.findings.isEmpty()) << clean.message.toStdString();

    const QString file = tempDir.filePath("w.Bak");
    const WorkshopBackupResult saved = backupWorkshop(*dm, storeOf(false), file);
    ASSERT_TRUE(saved.ok) << saved.message.toStdString();
    EXPECT_EQ(saved.diagrams, 4);
    EXPECT_TRUE(saved.missing.isEmpty()) << saved.missing.join(',').toStdString();

    for (auto it = diagrams.begin(); it != diagrams.end(); ++it)
        ASSERT_TRUE(QFile::remove(stored(false, Folder::BillBmp, it.key())));
    const WorkshopRestoreResult r = restoreWorkshop(*dm, storeOf(false), file);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.diagrams, 4);
    EXPECT_EQ(r.billsWithoutDiagram, 0);
    for (auto it = diagrams.begin(); it != diagrams.end(); ++it)
        EXPECT_EQ(readFileBytes(stored(false, Folder::BillBmp, it.key())), it.value()) << it.key().toStdString();

    // One row of the piece gone: its old BMP is left over, the piece's picture is not.
    deleteDetailBill(*dm, second);
    SweepReport swept = sweepStore(*dm, storeOf(false), {});
    EXPECT_EQ(swept.diagramsWithoutBill, 1);
    ASSERT_FALSE(swept.findings.isEmpty());
    EXPECT_EQ(swept.findings[0].file, StoreNames::legacyBillDiagramName(second));
    // The last row gone: the picture is left over too.
    deleteDetailBill(*dm, first);
    swept = sweepStore(*dm, storeOf(false), {});
    EXPECT_EQ(swept.diagramsWithoutBill, 2);
    EXPECT_EQ(swept.billsWithoutDiagram, 0);
}

// The diagram copies of earlier versions go into the archive and come back,
// a deleted bill's too, so that the bill can still be restored afterwards.
TEST_P(WorkshopBackupTest, VersionDiagramCopiesAreBackedUpAndRestored)
{
    billWithDiagram(false, "1", someBytes(5));
    const int deleted = billWithDiagram(false, "2", someBytes(6));
    ASSERT_TRUE(deleteBill(*dm, deleted, storeOf(false)).deleted);
    const QStringList copies = versionDiagramNames(*dm);
    ASSERT_EQ(copies.size(), 1);
    const QString copy = stored(false, FileStore::Folder::BillBmp, copies[0]);
    EXPECT_EQ(readFileBytes(copy), someBytes(6));

    const QString file = tempDir.filePath("v.Bak");
    const WorkshopBackupResult saved = backupWorkshop(*dm, storeOf(false), file);
    ASSERT_TRUE(saved.ok) << saved.message.toStdString();
    EXPECT_EQ(saved.diagrams, 2);
    ASSERT_TRUE(QFile::remove(copy));
    const WorkshopRestoreResult r = restoreWorkshop(*dm, storeOf(false), file);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(readFileBytes(copy), someBytes(6));
    EXPECT_EQ(deletedBills(*dm).size(), 1);
}

// A backup of the database alone (earlier versions wrote only that) still
// restores, and says what it could not bring back.
TEST_P(WorkshopBackupTest, OldDatabaseOnlyBackupRestoresAndSaysWhatItLacks)
{
    billWithDiagram(false, "1", someBytes(1));
    insertTestBill(*dm, project, TestBill("2"));   // its diagram never made it to the store
    const QString old = tempDir.filePath("old.Bak");
    ASSERT_TRUE(backupDatabase(*dm, old).ok);
    insertTestProject(*dm, owner, QStringLiteral("备份后的工程"));

    const WorkshopRestoreResult r = restoreWorkshop(*dm, storeOf(false), old);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_FALSE(r.filesIncluded);
    EXPECT_EQ(r.billsWithoutDiagram, 1);
    EXPECT_TRUE(r.message.contains(QStringLiteral("不含分栏图和文档文件"))) << r.message.toStdString();
    EXPECT_TRUE(r.message.contains(QStringLiteral("恢复后有 1 张下料单缺少分栏图"))) << r.message.toStdString();
    EXPECT_EQ(projects(), 1);
}

// A store that cannot be reached stops a backup, and stops a restore before
// the database is touched.
TEST_P(WorkshopBackupTest, UnreachableStoreChangesNothing)
{
    billWithDiagram(false, "1", someBytes(1));
    const QString file = tempDir.filePath("w.Bak");
    ASSERT_TRUE(backupWorkshop(*dm, storeOf(false), file).ok);
    const StoreFactory down = [] {
        FtpConfig c = testFtpConfig("billbmp", "docs");
        c.serverPort = QString::number(closedPort());
        return std::unique_ptr<FileStore>(std::make_unique<FtpStore>(c));
    };
    const QString other = tempDir.filePath("other.Bak");
    const WorkshopBackupResult b = backupWorkshop(*dm, down, other);
    EXPECT_FALSE(b.ok);
    EXPECT_FALSE(QFile::exists(other));

    insertTestProject(*dm, owner, QStringLiteral("备份后的工程"));
    const int projectsNow = projects();
    const WorkshopRestoreResult r = restoreWorkshop(*dm, down, file);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.contains(QStringLiteral("文件存储无法连接"))) << r.message.toStdString();
    EXPECT_EQ(projects(), projectsNow);
}

// A diagram without its bill, a bill without its diagram, a document row
// without its file and a file without its row are each found once; --delete
// removes only the files no row names.
TEST_P(WorkshopBackupTest, SweepFindsLeftoversAndDeletesOnlyUnnamedFiles)
{
    for (const bool ftp : {false, true}) {
        SCOPED_TRACE(ftp ? "ftp" : "local");
        billFolder = uniqueFolder("billbmp");
        docFolder = uniqueFolder(QStringLiteral("图文档 "));
        dm->run("DELETE FROM projectMapDocument");
        dm->run("DELETE FROM subfieldMaterResult");
        dm->run("DELETE FROM DetailBill");
        const int withDiagram = billWithDiagram(ftp, "1", someBytes(1));
        const int without = insertTestBill(*dm, project, TestBill("2"));
        const QString orphan = StoreNames::billDiagramName(without + 1000);
        ASSERT_TRUE(put(ftp, FileStore::Folder::BillBmp, orphan, "orphan"));
        ASSERT_TRUE(put(ftp, FileStore::Folder::BillBmp, "notes.txt", "not a diagram"));
        document(ftp, "kept.pdf", "kept");
        const StoredDocument lost = document(ftp, "lost.pdf");
        ASSERT_TRUE(put(ftp, FileStore::Folder::ProjectDoc, QStringLiteral("施工图_东区 阳台_999_旧.pdf"), "old"));

        const SweepReport listed = sweepStore(*dm, storeOf(ftp), {});
        ASSERT_TRUE(listed.ok) << listed.message.toStdString();
        EXPECT_EQ(listed.diagramsWithoutBill, 1);
        EXPECT_EQ(listed.billsWithoutDiagram, 1);
        EXPECT_EQ(listed.documentsWithoutFile, 1);
        EXPECT_EQ(listed.filesWithoutDocument, 1);
        ASSERT_EQ(listed.findings.size(), 4);
        EXPECT_EQ(listed.findings[0].file, orphan);
        EXPECT_EQ(listed.findings[1].DetailBillID, without);
        EXPECT_EQ(listed.findings[1].SuitOrderNum, "2");
        EXPECT_EQ(listed.findings[2].mapDocumentID, lost.documentID);
        EXPECT_EQ(listed.findings[3].file, QStringLiteral("施工图_东区 阳台_999_旧.pdf"));
        EXPECT_TRUE(has(ftp, FileStore::Folder::BillBmp, orphan)) << "listing deletes nothing";

        SweepOptions remove;
        remove.deleteFiles = true;
        const SweepReport swept = sweepStore(*dm, storeOf(ftp), remove);
        ASSERT_TRUE(swept.ok) << swept.message.toStdString();
        EXPECT_EQ(swept.deleted, 2);
        EXPECT_FALSE(has(ftp, FileStore::Folder::BillBmp, orphan));
        EXPECT_FALSE(has(ftp, FileStore::Folder::ProjectDoc, QStringLiteral("施工图_东区 阳台_999_旧.pdf")));
        EXPECT_TRUE(has(ftp, FileStore::Folder::BillBmp, "notes.txt"));
        EXPECT_TRUE(QFile::exists(diagramPath(ftp, withDiagram)));

        const SweepReport after = sweepStore(*dm, storeOf(ftp), {});
        EXPECT_EQ(after.diagramsWithoutBill, 0);
        EXPECT_EQ(after.filesWithoutDocument, 0);
        EXPECT_EQ(after.billsWithoutDiagram, 1);
        EXPECT_EQ(after.documentsWithoutFile, 1);
    }
}

INSTANTIATE_DB_TEST(WorkshopBackupTest);
