#pragma once
// A straight feeding bill as a value: what the bill editor and
// `guardrailctl bill add` hand to the save, the parameters of
// insertDetailBill / updateDetailBill built from it, and the stored bill
// read back.
#include "CodeCheckData.h"
#include "DM.h"

#include <QString>
#include <array>
#include <optional>

// The five material result rows of a bill: 扶手, 立柱, 横杆, 竖杆, 玻璃.
struct BillResultRow {
    QString size;
    QString count;
};

struct StraightBill {
    int DetailBillID = 0;   // edit: the bill being changed
    int projectID = 0;
    QString UserID;

    QString SuitOrderNum;
    QString Guardraillen;
    QString ColumnMaxSpace;
    QString GuardrailHeight;
    QString GuardrailPin;
    QString GuardrailColor;
    QString subfield;
    QString LeftValue, Rightvalue, TopValue, lowerValue;
    QString remark;

    QString handrailID, handrailname;
    double HandrailWidth = 0;   // the handrail model's vertical size hh
    bool HandrailHas = true;

    QString ColumnID, ColumnName;
    double ColumnWidth = 0;
    bool ColumnIsTwo = false;
    QString TwoSpace;
    QString ColumnMargin;

    QString CrosspieceID, CrosspieceName;
    double CrosspieceWidth = 0;
    bool CrosspieceTopHas = true;
    bool CrosspieceLowHas = true;
    QString CrosspieceMargin;

    // Reinforcing rails: only the typed model text, height and presence.
    QString reinforcePiecenameA, reinforcePieceHeightA;
    bool reinforcePieceAHas = false;
    QString reinforcePiecenameB, reinforcePieceHeightB;
    bool reinforcePieceBHas = false;

    bool glass = false;          // Standpipetype 1
    bool fixedSpacing = false;   // 间距固定
    QString standpipeID, standpipeName;
    double standpipeWidth = 0;
    QString CrosspieceHoleNum;        // integer text (fixed spacing)
    QString CrosspieceHolePosition;   // number text (fixed spacing)
    QString glassID, glassName, glassThick;

    QString StandPipeSpace, FixedValue;
    QString standpipeLeft, StandpipeRight, StandpipeTop, StandpipeLow;
    QString feedSubFieldstr;
    QString standpipeTomodelFields, replaceedStandpipes, replaceedStandpipesCount, replaceRemark;

    std::array<BillResultRow, 5> results;

    // The building-code findings of the computation the save stores, recorded
    // with the bill; nothing when the save did not check.
    std::optional<QList<StoredFinding>> codeFindings;
};

// Parameters of insertDetailBill / updateDetailBill. Standpipe fields are
// empty for glass and glass fields for standpipes; the hole count and first
// hole distance travel only with fixed-spaced standpipes.
QVariantMap insertDetailBillArgs(const StraightBill& bill);
QVariantMap updateDetailBillArgs(const StraightBill& bill);

// The stored bill, texts as stored (flags and numbers read back as the bill
// editor shows them). Nothing when there is no such bill. Throws DbError.
std::optional<StraightBill> readStraightBill(TDM& dm, int detailBillID);
// The same from a row already read (column -> value, any case): a kept
// version of the bill. The results are not part of the row.
StraightBill straightBillFromRow(int detailBillID, const QVariantMap& row);
