// Fiscal-data tags in the register: the encoding of each tag type, binding to the open
// document, refusals.
#include "common/BinUtils.h"
#include "driver/protocol/Wire.h"
#include "emulator/engine/StatusState.h"
#include "emulator/engine/Tags.h"
#include "emulator/store/Store.h"
#include "tests/support/VirtualRegister.h"

#include <cmath>
#include <limits>

namespace {

// Both kNoDocument and kNoComposite are 0x73. A test can therefore tell those two refusals apart
// only by the situation it sets up, not by the code.
constexpr int kBadValue = 0x33;
constexpr int kNoDocument = 0x73;
constexpr int kNoComposite = 0x73;
constexpr int kDocument = 7;

// The inputs of one tag command.
struct TagInput {
    int type = 0;
    int intValue = 0;
    QString text;
    double dateTime = 0;
    QString vln;
    int length = 0;
    double fvln = 0;
    QByteArray bytes;
};

// Each helper fills only the value its type uses and leaves the rest at their defaults. withText
// fixes type 7, withTime type 6 and withVln type 3.
TagInput byType(int type) { TagInput t; t.type = type; return t; }
TagInput withInt(int type, int v, int length = 0) { TagInput t = byType(type); t.intValue = v; t.length = length; return t; }
TagInput withText(QString s) { TagInput t = byType(7); t.text = std::move(s); return t; }
TagInput withTime(double d) { TagInput t = byType(6); t.dateTime = d; return t; }
TagInput withVln(QString s, int length = 0) { TagInput t = byType(3); t.vln = std::move(s); t.length = length; return t; }
TagInput withFvln(int type, double v, int length = 0) { TagInput t = byType(type); t.fvln = v; t.length = length; return t; }
TagInput withBytes(int type, QByteArray b) { TagInput t = byType(type); t.bytes = std::move(b); return t; }

} // namespace

class RegisterTags : public VirtualRegisterTest {
protected:
    // Writes one state key in a committed engine transaction. Because the ASSERT sits in a void
    // helper, a failure ends only this helper, not the calling test.
    void setState(const QString &key, const QVariant &value)
    {
        ASSERT_TRUE(engine->transact([&](emu::Store &s) { s.setValue(key, value); }));
    }

    int send(zelmar::MethodId method, int tag, const TagInput &in)
    {
        driver->SetTagNumber(tag);
        driver->SetTagType(in.type);
        driver->SetTagValueInt(in.intValue);
        driver->SetTagValueStr(in.text);
        driver->SetTagValueDateTime(in.dateTime);
        driver->SetTagValueVLN(in.vln);
        driver->SetTagValueLength(in.length);
        driver->SetTagValueFVLND(in.fvln);
        // fromCp1251 turns each byte into one character, so any byte value, 00 to ff included,
        // reaches the register unchanged through the string-typed TagValueBin.
        driver->SetTagValueBin(zelmar::protocol::fromCp1251(in.bytes)); // one character per byte
        return driver->call(method);
    }

    // A command whose only input is the tag number.
    int command(zelmar::MethodId method, int tag)
    {
        driver->SetTagNumber(tag);
        return driver->call(method);
    }

    // Reads back the TLVs the register stored for the document, 7 by default, in their stored
    // order. The tests take last() and [i] as the order of sending.
    QList<emu::KeptTag> kept(qint64 document = kDocument)
    {
        QList<emu::KeptTag> tags;
        EXPECT_TRUE(engine->transact([&](emu::Store &s) { tags = emu::keptTags(s, document); }));
        return tags;
    }
};

