#include "BillLine.h"

#include "Ctl.h"
#include "core/Numeric.h"
#include "data/FeedingParams.h"
#include "data/Lookups.h"
#include "data/MaterialPicks.h"
#include "data/Users.h"

namespace {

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

LineModel fromListed(const MaterialModel& m, int category)
{
    LineModel out;
    out.id = m.mainmaterialID;
    out.pickerText = m.pickerText(category);
    out.thick = m.Thick;
    if (category == kHandrailCategory) {
        out.dimension = m.length.toDouble();
        out.width = m.Width.toDouble();
    } else {
        out.dimension = m.Width.toDouble();
    }
    return out;
}

} // namespace

BillTarget billTarget(CtlContext& ctx, const CtlArgs& opts)
{
    // authorize() has checked that the project exists and is the user's.
    return {opts.intValue("project"), QString::number(ctx.user().userID)};
}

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

QString boxText(const QJsonObject& line, const char* key)
{
    const QJsonValue v = line.value(QLatin1String(key));
    return v.isUndefined() || v.isNull() ? QString() : jsonText(key, v).trimmed();
}

BatchCatalogue::BatchCatalogue(TDM& dm) : models(loadAllModels(dm)), colours(loadColorValues(dm)) {}

const MaterialModel* BatchCatalogue::firstCommon(int category) const
{
    for (const MaterialModel& m : models)
        if (m.category == category && m.common)
            return &m;
    return nullptr;
}

const MaterialModel* BatchCatalogue::find(const QString& name, const QString& shape, int category) const
{
    for (const MaterialModel& m : models)
        if (m.category == category && m.ModelName == name && m.ShapeType == shape)
            return &m;
    return nullptr;
}

const MaterialModel* BatchCatalogue::commonByName(const QString& name, int category) const
{
    const MaterialModel* found = nullptr;
    for (const MaterialModel& m : models)
        if (m.category == category && m.common && m.ModelName == name)
            found = &m;
    return found;
}

LineModel lineModel(const BatchCatalogue& catalogue, const QJsonObject& line, const char* key, int category)
{
    const QJsonValue value = line.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) {
        const MaterialModel* first = catalogue.firstCommon(category);
        return first ? fromListed(*first, category) : LineModel{};
    }
    if (!value.isObject())
        throw JsonInputError{QStringLiteral("%1 must be an object {\"model\": ..., \"shape\": ...}").arg(key)};
    const QJsonObject m = value.toObject();
    const QString name = jsonText("model", m.value("model")).trimmed();
    const bool glass = category == kGlassCategory;
    const QString shape = glass ? name : m.value("shape").toString().trimmed();
    LineModel out;
    out.pickerText = glass ? name : name + "-" + shape;
    const MaterialModel* model = catalogue.find(name, shape, category);
    if (model) {
        out.id = model->mainmaterialID;
        out.thick = model->Width;
    } else if (glass) {
        // Glass models without a shape type are found through the listed row.
        if (const MaterialModel* listed = catalogue.commonByName(name, category)) {
            out.id = listed->mainmaterialID;
            out.thick = listed->Thick;
        }
    }
    if (out.id.isEmpty())
        throw JsonInputError{categoryCaption(category) + QStringLiteral("型号“%1”不存在").arg(out.pickerText)};
    if (glass)
        return out;
    const double width = parseNumber(model->Width).value_or(0);
    if (category == kHandrailCategory) {
        out.dimension = parseNumber(model->length).value_or(0);
        out.width = width;
    } else {
        out.dimension = width;
    }
    return out;
}

void refuseModelSizes(const QJsonObject& line)
{
    for (const char* key : {"HandrailWidth", "ColumnWidth", "CrosspieceWidth", "standpipeWidth"}) {
        if (line.contains(QLatin1String(key)))
            throw JsonInputError{QStringLiteral("%1 comes from the model and cannot be given").arg(key)};
    }
}

LineTexts lineTexts(const BatchCatalogue& catalogue, const QJsonObject& line)
{
    LineTexts t;
    t.GuardrailPin = line.contains("GuardrailPin") ? boxText(line, "GuardrailPin") : QStringLiteral("1");
    if (line.contains("GuardrailColor"))
        t.GuardrailColor = jsonText("GuardrailColor", line.value("GuardrailColor")).trimmed();
    else
        t.GuardrailColor = catalogue.colours.value(0);
    t.remark = line.contains("remark") ? jsonText("remark", line.value("remark")).trimmed() : QString();
    return t;
}
