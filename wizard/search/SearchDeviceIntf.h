#pragma once
// The search for a register on one serial port, run in the background.

#include <QList>
#include <QString>
#include <memory>

namespace wizard {

struct TSearchParamsRec {
    int PortNumber = 0; // COM port number
    int Baudrate = 0;   // bits per second; after a successful search, the rate that answered
    int Timeout = 0;    // milliseconds
};

struct TSearchState {
    bool Finished = false; // the search of this port has ended
    bool Succeded = false; // a register was found
    QString Text;          // progress or result text
    int DeviceID = 0;      // the model code of the register found
    bool Added = false;    // the page has listed this result
};

// Every operation may be called from the user-interface thread while the search runs; the
// getters return consistent copies.
class ISearchDevice {
public:
    virtual ~ISearchDevice() = default;
    // Starts the search in the background.
    virtual void Search() = 0;
    // Asks the search to stop; returns at once.
    virtual void Stop() = 0;
    // Marks the result as listed.
    virtual void Added() = 0;
    virtual QString GetName() const = 0;
    virtual QString GetSerial() const = 0;
    virtual TSearchState GetState() const = 0;
    virtual TSearchParamsRec GetParams() const = 0;
    virtual void SetParams(const TSearchParamsRec &Params) = 0;
    virtual QList<int> GetBaudrates() const = 0;
};

using ISearchDevicePtr = std::shared_ptr<ISearchDevice>;

} // namespace wizard
