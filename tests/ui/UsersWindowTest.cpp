// 用户及权限设置 on both databases: the users grid without passwords, the
// shared add/edit form, grants of one user only, and the refusals that keep
// an administrator and keep projects openable.
#include "basedata/BaseDataFixture.h"

#include "data/Projects.h"
#include "data/Users.h"
#include "ui/Screenshot.h"
#include "ui/UserInput.h"
#include "ui/projects/Tfrm_openProject.h"
#include "ui/shell/ChildWindows.h"
#include "ui/users/Tfrm_user.h"
#include "ui/users/Tfrm_userDataAuth.h"
#include "ui/users/UserForm.h"

#include <QImage>
#include <QLabel>
#include <QTabWidget>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

class UsersWindow : public BaseDataWindowTest {
protected:
    void SetUp() override
    {
        BaseDataWindowTest::SetUp();
        admin = add("admin", QStringLiteral("管理员"), true);
        alice = add("alice", QStringLiteral("爱丽丝"), false);
        bob = add("bob", QStringLiteral("鲍勃"), false);
    }

    int add(const QString& login, const QString& name, bool all)
    {
        const AddUserResult r = addUser(*dm, {login, "pw-" + login, name, {}, {}}, all);
        EXPECT_TRUE(r.userID) << r.reason.toStdString();
        return r.userID.value_or(0);
    }

    // Clicks the users grid on the row of that login name.
    static void chooseUser(Tfrm_user& w, const QString& login)
    {
        ASSERT_TRUE(selectRow(w.usersGrid(), 0, login));
        w.userCellClick();
    }

    static QStringList listed(const QTreeWidget* list)
    {
        QStringList ids;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            ids << list->topLevelItem(i)->text(1);
        return ids;
    }

    static void tick(QTreeWidget* list, const QString& funID)
    {
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(1) == funID)
                list->topLevelItem(i)->setCheckState(0, Qt::Checked);
    }

    int admin = 0, alice = 0, bob = 0;
};

TEST_P(UsersWindow, OpensFromTheNavigationAndShowsNoPassword)
{
    std::unique_ptr<QWidget> w(createChildWindow("frm_user1", *ctx, nullptr));
    auto* window = dynamic_cast<Tfrm_user*>(w.get());
    ASSERT_NE(window, nullptr);
    const QAbstractItemModel* m = window->usersGrid()->model();
    ASSERT_EQ(m->rowCount(), 3);
    for (int c = 0; c < m->columnCount(); ++c) {
        EXPECT_NE(m->headerData(c, Qt::Horizontal).toString(), QStringLiteral("密码"));
        for (int r = 0; r < m->rowCount(); ++r) {
            const QString cell = m->index(r, c).data().toString();
            EXPECT_FALSE(cell.contains("pw-") || cell.contains("$argon2")) << cell.toStdString();
        }
    }
    // Before a user is chosen the list offers every function.
    EXPECT_EQ(listed(window->functionList()).size(), kFunctionCount);
}

// The add dialog's checks in order, then a user who can log in.
TEST_P(UsersWindow, AddUserChecksAndStoresAHash)
{
    Tfrm_user window(*ctx);
    struct Step {
        QString login, password, name, message;
    };
    const QList<Step> refused{
        {" ", "x", "n", QStringLiteral("登录名不能为空")},
        {"carol", " ", "n", QStringLiteral("登录密码不能为空")},
        {"carol", "x", " ", QStringLiteral("用户姓名不能为空")},
        {" alice ", "x", "n", QStringLiteral("已有同名的登录名，请更换登录名！")},
    };
    script<Tfrm_addUser>(window.modal, [&](Tfrm_addUser& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("增加用户"));
        EXPECT_EQ(f.passwordEdit()->echoMode(), QLineEdit::Password);
        auto* form = f.findChild<QFormLayout*>();
        ASSERT_NE(form, nullptr);
        auto* emailLabel = qobject_cast<QLabel*>(form->labelForField(f.emailEdit()));
        ASSERT_NE(emailLabel, nullptr);
        EXPECT_EQ(emailLabel->text(), QStringLiteral("电子邮箱"));
        for (const Step& s : refused) {
            f.lognameEdit()->setText(s.login);
            f.passwordEdit()->setText(s.password);
            f.usernameEdit()->setText(s.name);
            f.saveButton()->click();
            EXPECT_EQ(prompt.last(), s.message);
            EXPECT_NE(f.result(), QDialog::Accepted);
        }
        f.lognameEdit()->setText(" carol ");
        f.passwordEdit()->setText(QStringLiteral("卡 '罗尔"));
        f.usernameEdit()->setText(QStringLiteral("卡罗尔"));
        f.saveButton()->click();
    });
    window.addUserClick();
    EXPECT_EQ(prompt.last(), kProcOkText);
    EXPECT_EQ(window.users().size(), 4);
    const auto id = verifyLogin(*dm, "carol", QStringLiteral("卡 '罗尔"));
    ASSERT_TRUE(id);
    EXPECT_TRUE(dm->scalar("SELECT passwd FROM projectuser WHERE userID = ?", {*id}).toString().startsWith("$argon2id"));
}

