#include "CuttingData.h"

#include "DM.h"
#include "Views.h"

#include <QSqlQuery>
#include <QVariant>
#include <cmath>

namespace {

// Offcut lengths come out of the planner as sums of decimals: keep them to
// 1/1000 mm so that the same offcut always finds its row.
constexpr double kLengthStep = 0.001;

double storedLength(double length)
{
    return std::round(length / kLengthStep) * kLengthStep;
}

const char* const kSameRemnant =
    "mainmaterialID = ? AND GuardrailColor = ? AND length > ? AND length < ?";

QVariantList sameRemnantArgs(int mainmaterialID, const QString& colour, double length)
{
    const double l = storedLength(length);
    return {mainmaterialID, colour, l - kLengthStep / 2, l + kLengthStep / 2};
}

QVariant optionalNumber(const std::optional<double>& v)
{
    return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::Double));
}

QList<RemnantRow> readRemnantRows(TDM& dm, const QString& where, const QVariantList& args, const QString& order)
{
    QSqlQuery q = dm.run(QStringLiteral("SELECT s.remnantStockID, s.mainmaterialID, COALESCE(m.ModelName, ''), "
                                        "COALESCE(c.MainmaterialTypeName, ''), s.GuardrailColor, s.length, s.count "
                                        "FROM remnantStock s "
                                        "LEFT JOIN mainmaterial m ON m.mainmaterialID = s.mainmaterialID "
                                        "LEFT JOIN mainMaterCategory c ON c.MainmaterialTypeID = m.MainMaterialTypeID "
                                        "%1 ORDER BY %2")
                             .arg(where, order),
                         args);
    QList<RemnantRow> out;
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toString(),
                    q.value(4).toString(), q.value(5).toDouble(), q.value(6).toInt()});
    return out;
}

} // namespace

CutSettingsRow readCutSettings(TDM& dm)
{
    CutSettingsRow s;
    QSqlQuery q = dm.run(QStringLiteral(
        "SELECT kerf, barTrim, minRemnant, timeLimit FROM cutSettings ORDER BY cutSettingsID"));
    if (q.next())
        s = {q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble(), q.value(3).toDouble()};
    return s;
}

void saveCutSettings(TDM& dm, const CutSettingsRow& s)
{
    Transaction tx(dm);
    dm.run(QStringLiteral("DELETE FROM cutSettings"));
    dm.run(QStringLiteral("INSERT INTO cutSettings (kerf, barTrim, minRemnant, timeLimit) VALUES (?, ?, ?, ?)"),
           {s.kerf, s.trim, s.minRemnant, s.timeLimit});
    tx.commit();
}

LabelSizeRow readLabelSize(TDM& dm)
{
    LabelSizeRow s;
    QSqlQuery q = dm.run(QStringLiteral(
        "SELECT labelWidth, labelHeight FROM cutLabelSettings ORDER BY cutLabelSettingsID"));
    if (q.next())
        s = {q.value(0).toDouble(), q.value(1).toDouble()};
    return s;
}

void saveLabelSize(TDM& dm, const LabelSizeRow& size)
{
    Transaction tx(dm);
    dm.run(QStringLiteral("DELETE FROM cutLabelSettings"));
    dm.run(QStringLiteral("INSERT INTO cutLabelSettings (labelWidth, labelHeight) VALUES (?, ?)"),
           {size.width, size.height});
    tx.commit();
}

QString readConfirmedCutPlanText(TDM& dm, int projectID)
{
    QSqlQuery q = dm.run(QStringLiteral("SELECT planJson FROM cutPlanConfirmed WHERE projectID = ?"), {projectID});
    return q.next() ? q.value(0).toString() : QString();
}

void saveConfirmedCutPlanText(TDM& dm, int projectID, const QString& planJson)
{
    dm.run(QStringLiteral("DELETE FROM cutPlanConfirmed WHERE projectID = ?"), {projectID});
    dm.run(QStringLiteral("INSERT INTO cutPlanConfirmed (projectID, planJson) VALUES (?, ?)"), {projectID, planJson});
}

