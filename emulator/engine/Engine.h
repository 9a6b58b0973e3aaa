#pragma once
// The virtual register: takes request frames, answers them from its state.
//
// One engine serves one state file. In one process every user of a file shares one engine
// (Engine::shared); processes that open the same file meet in SQLite, one transaction per
// command. Commands are handled one at a time.

#include "driver/catalogue/Catalogue.h"
#include "emulator/engine/Call.h"
#include "emulator/engine/Port.h"
#include "emulator/engine/Profile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace emu {

class Store;
class OfdSender;

// One handled command, for tests: the method and the input values it received.
struct CallRecord {
    QString method;
    QVariantMap inputs;
    int result = 0;
};

class Engine {
public:
    // The engine of a state file, shared in this process; created on first use.
    // An empty file name means the default file in the per-user data folder.
    // The model profile applies when the state is new; an empty name means the default model.
    static std::shared_ptr<Engine> shared(const QString &stateFile = {}, const QString &model = {});
    static QString defaultStateFile();

    Engine(const QString &stateFile, const QString &model);
    ~Engine();

    bool isOpen() const { return m_store != nullptr; }
    QString error() const { return m_error; }
    QString stateFile() const { return m_stateFile; }
    const Profile &profile() const { return m_profile; }

    // One complete frame in, one answer frame out, through the interface `port`. Bytes that are
    // not a frame get a format-error answer. While the register restarts, no answer (an empty
    // frame).
    QByteArray handleFrame(const QByteArray &frame, Port port);
    // One request body in, one answer body out, through the interface `port`.
    QByteArray handleBody(const QByteArray &body, Port port);
    // The interface of the command being handled (the register's status names it).
    Port commandPort() const { return m_commandPort; }

    // Runs f on the state in one transaction, under the engine's lock (for tests, the server
    // and set-up). Returns false when the transaction could not be committed.
    bool transact(const std::function<void(Store &)> &f);

    // How long a command waits for another process that holds the state file (tests shorten it).
    void setBusyWait(int milliseconds);

    // The commands handled so far, oldest first (at most the last 10000).
    QList<CallRecord> callLog() const;
    void clearCallLog();

    // Replaces the fiscal storage as a technician does: the present storage's archive goes to a
    // file of its own next to the state file (*archiveFile), and a new, unregistered storage with
    // the next serial number (*newSerial) takes its place. False with *error when the archive
    // could not be written (then nothing changed).
    bool replaceFiscalStorage(QString *archiveFile, QString *newSerial, QString *error);

    // The register's link to its OFD (runs while the engine is open).
    OfdSender &ofdSender() { return *m_ofd; }

    // Fault for tests: the next `count` print commands answer `code` (80 or 75, busy).
    void setBusyPrints(int count, int code);
    // Consumes one pending busy answer; returns its code or 0 when none is pending.
    int takeBusyPrint();

    // Fault: receipt and report commands answer busy before they are carried out (80, or 50
    // for the closing of a fiscal-storage receipt): the next `count` of them, then every
    // `every`-th one (0: none). Each busy answer changes nothing; the command can be sent again.
    void setBusyReceipts(int count, int every = 0);
    // Consumes the fault for one receipt or report command; true when it must answer busy.
    bool takeBusyReceipt();

    // The register restarts: for `milliseconds` it answers no frame at all, as a device that is
    // booting, then answers again.
    void restart(int milliseconds);
    // True while a restart lasts.
    bool restarting() const;

private:
    // What the log keeps of one handled command.
    struct LoggedCall {
        zelmar::MethodId method;
        std::vector<QVariant> inputs;
        int result;
    };

    void initialiseState(Store &store);
    // Runs a command's handler on the state; its outputs only when it succeeded.
    int runCommand(zelmar::MethodId id, const std::vector<QVariant> &inputs, std::vector<QVariant> *outputs);
    // One attempt in one transaction (a read transaction for a query); *busy when the state was
    // held by another process.
    int runInTransaction(Handler handler, zelmar::MethodId id, const std::vector<QVariant> &inputs, bool query,
                         std::vector<QVariant> *outputs, bool *busy);
    void logCall(zelmar::MethodId id, std::vector<QVariant> inputs, int result);

    mutable std::recursive_mutex m_mutex;
    QString m_stateFile;
    QString m_error;
    Profile m_profile;
    std::unique_ptr<Store> m_store;
    std::deque<LoggedCall> m_log;
    Port m_commandPort = Port::Rs232;
    int m_busyPrints = 0;
    int m_busyCode = 80;
    int m_busyReceipts = 0;
    int m_busyReceiptsEvery = 0;
    qint64 m_receiptCommands = 0;
    std::chrono::steady_clock::time_point m_restartEnds{};
    std::unique_ptr<OfdSender> m_ofd; // stopped before the store closes
};

} // namespace emu
