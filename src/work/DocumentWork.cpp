#include "DocumentWork.h"

#include "data/Audit.h"
#include "data/DM.h"
#include "data/TextLimits.h"
#include "store/FileStore.h"
#include "store/StoreMessages.h"

#include <QFileInfo>

namespace {

DocumentResult refused(const QString& message, const QString& focusField = {})
{
    DocumentResult r;
    r.message = message;
    r.focusField = focusField;
    return r;
}

DocumentResult succeeded(int documentID, const QString& message = {})
{
    DocumentResult r;
    r.done = true;
    r.documentID = documentID;
    r.message = message;
    r.messageIsError = false;
    return r;
}

QString fileNamePart(const QString& path)
{
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(slash + 1);
}

void trim(NewDocument& d)
{
    for (QString* text : {&d.categoryName, &d.projectName, &d.documentName, &d.description, &d.remark, &d.versionNo,
                          &d.localPath})
        *text = text->trimmed();
}

std::optional<DocumentResult> emptyField(const NewDocument& d)
{
    if (d.categoryName.isEmpty())
        return refused(kDocumentCategoryEmptyText, "categoryName");
    if (d.projectName.isEmpty())
        return refused(kDocumentProjectEmptyText, "projectName");
    if (d.documentName.isEmpty())
        return refused(kDocumentNameEmptyText, "documentName");
    if (d.localPath.isEmpty())
        return refused(kDocumentFileEmptyText, "localPath");
    return std::nullopt;
}

// A typed text longer than its column allows, refused before anything is
// stored, with the box to go back to.
std::optional<DocumentResult> textTooLong(const NewDocument& d)
{
    const std::pair<const char*, const char*> boxes[] = {
        {"mapDocumentName", "documentName"}, {"VerNo", "versionNo"}, {"description", "description"}, {"Remark", "remark"}};
    QString column;
    const QString problem = rowTextProblem(QStringLiteral("projectMapDocument"),
                                           {{"mapDocumentName", d.documentName},
                                            {"VerNo", d.versionNo},
                                            {"description", d.description},
                                            {"Remark", d.remark}},
                                           &column);
    if (problem.isEmpty())
        return std::nullopt;
    for (const auto& [col, box] : boxes)
        if (column.compare(QLatin1String(col), Qt::CaseInsensitive) == 0)
            return refused(problem, QLatin1String(box));
    return refused(problem);
}

// The user's right to the project; a refusal or a database error as the result.
std::optional<DocumentResult> projectRefused(TDM& dm, int userID, int projectID)
{
    try {
        if (!mayOpenProject(dm, userID, projectID))
            return refused(kNoProjectRightText);
    } catch (const DbError&) {
        return refused(kDbErrorText);
    }
    return std::nullopt;
}

// The row and the file, committed together.
DocumentResult storeDocument(TDM& dm, const NewDocument& d, FileStore& store)
{
    Transaction tx(dm);   // the procedure's own transaction nests in this one
    const ProcResult proc = insertProjectDocument(dm, d);
    if (!proc.ok())
        return refused(kProcFailedText);
    const int id = proc.out.value("@returnMapDocumentID").toInt();
    AuditedRow(dm, QStringLiteral("projectMapDocument"), QStringLiteral("mapDocumentID")).record(id, kAuditUpload);
    const QString name = documentStoreName({id, d.categoryName, d.projectName, d.localPath});
    if (!store.SendFtpFile(d.localPath, name, FileStore::Folder::ProjectDoc))
        return refused(StoreMessages::kUploadFailed + QStringLiteral(" ") + kDocumentNotStoredText);
    try {
        tx.commit();
    } catch (const DbError&) {
        // No row names the file any more.
        store.DeleteFtpFile(name, FileStore::Folder::ProjectDoc);
        return refused(kDbErrorText);
    }
    return succeeded(id, kProcOkText);
}

} // namespace

QString documentStoreName(const StoredDocument& d)
{
    return FileStore::safeFileName(d.categoryName.trimmed() + u'_' + d.projectName.trimmed() + u'_'
                                   + QString::number(d.documentID) + u'_' + fileNamePart(d.localPath.trimmed()));
}

QString documentExtension(const StoredDocument& document)
{
    const QString name = fileNamePart(document.localPath.trimmed());
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : FileStore::safeFileName(name.mid(dot));
}

QString documentSaveFilter(const QString& extension)
{
    if (extension.isEmpty())
        return QStringLiteral("所有文件(*)");
    return extension + QStringLiteral("文件(*") + extension + u')';
}

DocumentResult uploadDocument(TDM& dm, int userID, NewDocument document, const StoreFactory& makeStore)
{
    trim(document);
    if (auto problem = emptyField(document))
        return *problem;
    if (auto problem = textTooLong(document))
        return *problem;
    if (auto problem = projectRefused(dm, userID, document.projectID))
        return *problem;
    try {
        if (!categoryExists(dm, document.categoryID))
            return refused(kCategoryMissingText);
    } catch (const DbError&) {
        return refused(kDbErrorText);
    }
    const QFileInfo file(document.localPath);
    if (!file.isFile() || !file.isReadable())
        return refused(kDocumentFileUnreadableText + document.localPath, "localPath");
    std::unique_ptr<FileStore> store = makeStore ? makeStore() : nullptr;
    if (!store || !store->InitFtpClient())
        return refused(StoreMessages::kUploadConnectFailed);
    try {
        return storeDocument(dm, document, *store);
    } catch (const DbError&) {
        return refused(kDbErrorText);
    }
}

DocumentResult downloadDocument(TDM& dm, int userID, const StoredDocument& document, const QString& localPath,
                                const StoreFactory& makeStore)
{
    if (auto problem = projectRefused(dm, userID, document.projectID))
        return *problem;
    std::unique_ptr<FileStore> store = makeStore ? makeStore() : nullptr;
    if (!store || !store->InitFtpClient())
        return refused(StoreMessages::kGetConnectFailed);
    if (!store->getFtpFile(documentStoreName(document), localPath))
        return refused(StoreMessages::kDownloadFailed);
    return succeeded(document.documentID);
}

DocumentResult deleteDocument(TDM& dm, int userID, const StoredDocument& document, const StoreFactory& makeStore)
{
    if (auto problem = projectRefused(dm, userID, document.projectID))
        return *problem;
    std::unique_ptr<FileStore> store = makeStore ? makeStore() : nullptr;
    if (!store || !store->InitFtpClient())
        return refused(StoreMessages::kDeleteConnectFailed);
    // The row goes first: a stored file left behind is harmless, a row
    // whose file is gone is not.
    try {
        deleteProjectDocument(dm, document.documentID);
    } catch (const DbError&) {
        return refused(kDbErrorText);
    }
    if (!store->DeleteFtpFile(documentStoreName(document), FileStore::Folder::ProjectDoc)) {
        DocumentResult r = succeeded(document.documentID, StoreMessages::kDeleteFailed);
        r.messageIsError = true;
        return r;
    }
    return succeeded(document.documentID);
}
