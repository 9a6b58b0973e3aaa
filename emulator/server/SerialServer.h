#pragma once
// The emulator's serial side: a pseudo-terminal whose slave end is reached through a symbolic
// link at the path the user gave, added to the driver's port map. Like a device on a serial
// line it answers only when the line is set to its rate: the emulator keeps the slave end open
// and reads the line settings the client made on it. Its rate is the register's exchange
// parameter for the serial interface: set at start from the command line, changed by
// SetExchangeParam like a register's.
//
// When a firmware reception by XMODEM is begun (a raw frame, see Firmware.h), the line carries
// XMODEM instead of frames from the answer on, until the transfer ends; the bytes received are
// then handed to the register, and frames are answered again.

#include "emulator/server/LinkSession.h"
#include "emulator/server/XmodemReceiver.h"

#include <memory>

#include <QObject>
#include <QString>

class QSocketNotifier;
class QTimer;

namespace emu {

class SerialServer : public QObject {
    Q_OBJECT
public:
    SerialServer(std::shared_ptr<Engine> engine, const LinkFaults &faults, QObject *parent = nullptr);
    ~SerialServer() override;

    // Creates the pseudo-terminal at Path answering at BitsPerSecond; false with *error.
    bool start(const QString &path, int bitsPerSecond, QString *error);
    // The port number the map gave the path (0 when the map is full).
    int portNumber() const { return m_portNumber; }
    QString slaveName() const { return m_slaveName; }

    // The line speed constant for a rate in bits per second, or 0 when the rate is not one of
    // the driver's rates.
    static unsigned speedFor(int bitsPerSecond);

private:
    void readMaster();
    void writeMaster();
    void send(const QByteArray &frame);
    bool lineAtOurRate() const;
    // After an answer: takes the rate the register's exchange parameters now give its serial
    // line, and turns to XMODEM when the answered command began a reception by XMODEM.
    void followAnsweredCommand();
    // XMODEM instead of frames, until the transfer ends it.
    void startXmodem();
    void xmodemReceived(const QByteArray &bytes);
    void xmodemSilence();
    void finishXmodem();
    void sendRaw(const QByteArray &bytes);

    std::shared_ptr<Engine> m_engine;
    LinkSession m_session;
    int m_master = -1;
    int m_slave = -1;
    unsigned m_speed = 0;
    QString m_link;
    QString m_slaveName;
    int m_portNumber = 0;
    QByteArray m_pendingOut;
    QSocketNotifier *m_reader = nullptr;
    QSocketNotifier *m_writer = nullptr;
    std::unique_ptr<XmodemReceiver> m_xmodem;
    QTimer *m_xmodemTimer = nullptr;
    bool m_xmodemHeard = false;
};

} // namespace emu
