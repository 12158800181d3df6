#pragma once
// The document operations of the document manager: upload (the row and the
// stored file together or neither), download (the local file replaced only
// by a complete copy) and delete (the row, then the stored file).
#include "BillSave.h"
#include "data/Documents.h"

#include <QString>

// The stored file's name: category + "_" + project + "_" + document ID + "_"
// + the file-name part of the local path (after the last "/" or "\", so a
// path recorded by a Windows client is split too). Characters a stored file
// name cannot hold become "_", the same at upload, download and delete.
QString documentStoreName(const StoredDocument& document);

// The extension of the stored file with its dot (".dwg"); empty without one.
QString documentExtension(const StoredDocument& document);
// The save dialog's filter for that extension: ".dwg文件(*.dwg)"; any file
// when there is no extension.
QString documentSaveFilter(const QString& extension);

struct DocumentResult {
    bool done = false;        // the row was written / deleted, the file downloaded
    int documentID = 0;
    QString message;          // what the user is told
    bool messageIsError = true;
    QString focusField;       // the box to focus after a refused upload (a NewDocument member name)
};

// The checks of "保存" in "增加文档", in their order (category, project name,
// document name, file), then the user's right to the project, the category
// still existing, the local file readable and the store reachable; then, in
// one transaction, insertprojectMapDocument and the upload under the name
// with the new ID. The transaction commits only once the file is stored, so
// a failed upload leaves no row. Texts are stored trimmed.
DocumentResult uploadDocument(TDM& dm, int userID, NewDocument document, const StoreFactory& makeStore);

// Download and delete first check the user's right to the document's project.
// Downloads the stored file to `localPath`. An existing local file is
// replaced only once the whole file has arrived.
DocumentResult downloadDocument(TDM& dm, int userID, const StoredDocument& document, const QString& localPath,
                                const StoreFactory& makeStore);

// Deletes the row, then the stored file. A store that cannot be set up
// changes nothing ("分栏图删除失败！"); a stored file that cannot be removed
// is reported ("文件删除失败!") while the row stays deleted.
DocumentResult deleteDocument(TDM& dm, int userID, const StoredDocument& document, const StoreFactory& makeStore);

inline const QString kDocumentCategoryEmptyText = QStringLiteral("图文档类别不能为空");
inline const QString kDocumentProjectEmptyText = QStringLiteral("工程名称不能为空");
inline const QString kDocumentNameEmptyText = QStringLiteral("文档名称不能为空");
inline const QString kDocumentFileEmptyText = QStringLiteral("上传文件名称不能为空");
inline const QString kDocumentFileUnreadableText = QStringLiteral("上传文件不存在或不能读取：");
inline const QString kDocumentNotStoredText = QStringLiteral("文档未保存。");
inline const QString kNoProjectRightText = QStringLiteral("您没有这个工程的数据权限。");
