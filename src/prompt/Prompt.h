#pragma once
// Every user-visible message goes through one Prompt, so that tests can
// answer questions and read what the user would have seen.
#include <QString>
#include <QStringList>
#include <deque>

class Prompt {
public:
    virtual ~Prompt() = default;
    virtual void information(const QString& text) = 0;
    virtual void error(const QString& text) = 0;
    // Yes/No question; true means Yes.
    virtual bool question(const QString& text) = 0;
    // A question answered by one of `buttons` (the last one cancels, as
    // Escape does); the index of the button chosen.
    virtual int choose(const QString& text, const QStringList& buttons) = 0;
};

// Records messages and answers questions from a queue (default answer when
// the queue is empty). Used by tests and by the command-line tool.
class ScriptedPrompt : public Prompt {
public:
    struct Entry {
        enum Kind { Information, Error, Question, Choice } kind;
        QString text;
    };

    void information(const QString& text) override { log.push_back({Entry::Information, text}); }
    void error(const QString& text) override { log.push_back({Entry::Error, text}); }
    bool question(const QString& text) override
    {
        log.push_back({Entry::Question, text});
        if (answers.empty())
            return defaultAnswer;
        bool a = answers.front();
        answers.pop_front();
        return a;
    }

    int choose(const QString& text, const QStringList& buttons) override
    {
        log.push_back({Entry::Choice, text});
        chosenFrom.push_back(buttons);
        if (choices.empty())
            return defaultChoice;
        const int c = choices.front();
        choices.pop_front();
        return c;
    }

    QStringList texts() const
    {
        QStringList out;
        for (const auto& e : log)
            out << e.text;
        return out;
    }
    QString last() const { return log.empty() ? QString() : log.back().text; }
    void clear()
    {
        log.clear();
        chosenFrom.clear();
    }

    std::deque<bool> answers;
    bool defaultAnswer = true;
    // Answers to choose(), by button index. Without one the second button:
    // "不保存" when a changed window is closed, so that closing it in a test
    // neither stores anything nor keeps the window open.
    std::deque<int> choices;
    int defaultChoice = 1;
    std::vector<QStringList> chosenFrom; // the buttons each choice offered
    std::vector<Entry> log;
};

// Writes every message as one line on stderr; questions are answered Yes.
class StderrPrompt : public Prompt {
public:
    void information(const QString& text) override;
    void error(const QString& text) override;
    bool question(const QString& text) override;
    // Nothing can be chosen here: the last button (cancel).
    int choose(const QString& text, const QStringList& buttons) override;
};
