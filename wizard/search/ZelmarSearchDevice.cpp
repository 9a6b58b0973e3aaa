/*
 * Searches one serial port for a register on a worker thread, trying each rate in kSearchBaudrates
 * in turn. Search cancels and joins any earlier worker, resets the state and starts a new one that
 * runs Run, which calls TryBaudrate for each rate until one returns without throwing. Every read
 * and write of the shared state goes through FLock, while Stop only sets FCancel, which
 * TryBaudrate checks before each rate. A found register leaves its name, serial, model code and
 * the answering rate. When every rate fails, the state ends as not found or as cancelled.
 */
#include "wizard/search/ZelmarSearchDevice.h"

#include "common/NotifyThread.h"
#include "wizard/frame/WizardErrors.h"
#include "wizard/frame/WizardText.h"
#include "wizard/search/untUtils2.h"

namespace wizard {

namespace {

// The rates tried, in order (2400 is not tried).
const QList<int> kSearchBaudrates = {115200, 4800, 230400, 460800, 921600, 57600, 19200, 9600, 38400};

QString CancelledText() { return GetWizardRes("Поиск отменен"); }
QString NotFoundText() { return GetWizardRes("Не найдено"); }

constexpr int kConnectionSerial = 0;
constexpr int kProtocolStandard = 0;

// Releases the port lock whatever happens.
struct TPortLockGuard {
    TZelmar &Device;
    // Runs when the block in TryBaudrate ends, including when Check throws inside it, so the port
    // is unlocked on both paths.
    ~TPortLockGuard() { Device.UnlockPort(); }
};

} // namespace

TZelmarSearchDevice::TZelmarSearchDevice() : FBaudrates(kSearchBaudrates)
{
    FDevice.SetOFDExchangeSuspended(true);
    // Only the stored parameter: TryBaudrate sets its own timeouts on the device for each rate it
    // tries.
    FParams.Timeout = 600;
}

TZelmarSearchDevice::~TZelmarSearchDevice()
{
    // Set before the join so a running worker sees it at its next rate and ends.
    FCancel.store(true);
    FThread.reset(); // joins; the worker never waits for this thread
    FDevice.Disconnect();
}

void TZelmarSearchDevice::SetParams(const TSearchParamsRec &Params)
{
    {
        std::lock_guard<std::mutex> guard(FLock);
        FParams = Params;
    }
    // Any open connection is dropped before the port settings change.
    FDevice.Disconnect();
    FDevice.SetPortNumber(Params.PortNumber);
    FDevice.SetTimeout(Params.Timeout);
    FDevice.SetConnectionType(kConnectionSerial);
    FDevice.SetProtocolType(kProtocolStandard);
}

TSearchParamsRec TZelmarSearchDevice::GetParams() const
{
    std::lock_guard<std::mutex> guard(FLock);
    return FParams;
}

void TZelmarSearchDevice::Search()
{
    // The earlier worker is cancelled and joined before the state is reset, so it cannot write
    // into the new run's state.
    FCancel.store(true);
    FThread.reset();
    {
        std::lock_guard<std::mutex> guard(FLock);
        FState = TSearchState();
    }
    // Cleared before the worker starts, so a Stop that follows Search is never lost.
    FCancel.store(false);
    FThread = TNotifyThread::CreateThread([this](TNotifyThread &Thread) { Run(Thread); }, nullptr);
    FThread->Start();
}

void TZelmarSearchDevice::Stop()
{
    FCancel.store(true);
}

void TZelmarSearchDevice::Added()
{
    std::lock_guard<std::mutex> guard(FLock);
    FState.Added = true;
}

QString TZelmarSearchDevice::GetName() const
{
    std::lock_guard<std::mutex> guard(FLock);
    return FName;
}

QString TZelmarSearchDevice::GetSerial() const
{
    std::lock_guard<std::mutex> guard(FLock);
    return FSerial;
}

TSearchState TZelmarSearchDevice::GetState() const
{
    std::lock_guard<std::mutex> guard(FLock);
    return FState;
}

void TZelmarSearchDevice::SetText(const QString &Text)
{
    std::lock_guard<std::mutex> guard(FLock);
    FState.Text = Text;
}

void TZelmarSearchDevice::Run(TNotifyThread &Thread)
{
    for (int i = 0; i < FBaudrates.size(); ++i) {
        const int rate = FBaudrates[i];
        // Only the last rate's failure is recorded. If Stop comes during the third rate, each
        // later rate throws EAbort at once, and the last one records the cancelled text.
        const bool last = i == FBaudrates.size() - 1;
        try {
            TryBaudrate(Thread, rate);
            return;
        } catch (const EError &e) {
            FDevice.Disconnect();
            if (!last)
                continue;
            // On cancellation e.Message() holds CancelledText; any other error on the last rate
            // shows NotFoundText.
            const bool cancelled = dynamic_cast<const EAbort *>(&e) != nullptr;
            std::lock_guard<std::mutex> guard(FLock);
            FState.Finished = true;
            FState.Succeded = false;
            FState.Text = cancelled ? e.Message() : NotFoundText();
        }
    }
}

void TZelmarSearchDevice::TryBaudrate(TNotifyThread &Thread, int Baudrate)
{
    if (FCancel.load() || Thread.Terminated())
        throw EAbort(CancelledText());
    SetText(FormatWizardRes("Поиск: %d", {QString::number(Baudrate)}));
    const int port = GetParams().PortNumber;

    TZelmarDevice &d = FDevice;
    d.Disconnect();
    d.SetConnectionType(kConnectionSerial);
    d.SetProtocolType(kProtocolStandard);
    d.SetComNumber(port);
    d.SetTimeout(1000);
    d.SetSearchTimeout(600);
    d.SetMaxCommandSendCount(1);
    d.SetMaxAnswerReadCount(1);
    d.SetBaudRate(BaudrateToCode(Baudrate));
    // A failed lock throws before the guard exists, so UnlockPort is never called for a lock that
    // was not taken.
    d.Check(d.LockPort());

    QString description;
    QString serial;
    int metricsResult = 0;
    QString metricsText;
    {
        TPortLockGuard unlock{d};
        metricsResult = d.GetDeviceMetrics();
        // A negative result ends this rate with an error. A positive one still counts as found,
        // and its code and description are appended to the text below.
        if (metricsResult < 0)
            d.Check(metricsResult);
        metricsText = d.ResultCodeDescription();
        {
            std::lock_guard<std::mutex> guard(FLock);
            FState.DeviceID = d.UModel();
        }
        description = d.UDescription();
        // If reading the serial number fails, the error's description takes the serial's place.
        serial = d.ReadSerialNumber() == 0 ? d.SerialNumber() : d.ResultCodeDescription();
    }

    QString text = FormatWizardRes("%s, COM%d, %d, ЗН: %s",
                                   {description.trimmed(), QString::number(port), QString::number(Baudrate), serial});
    if (metricsResult > 0)
        text += QStringLiteral(": ") + QString::number(metricsResult) + QStringLiteral(", ") + metricsText;
    {
        std::lock_guard<std::mutex> guard(FLock);
        FState.Finished = true;
        FState.Succeded = true;
        FName = description.trimmed();
        FSerial = serial.trimmed();
        FState.Text = text;
        // The rate that answered is written back, so GetParams reports it after the search.
        FParams.Baudrate = Baudrate;
    }
    d.Disconnect();
}

} // namespace wizard
