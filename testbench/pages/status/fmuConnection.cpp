/*
 * Edits the driver's connection settings, connects and disconnects, reads or sets the register's
 * own exchange parameters, and waits for a connection, for printing to finish or for a check to
 * close. Fields and buttons come from two tables. Every button writes its listed properties, calls
 * a driver method, then runs UpdatePage, which sets the connected box from the driver. Showing the
 * page reads the settings back from the driver. Changing the interface enables the four TCP port
 * widgets only for the TCP socket item. Clicking the connected box sets the driver's link state
 * directly, then reads it back.
 */
#include "testbench/pages/status/fmuConnection.h"

#include "common/LangUtils.h"
#include "common/untUtil.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/shell/untPageKit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

using F = TField<TfmConnection>;
using B = TButton<TfmConnection>;
using P = TProp;
using M = TMethod;

// Item value of the TCP socket interface, compared by cbPortNumberChange with the combo's current
// data.
constexpr int kTCPSocketCode = 128;
// The port code is one byte, so the spin box stops at 255.
constexpr int kMaxTCPPortCode = 255;

// Adapters between the field's qint64 values and the int arguments of DecodeTCPPort and
// EncodeTCPPort. Narrowing to int is harmless while the code stays within 0 to 255.
qint64 TCPPortOfCode(qint64 Code) { return DecodeTCPPort(int(Code)); }
qint64 CodeOfTCPPort(qint64 Port) { return EncodeTCPPort(int(Port)); }

// Each control and the driver property it feeds. The TCP port goes to the driver as the
// register's one-byte port code, decoded.
const F kFields[] = {
    F::List(&TfmConnection::cbCOMNumber, "cbCOMNumber", N_("COM порт:"), ComPortItems()).Feeds(P::ComNumber),
    F::List(&TfmConnection::cbBaudRate, "cbBaudRate", N_("Скорость:"), BaudRateItems()).Feeds(P::BaudRate),
    F::Spin(&TfmConnection::seTimeout, "seTimeout", N_("Таймаут, мс:")).Feeds(P::Timeout),
    F::List(&TfmConnection::cbPortNumber, "cbPortNumber", N_("Интерфейс:"),
            {TItem::Fixed("RS-232", 0), TItem::Fixed("Bluetooth", 1), TItem::Fixed("USB", 2), TItem::Fixed("WiFi", 3),
             TItem::Fixed("TCP socket", kTCPSocketCode)})
        .Feeds(P::PortNumber),
    F::Spin(&TfmConnection::seTCPPortCode, "seTCPPortCode", N_("Код TCP порта:")).Range(0, kMaxTCPPortCode)
        .Feeds(P::TCPPort).Converts(TCPPortOfCode, CodeOfTCPPort).Label(&TfmConnection::lblTCPPortCode),
    F::Output(&TfmConnection::edtTCPPortReal, "edtTCPPortReal", N_("TCP порт:")).Feeds(P::TCPPort)
        .Label(&TfmConnection::lblTCPPortReal),
    F::Spin(&TfmConnection::seConnectionTimeout, "seConnectionTimeout", N_("Таймаут подключения, мс:"))
        .Feeds(P::ConnectionTimeout),
    // The link's state is never restored.
    F::Check(&TfmConnection::chkConnected, "chkConnected", N_("Устройство подключено")).NotSaved(),
};

