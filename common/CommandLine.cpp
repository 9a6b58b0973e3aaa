#include "common/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

namespace {

void Configure(QCommandLineParser &parser, const QString &Description)
{
    parser.setApplicationDescription(Description);
    parser.addHelpOption();
    parser.addVersionOption();
}

QString ProgramName(const QStringList &Arguments)
{
    return Arguments.isEmpty() ? QCoreApplication::applicationName() : QFileInfo(Arguments.first()).fileName();
}

} // namespace

std::optional<int> AnswerHelpAndVersion(const QStringList &Arguments, const QString &Description)
{
    QCommandLineParser parser;
    Configure(parser, Description);
    parser.parse(Arguments); // unknown options are judged once QApplication has taken its own
    if (parser.isSet(QStringLiteral("help"))) {
        // The help text names the program by the first argument, as the user called it.
        QString text = parser.helpText();
        std::fputs(qPrintable(text), stdout);
        return 0;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        std::printf("%s %s\n", qPrintable(QCoreApplication::applicationName()), qPrintable(QCoreApplication::applicationVersion()));
        return 0;
    }
    return std::nullopt;
}

std::optional<int> RejectUnknownArguments(const QStringList &Arguments, const QString &Description)
{
    QCommandLineParser parser;
    Configure(parser, Description);
    QString error;
    if (!parser.parse(Arguments))
        error = parser.errorText();
    else if (!parser.positionalArguments().isEmpty())
        error = QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().first());
    if (error.isEmpty())
        return std::nullopt;
    const QString name = ProgramName(Arguments);
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for the options.\n", qPrintable(name), qPrintable(error), qPrintable(name));
    return 2;
}
