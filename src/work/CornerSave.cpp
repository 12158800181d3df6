#include "CornerSave.h"

#include "BillVersions.h"
#include "CodeCheckWork.h"
#include "core/DivisionDiagram.h"
#include "core/GuardrailLayout.h"
#include "core/Numeric.h"
#include "data/CornerPiece.h"
#include "data/FeedingBill.h"
#include "data/Audit.h"
#include "data/Lookups.h"
#include "data/Procedures.h"
#include "data/TextLimits.h"
#include "data/Workspace.h"
#include "store/DiagramFiles.h"
#include "store/FileStore.h"
#include "store/StoreNames.h"
#include "store/StoreMessages.h"

int CornerBill::filledSegmentCount() const
{
    int n = 0;
    for (const CornerSegmentInput& s : segments)
        n += s.isFilled() && !s.SuitOrderNum.trimmed().isEmpty() ? 1 : 0;
    return n;
}

namespace {

CornerSaveResult refused(const QString& message, int segment = 0, const QString& field = {})
{
    CornerSaveResult r;
    r.message = message;
    r.segment = segment;
    r.field = field;
    return r;
}


// The shared number boxes: the piece's text, the same box of a straight bill,
// the value the pass reads, and whether the edit window shows an empty
// stored text as "0".
struct SharedNumberBox {
    QString CornerBill::*corner;
    QString StraightBill::*bill;
    double LayoutInput::*value;
    bool zeroWhenEmpty;
};
const SharedNumberBox kSharedNumberBoxes[] = {
    {&CornerBill::ColumnMaxSpace, &StraightBill::ColumnMaxSpace, &LayoutInput::ColumnMaxSpace, false},
    {&CornerBill::GuardrailHeight, &StraightBill::GuardrailHeight, &LayoutInput::GuardrailHeight, false},
    {&CornerBill::TwoSpace, &StraightBill::TwoSpace, &LayoutInput::TwoSpace, false},
    {&CornerBill::ColumnMargin, &StraightBill::ColumnMargin, &LayoutInput::ColumnMargin, true},
    {&CornerBill::CrosspieceMargin, &StraightBill::CrosspieceMargin, &LayoutInput::CrosspieceMargin, true},
    {&CornerBill::StandPipeSpace, &StraightBill::StandPipeSpace, &LayoutInput::StandPipeSpace, true},
    {&CornerBill::FixedValue, &StraightBill::FixedValue, &LayoutInput::FixedValue, false},
    {&CornerBill::standpipeLeft, &StraightBill::standpipeLeft, &LayoutInput::standpipeLeft, true},
    {&CornerBill::StandpipeRight, &StraightBill::StandpipeRight, &LayoutInput::StandpipeRight, true},
    {&CornerBill::StandpipeTop, &StraightBill::StandpipeTop, &LayoutInput::StandpipeTop, true},
    {&CornerBill::StandpipeLow, &StraightBill::StandpipeLow, &LayoutInput::StandpipeLow, true},
};

// The shared boxes as a straight bill holds them, so that the straight
// bill's number check reads them (segment boxes belong to the pass).
StraightBill sharedBoxes(const CornerBill& c)
{
    StraightBill b;
    for (const SharedNumberBox& box : kSharedNumberBoxes)
        b.*(box.bill) = c.*(box.corner);
    b.GuardrailPin = c.GuardrailPin;
    return b;
}

double boxNumber(const QString& text)
{
    return parseNumber(text).value_or(0);
}

// 序号 and 长度 of segment 1, 公用立柱数量, then every filled segment has its
// order number (a length without one would be dropped silently).
std::optional<CornerSaveResult> firstLineProblem(const CornerBill& c)
{
    const CornerSegmentInput& first = c.segments[0];
    if (first.SuitOrderNum.trimmed().isEmpty())
        return refused(kSuitOrderEmptyText, 1, "SuitOrderNum");
    if (first.inputLen.trimmed().isEmpty())
        return refused(kLengthEmptyText, 1, "inputLen");
    if (c.sharedColumnCount.trimmed().isEmpty())
        return refused(kSharedColumnsEmptyText, 0, "sharedColumnCount");
    const std::optional<qint64> shared = parseWholeNumber(c.sharedColumnCount);
    if (!shared || *shared < 0)
        return refused(kSharedColumnsNotWholeText, 0, "sharedColumnCount");
    if (*shared > kMaxTypedCount)
        return refused(kSharedColumnsTooManyText.arg(kMaxTypedCount), 0, "sharedColumnCount");
    QString field;
    for (int k = 1; k <= kCornerSegmentCount; ++k) {
        const CornerSegmentInput& s = c.segments[size_t(k - 1)];
        if (s.isFilled() && s.SuitOrderNum.trimmed().isEmpty())
            return refused(kSuitOrderEmptyText, k, "SuitOrderNum");
        // Before the order number is looked up: a text no column can keep
        // would otherwise fail that lookup as if the database were gone.
        if (const QString problem = rowTextProblem(QStringLiteral("DetailBill"),
                                                   {{"SuitOrderNum", s.SuitOrderNum}, {"inputLen", s.inputLen}}, &field);
            !problem.isEmpty())
            return refused(problem, k, field);
    }
    if (const QString problem = billNumberProblem(sharedBoxes(c), &field); !problem.isEmpty())
        return refused(problem, 0, field);
    return std::nullopt;
}

// The column margin a segment row stores: its own box, else the common one
// (the edit window shows an empty stored margin as "0").
QString storedMargin(const QString& own, const QString& common, BillMode mode)
{
    const QString t = own.trimmed();
    if (t.isEmpty() || (mode == BillMode::Edit && t == QLatin1String("0")))
        return common.trimmed();
    return t;
}

// The bill row of segment k as the straight bill procedures take it.
StraightBill segmentBill(const CornerBill& c, BillMode mode, const CornerSegmentResult& s, const QString& caption)
{
    const CornerSegmentInput& seg = c.segments[size_t(s.segment - 1)];
    StraightBill b = sharedBoxes(c);
    b.DetailBillID = c.DetailBillIDs[size_t(s.segment - 1)];
    b.projectID = c.projectID;
    b.UserID = c.UserID;
    b.SuitOrderNum = seg.SuitOrderNum.trimmed();
    b.Guardraillen = numberText(s.layoutLength);
    b.GuardrailColor = c.GuardrailColor.trimmed();
    b.remark = c.remark;
    b.subfield = QString::number(s.layout.bayCount);
    b.LeftValue = seg.LeftValue;
    b.Rightvalue = seg.Rightvalue;
    b.TopValue = seg.TopValue;
    b.lowerValue = seg.lowerValue;
    b.handrailID = c.handrailID;
    b.handrailname = c.handrailname;
    b.HandrailWidth = c.HandrailWidth;
    b.HandrailHas = true;
    b.ColumnID = c.ColumnID;
    b.ColumnName = c.ColumnName;
    b.ColumnWidth = c.ColumnWidth;
    b.ColumnIsTwo = false;
    b.TwoSpace = mode == BillMode::Edit ? c.TwoSpace : QString();
    b.ColumnMargin = storedMargin(seg.columnMargin, c.ColumnMargin, mode);
    b.CrosspieceID = c.CrosspieceID;
    b.CrosspieceName = c.CrosspieceName;
    b.CrosspieceWidth = c.CrosspieceWidth;
    b.CrosspieceTopHas = c.CrosspieceTopHas;
    b.CrosspieceLowHas = c.CrosspieceLowHas;
    b.CrosspieceMargin = seg.crosspieceMargin;
    b.glass = c.glass;
    b.fixedSpacing = c.fixedSpacing;
    b.standpipeID = c.standpipeID;
    b.standpipeName = c.standpipeName;
    b.standpipeWidth = c.standpipeWidth;
    b.CrosspieceHoleNum = QString::number(s.layout.CrosspieceHoleNum);
    b.CrosspieceHolePosition = numberText(s.layout.CrosspieceHolePosition);
    b.glassID = c.glassID;
    b.glassName = c.glassName.trimmed();
    b.glassThick = c.glassThick;
    b.feedSubFieldstr = caption.trimmed();
    for (size_t r = 0; r < b.results.size(); ++r)
        b.results[r] = {s.summary[r].size, s.summary[r].count};
    return b;
}

struct SegmentRow {
    int segment = 0;
    QVariantMap args;
};

// The procedure parameters of every computed segment: the straight bill's,
// plus the corner columns. publicColumns counts the shared columns of all
// sets on the first row only; an edit leaves it alone on the others.
QList<SegmentRow> segmentRows(const CornerBill& c, BillMode mode, const CornerPassResult& pass,
                              const QString& caption, const QString& conerSetNum)
{
    // Both are counts of at most kMaxTypedCount; 64 bits whatever they hold.
    const qint64 publicColumns = parseWholeNumber(c.sharedColumnCount).value_or(0)
        * parseWholeNumber(c.GuardrailPin).value_or(0);
    QList<SegmentRow> rows;
    for (const CornerSegmentResult& s : pass.segments) {
        const StraightBill b = segmentBill(c, mode, s, caption);
        QVariantMap a = mode == BillMode::Add ? insertDetailBillArgs(b) : updateDetailBillArgs(b);
        const CornerSegmentInput& seg = c.segments[size_t(s.segment - 1)];
        a["@conerSetNum"] = conerSetNum;
        a["@inputLen"] = seg.inputLen.trimmed();
        a["@cornerMode"] = seg.cornerMode;
        if (s.segment == 1)
            a["@publicColumns"] = QString::number(publicColumns);
        else if (mode == BillMode::Edit)
            a.remove("@publicColumns");
        rows.append({s.segment, a});
    }
    return rows;
}

// Every filled segment was computed by the pass.
std::optional<CornerSaveResult> uncomputedSegment(const CornerBill& c, const CornerPassResult& pass)
{
    for (int k = 1; k <= kCornerSegmentCount; ++k) {
        if (!c.segments[size_t(k - 1)].isFilled())
            continue;
        const bool computed = std::any_of(pass.segments.begin(), pass.segments.end(),
                                          [k](const CornerSegmentResult& s) { return s.segment == k; });
        if (!computed)
            return refused(kUnreasonableDataText, k, "inputLen");
    }
    return std::nullopt;
}

// The piece's picture a save has put on the store, and how to take it back
// when the rows do not commit: a new piece's picture is removed, an edited
// piece's old one is written back (a missing one removed again).
class UploadedDiagram {
public:
    UploadedDiagram(FileStore& store, BillMode mode) : m_store(store), m_mode(mode) {}

