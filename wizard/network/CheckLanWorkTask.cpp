/*
 * The link-check worker. Execute runs on the caller's thread and copies the controller's RNDIS
 * flag, IP, TCP port and driver pointer into fields, then starts the worker, whose DoExecute reads
 * only those copies. DoExecute takes the address either from the RNDIS fields or from the
 * register's tables through the wizard's driver, waiting for DHCP when the static flag is 0. It
 * then disconnects that driver and connects with a separate driver object, made by the factory or
 * default-constructed. Progress runs in two steps, and errors leave the run as EError.
 */
#include "wizard/network/CheckLanWorkTask.h"

#include "common/Errors.h"
#include "driver/core/TZelmar.h"
#include "wizard/frame/WizardText.h"
#include "wizard/frame/untController.h"
#include "wizard/network/NetAddress.h"

#include <QElapsedTimer>
#include <QThread>

namespace wizard {

namespace {

// Two progress steps: finding the address, then connecting.
constexpr int kProgressSteps = 2;
constexpr int kConnectionTCP = 6;
constexpr int kConnectTimeoutMs = 10000;
// The DHCP state that means an address was obtained; any other value keeps WaitForDhcp polling.
constexpr int kDhcpObtained = 10;

constexpr int kAddressTable = 16;
// Field numbers in row 1 of table 16; f16IP is the first of the four octet cells that
// ReadAddressCells reads.
enum { f16Static = 1, f16DhcpState = 2, f16IP = 3 };
constexpr int kLinkTable = 21;
constexpr int f21Port = 4;

} // namespace

TCheckLANWorkTask::TCheckLANWorkTask(QObject *Owner) : TWorkThread(Owner) {}

TCheckLANWorkTask::~TCheckLANWorkTask()
{
    // Ends any run still active, so the worker does not outlive the fields and driver pointer it
    // reads.
    EndWork();
}

void TCheckLANWorkTask::SetDhcpWait(int LimitMs, int PollMs)
{
    FDhcpLimitMs = LimitMs;
    FDhcpPollMs = PollMs;
}

void TCheckLANWorkTask::Execute()
{
    // A run still under way is ended first: it reads what is set here.
    EndWork();
    TController &c = Controller();
    FIsRNDIS = c.IsRNDIS;
    FIP = c.IP;
    FTCPPort = c.TCPPort;
    // Only a pointer is kept, so the controller's driver must outlive the run; the worker uses it
    // to read tables and to disconnect.
    FDriver = &c.Driver();
    TWorkThread::Execute();
}

void TCheckLANWorkTask::MarkCancel()
{
    // The state is marked as a user cancel before the base class raises its stop flag, so the
    // outcome is recorded as the user's.
    GetState().UserCancel();
    TWorkThread::MarkCancel();
}

void TCheckLANWorkTask::DoExecute()
{
    TTaskState &s = GetState();
    s.Start(kProgressSteps);
    // The address is the first step; the RNDIS address is at hand already.
    const TTarget target = FIsRNDIS ? TTarget{FIP, FTCPPort} : AddressFromTables(*FDriver);
    s.StepProgress(1);
    s.SetText(GetWizardRes("Подключение по сети... ") + target.Host + QStringLiteral(": ") + QString::number(target.Port));
    // From here on the wizard's own object is left alone.
    FDriver->Disconnect();
    // A stop requested during the table reads or the DHCP wait ends the run here, before a new
    // link is opened.
    s.CheckStopFlag();
    Connect(target);
    s.StepProgress(1);
    s.SetSuccessText(FormatWizardRes("Связь успешно установлена: %s:%s\nНажмите \"Далее\"",
                                     {target.Host, QString::number(target.Port)}));
    s.Success();
}

TCheckLANWorkTask::TTarget TCheckLANWorkTask::AddressFromTables(TZelmar &Driver)
{
    // Static flag 0 means DHCP: the wait runs first, so the IP cells read afterwards hold the
    // obtained address. The port always comes from table 21.
    if (ReadTableInteger(Driver, kAddressTable, 1, f16Static) == 0)
        WaitForDhcp(Driver);
    TTarget target;
    target.Host = ReadAddressCells(Driver, kAddressTable, f16IP);
    target.Port = ReadTableInteger(Driver, kLinkTable, 1, f21Port);
    return target;
}

void TCheckLANWorkTask::WaitForDhcp(TZelmar &Driver)
{
    TTaskState &s = GetState();
    s.SetText(GetWizardRes("Ожидание получения IP адреса..."));
    QElapsedTimer waited;
    waited.start();
    // Each pass checks for a stop, reads the state, and only then compares the elapsed time, so at
    // least one read happens even with a zero limit. With the defaults of 60000 and 50 ms, that is
    // about 1200 reads before the last state read goes into the error.
    for (;;) {
        s.CheckStopFlag();
        const int state = ReadTableInteger(Driver, kAddressTable, 1, f16DhcpState);
        if (state == kDhcpObtained)
            return;
        if (waited.elapsed() >= FDhcpLimitMs)
            throw EError(GetWizardRes("Не удается получить IP по DHCP ") + QString::number(state));
        QThread::msleep(unsigned(FDhcpPollMs));
    }
}

void TCheckLANWorkTask::Connect(const TTarget &Target)
{
    // The object lives only for this call and is separate from the wizard's driver.
    std::unique_ptr<TZelmar> link = FLinkDriverFactory ? FLinkDriverFactory() : std::make_unique<TZelmar>();
    // Locals are destroyed in reverse order, so this guard disconnects the link before the
    // unique_ptr frees it, on a normal return and on the throw below alike.
    struct TFreeLink {
        TZelmar &Link;
        ~TFreeLink() { Link.Disconnect(); }
    } freeLink{*link};
    link->SetConnectionType(kConnectionTCP);
    link->SetProtocolType(0);
    link->SetComputerName(Target.Host);
    // The address is the one given here, never a stored one.
    link->SetUseIPAddress(false);
    link->SetTCPPort(Target.Port);
    link->SetTCPConnectionTimeout(kConnectTimeoutMs);
    // A nonzero status from the first request counts as a failed connection; the message adds the
    // driver's description of the result code.
    if (link->GetECRStatus() != 0)
        throw EError(FormatWizardRes("Ошибка подключения к : %s:%s, %s \nПроверьте настройки сети",
                                     {Target.Host, QString::number(Target.Port), link->ResultCodeDescription()}));
}

} // namespace wizard
