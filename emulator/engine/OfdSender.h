#pragma once
// The register's link to its OFD: a thread of the engine that sends the documents the OFD has
// not confirmed yet, oldest first, to the OFD server and port of the register's OFD table, and
// keeps the tickets that come back. Without an OFD address, or while the OFD cannot be reached,
// documents wait; a refusal or no answer is written to the exchange log (table 20) and the
// document is offered again later.
//
// Only OFDs on this computer are reached (a loopback address or "localhost"; no name is looked
// up) unless remote hosts are allowed explicitly.

#include <QString>
#include <atomic>
#include <memory>

namespace emu {
class Engine;

class OfdSender {
public:
    explicit OfdSender(Engine &engine);
    ~OfdSender();
    OfdSender(const OfdSender &) = delete;
    OfdSender &operator=(const OfdSender &) = delete;

    void start();
    // Ends the thread; an exchange under way is abandoned within a fraction of a second.
    void stop();
    // Something may have changed (a new document, new settings): look again when idle.
    void wake();
    // Try again at once, also after a failure.
    void retryNow();
    void setRemoteHostsAllowed(bool allowed) { m_remoteAllowed = allowed; }

    // The exchange as the storage reports it.
    bool connected() const { return m_connected; }
    bool awaitingAnswer() const { return m_awaiting; }
    bool messageRead() const { return m_messageRead; }
    // Exchanges begun and tickets accepted since the start.
    quint64 attempts() const { return m_attempts; }
    quint64 ticketsAccepted() const { return m_tickets; }

private:
    class Worker;
    friend class Worker;
    Engine &m_engine;
    std::unique_ptr<Worker> m_worker;
    std::atomic<bool> m_remoteAllowed{false};
    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_awaiting{false};
    std::atomic<bool> m_messageRead{false};
    std::atomic<quint64> m_attempts{0};
    std::atomic<quint64> m_tickets{0};
};

} // namespace emu
