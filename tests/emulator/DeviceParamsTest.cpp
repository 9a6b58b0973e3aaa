// The register's device parameters: registers by number, table cells written from text, the
// reset of the tables, the user font, the goods base and the boot loader.
#include "driver/core/ResultCodes.h"
#include "driver/protocol/FontFile.h"
#include "emulator/engine/Tables.h"
#include "tests/emulator/ReceiptOnRegister.h"

#include <QCryptographicHash>
#include <QFile>

using namespace zelmar;

namespace {

// Fixture helpers that write values straight into the emulator's store inside a transaction and
// read them back through the driver, or the reverse, so each test checks both sides of one
// register or table cell.
class DeviceParams : public ReceiptOnRegister {
protected:
    // Seeds an operation register directly in the store, without the driver, so a test can set
    // counts wider than the 16 bits the driver reads back; a failed transaction aborts the test.
    void SetOperationCount(int source, qint64 value)
    {
        ASSERT_TRUE(engine->transact([&](emu::Store &s) { emu::setRegisterValue(s, emu::RegisterKind::Operation, source, value); }));
    }
    // Selects register n, asks the device for it and returns the driver's copy of its contents; a
    // nonzero result is reported with the register number, but the contents are still returned.
    int ReadOperation(int n)
    {
        driver->SetRegisterNumber(n);
        EXPECT_EQ(driver->GetOperationReg(), 0) << n;
        return driver->ContentsOfOperationRegister();
    }
    // Sets table, row and field and the field's text, then returns WriteTable's result code, so a
    // refusal shows as a code the case can compare rather than as a failure.
    int Write(int table, int row, int field, const QString &text)
    {
        driver->SetTableNumber(table);
        driver->SetRowNumber(row);
        driver->SetFieldNumber(field);
        driver->SetValueOfFieldString(text);
        return driver->WriteTable();
    }
    // Reads the stored cell from the emulator's store with the active profile, not through the
    // driver, so a refused write can be shown to have left the earlier value in place.
    QVariant Cell(int table, int row, int field)
    {
        return WithStore<QVariant>([&](emu::Store &s) { return emu::readCell(s, engine->profile(), table, row, field); });
    }
    // Every call writes to the same path in the test's directory, truncating it first, so each
    // case's bytes replace the previous file's.
    QString FontPath(const QByteArray &bytes)
    {
        const QString path = m_dir.path() + QStringLiteral("/font.spf");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }
};

TEST_F(DeviceParams, OperationRegistersAre16BitWordsAndPairsCarry32BitCounts)
{
    struct Case {
        qint64 count;
        int low, high;
    };
    // 131071 is 0x1FFFF: low word 65535, high word 1; 0x80000000 has low word 0 and high word
    // 32768; 5 fits in the low word and leaves the high word 0.
    const Case cases[] = {{131071, 65535, 1}, {0x80000000LL, 0, 32768}, {5, 5, 0}};
    for (const Case &c : cases) {
        // Register 158 is seeded and 185 and 186 are read as its low and high words, so a 32-bit
        // count is only seen whole through the pair.
        SetOperationCount(158, c.count);
        EXPECT_EQ(ReadOperation(185), c.low) << c.count;
        EXPECT_EQ(ReadOperation(186), c.high) << c.count;
        EXPECT_EQ(ReadOperation(158), c.low) << "the register itself shows 16 bits";
    }
    EXPECT_TRUE(driver->NameOperationReg().startsWith(QStringLiteral("Сквозной номер документа")));
    // Past the last register, and before the first: 51.
    for (int n : {256, -1, 100000}) {
        driver->SetRegisterNumber(n);
        EXPECT_EQ(driver->GetOperationReg(), 51) << n;
    }
}

TEST_F(DeviceParams, ExtendedRegistersHoldAmountsAndSomeCounts)
{
    // Register 4228 gets the plain number 12 and 4096 an amount; the cases below expect 4228 to
    // read back as rub(12), so the driver reports the stored count in money units.
    ASSERT_TRUE(engine->transact([](emu::Store &s) {
        emu::setRegisterValue(s, emu::RegisterKind::Extended, 4228, 12);
        emu::setRegisterValue(s, emu::RegisterKind::Extended, 4096, rub(12.34));
    }));
    struct Case {
        int number;
        int result;
        qint64 content;
    };
    // 4096 and 4522 are the first and last numbers accepted here, since 4095 and 4523 just outside
    // return 51; 4522 was never seeded and reads 0.
    const Case cases[] = {{4228, 0, rub(12)}, {4096, 0, rub(12.34)}, {4522, 0, 0}, {4095, 51, 0}, {4523, 51, 0}};
    for (const Case &c : cases) {
        driver->SetRegisterNumber(c.number);
        EXPECT_EQ(driver->GetCashRegEx(), c.result) << c.number;
        // Contents and name are only checked when the request succeeded.
        if (c.result == 0) {
            EXPECT_EQ(driver->ContentsOfCashRegister(), c.content) << c.number;
            EXPECT_FALSE(driver->NameCashRegEx().isEmpty());
        }
    }
}

TEST_F(DeviceParams, IntegerCellsAreWrittenFromTheirText)
{
    struct Case {
        const char *what;
        int table, row, field;
        const char *text;
        int result;
        qint64 stored;
    };
    // Refused cases expect the cell to still hold the previous case's value, so order matters: 7
    // from "007" must come before the three refusals. On the 32-bit field, 4294967295 is
    // 0xFFFFFFFF and reads back signed as -1; 4294967296 needs 33 bits, is refused and leaves -1.
    const Case cases[] = {
        {"decimal", 1, 1, 1, "42", 0, 42},
        {"leading zeros", 1, 1, 1, "007", 0, 7},
        {"junk is refused, not taken as 0", 1, 1, 1, "4x2", 0x33, 7},
        {"empty is refused", 1, 1, 1, "", 0x33, 7},
        {"the default text of the page", 1, 1, 1, "0123456789012345678901234567890123456789", 0x33, 7},
        {"a signed 32-bit field takes its unsigned word", 13, 1, 22, "4294967295", 0, -1},
        {"beyond 32 bits", 13, 1, 22, "4294967296", 0x33, -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Write(c.table, c.row, c.field, QString::fromUtf8(c.text)), c.result) << c.what;
        EXPECT_EQ(Cell(c.table, c.row, c.field).toLongLong(), c.stored) << c.what;
    }
    // Writing the number keeps the text in step: the register gets the number.
    driver->SetValueOfFieldString(QStringLiteral("junk"));
    // The integer setter replaces the "junk" text, so WriteTable stores 3 instead of refusing. The
    // row is not set again; it is still 1 from the last Write.
    driver->SetValueOfFieldInteger(3);
    driver->SetTableNumber(1);
    driver->SetFieldNumber(1);
    EXPECT_EQ(driver->WriteTable(), 0);
    EXPECT_EQ(Cell(1, 1, 1).toLongLong(), 3);
    // A text field's value comes back as text after the write.
    EXPECT_EQ(Write(4, 1, 1, QStringLiteral("ПРИВЕТ")), 0);
    // After the write, ValueOfFieldString still holds the text that was written.
    EXPECT_EQ(driver->ValueOfFieldString(), QStringLiteral("ПРИВЕТ"));
}

TEST_F(DeviceParams, InitTableBringsBackTheFactoryValuesButKeepsTheIdentity)
{
    // Table 18's serial and storage cells and table 4's first text are captured before any change,
    // to compare after the reset.
    const QVariant serial = Cell(18, 1, 1), storage = Cell(18, 1, 4), factory = Cell(4, 1, 1);
    ASSERT_EQ(Write(4, 1, 1, QStringLiteral("ИЗМЕНЕНО")), 0);
    // Table 1 field 1 is changed to 9 so the reset has something to undo; afterwards the test
    // expects 1.
    ASSERT_EQ(Write(1, 1, 1, QStringLiteral("9")), 0);
    ASSERT_EQ(driver->InitTable(), 0);
    EXPECT_EQ(Cell(4, 1, 1), factory);
    EXPECT_EQ(Cell(1, 1, 1).toLongLong(), 1);
    EXPECT_EQ(Cell(18, 1, 1), serial);
    EXPECT_EQ(Cell(18, 1, 4), storage);
}

TEST_F(DeviceParams, AUserFontIsLoadedHashedAndReset)
{
    driver->SetPassword(kSysAdminPassword);
    // Width 10 and height 20 come back from CharWidth and CharHeight below; the glyph data is 96 ×
    // 2 × 20 = 3840 bytes of one repeated byte.
    fonts::FontFile font{10, 20, 0x20, 96, QByteArray(96 * 2 * 20, '\x5A')};
    const QByteArray file = fonts::makeFontFile(font);
    // Before any load, font 9 has no metrics and the hash read returns 0x5E.
    driver->SetFontType(9);
    EXPECT_NE(driver->GetFontMetrics(), 0) << "no user font yet";
    EXPECT_EQ(driver->ReadFontHash(), 0x5E);

    driver->SetFileName(FontPath(file));
    // Font type 3 is set during the load to show LoadFont keeps the caller's number; font 9 is
    // then selected again to query what was loaded.
    driver->SetFontType(3);
    ASSERT_EQ(driver->LoadFont(), 0) << driver->ResultCodeDescription().toStdString();
    EXPECT_EQ(driver->FontType(), 3) << "the caller's font number stays";
    driver->SetFontType(9);
    ASSERT_EQ(driver->GetFontMetrics(), 0);
    EXPECT_EQ(driver->CharWidth(), 10);
    EXPECT_EQ(driver->CharHeight(), 20);
    // Print width 576 is expected whatever the font's character width is.
    EXPECT_EQ(driver->PrintWidth(), 576);
    ASSERT_EQ(driver->ReadFontHash(), 0);
    // The stored hash is the SHA-256 of the whole file's bytes, as uppercase hex.
    EXPECT_EQ(driver->FontHashHex(), QString::fromLatin1(QCryptographicHash::hash(file, QCryptographicHash::Sha256).toHex().toUpper()));
    // Text prints in it.
    driver->SetStringForPrinting(QStringLiteral("мелко"));
    EXPECT_EQ(driver->PrintStringWithFont(), 0);

    // After ResetFont, font 9's metrics are refused again, as before the load.
    ASSERT_EQ(driver->ResetFont(), 0);
    EXPECT_NE(driver->GetFontMetrics(), 0);
}

TEST_F(DeviceParams, AMalformedFontFileIsRefusedAndNothingIsLoaded)
{
    driver->SetPassword(kSysAdminPassword);
    // A well-formed 8×16 file that each case corrupts in one place: bytes 0–3, 4, 5 or 6 as the
    // case names say, or the length by one byte.
    const QByteArray good = fonts::makeFontFile({8, 16, 0, 256, {}});
    struct Case {
        const char *what;
        QByteArray data;
        const char *detail;
    };
    const Case cases[] = {
        {"empty", QByteArray(), "короче"},
        {"no signature", QByteArray(good).replace(0, 4, "XXXX"), "признака"},
        {"width 0", QByteArray(good).replace(4, 1, QByteArray(1, '\0')), "ширина"},
        {"height 49", QByteArray(good).replace(5, 1, QByteArray(1, char(49))), "высота"},
        {"characters past 255", QByteArray(good).replace(6, 1, QByteArray(1, char(1))), "число символов"},
        {"a byte short", good.left(good.size() - 1), "размер"},
        {"a byte over", good + "x", "размер"},
    };
    for (const Case &c : cases) {
        driver->SetFileName(FontPath(c.data));
        // Each malformed file gives kFontFileError, its description names the cause in a Russian
        // fragment, and the hash read still returns 0x5E, so nothing was partly loaded.
        EXPECT_EQ(driver->LoadFont(), kFontFileError) << c.what;
        EXPECT_TRUE(driver->ResultCodeDescription().contains(QString::fromUtf8(c.detail)))
            << c.what << ": " << driver->ResultCodeDescription().toStdString();
        EXPECT_EQ(driver->ReadFontHash(), 0x5E) << c.what;
    }
    // A path that does not exist gives the file read error, not the format error.
    driver->SetFileName(m_dir.path() + QStringLiteral("/none.spf"));
    EXPECT_EQ(driver->LoadFont(), kFileReadError);
}

TEST_F(DeviceParams, TheGoodsBaseKeepsWaresAndTheirSales)
{
    // Sets every field UpdateWare takes: code, department, price in kopecks via rub, name through
    // StringForPrinting, and four tax groups, then returns the result code.
    auto setWare = [&](int code, int department, double price, const QString &name, std::array<int, 4> taxes) {
        driver->SetWareCode(code);
        driver->SetDepartment(department);
        driver->SetPrice(rub(price));
        driver->SetStringForPrinting(name);
        driver->SetTax1(taxes[0]);
        driver->SetTax2(taxes[1]);
        driver->SetTax3(taxes[2]);
        driver->SetTax4(taxes[3]);
        return driver->UpdateWare();
    };
    ASSERT_EQ(setWare(17, 2, 12.5, QStringLiteral("Хлеб"), {1, 0, 3, 4}), 0);
    driver->SetWareCode(17);
    ASSERT_EQ(driver->ReadWare(), 0);
    EXPECT_EQ(driver->Department(), 2);
    EXPECT_EQ(driver->Price(), rub(12.5));
    EXPECT_EQ(driver->StringForPrinting(), QStringLiteral("Хлеб"));
    EXPECT_EQ(driver->Tax1(), 1);
    EXPECT_EQ(driver->Tax3(), 3);
    EXPECT_EQ(driver->Tax4(), 4);
    // What the base refuses.
    EXPECT_EQ(setWare(18, 17, 1, QStringLiteral("x"), {0, 0, 0, 0}), 0x33) << "department";
    // Department 17, tax group 5, price -1 and code -1 are each refused with 0x33; none of the
    // refused calls stores ware 18, so reading it gives 0x5E.
    EXPECT_EQ(setWare(18, 1, 1, QStringLiteral("x"), {5, 0, 0, 0}), 0x33) << "tax group";
    EXPECT_EQ(setWare(18, 1, -1, QStringLiteral("x"), {0, 0, 0, 0}), 0x33) << "price";
    EXPECT_EQ(setWare(-1, 1, 1, QStringLiteral("x"), {0, 0, 0, 0}), 0x33) << "code";
    driver->SetWareCode(18);
    EXPECT_EQ(driver->ReadWare(), 0x5E);

    // A sale of the ware: in the open receipt, then in the shift.
    driver->SetPassword(kCashier);
    // The sale repeats the ware's own price and department; SetUseWareCode ties it to ware 17, so
    // the ware's registers count it.
    driver->SetPrice(rub(12.5));
    driver->SetQuantity(2);
    driver->SetDepartment(2);
    driver->SetTax1(0);
    driver->SetUseWareCode(true);
    driver->SetWareCode(17);
    driver->SetStringForPrinting(QStringLiteral("Хлеб"));
    ASSERT_EQ(driver->Sale(), 0);
    driver->SetWareCode(17);
    // While the receipt is open, 2 × 12.50 = 25 sits in the ware's receipt register and the shift
    // register is still 0; closing moves it into the shift register.
    ASSERT_EQ(driver->GetWareBaseCashRegs(), 0);
    EXPECT_EQ(driver->RegSaleRec(), rub(25));
    EXPECT_EQ(driver->RegSaleSession(), 0);
    Pay({25});
    ASSERT_EQ(driver->CloseCheck(), 0);
    driver->SetWareCode(17);
    ASSERT_EQ(driver->GetWareBaseCashRegs(), 0);
    EXPECT_EQ(driver->RegSaleRec(), 0);
    EXPECT_EQ(driver->RegSaleSession(), rub(25));
    EXPECT_EQ(driver->RegBuySession(), 0);

    driver->SetWareCode(17);
    // Removing ware 17 makes ReadWare give 0x5E, and a second removal of the same code is refused
    // with 0x5E too.
    EXPECT_EQ(driver->RemoveWare(), 0);
    EXPECT_EQ(driver->ReadWare(), 0x5E);
    EXPECT_EQ(driver->RemoveWare(), 0x5E);
}

TEST_F(DeviceParams, TheLoaderVersionIsTheModels)
{
    // The loader version read from the device must equal the profile identity's "loaderVersion"
    // string and must not be empty.
    ASSERT_EQ(driver->ReadLoaderVersion(), 0);
    EXPECT_EQ(driver->LoaderVersion(), engine->profile().identity.value("loaderVersion").toString());
    EXPECT_FALSE(driver->LoaderVersion().isEmpty());
}

} // namespace