    bool send(const QByteArray& picture, const QString& name)
    {
        // Kept before the upload: a failed transfer may leave half a file.
        m_name = name;
        m_before = m_mode == BillMode::Edit ? m_store.downloadftpfile(name) : std::nullopt;
        return m_store.sendData(picture, name, FileStore::Folder::BillBmp);
    }

    void takeBack()
    {
        if (m_name.isEmpty() || !m_store.InitFtpClient())
            return;
        if (m_before)
            restore(*m_before);
        else
            m_store.DeleteFtpFile(m_name, FileStore::Folder::BillBmp);
        m_name.clear();
    }

private:
    void restore(const QByteArray& bytes) { m_store.sendData(bytes, m_name, FileStore::Folder::BillBmp); }

    FileStore& m_store;
    BillMode m_mode;
    QString m_name;
    std::optional<QByteArray> m_before;
};

CornerSaveResult procFailure(const ProcResult& proc, int segment)
{
    if (proc.error == kUniqueViolationError)
        return refused(kDuplicateSuitOrderText, segment, "SuitOrderNum");
    return refused(kProcFailedText, segment);
}

// The rows, their result rows and the diagrams, committed together.
QList<int> pieceRowIDs(const CornerBill& c)
{
    QList<int> ids;
    for (int id : c.DetailBillIDs)
        if (id != 0)
            ids << id;
    return ids;
}

CornerSaveResult storePiece(TDM& dm, BillMode mode, const CornerBill& c, const CornerPassResult& pass,
                            const QString& caption, FileStore& store, const QByteArray& picture,
                            const SavePrecondition& stillAsLoaded, CornerVersionKeeper* keeper)
{
    Transaction tx(dm); // the procedures' own transactions nest in this one
    if (const QString refusal = stillAsLoaded ? stillAsLoaded() : QString(); !refusal.isEmpty())
        return refused(refusal);
    // An edit keeps the piece as it was: read before anything is written.
    std::optional<CornerVersionKeeper> ownKeeper;
    if (mode == BillMode::Edit && !keeper)
        keeper = &ownKeeper.emplace(dm, pieceRowIDs(c));
    if (mode == BillMode::Add && !lockProjectForBills(dm, c.projectID))
        return refused(kProjectGoneText);
    const QString conerSetNum = mode == BillMode::Add ? nextConerSetNum(dm, c.projectID) : c.conerSetNum.trimmed();
    const QList<SegmentRow> rows = segmentRows(c, mode, pass, caption, conerSetNum);
    for (const SegmentRow& row : rows) {
        QString column;
        if (const QString problem = rowTextProblem(QStringLiteral("DetailBill"), row.args, &column);
            !problem.isEmpty())
            return refused(problem, row.segment, column);
    }

    CornerSaveResult r;
    r.conerSetNum = conerSetNum;
    const QList<CodeFinding> findings = checkCornerPiece(pass, projectCodeSettings(dm, c.projectID));
    for (const SegmentRow& row : rows) {
        if (mode == BillMode::Edit && c.DetailBillIDs[size_t(row.segment - 1)] == 0)
            return refused(kProcFailedText, row.segment, "SuitOrderNum"); // an edit never adds a row
        AuditedRow audit(dm, QStringLiteral("DetailBill"), QStringLiteral("DetailBillID"),
                         mode == BillMode::Edit ? QVariant(c.DetailBillIDs[size_t(row.segment - 1)]) : QVariant());
        const ProcResult proc = dm.callProc(mode == BillMode::Add ? "insertDetailBill" : "updateDetailBill", row.args);
        if (!proc.ok())
            return procFailure(proc, row.segment);
        const int id = mode == BillMode::Add ? proc.out.value("@returnBillID").toInt()
                                             : c.DetailBillIDs[size_t(row.segment - 1)];
        if (mode == BillMode::Edit)
            updateCornerSegmentInput(dm, id, row.args.value("@inputLen").toString(),
                                     row.args.value("@cornerMode").toString());
        replaceBillFindings(dm, id, segmentFindings(findings, row.segment));
        audit.record(id);
        r.DetailBillIDs.append(id);
    }

    // One picture for the piece: every row of it shows the same one. The
    // version's copy of the picture as it was is made before it is replaced.
    const QString pictureName = StoreNames::cornerDiagramName(c.projectID, conerSetNum);
    QString copyError;
    if (keeper && keeper->keepRows(kVersionEdited) && !keeper->copyPicture(store, pictureName, &copyError))
        return refused(StoreMessages::kUploadFailed + QStringLiteral(" ") + kCornerNotStoredText,
                       rows.front().segment);
    UploadedDiagram upload(store, mode);
    if (!upload.send(picture, pictureName)) {
        upload.takeBack();
        if (keeper)
            keeper->discardPicture(store);
        return refused(StoreMessages::kUploadFailed + QStringLiteral(" ") + kCornerNotStoredText,
                       rows.front().segment);
    }
    try {
        tx.commit();
    } catch (const DbError&) {
        upload.takeBack();
        if (keeper)
            keeper->discardPicture(store);
        return refused(kDbErrorText);
    }
    // An edited piece of before kept a copy of its picture per row; the
    // piece's own picture replaces them.
    if (mode == BillMode::Edit) {
        QStringList old;
        for (int id : r.DetailBillIDs)
            old << StoreNames::legacyBillDiagramName(id);
        deleteDiagrams(store, old);
    }
    r.succeeded = true;
    r.messageIsError = false;
    r.message = kProcOkText;
    return r;
}

// The save from a pass already run on the boxes.
CornerSaveResult storeComputedPiece(TDM& dm, BillMode mode, CornerBatch& batch, const CornerBill& c,
                                    const CornerPassResult& pass, const StoreFactory& makeStore,
                                    const SavePrecondition& stillAsLoaded, CornerVersionKeeper* keeper)
{
    if (pass.error)
        return refused(pass.error->text(), pass.error->segment);
    if (auto problem = uncomputedSegment(c, pass))
        return *problem;

    std::unique_ptr<FileStore> store = makeStore ? makeStore() : nullptr;
    if (!store || !store->InitFtpClient())
        return refused(StoreMessages::kUploadConnectFailed);
    // The piece's picture, stored from memory under the piece's name.
    const QByteArray picture = diagramPng(batch.diagram().picture(), batch.getimgwidth(), kCornerBitmapHeight);
    if (picture.isEmpty())
        return refused(StoreMessages::kUploadStepFailed + QStringLiteral(" ") + kCornerNotStoredText);

    try {
        return storePiece(dm, mode, c, pass, batch.caption(), *store, picture, stillAsLoaded, keeper);
    } catch (const DbError& e) {
        return refused(e.userText());
    }
}

} // namespace

