/*
 * Runs the OFD exchange on a thread of its own. Each round reads the OFD address, the answer
 * time-out and the oldest unsent document inside one engine transaction, sends that document over
 * a plain non-blocking TCP socket, and applies the answer in a second transaction. Other threads
 * steer the worker through wake, retry and stop flags kept behind one mutex and condition
 * variable. The connection state and the counters live in the owner's atomics, so they can be read
 * without that lock. An accepted ticket leads straight on to the next document; any other outcome
 * except a stop pauses with a doubling back-off before the queue is read again.
 */
#include "emulator/engine/OfdSender.h"

#include "emulator/engine/Engine.h"
#include "emulator/engine/FiscalDocuments.h"
#include "emulator/engine/FiscalSign.h"
#include "emulator/engine/FiscalStorage.h"
#include "emulator/engine/Profile.h"
#include "emulator/engine/Tables.h"
#include "emulator/ofd/OfdProtocol.h"
#include "emulator/store/Store.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include <cerrno>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace emu {

namespace {

// Wait between looks at the queue when there is nothing to send, the settings cannot be read, or
// the OFD may not be reached; a wake-up cuts it short.
constexpr int kIdlePollMs = 2000;
// How long a wake-up waits for the commands around it before the state is looked at.
constexpr int kSettleMs = 5;
// Back-off bounds after a failed exchange: the pause doubles from 1 s to 2, 4, 8 and 16 s, then
// stays at 30 s.
constexpr int kFirstRetryMs = 1000;
constexpr int kLastRetryMs = 30000;
// Length of each poll on the socket; stop requests are checked between slices, so an exchange
// notices a stop within about this long.
constexpr int kSliceMs = 100;
// Limit for connecting to one resolved address, and separately for sending the whole request.
constexpr int kConnectMs = 5000;
// Answer wait used when the OFD table's time-out field is zero or negative.
constexpr int kDefaultAnswerSeconds = 30;

// Exchange log: table 20, row 1.
constexpr int kLogTable = 20;
// Field 6 is 1 when the last OFD answer carried an error code and 0 otherwise; field 7 holds that
// code (see setOfdError).
constexpr int kLogErrorField = 6;
constexpr int kLogCodeField = 7;
// Fields 8 to 17 hold ten log lines, the oldest in field 8; each line is cut to kLogWidth
// characters, time stamp included.
constexpr int kLogFirstLine = 8;
constexpr int kLogLastLine = 17;
constexpr int kLogWidth = 48;

// The OFD table's fields.
constexpr int kOfdHostField = 1;
// All three fields are read from row 1 of the table that ofdTable() names.
constexpr int kOfdPortField = 2;
constexpr int kOfdTimeoutField = 3;

// One document to send and where to send it. valid is set only when the address, the port and the
// document were all found; a job that is not valid may still carry a host and port.
struct Job {
    bool valid = false;
    QString host;
    quint16 port = 0;
    int answerMs = kDefaultAnswerSeconds * 1000;
    QString fnSerial;
    quint32 number = 0;
    quint32 fiscalSign = 0;
    QByteArray message;
};

// How one exchange ended; Stopped means a stop request cut it short, and nothing is applied for
// it.
enum class OutcomeKind { NotAllowed, NoConnection, NoAnswer, BadAnswer, Ticket, Refusal, Stopped };

struct Outcome {
    OutcomeKind kind = OutcomeKind::NoConnection;
    ofd::Ticket ticket;
    ofd::Refusal refusal;
};

// Uses model parameter 73 as the table number when the profile has it with a positive value;
// otherwise table 19.
int ofdTable(const Profile &profile)
{
    const ModelParam *p = profile.param(73);
    return p && p->value.toInt() > 0 ? p->value.toInt() : 19;
}

// Returns an invalid job when the host is empty, the port lies outside 1..65535, nothing is
// unsent, or the first unsent document cannot be read. Example: a time-out field of 0 gives
// answerMs 30000, and 12 gives 12000.
Job nextJob(Store &store, const Profile &profile)
{
    Job job;
    const int table = ofdTable(profile);
    job.host = readCell(store, profile, table, 1, kOfdHostField).toString().trimmed();
    const qint64 port = readCell(store, profile, table, 1, kOfdPortField).toLongLong();
    const qint64 seconds = readCell(store, profile, table, 1, kOfdTimeoutField).toLongLong();
    if (job.host.isEmpty() || port < 1 || port > 65535)
        return job;
    job.port = quint16(port);
    job.answerMs = int((seconds > 0 ? seconds : kDefaultAnswerSeconds) * 1000);
    // Only the oldest unsent document is taken, so documents go out in queue order, one per
    // exchange.
    const fn::OfdQueue queue = fn::ofdQueue(store);
    if (queue.unsent == 0)
        return job;
    const auto doc = fn::document(store, queue.firstUnsentNumber);
    if (!doc)
        return job;
    job.fnSerial = fn::serialNumber(store);
    job.number = doc->number;
    job.fiscalSign = doc->fiscalSign;
    job.message = fn::documentMessage(*doc);
    job.valid = true;
    return job;
}

bool isLocalHost(const QString &host)
{
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Scrolls the log up by one: fields 9..17 move to 8..16, which drops the line in field 8, and the
// new line goes into field 17. The time stamp takes 15 characters, leaving 33 for the text.
void logLine(Store &store, const Profile &profile, const QDateTime &now, const QString &text)
{
    for (int field = kLogFirstLine; field < kLogLastLine; ++field)
        writeCell(store, profile, kLogTable, 1, field, readCell(store, profile, kLogTable, 1, field + 1));
    const QString line = (now.toString(QStringLiteral("dd.MM HH:mm:ss ")) + text).left(kLogWidth);
    writeCell(store, profile, kLogTable, 1, kLogLastLine, line);
}

// A code of 0 clears both the flag and the code.
void setOfdError(Store &store, const Profile &profile, int code)
{
    writeCell(store, profile, kLogTable, 1, kLogErrorField, code != 0 ? 1 : 0);
    writeCell(store, profile, kLogTable, 1, kLogCodeField, code);
}


// A TCP connection of the worker, made of plain sockets with time-outs (the worker has no event
// loop). The host is an address, "localhost", or -- when remote hosts are allowed -- a name.
enum class ConnectResult { Connected, Failed, Stopped };
// Data: bytes were appended. Nothing: none arrived within the wait, or a transient error occurred.
// Closed: the peer ended the stream, or a hard error occurred.
enum class ReadResult { Data, Nothing, Closed };

// Owns one non-blocking socket descriptor, -1 when none is open; the destructor closes it.
class Connection {
public:
    ~Connection() { close(); }

    ConnectResult open(const QString &host, quint16 port, int limitMs, const std::function<bool()> &stopping)
    {
        addrinfo hints{};
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_family = AF_UNSPEC;
        addrinfo *found = nullptr;
        const QByteArray name = host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0 ? QByteArray("127.0.0.1")
                                                                                                     : host.toUtf8();
        if (::getaddrinfo(name.constData(), QByteArray::number(port).constData(), &hints, &found) != 0 || !found)
            return ConnectResult::Failed;
        ConnectResult result = ConnectResult::Failed;
        for (addrinfo *a = found; a && result == ConnectResult::Failed; a = a->ai_next) {
            m_fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
            if (m_fd < 0)
                continue;
            // A 0 result means the connect completed immediately; a non-blocking connect otherwise
            // reports EINPROGRESS and is finished by awaitConnected.
            if (::connect(m_fd, a->ai_addr, a->ai_addrlen) == 0) {
                result = ConnectResult::Connected;
                break;
            }
            // Any other errno leaves result as Failed, and the socket is closed below.
            if (errno == EINPROGRESS)
                result = awaitConnected(limitMs, stopping);
            if (result != ConnectResult::Connected)
                close();
            if (result == ConnectResult::Stopped)
                break;
        }
        ::freeaddrinfo(found);
        return result;
    }

    // Returns false on a stop, when limitMs has passed at the top of a round, or on a hard send
    // error. MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE, and a full send buffer waits
    // up to kSliceMs for room before the next try.
    bool sendAll(const QByteArray &data, int limitMs, const std::function<bool()> &stopping)
    {
        qsizetype sent = 0;
        QElapsedTimer timer;
        timer.start();
        while (sent < data.size()) {
            if (stopping() || timer.elapsed() > limitMs)
                return false;
            const ssize_t n = ::send(m_fd, data.constData() + sent, size_t(data.size() - sent), MSG_NOSIGNAL);
            if (n > 0) {
                sent += n;
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                return false;
            pollfd p{m_fd, POLLOUT, 0};
            ::poll(&p, 1, kSliceMs);
        }
        return true;
    }

    // Waits up to waitMs for data, then reads at most 4096 bytes and appends them; recv returning
    // 0 means the peer closed the stream.
    ReadResult readSome(QByteArray *into, int waitMs)
    {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, waitMs) <= 0)
            return ReadResult::Nothing;
        char buffer[4096];
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            into->append(buffer, n);
            return ReadResult::Data;
        }
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            return ReadResult::Closed;
        return ReadResult::Nothing;
    }

