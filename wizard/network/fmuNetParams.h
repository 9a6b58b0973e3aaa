#pragma once
// The register's link settings: "Параметры Ethernet", "Настройки подключения WiFi" and
// "Настройки подключения RNDIS". One form serves the three: the address fields (IP address,
// mask, gateway, DNS), the port, and for Ethernet and WiFi "Использовать DHCP", for WiFi the
// network's name and password. Next writes the settings into the register's tables and asks the
// user to restart the register.
//
// The WiFi password is never read back into the form: the field only says that a password is
// set, and a password is written only when the user types a new one.

#include "wizard/frame/ParamPage.h"

#include <QList>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace wizard {

enum class TNetLink { Ethernet, WiFi, RNDIS };

class TfmNetParams : public TParamPage {
    Q_OBJECT
public:
    TfmNetParams(TNetLink Link, QWidget *Parent);

    void Shown() override;
    void Next() override;

    TNetLink Link() const { return FLink; }
    // True when the register reported a WiFi password on the last show.
    bool WiFiPasswordSet() const { return FPasswordSet; }

    QLabel *lblIntro = nullptr;
    QLineEdit *edtSSID = nullptr;     // WiFi only
    QLineEdit *edtPassword = nullptr; // WiFi only
    QCheckBox *chkDHCP = nullptr;     // Ethernet and WiFi
    QLineEdit *edtIP = nullptr;
    QLineEdit *edtMask = nullptr;
    QLineEdit *edtGateway = nullptr;
    QLineEdit *edtDNS = nullptr;
    QLineEdit *edtPort = nullptr;

private:
    void UpdateAddressEnabled();
    void ShowWiredSettings();
    void ShowWiFiSettings();
    void WriteWiFi(int Port);

    TNetLink FLink;
    bool FPasswordSet = false;
    QList<QWidget *> FAddressWidgets; // the address fields and their labels
};

class TfmEthernetParams : public TfmNetParams {
    Q_OBJECT
public:
    explicit TfmEthernetParams(QWidget *Parent = nullptr) : TfmNetParams(TNetLink::Ethernet, Parent) {}
};

class TfmWiFiParams : public TfmNetParams {
    Q_OBJECT
public:
    explicit TfmWiFiParams(QWidget *Parent = nullptr) : TfmNetParams(TNetLink::WiFi, Parent) {}
};

class TfmRNDISParams : public TfmNetParams {
    Q_OBJECT
public:
    explicit TfmRNDISParams(QWidget *Parent = nullptr) : TfmNetParams(TNetLink::RNDIS, Parent) {}
};

} // namespace wizard
