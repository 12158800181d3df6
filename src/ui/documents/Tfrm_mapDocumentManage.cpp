/*
 * Shows a category tree read from the database, a grid of the projects the current user may open
 * (optionally narrowed by name), and a grid of the documents of the project under the project
 * grid's cursor, with toolbar actions to add, edit and delete categories and to upload, delete and
 * download documents. The constructor lays out the widgets and calls FormActivate, which rebuilds
 * the tree and the project grid and then loads documents; clicking a project cell or searching
 * reloads the documents. The state the methods share is the tree's current item, whose category id
 * sits under kCategoryIdRole, and the project grid's current row, read through currentProjectID.
 * When the context has a change watcher, refreshFromDatabase rereads only the parts a change batch
 * touches; user actions prompt on database errors, while the refresh only logs.
 */
#include "Tfrm_mapDocumentManage.h"

#include "MapDocumentTypeForm.h"
#include "Tfrm_addMapDocument.h"
#include "data/Documents.h"
#include "data/Projects.h"
#include "prompt/Prompt.h"
#include "ui/grid/DataGrid.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/BusyWindow.h"
#include "ui/shell/UiLog.h"
#include "work/ChangeWatch.h"
#include "work/DocumentWork.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Each tree item keeps its category id in column 0 under this role; selectCategory,
// selectedCategory and every click handler read it back from there.
constexpr int kCategoryIdRole = Qt::UserRole;

const QString kChooseNode = QStringLiteral("请选取节点！");
const QString kChooseCategory = QStringLiteral("请指定文档分类节点！");
const QString kNoProjects = QStringLiteral("工程列表没有记录!");
const QString kNoRecord = QStringLiteral("当前没有记录");
const QString kNoRecordBang = QStringLiteral("当前没有记录！");
const QString kConfirmDelete = QStringLiteral("删除操作是不可逆的、确定要删除选择的记录吗?");
const QString kDownloadedTo = QStringLiteral("文件已保存到：");

// Turns a refusal reason into the message shown; Deleted is no refusal and gives an empty string,
// and a root node reuses the "choose a node" text.
QString deleteRefusal(CategoryDelete reason)
{
    switch (reason) {
    case CategoryDelete::HasChildren: return kCategoryHasChildrenText;
    case CategoryDelete::HasDocuments: return kCategoryHasDocumentsText;
    case CategoryDelete::Missing: return kCategoryMissingText;
    case CategoryDelete::IsRoot: return kChooseNode;
    case CategoryDelete::Deleted: break;
    }
    return {};
}

// Wraps a widget in a plain page with 2-pixel margins so it can sit in a tab.
QWidget* page(QWidget* content, QWidget* parent)
{
    auto* w = new QWidget(parent);
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(content);
    return w;
}

} // namespace

