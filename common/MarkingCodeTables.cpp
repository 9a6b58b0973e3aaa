/*
 * Turns raw status and error codes from marking-code checks into report texts. Code tables map
 * listed numbers to phrases through CodeToText. Bit tables pick, for one bit of a value, the
 * phrase for that bit set or clear. Each bit phrase is indented by two blanks and wrapped in
 * double quotes, and several bits give lines joined by line feeds.
 */
#include "common/MarkingCodeTables.h"

#include "common/LangUtils.h"

#include <QStringList>

namespace {

// Default Other argument of Fixed, passed to CodeToText with every table whose caller gives no
// other text.
const char *const kUnknownValue = FIXED_("неизвестное значение");

constexpr TBitPhrase kLocalChecked = {0, FIXED_("код маркировки проверен фискальным накопителем с использованием ключа проверки КП"),
                                      FIXED_("код маркировки не может быть проверен фискальным накопителем с использованием ключа проверки КП")};
constexpr TBitPhrase kLocalPositive = {1, FIXED_("результат проверки КП КМ фискальным накопителем с использованием ключа проверки КП положительный"),
                                       FIXED_("результат проверки КП КМ фискальным накопителем с использованием ключа проверки КП отрицательный")};

constexpr TCodeText kLocalErrors[] = {
    {0, FIXED_("КМ проверен в ФН")},
    {1, FIXED_("КМ данного типа не подлежит проверке в ФН")},
    {2, FIXED_("ФН не содержит ключ проверки кода проверки этого КМ")},
    {3, FIXED_("Проверка невозможна, так как отсутствуют теги 91 и / или 92 или их формат неверный")},
    {4, FIXED_("Внутренняя ошибка в ФН при проверке этого КМ")},
};

constexpr TCodeText kMarkingTypes2[] = {
    {0, FIXED_("Тип КМ не идентифицирован")},
    {1, FIXED_("Короткий КМ")},
    {2, FIXED_("КМ со значением кода проверки длиной 88 символов, подлежащим проверке в ФН")},
    {3, FIXED_("КМ со значением кода проверки длиной 44 символа, не подлежащим проверке в ФН")},
    {4, FIXED_("КМ со значением кода проверки длиной 44 символа, подлежащим проверке в ФН")},
    {5, FIXED_("КМ со значением кода проверки длиной 4 символа, не подлежащим проверке в ФН")},
    {255, FIXED_("КМ не подлежит проверке")},
};

// Only codes 0 and 255 are listed; for this table KMServerErrorCodeToStr passes an empty Other
// instead of kUnknownValue.
constexpr TCodeText kServerErrors[] = {
    {0, FIXED_("Ошибок нет")},
    {255, FIXED_("Сервер не ответил в течение таймаута или онлайн-проверка не выполнялась")},
};

// Rows for bits 0 to 4 in order; KMServerCheckingStatusToStr prints one line per row in this
// order, so adding a row adds a line.
constexpr TBitPhrase kServerStatus[] = {
    {0, FIXED_("код маркировки проверен"), FIXED_("код маркировки не был проверен ФН и (или) ОИСМ")},
    {1, FIXED_("результат проверки КП КМ положительный"),
     FIXED_("результат проверки КП КМ отрицательный или код маркировки не был проверен")},
    {2, FIXED_("проверка статуса ОИСМ выполнена"), FIXED_("сведения о статусе товара от ОИСМ не получены")},
    {3, FIXED_("от ОИСМ получены сведения, что планируемый статус товара корректен"),
     FIXED_("от ОИСМ получены сведения, что планируемый статус товара некорректен или сведения о статусе товара от ОИСМ не получены")},
    {4, FIXED_("результат проверки КП КМ сформирован ККТ, работающей в автономном режиме"),
     FIXED_("результат проверки КП КМ и статуса товара сформирован ККТ, работающей в режиме передачи данных")},
};

// Codes 0 and 6 have no row, so they reach CodeToText as unlisted codes.
constexpr TCodeText kReasons[] = {
    {1, FIXED_("Неверный фискальный признак")},
    {2, FIXED_("Неверный формат ответа")},
    {3, FIXED_("Неверный номер запроса в ответе")},
    {4, FIXED_("Неверный номер ФН")},
    {5, FIXED_("Неверный CRC блока данных")},
    {7, FIXED_("Неверная длина ответа")},
};

constexpr TCodeText kMessageStates[] = {
    {0, FIXED_("нет активного обмена")},
    {1, FIXED_("начато чтение уведомления")},
    {2, FIXED_("ожидание квитанции на уведомление")},
};

constexpr TCodeText kCheckStates[] = {
    {0, FIXED_("работа с КМ временно заблокирована")},
    {1, FIXED_("нет КМ на проверке")},
    {2, FIXED_("передан КМ в команде B1h")},
    {3, FIXED_("сформирован запрос о статусе КМ в команде B5h")},
    {4, FIXED_("получен ответ на запрос о статусе КМ в команде B6h")},
};

constexpr TCodeText kNotificationStates[] = {
    {0, FIXED_("уведомление о реализации не формируется")},
    {1, FIXED_("начато формирование уведомления о реализации")},
};

constexpr TCodeText kStorageSizes[] = {
    {0, FIXED_("менее чем 50%")},
    {1, FIXED_("от 50 до 80%")},
    {2, FIXED_("от 80 до 90%")},
    {3, FIXED_("более чем 90%")},
};

// A phrase as the reports print it: two blanks, then the phrase in double quotation marks.
QString Quoted(const char *Phrase) { return QStringLiteral("  \"%1\"").arg(QString::fromUtf8(Phrase)); }

QString PhraseOf(const TBitPhrase &Row, qint64 Value)
{
    // Tests bit Row.Bit of Value's unsigned bit pattern, so a negative Value is read by its
    // two's-complement bits; e.g. Value 6 (binary 110) gives Set for bit 1 and Clear for bit 0.
    return Quoted((quint64(Value) >> Row.Bit) & 1u ? Row.Set : Row.Clear);
}

QString Fixed(std::span<const TCodeText> Table, qint64 Code, const char *Other = kUnknownValue)
{
    return CodeToText(Table, Code, Other, TTextKind::Fixed);
}

} // namespace