std::optional<CornerPieceInput> cornerPieceInput(const CornerBill& c, BillMode mode, QString* error, QString* field)
{
    // 榀数 is the save's business: the pass never reads it.
    StraightBill boxes = sharedBoxes(c);
    boxes.GuardrailPin = QStringLiteral("1");
    QString problemField;
    const QString problem = billNumberProblem(boxes, &problemField);
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        if (field)
            *field = problemField;
        return std::nullopt;
    }
    CornerPieceInput in;
    LayoutInput& s = in.shared;
    s.mode = mode == BillMode::Edit ? LayoutInput::Mode::Edit : LayoutInput::Mode::Add;
    for (const SharedNumberBox& box : kSharedNumberBoxes)
        s.*(box.value) = boxNumber(c.*(box.corner));
    s.HandrailWidth = c.HandrailWidth;
    s.ColumnWidth = c.ColumnWidth;
    s.CrosspieceWidth = c.CrosspieceWidth;
    s.standpipeWidth = c.standpipeWidth;
    s.HandrailHas = true;
    s.ColumnIsTwo = false;
    s.CrosspieceTopHas = c.CrosspieceTopHas;
    s.CrosspieceLowHas = c.CrosspieceLowHas;
    s.Standpipetype = c.glass ? 1 : 0;
    s.spaceCalmethod = c.fixedSpacing ? 1 : 0;
    s.handrailname = c.handrailname;
    s.ColumnName = c.ColumnName;
    s.CrosspieceName = c.CrosspieceName;
    s.standpipeName = c.standpipeName;
    s.glassName = c.glassName.trimmed();
    in.segments = c.segments;
    return in;
}

