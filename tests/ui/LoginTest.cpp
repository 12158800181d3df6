#include "ShellFixture.h"

#include "data/Users.h"
#include "ui/shell/Startup.h"
#include "ui/shell/Tfrm_firstAdmin.h"
#include "ui/shell/Tfrm_login.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <tuple>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {
const QString kWrongLogin = QStringLiteral("用户名或密码不正确");

void pressKey(QWidget* w, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

// Runs `step` on the modal window of type T once it is up (other work, such
// as a busy window processing events, may come first).
template <class T>
void whenModal(std::function<void(T*)> step, int triesLeft = 200)
{
    QTimer::singleShot(10, [step, triesLeft] {
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget()))
            step(w);
        else if (triesLeft > 0)
            whenModal<T>(step, triesLeft - 1);
        else if (QWidget* other = QApplication::activeModalWidget())
            other->close();   // fail the test rather than hang
    });
}
} // namespace

class LoginTest : public ShellTest {};

TEST_P(LoginTest, TypedNameAndPasswordAgainstStoredUsers)
{
    const int admin = addUser("admin", "secret");
    const int quoted = addUser("A'B", "it's 密码");
    struct Case {
        QString name, password;
        int userID;   // 0: refused
    };
    const Case cases[] = {
        {"  admin ", "\tsecret  ", admin},   // blanks around both are ignored
        {"A'B", "it's 密码", quoted},          // quotes are matched literally
        {"admin", "wrong", 0},
        {"admin", "SECRET", 0},
        {"admin", "secret' OR '1'='1", 0},
        {"", "", 0},
        {"nobody", "secret", 0},
    };
    for (const Case& c : cases) {
        session = Session();
        prompt.clear();
        Tfrm_login login(*ctx);
        login.Edit1->setText(c.name);
        login.Edit2->setText(c.password);
        const bool accepted = login.BitBtn1Click();
        SCOPED_TRACE(c.name.toStdString() + " / " + c.password.toStdString());
        EXPECT_EQ(accepted, c.userID != 0);
        EXPECT_EQ(session.LoginAccepted, c.userID != 0);
        if (c.userID) {
            EXPECT_EQ(session.CurrentUser.logname, c.name.trimmed());
            EXPECT_EQ(session.CurrentUser.userID, QString::number(c.userID));
            EXPECT_TRUE(session.CurrentUser.passwd.isEmpty()) << "the password is not kept";
            EXPECT_EQ(login.result(), QDialog::Accepted);
            EXPECT_TRUE(prompt.log.empty());
        } else {
            EXPECT_EQ(prompt.texts(), QStringList{kWrongLogin});
            // The window keeps its texts for another try.
            EXPECT_EQ(login.Edit1->text(), c.name);
            EXPECT_EQ(login.Edit2->text(), c.password);
        }
    }
}

TEST_P(LoginTest, AnyNumberOfTriesThenSuccess)
{
    const int id = addUser("zhang", "pw");
    Tfrm_login login(*ctx);
    login.Edit1->setText("zhang");
    for (const char* wrong : {"a", "b", "c"}) {
        login.Edit2->setText(wrong);
        EXPECT_FALSE(login.BitBtn1Click());
    }
    EXPECT_EQ(prompt.texts(), QStringList({kWrongLogin, kWrongLogin, kWrongLogin}));
    // Typed as a user does: the password, then Enter in its box.
    login.show();
    login.Edit2->setFocus();
    login.Edit2->clear();
    QTest::keyClicks(login.Edit2, "pw");
    QTest::keyClick(login.Edit2, Qt::Key_Return);
    EXPECT_EQ(login.result(), QDialog::Accepted);
    EXPECT_FALSE(login.isVisible());
    EXPECT_EQ(session.CurrentUser.userID, QString::number(id));
}

// One login name is one user: a second row with the name is refused by the
// database, so only the first user's password logs in with it.
TEST_P(LoginTest, ASecondRowWithOneLoginNameIsRefusedAndItsPasswordNeverLogsIn)
{
    const int first = addUser("dup", "one");
    EXPECT_THROW(addUser("dup", "two"), DbError);
    const std::tuple<const char*, bool, QString> cases[] = {{"one", true, QString::number(first)},
                                                            {"two", false, QString()}};
    for (const auto& [password, accepted, userID] : cases) {
        session = Session();
        Tfrm_login login(*ctx);
        login.Edit1->setText("dup");
        login.Edit2->setText(password);
        EXPECT_EQ(login.BitBtn1Click(), accepted) << password;
        EXPECT_EQ(session.CurrentUser.userID, userID) << password;
    }
}

