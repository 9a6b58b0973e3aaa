// CodePage: the 1251 table against the system converter; every byte survives a round trip.
#include "common/CodePage.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <gtest/gtest.h>

namespace {

// Where Qt's windows-1251 decoder gives no single character, or gives the replacement character,
// the table must keep the byte as U+00xx. CharToCp1251 must then return the same byte, so all 256
// bytes round trip.
TEST(CodePage, Cp1251MatchesTheSystemConverter)
{
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const char byte = static_cast<char>(b);
        const QString system = QStringDecoder("windows-1251").decode(QByteArrayView(&byte, 1));
        const QChar mine = Cp1251ToChar(static_cast<quint8>(b));
        if (system.size() == 1 && system.at(0) != QChar::ReplacementCharacter)
            EXPECT_EQ(mine, system.at(0));
        else
            EXPECT_EQ(mine, QChar(static_cast<char16_t>(b))); // undefined byte kept as U+00xx
        quint8 back = 0;
        ASSERT_TRUE(CharToCp1251(mine, &back));
        EXPECT_EQ(back, b);
    }
    EXPECT_EQ(Cp1251ToChar(0x98), QChar(0x0098));
}

// A character with no 1251 byte becomes '?' inside a text, while CharToCp1251 reports it by
// returning false.
TEST(CodePage, TextRoundTrip)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    EXPECT_EQ(StringToCp1251(Cp1251ToString(all)), all);
    EXPECT_EQ(Cp1251ToString(QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2")), QStringLiteral("Привет"));
    EXPECT_EQ(StringToCp1251(u"Ёё№€"), QByteArray("\xA8\xB8\xB9\x88"));
    EXPECT_EQ(StringToCp1251(u"a\u4E2Db"), QByteArray("a?b"));
    quint8 b = 0;
    EXPECT_FALSE(CharToCp1251(QChar(0x2591), &b));
}

// Cp866ByteTo1251 maps one byte to one byte. ASCII is unchanged, and a byte with no 1251
// counterpart, such as box drawing, gives '?'.
TEST(CodePage, Cp866Text)
{
    EXPECT_EQ(Cp866ToString(QByteArray("\x8F\xE0\xA8\xA2\xA5\xE2")), QStringLiteral("Привет"));
    EXPECT_EQ(Cp866ByteTo1251(0xF0), 0xA8); // Ё
    EXPECT_EQ(Cp866ByteTo1251(0xFC), 0xB9); // №
    EXPECT_EQ(Cp866ByteTo1251(0xC4), '?');  // box drawing
    EXPECT_EQ(Cp866ByteTo1251('A'), 'A');
}

} // namespace