// The edit form opens without the password; an empty box keeps it, a typed
// one replaces it.
TEST_P(UsersWindow, EditWithAnEmptyPasswordKeepsTheLogin)
{
    Tfrm_user window(*ctx);
    ASSERT_TRUE(selectRow(window.usersGrid(), 0, "alice"));
    script<Tfrm_modiUser>(window.modal, [&](Tfrm_modiUser& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("修改用户"));
        EXPECT_EQ(f.lognameEdit()->text(), "alice");
        EXPECT_TRUE(f.passwordEdit()->text().isEmpty());
        f.usernameEdit()->setText(" ");
        f.saveButton()->click();
        EXPECT_EQ(prompt.last(), QStringLiteral("姓名不能为空"));
        f.usernameEdit()->setText(QStringLiteral("爱丽丝二"));
        f.saveButton()->click();
    });
    window.editUserClick();
    EXPECT_EQ(prompt.last(), kProcOkText);
    EXPECT_EQ(verifyLogin(*dm, "alice", "pw-alice"), alice);
    EXPECT_TRUE(selectRow(window.usersGrid(), 1, QStringLiteral("爱丽丝二")));

    ASSERT_TRUE(selectRow(window.usersGrid(), 0, "alice"));
    script<Tfrm_modiUser>(window.modal, [&](Tfrm_modiUser& f) {
        f.passwordEdit()->setText("new-one");
        f.saveButton()->click();
    });
    window.editUserClick();
    EXPECT_EQ(verifyLogin(*dm, "alice", "new-one"), alice);
    EXPECT_FALSE(verifyLogin(*dm, "alice", "pw-alice"));
}

