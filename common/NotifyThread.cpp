#include "common/NotifyThread.h"

#include "common/Errors.h"

#include <QMetaObject>
#include <QThread>

#include <mutex>

// State shared by the TNotifyThread object, its worker and the receiver on the page's thread.
// std::mutex rather than QMutex so that the thread sanitizer sees the hand-over.
struct TNotifyThread::TShared {
    std::mutex lock;
    QObject *receiver = nullptr; // guarded by lock; null once the receiver is gone
    bool hasPage = false;        // set at creation
    QPointer<QObject> page;      // read on the page's thread only
    TCompletedProc completed;    // guarded by lock
    bool dropped = false;        // guarded by lock: the object was freed
    bool delivered = false;      // guarded by lock
    bool delivering = false;     // the receiver's thread only: the completion is running
    QString fatalError;          // guarded by lock
};

namespace {

// Lives on the page's thread; the worker posts "deliver" to it by a queued call.
class TNotifyReceiver : public QObject {
    Q_OBJECT
public:
    explicit TNotifyReceiver(std::shared_ptr<TNotifyThread::TShared> Shared) : FShared(std::move(Shared)) {}
    ~TNotifyReceiver() override
    {
        std::lock_guard<std::mutex> guard(FShared->lock);
        FShared->receiver = nullptr;
    }

public slots:
    void deliver()
    {
        TNotifyThread::TCompletedProc fn;
        {
            // Taking the lock also orders everything the worker did before posting.
            std::lock_guard<std::mutex> guard(FShared->lock);
            if (FShared->dropped || FShared->delivered)
                return;
            FShared->delivered = true;
            if (FShared->hasPage && !FShared->page)
                return; // the page is gone
            fn = std::move(FShared->completed);
            FShared->completed = nullptr;
        }
        if (!fn)
            return;
        // The completion may free the TNotifyThread (and so ask to delete this receiver); keep
        // the state alive and let the receiver go by deleteLater meanwhile.
        const std::shared_ptr<TNotifyThread::TShared> keep = FShared;
        struct Delivering {
            TNotifyThread::TShared &s;
            explicit Delivering(TNotifyThread::TShared &shared) : s(shared) { s.delivering = true; }
            ~Delivering() { s.delivering = false; }
        } delivering(*keep);
        fn();
    }

private:
    std::shared_ptr<TNotifyThread::TShared> FShared;
};

} // namespace

std::unique_ptr<TNotifyThread> TNotifyThread::CreateThread(TExecuteProc OnExecute, QObject *Page,
                                                           TCompletedProc OnCompleted)
{
    return std::unique_ptr<TNotifyThread>(new TNotifyThread(std::move(OnExecute), Page, std::move(OnCompleted)));
}

TNotifyThread::TNotifyThread(TExecuteProc OnExecute, QObject *Page, TCompletedProc OnCompleted)
    : FOnExecute(std::move(OnExecute)), FShared(std::make_shared<TShared>())
{
    FShared->hasPage = Page != nullptr;
    FShared->page = Page;
    FShared->completed = std::move(OnCompleted);
    auto *receiver = new TNotifyReceiver(FShared);
    if (Page && Page->thread() != receiver->thread())
        receiver->moveToThread(Page->thread());
    std::lock_guard<std::mutex> guard(FShared->lock);
    FShared->receiver = receiver;
}

TNotifyThread::~TNotifyThread()
{
    FTerminated.store(true);
    if (FThread.joinable()) {
        if (FThread.get_id() == std::this_thread::get_id())
            qFatal("TNotifyThread freed from its own worker");
        FThread.join();
    }
    QObject *receiver = nullptr;
    {
        std::lock_guard<std::mutex> guard(FShared->lock);
        FShared->dropped = true;
        FShared->completed = nullptr;
        receiver = FShared->receiver;
        if (receiver && (receiver->thread() != QThread::currentThread() || FShared->delivering)) {
            QMetaObject::invokeMethod(receiver, "deleteLater", Qt::QueuedConnection);
            receiver = nullptr;
        }
    }
    delete receiver; // on its own thread: pending deliveries are discarded with it
}

void TNotifyThread::SetOnCompleted(TCompletedProc OnCompleted)
{
    std::lock_guard<std::mutex> guard(FShared->lock);
    FShared->completed = std::move(OnCompleted);
}

void TNotifyThread::Start()
{
    if (FStarted.exchange(true))
        return;
    FThread = std::thread([this] { Run(); });
}

void TNotifyThread::Terminate()
{
    FTerminated.store(true);
}

bool TNotifyThread::Terminated() const
{
    return FTerminated.load();
}

void TNotifyThread::WaitFor()
{
    if (FThread.joinable() && FThread.get_id() != std::this_thread::get_id())
        FThread.join();
}

bool TNotifyThread::Started() const
{
    return FStarted.load();
}

bool TNotifyThread::Finished() const
{
    return FFinished.load();
}

QString TNotifyThread::FatalError() const
{
    std::lock_guard<std::mutex> guard(FShared->lock);
    return FShared->fatalError;
}

void TNotifyThread::Run()
{
    QString error;
    try {
        if (FOnExecute)
            FOnExecute(*this);
    } catch (const std::exception &e) {
        error = ExceptionMessage(e);
        if (error.isEmpty())
            error = QStringLiteral("?");
    } catch (...) {
        error = QStringLiteral("unknown exception");
    }
    std::lock_guard<std::mutex> guard(FShared->lock);
    FShared->fatalError = error;
    FFinished.store(true);
    // The last act: a queued hand-over, never waiting for it.
    if (FShared->receiver)
        QMetaObject::invokeMethod(FShared->receiver, "deliver", Qt::QueuedConnection);
}

#include "NotifyThread.moc"
