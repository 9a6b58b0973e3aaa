#include "driver/transports/InProcessTransport.h"

#include "driver/core/ResultCodes.h"
#include "emulator/engine/Engine.h"

#include <QFileInfo>

namespace zelmar {

InProcessTransport::InProcessTransport(const QString &stateFile) : m_stateFile(stateFile) {}

InProcessTransport::~InProcessTransport() = default;

int InProcessTransport::open()
{
    m_engine = emu::Engine::shared(m_stateFile);
    if (!m_engine->isOpen()) {
        m_engine.reset();
        return kStateStoreError;
    }
    return kOk;
}

void InProcessTransport::close() { m_engine.reset(); }

bool InProcessTransport::isOpen() const { return m_engine != nullptr; }

int InProcessTransport::exchange(const QByteArray &requestFrame, QByteArray *answerFrame)
{
    if (!m_engine)
        return kNoLink;
    // The built-in register stands for one on the USB link of this computer.
    *answerFrame = m_engine->handleFrame(requestFrame, emu::Port::UsbVcom);
    // A register that is restarting answers nothing.
    return answerFrame->isEmpty() ? kNoLink : kOk;
}

QString InProcessTransport::stateFilePath(const QString &configured)
{
    return QFileInfo(configured.isEmpty() ? emu::Engine::defaultStateFile() : configured).absoluteFilePath();
}

} // namespace zelmar
