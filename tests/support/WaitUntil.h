#pragma once
// Lets the event loop run until a condition holds, with a generous watchdog: tests wait for
// workers, sockets and timers this way instead of sleeping a fixed time.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>

// True once Condition holds; false when LimitMs passed first.
inline bool WaitUntil(const std::function<bool()> &Condition, int LimitMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!Condition()) {
        if (timer.elapsed() > LimitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}
