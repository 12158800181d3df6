#include "MessageBoxPrompt.h"

#include <QApplication>
#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

namespace {
const QString kInfoTitle = QStringLiteral("提示");
const QString kErrorTitle = QStringLiteral("错误");

// A busy cursor set around a long action must not hide the box's buttons.
class NormalCursor {
public:
    NormalCursor() : m_busy(QApplication::overrideCursor() != nullptr)
    {
        if (m_busy)
            QApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~NormalCursor()
    {
        if (m_busy)
            QApplication::restoreOverrideCursor();
    }

private:
    bool m_busy;
};
} // namespace

QWidget* MessageBoxPrompt::parentWindow() const
{
    if (m_parent)
        return m_parent->window();
    return QApplication::activeWindow();
}

void MessageBoxPrompt::information(const QString& text)
{
    NormalCursor cursor;
    QMessageBox::information(parentWindow(), kInfoTitle, text);
}

void MessageBoxPrompt::error(const QString& text)
{
    NormalCursor cursor;
    QMessageBox::critical(parentWindow(), kErrorTitle, text);
}

bool MessageBoxPrompt::retryOrQuit(const QString& text)
{
    NormalCursor cursor;
    QMessageBox box(QMessageBox::Critical, kErrorTitle, text, QMessageBox::NoButton, parentWindow());
    QPushButton* retry = box.addButton(QStringLiteral("重试"), QMessageBox::AcceptRole);
    QPushButton* quit = box.addButton(QStringLiteral("退出"), QMessageBox::RejectRole);
    box.setDefaultButton(retry);
    box.setEscapeButton(quit);
    box.exec();
    return box.clickedButton() == retry;
}

bool MessageBoxPrompt::question(const QString& text)
{
    NormalCursor cursor;
    return QMessageBox::question(parentWindow(), kInfoTitle, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No)
        == QMessageBox::Yes;
}

int MessageBoxPrompt::choose(const QString& text, const QStringList& buttons)
{
    NormalCursor cursor;
    QMessageBox box(QMessageBox::Question, kInfoTitle, text, QMessageBox::NoButton, parentWindow());
    QList<QAbstractButton*> added;
    for (int i = 0; i < buttons.size(); ++i) {
        const bool last = i == buttons.size() - 1;
        added << box.addButton(buttons.at(i), last ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
    }
    if (!added.isEmpty())
        box.setEscapeButton(added.last());
    box.exec();
    const int chosen = int(added.indexOf(box.clickedButton()));
    return chosen < 0 ? int(buttons.size()) - 1 : chosen;
}
