/*
 * Encodes and decodes the wire's little-endian values and its code page 1251 text. WireWriter
 * appends to its own buffer. WireReader walks a byte array it holds by reference, and take
 * advances the position only when enough bytes remain. In both classes, value() maps a PropType
 * onto these primitives, and Variant adds a kind byte in front. Text conversion uses a 256-entry
 * table built once from the windows-1251 decoder.
 */
#include "driver/protocol/Wire.h"

#include <QStringDecoder>
#include <QHash>
#include <cstring>

namespace zelmar::protocol {

namespace {
// The low Size bytes of v, least significant first.
template <int Size> void appendLittleEndian(QByteArray &data, uint64_t v)
{
    // Byte i is v shifted right by 8*i, so for Size 2 the value 0x1234 gives the bytes 34 12.
    char bytes[Size];
    for (int i = 0; i < Size; ++i)
        bytes[i] = static_cast<char>(v >> (8 * i));
    data.append(bytes, Size);
}
} // namespace

void WireWriter::u16(uint16_t v) { appendLittleEndian<2>(m_data, v); }

// Negative values go out as their two's-complement bits; -1 gives FF FF FF FF.
void WireWriter::i32(int32_t v) { appendLittleEndian<4>(m_data, static_cast<uint32_t>(v)); }

void WireWriter::i64(int64_t v) { appendLittleEndian<8>(m_data, static_cast<uint64_t>(v)); }

void WireWriter::f64(double v)
{
    // The double's bit pattern is copied whole and sent as eight little-endian bytes; f64 in
    // WireReader copies it back.
    uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    i64(static_cast<int64_t>(u));
}

bool WireWriter::text(const QString &s)
{
    // The limit applies to the encoded byte count, which is one byte per character in 1251.
    const QByteArray bytes = toCp1251(s);
    if (bytes.size() > 0xFFFF)
        return false;
    u16(static_cast<uint16_t>(bytes.size()));
    m_data.append(bytes);
    return true;
}

bool WireWriter::value(PropType type, const QVariant &v)
{
    switch (type) {
    case PropType::Int: i32(v.toInt()); return true;
    case PropType::Str: return text(v.toString());
    case PropType::Bool: u8(v.toBool() ? 1 : 0); return true;
    case PropType::Double:
    case PropType::DateTime: f64(v.toDouble()); return true;
    case PropType::Currency: i64(v.toLongLong()); return true;
    case PropType::Variant:
        if (v.typeId() == QMetaType::Bool) {
            u8(1);
            u8(v.toBool() ? 1 : 0);
            return true;
        }
        if (v.typeId() == QMetaType::QString) {
            u8(2);
            return text(v.toString());
        }
        // Any other type, an invalid QVariant included, is sent as kind 0 with toInt().
        u8(0);
        i32(v.toInt());
        return true;
    }
    return false;
}

bool WireReader::take(qsizetype n, const char **p)
{
    // Refuses negative counts and reads past the end; comparing against the remaining size avoids
    // computing m_pos + n.
    if (n < 0 || m_data.size() - m_pos < n)
        return false;
    *p = m_data.constData() + m_pos;
    m_pos += n;
    return true;
}

bool WireReader::u8(uint8_t *v)
{
    const char *p;
    if (!take(1, &p))
        return false;
    *v = static_cast<uint8_t>(*p);
    return true;
}

bool WireReader::u16(uint16_t *v)
{
    const char *p;
    if (!take(2, &p))
        return false;
    *v = static_cast<uint16_t>(static_cast<uint8_t>(p[0]) | (static_cast<uint8_t>(p[1]) << 8));
    return true;
}

bool WireReader::i32(int32_t *v)
{
    const char *p;
    if (!take(4, &p))
        return false;
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= static_cast<uint32_t>(static_cast<uint8_t>(p[i])) << (8 * i);
    *v = static_cast<int32_t>(u);
    return true;
}

bool WireReader::i64(int64_t *v)
{
    const char *p;
    if (!take(8, &p))
        return false;
    uint64_t u = 0;
    for (int i = 0; i < 8; ++i)
        u |= static_cast<uint64_t>(static_cast<uint8_t>(p[i])) << (8 * i);
    *v = static_cast<int64_t>(u);
    return true;
}

bool WireReader::f64(double *v)
{
    int64_t u;
    if (!i64(&u))
        return false;
    std::memcpy(v, &u, sizeof *v);
    return true;
}

bool WireReader::text(QString *s)
{
    uint16_t n;
    const char *p;
    // A count longer than the remaining data fails the read, with the two count bytes already
    // consumed.
    if (!u16(&n) || !take(n, &p))
        return false;
    *s = fromCp1251(QByteArray(p, n));
    return true;
}

bool WireReader::value(PropType type, QVariant *v)
{
    switch (type) {
    case PropType::Int: {
        int32_t x;
        if (!i32(&x)) return false;
        *v = QVariant(static_cast<int>(x));
        return true;
    }
    case PropType::Str: {
        QString s;
        if (!text(&s)) return false;
        *v = QVariant(s);
        return true;
    }
    case PropType::Bool: {
        uint8_t b;
        // Only 0 and 1 are a bool; any other byte fails the whole read.
        if (!u8(&b) || b > 1) return false;
        *v = QVariant(b != 0);
        return true;
    }
    case PropType::Double:
    case PropType::DateTime: {
        double d;
        if (!f64(&d)) return false;
        *v = QVariant(d);
        return true;
    }
    case PropType::Currency: {
        int64_t x;
        if (!i64(&x)) return false;
        *v = QVariant(static_cast<qint64>(x));
        return true;
    }
    case PropType::Variant: {
        uint8_t kind;
        if (!u8(&kind)) return false;
        // The kind byte picks the decoder, and kinds above 2 fail.
        if (kind == 0) return value(PropType::Int, v);
        if (kind == 1) return value(PropType::Bool, v);
        if (kind == 2) return value(PropType::Str, v);
        return false;
    }
    }
    return false;
}

namespace {

// Code page 1251 as a table: byte -> character, and back. Byte 0x98 has no 1251 character and
// maps to U+0098, so that any byte string survives a trip through text.
struct Cp1251Table {
    char16_t toUnicode[256];
    QHash<char16_t, char> fromUnicode;
    Cp1251Table()
    {
        QStringDecoder dec("windows-1251");
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            const QString s = dec.decode(QByteArrayView(&byte, 1));
            // A byte the decoder cannot turn into a single character keeps its own value as the
            // code point.
            char16_t u = (s.size() == 1 && s.at(0) != QChar::ReplacementCharacter) ? s.at(0).unicode()
                                                                                     : static_cast<char16_t>(b);
            toUnicode[b] = u;
            // Filling the reverse map for every byte makes fromUnicode the exact inverse of
            // toUnicode.
            fromUnicode.insert(u, byte);
        }
    }
};

const Cp1251Table &cp1251()
{
    // Built on first use; C++ makes the initialization of a function-local static thread-safe.
    static const Cp1251Table table;
    return table;
}

} // namespace

QByteArray toCp1251(const QString &s)
{
    const auto &t = cp1251();
    QByteArray out;
    out.reserve(s.size());
    for (QChar c : s) {
        // ASCII is copied straight; any other character without a 1251 byte becomes '?'.
        if (c.unicode() < 0x80) {
            out.append(static_cast<char>(c.unicode()));
            continue;
        }
        auto it = t.fromUnicode.constFind(c.unicode());
        out.append(it != t.fromUnicode.constEnd() ? *it : '?');
    }
    return out;
}

QString fromCp1251(const QByteArray &b)
{
    const auto &t = cp1251();
    // One character per byte, so the string is sized up front and filled in place.
    QString out(b.size(), Qt::Uninitialized);
    QChar *d = out.data();
    for (qsizetype i = 0; i < b.size(); ++i)
        d[i] = QChar(t.toUnicode[static_cast<uint8_t>(b[i])]);
    return out;
}

} // namespace zelmar::protocol
