#pragma once
// Choice lists and number boxes take the mouse wheel only when they have the
// focus: scrolling a panel with the wheel scrolls the panel, and a list it
// passes over keeps its choice. One filter on the application serves every
// window: each such box gets Qt::StrongFocus when it is first polished (the
// wheel no longer gives it the focus), and a wheel event over an unfocused
// one scrolls the scroll area around it instead.
class QApplication;

void installWheelGuard(QApplication& app);
