// Texts of the marking-code checks and of the notifications about sold marked goods.
#include "testbench/pages/marking/untMarkingCodeTables.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Pins the texts that the marking-code helpers build, so a change to their wording or bit layout
// fails here. Q turns a phrase into the helpers' line form: two spaces, then the phrase in double
// quotes. Results with several lines are compared either joined or split on '\n'. The bit tests
// trace values through each bit, and the table test runs every code-to-text helper on codes inside
// its table and on one code outside it.
QString Q(const char *Phrase) { return QStringLiteral("  \"%1\"").arg(QString::fromUtf8(Phrase)); }

const char *const kNotChecked = "код маркировки не может быть проверен фискальным накопителем с использованием ключа проверки КП";
const char *const kChecked = "код маркировки проверен фискальным накопителем с использованием ключа проверки КП";
const char *const kPositive = "результат проверки КП КМ фискальным накопителем с использованием ключа проверки КП положительный";
const char *const kNegative = "результат проверки КП КМ фискальным накопителем с использованием ключа проверки КП отрицательный";

} // namespace

TEST(MarkingCodeTables, LocalCheckResultFromItsTwoBits)
{
    // Zero sets neither bit, so only the not-checked line appears and no verdict line follows.
    EXPECT_EQ(CheckItemLocalResultToStr(0), Q(kNotChecked));
    EXPECT_EQ(CheckItemLocalResultToStr(1), Q(kChecked) + "\n" + Q(kNegative));
    EXPECT_EQ(CheckItemLocalResultToStr(3), Q(kChecked) + "\n" + Q(kPositive));
    // Value 2 shows that the bits are read separately: bit 0 is clear, giving the not-checked
    // line, while bit 1 is set, still giving the positive verdict.
    EXPECT_EQ(CheckItemLocalResultToStr(2), Q(kNotChecked) + "\n" + Q(kPositive));
    // The optional second argument is placed before the quoted phrase.
    EXPECT_EQ(CheckItemLocalResultToStr(0, "x"), "x" + Q(kNotChecked));
}

TEST(MarkingCodeTables, ServerCheckingStatusHasALinePerBit)
{
    // 0 gives every Clear phrase and 31 (the five low bits all set) gives every Set phrase, one
    // line per bit in bit order.
    const QStringList clear = KMServerCheckingStatusToStr(0).split('\n');
    const QStringList set = KMServerCheckingStatusToStr(31).split('\n');
    ASSERT_EQ(clear.size(), 5);
    ASSERT_EQ(set.size(), 5);
    for (int bit = 0; bit < 5; ++bit) {
        const TBitPhrase &row = KMServerCheckingStatusPhrases()[size_t(bit)];
        EXPECT_EQ(clear[bit], Q(row.Clear)) << bit;
        EXPECT_EQ(set[bit], Q(row.Set)) << bit;
    }
    EXPECT_EQ(set[0], Q("код маркировки проверен"));
    EXPECT_EQ(KMServerCheckingStatusToStr(5).split('\n')[1], clear[1]);
}

TEST(MarkingCodeTables, CodeTablesAndTheirOtherValues)
{
    // std::function lets helpers with different parameter types share one row type.
    struct TCase {
        std::function<QString(qint64)> Function;
        qint64 Code;
        const char *Text;
    };
    // Codes outside a table give the unknown-value text, except in KMServerErrorCodeToStr, where
    // 32 gives an empty string.
    const std::vector<TCase> cases = {
        {CheckItemLocalErrorToStr, 0, "КМ проверен в ФН"},
        {CheckItemLocalErrorToStr, 3, "Проверка невозможна, так как отсутствуют теги 91 и / или 92 или их формат неверный"},
        {CheckItemLocalErrorToStr, 5, "неизвестное значение"},
        {MarkingTypeToStr2, 5, "КМ со значением кода проверки длиной 4 символа, не подлежащим проверке в ФН"},
        {MarkingTypeToStr2, 255, "КМ не подлежит проверке"},
        {MarkingTypeToStr2, 6, "неизвестное значение"},
        {KMServerErrorCodeToStr, 0, "Ошибок нет"},
        {KMServerErrorCodeToStr, 255, "Сервер не ответил в течение таймаута или онлайн-проверка не выполнялась"},
        {KMServerErrorCodeToStr, 32, ""},
        {ReasonErrorToStr, 7, "Неверная длина ответа"},
        {ReasonErrorToStr, 6, "неизвестное значение"},
        {MCCheckStatusToStr, 0, "работа с КМ временно заблокирована"},
        {MCCheckStatusToStr, 4, "получен ответ на запрос о статусе КМ в команде B6h"},
        {MCCheckStatusToStr, 5, "неизвестное значение"},
        {MCNotificationStatusToStr, 1, "начато формирование уведомления о реализации"},
        {MCStorageSizeToStr, 3, "более чем 90%"},
        {MCStorageSizeToStr, 4, "неизвестное значение"},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(c.Function(c.Code), QString::fromUtf8(c.Text)) << c.Code;
}
