#include "Tfrm_addProject.h"

#include "ui/shell/AppContext.h"
#include "ui/shell/WindowRoutines.h"
#include "work/CodeCheckWork.h"

#include <QDateEdit>
#include <QLineEdit>

Tfrm_addProject::Tfrm_addProject(AppContext& ctx, QWidget* parent)
    : ProjectForm(ctx, QStringLiteral("增加工程"), parent)
{
    clearInputs();
}

void Tfrm_addProject::showEvent(QShowEvent* event)
{
    clearInputs();
    nameEdit()->setFocus();
    ProjectForm::showEvent(event);
}

void Tfrm_addProject::clearInputs()
{
    ClearEdits(this);
    SetToday(startDateEdit());
    SetToday(endDateEdit());
    showCodeSettings({});
}

ProcResult Tfrm_addProject::store(const NewProject& p, const CodeSettings& settings)
{
    return insertProjectWithSettings(m_ctx.dm, m_ctx.session.CurrentUser.userID.toInt(), p, settings);
}
