#include "BillSave.h"

#include "BillVersions.h"
#include "CodeCheckWork.h"
#include "StraightWork.h"
#include "core/GuardrailLayout.h"
#include "core/Numeric.h"
#include "data/Audit.h"
#include "data/Lookups.h"
#include "data/Procedures.h"
#include "data/TextLimits.h"
#include "data/Workspace.h"
#include "store/DiagramFiles.h"
#include "store/BatchStore.h"
#include "store/FileStore.h"
#include "store/StoreNames.h"
#include "store/StoreMessages.h"

#include <QScopeGuard>
#include <QThreadPool>

#include <future>

namespace {

// Finite decimal numbers only: "nan" and "inf" are no sizes.
bool isNumberText(const QString& text)
{
    return parseNumber(text).has_value();
}

bool isWholeNumberText(const QString& text)
{
    return parseWholeNumber(text).has_value();
}

// A whole number from `least` to kMaxTypedCount.
bool isCountText(const QString& text, qint64 least)
{
    const std::optional<qint64> v = parseWholeNumber(text);
    return v && *v >= least && *v <= kMaxTypedCount;
}

// One thread, kept for the program's life, draws and encodes the diagrams
// of saves: Qt keeps its font caches per thread, so a thread of its own per
// save would load the caption's glyphs again every time.
std::future<QByteArray> onDiagramThread(std::function<QByteArray()> job)
{
    static QThreadPool* const pool = [] {
        auto* p = new QThreadPool;   // left to the system at exit: a pool waits for its thread when destroyed
        p->setMaxThreadCount(1);
        p->setExpiryTimeout(-1);
        return p;
    }();
    auto promise = std::make_shared<std::promise<QByteArray>>();
    std::future<QByteArray> result = promise->get_future();
    pool->start([promise, job = std::move(job)] {
        try {
            promise->set_value(job());
        } catch (...) {
            promise->set_exception(std::current_exception());
        }
    });
    return result;
}

BillSaveResult refused(const QString& message, const QString& field = {})
{
    BillSaveResult r;
    r.message = message;
    r.focusField = field;
    return r;
}

} // namespace

QString billNumberProblem(const StraightBill& b, QString* field)
{
    struct NumberBox {
        const QString& text;
        const char* column;   // also names the box: layoutBoxLabel(column)
    };
    const NumberBox boxes[] = {
        {b.Guardraillen, "Guardraillen"},
        {b.ColumnMaxSpace, "ColumnMaxSpace"},
        {b.GuardrailHeight, "GuardrailHeight"},
        {b.LeftValue, "LeftValue"},
        {b.Rightvalue, "Rightvalue"},
        {b.TopValue, "TopValue"},
        {b.lowerValue, "lowerValue"},
        {b.TwoSpace, "TwoSpace"},
        {b.ColumnMargin, "ColumnMargin"},
        {b.CrosspieceMargin, "CrosspieceMargin"},
        {b.StandPipeSpace, "StandPipeSpace"},
        {b.FixedValue, "FixedValue"},
        {b.standpipeLeft, "standpipeLeft"},
        {b.StandpipeRight, "StandpipeRight"},
        {b.StandpipeTop, "StandpipeTop"},
        {b.StandpipeLow, "StandpipeLow"},
    };
    for (const NumberBox& box : boxes) {
        if (!box.text.trimmed().isEmpty() && !isNumberText(box.text)) {
            if (field)
                *field = QString::fromLatin1(box.column);
            return layoutBoxLabel(QString::fromLatin1(box.column)) + QStringLiteral("不是有效的数字，请检查输入");
        }
    }
    // The sheets multiply by the number of sets: a whole number a workshop
    // can mean, so that no product of the totals wraps.
    if (!isCountText(b.GuardrailPin, 1)) {
        if (field)
            *field = QStringLiteral("GuardrailPin");
        if (b.GuardrailPin.trimmed().isEmpty())
            return QStringLiteral("榀数不能为空");
        if (parseWholeNumber(b.GuardrailPin).value_or(0) > kMaxTypedCount)
            return kSetsTooManyText.arg(kMaxTypedCount);
        return QStringLiteral("榀数必须是大于0的整数");
    }
    const QString& replaced = b.replaceedStandpipesCount;
    if (!replaced.trimmed().isEmpty() && !isCountText(replaced, 0)) {
        if (field)
            *field = QStringLiteral("replaceedStandpipesCount");
        return isWholeNumberText(replaced) ? kReplacedStandpipesRangeText.arg(kMaxTypedCount)
                                           : QStringLiteral("造型更换的竖杆数量（根）必须是整数");
    }
    return {};
}

