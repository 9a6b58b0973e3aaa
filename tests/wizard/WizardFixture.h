#pragma once
// Shared set-up of the wizard tests: a virtual register of the test's own, the wizard's driver
// object made on it, message boxes recorded instead of shown, and a watchdog for code that
// could hang.

#include "common/ui/MessageBoxes.h"
#include "driver/core/TZelmar.h"
#include "emulator/engine/Engine.h"
#include "emulator/store/Store.h"
#include "tests/support/WaitUntil.h"
#include "wizard/frame/untController.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <string>

// Aborts the process when the guarded scope outlives its limit, so a deadlock fails the test
// run instead of hanging it. The limit is generous; timing never decides a passing test.
class TWatchdog {
public:
    explicit TWatchdog(std::string What, std::chrono::seconds Limit = std::chrono::seconds(60))
    {
        auto done = FDone.get_future();
        FGuard = std::async(std::launch::async, [what = std::move(What), Limit, done = std::move(done)]() mutable {
            if (done.wait_for(Limit) == std::future_status::timeout) {
                std::fprintf(stderr, "WATCHDOG: '%s' did not finish within %lld s\n", what.c_str(),
                             static_cast<long long>(Limit.count()));
                std::fflush(stderr);
                std::abort();
            }
        });
    }
    ~TWatchdog()
    {
        FDone.set_value();
        FGuard.wait();
    }

private:
    std::promise<void> FDone;
    std::future<void> FGuard;
};

struct TShownMessage {
    TMessageKind Kind;
    QString Title;
    QString Text;
};

class WizardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        StateFile = FDir.path() + QStringLiteral("/register.sqlite");
        Engine = emu::Engine::shared(StateFile);
        ASSERT_TRUE(Engine->isOpen()) << Engine->error().toStdString();
        FOldHook = SetMessageBoxHook([this](TMessageKind Kind, const QString &Title, const QString &Text) {
            Messages.push_back({Kind, Title, Text});
        });
        wizard::Controller().Reset();
        wizard::Controller().SetDriverFactory(DriverFactory());
    }

    void TearDown() override
    {
        wizard::Controller().Reset();
        SetMessageBoxHook(FOldHook);
    }

    // Driver objects on this test's register; Adjust runs on each new object.
    wizard::TDriverFactory DriverFactory(std::function<void(TZelmar &)> Adjust = {}) const
    {
        const QString file = StateFile;
        return [file, Adjust] {
            auto d = std::make_unique<TZelmar>();
            d->SetConnectionType(zelmar::kConnectionBuiltIn);
            d->SetEmulatorStateFile(file);
            if (Adjust)
                Adjust(*d);
            return d;
        };
    }

    // The wizard's driver object, made now if need be.
    TZelmar &Driver()
    {
        EXPECT_TRUE(wizard::Controller().CreateDriver());
        return wizard::Controller().Driver();
    }

    // Overrides a model parameter of the register.
    void SetModelParam(int Number, qint64 Value)
    {
        ASSERT_TRUE(Engine->transact([&](emu::Store &s) { s.setValue(QStringLiteral("param.%1").arg(Number), Value); }));
    }

    // The names of the commands the register handled, oldest first.
    QStringList CalledMethods() const
    {
        QStringList names;
        for (const emu::CallRecord &r : Engine->callLog())
            names << r.method;
        return names;
    }

    QString LastMessageText() const { return Messages.empty() ? QString() : Messages.back().Text; }

    QTemporaryDir FDir;
    QString StateFile;
    std::shared_ptr<emu::Engine> Engine;
    std::vector<TShownMessage> Messages;

private:
    TMessageBoxHook FOldHook;
};
