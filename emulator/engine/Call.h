#pragma once
// One command as a handler sees it: its inputs, the outputs it sets, the register's state.

#include "driver/catalogue/Catalogue.h"

#include <QVariant>
#include <vector>

namespace emu {

class Engine;
class Store;
struct Profile;

class Call {
public:
    Call(Engine &engine, Store &store, zelmar::MethodId method, const std::vector<QVariant> &inputs);

    zelmar::MethodId method() const { return m_method; }
    const zelmar::MethodInfo &info() const { return m_info; }

    // Inputs by property; a property that is not an input of the method reads as invalid.
    QVariant in(zelmar::PropId id) const;
    int inInt(zelmar::PropId id) const { return in(id).toInt(); }
    QString inStr(zelmar::PropId id) const { return in(id).toString(); }
    bool inBool(zelmar::PropId id) const { return in(id).toBool(); }
    double inDouble(zelmar::PropId id) const { return in(id).toDouble(); }
    qint64 inCurrency(zelmar::PropId id) const { return in(id).toLongLong(); }

    // Sets an output; outputs not set go back as their type's zero value.
    void out(zelmar::PropId id, const QVariant &value);
    // The outputs, handed over once the handler is done.
    std::vector<QVariant> takeOutputs() { return std::move(m_outputs); }

    // The command's state changes stand even when it answers an error (a refusal that the
    // register remembers, such as the lock after a wrong password).
    void keepOnFailure() { m_keepOnFailure = true; }
    bool keepsOnFailure() const { return m_keepOnFailure; }

    Engine &engine;
    Store &store;
    const Profile &profile;

private:
    zelmar::MethodId m_method;
    const zelmar::MethodInfo &m_info;
    const std::vector<QVariant> &m_inputs;
    std::vector<QVariant> m_outputs;
    bool m_keepOnFailure = false;
};

// A command handler: reads the call's inputs and the state, sets outputs, returns the result
// code (0 success). A non-zero result rolls the command's state changes back, unless the
// handler asked to keep them (Call::keepOnFailure).
using Handler = int (*)(Call &);

struct HandlerEntry {
    zelmar::MethodId id;
    Handler handler;
    // A query: it reads the state and, as a rule, changes nothing, so it runs in a read
    // transaction and leaves the file to other processes' commands meanwhile.
    bool query = false;
};

struct HandlerTable {
    const HandlerEntry *entries;
    int count;
};

template <size_t N> HandlerTable makeHandlerTable(const HandlerEntry (&entries)[N]) { return {entries, int(N)}; }

// The handler of a command, or null when the register does not implement it.
Handler handlerFor(zelmar::MethodId id);
// True when the command's handler is marked as a query.
bool isQuery(zelmar::MethodId id);

} // namespace emu
