#pragma once
// Unit INNUtil: the check digits of a taxpayer number (INN).
//
// An INN has 10 digits (a legal entity; the 10th is a check digit) or 12 digits (an individual;
// the 11th and 12th are check digits). The check digit for position k is the sum of the digits in
// positions 1 to k-1, each multiplied by the weights 3, 7, 2, 4, 10, 3, 5, 9, 4, 6, 8 aligned so
// that the digit in position k-1 gets the last weight (8), taken modulo 11 and then modulo 10.

#include <QString>

// The check digit for Position (10, 11 or 12) of Digits, which must hold at least Position - 1
// characters. A character that is not a digit raises EConvertError (the integer conversion
// error naming the character); a position outside 10..12 or too short a text raises EError.
int INNCheckDigit(const QString &Digits, int Position);
// True when Text is a 10- or 12-digit INN whose check digits are right; any other length is
// false. A character that is not a digit raises EConvertError.
bool IsValidINN(const QString &Text);
