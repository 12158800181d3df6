#include "UserForm.h"

#include "data/Users.h"
#include "prompt/Prompt.h"
#include "ui/basedata/BaseDataUi.h"
#include "ui/shell/AppContext.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace basedata_ui;

UserForm::UserForm(AppContext& ctx, const QString& title, QWidget* parent)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_logname(new QLineEdit(this))
    , m_password(new QLineEdit(this))
    , m_username(new QLineEdit(this))
    , m_email(new QLineEdit(this))
    , m_tel(new QLineEdit(this))
    , m_save(new QPushButton(QStringLiteral("保存"), this))
    , m_close(new QPushButton(QStringLiteral("关闭"), this))
{
    setWindowTitle(title);
    m_password->setEchoMode(QLineEdit::Password);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("登录名"), m_logname);
    form->addRow(QStringLiteral("密码"), m_password);
    form->addRow(QStringLiteral("用户姓名"), m_username);
    form->addRow(QStringLiteral("电子邮箱"), m_email);
    form->addRow(QStringLiteral("电话"), m_tel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttonRow({m_save, m_close}));
    resize(360, 220);
    connect(m_save, &QPushButton::clicked, this, [this] { saveClick(); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
}

bool UserForm::checkTexts(bool passwordRequired, const QString& emptyNameMessage)
{
    return requireText(m_ctx.prompt, m_logname, QStringLiteral("登录名不能为空"))
        && (!passwordRequired || requireText(m_ctx.prompt, m_password, QStringLiteral("登录密码不能为空")))
        && requireText(m_ctx.prompt, m_username, emptyNameMessage);
}

Tfrm_addUser::Tfrm_addUser(AppContext& ctx, QWidget* parent) : UserForm(ctx, QStringLiteral("增加用户"), parent) {}

void Tfrm_addUser::saveClick()
{
    if (!checkTexts(true, QStringLiteral("用户姓名不能为空")))
        return;
    const auto taken = checkedLookup(m_ctx.prompt, [&] { return lognameExists(m_ctx.dm, lognameEdit()->text()); });
    if (!taken)
        return;
    if (*taken) {
        m_ctx.prompt.information(QStringLiteral("已有同名的登录名，请更换登录名！"));
        lognameEdit()->setFocus();
        return;
    }
    reportProcResult(m_ctx.prompt, m_ctx.dm.callProc(QStringLiteral("insertProjectUser"),
                                                      {{"@logname", lognameEdit()->text().trimmed()},
                                                       {"@passwd", passwordEdit()->text().trimmed()},
                                                       {"@username", usernameEdit()->text().trimmed()},
                                                       {"@email", emailEdit()->text().trimmed()},
                                                       {"@telphone", telEdit()->text().trimmed()}}));
    accept();
}

Tfrm_modiUser::Tfrm_modiUser(AppContext& ctx, const UserListRow& user, QWidget* parent)
    : UserForm(ctx, QStringLiteral("修改用户"), parent), m_userID(user.userID)
{
    lognameEdit()->setText(user.logname);
    passwordEdit()->setPlaceholderText(QStringLiteral("不修改密码请留空"));
    usernameEdit()->setText(user.username);
    emailEdit()->setText(user.email);
    telEdit()->setText(user.telphone);
}

void Tfrm_modiUser::saveClick()
{
    // The password is not asked again: an empty box keeps the stored one.
    if (!checkTexts(false, QStringLiteral("姓名不能为空")))
        return;
    reportProcResult(m_ctx.prompt, m_ctx.dm.callProc(QStringLiteral("updateprojectuser"),
                                                      {{"@userID", m_userID},
                                                       {"@logname", lognameEdit()->text().trimmed()},
                                                       {"@passwd", passwordEdit()->text().trimmed()},
                                                       {"@username", usernameEdit()->text().trimmed()},
                                                       {"@email", emailEdit()->text().trimmed()},
                                                       {"@telphone", telEdit()->text().trimmed()}}));
    accept();
}
