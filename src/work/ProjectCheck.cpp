#include "ProjectCheck.h"

#include "data/TextLimits.h"

QString projectProblem(const NewProject& p, ProjectField* field)
{
    ProjectField which = ProjectField::None;
    QString message;
    if (p.name.trimmed().isEmpty()) {
        which = ProjectField::Name;
        message = kProjectNameEmptyText;
    } else if (QString column;
               !(message = rowTextProblem(QStringLiteral("mainProject"),
                                          {{"proJectName", p.name.trimmed()},
                                           {"projectDesc", p.description.trimmed()},
                                           {"remark", p.remark.trimmed()}},
                                          &column))
                    .isEmpty()) {
        which = column == QLatin1String("projectDesc") ? ProjectField::Description
              : column == QLatin1String("remark")      ? ProjectField::Remark
                                                       : ProjectField::Name;
    } else if (p.endDate < p.startDate) {
        // A workshop cannot ship before the order: such dates are a typing slip.
        which = ProjectField::EndDate;
        message = kDeliveryBeforeOrderText;
    }
    if (field)
        *field = which;
    return message;
}