// Values are little-endian. VLN 1234 = 0x04D2 gives "d2 04". FVLN 12.345 gives one decimal-count
// byte, 03, then 12345 = 0x3039 as "39 30". Int -1 as uint32 keeps its bits, "ff ff ff ff". For
// the time, (45293 - 25569) days × 86400 + 11045 = 1704164645 = 0x65937D25, which gives "25 7d 93
// 65". A given length pads with zero bytes.
TEST_F(RegisterTags, EachTypeEncodesAndIsKeptWithTheOpenDocument)
{
    struct Case {
        const char *what;
        TagInput in;
        const char *valueHex;
    } const cases[] = {
        {"byte", withInt(0, 5), "05"},
        {"uint16", withInt(1, 0x1234), "34 12"},
        {"uint32", withInt(2, 0x01020304), "04 03 02 01"},
        {"uint32 high bit", withInt(2, -1), "ff ff ff ff"},
        {"VLN shortest", withVln("1234"), "d2 04"},
        {"VLN of a given length", withVln("1234", 6), "d2 04 00 00 00 00"},
        {"VLN zero", withVln("0"), "00"},
        {"VLN eight bytes", withVln("18446744073709551615"), "ff ff ff ff ff ff ff ff"},
        {"FVLN whole", withFvln(11, 12), "00 0c"},
        {"FVLN decimals", withFvln(11, 12.345), "03 39 30"},
        {"FVLN given length", withFvln(11, 1.5, 4), "01 0f 00 00"},
        {"type 4 as FVLN", withFvln(4, 1.5), "01 0f"},
        {"bit field", withInt(5, 0x05), "05"},
        {"bit field of a given length", withInt(5, 0x0102, 4), "02 01 00 00"},
        {"Unix time", withTime(45293.0 + 11045 / 86400.0), "25 7d 93 65"},
        {"string in code page 866", withText(QString::fromUtf8("Тест")), "92 a5 e1 e2"},
        {"empty string", withText(""), ""},
        {"STLV from encoded sub-tags", withBytes(8, QByteArray::fromHex("f7 04 01 00 01")), "f7 04 01 00 01"},
        {"byte array", withBytes(9, QByteArray::fromHex("00 ff 98 7f")), "00 ff 98 7f"},
    };
    setState(emu::key::openDocumentNumber, kDocument);
    // Unknown tag numbers are used so that the register checks only the value against the type
    // given, not against a fixed type for a known tag.
    int tag = 30000; // numbers the tag dictionary does not know: any type goes
    for (const Case &c : cases) {
        ++tag;
        ASSERT_EQ(send(zelmar::MethodId::FNSendTag, tag, c.in), 0) << c.what;
        const QList<emu::KeptTag> tags = kept();
        ASSERT_FALSE(tags.isEmpty()) << c.what;
        const QByteArray value = QByteArray::fromHex(c.valueHex);
        QByteArray expected;
        // Expected record: tag in two little-endian bytes, then value length in two, then the
        // value. Tag 30001 = 0x7531 starts "31 75".
        expected.append(char(tag & 0xFF)).append(char(tag >> 8));
        expected.append(char(value.size() & 0xFF)).append(char(value.size() >> 8));
        expected += value;
        EXPECT_EQ(tags.last().tlv.toHex(' '), expected.toHex(' ')) << c.what;
        EXPECT_EQ(tags.last().tag, tag) << c.what;
        EXPECT_EQ(tags.last().scope, emu::TagScope::Document) << c.what;
    }
}

// Each case breaks one limit. 256 needs a second byte. VLN 300 = 0x12C needs two bytes but is
// given length 1. VLNs stop at eight bytes, so length 9 is refused. 50000 days × 86400 s is about
// 4.32e9, past the 4294967295 that a uint32 holds. A tag must fit in 1..65535.
TEST_F(RegisterTags, ValuesThatDoNotFitTheirTypeAreRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char *what;
        int tag;
        TagInput in;
    } const cases[] = {
        {"type 10", 1001, withInt(10, 1)},
        {"type 12", 1001, withInt(12, 1)},
        {"type -1", 1001, withInt(-1, 1)},
        {"byte 256", 1001, withInt(0, 256)},
        {"byte -1", 1001, withInt(0, -1)},
        {"uint16 65536", 1001, withInt(1, 65536)},
        {"VLN with a letter", 1001, withVln("12a")},
        {"VLN with a sign", 1001, withVln("-12")},
        {"empty VLN", 1001, withVln("")},
        {"VLN past 64 bits", 1001, withVln("18446744073709551616")},
        {"VLN longer than its length", 1001, withVln("300", 1)},
        {"VLN length 9", 1001, withVln("1", 9)},
        {"bit field length 5", 1001, withInt(5, 1, 5)},
        {"FVLN negative", 1001, withFvln(11, -1)},
        {"FVLN not a number", 1001, withFvln(11, nan)},
        {"FVLN infinite", 1001, withFvln(11, inf)},
        {"FVLN huge", 1001, withFvln(11, 1e300)},
        {"FVLN length 1", 1001, withFvln(11, 1, 1)},
        {"time before 1970", 1001, withTime(25568.0)},
        {"time past 2106", 1001, withTime(25569.0 + 50000.0)},
        {"time not a number", 1001, withTime(nan)},
        {"STLV cut short", 1001, withBytes(8, QByteArray::fromHex("f7 04 05 00 01"))},
        {"tag 0", 0, withInt(0, 1)},
        {"tag 65536", 65536, withInt(0, 1)},
    };
    setState(emu::key::openDocumentNumber, kDocument);
    for (const Case &c : cases) {
        // The same inputs are sent both document-wide and per position. Both must be refused with
        // kBadValue.
        EXPECT_EQ(send(zelmar::MethodId::FNSendTag, c.tag, c.in), kBadValue) << c.what;
        EXPECT_EQ(send(zelmar::MethodId::FNSendTagOperation, c.tag, c.in), kBadValue) << c.what;
    }
    // A refused value must not leave anything stored, so document 7 still holds no tags.
    EXPECT_TRUE(kept().isEmpty());
}

