#include "Bindings.h"

#include "Procedures.h"

#include <QSqlQuery>

const QStringList& bindGroups()
{
    static const QStringList groups{QStringLiteral("扶手"), QStringLiteral("立柱"), QStringLiteral("横杆"),
                                    QStringLiteral("竖杆"), QStringLiteral("其他")};
    return groups;
}

QString bindOutcomeMessage(BindOutcome outcome)
{
    switch (outcome) {
    case BindOutcome::Bound:
        return QStringLiteral("操作成功");
    case BindOutcome::Duplicate:
        return kDuplicateBindingMessage;
    case BindOutcome::Failed:
        break;
    }
    return QStringLiteral("操作失败");
}

bool projectBindingExists(TDM& dm, const QString& partsID, int projectID, const QString& bindmode)
{
    bool ok = false;
    const int part = partsID.trimmed().toInt(&ok);
    if (!ok)
        return false;   // no part selected: nothing can be bound under it
    return dm.scalar(QStringLiteral("select count(*) from mountBindParts where partsID = ? and projectID = ? "
                                    "and bindmode = ?"),
                     {part, projectID, bindmode})
               .toInt() > 0;
}

BindOutcome bindPartToProject(TDM& dm, const ProjectBinding& b, int* newID)
{
    if (projectBindingExists(dm, b.partsID, b.projectID, b.bindmode))
        return BindOutcome::Duplicate;
    const ProcResult r = dm.callProc(QStringLiteral("insertmountBindParts"),
                                     {{"@partsID", b.partsID.trimmed()},
                                      {"@projectID", b.projectID},
                                      {"@bindmode", b.bindmode},
                                      {"@craftwork", b.craftwork.trimmed()},
                                      {"@UseCount", b.UseCount.trimmed()},
                                      {"@BindPartsModel", b.BindPartsModel.trimmed()},
                                      {"@remark", b.remark.trimmed()},
                                      {"@error", 0}});
    // A client binding the same part at the same moment got in first.
    if (r.error == kUniqueViolationError)
        return BindOutcome::Duplicate;
    if (!r.ok())
        return BindOutcome::Failed;
    if (newID)
        *newID = r.out.value(QStringLiteral("@returnMountBindPartsID")).toInt();
    return BindOutcome::Bound;
}

bool unbindProjectBinding(TDM& dm, int mountBindPartsID)
{
    return dm.execQuery(QStringLiteral("delete from mountBindParts where mountBindPartsID = ?"), {mountBindPartsID});
}

RecordSet unboundParts(TDM& dm, int detailBillID, std::optional<int> partsTypeID, const QString& nameFilter)
{
    QString sql = QStringLiteral("select * from PartsTab where partsID not in "
                                 "(select partsID from billBindingParts where DetailBillID = ?)");
    QVariantList params{detailBillID};
    if (partsTypeID) {
        sql += QStringLiteral(" and PartsTypeID = ?");
        params << *partsTypeID;
    }
    const QString name = nameFilter.trimmed();
    if (!name.isEmpty()) {
        sql += QStringLiteral(" and partsName like ?");
        params << '%' + name + '%';
    }
    return RecordSet::read(dm, sql + QStringLiteral(" order by partsID"), params);
}

bool billBindingExists(TDM& dm, int detailBillID, int partsID)
{
    return dm.scalar(QStringLiteral("select count(*) from billBindingParts where DetailBillID = ? and partsID = ?"),
                     {detailBillID, partsID})
               .toInt() > 0;
}

QList<int> bindPartsToBill(TDM& dm, int detailBillID, const QList<int>& partsIDs)
{
    QList<int> alreadyBound;
    Transaction tx(dm);
    for (int part : partsIDs) {
        const ProcResult r = dm.callProc(QStringLiteral("insertbillBindingParts"),
                                         {{"@DetailBillID", QString::number(detailBillID)},
                                          {"@partsID", part},
                                          {"@error", 0}});
        if (!r.ok())
            throw DbError(r.message);
        if (r.out.value(QStringLiteral("@alreadyBound")).toInt() != 0)
            alreadyBound << part;
    }
    tx.commit();
    return alreadyBound;
}

bool partIDExists(TDM& dm, int partsID)
{
    return dm.scalar(QStringLiteral("select count(*) from PartsTab where partsID = ?"), {partsID}).toInt() > 0;
}

bool projectIDExists(TDM& dm, int projectID)
{
    return dm.scalar(QStringLiteral("select count(*) from mainProject where projectID = ?"), {projectID}).toInt() > 0;
}

bool billIDExists(TDM& dm, int detailBillID)
{
    return dm.scalar(QStringLiteral("select count(*) from DetailBill where DetailBillID = ?"), {detailBillID}).toInt() >
           0;
}

std::optional<int> projectOfBill(TDM& dm, int detailBillID)
{
    const QVariant project =
        dm.scalar(QStringLiteral("select projectID from DetailBill where DetailBillID = ?"), {detailBillID});
    if (!project.isValid() || project.isNull())
        return std::nullopt;
    return project.toInt();
}

namespace {
// The parts with their type name, of one type (0: of every type), whose
// name contains the filter.
RecordSet partsWithTypeName(TDM& dm, int partsTypeID, const QString& nameFilter)
{
    QString sql = QStringLiteral("select a.*, b.PartsTypeName from PartsTab a, PartsType b "
                                 "where a.PartsTypeID = b.PartsTypeID");
    QVariantList params;
    if (partsTypeID != 0) {
        sql += QStringLiteral(" and a.PartsTypeID = ?");
        params << partsTypeID;
    }
    const QString name = nameFilter.trimmed();
    if (!name.isEmpty()) {
        sql += QStringLiteral(" and a.partsName like ?");
        params << '%' + name + '%';
    }
    return RecordSet::read(dm, sql + QStringLiteral(" order by a.partsID"), params);
}
} // namespace

RecordSet partsOfType(TDM& dm, int partsTypeID, const QString& nameFilter)
{
    return partsWithTypeName(dm, partsTypeID, nameFilter);
}

RecordSet partsOfAnyType(TDM& dm, const QString& nameFilter)
{
    return partsWithTypeName(dm, 0, nameFilter);
}

QStringList cuttingCraftNames(TDM& dm)
{
    QSqlQuery q = dm.run(QStringLiteral("select craftworkValue from craftworkTab where craftworkCate = ?"),
                         {QStringLiteral("主材下料工艺")});
    QStringList names;
    while (q.next())
        names << q.value(0).toString().trimmed();
    return names;
}
