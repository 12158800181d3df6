#pragma once
// Drawing documents: the category tree (mapDocumentCate) and the documents
// of a project (projectMapDocument). Reads throw DbError; the windows show
// the message.
#include "DM.h"
#include "RecordSet.h"

#include <QList>
#include <optional>

struct DocumentCategory {
    int id = 0;
    std::optional<int> parentID;   // none for the root
    QString name;
};

// Every category, by ID. The tree is built from this one read rather than
// one query per node.
QList<DocumentCategory> documentCategories(TDM& dm);

// The root (the first category without a parent); none on a database
// without one.
std::optional<DocumentCategory> rootCategory(const QList<DocumentCategory>& categories);

// The categories below `parentID`, in ID order.
QList<DocumentCategory> childCategories(const QList<DocumentCategory>& categories, int parentID);

// insertMapDocumentCate; out key "@returnMapDocumentTypeID".
ProcResult insertDocumentCategory(TDM& dm, int parentID, const QString& name);
// updateMapDocumentCate: the name only; stored documents keep the name they
// were uploaded with, so their stored files are still found.
ProcResult renameDocumentCategory(TDM& dm, int categoryID, const QString& name);

enum class CategoryDelete { Deleted, IsRoot, HasChildren, HasDocuments, Missing };

// Deletes a category that has neither sub-categories nor documents, in one
// statement, so that a child or document added by another client a moment
// before is never orphaned.
CategoryDelete deleteDocumentCategory(TDM& dm, int categoryID);
// Why the category cannot be deleted now; none when it can.
std::optional<CategoryDelete> categoryDeleteRefusal(TDM& dm, int categoryID);

inline const QString kCategoryHasChildrenText = QStringLiteral("该类别下还有子类别，不能删除！请先删除它的子类别。");
inline const QString kCategoryHasDocumentsText = QStringLiteral("该类别下还有文档，不能删除！请先删除这些文档。");
inline const QString kCategoryMissingText = QStringLiteral("该类别已不存在，可能已被其他用户删除。");

// The documents of a project in upload order, numbered (ROWNUM).
RecordSet projectDocuments(TDM& dm, int projectID);

struct NewDocument {
    int categoryID = 0;
    QString categoryName;
    int projectID = 0;
    QString projectName;
    QString documentName;
    QString description;
    QString remark;
    QString versionNo;
    QString localPath;   // DocumentPathFileName: where the file was uploaded from
};

// insertprojectMapDocument; out key "@returnMapDocumentID".
ProcResult insertProjectDocument(TDM& dm, const NewDocument& document);

// The fields that name a document's stored file.
struct StoredDocument {
    int documentID = 0;
    QString categoryName;
    QString projectName;
    QString localPath;
    int projectID = 0;   // whose right the download and delete check
};
std::optional<StoredDocument> storedDocument(TDM& dm, int documentID);
// Every document row, by mapDocumentID (what a backup fetches and a sweep
// checks against the store).
QList<StoredDocument> allStoredDocuments(TDM& dm);

// Removes the row; false when it was gone already.
bool deleteProjectDocument(TDM& dm, int documentID);

bool categoryExists(TDM& dm, int categoryID);
// The user created the project or was granted it.
bool mayOpenProject(TDM& dm, int userID, int projectID);
