// Texts of the fiscal storage's codes: document types, errors, states and bit masks.
#include "common/FNCodeTables.h"
#include "common/LangUtils.h"
#include "common/PrinterTypes.h"

#include <QApplication>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

// One row: a code and the text expected for it, written as a UTF-8 literal.
struct TCase {
    qint64 Code;
    const char *Text;
};

// Runs each code through Function and compares the result with the text decoded from UTF-8,
// putting the table's name and the code into any failure message. Because it takes std::function,
// a caller can pass a lambda that adapts the argument type, as KeyUpdateCommandAnswers does.
void ExpectTable(const std::function<QString(qint64)> &Function, const std::vector<TCase> &Cases, const char *Name)
{
    for (const TCase &c : Cases)
        EXPECT_EQ(Function(c.Code), QString::fromUtf8(c.Text)) << Name << " of " << c.Code;
}

} // namespace

TEST(FNCodeTables, FindDocumentTypes)
{
    // Codes 4 and 41 give the same text. Unlisted codes fall to the unknown-type text, including
    // -1 and 0x100000001. The last one shows the code is not cut to 32 bits, which would turn it
    // into 1.
    ExpectTable(FNFindDocumentTypeToStr,
                {{0, "Нет открытого документа"},
                 {1, "Отчет о регистрации"},
                 {2, "Отчет об открытии смены"},
                 {3, "Кассовый чек"},
                 {4, "Бланк строгой отчетности"},
                 {41, "Бланк строгой отчетности"},
                 {5, "Отчет о закрытии смены"},
                 {6, "Отчет о закрытии фискального накопителя"},
                 {7, "Подтверждение оператора"},
                 {11, "Отчет об изменении параметров регистрации"},
                 {21, "Отчет о текущем состоянии расчетов"},
                 {31, "Кассовый чек коррекции"},
                 {8, "Неизвестный тип документа"},
                 {-1, "Неизвестный тип документа"},
                 {0x100000001LL, "Неизвестный тип документа"}},
                "FNFindDocumentTypeToStr");
}

TEST(FNCodeTables, StatusDocumentTypes)
{
    // This table numbers its types differently from the find table. Code 4 here gives the text
    // that code 3 gives there, and the gaps at 3 and 22 between known codes fall to the
    // unknown-type text.
    ExpectTable(FNStatusDocumentTypeToStr,
                {{0, "Нет открытого документа"},
                 {1, "Отчет о регистрации"},
                 {2, "Отчет об открытии смены"},
                 {3, "Неизвестный тип документа"},
                 {4, "Кассовый чек"},
                 {8, "Отчет о закрытии смены"},
                 {16, "Отчет о закрытии фискального накопителя"},
                 {17, "Бланк строгой отчетности"},
                 {18, "Отчет об изменении параметров регистрации в связи с заменой ФН"},
                 {19, "Отчет об изменении параметров регистрации"},
                 {20, "Кассовый чек коррекции"},
                 {21, "Бланк строгой отчетности коррекции"},
                 {22, "Неизвестный тип документа"},
                 {23, "Отчет о текущем состоянии расчетов"},
                 {255, "Неизвестный тип документа"}},
                "FNStatusDocumentTypeToStr");
}

