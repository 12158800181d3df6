#pragma once
// PNG encoding of diagrams. A diagram is a few hundred flat colours at most
// and most of its rows repeat the row above, so the pixels become palette
// indices packed as tightly as the colour count allows (1, 2, 4 or 8 bits),
// each row filtered against the row above (a repeated row becomes zeros),
// compressed by deflateRows (RowDeflate.h). The file is the four
// chunks a palette image needs: IHDR, PLTE, IDAT, IEND. About a third of
// the time of Qt's writer through libpng, and smaller.
#include <QByteArray>
#include <QImage>
#include <optional>

// The image's pixels (alpha ignored) as a palette PNG; nothing when it has
// more than 256 colours or is empty.
std::optional<QByteArray> encodePalettePng(const QImage& image);
