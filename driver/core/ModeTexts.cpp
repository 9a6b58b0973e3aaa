/*
 * Turns the mode and advanced-mode codes that a register reports into texts in the current
 * language, and after a device call fills in the matching description outputs. The tables hold
 * untranslated strings marked with N_. lookup translates the matching one, or the unknown-mode
 * text, through DriverRes on every call, so the language in force at that moment applies.
 */
#include "driver/core/ModeTexts.h"

#include "common/LangUtils.h"
#include "driver/core/TZelmar.h"

#include <algorithm>
#include <span>

namespace zelmar {
namespace {

struct CodeText {
    int code;
    const char *text;
};

constexpr CodeText kModes[] = {
    {0, N_("Принтер в рабочем режиме")},
    {1, N_("Выдача данных")},
    {2, N_("Открытая смена, 24 часа не кончились")},
    {3, N_("Открытая смена, 24 часа кончились")},
    {4, N_("Закрытая смена")},
    {5, N_("Блокировка по неправильному паролю налогового инспектора")},
    {6, N_("Ожидание подтверждения ввода даты")},
    {7, N_("Разрешение изменения положения десятичной точки")},
    {8, N_("Открытый документ")},
    {9, N_("Режим разрешения технологического обнуления")},
    {10, N_("Тестовый прогон")},
    {11, N_("Печать полного фискального отчета")},
    {12, N_("Печать отчета по данным ЭЖ")},
    {13, N_("Работа с фискальным подкладным документом")},
    {14, N_("Печать подкладного документа")},
    {15, N_("Фискальный подкладной документ сформирован")},
};

constexpr CodeText kAdvancedModes[] = {
    {0, N_("Бумага есть")},
    {1, N_("Пассивное отсутствие бумаги")},
    {2, N_("Активное отсутствие бумаги")},
    {3, N_("После активного отсутствия бумаги")},
    {4, N_("Фаза печати операции полных фискальных отчетов")},
    {5, N_("Фаза печати операции")},
};

QString lookup(std::span<const CodeText> table, int code)
{
    // This is a linear search. For example, mode 4 finds the closed-shift text, while mode 16
    // finds nothing and falls back to the unknown-mode text.
    const auto it = std::find_if(table.begin(), table.end(), [code](const CodeText &c) { return c.code == code; });
    return DriverRes(it != table.end() ? it->text : N_("Неизвестный режим"));
}

// A description output and the code output it describes.
struct Described {
    PropId text;
    PropId code;
    QString (*describe)(int);
};

// Each row pairs a description property with the code property it is derived from and the function
// that turns that code into text.
constexpr Described kDescribed[] = {
    {PropId::ECRModeDescription, PropId::ECRMode, &ecrModeText},
    {PropId::ECRAdvancedModeDescription, PropId::ECRAdvancedMode, &ecrAdvancedModeText},
};

} // namespace

QString ecrModeText(int mode) { return lookup(kModes, mode); }
QString ecrAdvancedModeText(int advancedMode) { return lookup(kAdvancedModes, advancedMode); }

void describeOutputs(TZelmar &driver, const MethodInfo &info)
{
    // A description is set only when the method lists it among its outputs. It is derived from the
    // code value already stored, so this must run after the outputs have been written.
    for (const Described &d : kDescribed)
        if (std::find(info.outputs.begin(), info.outputs.end(), d.text) != info.outputs.end())
            driver.setValue(d.text, d.describe(driver.value(d.code).toInt()));
}

} // namespace zelmar