TEST_P(LoginTest, WindowCaptionKeysAndMaskedPassword)
{
    Tfrm_login login(*ctx);
    login.show();
    QApplication::setActiveWindow(&login);
    EXPECT_EQ(login.windowTitle(), QStringLiteral("Talvik智能护栏系统--用户登录"));
    EXPECT_EQ(login.minimumSize(), login.maximumSize()) << "fixed size";
    EXPECT_FALSE(login.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(login.Edit2->echoMode(), QLineEdit::Password);
    EXPECT_EQ(login.Edit2->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, login.Edit2), '*');
    EXPECT_EQ(login.BitBtn1->text(), QStringLiteral("登录"));
    EXPECT_EQ(login.BitBtn2->text(), QStringLiteral("退出"));

    // Enter in the name box moves to the password; Enter there logs in; on a
    // button it presses it.
    login.Edit1->setFocus();
    pressKey(login.Edit1, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), login.Edit2);
    pressKey(login.Edit2, Qt::Key_Enter);
    EXPECT_EQ(prompt.texts(), QStringList{kWrongLogin});
    EXPECT_TRUE(login.isVisible());
    prompt.clear();
    pressKey(login.BitBtn1, Qt::Key_Return);
    EXPECT_EQ(prompt.texts(), QStringList{kWrongLogin});
    EXPECT_TRUE(login.isVisible());
    // Esc closes without a login.
    pressKey(login.Edit1, Qt::Key_Escape);
    EXPECT_FALSE(login.isVisible());
    EXPECT_EQ(login.result(), QDialog::Rejected);
    EXPECT_FALSE(session.LoginAccepted);
}

TEST_P(LoginTest, TheLoginAndFirstRunDialogsAreWideEnoughForTheirTitles)
{
    Tfrm_login login(*ctx);
    Tfrm_firstAdmin admin(*ctx);
    for (QDialog* d : {static_cast<QDialog*>(&login), static_cast<QDialog*>(&admin)}) {
        SCOPED_TRACE(d->windowTitle().toStdString());
        d->show();
        // The title in a bold, larger title-bar font beside icon and buttons.
        QFont font = d->font();
        font.setBold(true);
        font.setPointSizeF(font.pointSizeF() * 1.25);
        EXPECT_GE(d->width(), QFontMetrics(font).horizontalAdvance(d->windowTitle()) + 160);
        d->hide();
    }
}

TEST_P(LoginTest, EmptyUserTableAsksForTheAdministratorFirst)
{
    ASSERT_EQ(projectUserCount(*dm), 0);
    QString prefilled;
    bool sawLogin = false;
    whenModal<Tfrm_firstAdmin>([&](Tfrm_firstAdmin* admin) {
        admin->lognameEdit->setText(" boss ");
        admin->passwordEdit->setText("s3cret");
        admin->repeatEdit->setText("s3cret");
        whenModal<Tfrm_login>([&](Tfrm_login* login) {
            sawLogin = true;
            prefilled = login->Edit1->text();
            login->Edit2->setText("s3cret");
            login->BitBtn1->click();
        });
        admin->saveClick();
    });
    EXPECT_TRUE(runLogin(*ctx));
    EXPECT_TRUE(sawLogin);
    EXPECT_EQ(prefilled, "boss");
    EXPECT_EQ(session.CurrentUser.logname, "boss");
    EXPECT_EQ(projectUserCount(*dm), 1);
    for (int fun = 1; fun <= 6; ++fun)
        EXPECT_TRUE(hasFunction(*dm, session.CurrentUser.userID.toInt(), fun)) << fun;
}

TEST_P(LoginTest, AdministratorDialogRefusesIncompleteInput)
{
    struct Case {
        QString name, password, repeat, message;
    };
    const Case cases[] = {
        {"", "pw", "pw", QStringLiteral("登录名不能为空")},
        {"boss", "  ", "  ", QStringLiteral("登录密码不能为空")},
        {"boss", "pw", "pw2", QStringLiteral("两次输入的密码不一致")},
    };
    for (const Case& c : cases) {
        prompt.clear();
        Tfrm_firstAdmin admin(*ctx);
        admin.lognameEdit->setText(c.name);
        admin.passwordEdit->setText(c.password);
        admin.repeatEdit->setText(c.repeat);
        EXPECT_FALSE(admin.saveClick());
        EXPECT_EQ(prompt.texts(), QStringList{c.message});
    }
    EXPECT_EQ(projectUserCount(*dm), 0);
}

TEST_P(LoginTest, ExistingUsersGoStraightToTheLoginAndExitEndsIt)
{
    addUser("admin", "secret");
    bool sawLogin = false;
    whenModal<Tfrm_login>([&](Tfrm_login* login) {
        sawLogin = true;
        login->BitBtn2->click();
    });
    EXPECT_FALSE(runLogin(*ctx));
    EXPECT_TRUE(sawLogin);
    EXPECT_FALSE(session.LoginAccepted);
}

INSTANTIATE_DB_TEST(LoginTest);

// The answers of the 重试/退出 box, and the messages it showed.
struct RetryAnswers {
    std::deque<bool> answers;
    QStringList shown;
    AskRetry ask()
    {
        return [this](const QString& message) {
            shown << message;
            const bool retry = !answers.empty() && answers.front();
            if (!answers.empty())
                answers.pop_front();
            return retry;
        };
    }
};

AppConfig deadPostgres()
{
    AppConfig config = AppConfig::load(QString());
    config.db.driver = "QPSQL";
    config.db.dataSource = "127.0.0.1:1";   // nothing listens there
    config.db.database = "GuardrailProject";
    config.db.userID = "guardrail";
    config.db.password = "s3cret-pw";
    return config;
}