// 授权 needs a chosen user; granted functions leave the list; withdrawing
// alice's function keeps bob's.
TEST_P(UsersWindow, GrantAndWithdrawTouchOneUser)
{
    Tfrm_user window(*ctx);
    tick(window.functionList(), "3");
    window.grantClick();
    EXPECT_EQ(prompt.last(), QStringLiteral("请先在“用户信息”中选择一个用户"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM userFunAuth WHERE userID <> ?", {admin}), 0);

    chooseUser(window, "bob");
    tick(window.functionList(), "3");
    window.grantClick();
    chooseUser(window, "alice");
    window.grantClick();   // nothing ticked
    EXPECT_EQ(prompt.last(), kProcOkText);
    tick(window.functionList(), "3");
    tick(window.functionList(), "5");
    window.grantClick();
    EXPECT_EQ(prompt.last(), kProcOkText);
    EXPECT_EQ(listed(window.functionList()), (QStringList{"1", "2", "4", "6"}));
    ASSERT_EQ(window.grantedGrid()->model()->rowCount(), 2);
    EXPECT_EQ(window.grantedGrid()->model()->index(0, 0).data().toString(), QStringLiteral("爱丽丝"));

    ASSERT_TRUE(selectRow(window.grantedGrid(), 1, dm->scalar("SELECT funName FROM funTab WHERE FunID = 3").toString()));
    window.withdrawClick();
    EXPECT_EQ(prompt.last(), QStringLiteral("删除操作是不可逆的、确定要删除选择的记录吗?"));
    EXPECT_FALSE(hasFunction(*dm, alice, kFunDocuments));
    EXPECT_TRUE(hasFunction(*dm, alice, kFunBaseData));
    EXPECT_TRUE(hasFunction(*dm, bob, kFunDocuments));
    EXPECT_TRUE(listed(window.functionList()).contains("3"));
}

// The only administrator keeps 系统管理维护 and cannot be deleted; a user
// with projects is not deleted; a plain user goes with his grants.
TEST_P(UsersWindow, DeletesThatWouldStrandSomethingAreRefused)
{
    ASSERT_TRUE(insertProject(*dm, bob, {QStringLiteral("鲍勃的阳台"), QDate(2026, 1, 1), QDate(2026, 2, 1), {}, {}}).ok());
    ASSERT_TRUE(grantFunction(*dm, alice, kFunFeeding).ok);
    Tfrm_user window(*ctx);

    chooseUser(window, "admin");
    ASSERT_TRUE(selectRow(window.grantedGrid(), 1, dm->scalar("SELECT funName FROM funTab WHERE FunID = 6").toString()));
    window.withdrawClick();
    EXPECT_EQ(prompt.last(), kLastAdminText);
    EXPECT_TRUE(hasFunction(*dm, admin, kFunSystem));

    struct Case {
        QString login;
        QString message;   // empty: deleted
    };
    const QList<Case> cases{
        {"admin", kLastAdminDeleteText},
        {"bob", kOwnsProjectsText},
        {"alice", {}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(selectRow(window.usersGrid(), 0, c.login));
        window.deleteUserClick();
        const bool gone = count("SELECT COUNT(*) FROM projectuser WHERE logname = ?", {c.login}) == 0;
        EXPECT_EQ(gone, c.message.isEmpty()) << c.login.toStdString();
        if (!c.message.isEmpty()) {
            EXPECT_EQ(prompt.last(), c.message);
        }
    }
    EXPECT_EQ(window.users().size(), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM userFunAuth WHERE userID = ?", {alice}), 0);
}


class DataAuthWindow : public UsersWindow {
protected:
    int project(int owner, const QString& name)
    {
        const ProcResult r = insertProject(*dm, owner, {name, QDate(2026, 1, 1), QDate(2026, 2, 1), {}, {}});
        EXPECT_TRUE(r.ok());
        return r.out.value("@returnProjectID").toInt();
    }

    static QStringList names(const QTreeWidget* list)
    {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out << list->topLevelItem(i)->text(0);
        return out;
    }

    static void tickProject(QTreeWidget* list, int projectID)
    {
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(7) == QString::number(projectID))
                list->topLevelItem(i)->setCheckState(0, Qt::Checked);
    }

    // Whether the user's open-project dialog (opened afresh) lists it.
    bool openable(int userID, int projectID)
    {
        session.CurrentUser.userID = QString::number(userID);
        Tfrm_openProject dialog(*ctx);
        return dialog.tickProject(projectID);
    }
};

// Opened from the users window for the row's user: his own projects are
// never offered; a grant moves the project to the granted grid and opens it
// for him; withdrawing it keeps bob's grant of the same project.
TEST_P(DataAuthWindow, GrantAndWithdrawForTheTargetUserOnly)
{
    const int own = project(alice, QStringLiteral("爱丽丝的阳台"));
    const int p = project(admin, QStringLiteral("东区 阳台'一期'"));
    const int other = project(bob, QStringLiteral("西区护栏"));
    ASSERT_TRUE(grantProject(*dm, bob, p).ok);

    Tfrm_user users(*ctx);
    ASSERT_TRUE(selectRow(users.usersGrid(), 0, "alice"));
    int opened = 0;
    script<Tfrm_userDataAuth>(users.modal, [&](Tfrm_userDataAuth& w) {
        EXPECT_EQ(w.statusText()->text(), QStringLiteral("当前代授权用户：爱丽丝"));
        EXPECT_EQ(w.grantableList()->headerItem()->text(7), QStringLiteral("工程编号"));
        EXPECT_EQ(names(w.grantableList()), (QStringList{QStringLiteral("东区 阳台'一期'"), QStringLiteral("西区护栏")}));
        w.grantClick();   // nothing ticked: nothing happens
        EXPECT_TRUE(prompt.log.empty());
        tickProject(w.grantableList(), p);
        w.grantClick();
        EXPECT_EQ(prompt.last(), kProcOkText);
        EXPECT_EQ(names(w.grantableList()), (QStringList{QStringLiteral("西区护栏")}));
        ASSERT_EQ(w.granted().size(), 1);
        EXPECT_EQ(w.granted()[0].creator, QStringLiteral("管理员"));
        EXPECT_TRUE(openable(alice, p));

        ASSERT_TRUE(selectRow(w.grantedGrid(), 1, QStringLiteral("东区 阳台'一期'")));
        w.withdrawClick();
        EXPECT_EQ(prompt.last(), QStringLiteral("删除操作是不可逆的、确定要删除选择的记录吗?"));
        EXPECT_TRUE(w.granted().isEmpty());
        EXPECT_EQ(names(w.grantableList()).size(), 2);
        w.withdrawClick();
        EXPECT_EQ(prompt.last(), QStringLiteral("当前没有记录"));
    }, &opened);
    users.dataAuthClick();
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(openable(alice, p));
    EXPECT_TRUE(openable(bob, p));
    EXPECT_TRUE(openable(alice, own));
    EXPECT_FALSE(openable(alice, other));
}

// The four searches: by project name and by creator on both pages; a quote
// is searched as itself.
TEST_P(DataAuthWindow, SearchesMatchNamesAndCreators)
{
    const int quoted = project(admin, QStringLiteral("东区 阳台'一期'"));
    project(admin, QStringLiteral("东区二期"));
    const int west = project(bob, QStringLiteral("西区护栏"));
    ASSERT_TRUE(grantProject(*dm, alice, quoted).ok);
    ASSERT_TRUE(grantProject(*dm, alice, west).ok);
    Tfrm_userDataAuth w(*ctx, alice, QStringLiteral("爱丽丝"));

    w.grantableNameEdit()->setText(QStringLiteral(" 二 "));
    w.searchGrantable(ProjectSearch::Name);
    EXPECT_EQ(names(w.grantableList()), (QStringList{QStringLiteral("东区二期")}));
    w.grantableCreatorEdit()->setText(QStringLiteral("鲍"));
    w.searchGrantable(ProjectSearch::Creator);
    EXPECT_TRUE(names(w.grantableList()).isEmpty());   // bob's only project is granted already

    struct Case {
        ProjectSearch by;
        QString text;
        QStringList projects;
    };
    const QList<Case> cases{
        {ProjectSearch::Name, "'", {QStringLiteral("东区 阳台'一期'")}},
        {ProjectSearch::Name, "", {QStringLiteral("东区 阳台'一期'"), QStringLiteral("西区护栏")}},
        {ProjectSearch::Creator, QStringLiteral("鲍勃"), {QStringLiteral("西区护栏")}},
        {ProjectSearch::Creator, QStringLiteral("爱丽丝"), {}},
    };
    for (const Case& c : cases) {
        (c.by == ProjectSearch::Name ? w.grantedNameEdit() : w.grantedCreatorEdit())->setText(c.text);
        w.searchGranted(c.by);
        QStringList got;
        for (const GrantedProject& g : w.granted())
            got << g.projectName;
        EXPECT_EQ(got, c.projects) << c.text.toStdString();
    }
}

// Enter in a search box runs the search beside it, on either page.
TEST_P(DataAuthWindow, EnterInASearchBoxRunsItsOwnSearch)
{
    project(admin, QStringLiteral("东区二期"));
    project(bob, QStringLiteral("西区护栏"));
    ASSERT_TRUE(grantProject(*dm, alice, project(bob, QStringLiteral("北区"))).ok);
    ASSERT_TRUE(grantProject(*dm, alice, project(admin, QStringLiteral("南区"))).ok);
    Tfrm_userDataAuth w(*ctx, alice, QStringLiteral("爱丽丝"));
    w.show();
    const auto grantedNames = [&w] {
        QStringList got;
        for (const GrantedProject& g : w.granted())
            got << g.projectName;
        return got;
    };

    typeInto(w.grantableCreatorEdit(), QStringLiteral("鲍勃"));
    EXPECT_EQ(names(w.grantableList()), (QStringList{QStringLiteral("西区护栏")}));
    typeInto(w.grantableNameEdit(), QStringLiteral("东区"));
    EXPECT_EQ(names(w.grantableList()), (QStringList{QStringLiteral("东区二期")}));

    w.findChild<QTabWidget*>()->setCurrentIndex(1);
    typeInto(w.grantedNameEdit(), QStringLiteral("南"));
    EXPECT_EQ(grantedNames(), (QStringList{QStringLiteral("南区")}));
    typeInto(w.grantedCreatorEdit(), QStringLiteral("鲍勃"));
    EXPECT_EQ(grantedNames(), (QStringList{QStringLiteral("北区")}));
    EXPECT_TRUE(prompt.log.empty()) << prompt.texts().join('|').toStdString();
}

class UsersScreenshot : public DataAuthWindow {};

// The users window on the granted-functions page of alice, and her
// data-permission window.
TEST_P(UsersScreenshot, UsersAndDataPermissionWindows)
{
    if (GetParam() != Backend::Sqlite)
        GTEST_SKIP() << "one set of pictures is enough";
    ASSERT_TRUE(grantFunction(*dm, alice, kFunFeeding).ok);
    ASSERT_TRUE(grantFunction(*dm, alice, kFunDocuments).ok);
    const int p = project(admin, QStringLiteral("东区阳台护栏一期"));
    project(bob, QStringLiteral("西区护栏"));
    project(admin, QStringLiteral("南区玻璃栏杆"));
    ASSERT_TRUE(grantProject(*dm, alice, p).ok);

    Tfrm_user users(*ctx);
    chooseUser(users, "alice");
    users.pages()->setCurrentIndex(1);
    EXPECT_FALSE(QImage(saveScreenshot(&users, "users", QSize(900, 520))).isNull());

    Tfrm_userDataAuth data(*ctx, alice, QStringLiteral("爱丽丝"));
    data.setWindowState(Qt::WindowNoState);
    data.resize(1100, 560);
    EXPECT_FALSE(QImage(saveScreenshot(&data, "users-data-permission", QSize(1100, 560))).isNull());
}

INSTANTIATE_DB_TEST(UsersWindow);
INSTANTIATE_DB_TEST(DataAuthWindow);
INSTANTIATE_DB_TEST(UsersScreenshot);