TEST(FNCodeTables, ErrorDescriptions)
{
    // The table is sparse. Gaps inside the range, such as 15, 19 and 34, and the ends 0 and 255
    // all give the unknown-code text, and known codes jump from 36 to 48, 121 and 160.
    ExpectTable(GetFNErrorDescription,
                {{0, "Неизвестный код ошибки"},
                 {1, "Неизвестная команда, неверный формат посылки или неизвестные параметры"},
                 {2, "Другое состояние ФН"},
                 {3, "Отказ ФН"},
                 {4, "Отказ КС"},
                 {5, "Параметры команды не соответствуют сроку жизни ФН"},
                 {6, "Архив ФН переполнен"},
                 {7, "Неверные дата и/или время"},
                 {8, "Нет запрошенных данных"},
                 {9, "Некорректное значение параметров команды"},
                 {10, "Некорректная команда"},
                 {11, "Неразрешенные реквизиты"},
                 {12, "Дублирование данных"},
                 {13, "Отсутствуют данные, необходимые для корректного учета в ФН"},
                 {14, "Количество позиций в документе превысило допустимый предел"},
                 {15, "Неизвестный код ошибки"},
                 {16, "Превышение размеров TLV данных"},
                 {17, "Нет транспортного соединения"},
                 {18, "Исчерпан ресурс ФН"},
                 {19, "Неизвестный код ошибки"},
                 {20, "Ограничение ресурса ФН"},
                 {21, "Исчерпан ресурс Ожидания передачи сообщения"},
                 {22, "Продолжительность смены более 24 часов"},
                 {23, "Некорректные данные о промежутке времени между фискальными документами"},
                 {24, "Некорректный реквизит, переданный ККТ в ФН"},
                 {25, "Реквизит не соответствует установкам при регистрации"},
                 {32, "Ошибка при обработке ответа в ФН"},
                 {33, "Нет связи с ФН. Фатальная ошибка !!!"},
                 {34, "Неизвестный код ошибки"},
                 {35, "Ошибка сервиса обновления ключей проверки кодов маркировки"},
                 {36, "Неизвестный ответ сервиса обновления ключей проверки"},
                 {48, "ФН не отвечает"},
                 {121, "Ошибка часов"},
                 {160, "Запрещена работа с маркированным товарами"},
                 {161, "Неверная последовательность команд группы Bxh"},
                 {162, "Работа с маркированными товарами временно заблокирована"},
                 {163, "Переполнена таблица хранения КМ"},
                 {170, "В блоке TLV отсутствуют необходимые реквизиты"},
                 {172, "В реквизите 2007 содержится КМ, который ранее не проверялся в ФН"},
                 {255, "Неизвестный код ошибки"}},
                "GetFNErrorDescription");
}

TEST(FNCodeTables, TwoStateCodes)
{
    // These three functions have texts for 0 and 1 only. Any other code, including -1, gives the
    // shared unknown-value text.
    ExpectTable(FNDocumentDataToStr, {{0, "Нет данных документа"}, {1, "Получены данные документа"}, {2, "Неизвестное значение"}, {-1, "Неизвестное значение"}},
                "FNDocumentDataToStr");
    ExpectTable(FNSessionStateToStr, {{0, "Смена закрыта"}, {1, "Смена открыта"}, {2, "Неизвестное значение"}}, "FNSessionStateToStr");
    ExpectTable(FNVersionTypeToStr, {{0, "Отладочная версия"}, {1, "Серийная версия"}, {7, "Неизвестное значение"}}, "FNVersionTypeToStr");
}

TEST(FNCodeTables, OSUSupportStartsWithTheCode)
{
    // Each text begins with the decimal code and a comma, even for an unknown code: 7 gives "7, "
    // followed by the unknown-answer text.
    ExpectTable(OSUSupportStatusToStr,
                {{0, "0, ФН поддерживает ОСУ, функция не активна"},
                 {1, "1, ФН поддерживает ОСУ, функция активна"},
                 {255, "255, ФН не поддерживает ОСУ"},
                 {7, "7, Неизвестный код ответа"}},
                "OSUSupportStatusToStr");
}

TEST(FNCodeTables, ReasonCodes)
{
    // Code 0 gives an empty string rather than an unknown text, and 5 is the first code with no
    // meaning.
    ExpectTable(ReasonCodeToStr,
                {{0, ""}, {1, "Замена ФН"}, {2, "Замена ОФД"}, {3, "Изменение реквизитов"}, {4, "Изменение настроек ККТ"}, {5, "Неизвестный код"}},
                "ReasonCodeToStr");
}

TEST(FNCodeTables, KeyUpdateCommandAnswers)
{
    // The lambda narrows the code to int because UpdateKeysAnswerToStr takes int. Counts 0, 1 and
    // 2 are separate rows because each expects a different word form.
    ExpectTable([](qint64 b) { return UpdateKeysAnswerToStr(int(b)); },
                {{0, "Успешно. 0 ключей обновлено"},
                 {1, "Успешно. 1 ключ обновлен"},
                 {2, "Успешно. 2 ключа обновлено"},
                 {3, "Неизвестный ответ"},
                 {0xFE, "Ошибка. См. напечатанное.\n Либо не поддерживается данной прошивкой,\n либо ключи уже обновлены"},
                 {0xFF, "Нет связи с сервером ОКП"}},
                "UpdateKeysAnswerToStr");
}

