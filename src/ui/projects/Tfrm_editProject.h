#pragma once
// "修改工程": the project form filled from a stored project.
#include "ProjectForm.h"

class Tfrm_editProject : public ProjectForm {
    Q_OBJECT
public:
    Tfrm_editProject(AppContext& ctx, int projectID, const NewProject& stored, QWidget* parent = nullptr);

protected:
    ProcResult store(const NewProject& p, const CodeSettings& settings) override;

private:
    int m_projectID;
};
