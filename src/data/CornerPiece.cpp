#include "CornerPiece.h"

#include "DM.h"
#include "RecordSet.h"
#include "Rows.h"

#include <QSqlQuery>

namespace {

QString textOf(const QSqlQuery& q, const char* field)
{
    return displayText(q.value(QLatin1String(field))).trimmed();
}

} // namespace

QList<CornerPieceRow> cornerPieceRows(TDM& dm, int projectID, const QString& conerSetNum)
{
    // PostgreSQL sorts text by the locale's rules, which skip the "*": the
    // "C" collation gives the byte order SQLite uses.
    const QString order = dm.isPostgres() ? QStringLiteral("SuitOrderNum COLLATE \"C\"") : QStringLiteral("SuitOrderNum");
    QSqlQuery q = dm.run(QStringLiteral("select DetailBillID, SuitOrderNum, inputLen, cornerMode, publicColumns, "
                                        "subfield, LeftValue, Rightvalue, TopValue, lowerValue, ColumnMargin, "
                                        "CrosspieceMargin from DetailBill where projectID = ? and conerSetNum = ? "
                                        "order by %1, DetailBillID")
                             .arg(order),
                         {projectID, conerSetNum.trimmed()});
    QList<CornerPieceRow> rows;
    while (q.next()) {
        CornerPieceRow r;
        r.DetailBillID = q.value(0).toInt();
        r.SuitOrderNum = textOf(q, "SuitOrderNum");
        r.inputLen = textOf(q, "inputLen");
        r.cornerMode = textOf(q, "cornerMode");
        r.publicColumns = textOf(q, "publicColumns");
        r.subfield = textOf(q, "subfield");
        r.LeftValue = textOf(q, "LeftValue");
        r.Rightvalue = textOf(q, "Rightvalue");
        r.TopValue = textOf(q, "TopValue");
        r.lowerValue = textOf(q, "lowerValue");
        r.ColumnMargin = textOf(q, "ColumnMargin");
        r.CrosspieceMargin = textOf(q, "CrosspieceMargin");
        rows.append(r);
    }
    return rows;
}

void updateCornerSegmentInput(TDM& dm, int detailBillID, const QString& inputLen, const QString& cornerMode)
{
    updateRows(dm, QStringLiteral("DetailBill"), {{"inputLen", inputLen.trimmed()}, {"cornerMode", cornerMode}},
               {{"DetailBillID", detailBillID}});
}
