#pragma once
// "增加用户" and "修改用户": one form of five boxes. The password box never
// shows a password: it starts empty, and on "修改用户" an empty box keeps
// the stored one.
#include <QDialog>

struct AppContext;
class QLineEdit;
class QPushButton;

class UserForm : public QDialog {
public:
    QLineEdit* lognameEdit() const { return m_logname; }
    QLineEdit* passwordEdit() const { return m_password; }
    QLineEdit* usernameEdit() const { return m_username; }
    QLineEdit* emailEdit() const { return m_email; }
    QLineEdit* telEdit() const { return m_tel; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* closeButton() const { return m_close; }

protected:
    UserForm(AppContext& ctx, const QString& title, QWidget* parent);
    // The checks of both dialogs; false after the message, with the box focused.
    bool checkTexts(bool passwordRequired, const QString& emptyNameMessage);
    virtual void saveClick() = 0;
    AppContext& m_ctx;

private:
    QLineEdit* m_logname;
    QLineEdit* m_password;
    QLineEdit* m_username;
    QLineEdit* m_email;
    QLineEdit* m_tel;
    QPushButton* m_save;
    QPushButton* m_close;
};

class Tfrm_addUser : public UserForm {
public:
    explicit Tfrm_addUser(AppContext& ctx, QWidget* parent = nullptr);

protected:
    void saveClick() override;
};

struct UserListRow;

class Tfrm_modiUser : public UserForm {
public:
    Tfrm_modiUser(AppContext& ctx, const UserListRow& user, QWidget* parent = nullptr);

protected:
    void saveClick() override;

private:
    int m_userID;
};
