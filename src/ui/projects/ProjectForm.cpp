#include "ProjectForm.h"

#include "prompt/Prompt.h"
#include "ui/shell/AppContext.h"
#include "work/ProjectCheck.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QDateEdit* makeDatePicker(QWidget* parent)
{
    auto* d = new QDateEdit(parent);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return d;
}
} // namespace

ProjectForm::ProjectForm(AppContext& ctx, const QString& caption, QWidget* parent)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_name(new QLineEdit(this))
    , m_start(makeDatePicker(this))
    , m_end(makeDatePicker(this))
    , m_desc(new QLineEdit(this))
    , m_remark(new QLineEdit(this))
{
    setWindowTitle(caption);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("工程名称"), m_name);
    form->addRow(QStringLiteral("工程下单日期"), m_start);
    form->addRow(QStringLiteral("工程发货日期"), m_end);
    form->addRow(QStringLiteral("工程描述"), m_desc);
    form->addRow(QStringLiteral("工程备注"), m_remark);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* save = buttons->addButton(QStringLiteral("保存"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    save->setDefault(true);
    connect(save, &QPushButton::clicked, this, &ProjectForm::saveClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(420);
}

NewProject ProjectForm::values() const
{
    return {m_name->text().trimmed(), m_start->date(), m_end->date(), m_desc->text().trimmed(),
            m_remark->text().trimmed()};
}

void ProjectForm::showValues(const NewProject& p)
{
    m_name->setText(p.name);
    m_start->setDate(p.startDate);
    m_end->setDate(p.endDate);
    m_desc->setText(p.description);
    m_remark->setText(p.remark);
}

void ProjectForm::saveClick()
{
    const NewProject p = values();
    ProjectField field = ProjectField::None;
    const QString problem = projectProblem(p, &field);
    if (!problem.isEmpty()) {
        m_ctx.prompt.information(problem);
        switch (field) {
        case ProjectField::EndDate: m_end->setFocus(); break;
        case ProjectField::Description: m_desc->setFocus(); break;
        case ProjectField::Remark: m_remark->setFocus(); break;
        default: m_name->setFocus(); break;
        }
        return;
    }
    const ProcResult r = store(p);
    if (r.ok())
        m_ctx.prompt.information(kProcOkText);
    else if (m_ctx.dm.isOpen())   // a lost connection was reported by the data module
        m_ctx.prompt.error(kProcFailedText);
    accept();
}
