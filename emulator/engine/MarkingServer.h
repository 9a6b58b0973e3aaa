#pragma once
// The stand-in for the marking system's server that the register asks about a code, and the
// verification keys of the fiscal storage. Its answers are data: a JSON file
//
//   {
//     "keys": ["EE10"],                      verification keys the storage holds (AI 91 values)
//     "codes": [                             codes the server knows, by the code up to its
//       {"code": "0104600000000001215abcde", first group separator (or whole)
//        "statuses": [1, 5],                 planned statuses it accepts (all when absent)
//        "signature": "bad"}                 the check code does not verify (the storage says so)
//     ],
//     "fault": "timeout" | "answer-error",   no answer (255), or an answer it cannot read (32)
//     "reason": 2                            the reason of an answer error (1..5, 7)
//   }
//
// The built-in file (":/marking/known-codes.json") knows the bench's sample code; the state key
// kServerFile names another one, and the keys kServerFault and kServerReason override the
// file's fault (register-emulator --marking-codes, --marking-fault).

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>

namespace emu {
class Store;

namespace marking {

extern const QString kServerFile;   // state key: path of the server's file
extern const QString kServerFault;  // state key: "", "none", "timeout" or "answer-error"
extern const QString kServerReason; // state key: reason of an answer error

enum class ServerFault { None, Timeout, AnswerError };

struct KnownCode {
    QSet<int> statuses; // empty: every planned status is accepted
    bool badSignature = false;
};

struct ServerData {
    QStringList keys;
    std::map<QByteArray, KnownCode> codes;
    ServerFault fault = ServerFault::None;
    int reason = 2;
};

// Reads a server file; false with *error when it cannot be read or is not such a file.
bool parseServerData(const QByteArray &json, ServerData *out, QString *error);
// The server as the state configures it (the built-in file when the named one cannot be read).
ServerData serverData(Store &store);
// Parses a fault option ("timeout", "answer-error", "answer-error:REASON", "none").
bool parseFault(const QString &text, ServerFault *fault, int *reason);
QString faultName(ServerFault fault);

// The part of a code the server knows it by: up to the first group separator.
QByteArray codeIdentity(const QByteArray &code);
std::optional<KnownCode> findCode(const ServerData &data, const QByteArray &code);

} // namespace marking
} // namespace emu
