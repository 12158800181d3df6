// 图文档管理 on both databases: the category tree and its dialogs, upload,
// download and delete through the window on the FTP and local stores, and
// the projects of the user (own and granted) only.
#include "ShellFixture.h"
#include "UiFixture.h"
#include "Screenshot.h"
#include "support/TestStore.h"

#include "data/Documents.h"
#include "data/Users.h"
#include "store/FtpStore.h"
#include "store/LocalFolderStore.h"
#include "store/StoreMessages.h"
#include "ui/documents/MapDocumentTypeForm.h"
#include "ui/documents/Tfrm_addMapDocument.h"
#include "ui/documents/Tfrm_mapDocumentManage.h"
#include "ui/grid/DataGrid.h"
#include "ui/shell/Tfrm_main.h"
#include "ui/users/Tfrm_userDataAuth.h"
#include "work/DocumentWork.h"

#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

const QString kConfirmDelete = QStringLiteral("删除操作是不可逆的、确定要删除选择的记录吗?");

// The node names below `item`, depth first, indented by level.
QStringList outline(const QTreeWidgetItem* item, int level = 0)
{
    QStringList out{QString(level * 2, u' ') + item->text(0)};
    for (int i = 0; i < item->childCount(); ++i)
        out << outline(item->child(i), level + 1);
    return out;
}

QStringList projectNames(const DataGrid* grid)
{
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r)
        out << grid->records().text(r, "proJectName");
    return out;
}

} // namespace

class DocumentManageTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(localRoot.isValid());
        docFolder = uniqueFolder(QStringLiteral("图文档 "));
        root = rootCategory(documentCategories(*dm))->id;
        project = insertTestProject(*dm, userID, QStringLiteral("东区 阳台'一期'"));
        useStore(false);
    }

    void useStore(bool ftp)
    {
        ctx->makeStore = [this, ftp]() -> std::unique_ptr<FileStore> {
            if (ftp)
                return std::make_unique<FtpStore>(testFtpConfig("billbmp", docFolder));
            return std::make_unique<LocalFolderStore>(localRoot.path(), "billbmp", docFolder);
        };
    }
    QString storedPath(bool ftp, const QString& name) const
    {
        return (ftp ? testFtpServer().root : localRoot.path()) + u'/' + docFolder + u'/' + name;
    }

    int addCategory(int parentID, const QString& name)
    {
        return insertDocumentCategory(*dm, parentID, name).out.value("@returnMapDocumentTypeID").toInt();
    }

    // A document of the project uploaded by `owner`, as the window would.
    int addDocument(int owner, int projectID, int categoryID, const QString& fileName)
    {
        const QString path = tempDir.filePath(fileName);
        EXPECT_TRUE(writeFileBytes(path, "doc"));
        NewDocument d;
        d.categoryID = categoryID;
        d.categoryName = dm->scalar("SELECT name FROM mapDocumentCate WHERE mapDocumentTypeID = ?", {categoryID}).toString();
        d.projectID = projectID;
        d.projectName = dm->scalar("SELECT proJectName FROM mainProject WHERE projectID = ?", {projectID}).toString();
        d.documentName = fileName;
        d.localPath = path;
        const DocumentResult r = uploadDocument(*dm, owner, d, ctx->makeStore);
        EXPECT_TRUE(r.done) << r.message.toStdString();
        return r.documentID;
    }

    std::unique_ptr<Tfrm_mapDocumentManage> window()
    {
        auto w = std::make_unique<Tfrm_mapDocumentManage>(*ctx);
        w->setFileDialogs(&files);
        return w;
    }

    QTemporaryDir localRoot;
    QString docFolder;
    ScriptedFileDialogs files;
    int root = 0;
    int project = 0;
};

