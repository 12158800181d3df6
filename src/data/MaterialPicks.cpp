/*
 * Reads material models and colours from the database for the bill editors' pickers, and converts
 * between a model and the text a picker shows. loadCommonModels builds a parameterised statement,
 * extended by a name pattern when a filter is given, and both model loaders hand the query to
 * readModels, which copies each row into a MaterialModel. splitPickerText cuts a picker text back
 * into name and shape.
 */
#include "MaterialPicks.h"

#include "RecordSet.h"

#include <QSqlQuery>

QString MaterialModel::pickerText(int category) const
{
    // A glass entry split again by splitPickerText gives an empty name and the model name as
    // shape.
    if (category == kGlassCategory)
        return ModelName;
    return ModelName + "-" + ShapeType;
}

PickerItem splitPickerText(const QString& text)
{
    const QString t = text.trimmed();
    // The cut is at the first dash: "A-B-C" gives name "A" and shape "B-C".
    const int dash = t.indexOf('-');
    if (dash < 0)
        return {QString(), t};
    return {t.left(dash), t.mid(dash + 1)};
}

bool isIgnoredModelFilter(const QString& filter)
{
    // "x" is ignored, while a single non-ASCII character such as 立 still filters.
    return filter.size() == 1 && filter.at(0).unicode() < 0x80;
}

namespace {
QList<MaterialModel> readModels(QSqlQuery q)
{
    QList<MaterialModel> models;
    while (q.next()) {
        MaterialModel m;
        m.mainmaterialID = displayText(q.value("mainmaterialID"));
        m.ModelName = displayText(q.value("ModelName"));
        m.ShapeType = displayText(q.value("ShapeType"));
        m.Width = displayText(q.value("Width"));
        m.length = displayText(q.value("length"));
        m.Thick = displayText(q.value("Thick"));
        m.category = q.value("MainMaterialTypeID").toInt();
        // Only a stored value of exactly 1 marks a model common.
        m.common = q.value("Iscommon").toInt() == 1;
        models << m;
    }
    return models;
}
} // namespace

QList<MaterialModel> loadCommonModels(TDM& dm, int category, const QString& filter)
{
    QString sql = QStringLiteral("select * from mainmaterial where MainMaterialTypeID=? and Iscommon=?");
    // Both parameters go as text: category 11 binds "11", and Iscommon binds "1".
    QVariantList params{QString::number(category), QStringLiteral("1")};
    if (!filter.isEmpty()) {
        sql += QStringLiteral(" and ModelName %1 ?").arg(dm.likeOperator());
        // The filter is wrapped for a contains match: "40" binds "%40%".
        params << QStringLiteral("%") + filter + QStringLiteral("%");
    }
    sql += QStringLiteral(" order by mainmaterialID");
    return readModels(dm.run(sql, params));
}

QList<MaterialModel> loadAllModels(TDM& dm)
{
    return readModels(dm.run(QStringLiteral("select * from mainmaterial order by mainmaterialID")));
}

QStringList loadColorValues(TDM& dm)
{
    QSqlQuery q = dm.run(QStringLiteral("select * from colorTab"));
    QStringList colours;
    while (q.next())
        colours << displayText(q.value("ColorValue"));
    return colours;
}
