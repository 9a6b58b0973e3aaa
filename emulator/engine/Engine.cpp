/*
 * Turns framed protocol requests into handler calls, each run inside one transaction on the
 * register's state store, and answers with an encoded frame. Engines are shared per state file:
 * callers for the same file get one instance while any of them still holds it. A recursive mutex
 * guards the store, the call log and the counters behind restart simulation and injected busy
 * answers. The constructor loads the model profile, opens the store and initialises the state in
 * one transaction, and only then starts the OFD sender, which runCommand wakes after any
 * successful command that changed the state.
 */
#include "emulator/engine/Engine.h"

#include "driver/core/ResultCodes.h"
#include "driver/protocol/Frame.h"
#include "driver/protocol/Message.h"
#include "emulator/engine/Call.h"
#include "emulator/engine/FiscalMemory.h"
#include "emulator/engine/FiscalStorage.h"
#include "emulator/engine/IdentityCells.h"
#include "emulator/engine/OfdSender.h"
#include "emulator/engine/StateInit.h"
#include "emulator/store/Store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <algorithm>
#include <utility>

namespace emu {

namespace protocol = zelmar::protocol;

namespace {
// Upper bound on the call log; logCall drops the oldest entry once it holds this many.
constexpr size_t kMaxLog = 10000;

// The answer to a command whose state could not be read or written: what happened to the
// register's own memory, never a fiscal-storage code.
int storageFailureResult(const Store &store)
{
    // Busy and Full get their own register codes; any other failure falls through to the
    // write-error code below.
    switch (store.lastFailure()) {
    case Store::Failure::Busy: return zelmar::kRegStateBusy;
    case Store::Failure::Full: return zelmar::kRegStateFull;
    case Store::Failure::Other: break;
    }
    return zelmar::kRegStateWriteError;
}

// Guards g_shared, so two threads asking for the same file at once cannot build two engines.
std::mutex g_sharedMutex;
// Holds weak pointers only: an engine dies when its last caller lets go, and the next shared()
// call for that file builds a fresh one over the expired entry.
QHash<QString, std::weak_ptr<Engine>> g_shared;
} // namespace

QString Engine::defaultStateFile()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return base + QStringLiteral("/Brannock/Zelmar/virtual-register.sqlite");
}

std::shared_ptr<Engine> Engine::shared(const QString &stateFile, const QString &model)
{
    // The key is the absolute path, so a relative and an absolute name for the same file reach the
    // same engine.
    const QString file = QFileInfo(stateFile.isEmpty() ? defaultStateFile() : stateFile).absoluteFilePath();
    std::lock_guard<std::mutex> lock(g_sharedMutex);
    if (auto existing = g_shared.value(file).lock())
        return existing;
    auto engine = std::make_shared<Engine>(file, model);
    g_shared.insert(file, engine);
    return engine;
}

// On any failure below, m_error is set and m_store is left null, so runCommand answers every
// command as not supported and the OFD sender is never started.
Engine::Engine(const QString &stateFile, const QString &model)
    : m_stateFile(stateFile.isEmpty() ? defaultStateFile() : stateFile), m_ofd(std::make_unique<OfdSender>(*this))
{
    QString modelName = model;
    if (!Profile::load(modelName.isEmpty() ? Profile::defaultName() : modelName, &m_profile, &m_error))
        return;
    m_store = Store::open(m_stateFile, &m_error);
    if (!m_store)
        return;
    // The state remembers its model: a file made for one model keeps it.
    if (!m_store->begin()) {
        m_error = m_store->lastError();
        m_store.reset();
        return;
    }
    const QString stored = m_store->strValue(QStringLiteral("model"));
    // A stored model that fails to load is ignored without an error, and the requested profile
    // stays in use.
    if (!stored.isEmpty() && stored != m_profile.name) {
        Profile p;
        if (Profile::load(stored, &p, nullptr))
            m_profile = p;
    }
    ensureRegisterSchema(*m_store);
    initialiseState(*m_store);
    if (!m_store->commit()) {
        m_error = m_store->lastError();
        m_store.reset();
        return;
    }
    m_ofd->start();
}

Engine::~Engine() { m_ofd->stop(); }

void Engine::initialiseState(Store &store)
{
    // A "model" key marks state made earlier: only the identity cells are refilled from the
    // profile. Without it, the model is recorded and the whole initial state is written.
    if (store.has(QStringLiteral("model"))) {
        fillIdentityCells(store, m_profile);
        return;
    }
    store.setValue(QStringLiteral("model"), m_profile.name);
    initialiseRegisterState(store, m_profile);
}

