#include "FeedingBill.h"

#include "RecordSet.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

QVariant flag(bool b)
{
    return b ? 1 : 0;
}

// Items common to insert and update, with the names of the procedures.
QVariantMap commonArgs(const StraightBill& b)
{
    const bool fixedStandpipes = !b.glass && b.fixedSpacing;
    QVariantMap a{
        {"@projectID", b.projectID},
        {"@SuitOrderNum", b.SuitOrderNum.trimmed()},
        {"@Guardraillen", b.Guardraillen.trimmed()},
        {"@ColumnMaxSpace", b.ColumnMaxSpace.trimmed()},
        {"@GuardrailHeight", b.GuardrailHeight.trimmed()},
        {"@GuardrailPin", b.GuardrailPin.trimmed()},
        {"@GuardrailColor", b.GuardrailColor.trimmed()},
        {"@subfield", b.subfield.trimmed()},
        {"@LeftValue", b.LeftValue.trimmed()},
        {"@Rightvalue", b.Rightvalue.trimmed()},
        {"@TopValue", b.TopValue.trimmed()},
        {"@lowerValue", b.lowerValue.trimmed()},
        {"@remark", b.remark.trimmed()},

        {"@handrailID", b.handrailID},
        {"@handrailname", b.handrailname},
        {"@HandrailWidth", b.HandrailWidth},
        {"@HandrailHas", flag(b.HandrailHas)},

        {"@ColumnID", b.ColumnID},
        {"@ColumnName", b.ColumnName},
        {"@ColumnWidth", b.ColumnWidth},
        {"@ColumnIsTwo", flag(b.ColumnIsTwo)},
        {"@TwoSpace", b.TwoSpace.trimmed()},
        {"@ColumnMargin", b.ColumnMargin.trimmed()},
        {"@publicColumns", QStringLiteral("0")},

        {"@CrosspieceID", b.CrosspieceID},
        {"@CrosspieceName", b.CrosspieceName},
        {"@CrosspieceWidth", b.CrosspieceWidth},
        {"@CrosspieceTopHas", flag(b.CrosspieceTopHas)},
        {"@CrosspieceLowHas", flag(b.CrosspieceLowHas)},
        {"@CrosspieceMargin", b.CrosspieceMargin.trimmed()},

        {"@reinforcePieceIDA", QString()},
        {"@reinforcePiecenameA", b.reinforcePiecenameA.trimmed()},
        {"@reinforcePieceWidthA", 0.0},
        {"@reinforcePieceHeightA", b.reinforcePieceHeightA.trimmed()},
        {"@reinforcePieceAHas", flag(b.reinforcePieceAHas)},
        {"@reinforcePieceIDB", QString()},
        {"@reinforcePiecenameB", b.reinforcePiecenameB.trimmed()},
        {"@reinforcePieceWidthB", 0.0},
        {"@reinforcePieceHeightB", b.reinforcePieceHeightB.trimmed()},
        {"@reinforcePieceBHas", flag(b.reinforcePieceBHas)},

        {"@Standpipetype", b.glass ? 1 : 0},
        {"@standpipeID", b.glass ? QString() : b.standpipeID},
        {"@standpipeName", b.glass ? QString() : b.standpipeName},
        {"@standpipeWidth", b.glass ? QVariant(QString()) : QVariant(b.standpipeWidth)},
        {"@CrosspieceHoleNum", fixedStandpipes ? b.CrosspieceHoleNum : QString()},
        {"@CrosspieceHolePosition", fixedStandpipes ? b.CrosspieceHolePosition : QString()},
        {"@glassID", b.glass ? b.glassID : QString()},
        {"@glassName", b.glass ? b.glassName : QString()},
        {"@glassthick", b.glass ? b.glassThick : QString()},
        {"@spaceCalmethod", b.fixedSpacing ? 1 : 0},

        {"@StandPipeSpace", b.StandPipeSpace.trimmed()},
        {"@FixedValue", b.FixedValue.trimmed()},
        {"@standpipeLeft", b.standpipeLeft.trimmed()},
        {"@StandpipeRight", b.StandpipeRight.trimmed()},
        {"@StandpipeTop", b.StandpipeTop.trimmed()},
        {"@StandpipeLow", b.StandpipeLow.trimmed()},
        {"@feedSubFieldstr", b.feedSubFieldstr},
        {"@standpipeTomodelFields", b.standpipeTomodelFields.trimmed()},
        {"@replaceedStandpipes", b.replaceedStandpipes.trimmed()},
        {"@replaceedStandpipesCount", b.replaceedStandpipesCount.trimmed()},
        {"@replaceRemark", b.replaceRemark.trimmed()},

        {"@UserID", b.UserID},
        {"@returnBillID", 0},
        {"@error", 0},
    };
    static const char* const sizeKeys[5] = {"@handrailSize", "@ColumnSize", "@CrosspieceSize", "@standpipeSize",
                                            "@glassSize"};
    static const char* const countKeys[5] = {"@handrailCount", "@ColumnCount", "@CrosspieceCount",
                                             "@standpipeCount", "@glassCount"};
    for (int i = 0; i < 5; ++i) {
        a[QString::fromLatin1(sizeKeys[i])] = b.results[size_t(i)].size;
        a[QString::fromLatin1(countKeys[i])] = b.results[size_t(i)].count;
    }
    return a;
}

// A stored row by lower-case column name: PostgreSQL names its columns in
// lower case, SQLite as they were created.
using LowerRow = QHash<QString, QVariant>;

