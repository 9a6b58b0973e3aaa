#pragma once
// The built-in virtual register's paper tape drawn as paper, for the programs' tape viewer.

#include <QImage>
#include <QString>

namespace zelmar {

// The last `maxItems` things printed (lines, feeds, cuts, pictures, barcodes) by the built-in
// register whose state is in stateFile (empty: the default file), drawn as paper; a null image
// when the register's state cannot be opened.
QImage RenderVirtualTape(const QString &stateFile, int maxItems);

} // namespace zelmar
