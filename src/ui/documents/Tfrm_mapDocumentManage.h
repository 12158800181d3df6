#pragma once
// "图文档管理": the document category tree, the projects the user may see
// (own and granted) and the documents of the chosen project; upload,
// download and delete on the file store.
#include "data/Documents.h"
#include "ui/shell/FileDialogs.h"

#include <QWidget>
#include <optional>

class DataGrid;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
struct AppContext;
struct ChangeBatch;

class Tfrm_mapDocumentManage : public QWidget {
    Q_OBJECT
public:
    explicit Tfrm_mapDocumentManage(AppContext& ctx, QWidget* parent = nullptr);

    // The window became active: the tree and the projects again, keeping
    // the chosen category and project where they still exist.
    void FormActivate();
    // The category tree from the database, fully expanded.
    void CreateCategoryTree();
    // The projects the user may see; "查找" narrows them by name.
    void RefreshGrid();
    void queryByName();
    // The documents of the project under the grid's cursor.
    void loadDocuments();

    void addCategoryClick();      // 增加类别
    void editCategoryClick();     // 修改类别
    void deleteCategoryClick();   // 删除类别
    void uploadClick();           // 文档上传
    void deleteDocumentClick();   // 删除文档
    void downloadClick();         // 文档下载

    QTreeWidget* categoryTree() const { return m_tree; }
    DataGrid* projectGrid() const { return m_projects; }
    DataGrid* documentGrid() const { return m_documents; }
    QLineEdit* searchEdit() const { return m_search; }
    // Selects the node of a category; false when the tree does not show it.
    bool selectCategory(int categoryID);
    // Puts the project grid's cursor on a project and loads its documents;
    // false when the project is not listed.
    bool selectProject(int projectID);
    void setFileDialogs(FileDialogs* dialogs) { m_fileDialogs = dialogs; }
    // Another client changed the database: the categories, the projects and
    // the current project's documents read again where the batch may concern
    // them, keeping the chosen category, the current rows and the scrolling.
    void refreshFromDatabase(const ChangeBatch& batch);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void addCategoryNodes(QTreeWidgetItem* node, int categoryID, const QList<DocumentCategory>& categories);
    std::optional<int> selectedCategory() const;
    // The selected node below the root, or nullptr.
    QTreeWidgetItem* selectedSubCategory() const;
    void showProjects(const QString& filter);
    int currentProjectID() const;
    // The document grid has a row to act on; without rows the message is shown.
    bool hasDocumentRow(const QString& emptyMessage);

    AppContext& m_ctx;
    QTreeWidget* m_tree;
    QLineEdit* m_search;
    DataGrid* m_projects;
    DataGrid* m_documents;
    QtFileDialogs m_desktopDialogs;
    FileDialogs* m_fileDialogs = &m_desktopDialogs;
    bool m_watchingActivation = false;
};
