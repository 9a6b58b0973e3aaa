// The register's side of a firmware update: the image check, the XMODEM receiver block by block
// (sound, repeated, damaged, out of order, cancelled, silent senders), and the reception in
// frames with its refusals.
#include "common/CodePage.h"
#include "emulator/engine/Firmware.h"
#include "emulator/server/XmodemReceiver.h"
#include "tests/support/VirtualRegister.h"

namespace fw = emu::firmware;
using emu::XmodemReceiver;

namespace {

// Tests the register's firmware-update path at three levels. The image check must accept a sound
// image and ignore trailing 0x1A padding, and it must reject corrupt or truncated input. The
// XMODEM receiver is driven directly through start, feed and silence, with the packet helper
// building CRC-mode blocks for it. Reception in frames goes through the virtual register driver: a
// begin step, 1024-byte blocks in order, then an end step. kIdentity is the version, build and
// date stamped into every test image.
const fw::Identity kIdentity{QStringLiteral("C.7"), 4242, QDate(2026, 1, 2)};

// The data is padded to 128 bytes with 0x1A and the CRC is taken over the padded bytes. The packet
// is SOH, the number's low byte, its complement (number 1 gives 0x01, 0xFE), the data, then the
// CRC high byte and low byte. Setting damage flips the lowest CRC bit, so the block fails the
// receiver's check.
QByteArray packet(int number, const QByteArray &data, bool damage = false)
{
    QByteArray padded = data;
    padded.append(128 - padded.size(), char(0x1A));
    const quint16 crc = XmodemReceiver::crc(padded);
    QByteArray p;
    p += XmodemReceiver::kSoh;
    p += char(number & 0xFF);
    p += char(0xFF - (number & 0xFF));
    p += padded;
    p += char(crc >> 8);
    p += char((crc & 0xFF) ^ (damage ? 1 : 0));
    return p;
}

} // namespace

TEST(FirmwareImage, TheCheckTellsSoundFromCutAndCorrupt)
{
    const QByteArray image = fw::makeImage(kIdentity, fw::patternBytes(QStringLiteral("x"), 1000));
    const fw::Checked sound = fw::check(image + QByteArray(60, char(0x1A)));
    EXPECT_EQ(sound.result, 0);
    EXPECT_EQ(sound.image, image) << "the padding is not part of the image";
    EXPECT_EQ(sound.identity.version, kIdentity.version);
    EXPECT_EQ(sound.identity.build, kIdentity.build);
    EXPECT_EQ(sound.identity.date, kIdentity.date);

    QByteArray flipped = image;
    // This flips the top bit of the last payload byte and keeps the size unchanged, so only the
    // content check can catch it.
    flipped[fw::kHeaderSize + 999] = char(flipped[fw::kHeaderSize + 999] ^ 0x80);
    QByteArray wrongMagic = image;
    wrongMagic[0] = 'X';
    const struct {
        const char *what;
        QByteArray bytes;
        int result;
    } cases[] = {
        {"a byte of the payload", flipped, fw::kResultImageCorrupt},
        {"another file", wrongMagic, fw::kResultImageCorrupt},
        {"the end cut", image.left(image.size() - 1), fw::kResultImageTruncated},
        {"the header cut", image.left(fw::kHeaderSize - 1), fw::kResultImageTruncated},
        {"nothing", QByteArray(), fw::kResultImageTruncated},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fw::check(c.bytes).result, c.result) << c.what;
}

TEST(XmodemReceiver, TakesSoundBlocksOnceAndRefusesDamagedOnes)
{
    XmodemReceiver r;
    // Answering 'C' asks the sender for CRC mode.
    EXPECT_EQ(r.start(), QByteArray(1, 'C'));
    const QByteArray a(128, 'a'), b(100, 'b');
    // The first block arrives in two pieces.
    const QByteArray first = packet(1, a);
    // Half a packet gets no reply, because the receiver buffers bytes until the block is complete.
    EXPECT_EQ(r.feed(first.left(50)), QByteArray());
    EXPECT_EQ(r.feed(first.mid(50)), QByteArray(1, XmodemReceiver::kAck));
    // The repeated block 1 is acknowledged but not stored again, since data() holds the a bytes
    // only once.
    EXPECT_EQ(r.feed(packet(1, a)), QByteArray(1, XmodemReceiver::kAck)) << "a repeat is acknowledged";
    EXPECT_EQ(r.feed(packet(2, b, true)), QByteArray(1, XmodemReceiver::kNak)) << "a damaged block is asked again";
    // A block and an EOT in one feed get one acknowledgement each.
    EXPECT_EQ(r.feed(packet(2, b) + QByteArray(1, XmodemReceiver::kEot)),
              QByteArray(1, XmodemReceiver::kAck) + QByteArray(1, XmodemReceiver::kAck));
    EXPECT_EQ(r.state(), XmodemReceiver::State::Done);
    // The 100 bytes of b were padded with 28 bytes of 0x1A, and the receiver keeps that padding:
    // 128 + 100 + 28 bytes.
    EXPECT_EQ(r.data(), a + b + QByteArray(28, char(0x1A)));
}