    // Resets the descriptor to -1, so a second call, such as the one from the destructor, does
    // nothing.
    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    // A writable socket means the pending connect has finished, and SO_ERROR then tells whether it
    // succeeded. The stop callback is checked before each poll of at most kSliceMs.
    ConnectResult awaitConnected(int limitMs, const std::function<bool()> &stopping)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() <= limitMs) {
            if (stopping())
                return ConnectResult::Stopped;
            pollfd p{m_fd, POLLOUT, 0};
            if (::poll(&p, 1, kSliceMs) > 0) {
                int error = 0;
                socklen_t length = sizeof error;
                ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length);
                return error == 0 ? ConnectResult::Connected : ConnectResult::Failed;
            }
        }
        return ConnectResult::Failed;
    }

    int m_fd = -1;
};

} // namespace

// Owns the sending thread and the flags other threads use to steer it; m_stop, m_wakeIdle and
// m_retry are read and written only under m_mutex.
class OfdSender::Worker {
public:
    explicit Worker(OfdSender &owner) : m_owner(owner) {}
    // run() leaves its loop only once stopping() is true, so without the stop request the join
    // would not return.
    ~Worker()
    {
        requestStop();
        if (m_thread.joinable())
            m_thread.join();
    }
    Worker(const Worker &) = delete;
    Worker &operator=(const Worker &) = delete;