QString billColourProblem(TDM& dm, const QString& colour, int editedBillID)
{
    const QString c = colour.trimmed();
    if (c.isEmpty() || dm.lookup<bool>(QStringLiteral("colour exists:") + c, [&] { return existsColour(dm, c); }))
        return {};
    if (editedBillID > 0 && storedBillColour(dm, editedBillID).trimmed() == c)
        return {};
    return kUnknownColourText.arg(c);
}

namespace {

// The checks of the texts, before anything is computed or written; `args`
// are the bill's insertDetailBillArgs.
std::optional<BillSaveResult> textProblem(const StraightBill& bill, const QVariantMap& args)
{
    if (bill.SuitOrderNum.trimmed().isEmpty())
        return refused(kSuitOrderEmptyText, "SuitOrderNum");
    if (bill.Guardraillen.trimmed().isEmpty())
        return refused(kLengthEmptyText, "Guardraillen");
    QString field;
    if (const QString problem = rowTextProblem(QStringLiteral("DetailBill"), args, &field); !problem.isEmpty())
        return refused(problem, field);
    const QString numberProblem = billNumberProblem(bill, &field);
    if (!numberProblem.isEmpty())
        return refused(numberProblem, field);
    return std::nullopt;
}

enum class DiagramStored { Yes, NoPicture, NotStored };
// Stores the bill's diagram as `name` (or queues it).
using DiagramStore = std::function<DiagramStored(FileStore& store, const QString& name)>;

DiagramStore storeNow(const DiagramExport& exportDiagram)
{
    return [&exportDiagram](FileStore& store, const QString& name) {
        const QByteArray diagram = exportDiagram ? exportDiagram() : QByteArray();
        if (diagram.isEmpty())
            return DiagramStored::NoPicture;
        return store.sendData(diagram, name, FileStore::Folder::BillBmp) ? DiagramStored::Yes
                                                                           : DiagramStored::NotStored;
    };
}

// The bill row, its result rows and its diagram, committed together.
BillSaveResult storeBill(TDM& dm, BillMode mode, const StraightBill& bill, const QVariantMap& insertArgs,
                         FileStore& store, const DiagramStore& storeDiagram, const SavePrecondition& stillAsLoaded,
                         DiagramQueue* queue)
{
    BillSaveResult r;
    Transaction tx(dm);   // the procedure's own transaction nests in this one
    if (const QString refusal = stillAsLoaded ? stillAsLoaded() : QString(); !refusal.isEmpty()) {
        r.message = refusal;
        return r;
    }
    // The window may show a project that was deleted since it was opened.
    if (mode == BillMode::Add && !lockProjectForBills(dm, bill.projectID)) {
        r.message = kProjectGoneText;
        return r;
    }
    AuditedRow audit(dm, QStringLiteral("DetailBill"), QStringLiteral("DetailBillID"),
                     mode == BillMode::Edit ? QVariant(bill.DetailBillID) : QVariant());
    // An edit keeps the bill it replaces as an earlier version.
    std::optional<BillVersionKeeper> keeper;
    if (mode == BillMode::Edit)
        keeper.emplace(dm, bill.DetailBillID);
    const ProcResult proc = mode == BillMode::Add ? dm.callProc("insertDetailBill", insertArgs)
                                                  : dm.callProc("updateDetailBill", updateDetailBillArgs(bill));
    if (!proc.ok()) {
        r.message = proc.error == kUniqueViolationError ? kDuplicateSuitOrderText : kProcFailedText;
        if (proc.error == kUniqueViolationError)
            r.focusField = "SuitOrderNum";
        return r;
    }
    // The key is known before the commit, so the diagram gets its name now.
    r.billID = proc.out.value("@returnBillID").toInt();
    if (r.billID == 0)
        r.billID = bill.DetailBillID;
    // A new bill has no findings to replace.
    if (bill.codeFindings && (mode == BillMode::Edit || !bill.codeFindings->isEmpty()))
        replaceBillFindings(dm, r.billID, *bill.codeFindings);
    audit.record(r.billID, {}, proc.out.value(QStringLiteral("@writtenRow")).toMap());
    // The old diagram is copied before the new one replaces it.
    if (keeper && keeper->keepRows(kVersionEdited)) {
        QString error;
        if (!keeper->copyDiagram(store, &error)) {
            r.message = StoreMessages::kUploadFailed + QStringLiteral(" ") + kBillNotStoredText;
            return r;
        }
    }
    const auto discardVersionDiagram = [&] {
        if (keeper)
            keeper->discardDiagram(store);
    };

    const QString name = StoreNames::billDiagramName(r.billID);
    if (const DiagramStored stored = storeDiagram(store, name); stored != DiagramStored::Yes) {
        discardVersionDiagram();
        r.message = (stored == DiagramStored::NoPicture ? StoreMessages::kUploadStepFailed : StoreMessages::kUploadFailed)
            + QStringLiteral(" ") + kBillNotStoredText;
        return r;
    }
    try {
        tx.commit();
    } catch (const DbError&) {
        // Nothing is stored; a new bill's diagram would name no bill.
        if (mode == BillMode::Add && queue)
            queue->discard(name);
        else if (mode == BillMode::Add)
            store.DeleteFtpFile(name, FileStore::Folder::BillBmp);
        discardVersionDiagram();
        r.message = kDbErrorText;
        return r;
    }
    // An edited bill of before had its diagram under the older name; the
    // new one replaces it.
    if (mode == BillMode::Edit)
        deleteDiagrams(store, {StoreNames::legacyBillDiagramName(r.billID)});
    r.written = true;
    r.succeeded = true;
    r.messageIsError = false;
    r.message = kProcOkText;
    return r;
}

} // namespace

