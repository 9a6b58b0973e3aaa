/*
 * Parses the command line into a TCommandLine that tells the caller whether to start and what to
 * print, without needing an application object. The toolkit's own options are registered hidden so
 * they are accepted and left for the toolkit, while help, version and errors clear Start.
 * CommandLineArguments turns argv into the list ParseCommandLine takes, and FinishCommandLine
 * prints the collected text and yields the exit code.
 */
#include "common/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

namespace {

// QGuiApplication's own options: they pass through to it.
const char *const kToolkitValueOptions[] = {"platform", "platformpluginpath", "platformtheme", "plugin",
                                            "qwindowgeometry", "qwindowicon", "qwindowtitle", "session",
                                            "style", "stylesheet", "display", "geometry", "title", "name",
                                            "visual", "ncols", "fontengine"};
const char *const kToolkitFlagOptions[] = {"reverse", "widgetcount", "cmap", "nograb", "dograb", "sync"};

// The file name of the first argument, so "/usr/bin/tool" gives "tool"; an empty list falls back
// to the application name.
QString ProgramName(const QStringList &Arguments)
{
    return Arguments.isEmpty() ? QCoreApplication::applicationName() : QFileInfo(Arguments.first()).fileName();
}

} // namespace

TCommandLine ParseCommandLine(const QStringList &Arguments, const QString &Description)
{
    QCommandLineParser parser;
    // "-platform offscreen" is one option, as the toolkit reads it.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(Description);
    // Not addHelpOption(): its --help-all needs an application object for the toolkit's options.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?")},
                                  QStringLiteral("Displays this help."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    // Giving these a value name makes the parser take the following word as their value, so
    // "-platform offscreen" leaves no positional argument to be rejected below.
    for (const char *name : kToolkitValueOptions) {
        QCommandLineOption o(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        o.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(o);
    }
    for (const char *name : kToolkitFlagOptions) {
        QCommandLineOption o(QString::fromLatin1(name));
        o.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(o);
    }

    TCommandLine line;
    const QString program = ProgramName(Arguments);
    QString error;
    // A parse failure or any positional argument is a usage error with exit code 2; only the first
    // stray argument is named.
    if (!parser.parse(Arguments))
        error = parser.errorText();
    else if (!parser.positionalArguments().isEmpty())
        error = QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().first());
    if (!error.isEmpty()) {
        line.Start = false;
        line.ExitCode = 2;
        line.Error = QStringLiteral("%1: %2\nTry '%1 --help' for the options.\n").arg(program, error);
    } else if (parser.isSet(help)) {
        line.Start = false;
        // The usage line names the program as the user called it (without an application
        // object the parser has no name for it).
        QString text = parser.helpText();
        const QString usage = QStringLiteral("Usage: ");
        if (text.startsWith(usage)) {
            // Replaces the word after "Usage: " up to the next blank with the called program's
            // name, so "Usage: name [options]" shows the name the user typed.
            const qsizetype end = text.indexOf(QLatin1Char(' '), usage.size());
            text.replace(usage.size(), end - usage.size(), program);
        }
        line.Output = text;
    } else if (parser.isSet(version)) {
        line.Start = false;
        line.Output = QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion());
    }
    return line;
}

QStringList CommandLineArguments(int argc, char **argv)
{
    QStringList list;
    for (int i = 0; i < argc; ++i)
        list << QString::fromLocal8Bit(argv[i]);
    return list;
}

int FinishCommandLine(const TCommandLine &Line)
{
    // Output goes to standard output and Error to standard error; an empty one writes nothing.
    std::fputs(Line.Output.toLocal8Bit().constData(), stdout);
    std::fputs(Line.Error.toLocal8Bit().constData(), stderr);
    return Line.ExitCode;
}
