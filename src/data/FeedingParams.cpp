/*
 * Builds, reads, checks and packs a user's default feeding parameters, all of which are held as
 * texts. readFeedingParams turns the user's paramsDefault row into a FeedingParams, and
 * userFeedingParams falls back on designDefaults when the user has no row. Before a save,
 * feedingParamsProblem checks the number texts, and updateParamsArgs then trims them into the
 * named arguments of updateParams. The spacing method is stored as a text in the row but handled
 * as a ParamsSpacingItem in the window, and the two small converters pass it between them.
 * billParamCopies pairs bill columns with fields so a new bill can copy them.
 */
#include "FeedingParams.h"

#include "RecordSet.h"

#include <QSqlQuery>

FeedingParams FeedingParams::designDefaults()
{
    // Every one of the eighteen fields gets a text below, and each one that feedingParamsProblem
    // checks is a number, so these defaults pass that check unchanged.
    FeedingParams p;
    p.totalHeight = "1100";
    p.ColumnMaxSpace = "1200";
    p.StandPipeSpace = "110";
    p.fixPipeSpace = "110";
    p.doubleColumnSpace = "110";
    // 平分间距计算: the worked example's method; with it the first 2400 x 1100
    // piece gives 2 bays at 1025 and 8 bars at 96.1.
    p.spaceCalmethod = "1";
    // The chained assignment gives all four guardrail margins "100"; the two lines after it set
    // the margins and the standpipe distances to "0" in the same way.
    p.SpacingDefaultLeft = p.SpacingDefaultRight = p.SpacingDefaultTop = p.SpacingDefaultLow = "100";
    p.ColumnMargin = p.CrosspieceMargin = "0";
    p.standpipeLeft = p.StandpipeRight = p.StandpipeTop = p.StandpipeLow = "0";
    p.bmpPath = kDefaultHeaderPicture;
    p.setpowder = "0.2";
    return p;
}

ParamsSpacingItem paramsSpacingItemOf(const QString& spaceCalmethodText)
{
    // The comparison is exact and untrimmed, so " 0" or "0.0" selects EqualDivision, just as an
    // empty text does.
    return spaceCalmethodText == "0" ? ParamsSpacingItem::FixedSpacing : ParamsSpacingItem::EqualDivision;
}

int paramsSpaceCalMethodValue(ParamsSpacingItem item)
{
    // This inverts paramsSpacingItemOf: the text of the value returned here maps back to the same
    // item.
    return item == ParamsSpacingItem::FixedSpacing ? 0 : 1;
}

std::optional<FeedingParams> readFeedingParams(TDM& dm, const QString& userID)
{
    // The user ID is bound as a parameter rather than placed in the statement text.
    QSqlQuery q = dm.run(QStringLiteral("select * from paramsDefault where userID=?"), {userID});
    std::optional<FeedingParams> result;
    // Each row read overwrites result, so several rows leave the values of the last one, and no
    // rows leave std::nullopt.
    while (q.next()) {
        FeedingParams p;
        p.totalHeight = displayText(q.value("totalHeight"));
        p.ColumnMaxSpace = displayText(q.value("ColumnMaxSpace"));
        p.StandPipeSpace = displayText(q.value("StandPipeSpace"));
        p.fixPipeSpace = displayText(q.value("fixPipeSpace"));
        p.doubleColumnSpace = displayText(q.value("doubleColumnSpace"));
        p.spaceCalmethod = displayText(q.value("spaceCalmethod"));
        p.SpacingDefaultLeft = displayText(q.value("SpacingDefaultLeft"));
        p.SpacingDefaultRight = displayText(q.value("SpacingDefaultRight"));
        p.SpacingDefaultTop = displayText(q.value("SpacingDefaultTop"));
        p.SpacingDefaultLow = displayText(q.value("SpacingDefaultLow"));
        p.ColumnMargin = displayText(q.value("ColumnMargin"));
        p.CrosspieceMargin = displayText(q.value("CrosspieceMargin"));
        p.standpipeLeft = displayText(q.value("standpipeLeft"));
        p.StandpipeRight = displayText(q.value("StandpipeRight"));
        p.StandpipeTop = displayText(q.value("StandpipeTop"));
        p.StandpipeLow = displayText(q.value("StandpipeLow"));
        p.bmpPath = displayText(q.value("bmpPath"));
        p.setpowder = displayText(q.value("setpowder"));
        result = p;
    }
    return result;
}

FeedingParams userFeedingParams(TDM& dm, const QString& userID)
{
    // value_or takes its argument by value, so the defaults are built on every call and thrown
    // away when a row exists.
    return readFeedingParams(dm, userID).value_or(FeedingParams::designDefaults());
}