CornerSaveResult batchSave(TDM& dm, BillMode mode, CornerBatch& batch, const CornerBill& c,
                           const StoreFactory& makeStore, const SavePrecondition& stillAsLoaded,
                           CornerVersionKeeper* keeper)
{
    if (auto problem = firstLineProblem(c))
        return *problem;
    QString error, field;
    const std::optional<CornerPieceInput> input = cornerPieceInput(c, mode, &error, &field);
    if (!input)
        return refused(error, 0, field);

    try {
        const int editedBillID = mode == BillMode::Edit ? c.DetailBillIDs[0] : 0;
        if (const QString problem = billColourProblem(dm, c.GuardrailColor, editedBillID); !problem.isEmpty())
            return refused(problem, 0, "GuardrailColor");
        if (mode == BillMode::Add && suitOrderExists(dm, c.projectID, c.segments[0].SuitOrderNum.trimmed()))
            return refused(kDuplicateSuitOrderText, 1, "SuitOrderNum");
    } catch (const DbError& e) {
        return refused(e.userText());
    }

    // The boxes may have changed since the last pass: what is stored is
    // computed from them now. The window shows this same pass.
    CornerPassResult pass = batch.BatchCornerFeed(*input);
    CornerSaveResult r = storeComputedPiece(dm, mode, batch, c, pass, makeStore, stillAsLoaded, keeper);
    r.pass = std::move(pass);
    return r;
}

