#include "emulator/server/LinkSession.h"

#include "driver/protocol/Frame.h"
#include "emulator/engine/Engine.h"

namespace emu {

namespace protocol = zelmar::protocol;

namespace {
// A frame that stops arriving for this long is given up.
constexpr int kPartialFrameTimeoutMs = 500;
} // namespace

LinkSession::LinkSession(std::shared_ptr<Engine> engine, Port port, const LinkFaults &faults, QObject *parent)
    : QObject(parent), m_engine(std::move(engine)), m_port(port), m_faults(faults)
{
    m_resync.setSingleShot(true);
    m_resync.setInterval(kPartialFrameTimeoutMs);
    connect(&m_resync, &QTimer::timeout, this, &LinkSession::giveUpPartialFrame);
}

void LinkSession::received(const QByteArray &bytes)
{
    m_buffer.append(bytes);
    pump();
}

void LinkSession::reset()
{
    m_buffer.clear();
    m_frames = 0;
    m_resync.stop();
}

void LinkSession::giveUpPartialFrame()
{
    // The frame start that never completed was noise. A whole frame behind it is served; when
    // there is none, everything waiting is noise too (a peer sends a frame in one go).
    for (qsizetype at = m_buffer.indexOf(protocol::kStx, 1); at >= 0; at = m_buffer.indexOf(protocol::kStx, at + 1)) {
        const QByteArray rest = QByteArray::fromRawData(m_buffer.constData() + at, m_buffer.size() - at);
        QByteArray body;
        qsizetype consumed = 0;
        if (protocol::decodeFrame(rest, &body, &consumed) == protocol::FrameStatus::Complete) {
            m_buffer.remove(0, at);
            pump();
            return;
        }
    }
    m_buffer.clear();
}

void LinkSession::append(const QByteArray &bytes)
{
    m_paced = true;
    m_buffer.append(bytes);
}

void LinkSession::pump()
{
    while (step() == Step::Answered) {
    }
}

LinkSession::Step LinkSession::step()
{
    while (!m_answerPending && !m_buffer.isEmpty()) {
        QByteArray body;
        qsizetype consumed = 0;
        const protocol::FrameStatus status = protocol::decodeFrame(m_buffer, &body, &consumed);
        if (status == protocol::FrameStatus::Incomplete) {
            m_resync.start();
            return Step::NeedBytes;
        }
        if (status == protocol::FrameStatus::Corrupt && m_buffer.at(0) != protocol::kStx) {
            m_buffer.remove(0, consumed); // noise before the next frame start
            continue;
        }
        // A whole frame; when its checksum is wrong, the engine answers it with a format error
        // and the frame is dropped as a whole (a second answer from its inside would be taken
        // for the answer to the next request).
        const qsizetype length = qsizetype(uchar(m_buffer.at(1))) | (qsizetype(uchar(m_buffer.at(2))) << 8);
        const qsizetype size = status == protocol::FrameStatus::Complete ? consumed : length + protocol::kFrameOverhead;
        const QByteArray frame = m_buffer.left(size);
        m_buffer.remove(0, size);
        ++m_frames;
        if (m_faults.dropAfter > 0 && m_frames > m_faults.dropAfter) {
            reset();
            emit dropRequested();
            return Step::Answered;
        }
        answer(m_engine->handleFrame(frame, m_port));
        return m_answerPending ? Step::Waiting : Step::Answered;
    }
    if (m_answerPending)
        return Step::Waiting;
    m_resync.stop();
    return Step::NeedBytes;
}

void LinkSession::answer(const QByteArray &frame)
{
    if (frame.isEmpty())
        return; // the register is restarting: the peer gets no answer
    QByteArray out = frame;
    if (m_faults.corruptEvery > 0 && m_frames % m_faults.corruptEvery == 0 && !out.isEmpty())
        out[out.size() - 1] = char(out.at(out.size() - 1) ^ 0x5A);
    if (m_faults.delayMs > 0) {
        m_answerPending = true;
        QTimer::singleShot(m_faults.delayMs, this, [this, out] {
            m_answerPending = false;
            emit answerReady(out);
            if (!m_paced)
                pump();
        });
        return;
    }
    emit answerReady(out);
}

} // namespace emu
