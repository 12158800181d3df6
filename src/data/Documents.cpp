#include "Documents.h"

QList<DocumentCategory> documentCategories(TDM& dm)
{
    QSqlQuery q = dm.run(QStringLiteral(
        "SELECT mapDocumentTypeID, parent_ID, name FROM mapDocumentCate ORDER BY mapDocumentTypeID"));
    QList<DocumentCategory> out;
    while (q.next()) {
        DocumentCategory c;
        c.id = q.value(0).toInt();
        if (!q.value(1).isNull())
            c.parentID = q.value(1).toInt();
        c.name = q.value(2).toString();
        out << c;
    }
    return out;
}

std::optional<DocumentCategory> rootCategory(const QList<DocumentCategory>& categories)
{
    for (const DocumentCategory& c : categories)
        if (!c.parentID)
            return c;
    return std::nullopt;
}

QList<DocumentCategory> childCategories(const QList<DocumentCategory>& categories, int parentID)
{
    QList<DocumentCategory> out;
    for (const DocumentCategory& c : categories)
        if (c.parentID == parentID)
            out << c;
    return out;
}

ProcResult insertDocumentCategory(TDM& dm, int parentID, const QString& name)
{
    return dm.callProc(QStringLiteral("insertMapDocumentCate"),
                       {{"@parent_ID", parentID}, {"@name", name}, {"@error", 0}});
}

ProcResult renameDocumentCategory(TDM& dm, int categoryID, const QString& name)
{
    return dm.callProc(QStringLiteral("updateMapDocumentCate"),
                       {{"@mapDocumentTypeID", categoryID}, {"@name", name}, {"@error", 0}});
}

CategoryDelete deleteDocumentCategory(TDM& dm, int categoryID)
{
    Transaction tx(dm);
    const QSqlQuery deleted = dm.run(
        QStringLiteral("DELETE FROM mapDocumentCate WHERE mapDocumentTypeID = ? AND parent_ID IS NOT NULL"
                       " AND NOT EXISTS (SELECT 1 FROM mapDocumentCate c WHERE c.parent_ID = ?)"
                       " AND NOT EXISTS (SELECT 1 FROM projectMapDocument d WHERE d.mapDocumentTypeID = ?)"),
        {categoryID, categoryID, categoryID});
    if (deleted.numRowsAffected() > 0) {
        tx.commit();
        return CategoryDelete::Deleted;
    }
    // Nothing deleted: say why.
    return categoryDeleteRefusal(dm, categoryID).value_or(CategoryDelete::Missing);
}

std::optional<CategoryDelete> categoryDeleteRefusal(TDM& dm, int categoryID)
{
    QSqlQuery q = dm.run(QStringLiteral("SELECT parent_ID FROM mapDocumentCate WHERE mapDocumentTypeID = ?"), {categoryID});
    if (!q.next())
        return CategoryDelete::Missing;
    if (q.value(0).isNull())
        return CategoryDelete::IsRoot;
    if (dm.scalar(QStringLiteral("SELECT COUNT(*) FROM mapDocumentCate WHERE parent_ID = ?"), {categoryID}).toInt() > 0)
        return CategoryDelete::HasChildren;
    if (dm.scalar(QStringLiteral("SELECT COUNT(*) FROM projectMapDocument WHERE mapDocumentTypeID = ?"), {categoryID})
            .toInt()
        > 0)
        return CategoryDelete::HasDocuments;
    return std::nullopt;
}

RecordSet projectDocuments(TDM& dm, int projectID)
{
    return RecordSet::read(dm,
                           QStringLiteral("SELECT ROW_NUMBER() OVER (ORDER BY mapDocumentID ASC) AS ROWNUM, a.*"
                                          " FROM projectMapDocument a WHERE ProjectID = ? ORDER BY mapDocumentID"),
                           {projectID});
}

ProcResult insertProjectDocument(TDM& dm, const NewDocument& d)
{
    return dm.callProc(QStringLiteral("insertprojectMapDocument"),
                       {{"@mapDocumentTypeID", d.categoryID},
                        {"@ProjectID", d.projectID},
                        {"@mapDocumentTypeName", d.categoryName},
                        {"@PojectName", d.projectName},
                        {"@mapDocumentName", d.documentName},
                        {"@description", d.description},
                        {"@Remark", d.remark},
                        {"@VerNo", d.versionNo},
                        {"@DocumentPathFileName", d.localPath},
                        {"@returnMapDocumentID", 0},
                        {"@error", 0}});
}

std::optional<StoredDocument> storedDocument(TDM& dm, int documentID)
{
    QSqlQuery q = dm.run(QStringLiteral("SELECT mapDocumentTypeName, PojectName, DocumentPathFileName, ProjectID"
                                        " FROM projectMapDocument WHERE mapDocumentID = ?"),
                         {documentID});
    if (!q.next())
        return std::nullopt;
    return StoredDocument{documentID, q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                          q.value(3).toInt()};
}

QList<StoredDocument> allStoredDocuments(TDM& dm)
{
    QSqlQuery q = dm.run(QStringLiteral("SELECT mapDocumentID, mapDocumentTypeName, PojectName, DocumentPathFileName,"
                                        " ProjectID FROM projectMapDocument ORDER BY mapDocumentID"));
    QList<StoredDocument> documents;
    while (q.next())
        documents.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                          q.value(4).toInt()});
    return documents;
}

bool deleteProjectDocument(TDM& dm, int documentID)
{
    return dm.run(QStringLiteral("DELETE FROM projectMapDocument WHERE mapDocumentID = ?"), {documentID})
               .numRowsAffected()
        > 0;
}

bool categoryExists(TDM& dm, int categoryID)
{
    return dm.scalar(QStringLiteral("SELECT COUNT(*) FROM mapDocumentCate WHERE mapDocumentTypeID = ?"), {categoryID})
               .toInt()
        > 0;
}

bool mayOpenProject(TDM& dm, int userID, int projectID)
{
    return dm.scalar(QStringLiteral("SELECT COUNT(*) FROM mainProject a WHERE a.projectID = ? AND (a.userID = ?"
                                    " OR a.projectID IN (SELECT projectID FROM userDataAuth WHERE userID = ?))"),
                     {projectID, userID, userID})
               .toInt()
        > 0;
}