// A mistyped driver in Config.ini is a failed start, not the local database.
TEST(StartWithoutDatabase, AnUnknownDriverFailsAtStartAndOpensNothing)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("Config.ini");
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Database]\nDriver=QPSLQ\nDatabase=" + dir.filePath("local.sqlite").toUtf8() + "\n");
    f.close();
    ScriptedPrompt prompt;
    TDM dm(&prompt);
    RetryAnswers box;
    EXPECT_FALSE(openDataModule(dm, [&] { return AppConfig::load(ini); }, box.ask()));
    ASSERT_EQ(box.shown.size(), 1);
    EXPECT_TRUE(box.shown[0].contains(QStringLiteral("数据库驱动 (Driver) 无法识别"))) << box.shown[0].toStdString();
    EXPECT_TRUE(box.shown[0].contains(ini)) << box.shown[0].toStdString();
    EXPECT_FALSE(dm.isOpen());
    EXPECT_FALSE(QFile::exists(dir.filePath("local.sqlite")));
}

// The user reads which database was tried and why, in Chinese, never the
// password; 退出 ends the start before any login window.
TEST(StartWithoutDatabase, ADeadServerIsNamedWithItsReasonAndQuitEndsTheStart)
{
    ScriptedPrompt prompt;
    TDM dm(&prompt);
    RetryAnswers box;
    // No configuration means no data module: main() ends before the login.
    EXPECT_FALSE(openDataModule(dm, deadPostgres, box.ask()));
    ASSERT_EQ(box.shown.size(), 1);
    const QString shown = box.shown[0];
    for (const QString& part : {QStringLiteral("QPSQL"), QStringLiteral("127.0.0.1:1"),
                                QStringLiteral("GuardrailProject"), QStringLiteral("guardrail"),
                                QStringLiteral("服务器拒绝连接"), QStringLiteral("guardrail.log")})
        EXPECT_TRUE(shown.contains(part)) << part.toStdString() << '\n' << shown.toStdString();
    EXPECT_FALSE(shown.contains("s3cret-pw")) << shown.toStdString();
    EXPECT_FALSE(shown.contains("Connection refused")) << "the driver's own words: " << shown.toStdString();
    EXPECT_TRUE(prompt.log.empty());
    EXPECT_FALSE(dm.isOpen());
}

// 重试 reads Config.ini again: a corrected file opens on the next try.
TEST(StartWithoutDatabase, RetryReadsTheConfigurationAgain)
{
    QTemporaryDir dir;
    ScriptedPrompt prompt;
    TDM dm(&prompt);
    RetryAnswers box;
    box.answers = {true};
    int reads = 0;
    const auto readConfig = [&] {
        if (++reads == 1)
            return deadPostgres();
        AppConfig local = AppConfig::load(QString());
        local.db.database = dir.filePath("fixed.sqlite");
        return local;
    };
    const std::optional<AppConfig> opened = openDataModule(dm, readConfig, box.ask());
    ASSERT_TRUE(opened);
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(box.shown.size(), 1);
    EXPECT_TRUE(dm.isOpen());
    EXPECT_EQ(opened->db.database, dir.filePath("fixed.sqlite"));
}

// The reason in our own words, for the errors a workshop meets.
TEST(StartWithoutDatabase, DriverErrorsReadInChinese)
{
    const struct {
        const char* driver;
        const char* reason;
    } cases[] = {
        {"connection to server at \"127.0.0.1\", port 1 failed: Connection refused\n\tIs the server running",
         "服务器拒绝连接"},
        {"could not translate host name \"dbserver\" to address: Name or service not known", "找不到服务器"},
        {"FATAL:  password authentication failed for user \"guardrail\"", "用户名或密码不正确"},
        {"FATAL:  database \"GuardrailProject\" does not exist", "没有这个数据库"},
        {"FATAL:  role \"nobody\" does not exist", "没有这个用户"},
        {"timeout expired", "连接超时"},
        {"Driver not loaded", "没有安装该数据库的驱动程序"},
        {"unable to open database file Error opening database", "无法打开数据库文件"},
        {"something new", "数据库驱动报告了一个未知的错误：something new"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(databaseFailureReason(QString::fromUtf8(c.driver)).contains(QString::fromUtf8(c.reason)))
            << c.driver << " -> " << databaseFailureReason(QString::fromUtf8(c.driver)).toStdString();
}

TEST(StartWithoutDatabase, TheLoginReportsADatabaseThatFailsLater)
{
    const AppConfig config = deadPostgres();
    ScriptedPrompt prompt;
    TDM dm(&prompt);
    Session session;
    AppContext ctx{dm, prompt, session, config, [] { return std::unique_ptr<FileStore>(); }};
    Tfrm_login login(ctx);
    login.Edit1->setText("admin");
    login.Edit2->setText("secret");
    EXPECT_FALSE(login.BitBtn1Click());
    EXPECT_EQ(prompt.texts(), QStringList{kDbErrorText});
    EXPECT_FALSE(session.LoginAccepted);
    EXPECT_EQ(login.result(), 0);
}
