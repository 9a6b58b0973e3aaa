#include "driver/core/TZelmar.h"

#include "common/BinUtils.h"

#include "driver/core/ModeTexts.h"
#include "driver/core/ResultCodes.h"
#include "driver/local/FirmwareUpdate.h"
#include "driver/local/LocalMethods.h"
#include "driver/protocol/Frame.h"
#include "driver/protocol/Message.h"
#include "driver/settings/DriverSettings.h"
#include "driver/transports/PortLock.h"
#include "driver/transports/Transport.h"

#include <utility>

using namespace zelmar;

TZelmar::TZelmar() : m_portReservation(std::make_unique<PortReservation>())
{
    m_values.reserve(kPropCount);
    for (int i = 0; i < kPropCount; ++i) {
        const PropInfo &info = propInfo(static_cast<PropId>(i));
        m_values.push_back(coerce(info.type, info.defaultValue));
    }
    loadDriverSettings(*this);
}

TZelmar::~TZelmar() = default;

FirmwareUpdate &TZelmar::firmwareUpdate()
{
    QMutexLocker lock(&m_mutex);
    if (!m_firmware)
        m_firmware = std::make_unique<FirmwareUpdate>(*this);
    return *m_firmware;
}

std::unique_ptr<Transport> TZelmar::takeTransport()
{
    QMutexLocker lock(&m_mutex);
    m_settingsInUse.reset();
    return std::move(m_transport);
}

void TZelmar::returnTransport(std::unique_ptr<Transport> transport)
{
    QMutexLocker lock(&m_mutex);
    if (!transport)
        return;
    if (m_transport && m_transport->isOpen()) {
        transport->close();
        return;
    }
    m_transport = std::move(transport);
    m_settingsInUse = std::make_unique<ConnectionSettings>(connectionSettings());
}

QVariant TZelmar::value(PropId id) const
{
    QMutexLocker lock(&m_mutex);
    // Connected is the state of the link itself, not a stored value.
    if (id == PropId::Connected)
        return QVariant(isConnectionOpen());
    return m_values[static_cast<size_t>(id)];
}

void TZelmar::setValue(PropId id, const QVariant &value)
{
    QMutexLocker lock(&m_mutex);
    setValueLocked(id, value);
}

void TZelmar::setValueLocked(PropId id, const QVariant &value)
{
    // Writing Connected opens (True) or closes (False) the link, as Connect / Disconnect do.
    if (id == PropId::Connected) {
        call(coerce(PropType::Bool, value).toBool() ? MethodId::Connect : MethodId::Disconnect);
        return;
    }
    m_values[static_cast<size_t>(id)] = coerce(propInfo(id).type, value);
    // Two properties that carry one thing: a dot line as bytes and as hexadecimal text are
    // twins, each written with the other; a two-dimensional code's data is BarCode or the
    // bytes of BlockDataHex, whichever was written last, so writing one empties the other; a
    // product code is BarCode or the same bytes as hexadecimal text in BarcodeHex.
    switch (id) {
    case PropId::LineData:
        m_values[static_cast<size_t>(PropId::LineDataHex)] = StrToHex(m_values[static_cast<size_t>(id)].toString());
        break;
    case PropId::LineDataHex:
        m_values[static_cast<size_t>(PropId::LineData)] = HexToStr(m_values[static_cast<size_t>(id)].toString());
        break;
    // A cell's value as a number is also its text: the register reads an integer field's value
    // from the text, which the caller may have written instead of the number.
    case PropId::ValueOfFieldInteger:
        m_values[static_cast<size_t>(PropId::ValueOfFieldString)] = QString::number(m_values[static_cast<size_t>(id)].toInt());
        break;
    case PropId::BarCode:
        m_values[static_cast<size_t>(PropId::BlockDataHex)] = QString();
        m_values[static_cast<size_t>(PropId::BarcodeHex)] = StrToHex(m_values[static_cast<size_t>(id)].toString());
        break;
    case PropId::BarcodeHex:
        // A product code given as hexadecimal text is the same code as BarCode.
        m_values[static_cast<size_t>(PropId::BarCode)] = HexToStr(m_values[static_cast<size_t>(id)].toString());
        m_values[static_cast<size_t>(PropId::BlockDataHex)] = QString();
        break;
    case PropId::BlockDataHex: m_values[static_cast<size_t>(PropId::BarCode)] = QString(); break;
    default: break;
    }
}

QVariant TZelmar::property(const QString &name) const
{
    PropId id;
    return propByName(name, &id) ? value(id) : QVariant();
}

bool TZelmar::setProperty(const QString &name, const QVariant &value)
{
    PropId id;
    if (!propByName(name, &id))
        return false;
    setValue(id, value);
    return true;
}

int TZelmar::callMethod(const QString &name)
{
    MethodId id;
    if (!methodByName(name, &id))
        return setResult(kNotSupportedByDriver);
    return call(id);
}

int TZelmar::setResult(int code)
{
    QMutexLocker lock(&m_mutex);
    setValue(PropId::ResultCode, code);
    setValue(PropId::ResultCodeDescription, resultCodeText(code));
    return code;
}

