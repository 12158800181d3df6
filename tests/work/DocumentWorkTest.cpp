#include "support/BillFixture.h"
#include "support/TestDb.h"
#include "support/TestStore.h"

#include "work/DocumentWork.h"
#include "store/FtpStore.h"
#include "store/LocalFolderStore.h"
#include "store/StoreMessages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

TEST(DocumentNames, StoreNameJoinsCategoryProjectIdAndFileName)
{
    const struct {
        StoredDocument document;
        QString name;
        QString extension;
    } cases[] = {
        {{57, QStringLiteral("施工图"), QStringLiteral("东区 阳台"), QStringLiteral("/home/u/图纸 1.dwg")},
         QStringLiteral("施工图_东区 阳台_57_图纸 1.dwg"), ".dwg"},
        // A path recorded by a Windows client.
        {{8, "A", "B", QStringLiteral("D:\\图纸\\平面 图.pdf")}, QStringLiteral("A_B_8_平面 图.pdf"), ".pdf"},
        // Quotes: the single one is kept, the double one cannot be a file name.
        {{9, QStringLiteral("类'别"), QStringLiteral("工程\"一期\""), QStringLiteral("/tmp/it's.txt")},
         QStringLiteral("类'别_工程_一期__9_it's.txt"), ".txt"},
        // Texts are trimmed; a slash in a name never reaches another folder.
        {{3, QStringLiteral(" 合同/扫描 "), " P ", QStringLiteral("/x/README")}, QStringLiteral("合同_扫描_P_3_README"), ""},
        {{4, "C", "P", QStringLiteral("/x/archive.tar.gz")}, QStringLiteral("C_P_4_archive.tar.gz"), ".gz"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(documentStoreName(c.document), c.name);
        EXPECT_EQ(documentExtension(c.document), c.extension) << c.name.toStdString();
    }
    EXPECT_EQ(documentSaveFilter(".dwg"), QStringLiteral(".dwg文件(*.dwg)"));
    EXPECT_EQ(documentSaveFilter(""), QStringLiteral("所有文件(*)"));
}

// Upload, download and delete against both real stores, each with its own
// document folder (a Chinese name with a blank).
class DocumentWorkTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        alice = insertTestUser(*dm, "alice", QStringLiteral("张三"));
        project = insertTestProject(*dm, alice, QStringLiteral("东区 阳台'一期'"));
        const int root = dm->scalar("SELECT mapDocumentTypeID FROM mapDocumentCate WHERE parent_ID IS NULL").toInt();
        category = insertDocumentCategory(*dm, root, QStringLiteral("施工 图纸")).out.value("@returnMapDocumentTypeID").toInt();
        docFolder = uniqueFolder(QStringLiteral("图文档 "));
        ASSERT_TRUE(localRoot.isValid());
    }

    struct StoreKind {
        bool ftp;
        const char* label;
    };
    static constexpr StoreKind kStores[] = {{true, "ftp"}, {false, "local"}};

    StoreFactory storeOf(bool ftp) const
    {
        return [this, ftp]() -> std::unique_ptr<FileStore> {
            if (ftp)
                return std::make_unique<FtpStore>(testFtpConfig("billbmp", docFolder));
            return std::make_unique<LocalFolderStore>(localRoot.path(), "billbmp", docFolder);
        };
    }
    // Where a stored document lies on this machine.
    QString storedPath(bool ftp, const QString& name) const
    {
        const QString root = ftp ? testFtpServer().root : localRoot.path();
        return root + u'/' + docFolder + u'/' + name;
    }

    NewDocument document(const QString& localPath) const
    {
        NewDocument d;
        d.categoryID = category;
        d.categoryName = QStringLiteral("施工 图纸");
        d.projectID = project;
        d.projectName = QStringLiteral("东区 阳台'一期'");
        d.documentName = QStringLiteral(" 平面图 ");
        d.versionNo = "V1";
        d.description = QStringLiteral("三楼");
        d.localPath = localPath;
        return d;
    }
    QString localFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = tempDir.filePath(name);
        EXPECT_TRUE(writeFileBytes(path, bytes));
        return path;
    }
    int documents() { return dm->scalar("SELECT COUNT(*) FROM projectMapDocument").toInt(); }

    QTemporaryDir localRoot;
    QString docFolder;
    int alice = 0;
    int project = 0;
    int category = 0;
};

