// The user font, the goods base and the boot loader.
#include "driver/protocol/FontFile.h"
#include "driver/protocol/Wire.h"
#include "emulator/engine/Engine.h"
#include "emulator/engine/Fonts.h"
#include "emulator/engine/Operators.h"
#include "emulator/engine/Tables.h"
#include "emulator/engine/Wares.h"
#include "emulator/handlers/Handlers.h"

#include <QCryptographicHash>

namespace emu {

using zelmar::MethodId;
using zelmar::PropId;

namespace {

// Returned when readFontHash finds no stored user font, when readWare finds no ware with the code,
// and when removeWare has nothing to remove.
constexpr int kResultWrongOperation = 0x5E; // nothing to act on: no user font, no such ware

// The font file's bytes, checked again: the register keeps only a font it can use.
int loadFontData(Call &c)
{
    // Only the password that maps to the system administrator operator may load a font; any other
    // operator is refused before the data is looked at.
    if (operatorForPassword(c.store, c.profile, c.inInt(PropId::Password)) != kSysAdminOperator)
        return kResultWrongPassword;
    // Only the user font slot can be loaded; any other font type is a bad parameter.
    if (c.inInt(PropId::FontType) != zelmar::fonts::kUserFont)
        return kResultBadParameters;
    // The data block arrives as text and is turned back into bytes through CP1251, one byte per
    // character.
    const QByteArray file = zelmar::protocol::toCp1251(c.inStr(PropId::DataBlock));
    zelmar::fonts::FontFile font;
    // Parsing only validates the file: the parsed FontFile is thrown away and the raw bytes are
    // stored, so a file with any problem leaves the stored font as it was.
    if (zelmar::fonts::parseFontFile(file, &font) != zelmar::fonts::FontProblem::None)
        return kResultBadParameters;
    // These stored bytes are what readFontHash hashes later.
    setUserFontFile(c.store, file);
    return 0;
}

// SHA-256 of the user font's file.
int readFontHash(Call &c)
{
    const std::optional<QByteArray> file = userFontFile(c.store);
    if (!file)
        return kResultWrongOperation;
    // The 32-byte digest comes out as 64 upper-case hex characters.
    c.out(PropId::FontHashHex, QString::fromLatin1(QCryptographicHash::hash(*file, QCryptographicHash::Sha256).toHex().toUpper()));
    return 0;
}

// Needs no password and always reports success.
int resetFont(Call &c)
{
    resetUserFont(c.store);
    return 0;
}

// Maps tax slot i to its property (slot 0 to Tax1, slot 3 to Tax4); readWare and updateWare share
// it so both use the same slot order.
const PropId kTaxes[wares::kTaxSlots] = {PropId::Tax1, PropId::Tax2, PropId::Tax3, PropId::Tax4};

int readWare(Call &c)
{
    const std::optional<wares::Ware> w = wares::find(c.store, c.inInt(PropId::WareCode));
    if (!w)
        return kResultWrongOperation;
    c.out(PropId::Department, w->department);
    c.out(PropId::Price, w->price);
    c.out(PropId::StringForPrinting, w->name);
    for (int i = 0; i < wares::kTaxSlots; ++i)
        c.out(kTaxes[i], w->taxes[size_t(i)]);
    return 0;
}

int updateWare(Call &c)
{
    // The ware is built entirely from the call's inputs, so an update sets every field, not only
    // the ones the caller changed.
    wares::Ware w;
    w.code = c.inInt(PropId::WareCode);
    w.department = c.inInt(PropId::Department);
    w.price = c.inCurrency(PropId::Price);
    w.name = c.inStr(PropId::StringForPrinting);
    for (int i = 0; i < wares::kTaxSlots; ++i)
        w.taxes[size_t(i)] = c.inInt(kTaxes[i]);
    // Nothing is stored unless wares::isValid accepts the whole ware.
    if (!wares::isValid(w))
        return kResultBadParameters;
    wares::put(c.store, w);
    return 0;
}

// Result 0 when wares::remove reports a removal, otherwise kResultWrongOperation.
int removeWare(Call &c) { return wares::remove(c.store, c.inInt(PropId::WareCode)) ? 0 : kResultWrongOperation; }

// The ware's amounts in the open receipt and in the shift, by receipt type.
int getWareBaseCashRegs(Call &c)
{
    const qint64 code = c.inInt(PropId::WareCode);
    // Only negative codes are refused; the ware does not have to exist in the base, and its sums
    // are reported as the wares functions give them.
    if (code < 0)
        return kResultBadParameters;
    // Both arrays follow the order of wares::ByType: sale, buy, sale return, buy return; the loop
    // indexes them by receiptSums.size(), so that size must stay at most four.
    const PropId inReceipt[] = {PropId::RegSaleRec, PropId::RegBuyRec, PropId::RegSaleReturnRec, PropId::RegBuyReturnRec};
    const PropId inShift[] = {PropId::RegSaleSession, PropId::RegBuySession, PropId::RegSaleReturnSession, PropId::RegBuyReturnSession};
    const wares::ByType receiptSums = wares::inOpenReceipt(c.store, code), shiftSums = wares::inShift(c.store, code);
    for (size_t t = 0; t < receiptSums.size(); ++t) {
        c.out(inReceipt[t], receiptSums[t]);
        c.out(inShift[t], shiftSums[t]);
    }
    return 0;
}

int readLoaderVersion(Call &c)
{
    // The version is the profile's "loaderVersion" entry, sent as a string.
    c.out(PropId::LoaderVersion, c.profile.id(QStringLiteral("loaderVersion")).toString());
    return 0;
}

// Each entry ties a method to its handler; makeHandlerTable turns the list into the table returned
// below.
constexpr HandlerEntry kEntries[] = {
    {MethodId::LoadFontData, &loadFontData},
    {MethodId::ReadFontHash, &readFontHash},
    {MethodId::ResetFont, &resetFont},
    {MethodId::ReadWare, &readWare},
    {MethodId::UpdateWare, &updateWare},
    {MethodId::RemoveWare, &removeWare},
    {MethodId::GetWareBaseCashRegs, &getWareBaseCashRegs},
    {MethodId::ReadLoaderVersion, &readLoaderVersion},
};

} // namespace

HandlerTable deviceParamHandlers() { return makeHandlerTable(kEntries); }

} // namespace emu
