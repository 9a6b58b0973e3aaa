// Memory dumps and the memory card on the register: every memory a dump can be taken of, the
// stream of blocks and its end, the program memory as the firmware image; files written to the
// card in order, started again, closed, and the card formatted by its raw command.
#include "common/CodePage.h"
#include "emulator/engine/Clock.h"
#include "emulator/engine/Firmware.h"
#include "emulator/engine/MemoryCard.h"
#include "tests/support/VirtualRegister.h"

namespace {

// Result codes as these tests see them: 0x33 for a parameter out of range, 0x34 when no stream is
// open or it has no blocks left.
constexpr int kBadParameter = 0x33;
constexpr int kNoData = 0x34;

class DumpAndCard : public VirtualRegisterTest {
protected:
    void SetUp() override
    {
        VirtualRegisterTest::SetUp();
        // Every test runs with password 30, set once here after the base setup.
        driver->SetPassword(30);
    }
    // The whole dump of a memory, read block by block.
    QByteArray dump(int code)
    {
        driver->SetDeviceCode(code);
        EXPECT_EQ(driver->DampRequest(), 0) << code;
        // DampRequest reports the block count in DataBlockNumber; each GetData then sets it to the
        // number of the block just read, counting from 1.
        const int blocks = driver->DataBlockNumber();
        QByteArray out;
        for (int i = 1; i <= blocks; ++i) {
            EXPECT_EQ(driver->GetData(), 0);
            EXPECT_EQ(driver->DataBlockNumber(), i);
            // Blocks arrive as text; StringToCp1251 turns them back into raw bytes so the whole
            // dump can be compared byte for byte.
            out += StringToCp1251(driver->DataBlock());
        }
        // After the last block GetData returns kNoData, and the stream is then closed so the next
        // dump can start.
        EXPECT_EQ(driver->GetData(), kNoData) << "past the last block";
        EXPECT_EQ(driver->InterruptDataStream(), 0);
        return out;
    }
    int writeBlock(int type, int number, const QByteArray &data)
    {
        driver->SetFileType(type);
        driver->SetBlockNumber(number);
        // The driver takes block data as text, so the raw bytes pass through Cp1251ToString first.
        driver->SetBlockData(Cp1251ToString(data));
        return driver->LoadBlockOnSDCard();
    }
    // Reads the card file's record straight from the store inside a transaction, not through the
    // driver.
    emu::card::File cardFile(int type)
    {
        emu::card::File f;
        EXPECT_TRUE(engine->transact([&](emu::Store &s) { f = emu::card::file(s, type); }));
        return f;
    }
};

TEST_F(DumpAndCard, EveryMemoryHasADescriptionAndItsBlocks)
{
    // Codes 0 to 10 and 134 are accepted, each with a nonempty description; each stream is closed
    // before the next request.
    for (int code : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 134}) {
        driver->SetDeviceCode(code);
        ASSERT_EQ(driver->DampRequest(), 0) << code;
        EXPECT_FALSE(driver->DeviceCodeDescription().isEmpty()) << code;
        EXPECT_EQ(driver->InterruptDataStream(), 0);
    }
    // Code 11 is refused and opens no stream, so GetData returns kNoData.
    driver->SetDeviceCode(11);
    EXPECT_EQ(driver->DampRequest(), kBadParameter);
    EXPECT_EQ(driver->GetData(), kNoData) << "no stream was asked for";
}

TEST_F(DumpAndCard, TheProgramMemoryIsTheRunningImageAndTheClockItsTime)
{
    QByteArray image;
    // The clock is set and the running image taken in one transaction, so the dumps below read
    // that same state.
    ASSERT_TRUE(engine->transact([&](emu::Store &s) {
        emu::setRegisterNow(s, QDateTime(QDate(2031, 7, 9), QTime(13, 45, 0)));
        image = emu::firmware::runningImage(s, engine->profile());
    }));
    // Memory 6 is the whole image; memory 10 is the same image without its first kHeaderSize
    // bytes.
    EXPECT_EQ(dump(6), image);
    EXPECT_EQ(dump(10), image.mid(emu::firmware::kHeaderSize));
    const QByteArray clock = dump(3);
    ASSERT_EQ(clock.size(), 6);
    // The clock dump is six bytes; bytes 2 to 5 hold hour, day, month and year of the set time as
    // two BCD digits each, so hour 13 reads as 0x13.
    EXPECT_EQ(uchar(clock[2]), 0x13);
    EXPECT_EQ(uchar(clock[3]), 0x09);
    EXPECT_EQ(uchar(clock[4]), 0x07);
    EXPECT_EQ(uchar(clock[5]), 0x31);
}

TEST_F(DumpAndCard, AnInterruptedStreamHasNoMoreBlocks)
{
    driver->SetDeviceCode(6);
    ASSERT_EQ(driver->DampRequest(), 0);
    // The stream has more than two blocks, so after one GetData blocks remain; interrupting still
    // ends it and the next GetData gives kNoData.
    ASSERT_GT(driver->DataBlockNumber(), 2);
    ASSERT_EQ(driver->GetData(), 0);
    ASSERT_EQ(driver->InterruptDataStream(), 0);
    EXPECT_EQ(driver->GetData(), kNoData);
}

TEST_F(DumpAndCard, CardFilesAreWrittenInOrderClosedAndFormattedAway)
{
    // a fills a whole 128-byte block, since 129 bytes are refused below; b is shorter.
    const QByteArray a(128, 'a'), b(60, 'b');
    EXPECT_EQ(writeBlock(0, 1, a), kBadParameter) << "a file starts at block 0";
    ASSERT_EQ(writeBlock(0, 0, a), 0);
    EXPECT_EQ(driver->BlockNumber(), 0);
    EXPECT_EQ(writeBlock(0, 2, b), kBadParameter) << "block 1 is missing";
    EXPECT_EQ(writeBlock(0, 1, QByteArray(129, 'c')), kBadParameter) << "too long for a block";
    // Block 1 continues the file; an empty block 2 then closes it, leaving a + b as its content.
    ASSERT_EQ(writeBlock(0, 1, b), 0);
    EXPECT_FALSE(cardFile(0).closed);
    ASSERT_EQ(writeBlock(0, 2, QByteArray()), 0);
    EXPECT_EQ(cardFile(0).data, a + b);
    EXPECT_TRUE(cardFile(0).closed);
    EXPECT_EQ(writeBlock(0, 3, a), kBadParameter) << "a closed file takes no more";
    // File type 1 is written on its own and does not touch file 0.
    ASSERT_EQ(writeBlock(1, 0, b), 0);
    EXPECT_EQ(cardFile(1).data, b);
    EXPECT_TRUE(dump(8).contains(a + b)) << "the file system image holds the card's files";

    ASSERT_EQ(writeBlock(0, 0, b), 0) << "block 0 starts the file again";
    EXPECT_EQ(cardFile(0).data, b);

    // A raw command passed as hex text with binary conversion on; after it both files are empty.
    driver->SetBinaryConversion(1);
    driver->SetTransferBytes(QStringLiteral("FE 04 00 00 00 00"));
    ASSERT_EQ(driver->ExchangeBytes(), 0);
    EXPECT_TRUE(cardFile(0).data.isEmpty());
    EXPECT_TRUE(cardFile(1).data.isEmpty());
}

} // namespace
