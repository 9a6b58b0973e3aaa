// The fiscal storage's exchange with the OFD: its state, the documents waiting, the tickets.
#include "common/BinUtils.h"
#include "emulator/engine/Clock.h"
#include "emulator/engine/Engine.h"
#include "emulator/engine/FiscalStorage.h"
#include "emulator/engine/OfdSender.h"
#include "emulator/engine/PaperTape.h"
#include "emulator/handlers/Handlers.h"

#include <cmath>

namespace emu {

using zelmar::MethodId;
using zelmar::PropId;

namespace {

// InfoExchangeStatus bits.
constexpr int kTransportConnected = 1 << 0;
// The bit is set while the OFD queue holds unsent documents. Together with a connected transport
// the status is 3.
constexpr int kMessageWaiting = 1 << 1;
constexpr int kAwaitingAnswer = 1 << 2;

// The character width that labelled() and the centred title fill on the operator confirmation
// printout.
constexpr int kPrintWidth = 48;

// Writes an invalid moment as zero Date and Time. Otherwise the whole part of the value goes to
// Date and the fraction to Time.
void putMoment(Call &c, const QDateTime &moment)
{
    const double value = moment.isValid() ? toTDateTime(moment) : 0.0;
    c.out(PropId::Date, std::floor(value));
    c.out(PropId::Time, value - std::floor(value));
}

// The label goes on the left and the value on the right, padded to 48 characters; an 8-character
// label and a 16-character value get 24 spaces between them. If the two are too long to fit, they
// are joined by one space and the line runs past the width.
QString labelled(const QString &label, const QString &value)
{
    const int gap = kPrintWidth - int(label.size()) - int(value.size());
    return gap >= 1 ? label + QString(gap, QLatin1Char(' ')) + value : label + QLatin1Char(' ') + value;
}

int fnGetInfoExchangeStatus(Call &c)
{
    const fn::OfdQueue queue = fn::ofdQueue(c.store);
    const OfdSender &ofd = c.engine.ofdSender();
    int status = 0;
    // Each condition adds its own bit, so any combination can be reported.
    if (ofd.connected())
        status |= kTransportConnected;
    if (queue.unsent > 0)
        status |= kMessageWaiting;
    if (ofd.awaitingAnswer())
        status |= kAwaitingAnswer;
    c.out(PropId::InfoExchangeStatus, status);
    c.out(PropId::MessageState, ofd.messageRead() ? 1 : 0);
    c.out(PropId::MessageCount, queue.unsent);
    c.out(PropId::DocumentNumber, static_cast<int>(queue.firstUnsentNumber));
    // The first unsent document's moment is written only while the queue is not empty; otherwise
    // Date and Time are zero.
    putMoment(c, queue.unsent > 0 ? queue.firstUnsentMoment : QDateTime());
    return 0;
}

int fnGetUnconfirmedDocCount(Call &c)
{
    c.out(PropId::DocumentCount, fn::ofdQueue(c.store).unsent);
    return 0;
}

int fnGetOFDTicketByDocNumber(Call &c)
{
    // An unknown document number gives kResultNoData and no outputs.
    const auto ticket = fn::ticket(c.store, static_cast<quint32>(c.inInt(PropId::DocumentNumber)));
    if (!ticket)
        return fn::kResultNoData;
    putMoment(c, ticket->moment);
    c.out(PropId::FiscalSignOFD, BytesToString(ticket->operatorSign));
    c.out(PropId::DocumentNumber, static_cast<int>(ticket->number));
    return 0;
}

int fnPrintOperatorConfirm(Call &c)
{
    const auto ticket = fn::ticket(c.store, static_cast<quint32>(c.inInt(PropId::DocumentNumber)));
    if (!ticket)
        return fn::kResultNoData;
    // The 23-character title gets (48 - 23) / 2 = 12 leading spaces to centre it.
    const QString title = QStringLiteral("ПОДТВЕРЖДЕНИЕ ОПЕРАТОРА");
    printLines(c.store, {QString((kPrintWidth - int(title.size())) / 2, QLatin1Char(' ')) + title,
                         labelled(QStringLiteral("ДАТА, ВРЕМЯ"), ticket->moment.toString(QStringLiteral("dd.MM.yyyy HH:mm"))),
                         labelled(QStringLiteral("НОМЕР ФН"), fn::serialNumber(c.store)),
                         labelled(QStringLiteral("НОМЕР ФД"), QString::number(ticket->number)),
                         labelled(QStringLiteral("ФПО"), BytesToHex(ticket->operatorSign.left(6)))});
    // The printout ends with a 3-line feed and a full cut, since false means full in cutPaper.
    feedPaper(c.store, 3);
    cutPaper(c.store, false);
    return 0;
}

constexpr HandlerEntry kEntries[] = {
    {MethodId::FNGetInfoExchangeStatus, &fnGetInfoExchangeStatus},
    {MethodId::FNGetUnconfirmedDocCount, &fnGetUnconfirmedDocCount},
    {MethodId::FNGetOFDTicketByDocNumber, &fnGetOFDTicketByDocNumber},
    {MethodId::FNPrintOperatorConfirm, &fnPrintOperatorConfirm},
};

} // namespace

HandlerTable ofdHandlers() { return makeHandlerTable(kEntries); }

} // namespace emu
