#pragma once
// One link of the register emulator (a TCP connection or the serial line): collects the bytes
// the peer sends, cuts them into frames, lets the engine answer each one, and applies the fault
// options. Bytes that are not a frame are skipped; a frame left unfinished is given up after a
// pause, so the link always finds the next frame.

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
    LinkSession(std::shared_ptr<Engine> engine, const LinkFaults &faults, QObject *parent = nullptr);

    // Bytes from the peer.
    void received(const QByteArray &bytes);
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

    std::shared_ptr<Engine> m_engine;
    LinkFaults m_faults;
    QByteArray m_buffer;
    int m_frames = 0;
    bool m_answerPending = false;
    QTimer m_resync;
};

} // namespace emu
