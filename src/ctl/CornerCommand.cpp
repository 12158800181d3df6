// corner: the corner pass for scripts. JSON Lines in on stdin, one JSON
// object out per input line, in the same order:
// {"segments": [...], "error": null | {"segment": k, "message": "..."}}.
// corner add: the same lines with the bill's texts and models, saved as the
// corner add window saves them.
#include "BillLine.h"
#include "Ctl.h"
#include "LayoutJson.h"
#include "SaveBatch.h"

#include "core/CornerFeed.h"
#include "data/FeedingParams.h"
#include "data/MaterialPicks.h"
#include "store/BatchStore.h"
#include "store/FileStore.h"
#include "store/StoreNames.h"
#include "work/StoreFolder.h"
#include "work/CornerSave.h"

#include <QFileInfo>
#include <algorithm>

namespace {

// The text boxes of a segment row.
const std::pair<const char*, QString CornerSegmentInput::*> kSegmentKeys[] = {
    {"SuitOrderNum", &CornerSegmentInput::SuitOrderNum},
    {"inputLen", &CornerSegmentInput::inputLen},
    {"LeftValue", &CornerSegmentInput::LeftValue},
    {"Rightvalue", &CornerSegmentInput::Rightvalue},
    {"TopValue", &CornerSegmentInput::TopValue},
    {"lowerValue", &CornerSegmentInput::lowerValue},
    {"cornerMode", &CornerSegmentInput::cornerMode},
    {"handrailSize", &CornerSegmentInput::handrailSize},
    {"columnMargin", &CornerSegmentInput::columnMargin},
    {"crosspieceMargin", &CornerSegmentInput::crosspieceMargin},
};

// An input error of segment element k (1-based).
struct SegmentInputError {
    int segment;
    QString message;
};

QJsonObject cornerOutput(const QJsonArray& segments, const QJsonValue& error)
{
    return {{"segments", segments}, {"error", error}};
}

QJsonObject cornerError(int segment, const QString& message)
{
    return cornerOutput({}, QJsonObject{{"segment", segment}, {"message", message}});
}

CornerSegmentInput readSegment(const QJsonValue& v)
{
    if (!v.isObject())
        throw JsonInputError{QStringLiteral("each segment must be a JSON object")};
    const QJsonObject o = v.toObject();
    CornerSegmentInput s;
    for (auto it = o.begin(); it != o.end(); ++it) {
        const auto* key = std::find_if(std::begin(kSegmentKeys), std::end(kSegmentKeys),
                                       [&](const auto& k) { return it.key() == QLatin1String(k.first); });
        if (key == std::end(kSegmentKeys))
            throw JsonInputError{QStringLiteral("unknown segment key: %1").arg(it.key())};
        s.*(key->second) = it.value().isNull() ? QString() : jsonText(it.key(), it.value());
    }
    return s;
}

// The shared keys are those of a straight piece; "segments" holds the rows.
// Errors of the shared keys propagate as JsonInputError (segment 0). Keys in
// ownKeys are the caller's.
CornerPieceInput readPiece(const QJsonObject& o, QSet<QString> ownKeys = {})
{
    CornerPieceInput in;
    ownKeys.insert(QStringLiteral("segments"));
    in.shared = readLayoutInput(o, ownKeys);
    const QJsonValue segments = o.value("segments");
    if (!segments.isArray())
        throw JsonInputError{QStringLiteral("segments must be an array")};
    const QJsonArray rows = segments.toArray();
    if (rows.isEmpty())
        throw JsonInputError{QStringLiteral("segments must hold at least one segment")};
    if (rows.size() > kCornerSegmentCount)
        throw JsonInputError{QStringLiteral("a corner piece has at most %1 segments").arg(kCornerSegmentCount)};
    for (qsizetype i = 0; i < rows.size(); ++i) {
        try {
            in.segments[size_t(i)] = readSegment(rows.at(i));
        } catch (const JsonInputError& e) {
            throw SegmentInputError{int(i) + 1, e.message};
        }
    }
    return in;
}

QJsonObject segmentJson(const CornerSegmentResult& s)
{
    QJsonObject o = layoutJson(s.layout);
    o.insert("segment", s.segment);
    o.insert("layoutLength", s.layoutLength);
    o.insert("startX", s.startX);
    QJsonArray summary;
    for (int r = 0; r < 5; ++r) { // row 5 of a segment is never filled
        const corner::TMainMaterSummary& row = s.summary[size_t(r)];
        summary.append(QJsonArray{row.suitNum, row.title, row.model, row.size, row.count});
    }
    o.insert("summary", summary);
    o.insert("caption", s.caption);
    return o;
}

QJsonObject cornerPiece(const QJsonObject& o, CornerBatch& batch)
{
    CornerPieceInput in;
    try {
        in = readPiece(o);
    } catch (const SegmentInputError& e) {
        return cornerError(e.segment, e.message);
    }
    // The window computes nothing without the first length either; an answer
    // without segments and without an error would read as success.
    if (!in.segments[0].isFilled())
        return cornerError(1, kLengthEmptyText);
    batch.reset(); // each line on its own, whatever came before
    const CornerPassResult r = batch.BatchCornerFeed(in);
    QJsonArray segments;
    for (const CornerSegmentResult& s : r.segments)
        segments.append(segmentJson(s));
    QJsonObject out = r.error ? cornerError(r.error->segment, r.error->message) : cornerOutput({}, QJsonValue());

    const QString diagram = o.value("diagram").toString();
    if (!diagram.isEmpty()) {
        const LayoutStatus saved =
            batch.diagram().SaveBmp(QFileInfo(diagram).absolutePath(), diagram, batch.getimgwidth());
        if (!saved && !r.error)
            out = cornerError(0, saved.error);
    }
    out.insert("segments", segments);
    return out;
}


// Keys of a corner add line beyond those of corner: the bill's texts and the models.
const QSet<QString> kCornerBillKeys = {"GuardrailPin", "GuardrailColor", "remark",   "sharedColumnCount", "handrail",
                                       "column",       "crosspiece",     "standpipe", "glass"};

struct ModelSlot {
    const char* key;
    int category;
    QString CornerBill::*id;
    QString CornerBill::*name;
    double CornerBill::*dimension;
};
const ModelSlot kModelSlots[] = {
    {"handrail", kHandrailCategory, &CornerBill::handrailID, &CornerBill::handrailname, &CornerBill::HandrailWidth},
    {"column", kColumnCategory, &CornerBill::ColumnID, &CornerBill::ColumnName, &CornerBill::ColumnWidth},
    {"crosspiece", kCrosspieceCategory, &CornerBill::CrosspieceID, &CornerBill::CrosspieceName,
     &CornerBill::CrosspieceWidth},
    {"standpipe", kStandpipeCategory, &CornerBill::standpipeID, &CornerBill::standpipeName,
     &CornerBill::standpipeWidth},
};

// The shared boxes of the first line and the groups, as typed.
const std::pair<const char*, QString CornerBill::*> kSharedBoxes[] = {
    {"ColumnMaxSpace", &CornerBill::ColumnMaxSpace},
    {"GuardrailHeight", &CornerBill::GuardrailHeight},
    {"sharedColumnCount", &CornerBill::sharedColumnCount},
    {"TwoSpace", &CornerBill::TwoSpace},
    {"ColumnMargin", &CornerBill::ColumnMargin},
    {"CrosspieceMargin", &CornerBill::CrosspieceMargin},
    {"StandPipeSpace", &CornerBill::StandPipeSpace},
    {"FixedValue", &CornerBill::FixedValue},
    {"standpipeLeft", &CornerBill::standpipeLeft},
    {"StandpipeRight", &CornerBill::StandpipeRight},
    {"StandpipeTop", &CornerBill::StandpipeTop},
    {"StandpipeLow", &CornerBill::StandpipeLow},
};

// The piece as the add window would hold it after the user typed the line.
CornerBill cornerBill(const BatchCatalogue& catalogue, const BillTarget& target, const QJsonObject& line)
{
    refuseModelSizes(line);
    const CornerPieceInput piece = readPiece(line, kCornerBillKeys);
    CornerBill c;
    c.projectID = target.projectID;
    c.UserID = target.userID;
    for (const auto& [key, box] : kSharedBoxes)
        c.*box = boxText(line, key);
    const LineTexts texts = lineTexts(catalogue, line);
    c.GuardrailPin = texts.GuardrailPin;
    c.GuardrailColor = texts.GuardrailColor;
    c.remark = texts.remark;
    c.CrosspieceTopHas = piece.shared.CrosspieceTopHas;
    c.CrosspieceLowHas = piece.shared.CrosspieceLowHas;
    c.glass = piece.shared.isGlass();
    c.fixedSpacing = piece.shared.isFixedSpacing();
    for (const ModelSlot& slot : kModelSlots) {
        const LineModel m = lineModel(catalogue, line, slot.key, slot.category);
        c.*(slot.id) = m.id;
        c.*(slot.name) = splitPickerText(m.pickerText).name;
        c.*(slot.dimension) = m.dimension;
        if (slot.category == kHandrailCategory)
            c.handrailBreadth = m.width;
    }
    const LineModel glass = lineModel(catalogue, line, "glass", kGlassCategory);
    c.glassID = glass.id;
    c.glassName = glass.pickerText;
    c.glassThick = glass.thick;
    c.segments = piece.segments;
    return c;
}

QJsonObject saveError(const QString& message, int segment)
{
    return {{"error", message}, {"segment", segment}};
}

QJsonObject addCornerPiece(TDM& dm, const BatchCatalogue& catalogue, const BillTarget& target,
                           const QJsonObject& line, CornerBatch& batch, FileStore& batchStore)
{
    CornerBill c;
    try {
        c = cornerBill(catalogue, target, line);
    } catch (const SegmentInputError& e) {
        return saveError(e.message, e.segment);
    }
    batch.reset(); // each line on its own, whatever came before
    const CornerSaveResult r =
        batchSave(dm, BillMode::Add, batch, c, [&batchStore] { return std::make_unique<BatchStore>(batchStore); });
    if (!r.succeeded)
        return saveError(r.message, r.segment);
    QJsonArray ids;
    for (int id : r.DetailBillIDs)
        ids.append(id);
    return {{"conerSetNum", r.conerSetNum.toInt()}, {"DetailBillIDs", ids}};
}

} // namespace

