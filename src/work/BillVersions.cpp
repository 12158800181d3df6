#include "BillVersions.h"

#include "Rights.h"
#include "core/DivisionDiagram.h"
#include "data/Audit.h"
#include "data/CornerPiece.h"
#include "data/Lookups.h"
#include "data/DM.h"
#include "data/FeedingBill.h"
#include "data/RecordSet.h"
#include "store/DiagramFiles.h"
#include "store/FileStore.h"
#include "store/StoreMessages.h"
#include "store/StoreNames.h"

#include <QImage>

namespace {

bool isPng(const QByteArray& bytes)
{
    return bytes.startsWith("\x89PNG");
}

bool isPngName(const QString& name)
{
    return name.endsWith(QLatin1String(".png"), Qt::CaseInsensitive);
}

// Writes the copy kept with a version to `path`; as a PNG when `asPng` (a
// copy of an older BMP diagram becomes one), else byte for byte.
// The bytes a diagram is stored as: a kept BMP becomes a PNG when its
// stored name says .png. Empty when a BMP cannot be read.
QByteArray storedForm(const QByteArray& bytes, bool asPng)
{
    if (isPng(bytes) || !asPng)
        return bytes;
    const QImage image = QImage::fromData(bytes);
    return image.isNull() ? QByteArray() : imagePng(image);
}

BillSaveResult refusedWith(const QString& message)
{
    BillSaveResult r;
    r.message = message;
    return r;
}

// The version's diagram copy, read before anything is written, through a
// store that is set up.
std::optional<QByteArray> versionDiagram(const BillVersion& v, FileStore& store, QString* problem)
{
    std::optional<QByteArray> bytes = v.diagramName.isEmpty() ? std::nullopt : store.downloadftpfile(v.diagramName);
    if (!bytes)
        *problem = store.isConnected() ? kVersionDiagramMissingText : StoreMessages::kUploadConnectFailed;
    return bytes;
}

// The same through a store of its own.
std::optional<QByteArray> versionDiagram(const BillVersion& v, const StoreFactory& makeStore, QString* problem)
{
    std::unique_ptr<FileStore> store = makeStore ? makeStore() : nullptr;
    if (!store || !store->InitFtpClient()) {
        *problem = StoreMessages::kUploadConnectFailed;
        return std::nullopt;
    }
    return versionDiagram(v, *store, problem);
}

// Puts `bytes` on the store as `name` (a BMP becomes a PNG when the name
// says .png). False with *error when it could not.
bool uploadBytes(FileStore& store, const QByteArray& bytes, const QString& name, QString* error)
{
    const QByteArray stored = storedForm(bytes, isPngName(name));
    if (stored.isEmpty()) {
        *error = QStringLiteral("cannot read the diagram %1").arg(name);
        return false;
    }
    if (!store.sendData(stored, name, FileStore::Folder::BillBmp)) {
        *error = store.lastError();
        return false;
    }
    return true;
}

// A diagram kept with version `versionID`: its copy's name, or empty with
// *error when the store failed.
QString uploadVersionCopy(FileStore& store, const QByteArray& bytes, qint64 versionID, QString* error)
{
    const QString name = StoreNames::versionDiagramName(versionID, !isPng(bytes));
    return uploadBytes(store, bytes, name, error) ? name : QString();
}

DiagramExport exportOf(const QByteArray& bytes)
{
    return [bytes] { return storedForm(bytes, true); };   // stored as billDiagramName: a PNG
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
    const QString name = uploadVersionCopy(store, *bytes, m_versionID, error);
    if (name.isEmpty())
        return false;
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

CornerVersionKeeper::CornerVersionKeeper(TDM& dm, const QList<int>& detailBillIDs)
    : m_dm(dm)
{
    if (!trailEnabled())
        return;
    for (int id : detailBillIDs)
        if (BillSnapshot s = readBillSnapshot(dm, id); !s.isEmpty())
            m_before.append({id, std::move(s)});
}

bool CornerVersionKeeper::keepRows(const QString& reason)
{
    if (m_before.isEmpty())
        return false;
    QList<BillSnapshot> now;
    bool changed = reason != kVersionEdited;
    for (const auto& [id, before] : m_before) {
        now << readBillSnapshot(m_dm, id);
        changed = changed || !sameSnapshot(before, now.last());
    }
    if (!changed)
        return false;
    QList<qint64> kept;
    for (qsizetype i = 0; i < m_before.size(); ++i) {
        const auto& [id, before] = m_before[i];
        const bool gone = now[i].isEmpty();
        const qint64 versionID = insertBillVersion(m_dm, id, before, gone ? kVersionDeleted : reason);
        if (gone)
            markBillDeleted(m_dm, id, versionID);
        kept << versionID;
    }
    groupPieceVersions(m_dm, kept);
    m_pieceVersion = kept.first();
    return true;
}

bool CornerVersionKeeper::copyPicture(FileStore& store, const QString& pictureName, QString* error)
{
    if (m_pieceVersion == 0)
        return true;
    m_picture = pictureName;
    m_pictureBytes = store.downloadftpfile(pictureName);
    if (!m_pictureBytes) {
        if (store.isConnected())
            return true;   // the piece had lost its picture: the version has none
        *error = store.lastError();
        return false;
    }
    m_copy = uploadVersionCopy(store, *m_pictureBytes, m_pieceVersion, error);
    if (m_copy.isEmpty())
        return false;
    setPieceVersionDiagram(m_dm, m_pieceVersion, m_copy);
    return true;
}

void CornerVersionKeeper::discardPicture(FileStore& store, bool pictureReplaced)
{
    if (!m_copy.isEmpty())
        deleteDiagrams(store, {m_copy});
    m_copy.clear();
    QString error;
    if (pictureReplaced && m_pictureBytes)
        uploadBytes(store, *m_pictureBytes, m_picture, &error);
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

namespace {

QString conerSetNumOf(const BillVersion& v)
{
    return displayText(v.snapshot.bill.value(QStringLiteral("conerSetNum"))).trimmed();
}

QList<int> pieceRowIDs(TDM& dm, int projectID, const QString& conerSetNum)
{
    QList<int> ids;
    for (const CornerPieceRow& row : cornerPieceRows(dm, projectID, conerSetNum))
        ids << row.DetailBillID;
    return ids;
}

// Why the rows a piece's deletion took cannot come back (yet). A segment's
// deletion kept the rest of the piece as edited: its picture shows the
// piece, so the row does not come back alone.
QString deletedPieceProblem(TDM& dm, const BillVersion& first, const QList<BillVersion>& group)
{
    for (const BillVersion& v : group)
        if (v.reason != kVersionDeleted)
            return kSegmentAloneText;
    if (!pieceRowIDs(dm, first.projectID, conerSetNumOf(first)).isEmpty())
        return kPieceNumberTakenText.arg(conerSetNumOf(first));
    for (const BillVersion& v : group)
        if (suitOrderExists(dm, v.projectID, displayText(v.snapshot.bill.value(QStringLiteral("SuitOrderNum"))).trimmed()))
            return kDuplicateSuitOrderText;
    return {};
}

// A deleted corner piece back under its number, every row the deletion
// took with its versions, and its picture.
BillSaveResult restoreDeletedPiece(TDM& dm, const BillVersion& first, const StoreFactory& makeStore)
{
    QList<BillVersion> rows;
    try {
        const QList<BillVersion> group = pieceVersionRows(dm, first.pieceVersion);
        if (const QString problem = deletedPieceProblem(dm, first, group); !problem.isEmpty())
            return refusedWith(problem);
        for (const BillVersion& v : group)
            if (v.deletion == v.versionID)
                rows << v;
    } catch (const DbError& e) {
        return refusedWith(e.userText());
    }
    std::unique_ptr<FileStore> store = makeStore ? makeStore() : nullptr;
    if (!store || !store->InitFtpClient())
        return refusedWith(StoreMessages::kUploadConnectFailed);
    QString problem;
    const std::optional<QByteArray> picture = versionDiagram(first, *store, &problem);
    if (!picture)
        return refusedWith(problem);
    const QString conerSetNum = conerSetNumOf(first);
    const QString pictureName = StoreNames::cornerDiagramName(first.projectID, conerSetNum);
    BillSaveResult r;
    try {
        Transaction tx(dm);
        if (!lockProjectForBills(dm, first.projectID))
            return refusedWith(kProjectGoneText);
        for (const BillVersion& v : rows) {
            const int id = insertBillSnapshot(dm, v.snapshot);
            reattachVersions(dm, v.versionID, id);
            auditChange(dm, kAuditRestore, QStringLiteral("DetailBill"), QString::number(id),
                        QStringLiteral("恢复已删除的转角下料单 %1（原编号 %2）；%3")
                            .arg(conerSetNum)
                            .arg(v.detailBillID)
                            .arg(rowSummary(QStringLiteral("DetailBill"), v.snapshot.bill)),
                        v.projectID);
            if (r.billID == 0)
                r.billID = id;
        }
        if (!uploadBytes(*store, *picture, pictureName, &problem))
            return refusedWith(StoreMessages::kUploadFailed);
        try {
            tx.commit();
        } catch (const DbError&) {
            deleteDiagrams(*store, {pictureName});
            throw;
        }
    } catch (const DbError& e) {
        return refusedWith(e.userText());
    }
    r.written = r.succeeded = true;
    r.messageIsError = false;
    r.message = kPieceRestoredText.arg(conerSetNum);
    return r;
}

} // namespace

BillSaveResult restoreCornerVersion(TDM& dm, int projectID, const QString& conerSetNum, qint64 pieceVersion,
                                    const StoreFactory& makeStore)
{
    QList<int> living;
    QList<BillVersion> rows;
    try {
        living = pieceRowIDs(dm, projectID, conerSetNum);
        for (const BillVersion& v : pieceVersionRows(dm, pieceVersion))
            if (v.deletion == 0 && living.contains(v.detailBillID))
                rows << v;
    } catch (const DbError& e) {
        return refusedWith(e.userText());
    }
    if (rows.isEmpty())
        return refusedWith(kVersionNotFoundText);
    std::unique_ptr<FileStore> store = makeStore ? makeStore() : nullptr;
    if (!store || !store->InitFtpClient())
        return refusedWith(StoreMessages::kUploadConnectFailed);
    QString problem;
    const std::optional<QByteArray> picture = versionDiagram(rows.first(), *store, &problem);
    if (!picture)
        return refusedWith(problem);
    const QString pictureName = StoreNames::cornerDiagramName(projectID, conerSetNum);
    try {
        Transaction tx(dm);
        CornerVersionKeeper keeper(dm, living);
        for (const BillVersion& v : rows) {
            AuditedRow audit(dm, QStringLiteral("DetailBill"), QStringLiteral("DetailBillID"), v.detailBillID);
            writeBillSnapshot(dm, v.detailBillID, v.snapshot);
            audit.record();
        }
        keeper.keepRows(kVersionEdited);
        if (!keeper.copyPicture(*store, pictureName, &problem))
            return refusedWith(StoreMessages::kUploadFailed);
        if (!uploadBytes(*store, *picture, pictureName, &problem)) {
            keeper.discardPicture(*store, true);
            return refusedWith(StoreMessages::kUploadFailed);
        }
        try {
            tx.commit();
        } catch (const DbError&) {
            keeper.discardPicture(*store, true);
            throw;
        }
    } catch (const DbError& e) {
        return refusedWith(e.userText());
    }
    BillSaveResult r;
    r.written = r.succeeded = true;
    r.messageIsError = false;
    r.billID = rows.first().detailBillID;
    r.message = kVersionRestoredText.arg(rows.first().versionNo);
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
    if (v->pieceVersion != 0)
        return restoreDeletedPiece(dm, *v, makeStore);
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
