// The end of a printed document (FinishDocument): the paper is fed out and cut. A fuller
// printing area may take the command over: its table comes later in handlerFor() and wins.
#include "emulator/engine/PaperTape.h"
#include "emulator/handlers/Handlers.h"

namespace emu {

using zelmar::MethodId;

namespace {

constexpr int kFeedLines = 3;

int finishDocument(Call &c)
{
    feedPaper(c.store, kFeedLines);
    cutPaper(c.store, false);
    return 0;
}

constexpr HandlerEntry kEntries[] = {
    {MethodId::FinishDocument, &finishDocument},
};

} // namespace

HandlerTable documentEndHandlers() { return makeHandlerTable(kEntries); }

} // namespace emu
