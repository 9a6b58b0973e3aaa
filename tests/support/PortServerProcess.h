/*
 * Starts one serial virtual register per port, then finds a run of free loopback ports. It writes
 * a ser2net YAML configuration into a temporary folder and launches ser2net on it: the base port
 * serves administration and each following port serves one register's pseudo-terminal. start
 * counts as ready only once the administration port accepts a connection and sends something.
 * stop, which the destructor also runs, ends ser2net and then drops the registers. basePort stays
 * zero until start has found a range, and the temporary folder lives as long as the object.
 */
#pragma once
// A print server on loopback: ser2net sharing the pseudo-terminals of virtual registers
// (register-emulator --serial) as COM1, COM2 ... over telnet with RFC 2217, its administration
// on the base port, in the layout the driver expects (driver/transports/PrintServer.h).

#include "ChildProcess.h"
#include "EmulatorProcess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <memory>
#include <vector>

class PortServerProcess {
public:
    // Ports COM1 .. COMn, each a register of its own.
    explicit PortServerProcess(int ports) : m_ports(ports) {}
    ~PortServerProcess() { stop(); }

    bool start(QString *error)
    {
        // Registers are started before any port is chosen. If one start fails, start returns false
        // and the registers already started stay in m_registers until stop or the destructor
        // clears them.
        for (int i = 0; i < m_ports; ++i) {
            EmulatorProcess::Options o;
            o.serial = true;
            auto e = std::make_unique<EmulatorProcess>(o);
            if (!e->start(error))
                return false;
            m_registers.push_back(std::move(e));
        }
        // The count is ports + 1: the base port for administration, then base+i+1 for COM(i+1).
        // For example, 2 ports with base 40000 give admin 40000, COM1 40001 and COM2 40002.
        m_base = freeRange(m_ports + 1);
        if (m_base == 0) {
            *error = QStringLiteral("no free ports");
            return false;
        }
        // Each connection block is anchored &COMn and accepts telnet with RFC 2217 on its own
        // port. It opens its register's pseudo-terminal at 115200 8N1 with local set. With
        // max-connections 1 and kickolduser false, a second client does not displace the first.
        QByteArray config = "%YAML 1.1\n---\nadmin:\n  accepter: tcp,127.0.0.1," + QByteArray::number(m_base) + "\n";
        for (int i = 0; i < m_ports; ++i)
            config += "connection: &COM" + QByteArray::number(i + 1) + "\n  accepter: telnet(rfc2217),tcp,127.0.0.1,"
                + QByteArray::number(m_base + i + 1) + "\n  connector: serialdev," + m_registers[size_t(i)]->serialPath().toUtf8()
                + ",115200n81,local\n  options:\n    max-connections: 1\n    kickolduser: false\n";
        QFile file(m_dir.path() + QStringLiteral("/ser2net.yaml"));
        // Both a failed open and a short write count as failure, and the error text then comes
        // from QFile.
        if (!file.open(QIODevice::WriteOnly) || file.write(config) != config.size()) {
            *error = file.errorString();
            return false;
        }
        file.close();
        m_server = std::make_unique<ChildProcess>();
        // -n keeps ser2net in the foreground, so the child is the process this object waits on and
        // terminates. -c names the configuration and -P puts the pid file in the temporary folder.
        if (!m_server->start(QStringLiteral("ser2net"),
                             {QStringLiteral("-n"), QStringLiteral("-u"), QStringLiteral("-c"), file.fileName(), QStringLiteral("-P"),
                              m_dir.path() + QStringLiteral("/ser2net.pid")},
                             error))
            return false;
        // Ready when its administration answers (a generous watchdog, not a timing condition).
        QElapsedTimer timer;
        timer.start();
        // Each probe waits up to a second to connect and a second for data, then pauses 50 ms. The
        // loop gives up after 30 s, or at once if ser2net has exited, and reports ser2net's stderr
        // and stdout.
        while (timer.elapsed() < 30000) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, m_base);
            if (probe.waitForConnected(1000) && probe.waitForReadyRead(1000))
                return true;
            if (!m_server->running())
                break;
            QThread::msleep(50);
        }
        *error = QStringLiteral("ser2net did not start: ") + QString::fromLocal8Bit(m_server->takeErrors() + m_server->takeOutput());
        return false;
    }

    void stop()
    {
        // Terminate comes first so ser2net can close its ports, and kill follows only if it has
        // not exited within ten seconds. The registers are cleared after the server is gone, since
        // it is configured to open their pseudo-terminals.
        if (m_server) {
            m_server->terminate();
            if (!m_server->waitForFinished(10000))
                m_server->kill();
            m_server.reset();
        }
        m_registers.clear();
    }

    int basePort() const { return m_base; }

private:
    // The first of Count free consecutive loopback ports.
    static int freeRange(int count)
    {
        // Each attempt takes a port the system picks and tries to bind the count-1 ports above it.
        // Every listener is freed when the attempt ends, so the returned range is free only as of
        // the check. The upper bound keeps first + count - 1 within 65535, and the result is zero
        // after 50 failed attempts.
        for (int attempt = 0; attempt < 50; ++attempt) {
            QTcpServer first;
            if (!first.listen(QHostAddress::LocalHost, 0) || first.serverPort() > 65535 - count)
                continue;
            bool free = true;
            std::vector<std::unique_ptr<QTcpServer>> held;
            for (int i = 1; i < count && free; ++i) {
                held.push_back(std::make_unique<QTcpServer>());
                free = held.back()->listen(QHostAddress::LocalHost, quint16(first.serverPort() + i));
            }
            if (free)
                return first.serverPort();
        }
        return 0;
    }

    int m_ports;
    QTemporaryDir m_dir;
    std::vector<std::unique_ptr<EmulatorProcess>> m_registers;
    std::unique_ptr<ChildProcess> m_server;
    int m_base = 0;
};