TEST_P(DocumentWorkTest, UploadDownloadDeleteWithChineseNamesBlanksAndQuotes)
{
    const QStringList fileNames = {QStringLiteral("图纸 一期.dwg"), QStringLiteral("it's a \"plan\".pdf"),
                                   QStringLiteral("说明")};
    for (const StoreKind& s : kStores) {
        for (const QString& fileName : fileNames) {
            SCOPED_TRACE(std::string(s.label) + " " + fileName.toStdString());
            const QByteArray bytes = "DWG" + fileName.toUtf8() + QByteArray(70000, '\x7f');
            const QString source = localFile(fileName, bytes);

            const DocumentResult up = uploadDocument(*dm, alice, document(source), storeOf(s.ftp));
            ASSERT_TRUE(up.done) << up.message.toStdString();
            EXPECT_EQ(up.message, QStringLiteral("操作成功"));
            const auto row = storedDocument(*dm, up.documentID);
            ASSERT_TRUE(row);
            EXPECT_EQ(row->localPath, source);
            EXPECT_EQ(dm->scalar("SELECT mapDocumentName FROM projectMapDocument WHERE mapDocumentID = ?",
                                 {up.documentID}).toString(),
                      QStringLiteral("平面图"));
            const QString name = documentStoreName(*row);
            EXPECT_TRUE(name.startsWith(QStringLiteral("施工 图纸_东区 阳台'一期'_%1_").arg(up.documentID)));
            EXPECT_EQ(readFileBytes(storedPath(s.ftp, name)), bytes);

            // A download replaces an existing local file of that name.
            const QString target = tempDir.filePath(QStringLiteral("下载 ") + fileName);
            ASSERT_TRUE(writeFileBytes(target, "old"));
            const DocumentResult down = downloadDocument(*dm, alice, *row, target, storeOf(s.ftp));
            EXPECT_TRUE(down.done) << down.message.toStdString();
            EXPECT_EQ(readFileBytes(target), bytes);

            const DocumentResult gone = deleteDocument(*dm, alice, *row, storeOf(s.ftp));
            EXPECT_TRUE(gone.done);
            EXPECT_TRUE(gone.message.isEmpty()) << gone.message.toStdString();
            EXPECT_FALSE(storedDocument(*dm, up.documentID));
            EXPECT_FALSE(QFile::exists(storedPath(s.ftp, name)));
        }
    }
}

// The same local file twice: two rows, two stored files.
TEST_P(DocumentWorkTest, SameFileTwiceGetsTwoStoredNames)
{
    const QString source = localFile(QStringLiteral("图纸.dwg"), "first");
    const DocumentResult a = uploadDocument(*dm, alice, document(source), storeOf(false));
    ASSERT_TRUE(writeFileBytes(source, "second"));
    const DocumentResult b = uploadDocument(*dm, alice, document(source), storeOf(false));
    ASSERT_TRUE(a.done && b.done);
    const QString nameA = documentStoreName(*storedDocument(*dm, a.documentID));
    const QString nameB = documentStoreName(*storedDocument(*dm, b.documentID));
    EXPECT_NE(nameA, nameB);
    EXPECT_EQ(readFileBytes(storedPath(false, nameA)), "first");
    EXPECT_EQ(readFileBytes(storedPath(false, nameB)), "second");
}

// Refused uploads write nothing, checked in the order of the form.
TEST_P(DocumentWorkTest, RefusedUploadWritesNoRow)
{
    const QString source = localFile("a.dwg", "x");
    const int bobs = insertTestProject(*dm, insertTestUser(*dm, "bob", "Bob"), QStringLiteral("北区"));
    const struct {
        const char* label;
        std::function<void(NewDocument&)> change;
        QString message;
        QString focus;
    } cases[] = {
        {"no category", [](NewDocument& d) { d.categoryName = " "; d.projectName = ""; }, kDocumentCategoryEmptyText,
         "categoryName"},
        {"no project", [](NewDocument& d) { d.projectName = ""; d.documentName = ""; }, kDocumentProjectEmptyText,
         "projectName"},
        {"no name", [](NewDocument& d) { d.documentName = "  "; d.localPath = ""; }, kDocumentNameEmptyText,
         "documentName"},
        {"no file", [](NewDocument& d) { d.localPath = " "; }, kDocumentFileEmptyText, "localPath"},
        {"missing file", [this](NewDocument& d) { d.localPath = tempDir.filePath("nowhere.dwg"); },
         kDocumentFileUnreadableText + tempDir.filePath("nowhere.dwg"), "localPath"},
        {"folder as file", [this](NewDocument& d) { d.localPath = tempDir.path(); },
         kDocumentFileUnreadableText + tempDir.path(), "localPath"},
        {"another user's project", [bobs](NewDocument& d) { d.projectID = bobs; }, kNoProjectRightText, ""},
        {"category gone", [](NewDocument& d) { d.categoryID = 99999; }, kCategoryMissingText, ""},
        {"name too long", [](NewDocument& d) { d.documentName = QString(201, QChar(u'图')); },
         "文档名称不能超过200个字符", "documentName"},
        {"version with a line break", [](NewDocument& d) { d.versionNo = "v1\nv2"; }, "版本号不能包含控制字符",
         "versionNo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        NewDocument d = document(source);
        c.change(d);
        const DocumentResult r = uploadDocument(*dm, alice, d, storeOf(false));
        EXPECT_FALSE(r.done);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.focusField, c.focus);
    }
    EXPECT_EQ(documents(), 0);
    EXPECT_FALSE(QDir(localRoot.path() + u'/' + docFolder).exists());
}