QString textOf(const LowerRow& row, const QString& field)
{
    return displayText(row.value(field.toLower())).trimmed();
}

bool flagOf(const LowerRow& row, const QString& field)
{
    return textOf(row, field).toInt() == 1;
}

} // namespace

QVariantMap insertDetailBillArgs(const StraightBill& bill)
{
    QVariantMap a = commonArgs(bill);
    a["@conerSetNum"] = QString();
    a["@inputLen"] = QString();
    a["@cornerMode"] = QString();
    return a;
}

QVariantMap updateDetailBillArgs(const StraightBill& bill)
{
    QVariantMap a = commonArgs(bill);
    a["@DetailBillID"] = bill.DetailBillID;
    return a;
}

std::optional<StraightBill> readStraightBill(TDM& dm, int detailBillID)
{
    QSqlQuery q = dm.run(QStringLiteral("select * from DetailBill where DetailBillID=?"), {detailBillID});
    if (!q.next())
        return std::nullopt;
    QVariantMap row;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        row.insert(rec.fieldName(i), q.value(i));
    return straightBillFromRow(detailBillID, row);
}

StraightBill straightBillFromRow(int detailBillID, const QVariantMap& stored)
{
    LowerRow q;
    for (auto it = stored.begin(); it != stored.end(); ++it)
        q.insert(it.key().toLower(), it.value());
    StraightBill b;
    b.DetailBillID = detailBillID;
    b.projectID = textOf(q, "projectID").toInt();
    b.UserID = textOf(q, "UserID");
    b.SuitOrderNum = textOf(q, "SuitOrderNum");
    b.Guardraillen = textOf(q, "Guardraillen");
    b.ColumnMaxSpace = textOf(q, "ColumnMaxSpace");
    b.GuardrailHeight = textOf(q, "GuardrailHeight");
    b.GuardrailPin = textOf(q, "GuardrailPin");
    b.GuardrailColor = textOf(q, "GuardrailColor");
    b.subfield = textOf(q, "subfield");
    b.LeftValue = textOf(q, "LeftValue");
    b.Rightvalue = textOf(q, "Rightvalue");
    b.TopValue = textOf(q, "TopValue");
    b.lowerValue = textOf(q, "lowerValue");
    b.remark = textOf(q, "remark");
    b.handrailID = textOf(q, "handrailID");
    b.handrailname = textOf(q, "handrailname");
    b.HandrailWidth = textOf(q, "HandrailWidth").toDouble();
    b.HandrailHas = flagOf(q, "HandrailHas");
    b.ColumnID = textOf(q, "ColumnID");
    b.ColumnName = textOf(q, "ColumnName");
    b.ColumnWidth = textOf(q, "ColumnWidth").toDouble();
    b.ColumnIsTwo = flagOf(q, "ColumnIsTwo");
    b.TwoSpace = textOf(q, "TwoSpace");
    b.ColumnMargin = textOf(q, "ColumnMargin");
    b.CrosspieceID = textOf(q, "CrosspieceID");
    b.CrosspieceName = textOf(q, "CrosspieceName");
    b.CrosspieceWidth = textOf(q, "CrosspieceWidth").toDouble();
    b.CrosspieceTopHas = flagOf(q, "CrosspieceTopHas");
    b.CrosspieceLowHas = flagOf(q, "CrosspieceLowHas");
    b.CrosspieceMargin = textOf(q, "CrosspieceMargin");
    b.reinforcePiecenameA = textOf(q, "reinforcePiecenameA");
    b.reinforcePieceHeightA = textOf(q, "reinforcePieceHeightA");
    b.reinforcePieceAHas = flagOf(q, "reinforcePieceAHas");
    b.reinforcePiecenameB = textOf(q, "reinforcePiecenameB");
    b.reinforcePieceHeightB = textOf(q, "reinforcePieceHeightB");
    b.reinforcePieceBHas = flagOf(q, "reinforcePieceBHas");
    b.glass = textOf(q, "Standpipetype").toInt() != 0;
    b.fixedSpacing = textOf(q, "spaceCalmethod").toInt() != 0;
    b.standpipeID = textOf(q, "standpipeID");
    b.standpipeName = textOf(q, "standpipeName");
    b.standpipeWidth = textOf(q, "standpipeWidth").toDouble();
    b.CrosspieceHoleNum = textOf(q, "CrosspieceHoleNum");
    b.CrosspieceHolePosition = textOf(q, "CrosspieceHolePosition");
    b.glassID = textOf(q, "galssID");
    b.glassName = textOf(q, "glassName");
    b.glassThick = textOf(q, "glassthick");
    b.StandPipeSpace = textOf(q, "StandPipeSpace");
    b.FixedValue = textOf(q, "FixedValue");
    b.standpipeLeft = textOf(q, "standpipeLeft");
    b.StandpipeRight = textOf(q, "StandpipeRight");
    b.StandpipeTop = textOf(q, "StandpipeTop");
    b.StandpipeLow = textOf(q, "StandpipeLow");
    b.feedSubFieldstr = textOf(q, "feedSubFieldstr");
    b.standpipeTomodelFields = textOf(q, "standpipeTomodelFields");
    b.replaceedStandpipes = textOf(q, "replaceedStandpipes");
    b.replaceedStandpipesCount = textOf(q, "replaceedStandpipesCount");
    b.replaceRemark = textOf(q, "replaceRemark");
    return b;
}
