#pragma once
// Parts bindings: project-wide bindings (mountBindParts, counted by UseCount)
// and parts bound to one bill (billBindingParts, counted once per set of the
// bill). The windows and guardrailctl share these rules.
#include "DM.h"
#include "RecordSet.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The groups (bindmode) a project binding can have, in tab order.
const QStringList& bindGroups();

// Shown when a part is bound a second time in the same group of a project.
inline const QString kDuplicateBindingMessage = QStringLiteral("已经存在该配件，可以解除绑定后更改数量！");

struct ProjectBinding {
    QString partsID;   // text, as the windows hold the selected part
    int projectID = 0;
    QString bindmode;
    QString craftwork;
    QString UseCount;
    QString BindPartsModel;
    QString remark;
};

enum class BindOutcome { Bound, Duplicate, Failed };

// "操作成功", the duplicate message or "操作失败".
QString bindOutcomeMessage(BindOutcome outcome);

// True when the project already has this part in this group; throws DbError.
bool projectBindingExists(TDM& dm, const QString& partsID, int projectID, const QString& bindmode);

// Refuses a duplicate without writing, then inserts through
// insertmountBindParts. The new mountBindPartsID goes to *newID when given.
// Throws DbError when the duplicate check cannot be read.
BindOutcome bindPartToProject(TDM& dm, const ProjectBinding& binding, int* newID = nullptr);

// Removes one project binding; false after a database error (reported).
bool unbindProjectBinding(TDM& dm, int mountBindPartsID);

// The parts not bound to the bill in partsID order, optionally of one part
// type and/or with a name containing nameFilter (trimmed, empty: any).
// Throws DbError.
RecordSet unboundParts(TDM& dm, int detailBillID, std::optional<int> partsTypeID = {},
                       const QString& nameFilter = {});

// True when the part is bound to the bill; throws DbError.
bool billBindingExists(TDM& dm, int detailBillID, int partsID);

// Binds the parts to the bill in the given order, all or nothing: a failure
// rolls back every binding of the call and throws DbError. A part bound
// already (also by another client a moment ago) stays bound once; those
// parts are returned.
QList<int> bindPartsToBill(TDM& dm, int detailBillID, const QList<int>& partsIDs);

// Whether a part, a project or a bill with this ID exists; throw DbError.
bool partIDExists(TDM& dm, int partsID);
bool projectIDExists(TDM& dm, int projectID);
bool billIDExists(TDM& dm, int detailBillID);
// The project a bill belongs to; nothing when there is no such bill. Throws DbError.
std::optional<int> projectOfBill(TDM& dm, int detailBillID);

// The parts of one type in partsID order, with their type's name
// (PartsTypeName); with a name filter only names containing it (trimmed).
// Throws DbError.
RecordSet partsOfType(TDM& dm, int partsTypeID, const QString& nameFilter = {});
// The same over the parts of every type.
RecordSet partsOfAnyType(TDM& dm, const QString& nameFilter);

// Trimmed craftworkValue texts of the category "主材下料工艺", the crafts a
// project binding can name; throws DbError.
QStringList cuttingCraftNames(TDM& dm);
