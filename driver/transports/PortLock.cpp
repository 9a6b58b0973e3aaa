/*
 * Cross-process port locks, taken with flock on a lock file per key, and a driver object's two
 * claims on a port, the open link's and the user's. lockKeyFor turns connection settings into the
 * key. When both claims name one port, PortReservation moves the single held PortLock between its
 * two slots, so the port is never unlocked in between.
 */
#include "driver/transports/PortLock.h"

#include "common/PortMap.h"
#include "driver/catalogue/Catalogue.h"
#include "driver/core/ResultCodes.h"
#include "driver/transports/InProcessTransport.h"
#include "driver/transports/Transport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace zelmar {

PortLock::~PortLock() { release(); }

PortLock::PortLock(PortLock &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_key(std::exchange(other.m_key, QString()))
{
}

PortLock &PortLock::operator=(PortLock &&other) noexcept
{
    if (this != &other) {
        release();
        m_fd = std::exchange(other.m_fd, -1);
        m_key = std::exchange(other.m_key, QString());
    }
    return *this;
}

QString PortLock::lockFileFor(const QString &key)
{
    // The SHA-1 hex digest of the key gives a fixed-length name that is valid for any key.
    const QByteArray digest = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QDir::tempPath() + QStringLiteral("/zelmar-port-locks/") + QString::fromLatin1(digest)
        + QStringLiteral(".lock");
}

int PortLock::acquire(const QString &key)
{
    if (held() && m_key == key)
        return kOk;
    release();
    const QString file = lockFileFor(key);
    const QString dir = QFileInfo(file).absolutePath();
    if (!QDir().mkpath(dir))
        return kPortUnavailable;
    // The folder is shared by every user of the machine, as the ports are.
    ::chmod(QFile::encodeName(dir).constData(), 01777);
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return kPortUnavailable;
    int rc;
    do {
        // LOCK_NB fails at once when the lock is taken; only an interrupted call is retried.
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        ::close(fd);
        return kPortBusy;
    }
    m_fd = fd;
    m_key = key;
    return kOk;
}

void PortLock::release()
{
    if (m_fd < 0)
        return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
    m_key.clear();
}

QString lockKeyFor(const ConnectionSettings &settings, int *rc)
{
    *rc = kOk;
    switch (settings.connectionType) {
    case kConnectionSerial: {
        if (settings.comNumber < portmap::kFirstPort || settings.comNumber > portmap::kLastPort) {
            *rc = kBadParameter;
            return {};
        }
        const QString path = portmap::PathForPort(settings.comNumber);
        if (path.isEmpty()) {
            *rc = kPortUnavailable;
            return {};
        }
        // The resolved path makes two names of one device share a key; an unresolvable path is
        // kept as given.
        const QString canonical = QFileInfo(path).canonicalFilePath();
        return QStringLiteral("serial:") + (canonical.isEmpty() ? path : canonical);
    }
    case kConnectionTcp: {
        const QString host = settings.useIPAddress ? settings.ipAddress : settings.computerName;
        // For example, host " Reg1 " and port 4001 give "tcp:reg1:4001".
        return QStringLiteral("tcp:%1:%2").arg(host.trimmed().toLower()).arg(settings.tcpPort);
    }
    case kConnectionBuiltIn:
        return QStringLiteral("builtin:") + InProcessTransport::stateFilePath(settings.stateFile);
    default:
        *rc = kConnectionTypeUnsupported;
        return {};
    }
}

int PortReservation::claimForLink(const QString &key)
{
    // The link rides on the user's lock of the same key; m_link stays empty.
    if (m_user.held() && m_user.key() == key) {
        m_linkKey = key;
        return kOk;
    }
    const int rc = m_link.acquire(key);
    if (rc == kOk)
        m_linkKey = key;
    return rc;
}

void PortReservation::releaseLink()
{
    m_link.release();
    m_linkKey.clear();
}

int PortReservation::claimForUser(const QString &key)
{
    if (m_user.held() && m_user.key() == key)
        return kOk;
    releaseUser();
    if (m_link.held() && m_link.key() == key) {
        // Moved, not unlocked and taken again, so no one can grab the port in between.
        m_user = std::move(m_link); // the open link is now covered by the user's lock
        return kOk;
    }
    return m_user.acquire(key);
}

void PortReservation::releaseUser()
{
    if (!m_user.held())
        return;
    if (!m_linkKey.isEmpty() && m_linkKey == m_user.key())
        m_link = std::move(m_user); // the link stays open and keeps the port
    else
        m_user.release();
}

} // namespace zelmar
