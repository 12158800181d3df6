#include "TextLimits.h"

#include "Schema.h"

#include <QHash>
#include <QList>
#include <iterator>

namespace {

constexpr int S = kShortTextLimit;
constexpr int N = kNameTextLimit;
constexpr int R = kRemarkTextLimit;

const TextLimit kLimits[] = {
    {"projectuser", "logname", S, "登录名"},
    {"projectuser", "username", N, "用户姓名"},
    {"projectuser", "email", N, "email"},
    {"projectuser", "telphone", S, "电话"},
    {"mainProject", "proJectName", N, "工程名称"},
    {"mainProject", "projectDesc", R, "工程描述"},
    {"mainProject", "remark", R, "备注"},
    {"DetailBill", "SuitOrderNum", S, "序号"},
    {"DetailBill", "Guardraillen", S, "长度（mm）"},
    {"DetailBill", "ColumnMaxSpace", S, "每档<="},
    {"DetailBill", "GuardrailHeight", S, "总高（mm）"},
    {"DetailBill", "GuardrailPin", S, "榀数"},
    {"DetailBill", "GuardrailColor", N, "颜色"},
    {"DetailBill", "LeftValue", S, "左边距"},
    {"DetailBill", "Rightvalue", S, "右边距"},
    {"DetailBill", "TopValue", S, "上边距"},
    {"DetailBill", "lowerValue", S, "下边距"},
    {"DetailBill", "TwoSpace", S, "双立柱间距"},
    {"DetailBill", "ColumnMargin", S, "接插量或者焊接损耗量"},
    {"DetailBill", "CrosspieceMargin", S, "余量"},
    {"DetailBill", "StandPipeSpace", S, "竖杆最大间距"},
    {"DetailBill", "FixedValue", S, "固定间距值"},
    {"DetailBill", "standpipeLeft", S, "接插量/超出间距 左"},
    {"DetailBill", "StandpipeRight", S, "接插量/超出间距 右"},
    {"DetailBill", "StandpipeTop", S, "接插量/超出间距 上"},
    {"DetailBill", "StandpipeLow", S, "接插量/超出间距 下"},
    {"DetailBill", "replaceedStandpipesCount", S, "造型更换的竖杆数量（根）"},
    {"DetailBill", "replaceRemark", R, "备注"},
    {"DetailBill", "inputLen", S, "长度"},
    {"DetailBill", "remark", R, "备注"},
    {"mainmaterialcraftwork", "SuitOrderNum", S, "下单序号"},
    {"mainmaterialcraftwork", "craftworkName", N, "工艺名称"},
    {"mainmaterialcraftwork", "craftworkCount", S, "加工数量"},
    {"mainmaterialcraftwork", "craftworkSize", S, "尺寸"},
    {"mainmaterialcraftwork", "remark", R, "备注"},
    {"mainmaterial", "ModelName", N, "规格名称"},
    {"mainmaterial", "materialType", N, "型号"},
    {"mainmaterial", "Remark", R, "备注"},
    {"PartsTab", "partsName", N, "配件名称"},
    {"PartsTab", "PartsQuality", N, "材质"},
    {"PartsTab", "PartsUsed", N, "用途"},
    {"PartsTab", "Remark", R, "备注"},
    {"mapDocumentCate", "name", N, "文档类别"},
    {"projectMapDocument", "mapDocumentName", N, "文档名称"},
    {"projectMapDocument", "VerNo", S, "版本号"},
    {"projectMapDocument", "description", R, "文档描述"},
    {"projectMapDocument", "Remark", R, "备注"},
    {"colorTab", "ColorValue", N, "颜色值"},
    {"colorTab", "Remark", R, "备注"},
};

// The limits by column name, as the limits spell it and in lower case: a
// save asks for each of a row's sixty-odd columns (spelt as here, so the
// first look-up finds them without folding the case).
struct LimitIndex {
    QHash<QString, QList<const TextLimit*>> exact;
    QHash<QString, QList<const TextLimit*>> lower;
};

const LimitIndex& limitIndex()
{
    static const LimitIndex index = [] {
        LimitIndex i;
        for (const TextLimit& l : kLimits) {
            i.exact[QString::fromLatin1(l.column)].append(&l);
            i.lower[QString::fromLatin1(l.column).toLower()].append(&l);
        }
        return i;
    }();
    return index;
}

const QList<const TextLimit*>* limitsOfColumn(const QString& column)
{
    const LimitIndex& index = limitIndex();
    if (const auto it = index.exact.constFind(column); it != index.exact.cend())
        return &*it;
    const auto it = index.lower.constFind(lowerName(column));
    return it == index.lower.cend() ? nullptr : &*it;
}

} // namespace

const TextLimit* textLimit(const QString& table, const QString& column)
{
    const QList<const TextLimit*>* limits = limitsOfColumn(column);
    if (!limits)
        return nullptr;
    for (const TextLimit* l : *limits) {
        if (table.compare(QLatin1String(l->table), Qt::CaseInsensitive) == 0)
            return l;
    }
    return nullptr;
}

QString unstorableTextReason(const QString& text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c.unicode() == 0)
            return QStringLiteral("不能包含空字符（NUL）");
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate())
            return QStringLiteral("包含无效的字符（不成对的代理项）");
    }
    return {};
}

QString textProblem(const TextLimit& limit, const QString& text)
{
    const QString box = QString::fromUtf8(limit.box);
    if (const QString reason = unstorableTextReason(text); !reason.isEmpty())
        return box + reason;
    // PostgreSQL refuses a NUL outright and the windows cannot show the
    // others; one rule keeps both databases alike.
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return box + QStringLiteral("不能包含控制字符");
    }
    // Code points: a pair of surrogates is one character.
    qsizetype characters = text.size();
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (text.at(i).isHighSurrogate() && text.at(i + 1).isLowSurrogate())
            --characters;
    if (characters > limit.length)
        return box + QStringLiteral("不能超过%1个字符").arg(limit.length);
    return {};
}

QString rowTextProblem(const QString& table, const QVariantMap& values, QString* column)
{
    for (auto it = values.begin(); it != values.end(); ++it) {
        const QString name = it.key().startsWith('@') ? it.key().mid(1) : it.key();
        const TextLimit* limit = textLimit(table, name);
        if (!limit || it.value().isNull())
            continue;
        const QString problem = textProblem(*limit, it.value().toString());
        if (!problem.isEmpty()) {
            if (column)
                *column = QString::fromLatin1(limit->column);
            return problem;
        }
    }
    return {};
}