// The key count is the status shifted right by two bits as an unsigned pattern: 13 gives 3,
// 0x80000000 gives 536870912, and -1 gives 0x3FFFFFFF. Status bit 1, as in 3 and 2, brings the
// long not-done line. Result 254 has a fixed text, 255 a no-link header, and other results use the
// FN error texts, as 35 and 99 show.
TEST(FNCodeTables, KeyUpdateStateCombinesResultAndStatus)
{
    struct TKeysCase {
        int Result, Status;
        const char *Text;
    };
    const TKeysCase cases[] = {
        {0, 0, "ОБНОВЛЕНО КЛЮЧЕЙ: 0, ОШИБОК НЕТ"},
        // bits 0, 2 and 3: three keys, and the update is reported as not done
        {0, 13, "ОБНОВЛЕНО КЛЮЧЕЙ: 3, ОШИБОК НЕТ\nОбновление ключей проверки не выполнено."},
        // bits 0 and 1: only the longer text
        {0, 3, "ОБНОВЛЕНО КЛЮЧЕЙ: 0, ОШИБОК НЕТ\nОбновление ключей проверки не выполнено. Обратитесь в службу технической поддержки"},
        {254, 0, "Обновление не требуется"},
        {255, 2, "НЕТ СВЯЗИ\nОбновление ключей проверки не выполнено. Обратитесь в службу технической поддержки"},
        {35, 0, "Ошибка сервиса обновления ключей проверки кодов маркировки"},
        {99, 0, "Неизвестный код ошибки"},
        // the count is the status shifted as an unsigned pattern
        {0, int(0x80000000u), "ОБНОВЛЕНО КЛЮЧЕЙ: 536870912, ОШИБОК НЕТ"},
    };
    // Both the result and the status go into the failure message.
    for (const TKeysCase &c : cases)
        EXPECT_EQ(GetUpdateKeysResult(c.Result, c.Status), QString::fromUtf8(c.Text)) << c.Result << "/" << c.Status;
    EXPECT_EQ(GetKeysCount(13), 3);
    EXPECT_EQ(GetKeysCount(-1), 0x3FFFFFFF);
}

TEST(FNCodeTables, BitTablesNameTheirBitsInOrder)
{
    // One row pairs a bit table with its bit numbers in order and its first and last labels.
    struct TBitCase {
        std::span<const TBitText> Table;
        std::vector<int> Bits;
        const char *First;
        const char *Last;
    };
    const TBitCase cases[] = {
        {FNLifeStateBits(), {0, 1, 2, 3}, "Проведена настройка ФН", "Закончена передача фискальных данных в ОФД"},
        {WorkModeBits(), {0, 1, 2, 3, 4, 5, 6, 7}, "Шифрование", "Оптовая торговля с организациями и ИП"},
        {TaxSystemBits(), {0, 1, 2, 3, 4, 5}, "ОСН", "Патент"},
        {WorkModeExBits(), {0, 1, 2, 3, 4, 5, 6, 7}, "Продажа подакцизного товара", "ККТ с торговым автоматом (1.2)"},
        {RegistrationReasonCodeExBits(),
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 31},
         "Замена фискального накопителя", "Иные причины"},
    };
    // Each table must list exactly the given bits in ascending order, with no extra rows, and its
    // first and last labels are pinned.
    for (const TBitCase &c : cases) {
        std::vector<int> bits;
        for (const TBitText &row : c.Table)
            bits.push_back(row.Bit);
        EXPECT_EQ(bits, c.Bits);
        EXPECT_EQ(BitLabel(c.Table.front()), QString::fromUtf8(c.First));
        EXPECT_EQ(BitLabel(c.Table.back()), QString::fromUtf8(c.Last));
    }
    // RegistrationReasonCodeExBits jumps from bit 21 to bit 31, so index 21 is still bit 21, while
    // the last row, index 22, is bit 31.
    EXPECT_EQ(BitLabel(RegistrationReasonCodeExBits()[21]), QStringLiteral("Изменение версии ФФД"));
    EXPECT_EQ(BitLabel(WorkModeExBits()[4]), QStringLiteral("Признак торговли маркиров. товарами (1.2)"));
    // BitIsSet tests the row's bit in an unsigned value: bit 31 is set in 0x80000000 and clear in
    // 0x7FFFFFFF.
    EXPECT_TRUE(BitIsSet(0x80000000u, RegistrationReasonCodeExBits().back()));
    EXPECT_FALSE(BitIsSet(0x7FFFFFFFu, RegistrationReasonCodeExBits().back()));
}

