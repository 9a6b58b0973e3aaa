#pragma once
// A driver object on a fresh built-in virtual register of its own, for tests.

#include "driver/core/TZelmar.h"
#include "emulator/engine/Engine.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class VirtualRegisterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        stateFile = m_dir.path() + QStringLiteral("/register.sqlite");
        driver = makeDriver();
        engine = emu::Engine::shared(stateFile);
        ASSERT_TRUE(engine->isOpen()) << engine->error().toStdString();
    }

    // Another driver object on the same register.
    std::unique_ptr<TZelmar> makeDriver() const
    {
        auto d = std::make_unique<TZelmar>();
        d->SetConnectionType(zelmar::kConnectionBuiltIn);
        d->SetEmulatorStateFile(stateFile);
        return d;
    }

    // The last command the register handled.
    emu::CallRecord lastCall() const
    {
        const auto log = engine->callLog();
        return log.isEmpty() ? emu::CallRecord{} : log.last();
    }

    QTemporaryDir m_dir;
    QString stateFile;
    std::unique_ptr<TZelmar> driver;
    std::shared_ptr<emu::Engine> engine;
};
