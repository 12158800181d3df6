#pragma once
// The form shared by "增加工程" and "修改工程": name (required), order and
// delivery dates, description, remark, and the building-code settings of the
// project (use, drop height, checks on); the checks of ProjectCheck.
#include "core/CodeRules.h"
#include "data/Projects.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
struct AppContext;

class ProjectForm : public QDialog {
    Q_OBJECT
public:
    // "保存": checks the inputs, stores the project, reports and closes. A
    // refused input keeps the dialog open with the focus on it.
    void saveClick();

    QLineEdit* nameEdit() const { return m_name; }
    QDateEdit* startDateEdit() const { return m_start; }
    QDateEdit* endDateEdit() const { return m_end; }
    QLineEdit* descEdit() const { return m_desc; }
    QLineEdit* remarkEdit() const { return m_remark; }
    QComboBox* useBox() const { return m_use; }
    QComboBox* dropBox() const { return m_drop; }
    QCheckBox* checksBox() const { return m_checks; }

protected:
    ProjectForm(AppContext& ctx, const QString& caption, QWidget* parent);
    NewProject values() const;
    void showValues(const NewProject& p);
    CodeSettings codeSettings() const;
    void showCodeSettings(const CodeSettings& s);
    // Throws DbError.
    virtual ProcResult store(const NewProject& p, const CodeSettings& settings) = 0;

    AppContext& m_ctx;

private:
    QLineEdit* m_name;
    QDateEdit* m_start;
    QDateEdit* m_end;
    QLineEdit* m_desc;
    QLineEdit* m_remark;
    QComboBox* m_use;
    QComboBox* m_drop;
    QCheckBox* m_checks;
};
