#pragma once
// The link check: finds the register's network address (the RNDIS address the user entered, or
// the address of its tables, after waiting for DHCP when it obtains one) and connects to the
// register there with a driver object of its own.

#include "wizard/frame/WorkThread.h"

#include <functional>
#include <memory>

class TZelmar;

namespace wizard {

class TCheckLANWorkTask : public TWorkThread {
public:
    using TLinkDriverFactory = std::function<std::unique_ptr<TZelmar>()>;

    explicit TCheckLANWorkTask(QObject *Owner);
    ~TCheckLANWorkTask() override;

    // Takes what the check needs from the controller (on this thread), then starts the worker.
    void Execute() override;

    // The DHCP wait: its bound and the pause between two reads of the DHCP state.
    void SetDhcpWait(int LimitMs, int PollMs);
    // Makes the check's own driver object (a plain driver object unless replaced).
    void SetLinkDriverFactory(TLinkDriverFactory Factory) { FLinkDriverFactory = std::move(Factory); }

protected:
    void DoExecute() override;
    // A cancel of the check is the user's.
    void MarkCancel() override;

private:
    struct TTarget {
        QString Host;
        int Port = 0;
    };
    TTarget AddressFromTables(TZelmar &Driver);
    void WaitForDhcp(TZelmar &Driver);
    void Connect(const TTarget &Target);

    // Taken by Execute for the run.
    bool FIsRNDIS = false;
    QString FIP;
    int FTCPPort = 0;
    TZelmar *FDriver = nullptr;

    int FDhcpLimitMs = 60000;
    int FDhcpPollMs = 50;
    TLinkDriverFactory FLinkDriverFactory;
};

} // namespace wizard