int cmdCornerAdd(CtlContext& ctx, const CtlArgs& opts)
{
    const BillTarget target = billTarget(ctx, opts);
    TDM& dm = ctx.dm();
    const FeedingParams params = userFeedingParams(dm, target.userID);
    const BatchCatalogue catalogue(dm);
    CornerBatch batch;
    // One store login for the whole batch instead of one per piece.
    const std::unique_ptr<FileStore> batchStore = makeStoreFor(ctx.config());
    const auto lineError = [](const QString& message) { return saveError(message, 0); };
    SaveBatch saves(
        dm, *batchStore,
        [&target](const QJsonObject& stored) {
            return QStringList{StoreNames::cornerDiagramName(
                target.projectID, QString::number(stored.value("conerSetNum").toInt()))};
        },
        lineError);
    const int failures = runJsonLineGroups(
        opts.operand(), SaveBatch::kLinesPerTransaction,
        [&](const QJsonObject& o) {
            try {
                return saves.saveLine([&] {
                    return addCornerPiece(dm, catalogue, target, withUserParams(o, params), batch, *batchStore);
                });
            } catch (const DbError& e) {
                return saveError(e.userText(), 0);
            }
        },
        [&saves](QList<QJsonObject>& answers) { saves.finishGroup(answers); }, lineError);
    saves.refreshStatistics({QStringLiteral("DetailBill"), QStringLiteral("subfieldMaterResult")});
    return failures == 0 ? 0 : 1;
}

int cmdCorner(CtlContext&, const CtlArgs& args)
{
    CornerBatch batch; // one canvas for all lines, as a window keeps one
    return runJsonLines(args.operand(), [&batch](const QJsonObject& o) { return cornerPiece(o, batch); },
                 [](const QString& message) { return cornerError(0, message); }) == 0
               ? 0
               : 1;
}
