#pragma once
// Values on the wire, little-endian:
//   Int i32; Currency i64 (ten-thousandths); Bool u8; Double and DateTime f64;
//   Str u16 byte count then code page 1251 bytes; Variant u8 kind (0 int, 1 bool, 2 text) then the value.
// Byte data travels as Str whose characters are the bytes (one character per byte, Latin-1).

#include "driver/catalogue/Catalogue.h"

#include <QByteArray>
#include <QVariant>
#include <cstdint>

namespace zelmar::protocol {

class WireWriter {
public:
    // Room for about this many bytes is made at once.
    explicit WireWriter(qsizetype expectedSize = 0) { m_data.reserve(expectedSize); }
    void u8(uint8_t v) { m_data.append(static_cast<char>(v)); }
    void u16(uint16_t v);
    void i32(int32_t v);
    void i64(int64_t v);
    void f64(double v);
    // Returns false when the text does not fit in a u16 byte count.
    bool text(const QString &s);
    bool value(PropType type, const QVariant &v);
    const QByteArray &data() const { return m_data; }

private:
    QByteArray m_data;
};

class WireReader {
public:
    explicit WireReader(const QByteArray &data) : m_data(data) {}
    bool u8(uint8_t *v);
    bool u16(uint16_t *v);
    bool i32(int32_t *v);
    bool i64(int64_t *v);
    bool f64(double *v);
    bool text(QString *s);
    bool value(PropType type, QVariant *v);
    bool atEnd() const { return m_pos == m_data.size(); }

private:
    bool take(qsizetype n, const char **p);
    const QByteArray &m_data;
    qsizetype m_pos = 0;
};

// Code page 1251 on the wire: the driver's text is Unicode, the register's is 1251.
QByteArray toCp1251(const QString &s);
QString fromCp1251(const QByteArray &b);

} // namespace zelmar::protocol
