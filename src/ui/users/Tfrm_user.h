#pragma once
// "用户及权限设置" (frm_user1): the users (never their passwords), the
// functions granted to the chosen user and those he may still be granted.
#include "data/Users.h"
#include "ui/basedata/BaseDataUi.h"
#include "ui/basedata/RowTableModel.h"

#include <QWidget>
#include <optional>

struct AppContext;
class QTableView;
class QTreeWidget;
class QTabWidget;

class Tfrm_user : public QWidget {
public:
    explicit Tfrm_user(AppContext& ctx, QWidget* parent = nullptr);

    void addUserClick();
    void editUserClick();
    void deleteUserClick();
    // Opens 用户数据权限 for the user under the grid's cursor.
    void dataAuthClick();
    // A click on a cell of the users grid: that row's user is the selected one.
    void userCellClick();
    void grantClick();
    void withdrawClick();

    QTableView* usersGrid() const { return m_usersGrid; }
    QTableView* grantedGrid() const { return m_grantedGrid; }
    QTreeWidget* functionList() const { return m_functionList; }
    QTabWidget* pages() const { return m_pages; }
    const QList<UserListRow>& users() const { return m_users->rows(); }
    std::optional<int> selectedUser() const { return m_selected; }

    basedata_ui::ModalRunner modal;

private:
    void loadUsers();
    void loadGranted();
    void loadFunctionList();

    AppContext& m_ctx;
    std::optional<int> m_selected;
    QString m_selectedName;
    QTabWidget* m_pages;
    QTableView* m_usersGrid;
    QTableView* m_grantedGrid;
    QTreeWidget* m_functionList;
    RowTableModel<UserListRow>* m_users;
    RowTableModel<FunctionRow>* m_granted;
};