    // Called once by OfdSender::start; the thread reaches the engine and the counters through
    // m_owner.
    void start() { m_thread = std::thread([this] { run(); }); }

    void requestStop()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        m_cv.notify_all();
    }
    // Commands come in bursts (a receipt is a dozen of them): while a look is due already, a
    // further wake-up adds nothing and costs the command nothing either.
    void wakeIdle()
    {
        // exchange() returns the old value, so only the first wake-up of a burst takes the lock;
        // waitIdle and waitRetry clear the flag when they return.
        if (m_lookDue.exchange(true))
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_wakeIdle = true;
        m_cv.notify_all();
    }
    // Also sets m_wakeIdle, so the call ends an idle wait as well as a back-off pause.
    void retry()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_retry = true;
        m_wakeIdle = true;
        m_cv.notify_all();
    }

private:
    // Each round reads a job. With no job, it waits idle. With a remote host that is not allowed,
    // it logs once and waits idle. Otherwise it exchanges, applies the outcome in a transaction,
    // and either goes straight on or backs off.
    void run()
    {
        int retryMs = kFirstRetryMs;
        bool reportedNotAllowed = false;
        while (!stopping()) {
            Job job;
            const Profile &profile = m_owner.m_engine.profile();
            // A false result from transact is handled like an empty queue.
            if (!m_owner.m_engine.transact([&](Store &s) { job = nextJob(s, profile); }) || !job.valid) {
                waitIdle(kIdlePollMs);
                continue;
            }
            // reportedNotAllowed limits the log to one line per stretch of refusals; it is reset
            // once an allowed host is tried.
            if (!isLocalHost(job.host) && !m_owner.m_remoteAllowed) {
                if (!reportedNotAllowed)
                    m_owner.m_engine.transact([&](Store &s) {
                        logLine(s, profile, QDateTime::currentDateTime(),
                                QStringLiteral("ОФД вне компьютера: %1").arg(job.host));
                    });
                reportedNotAllowed = true;
                waitIdle(kIdlePollMs);
                continue;
            }
            reportedNotAllowed = false;
            // Counted before the exchange, so a failed connection still counts as an attempt.
            ++m_owner.m_attempts;
            const Outcome outcome = exchange(job);
            // A stop leaves the loop without applying anything, so the document stays unsent.
            if (outcome.kind == OutcomeKind::Stopped)
                break;
            bool accepted = false;
            m_owner.m_engine.transact([&](Store &s) { accepted = apply(s, profile, job, outcome); });
            // An accepted ticket goes on to the next document without pausing.
            if (accepted) {
                ++m_owner.m_tickets;
                retryMs = kFirstRetryMs;
                continue;
            }
            // A retry asked for starts the pauses again from the shortest.
            retryMs = waitRetry(retryMs) ? kFirstRetryMs : std::min(retryMs * 2, kLastRetryMs);
        }
        // Leaves the reported exchange state idle once the thread ends.
        m_owner.m_connected = false;
        m_owner.m_awaiting = false;
        m_owner.m_messageRead = false;
    }

