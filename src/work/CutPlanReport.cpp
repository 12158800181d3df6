#include "CutPlanReport.h"

#include "core/Numeric.h"

#include <QStringList>
#include <cmath>

namespace {

// The figures of a group as the window and the sheet show them.
const QStringList kGroupColumns = {QStringLiteral("类别"),   QStringLiteral("型号"),   QStringLiteral("颜色"),
                                  QStringLiteral("件数"),   QStringLiteral("新料支数"), QStringLiteral("余料支数"),
                                  QStringLiteral("下界"),   QStringLiteral("最优/差距"), QStringLiteral("废料率"),
                                  QStringLiteral("可用余料"), QStringLiteral("超长件")};

} // namespace

const QStringList& cutGroupHeader()
{
    return kGroupColumns;
}

QStringList cutGroupCells(const ProjectCutGroup& g, const cutting::Plan& p)
{
    if (!p.error.empty())
        return {g.category, g.model, g.colour, QString::number(pieceCount(g.group)), {}, {}, {}, {}, {}, {},
                QString::fromStdString(p.error)};
    return {g.category,
            g.model,
            g.colour,
            QString::number(pieceCount(g.group)),
            QString::number(p.bars),
            QString::number(p.remnantBars),
            QString::number(p.lowerBound),
            boundText(p),
            QString::number(wastePercent(p), 'f', 1) + '%',
            QString::number(reusableRemnants(p)),
            tooLongText(p)};
}

namespace {

// Columns (0-based) of the texts that are numbers: a number cell when the
// text is one, the text otherwise.
void writeRow(sheets::Sheet& sheet, int row, const QStringList& cells, const QList<int>& numbers = {})
{
    for (int c = 0; c < cells.size(); ++c) {
        if (numbers.contains(c))
            sheet.setNumeric(row, c + 1, cells[c]);
        else
            sheet.setText(row, c + 1, cells[c]);
    }
}

// 件数, 新料支数, 余料支数, 下界 and 可用余料 of a group's row; 废料率 is written
// as a share with a per-cent format.
const QList<int> kGroupNumberColumns = {3, 4, 5, 6, 9};
constexpr int kWasteColumn = 8;

} // namespace

QString lengthText(double length)
{
    // To 1/1000 mm: sums of decimal cuts carry binary noise.
    return numberText(std::round(length * 1000) / 1000);
}

QString patternText(const cutting::Pattern& pattern)
{
    QStringList runs;
    for (size_t i = 0; i < pattern.cuts.size();) {
        size_t j = i;
        while (j < pattern.cuts.size() && pattern.cuts[j].length == pattern.cuts[i].length)
            ++j;
        runs << QStringLiteral("%1 ×%2").arg(lengthText(pattern.cuts[i].length)).arg(j - i);
        i = j;
    }
    const QString stock = lengthText(pattern.stock) + (pattern.remnantStock ? QStringLiteral("(余料)") : QString());
    return QStringLiteral("%1: %2, 余料 %3").arg(stock, runs.join(QStringLiteral(" + ")), lengthText(pattern.remnant));
}

namespace {

void addDistinct(QStringList& out, const std::vector<std::string>& labels)
{
    for (const auto& l : labels)
        if (const QString s = QString::fromStdString(l); !s.isEmpty() && !out.contains(s))
            out << s;
}

} // namespace

QString patternLabels(const cutting::Pattern& pattern)
{
    QStringList out;
    for (const auto& cut : pattern.cuts)
        addDistinct(out, cut.labels);
    return out.join(',');
}

QString cutLabelText(const cutting::Cut& cut)
{
    QStringList out;
    addDistinct(out, cut.labels);
    return out.join(',');
}

QString boundText(const cutting::Plan& plan)
{
    if (plan.optimal)
        return QStringLiteral("最优");
    if (plan.objective == cutting::Objective::Bars || plan.bound <= 0)
        return QStringLiteral("差 %1 支").arg(plan.bars - plan.lowerBound);
    return QStringLiteral("差 %1%").arg(QString::number((plan.value - plan.bound) / plan.bound * 100, 'f', 1));
}

double wastePercent(const cutting::Plan& plan)
{
    if (plan.stockLength <= 0)
        return 0;
    double kept = 0;
    for (const auto& p : plan.patterns)
        if (p.reusable)
            kept += p.remnant * p.count;
    return std::max(0.0, plan.stockLength - plan.pieceLength - kept) / plan.stockLength * 100;
}

int reusableRemnants(const cutting::Plan& plan)
{
    int n = 0;
    for (const auto& p : plan.patterns)
        if (p.reusable)
            n += p.count;
    return n;
}

int pieceCount(const cutting::Group& group)
{
    int n = 0;
    for (const auto& p : group.pieces)
        n += p.count;
    return n;
}

QString tooLongText(const cutting::Plan& plan)
{
    QStringList out;
    for (const auto& p : plan.tooLong)
        out << QStringLiteral("%1 ×%2 (%3)").arg(lengthText(p.length)).arg(p.count).arg(QString::fromStdString(p.label));
    return out.join(QStringLiteral("; "));
}

sheets::Sheet cutPlanSheet(const ProjectCutPlan& plan, const QString& projectName, const cutting::Settings& s)
{
    using namespace sheets;
    Sheet sheet(kCutPlanTitle);
    sheet.setText(1, 1, QStringLiteral("%1：%2").arg(kCutPlanTitle, projectName));
    sheet.setRowFont(1, Qt::black, 14);
    writeRow(sheet, 2,
             {QStringLiteral("锯缝(mm)"), lengthText(s.kerf), QStringLiteral("端头切除(mm)"), lengthText(s.trim),
              QStringLiteral("最短余料(mm)"), lengthText(s.minRemnant)},
             {1, 3, 5});
    int row = 4;
    for (size_t i = 0; i < plan.plans.size(); ++i) {
        const int top = row;
        writeRow(sheet, row++, kGroupColumns);
        writeRow(sheet, row, cutGroupCells(plan.groups[i], plan.plans[i]), kGroupNumberColumns);
        if (plan.plans[i].error.empty())
            sheet.setNumber(row, kWasteColumn + 1, wastePercent(plan.plans[i]) / 100, QStringLiteral("0.0%"));
        ++row;
        writeRow(sheet, row++, {QStringLiteral("方案"), QStringLiteral("支数"), QStringLiteral("序号")});
        for (const auto& p : plan.plans[i].patterns) {
            sheet.setText(row, 1, patternText(p));
            sheet.setNumber(row, 2, p.count);
            sheet.setText(row, 3, patternLabels(p));
            ++row;
        }
        sheet.grid(Range{top, 1, row - 1, int(kGroupColumns.size())});
        ++row;
    }
    if (plan.cancelled)
        sheet.setText(row, 1, kCutPlanIncompleteText);
    return sheet;
}