namespace {

QString zeroWhenEmpty(const QString& text)
{
    return text.trimmed().isEmpty() ? QStringLiteral("0") : text.trimmed();
}

// The shared values of a piece from its first row.
void takeSharedValues(CornerBill& c, const StraightBill& first, const CornerPieceRow& firstRow)
{
    c.projectID = first.projectID;
    c.UserID = first.UserID;
    // The common margins are segment 1's: the same row.
    for (const SharedNumberBox& box : kSharedNumberBoxes)
        c.*(box.corner) = box.zeroWhenEmpty ? zeroWhenEmpty(first.*(box.bill)) : first.*(box.bill);
    c.GuardrailPin = first.GuardrailPin;
    const int pin = first.GuardrailPin.trimmed().toInt();
    const int publicColumns = firstRow.publicColumns.trimmed().toInt();
    c.sharedColumnCount = QString::number(pin > 0 ? publicColumns / pin : publicColumns);
    c.GuardrailColor = first.GuardrailColor;
    c.remark = first.remark;
    c.CrosspieceTopHas = first.CrosspieceTopHas;
    c.CrosspieceLowHas = first.CrosspieceLowHas;
    c.glass = first.glass;
    c.fixedSpacing = first.fixedSpacing;
    c.handrailID = first.handrailID;
    c.handrailname = first.handrailname;
    c.HandrailWidth = first.HandrailWidth;
    c.ColumnID = first.ColumnID;
    c.ColumnName = first.ColumnName;
    c.ColumnWidth = first.ColumnWidth;
    c.CrosspieceID = first.CrosspieceID;
    c.CrosspieceName = first.CrosspieceName;
    c.CrosspieceWidth = first.CrosspieceWidth;
    c.standpipeID = first.standpipeID;
    c.standpipeName = first.standpipeName;
    c.standpipeWidth = first.standpipeWidth;
    c.glassID = first.glassID;
    c.glassName = first.glassName;
    c.glassThick = first.glassThick;
}

} // namespace

