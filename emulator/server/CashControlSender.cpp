/*
 * Sends newly printed tape text lines to a TCP receiver. The constructor records the newest tape
 * id, so only items added later are sent. Every kPollMs, poll reads the newer items in an engine
 * transaction and queues each text line in CP866 with CR LF; flush writes the queue while
 * connected and runs again on connect. A disconnect or a failed connect starts a single-shot retry
 * after kRetryMs that calls connectNow. parseHostPort is a separate helper for splitting a
 * HOST:PORT argument.
 */
#include "emulator/server/CashControlSender.h"

#include "common/CodePage.h"
#include "emulator/engine/Engine.h"
#include "emulator/engine/PaperTape.h"

#include <QTcpSocket>

namespace emu {

namespace {
constexpr int kPollMs = 200;
constexpr int kRetryMs = 2000;
} // namespace

CashControlSender::CashControlSender(std::shared_ptr<Engine> engine, QString host, quint16 port)
    : m_engine(std::move(engine)), m_host(std::move(host)), m_port(port), m_socket(new QTcpSocket(this))
{
    m_engine->transact([this](Store &s) { m_lastId = lastTapeId(s); });
    m_pollTimer.setInterval(kPollMs);
    connect(&m_pollTimer, &QTimer::timeout, this, &CashControlSender::poll);
    m_retryTimer.setInterval(kRetryMs);
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &CashControlSender::connectNow);
    connect(m_socket, &QTcpSocket::connected, this, &CashControlSender::flush);
    connect(m_socket, &QTcpSocket::disconnected, this, [this] { m_retryTimer.start(); });
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this] {
        // Retries only when the error left the socket unconnected; an error on a live connection
        // starts no retry.
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            m_retryTimer.start();
    });
}

CashControlSender::~CashControlSender() = default;

void CashControlSender::start()
{
    m_pollTimer.start();
    connectNow();
}

void CashControlSender::connectNow()
{
    // Does nothing while a connect is in progress or a connection is open, so overlapping triggers
    // do not start a second attempt.
    if (m_socket->state() == QAbstractSocket::UnconnectedState)
        m_socket->connectToHost(m_host, m_port);
}

void CashControlSender::poll()
{
    QList<TapeItem> items;
    m_engine->transact([&](Store &s) { items = tapeItems(s, m_lastId); });
    for (const TapeItem &item : items) {
        // The id advances past non-text items too, so they are not read again on the next poll.
        m_lastId = std::max(m_lastId, item.id);
        if (item.kind != TapeKind::Text)
            continue;
        m_waiting.push_back(StringToCp866(item.text) + "\r\n");
        // When more than kMaxWaiting lines are queued, the oldest line is dropped.
        if (m_waiting.size() > size_t(kMaxWaiting))
            m_waiting.pop_front();
    }
    flush();
}

void CashControlSender::flush()
{
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    while (!m_waiting.empty()) {
        m_socket->write(m_waiting.front());
        m_waiting.pop_front();
        // Counts lines handed to the socket, not lines the receiver confirmed.
        ++m_sent;
    }
}

bool parseHostPort(const QString &text, QString *host, quint16 *port)
{
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon <= 0)
        return false;
    QString h = text.left(colon);
    if (h.startsWith(u'[') && h.endsWith(u']'))
        h = h.mid(1, h.size() - 2);
    bool ok = false;
    const uint p = text.mid(colon + 1).toUInt(&ok);
    // For example [::1]:80 gives host ::1 and port 80; ::1:80 is refused because its host has
    // colons without brackets, and :80 is refused earlier at the colon check.
    if (!ok || p < 1 || p > 65535 || h.isEmpty() || h.contains(u':') != text.left(colon).startsWith(u'['))
        return false;
    *host = h;
    *port = quint16(p);
    return true;
}

} // namespace emu
