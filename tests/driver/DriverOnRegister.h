#pragma once
// TDriver on a fresh virtual register of its own, with helpers to set the register's state and
// read what it was sent.

#include "driver/wrapper/untDriver.h"
#include "emulator/store/Store.h"
#include "tests/support/VirtualRegister.h"

#include <QStringList>
#include <memory>

class DriverOnRegister : public VirtualRegisterTest {
protected:
    void SetUp() override
    {
        VirtualRegisterTest::SetUp();
        drv = std::make_unique<TDriver>();
        drv->SetConnectionType(zelmar::kConnectionBuiltIn);
        drv->SetEmulatorStateFile(stateFile);
    }

    // A value in the register's state (model parameter overrides "param.<n>", font overrides
    // "font.<n>.charWidth" ...).
    void setState(const QString &key, const QVariant &value)
    {
        ASSERT_TRUE(engine->transact([&](emu::Store &s) { s.setValue(key, value); }));
    }

    // The calls of one method the register handled, oldest first.
    QList<emu::CallRecord> callsOf(const QString &method) const
    {
        QList<emu::CallRecord> calls;
        for (const emu::CallRecord &r : engine->callLog())
            if (r.method == method)
                calls << r;
        return calls;
    }

    // One input of every call of a method, as text.
    QStringList inputsOf(const QString &method, const QString &input) const
    {
        QStringList values;
        for (const emu::CallRecord &r : callsOf(method))
            values << r.inputs.value(input).toString();
        return values;
    }

    std::unique_ptr<TDriver> drv;
};
