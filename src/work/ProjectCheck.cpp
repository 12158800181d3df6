#include "ProjectCheck.h"

QString projectProblem(const NewProject& p, ProjectField* field)
{
    ProjectField which = ProjectField::None;
    QString message;
    if (p.name.trimmed().isEmpty()) {
        which = ProjectField::Name;
        message = kProjectNameEmptyText;
    } else if (p.endDate < p.startDate) {
        // A workshop cannot ship before the order: such dates are a typing slip.
        which = ProjectField::EndDate;
        message = kDeliveryBeforeOrderText;
    }
    if (field)
        *field = which;
    return message;
}
