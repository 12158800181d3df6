// bill add --project ID --user LOGIN: straight bills from JSON Lines on
// standard input, one per line, saved as the add window saves them.
#include "Ctl.h"
#include "LayoutJson.h"

#include "core/DiagramCanvas.h"
#include "core/Numeric.h"
#include "data/FeedingParams.h"
#include "data/Lookups.h"
#include "data/MaterialPicks.h"
#include "data/Users.h"
#include "store/BatchStore.h"
#include "store/FileStore.h"
#include "work/BillSave.h"
#include "work/StraightWork.h"

namespace {

// Keys of a bill line beyond the layout's: the bill's own texts and the models.
const QSet<QString> kBillKeys = {"SuitOrderNum", "GuardrailPin", "GuardrailColor", "remark",
                                 "handrail",     "column",       "crosspiece",     "standpipe", "glass"};
// Sizes come from the models, never from the line.
const QStringList kModelSizes = {"HandrailWidth", "ColumnWidth", "CrosspieceWidth", "standpipeWidth"};

QString categoryCaption(int category)
{
    switch (category) {
    case kHandrailCategory:
        return QStringLiteral("扶手");
    case kColumnCategory:
        return QStringLiteral("立柱");
    case kCrosspieceCategory:
        return QStringLiteral("横杆");
    case kStandpipeCategory:
        return QStringLiteral("竖杆");
    default:
        return QStringLiteral("玻璃");
    }
}

// The models and colours a batch of bills picks from, read once for the
// batch instead of once per bill and model.
struct BatchCatalogue {
    QList<MaterialModel> models;   // every model, in key order
    QStringList colours;

    explicit BatchCatalogue(TDM& dm) : models(loadAllModels(dm)), colours(loadColorValues(dm)) {}

    // The first common model of the category, as the add window preselects it.
    const MaterialModel* firstCommon(int category) const
    {
        for (const MaterialModel& m : models)
            if (m.category == category && m.common)
                return &m;
        return nullptr;
    }
    // As findMaterialID: the first model of that name and shape type.
    const MaterialModel* find(const QString& name, const QString& shape, int category) const
    {
        for (const MaterialModel& m : models)
            if (m.category == category && m.ModelName == name && m.ShapeType == shape)
                return &m;
        return nullptr;
    }
    // Glass models without a shape type are found through the listed row.
    const MaterialModel* commonByName(const QString& name, int category) const
    {
        const MaterialModel* found = nullptr;
        for (const MaterialModel& m : models)
            if (m.category == category && m.common && m.ModelName == name)
                found = &m;
        return found;
    }
};

// The model of a key ({"model": ..., "shape": ...}, glass {"model": ...})
// looked up as a picker pick looks it up; without the key the first common
// model, as the add window preselects it. Returns the picker text.
QString pickModel(const BatchCatalogue& catalogue, StraightWork& work, const QJsonObject& line, const char* key,
                  int category)
{
    const QJsonValue value = line.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) {
        const MaterialModel* first = catalogue.firstCommon(category);
        if (!first)
            return {};
        work.takeModel(category, *first);
        return first->pickerText(category);
    }
    if (!value.isObject())
        throw JsonInputError{QStringLiteral("%1 must be an object {\"model\": ..., \"shape\": ...}").arg(key)};
    const QJsonObject m = value.toObject();
    const QString name = jsonText("model", m.value("model")).trimmed();
    const bool glass = category == kGlassCategory;
    const QString shape = glass ? name : m.value("shape").toString().trimmed();
    const QString text = glass ? name : name + "-" + shape;
    const MaterialModel* model = catalogue.find(name, shape, category);
    QString id = model ? model->mainmaterialID : QString();
    QString thick = model ? model->Width : QString();
    if (!model && glass) {
        if (const MaterialModel* listed = catalogue.commonByName(name, category)) {
            id = listed->mainmaterialID;
            thick = listed->Thick;
        }
    }
    if (id.isEmpty())
        throw JsonInputError{categoryCaption(category) + QStringLiteral("型号“%1”不存在").arg(text)};
    if (glass) {
        work.setGlass(id, thick);
        return text;
    }
    const double width = parseNumber(model->Width).value_or(0);
    if (category == kHandrailCategory)
        work.setModel(category, id, parseNumber(model->length).value_or(0), width);
    else
        work.setModel(category, id, width);
    return text;
}