std::optional<CornerBill> loadDetailBill(TDM& dm, int projectID, const QString& conerSetNum)
{
    const QList<CornerPieceRow> rows = cornerPieceRows(dm, projectID, conerSetNum);
    if (rows.isEmpty())
        return std::nullopt;
    const std::optional<StraightBill> first = readStraightBill(dm, rows.first().DetailBillID);
    if (!first)
        return std::nullopt;
    CornerBill c;
    c.conerSetNum = conerSetNum.trimmed();
    takeSharedValues(c, *first, rows.first());
    c.projectID = projectID;
    c.handrailBreadth = parseNumber(getMaterialWidth(dm, c.handrailID)).value_or(0);
    for (int j = 0; j < std::min<int>(int(rows.size()), kCornerSegmentCount); ++j) {
        const CornerPieceRow& row = rows[j];
        CornerSegmentInput& s = c.segments[size_t(j)];
        c.DetailBillIDs[size_t(j)] = row.DetailBillID;
        s.SuitOrderNum = row.SuitOrderNum;
        s.inputLen = row.inputLen;
        s.LeftValue = row.LeftValue;
        s.Rightvalue = row.Rightvalue;
        s.TopValue = row.TopValue;
        s.lowerValue = row.lowerValue;
        s.cornerMode = row.cornerMode;
        const std::optional<double> handrail = parseNumber(getResultSize(dm, row.DetailBillID, c.handrailname));
        s.handrailSize = handrail ? numberText(*handrail) : QString();
        s.columnMargin = zeroWhenEmpty(row.ColumnMargin);
        s.crosspieceMargin = zeroWhenEmpty(row.CrosspieceMargin);
    }
    return c;
}