int TZelmar::call(MethodId id)
{
    // A dialog takes the lock for each of its own steps, never while it waits for the user.
    if (waitsForUser(id))
        return setResult(localHandler(id)(*this));
    QMutexLocker lock(&m_mutex);
    const MethodInfo &info = methodInfo(id);
    if (info.kind == MethodKind::Local) {
        LocalHandler handler = localHandler(id);
        if (!handler)
            return setResult(kNotSupportedByDriver);
        m_resultDetail.clear();
        const int rc = handler(*this);
        const QString detail = std::exchange(m_resultDetail, QString());
        setResult(rc);
        if (rc != kOk && !detail.isEmpty())
            SetResultCodeDescription(ResultCodeDescription() + QStringLiteral(": ") + detail);
        return rc;
    }
    const int rc = callDevice(info);
    noteDeviceCall(*this, id, rc);
    return rc;
}

ConnectionSettings TZelmar::connectionSettings() const
{
    QMutexLocker lock(&m_mutex);
    ConnectionSettings s = linkTimeouts();
    s.connectionType = ConnectionType();
    s.comNumber = ComNumber();
    s.baudRate = BaudRate();
    s.computerName = ComputerName();
    s.ipAddress = IPAddress();
    s.useIPAddress = UseIPAddress();
    s.tcpPort = TCPPort();
    s.stateFile = EmulatorStateFile();
    return s;
}

ConnectionSettings TZelmar::linkTimeouts() const
{
    ConnectionSettings s;
    s.timeoutMs = Timeout();
    s.maxCommandSendCount = MaxCommandSendCount();
    s.maxAnswerReadCount = MaxAnswerReadCount();
    s.tcpConnectionTimeoutMs = TCPConnectionTimeout();
    return s;
}

bool TZelmar::isConnectionOpen() const
{
    QMutexLocker lock(&m_mutex);
    return m_transport && m_transport->isOpen();
}

int TZelmar::ensureConnected()
{
    QMutexLocker lock(&m_mutex);
    // An open link is kept until it breaks or is closed; Connect opens it again when the
    // connection settings have changed meanwhile.
    if (m_transport && m_transport->isOpen())
        return kOk;
    closeConnection();
    const ConnectionSettings settings = connectionSettings();
    m_transport = createTransport(settings);
    if (!m_transport)
        return unsupportedConnectionCode(settings);
    const int rc = m_transport->open();
    if (rc != kOk) {
        m_transport.reset();
        return rc;
    }
    m_settingsInUse = std::make_unique<ConnectionSettings>(settings);
    return kOk;
}

std::unique_ptr<Transport> TZelmar::createTransport(const ConnectionSettings &settings)
{
    return makeTransport(settings, *m_portReservation);
}

bool TZelmar::linkMatchesSettings() const
{
    QMutexLocker lock(&m_mutex);
    return m_settingsInUse && sameEndpoint(*m_settingsInUse, connectionSettings());
}

void TZelmar::closeConnection()
{
    QMutexLocker lock(&m_mutex);
    if (m_transport)
        m_transport->close();
    m_transport.reset();
}

int TZelmar::exchangeBody(const QByteArray &request, QByteArray *answer)
{
    QMutexLocker lock(&m_mutex);
    answer->clear();
    const QByteArray frame = protocol::encodeFrame(request);
    SetECRInput(protocol::toHexText(frame));
    SetECROutput(QString());
    if (frame.isEmpty())
        return kBadParameter;
    int rc = ensureConnected();
    if (rc != kOk)
        return rc;
    QByteArray answerFrame;
    m_transport->setTimeouts(linkTimeouts()); // time-outs apply to the open link at once
    rc = m_transport->exchange(frame, &answerFrame);
    SetECROutput(protocol::toHexText(answerFrame));
    if (rc != kOk) {
        // A broken link is reopened by the next call.
        closeConnection();
        return rc;
    }
    qsizetype consumed = 0;
    if (protocol::decodeFrame(answerFrame, answer, &consumed) != protocol::FrameStatus::Complete
        || consumed != answerFrame.size()) {
        closeConnection();
        return kProtocolError;
    }
    return kOk;
}

int TZelmar::callDevice(const MethodInfo &info)
{
    std::vector<QVariant> inputs;
    inputs.reserve(info.inputs.size());
    for (PropId in : info.inputs)
        inputs.push_back(value(in));
    const QByteArray request = protocol::encodeRequest(info, inputs);
    if (request.isEmpty()) {
        SetECRInput(QString());
        SetECROutput(QString());
        return setResult(kBadParameter);
    }
    QByteArray answer;
    const int rc = exchangeBody(request, &answer);
    if (rc != kOk)
        return setResult(rc);
    uint8_t result = 0;
    std::vector<QVariant> outputs;
    if (!protocol::decodeAnswer(answer, info, &result, &outputs))
        return setResult(kProtocolError);
    for (size_t i = 0; i < outputs.size(); ++i)
        setValueLocked(info.outputs[i], outputs[i]);
    if (!outputs.empty())
        describeOutputs(*this, info);
    return setResult(result);
}
