#pragma once
// A child program for tests and benchmarks, started with posix_spawn; its standard output and
// error come back through pipes that are read whenever the parent waits, so a talkative child
// never blocks on a full pipe. Standard input is /dev/null. Header-only, so benchmarks can use
// it too.
//
// Tests start children this way rather than through QProcess: QProcess starts them with a raw
// clone() that runs the child in the parent's memory until exec, unseen by the thread
// sanitizer, whose bookkeeping the child then disturbs for every test that follows.
// posix_spawn is seen by the sanitizers.

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char **environ;

class ChildProcess {
public:
    // What a program run to its end left behind.
    struct Result {
        bool started = false;
        bool finished = false; // it ended by itself within the time allowed
        int exitCode = -1;     // -1 unless it ended normally
        QByteArray output;
        QByteArray errors;     // empty with merged channels
        QString startError;
    };

    ChildProcess() = default;
    ~ChildProcess()
    {
        if (m_pid > 0 && !m_ended) {
            ::kill(m_pid, SIGKILL);
            int status = 0;
            while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
        closeFd(m_outFd);
        closeFd(m_errFd);
    }
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    // The child's whole environment; without it the child inherits the parent's.
    void setEnvironment(const QProcessEnvironment &environment) { m_environment = environment; }
    // Standard error goes where standard output goes.
    void setMergedChannels(bool merged) { m_merged = merged; }

    // Starts Program (looked up in PATH when it has no slash) with Arguments. False with
    // *error when it cannot be started.
    bool start(const QString &program, const QStringList &arguments, QString *error = nullptr)
    {
        int outPipe[2] = {-1, -1};
        int errPipe[2] = {-1, -1};
        if (::pipe2(outPipe, O_CLOEXEC) != 0 || (!m_merged && ::pipe2(errPipe, O_CLOEXEC) != 0)) {
            const int code = errno;
            for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]})
                closeFd(fd);
            return fail(error, program, code);
        }

        std::vector<QByteArray> argumentBytes{QFile::encodeName(program)};
        for (const QString &argument : arguments)
            argumentBytes.push_back(argument.toLocal8Bit());
        std::vector<char *> argv;
        for (QByteArray &a : argumentBytes)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        std::vector<QByteArray> environmentBytes;
        std::vector<char *> envp;
        if (m_environment) {
            for (const QString &entry : m_environment->toStringList())
                environmentBytes.push_back(entry.toLocal8Bit());
            for (QByteArray &e : environmentBytes)
                envp.push_back(e.data());
            envp.push_back(nullptr);
        }

        // dup2 clears close-on-exec on the copies, so only they reach the child.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, m_merged ? outPipe[1] : errPipe[1], STDERR_FILENO);
        pid_t pid = 0;
        const int code = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), m_environment ? envp.data() : environ);
        posix_spawn_file_actions_destroy(&actions);
        closeFd(outPipe[1]);
        closeFd(errPipe[1]);
        if (code != 0) {
            closeFd(outPipe[0]);
            closeFd(errPipe[0]);
            return fail(error, program, code);
        }
        m_pid = pid;
        m_outFd = outPipe[0];
        m_errFd = errPipe[0];
        for (int fd : {m_outFd, m_errFd}) {
            if (fd >= 0)
                ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        }
        return true;
    }

    bool running()
    {
        reap();
        return m_pid > 0 && !m_ended;
    }
    // The child's process id while it runs, else 0.
    qint64 pid() { return running() ? m_pid : 0; }

    // Waits up to LimitMs for output or the end of the child, and takes in what came.
    void waitForOutput(int limitMs)
    {
        if (!running())
            return;
        pollOnce(limitMs);
        reap();
    }

    // Waits up to LimitMs for the child to end, reading its output meanwhile. True when it
    // has ended.
    bool waitForFinished(int limitMs)
    {
        if (m_pid <= 0)
            return false;
        QElapsedTimer timer;
        timer.start();
        while (!reap()) {
            const qint64 left = limitMs - timer.elapsed();
            if (left <= 0)
                return false;
            pollOnce(int(qMin<qint64>(left, 20)));
        }
        return true;
    }

    void terminate() { sendSignal(SIGTERM); }
    void kill() { sendSignal(SIGKILL); }

    bool endedNormally() const { return m_ended && WIFEXITED(m_status); }
    // The exit code when the child ended normally, else -1.
    int exitCode() const { return endedNormally() ? WEXITSTATUS(m_status) : -1; }

    // What the child wrote since the last call (standard output, and error when merged).
    QByteArray takeOutput() { return std::exchange(m_output, QByteArray()); }
    QByteArray takeErrors() { return std::exchange(m_errors, QByteArray()); }

    // Runs Program to its end, killing it after LimitMs.
    static Result run(const QString &program, const QStringList &arguments, int limitMs,
                      const std::optional<QProcessEnvironment> &environment = std::nullopt, bool merged = false)
    {
        ChildProcess child;
        if (environment)
            child.setEnvironment(*environment);
        child.setMergedChannels(merged);
        Result r;
        r.started = child.start(program, arguments, &r.startError);
        if (r.started) {
            r.finished = child.waitForFinished(limitMs);
            if (!r.finished) {
                child.kill();
                child.waitForFinished(limitMs);
            }
            r.exitCode = r.finished ? child.exitCode() : -1;
        }
        r.output = child.takeOutput();
        r.errors = child.takeErrors();
        return r;
    }

private:
    static void closeFd(int &fd)
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    static bool fail(QString *error, const QString &program, int code)
    {
        if (error)
            *error = QStringLiteral("cannot start %1: %2").arg(program, QString::fromLocal8Bit(std::strerror(code)));
        return false;
    }

    void sendSignal(int number)
    {
        if (running())
            ::kill(m_pid, number);
    }

    // Collects the child's status once it has ended, then what is left in the pipes: all it
    // wrote is there by then. True when it has ended.
    bool reap()
    {
        if (m_pid <= 0 || m_ended)
            return m_ended;
        int status = 0;
        pid_t got;
        while ((got = ::waitpid(m_pid, &status, WNOHANG)) < 0 && errno == EINTR) {
        }
        if (got != m_pid)
            return false;
        m_ended = true;
        m_status = status;
        readAvailable(m_outFd, m_output);
        readAvailable(m_errFd, m_errors);
        return true;
    }

    void pollOnce(int limitMs)
    {
        pollfd fds[2];
        nfds_t count = 0;
        for (int fd : {m_outFd, m_errFd}) {
            if (fd >= 0)
                fds[count++] = pollfd{fd, POLLIN, 0};
        }
        // With both pipes at their end the wait is only a pause before the next look.
        if (::poll(count ? fds : nullptr, count, limitMs) <= 0)
            return;
        readAvailable(m_outFd, m_output);
        readAvailable(m_errFd, m_errors);
    }

    // Reads without blocking; closes the pipe at its end.
    static void readAvailable(int &fd, QByteArray &into)
    {
        char buffer[4096];
        while (fd >= 0) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0)
                into.append(buffer, n);
            else if (n == 0)
                closeFd(fd);
            else if (errno != EINTR)
                return;
        }
    }

    std::optional<QProcessEnvironment> m_environment;
    bool m_merged = false;
    pid_t m_pid = 0;
    int m_outFd = -1;
    int m_errFd = -1;
    bool m_ended = false;
    int m_status = 0;
    QByteArray m_output;
    QByteArray m_errors;
};
