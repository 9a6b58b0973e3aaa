#pragma once
// The register's paper: every printed line, picture, barcode, feed and cut, in order, kept in
// the state so that tests and people can read what was printed.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace emu {
class Store;

enum class TapeKind { Text, Feed, Cut, Barcode, Image };

struct TapeItem {
    qint64 id = 0;
    TapeKind kind = TapeKind::Text;
    QString text;    // the printed line; a barcode's drawing parameters (see BarcodeRaster.h);
                     // a picture's row count
    int font = 1;    // font number of a text line; lines of a feed; a picture's bytes per row
    QByteArray data; // a barcode's data as sent; a picture's rows, leftmost dot in bit 0
};

void printLine(Store &store, const QString &text, int font = 1);
void printLines(Store &store, const QStringList &lines, int font = 1);
void feedPaper(Store &store, int lines);
void cutPaper(Store &store, bool partial);
// A barcode: its data as sent and how it is drawn (BarcodeRaster's parameters as text).
void printBarcode(Store &store, const QByteArray &data, const QString &drawing);
// A picture of rows of rowBytes bytes each.
void printImage(Store &store, const QByteArray &rows, int rowBytes);

// Items printed after the item with id sinceId (0: all), oldest first.
QList<TapeItem> tapeItems(Store &store, qint64 sinceId = 0);
// The texts of the text lines among them.
QStringList tapeTextLines(Store &store, qint64 sinceId);
// The id of the last item printed (0 when the tape is empty).
qint64 lastTapeId(Store &store);
// The tape as text: text lines as printed, a feed as empty lines, a cut as a line of "~",
// barcodes and pictures as a bracketed note.
QString tapeText(Store &store, qint64 sinceId = 0);
} // namespace emu