namespace {

BillSaveResult checkAndStoreBill(TDM& dm, BillMode mode, const StraightBill& bill, const StoreFactory& makeStore,
                                 const DiagramStore& storeDiagram, const SavePrecondition& stillAsLoaded,
                                 DiagramQueue* queue)
{
    const QVariantMap insertArgs = insertDetailBillArgs(bill);
    if (auto problem = textProblem(bill, insertArgs))
        return *problem;

    try {
        if (const QString problem =
                billColourProblem(dm, bill.GuardrailColor, mode == BillMode::Edit ? bill.DetailBillID : 0);
            !problem.isEmpty())
            return refused(problem, "GuardrailColor");
        // A batch's line leaves this to the project's unique index (one
        // round trip less a line): the insert is refused with the same
        // answer, and nothing before it differs for a batch, whose store is
        // already reached.
        if (mode == BillMode::Add && !queue && suitOrderExists(dm, bill.projectID, bill.SuitOrderNum.trimmed()))
            return refused(kDuplicateSuitOrderText, "SuitOrderNum");
    } catch (const DbError& e) {
        return refused(e.userText());
    }

    // The diagram must be storable before the bill is written.
    std::unique_ptr<FileStore> store = makeStore ? makeStore() : nullptr;
    if (!store || !store->InitFtpClient())
        return refused(StoreMessages::kUploadConnectFailed);

    if (mode == BillMode::Edit) {
        if (!bill.glass && bill.standpipeName.trimmed().isEmpty())
            return refused(kChooseStandpipeText, "standpipeName");
        if (bill.glass && bill.glassName.trimmed().isEmpty())
            return refused(kChooseGlassText, "glassName");
    }

    try {
        return storeBill(dm, mode, bill, insertArgs, *store, storeDiagram, stillAsLoaded, queue);
    } catch (const DbError& e) {
        return refused(e.userText());
    }
}

} // namespace

BillSaveResult saveStraightBill(TDM& dm, BillMode mode, const StraightBill& bill, const StoreFactory& makeStore,
                                const DiagramExport& exportDiagram, const SavePrecondition& stillAsLoaded)
{
    return checkAndStoreBill(dm, mode, bill, makeStore, storeNow(exportDiagram), stillAsLoaded, nullptr);
}

