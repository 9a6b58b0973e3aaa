/*
 * Sends a hexadecimal frame typed by the operator and shows the answer. The text is parsed into
 * bytes locally, re-encoded with BytesToHex and exchanged with the driver in hex conversion mode.
 * A second action scans single-byte commands and lists those that answer with the unsupported
 * result. FStop, set by the page loop's stop callback, ends that scan between commands. The ping
 * group is declarative: its button writes URL, calls Ping and reads back the two results.
 */
#include "testbench/pages/other/fmuCommand.h"

#include "common/BinUtils.h"
#include "common/Errors.h"
#include "common/LangUtils.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/shell/untPageKit.h"
#include "testbench/shell/untPageLoop.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

using F = TField<TfmCommand>;
using B = TButton<TfmCommand>;
using P = TProp;

// Mode set before every exchange so TransferBytes is given and returned as hex text.
constexpr int kHexConversion = 1;
// Result code that makes the scan list a command.
constexpr int kResultUnsupported = 55;
// Never sent by the scan: the command that clears the register's memory.
constexpr int kSkippedCommand = 0x16;
// Zero-based index of the result code in an answer, i.e. its third byte.
constexpr int kResultByte = 2;

// The sample frame: the short status request followed by the operator's password.
const F kFields[] = {
    F::Text(&TfmCommand::edtTxData, "edtTxData", N_("Команда, HEX:"), FIXED_("70 01 1E 00 00 00")),
    F::Output(&TfmCommand::edtRxData, "edtRxData", N_("Ответ, HEX:")),
};

const F kPingFields[] = {
    F::Text(&TfmCommand::edtURL, "edtURL", N_("URL:"), FIXED_("127.0.0.1")).Feeds(P::URL),
    F::Output(&TfmCommand::edtPingResult, "edtPingResult", N_("Результат пинга:")).Feeds(P::PingResult),
    F::Output(&TfmCommand::edtPingTime, "edtPingTime", N_("Время пинга, мс:")).Feeds(P::PingTime),
};

const B kButtons[] = {
    B("btnSend", N_("Передать")).Click(&TfmCommand::btnSendClick),
    B("btnUnsupportedCommands", N_("Список неподдерживаемых команд")).Click(&TfmCommand::btnUnsupportedCommandsClick),
};

const B kPingButtons[] = {
    B("btnPing", N_("Пинг")).Writes({P::URL}).Calls(TMethod::Ping).Reads({P::PingResult, P::PingTime}),
};

// Two uppercase hex digits, zero-padded: 10 gives "0A". A negative value masked to 32 bits prints
// in full, e.g. -1 gives "FFFFFFFF".
QString ByteText(int Value) { return QStringLiteral("%1").arg(uint(Value) & 0xFFFFFFFFu, 2, 16, QLatin1Char('0')).toUpper(); }

} // namespace

// Tokens are split on blanks, and each token may hold several bytes: "70 01 1E" and "70011E" both
// give three bytes. "7 01" fails on the odd token, "7G" fails because HexDigitValue returns a
// negative value, and blank text gives no byte and so none.
std::optional<QByteArray> ParseHexFrame(const QString &Text)
{
    QByteArray bytes;
    for (const QString &token : Text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (token.size() % 2 != 0)
            return std::nullopt;
        for (qsizetype i = 0; i < token.size(); i += 2) {
            const int hi = HexDigitValue(token[i]);
            const int lo = HexDigitValue(token[i + 1]);
            if (hi < 0 || lo < 0)
                return std::nullopt;
            bytes.append(char((hi << 4) | lo));
        }
    }
    if (bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

std::optional<int> CarriedResult(const QByteArray &Answer)
{
    if (Answer.size() <= kResultByte)
        return std::nullopt;
    // quint8 keeps a byte above 7Fh in 0..255 rather than negative. E.g. a 2-byte answer gives
    // none, and a 3-byte answer gives its last byte.
    return quint8(Answer[kResultByte]);
}

TfmCommand::TfmCommand(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("Команда"));
    TReportOptions out;
    out.Name = "memOut";
    SetPageLayout(this, Column({FieldGrid(this, kFields), ButtonRow(this, kButtons), {ReportArea(this, &TfmCommand::memOut, out), 1},
                                Group(N_("Пинг"), Row({{FieldGrid(this, kPingFields), 1}, ButtonColumn(this, kPingButtons)}))}));
}

// The frame is checked before anything is sent: text that is not hexadecimal is refused.
void TfmCommand::btnSendClick()
{
    RunOperation([this] {
        edtRxData->clear();
        // Parsing happens before any driver call, so a bad frame never reaches the register.
        const std::optional<QByteArray> frame = ParseHexFrame(edtTxData->text());
        if (!frame)
            throw EError(GetRes("Команда должна быть задана шестнадцатеричными байтами: \"%1\"").arg(edtTxData->text()));
        TDriver &d = *Driver();
        d.SetBinaryConversion(kHexConversion);
        // The parsed bytes are sent in BytesToHex form, not as the text typed.
        d.SetTransferBytes(BytesToHex(*frame));
        Check(d.ExchangeBytes());
        // The answer is shown as the driver's hex text, unchanged.
        edtRxData->setText(d.TransferBytes());
    });
}

void TfmCommand::btnUnsupportedCommandsClick()
{
    // Reset so a stop from an earlier scan does not end this one at once.
    FStop = false;
    RunPageLoop(this, [this] { FStop = true; }, [this](TPageLoop &Loop) {
        memOut->clear();
        memOut->appendPlainText(GetRes("Неподдерживаемые команды"));
        TDriver &d = *Driver();
        for (int command = 0; command <= 0xFF && !FStop; ++command) {
            if (command == kSkippedCommand)
                continue;
            d.SetBinaryConversion(kHexConversion);
            d.SetTransferBytes(ByteText(command));
            // A nonzero exchange result is taken as is. On zero, the answer's own result byte
            // decides, and an answer too short to carry one counts as 0.
            int result = d.ExchangeBytes();
            if (result == 0)
                result = CarriedResult(HexToBytes(d.TransferBytes())).value_or(0);
            if (result == kResultUnsupported)
                memOut->appendPlainText(ByteText(command));
            // A negative result is printed in hex and ends the scan; the commands already listed
            // stay in memOut.
            if (result < 0) {
                memOut->appendPlainText(FIXED_("Error: ") + ByteText(result));
                break;
            }
            // Lets the stop request be handled between commands.
            Loop.ProcessEvents();
        }
    });
}
