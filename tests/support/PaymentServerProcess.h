#pragma once
// The stand-in payment processing server (register-emulator --payments) as a child process on
// loopback, for the tests of the driver's payment methods and of the Pay Manager page.

#include "EmulatorProcess.h"

#include <QString>

class PaymentServerProcess {
public:
    // Keeps its payments in StateFile (a file of its own when empty).
    explicit PaymentServerProcess(const QString &stateFile = {}) : m_process(optionsFor(stateFile)) {}

    bool start(QString *error) { return m_process.start(error); }
    int stop() { return m_process.stop(); }
    // The address for the driver's settings (setPaymentServerAddress).
    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_process.reportedPort(QStringLiteral("payments"))); }
    QString stateFile() const { return m_process.stateFile(); }
    QString output() const { return m_process.output(); }

private:
    static EmulatorProcess::Options optionsFor(const QString &stateFile)
    {
        EmulatorProcess::Options o;
        o.stateFile = stateFile;
        o.extraArguments = {QStringLiteral("--payments"), QStringLiteral("0")};
        return o;
    }

    EmulatorProcess m_process;
};