QByteArray Engine::handleFrame(const QByteArray &frame, Port port)
{
    // While a simulated restart lasts, no answer is given at all, not even an error frame.
    if (restarting())
        return {};
    QByteArray body;
    qsizetype consumed = 0;
    // Trailing bytes after one complete frame count as a format error, answered under the
    // unknown-command code because no command could be read.
    if (protocol::decodeFrame(frame, &body, &consumed) != protocol::FrameStatus::Complete || consumed != frame.size())
        return protocol::encodeFrame(protocol::encodeAnswer(protocol::kUnknownCommand, protocol::kResultFormatError));
    return protocol::encodeFrame(handleBody(body, port));
}

QByteArray Engine::handleBody(const QByteArray &body, Port port)
{
    using namespace zelmar;
    uint16_t code = 0;
    MethodId id{};
    std::vector<QVariant> inputs;
    const auto status = protocol::decodeRequest(body, &code, &id, &inputs);
    if (status == protocol::RequestStatus::Malformed)
        return protocol::encodeAnswer(code, protocol::kResultFormatError);
    if (status == protocol::RequestStatus::UnknownCommand)
        return protocol::encodeAnswer(code, protocol::kResultNotSupported);

    // The lock is taken only after decoding; being recursive, it lets a handler that runs an
    // embedded command re-enter here on the same thread.
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // A command carried inside another (a raw frame) comes through the same interface.
    const Port outerPort = std::exchange(m_commandPort, port);
    std::vector<QVariant> outputs;
    const int result = runCommand(id, inputs, &outputs);
    m_commandPort = outerPort;
    // Every decoded command is logged, failed ones included; inputs are moved in and their names
    // resolved only when the log is read.
    logCall(id, std::move(inputs), result);
    return protocol::encodeAnswer(code, static_cast<uint8_t>(result), &methodInfo(id), outputs);
}

int Engine::runCommand(zelmar::MethodId id, const std::vector<QVariant> &inputs, std::vector<QVariant> *outputs)
{
    const Handler handler = handlerFor(id);
    if (!handler || !m_store)
        return protocol::kResultNotSupported;
    // The change counter before and after tells whether this command wrote anything, whatever its
    // result.
    const qint64 changesBefore = m_store->changeCount();
    bool busy = false;
    int result = 0;
    if (isQuery(id)) {
        result = runInTransaction(handler, id, inputs, true, outputs, &busy);
        // A query that writes after all cannot take the file over once another process has
        // written since it began to read; it is run again, in a write transaction.
        if (busy)
            result = runInTransaction(handler, id, inputs, false, outputs, &busy);
    } else {
        result = runInTransaction(handler, id, inputs, false, outputs, &busy);
    }
    // Only a command that changed the state can have given the OFD sender something new.
    if (result == 0 && m_store->changeCount() != changesBefore)
        m_ofd->wake();
    return result;
}

int Engine::runInTransaction(Handler handler, zelmar::MethodId id, const std::vector<QVariant> &inputs, bool query,
                             std::vector<QVariant> *outputs, bool *busy)
{
    *busy = false;
    // A failed begin reports busy only for the Busy failure, so only that case makes runCommand
    // retry a query as a write.
    if (!m_store->begin(query ? Store::Access::Read : Store::Access::Write)) {
        *busy = m_store->lastFailure() == Store::Failure::Busy;
        return storageFailureResult(*m_store);
    }
    Call call(*this, *m_store, id, inputs);
    // A nonzero answer from the lock check stops the handler from running and goes through the
    // same commit or rollback choice as a handler failure.
    int result = fm::lockAnswer(*m_store, id);
    if (result == 0)
        result = handler(call);
    // A command whose state could not be read or written fully is undone as a whole and
    // says so, whatever its handler made of the failed statement.
    if (m_store->failed()) {
        result = storageFailureResult(*m_store);
        *busy = m_store->lastFailure() == Store::Failure::Busy;
        m_store->rollback();
    } else if (result != 0 && call.keepsOnFailure()) {
        if (!m_store->commit()) {
            result = storageFailureResult(*m_store);
            m_store->rollback();
        }
    } else if (result == 0) {
        // Outputs are taken only after a successful commit, so a rolled-back command never answers
        // with data.
        if (m_store->commit()) {
            *outputs = call.takeOutputs();
        } else {
            result = storageFailureResult(*m_store);
            m_store->rollback();
        }
    } else {
        m_store->rollback();
    }
    return result;
}

