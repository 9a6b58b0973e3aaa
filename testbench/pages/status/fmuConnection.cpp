#include "testbench/pages/status/fmuConnection.h"

#include "common/LangUtils.h"
#include "common/ui/untUtilControls.h"
#include "common/untUtil.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/pages/status/untConnectionControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

struct TPortNumberItem {
    const char *Name;
    int Code;
};

// The register's interfaces, by the code the driver's PortNumber takes.
constexpr TPortNumberItem kPortNumbers[] = {
    {"RS-232", 0}, {"Bluetooth", 1}, {"USB", 2}, {"WiFi", 3}, {"TCP socket", 128},
};
constexpr int kTCPSocketCode = 128;
constexpr int kMaxTCPPortCode = 255;

} // namespace

TfmConnection::TfmConnection(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("Связь"));

    auto *grid = new QGridLayout;
    cbCOMNumber = CreateComPortList("cbCOMNumber", this);
    AddRow(grid, N_("COM порт:"), cbCOMNumber);
    cbBaudRate = CreateBaudRateList("cbBaudRate", this);
    AddRow(grid, N_("Скорость:"), cbBaudRate);
    seTimeout = CreateNumberEdit("seTimeout", this);
    AddRow(grid, N_("Таймаут, мс:"), seTimeout);
    cbPortNumber = new QComboBox(this);
    cbPortNumber->setObjectName(QStringLiteral("cbPortNumber"));
    AddRow(grid, N_("Интерфейс:"), cbPortNumber);
    seTCPPortCode = new QSpinBox(this);
    seTCPPortCode->setObjectName(QStringLiteral("seTCPPortCode"));
    seTCPPortCode->setRange(0, kMaxTCPPortCode);
    lblTCPPortCode = AddRow(grid, N_("Код TCP порта:"), seTCPPortCode);
    edtTCPPortReal = new QLineEdit(this);
    edtTCPPortReal->setObjectName(QStringLiteral("edtTCPPortReal"));
    edtTCPPortReal->setReadOnly(true);
    lblTCPPortReal = AddRow(grid, N_("TCP порт:"), edtTCPPortReal);
    seConnectionTimeout = CreateNumberEdit("seConnectionTimeout", this);
    AddRow(grid, N_("Таймаут подключения, мс:"), seConnectionTimeout);
    chkConnected = new QCheckBox(GetRes("Устройство подключено"), this);
    chkConnected->setObjectName(QStringLiteral("chkConnected"));
    SetTag(chkConnected, kTagNoSave); // the link's state is never restored
    grid->addWidget(chkConnected, grid->rowCount(), 0, 1, 2);

    struct TButton {
        QPushButton *&Button;
        const char *Name;
        const char *Caption;
        void (TfmConnection::*Click)();
    };
    const TButton buttons[] = {
        {btnConnect, "btnConnect", N_("Установить связь"), &TfmConnection::btnConnectClick},
        {btnDisconnect, "btnDisconnect", N_("Разорвать связь"), &TfmConnection::btnDisconnectClick},
        {btnGetExchangeParam, "btnGetExchangeParam", N_("Получить параметры"), &TfmConnection::btnGetExchangeParamClick},
        {btnSetExchangeParam, "btnSetExchangeParam", N_("Установить параметры"), &TfmConnection::btnSetExchangeParamClick},
        {btnWaitConnection, "btnWaitConnection", N_("Ожидать подключения"), &TfmConnection::btnWaitConnectionClick},
        {btnWaitForPrinting, "btnWaitForPrinting", N_("Ожидать завершения печати"), &TfmConnection::btnWaitForPrintingClick},
        {btnWaitForCheckClose, "btnWaitForCheckClose", N_("Ожидать закрытия чека"), &TfmConnection::btnWaitForCheckCloseClick},
    };
    auto *column = new QVBoxLayout;
    for (const TButton &b : buttons) {
        b.Button = new QPushButton(GetRes(b.Caption), this);
        b.Button->setObjectName(QString::fromLatin1(b.Name));
        connect(b.Button, &QPushButton::clicked, this, b.Click);
        column->addWidget(b.Button);
    }
    column->addStretch(1);

    auto *fields = new QVBoxLayout;
    fields->addLayout(grid);
    fields->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addLayout(column);

    connect(chkConnected, &QCheckBox::clicked, this, &TfmConnection::chkConnectedClick);
    connect(cbPortNumber, &QComboBox::currentIndexChanged, this, &TfmConnection::cbPortNumberChange);
    cbPortNumberChange();
}

