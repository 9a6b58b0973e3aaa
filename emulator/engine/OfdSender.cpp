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
#include <QTcpSocket>
#include <QThread>
#include <condition_variable>
#include <mutex>

namespace emu {

namespace {

constexpr int kIdlePollMs = 2000;
constexpr int kFirstRetryMs = 1000;
constexpr int kLastRetryMs = 30000;
constexpr int kSliceMs = 100;
constexpr int kConnectMs = 5000;
constexpr int kDefaultAnswerSeconds = 30;

// Exchange log: table 20, row 1.
constexpr int kLogTable = 20;
constexpr int kLogErrorField = 6;
constexpr int kLogCodeField = 7;
constexpr int kLogFirstLine = 8;
constexpr int kLogLastLine = 17;
constexpr int kLogWidth = 48;

// The OFD table's fields.
constexpr int kOfdHostField = 1;
constexpr int kOfdPortField = 2;
constexpr int kOfdTimeoutField = 3;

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

enum class OutcomeKind { NotAllowed, NoConnection, NoAnswer, BadAnswer, Ticket, Refusal, Stopped };

struct Outcome {
    OutcomeKind kind = OutcomeKind::NoConnection;
    ofd::Ticket ticket;
    ofd::Refusal refusal;
};

int ofdTable(const Profile &profile)
{
    const ModelParam *p = profile.param(73);
    return p && p->value.toInt() > 0 ? p->value.toInt() : 19;
}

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

void logLine(Store &store, const Profile &profile, const QDateTime &now, const QString &text)
{
    for (int field = kLogFirstLine; field < kLogLastLine; ++field)
        writeCell(store, profile, kLogTable, 1, field, readCell(store, profile, kLogTable, 1, field + 1));
    const QString line = (now.toString(QStringLiteral("dd.MM HH:mm:ss ")) + text).left(kLogWidth);
    writeCell(store, profile, kLogTable, 1, kLogLastLine, line);
}

void setOfdError(Store &store, const Profile &profile, int code)
{
    writeCell(store, profile, kLogTable, 1, kLogErrorField, code != 0 ? 1 : 0);
    writeCell(store, profile, kLogTable, 1, kLogCodeField, code);
}

} // namespace

class OfdSender::Worker : public QThread {
public:
    explicit Worker(OfdSender &owner) : m_owner(owner) {}

    void requestStop()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        m_cv.notify_all();
    }
    void wakeIdle()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_wakeIdle = true;
        m_cv.notify_all();
    }
    void retry()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_retry = true;
        m_wakeIdle = true;
        m_cv.notify_all();
    }

protected:
    void run() override
    {
        int retryMs = kFirstRetryMs;
        bool reportedNotAllowed = false;
        while (!stopping()) {
            Job job;
            const Profile &profile = m_owner.m_engine.profile();
            if (!m_owner.m_engine.transact([&](Store &s) { job = nextJob(s, profile); }) || !job.valid) {
                waitIdle(kIdlePollMs);
                continue;
            }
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
            ++m_owner.m_attempts;
            const Outcome outcome = exchange(job);
            if (outcome.kind == OutcomeKind::Stopped)
                break;
            bool accepted = false;
            m_owner.m_engine.transact([&](Store &s) { accepted = apply(s, profile, job, outcome); });
            if (accepted) {
                ++m_owner.m_tickets;
                retryMs = kFirstRetryMs;
                continue;
            }
            waitRetry(retryMs);
            retryMs = std::min(retryMs * 2, kLastRetryMs);
        }
        m_owner.m_connected = false;
        m_owner.m_awaiting = false;
        m_owner.m_messageRead = false;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_done = true;
        m_cv.notify_all();
    }

public:
    // Waits until run() has returned: its last step is under the worker's lock, so whoever
    // frees the worker afterwards is ordered after everything it did.
    void waitDone()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait(lock, [this] { return m_done || !isRunning(); });
    }

private:
    bool stopping()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_stop;
    }

    void waitIdle(int ms)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stop || m_wakeIdle; });
        m_wakeIdle = false;
    }

    void waitRetry(int ms)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stop || m_retry; });
        m_retry = false;
        m_wakeIdle = false;
    }

    Outcome exchange(const Job &job)
    {
        Outcome outcome;
        QTcpSocket socket;
        socket.connectToHost(job.host, job.port);
        QElapsedTimer timer;
        timer.start();
        while (socket.state() != QAbstractSocket::ConnectedState) {
            if (stopping()) {
                outcome.kind = OutcomeKind::Stopped;
                return outcome;
            }
            if (socket.waitForConnected(kSliceMs))
                break;
            if (socket.state() == QAbstractSocket::UnconnectedState || timer.elapsed() > kConnectMs)
                return outcome; // NoConnection
        }
        m_owner.m_connected = true;
        m_owner.m_messageRead = true;
        const QByteArray request = ofd::encode({ofd::MessageKind::Document, job.fnSerial, job.message});
        socket.write(request);
        m_owner.m_awaiting = true;
        QByteArray received;
        timer.restart();
        outcome.kind = OutcomeKind::NoAnswer;
        while (timer.elapsed() < job.answerMs) {
            if (stopping()) {
                outcome.kind = OutcomeKind::Stopped;
                break;
            }
            socket.waitForBytesWritten(0);
            if (socket.waitForReadyRead(kSliceMs) || socket.bytesAvailable() > 0)
                received += socket.readAll();
            ofd::Message answer;
            qsizetype consumed = 0;
            const ofd::DecodeStatus status = ofd::decode(received, &answer, &consumed);
            if (status == ofd::DecodeStatus::Bad) {
                outcome.kind = OutcomeKind::BadAnswer;
                break;
            }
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
            if (socket.state() == QAbstractSocket::UnconnectedState && socket.bytesAvailable() == 0)
                break; // the OFD closed the link without an answer
        }
        socket.abort();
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
        if (!doc || doc->ofdTicket || fn::serialNumber(store) != job.fnSerial)
            return false;
        switch (outcome.kind) {
        case OutcomeKind::Ticket: {
            const ofd::Ticket &t = outcome.ticket;
            if (t.documentNumber != job.number || t.fnSerial != job.fnSerial
                || t.operatorSign != fn::operatorSign(job.fnSerial, job.number, job.fiscalSign)) {
                logLine(store, profile, now, QStringLiteral("ФД %1: квитанция ОФД неверна").arg(job.number));
                return false;
            }
            fn::acceptTicket(store, {job.number, t.moment, t.operatorSign});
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
        case OutcomeKind::NotAllowed:
        case OutcomeKind::Stopped: return false;
        }
        return false;
    }

    OfdSender &m_owner;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_stop = false;
    bool m_wakeIdle = false;
    bool m_retry = false;
    bool m_done = false;
};

OfdSender::OfdSender(Engine &engine) : m_engine(engine) {}

OfdSender::~OfdSender() { stop(); }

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
    m_worker->requestStop();
    m_worker->waitDone();
    m_worker->wait();
    m_worker.reset();
}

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
