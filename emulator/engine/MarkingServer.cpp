/*
 * Builds the server's data from a JSON file. parseServerData turns the keys, the known codes and
 * the fault into a ServerData. serverData picks the file named by the state key kServerFile, or
 * the built-in resource when that path is empty or its file cannot be opened or parsed. It then
 * lets the state keys kServerFault and kServerReason override the fault and the reason. findCode
 * looks a scanned code up by the same codeIdentity as the file's entries, so a code with a tail
 * after its group separator matches the entry written without it.
 */
#include "emulator/engine/MarkingServer.h"

#include "emulator/store/Store.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// The built-in server file lives in the emulator library; a static library must register it.
static void registerBuiltInServerFile()
{
    // The static local's initializer runs once per process, so Q_INIT_RESOURCE registers the
    // resource a single time however often serverData calls this.
    static const bool once = [] {
        Q_INIT_RESOURCE(marking);
        return true;
    }();
    (void)once;
}

namespace emu::marking {

const QString kServerFile = QStringLiteral("marking.server.file");
const QString kServerFault = QStringLiteral("marking.server.fault");
const QString kServerReason = QStringLiteral("marking.server.reason");

namespace {

const QString kBuiltInFile = QStringLiteral(":/marking/known-codes.json");

struct FaultName {
    const char *name;
    ServerFault fault;
};
constexpr FaultName kFaultNames[] = {
    {"none", ServerFault::None},
    {"timeout", ServerFault::Timeout},
    {"answer-error", ServerFault::AnswerError},
};

// The accepted reasons of an answer error are 1 to 5 and 7; 6, 0 and anything else are refused.
bool isReason(int reason) { return (reason >= 1 && reason <= 5) || reason == 7; }

bool readFile(const QString &path, ServerData *out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QString error;
    // The parse error text is dropped, so a caller only learns that the file could not be used;
    // serverData then falls back.
    return parseServerData(file.readAll(), out, &error);
}

} // namespace

bool parseFault(const QString &text, ServerFault *fault, int *reason)
{
    // The text before the first colon names the fault and the rest is the reason: "answer-error:3"
    // gives "answer-error" and "3"; without a colon the reason text is empty.
    const QString name = text.section(QLatin1Char(':'), 0, 0);
    const QString reasonText = text.section(QLatin1Char(':'), 1);
    for (const FaultName &f : kFaultNames) {
        if (name != QLatin1String(f.name))
            continue;
        if (!reasonText.isEmpty()) {
            bool ok = false;
            const int r = reasonText.toInt(&ok);
            // A reason is taken only with answer-error and only when isReason accepts it;
            // "timeout:2" or "answer-error:6" return false and leave *fault and *reason untouched.
            if (!ok || !isReason(r) || f.fault != ServerFault::AnswerError)
                return false;
            *reason = r;
        }
        *fault = f.fault;
        return true;
    }
    return false;
}

QString faultName(ServerFault fault)
{
    for (const FaultName &f : kFaultNames)
        if (f.fault == fault)
            return QString::fromLatin1(f.name);
    return {};
}

bool parseServerData(const QByteArray &json, ServerData *out, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (!doc.isObject()) {
        *error = parseError.errorString();
        return false;
    }
    const QJsonObject root = doc.object();
    // The result is built in a local and copied to *out only at the end, so a refused file leaves
    // *out as it was.
    ServerData data;
    for (const QJsonValue &key : root.value(QStringLiteral("keys")).toArray())
        data.keys << key.toString();
    for (const QJsonValue &item : root.value(QStringLiteral("codes")).toArray()) {
        const QJsonObject o = item.toObject();
        const QByteArray code = o.value(QStringLiteral("code")).toString().toLatin1();
        if (code.isEmpty()) {
            *error = QStringLiteral("a code without its \"code\"");
            return false;
        }
        KnownCode known;
        // Statuses go into a set, so duplicates collapse; an absent list leaves the set empty.
        for (const QJsonValue &s : o.value(QStringLiteral("statuses")).toArray())
            known.statuses.insert(s.toInt());
        known.badSignature = o.value(QStringLiteral("signature")).toString() == QLatin1String("bad");
        // Entries are keyed by identity, so of two entries with the same part before the group
        // separator the later one wins.
        data.codes[codeIdentity(code)] = known;
    }
    // A missing fault counts as "none"; the fault string may carry its own reason, as in
    // "answer-error:2".
    const QString fault = root.value(QStringLiteral("fault")).toString(QStringLiteral("none"));
    if (!parseFault(fault, &data.fault, &data.reason)) {
        *error = QStringLiteral("unknown fault \"%1\"").arg(fault);
        return false;
    }
    // A top-level "reason" overrides one given in the fault string and is kept whatever the fault
    // is.
    if (root.contains(QStringLiteral("reason"))) {
        data.reason = root.value(QStringLiteral("reason")).toInt();
        if (!isReason(data.reason)) {
            *error = QStringLiteral("unknown reason %1").arg(data.reason);
            return false;
        }
    }
    *out = data;
    return true;
}

ServerData serverData(Store &store)
{
    registerBuiltInServerFile();
    ServerData data;
    const QString path = store.strValue(kServerFile);
    // A named file that fails falls back to the built-in one; if that fails too, data stays
    // default: no keys, no codes, no fault, reason 2.
    if (path.isEmpty() || !readFile(path, &data))
        readFile(kBuiltInFile, &data);
    const QString fault = store.strValue(kServerFault);
    if (!fault.isEmpty())
        parseFault(fault, &data.fault, &data.reason);
    const int reason = int(store.intValue(kServerReason, 0));
    // An absent key reads as 0, which isReason refuses, so the file's reason is kept; so is any
    // other value outside 1 to 5 and 7.
    if (isReason(reason))
        data.reason = reason;
    return data;
}

QByteArray codeIdentity(const QByteArray &code)
{
    // 0x1D is the group separator: "ABC\x1D93xyz" is known as "ABC", and a code without one is
    // known as a whole.
    const qsizetype separator = code.indexOf(char(0x1D));
    return separator < 0 ? code : code.left(separator);
}

std::optional<KnownCode> findCode(const ServerData &data, const QByteArray &code)
{
    const auto it = data.codes.find(codeIdentity(code));
    if (it == data.codes.end())
        return std::nullopt;
    return it->second;
}

} // namespace emu::marking
