#pragma once
// Code pages 1251 and 866 as tables (no dependency on driver/).
//
// "8-bit text" in the common units (and in the driver properties that carry bytes as
// characters) is a QString holding one character per byte, mapped through code page 1251:
// byte 0xC0 is 'А', byte 0x41 is 'A'. Byte 0x98, which 1251 leaves undefined, maps to U+0098,
// so every byte string survives the trip bytes -> text -> bytes unchanged. A character that has
// no 1251 byte becomes '?' on the way back.
//
// The 1251 table is built once from the system converter (QStringDecoder "windows-1251"). The
// 866 table is the standard mapping written out here; tests check it against the system's
// "IBM866" converter.

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringView>

// Byte -> character of code page 1251.
QChar Cp1251ToChar(quint8 Byte);
// Character -> byte of code page 1251; false when the character has none.
bool CharToCp1251(QChar Char, quint8 *Byte);
// Whole texts: one character per byte; characters without a 1251 byte become '?'.
QString Cp1251ToString(QByteArrayView Bytes);
QByteArray StringToCp1251(QStringView Text);

// Byte -> character of code page 866 (bytes 0..127 are ASCII).
QChar Cp866ToChar(quint8 Byte);
QString Cp866ToString(QByteArrayView Bytes);
// Character -> byte of code page 866; false when the character has none.
bool CharToCp866(QChar Char, quint8 *Byte);
// A whole text as code page 866 bytes; characters without an 866 byte become '?'.
QByteArray StringToCp866(QStringView Text);
// Byte of code page 866 -> byte of code page 1251 for the same character; '?' when 1251 has none.
quint8 Cp866ByteTo1251(quint8 Byte);
