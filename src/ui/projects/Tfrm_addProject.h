#pragma once
// "增加工程": the project form, emptied and set to today each time it shows.
#include "ProjectForm.h"

class Tfrm_addProject : public ProjectForm {
    Q_OBJECT
public:
    explicit Tfrm_addProject(AppContext& ctx, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    ProcResult store(const NewProject& p, const CodeSettings& settings) override;

private:
    // Empty edits and today's date, each time the dialog is shown.
    void clearInputs();
};
