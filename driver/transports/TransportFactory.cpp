/*
 * Picks the link class for a connection type and compares settings to see whether an open link
 * still fits them. makeTransport maps the built-in, serial, TCP and both remote serial types to
 * their transports and gives null for any other type. sameEndpoint ignores time-outs and retry
 * counts, and unsupportedConnectionCode gives the error code for a type.
 */
#include "driver/catalogue/Catalogue.h"
#include "driver/core/ResultCodes.h"
#include "driver/transports/DescriptorTransport.h"
#include "driver/transports/InProcessTransport.h"
#include "driver/transports/RemoteSerialTransport.h"
#include "driver/transports/Transport.h"

namespace zelmar {

std::unique_ptr<Transport> makeTransport(const ConnectionSettings &settings, PortReservation &reservation)
{
    switch (settings.connectionType) {
    case kConnectionBuiltIn:
        return std::make_unique<InProcessTransport>(settings.stateFile);
    case kConnectionSerial:
        return std::make_unique<SerialTransport>(settings, reservation);
    case kConnectionTcp:
        return std::make_unique<TcpTransport>(settings);
    case kConnectionRemoteSerial1:
    case kConnectionRemoteSerial2:
        return std::make_unique<RemoteSerialTransport>(settings);
    default:
        return nullptr;
    }
}

bool sameEndpoint(const ConnectionSettings &a, const ConnectionSettings &b)
{
    // Copying b's time-outs and retry counts into a copy of a leaves only the other fields to
    // compare: timeoutMs 1000 against 2000 still matches, but comNumber 1 against 2 does not.
    ConnectionSettings x = a;
    x.timeoutMs = b.timeoutMs;
    x.maxCommandSendCount = b.maxCommandSendCount;
    x.maxAnswerReadCount = b.maxAnswerReadCount;
    x.tcpConnectionTimeoutMs = b.tcpConnectionTimeoutMs;
    return x == b;
}

int unsupportedConnectionCode(const ConnectionSettings &settings)
{
    if (settings.connectionType == kConnectionRemoteSerial1 || settings.connectionType == kConnectionRemoteSerial2)
        return kRemoteSerialUnsupported;
    return kConnectionTypeUnsupported;
}

} // namespace zelmar
