#pragma once
// The building-code rules a guardrail is checked against, kept as data: one
// table of thresholds with the clause each comes from. A workshop serving a
// region with other rules adds its own set beside the national one.
#include <QList>
#include <QString>
#include <optional>

// What the building is used for, as the project settings keep it.
enum class BuildingUse { Residential, Children, Public, Other };
// How far the guardrail guards against a fall.
enum class DropClass { Below24, Above24, Roof };

// The project's settings: which rules apply, and whether to check at all.
struct CodeSettings {
    BuildingUse use = BuildingUse::Residential;
    DropClass drop = DropClass::Below24;
    bool checksOn = true;

    bool operator==(const CodeSettings&) const = default;
};

// Keys of the command line and the database ("residential", "below24", ...)
// and the captions of the project window ("住宅", "< 24 m", ...).
QString buildingUseKey(BuildingUse use);
QString buildingUseCaption(BuildingUse use);
std::optional<BuildingUse> buildingUseFromKey(const QString& key);
QString dropClassKey(DropClass drop);
QString dropClassCaption(DropClass drop);
std::optional<DropClass> dropClassFromKey(const QString& key);
inline constexpr BuildingUse kBuildingUses[] = {BuildingUse::Residential, BuildingUse::Children, BuildingUse::Public,
                                                BuildingUse::Other};
inline constexpr DropClass kDropClasses[] = {DropClass::Below24, DropClass::Above24, DropClass::Roof};

// Height: the finished height is at least the limit. Gap: a clear gap of the
// infill is at most the limit. Bottom: the opening under the lowest member is
// at most the limit.
enum class CodeRuleKind { Height, Gap, Bottom };
// "height", "gap", "bottom".
QString codeRuleKey(CodeRuleKind kind);

struct CodeRule {
    CodeRuleKind kind;
    QList<BuildingUse> uses;     // the uses it applies to
    QList<DropClass> drops;      // the drop classes it applies to
    double limit = 0;            // millimetres
    QString reason;              // shown in brackets after a finding: "住宅防攀爬"
    QString source;              // the clauses it comes from

    bool appliesTo(const CodeSettings& s) const { return uses.contains(s.use) && drops.contains(s.drop); }
};

struct CodeRuleSet {
    QString name;
    QString sources;             // the standards and editions the set is taken from
    QList<CodeRule> rules;
};

// GB 50352-2019 and GB 50096-2011: heights by drop, 110 mm gaps where
// children are, no opening at the floor of public places.
const CodeRuleSet& nationalCodeRules();
