/*
 * Formats numeric answer fields about marking codes as report text in two ways. Coded values are
 * looked up in TCodeText tables through CodeToText, with a fallback text for codes a table lacks.
 * Bit masks use TBitPhrase rows, where each row's bit picks one of two phrases, printed quoted on
 * a line of its own. Every phrase is marked with N_ and passed through GetRes only when the text
 * is built, so the tables hold untranslated source strings.
 */
#include "testbench/pages/marking/untMarkingCodeTables.h"

#include "common/LangUtils.h"

#include <QStringList>

namespace {

// Fallback for Text when a table has no row for the code; KMServerErrorCodeToStr passes an empty
// text instead.
const char *const kUnknownValue = N_("неизвестное значение");

// Bit 0 of the local result; its phrase is always printed, Set or Clear.
constexpr TBitPhrase kLocalChecked = {0, N_("код маркировки проверен фискальным накопителем с использованием ключа проверки КП"),
                                      N_("код маркировки не может быть проверен фискальным накопителем с использованием ключа проверки КП")};
// Bit 1; printed only when bit 0 or bit 1 is set.
constexpr TBitPhrase kLocalPositive = {1, N_("результат проверки КП КМ фискальным накопителем с использованием ключа проверки КП положительный"),
                                       N_("результат проверки КП КМ фискальным накопителем с использованием ключа проверки КП отрицательный")};

constexpr TCodeText kLocalErrors[] = {
    {0, N_("КМ проверен в ФН")},
    {1, N_("КМ данного типа не подлежит проверке в ФН")},
    {2, N_("ФН не содержит ключ проверки кода проверки этого КМ")},
    {3, N_("Проверка невозможна, так как отсутствуют теги 91 и / или 92 или их формат неверный")},
    {4, N_("Внутренняя ошибка в ФН при проверке этого КМ")},
};

constexpr TCodeText kMarkingTypes2[] = {
    {0, N_("Тип КМ не идентифицирован")},
    {1, N_("Короткий КМ")},
    {2, N_("КМ со значением кода проверки длиной 88 символов, подлежащим проверке в ФН")},
    {3, N_("КМ со значением кода проверки длиной 44 символа, не подлежащим проверке в ФН")},
    {4, N_("КМ со значением кода проверки длиной 44 символа, подлежащим проверке в ФН")},
    {5, N_("КМ со значением кода проверки длиной 4 символа, не подлежащим проверке в ФН")},
    {255, N_("КМ не подлежит проверке")},
};

constexpr TCodeText kServerErrors[] = {
    {0, N_("Ошибок нет")},
    {255, N_("Сервер не ответил в течение таймаута или онлайн-проверка не выполнялась")},
};

constexpr TBitPhrase kServerStatus[] = {
    {0, N_("код маркировки проверен"), N_("код маркировки не был проверен ФН и (или) ОИСМ")},
    {1, N_("результат проверки КП КМ положительный"),
     N_("результат проверки КП КМ отрицательный или код маркировки не был проверен")},
    {2, N_("проверка статуса ОИСМ выполнена"), N_("сведения о статусе товара от ОИСМ не получены")},
    {3, N_("от ОИСМ получены сведения, что планируемый статус товара корректен"),
     N_("от ОИСМ получены сведения, что планируемый статус товара некорректен или сведения о статусе товара от ОИСМ не получены")},
    {4, N_("результат проверки КП КМ сформирован ККТ, работающей в автономном режиме"),
     N_("результат проверки КП КМ и статуса товара сформирован ККТ, работающей в режиме передачи данных")},
};

// There is no row for 6, so code 6 gets the fallback text like any other unnamed code.
constexpr TCodeText kReasons[] = {
    {1, N_("Неверный фискальный признак")},
    {2, N_("Неверный формат ответа")},
    {3, N_("Неверный номер запроса в ответе")},
    {4, N_("Неверный номер ФН")},
    {5, N_("Неверный CRC блока данных")},
    {7, N_("Неверная длина ответа")},
};

constexpr TCodeText kCheckStates[] = {
    {0, N_("работа с КМ временно заблокирована")},
    {1, N_("нет КМ на проверке")},
    {2, N_("передан КМ в команде B1h")},
    {3, N_("сформирован запрос о статусе КМ в команде B5h")},
    {4, N_("получен ответ на запрос о статусе КМ в команде B6h")},
};

constexpr TCodeText kNotificationStates[] = {
    {0, N_("уведомление о реализации не формируется")},
    {1, N_("начато формирование уведомления о реализации")},
};

constexpr TCodeText kStorageSizes[] = {
    {0, N_("менее чем 50%")},
    {1, N_("от 50 до 80%")},
    {2, N_("от 80 до 90%")},
    {3, N_("более чем 90%")},
};

// A phrase as the reports print it: two blanks, then the phrase in double quotation marks.
QString Quoted(const char *Phrase) { return QStringLiteral("  \"%1\"").arg(GetRes(Phrase)); }

// The unsigned cast keeps the shift defined for negative values; e.g. Value 5 with Bit 2 gives (5
// >> 2) & 1 = 1, so the Set phrase is chosen.
QString PhraseOf(const TBitPhrase &Row, qint64 Value)
{
    return Quoted((quint64(Value) >> Row.Bit) & 1u ? Row.Set : Row.Clear);
}

// Passes GetRes so the phrase found in the table, or Other, is looked up in the catalogue.
QString Text(std::span<const TCodeText> Table, qint64 Code, const char *Other = kUnknownValue)
{
    return CodeToText(Table, Code, Other, GetRes);
}

} // namespace

QString CheckItemLocalResultToStr(qint64 Value, const QString &Prefix)
{
    QString text = Prefix + PhraseOf(kLocalChecked, Value);
    // Example: Value 0 gives only the Clear phrase of bit 0; Value 2 gives bit 0's Clear phrase
    // and then bit 1's Set phrase; Value 3 gives both Set phrases.
    const bool checked = Value & 1;
    const bool positive = Value & 2;
    if (positive || checked)
        text += QLatin1Char('\n') + PhraseOf(kLocalPositive, Value);
    return text;
}

QString CheckItemLocalErrorToStr(qint64 Code) { return Text(kLocalErrors, Code); }
QString MarkingTypeToStr2(qint64 Code) { return Text(kMarkingTypes2, Code); }
QString KMServerErrorCodeToStr(qint64 Code) { return Text(kServerErrors, Code, ""); }

QString KMServerCheckingStatusToStr(qint64 Value)
{
    QStringList lines;
    for (const TBitPhrase &row : kServerStatus)
        lines << PhraseOf(row, Value);
    return lines.join(QLatin1Char('\n'));
}

QString ReasonErrorToStr(qint64 Code) { return Text(kReasons, Code); }
QString MCCheckStatusToStr(qint64 Code) { return Text(kCheckStates, Code); }
QString MCNotificationStatusToStr(qint64 Code) { return Text(kNotificationStates, Code); }
QString MCStorageSizeToStr(qint64 Code) { return Text(kStorageSizes, Code); }

// The span views the namespace-scope array itself, so it stays valid for the whole run.
std::span<const TBitPhrase> KMServerCheckingStatusPhrases() { return kServerStatus; }
