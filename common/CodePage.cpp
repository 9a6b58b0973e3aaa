/*
 * Builds lookup tables for code pages 1251 and 866 and converts single characters and whole texts
 * through them. The 1251 table is made on the first call to cp1251() from the system decoder and
 * holds a byte-to-character array plus a sorted reverse list for characters at 0x80 and up. The
 * 866 side reads the fixed upper-half array, and Cp866ByteTo1251 chains the two pages through a
 * table of its own built on first use.
 */
#include "common/CodePage.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <utility>

namespace {

struct Cp1251Table {
    std::array<char16_t, 256> toChar{};
    // Characters at or above 0x80 with their bytes, sorted by character, for the reverse lookup.
    std::array<std::pair<char16_t, quint8>, 256> fromChar{};
    int fromCount = 0;

    Cp1251Table()
    {
        QStringDecoder decoder("windows-1251");
        for (int b = 0; b < 256; ++b) {
            char16_t u = static_cast<char16_t>(b);
            // When the decoder is unavailable or a byte decodes to the replacement character, the
            // byte keeps its own code point, which is how an undefined byte still round-trips.
            if (decoder.isValid()) {
                const char byte = static_cast<char>(b);
                const QString s = decoder.decode(QByteArrayView(&byte, 1));
                if (s.size() == 1 && s.at(0) != QChar::ReplacementCharacter)
                    u = s.at(0).unicode();
            }
            toChar[static_cast<size_t>(b)] = u;
        }
        for (int b = 0; b < 256; ++b) {
            const char16_t u = toChar[static_cast<size_t>(b)];
            if (u < 0x80)
                continue;
            // A character reached from more than one byte keeps the lowest byte, since later ones
            // are skipped; each character then appears once in the sorted list.
            bool seen = false;
            for (int i = 0; i < fromCount; ++i)
                seen = seen || fromChar[static_cast<size_t>(i)].first == u;
            if (!seen)
                fromChar[static_cast<size_t>(fromCount++)] = {u, static_cast<quint8>(b)};
        }
        std::sort(fromChar.begin(), fromChar.begin() + fromCount);
    }

    bool lookup(char16_t u, quint8 *byte) const
    {
        // Below 0x80 a character is its own byte when the table agrees; the reverse list holds
        // only higher characters.
        if (u < 0x80 && toChar[u] == u) {
            *byte = static_cast<quint8>(u);
            return true;
        }
        const auto end = fromChar.begin() + fromCount;
        // Pairs compare by character first and byte 0 sorts lowest, so this lands on the row for u
        // if there is one.
        const auto it = std::lower_bound(fromChar.begin(), end, std::pair<char16_t, quint8>{u, 0});
        if (it == end || it->first != u)
            return false;
        *byte = it->second;
        return true;
    }
};

const Cp1251Table &cp1251()
{
    // Built once, on first call, under the language's rule for function-local statics; every later
    // call returns the same table.
    static const Cp1251Table table;
    return table;
}

// The upper half of code page 866 (0x80..0xFF); the lower half is ASCII.
constexpr char16_t kCp866High[128] = {
    // 0x80..0x9F: А..Я
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    // 0xA0..0xAF: а..п
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    // 0xB0..0xDF: shades and box drawing
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // 0xE0..0xEF: р..я
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
    // 0xF0..0xFF
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
};

struct Cp866To1251Table {
    std::array<quint8, 256> map{};
    Cp866To1251Table()
    {
        for (int b = 0; b < 256; ++b) {
            quint8 out = '?';
            // Goes through the character, so an 866 byte whose character 1251 lacks, such as a
            // box-drawing one, becomes '?'.
            if (!CharToCp1251(Cp866ToChar(static_cast<quint8>(b)), &out))
                out = '?';
            map[static_cast<size_t>(b)] = out;
        }
    }
};

} // namespace

QChar Cp1251ToChar(quint8 Byte)
{
    return QChar(cp1251().toChar[Byte]);
}

bool CharToCp1251(QChar Char, quint8 *Byte)
{
    return cp1251().lookup(Char.unicode(), Byte);
}

QString Cp1251ToString(QByteArrayView Bytes)
{
    const auto &t = cp1251();
    // Sized to the input with every slot filled below, so no uninitialised character is returned.
    QString out(Bytes.size(), Qt::Uninitialized);
    QChar *d = out.data();
    for (qsizetype i = 0; i < Bytes.size(); ++i)
        d[i] = QChar(t.toChar[static_cast<quint8>(Bytes[i])]);
    return out;
}

QByteArray StringToCp1251(QStringView Text)
{
    const auto &t = cp1251();
    QByteArray out(Text.size(), Qt::Uninitialized);
    // Each UTF-16 unit is looked up alone, so a character outside the basic plane becomes two '?'.
    for (qsizetype i = 0; i < Text.size(); ++i) {
        quint8 b = '?';
        if (!t.lookup(Text[i].unicode(), &b))
            b = '?';
        out[i] = static_cast<char>(b);
    }
    return out;
}

QChar Cp866ToChar(quint8 Byte)
{
    return Byte < 0x80 ? QChar(static_cast<char16_t>(Byte)) : QChar(kCp866High[Byte - 0x80]);
}

QString Cp866ToString(QByteArrayView Bytes)
{
    QString out(Bytes.size(), Qt::Uninitialized);
    QChar *d = out.data();
    for (qsizetype i = 0; i < Bytes.size(); ++i)
        d[i] = Cp866ToChar(static_cast<quint8>(Bytes[i]));
    return out;
}

bool CharToCp866(QChar Char, quint8 *Byte)
{
    const char16_t c = Char.unicode();
    if (c < 0x80) {
        *Byte = static_cast<quint8>(c);
        return true;
    }
    // Linear scan of the upper half; the first matching index gives the byte.
    for (int i = 0; i < 128; ++i)
        if (kCp866High[i] == c) {
            *Byte = static_cast<quint8>(0x80 + i);
            return true;
        }
    return false;
}

QByteArray StringToCp866(QStringView Text)
{
    QByteArray out(Text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < Text.size(); ++i) {
        quint8 b = 0;
        if (!CharToCp866(Text[i], &b))
            b = '?';
        out[i] = static_cast<char>(b);
    }
    return out;
}

quint8 Cp866ByteTo1251(quint8 Byte)
{
    static const Cp866To1251Table table;
    return table.map[Byte];
}
