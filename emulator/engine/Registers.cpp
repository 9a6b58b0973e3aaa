/*
 * Stores the register's cash and operation counters as rows of one table keyed by kind and number,
 * and names them from fixed tables of runs. A missing row reads as zero, so adding creates rows on
 * demand and clearing simply deletes them. The run tables also carry each counter's shift flag,
 * which clearShiftRegisters uses when a shift closes. The word-pair table lets three 32-bit
 * operation counts be read back as two 16-bit registers each. Extended registers are named from
 * their position alone, together with a sorted list of those that hold counts.
 */
#include "emulator/engine/Registers.h"

#include "emulator/engine/MultiRowInsert.h"
#include "emulator/store/Store.h"

#include <algorithm>
#include <span>

namespace emu {

namespace {

// A run of registers that share a name pattern: "%1" is the position in the run plus `base`,
// "%2" the text of that position when the run has texts.
struct NameRun {
    int first;
    int count;
    const char *pattern;
    // True when the run's registers are deleted by clearShiftRegisters.
    bool shift;
    // Added to the position to give %1. Reserve runs set it to their first number, so each reserve
    // register is named by its own number: 237 gives 237.
    int base = 1;
    // Left empty when the pattern has no %2; otherwise it is indexed by the position modulo the
    // number of texts.
    std::span<const char *const> texts = {};
};

// The four operation names, in the order the four-register runs use, so a run's position picks its
// text.
constexpr const char *kOperations[] = {"приход", "расход", "возврат прихода", "возврат расхода"};
constexpr const char *kOperationsOf[] = {"приходов", "расходов", "возвратов прихода", "возвратов расхода"};

// Cash registers: amounts.
const NameRun kCashRuns[] = {
    {0, 16, "Приход по отделу %1", true},
    {16, 16, "Расход по отделу %1", true},
    {32, 16, "Возврат прихода по отделу %1", true},
    {48, 16, "Возврат расхода по отделу %1", true},
    {64, 4, "Скидки на %2", true, 1, kOperationsOf},
    {68, 4, "Надбавки на %2", true, 1, kOperationsOf},
    {72, 4, "Налог 1 с %2", true, 1, kOperationsOf},
    {76, 4, "Налог 2 с %2", true, 1, kOperationsOf},
    {80, 4, "Налог 3 с %2", true, 1, kOperationsOf},
    {84, 4, "Налог 4 с %2", true, 1, kOperationsOf},
    {88, 16, "Оплата типом %1 (приход)", true},
    {104, 16, "Оплата типом %1 (расход)", true},
    {120, 16, "Оплата типом %1 (возврат прихода)", true},
    {136, 16, "Оплата типом %1 (возврат расхода)", true},
    {152, 4, "Чеки коррекции: %2", true, 1, kOperations},
    {156, 4, "НДС 22% с %2", true, 1, kOperationsOf},
    {160, 4, "НДС 10% с %2", true, 1, kOperationsOf},
    {164, 4, "НДС 0% с %2", true, 1, kOperationsOf},
    {168, 4, "Без НДС с %2", true, 1, kOperationsOf},
    {172, 4, "НДС 22/122 с %2", true, 1, kOperationsOf},
    {176, 4, "НДС 10/110 с %2", true, 1, kOperationsOf},
    {180, 4, "НДС 5% с %2", true, 1, kOperationsOf},
    {184, 4, "НДС 7% с %2", true, 1, kOperationsOf},
    {188, 4, "Округление %2", true, 1, kOperationsOf},
    {192, 1, "Накопление наличности за смену", true},
    {193, 16, "Оплата типом %1 за смену", true},
    {209, 16, "Необнуляемая сумма оплат типом %1", false},
    {225, 4, "Необнуляемая сумма %2", false, 1, kOperationsOf},
    {229, 4, "НДС 5/105 с %2", true, 1, kOperationsOf},
    {233, 4, "НДС 7/107 с %2", true, 1, kOperationsOf},
    {237, 4, "Резерв %1", false, 237},
    {241, 1, "Наличность в кассе", false},
    {242, 1, "Внесения за смену", true},
    {243, 1, "Выплаты за смену", true},
    {244, 1, "Необнуляемая сумма до фискализации", false},
    {245, 4, "Сумма %2 за смену", true, 1, kOperationsOf},
    {249, 4, "Необнул. сумма коррекций: %2", false, 1, kOperations},
    {253, 3, "Резерв %1", false, 253},
};

// Operation registers: counts.
const NameRun kOperationRuns[] = {
    {0, 16, "Количество приходов по отделу %1", true},
    {16, 16, "Количество расходов по отделу %1", true},
    {32, 16, "Количество возвратов прихода по отделу %1", true},
    {48, 16, "Количество возвратов расхода по отделу %1", true},
    {64, 4, "Количество скидок на %2", true, 1, kOperationsOf},
    {68, 4, "Количество надбавок на %2", true, 1, kOperationsOf},
    {72, 4, "Количество чеков %2 за смену", true, 1, kOperationsOf},
    {76, 4, "Аннулировано чеков %2", true, 1, kOperationsOf},
    {80, 4, "Количество чеков коррекции: %2", true, 1, kOperations},
    {84, 68, "Резерв %1", false, 84},
    {152, 4, "Сквозной номер чека %2", false, 1, kOperationsOf},
    {156, 1, "Количество внесений за смену", true},
    {157, 1, "Количество выплат за смену", true},
    {158, 1, "Сквозной номер документа", false},
    {159, 1, "Количество сменных отчетов", false},
    {160, 1, "Количество отчетов о состоянии расчетов", false},
    {161, 1, "Количество аннулированных документов", false},
    {162, 94, "Резерв %1", false, 162},
};

// Extended registers that count operations rather than sum amounts, in ascending order.
constexpr int kExtendedCounts[] = {4228, 4229, 4230, 4243, 4256, 4269, 4282, 4283, 4285,
                                   4287, 4289, 4291, 4292, 4293, 4306, 4319, 4332, 4345,
                                   4346, 4348, 4350, 4352, 4354, 4355, 4357, 4359, 4361};
// The binary search in extendedRegisterHoldsCount needs this order; an unsorted list would miss
// some counts.
static_assert(std::ranges::is_sorted(kExtendedCounts));

// Operation registers that carry a 32-bit count as two 16-bit words: the low word, the high
// word, and the register whose count they carry.
struct WordPair {
    int low;
    int high;
    int source;
};
// Example: a count of 70000 in register 158 reads as 4464 from register 185 and 1 from register
// 186, since 70000 = 65536 + 4464.
constexpr WordPair kWordPairs[] = {
    {185, 186, 158}, // running document number
    {196, 197, 159}, // shift reports
    {198, 199, 161}, // cancelled documents
};

QString nameFrom(std::span<const NameRun> runs, int number)
{
    for (const NameRun &r : runs)
        if (number >= r.first && number < r.first + r.count) {
            const int pos = number - r.first;
            // Example: cash register 70 falls in the run that starts at 68. Position 2 gives %1 =
            // 3, and %2 becomes the third operation name.
            QString name = QString::fromUtf8(r.pattern).replace(QLatin1String("%1"), QString::number(pos + r.base));
            if (!r.texts.empty())
                name.replace(QLatin1String("%2"), QString::fromUtf8(r.texts[size_t(pos) % r.texts.size()]));
            return name;
        }
    // The cash and operation runs each cover 0..255 without gaps, so only numbers outside that
    // range get this empty name.
    return QString();
}

const NameRun *runOf(std::span<const NameRun> runs, int number)
{
    for (const NameRun &r : runs)
        if (number >= r.first && number < r.first + r.count)
            return &r;
    return nullptr;
}

// Any kind other than Cash is looked up in the operation runs.
std::span<const NameRun> runsOf(RegisterKind kind)
{
    if (kind == RegisterKind::Cash)
        return kCashRuns;
    return kOperationRuns;
}

} // namespace

QString registerName(RegisterKind kind, int number)
{
    if (kind == RegisterKind::Extended)
        return extendedRegisterName(number);
    if (kind == RegisterKind::Operation)
        for (const WordPair &p : kWordPairs)
            if (number == p.low || number == p.high)
                return QStringLiteral("%1 (%2)").arg(nameFrom(kOperationRuns, p.source),
                                                     QString::fromUtf8(number == p.low ? "мл." : "ст."));
    return nameFrom(runsOf(kind), number);
}

bool isExtendedRegister(int number) { return number >= kFirstExtendedRegister && number <= kLastExtendedRegister; }

bool extendedRegisterHoldsCount(int number) { return std::ranges::binary_search(kExtendedCounts, number); }

QString extendedRegisterName(int number)
{
    if (!isExtendedRegister(number))
        return QString();
    // Positions count from 1: 4096 is K1, and 4228, which is in the count list, is K133.
    const int position = number - kFirstExtendedRegister + 1;
    return extendedRegisterHoldsCount(number) ? QStringLiteral("Счетчик операций К%1").arg(position)
                                              : QStringLiteral("Накопление К%1").arg(position);
}

std::optional<qint64> operationRegisterWord(Store &store, int number)
{
    // For tests, the state may give the register fewer operation registers.
    const qint64 count = store.intValue(QStringLiteral("registers.operationCount"), kRegisterCount);
    if (number < 0 || number >= count || number >= kRegisterCount)
        return std::nullopt;
    constexpr quint32 kWordMask = 0xFFFF;
    for (const WordPair &p : kWordPairs) {
        // The pair's source register is read as a 32-bit value, and then its low or high half is
        // masked out.
        const quint32 count = static_cast<quint32>(registerValue(store, RegisterKind::Operation, p.source));
        if (number == p.low)
            return count & kWordMask;
        if (number == p.high)
            return (count >> 16) & kWordMask;
    }
    // Any other register is reported with only its low 16 bits.
    return static_cast<quint32>(registerValue(store, RegisterKind::Operation, number)) & kWordMask;
}

bool isShiftRegister(RegisterKind kind, int number)
{
    const NameRun *r = runOf(runsOf(kind), number);
    // A number outside every run is not a shift register.
    return r && r->shift;
}

void ensureRegisterTables(Store &store)
{
    store.execute("CREATE TABLE IF NOT EXISTS registers(kind INTEGER, number INTEGER, value INTEGER NOT NULL,"
                  " PRIMARY KEY(kind, number)) WITHOUT ROWID");
}

qint64 registerValue(Store &store, RegisterKind kind, int number)
{
    Statement &s = store.statement("SELECT value FROM registers WHERE kind = ? AND number = ?");
    s.bind(1, int(kind)).bind(2, number);
    // A register with no row reads as 0.
    return s.step() ? s.column(0).toLongLong() : 0;
}

void setRegisterValue(Store &store, RegisterKind kind, int number, qint64 value)
{
    // Upsert: the stored value is replaced, or a row is created if the register had none.
    store.statement("INSERT INTO registers(kind, number, value) VALUES(?, ?, ?)"
                    " ON CONFLICT(kind, number) DO UPDATE SET value = excluded.value")
        .bind(1, int(kind))
        .bind(2, number)
        .bind(3, value)
        .exec();
}

void addToRegister(Store &store, RegisterKind kind, int number, qint64 delta)
{
    // The first addition stores delta as the value; later additions add to what is stored.
    store.statement("INSERT INTO registers(kind, number, value) VALUES(?, ?, ?)"
                    " ON CONFLICT(kind, number) DO UPDATE SET value = value + excluded.value")
        .bind(1, int(kind))
        .bind(2, number)
        .bind(3, delta)
        .exec();
}

void addToRegisters(Store &store, const std::vector<RegisterDelta> &deltas)
{
    static const MultiRowInsert add("INSERT INTO registers(kind, number, value)", "(?, ?, ?)",
                                    "ON CONFLICT(kind, number) DO UPDATE SET value = value + excluded.value");
    // For each delta, the callback binds its kind, number and amount to the three parameters
    // starting at first, which matches the "(?, ?, ?)" row pattern.
    add.run(store, int(deltas.size()), [&](Statement &s, int row, int first) {
        const RegisterDelta &d = deltas[size_t(row)];
        s.bind(first, int(d.kind)).bind(first + 1, d.number).bind(first + 2, d.delta);
    });
}

void clearShiftRegisters(Store &store)
{
    // Rows are deleted one register at a time, so non-shift registers such as running totals keep
    // their rows. Deleted registers then read as 0.
    for (RegisterKind kind : {RegisterKind::Cash, RegisterKind::Operation})
        for (int n = 0; n < kRegisterCount; ++n)
            if (isShiftRegister(kind, n))
                store.statement("DELETE FROM registers WHERE kind = ? AND number = ?").bind(1, int(kind)).bind(2, n).exec();
}

// Removes every row of every kind, extended registers included.
void clearAllRegisters(Store &store) { store.execute("DELETE FROM registers"); }

} // namespace emu