// Any depth: add below the root and below a sub-category, rename, delete;
// the root cannot be edited or deleted, and a category with children stays.
TEST_P(DocumentManageTest, CategoryTreeGrowsRenamesAndShrinksThroughTheDialogs)
{
    auto w = window();
    QTreeWidget* tree = w->categoryTree();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(outline(tree->topLevelItem(0)), QStringList{QStringLiteral("图文档分类")});

    w->addCategoryClick();   // nothing chosen: nothing happens
    w->editCategoryClick();
    w->deleteCategoryClick();
    ASSERT_TRUE(w->selectCategory(root));
    w->editCategoryClick();
    w->deleteCategoryClick();
    EXPECT_EQ(prompt.texts(), QStringList({QStringLiteral("请选取节点！"), QStringLiteral("请选取节点！"),
                                           QStringLiteral("请选取节点！"), QStringLiteral("请选取节点！")}));
    prompt.clear();

    const auto addBelow = [&](int parentID, const QString& parentName, const QString& name) {
        ASSERT_TRUE(w->selectCategory(parentID));
        whenModal<Tfrm_addMapDocumentType>([&](Tfrm_addMapDocumentType* d) {
            EXPECT_EQ(d->parentEdit()->text(), parentName);
            EXPECT_TRUE(d->parentEdit()->isReadOnly());
            d->nameEdit()->setText("  ");
            d->saveButton()->click();
            EXPECT_EQ(prompt.last(), QStringLiteral("文档类别不能为空"));
            EXPECT_TRUE(d->isVisible());
            d->nameEdit()->setText(name);
            d->saveButton()->click();
            EXPECT_FALSE(d->isVisible());
        });
        w->addCategoryClick();
        EXPECT_EQ(prompt.last(), QStringLiteral("操作成功"));
    };
    addBelow(root, QStringLiteral("图文档分类"), QStringLiteral(" 施工 图纸 "));
    const int drawings = dm->scalar("SELECT MAX(mapDocumentTypeID) FROM mapDocumentCate").toInt();
    addBelow(drawings, QStringLiteral("施工 图纸"), QStringLiteral("一层 '东'"));
    const int floor = dm->scalar("SELECT MAX(mapDocumentTypeID) FROM mapDocumentCate").toInt();
    addBelow(floor, QStringLiteral("一层 '东'"), QStringLiteral("立面"));
    EXPECT_EQ(outline(tree->topLevelItem(0)),
              QStringList({QStringLiteral("图文档分类"), QStringLiteral("  施工 图纸"), QStringLiteral("    一层 '东'"),
                           QStringLiteral("      立面")}));
    EXPECT_TRUE(tree->topLevelItem(0)->child(0)->child(0)->isExpanded());

    ASSERT_TRUE(w->selectCategory(floor));
    whenModal<Tfrm_editMapDocumentType>([&](Tfrm_editMapDocumentType* d) {
        EXPECT_EQ(d->parentEdit()->text(), QStringLiteral("施工 图纸"));
        EXPECT_EQ(d->nameEdit()->text(), QStringLiteral("一层 '东'"));
        d->nameEdit()->setText(QStringLiteral("一层"));
        d->saveButton()->click();
    });
    w->editCategoryClick();
    EXPECT_EQ(outline(tree->topLevelItem(0)).value(2), QStringLiteral("    一层"));

    prompt.clear();
    ASSERT_TRUE(w->selectCategory(drawings));
    w->deleteCategoryClick();
    EXPECT_EQ(prompt.texts(), QStringList{kCategoryHasChildrenText}) << "refused before asking";
    EXPECT_TRUE(categoryExists(*dm, drawings));

    const int leaf = dm->scalar("SELECT MAX(mapDocumentTypeID) FROM mapDocumentCate").toInt();
    ASSERT_TRUE(w->selectCategory(leaf));
    prompt.answers = {false};
    w->deleteCategoryClick();
    EXPECT_TRUE(categoryExists(*dm, leaf)) << "No keeps it";
    w->deleteCategoryClick();
    EXPECT_EQ(prompt.last(), kConfirmDelete);
    EXPECT_FALSE(categoryExists(*dm, leaf));
    EXPECT_EQ(outline(tree->topLevelItem(0)).size(), 3);
}

TEST_P(DocumentManageTest, ACategoryWithDocumentsCannotBeDeleted)
{
    const int contracts = addCategory(root, QStringLiteral("合同"));
    addDocument(userID, project, contracts, QStringLiteral("合同 扫描.pdf"));
    auto w = window();
    ASSERT_TRUE(w->selectCategory(contracts));
    w->deleteCategoryClick();
    EXPECT_EQ(prompt.texts(), QStringList{kCategoryHasDocumentsText});
    EXPECT_TRUE(categoryExists(*dm, contracts));
    EXPECT_EQ(outline(w->categoryTree()->topLevelItem(0)).size(), 2);
}

