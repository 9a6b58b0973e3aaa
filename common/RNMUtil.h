#pragma once
// Unit RNMUtil: the registration number of a register (RNM) and its check value.
//
// An RNM is the ordinal part zero-filled on the left to 10 characters, followed by the check
// value zero-filled to 6 digits. The check value is the CRC-16/CCITT-FALSE, in decimal, of the
// ordinal part, the taxpayer number and the register's factory number, zero-filled to 10, 12
// and 20 characters and joined in that order; each character contributes the low 8 bits of its
// code. Zero filling never cuts: a longer text is used as it is (so an ordinal part of 12
// characters gives an RNM of 18).

#include <QString>

// Pads Text on the left with "0" up to Width characters; a longer text is returned unchanged.
QString ZeroFill(const QString &Text, int Width);
// The check value of the RNM (the CRC as a number, before it is written with 6 digits).
quint16 RNMCheckValue(const QString &Ordinal, const QString &INN, const QString &Serial);
QString MakeRNM(const QString &Ordinal, const QString &INN, const QString &Serial);
// True when RNM is exactly the RNM made from its first 10 characters, INN and Serial.
bool IsValidRNM(const QString &RNM, const QString &INN, const QString &Serial);