const QList<BillParamCopy>& billParamCopies()
{
    // The list is built once, on the first call, and then shared; a caller reads a value as
    // p.*copy.field. Some bill columns differ from the field names: GuardrailHeight takes
    // totalHeight, FixedValue takes fixPipeSpace and TwoSpace takes doubleColumnSpace. bmpPath and
    // setpowder are not in the list.
    static const QList<BillParamCopy> copies = {
        {"GuardrailHeight", &FeedingParams::totalHeight},     {"ColumnMaxSpace", &FeedingParams::ColumnMaxSpace},
        {"StandPipeSpace", &FeedingParams::StandPipeSpace},   {"FixedValue", &FeedingParams::fixPipeSpace},
        {"TwoSpace", &FeedingParams::doubleColumnSpace},      {"LeftValue", &FeedingParams::SpacingDefaultLeft},
        {"Rightvalue", &FeedingParams::SpacingDefaultRight},  {"TopValue", &FeedingParams::SpacingDefaultTop},
        {"lowerValue", &FeedingParams::SpacingDefaultLow},    {"ColumnMargin", &FeedingParams::ColumnMargin},
        {"CrosspieceMargin", &FeedingParams::CrosspieceMargin}, {"standpipeLeft", &FeedingParams::standpipeLeft},
        {"StandpipeRight", &FeedingParams::StandpipeRight},   {"StandpipeTop", &FeedingParams::StandpipeTop},
        {"StandpipeLow", &FeedingParams::StandpipeLow},
    };
    return copies;
}

QString feedingParamsProblem(const FeedingParams& p, QString* column)
{
    // A Box refers to a field of p rather than copying it, so boxes is valid only while p is,
    // which is for this call. column is what the caller gets back, and label starts the message.
    struct Box {
        const QString& text;
        const char* column;
        const char* label;
    };
    const Box boxes[] = {
        {p.totalHeight, "totalHeight", "总高"},
        {p.ColumnMaxSpace, "ColumnMaxSpace", "每档最大间距"},
        {p.StandPipeSpace, "StandPipeSpace", "立管最大间距"},
        {p.fixPipeSpace, "fixPipeSpace", "立管固定间距"},
        {p.doubleColumnSpace, "doubleColumnSpace", "双立柱间距"},
        {p.SpacingDefaultLeft, "SpacingDefaultLeft", "护栏左边距"},
        {p.SpacingDefaultRight, "SpacingDefaultRight", "护栏右边距"},
        {p.SpacingDefaultTop, "SpacingDefaultTop", "护栏上边距"},
        {p.SpacingDefaultLow, "SpacingDefaultLow", "护栏下边距"},
        {p.ColumnMargin, "ColumnMargin", "立柱接插量"},
        {p.CrosspieceMargin, "CrosspieceMargin", "横档偏移余量"},
        {p.standpipeLeft, "standpipeLeft", "左间距"},
        {p.StandpipeRight, "StandpipeRight", "右间距"},
        {p.StandpipeTop, "StandpipeTop", "上间距"},
        {p.StandpipeLow, "StandpipeLow", "下间距"},
        {p.setpowder, "setpowder", "每平米塑粉量（kg）"},
    };
    // The array's order decides which problem is reported when several boxes are bad: only the
    // first failing box is named. spaceCalmethod and bmpPath are not checked.
    for (const Box& b : boxes) {
        const QString t = b.text.trimmed();
        bool ok = false;
        t.toDouble(&ok);
        if (ok)
            continue;
        // column may be null when the caller only wants the message.
        if (column)
            *column = QString::fromLatin1(b.column);
        // For example, an empty totalHeight gives "总高不能为空", and "12a" in setpowder gives
        // "每平米塑粉量（kg）不是有效的数字，请检查输入" with *column set to "setpowder".
        return QString::fromUtf8(b.label)
            + (t.isEmpty() ? QStringLiteral("不能为空") : QStringLiteral("不是有效的数字，请检查输入"));
    }
    // An empty message means every box holds a number; *column is then left as the caller had it.
    return {};
}

QVariantMap updateParamsArgs(const QString& userID, const FeedingParams& p, ParamsSpacingItem item)
{
    // @spaceCalMethod comes from item, not from p.spaceCalmethod, so the radio choice wins over
    // the text the row was read with. @error is always passed as 0.
    return {
        {"@userID", userID},
        {"@totalHeight", p.totalHeight.trimmed()},
        {"@columnMaxSpace", p.ColumnMaxSpace.trimmed()},
        {"@standPipeSpace", p.StandPipeSpace.trimmed()},
        {"@fixPipeSpace", p.fixPipeSpace.trimmed()},
        {"@doubleColumnSpace", p.doubleColumnSpace.trimmed()},
        {"@spaceCalMethod", paramsSpaceCalMethodValue(item)},
        {"@spacingDefaultLeft", p.SpacingDefaultLeft.trimmed()},
        {"@spacingDefaultRight", p.SpacingDefaultRight.trimmed()},
        {"@spacingDefaulttop", p.SpacingDefaultTop.trimmed()},
        {"@spacingDefaultlow", p.SpacingDefaultLow.trimmed()},
        {"@ColumnMargin", p.ColumnMargin.trimmed()},
        {"@CrosspieceMargin", p.CrosspieceMargin.trimmed()},
        {"@standpipeLeft", p.standpipeLeft.trimmed()},
        {"@StandpipeRight", p.StandpipeRight.trimmed()},
        {"@StandpipeTop", p.StandpipeTop.trimmed()},
        {"@StandpipeLow", p.StandpipeLow.trimmed()},
        {"@setpowder", p.setpowder.trimmed()},
        {"@bmpPath", p.bmpPath.trimmed()},
        {"@error", 0},
    };
}