// Either a non-zero open-document number or the document-open mode counts as an open document.
// Only when both are absent is the tag refused with kNoDocument.
TEST_F(RegisterTags, WhatCountsAsAnOpenDocument)
{
    struct Case {
        const char *what;
        int documentNumber, mode;
        int expected;
    } const cases[] = {
        {"shift closed, no document", 0, emu::kModeShiftClosed, kNoDocument},
        {"shift open, no document", 0, emu::kModeShiftOpen, kNoDocument},
        {"document number set", kDocument, emu::kModeShiftOpen, 0},
        {"open-document mode", 0, emu::kModeDocumentOpen, 0},
    };
    for (const Case &c : cases) {
        setState(emu::key::openDocumentNumber, c.documentNumber);
        setState(emu::key::ecrMode, c.mode);
        EXPECT_EQ(send(zelmar::MethodId::FNSendTag, 1008, withText("x")), c.expected) << c.what;
        EXPECT_EQ(send(zelmar::MethodId::FNSendTagOperation, 1008, withText("x")), c.expected) << c.what;
    }
}

// A tag sent per position is stored with scope Position and the current receipt.operationCount,
// here 3. A plain send keeps scope Document.
TEST_F(RegisterTags, PositionTagsRememberTheCurrentPosition)
{
    setState(emu::key::openDocumentNumber, kDocument);
    setState("receipt.operationCount", 3);
    ASSERT_EQ(send(zelmar::MethodId::FNSendTagOperation, 1191, withText("x")), 0);
    ASSERT_EQ(send(zelmar::MethodId::FNSendTag, 1192, withText("y")), 0);
    const QList<emu::KeptTag> tags = kept();
    ASSERT_EQ(tags.size(), 2);
    EXPECT_EQ(tags[0].scope, emu::TagScope::Position);
    EXPECT_EQ(tags[0].position, 3);
    EXPECT_EQ(tags[1].scope, emu::TagScope::Document);
}

TEST_F(RegisterTags, CompositeTag)
{
    using zelmar::MethodId;
    setState(emu::key::openDocumentNumber, kDocument);
    // A sub-tag needs a composite begun.
    EXPECT_EQ(send(MethodId::FNAddTag, 1271, withInt(0, 1)), kNoComposite);

    ASSERT_EQ(command(MethodId::FNBeginSTLVTag, 1270), 0);
    ASSERT_EQ(send(MethodId::FNAddTag, 1271, withInt(0, 1)), 0);
    // The value 999 is too large for type 0, a single byte. It is refused, and the test shows it
    // never reaches the composite.
    EXPECT_EQ(send(MethodId::FNAddTag, 1271, withInt(0, 999)), kBadValue);
    // Sending another number than the one begun is refused and keeps the composite.
    EXPECT_EQ(command(MethodId::FNSendSTLVTag, 1223), kNoComposite);
    ASSERT_EQ(command(MethodId::FNSendSTLVTag, 1270), 0);
    ASSERT_EQ(kept().size(), 1);
    // 0x04F6 = 1270 with length 5 wraps the one sub-tag 0x04F7 = 1271, of length 1, holding 01.
    EXPECT_EQ(kept()[0].tlv.toHex(' '), QByteArray("f6 04 05 00 f7 04 01 00 01"));
    // Sent once: a second send has nothing to send.
    EXPECT_EQ(command(MethodId::FNSendSTLVTag, 1270), kNoComposite);

    // Beginning again drops a composite left unsent.
    ASSERT_EQ(command(MethodId::FNBeginSTLVTag, 1270), 0);
    ASSERT_EQ(send(MethodId::FNAddTag, 1271, withInt(0, 2)), 0);
    // A second begin discards the unsent sub-tag 02. So the composite sent here holds only 03, and
    // it is stored with scope Position.
    ASSERT_EQ(command(MethodId::FNBeginSTLVTag, 1270), 0);
    ASSERT_EQ(send(MethodId::FNAddTag, 1271, withInt(0, 3)), 0);
    ASSERT_EQ(command(MethodId::FNSendSTLVTagOperation, 1270), 0);
    ASSERT_EQ(kept().size(), 2);
    EXPECT_EQ(kept()[1].tlv.toHex(' '), QByteArray("f6 04 05 00 f7 04 01 00 03"));
    EXPECT_EQ(kept()[1].scope, emu::TagScope::Position);
}

