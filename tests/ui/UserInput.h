#pragma once
// What a user does in a window, as key presses and mouse clicks.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

// Types the text into the box (replacing what it holds), then Enter.
inline void typeInto(QLineEdit* e, const QString& text, bool enter = true)
{
    ASSERT_NE(e, nullptr);
    e->setFocus();
    e->selectAll();
    // Chinese comes through an input method, not as key presses.
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii && !text.isEmpty())
        QTest::keyClicks(e, text);
    else if (text.isEmpty())
        QTest::keyClick(e, Qt::Key_Backspace);
    else
        e->insert(text);
    if (enter)
        QTest::keyClick(e, Qt::Key_Return);
}

// Chooses a list item with the keyboard.
inline void pickItem(QComboBox* combo, const QString& text)
{
    ASSERT_NE(combo, nullptr);
    const int target = combo->findText(text);
    ASSERT_GE(target, 0) << text.toStdString();
    combo->setFocus();
    while (combo->currentIndex() != target)
        QTest::keyClick(combo, combo->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
}

// Check boxes and radio buttons react only on their box and label, so they
// are clicked on the box.
inline void clickOn(QAbstractButton* b)
{
    ASSERT_NE(b, nullptr);
    const bool indicator = qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b);
    QTest::mouseClick(b, Qt::LeftButton, {}, indicator ? QPoint(6, b->height() / 2) : b->rect().center());
}

// Turns the mouse wheel over the middle of the widget, `steps` notches down,
// as the desktop delivers it: a spontaneous event to the widget under the
// pointer, which the application passes up while no one takes it.
inline void wheelOver(QWidget* w, int steps)
{
    ASSERT_NE(w, nullptr);
    const QPointF at = QPointF(w->rect().center());
    QWheelEvent wheel(at, QPointF(w->mapToGlobal(at)), QPoint(), QPoint(0, -120 * steps), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QApplication::sendEvent(w, &wheel);
    QCoreApplication::processEvents();
}
