// The register's graphics memory: rows loaded one by one, in blocks and into the 512 buffer,
// printed by range, enlarged and as one repeated line; the refusals of bad ranges and lengths.
#include "common/BinUtils.h"
#include "emulator/engine/PaperTape.h"
#include "emulator/store/Store.h"
#include "tests/support/VirtualRegister.h"

#include <gtest/gtest.h>

namespace {
// The result each refusal below must return; comparing against this exact code rather than any
// nonzero result makes a refusal for some other reason fail the test.
constexpr int kBadParameter = 0x33;
} // namespace

class RegisterGraphics : public VirtualRegisterTest {
protected:
    void SetUp() override
    {
        // The base fixture's SetUp runs first, then every command in these tests is sent with
        // password 30.
        VirtualRegisterTest::SetUp();
        driver->SetPassword(30);
    }

    // The last picture printed: its rows and bytes per row.
    std::pair<QByteArray, int> lastPicture()
    {
        // The tape is read inside an engine transaction. EXPECT is used instead of ASSERT because
        // gtest's ASSERT cannot return from a function that returns a value.
        QList<emu::TapeItem> items;
        EXPECT_TRUE(engine->transact([&](emu::Store &s) { items = emu::tapeItems(s); }));
        // Items are scanned from newest to oldest, so the most recent Image wins, and its font
        // field carries the bytes per row. With no picture on the tape, the helper returns an
        // empty byte array and 0.
        for (auto it = items.crbegin(); it != items.crend(); ++it)
            if (it->kind == emu::TapeKind::Image)
                return {it->data, it->font};
        return {};
    }

    // The range is inclusive at both ends: draw(4, 7) prints four rows.
    int draw(int first, int last)
    {
        driver->SetFirstLineNumber(first);
        driver->SetLastLineNumber(last);
        return driver->Draw();
    }

    void setLineData(const QByteArray &bytes) { driver->SetLineData(BytesToString(bytes)); }
};

TEST_F(RegisterGraphics, RowsLoadedOneByOneAndInBlocksPrintAsLoaded)
{
    setLineData(QByteArray("\x01\x80", 2));
    driver->SetLineNumber(5);
    ASSERT_EQ(driver->LoadLineData(), 0);
    // Two 40-byte rows in one block from line 6; the second is cut short and completed blank.
    QByteArray block(40, '\x0F');
    block += QByteArray(3, '\xF0');
    setLineData(block);
    driver->SetLineNumber(6);
    ASSERT_EQ(driver->LoadLineDataEx(), 0);

    ASSERT_EQ(draw(4, 7), 0);
    const auto [rows, rowBytes] = lastPicture();
    ASSERT_EQ(rowBytes, 40) << "the widest row of the range";
    ASSERT_EQ(rows.size(), 4 * 40);
    EXPECT_EQ(rows.mid(0, 40), QByteArray(40, '\0')) << "line 4 was never loaded";
    EXPECT_EQ(rows.mid(40, 2), QByteArray("\x01\x80", 2));
    EXPECT_EQ(rows.mid(80, 40), QByteArray(40, '\x0F'));
    EXPECT_EQ(rows.mid(120, 40), QByteArray(3, '\xF0') + QByteArray(37, '\0'));
}

