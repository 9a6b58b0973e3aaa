#pragma once
// Exclusive use of a port across processes and driver objects: an flock on a lock file named
// after the port, in <temp>/zelmar-port-locks. A lock dies with its holder, also when the holder
// crashes, so a lock is never left behind.

#include <QString>

namespace zelmar {

struct ConnectionSettings;

class PortLock {
public:
    PortLock() = default;
    ~PortLock();
    PortLock(PortLock &&other) noexcept;
    PortLock &operator=(PortLock &&other) noexcept;
    PortLock(const PortLock &) = delete;
    PortLock &operator=(const PortLock &) = delete;

    // Takes the lock of Key at once (never waits). 0, or kPortBusy when someone else holds it,
    // or kPortUnavailable when the lock file cannot be made. Taking the key this object
    // already holds does nothing; another key replaces the one held.
    int acquire(const QString &key);
    void release();
    bool held() const { return m_fd >= 0; }
    QString key() const { return m_key; }

    // The lock file of a key.
    static QString lockFileFor(const QString &key);

private:
    int m_fd = -1;
    QString m_key;
};

// The key that names what a connection reaches, for locking: the serial device (links
// resolved), the TCP host and port, or the built-in register's state file. Empty when the
// settings name nothing that can be locked (*rc then holds the reason).
QString lockKeyFor(const ConnectionSettings &settings, int *rc);

// The driver object's claims on its port: the open serial link holds the port while it is
// open (as a serial port is held by whoever opened it), the user holds it between LockPort
// and UnlockPort. Both share one lock when they name the same port.
class PortReservation {
public:
    int claimForLink(const QString &key);
    void releaseLink();
    int claimForUser(const QString &key);
    void releaseUser();
    bool heldByUser() const { return m_user.held(); }
    QString userKey() const { return m_user.key(); }

private:
    PortLock m_link;
    PortLock m_user;
    QString m_linkKey; // what the open link uses, whichever lock covers it
};

} // namespace zelmar