QString CheckItemLocalResultToStr(qint64 Value, const QString &Prefix)
{
    // The bit 0 phrase always comes first; the bit 1 phrase follows on a second line only when bit
    // 0 or bit 1 is set, e.g. 0 gives one line, 1 gives bit 0 set then bit 1 clear, 2 gives bit 0
    // clear then bit 1 set.
    QString text = Prefix + PhraseOf(kLocalChecked, Value);
    const bool checked = Value & 1;
    const bool positive = Value & 2;
    if (positive || checked)
        text += QLatin1Char('\n') + PhraseOf(kLocalPositive, Value);
    return text;
}

QString CheckItemLocalErrorToStr(qint64 Code) { return Fixed(kLocalErrors, Code); }
QString MarkingTypeToStr2(qint64 Code) { return Fixed(kMarkingTypes2, Code); }
QString KMServerErrorCodeToStr(qint64 Code) { return Fixed(kServerErrors, Code, ""); }

QString KMServerCheckingStatusToStr(qint64 Value)
{
    // Every row adds one line, set or clear, so the result always has as many lines as
    // kServerStatus has rows, joined without a trailing line feed; e.g. 3 gives the set phrases of
    // bits 0 and 1 and the clear phrases of bits 2 to 4.
    QStringList lines;
    for (const TBitPhrase &row : kServerStatus)
        lines << PhraseOf(row, Value);
    return lines.join(QLatin1Char('\n'));
}

QString ReasonErrorToStr(qint64 Code) { return Fixed(kReasons, Code); }
QString MessageStateToStr(qint64 Code) { return Fixed(kMessageStates, Code); }
QString MCCheckStatusToStr(qint64 Code) { return Fixed(kCheckStates, Code); }
QString MCNotificationStatusToStr(qint64 Code) { return Fixed(kNotificationStates, Code); }
QString MCStorageSizeToStr(qint64 Code) { return Fixed(kStorageSizes, Code); }

// The same rows KMServerCheckingStatusToStr uses, as a span over static storage that stays valid
// for the whole run.
std::span<const TBitPhrase> KMServerCheckingStatusPhrases() { return kServerStatus; }
