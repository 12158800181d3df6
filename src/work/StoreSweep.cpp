#include "StoreSweep.h"

#include "DiagramRedraw.h"
#include "DocumentWork.h"
#include "data/BillVersions.h"
#include "data/DM.h"
#include "store/FileStore.h"
#include "store/StoreNames.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

using Folder = FileStore::Folder;

namespace {

// The document a stored name belongs to: an ID of `known` between two "_".
std::optional<int> documentOfFile(const QString& name, const QSet<int>& known)
{
    static const QRegularExpression number(QStringLiteral("_([0-9]{1,9})(?=_)"));
    for (QRegularExpressionMatchIterator it = number.globalMatch(name); it.hasNext();) {
        const int id = it.next().captured(1).toInt();
        if (known.contains(id))
            return id;
    }
    return std::nullopt;
}

} // namespace

StoreNames::DiagramOwner diagramOwner(const BillRef& bill)
{
    return {bill.DetailBillID, bill.projectID, bill.conerSetNum.trimmed()};
}

bool hasStoredDiagram(const BillRef& bill, const QSet<QString>& storedNames)
{
    const QStringList names = StoreNames::diagramNamesToRead(diagramOwner(bill));
    return std::any_of(names.begin(), names.end(), [&](const QString& n) { return storedNames.contains(n); });
}

std::optional<StoreLeftovers> findLeftovers(TDM& dm, FileStore& store, QString* error)
{
    const std::optional<QStringList> diagrams = store.listFiles(Folder::BillBmp);
    if (!diagrams) {
        *error = store.lastError();
        return std::nullopt;
    }
    const std::optional<QStringList> documents = store.listFiles(Folder::ProjectDoc);
    if (!documents) {
        *error = store.lastError();
        return std::nullopt;
    }
    StoreLeftovers found;
    const QList<BillRef> bills = allBills(dm);
    QSet<int> billIDs;
    QSet<QString> pieces;   // the pictures of the corner pieces that have rows
    for (const BillRef& b : bills) {
        const StoreNames::DiagramOwner owner = diagramOwner(b);
        billIDs.insert(b.DetailBillID);
        if (owner.isCornerSegment())
            pieces.insert(StoreNames::currentDiagramName(owner));
    }
    // The diagram copies of earlier versions are kept while their version is.
    const QStringList kept = versionDiagramNames(dm);
    const QSet<QString> versionCopies(kept.begin(), kept.end());
    QSet<QString> storedDiagrams;
    for (const QString& name : *diagrams) {
        if (StoreNames::versionOfDiagram(name)) {
            if (!versionCopies.contains(name))
                found.diagramsWithoutBill << name;
            continue;
        }
        // Only diagram names count: other files in the folder are not ours.
        const std::optional<StoreNames::DiagramOwner> owner = StoreNames::diagramOwnerOf(name);
        if (!owner)
            continue;
        storedDiagrams.insert(name);
        // A piece's picture is left over only once the piece has no row.
        const bool shown = owner->isCornerSegment() ? pieces.contains(name) : billIDs.contains(owner->detailBillID);
        if (!shown)
            found.diagramsWithoutBill << name;
    }
    for (const BillRef& b : bills)
        if (!hasStoredDiagram(b, storedDiagrams))
            found.billsWithoutDiagram << b;

    // A document file is known by the "_<mapDocumentID>_" in its name, not
    // by the whole name: an FTP server may list the GBK names it was given
    // in another encoding, and only the ASCII parts are sure to come back.
    const QList<StoredDocument> rows = allStoredDocuments(dm);
    QSet<int> documentIDs;
    for (const StoredDocument& d : rows)
        documentIDs.insert(d.documentID);
    QSet<int> filed;
    // With both settings naming one folder, the diagrams are not documents.
    const bool sharedFolder = store.remotePath(QString(), Folder::BillBmp) == store.remotePath(QString(), Folder::ProjectDoc);
    for (const QString& name : *documents) {
        if (sharedFolder && (StoreNames::diagramOwnerOf(name) || StoreNames::versionOfDiagram(name)))
            continue;
        const std::optional<int> id = documentOfFile(name, documentIDs);
        if (id)
            filed.insert(*id);
        else
            found.filesWithoutDocument << name;
    }
    for (const StoredDocument& d : rows)
        if (!filed.contains(d.documentID))
            found.documentsWithoutFile << d;
    found.diagramsWithoutBill.sort();
    found.filesWithoutDocument.sort();
    return found;
}