// Writes, in order | method (its result only reaches the result panel) | afterwards. Every button
// is followed by UpdatePage.
const B kButtons[] = {
    B("btnConnect", N_("Установить связь")).Into(&TfmConnection::btnConnect)
        .Writes({P::ComNumber, P::BaudRate, P::Timeout, "seTCPPortCode"}).Calls(M::Connect, TResultUse::Ignore)
        .Then(&TfmConnection::UpdatePage),
    B("btnDisconnect", N_("Разорвать связь")).Into(&TfmConnection::btnDisconnect).Calls(M::Disconnect, TResultUse::Ignore)
        .Then(&TfmConnection::UpdatePage),
    B("btnGetExchangeParam", N_("Получить параметры")).Into(&TfmConnection::btnGetExchangeParam)
        .Writes({P::PortNumber}).Calls(M::GetExchangeParam, TResultUse::IfZero)
        .Reads({P::Timeout, P::BaudRate, "seTCPPortCode"}).Then(&TfmConnection::UpdatePage),
    B("btnSetExchangeParam", N_("Установить параметры")).Into(&TfmConnection::btnSetExchangeParam)
        .Writes({P::Timeout, P::BaudRate, "seTCPPortCode", P::PortNumber}).Calls(M::SetExchangeParam, TResultUse::Ignore)
        .Then(&TfmConnection::UpdatePage),
    B("btnWaitConnection", N_("Ожидать подключения")).Into(&TfmConnection::btnWaitConnection)
        .Writes({P::ConnectionTimeout}).Calls(M::WaitConnection, TResultUse::Ignore).Then(&TfmConnection::UpdatePage),
    B("btnWaitForPrinting", N_("Ожидать завершения печати")).Into(&TfmConnection::btnWaitForPrinting)
        .Writes({P::ConnectionTimeout}).Calls(M::WaitForPrinting, TResultUse::Ignore).Then(&TfmConnection::UpdatePage),
    B("btnWaitForCheckClose", N_("Ожидать закрытия чека")).Into(&TfmConnection::btnWaitForCheckClose)
        .Writes({P::ConnectionTimeout}).Calls(M::WaitForCheckClose, TResultUse::Ignore).Then(&TfmConnection::UpdatePage),
};

} // namespace

TfmConnection::TfmConnection(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("Связь"));
    SetPageLayout(this, Row({{Column({FieldGrid(this, kFields), Stretch()}), 1}, ButtonColumn(this, kButtons)}));
    // Connected to clicked rather than toggled, so setChecked in UpdatePage does not call the
    // driver again.
    connect(chkConnected, &QCheckBox::clicked, this, &TfmConnection::chkConnectedClick);
    connect(cbPortNumber, &QComboBox::currentIndexChanged, this, &TfmConnection::cbPortNumberChange);
    // Called once here because no index change has happened yet, so the TCP widgets start enabled
    // or disabled to match the first item.
    cbPortNumberChange();
}

void TfmConnection::showEvent(QShowEvent *Event)
{
    TPage::showEvent(Event);
    RunGuarded([this] { FormShow(); });
}

void TfmConnection::FormShow()
{
    // With no driver, the fields keep their current values.
    if (!DriverExists())
        return;
    // Driver values that no item has select nothing.
    ReadFields(this, *Driver(), {P::Timeout, P::BaudRate, P::ComNumber, "edtTCPPortReal", "seTCPPortCode", P::ConnectionTimeout});
}

void TfmConnection::UpdatePage()
{
    if (!DriverExists())
        return;
    // Only the box follows the driver here; the other fields are not refreshed after a button.
    chkConnected->setChecked(Driver()->Connected());
}

void TfmConnection::cbPortNumberChange()
{
    // With no item selected (index -1), the widgets are disabled instead of reading the data of a
    // missing item.
    const bool tcp = cbPortNumber->currentIndex() >= 0 && cbPortNumber->currentData().toInt() == kTCPSocketCode;
    for (QWidget *w : std::initializer_list<QWidget *>{lblTCPPortCode, seTCPPortCode, lblTCPPortReal, edtTCPPortReal})
        w->setEnabled(tcp);
}

void TfmConnection::chkConnectedClick()
{
    const bool connected = chkConnected->isChecked();
    // The box's new state is captured by value. UpdatePage then sets the box from the driver, so a
    // connect that fails leaves it unticked again.
    RunOperation([connected] { Driver()->SetConnected(connected); });
    RunGuarded([this] { UpdatePage(); });
}
