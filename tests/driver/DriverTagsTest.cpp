// TDriver's tag operations: what each sends, and what the register keeps with the document.
#include "emulator/engine/StatusState.h"
#include "emulator/engine/Tags.h"
#include "tests/driver/DriverOnRegister.h"

#include <QDateTime>
#include <QTimeZone>
#include <functional>
#include <gmock/gmock.h>

namespace {

// Result code for a tag send with no document open. Every entry in
// WithNoDocumentOpenEverySendIsRefused must end with it.
constexpr int kNoDocument = 0x73;
// Document number written by openDocument. kept() looks up the tags under this same number.
constexpr int kOpenDocument = 41;

// 2024-01-02 03:04:05 UTC as a TDateTime, and as Unix seconds little-endian.
const TDateTime kWhen = 45293.0 + (3 * 3600 + 4 * 60 + 5) / 86400.0;
const QByteArray kWhenUnix = QByteArray::fromHex("25 7D 93 65");

// Builds a TLV in the form the register keeps: a two-byte tag, a two-byte length, each low byte
// first, then the value. For example, tag 1008 with six value bytes starts F0 03 06 00.
QByteArray tlv(int tag, const QByteArray &value)
{
    QByteArray t;
    t.append(char(tag & 0xFF)).append(char(tag >> 8));
    t.append(char(value.size() & 0xFF)).append(char(value.size() >> 8));
    return t + value;
}

} // namespace

class DriverTags : public DriverOnRegister {
protected:
    // Every tag send needs an open document in the register's state.
    void openDocument() { setState(emu::key::openDocumentNumber, kOpenDocument); }

    // Reads the kept tags inside one store transaction. If the transaction fails, the test fails
    // and an empty list comes back.
    QList<emu::KeptTag> kept()
    {
        QList<emu::KeptTag> tags;
        EXPECT_TRUE(engine->transact([&](emu::Store &s) { tags = emu::keptTags(s, kOpenDocument); }));
        return tags;
    }
};

TEST_F(DriverTags, PlainTagsAreKeptWithTheDocumentOrItsPosition)
{
    struct Case {
        const char *what;
        std::function<void(TDriver &)> send;
        const char *method;
        int type;
        emu::TagScope scope;
        QByteArray tlv;
    } const cases[] = {
        {"SendTagStr", [](TDriver &d) { d.SendTagStr(1008, "a@b.ru"); }, "FNSendTag", 7, emu::TagScope::Document,
         tlv(1008, "a@b.ru")},
        {"SendTagStrOperation", [](TDriver &d) { d.SendTagStrOperation(1191, QString::fromUtf8("Тест")); },
         "FNSendTagOperation", 7, emu::TagScope::Position, tlv(1191, QByteArray::fromHex("92 A5 E1 E2"))},
        {"SendTagUnixTime", [](TDriver &d) { d.SendTagUnixTime(1273, kWhen); }, "FNSendTag", 6,
         emu::TagScope::Document, tlv(1273, kWhenUnix)},
        {"SendTagUnixTimeOperation", [](TDriver &d) { d.SendTagUnixTimeOperation(1273, kWhen); },
         "FNSendTagOperation", 6, emu::TagScope::Position, tlv(1273, kWhenUnix)},
    };
    // One document stays open across all the cases, so tags pile up. Each case checks the newest
    // kept tag, and the end expects four.
    openDocument();
    for (const Case &c : cases) {
        // Clearing the log per case lets callsOf count only this case's call.
        engine->clearCallLog();
        c.send(*drv);
        ASSERT_EQ(callsOf(c.method).size(), 1) << c.what;
        // The TagType sent must match the case: 7 for both string sends, 6 for both Unix-time
        // sends.
        EXPECT_EQ(callsOf(c.method).first().inputs.value("TagType").toInt(), c.type) << c.what;
        const QList<emu::KeptTag> tags = kept();
        ASSERT_FALSE(tags.isEmpty()) << c.what;
        EXPECT_EQ(tags.last().tlv.toHex(' '), c.tlv.toHex(' ')) << c.what;
        // The Operation variants keep the tag with the position; the plain ones keep it with the
        // document.
        EXPECT_EQ(tags.last().scope, c.scope) << c.what;
    }
    EXPECT_EQ(kept().size(), 4);
}

