#pragma once
// Network addresses on the link pages: the dotted text of an address field and the four octet
// cells a register keeps it in.

#include <QString>
#include <array>
#include <optional>

class TZelmar;

namespace wizard {

using TOctets = std::array<int, 4>;

// Four decimal octets 0..255 separated by dots (blanks around the whole allowed); nothing for
// any other text.
std::optional<TOctets> ParseIPv4(const QString &Text);
// The address field's text as octets; raises EError naming the field (its label without the
// colon) when it is not an address.
TOctets AddressOfField(const QString &Text, const QString &FieldLabel);
QString OctetsToStr(const TOctets &Octets);

// Four octet cells of a table row 1, FirstField first ("%d.%d.%d.%d").
QString ReadAddressCells(TZelmar &Driver, int Table, int FirstField);
void WriteAddressCells(TZelmar &Driver, int Table, int FirstField, const TOctets &Octets);

} // namespace wizard
