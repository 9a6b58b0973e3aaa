#pragma once
// "Параметры подключения по TCP": the register's address and port, a connection check through
// the driver, and the registers heard announcing themselves on the network.

#include "wizard/frame/ParamPage.h"
#include "wizard/search/TCPDeviceSearch.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTreeWidget;

namespace wizard {

// What the user is told when the announcements cannot be listened for: Error is the system's
// error number of the failed listener.
QString ListenErrorText(quint16 Port, int Error);

class TfmTCPParams : public TParamPage {
    Q_OBJECT
public:
    explicit TfmTCPParams(QWidget *Parent = nullptr);
    ~TfmTCPParams() override;

    void Shown() override;
    void Next() override;
    void Prev() override;
    void Home() override;
    void CloseEvent() override;

    // The UDP port the announcements are listened for on (16327 unless replaced; 0: any).
    void SetAnnouncementPort(quint16 Port);
    TTCPDeviceSearch &Search() { return *FSearch; }

    // "Проверить связь c ККТ".
    void CheckConnection();

    QLineEdit *edtIP = nullptr;
    QLineEdit *edtPort = nullptr;
    QPushButton *btnCheck = nullptr;
    QLabel *lblInfo = nullptr;
    QTreeWidget *lvDevices = nullptr;
    QProgressBar *pbProgress = nullptr;
    // Why the announcements cannot be heard, in the progress bar's place.
    QLabel *lblSearchError = nullptr;
    QStackedWidget *stkSearchState = nullptr;

private:
    void CreateSearch(quint16 Port);
    void StartSearch();
    void AddDevice(const TTCPSearchItem &Item);
    void StopSearch();

    std::unique_ptr<TTCPDeviceSearch> FSearch;
};

} // namespace wizard