// A store that is down, and a document folder that cannot be created (a
// file stands in its place): no row, on either store.
TEST_P(DocumentWorkTest, UploadThatCannotStoreTheFileWritesNoRow)
{
    const QString source = localFile(QStringLiteral("图纸 1.dwg"), "x");
    FtpConfig down = testFtpConfig("billbmp", docFolder);
    down.serverPort = QString::number(closedPort());
    const DocumentResult unreachable = uploadDocument(
        *dm, alice, document(source), [down] { return std::make_unique<FtpStore>(down); });
    EXPECT_EQ(unreachable.message, StoreMessages::kUploadConnectFailed);
    EXPECT_EQ(documents(), 0);

    for (const StoreKind& s : kStores) {
        SCOPED_TRACE(s.label);
        const QString blocker = storedPath(s.ftp, {}).chopped(1);
        ASSERT_TRUE(writeFileBytes(blocker, "in the way"));
        const DocumentResult r = uploadDocument(*dm, alice, document(source), storeOf(s.ftp));
        EXPECT_FALSE(r.done);
        EXPECT_EQ(r.message, StoreMessages::kUploadFailed + " " + kDocumentNotStoredText);
        EXPECT_EQ(documents(), 0);
        QFile::remove(blocker);
    }
}

// Downloads that fail leave the local file as it was; a store that is down
// keeps the row on delete, a stored file already gone does not; nobody
// reaches the documents of a project he may not open.
TEST_P(DocumentWorkTest, FailuresOfDownloadAndDeleteSayWhatHappened)
{
    const QString source = localFile(QStringLiteral("图纸.dwg"), "stored");
    const DocumentResult up = uploadDocument(*dm, alice, document(source), storeOf(false));
    ASSERT_TRUE(up.done);
    const StoredDocument row = *storedDocument(*dm, up.documentID);
    const QString target = tempDir.filePath("kept.dwg");
    ASSERT_TRUE(writeFileBytes(target, "mine"));
    EXPECT_EQ(row.projectID, project);

    // Another user's project: neither download nor delete.
    const int bob = insertTestUser(*dm, "bob", "Bob");
    EXPECT_EQ(downloadDocument(*dm, bob, row, target, storeOf(false)).message, kNoProjectRightText);
    EXPECT_EQ(deleteDocument(*dm, bob, row, storeOf(false)).message, kNoProjectRightText);
    EXPECT_TRUE(storedDocument(*dm, row.documentID));

    FtpConfig down = testFtpConfig("billbmp", docFolder);
    down.serverPort = QString::number(closedPort());
    const StoreFactory unreachable = [down] { return std::make_unique<FtpStore>(down); };
    EXPECT_EQ(downloadDocument(*dm, alice, row, target, unreachable).message,
              StoreMessages::kGetConnectFailed);
    StoredDocument missing = row;
    missing.documentID = 4711;
    EXPECT_EQ(downloadDocument(*dm, alice, missing, target, storeOf(true)).message,
              StoreMessages::kDownloadFailed);
    EXPECT_EQ(readFileBytes(target), "mine");

    const DocumentResult refused = deleteDocument(*dm, alice, row, unreachable);
    EXPECT_FALSE(refused.done);
    EXPECT_EQ(refused.message, StoreMessages::kDeleteConnectFailed);
    EXPECT_TRUE(storedDocument(*dm, row.documentID));

    ASSERT_TRUE(QFile::remove(storedPath(false, documentStoreName(row))));
    const DocumentResult gone = deleteDocument(*dm, alice, row, storeOf(false));
    EXPECT_TRUE(gone.done);
    EXPECT_EQ(gone.message, StoreMessages::kDeleteFailed);
    EXPECT_FALSE(storedDocument(*dm, row.documentID));
}

INSTANTIATE_DB_TEST(DocumentWorkTest);
