/*
 * Runs a long page task on the interface thread with events processed between its steps. A window
 * close during the run becomes a stop request and is replayed as a queued close once the loop
 * object is destroyed. The page is watched through a guarded pointer, and TPageGone unwinds the
 * run once the page is destroyed.
 */
#include "testbench/shell/untPageLoop.h"

#include "common/Errors.h"
#include "common/ui/MessageBoxes.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/shell/untPages.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <optional>

TPageLoop::TPageLoop(QWidget *Page, std::function<void()> Stop) : FPage(Page), FWindow(Page->window()), FStop(std::move(Stop))
{
    if (FWindow)
        FWindow->installEventFilter(this);
}

TPageLoop::~TPageLoop()
{
    if (FWindow)
        FWindow->removeEventFilter(this);
    // The filter is already removed, so the queued close reaches the window instead of being
    // deferred again.
    if (FCloseDeferred && FWindow)
        QMetaObject::invokeMethod(FWindow, "close", Qt::QueuedConnection);
}

bool TPageLoop::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == FWindow && Event->type() == QEvent::Close) {
        FCloseDeferred = true;
        FStop();
        // Ignoring and consuming the event keeps the window open until the run has unwound.
        Event->ignore();
        return true;
    }
    return QObject::eventFilter(Watched, Event);
}

void TPageLoop::CheckPage() const
{
    if (!FPage)
        throw TPageGone();
}

void TPageLoop::ProcessEvents()
{
    QApplication::processEvents();
    CheckPage();
}

void TPageLoop::Wait(int Milliseconds)
{
    QEventLoop loop;
    // The timer targets the local loop, so the loop quits after the interval without polling.
    QTimer::singleShot(Milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    CheckPage();
}

void RunPageLoop(TPage *Page, const std::function<void()> &Stop, const std::function<void(TPageLoop &Loop)> &Body,
                 const std::function<void()> &Finished)
{
    // Body may destroy the page, so later steps test this guard before touching Page.
    QPointer<TPage> page(Page);
    Page->EnableButtons(false);
    std::optional<QString> error;
    try {
        TPageLoop loop(Page, Stop);
        Body(loop);
    } catch (const TPageGone &) {
        // The page is gone, so the buttons are not restored and Finished does not run.
        return;
    } catch (const EAbort &) {
    } catch (const EDriverCheck &) {
    } catch (const std::exception &e) {
        error = ExceptionMessage(e);
    }
    if (!page)
        return;
    Page->EnableButtons(true);
    if (Finished)
        Finished();
    if (error)
        ShowErrorBox(*error);
}
