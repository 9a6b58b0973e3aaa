// Raw frames: ExchangeBytes carries the body of one request frame, which the register handles
// like any other command (in a transaction of its own), and returns the answer body.
//
// BinaryConversion 1: TransferBytes is hexadecimal text (pairs of digits, blanks between
// pairs allowed) both ways; otherwise it holds one character per byte.
//
// A frame of one byte is the short form of a command of the register's own page (01xxh): the
// byte is the command's low byte and the command takes no parameters. A command the register
// does not have answers 55 (unsupported), whatever parameters it would need.
#include "common/BinUtils.h"
#include "driver/protocol/Message.h"
#include "driver/protocol/Wire.h"
#include "emulator/engine/Engine.h"
#include "emulator/engine/VendorCommands.h"
#include "emulator/handlers/Handlers.h"

#include <optional>

namespace emu {

using zelmar::MethodId;
using zelmar::PropId;

namespace {

constexpr int kResultBadParameter = 0x33;
constexpr int kHexConversion = 1;
constexpr uint8_t kShortFormPage = 0x01;

// Pairs of hexadecimal digits with optional blanks between pairs; nothing else.
std::optional<QByteArray> fromHexText(const QString &text)
{
    QByteArray bytes;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] == QLatin1Char(' ')) {
            ++i;
            continue;
        }
        if (i + 1 >= text.size())
            return std::nullopt;
        const int hi = HexDigitValue(text[i]);
        const int lo = HexDigitValue(text[i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        bytes.append(static_cast<char>((hi << 4) | lo));
        i += 2;
    }
    return bytes;
}

QString toHexText(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

uint16_t commandOf(const QByteArray &body)
{
    if (body.size() < 2)
        return zelmar::protocol::kUnknownCommand;
    return static_cast<uint16_t>(static_cast<uint8_t>(body[0]) | (static_cast<uint8_t>(body[1]) << 8));
}

QString answerText(const QByteArray &answer, bool hex)
{
    return hex ? toHexText(answer) : zelmar::protocol::fromCp1251(answer);
}

int exchangeBytes(Call &c)
{
    const bool hex = c.inInt(PropId::BinaryConversion) == kHexConversion;
    const QString transfer = c.inStr(PropId::TransferBytes);
    std::optional<QByteArray> request = hex ? fromHexText(transfer) : std::optional(zelmar::protocol::toCp1251(transfer));
    if (!request)
        return kResultBadParameter;
    // Vendor sub-commands (FEh, sub-command, parameters) have answers of their own.
    std::optional<VendorAnswer> vendor = firmwareCommand(c, *request);
    if (!vendor)
        vendor = vendorCommand(c.store, c.profile, *request);
    if (vendor) {
        if (vendor->result != 0)
            return vendor->result;
        c.out(PropId::TransferBytes, hex ? toHexText(vendor->data) : zelmar::protocol::fromCp1251(vendor->data));
        return 0;
    }
    if (request->size() == 1)
        request->append(char(kShortFormPage));
    // A raw frame that carries another raw frame is not unwrapped again: nesting would have no end.
    const uint16_t command = commandOf(*request);
    MethodId carried{};
    if (request->size() == 2 && (!zelmar::methodByCode(command, &carried) || !handlerFor(carried))) {
        c.out(PropId::TransferBytes, answerText(zelmar::protocol::encodeAnswer(command, zelmar::protocol::kResultNotSupported), hex));
        return 0;
    }
    const QByteArray answer = command == zelmar::methodInfo(MethodId::ExchangeBytes).code
        ? zelmar::protocol::encodeAnswer(command, zelmar::protocol::kResultNotSupported)
        : c.engine.handleBody(*request, c.engine.commandPort());
    c.out(PropId::TransferBytes, answerText(answer, hex));
    return 0;
}

constexpr HandlerEntry kEntries[] = {
    {MethodId::ExchangeBytes, &exchangeBytes},
};

} // namespace

HandlerTable rawFrameHandlers() { return makeHandlerTable(kEntries); }

} // namespace emu
