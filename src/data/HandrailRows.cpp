/*
 * Reads the handrail result row of one bill and replaces it with piece rows when a handrail is
 * split. handrailResultRow gives the lowest-ResultID row of category 11 for the bill. The caller
 * passes that row back to replaceHandrailRow together with the pieces. replaceHandrailRow deletes
 * the row by its resultID and inserts the pieces inside one transaction.
 */
#include "HandrailRows.h"

#include "RecordSet.h"

HandrailResultRow handrailResultRow(TDM& dm, int projectID, int detailBillID)
{
    // Category 11 is bound like the keys, and ordering by ResultID makes row 0 the earliest
    // handrail row.
    const RecordSet rs = RecordSet::read(dm, QStringLiteral(
        "select * from subfieldMaterResult_view where projectid = ? and DetailBillID = ? and MainMaterialTypeID = ? "
        "order by ResultID"),
        {projectID, detailBillID, 11});
    HandrailResultRow row;
    // With no match, found stays false and every other member keeps its default (resultID 0).
    if (rs.isEmpty())
        return row;
    row.found = true;
    row.resultID = rs.value(0, "ResultID").toInt();
    row.SuitOrderNum = rs.text(0, "SuitOrderNum");
    row.mainmaterialID = rs.value(0, "mainmaterialID");
    row.mainmaterialName = rs.text(0, "mainmaterialName");
    row.Size = rs.text(0, "Size");
    row.count = rs.value(0, "count");
    return row;
}

void replaceHandrailRow(TDM& dm, int projectID, int detailBillID, const HandrailResultRow& row,
                        const QList<HandrailPieceRow>& pieces)
{
    Transaction tx(dm);
    // Deleting by resultID alone ties this split to the exact row that handrailResultRow read.
    QSqlQuery del = dm.run(QStringLiteral("delete from subfieldMaterResult where ResultID = ?"), {row.resultID});
    // Another client (or an earlier split) removed the row: adding the pieces
    // again would count the handrail twice.
    if (del.numRowsAffected() != 1)
        throw DbError(QStringLiteral("要拆分的扶手记录已经不存在，请重新打开拆分窗口。"));
    // Each piece repeats the replaced row's model and count, so count is not divided among the
    // pieces. An empty pieces list just removes the row.
    for (const HandrailPieceRow& p : pieces) {
        dm.run(QStringLiteral("insert into subfieldMaterResult (projectID, DetailBillID, SuitOrderNum, mainmaterialID, "
                              "mainmaterialName, Size, count) values (?, ?, ?, ?, ?, ?, ?)"),
               {projectID, detailBillID, p.suitOrderNum, row.mainmaterialID, row.mainmaterialName, p.size,
                row.count});
    }
    // Only a commit that follows the delete and every insert makes the split visible.
    tx.commit();
}
