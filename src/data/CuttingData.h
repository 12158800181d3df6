#pragma once
// What the cutting plans read and write: the global settings, the stock
// lengths of each main-material model, the offcut stock (余料库存) and the
// pieces a project cuts. Every function throws DbError.
#include <QList>
#include <QString>
#include <optional>

class TDM;

struct CutSettingsRow {
    double kerf = 3;
    double trim = 10;
    double minRemnant = 500;    // shorter offcuts are waste
    double timeLimit = 1;       // seconds per group
};

CutSettingsRow readCutSettings(TDM& dm);
void saveCutSettings(TDM& dm, const CutSettingsRow& settings);

// The size of the piece labels, in millimetres (one label per PDF page).
struct LabelSizeRow {
    double width = 60;
    double height = 40;
};
LabelSizeRow readLabelSize(TDM& dm);
void saveLabelSize(TDM& dm, const LabelSizeRow& size);

// The plan last confirmed for a project, as the text the work layer made of
// it; empty when none was.
QString readConfirmedCutPlanText(TDM& dm, int projectID);
// Replaces the project's confirmed plan (call inside the confirming transaction).
void saveConfirmedCutPlanText(TDM& dm, int projectID, const QString& planJson);

// A length a model is bought in, with its price per bar when known.
struct StockLengthRow {
    int mainmaterialID = 0;
    double length = 0;
    std::optional<double> price;
};

// Every model's stock lengths, by model and length.
QList<StockLengthRow> readStockLengths(TDM& dm);
// Replaces the model's stock lengths in one transaction.
void saveStockLengths(TDM& dm, int mainmaterialID, const QList<StockLengthRow>& lengths);

// Offcuts of one model, colour and length. Lengths are kept to 1/1000 mm,
// and two lengths closer than that are the same row.
struct RemnantRow {
    int remnantStockID = 0;
    int mainmaterialID = 0;
    QString model;              // the model's ModelName
    QString category;           // its category's name
    QString colour;
    double length = 0;
    int count = 0;
};

// The whole stock, by category, model, colour and length.
QList<RemnantRow> readRemnants(TDM& dm);
// The stock of one model in one colour, longest first.
QList<RemnantRow> remnantsOf(TDM& dm, int mainmaterialID, const QString& colour);
// Adds to the row of that model, colour and length, or makes it.
void addRemnants(TDM& dm, int mainmaterialID, const QString& colour, double length, int count);
// Takes `count` offcuts away; false (and nothing changed) when fewer are held.
// A row that reaches 0 is deleted.
bool takeRemnants(TDM& dm, int mainmaterialID, const QString& colour, double length, int count);
// Sets a row's count; 0 deletes the row.
void setRemnantCount(TDM& dm, int remnantStockID, int count);
void deleteRemnant(TDM& dm, int remnantStockID);

// One result row of the project that is cut from a bar: handrails (after
// their splits), columns less the shared ones, crosspieces and vertical
// bars; glass is not cut. `count` is over all sets of the bill.
struct CutPieceRow {
    int categoryID = 0;
    QString category;
    int mainmaterialID = 0;
    QString model;
    QString colour;
    QString suitOrderNum;
    double size = 0;
    int count = 0;
};

// By category, model, colour, size and bill; rows that leave nothing to cut
// (a count of 0, or columns all shared) are left out.
QList<CutPieceRow> readCutPieces(TDM& dm, int projectID);
