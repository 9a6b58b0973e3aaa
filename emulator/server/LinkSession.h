#pragma once
// One link of the register emulator (a TCP connection or the serial line): collects the bytes
// the peer sends, cuts them into frames, lets the engine answer each one, and applies the fault
// options. Bytes that are not a frame are skipped; a frame whose checksum is wrong gets a
// format-error answer at once; a frame left unfinished is given up after a pause, so the link
// always finds the next frame.

#include "emulator/engine/Port.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <memory>

namespace emu {
class Engine;

// Faults for tests.
struct LinkFaults {
    int delayMs = 0;      // every answer waits this long
    int dropAfter = 0;    // > 0: the link is dropped on the frame after this many
    int corruptEvery = 0; // > 0: every n-th answer goes out with a broken checksum
};

class LinkSession : public QObject {
    Q_OBJECT
public:
    // Port: the register's interface this link stands for.
    LinkSession(std::shared_ptr<Engine> engine, Port port, const LinkFaults &faults, QObject *parent = nullptr);

    // Bytes from the peer, every whole frame among them answered at once.
    void received(const QByteArray &bytes);

    // Paced use (a link that shares the server with others): bytes are added, then frames are
    // answered one per step.
    void append(const QByteArray &bytes);
    enum class Step {
        Answered,  // one frame was answered (or dropped by a fault)
        NeedBytes, // no whole frame is waiting
        Waiting    // an answer is being held back (the delay fault); answerReady follows
    };
    Step step();
    // Bytes received and not yet answered.
    qsizetype pendingInput() const { return m_buffer.size(); }
    // Forgets unfinished input and the frame count (a new peer on the same line).
    void reset();
    int framesHandled() const { return m_frames; }

signals:
    // An answer frame to send to the peer.
    void answerReady(const QByteArray &frame);
    // The drop fault: the link should be closed now, without an answer.
    void dropRequested();

private:
    void pump();
    void giveUpPartialFrame();
    void answer(const QByteArray &frame);

    std::shared_ptr<Engine> m_engine;
    Port m_port;
    LinkFaults m_faults;
    QByteArray m_buffer;
    int m_frames = 0;
    bool m_answerPending = false;
    bool m_paced = false;
    QTimer m_resync;
};

} // namespace emu
