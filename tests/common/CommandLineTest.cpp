// The window programs' command line: --help and --version answered without starting, the
// toolkit's own options let through, anything else refused with a hint.
#include "common/CommandLine.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// The application name and version are set because the version and usage texts are built from
// them. They are restored at the end because they are process-wide and other tests share them.
TEST(CommandLine, AnswersHelpAndVersionAndLetsTheToolkitOptionsThrough)
{
    const QString savedName = QCoreApplication::applicationName();
    const QString savedVersion = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationName(QStringLiteral("Prog"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2.3.4"));
    // One row holds the arguments, whether the program should start, the exit code and a fragment
    // of the text it should print.
    struct Case {
        QStringList arguments;
        bool start;
        int exitCode;
        const char *outputHas; // a part of stdout, or of stderr when the code is not 0
    };
    // -platform and -style take a value and -reverse takes none. --help wins even after toolkit
    // options. The usage line uses the base name of the first argument, so /opt/x/prog shows as
    // prog. An unknown option, a stray argument or a missing value gives exit code 2.
    const Case cases[] = {
        {{"/usr/bin/prog"}, true, 0, ""},
        {{"prog", "-platform", "offscreen"}, true, 0, ""},
        {{"prog", "--platform", "offscreen", "-style", "fusion", "-reverse"}, true, 0, ""},
        {{"prog", "--version"}, false, 0, "Prog 1.2.3.4\n"},
        {{"prog", "-v"}, false, 0, "Prog 1.2.3.4\n"},
        {{"/opt/x/prog", "--help"}, false, 0, "Usage: prog [options]\nWhat it does."},
        {{"prog", "-h"}, false, 0, "-h, --help, -?"},
        {{"prog", "-?"}, false, 0, "--version"},
        {{"prog", "-platform", "offscreen", "--help"}, false, 0, "Usage: prog"},
        {{"prog", "--bogus"}, false, 2, "prog: Unknown option 'bogus'.\nTry 'prog --help' for the options."},
        {{"prog", "file.txt"}, false, 2, "Unexpected argument 'file.txt'"},
        {{"prog", "-platform"}, false, 2, "Missing value after '-platform'"},
        {{"prog", "--help-all"}, false, 2, "Unknown option 'help-all'"},
    };
    for (const Case &c : cases) {
        const TCommandLine line = ParseCommandLine(c.arguments, QStringLiteral("What it does."));
        const std::string context = c.arguments.join(' ').toStdString();
        EXPECT_EQ(line.Start, c.start) << context;
        EXPECT_EQ(line.ExitCode, c.exitCode) << context;
        // A fragment is looked for in Output when the code is 0 and in Error otherwise.
        const QString shown = c.exitCode == 0 ? line.Output : line.Error;
        EXPECT_TRUE(shown.contains(QString::fromUtf8(c.outputHas))) << context << "\n" << shown.toStdString();
        // A program that starts must have printed nothing on either channel.
        if (c.start) {
            EXPECT_TRUE(line.Output.isEmpty() && line.Error.isEmpty()) << context;
        }
    }
    // With an empty description, the help text must still leave out the toolkit's -platform
    // option.
    EXPECT_FALSE(ParseCommandLine({"prog", "--help"}, QString()).Output.contains(QStringLiteral("platform")))
        << "the toolkit's options are not ours to explain";
    QCoreApplication::setApplicationName(savedName);
    QCoreApplication::setApplicationVersion(savedVersion);
}

} // namespace
