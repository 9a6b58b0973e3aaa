/*
 * Runs a firmware transfer on its own thread and reports its progress through the owner's status
 * properties. start reads the whole file, and run then sends it by sendInFrames or sendByXmodem.
 * run ends with a finish sub-command, or with an abort one when the transfer was cancelled.
 * Sub-commands go through command as ExchangeBytes requests under the owner's mutex, while the
 * XMODEM path borrows the owner's transport for raw bytes and hands it back through done. m_cancel
 * is checked in the send loops, and m_running stays true from start until run has written the
 * final status.
 */
#include "driver/local/FirmwareUpdate.h"

#include "common/Checksums.h"
#include "common/LangUtils.h"
#include "driver/core/ResultCodes.h"
#include "driver/core/TZelmar.h"
#include "driver/local/LocalMethods.h"
#include "driver/protocol/Message.h"
#include "driver/protocol/Wire.h"
#include "driver/transports/DescriptorTransport.h"

#include <QFile>
#include <QMutexLocker>

namespace zelmar {

namespace {

// The register's firmware sub-command (raw frames FE ED ...).
const QByteArray kFirmwarePrefix = QByteArrayLiteral("\xFE\xED");
constexpr char kBegin = 1, kBlock = 2, kFinish = 3, kAbort = 4;
constexpr int kFrameBlock = 1024;

// XMODEM.
constexpr char kSoh = 0x01, kEot = 0x04, kAck = 0x06, kNak = 0x15, kCan = 0x18, kCrcMode = 'C';
constexpr int kXmodemBlock = 128;
constexpr char kPadding = 0x1A;
constexpr int kXmodemTries = 10;
constexpr int kXmodemWaitMs = 10000;
constexpr int kPollMs = 100;

constexpr int kNoFileCode = kFileError;

// A six-byte sub-command: the prefix, the step, one parameter byte and two zero bytes, so
// fixed(kBegin, 1) gives FE ED 01 01 00 00.
QByteArray fixed(char step, char parameter = 0)
{
    return kFirmwarePrefix + QByteArray(1, step) + QByteArray(1, parameter) + QByteArray(2, '\0');
}

QString progressText(qsizetype sent, qsizetype total)
{
    return DriverRes(N_("Передано %1 из %2 байт")).arg(sent).arg(total);
}

} // namespace

FirmwareUpdate::~FirmwareUpdate()
{
    // The thread captures this, so it must end before the object goes; the flag makes the transfer
    // stop in its loop, and join waits for that.
    m_cancel = true;
    if (m_thread.joinable())
        m_thread.join();
}

int FirmwareUpdate::start(int method, const QString &fileName)
{
    if (m_running)
        return kBadParameter;
    if (method != kFirmwareMethodDfu && method != kFirmwareMethodXmodem)
        return kBadParameter;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return kNoFileCode;
    QByteArray image = file.readAll();
    // A previous transfer's thread has finished by now (m_running was false), but it must be
    // joined before m_thread is assigned again.
    if (m_thread.joinable())
        m_thread.join();
    m_cancel = false;
    m_running = true;
    report(kFirmwareRunning, progressText(0, image.size()));
    // The image is moved into the thread, which owns it for the whole transfer.
    m_thread = std::thread([this, method, image = std::move(image)] { run(method, image); });
    return kOk;
}

void FirmwareUpdate::report(int status, const QString &message)
{
    // Status and message are set together under the owner's mutex, so a reader on another thread
    // sees the pair from one report.
    QMutexLocker lock(&m_owner.mutex());
    m_owner.SetUpdateFirmwareStatus(status);
    m_owner.SetUpdateFirmwareStatusMessage(message);
}

int FirmwareUpdate::command(const QByteArray &bytes)
{
    const MethodInfo &info = methodInfo(MethodId::ExchangeBytes);
    // The mutex is held for the whole exchange, so the register's answer cannot be mixed with
    // another caller's command.
    const QByteArray request = protocol::encodeRequest(info, {QVariant(0), QVariant(protocol::fromCp1251(bytes))});
    QMutexLocker lock(&m_owner.mutex());
    QByteArray answer;
    if (const int rc = m_owner.exchangeBody(request, &answer))
        return rc;
    uint8_t result = 0;
    std::vector<QVariant> outputs;
    if (!protocol::decodeAnswer(answer, info, &result, &outputs))
        return kProtocolError;
    return result;
}

void FirmwareUpdate::run(int method, QByteArray image)
{
    const int rc = method == kFirmwareMethodDfu ? sendInFrames(image) : sendByXmodem(image);
    // When cancelled, the send loops return a nonzero code and the register is told to abort; a
    // transfer that completed despite a cancel request is still finished normally.
    if (m_cancel && rc != kOk) {
        command(fixed(kAbort));
        report(kFirmwareCancelled, DriverRes(N_("Обновление прошивки прервано")));
    } else if (rc != kOk) {
        report(kFirmwareFailed, resultCodeText(rc));
    } else {
        const int finished = command(fixed(kFinish));
        if (finished == kOk)
            report(kFirmwareDone, DriverRes(N_("Прошивка загружена, ККТ перезагружается")));
        else
            report(kFirmwareFailed, resultCodeText(finished));
    }
    // Cleared only after the final status is written, so a new start cannot begin before this
    // transfer's outcome is reported.
    m_running = false;
}

int FirmwareUpdate::sendInFrames(const QByteArray &image)
{
    if (const int rc = command(fixed(kBegin, char(kFirmwareMethodDfu))))
        return rc;
    // Each frame carries up to 1024 bytes and its number, low byte first; a 2500-byte image goes
    // as frames 0, 1 and 2 of 1024, 1024 and 452 bytes, reporting 1024, 2048 and 2500 bytes sent.
    for (qsizetype at = 0, number = 0; at < image.size(); at += kFrameBlock, ++number) {
        // This code is never shown: run sees m_cancel and reports the cancellation instead.
        if (m_cancel)
            return kTimeout;
        QByteArray block = kFirmwarePrefix + QByteArray(1, kBlock);
        block += char(number & 0xFF);
        block += char((number >> 8) & 0xFF);
        block += image.mid(at, kFrameBlock);
        if (const int rc = command(block))
            return rc;
        report(kFirmwareRunning, progressText(std::min(at + kFrameBlock, image.size()), image.size()));
    }
    return kOk;
}

int FirmwareUpdate::sendByXmodem(const QByteArray &image)
{
    if (m_owner.ConnectionType() != kConnectionSerial)
        return kConnectionTypeUnsupported;
    if (const int rc = command(fixed(kBegin, char(kFirmwareMethodXmodem))))
        return rc;
    // The transport is taken from the owner so the raw XMODEM bytes are not mixed with other
    // commands' frames; each return through done hands it back.
    std::unique_ptr<Transport> lent;
    {
        QMutexLocker lock(&m_owner.mutex());
        lent = m_owner.takeTransport();
    }
    auto *line = dynamic_cast<DescriptorTransport *>(lent.get());
    if (!line)
        return kNoLink;

    // Waits for one of the receiver's answers; 0 when none came in time.
    QByteArray input;
    // Polls the line in 100 ms steps up to waitMs, skipping bytes other than ACK, NAK, CAN or 'C';
    // bytes after the one returned stay in input for the next call. It returns 0 on a read error,
    // on cancel or when time runs out.
    const auto awaitAnswer = [&](int waitMs) -> char {
        for (int waited = 0; waited < waitMs && !m_cancel; waited += kPollMs) {
            if (input.isEmpty() && line->readRaw(&input, kPollMs) != kOk)
                return 0;
            while (!input.isEmpty()) {
                const char c = input.at(0);
                input.remove(0, 1);
                if (c == kAck || c == kNak || c == kCan || c == kCrcMode)
                    return c;
            }
        }
        return 0;
    };
    const auto done = [&](int rc) {
        QMutexLocker lock(&m_owner.mutex());
        m_owner.returnTransport(std::move(lent));
        return rc;
    };

    // The receiver starts by sending 'C' to ask for CRC mode; anything else within 10 s ends the
    // transfer.
    if (awaitAnswer(kXmodemWaitMs) != kCrcMode)
        return done(m_cancel ? kTimeout : kNoLink);
    // Whole 128-byte blocks, the last padded with 0x1A: 300 bytes give 3 blocks, the third holding
    // 44 bytes of data and 84 of padding.
    const qsizetype blocks = (image.size() + kXmodemBlock - 1) / kXmodemBlock;
    for (qsizetype i = 0; i < blocks; ++i) {
        QByteArray data = image.mid(i * kXmodemBlock, kXmodemBlock);
        data.append(kXmodemBlock - data.size(), kPadding);
        const quint16 crc = Crc16CcittFalse(data, 0);
        QByteArray packet;
        packet += kSoh;
        // Block numbers start at 1, wrap after 255 and are followed by their complement, so the
        // 256th block goes as 00 FF.
        packet += char((i + 1) & 0xFF);
        packet += char(0xFF - ((i + 1) & 0xFF));
        packet += data;
        // The CRC of the 128 padded data bytes follows, high byte first.
        packet += char(crc >> 8);
        packet += char(crc & 0xFF);
        char answer = 0;
        // The packet is resent, up to 10 times, on a NAK or when no answer comes; a CAN from the
        // receiver ends the transfer at once.
        for (int tries = 0; tries < kXmodemTries && answer != kAck; ++tries) {
            if (m_cancel) {
                // Three CAN bytes tell the receiver the sender has given up.
                line->writeRaw(QByteArray(3, kCan), kXmodemWaitMs);
                return done(kTimeout);
            }
            if (const int rc = line->writeRaw(packet, kXmodemWaitMs))
                return done(rc);
            answer = awaitAnswer(kXmodemWaitMs);
            if (answer == kCan)
                return done(kLinkClosed);
        }
        if (answer != kAck)
            return done(kNoLink);
        report(kFirmwareRunning, progressText(std::min((i + 1) * kXmodemBlock, image.size()), image.size()));
    }
    // EOT ends the transfer; the receiver must acknowledge it, and it is resent up to 10 times.
    for (int tries = 0; tries < kXmodemTries; ++tries) {
        if (const int rc = line->writeRaw(QByteArray(1, kEot), kXmodemWaitMs))
            return done(rc);
        if (awaitAnswer(kXmodemWaitMs) == kAck)
            return done(kOk);
    }
    return done(kNoLink);
}

// --- the methods ---------------------------------------------------------------------------

namespace {

// A transfer that cannot start says why in the status, as one that failed on the way does.
int updateFirmware(TZelmar &z)
{
    const int rc = z.firmwareUpdate().start(z.UpdateFirmwareMethod(), z.FileName());
    // When start refused because a transfer already runs, the status stays that transfer's;
    // otherwise the reason goes into the status and message as a failed transfer's would.
    if (rc != kOk && !z.firmwareUpdate().running()) {
        z.SetUpdateFirmwareStatus(kFirmwareFailed);
        z.SetUpdateFirmwareStatusMessage(resultCodeText(rc));
    }
    return rc;
}

int cancelFirmwareUpdate(TZelmar &z)
{
    // This only asks; the transfer notices the flag in its loop and reports kFirmwareCancelled
    // itself.
    z.firmwareUpdate().cancel();
    return kOk;
}

constexpr LocalMethodEntry kEntries[] = {
    {MethodId::UpdateFirmware, &updateFirmware},
    {MethodId::CancelFirmwareUpdate, &cancelFirmwareUpdate},
};

} // namespace

LocalMethodTable firmwareLocalMethods() { return {kEntries, int(std::size(kEntries))}; }

} // namespace zelmar
