// The register's exchange parameters, one set per interface (PortNumber): GetExchangeParam,
// SetExchangeParam.
#include "emulator/engine/Call.h"
#include "emulator/handlers/Handlers.h"
#include "emulator/store/Store.h"

#include <array>

namespace emu {

using zelmar::MethodId;
using zelmar::PropId;

namespace {

constexpr int kResultBadParameters = 0x33;

// The interfaces of the register and their factory settings.
struct InterfaceDefaults {
    int portNumber;
    int timeout;  // ms
    int baudRate; // index 0..9
    int tcpPort;
};
// The first entry must stay the serial line: serialLineRate and setSerialLineRate take
// kInterfaces[0].
constexpr std::array<InterfaceDefaults, 5> kInterfaces = {{
    {0, 100, 6, 7778},   // RS-232 (first: the serial line)
    {1, 100, 6, 7778},   // Bluetooth
    {2, 100, 6, 7778},   // USB
    {3, 100, 6, 7778},   // WiFi
    {128, 100, 6, 7778}, // TCP socket
}};

constexpr int kBaudRateCount = 10;
constexpr int kMaxTimeout = 0xFFFF;
constexpr int kMaxTcpPort = 0xFFFF;

const InterfaceDefaults *interfaceOf(int portNumber)
{
    for (const InterfaceDefaults &i : kInterfaces)
        if (i.portNumber == portNumber)
            return &i;
    // A port number not in kInterfaces, for example 4, gives null and so a bad-parameters result.
    return nullptr;
}

QString keyOf(int portNumber, const char *what)
{
    // Port 3's timeout, for example, is kept under "exchange.3.timeout".
    return QStringLiteral("exchange.%1.%2").arg(portNumber).arg(QLatin1String(what));
}

int getExchangeParam(Call &c)
{
    const int port = c.inInt(PropId::PortNumber);
    const InterfaceDefaults *i = interfaceOf(port);
    if (!i)
        return kResultBadParameters;
    // A stored value wins; otherwise the interface's factory setting is reported.
    c.out(PropId::Timeout, int(c.store.intValue(keyOf(port, "timeout"), i->timeout)));
    c.out(PropId::BaudRate, int(c.store.intValue(keyOf(port, "baudRate"), i->baudRate)));
    c.out(PropId::TCPPort, int(c.store.intValue(keyOf(port, "tcpPort"), i->tcpPort)));
    return 0;
}

int setExchangeParam(Call &c)
{
    const int port = c.inInt(PropId::PortNumber);
    const int timeout = c.inInt(PropId::Timeout);
    const int baudRate = c.inInt(PropId::BaudRate);
    const int tcpPort = c.inInt(PropId::TCPPort);
    // Every input is checked before anything is written, so one bad value leaves all three
    // settings unchanged: timeout 0..65535, baud rate index 0..9, TCP port 0..65535.
    if (!interfaceOf(port) || timeout < 0 || timeout > kMaxTimeout || baudRate < 0 || baudRate >= kBaudRateCount
        || tcpPort < 0 || tcpPort > kMaxTcpPort)
        return kResultBadParameters;
    // All three values are stored for any valid port, serial interfaces included.
    c.store.setValue(keyOf(port, "timeout"), timeout);
    c.store.setValue(keyOf(port, "baudRate"), baudRate);
    c.store.setValue(keyOf(port, "tcpPort"), tcpPort);
    return 0;
}

} // namespace

int serialLineRate(Store &store)
{
    const InterfaceDefaults &serial = kInterfaces[0];
    // Reads the same key that GetExchangeParam and SetExchangeParam use for port 0, so both views
    // agree; default index 6.
    return int(store.intValue(keyOf(serial.portNumber, "baudRate"), serial.baudRate));
}

// Writes the key SetExchangeParam writes for port 0, without its range checks.
void setSerialLineRate(Store &store, int rateIndex) { store.setValue(keyOf(kInterfaces[0].portNumber, "baudRate"), rateIndex); }

namespace {

constexpr HandlerEntry kEntries[] = {
    {MethodId::GetExchangeParam, &getExchangeParam},
    {MethodId::SetExchangeParam, &setExchangeParam},
};

} // namespace

HandlerTable exchangeHandlers() { return makeHandlerTable(kEntries); }

} // namespace emu