private:
    bool stopping()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_stop;
    }

    // Waits for a wake-up; after one, lets the burst of commands that brought it settle before
    // the state is looked at, so that one look serves the whole burst. A wake-up after the look
    // has begun brings another.
    void waitIdle(int ms)
    {
        // Clearing m_lookDue at the end, under the lock, lets a wake-up arriving after this point
        // set it again and end the next wait.
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stop || m_wakeIdle; });
        if (m_wakeIdle && !m_stop)
            m_cv.wait_for(lock, std::chrono::milliseconds(kSettleMs), [this] { return m_stop || m_retry; });
        m_wakeIdle = false;
        m_lookDue = false;
    }

    // True when a retry was asked for during the wait.
    bool waitRetry(int ms)
    {
        // Only a stop or retryNow() ends the pause early. A wake() during the pause sets
        // m_wakeIdle, which is cleared here, so it does not shorten the pause.
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stop || m_retry; });
        const bool asked = m_retry;
        m_retry = false;
        m_wakeIdle = false;
        m_lookDue = false;
        return asked;
    }

    // The outcome starts as NoConnection and becomes NoAnswer once connected. A failed send, a
    // time-out, or a link closed without a whole answer all leave NoAnswer.
    Outcome exchange(const Job &job)
    {
        Outcome outcome;
        Connection link;
        const ConnectResult connected = link.open(job.host, job.port, kConnectMs, [this] { return stopping(); });
        if (connected == ConnectResult::Stopped) {
            outcome.kind = OutcomeKind::Stopped;
            return outcome;
        }
        if (connected != ConnectResult::Connected)
            return outcome; // NoConnection
        m_owner.m_connected = true;
        m_owner.m_messageRead = true;
        const QByteArray request = ofd::encode({ofd::MessageKind::Document, job.fnSerial, job.message});
        outcome.kind = OutcomeKind::NoAnswer;
        if (link.sendAll(request, kConnectMs, [this] { return stopping(); })) {
            m_owner.m_awaiting = true;
            QByteArray received;
            QElapsedTimer timer;
            timer.start();
            // The whole buffer is decoded again after every read, even one that brought nothing,
            // so an answer split over several packets completes when its last part arrives.
            while (timer.elapsed() < job.answerMs) {
                if (stopping()) {
                    outcome.kind = OutcomeKind::Stopped;
                    break;
                }
                const ReadResult read = link.readSome(&received, kSliceMs);
                ofd::Message answer;
                qsizetype consumed = 0;
                const ofd::DecodeStatus status = ofd::decode(received, &answer, &consumed);
                if (status == ofd::DecodeStatus::Bad) {
                    outcome.kind = OutcomeKind::BadAnswer;
                    break;
                }
                // A complete message that is neither a ticket nor a refusal, or whose body does
                // not parse, counts as BadAnswer.
                if (status == ofd::DecodeStatus::Complete) {
                    outcome.kind = OutcomeKind::BadAnswer;
                    if (answer.kind == ofd::MessageKind::Ticket) {
                        if (const auto ticket = ofd::parseTicket(answer.body)) {
                            outcome.kind = OutcomeKind::Ticket;
                            outcome.ticket = *ticket;
                        }
                    } else if (answer.kind == ofd::MessageKind::Refusal) {
                        if (const auto refusal = ofd::parseRefusal(answer.body)) {
                            outcome.kind = OutcomeKind::Refusal;
                            outcome.refusal = *refusal;
                        }
                    }
                    break;
                }
                if (read == ReadResult::Closed)
                    break; // the OFD closed the link without a whole answer
            }
        }
        // Reached on every path after a connection, including a stop, so the flags never stay set
        // after an exchange.
        link.close();
        m_owner.m_connected = false;
        m_owner.m_awaiting = false;
        m_owner.m_messageRead = false;
        return outcome;
    }

    // Applies the outcome to the state; true when the document was confirmed.
    static bool apply(Store &store, const Profile &profile, const Job &job, const Outcome &outcome)
    {
        const QDateTime now = QDateTime::currentDateTime();
        // The storage may have been replaced, or the document confirmed meanwhile.
        const auto doc = fn::document(store, job.number);
        // If any of these holds, nothing is written, not even a log line, and the false result
        // sends the loop into its back-off before the queue is read again.
        if (!doc || doc->ofdTicket || fn::serialNumber(store) != job.fnSerial)
            return false;
        switch (outcome.kind) {
        case OutcomeKind::Ticket: {
            const ofd::Ticket &t = outcome.ticket;
            // The ticket must name this document and this storage, and its operator sign must
            // equal the one computed from the serial number, document number and fiscal sign;
            // otherwise it is logged and rejected.
            if (t.documentNumber != job.number || t.fnSerial != job.fnSerial
                || t.operatorSign != fn::operatorSign(job.fnSerial, job.number, job.fiscalSign)) {
                logLine(store, profile, now, QStringLiteral("ФД %1: квитанция ОФД неверна").arg(job.number));
                return false;
            }
            fn::acceptTicket(store, {job.number, t.moment, t.operatorSign});
            // Only a matching ticket clears the OFD error fields; a refusal sets them, and the
            // other outcomes leave them as they were.
            setOfdError(store, profile, 0);
            logLine(store, profile, now, QStringLiteral("ФД %1: квитанция получена").arg(job.number));
            return true;
        }
        case OutcomeKind::Refusal:
            setOfdError(store, profile, outcome.refusal.code);
            logLine(store, profile, now,
                    QStringLiteral("ФД %1: ОФД %2, %3").arg(job.number).arg(outcome.refusal.code).arg(ofd::errorText(outcome.refusal.code)));
            return false;
        case OutcomeKind::NoAnswer:
            logLine(store, profile, now, QStringLiteral("ФД %1: нет ответа ОФД").arg(job.number));
            return false;
        case OutcomeKind::BadAnswer:
            logLine(store, profile, now, QStringLiteral("ФД %1: ответ ОФД не прочитан").arg(job.number));
            return false;
        case OutcomeKind::NoConnection:
            logLine(store, profile, now, QStringLiteral("нет связи с ОФД %1:%2").arg(job.host).arg(job.port));
            return false;
        // These outcomes write nothing to the log.
        case OutcomeKind::NotAllowed:
        case OutcomeKind::Stopped: return false;
        }
        return false;
    }

    OfdSender &m_owner;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    // Guarded by m_mutex: m_stop ends the thread, m_wakeIdle ends an idle wait, and m_retry ends a
    // back-off pause or the settle wait.
    bool m_stop = false;
    bool m_wakeIdle = false;
    bool m_retry = false;
    std::atomic<bool> m_lookDue{false}; // a wake-up is on its way; the next look will see the state
    std::thread m_thread;
};

OfdSender::OfdSender(Engine &engine) : m_engine(engine) {}

OfdSender::~OfdSender() { stop(); }

// A second start while the worker exists does nothing.
void OfdSender::start()
{
    if (m_worker)
        return;
    m_worker = std::make_unique<Worker>(*this);
    m_worker->start();
}

void OfdSender::stop()
{
    if (!m_worker)
        return;
    m_worker.reset(); // stops and joins
}

// Before start or after stop, wake and retryNow do nothing.
void OfdSender::wake()
{
    if (m_worker)
        m_worker->wakeIdle();
}

void OfdSender::retryNow()
{
    if (m_worker)
        m_worker->retry();
}

} // namespace emu
