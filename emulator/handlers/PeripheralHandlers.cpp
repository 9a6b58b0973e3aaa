// Devices around the printer: the receipt presenter, the status of the IBM-compatible printer
// interface, and a ping from the register's network link.
#include "emulator/engine/Clock.h"
#include "emulator/engine/FiscalStorage.h"
#include "emulator/engine/Presenter.h"
#include "emulator/engine/Registers.h"
#include "emulator/engine/StatusState.h"
#include "emulator/handlers/Handlers.h"
#include "emulator/store/Store.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QHostInfo>
#include <QUrl>

namespace emu {

using zelmar::MethodId;
using zelmar::PropId;

namespace {

// Result returned when the URL input of Ping yields no host name.
constexpr int kResultBadParameter = 0x33;

// --- presenter ---------------------------------------------------------------------------------

int outputReceipt(Call &c) { return presenter::output(c.store, c.inInt(PropId::ReceiptOutputType)); }

// Opens the presenter's shutter. Like closeScreen, it always answers 0, so the shutter state is
// the only effect.
int openScreen(Call &c)
{
    presenter::setShutter(c.store, true);
    return 0;
}

int closeScreen(Call &c)
{
    presenter::setShutter(c.store, false);
    return 0;
}

// --- IBM printer status ------------------------------------------------------------------------

// Status byte bits, bit 0 first (the printer's documented layout).
constexpr int kByte1CommandComplete = 1 << 0;
// Each constant is a mask within its own status byte, so equal values in different bytes do not
// clash.
constexpr int kByte2AlwaysOne = 1 << 3;
constexpr int kByte2BufferEmpty = 1 << 6;
constexpr int kByte5DefaultOne = 1 << 5;
constexpr int kByte7DrawerOpen = 1 << 3;
constexpr int kByte7DefaultOne = 1 << 5;
constexpr int kDrawerFlag = 11; // the register's flag word: the cash drawer is open

constexpr int kShortFlagBufferEmpty = 1 << 0;
enum LongFlag { kSerialised = 1 << 0, kFiscalised = 1 << 1, kActivated = 1 << 2, kShiftOpen = 1 << 3, kShiftOver24h = 1 << 4 };

// Operation registers with the running number of each kind of receipt (sale, buy, return of
// a sale, return of a buy) and the cash register of the money in the drawer.
constexpr int kReceiptCountRegisters[] = {152, 153, 154, 155};
constexpr int kCashInDrawerRegister = 241;
// Byte 6 holds the receipt's operation count, capped so it fits one byte.
constexpr int kLinesPerByte = 255;

// The operator reported by the printer interface: the system administrator, who runs it.
constexpr int kInterfaceOperator = 30;

// Fills IBMStatusByte1..8 from the register's flag word and the open receipt's operation count.
// Both status commands call it, so the two answers report the same bytes.
void putStatusBytes(Call &c)
{
    const int flags = int(c.store.intValue(key::ecrFlags, defaultEcrFlags()));
    const int lines = int(c.store.intValue(QStringLiteral("receipt.operationCount"), 0));
    // Byte 6 example: 300 operations report 255. Byte 7 sets kByte7DrawerOpen only when bit 11 of
    // the flag word is set.
    const int bytes[8] = {
        kByte1CommandComplete,
        kByte2AlwaysOne | kByte2BufferEmpty,
        0,
        0,
        kByte5DefaultOne,
        std::min(lines, kLinesPerByte),
        kByte7DefaultOne | ((flags >> kDrawerFlag) & 1 ? kByte7DrawerOpen : 0),
        0,
    };
    const PropId props[8] = {PropId::IBMStatusByte1, PropId::IBMStatusByte2, PropId::IBMStatusByte3, PropId::IBMStatusByte4,
                             PropId::IBMStatusByte5, PropId::IBMStatusByte6, PropId::IBMStatusByte7, PropId::IBMStatusByte8};
    for (int i = 0; i < 8; ++i)
        c.out(props[i], bytes[i]);
}

// The short status fixes IBMFlags to "buffer empty" and reads no shift or fiscal-storage state.
int getShortIBMStatus(Call &c)
{
    c.out(PropId::OperatorNumber, kInterfaceOperator);
    putStatusBytes(c);
    c.out(PropId::IBMFlags, kShortFlagBufferEmpty);
    return 0;
}

int getIBMStatus(Call &c)
{
    // Refreshes the shift mode first, so the mode read below and the over-24-hours flag reflect
    // the current time.
    fn::refreshShiftMode(c.store);
    const QDateTime now = registerNow(c.store);
    const fn::Session session = fn::session(c.store);
    const int life = fn::lifeState(c.store);
    const int mode = int(c.store.intValue(key::ecrMode, kModeShiftClosed));

    c.out(PropId::OperatorNumber, kInterfaceOperator);
    c.out(PropId::Date, toTDateTime(QDateTime(now.date(), QTime(0, 0))));
    // Pairs the current time with 1899-12-30, the zero day of the TDateTime scale, so the value
    // carries only the time of day.
    c.out(PropId::Time, toTDateTime(QDateTime(QDate(1899, 12, 30), now.time())));
    // An open session reports one less than its number. Open session 5 gives 4; a closed session 5
    // gives 5.
    c.out(PropId::SessionNumber, session.open ? session.number - 1 : session.number);
    c.out(PropId::IBMDocumentNumber, int(fn::lastDocumentNumber(c.store)));
    const PropId counts[] = {PropId::IBMLastSaleReceiptNumber, PropId::IBMLastBuyReceiptNumber,
                             PropId::IBMLastReturnSaleReceiptNumber, PropId::IBMLastReturnBuyReceiptNumber};
    // kReceiptCountRegisters and counts are in the same order, so entry i of one matches entry i
    // of the other.
    for (int i = 0; i < 4; ++i)
        c.out(counts[i], int(registerValue(c.store, RegisterKind::Operation, kReceiptCountRegisters[i])));
    const QDateTime opened = fn::sessionOpenedAt(c.store);
    // With no valid opening time, the six session date and time fields are left unwritten.
    if (opened.isValid()) {
        c.out(PropId::IBMSessionDay, opened.date().day());
        c.out(PropId::IBMSessionMonth, opened.date().month());
        // Two-digit year: 2025 gives 25.
        c.out(PropId::IBMSessionYear, opened.date().year() % 100);
        c.out(PropId::IBMSessionHour, opened.time().hour());
        c.out(PropId::IBMSessionMin, opened.time().minute());
        c.out(PropId::IBMSessionSec, opened.time().second());
    }
    c.out(PropId::Summ1, registerValue(c.store, RegisterKind::Cash, kCashInDrawerRegister));
    putStatusBytes(c);

    int flags = 0;
    if (!fn::serialNumber(c.store).isEmpty())
        flags |= kSerialised;
    if (life & fn::kLifeFiscalOpened)
        flags |= kFiscalised;
    // Activated requires every bit of kLifeFiscal to be set and the closed bit to be clear.
    if ((life & fn::kLifeFiscal) == fn::kLifeFiscal && !(life & fn::kLifeFiscalClosed))
        flags |= kActivated;
    if (session.open)
        flags |= kShiftOpen;
    if (mode == kModeShiftOver24h)
        flags |= kShiftOver24h;
    c.out(PropId::IBMFlags, flags);
    return 0;
}

// --- ping --------------------------------------------------------------------------------------

// PingResult: 0 the host answered, 1 its name could not be resolved.
constexpr int kPingAnswered = 0;
constexpr int kPingUnknownHost = 1;

// Returns an empty string for blank or unparsable input. A bare host name gets a scheme from
// fromUserInput, so host() still finds it.
QString hostOf(const QString &url)
{
    const QString text = url.trimmed();
    if (text.isEmpty())
        return {};
    const QUrl parsed = QUrl::fromUserInput(text);
    return parsed.isValid() ? parsed.host() : QString();
}

int ping(Call &c)
{
    const QString host = hostOf(c.inStr(PropId::URL));
    if (host.isEmpty())
        return kResultBadParameter;
    QElapsedTimer timer;
    timer.start();
    // A literal IP address or "localhost" counts as reachable without a lookup, so its time is
    // close to 0.
    bool reachable = !QHostAddress(host).isNull() || host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0;
    if (!reachable) {
        // The lookup blocks until the name resolves or fails. Reachable here means only that the
        // name resolved; nothing is sent to the host.
        const QHostInfo info = QHostInfo::fromName(host);
        reachable = info.error() == QHostInfo::NoError && !info.addresses().isEmpty();
    }
    c.out(PropId::PingResult, reachable ? kPingAnswered : kPingUnknownHost);
    // The time is the resolution time in milliseconds, and 0 when the host is unknown.
    c.out(PropId::PingTime, reachable ? int(timer.elapsed()) : 0);
    return 0;
}

// Maps each method ID to its handler; peripheralHandlers builds the lookup table from these
// entries.
constexpr HandlerEntry kEntries[] = {
    {MethodId::OutputReceipt, &outputReceipt},
    {MethodId::OpenScreen, &openScreen},
    {MethodId::CloseScreen, &closeScreen},
    {MethodId::GetShortIBMStatus, &getShortIBMStatus},
    {MethodId::GetIBMStatus, &getIBMStatus},
    {MethodId::Ping, &ping},
};

} // namespace

HandlerTable peripheralHandlers() { return makeHandlerTable(kEntries); }

} // namespace emu
