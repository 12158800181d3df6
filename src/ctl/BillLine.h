#pragma once
// What the commands that save bills from JSON Lines share: the project and
// user they save for, the user's parameters for the keys a line leaves out,
// the boxes as typed, and the models a line names.
#include "LayoutJson.h"
#include "data/MaterialPicks.h"

#include <QJsonObject>
#include <QString>

class TDM;
struct CtlContext;
class CtlArgs;
struct FeedingParams;

struct BillTarget {
    int projectID = 0;
    QString userID;
};

// --project and the signed-in user.
BillTarget billTarget(CtlContext& ctx, const CtlArgs& opts);

// The line with the user's default parameters for the keys it leaves out,
// as the add windows start from them.
QJsonObject withUserParams(QJsonObject line, const FeedingParams& p);

// A box as typed: null is an empty box, as is a key left out after the
// user's parameters were filled in.
QString boxText(const QJsonObject& line, const char* key);

// A model as a picker pick takes it.
struct LineModel {
    QString id;          // empty when the category lists no common model
    QString pickerText;  // name-shape; glass: the name
    double dimension = 0; // the width the layout reads; handrail: its vertical size hh
    double width = 0;     // handrail: its width hw
    QString thick;        // glass
};

// The models and colours a batch of lines picks from, read once for the
// batch (two statements) instead of once per line and model.
struct BatchCatalogue {
    QList<MaterialModel> models;   // every model, in key order
    QStringList colours;

    explicit BatchCatalogue(TDM& dm);
    // The first common model of the category, as the add windows preselect it.
    const MaterialModel* firstCommon(int category) const;
    // As findMaterialID: the first model of that name and shape type.
    const MaterialModel* find(const QString& name, const QString& shape, int category) const;
    // The last common model of that name (glass models have no shape type).
    const MaterialModel* commonByName(const QString& name, int category) const;
};

// The model of a key ({"model": ..., "shape": ...}, glass {"model": ...})
// looked up as a picker pick looks it up; without the key the first common
// model, as the add windows preselect it. Throws JsonInputError for a model
// that does not exist.
LineModel lineModel(const BatchCatalogue& catalogue, const QJsonObject& line, const char* key, int category);

// Model sizes come from the models, never from the line: JsonInputError
// when a line gives one.
void refuseModelSizes(const QJsonObject& line);

// GuardrailPin (default "1"), GuardrailColor (default the first colour) and
// remark of a line.
struct LineTexts {
    QString GuardrailPin, GuardrailColor, remark;
};
LineTexts lineTexts(const BatchCatalogue& catalogue, const QJsonObject& line);
