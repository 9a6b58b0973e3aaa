#pragma once
// "Поиск устройств": searches every serial port at once, lists the registers found, and binds
// the wizard's driver object to the one the user picks.

#include "wizard/frame/ParamPage.h"
#include "wizard/search/ComportUtils.h"
#include "wizard/search/SearchDeviceIntf.h"

#include <QDateTime>
#include <functional>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTimer;

namespace wizard {

using TSearchDeviceFactory = std::function<ISearchDevicePtr()>;

class TfmSearchDevice : public TParamPage {
    Q_OBJECT
public:
    explicit TfmSearchDevice(QWidget *Parent = nullptr);
    // Releases the searches, waiting for their workers.
    ~TfmSearchDevice() override;

    void Shown() override;
    void Next() override;
    void Prev() override;
    void Home() override;
    void CloseEvent() override;

    // Where the ports and the searches come from (the system's ports and driver-based searches
    // unless replaced).
    void SetPortSource(TSystemPortSource Source);
    void SetSearchFactory(TSearchDeviceFactory Factory);

    // Starts a new search of every port; the previous searches are released.
    void StartSearch();
    void StopAll();
    const QList<ISearchDevicePtr> &Searches() const { return FSearches; }

    QLabel *lblStatus = nullptr;
    QLabel *lblHint = nullptr;
    QProgressBar *pbProgress = nullptr;
    QListWidget *lvDevices = nullptr;
    QPushButton *btnStop = nullptr;
    QPushButton *btnRepeat = nullptr;
    QTimer *tmrSearch = nullptr;

private:
    void tmrSearchTimer();
    void lvDevicesSelectionChanged();
    void ReleaseSearches();

    TSerialPorts FPorts;
    TSearchDeviceFactory FSearchFactory;
    QList<ISearchDevicePtr> FSearches;
};

// The oldest firmware the wizard accepts: 24 October 2018.
QDate MinFirmwareDate();
// Raises EError "Прошивка ККТ устарела (...)" when the firmware date is before it.
void CheckFirmwareDate(double ECRSoftDate);
// A driver TDateTime (days since 1899-12-30) as a local date and time.
QDateTime DateTimeFromTDateTime(double Value);

} // namespace wizard
