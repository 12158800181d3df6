#include "DiagramData.h"

#include "RecordSet.h"

namespace {

const QString kPlaceColumns = QStringLiteral("select DetailBillID, projectID, SuitOrderNum, conerSetNum from DetailBill ");

QList<BillPlace> placesOf(const RecordSet& rows)
{
    QList<BillPlace> places;
    for (int r = 0; r < rows.rowCount(); ++r)
        places.append({rows.value(r, "DetailBillID").toInt(), rows.value(r, "projectID").toInt(),
                       rows.text(r, "SuitOrderNum"), rows.text(r, "conerSetNum").trimmed()});
    return places;
}

} // namespace

QList<BillPlace> billPlaces(TDM& dm, const QList<int>& detailBillIDs)
{
    QList<BillPlace> places;
    for (int id : detailBillIDs)
        places += placesOf(RecordSet::read(dm, kPlaceColumns + QStringLiteral("where DetailBillID = ?"), {id}));
    return places;
}

QList<BillPlace> projectBillPlaces(TDM& dm, int projectID)
{
    return placesOf(RecordSet::read(dm, kPlaceColumns + QStringLiteral("where projectID = ? order by DetailBillID"),
                                    {projectID}));
}

QList<BillCutRow> billCutRows(TDM& dm, int detailBillID)
{
    const RecordSet rows = RecordSet::read(
        dm, QStringLiteral("select MainmaterialTypeName, mainmaterialName, Size, count from subfieldMaterResult_view "
                           "where DetailBillID = ? and count > 0 order by MainMaterialTypeID, ResultID"),
        {detailBillID});
    QList<BillCutRow> cuts;
    for (int r = 0; r < rows.rowCount(); ++r)
        cuts.append({rows.text(r, "MainmaterialTypeName"), rows.text(r, "mainmaterialName"), rows.text(r, "Size"),
                     rows.value(r, "count").toDouble()});
    return cuts;
}