Tfrm_mapDocumentManage::Tfrm_mapDocumentManage(AppContext& ctx, QWidget* parent)
    : QWidget(parent)
    , m_ctx(ctx)
    , m_tree(new QTreeWidget(this))
    , m_search(new QLineEdit(this))
    , m_projects(new DataGrid(this))
    , m_documents(new DataGrid(this))
{
    setWindowTitle(QStringLiteral("图文档管理"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Adds a text-only toolbar action and connects its triggered signal to a member handler;
    // captions are UTF-8 source text.
    const auto button = [this, bar](const char* caption, void (Tfrm_mapDocumentManage::*click)()) {
        connect(bar->addAction(QString::fromUtf8(caption)), &QAction::triggered, this, click);
    };
    button("增加类别", &Tfrm_mapDocumentManage::addCategoryClick);
    button("修改类别", &Tfrm_mapDocumentManage::editCategoryClick);
    button("删除类别", &Tfrm_mapDocumentManage::deleteCategoryClick);
    bar->addSeparator();
    button("文档上传", &Tfrm_mapDocumentManage::uploadClick);
    button("删除文档", &Tfrm_mapDocumentManage::deleteDocumentClick);
    button("文档下载", &Tfrm_mapDocumentManage::downloadClick);

    m_tree->setHeaderHidden(true);
    auto* categories = new QTabWidget(this);
    categories->addTab(page(m_tree, categories), QStringLiteral("图文档分类"));

    auto* projectPage = new QWidget(this);
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("工程名称"), projectPage));
    searchRow->addWidget(m_search, 1);
    auto* find = new QPushButton(QStringLiteral("查找"), projectPage);
    searchRow->addWidget(find);
    connect(find, &QPushButton::clicked, this, &Tfrm_mapDocumentManage::queryByName);
    connect(m_search, &QLineEdit::returnPressed, this, &Tfrm_mapDocumentManage::queryByName);
    auto* projectLayout = new QVBoxLayout(projectPage);
    projectLayout->setContentsMargins(2, 2, 2, 2);
    projectLayout->addLayout(searchRow);
    projectLayout->addWidget(m_projects);
    auto* projects = new QTabWidget(this);
    projects->addTab(projectPage, QStringLiteral("工程列表"));

    // Each pair is a caption and the record field it shows; currentProjectID reads "projectID",
    // which is no column here, so the records carry more fields than the grid displays.
    m_projects->setColumns({{QStringLiteral("工程名称"), "projectName"},
                            {QStringLiteral("创建日期"), "createDate"},
                            {QStringLiteral("下单日期"), "startDate"},
                            {QStringLiteral("发货日期"), "endDate"},
                            {QStringLiteral("工程描述"), "projectDesc"},
                            {QStringLiteral("备注"), "remark"},
                            {QStringLiteral("创建人"), "username"}});
    // Any cell click reloads the documents of the project now under the cursor, whichever column
    // was clicked.
    connect(m_projects, &DataGrid::cellClicked, this, &Tfrm_mapDocumentManage::loadDocuments);

    // The field names are spelled as the records carry them (PojectName, VerNo, Remark);
    // currentDocument reads PojectName, mapDocumentTypeName and DocumentPathFileName by the same
    // names, so both places must change together.
    m_documents->setColumns({{QStringLiteral("行号"), "ROWNUM"},
                             {QStringLiteral("文档类别名称"), "mapDocumentTypeName"},
                             {QStringLiteral("工程项目名称"), "PojectName"},
                             {QStringLiteral("文档名称"), "mapDocumentName"},
                             {QStringLiteral("创建日期"), "createTime"},
                             {QStringLiteral("描述"), "description"},
                             {QStringLiteral("备注"), "Remark"},
                             {QStringLiteral("版本号"), "VerNo"},
                             {QStringLiteral("上传源文档路径"), "DocumentPathFileName"}});
    auto* documents = new QTabWidget(this);
    documents->addTab(page(m_documents, documents), QStringLiteral("工程文档列表"));

    auto* right = new QSplitter(Qt::Vertical, this);
    right->addWidget(projects);
    right->addWidget(documents);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(categories);
    split->addWidget(right);
    // The right-hand grids take any extra width; 240 + 760 matches the 1000-pixel width set below.
    split->setStretchFactor(1, 1);
    split->setSizes({240, 760});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(split, 1);
    resize(1000, 640);

    // At construction the project grid is still empty, so FormActivate sees project 0 and ends in
    // loadDocuments for whatever row the fresh grid has current.
    FormActivate();
    // Without a change watcher the window updates only on activation and after its own actions.
    if (m_ctx.changes)
        connect(m_ctx.changes, &ChangeWatch::changed, this, &Tfrm_mapDocumentManage::refreshFromDatabase);
}

