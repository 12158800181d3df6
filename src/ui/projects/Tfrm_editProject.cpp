#include "Tfrm_editProject.h"

#include "ui/shell/AppContext.h"
#include "work/CodeCheckWork.h"

#include <QLineEdit>

Tfrm_editProject::Tfrm_editProject(AppContext& ctx, int projectID, const NewProject& stored, QWidget* parent)
    : ProjectForm(ctx, QStringLiteral("修改工程"), parent)
    , m_projectID(projectID)
{
    showValues(stored);
    try {
        showCodeSettings(projectCodeSettings(ctx.dm, projectID));
    } catch (const DbError&) {
        // The defaults stay; the save reports a lost connection.
    }
    nameEdit()->setFocus();
}

ProcResult Tfrm_editProject::store(const NewProject& p, const CodeSettings& settings)
{
    return updateProjectWithSettings(m_ctx.dm, m_projectID, p, settings);
}
