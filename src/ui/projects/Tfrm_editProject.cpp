#include "Tfrm_editProject.h"

#include "ui/shell/AppContext.h"

#include <QLineEdit>

Tfrm_editProject::Tfrm_editProject(AppContext& ctx, int projectID, const NewProject& stored, QWidget* parent)
    : ProjectForm(ctx, QStringLiteral("修改工程"), parent)
    , m_projectID(projectID)
{
    showValues(stored);
    nameEdit()->setFocus();
}

ProcResult Tfrm_editProject::store(const NewProject& p)
{
    return updateProject(m_ctx.dm, m_projectID, p);
}
