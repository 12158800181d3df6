#pragma once
// The save, reload and update of a corner piece as both corner windows and
// `guardrailctl corner add` run them: one bill row per filled segment with
// its five result rows, and the piece's diagram stored once for the piece.
#include "BillSave.h"
#include "core/CornerFeed.h"
#include "core/CornerModel.h"

#include <QList>
#include <QString>
#include <array>
#include <optional>

class CornerVersionKeeper;
class TDM;

// A corner piece as the windows hold it: the texts of the shared boxes, the
// switches, the chosen models and the eight segment rows.
struct CornerBill {
    int projectID = 0;
    QString UserID; // who saves: loadDetailBill gives the stored one, the window sets its user

    // Edit: the piece's number and the keys of its rows by segment (0 for a
    // segment the piece does not have). Add: empty and all 0.
    QString conerSetNum;
    std::array<int, kCornerSegmentCount> DetailBillIDs{};

    // The first line and the shared groups, as typed.
    QString ColumnMaxSpace;    // 每档<=
    QString GuardrailHeight;   // 总高（mm）
    QString GuardrailPin;      // 榀数
    QString GuardrailColor;    // 颜色
    QString remark;            // 备注
    QString sharedColumnCount; // 公用立柱数量
    QString TwoSpace;          // 间距 (edit window only)
    QString ColumnMargin;      // 接插量或者焊接损耗量, the common column margin
    QString CrosspieceMargin;  // 余量, the common crosspiece margin
    bool CrosspieceTopHas = true;
    bool CrosspieceLowHas = true;
    bool glass = false;        // 类型 玻璃
    bool fixedSpacing = false; // 间距固定
    QString StandPipeSpace;    // 竖杆最大间距
    QString FixedValue;        // 固定间距值
    QString standpipeLeft, StandpipeRight, StandpipeTop, StandpipeLow;

    // The models: the stored ID and name, and the sizes the computation
    // reads (the handrail's vertical size hh as HandrailWidth, and its width
    // hw for the size reference).
    QString handrailID, handrailname;
    double HandrailWidth = 0;
    double handrailBreadth = 0;
    QString ColumnID, ColumnName;
    double ColumnWidth = 0;
    QString CrosspieceID, CrosspieceName;
    double CrosspieceWidth = 0;
    QString standpipeID, standpipeName;
    double standpipeWidth = 0;
    QString glassID, glassName, glassThick;

    CornerSegmentInputs segments;

    // Filled segments: 序号 and 长度 both not empty.
    int filledSegmentCount() const;
};

// What the save refused or failed on. `segment` is 1-based (0: the shared
// boxes or the piece as a whole); `field` names the box: a CornerBill member
// for a shared box ("GuardrailPin", "sharedColumnCount", "ColumnMaxSpace",
// ...) or a CornerSegmentInput member of that segment ("SuitOrderNum",
// "inputLen", ...).
struct CornerSaveResult {
    bool succeeded = false;   // every row, result row and diagram stored
    QString conerSetNum;      // of the piece stored
    QList<int> DetailBillIDs; // its rows, in segment order
    QString message;          // what the user is told
    bool messageIsError = true;
    int segment = 0;
    QString field;
    std::optional<CornerPassResult> pass; // the pass the save ran, when it got that far
};

// The pass's input from the boxes: the shared number boxes read (an empty
// box counts as 0, text that is no number is refused naming its box; 榀数 and
// 公用立柱数量 are not read), the models' sizes and names, the switches, the
// window's mode. Nothing when a box is refused; *error and *field then say
// which.
std::optional<CornerPieceInput> cornerPieceInput(const CornerBill& bill, BillMode mode, QString* error = nullptr,
                                                 QString* field = nullptr);

// 保存 of both corner windows and `guardrailctl corner add`. In this order:
// segment 1's 序号 and 长度 not empty, 公用立柱数量 a whole number of 0 or
// more, every filled segment has its 序号, the shared number boxes hold
// numbers and 榀数 a whole number above 0, (add) segment 1's 序号 new in
// the project; then the pass runs again on
// the boxes (so nothing stale or missing is stored: every filled segment must
// compute), the store is reached before anything is written, and in one
// transaction each filled segment's row and result rows are written (add:
// keys by INSERT ... RETURNING and conerSetNum the project's next; edit: the
// loaded rows updated, their result rows replaced) and the piece's one
// picture stored under StoreNames::cornerDiagramName, which all its rows
// show. The transaction commits only after the picture is stored; on any
// failure nothing of the piece is written and the picture is taken back (a
// new piece's removed, an edited piece's old one written again). `batch` is the window's pass: after
// the call it shows the piece as saved, and `pass` holds that pass's result.
// An edit keeps the piece as it was as a version (with a copy of its
// picture), through `keeper` when the caller made one before its own change
// (a segment's deletion), else through its own. `stillAsLoaded` is asked
// inside the transaction before anything is written.
CornerSaveResult batchSave(TDM& dm, BillMode mode, CornerBatch& batch, const CornerBill& bill,
                           const StoreFactory& makeStore, const SavePrecondition& stillAsLoaded = {},
                           CornerVersionKeeper* keeper = nullptr);

// The edit window's loading of a piece: its rows ordered by the text of
// SuitOrderNum, the shared values from the first row (公用立柱数量 =
// publicColumns / 榀数), segment j from row j (the 扶手 box from the row's
// handrail result size, empty margin boxes as "0"). Rows beyond the eighth
// are left out. Nothing when the piece has no rows. Throws DbError.
std::optional<CornerBill> loadDetailBill(TDM& dm, int projectID, const QString& conerSetNum);

// Shown when 公用立柱数量 is empty.
inline const QString kSharedColumnsEmptyText = QStringLiteral("公用立柱数量不能为空，确实没有输入0");
// Shown when 公用立柱数量 is not a whole number of 0 or more.
inline const QString kSharedColumnsNotWholeText = QStringLiteral("公用立柱数量必须是不小于0的整数");
// Shown when it is more than a piece can have (kMaxTypedCount).
inline const QString kSharedColumnsTooManyText = QStringLiteral("公用立柱数量不能超过%1");
// Added to a message that left the piece unsaved.
inline const QString kCornerNotStoredText = QStringLiteral("转角下料单未保存。");