// 文档上传, 文档下载 and 删除文档 through the window, on both stores, with a
// Chinese file name with blanks and quotes.
TEST_P(DocumentManageTest, UploadDownloadAndDeleteOnBothStores)
{
    const int drawings = addCategory(root, QStringLiteral("施工 图纸"));
    for (const bool ftp : {true, false}) {
        SCOPED_TRACE(ftp ? "ftp" : "local");
        useStore(ftp);
        prompt.clear();
        const QString source = tempDir.filePath(QStringLiteral("东立面 'A' 图.dwg"));
        const QByteArray bytes = QByteArray("AC1027") + QByteArray(100000, '\x33');
        ASSERT_TRUE(writeFileBytes(source, bytes));

        auto w = window();
        ASSERT_TRUE(w->selectCategory(drawings));
        ASSERT_TRUE(w->selectProject(project));
        files.openPaths = {source};
        whenModal<Tfrm_addMapDocument>([&](Tfrm_addMapDocument* d) {
            EXPECT_EQ(d->projectEdit()->text(), QStringLiteral("东区 阳台'一期'"));
            EXPECT_EQ(d->categoryEdit()->text(), QStringLiteral("施工 图纸"));
            d->chooseFileClick();
            EXPECT_EQ(d->fileEdit()->text(), source);
            d->nameEdit()->setText(QStringLiteral("东立面图"));
            d->versionEdit()->setText("V2");
            d->saveClick();
            EXPECT_FALSE(d->isVisible());
        });
        w->uploadClick();
        EXPECT_EQ(prompt.last(), QStringLiteral("操作成功"));
        DataGrid* docs = w->documentGrid();
        ASSERT_EQ(docs->rowCount(), 1);
        EXPECT_EQ(docs->currentText("mapDocumentName"), QStringLiteral("东立面图"));
        EXPECT_EQ(docs->currentText("DocumentPathFileName"), source);
        const int id = docs->currentValue("mapDocumentID").toInt();
        const QString name = QStringLiteral("施工 图纸_东区 阳台'一期'_%1_东立面 'A' 图.dwg").arg(id);
        EXPECT_EQ(readFileBytes(storedPath(ftp, name)), bytes);

        const QString target = tempDir.filePath(QStringLiteral("下载 'A'.dwg"));
        ASSERT_TRUE(writeFileBytes(target, "old"));
        files.savePaths = {target};
        prompt.clear();
        w->downloadClick();
        EXPECT_EQ(files.saveFilter, QStringLiteral(".dwg文件(*.dwg)"));
        EXPECT_EQ(files.saveSuffix, "dwg");
        // The document's own name in the documents folder is suggested;
        // the user is told where the file went.
        EXPECT_EQ(files.saveDirectory, QDir(documentsFolder()).filePath(QStringLiteral("东立面 'A' 图.dwg")));
        EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("文件已保存到：") + QDir::toNativeSeparators(target)});
        EXPECT_EQ(readFileBytes(target), bytes);
        w->downloadClick();   // cancelled: nothing happens
        EXPECT_EQ(readFileBytes(target), bytes);

        w->deleteDocumentClick();
        EXPECT_EQ(prompt.last(), kConfirmDelete);
        EXPECT_EQ(docs->rowCount(), 0);
        EXPECT_FALSE(QFile::exists(storedPath(ftp, name)));
        w->deleteDocumentClick();
        EXPECT_EQ(prompt.last(), QStringLiteral("当前没有记录！"));
        w->downloadClick();
        EXPECT_EQ(prompt.last(), QStringLiteral("当前没有记录"));
    }
}

// With the FTP server down the dialog stays open with the connection
// message and nothing is written; a cancelled file choice clears the file.
TEST_P(DocumentManageTest, UploadWithTheStoreDownWritesNoRow)
{
    const int drawings = addCategory(root, QStringLiteral("施工图"));
    FtpConfig down = testFtpConfig("billbmp", docFolder);
    down.serverPort = QString::number(closedPort());
    ctx->makeStore = [down] { return std::make_unique<FtpStore>(down); };
    const QString source = tempDir.filePath(QStringLiteral("图纸.dwg"));
    ASSERT_TRUE(writeFileBytes(source, "x"));

    auto w = window();
    ASSERT_TRUE(w->selectCategory(drawings));
    files.openPaths = {source};
    whenModal<Tfrm_addMapDocument>([&](Tfrm_addMapDocument* d) {
        d->saveClick();
        EXPECT_EQ(prompt.last(), QStringLiteral("文档名称不能为空"));
        d->nameEdit()->setText(QStringLiteral("平面图"));
        d->saveClick();
        EXPECT_EQ(prompt.last(), QStringLiteral("上传文件名称不能为空"));
        d->chooseFileClick();
        d->saveClick();
        EXPECT_EQ(prompt.last(), StoreMessages::kUploadConnectFailed);
        EXPECT_TRUE(d->isVisible());
        d->chooseFileClick();   // cancelled
        EXPECT_TRUE(d->fileEdit()->text().isEmpty());
    });
    w->uploadClick();
    EXPECT_EQ(dm->scalar("SELECT COUNT(*) FROM projectMapDocument").toInt(), 0);
    EXPECT_EQ(w->documentGrid()->rowCount(), 0);
}

TEST_P(DocumentManageTest, UploadNeedsASubCategoryAndAProject)
{
    const int drawings = addCategory(root, QStringLiteral("施工图"));
    auto w = window();
    w->uploadClick();
    ASSERT_TRUE(w->selectCategory(root));
    w->uploadClick();
    EXPECT_EQ(prompt.texts(), QStringList({QStringLiteral("请指定文档分类节点！"), QStringLiteral("请指定文档分类节点！")}));

    dm->run("DELETE FROM mainProject");
    w->FormActivate();
    ASSERT_TRUE(w->selectCategory(drawings));
    w->uploadClick();
    EXPECT_EQ(prompt.last(), QStringLiteral("工程列表没有记录!"));
}

