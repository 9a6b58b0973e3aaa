/*
 * Records everything printed as rows of the tape table, one row per line, feed, cut, barcode or
 * picture, with ids rising in print order. The kind is stored as text, and the text, font and data
 * columns carry different things for each kind. Readers select by id, so a caller can keep
 * lastTapeId and later read only what came after it. A cut also moves the receipt into the
 * presenter.
 */
#include "emulator/engine/PaperTape.h"

#include "common/CodePage.h"
#include "emulator/engine/MultiRowInsert.h"
#include "emulator/engine/Presenter.h"
#include "emulator/store/Store.h"

namespace emu {

namespace {
// These names are what the kind column holds; tapeTextLines filters on the same strings.
const char *kindName(TapeKind k)
{
    switch (k) {
    case TapeKind::Text: return "text";
    case TapeKind::Feed: return "feed";
    case TapeKind::Cut: return "cut";
    case TapeKind::Barcode: return "barcode";
    case TapeKind::Image: return "image";
    }
    return "text";
}

// A name that matches no kind reads back as Text.
TapeKind kindFromName(const QString &s)
{
    for (TapeKind k : {TapeKind::Text, TapeKind::Feed, TapeKind::Cut, TapeKind::Barcode, TapeKind::Image})
        if (s == QLatin1String(kindName(k)))
            return k;
    return TapeKind::Text;
}

void add(Store &store, TapeKind kind, const QString &text, int font, const QByteArray &data = {})
{
    store.statement("INSERT INTO tape(kind, text, font, data) VALUES(?, ?, ?, ?)")
        .bind(1, QString::fromLatin1(kindName(kind)))
        .bind(2, text)
        .bind(3, font)
        .bind(4, data)
        .exec();
}

// A text line's row, as add() makes it.
const MultiRowInsert kTextLines("INSERT INTO tape(kind, text, font, data)", "('text', ?, ?, X'')", "");
} // namespace

void printLine(Store &store, const QString &text, int font) { add(store, TapeKind::Text, text, font); }

void printLines(Store &store, const QStringList &lines, int font)
{
    // Each row binds two parameters, the text and then the font, starting at the index run() gives
    // for that row.
    kTextLines.run(store, int(lines.size()), [&](Statement &s, int row, int first) {
        s.bind(first, lines[row]).bind(first + 1, font);
    });
}

void feedPaper(Store &store, int lines) { add(store, TapeKind::Feed, QString(), lines); }

void cutPaper(Store &store, bool partial)
{
    add(store, TapeKind::Cut, partial ? QStringLiteral("partial") : QStringLiteral("full"), 0);
    presenter::receiptCut(store);
}

void printBarcode(Store &store, const QByteArray &data, const QString &drawing)
{
    add(store, TapeKind::Barcode, drawing, 0, data);
}

void printImage(Store &store, const QByteArray &rows, int rowBytes)
{
    // The text column holds the row count: 96 bytes at 12 bytes per row gives "8", and a rowBytes
    // of 0 or less gives "0".
    add(store, TapeKind::Image, QString::number(rowBytes > 0 ? rows.size() / rowBytes : 0), rowBytes, rows);
}

QList<TapeItem> tapeItems(Store &store, qint64 sinceId)
{
    QList<TapeItem> items;
    Statement &s = store.statement("SELECT id, kind, text, font, data FROM tape WHERE id > ? ORDER BY id");
    s.bind(1, sinceId);
    while (s.step()) {
        TapeItem item;
        item.id = s.column(0).toLongLong();
        item.kind = kindFromName(s.column(1).toString());
        item.text = s.column(2).toString();
        item.font = s.column(3).toInt();
        item.data = s.column(4).toByteArray();
        items.append(item);
    }
    return items;
}

// Excludes kinds by name, so a row whose kind is not one of the four listed comes back as a text
// line.
QStringList tapeTextLines(Store &store, qint64 sinceId)
{
    QStringList lines;
    Statement &s = store.statement("SELECT text FROM tape WHERE id > ? AND kind NOT IN ('feed', 'cut', 'barcode', 'image')"
                                   " ORDER BY id");
    s.bind(1, sinceId);
    while (s.step())
        lines << s.column(0).toString();
    return lines;
}

qint64 lastTapeId(Store &store)
{
    // COALESCE makes an empty tape report 0, which tapeItems takes as "everything".
    Statement &s = store.statement("SELECT COALESCE(MAX(id), 0) FROM tape");
    return s.step() ? s.column(0).toLongLong() : 0;
}

QString tapeText(Store &store, qint64 sinceId)
{
    QStringList lines;
    for (const TapeItem &item : tapeItems(store, sinceId)) {
        switch (item.kind) {
        case TapeKind::Text: lines << item.text; break;
        // A feed stores its line count in font, so feedPaper(store, 3) yields three empty lines.
        case TapeKind::Feed:
            for (int i = 0; i < item.font; ++i)
                lines << QString();
            break;
        case TapeKind::Cut: lines << QString(32, QLatin1Char('~')); break;
        case TapeKind::Barcode: lines << QStringLiteral("[штрихкод: %1]").arg(Cp1251ToString(item.data)); break;
        // The width in dots is bytes per row times 8, so 12 bytes gives 96 dots; the height is the
        // row count kept in text.
        case TapeKind::Image: lines << QStringLiteral("[изображение %1x%2]").arg(item.font * 8).arg(item.text); break;
        }
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace emu
