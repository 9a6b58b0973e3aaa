// Service commands: the resets of the register's memory, the restart, the cash drawer and the
// authorisation key.
#include "emulator/engine/Engine.h"
#include "emulator/engine/FiscalStorage.h"
#include "emulator/engine/IdentityCells.h"
#include "emulator/engine/PrintedDocuments.h"
#include "emulator/engine/Printer.h"
#include "emulator/engine/Registers.h"
#include "emulator/engine/ShiftTotals.h"
#include "emulator/engine/StatusState.h"
#include "emulator/handlers/Handlers.h"
#include "emulator/store/Store.h"

#include <QRegularExpression>

namespace emu {

using zelmar::MethodId;
using zelmar::PropId;

namespace {

constexpr int kResultBadParameter = 0x33;
constexpr int kResultWrongMode = 0x73; // "Команда не поддерживается в данном режиме"
constexpr int kDrawerFlagBit = 11;
constexpr int kDrawerCount = 2;
const QString kAuthKey = QStringLiteral("auth.key");

// The resets clear what a shift adds up, so they wait for the shift to be closed.
int requireShiftClosed(Call &c)
{
    fn::refreshShiftMode(c.store);
    return c.store.intValue(key::ecrMode, kModeShiftClosed) == kModeShiftClosed ? 0 : kResultWrongMode;
}

void clearTotals(Store &store)
{
    clearAllRegisters(store);
    totals::clearShift(store);
}

// The settings tables go back to the model's factory values; the register's identity cells
// (serial number and the like) are kept.
void clearSettings(Call &c)
{
    c.store.clearCells();
    writeIdentityCells(c.store, c.profile);
}

// What each reset clears, and the title it prints.
struct Reset {
    MethodId method;
    const char *title;
    bool totals;
    bool settings;
};
const Reset kResets[] = {
    {MethodId::ResetSummary, "ОБЩЕЕ ГАШЕНИЕ", true, false},
    {MethodId::InitEEPROM, "ИНИЦИАЛИЗАЦИЯ EEPROM", false, true},
    {MethodId::ResetSettings, "ТЕХНОЛОГИЧЕСКОЕ ОБНУЛЕНИЕ", true, true},
};

int reset(Call &c)
{
    if (int rc = requireShiftClosed(c))
        return rc;
    for (const Reset &r : kResets) {
        if (r.method != c.method())
            continue;
        if (r.totals)
            clearTotals(c.store);
        if (r.settings) {
            clearSettings(c);
            printer::clearBuffer(c.store);
        }
        printed::printServiceDocument(c.store, c.profile, QString::fromUtf8(r.title), 0,
                                      {QStringLiteral("ВЫПОЛНЕНО")});
    }
    return 0;
}

// The register answers, then restarts: it is silent for the model's restart time.
int rebootKKT(Call &c)
{
    c.engine.restart(silentRestartTimeMs(c.profile));
    return 0;
}

int openDrawer(Call &c)
{
    const int number = c.inInt(PropId::DrawerNumber);
    if (number < 0 || number >= kDrawerCount)
        return kResultBadParameter;
    const qint64 flags = c.store.intValue(key::ecrFlags, defaultEcrFlags());
    c.store.setValue(key::ecrFlags, flags | (qint64(1) << kDrawerFlagBit));
    c.store.setValue(QStringLiteral("drawer.opened"), c.store.intValue(QStringLiteral("drawer.opened")) + 1);
    return 0;
}

// 16 bytes as 32 hexadecimal digits (blanks between them allowed); upper case, no blanks.
std::optional<QString> authKeyOf(const QString &typed)
{
    QString digits = typed;
    digits.remove(QLatin1Char(' '));
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{32}$"));
    if (!hex.match(digits).hasMatch())
        return std::nullopt;
    return digits.toUpper();
}

// Writing needs a register without a key; rewriting one that has it.
int writeAuthKey(Call &c)
{
    const std::optional<QString> key = authKeyOf(c.inStr(PropId::AuthKey));
    if (!key)
        return kResultBadParameter;
    const bool rewrite = c.method() == MethodId::RewriteAuthKey;
    if (c.store.has(kAuthKey) != rewrite)
        return kResultWrongMode;
    c.store.setValue(kAuthKey, *key);
    return 0;
}

int resetAuthKey(Call &c)
{
    c.store.removeValue(kAuthKey);
    return 0;
}

constexpr HandlerEntry kEntries[] = {
    {MethodId::ResetSummary, &reset},
    {MethodId::InitEEPROM, &reset},
    {MethodId::ResetSettings, &reset},
    {MethodId::RebootKKT, &rebootKKT},
    {MethodId::OpenDrawer, &openDrawer},
    {MethodId::WriteAuthKey, &writeAuthKey},
    {MethodId::RewriteAuthKey, &writeAuthKey},
    {MethodId::ResetAuthKey, &resetAuthKey},
};

} // namespace

HandlerTable serviceHandlers() { return makeHandlerTable(kEntries); }

} // namespace emu
