/*
 * Holds the texts for the register's mode and sub-mode numbers, and the map from each bit of its
 * flag word to the property it is reported in.
 */
#include "emulator/engine/StatusState.h"

namespace emu {

using zelmar::PropId;

namespace {
struct ModeText {
    int mode;
    const char *text;
};

// Modes 0..15, each listed once; lookup matches on the mode field, not on position.
constexpr ModeText kModes[] = {
    {0, "Принтер в рабочем режиме"},
    {1, "Выдача данных"},
    {2, "Открытая смена, 24 часа не кончились"},
    {3, "Открытая смена, 24 часа кончились"},
    {4, "Закрытая смена"},
    {5, "Блокировка по неправильному паролю налогового инспектора"},
    {6, "Ожидание подтверждения ввода даты"},
    {7, "Разрешение изменения положения десятичной точки"},
    {8, "Открытый документ"},
    {9, "Режим разрешения технологического обнуления"},
    {10, "Тестовый прогон"},
    {11, "Печать полного фискального отчета"},
    {12, "Печать отчета по данным ЭЖ"},
    {13, "Работа с фискальным подкладным документом"},
    {14, "Печать подкладного документа"},
    {15, "Фискальный подкладной документ сформирован"},
};

// Sub-modes 0..5, matched on the mode field like the modes.
constexpr ModeText kAdvancedModes[] = {
    {0, "Бумага есть"},
    {1, "Пассивное отсутствие бумаги"},
    {2, "Активное отсутствие бумаги"},
    {3, "После активного отсутствия бумаги"},
    {4, "Фаза печати операции полных фискальных отчетов"},
    {5, "Фаза печати операции"},
};

// A linear search over the table. A number not in it, such as 16 or -1, gets the fixed
// unknown-mode text rather than an error.
template <size_t N> QString lookup(const ModeText (&table)[N], int mode)
{
    for (const ModeText &m : table)
        if (m.mode == mode)
            return QString::fromUtf8(m.text);
    return QStringLiteral("Неизвестный режим");
}
} // namespace

QString ecrModeText(int mode) { return lookup(kModes, mode); }
QString ecrAdvancedModeText(int mode) { return lookup(kAdvancedModes, mode); }

// Entry i holds bit i, so the array index and the bit number agree.
const FlagBit kEcrFlagBits[16] = {
    {0, PropId::JournalRibbonIsPresent},
    {1, PropId::ReceiptRibbonIsPresent},
    {2, PropId::SlipDocumentIsPresent},
    {3, PropId::SlipDocumentIsMoving},
    {4, PropId::PointPosition},
    {5, PropId::EKLZIsPresent},
    {6, PropId::JournalRibbonOpticalSensor},
    {7, PropId::ReceiptRibbonOpticalSensor},
    {8, PropId::JournalRibbonLever},
    {9, PropId::ReceiptRibbonLever},
    {10, PropId::LidPositionSensor},
    {11, PropId::IsDrawerOpen},
    {12, PropId::PresenterIn},
    {13, PropId::PresenterOut},
    {14, PropId::IsEKLZOverflow},
    {15, PropId::QuantityPointPosition},
};

// Sets bits 1, 4, 7 and 9, giving 2 + 16 + 128 + 512 = 658: receipt ribbon present, point
// position, receipt ribbon optical sensor and receipt ribbon lever. The journal ribbon bits stay
// clear.
int defaultEcrFlags() { return (1 << 1) | (1 << 4) | (1 << 7) | (1 << 9); }

} // namespace emu
