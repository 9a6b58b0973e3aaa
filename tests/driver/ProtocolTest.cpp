// The frame and value codec shared by the driver and the virtual register.
#include "driver/protocol/Frame.h"
#include "driver/protocol/Message.h"
#include "driver/protocol/Wire.h"

#include <gtest/gtest.h>
#include <limits>

using namespace zelmar;
using namespace zelmar::protocol;

TEST(FrameCodec, CrcMatchesTheStandardCheckValue)
{
    // CRC-16/CCITT-FALSE of "123456789" is 0x29B1.
    EXPECT_EQ(crc16CcittFalse(QByteArray("123456789")), 0x29B1);
}

TEST(FrameCodec, RoundTripsBodiesOfEverySize)
{
    for (int size : {0, 1, 2, 255, 256, 4096, kMaxBody}) {
        QByteArray body(size, '\0');
        for (int i = 0; i < size; ++i)
            body[i] = char(i * 7);
        const QByteArray frame = encodeFrame(body);
        ASSERT_EQ(frame.size(), size + kFrameOverhead);
        QByteArray decoded;
        qsizetype consumed = 0;
        ASSERT_EQ(decodeFrame(frame, &decoded, &consumed), FrameStatus::Complete) << size;
        EXPECT_EQ(consumed, frame.size());
        EXPECT_EQ(decoded, body);
    }
}

TEST(FrameCodec, RejectsOversizedBodies)
{
    EXPECT_TRUE(encodeFrame(QByteArray(kMaxBody + 1, 'x')).isEmpty());
}

TEST(FrameCodec, ShortCorruptAndForeignBytes)
{
    const QByteArray good = encodeFrame(QByteArray("\x10\x01\x1E\x00\x00\x00", 6));
    QByteArray body;
    qsizetype consumed = 0;
    // Every proper prefix asks for more bytes.
    for (int n = 0; n < good.size(); ++n)
        EXPECT_EQ(decodeFrame(good.left(n), &body, &consumed), FrameStatus::Incomplete) << n;
    // Any flipped bit after the start byte breaks the check sum or the length.
    for (int i = 1; i < good.size(); ++i) {
        QByteArray bad = good;
        bad[i] = char(bad[i] ^ 0x01);
        const FrameStatus st = decodeFrame(bad, &body, &consumed);
        EXPECT_NE(st, FrameStatus::Complete) << i;
    }
    // Bytes before a frame are skipped up to the next start byte.
    const QByteArray noisy = QByteArray("\xFF\x00\x41", 3) + good;
    ASSERT_EQ(decodeFrame(noisy, &body, &consumed), FrameStatus::Corrupt);
    EXPECT_EQ(consumed, 3);
    ASSERT_EQ(decodeFrame(noisy.mid(consumed), &body, &consumed), FrameStatus::Complete);
}

TEST(FrameCodec, HexTextIsUpperCaseWithSingleBlanks)
{
    EXPECT_EQ(toHexText(QByteArray("\x02\xab\x00", 3)), QStringLiteral("02 AB 00"));
    EXPECT_EQ(toHexText(QByteArray()), QString());
}

struct ValueCase {
    PropType type;
    QVariant value;
};

TEST(WireValues, RoundTripEveryPropertyType)
{
    const ValueCase cases[] = {
        {PropType::Int, 0}, {PropType::Int, -1}, {PropType::Int, std::numeric_limits<int>::max()},
        {PropType::Int, std::numeric_limits<int>::min()},
        {PropType::Str, QString()}, {PropType::Str, QStringLiteral("Касса №1 «ТАРВЕЛ»")},
        // Bytes carried one character per byte survive, including 0x98, which 1251 lacks.
        {PropType::Str, QString::fromLatin1("\x01\x7F") + QChar(0x98) + QChar(0x0410)},
        {PropType::Bool, true}, {PropType::Bool, false},
        {PropType::Double, 3.25}, {PropType::Double, -0.0},
        {PropType::Currency, qint64(123400)}, {PropType::Currency, std::numeric_limits<qint64>::min()},
        {PropType::DateTime, 45000.5},
        {PropType::Variant, 17}, {PropType::Variant, true}, {PropType::Variant, QStringLiteral("текст")},
    };
    for (const ValueCase &c : cases) {
        WireWriter w;
        ASSERT_TRUE(w.value(c.type, c.value));
        WireReader r(w.data());
        QVariant back;
        ASSERT_TRUE(r.value(c.type, &back)) << c.value.toString().toStdString();
        EXPECT_TRUE(r.atEnd());
        EXPECT_EQ(back, coerce(c.type, c.value)) << c.value.toString().toStdString();
        // Any truncation of the encoding is refused, never read past the end.
        for (qsizetype n = 0; n < w.data().size(); ++n) {
            const QByteArray cut = w.data().left(n);
            WireReader rc(cut);
            QVariant ignored;
            EXPECT_FALSE(rc.value(c.type, &ignored)) << n;
        }
    }
}

TEST(WireValues, RefusesTextLongerThanItsCount)
{
    WireWriter w;
    EXPECT_FALSE(w.text(QString(70000, QLatin1Char('a'))));
}

TEST(Messages, RequestAndAnswerRoundTrip)
{
    MethodId id;
    ASSERT_TRUE(methodByName(QStringLiteral("ReadTable"), &id));
    const MethodInfo &info = methodInfo(id);
    const std::vector<QVariant> in = {QVariant(1), QVariant(18), QVariant(3)};
    const QByteArray req = encodeRequest(info, in);
    uint16_t code;
    MethodId got;
    std::vector<QVariant> values;
    ASSERT_EQ(decodeRequest(req, &code, &got, &values), RequestStatus::Ok);
    EXPECT_EQ(got, id);
    EXPECT_EQ(values, in);
    // A request with a byte too many or too few is malformed.
    EXPECT_EQ(decodeRequest(req + 'x', &code, &got, &values), RequestStatus::Malformed);
    EXPECT_EQ(decodeRequest(req.chopped(1), &code, &got, &values), RequestStatus::Malformed);
    EXPECT_EQ(decodeRequest(QByteArray("\xFE\xFE", 2), &code, &got, &values), RequestStatus::UnknownCommand);

    std::vector<QVariant> out(info.outputs.size());
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = coerce(propInfo(info.outputs[i]).type, QVariant(int(i)));
    uint8_t result = 0xFF;
    ASSERT_TRUE(decodeAnswer(encodeAnswer(info.code, 0, &info, out), info, &result, &values));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(values, out);
    // An error answer carries no outputs.
    ASSERT_TRUE(decodeAnswer(encodeAnswer(info.code, 93, &info, out), info, &result, &values));
    EXPECT_EQ(result, 93);
    EXPECT_TRUE(values.empty());
    // An answer to another command, or a protocol-error answer claiming success, is refused.
    EXPECT_FALSE(decodeAnswer(encodeAnswer(uint16_t(info.code + 1), 0), info, &result, &values));
    EXPECT_FALSE(decodeAnswer(encodeAnswer(kUnknownCommand, 0), info, &result, &values));
}
