// bill add --project ID --user LOGIN: straight bills from JSON Lines on
// standard input, one per line, saved as the add window saves them.
#include "Ctl.h"
#include "BillLine.h"
#include "LayoutJson.h"
#include "SaveBatch.h"

#include "core/DiagramCanvas.h"
#include "data/FeedingParams.h"
#include "data/Lookups.h"
#include "data/MaterialPicks.h"
#include "store/BatchStore.h"
#include "store/FileStore.h"
#include "store/StoreNames.h"
#include "work/StoreFolder.h"
#include "work/BillSave.h"
#include "work/StraightWork.h"

namespace {

// Keys of a bill line beyond the layout's: the bill's own texts and the models.
const QSet<QString> kBillKeys = {"SuitOrderNum", "GuardrailPin", "GuardrailColor", "remark",
                                 "handrail",     "column",       "crosspiece",     "standpipe", "glass"};

// The model of a key taken into the working state; returns the picker text.
QString pickModel(const BatchCatalogue& catalogue, StraightWork& work, const QJsonObject& line, const char* key,
                  int category)
{
    const LineModel m = lineModel(catalogue, line, key, category);
    if (m.id.isEmpty())
        return {};
    if (category == kGlassCategory)
        work.setGlass(m.id, m.thick);
    else
        work.setModel(category, m.id, m.dimension, m.width);
    return m.pickerText;
}

struct BoxKey {
    const char* key;
    QString StraightBill::*text;
};
const BoxKey kBoxKeys[] = {
    {"Guardraillen", &StraightBill::Guardraillen},     {"GuardrailHeight", &StraightBill::GuardrailHeight},
    {"LeftValue", &StraightBill::LeftValue},           {"Rightvalue", &StraightBill::Rightvalue},
    {"TopValue", &StraightBill::TopValue},             {"lowerValue", &StraightBill::lowerValue},
    {"ColumnMaxSpace", &StraightBill::ColumnMaxSpace}, {"TwoSpace", &StraightBill::TwoSpace},
    {"ColumnMargin", &StraightBill::ColumnMargin},     {"CrosspieceMargin", &StraightBill::CrosspieceMargin},
    {"StandPipeSpace", &StraightBill::StandPipeSpace}, {"FixedValue", &StraightBill::FixedValue},
    {"standpipeLeft", &StraightBill::standpipeLeft},   {"StandpipeRight", &StraightBill::StandpipeRight},
    {"StandpipeTop", &StraightBill::StandpipeTop},     {"StandpipeLow", &StraightBill::StandpipeLow},
};

// One line: the bill as the add window would hold it, computed and saved.
QJsonObject addBill(CtlContext& ctx, const BillTarget& target, const QJsonObject& line, const BatchCatalogue& catalogue,
                    const std::shared_ptr<DiagramCanvas>& canvas, FileStore& batchStore, DiagramQueue& diagrams)
{
    refuseModelSizes(line);
    TDM& dm = ctx.dm();
    StraightWork work(canvas);
    work.in = readLayoutInput(line, kBillKeys);
    work.addMode = true;
    const QString handrail = pickModel(catalogue, work, line, "handrail", kHandrailCategory);
    const QString column = pickModel(catalogue, work, line, "column", kColumnCategory);
    const QString crosspiece = pickModel(catalogue, work, line, "crosspiece", kCrosspieceCategory);
    const QString standpipe = pickModel(catalogue, work, line, "standpipe", kStandpipeCategory);
    const QString glass = pickModel(catalogue, work, line, "glass", kGlassCategory);
    work.setPickerTexts({handrail, column, crosspiece, standpipe, glass});
    const QString length = boxText(line, "Guardraillen");
    work.setTexts(length, boxText(line, "GuardrailHeight"), boxText(line, "handrailLength"));

    StraightBill bill;
    for (const BoxKey& k : kBoxKeys)
        bill.*(k.text) = boxText(line, k.key);
    bill.projectID = target.projectID;
    bill.UserID = target.userID;
    bill.SuitOrderNum = boxText(line, "SuitOrderNum");
    const LineTexts texts = lineTexts(catalogue, line);
    bill.GuardrailPin = texts.GuardrailPin;
    bill.GuardrailColor = texts.GuardrailColor;
    bill.remark = texts.remark;
    bill.HandrailHas = work.in.HandrailHas;
    bill.ColumnIsTwo = work.in.ColumnIsTwo;
    bill.CrosspieceTopHas = work.in.CrosspieceTopHas;
    bill.CrosspieceLowHas = work.in.CrosspieceLowHas;
    bill.glass = work.in.isGlass();
    bill.fixedSpacing = work.in.isFixedSpacing();

    // Computed from these boxes with the add-mode rules, then stored, as the
    // add window's 保存 does.
    const BillSaveResult r = saveStraightBillFromBoxes(
        dm, BillMode::Add, work, bill, [&batchStore] { return std::make_unique<BatchStore>(batchStore); }, {},
        &diagrams);
    QJsonObject out;
    if (!r.succeeded)
        out["error"] = r.message;
    if (r.written)
        out["DetailBillID"] = r.billID;
    return out;
}

} // namespace

int cmdBillAdd(CtlContext& ctx, const CtlArgs& opts)
{
    const BillTarget line = billTarget(ctx, opts);
    const FeedingParams params = userFeedingParams(ctx.dm(), line.userID);

    const BatchCatalogue catalogue(ctx.dm());
    const auto canvas = std::make_shared<DiagramCanvas>();
    // One store login for the whole batch instead of one per bill, and one
    // more for the diagrams, which are stored on their own thread.
    const std::unique_ptr<FileStore> batchStore = makeStoreFor(ctx.config());
    const std::unique_ptr<FileStore> uploadStore = makeStoreFor(ctx.config());
    SaveBatch batch(
        ctx.dm(), *uploadStore,
        [](const QJsonObject& stored) {
            return QStringList{StoreNames::billDiagramName(stored.value("DetailBillID").toInt())};
        },
        [](const QString& message) { return errorJson(message); });
    // Every failed line counts, a malformed one too: 0 only when all were stored.
    const int failures = runJsonLineGroups(
        opts.operand(), SaveBatch::kLinesPerTransaction,
        [&](const QJsonObject& o) {
            try {
                return batch.saveLine(
                    [&] {
                    return addBill(ctx, line, withUserParams(o, params), catalogue, canvas, *batchStore,
                                   batch.diagrams());
                });
            } catch (const DbError& e) {
                return errorJson(e.userText());
            }
        },
        [&batch](QList<QJsonObject>& answers) { batch.finishGroup(answers); });
    batch.refreshStatistics({QStringLiteral("DetailBill"), QStringLiteral("subfieldMaterResult")});
    return failures == 0 ? 0 : 1;
}
