/*
 * Converts between dotted IPv4 text and four integer octets, and moves the octets to and from four
 * consecutive cells in row 1 of a register table. ParseIPv4 is the strict check; AddressOfField
 * wraps it and turns a failure into an EError naming the field.
 */
#include "wizard/network/NetAddress.h"

#include "common/Errors.h"
#include "wizard/frame/WizardText.h"
#include "wizard/frame/untController.h"

#include <QStringList>

namespace wizard {

std::optional<TOctets> ParseIPv4(const QString &Text)
{
    const QStringList parts = Text.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 4)
        return std::nullopt;
    TOctets octets{};
    for (int i = 0; i < 4; ++i) {
        const QString &p = parts[i];
        // At most three digits per part, so "0010" fails, while "010" passes and reads as 10.
        if (p.isEmpty() || p.size() > 3)
            return std::nullopt;
        for (const QChar c : p)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        octets[size_t(i)] = p.toInt();
        if (octets[size_t(i)] > 255)
            return std::nullopt;
    }
    return octets;
}

TOctets AddressOfField(const QString &Text, const QString &FieldLabel)
{
    if (const std::optional<TOctets> octets = ParseIPv4(Text))
        return *octets;
    QString name = FieldLabel;
    // A label such as "IP адрес:" appears in the message as "IP адрес".
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    throw EError(FormatWizardRes("Неверный адрес в поле \"%s\": \"%s\"", {name, Text.trimmed()}));
}

QString OctetsToStr(const TOctets &Octets)
{
    return QStringLiteral("%1.%2.%3.%4").arg(Octets[0]).arg(Octets[1]).arg(Octets[2]).arg(Octets[3]);
}

QString ReadAddressCells(TZelmar &Driver, int Table, int FirstField)
{
    TOctets octets{};
    // Fields FirstField to FirstField+3 in order; for example, FirstField 3 reads fields 3, 4, 5
    // and 6 as the four octets.
    for (int i = 0; i < 4; ++i)
        octets[size_t(i)] = ReadTableInteger(Driver, Table, 1, FirstField + i);
    return OctetsToStr(octets);
}

void WriteAddressCells(TZelmar &Driver, int Table, int FirstField, const TOctets &Octets)
{
    for (int i = 0; i < 4; ++i)
        WriteTableValue(Driver, Table, 1, FirstField + i, Octets[size_t(i)]);
}

} // namespace wizard
