#include "emulator/server/SerialServer.h"

#include "common/PortMap.h"
#include "emulator/engine/Engine.h"
#include "emulator/engine/Firmware.h"
#include "emulator/handlers/Handlers.h"
#include "emulator/store/Store.h"

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace emu {

namespace {

struct Rate {
    int bitsPerSecond;
    speed_t speed;
};
constexpr std::array<Rate, 10> kRates = {{{2400, B2400},
                                          {4800, B4800},
                                          {9600, B9600},
                                          {19200, B19200},
                                          {38400, B38400},
                                          {57600, B57600},
                                          {115200, B115200},
                                          {230400, B230400},
                                          {460800, B460800},
                                          {921600, B921600}}};

// Answers that the client does not read are kept up to this size, then dropped.
constexpr qsizetype kMaxPendingOut = 1 << 20;

// XMODEM: a pause this long without a byte from the sender asks again.
constexpr int kXmodemSilenceMs = 1000;

// The name the emulator gives its port in the port list.
const QString kPortDescription = QStringLiteral("Virtual register");

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// The driver's rate index (0..9) of a line speed.
int rateIndexOf(unsigned speed)
{
    for (size_t i = 0; i < kRates.size(); ++i)
        if (kRates[i].speed == speed)
            return int(i);
    return -1;
}

} // namespace

unsigned SerialServer::speedFor(int bitsPerSecond)
{
    for (const Rate &r : kRates)
        if (r.bitsPerSecond == bitsPerSecond)
            return r.speed;
    return 0;
}

SerialServer::SerialServer(std::shared_ptr<Engine> engine, const LinkFaults &faults, QObject *parent)
    : QObject(parent), m_engine(engine), m_session(engine, Port::Rs232, faults)
{
    connect(&m_session, &LinkSession::answerReady, this, &SerialServer::send);
    // A dropped serial link is a frame that never gets its answer; the next one is served.
    connect(&m_session, &LinkSession::dropRequested, this, [] {});
}

SerialServer::~SerialServer()
{
    delete m_reader;
    delete m_writer;
    if (!m_link.isEmpty() && QFileInfo(m_link).isSymLink()) {
        QFile::remove(m_link);
        portmap::RemovePort(m_link);
    }
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
}

bool SerialServer::start(const QString &path, int bitsPerSecond, QString *error)
{
    m_speed = speedFor(bitsPerSecond);
    if (m_speed == 0) {
        *error = QStringLiteral("unsupported rate %1").arg(bitsPerSecond);
        return false;
    }
    const QFileInfo target(path);
    if (target.exists() || target.isSymLink()) {
        if (!target.isSymLink()) {
            *error = QStringLiteral("%1 exists and is not a symbolic link").arg(path);
            return false;
        }
        QFile::remove(path);
    }
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
        *error = QStringLiteral("pseudo-terminal: ") + systemError();
        return false;
    }
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    const char *name = ::ptsname(m_master);
    if (!name) {
        *error = QStringLiteral("pseudo-terminal: ") + systemError();
        return false;
    }
    m_slaveName = QString::fromLocal8Bit(name);
    // Kept open for the emulator's life: the line and its settings outlive each client.
    m_slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_slave < 0) {
        *error = QStringLiteral("%1: %2").arg(m_slaveName, systemError());
        return false;
    }
    // The rate of the command line becomes the register's own: its exchange parameters say so.
    const int rateIndex = rateIndexOf(m_speed);
    m_engine->transact([rateIndex](Store &s) { setSerialLineRate(s, rateIndex); });
    termios tio{};
    ::tcgetattr(m_slave, &tio);
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, m_speed);
    ::cfsetospeed(&tio, m_speed);
    ::tcsetattr(m_slave, TCSANOW, &tio);

    if (::symlink(name, QFile::encodeName(path).constData()) != 0) {
        *error = QStringLiteral("%1: %2").arg(path, systemError());
        return false;
    }
    m_link = target.absoluteFilePath();
    // Held: once this process has gone, however it ended, the port is no longer listed.
    m_portNumber = portmap::AddPort(m_link, kPortDescription, m_slaveName);

    m_reader = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_reader, &QSocketNotifier::activated, this, &SerialServer::readMaster);
    m_writer = new QSocketNotifier(m_master, QSocketNotifier::Write, this);
    m_writer->setEnabled(false);
    connect(m_writer, &QSocketNotifier::activated, this, &SerialServer::writeMaster);
    return true;
}