// A project another user grants through 用户数据权限 appears with its
// documents when the window becomes active, and goes after the withdrawal.
TEST_P(DocumentManageTest, AGrantedProjectComesAndGoesWithItsGrant)
{
    const int bob = insertTestUser(*dm, "bob", QStringLiteral("李四"));
    const int bobs = insertTestProject(*dm, bob, QStringLiteral("北区 栏杆"));
    const int contracts = addCategory(root, QStringLiteral("合同"));
    addDocument(bob, bobs, contracts, QStringLiteral("北区 合同.pdf"));

    auto w = window();
    EXPECT_EQ(projectNames(w->projectGrid()), QStringList{QStringLiteral("东区 阳台'一期'")});

    Tfrm_userDataAuth grants(*ctx, userID, QStringLiteral("张三"));
    QTreeWidget* grantable = grants.grantableList();
    for (int i = 0; i < grantable->topLevelItemCount(); ++i)
        if (grantable->topLevelItem(i)->text(7) == QString::number(bobs))
            grantable->topLevelItem(i)->setCheckState(0, Qt::Checked);
    grants.grantClick();

    w->FormActivate();
    EXPECT_EQ(projectNames(w->projectGrid()).size(), 2);
    ASSERT_TRUE(w->selectProject(bobs));
    ASSERT_EQ(w->documentGrid()->rowCount(), 1);
    EXPECT_EQ(w->documentGrid()->currentText("mapDocumentName"), QStringLiteral("北区 合同.pdf"));

    QTableView* granted = grants.grantedGrid();
    ASSERT_EQ(granted->model()->rowCount(), 1);
    granted->setCurrentIndex(granted->model()->index(0, 1));
    grants.withdrawClick();
    // Until the window is active again its grid still shows the project:
    // the operations themselves check the right.
    const QString target = tempDir.filePath("x.pdf");
    files.savePaths = {target};
    w->downloadClick();
    EXPECT_EQ(prompt.last(), kNoProjectRightText);
    EXPECT_FALSE(QFile::exists(target));

    w->FormActivate();
    EXPECT_EQ(projectNames(w->projectGrid()), QStringList{QStringLiteral("东区 阳台'一期'")});
    EXPECT_EQ(w->documentGrid()->rowCount(), 0);
}

// In the main window: going back to the document manager's tab rebuilds it,
// so a project granted meanwhile is listed.
TEST_P(DocumentManageTest, ComingBackToItsTabShowsAGrantMadeMeanwhile)
{
    ASSERT_TRUE(grantFunction(*dm, userID, kFunDocuments).ok);
    Tfrm_main main(*ctx);
    main.show();
    auto* w = dynamic_cast<Tfrm_mapDocumentManage*>(main.openChildWindow("frm_mapDocumentManage1"));
    ASSERT_NE(w, nullptr);
    main.openChildWindow("frm_Quellar1");
    const int bobs = insertTestProject(*dm, insertTestUser(*dm, "bob", QStringLiteral("李四")), QStringLiteral("北区"));
    grantTestProject(*dm, userID, bobs);
    EXPECT_EQ(projectNames(w->projectGrid()).size(), 1);

    EXPECT_EQ(main.openChildWindow("frm_mapDocumentManage1"), w);
    QApplication::processEvents();
    EXPECT_EQ(projectNames(w->projectGrid()).size(), 2);
}

class DocumentsScreenshot : public DocumentManageTest {};

TEST_P(DocumentsScreenshot, CategoryTreeAndDocuments)
{
    if (GetParam() != Backend::Sqlite)
        GTEST_SKIP() << "one set of pictures is enough";
    const int drawings = addCategory(root, QStringLiteral("施工图纸"));
    const int facade = addCategory(drawings, QStringLiteral("立面图"));
    addCategory(drawings, QStringLiteral("平面图"));
    const int contracts = addCategory(root, QStringLiteral("合同与报价"));
    addCategory(root, QStringLiteral("现场照片"));
    insertTestProject(*dm, userID, QStringLiteral("南区玻璃栏杆"));
    addDocument(userID, project, facade, QStringLiteral("东立面 A.dwg"));
    addDocument(userID, project, facade, QStringLiteral("西立面 B.dwg"));
    addDocument(userID, project, contracts, QStringLiteral("合同扫描件.pdf"));

    auto w = window();
    w->selectCategory(facade);
    w->selectProject(project);
    EXPECT_FALSE(QImage(saveScreenshot(w.get(), "documents", QSize(1200, 640))).isNull());
}

INSTANTIATE_DB_TEST(DocumentManageTest);
INSTANTIATE_DB_TEST(DocumentsScreenshot);