QList<StockLengthRow> readStockLengths(TDM& dm)
{
    QSqlQuery q = dm.run(QStringLiteral(
        "SELECT mainmaterialID, stockLength, price FROM cutStock ORDER BY mainmaterialID, stockLength"));
    QList<StockLengthRow> out;
    while (q.next()) {
        StockLengthRow r{q.value(0).toInt(), q.value(1).toDouble(), {}};
        if (!q.value(2).isNull())
            r.price = q.value(2).toDouble();
        out.append(r);
    }
    return out;
}

void saveStockLengths(TDM& dm, int mainmaterialID, const QList<StockLengthRow>& lengths)
{
    Transaction tx(dm);
    dm.run(QStringLiteral("DELETE FROM cutStock WHERE mainmaterialID = ?"), {mainmaterialID});
    for (const auto& l : lengths)
        dm.run(QStringLiteral("INSERT INTO cutStock (mainmaterialID, stockLength, price) VALUES (?, ?, ?)"),
               {mainmaterialID, l.length, optionalNumber(l.price)});
    tx.commit();
}

QList<RemnantRow> readRemnants(TDM& dm)
{
    return readRemnantRows(dm, {}, {},
                           QStringLiteral("m.MainMaterialTypeID, m.ModelName, s.mainmaterialID, s.GuardrailColor, "
                                          "s.length"));
}

QList<RemnantRow> remnantsOf(TDM& dm, int mainmaterialID, const QString& colour)
{
    return readRemnantRows(dm, QStringLiteral("WHERE s.mainmaterialID = ? AND s.GuardrailColor = ?"),
                           {mainmaterialID, colour}, QStringLiteral("s.length DESC"));
}

void addRemnants(TDM& dm, int mainmaterialID, const QString& colour, double length, int count)
{
    if (count <= 0)
        return;
    QVariantList args{count};
    args += sameRemnantArgs(mainmaterialID, colour, length);
    QSqlQuery q = dm.run(QStringLiteral("UPDATE remnantStock SET count = count + ? WHERE %1").arg(kSameRemnant), args);
    if (q.numRowsAffected() > 0)
        return;
    dm.run(QStringLiteral("INSERT INTO remnantStock (mainmaterialID, GuardrailColor, length, count) "
                          "VALUES (?, ?, ?, ?)"),
           {mainmaterialID, colour, storedLength(length), count});
}

bool takeRemnants(TDM& dm, int mainmaterialID, const QString& colour, double length, int count)
{
    if (count <= 0)
        return true;
    QVariantList args{count};
    args += sameRemnantArgs(mainmaterialID, colour, length);
    args << count;
    // One statement checks and takes, so two plans confirmed at once cannot
    // both take the last offcut.
    QSqlQuery q = dm.run(
        QStringLiteral("UPDATE remnantStock SET count = count - ? WHERE %1 AND count >= ?").arg(kSameRemnant), args);
    if (q.numRowsAffected() == 0)
        return false;
    dm.run(QStringLiteral("DELETE FROM remnantStock WHERE count <= 0"));
    return true;
}

void setRemnantCount(TDM& dm, int remnantStockID, int count)
{
    if (count <= 0) {
        deleteRemnant(dm, remnantStockID);
        return;
    }
    dm.run(QStringLiteral("UPDATE remnantStock SET count = ? WHERE remnantStockID = ?"), {count, remnantStockID});
}

void deleteRemnant(TDM& dm, int remnantStockID)
{
    dm.run(QStringLiteral("DELETE FROM remnantStock WHERE remnantStockID = ?"), {remnantStockID});
}

QList<CutPieceRow> readCutPieces(TDM& dm, int projectID)
{
    // Columns shared with the next bill are counted once (publicColumns is
    // already over all sets).
    QSqlQuery q = dm.run(projectCutPiecesSql(dm), {projectID, projectID});
    QList<CutPieceRow> out;
    while (q.next()) {
        const int count = q.value(7).toInt();
        if (count <= 0)
            continue;
        out.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt(), q.value(3).toString(),
                    q.value(4).toString(), q.value(5).toString(), q.value(6).toDouble(), count});
    }
    return out;
}