void Tfrm_mapDocumentManage::refreshFromDatabase(const ChangeBatch& batch)
{
    try {
        // The selected category is read before CreateCategoryTree because that clears the tree and
        // with it the selection.
        if (batch.concernsTables({QStringLiteral("mapDocumentCate")})) {
            const std::optional<int> category = selectedCategory();
            CreateCategoryTree();
            if (category)
                selectCategory(*category);
        }
        if (batch.concernsTables({QStringLiteral("mainProject"), QStringLiteral("userDataAuth"),
                                  QStringLiteral("projectuser")})) {
            const int before = currentProjectID();
            // replaceRecords keyed by projectID keeps the search box's filter, unlike
            // FormActivate, which shows all projects.
            m_projects->replaceRecords(openableProjects(m_ctx.dm, m_ctx.session.CurrentUser.userID.toInt(),
                                                        m_search->text().trimmed()),
                                       QStringLiteral("projectID"));
            // The current project changed, for example the one under the cursor was withdrawn and
            // the cursor moved to another: all its documents load and the narrower document check
            // below is skipped.
            if (currentProjectID() != before) {
                loadDocuments();
                return;
            }
        }
        const int project = currentProjectID();
        // Documents are reread only for a real project (above 0) that the batch concerns and only
        // when the batch names the document table or the category table, since document rows show
        // category names.
        if (project > 0 && batch.concernsProject(project)
            && batch.concernsTables({QStringLiteral("projectMapDocument"), QStringLiteral("mapDocumentCate")}))
            m_documents->replaceRecords(projectDocuments(m_ctx.dm, project), QStringLiteral("mapDocumentID"));
    } catch (const DbError& e) {
        // A refresh never speaks: the window keeps what it shows.
        qCWarning(lcUi).noquote() << "refresh of the documents failed:" << e.text;
    }
}

// Runs on every show, so the flag keeps the activation hook from being connected more than once.
void Tfrm_mapDocumentManage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Coming back to the window's tab rebuilds it, as a window becoming
    // active does: another user may have granted or withdrawn a project.
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (sub && !m_watchingActivation) {
        m_watchingActivation = true;
        connect(sub, &QMdiSubWindow::windowStateChanged, this,
                [this](Qt::WindowStates before, Qt::WindowStates now) {
                    // Only a change from inactive to active triggers the rebuild; other state
                    // changes such as a resize do nothing.
                    if (now.testFlag(Qt::WindowActive) && !before.testFlag(Qt::WindowActive))
                        FormActivate();
                });
    }
}

void Tfrm_mapDocumentManage::FormActivate()
{
    // Category and project are captured first because the rebuild below clears both the tree
    // selection and the grid rows.
    const std::optional<int> category = selectedCategory();
    const int project = currentProjectID();
    CreateCategoryTree();
    if (category)
        selectCategory(*category);
    RefreshGrid();
    // selectProject loads the documents itself when it finds the project, so loadDocuments runs
    // here only when no project was current or it is no longer listed.
    if (project == 0 || !selectProject(project))
        loadDocuments();
}

void Tfrm_mapDocumentManage::CreateCategoryTree()
{
    // The tree is cleared before the read, so a database error or a missing root leaves it empty.
    m_tree->clear();
    try {
        const QList<DocumentCategory> all = documentCategories(m_ctx.dm);
        const std::optional<DocumentCategory> root = rootCategory(all);
        if (!root)
            return;
        // The root becomes the only top-level item; all other categories hang below it through the
        // recursion.
        auto* top = new QTreeWidgetItem(m_tree, {root->name});
        top->setData(0, kCategoryIdRole, root->id);
        addCategoryNodes(top, root->id, all);
    } catch (const DbError&) {
        m_ctx.prompt.error(kDbErrorText);
    }
    m_tree->expandAll();
}

// Depth first, children in ID order.
void Tfrm_mapDocumentManage::addCategoryNodes(QTreeWidgetItem* node, int categoryID,
                                              const QList<DocumentCategory>& categories)
{
    // Recurses once per level; categories not reachable from the root never appear.
    for (const DocumentCategory& c : childCategories(categories, categoryID)) {
        auto* child = new QTreeWidgetItem(node, {c.name});
        child->setData(0, kCategoryIdRole, c.id);
        addCategoryNodes(child, c.id, categories);
    }
}

bool Tfrm_mapDocumentManage::selectCategory(int categoryID)
{
    // Walks every item in the tree and takes the first with a matching id; on no match the current
    // item stays as it was.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        if ((*it)->data(0, kCategoryIdRole).toInt() == categoryID) {
            m_tree->setCurrentItem(*it);
            return true;
        }
    }
    return false;
}

std::optional<int> Tfrm_mapDocumentManage::selectedCategory() const
{
    const QTreeWidgetItem* item = m_tree->currentItem();
    // A current item that is not selected counts as no selection, since Qt can keep a current item
    // after the selection is cleared.
    if (!item || !item->isSelected())
        return std::nullopt;
    return item->data(0, kCategoryIdRole).toInt();
}

