#include "CodeRules.h"

namespace {

using U = BuildingUse;
using D = DropClass;

const QList<BuildingUse> kEveryUse = {U::Residential, U::Children, U::Public, U::Other};
const QList<DropClass> kEveryDrop = {D::Below24, D::Above24, D::Roof};

template <typename E>
struct Named {
    E value;
    const char* key;
    const char* caption;
};

const Named<BuildingUse> kUseNames[] = {
    {U::Residential, "residential", "住宅"},
    {U::Children, "children", "儿童场所"},
    {U::Public, "public", "公共建筑"},
    {U::Other, "other", "其他"},
};
const Named<DropClass> kDropNames[] = {
    {D::Below24, "below24", "< 24 m"},
    {D::Above24, "above24", "≥ 24 m"},
    {D::Roof, "roof", "上人屋面或中庭"},
};

template <typename E, size_t N>
const Named<E>& named(const Named<E> (&table)[N], E value)
{
    for (const auto& n : table)
        if (n.value == value)
            return n;
    return table[0];
}

template <typename E, size_t N>
std::optional<E> fromKey(const Named<E> (&table)[N], const QString& key)
{
    for (const auto& n : table)
        if (key == QLatin1String(n.key))
            return n.value;
    return std::nullopt;
}

} // namespace

QString buildingUseKey(BuildingUse use) { return QString::fromLatin1(named(kUseNames, use).key); }
QString buildingUseCaption(BuildingUse use) { return QString::fromUtf8(named(kUseNames, use).caption); }
std::optional<BuildingUse> buildingUseFromKey(const QString& key) { return fromKey(kUseNames, key); }
QString dropClassKey(DropClass drop) { return QString::fromLatin1(named(kDropNames, drop).key); }
QString dropClassCaption(DropClass drop) { return QString::fromUtf8(named(kDropNames, drop).caption); }
std::optional<DropClass> dropClassFromKey(const QString& key) { return fromKey(kDropNames, key); }

QString codeRuleKey(CodeRuleKind kind)
{
    switch (kind) {
    case CodeRuleKind::Height:
        return QStringLiteral("height");
    case CodeRuleKind::Gap:
        return QStringLiteral("gap");
    case CodeRuleKind::Bottom:
        break;
    }
    return QStringLiteral("bottom");
}

// The one table of thresholds. GB 50352-2019 (民用建筑设计统一标准, in force
// since 2019-10-01, replacing the 2005 edition) clause 6.7.3 and GB
// 50096-2011 (住宅设计规范, in force since 2012-08-01) clauses 5.6.2/5.6.3.
// Heights are measured from the floor, or from the top of a foothold at
// least 220 mm deep and at most 450 mm high, to the top of the handrail.
const CodeRuleSet& nationalCodeRules()
{
    static const CodeRuleSet set{
        QStringLiteral("GB 50352-2019 / GB 50096-2011"),
        QStringLiteral("GB 50352-2019《民用建筑设计统一标准》第6.7.3、6.7.4条；GB 50096-2011《住宅设计规范》第5.6.2、5.6.3条"),
        {
            {CodeRuleKind::Height, kEveryUse, {D::Below24}, 1050, QStringLiteral("临空高度 < 24 m"),
             QStringLiteral("GB 50352-2019 第6.7.3条第2款；GB 50096-2011 第5.6.3条")},
            {CodeRuleKind::Height, kEveryUse, {D::Above24}, 1100, QStringLiteral("临空高度 ≥ 24 m"),
             QStringLiteral("GB 50352-2019 第6.7.3条第2款；GB 50096-2011 第5.6.3条")},
            {CodeRuleKind::Height, kEveryUse, {D::Roof}, 1200, QStringLiteral("上人屋面或中庭"),
             QStringLiteral("GB 50352-2019 第6.7.3条第2款")},
            {CodeRuleKind::Gap, {U::Residential}, kEveryDrop, 110, QStringLiteral("住宅防攀爬"),
             QStringLiteral("GB 50096-2011 第5.6.2条；GB 50352-2019 第6.7.4条")},
            {CodeRuleKind::Gap, {U::Children}, kEveryDrop, 110, QStringLiteral("儿童场所防攀爬"),
             QStringLiteral("GB 50352-2019 第6.7.4条")},
            // "Should leave no opening within 0.1 m above the floor": any
            // opening under the lowest member leaves part of that band open.
            {CodeRuleKind::Bottom, {U::Public, U::Children}, kEveryDrop, 0,
             QStringLiteral("公共场所离地 0.1 m 内不宜留空"), QStringLiteral("GB 50352-2019 第6.7.3条第4款")},
        },
    };
    return set;
}
