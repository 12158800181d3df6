#include "CutLabels.h"

#include "CutPlanReport.h"

#include "core/PageCanvas.h"
#include "data/CuttingData.h"
#include "data/Lookups.h"

#include <QDir>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <qrencode.h>

#include <algorithm>
#include <memory>

std::vector<PieceLabel> pieceLabels(const ProjectCutPlan& plan, const QString& projectName)
{
    std::vector<PieceLabel> out;
    for (size_t g = 0; g < plan.plans.size() && g < plan.groups.size(); ++g) {
        const ProjectCutGroup& group = plan.groups[g];
        const cutting::Plan& p = plan.plans[g];
        const int bars = p.bars + p.remnantBars;
        int bar = 0;
        for (const cutting::Pattern& pattern : p.patterns) {
            for (int b = 0; b < pattern.count; ++b) {
                ++bar;
                const auto* labels = size_t(b) < pattern.barLabels.size() ? &pattern.barLabels[size_t(b)] : nullptr;
                for (size_t c = 0; c < pattern.cuts.size(); ++c) {
                    PieceLabel l;
                    l.project = projectName;
                    l.suit = labels && c < labels->size() ? QString::fromStdString((*labels)[c]) : QString();
                    l.category = group.category;
                    l.model = group.model;
                    l.colour = group.colour;
                    l.length = pattern.cuts[c].length;
                    l.bar = bar;
                    l.bars = bars;
                    l.position = int(c) + 1;
                    out.push_back(std::move(l));
                }
            }
        }
    }
    return out;
}

namespace {

QString barText(const PieceLabel& l)
{
    return QStringLiteral("第%1/%2支 第%3件").arg(l.bar).arg(l.bars).arg(l.position);
}

} // namespace

QString pieceLabelCode(const PieceLabel& l)
{
    return QStringList{QStringLiteral("工程:") + l.project,
                       QStringLiteral("序号:") + l.suit,
                       QStringLiteral("类别:") + l.category,
                       QStringLiteral("型号:") + l.model,
                       QStringLiteral("颜色:") + l.colour,
                       QStringLiteral("长度:") + lengthText(l.length),
                       QStringLiteral("料号:%1/%2-%3").arg(l.bar).arg(l.bars).arg(l.position)}
        .join(QLatin1Char('\n'));
}

namespace {

// Module counts of the QR code's white border on each side: scanners need it.
constexpr int kQuietModules = 2;
constexpr double kLabelMargin = 2;   // mm

struct QrDeleter {
    void operator()(QRcode* q) const { QRcode_free(q); }
};

// The code as black squares in the square `box` (millimetres), white border included.
bool paintQr(PageCanvas& c, const QRectF& box, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    const std::unique_ptr<QRcode, QrDeleter> code(QRcode_encodeString8bit(bytes.constData(), 0, QR_ECLEVEL_M));
    if (!code)
        return false;
    const int n = code->width;
    const double module = box.width() / double(n + 2 * kQuietModules);
    QPainter& p = c.painter();
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            if (!(code->data[y * n + x] & 1))
                continue;
            // Whole device dots, a hair larger: no seams between neighbours.
            const QPointF corner = c.at({box.left() + (x + kQuietModules) * module, box.top() + (y + kQuietModules) * module});
            const double side = c.dots(module);
            p.drawRect(QRectF(corner, QSizeF(side + 0.5, side + 0.5)));
        }
    }
    p.restore();
    return true;
}

// One line, shortened with "…" to the width.
void fittedLine(PageCanvas& c, QPointF at, double widthMm, const QString& text, const QFont& font)
{
    const QFontMetricsF metrics(font, c.painter().device());
    c.text(at, metrics.elidedText(text, Qt::ElideRight, c.dots(widthMm)), font);
}

// One label on the page at (0, 0): the fields on the left, the code on the
// right, sizes in proportion to the label's height (7 pt on 40 mm).
bool paintLabel(PageCanvas& c, const PieceLabel& l, QSizeF size)
{
    const double scale = size.height() / 40.0;
    const double qrSide = std::min(size.height() - 2 * kLabelMargin, size.width() * 0.45);
    const QRectF qr(size.width() - kLabelMargin - qrSide, (size.height() - qrSide) / 2, qrSide, qrSide);
    const double left = kLabelMargin, width = qr.left() - kLabelMargin - left;
    const QFont text = pageFont(7 * scale), bold = pageFont(7 * scale, true), big = pageFont(11 * scale, true);
    const double line = 4.4 * scale;
    double y = kLabelMargin;
    fittedLine(c, {left, y}, width, l.project, bold);
    y += line;
    fittedLine(c, {left, y}, width, QStringLiteral("序号 ") + l.suit, text);
    y += line;
    fittedLine(c, {left, y}, width, l.category + QStringLiteral(" ") + l.model, text);
    y += line;
    fittedLine(c, {left, y}, width, l.colour, text);
    y += line;
    fittedLine(c, {left, y}, width, lengthText(l.length) + QStringLiteral(" mm"), big);
    y += line * 1.6;
    fittedLine(c, {left, y}, width, barText(l), text);
    return paintQr(c, qr, pieceLabelCode(l));
}

} // namespace

bool printPieceLabels(QPagedPaintDevice& device, const std::vector<PieceLabel>& labels, QSizeF sizeMm)
{
    device.setPageLayout(QPageLayout(QPageSize(sizeMm, QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF()));
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    painter.setRenderHint(QPainter::Antialiasing, false);   // crisp modules for the scanner
    painter.setRenderHint(QPainter::TextAntialiasing);
    PageCanvas canvas(painter);
    bool ok = true;
    for (size_t i = 0; i < labels.size() && ok; ++i) {
        if (i > 0)
            device.newPage();
        ok = paintLabel(canvas, labels[i], sizeMm);
    }
    return painter.end() && ok;
}

LabelFileResult writePieceLabelsPdf(const QString& path, const std::vector<PieceLabel>& labels, QSizeF sizeMm)
{
    LabelFileResult r;
    const QString cannotWrite = QStringLiteral("无法写入文件：%1").arg(QDir::toNativeSeparators(path));
    if (labels.empty()) {
        r.message = kNoLabelsText;
        return r;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        r.message = cannotWrite;
        return r;
    }
    {
        QPdfWriter writer(&file);
        writer.setResolution(600);
        writer.setCreator(QStringLiteral("guardrail"));
        writer.setTitle(QStringLiteral("标签"));
        if (!printPieceLabels(writer, labels, sizeMm)) {
            file.cancelWriting();
            r.message = cannotWrite;
            return r;
        }
    }
    if (!file.commit()) {
        r.message = cannotWrite;
        return r;
    }
    r.written = true;
    r.pages = int(labels.size());
    return r;
}

LabelFileResult writeProjectLabels(TDM& dm, int projectID, bool freshPlan, const QString& path)
{
    std::optional<ProjectCutPlan> plan;
    if (freshPlan)
        plan = planProjectCuts(readProjectCutInput(dm, projectID));
    else
        plan = readConfirmedCutPlan(dm, projectID);
    if (!plan) {
        LabelFileResult r;
        r.message = kNoConfirmedPlanText;
        return r;
    }
    const LabelSizeRow size = readLabelSize(dm);
    return writePieceLabelsPdf(path, pieceLabels(*plan, getProjectName(dm, projectID)), {size.width, size.height});
}