QTreeWidgetItem* Tfrm_mapDocumentManage::selectedSubCategory() const
{
    QTreeWidgetItem* item = m_tree->currentItem();
    // The root has no parent and is excluded, so edit, delete and upload always act on a category
    // below it.
    if (!item || !item->isSelected() || !item->parent())
        return nullptr;
    return item;
}

void Tfrm_mapDocumentManage::showProjects(const QString& filter)
{
    try {
        // On a database error the grid is emptied rather than left showing rows of an earlier
        // filter.
        m_projects->setRecords(openableProjects(m_ctx.dm, m_ctx.session.CurrentUser.userID.toInt(), filter));
    } catch (const DbError&) {
        m_projects->clearRecords();
        m_ctx.prompt.error(kDbErrorText);
    }
    m_projects->FitGridColumns(5);
}

void Tfrm_mapDocumentManage::RefreshGrid()
{
    // An empty filter lists all openable projects and ignores the search box's text.
    showProjects({});
}

void Tfrm_mapDocumentManage::queryByName()
{
    showProjects(m_search->text().trimmed());
    // The filtered list may put a different project under the cursor, so its documents load again.
    loadDocuments();
}

int Tfrm_mapDocumentManage::currentProjectID() const
{
    // 0 stands for "no project"; loadDocuments and refreshFromDatabase test for it.
    return m_projects->rowCount() == 0 ? 0 : m_projects->currentValue("projectID").toInt();
}

bool Tfrm_mapDocumentManage::selectProject(int projectID)
{
    const RecordSet& rows = m_projects->records();
    for (int r = 0; r < rows.rowCount(); ++r) {
        // The first record with the ID gets the cursor.
        if (rows.value(r, "projectID").toInt() == projectID) {
            m_projects->setCurrentRecord(r);
            loadDocuments();
            return true;
        }
    }
    return false;
}

void Tfrm_mapDocumentManage::loadDocuments()
{
    const int project = currentProjectID();
    // With no project the document grid is cleared without a database read.
    if (project == 0) {
        m_documents->clearRecords();
        return;
    }
    try {
        m_documents->setRecords(projectDocuments(m_ctx.dm, project));
    } catch (const DbError&) {
        m_documents->clearRecords();
        m_ctx.prompt.error(kDbErrorText);
    }
    m_documents->FitGridColumns(5);
}

void Tfrm_mapDocumentManage::addCategoryClick()
{
    const QTreeWidgetItem* node = m_tree->currentItem();
    // Unlike edit and delete, the root may be the parent here; without a selection nothing happens
    // and no message appears.
    if (!node || !node->isSelected())
        return;
    const int parentID = node->data(0, kCategoryIdRole).toInt();
    Tfrm_addMapDocumentType dialog(m_ctx, parentID, node->text(0), this);
    // The tree is rebuilt and the parent reselected whatever the dialog's result.
    dialog.exec();
    CreateCategoryTree();
    selectCategory(parentID);
}

void Tfrm_mapDocumentManage::editCategoryClick()
{
    const QTreeWidgetItem* node = selectedSubCategory();
    if (!node) {
        m_ctx.prompt.information(kChooseNode);
        return;
    }
    const int id = node->data(0, kCategoryIdRole).toInt();
    // The dialog gets the parent's name as well as the node's own name.
    Tfrm_editMapDocumentType dialog(m_ctx, id, node->parent()->text(0), node->text(0), this);
    dialog.exec();
    CreateCategoryTree();
    selectCategory(id);
}

void Tfrm_mapDocumentManage::deleteCategoryClick()
{
    const QTreeWidgetItem* node = selectedSubCategory();
    if (!node) {
        m_ctx.prompt.information(kChooseNode);
        return;
    }
    const int id = node->data(0, kCategoryIdRole).toInt();
    // The parent id is taken now because the rebuild below destroys the node items.
    const int parentID = node->parent()->data(0, kCategoryIdRole).toInt();
    try {
        // Refused before asking: the question would promise a deletion.
        if (const auto reason = categoryDeleteRefusal(m_ctx.dm, id)) {
            m_ctx.prompt.information(deleteRefusal(*reason));
            return;
        }
        if (!m_ctx.prompt.question(kConfirmDelete))
            return;
        // The deletion can still be refused if the database changed while the question was open;
        // that reason is shown too.
        const CategoryDelete outcome = deleteDocumentCategory(m_ctx.dm, id);
        if (outcome != CategoryDelete::Deleted)
            m_ctx.prompt.information(deleteRefusal(outcome));
    } catch (const DbError&) {
        m_ctx.prompt.error(kDbErrorText);
    }
    // The tree is rebuilt even after an error or a refusal; the parent is selected because a
    // deleted node no longer exists.
    CreateCategoryTree();
    selectCategory(parentID);
}