// GetTagAsTLV of the composite being built gives the TLV the register keeps when it is sent:
// the driver follows each sub-tag the register took, and none it refused.
TEST_F(RegisterTags, DriverEncodesTheCompositeAsTheRegisterBuildsIt)
{
    using zelmar::MethodId;
    setState(emu::key::openDocumentNumber, kDocument);
    // Asks the driver to encode the tag locally; GetTagAsTLV sends nothing to the register. The
    // result code is checked instead of the return value, and the hex answer is turned back into
    // bytes.
    const auto localTlv = [&](int tag, const QByteArray &bin) {
        send(MethodId::GetTagAsTLV, tag, withBytes(8, bin));
        EXPECT_EQ(driver->ResultCode(), 0);
        return HexToBytes(driver->TLVDataHex());
    };
    ASSERT_EQ(command(MethodId::FNBeginSTLVTag, 1270), 0);
    ASSERT_EQ(send(MethodId::FNAddTag, 1271, withInt(0, 9)), 0);
    // Beginning 1291 drops 1270's sub-tag 9. The driver's local copy must drop it too, as the
    // expected bytes show.
    ASSERT_EQ(command(MethodId::FNBeginSTLVTag, 1291), 0); // a new composite starts clean
    ASSERT_EQ(send(MethodId::FNAddTag, 1293, withVln("1")), 0);
    EXPECT_EQ(send(MethodId::FNAddTag, 1294, withInt(0, 999)), kBadValue);
    ASSERT_EQ(send(MethodId::FNAddTag, 1294, withVln("3")), 0);
    const QByteArray local = localTlv(1291, QByteArray::fromHex("f7 04 01 00 01"));
    // 0x050B = 1291 with length 10 holds 0x050D = 1293 with value 01 and 0x050E = 1294 with value
    // 03. The refused 999 and the passed TagValueBin bytes are both absent, so the driver built
    // the composite from the sub-tags the register accepted.
    EXPECT_EQ(local.toHex(' '), QByteArray("0b 05 0a 00 0d 05 01 00 01 0e 05 01 00 03"));
    ASSERT_EQ(command(MethodId::FNSendSTLVTagOperation, 1291), 0);
    ASSERT_EQ(kept().size(), 1);
    EXPECT_EQ(kept()[0].tlv, local);
    // Another number, or the same once sent, takes its sub-tags from TagValueBin.
    EXPECT_EQ(localTlv(1270, QByteArray::fromHex("f7 04 01 00 01")).toHex(' '), QByteArray("f6 04 05 00 f7 04 01 00 01"));
    // Once 1291 has been sent, the driver falls back to TagValueBin. An empty value gives a
    // composite of length 0.
    EXPECT_EQ(localTlv(1291, QByteArray()).toHex(' '), QByteArray("0b 05 00 00"));
}

TEST_F(RegisterTags, CompositeSentWithNoDocumentIsRefusedAndStaysBegun)
{
    using zelmar::MethodId;
    // A send refused for lack of a document keeps the composite and its sub-tag. Once a document
    // number is set, the same composite goes through without being begun again.
    ASSERT_EQ(command(MethodId::FNBeginSTLVTag, 1270), 0);
    ASSERT_EQ(send(MethodId::FNAddTag, 1271, withInt(0, 1)), 0);
    EXPECT_EQ(command(MethodId::FNSendSTLVTag, 1270), kNoDocument);
    EXPECT_EQ(command(MethodId::FNSendSTLVTagOperation, 1270), kNoDocument);
    setState(emu::key::openDocumentNumber, kDocument);
    EXPECT_EQ(command(MethodId::FNSendSTLVTag, 1270), 0);
    EXPECT_EQ(kept().size(), 1);
}

TEST_F(RegisterTags, DroppingADocumentsTagsKeepsOthers)
{
    setState(emu::key::openDocumentNumber, kDocument);
    ASSERT_EQ(send(zelmar::MethodId::FNSendTag, 1008, withText("x")), 0);
    setState(emu::key::openDocumentNumber, kDocument + 1);
    ASSERT_EQ(send(zelmar::MethodId::FNSendTag, 1008, withText("y")), 0);
    // dropKeptTags removes only document 7's tags. The one tag kept for document 8 must survive.
    ASSERT_TRUE(engine->transact([](emu::Store &s) { emu::dropKeptTags(s, kDocument); }));
    EXPECT_TRUE(kept().isEmpty());
    EXPECT_EQ(kept(kDocument + 1).size(), 1);
}
