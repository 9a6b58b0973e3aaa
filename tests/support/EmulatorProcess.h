#pragma once
// register-emulator as a child process, for tests and benchmarks: started with the links and
// faults asked for, awaited until it reports "ready", stopped (SIGTERM, then kill) when the
// object goes. Its state file and serial link live in a temporary folder of its own unless
// given. Header-only, so benchmarks can use it too.
//
// The program is found through the environment variable TARVEL_REGISTER_EMULATOR (set by
// CTest), else next to the running program.

#include "ChildProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class EmulatorProcess {
public:
    struct Options {
        bool tcp = false;
        int tcpPort = 0;     // 0: a free port, chosen by the emulator and read back
        QString bind;        // empty: loopback
        bool serial = false;
        QString serialPath;  // empty: a link in the helper's own folder
        int baud = 115200;
        bool announce = false;
        QString announceTo;  // empty: loopback
        int announcePort = 0; // 0: the emulator's default
        QString stateFile;   // empty: a new file in the helper's own folder
        QString model;
        int delayMs = 0;
        int dropAfter = 0;
        int corruptEvery = 0;
        QStringList extraArguments;
    };

    explicit EmulatorProcess(Options options) : m_options(std::move(options))
    {
        if (m_options.stateFile.isEmpty())
            m_options.stateFile = m_dir.path() + QStringLiteral("/register.sqlite");
        if (m_options.serial && m_options.serialPath.isEmpty())
            m_options.serialPath = m_dir.path() + QStringLiteral("/ttyRegister");
    }
    ~EmulatorProcess() { stop(); }
    EmulatorProcess(const EmulatorProcess &) = delete;
    EmulatorProcess &operator=(const EmulatorProcess &) = delete;

    static QString programPath()
    {
        const QString fromEnv = qEnvironmentVariable("TARVEL_REGISTER_EMULATOR");
        if (!fromEnv.isEmpty())
            return fromEnv;
        return QCoreApplication::applicationDirPath() + QStringLiteral("/register-emulator");
    }

    QStringList arguments() const
    {
        QStringList a;
        a << QStringLiteral("--state") << m_options.stateFile;
        if (m_options.tcp)
            a << QStringLiteral("--tcp") << QString::number(m_options.tcpPort);
        if (!m_options.bind.isEmpty())
            a << QStringLiteral("--bind") << m_options.bind;
        if (m_options.serial)
            a << QStringLiteral("--serial") << m_options.serialPath << QStringLiteral("--baud")
              << QString::number(m_options.baud);
        if (m_options.announce)
            a << QStringLiteral("--announce");
        if (!m_options.announceTo.isEmpty())
            a << QStringLiteral("--announce-to") << m_options.announceTo;
        if (m_options.announcePort > 0)
            a << QStringLiteral("--announce-port") << QString::number(m_options.announcePort);
        if (!m_options.model.isEmpty())
            a << QStringLiteral("--model") << m_options.model;
        if (m_options.delayMs > 0)
            a << QStringLiteral("--delay") << QString::number(m_options.delayMs);
        if (m_options.dropAfter > 0)
            a << QStringLiteral("--drop-after") << QString::number(m_options.dropAfter);
        if (m_options.corruptEvery > 0)
            a << QStringLiteral("--corrupt-every") << QString::number(m_options.corruptEvery);
        return a + m_options.extraArguments;
    }

    // Starts the program and polls its output until it reports "ready", or it ends, or LimitMs
    // pass (a generous watchdog, not a timing condition). False with *error on failure.
    bool start(QString *error = nullptr, int limitMs = 30000)
    {
        m_process = std::make_unique<ChildProcess>();
        QString why;
        if (m_process->start(programPath(), arguments(), &why)) {
            QElapsedTimer timer;
            timer.start();
            while (!m_ready && timer.elapsed() < limitMs) {
                m_process->waitForOutput(50);
                readOutput();
                if (!m_process->running() && !m_ready) {
                    readOutput();
                    why = QStringLiteral("register-emulator ended: %1").arg(QString::fromLocal8Bit(m_process->takeErrors()));
                    break;
                }
            }
            if (!m_ready && why.isEmpty())
                why = QStringLiteral("register-emulator did not become ready");
        }
        if (!m_ready) {
            if (error)
                *error = why + QStringLiteral("\n") + m_output;
            stop();
            return false;
        }
        return true;
    }

    // SIGTERM, and a kill when it does not end in time. Returns the exit code (-1 when killed
    // or not running).
    int stop(int limitMs = 10000)
    {
        if (!m_process)
            return -1;
        if (m_process->running()) {
            m_process->terminate();
            if (!m_process->waitForFinished(limitMs)) {
                m_process->kill();
                m_process->waitForFinished(limitMs);
            }
        }
        readOutput();
        const int code = m_process->exitCode();
        m_stderr += QString::fromLocal8Bit(m_process->takeErrors());
        m_process.reset();
        return code;
    }

    // Waits (up to LimitMs) for the program to end by itself, e.g. after a signal; its exit
    // code, or -1 when it did not end normally in time.
    int waitForExit(int limitMs = 30000)
    {
        if (!m_process)
            return -1;
        if (!m_process->waitForFinished(limitMs))
            return -1;
        readOutput();
        return m_process->exitCode();
    }

    bool running() const { return m_process && m_process->running(); }
    qint64 pid() const { return m_process ? m_process->pid() : 0; }
    quint16 tcpPort() const { return m_tcpPort; }
    // The port of a service the program reported at start ("payments 127.0.0.1:PORT"); 0 when none.
    quint16 reportedPort(const QString &service) const
    {
        for (const QString &line : m_output.split(u'\n'))
            if (line.startsWith(service + u' '))
                return quint16(line.section(u' ', 1, 1).section(u':', -1).toUInt());
        return 0;
    }
    int comNumber() const { return m_comNumber; }
    QString serialPath() const { return m_options.serialPath; }
    QString stateFile() const { return m_options.stateFile; }
    // What the program printed so far.
    QString output() const { return m_output; }
    QString errors() const { return m_stderr; }
    QString folder() const { return m_dir.path(); }

private:
    void readOutput()
    {
        if (!m_process)
            return;
        m_pending += m_process->takeOutput();
        qsizetype end;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromLocal8Bit(m_pending.left(end)).trimmed();
            m_pending.remove(0, end + 1);
            m_output += line + u'\n';
            const QStringList parts = line.split(u' ');
            if (line == QLatin1String("ready"))
                m_ready = true;
            else if (parts.size() >= 2 && parts[0] == QLatin1String("tcp"))
                m_tcpPort = quint16(parts[1].section(u':', -1).toUInt());
            else if (parts.size() >= 3 && parts[0] == QLatin1String("serial"))
                m_comNumber = parts[2].mid(3).toInt();
        }
    }

    QTemporaryDir m_dir;
    Options m_options;
    std::unique_ptr<ChildProcess> m_process;
    QByteArray m_pending; // output short of a whole line
    QString m_output;
    QString m_stderr;
    bool m_ready = false;
    quint16 m_tcpPort = 0;
    int m_comNumber = 0;
};