void TfmConnection::Initialize()
{
    FillComPortList(cbCOMNumber);
    cbPortNumber->clear();
    for (const TPortNumberItem &item : kPortNumbers)
        cbPortNumber->addItem(QString::fromLatin1(item.Name), item.Code);
    cbPortNumber->setCurrentIndex(0);
}

void TfmConnection::showEvent(QShowEvent *Event)
{
    TPage::showEvent(Event);
    RunGuarded([this] { FormShow(); });
}

void TfmConnection::FormShow()
{
    if (!DriverExists())
        return;
    TDriver &d = *Driver();
    seTimeout->setValue(d.Timeout());
    // Stored or driver values out of range select nothing.
    SelectItem(cbBaudRate, d.BaudRate());
    SelectItem(cbCOMNumber, d.ComNumber() - 1);
    edtTCPPortReal->setText(QString::number(d.TCPPort()));
    seTCPPortCode->setValue(EncodeTCPPort(d.TCPPort()));
    seConnectionTimeout->setValue(d.ConnectionTimeout());
}

void TfmConnection::UpdatePage()
{
    if (!DriverExists())
        return;
    chkConnected->setChecked(Driver()->Connected());
}

void TfmConnection::cbPortNumberChange()
{
    const bool tcp = PortNumberCode() == kTCPSocketCode;
    for (QWidget *w : {static_cast<QWidget *>(lblTCPPortCode), static_cast<QWidget *>(seTCPPortCode),
                       static_cast<QWidget *>(lblTCPPortReal), static_cast<QWidget *>(edtTCPPortReal)})
        w->setEnabled(tcp);
}

int TfmConnection::PortNumberCode() const
{
    return cbPortNumber->currentIndex() >= 0 ? cbPortNumber->currentData().toInt() : 0;
}

void TfmConnection::WriteConnectionParams()
{
    TDriver &d = *Driver();
    if (cbCOMNumber->currentIndex() >= 0)
        d.SetComNumber(cbCOMNumber->currentIndex() + 1);
    if (cbBaudRate->currentIndex() >= 0)
        d.SetBaudRate(cbBaudRate->currentIndex());
    d.SetTimeout(seTimeout->value());
}

void TfmConnection::btnConnectClick()
{
    RunOperation([this] {
        WriteConnectionParams();
        Driver()->SetTCPPort(DecodeTCPPort(seTCPPortCode->value()));
        Driver()->Connect();
    });
    RunGuarded([this] { UpdatePage(); });
}

void TfmConnection::btnDisconnectClick()
{
    RunOperation([] { Driver()->Disconnect(); });
    RunGuarded([this] { UpdatePage(); });
}

void TfmConnection::btnGetExchangeParamClick()
{
    RunOperation([this] {
        TDriver &d = *Driver();
        d.SetPortNumber(PortNumberCode());
        if (d.GetExchangeParam() != 0)
            return;
        seTimeout->setValue(d.Timeout());
        SelectItem(cbBaudRate, d.BaudRate());
        seTCPPortCode->setValue(EncodeTCPPort(d.TCPPort()));
    });
    RunGuarded([this] { UpdatePage(); });
}

void TfmConnection::btnSetExchangeParamClick()
{
    RunOperation([this] {
        TDriver &d = *Driver();
        d.SetTimeout(seTimeout->value());
        if (cbBaudRate->currentIndex() >= 0)
            d.SetBaudRate(cbBaudRate->currentIndex());
        d.SetTCPPort(DecodeTCPPort(seTCPPortCode->value()));
        d.SetPortNumber(PortNumberCode());
        d.SetExchangeParam();
    });
    RunGuarded([this] { UpdatePage(); });
}

void TfmConnection::btnWaitConnectionClick()
{
    RunOperation([this] {
        Driver()->SetConnectionTimeout(seConnectionTimeout->value());
        Driver()->WaitConnection();
    });
    RunGuarded([this] { UpdatePage(); });
}

void TfmConnection::btnWaitForPrintingClick()
{
    RunOperation([this] {
        Driver()->SetConnectionTimeout(seConnectionTimeout->value());
        Driver()->WaitForPrinting();
    });
    RunGuarded([this] { UpdatePage(); });
}

void TfmConnection::btnWaitForCheckCloseClick()
{
    RunOperation([this] {
        Driver()->SetConnectionTimeout(seConnectionTimeout->value());
        Driver()->WaitForCheckClose();
    });
    RunGuarded([this] { UpdatePage(); });
}

void TfmConnection::chkConnectedClick()
{
    const bool connected = chkConnected->isChecked();
    RunOperation([connected] { Driver()->SetConnected(connected); });
    RunGuarded([this] { UpdatePage(); });
}