void Tfrm_mapDocumentManage::uploadClick()
{
    const QTreeWidgetItem* node = selectedSubCategory();
    if (!node) {
        m_ctx.prompt.information(kChooseCategory);
        return;
    }
    // An unloaded project grid ends the action silently; an empty but loaded grid gets a message.
    if (!m_projects->isLoaded())
        return;
    if (m_projects->rowCount() == 0) {
        m_ctx.prompt.information(kNoProjects);
        return;
    }
    NewDocument target;
    target.categoryID = node->data(0, kCategoryIdRole).toInt();
    target.categoryName = node->text(0);
    target.projectID = currentProjectID();
    target.projectName = m_projects->currentText("projectName");
    // m_fileDialogs points at m_desktopDialogs unless setFileDialogs replaced it.
    Tfrm_addMapDocument dialog(m_ctx, *m_fileDialogs, target, this);
    dialog.exec();
    // The documents reload whether the dialog saved or was cancelled.
    loadDocuments();
}

namespace {
StoredDocument currentDocument(const DataGrid& grid)
{
    // The values go in the order of StoredDocument's fields: id, category name, project name,
    // source path, project id.
    return {grid.currentValue("mapDocumentID").toInt(), grid.currentText("mapDocumentTypeName"),
            grid.currentText("PojectName"), grid.currentText("DocumentPathFileName"),
            grid.currentValue("ProjectID").toInt()};
}
} // namespace

bool Tfrm_mapDocumentManage::hasDocumentRow(const QString& emptyMessage)
{
    // An unloaded document grid ends the action silently.
    if (!m_documents->isLoaded())
        return false;
    if (m_documents->rowCount() == 0) {
        m_ctx.prompt.information(emptyMessage);
        return false;
    }
    return true;
}

void Tfrm_mapDocumentManage::deleteDocumentClick()
{
    if (!hasDocumentRow(kNoRecordBang))
        return;
    // The row is read before the question so the document deleted is the one selected when the
    // user agreed.
    const StoredDocument document = currentDocument(*m_documents);
    if (!m_ctx.prompt.question(kConfirmDelete))
        return;
    DocumentResult r;
    {
        // The busy window is scoped so it closes before any message box below opens.
        BusyWindow busy(this);
        r = deleteDocument(m_ctx.dm, m_ctx.session.CurrentUser.userID.toInt(), document, m_ctx.makeStore);
    }
    // A non-empty message means the deletion failed; the grid reloads in either case.
    if (!r.message.isEmpty())
        m_ctx.prompt.error(r.message);
    loadDocuments();
}

void Tfrm_mapDocumentManage::downloadClick()
{
    if (!hasDocumentRow(kNoRecord))
        return;
    const StoredDocument document = currentDocument(*m_documents);
    const QString extension = documentExtension(document);
    // The document's own file name, in the documents folder.
    const QString ownName = QFileInfo(QString(document.localPath).replace('\\', '/')).fileName();
    const QString path = m_fileDialogs->saveFileNameIn(this, QDir(documentsFolder()).filePath(ownName),
                                                       documentSaveFilter(extension), extension.mid(1));
    // An empty path means the user cancelled the save dialog.
    if (path.isEmpty())
        return;
    DocumentResult r;
    {
        // The file comes from the store, which can take a while.
        BusyWindow busy(this);
        r = downloadDocument(m_ctx.dm, m_ctx.session.CurrentUser.userID.toInt(), document, path, m_ctx.makeStore);
    }
    if (r.done)
        m_ctx.prompt.information(kDownloadedTo + QDir::toNativeSeparators(path));
    else
        m_ctx.prompt.error(r.message);
}