bool SerialServer::lineAtOurRate() const
{
    termios tio{};
    if (::tcgetattr(m_slave, &tio) != 0)
        return false;
    return ::cfgetospeed(&tio) == m_speed && ::cfgetispeed(&tio) == m_speed;
}

void SerialServer::readMaster()
{
    std::array<char, 4096> buffer;
    for (;;) {
        const ssize_t n = ::read(m_master, buffer.data(), buffer.size());
        if (n <= 0)
            return;
        // At another rate a device hears only noise: the bytes are lost.
        if (!lineAtOurRate()) {
            m_session.reset();
            continue;
        }
        if (m_xmodem)
            xmodemReceived(QByteArray(buffer.data(), n));
        else
            m_session.received(QByteArray(buffer.data(), n));
        // Less than asked for: the line is drained (the notifier calls again for more).
        if (size_t(n) < buffer.size())
            return;
    }
}

void SerialServer::startXmodem()
{
    m_session.reset();
    m_xmodem = std::make_unique<XmodemReceiver>();
    if (!m_xmodemTimer) {
        m_xmodemTimer = new QTimer(this);
        m_xmodemTimer->setInterval(kXmodemSilenceMs);
        connect(m_xmodemTimer, &QTimer::timeout, this, &SerialServer::xmodemSilence);
    }
    m_xmodemHeard = false;
    m_xmodemTimer->start();
    sendRaw(m_xmodem->start());
}

void SerialServer::xmodemReceived(const QByteArray &bytes)
{
    m_xmodemHeard = true;
    sendRaw(m_xmodem->feed(bytes));
    if (m_xmodem->finished())
        finishXmodem();
}

void SerialServer::xmodemSilence()
{
    if (!m_xmodem)
        return;
    if (m_xmodemHeard) {
        m_xmodemHeard = false;
        return;
    }
    sendRaw(m_xmodem->silence());
    if (m_xmodem->finished())
        finishXmodem();
}

void SerialServer::finishXmodem()
{
    m_xmodemTimer->stop();
    // What came is the register's to check; a transfer that did not end well leaves nothing.
    const QByteArray data = m_xmodem->state() == XmodemReceiver::State::Done ? m_xmodem->data() : QByteArray();
    m_engine->transact([&data](Store &s) { firmware::received(s, data); });
    m_xmodem.reset();
}

void SerialServer::sendRaw(const QByteArray &bytes)
{
    if (bytes.isEmpty() || !lineAtOurRate())
        return;
    m_pendingOut.append(bytes);
    writeMaster();
}

void SerialServer::send(const QByteArray &frame)
{
    // An answer that is ready only after the client has set the line to another rate would
    // reach it as noise on a real line: it is lost, and so is what was still waiting to go.
    if (!lineAtOurRate()) {
        m_pendingOut.clear();
        m_writer->setEnabled(false);
        return;
    }
    if (m_pendingOut.size() + frame.size() > kMaxPendingOut)
        m_pendingOut.clear();
    m_pendingOut.append(frame);
    writeMaster();
    followAnsweredCommand();
}

void SerialServer::followAnsweredCommand()
{
    // SetExchangeParam for the serial interface takes effect after its answer, as on a register,
    // and so does the beginning of a firmware reception by XMODEM. Both are looked up in one
    // transaction: this runs after every answer.
    int rateIndex = -1;
    bool xmodemAsked = false;
    m_engine->transact([&rateIndex, &xmodemAsked](Store &s) {
        rateIndex = serialLineRate(s);
        xmodemAsked = firmware::takeXmodemStart(s);
    });
    if (rateIndex >= 0 && rateIndex < int(kRates.size()))
        m_speed = kRates[size_t(rateIndex)].speed;
    if (xmodemAsked)
        startXmodem();
}

void SerialServer::writeMaster()
{
    while (!m_pendingOut.isEmpty()) {
        const ssize_t n = ::write(m_master, m_pendingOut.constData(), size_t(m_pendingOut.size()));
        if (n > 0) {
            m_pendingOut.remove(0, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    m_writer->setEnabled(!m_pendingOut.isEmpty());
}

} // namespace emu
