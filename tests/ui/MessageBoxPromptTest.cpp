#include "Screenshot.h"
#include "ui/shell/MessageBoxPrompt.h"
#include "ui/shell/Startup.h"
#include "ui/shell/Translations.h"
#include "work/Config.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>


TEST(MessageBoxPrompt, TitlesAndAnswers)
{
    struct Case {
        const char* kind;
        QMessageBox::StandardButton press;
        QString title;
        bool answer;
    };
    const Case cases[] = {
        {"information", QMessageBox::Ok, QStringLiteral("提示"), false},
        {"error", QMessageBox::Ok, QStringLiteral("错误"), false},
        {"question", QMessageBox::Yes, QStringLiteral("提示"), true},
        {"question", QMessageBox::No, QStringLiteral("提示"), false},
    };
    MessageBoxPrompt prompt;
    for (const Case& c : cases) {
        QString title, text;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            text = box->text();
            box->button(c.press)->click();
        });
        const QString kind = QString::fromLatin1(c.kind);
        bool answer = false;
        if (kind == "information")
            prompt.information(QStringLiteral("数据库恢复成功!"));
        else if (kind == "error")
            prompt.error(QStringLiteral("数据库恢复成功!"));
        else
            answer = prompt.question(QStringLiteral("数据库恢复成功!"));
        EXPECT_EQ(title, c.title) << c.kind;
        EXPECT_EQ(text, QStringLiteral("数据库恢复成功!"));
        EXPECT_EQ(answer, c.answer) << c.kind;
    }
}

// A start that cannot open its database: 重试 (the default, so Enter tries
// again) or 退出 (also Esc).
TEST(MessageBoxPrompt, RetryOrQuit)
{
    AppConfig config = AppConfig::load(QString());
    config.db.driver = "QPSQL";
    config.db.dataSource = "dbserver:5432";
    config.db.database = "GuardrailProject";
    config.db.userID = "guardrail";
    const QString message = databaseFailureText(config, "connection to server failed: Connection refused");
    MessageBoxPrompt prompt;
    for (const QString& press : {QStringLiteral("重试"), QStringLiteral("退出"), QStringLiteral("Esc")}) {
        QString title, text, defaultButton;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            text = box->text();
            defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
            if (press == "重试")
                saveScreenshot(box, "start-database-failure", QSize());
            if (press == "Esc") {
                box->reject();
                return;
            }
            for (QAbstractButton* b : box->buttons())
                if (b->text() == press)
                    b->click();
        });
        const bool retry = prompt.retryOrQuit(message);
        EXPECT_EQ(retry, press == "重试") << press.toStdString();
        EXPECT_EQ(title, QStringLiteral("错误"));
        EXPECT_EQ(text, message);
        EXPECT_EQ(defaultButton, QStringLiteral("重试"));
    }
}

// A choice offers its own buttons in order; Escape is the last one.
TEST(MessageBoxPrompt, ChoiceAnswersTheButtonClickedOrEscape)
{
    const QStringList buttons = {QStringLiteral("保存"), QStringLiteral("不保存"), QStringLiteral("取消")};
    MessageBoxPrompt prompt;
    for (int press = 0; press <= 3; ++press) {
        QStringList shown;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            for (QAbstractButton* b : box->buttons())
                shown << b->text();
            if (press == 3) {
                box->reject(); // Escape
                return;
            }
            for (QAbstractButton* b : box->buttons())
                if (b->text() == buttons.at(press))
                    b->click();
        });
        EXPECT_EQ(prompt.choose(QStringLiteral("是否保存修改？"), buttons), std::min(press, 2)) << press;
        shown.sort();
        QStringList expected = buttons;
        expected.sort();
        EXPECT_EQ(shown, expected);
    }
}

TEST(MessageBoxPrompt, StandardButtonsReadTheLanguageOfTheLocale)
{
    struct Case {
        QLocale locale;
        bool translated;
        QStringList buttons;   // OK, Cancel, Yes, No without their shortcut marks
    };
    // The last case puts Qt's own English back for the other tests.
    const Case cases[] = {
        {QLocale(QLocale::Chinese, QLocale::China), true,
         {QStringLiteral("确定"), QStringLiteral("取消"), QStringLiteral("是"), QStringLiteral("否")}},
        {QLocale::c(), false, {"OK", "Cancel", "Yes", "No"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        EXPECT_EQ(installQtTranslations(c.locale), c.translated);
        QMessageBox box(QMessageBox::Question, QStringLiteral("提示"), QStringLiteral("确定要删除吗?"),
                        QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
        QStringList texts;
        for (const auto b : {QMessageBox::Ok, QMessageBox::Cancel, QMessageBox::Yes, QMessageBox::No}) {
            // "是(&Y)" and "&Yes" read as 是 and Yes.
            texts << box.button(b)->text().remove(QRegularExpression(QStringLiteral("\\(&.\\)|&")));
        }
        EXPECT_EQ(texts, c.buttons);
    }
}

// The windows speak Chinese on any system; Qt's own texts follow them, and a
// Chinese system keeps its own variant.
TEST(QtTranslations, QtTextsAreChineseOnAnySystem)
{
    const struct {
        QLocale system;
        QString expected;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral("zh_CN")},
        {QLocale::c(), QStringLiteral("zh_CN")},
        {QLocale(QLocale::German, QLocale::Germany), QStringLiteral("zh_CN")},
        {QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("zh_CN")},
        {QLocale(QLocale::Chinese, QLocale::Taiwan), QStringLiteral("zh_TW")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qtTextsLocale(c.system).name(), c.expected) << c.system.name().toStdString();
}
