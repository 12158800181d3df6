#include "BillVersions.h"

#include "Config.h"
#include "Rights.h"
#include "data/Audit.h"
#include "data/DM.h"
#include "data/FeedingBill.h"
#include "data/RecordSet.h"
#include "store/DiagramFiles.h"
#include "store/FileStore.h"
#include "store/StoreMessages.h"
#include "store/StoreNames.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryFile>

namespace {

bool isPng(const QByteArray& bytes)
{
    return bytes.startsWith("\x89PNG");
}

// Writes the copy kept with a version to `path`, in the format its name
// says (a copy of an older BMP diagram becomes a PNG).
bool writeDiagram(const QByteArray& bytes, const QString& path)
{
    if (!isPng(bytes) && path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) {
        const QImage image = QImage::fromData(bytes);
        return !image.isNull() && image.save(path, "PNG");
    }
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
}

BillSaveResult refusedWith(const QString& message)
{
    BillSaveResult r;
    r.message = message;
    return r;
}

// The version's diagram copy, read before anything is written.
std::optional<QByteArray> versionDiagram(const BillVersion& v, const StoreFactory& makeStore, QString* problem)
{
    std::unique_ptr<FileStore> store = makeStore ? makeStore() : nullptr;
    if (!store || !store->InitFtpClient()) {
        *problem = StoreMessages::kUploadConnectFailed;
        return std::nullopt;
    }
    std::optional<QByteArray> bytes =
        v.diagramName.isEmpty() ? std::nullopt : store->downloadftpfile(v.diagramName);
    if (!bytes)
        *problem = store->isConnected() ? kVersionDiagramMissingText : StoreMessages::kUploadConnectFailed;
    return bytes;
}

DiagramExport exportOf(const QByteArray& bytes)
{
    return [bytes](const QString& path) { return writeDiagram(bytes, path); };
}

} // namespace

BillVersionKeeper::BillVersionKeeper(TDM& dm, int detailBillID)
    : m_dm(dm), m_billID(detailBillID)
{
    if (trailEnabled())
        m_before = readBillSnapshot(dm, detailBillID);
}

bool BillVersionKeeper::keepRows(const QString& reason)
{
    if (m_before.isEmpty())
        return false;
    if (reason == kVersionEdited && sameSnapshot(m_before, readBillSnapshot(m_dm, m_billID)))
        return false;
    m_versionID = insertBillVersion(m_dm, m_billID, m_before, reason);
    return true;
}

bool BillVersionKeeper::copyDiagram(FileStore& store, QString* error)
{
    if (m_versionID == 0)
        return true;
    const std::optional<QByteArray> bytes = downloadDiagram(store, StoreNames::DiagramOwner{m_billID, 0, {}});
    if (!bytes) {
        if (store.isConnected())
            return true;   // nothing to keep: the bill had lost its diagram
        *error = store.lastError();
        return false;
    }
    const QString name = StoreNames::versionDiagramName(m_versionID, !isPng(*bytes));
    QTemporaryFile file(QDir(AppConfig::tempFolder()).filePath(StoreNames::diagramTempTemplate()));
    if (!file.open() || file.write(*bytes) != bytes->size() || !file.flush()) {
        *error = file.errorString();
        return false;
    }
    file.close();
    if (!store.SendFtpFile(file.fileName(), name, FileStore::Folder::BillBmp)) {
        *error = store.lastError();
        return false;
    }
    m_diagram = name;
    setVersionDiagram(m_dm, m_versionID, name);
    return true;
}

void BillVersionKeeper::discardDiagram(FileStore& store)
{
    if (!m_diagram.isEmpty())
        deleteDiagrams(store, {m_diagram});
    m_diagram.clear();
}

StraightBill versionBill(const BillVersion& v, int detailBillID)
{
    StraightBill b = straightBillFromRow(detailBillID, v.snapshot.bill);
    for (qsizetype i = 0; i < v.snapshot.results.size() && i < qsizetype(b.results.size()); ++i) {
        const StoredRow& row = v.snapshot.results[i];
        b.results[size_t(i)] = {displayText(row.value(QStringLiteral("Size"))).trimmed(),
                                displayText(row.value(QStringLiteral("count"))).trimmed()};
    }
    b.codeFindings = v.snapshot.findings;
    return b;
}

BillSaveResult restoreBillVersion(TDM& dm, int detailBillID, qint64 versionID, const StoreFactory& makeStore)
{
    std::optional<BillVersion> v;
    try {
        v = readBillVersion(dm, versionID);
    } catch (const DbError& e) {
        return refusedWith(e.userText());
    }
    if (!v || v->detailBillID != detailBillID || v->deletion != 0)
        return refusedWith(kVersionNotFoundText);
    QString problem;
    const std::optional<QByteArray> diagram = versionDiagram(*v, makeStore, &problem);
    if (!diagram)
        return refusedWith(problem);
    BillSaveResult r = saveStraightBill(dm, BillMode::Edit, versionBill(*v, detailBillID), makeStore,
                                        exportOf(*diagram));
    if (r.succeeded)
        r.message = kVersionRestoredText.arg(v->versionNo);
    return r;
}

BillSaveResult restoreDeletedBill(TDM& dm, qint64 deletionVersionID, const StoreFactory& makeStore)
{
    std::optional<BillVersion> v;
    try {
        if (const QString refusal = rightRefusal(dm, dm.actorID(), Right::System); !refusal.isEmpty())
            return refusedWith(refusal);
        v = readBillVersion(dm, deletionVersionID);
    } catch (const DbError& e) {
        return refusedWith(e.userText());
    }
    if (!v || v->reason != kVersionDeleted || v->deletion != v->versionID)
        return refusedWith(kVersionNotFoundText);
    QString problem;
    const std::optional<QByteArray> diagram = versionDiagram(*v, makeStore, &problem);
    if (!diagram)
        return refusedWith(problem);

    StraightBill bill = versionBill(*v, 0);
    BillSaveResult r;
    try {
        // The new bill and the versions it takes over, together.
        Transaction tx(dm);
        r = saveStraightBill(dm, BillMode::Add, bill, makeStore, exportOf(*diagram));
        if (!r.succeeded)
            return r;
        try {
            reattachVersions(dm, v->versionID, r.billID);
            auditChange(dm, kAuditRestore, QStringLiteral("DetailBill"), QString::number(r.billID),
                        QStringLiteral("恢复已删除的下料单（原编号 %1）；%2")
                            .arg(v->detailBillID)
                            .arg(rowSummary(QStringLiteral("DetailBill"), v->snapshot.bill)),
                        v->projectID);
            tx.commit();
        } catch (const DbError&) {
            // The diagram names no bill now.
            if (std::unique_ptr<FileStore> store = makeStore ? makeStore() : nullptr)
                deleteDiagrams(*store, {StoreNames::billDiagramName(r.billID)});
            throw;
        }
    } catch (const DbError& e) {
        return refusedWith(e.userText());
    }
    r.message = kDeletedBillRestoredText.arg(bill.SuitOrderNum);
    return r;
}
