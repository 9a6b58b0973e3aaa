#pragma once
// The paper tape drawn as paper: text lines in the model's fonts (each character in its font's
// cell), feeds as blank lines, cuts as a dashed line, pictures and barcodes dot for dot, on a
// white strip as wide as the printer's line with a margin on each side.

#include "emulator/engine/PaperTape.h"

#include <QImage>
#include <QList>
#include <QRect>

namespace emu {
class Store;
struct Profile;

namespace tape {

// Blank paper on each side of the printed width, in dots.
constexpr int kMargin = 24;

struct RenderedTape {
    QImage image;              // Format_RGB32: the paper
    QList<QRect> itemRects;    // where each item of the list landed, in the same order
};

// Draws the items as the model prints them.
RenderedTape render(Store &store, const Profile &profile, const QList<TapeItem> &items);

} // namespace tape
} // namespace emu
