#pragma once
// "用户数据权限": the projects of other users granted to one target user,
// and those he may still be granted. Opened maximised and modal from the
// users window; every other user's grants stay as they are.
#include "data/Users.h"
#include "ui/basedata/RowTableModel.h"

#include <QDialog>

struct AppContext;
class QLabel;
class QLineEdit;
class QTableView;
class QTreeWidget;
class QTabWidget;

class Tfrm_userDataAuth : public QDialog {
public:
    Tfrm_userDataAuth(AppContext& ctx, int targetUserID, const QString& targetName, QWidget* parent = nullptr);

    void grantClick();
    void withdrawClick();
    // The four 查找 buttons: the page and what its edit searches.
    void searchGrantable(ProjectSearch by);
    void searchGranted(ProjectSearch by);

    QTreeWidget* grantableList() const { return m_grantable; }
    QTableView* grantedGrid() const { return m_grantedGrid; }
    QLineEdit* grantableNameEdit() const { return m_grantableName; }
    QLineEdit* grantableCreatorEdit() const { return m_grantableCreator; }
    QLineEdit* grantedNameEdit() const { return m_grantedName; }
    QLineEdit* grantedCreatorEdit() const { return m_grantedCreator; }
    QLabel* statusText() const { return m_status; }
    const QList<GrantedProject>& granted() const { return m_granted->rows(); }

private:
    void loadGrantable(ProjectSearch by = ProjectSearch::Name, const QString& text = {});
    void loadGranted(ProjectSearch by = ProjectSearch::Name, const QString& text = {});

    AppContext& m_ctx;
    int m_target;
    QTreeWidget* m_grantable;
    QTableView* m_grantedGrid;
    RowTableModel<GrantedProject>* m_granted;
    QLineEdit* m_grantableName;
    QLineEdit* m_grantableCreator;
    QLineEdit* m_grantedName;
    QLineEdit* m_grantedCreator;
    QLabel* m_status;
};
