// The source scan behind the catalogue check: what it takes for a marked text, and what it must
// not take for one (comments, character literals, digit separators, a call that is not a marker).
#include "tests/locale/SourceTexts.h"
#include "tests/support/ChildProcess.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QStringList kMarkers = {QStringLiteral("N_"), QStringLiteral("GetRes"), QStringLiteral("FIXED_")};

TEST(SourceTexts, FindsEveryLiteralWithTheMarkersAroundIt)
{
    const QByteArray source = R"SRC(// "в комментарии" N_("нет")
/* N_("и здесь
нет") */
const char *a = N_("Раз");
QString b = GetRes(N_("Два " /* между */ "и "
                      "три"));
QString c = Other("Четыре");
QString d = GetRes ( "Пять\t\"кавычки\"\n" );
char q = '"'; int n = 1'000'000; char e = '\'';
auto f = FIXED_(u8"Шесть");
auto g = N_(R"x(Семь "сырой")x");
QString h = GetRes(cond ? "нет" : "тоже нет");
auto i = N_("\x41\101\u0416");
)SRC";
    const std::vector<SourceText> texts = ScanSourceTexts(source, kMarkers);
    struct Expected {
        int line;
        const char *text;
        QStringList markers;
    };
    const std::vector<Expected> expected = {
        {4, "Раз", {"N_"}},
        {5, "Два и три", {"GetRes", "N_"}},
        {7, "Четыре", {}},
        {8, "Пять\t\"кавычки\"\n", {"GetRes"}},
        {10, "Шесть", {"FIXED_"}},
        {11, "Семь \"сырой\"", {"N_"}},
        {12, "нет", {}},
        {12, "тоже нет", {}},
        {13, "AAЖ", {"N_"}},
    };
    ASSERT_EQ(texts.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(texts[i].line, expected[i].line) << i;
        EXPECT_EQ(texts[i].text, QByteArray(expected[i].text)) << i;
        EXPECT_EQ(texts[i].markers, expected[i].markers) << i << " " << expected[i].text;
    }
}

TEST(SourceTexts, TellsRussianTexts)
{
    EXPECT_TRUE(HasCyrillic("[да]"));
    EXPECT_TRUE(HasCyrillic("TCP порт"));
    EXPECT_FALSE(HasCyrillic("TCP/IP %1"));
    EXPECT_FALSE(HasCyrillic(""));
}

// A catalogue written by msgfmt from a small .po: its entries, the header left out; a file that
// is not a catalogue reads as nothing, with the reason.
TEST(SourceTexts, ReadsCompiledCatalogues)
{
    QTemporaryDir dir;
    const QString po = dir.filePath(QStringLiteral("x.po"));
    const QString mo = dir.filePath(QStringLiteral("x.mo"));
    QFile f(po);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
            "msgid \"Да\"\nmsgstr \"Yes\"\n\nmsgid \"Строка\\nвторая\"\nmsgstr \"Line\\nsecond\"\n");
    f.close();
    const ChildProcess::Result msgfmt = ChildProcess::run(QStringLiteral("msgfmt"), {QStringLiteral("-o"), mo, po}, 30000, std::nullopt, true);
    ASSERT_EQ(msgfmt.exitCode, 0) << msgfmt.startError.toStdString() << msgfmt.output.toStdString();
    QString error;
    const QHash<QByteArray, QByteArray> entries = ReadMoFile(mo, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(entries.size(), 2);
    EXPECT_EQ(entries.value("Да"), QByteArray("Yes"));
    EXPECT_EQ(entries.value("Строка\nвторая"), QByteArray("Line\nsecond"));

    EXPECT_TRUE(ReadMoFile(po, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
