#pragma once
// Pictures as the register's dot lines, and the two ways of making a picture black and white.
//
// A row becomes bytes of eight dots each: byte k holds the pixels of columns 8k..8k+7, the
// pixel of column 8k+i in bit i (the leftmost pixel the least significant bit). A bit is set
// only for a pixel that is exactly black; other colours and columns past the picture's right
// edge leave it clear.

#include <QByteArray>
#include <QImage>

// The graphics buffers: rows of 40 bytes (320 dots) or of 64 bytes (512 dots).
enum class TGraphBuffer { Extended = 0, Wide512 = 1 };
int BufferRowBytes(TGraphBuffer Buffer);

// The row's bytes at the buffer's row length, or, limited to the picture, at the smaller of
// that and the picture's width in bytes (rounded up).
QByteArray GetLineData(const QImage &Image, int Row, TGraphBuffer Buffer, bool LimitToImage);

// Black where a pixel is darker than the picture's average (brightness r² + g² + b²), white
// elsewhere; then one bit per pixel.
void MonochromeImage(QImage &Image);
// Black where eight times a pixel's r + g + b is below the sum over its eight neighbours; the
// last column and row white, the first column and row as they were; then one bit per pixel.
void MonochromeImage2(QImage &Image);
