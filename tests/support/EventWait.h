#pragma once
// Waiting in a test for what the event loop brings (timers, notifications
// of the database driver), without sleeping longer than needed.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <functional>

// Runs the event loop until `done` holds or `ms` passed; whether it held.
inline bool waitUntil(const std::function<bool()>& done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// Runs the event loop for `ms`.
inline void idleFor(int ms)
{
    waitUntil([] { return false; }, ms);
}
