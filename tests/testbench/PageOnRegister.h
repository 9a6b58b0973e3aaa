#pragma once
// A bench page on a fresh virtual register of its own: the shared driver object reaches the
// register's file, message boxes and file questions are recorded, and the page's report can be
// read line by line.

#include "common/LangUtils.h"
#include "driver/wrapper/untDriver.h"
#include "emulator/engine/FiscalStorage.h"
#include "emulator/store/Store.h"
#include "testbench/pages/status/untPageDialogs.h"
#include "tests/support/VirtualRegister.h"
#include "tests/testbench/ShellTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <stdexcept>
#include <string>

class PageOnRegister : public VirtualRegisterTest {
protected:
    void SetUp() override
    {
        VirtualRegisterTest::SetUp();
        const QString file = stateFile;
        SetDriverFactory([file] {
            auto d = std::make_shared<TDriver>();
            d->SetConnectionType(zelmar::kConnectionBuiltIn);
            d->SetEmulatorStateFile(file);
            d->SetPassword(30);
            return d;
        });
        FreeDriver();
        FPreviousSave = SetSaveFileQuestion([this](QWidget *, const QString &filter, const QString &suffix, const QString &proposed) {
            SaveFilters << filter + QStringLiteral(" | ") + suffix;
            ProposedNames << proposed;
            return SaveFileName;
        });
        FPreviousAsk = SetOkCancelQuestion([this](QWidget *, const QString &title, const QString &text) {
            Questions << title + QStringLiteral(" | ") + text;
            return Answer;
        });
    }

    void TearDown() override
    {
        SetSaveFileQuestion(FPreviousSave);
        SetOkCancelQuestion(FPreviousAsk);
        FreeDriver();
        SetDriverFactory(nullptr);
        VirtualRegisterTest::TearDown();
    }

    void SetState(const QString &key, const QVariant &value)
    {
        ASSERT_TRUE(engine->transact([&](emu::Store &s) { s.setValue(key, value); }));
    }

    void Register()
    {
        int rc = -1;
        ASSERT_TRUE(engine->transact([&](emu::Store &s) { rc = emu::fn::makeRegistered(s, engine->profile()); }));
        ASSERT_EQ(rc, 0);
    }

    int CallCount(const QString &method) const
    {
        int n = 0;
        for (const emu::CallRecord &r : engine->callLog())
            n += r.method == method ? 1 : 0;
        return n;
    }

    static QStringList Lines(const QPlainTextEdit *memo)
    {
        const QString text = memo->toPlainText();
        return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    }

    // Line by line, so that a difference names its line.
    static void ExpectLines(const QStringList &actual, const QStringList &expected)
    {
        for (qsizetype i = 0; i < std::min(actual.size(), expected.size()); ++i)
            EXPECT_EQ(actual[i].toStdString(), expected[i].toStdString()) << "line " << i;
        EXPECT_EQ(actual.size(), expected.size());
    }

    // The page as an image, when TARVEL_PAGE_SNAPSHOTS names a folder (for a person to look at).
    static void Snapshot(QWidget *page, const QString &name)
    {
        const QString dir = qEnvironmentVariable("TARVEL_PAGE_SNAPSHOTS");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        page->resize(1100, 700);
        page->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    TMessageRecorder boxes;
    QStringList SaveFilters;
    QStringList ProposedNames; // the name each save dialog proposed, beside SaveFilters
    QString SaveFileName;
    QStringList Questions;
    bool Answer = true;

private:
    TSaveFileQuestion FPreviousSave;
    TOkCancelQuestion FPreviousAsk;
};

// Report lines as the pages write them, for building expected reports.
// The page's button of that object name; a page without it ends the test.
inline QPushButton *ButtonOf(QWidget *page, const char *name)
{
    auto *b = page->findChild<QPushButton *>(QString::fromLatin1(name));
    if (!b)
        throw std::runtime_error(std::string("no button ") + name);
    return b;
}

inline QString Field(const QString &label, const QString &value, int width)
{
    return QLatin1Char(' ') + label.leftJustified(width, QLatin1Char(' ')) + QStringLiteral(": ") + value;
}
inline QString Separator(int width) { return QLatin1Char(' ') + QString(width, QLatin1Char('-')); }
