#include "ShippingSheetData.h"

#include "DM.h"

#include <QStringList>

RecordSet mainShippingRows(TDM& dm, int projectID)
{
    // Glass sizes are texts ("800x600"): every part gives Size as text.
    const QString size = dm.isPostgres() ? QStringLiteral("CAST(Size AS TEXT)") : QStringLiteral("Size");
    QStringList parts;
    const struct {
        const char* view;
        int part;
    } views[] = {{"mainMaterFeed11_view", 1}, {"mainMaterFeed12_view", 2}, {"mainMaterFeed13_view", 3},
                 {"mainMaterFeed15_view", 4}, {"mainMaterFeed17_view", 5}};
    for (const auto& v : views)
        parts << QStringLiteral("SELECT GuardrailColor, modename, ShapeType, %1 AS Size, totalfield, totalcount, "
                                "mainmater, DetailBillID, projectID, ResultID, %2 AS part FROM %3 WHERE projectID = ?")
                     .arg(v.view == QStringLiteral("mainMaterFeed17_view") ? QStringLiteral("Size") : size)
                     .arg(v.part)
                     .arg(v.view);
    // Vertical bars and glass form one group in bill order.
    return RecordSet::read(dm,
                           "SELECT * FROM (" + parts.join(" UNION ALL ") +
                               ") a ORDER BY CASE WHEN part = 5 THEN 4 ELSE part END, DetailBillID, part, ResultID",
                           {projectID, projectID, projectID, projectID, projectID});
}

RecordSet projectPartsRows(TDM& dm, int projectID, bool withDusting)
{
    const QString dusting = withDusting ? QStringLiteral(", p.Dusting") : QString();
    return RecordSet::read(dm,
                           QStringLiteral("SELECT ROW_NUMBER() OVER (ORDER BY p.partsID) AS rownum, p.partsID, "
                                          "p.partsName, p.BindPartsModel, p.PartsQuality, p.PartsUsed, "
                                          "p.PartsTypeName%1, SUM(p.usenum) AS sumuse "
                                          "FROM handBindParts_view p WHERE p.projectID = ? "
                                          "GROUP BY p.partsID, p.partsName, p.BindPartsModel, p.PartsQuality, "
                                          "p.PartsUsed, p.PartsTypeName%1 ORDER BY rownum")
                               .arg(dusting),
                           {projectID});
}

RecordSet shippingGroupRows(TDM& dm, int projectID, ShippingGroup group)
{
    const QString grouped = QStringLiteral("GROUP BY Size, modename, ShapeType, mainmater ");
    switch (group) {
    case ShippingGroup::Handrails:
    case ShippingGroup::Crosspieces:
        return RecordSet::read(dm,
                               QStringLiteral("SELECT modename, mainmater, ShapeType, Size, SUM(totalcount) AS count "
                                              "FROM %1 WHERE projectID = ? ")
                                       .arg(group == ShippingGroup::Handrails ? "mainMaterFeed11_view"
                                                                              : "mainMaterFeed13_view") +
                                   grouped + "ORDER BY Size, modename, ShapeType, mainmater",
                               {projectID});
    case ShippingGroup::Columns:
        return RecordSet::read(dm,
                               "SELECT modename, mainmater, ShapeType, Size, "
                               "SUM(totalcount) - SUM(publicColumns) AS count FROM mainMaterFeed12_view "
                               "WHERE projectID = ? " +
                                   grouped + "ORDER BY Size, modename, ShapeType, mainmater",
                               {projectID});
    case ShippingGroup::StandpipesAndGlass:
        break;
    }
    const QString barSize = QStringLiteral("CAST(Size AS TEXT)");
    // SQLite writes a whole REAL as "980.0": drop the ".0" so the text order
    // and the shown size are those of the number.
    const QString barText = dm.isPostgres() ? barSize
                                            : QStringLiteral("(CASE WHEN Size = CAST(Size AS INTEGER) "
                                                             "THEN CAST(CAST(Size AS INTEGER) AS TEXT) ELSE %1 END)")
                                                  .arg(barSize);
    return RecordSet::read(dm,
                           QStringLiteral("SELECT modename, mainmater, ShapeType, Size, SUM(totalcount) AS count FROM ("
                                          "SELECT modename, mainmater, ShapeType, %1 AS Size, totalcount "
                                          "FROM mainMaterFeed15_view WHERE projectID = ? UNION ALL "
                                          "SELECT modename, mainmater, ShapeType, Size, totalcount "
                                          "FROM mainMaterFeed17_view WHERE projectID = ?) a ")
                                   .arg(barText) +
                               grouped + "ORDER BY Size DESC, modename, ShapeType, mainmater",
                           {projectID, projectID});
}

RecordSet dustingPartsRows(TDM& dm, int projectID, bool coated)
{
    return RecordSet::read(dm,
                           "SELECT ROW_NUMBER() OVER (ORDER BY p.partsID) AS rownum, p.partsID, p.partsName, "
                           "p.BindPartsModel, p.PartsQuality, p.PartsUsed, SUM(p.usenum) AS sumuse "
                           "FROM handBindParts_view p WHERE p.projectID = ? AND p.Dusting = ? "
                           "GROUP BY p.partsID, p.partsName, p.BindPartsModel, p.PartsQuality, p.PartsUsed "
                           "ORDER BY rownum",
                           {projectID, coated ? QStringLiteral("喷粉") : QStringLiteral("不喷粉")});
}
