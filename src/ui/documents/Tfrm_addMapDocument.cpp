#include "Tfrm_addMapDocument.h"

#include "prompt/Prompt.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/BusyWindow.h"
#include "ui/shell/FileDialogs.h"
#include "work/DocumentWork.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QLineEdit* readOnlyEdit(const QString& text, QWidget* parent)
{
    auto* e = new QLineEdit(text, parent);
    e->setReadOnly(true);
    return e;
}
} // namespace

Tfrm_addMapDocument::Tfrm_addMapDocument(AppContext& ctx, FileDialogs& dialogs, const NewDocument& target,
                                         QWidget* parent)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_dialogs(dialogs)
    , m_target(target)
    , m_project(readOnlyEdit(target.projectName, this))
    , m_category(readOnlyEdit(target.categoryName, this))
    , m_name(new QLineEdit(this))
    , m_version(new QLineEdit(this))
    , m_description(new QLineEdit(this))
    , m_file(readOnlyEdit({}, this))
    , m_remark(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("增加文档"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("工程名称"), m_project);
    form->addRow(QStringLiteral("图文档类别"), m_category);
    form->addRow(QStringLiteral("文档名称"), m_name);
    form->addRow(QStringLiteral("版本号"), m_version);
    form->addRow(QStringLiteral("文档描述"), m_description);
    form->addRow(QStringLiteral("上传文件名称"), m_file);
    form->addRow(QStringLiteral("备注"), m_remark);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* choose = buttons->addButton(QStringLiteral("上传文件"), QDialogButtonBox::ActionRole);
    QPushButton* save = buttons->addButton(QStringLiteral("保存"), QDialogButtonBox::AcceptRole);
    QPushButton* close = buttons->addButton(QStringLiteral("关闭"), QDialogButtonBox::RejectRole);
    choose->setAutoDefault(false);
    connect(choose, &QPushButton::clicked, this, &Tfrm_addMapDocument::chooseFileClick);
    connect(save, &QPushButton::clicked, this, &Tfrm_addMapDocument::saveClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(520);
}

void Tfrm_addMapDocument::chooseFileClick()
{
    m_file->setText(m_dialogs.openFileName(this, {}));
}

void Tfrm_addMapDocument::saveClick()
{
    NewDocument d = m_target;
    d.documentName = m_name->text();
    d.versionNo = m_version->text();
    d.description = m_description->text();
    d.localPath = m_file->text();
    d.remark = m_remark->text();
    DocumentResult r;
    {
        // A drawing of some size takes a while to reach the store.
        BusyWindow busy(this);
        r = uploadDocument(m_ctx.dm, m_ctx.session.CurrentUser.userID.toInt(), d, m_ctx.makeStore);
    }
    if (r.done) {
        m_ctx.prompt.information(r.message);
        accept();
        return;
    }
    if (r.focusField.isEmpty())
        m_ctx.prompt.error(r.message);
    else
        m_ctx.prompt.information(r.message);
    const std::pair<const char*, QWidget*> boxes[] = {{"documentName", m_name},
                                                       {"versionNo", m_version},
                                                       {"description", m_description},
                                                       {"remark", m_remark},
                                                       {"localPath", m_file}};
    for (const auto& [field, box] : boxes)
        if (r.focusField == QLatin1String(field))
            box->setFocus();
}