TEST_F(DriverTags, CompositeTagIsBuiltFromSubTags)
{
    openDocument();
    drv->BeginSTLVTag(1270);
    drv->AddTagByte(1271, 5);
    drv->AddTagStr(1272, "ab");
    drv->AddTagUnixTime(1273, kWhen);
    drv->AddTagVLN(1082, "1234");
    drv->SendSTLVTag(1270);

    // One FNAddTag per sub-tag, in the order added. The types are 0, 7, 6 and 3 for the byte,
    // string, time and VLN sub-tags.
    EXPECT_EQ(inputsOf("FNAddTag", "TagType"), QStringList({"0", "7", "6", "3"}));
    // The composite's value is the sub-TLVs joined together. The VLN "1234" goes as 1234 = 0x04D2,
    // low byte first, in two bytes.
    const QByteArray body = tlv(1271, QByteArray(1, 5)) + tlv(1272, "ab") + tlv(1273, kWhenUnix)
        + tlv(1082, QByteArray::fromHex("D2 04"));
    const QList<emu::KeptTag> tags = kept();
    ASSERT_EQ(tags.size(), 1);
    EXPECT_EQ(tags[0].tlv.toHex(' '), tlv(1270, body).toHex(' '));
    EXPECT_EQ(tags[0].scope, emu::TagScope::Document);

    // A second composite can be begun after the first was sent. SendSTLVTagOperation keeps it with
    // the position, so exactly two tags exist.
    drv->BeginSTLVTag(1223);
    drv->AddTagStr(1005, "addr");
    drv->SendSTLVTagOperation(1223);
    ASSERT_EQ(kept().size(), 2);
    EXPECT_EQ(kept()[1].scope, emu::TagScope::Position);
    EXPECT_EQ(kept()[1].tlv.toHex(' '), tlv(1223, tlv(1005, "addr")).toHex(' '));
}

TEST_F(DriverTags, WithNoDocumentOpenEverySendIsRefused)
{
    // Each entry is one complete send. For composites, Begin and Send sit in one entry, so the
    // entry counts as refused whichever step throws.
    const std::function<void(TDriver &)> sends[] = {
        [](TDriver &d) { d.SendTagStr(1008, "x"); },
        [](TDriver &d) { d.SendTagStrOperation(1008, "x"); },
        [](TDriver &d) { d.SendTagUnixTime(1273, kWhen); },
        [](TDriver &d) { d.SendTagUnixTimeOperation(1273, kWhen); },
        [](TDriver &d) {
            d.BeginSTLVTag(1270);
            d.SendSTLVTag(1270);
        },
        [](TDriver &d) {
            d.BeginSTLVTag(1270);
            d.SendSTLVTagOperation(1270);
        },
    };
    // Counts the entries, so a failure names which send was accepted or gave the wrong code.
    int i = 0;
    for (const auto &send : sends) {
        try {
            send(*drv);
            ADD_FAILURE() << "send " << i << " accepted";
        } catch (const EDriverCheck &e) {
            EXPECT_EQ(e.ResultCode(), kNoDocument) << i;
        }
        ++i;
    }
    // None of the refused sends left a tag behind.
    EXPECT_TRUE(kept().isEmpty());
}

TEST_F(DriverTags, SubTagWithNoCompositeBegunIsRefused)
{
    openDocument();
    // Adding a sub-tag before any BeginSTLVTag throws.
    EXPECT_THROW(drv->AddTagByte(1271, 1), EDriverCheck);
    drv->BeginSTLVTag(1270);
    EXPECT_THROW(drv->AddTagByte(1271, 300), EDriverCheck); // no byte
    EXPECT_THROW(drv->SendSTLVTag(1223), EDriverCheck);     // not the composite begun
    // None of the refused calls kept anything.
    EXPECT_TRUE(kept().isEmpty());
}