// A number key as the add window's box would hold it: its number text, or
// empty when the key is absent.
// A box as typed: null is an empty box, as is a key left out after the
// user's parameters were filled in.
QString boxText(const QJsonObject& line, const char* key)
{
    const QJsonValue v = line.value(QLatin1String(key));
    return v.isUndefined() || v.isNull() ? QString() : jsonText(key, v).trimmed();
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

// The line with the user's default parameters for the keys it leaves out,
// as the add window starts from them.
QJsonObject withUserParams(QJsonObject line, const FeedingParams& p)
{
    for (const BillParamCopy& c : billParamCopies()) {
        const QString key = QString::fromLatin1(c.column);
        const std::optional<double> value = parseNumber(p.*(c.field));
        if (!line.contains(key) && value)
            line.insert(key, *value);
    }
    if (!line.contains("spaceCalmethod"))
        line.insert("spaceCalmethod", spaceCalmethodFromDefault(p.spaceCalmethod));
    return line;
}

struct BillLine {
    int projectID;
    QString userID;
};

// One line: the bill as the add window would hold it, computed and saved.
QJsonObject addBill(CtlContext& ctx, const BillLine& target, const QJsonObject& line, const BatchCatalogue& catalogue,
                    const std::shared_ptr<DiagramCanvas>& canvas, FileStore& batchStore)
{
    for (const QString& key : kModelSizes) {
        if (line.contains(key))
            throw JsonInputError{QStringLiteral("%1 comes from the model and cannot be given").arg(key)};
    }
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
    bill.GuardrailPin = line.contains("GuardrailPin") ? boxText(line, "GuardrailPin") : QStringLiteral("1");
    if (line.contains("GuardrailColor")) {
        bill.GuardrailColor = jsonText("GuardrailColor", line.value("GuardrailColor")).trimmed();
    } else {
        bill.GuardrailColor = catalogue.colours.value(0);
    }
    bill.remark = line.contains("remark") ? jsonText("remark", line.value("remark")).trimmed() : QString();
    bill.HandrailHas = work.in.HandrailHas;
    bill.ColumnIsTwo = work.in.ColumnIsTwo;
    bill.CrosspieceTopHas = work.in.CrosspieceTopHas;
    bill.CrosspieceLowHas = work.in.CrosspieceLowHas;
    bill.glass = work.in.isGlass();
    bill.fixedSpacing = work.in.isFixedSpacing();

    // Computed from these boxes with the add-mode rules, then stored, as the
    // add window's 保存 does.
    const BillSaveResult r = saveStraightBillFromBoxes(dm, BillMode::Add, work, bill,
                                                       [&batchStore] { return std::make_unique<BatchStore>(batchStore); });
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
    const BillLine target{opts.intValue("project"), {}};
    const QString login = opts.required("user");
    TDM& dm = ctx.dm();
    if (getProjectName(dm, target.projectID).isEmpty())
        throw CtlError(QStringLiteral("no project %1").arg(target.projectID));
    const std::optional<int> user = userIDOfLogin(dm, login);
    if (!user)
        throw CtlError(QStringLiteral("no user %1").arg(login));
    const BillLine line{target.projectID, QString::number(*user)};
    const FeedingParams params = userFeedingParams(dm, line.userID);

    const BatchCatalogue catalogue(dm);
    const auto canvas = std::make_shared<DiagramCanvas>();
    // One store login for the whole batch instead of one per bill.
    const std::unique_ptr<FileStore> batchStore = makeFileStore(ctx.config().ftp);
    // Every failed line counts, a malformed one too: 0 only when all were stored.
    const int failures = runJsonLines([&](const QJsonObject& o) {
        try {
            return addBill(ctx, line, withUserParams(o, params), catalogue, canvas, *batchStore);
        } catch (const DbError& e) {
            return errorJson(e.userText());
        }
    });
    return failures == 0 ? 0 : 1;
}
