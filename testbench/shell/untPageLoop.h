#pragma once
// A long run of a page on the interface thread that lets the interface go on between its steps.
//
// While it lasts, closing the window asks the run to stop and waits: the window closes once the
// run is over. ProcessEvents lets pending events run (other pages, the page's stop button);
// Wait does the same for a number of milliseconds without spinning. Both raise TPageGone when
// the page itself was destroyed meanwhile, so that the run touches nothing of it.

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;
class TPage;

struct TPageGone {};

class TPageLoop : public QObject {
public:
    TPageLoop(QWidget *Page, std::function<void()> Stop);
    ~TPageLoop() override;

    void ProcessEvents();
    void Wait(int Milliseconds);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void CheckPage() const;

    QPointer<QWidget> FPage;
    QPointer<QWidget> FWindow;
    std::function<void()> FStop;
    bool FCloseDeferred = false;
};

// The frame of such a run on Page: its buttons go off, Body runs with a loop whose window-close
// calls Stop, the buttons come back and Finished runs. A failed driver check or an abort ends
// the run quietly (the result panel shows the code); another error is shown in the error box
// after the buttons are back. Nothing of the page is touched once it has gone.
void RunPageLoop(TPage *Page, const std::function<void()> &Stop, const std::function<void(TPageLoop &Loop)> &Body,
                 const std::function<void()> &Finished = {});
