// The programs as a user meets them: from a terminal without a display, and installed with
// `cmake --install` in the places a Linux desktop looks for them.
#include "common/LangUtils.h"
#include "common/VersionInfo.h"
#include "tests/support/ChildProcess.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Both paths are compile-time definitions from the build: cmake --install runs against kBuildDir,
// and the built programs are taken from kProgramDir.
const QString kBuildDir = QStringLiteral(TARVEL_BUILD_DIR);
const QString kProgramDir = QStringLiteral(TARVEL_OUTPUT_DIR);

// exitCode stays -1 unless the program ended normally; output and error are decoded from the local
// 8-bit encoding.
struct ProgramRun {
    bool finished = false;
    int exitCode = -1;
    QString output;
    QString error;
};

// Runs a program with no display at all: a program that tried to open a window would fail.
ProgramRun RunWithoutDisplay(const QString &program, const QStringList &arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes too, so an offscreen platform set outside cannot hide an attempt to
    // open a window.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    // A 20-second limit with separate channels, so error holds only standard error.
    const ChildProcess::Result run = ChildProcess::run(program, arguments, 20000, env);
    ProgramRun r;
    r.finished = run.finished;
    r.exitCode = run.exitCode;
    r.output = QString::fromLocal8Bit(run.output);
    r.error = QString::fromLocal8Bit(run.errors);
    return r;
}

TEST(Programs, EachAnswersHelpAndVersionWithoutOpeningAWindow)
{
    for (const char *name : {"Tarvelbench", "tarvgate", "register-emulator"}) {
        // Labels every failure below with the program it came from.
        SCOPED_TRACE(name);
        const QString program = kProgramDir + QLatin1Char('/') + QString::fromLatin1(name);
        const ProgramRun version = RunWithoutDisplay(program, {QStringLiteral("--version")});
        ASSERT_TRUE(version.finished);
        EXPECT_EQ(version.exitCode, 0) << version.error.toStdString();
        // Must print exactly the name, a space, the version of the build the test itself was
        // compiled from, and a newline.
        EXPECT_EQ(version.output.toStdString(), std::string(name) + " " + GetFileVersionInfoStr().toStdString() + "\n");

        const ProgramRun help = RunWithoutDisplay(program, {QStringLiteral("--help")});
        ASSERT_TRUE(help.finished);
        EXPECT_EQ(help.exitCode, 0) << help.error.toStdString();
        // Only the first line of the help is checked.
        const QString usage = help.output.section(QLatin1Char('\n'), 0, 0);
        EXPECT_TRUE(usage.startsWith(QStringLiteral("Usage: ")) && usage.endsWith(QLatin1String(name) + QStringLiteral(" [options]")))
            << help.output.toStdString();

        const ProgramRun wrong = RunWithoutDisplay(program, {QStringLiteral("--frobnicate")});
        ASSERT_TRUE(wrong.finished);
        // An unknown option must end with code 2 and say something on standard error.
        EXPECT_EQ(wrong.exitCode, 2);
        EXPECT_FALSE(wrong.error.isEmpty());
    }
}

// `cmake --install` into a fresh prefix: the programs, their catalogues where an installed
// program finds them, the desktop entries with their icons, and the model profiles.
TEST(Programs, InstallPutsEverythingInItsPlace)
{
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    // Merged channels give the whole install log when it fails; the limit is 120 seconds.
    const ChildProcess::Result install = ChildProcess::run(
        QStringLiteral("cmake"), {QStringLiteral("--install"), kBuildDir, QStringLiteral("--prefix"), prefix.path()}, 120000,
        std::nullopt, true);
    ASSERT_TRUE(install.finished) << install.startError.toStdString();
    ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();

    const QString root = prefix.path();
    const char *const expected[] = {
        "bin/Tarvelbench",
        "bin/tarvgate",
        "bin/register-emulator",
        "share/locale/en/LC_MESSAGES/Tarvelbench.mo",
        "share/locale/en/LC_MESSAGES/Zelmar.mo",
        "share/applications/tarvelbench.desktop",
        "share/applications/tarvgate.desktop",
        "share/icons/hicolor/scalable/apps/tarvelbench.svg",
        "share/icons/hicolor/scalable/apps/tarvgate.svg",
        "share/tarvel/models/tarvel-f.json",
    };
    for (const char *file : expected)
        EXPECT_TRUE(QFileInfo::exists(root + QLatin1Char('/') + QString::fromLatin1(file))) << file;
    for (const char *program : {"bin/Tarvelbench", "bin/tarvgate", "bin/register-emulator"})
        EXPECT_TRUE(QFileInfo(root + QLatin1Char('/') + QString::fromLatin1(program)).isExecutable()) << program;

    // An installed program finds the catalogues beside it in share/locale.
    EXPECT_EQ(FindCatalogueDir(root + QStringLiteral("/bin"), kDriverDomain).toStdString(), (root + QStringLiteral("/share/locale")).toStdString());
    // The same holds for the second catalogue domain.
    EXPECT_EQ(FindCatalogueDir(root + QStringLiteral("/bin"), kBenchDomain).toStdString(), (root + QStringLiteral("/share/locale")).toStdString());

    // The installed copy must run headless too, not only the one in the build tree.
    const ProgramRun version = RunWithoutDisplay(root + QStringLiteral("/bin/Tarvelbench"), {QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0) << version.error.toStdString();

    // The desktop entries start the installed programs and name icons that are installed.
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    for (const char *entry : {"tarvelbench", "tarvgate"}) {
        const QString path = root + QStringLiteral("/share/applications/%1.desktop").arg(QString::fromLatin1(entry));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << entry;
        const QString text = QString::fromUtf8(f.readAll());
        // Newlines on both sides make this match a whole Icon line naming the entry's own icon.
        EXPECT_TRUE(text.contains(QStringLiteral("\nIcon=%1\n").arg(QString::fromLatin1(entry)))) << entry;
        // The Exec value is resolved under bin, so it must be a bare program name: "tarvgate %U"
        // would fail the check.
        const QString exec = text.section(QStringLiteral("\nExec="), 1).section(QLatin1Char('\n'), 0, 0);
        EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/bin/") + exec)) << entry << " starts " << exec.toStdString();
        // Validation runs only when desktop-file-validate is on PATH; otherwise it is silently
        // skipped.
        if (!validator.isEmpty()) {
            const ChildProcess::Result validation = ChildProcess::run(validator, {path}, 20000, std::nullopt, true);
            EXPECT_EQ(validation.exitCode, 0) << entry << "\n" << validation.output.toStdString();
        }
    }
}

} // namespace
