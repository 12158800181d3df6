#include "ProjectForm.h"

#include "prompt/Prompt.h"
#include "ui/shell/AppContext.h"
#include "work/ProjectCheck.h"

#include <QCheckBox>
#include <QComboBox>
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

// The choices in the order of the core's lists, each item carrying its key.
template <typename E, size_t N>
QComboBox* makeChoiceBox(QWidget* parent, const E (&values)[N], QString (*caption)(E), QString (*key)(E))
{
    auto* box = new QComboBox(parent);
    for (E v : values)
        box->addItem(caption(v), key(v));
    return box;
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
    , m_use(makeChoiceBox(this, kBuildingUses, buildingUseCaption, buildingUseKey))
    , m_drop(makeChoiceBox(this, kDropClasses, dropClassCaption, dropClassKey))
    , m_checks(new QCheckBox(QStringLiteral("保存下料单时按建筑规范检查护栏"), this))
{
    setWindowTitle(caption);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("工程名称"), m_name);
    form->addRow(QStringLiteral("工程下单日期"), m_start);
    form->addRow(QStringLiteral("工程发货日期"), m_end);
    form->addRow(QStringLiteral("工程描述"), m_desc);
    form->addRow(QStringLiteral("工程备注"), m_remark);
    form->addRow(QStringLiteral("建筑用途"), m_use);
    form->addRow(QStringLiteral("临空高度"), m_drop);
    form->addRow(QStringLiteral("合规检查"), m_checks);
    showCodeSettings({});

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

CodeSettings ProjectForm::codeSettings() const
{
    const CodeSettings defaults;
    return {buildingUseFromKey(m_use->currentData().toString()).value_or(defaults.use),
            dropClassFromKey(m_drop->currentData().toString()).value_or(defaults.drop), m_checks->isChecked()};
}

void ProjectForm::showCodeSettings(const CodeSettings& s)
{
    m_use->setCurrentIndex(m_use->findData(buildingUseKey(s.use)));
    m_drop->setCurrentIndex(m_drop->findData(dropClassKey(s.drop)));
    m_checks->setChecked(s.checksOn);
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
    ProcResult r;
    try {
        r = store(p, codeSettings());
    } catch (const DbError& e) {
        m_ctx.prompt.error(e.userText());
        return;
    }
    if (r.ok())
        m_ctx.prompt.information(kProcOkText);
    else if (m_ctx.dm.isOpen())   // a lost connection was reported by the data module
        m_ctx.prompt.error(kProcFailedText);
    accept();
}