TEST_F(RegisterGraphics, BufferOf512AndScaledPrinting)
{
    // Two rows of 2 bytes into the 512 buffer from line 1.
    driver->SetFirstLineNumber(1);
    // The four bytes are split into rows of LineLength bytes, here two rows of 2 bytes, stored
    // from FirstLineNumber onward.
    driver->SetLineLength(2);
    driver->SetLineNumber(2);
    driver->SetGraphBufferType(1);
    setLineData(QByteArray("\x01\x00\x00\x80", 4));
    ASSERT_EQ(driver->LoadGraphics512(), 0);

    driver->SetFirstLineNumber(1);
    driver->SetLastLineNumber(2);
    // Each row is repeated VertScale times and each dot HorizScale times. 16 dots become 48, which
    // is 6 bytes; 2 rows become 4, so 24 bytes.
    driver->SetVertScale(2);
    driver->SetHorizScale(3);
    ASSERT_EQ(driver->PrintGraphics512(), 0);
    const auto [rows, rowBytes] = lastPicture();
    ASSERT_EQ(rowBytes, 6) << "16 dots three times as wide";
    ASSERT_EQ(rows.size(), 4 * 6) << "each row twice";
    // The least significant bit is the first dot. 0x01 becomes 0x07 (dots 0 to 2). Bit 7 of the
    // second byte (dot 15) becomes bits 5 to 7 of byte 5, which is 0xE0.
    EXPECT_EQ(rows.mid(0, 6), QByteArray("\x07\0\0\0\0\0", 6)) << "dot 0 became dots 0..2";
    EXPECT_EQ(rows.mid(6, 6), rows.mid(0, 6));
    EXPECT_EQ(rows.mid(12, 6), QByteArray("\0\0\0\0\0\xE0", 6)) << "dot 15 became dots 45..47";

    // The extended buffer is another memory.
    ASSERT_EQ(draw(1, 2), 0);
    // Two untouched rows of 40 zero bytes, 80 in all, show that loading the 512 buffer left the
    // ordinary memory alone.
    EXPECT_EQ(lastPicture().first, QByteArray(80, '\0'));
}

TEST_F(RegisterGraphics, OneLineRepeatedWithItsBitsSwapped)
{
    driver->SetLineDataHex(QStringLiteral("01 F0"));
    EXPECT_EQ(StringToBytes(driver->LineData()), QByteArray("\x01\xF0", 2)) << "the hexadecimal text is the line's bytes";
    // For PrintLine, LineNumber is the repeat count: 3 copies of 2 bytes give 6 bytes. The swap
    // reverses the bits of each byte, so 0x01 becomes 0x80 and 0xF0 becomes 0x0F.
    driver->SetLineNumber(3);
    driver->SetLineSwapBytes(true);
    ASSERT_EQ(driver->PrintLine(), 0);
    const auto [rows, rowBytes] = lastPicture();
    ASSERT_EQ(rowBytes, 2);
    EXPECT_EQ(rows, QByteArray("\x80\x0F\x80\x0F\x80\x0F", 6));
}

TEST_F(RegisterGraphics, Refusals)
{
    // Each case sets the properties it needs inside its own lambda and returns the command's
    // result. The block case starts at 1199, which is accepted, but its second 40-byte row would
    // fall on 1200, which the first case shows is outside the memory.
    struct Case {
        const char *what;
        std::function<int()> call;
    } const cases[] = {
        {"a line past the memory", [&] { driver->SetLineNumber(1200); setLineData("\x01"); return driver->LoadLineData(); }},
        {"an empty line", [&] { driver->SetLineNumber(1); setLineData({}); return driver->LoadLineData(); }},
        {"a block running past the memory", [&] { driver->SetLineNumber(1199); setLineData(QByteArray(80, '\1')); return driver->LoadLineDataEx(); }},
        {"a range upside down", [&] { return draw(10, 9); }},
        {"a range past the memory", [&] { return draw(1, 1200); }},
        {"scale 0", [&] { driver->SetFirstLineNumber(1); driver->SetLastLineNumber(1); driver->SetVertScale(0); driver->SetHorizScale(1); return driver->DrawScale(); }},
        {"512 data not rows of the length", [&] { driver->SetFirstLineNumber(1); driver->SetLineLength(3); driver->SetLineNumber(2); driver->SetGraphBufferType(1); setLineData("\1\2\3\4"); return driver->LoadGraphics512(); }},
        {"512 buffer type 2", [&] { driver->SetLineLength(1); driver->SetLineNumber(1); driver->SetGraphBufferType(2); setLineData("\1"); return driver->LoadGraphics512(); }},
        {"a line printed 0 times", [&] { driver->SetLineNumber(0); setLineData("\1"); return driver->PrintLine(); }},
    };
    // Every case runs even after a failure, and its description names the case in the message.
    for (const Case &c : cases)
        EXPECT_EQ(c.call(), kBadParameter) << c.what;
}