// Every translatable text of the tables has an English text in the catalogue.
TEST(FNCodeTables, EnglishCatalogueCoversEveryTranslatableText)
{
    // The catalogues are looked for in a locale folder next to the test executable.
    const QString localeDir = QApplication::applicationDirPath() + QStringLiteral("/locale");
    std::vector<QString> russian;
    auto collect = [&] {
        std::vector<QString> texts;
        // The codes cover each text of both document-type tables, including the unknown text; 41
        // repeats the text of 4.
        for (qint64 code : {0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 16, 17, 18, 19, 20, 21, 23, 31, 41}) {
            texts.push_back(FNFindDocumentTypeToStr(code));
            texts.push_back(FNStatusDocumentTypeToStr(code));
        }
        for (qint64 code : {0, 1, 2}) {
            texts.push_back(FNDocumentDataToStr(code));
            texts.push_back(FNSessionStateToStr(code));
            texts.push_back(FNVersionTypeToStr(code));
        }
        for (qint64 code : {0, 1, 255, 7})
            texts.push_back(OSUSupportStatusToStr(code));
        for (qint64 code : {1, 2, 3, 4, 5})
            texts.push_back(ReasonCodeToStr(code));
        for (int b : {0, 1, 2, 0xFE, 0xFF, 3})
            texts.push_back(UpdateKeysAnswerToStr(b));
        // The pairs reach both not-done lines and the headers for 254 and 255.
        for (auto [r, s] : {std::pair{0, 1}, {0, 2}, {254, 0}, {255, 0}})
            texts.push_back(GetUpdateKeysResult(r, s));
        for (auto table : {FNLifeStateBits(), WorkModeBits(), TaxSystemBits(), WorkModeExBits(), RegistrationReasonCodeExBits()})
            for (const TBitText &row : table)
                texts.push_back(BitLabel(row));
        return texts;
    };
    // BindTranslation switches the language process-wide, so the same collect runs once per
    // language and the two vectors line up index by index. RU is bound again afterwards so later
    // tests see Russian.
    BindTranslation(localeDir, QStringLiteral("RU"));
    russian = collect();
    BindTranslation(localeDir, QStringLiteral("EN"));
    const std::vector<QString> english = collect();
    BindTranslation(localeDir, QStringLiteral("RU"));
    // The sizes must match before the loop indexes both vectors.
    ASSERT_EQ(english.size(), russian.size());
    for (size_t i = 0; i < russian.size(); ++i) {
        // A text that is the same in both languages has no entry in the English catalogue. The
        // line-break counts must also agree, so multi-line texts such as the 0xFE answer keep
        // their layout.
        EXPECT_NE(english[i], russian[i]) << "no English text for: " << russian[i].toStdString();
        EXPECT_EQ(english[i].count(QStringLiteral("\n")), russian[i].count(QStringLiteral("\n"))) << english[i].toStdString();
    }
    // The error texts are fixed: the same in both languages.
    BindTranslation(localeDir, QStringLiteral("EN"));
    // The text is captured while English is bound and compared only after Russian is restored.
    const QString englishError = GetFNErrorDescription(2);
    BindTranslation(localeDir, QStringLiteral("RU"));
    EXPECT_EQ(englishError, QStringLiteral("Другое состояние ФН"));
}