TEST(XmodemReceiver, EndsOnAGapACancelOrSilence)
{
    {
        XmodemReceiver r;
        r.start();
        r.feed(packet(1, "x"));
        // Skipping block 2 is a gap, so the receiver answers with two CANs and fails.
        EXPECT_EQ(r.feed(packet(3, "y")), QByteArray(2, XmodemReceiver::kCan));
        EXPECT_EQ(r.state(), XmodemReceiver::State::Failed);
    }
    {
        XmodemReceiver r;
        r.start();
        EXPECT_EQ(r.feed(QByteArray(1, XmodemReceiver::kCan)), QByteArray());
        EXPECT_FALSE(r.finished()) << "one CAN may be noise";
        r.feed(QByteArray(1, XmodemReceiver::kCan));
        EXPECT_EQ(r.state(), XmodemReceiver::State::Cancelled);
    }
    {
        XmodemReceiver r;
        r.start();
        // Each of the first kMaxSilences - 1 silences sends 'C' again, and the next one gives up
        // with two CANs.
        for (int i = 1; i < XmodemReceiver::kMaxSilences; ++i)
            EXPECT_EQ(r.silence(), QByteArray(1, 'C')) << "still asking for CRC mode";
        EXPECT_EQ(r.silence(), QByteArray(2, XmodemReceiver::kCan));
        EXPECT_EQ(r.state(), XmodemReceiver::State::Failed);
    }
}

class FirmwareInFrames : public VirtualRegisterTest {
protected:
    void SetUp() override
    {
        VirtualRegisterTest::SetUp();
        driver->SetPassword(30);
    }
    int raw(const QByteArray &bytes)
    {
        // Binary conversion is turned off and the bytes are passed as a code page 1251 string. The
        // exchange's result code is returned.
        driver->SetBinaryConversion(0);
        driver->SetTransferBytes(Cp1251ToString(bytes));
        return driver->ExchangeBytes();
    }
    // A step frame is FE ED, the step code, the parameter and two zero bytes. In this test, 1
    // begins a reception and 3 ends it.
    static QByteArray step(char s, char parameter = 0) { return QByteArray("\xFE\xED", 2) + s + parameter + QByteArray(2, '\0'); }
    static QByteArray block(int number, const QByteArray &data)
    {
        // The block number follows code 2, low byte first.
        return QByteArray("\xFE\xED\x02", 3) + char(number & 0xFF) + char(number >> 8) + data;
    }
};

TEST_F(FirmwareInFrames, BlocksMustComeInOrderAfterABeginning)
{
    const QByteArray image = fw::makeImage(kIdentity, fw::patternBytes(QStringLiteral("y"), 3000));
    // Before a beginning, both a block and an end are refused with kResultNoReception.
    EXPECT_EQ(raw(block(0, image.left(1024))), fw::kResultNoReception);
    EXPECT_EQ(raw(step(3)), fw::kResultNoReception);
    ASSERT_EQ(raw(step(1, 0)), 0);
    ASSERT_EQ(raw(block(0, image.left(1024))), 0);
    // Block 2 arriving before block 1 is refused with 0x33, but reception goes on: block 1 and
    // then block 2 are accepted afterwards.
    EXPECT_EQ(raw(block(2, image.mid(2048))), 0x33) << "block 1 is missing";
    ASSERT_EQ(raw(block(1, image.mid(1024, 1024))), 0);
    ASSERT_EQ(raw(block(2, image.mid(2048))), 0);
    ASSERT_EQ(raw(step(3)), 0);
    // The register restarts into the new firmware.
    EXPECT_TRUE(engine->restarting());
    QByteArray running;
    // The running image is read inside a store transaction.
    ASSERT_TRUE(engine->transact([&](emu::Store &s) { running = fw::runningImage(s, engine->profile()); }));
    EXPECT_EQ(running, image);
}