void Engine::logCall(zelmar::MethodId id, std::vector<QVariant> inputs, int result)
{
    if (m_log.size() == kMaxLog)
        m_log.pop_front();
    m_log.push_back({id, std::move(inputs), result});
}

void Engine::restart(int milliseconds)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Negative durations are clamped to zero, which ends any restart window at once.
    m_restartEnds = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, milliseconds));
}

bool Engine::restarting() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return std::chrono::steady_clock::now() < m_restartEnds;
}

void Engine::setBusyWait(int milliseconds)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_store)
        m_store->setBusyWait(milliseconds);
}

bool Engine::transact(const std::function<void(Store &)> &f)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // The function's own effects are always committed when the store allows it; a failed commit is
    // rolled back and reported as false.
    if (!m_store || !m_store->begin())
        return false;
    f(*m_store);
    if (m_store->commit())
        return true;
    m_store->rollback();
    return false;
}

bool Engine::replaceFiscalStorage(QString *archiveFile, QString *newSerial, QString *error)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_store || !m_store->begin()) {
        *error = m_store ? m_store->lastError() : m_error;
        return false;
    }
    const QFileInfo state(m_stateFile);
    const QString oldSerial = fn::serialNumber(*m_store);
    // For state file "/d/reg.sqlite" and serial "123" the archive is "/d/reg.fn-123.sqlite"; if
    // that exists, "/d/reg.fn-123-2.sqlite", then "-3" and so on.
    QString path = state.path() + QStringLiteral("/") + state.completeBaseName() + QStringLiteral(".fn-") + oldSerial + QStringLiteral(".sqlite");
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = state.path() + QStringLiteral("/") + state.completeBaseName() + QStringLiteral(".fn-%1-%2.sqlite").arg(oldSerial).arg(n);
    bool exported = false;
    {
        std::unique_ptr<Store> archive = Store::open(path, error);
        exported = archive && fn::exportStorage(*m_store, *archive, error);
    }
    if (!exported) {
        m_store->rollback();
        // The "-wal" and "-shm" files are SQLite's side files for the archive and are removed with
        // it.
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(path + suffix);
        return false;
    }
    *newSerial = fn::installNewStorage(*m_store, m_profile);
    if (!m_store->commit()) {
        *error = m_store->lastError();
        m_store->rollback();
        return false;
    }
    *archiveFile = path;
    return true;
}

// The log keeps what each call brought; its names are looked up only when it is read.
QList<CallRecord> Engine::callLog() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    QList<CallRecord> records;
    records.reserve(qsizetype(m_log.size()));
    for (const LoggedCall &logged : m_log) {
        const zelmar::MethodInfo &info = zelmar::methodInfo(logged.method);
        CallRecord record;
        record.method = QString::fromLatin1(info.name);
        // Inputs are paired with names by position; values or names beyond the shorter list are
        // dropped.
        for (size_t i = 0; i < info.inputs.size() && i < logged.inputs.size(); ++i)
            record.inputs.insert(QString::fromLatin1(zelmar::propInfo(info.inputs[i]).name), logged.inputs[i]);
        record.result = logged.result;
        records.append(record);
    }
    return records;
}

void Engine::clearCallLog()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_log.clear();
}

void Engine::setBusyPrints(int count, int code)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_busyPrints = count;
    m_busyCode = code;
}

int Engine::takeBusyPrint()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // With count 2 and code 5, the calls answer 5, 5, then 0 from then on.
    if (m_busyPrints <= 0)
        return 0;
    --m_busyPrints;
    return m_busyCode;
}

void Engine::setBusyReceipts(int count, int every)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Negative settings become zero, and the receipt counter restarts so "every" counts from this
    // call.
    m_busyReceipts = std::max(0, count);
    m_busyReceiptsEvery = std::max(0, every);
    m_receiptCommands = 0;
}

bool Engine::takeBusyReceipt()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_busyReceipts > 0) {
        --m_busyReceipts;
        return true;
    }
    if (m_busyReceiptsEvery <= 0)
        return false;
    // The counter advances only once the fixed count is used up; with every set to 3, the third,
    // sixth and ninth calls after that answer busy.
    return ++m_receiptCommands % m_busyReceiptsEvery == 0;
}

} // namespace emu
