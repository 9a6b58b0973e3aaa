#pragma once
// The search for a register on one serial port through a driver object of its own: the worker
// tries each baud rate in turn, with the port locked for the attempt, until a register answers.

#include "wizard/search/SearchDeviceIntf.h"
#include "wizard/search/ZelmarDevice.h"

#include <atomic>
#include <memory>
#include <mutex>

class TNotifyThread;

namespace wizard {

class TZelmarSearchDevice : public ISearchDevice {
public:
    TZelmarSearchDevice();
    // Stops the worker and waits for it, then disconnects the driver object.
    ~TZelmarSearchDevice() override;

    void Search() override;
    void Stop() override;
    void Added() override;
    QString GetName() const override;
    QString GetSerial() const override;
    TSearchState GetState() const override;
    TSearchParamsRec GetParams() const override;
    void SetParams(const TSearchParamsRec &Params) override;
    QList<int> GetBaudrates() const override { return FBaudrates; }

private:
    void Run(TNotifyThread &Thread);
    // One attempt at one rate; raises EError or EAbort when it fails.
    void TryBaudrate(TNotifyThread &Thread, int Baudrate);
    void SetText(const QString &Text);

    const QList<int> FBaudrates;
    TZelmarDevice FDevice;
    std::unique_ptr<TNotifyThread> FThread;
    std::atomic<bool> FCancel{false};

    mutable std::mutex FLock; // guards everything below
    TSearchParamsRec FParams;
    TSearchState FState;
    QString FName;
    QString FSerial;
};

} // namespace wizard
