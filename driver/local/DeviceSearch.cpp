// FindDevice: looks for a register on the serial ports of the port map, at every rate.
#include "common/PortMap.h"
#include "driver/core/ResultCodes.h"
#include "driver/core/TZelmar.h"
#include "driver/local/LocalMethods.h"
#include "driver/protocol/Frame.h"
#include "driver/protocol/Message.h"
#include "driver/transports/DescriptorTransport.h"

#include <algorithm>
#include <array>

namespace zelmar {
namespace {

// How long a probe waits for an answer when SearchTimeout is 0.
constexpr int kDefaultProbeTimeoutMs = 300;

// Rate indexes in the order they are tried after the current one: the common rates first.
constexpr std::array<int, 10> kRateOrder = {6, 2, 3, 4, 5, 7, 8, 9, 1, 0};

enum class ProbeResult { Found, Silent, PortUnusable };

// One question at one rate. On an answer the request's outputs are set on the object.
ProbeResult probe(TZelmar &d, const ConnectionSettings &settings)
{
    SerialTransport link(settings, d.portReservation());
    if (link.open() != kOk)
        return ProbeResult::PortUnusable;
    const MethodInfo &info = methodInfo(MethodId::GetDeviceMetrics);
    QByteArray answerFrame;
    if (link.exchange(protocol::encodeFrame(protocol::encodeRequest(info, {})), &answerFrame) != kOk)
        return ProbeResult::Silent;
    QByteArray body;
    qsizetype consumed = 0;
    if (protocol::decodeFrame(answerFrame, &body, &consumed) != protocol::FrameStatus::Complete)
        return ProbeResult::Silent;
    uint8_t result = 0;
    std::vector<QVariant> outputs;
    if (!protocol::decodeAnswer(body, info, &result, &outputs))
        return ProbeResult::Silent;
    for (size_t i = 0; i < outputs.size(); ++i)
        d.setValue(info.outputs[i], outputs[i]);
    return ProbeResult::Found;
}

int findDevice(TZelmar &d)
{
    d.closeConnection();
    ConnectionSettings base = d.connectionSettings();
    base.connectionType = kConnectionSerial;
    base.timeoutMs = d.SearchTimeout() > 0 ? d.SearchTimeout() : kDefaultProbeTimeoutMs;
    base.maxAnswerReadCount = 1;
    base.maxCommandSendCount = 1;

    QList<int> ports;
    for (const portmap::PortEntry &entry : portmap::AvailablePorts())
        ports.append(entry.Number);
    // The port and rate set now are the likeliest.
    if (ports.removeOne(base.comNumber))
        ports.prepend(base.comNumber);
    QList<int> rates;
    if (base.baudRate >= 0 && base.baudRate < int(kRateOrder.size()))
        rates.append(base.baudRate);
    for (int rate : kRateOrder)
        if (!rates.contains(rate))
            rates.append(rate);

    for (int port : ports) {
        for (int rate : rates) {
            ConnectionSettings s = base;
            s.comNumber = port;
            s.baudRate = rate;
            const ProbeResult r = probe(d, s);
            if (r == ProbeResult::PortUnusable)
                break; // busy or gone: no rate will do
            if (r == ProbeResult::Found) {
                d.SetComNumber(port);
                d.SetBaudRate(rate);
                return kOk;
            }
        }
    }
    return kDeviceNotFound;
}

constexpr LocalMethodEntry kEntries[] = {
    {MethodId::FindDevice, &findDevice},
};

} // namespace

LocalMethodTable deviceSearchLocalMethods() { return {kEntries, int(std::size(kEntries))}; }

} // namespace zelmar
