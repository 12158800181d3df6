#include "Tfrm_user.h"

#include "Tfrm_userDataAuth.h"
#include "UserForm.h"
#include "prompt/Prompt.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/WindowRoutines.h"

#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace basedata_ui;

namespace {

const QString kNoUserChosen = QStringLiteral("请先在“用户信息”中选择一个用户");

// Runs a read; a database error shows the usual message and gives nothing.
template <typename F>
auto checkedRead(Prompt& prompt, F read) -> std::optional<decltype(read())>
{
    try {
        return read();
    } catch (const DbError&) {
        prompt.error(kDbErrorText);
        return std::nullopt;
    }
}

} // namespace

Tfrm_user::Tfrm_user(AppContext& ctx, QWidget* parent)
    : QWidget(parent)
    , m_ctx(ctx)
    , m_pages(new QTabWidget(this))
    , m_usersGrid(makeGrid(this))
    , m_grantedGrid(makeGrid(this))
    , m_functionList(new QTreeWidget(this))
    , m_users(new RowTableModel<UserListRow>(
          {
              {QStringLiteral("登录名"), [](const UserListRow& u) { return QVariant(u.logname); }},
              {QStringLiteral("用户姓名"), [](const UserListRow& u) { return QVariant(u.username); }},
              {QStringLiteral("电子邮箱"), [](const UserListRow& u) { return QVariant(u.email); }},
              {QStringLiteral("电话"), [](const UserListRow& u) { return QVariant(u.telphone); }},
          },
          this))
    , m_granted(new RowTableModel<FunctionRow>(
          {
              {QStringLiteral("用户名称"), [this](const FunctionRow&) { return QVariant(m_selectedName); }},
              {QStringLiteral("功能名称"), [](const FunctionRow& f) { return QVariant(f.funName); }},
          },
          this))
{
    setWindowTitle(QStringLiteral("用户及权限设置"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* bar = new QToolBar(this);
    addToolButton(bar, QStringLiteral("新增用户"), [this] { addUserClick(); });
    addToolButton(bar, QStringLiteral("修改用户"), [this] { editUserClick(); });
    addToolButton(bar, QStringLiteral("删除用户"), [this] { deleteUserClick(); });
    addToolButton(bar, QStringLiteral("用户数据权限"), [this] { dataAuthClick(); });
    m_usersGrid->setModel(m_users);
    connect(m_usersGrid, &QTableView::clicked, this, [this] { userCellClick(); });
    m_pages->addTab(m_usersGrid, QStringLiteral("用户信息"));

    auto* grantedBar = new QToolBar(this);
    addToolButton(grantedBar, QStringLiteral("删除"), [this] { withdrawClick(); });
    m_grantedGrid->setModel(m_granted);
    m_pages->addTab(toolbarPage(grantedBar, m_grantedGrid, this), QStringLiteral("用户功能权限"));

    auto* grantBar = new QToolBar(this);
    addToolButton(grantBar, QStringLiteral("授权"), [this] { grantClick(); });
    m_functionList->setHeaderLabels({QStringLiteral("功能名称"), QStringLiteral("功能ID")});
    m_functionList->setRootIsDecorated(false);
    m_pages->addTab(toolbarPage(grantBar, m_functionList, this), QStringLiteral("系统功能权限"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(m_pages);
    loadUsers();
    loadFunctionList();
}

void Tfrm_user::loadUsers()
{
    const auto rows = checkedRead(m_ctx.prompt, [&] { return listUsers(m_ctx.dm); });
    m_users->setRows(rows.value_or(QList<UserListRow>{}));
    selectFirstRow(m_usersGrid);
    FitGridColumns(m_usersGrid, 5);
}

void Tfrm_user::loadGranted()
{
    if (!m_selected)
        return;
    const auto rows = checkedRead(m_ctx.prompt, [&] { return grantedFunctions(m_ctx.dm, *m_selected); });
    m_granted->setRows(rows.value_or(QList<FunctionRow>{}));
    selectFirstRow(m_grantedGrid);
}

void Tfrm_user::loadFunctionList()
{
    m_functionList->clear();
    const auto rows = checkedRead(m_ctx.prompt, [&] { return ungrantedFunctions(m_ctx.dm, m_selected); });
    for (const FunctionRow& f : rows.value_or(QList<FunctionRow>{})) {
        auto* item = new QTreeWidgetItem(m_functionList, {f.funName, QString::number(f.funID)});
        item->setCheckState(0, Qt::Unchecked);
    }
}

void Tfrm_user::userCellClick()
{
    const int row = currentRow(m_usersGrid);
    if (row < 0) {
        m_ctx.prompt.information(kNoRecord);
        return;
    }
    m_selected = m_users->row(row).userID;
    m_selectedName = m_users->row(row).username;
    loadGranted();
    loadFunctionList();
}

void Tfrm_user::addUserClick()
{
    Tfrm_addUser dialog(m_ctx, this);
    modal.run(dialog);
    loadUsers();
}

void Tfrm_user::editUserClick()
{
    const int row = currentRow(m_usersGrid);
    if (row < 0) {
        m_ctx.prompt.information(kNoRecordBang);
        return;
    }
    Tfrm_modiUser dialog(m_ctx, m_users->row(row), this);
    modal.run(dialog);
    loadUsers();
}

void Tfrm_user::deleteUserClick()
{
    const int row = currentRow(m_usersGrid);
    if (row < 0) {
        m_ctx.prompt.information(kNoRecord);
        return;
    }
    const int userID = m_users->row(row).userID;
    if (!m_ctx.prompt.question(kConfirmDelete))
        return;
    const AuthResult r = deleteUser(m_ctx.dm, userID);
    if (!r.ok) {
        m_ctx.prompt.information(r.reason);
        return;
    }
    if (m_selected == userID) {
        m_selected.reset();
        m_granted->setRows({});
        loadFunctionList();
    }
    loadUsers();
}

void Tfrm_user::grantClick()
{
    // Without a chosen user the grants would go to nobody.
    if (!m_selected) {
        m_ctx.prompt.information(kNoUserChosen);
        return;
    }
    for (int i = 0; i < m_functionList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_functionList->topLevelItem(i);
        if (item->checkState(0) != Qt::Checked)
            continue;
        const AuthResult r = grantFunction(m_ctx.dm, *m_selected, item->text(1).trimmed().toInt());
        if (!r.ok)
            m_ctx.prompt.error(r.reason);
    }
    // Once for all the ticked rows, not per row.
    loadGranted();
    m_ctx.prompt.information(kProcOkText);
    loadFunctionList();
}

void Tfrm_user::withdrawClick()
{
    if (!m_selected)
        return;   // the grid has not been loaded
    const int row = currentRow(m_grantedGrid);
    if (row < 0) {
        m_ctx.prompt.information(kNoRecord);
        return;
    }
    const int funID = m_granted->row(row).funID;
    if (!m_ctx.prompt.question(kConfirmDelete))
        return;
    const AuthResult r = revokeFunction(m_ctx.dm, *m_selected, funID);
    if (!r.ok)
        m_ctx.prompt.information(r.reason);
    loadGranted();
    loadFunctionList();
}

void Tfrm_user::dataAuthClick()
{
    const int row = currentRow(m_usersGrid);
    if (row < 0) {
        m_ctx.prompt.information(kNoRecord);
        return;
    }
    const UserListRow& user = m_users->row(row);
    Tfrm_userDataAuth window(m_ctx, user.userID, user.username, this);
    modal.run(window);
}
