/*
 * Draws the built-in register's latest tape items by reading its shared engine's store inside one
 * transaction.
 */
#include "driver/transports/VirtualPaper.h"

#include "emulator/engine/Engine.h"
#include "emulator/engine/PaperTape.h"
#include "emulator/tape/TapeRenderer.h"

namespace zelmar {

QImage RenderVirtualTape(const QString &stateFile, int maxItems)
{
    const std::shared_ptr<emu::Engine> engine = emu::Engine::shared(stateFile);
    if (!engine || !engine->isOpen())
        return QImage();
    QImage image;
    engine->transact([&](emu::Store &store) {
        // lastTapeId 120 with maxItems 50 gives 70, and a shorter tape clamps to 0.
        const qint64 since = std::max<qint64>(0, emu::lastTapeId(store) - maxItems);
        image = emu::tape::render(store, engine->profile(), emu::tapeItems(store, since)).image;
    });
    return image;
}

} // namespace zelmar
