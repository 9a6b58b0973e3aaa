// The child-process helper the tests start programs with: output of any size comes back whole
// while the parent waits, exit codes and failures to start are told apart, and a child that
// does not end is stopped.
#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

namespace {

const QString kShell = QStringLiteral("/bin/sh");

// More than a pipe holds on both channels: a parent that read only after the end would wait
// for ever on a child blocked in write.
TEST(ChildProcess, ReadsLargeOutputOnBothChannelsWhileWaiting)
{
    const ChildProcess::Result r = ChildProcess::run(
        kShell, {QStringLiteral("-c"), QStringLiteral("head -c 300000 /dev/zero; head -c 200000 /dev/zero | tr '\\0' e >&2; exit 3")}, 20000);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.output, QByteArray(300000, '\0'));
    EXPECT_EQ(r.errors, QByteArray(200000, 'e'));
}

TEST(ChildProcess, MergesChannelsAndPassesTheEnvironment)
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("CHILD_WORD"), QStringLiteral("hello"));
    const ChildProcess::Result r = ChildProcess::run(
        kShell, {QStringLiteral("-c"), QStringLiteral("echo \"$CHILD_WORD\"; echo \"${HOME:-none}\" >&2")}, 20000, environment, true);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output, QByteArray("hello\nnone\n"));
    EXPECT_TRUE(r.errors.isEmpty());
}

TEST(ChildProcess, AProgramThatCannotStartIsReported)
{
    const ChildProcess::Result r = ChildProcess::run(QStringLiteral("/nonexistent/program"), {}, 20000);
    EXPECT_FALSE(r.started);
    EXPECT_FALSE(r.finished);
    EXPECT_EQ(r.exitCode, -1);
    EXPECT_TRUE(r.startError.contains(QStringLiteral("/nonexistent/program"))) << r.startError.toStdString();
}

// A child that outlives the time allowed is killed; one ended by a signal has no exit code.
TEST(ChildProcess, AChildThatDoesNotEndIsStopped)
{
    const ChildProcess::Result late = ChildProcess::run(kShell, {QStringLiteral("-c"), QStringLiteral("exec sleep 30")}, 300);
    EXPECT_TRUE(late.started);
    EXPECT_FALSE(late.finished);
    EXPECT_EQ(late.exitCode, -1);

    ChildProcess child;
    ASSERT_TRUE(child.start(kShell, {QStringLiteral("-c"), QStringLiteral("exec sleep 30")}));
    EXPECT_TRUE(child.running());
    EXPECT_GT(child.pid(), 0);
    EXPECT_FALSE(child.waitForFinished(50));
    child.terminate();
    ASSERT_TRUE(child.waitForFinished(20000));
    EXPECT_FALSE(child.running());
    EXPECT_FALSE(child.endedNormally());
    EXPECT_EQ(child.exitCode(), -1);
    EXPECT_EQ(child.pid(), 0);
}

} // namespace