namespace {

SweepFinding deleteFinding(FileStore& store, const QString& kind, const QString& name, Folder folder, bool remove)
{
    SweepFinding f;
    f.kind = kind;
    f.file = name;
    if (!remove)
        return f;
    // A delete releases the connection on either store.
    if (!store.InitFtpClient() || !store.DeleteFtpFile(name, folder))
        f.problem = store.lastError();
    else
        f.deleted = true;
    return f;
}

// Draws the bill's diagram and stores it under its current name. The rows of
// a corner piece share one picture: it is drawn and stored once.
void redrawInto(FileStore& store, DiagramRedraw& redraw, const BillRef& bill, SweepFinding& f, QSet<QString>& stored)
{
    if (stored.contains(f.file)) {
        f.redrawn = true;
        return;
    }
    QString error;
    QString drawn;
    try {
        drawn = redraw.draw(bill, &error);
    } catch (const DbError& e) {
        error = e.text;
    }
    if (drawn.isEmpty()) {
        f.problem = error;
        return;
    }
    if ((!store.isConnected() && !store.InitFtpClient()) || !store.SendFtpFile(drawn, f.file, Folder::BillBmp)) {
        f.problem = store.lastError();
        return;
    }
    stored.insert(f.file);
    f.redrawn = true;
}

QString summaryText(const SweepReport& r)
{
    return QStringLiteral("无主分栏图 %1 个，缺少分栏图的下料单 %2 张，缺少文件的文档 %3 个，无主文档文件 %4 个")
               .arg(r.diagramsWithoutBill)
               .arg(r.billsWithoutDiagram)
               .arg(r.documentsWithoutFile)
               .arg(r.filesWithoutDocument)
        + (r.deleted > 0 ? QStringLiteral("；已删除 %1 个文件").arg(r.deleted) : QString())
        + (r.redrawn > 0 ? QStringLiteral("；已重画 %1 张分栏图").arg(r.redrawn) : QString());
}

} // namespace

SweepReport sweepStore(TDM& dm, const StoreFactory& makeStore, const SweepOptions& options)
{
    SweepReport r;
    std::unique_ptr<FileStore> store = makeStore ? makeStore() : nullptr;
    if (!store || !store->InitFtpClient()) {
        r.message = QStringLiteral("文件存储无法连接：%1").arg(store ? store->lastError() : QString());
        return r;
    }
    QString error;
    std::optional<StoreLeftovers> found;
    try {
        found = findLeftovers(dm, *store, &error);
    } catch (const DbError& e) {
        r.message = e.text;
        return r;
    }
    if (!found) {
        r.message = QStringLiteral("文件存储无法列出文件：%1").arg(error);
        return r;
    }
    r.diagramsWithoutBill = int(found->diagramsWithoutBill.size());
    r.billsWithoutDiagram = int(found->billsWithoutDiagram.size());
    r.documentsWithoutFile = int(found->documentsWithoutFile.size());
    r.filesWithoutDocument = int(found->filesWithoutDocument.size());
    bool allDone = true;
    const auto add = [&](const SweepFinding& f) {
        r.findings << f;
        r.deleted += f.deleted ? 1 : 0;
        allDone = allDone && f.problem.isEmpty();
    };
    for (const QString& name : found->diagramsWithoutBill)
        add(deleteFinding(*store, QStringLiteral("diagramWithoutBill"), name, Folder::BillBmp, options.deleteFiles));
    std::optional<DiagramRedraw> redraw;
    if (options.redraw)
        redraw.emplace(dm);
    QSet<QString> redrawn;
    for (const BillRef& b : found->billsWithoutDiagram) {
        SweepFinding f;
        f.kind = QStringLiteral("billWithoutDiagram");
        f.file = StoreNames::currentDiagramName(diagramOwner(b));
        f.DetailBillID = b.DetailBillID;
        f.projectID = b.projectID;
        f.SuitOrderNum = b.SuitOrderNum;
        if (redraw)
            redrawInto(*store, *redraw, b, f, redrawn);
        r.redrawn += f.redrawn ? 1 : 0;
        add(f);
    }
    for (const StoredDocument& d : found->documentsWithoutFile) {
        SweepFinding f;
        f.kind = QStringLiteral("documentWithoutFile");
        f.file = documentStoreName(d);
        f.mapDocumentID = d.documentID;
        f.projectID = d.projectID;
        add(f);
    }
    for (const QString& name : found->filesWithoutDocument)
        add(deleteFinding(*store, QStringLiteral("fileWithoutDocument"), name, Folder::ProjectDoc, options.deleteFiles));
    r.ok = allDone;
    r.message = summaryText(r);
    if (!allDone)
        r.message += QStringLiteral("；有文件未能删除或重画");
    return r;
}
