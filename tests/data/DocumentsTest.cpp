#include "support/BillFixture.h"
#include "support/TestDb.h"

#include "data/Documents.h"

class DocumentsDataTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        alice = insertTestUser(*dm, "alice", QStringLiteral("张三"));
        project = insertTestProject(*dm, alice, QStringLiteral("东区 阳台'一期'"));
        root = rootCategory(documentCategories(*dm))->id;
    }

    int addCategory(int parentID, const QString& name)
    {
        const ProcResult r = insertDocumentCategory(*dm, parentID, name);
        EXPECT_TRUE(r.ok()) << r.message.toStdString();
        return r.out.value("@returnMapDocumentTypeID").toInt();
    }

    int addDocument(int categoryID, const QString& name, int projectID = 0)
    {
        NewDocument d;
        d.categoryID = categoryID;
        d.categoryName = QStringLiteral("类别");
        d.projectID = projectID ? projectID : project;
        d.projectName = QStringLiteral("东区 阳台'一期'");
        d.documentName = name;
        d.localPath = QStringLiteral("/home/u/图纸 1.dwg");
        const ProcResult r = insertProjectDocument(*dm, d);
        EXPECT_TRUE(r.ok()) << r.message.toStdString();
        return r.out.value("@returnMapDocumentID").toInt();
    }

    int alice = 0;
    int project = 0;
    int root = 0;
};

// The installation's root, categories of any depth below it, names with
// quotes kept as typed; a rename changes only the name.
TEST_P(DocumentsDataTest, TreeHoldsAnyDepthBelowTheRoot)
{
    const int drawings = addCategory(root, QStringLiteral("施工图"));
    const int floors = addCategory(drawings, QStringLiteral("楼层 '3'"));
    const int deep = addCategory(floors, QStringLiteral("第三层"));
    const int photos = addCategory(root, QStringLiteral("现场照片"));

    const QList<DocumentCategory> all = documentCategories(*dm);
    ASSERT_EQ(rootCategory(all)->name, QStringLiteral("图文档分类"));
    const auto names = [&](int parent) {
        QStringList out;
        for (const DocumentCategory& c : childCategories(all, parent))
            out << c.name;
        return out;
    };
    EXPECT_EQ(names(root), QStringList({QStringLiteral("施工图"), QStringLiteral("现场照片")}));
    EXPECT_EQ(names(drawings), QStringList({QStringLiteral("楼层 '3'")}));
    EXPECT_EQ(names(floors), QStringList({QStringLiteral("第三层")}));
    EXPECT_TRUE(names(deep).isEmpty());
    EXPECT_TRUE(names(photos).isEmpty());

    ASSERT_TRUE(renameDocumentCategory(*dm, floors, QStringLiteral("楼层")).ok());
    const QList<DocumentCategory> renamed = documentCategories(*dm);
    EXPECT_EQ(childCategories(renamed, drawings).value(0).name, QStringLiteral("楼层"));
    EXPECT_EQ(childCategories(renamed, drawings).value(0).parentID, drawings);
}

// A category goes only when nothing hangs below it; the root never goes.
TEST_P(DocumentsDataTest, DeletingACategoryIsRefusedWhileSomethingHangsBelowIt)
{
    const int parent = addCategory(root, QStringLiteral("施工图"));
    const int child = addCategory(parent, QStringLiteral("立面图"));
    const int withDocument = addCategory(root, QStringLiteral("合同"));
    const int empty = addCategory(root, QStringLiteral("空类别"));
    addDocument(withDocument, QStringLiteral("合同扫描件"));

    const struct {
        int id;
        std::optional<CategoryDelete> refusal;
    } cases[] = {
        {root, CategoryDelete::IsRoot},
        {parent, CategoryDelete::HasChildren},
        {withDocument, CategoryDelete::HasDocuments},
        {99999, CategoryDelete::Missing},
        {empty, std::nullopt},
        {child, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(categoryDeleteRefusal(*dm, c.id), c.refusal);
        EXPECT_EQ(deleteDocumentCategory(*dm, c.id), c.refusal.value_or(CategoryDelete::Deleted));
    }
    EXPECT_TRUE(categoryExists(*dm, root));
    EXPECT_TRUE(categoryExists(*dm, withDocument));
    EXPECT_FALSE(categoryExists(*dm, empty));
    // Its only child gone, the parent may go now.
    EXPECT_EQ(deleteDocumentCategory(*dm, parent), CategoryDelete::Deleted);
}

// The documents of one project only, numbered in upload order; a document
// row names its stored file by the texts it was uploaded with.
TEST_P(DocumentsDataTest, ProjectDocumentsAreNumberedInUploadOrder)
{
    const int other = insertTestProject(*dm, alice, QStringLiteral("西区"));
    const int category = addCategory(root, QStringLiteral("施工图"));
    const int first = addDocument(category, QStringLiteral("平面图"));
    addDocument(category, QStringLiteral("别的工程"), other);
    const int second = addDocument(category, QStringLiteral("立面图"));

    const RecordSet rows = projectDocuments(*dm, project);
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.text(0, "ROWNUM"), "1");
    EXPECT_EQ(rows.text(1, "ROWNUM"), "2");
    EXPECT_EQ(rows.value(0, "mapDocumentID").toInt(), first);
    EXPECT_EQ(rows.text(1, "mapDocumentName"), QStringLiteral("立面图"));
    EXPECT_EQ(rows.text(1, "PojectName"), QStringLiteral("东区 阳台'一期'"));
    EXPECT_FALSE(rows.text(0, "createTime").isEmpty());
    EXPECT_TRUE(projectDocuments(*dm, 99999).isEmpty());

    const auto stored = storedDocument(*dm, second);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->categoryName, QStringLiteral("类别"));
    EXPECT_EQ(stored->localPath, QStringLiteral("/home/u/图纸 1.dwg"));

    EXPECT_TRUE(deleteProjectDocument(*dm, second));
    EXPECT_FALSE(deleteProjectDocument(*dm, second));
    EXPECT_FALSE(storedDocument(*dm, second));
    EXPECT_EQ(projectDocuments(*dm, project).rowCount(), 1);
}

// Own and granted projects only; a withdrawal takes the right away.
TEST_P(DocumentsDataTest, ProjectRightIsOwnOrGranted)
{
    const int bob = insertTestUser(*dm, "bob", QStringLiteral("李四"));
    const int bobs = insertTestProject(*dm, bob, QStringLiteral("北区"));
    EXPECT_TRUE(mayOpenProject(*dm, alice, project));
    EXPECT_FALSE(mayOpenProject(*dm, alice, bobs));
    EXPECT_FALSE(mayOpenProject(*dm, bob, project));
    grantTestProject(*dm, alice, bobs);
    EXPECT_TRUE(mayOpenProject(*dm, alice, bobs));
    dm->run("DELETE FROM userDataAuth WHERE userID = ?", {alice});
    EXPECT_FALSE(mayOpenProject(*dm, alice, bobs));
    EXPECT_FALSE(mayOpenProject(*dm, alice, 99999));
}

INSTANTIATE_DB_TEST(DocumentsDataTest);