BillSaveResult saveStraightBillFromBoxes(TDM& dm, BillMode mode, StraightWork& work, const StraightBill& boxes,
                                         const StoreFactory& makeStore, const SavePrecondition& stillAsLoaded,
                                         DiagramQueue* queue)
{
    if (auto problem = textProblem(boxes, insertDetailBillArgs(boxes)))
        return *problem;
    if (const LayoutStatus s = work.computeFromBoxes(boxes); !s)
        return refused(s.error, s.field);
    std::optional<QList<StoredFinding>> findings;
    try {
        findings = storedFindings(checkStraightPiece(work.in, work.layout(), projectCodeSettings(dm, boxes.projectID)));
    } catch (const DbError& e) {
        return refused(e.userText());
    }
    // The diagram is drawn and encoded on the diagram thread while the rows
    // are written (or, queued, while the next bills are): the job draws on
    // the canvas from copies of the computation, and nothing else draws on
    // it meanwhile.
    std::function<QByteArray()> drawDiagram = work.diagramJob(work.in.Guardraillen);
    std::future<QByteArray> diagram;
    if (!queue)
        diagram = onDiagramThread(drawDiagram);
    const auto waitForDiagram = qScopeGuard([&diagram] {
        if (diagram.valid())
            diagram.wait();
    });

    // Everything the computation decides comes from this one run.
    const StraightBill computed = work.billValues();
    StraightBill bill = boxes;
    bill.handrailID = computed.handrailID;
    bill.handrailname = computed.handrailname;
    bill.HandrailWidth = computed.HandrailWidth;
    bill.ColumnID = computed.ColumnID;
    bill.ColumnName = computed.ColumnName;
    bill.ColumnWidth = computed.ColumnWidth;
    bill.CrosspieceID = computed.CrosspieceID;
    bill.CrosspieceName = computed.CrosspieceName;
    bill.CrosspieceWidth = computed.CrosspieceWidth;
    bill.standpipeID = computed.standpipeID;
    bill.standpipeName = computed.standpipeName;
    bill.standpipeWidth = computed.standpipeWidth;
    bill.glassID = computed.glassID;
    bill.glassName = computed.glassName;
    bill.glassThick = computed.glassThick;
    bill.CrosspieceHoleNum = computed.CrosspieceHoleNum;
    bill.CrosspieceHolePosition = computed.CrosspieceHolePosition;
    bill.feedSubFieldstr = computed.feedSubFieldstr;
    bill.results = computed.results;
    bill.subfield = QString::number(work.bayCount());
    bill.codeFindings = findings;

    if (queue) {
        const DiagramStore queued = [&](FileStore&, const QString& name) {
            queue->add(name, drawDiagram);
            return DiagramStored::Yes;
        };
        return checkAndStoreBill(dm, mode, bill, makeStore, queued, stillAsLoaded, queue);
    }
    const DiagramExport drawn = [&diagram] { return diagram.get(); };
    return checkAndStoreBill(dm, mode, bill, makeStore, storeNow(drawn), stillAsLoaded, nullptr);
}

struct DiagramQueue::Pending {
    QString name;
    std::future<QByteArray> done;
    QString error;   // the store's reason, set on the diagram thread
    bool discarded = false;
};

DiagramQueue::DiagramQueue(FileStore& store) : m_store(store) {}

DiagramQueue::~DiagramQueue()
{
    waitAll();
}

void DiagramQueue::add(const QString& name, std::function<QByteArray()> job)
{
    auto pending = std::make_unique<Pending>();
    pending->name = name;
    Pending* p = pending.get();
    // The queue's store is used by the diagram thread alone until waitAll.
    pending->done = onDiagramThread([this, p, job = std::move(job)] {
        const QByteArray png = job();
        BatchStore store(m_store);   // renews a connection the server dropped
        if (png.isEmpty())
            p->error = StoreMessages::kUploadStepFailed;
        else if (!store.InitFtpClient() || !store.sendData(png, p->name, FileStore::Folder::BillBmp))
            p->error = StoreMessages::kUploadFailed;
        return png;
    });
    m_pending.push_back(std::move(pending));
}

void DiagramQueue::discard(const QString& name)
{
    for (auto& p : m_pending)
        if (p->name == name)
            p->discarded = true;
}

bool DiagramQueue::waitAll(QString* error)
{
    bool all = true;
    for (auto& p : m_pending) {
        p->done.wait();
        const bool stored = p->error.isEmpty();
        if (p->discarded) {
            if (stored)
                m_store.DeleteFtpFile(p->name, FileStore::Folder::BillBmp);
            continue;
        }
        if (!stored && all && error)
            *error = p->error;
        all = all && stored;
    }
    m_pending.clear();
    return all;
}
