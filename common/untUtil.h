#pragma once
// Unit untUtil. SaveControlParams / LoadControlParams belong to the page framework
// and are not here.

#include "common/BinUtils.h" // TestBit; StrToHex(Bytes) without Spaced
#include "common/Errors.h"
#include "common/untTypes.h"

#include <QByteArray>
#include <QString>

// The driver's Currency: a signed 64-bit count of ten-thousandths (12.34 is 123400).
using Currency = qint64;

// Two upper-case digits per byte of the 8-bit text; with Spaced a blank follows every byte, the
// last included ("01 A2 FF "), without it none ("01A2FF").
QString StrToHex(const QString &Bytes, bool Spaced);
QString StrToHex(const QByteArray &Bytes, bool Spaced);
// BoolToYesNo(TestBit(Value, Bit)).
QString GetBitStr(qint64 Value, int Bit);
// Text, or the translated "не задан" when Text is empty.
QString GetINN(const QString &Text);
QString GetRNM(const QString &Text);
// Text, or "не введен" when Text is empty.
QString GetSerialNumber(const QString &Text);
// Raises EConvertError when Text is longer than 1024 characters, with the message
// 'Некорректное значение в поле "FieldName"'.
void CheckIntStr(const QString &Text, const QString &FieldName);
// A user-entered amount: "," or "." as the separator, blanks ignored, within
// -10995116277..10995116277, rounded with ExRound to 0.01, returned as Currency. Anything else
// ("inf", "nan", "0x10", junk, out of range) raises EConvertError with the message
// "Некорректное значение в поле" CR LF "\"FieldName\"". Never touches the process locale.
Currency GetSumm(const QString &Text, const QString &FieldName);
// Code page 866 to code page 1251, byte by byte; characters 1251 lacks (box drawing 176..223,
// and 249, 251, 254) become '?'.
char Char866To1251(char C);
QByteArray Str866To1251(const QByteArray &Text);
// The same on 8-bit text (each character one 1251 byte, see CodePage.h): the result shows the
// 866 text's characters.
QString Str866To1251(const QString &Text);
// The device's one-byte TCP port code: DecodeTCPPort(0x70) = 28720.
int DecodeTCPPort(int Code);
int EncodeTCPPort(int Port);
