#include "BillSave.h"

#include "BillVersions.h"
#include "CodeCheckWork.h"
#include "Config.h"
#include "StraightWork.h"
#include "core/GuardrailLayout.h"
#include "core/Numeric.h"
#include "data/Audit.h"
#include "data/Lookups.h"
#include "data/Procedures.h"
#include "data/TextLimits.h"
#include "data/Workspace.h"
#include "store/DiagramFiles.h"
#include "store/FileStore.h"
#include "store/StoreNames.h"
#include "store/StoreMessages.h"

#include <QDir>
#include <QFile>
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
    if (c.isEmpty() || existsColour(dm, c))
        return {};
    if (editedBillID > 0 && storedBillColour(dm, editedBillID).trimmed() == c)
        return {};
    return kUnknownColourText.arg(c);
}

QString billTextProblem(const StraightBill& bill, QString* field)
{
    return rowTextProblem(QStringLiteral("DetailBill"), insertDetailBillArgs(bill), field);
}

namespace {

// The checks of the texts, before anything is computed or written.
std::optional<BillSaveResult> textProblem(const StraightBill& bill)
{
    if (bill.SuitOrderNum.trimmed().isEmpty())
        return refused(kSuitOrderEmptyText, "SuitOrderNum");
    if (bill.Guardraillen.trimmed().isEmpty())
        return refused(kLengthEmptyText, "Guardraillen");
    QString field;
    if (const QString problem = billTextProblem(bill, &field); !problem.isEmpty())
        return refused(problem, field);
    const QString numberProblem = billNumberProblem(bill, &field);
    if (!numberProblem.isEmpty())
        return refused(numberProblem, field);
    return std::nullopt;
}

// The bill row, its result rows and its diagram, committed together.
BillSaveResult storeBill(TDM& dm, BillMode mode, const StraightBill& bill, FileStore& store,
                         const DiagramExport& exportDiagram, const SavePrecondition& stillAsLoaded)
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
    const ProcResult proc = mode == BillMode::Add ? dm.callProc("insertDetailBill", insertDetailBillArgs(bill))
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
    if (bill.codeFindings)
        replaceBillFindings(dm, r.billID, *bill.codeFindings);
    audit.record(r.billID);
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
    const QByteArray diagram = exportDiagram ? exportDiagram() : QByteArray();
    if (diagram.isEmpty()) {
        discardVersionDiagram();
        r.message = StoreMessages::kUploadStepFailed + QStringLiteral(" ") + kBillNotStoredText;
        return r;
    }
    if (!store.sendData(diagram, name, FileStore::Folder::BillBmp)) {
        discardVersionDiagram();
        r.message = StoreMessages::kUploadFailed + QStringLiteral(" ") + kBillNotStoredText;
        return r;
    }
    try {
        tx.commit();
    } catch (const DbError&) {
        // Nothing is stored; a new bill's diagram would name no bill.
        if (mode == BillMode::Add)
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

BillSaveResult saveStraightBill(TDM& dm, BillMode mode, const StraightBill& bill, const StoreFactory& makeStore,
                                const DiagramExport& exportDiagram, const SavePrecondition& stillAsLoaded)
{
    if (auto problem = textProblem(bill))
        return *problem;

    try {
        if (const QString problem =
                billColourProblem(dm, bill.GuardrailColor, mode == BillMode::Edit ? bill.DetailBillID : 0);
            !problem.isEmpty())
            return refused(problem, "GuardrailColor");
        if (mode == BillMode::Add && suitOrderExists(dm, bill.projectID, bill.SuitOrderNum.trimmed()))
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
        return storeBill(dm, mode, bill, *store, exportDiagram, stillAsLoaded);
    } catch (const DbError& e) {
        return refused(e.userText());
    }
}

BillSaveResult saveStraightBillFromBoxes(TDM& dm, BillMode mode, StraightWork& work, const StraightBill& boxes,
                                         const StoreFactory& makeStore, const SavePrecondition& stillAsLoaded)
{
    if (auto problem = textProblem(boxes))
        return *problem;
    if (const LayoutStatus s = work.computeFromBoxes(boxes); !s)
        return refused(s.error, s.field);
    std::optional<QList<StoredFinding>> findings;
    try {
        findings = storedFindings(checkStraightPiece(work.in, work.layout(), projectCodeSettings(dm, boxes.projectID)));
    } catch (const DbError& e) {
        return refused(e.userText());
    }
    // The diagram is drawn and encoded on another thread while the rows are
    // written: nothing else draws on the canvas until the save has returned
    // (the future's end waits for it on every path).
    std::future<QByteArray> diagram = onDiagramThread([&work, length = work.in.Guardraillen] {
        work.draw();
        return work.diagramPng(length);
    });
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

    return saveStraightBill(dm, mode, bill, makeStore, [&diagram] { return diagram.get(); }, stillAsLoaded);
}
