// Raw frames: ExchangeBytes carries a request body to the register and brings its answer back.
#include "driver/protocol/Frame.h"
#include "driver/protocol/Message.h"
#include "driver/protocol/Wire.h"
#include "emulator/engine/Engine.h"
#include "emulator/engine/PaperTape.h"
#include "emulator/engine/StatusState.h"
#include "emulator/store/Store.h"
#include "tests/support/VirtualRegister.h"

using namespace zelmar;

namespace {
// These are results of the outer ExchangeBytes call. The answers carried inside are checked
// against the protocol's own result constants.
constexpr int kBadParameter = 0x33;
constexpr int kWrongPassword = 0x4F;

// Builds the body of a GetShortECRStatus request for the given password; the tests wrap this body
// in ExchangeBytes.
QByteArray statusRequest(int password)
{
    return protocol::encodeRequest(methodInfo(MethodId::GetShortECRStatus), {QVariant(password)});
}
} // namespace

class RegisterRawFrames : public VirtualRegisterTest {
protected:
    // ExchangeBytes straight to the engine: its result and the TransferBytes it answers.
    int exchange(int binaryConversion, const QString &transfer, QString *answer)
    {
        const MethodInfo &info = methodInfo(MethodId::ExchangeBytes);
        // Bypasses the driver and hands the encoded request straight to the engine on the UsbVcom
        // port, so the outer answer has to be decoded here.
        const QByteArray reply = engine->handleBody(protocol::encodeRequest(info, {binaryConversion, transfer}), emu::Port::UsbVcom);
        uint8_t result = 0xFF;
        std::vector<QVariant> outputs;
        EXPECT_TRUE(protocol::decodeAnswer(reply, info, &result, &outputs));
        if (answer)
            *answer = result == 0 && !outputs.empty() ? outputs[0].toString() : QString();
        return result;
    }

    // Result of the carried answer body, and its outputs.
    static int carriedResult(const QByteArray &body, MethodId method, std::vector<QVariant> *outputs = nullptr)
    {
        uint8_t result = 0xFF;
        std::vector<QVariant> values;
        // A body that does not decode as an answer to the method gives -1, which can never equal a
        // real result byte.
        if (!protocol::decodeAnswer(body, methodInfo(method), &result, &values))
            return -1;
        if (outputs)
            *outputs = values;
        return result;
    }
};

TEST_F(RegisterRawFrames, HexAndByteFormsCarryTheSameCommand)
{
    QString answer;
    // Conversion 1 sends the body as hex text and brings the answer back as hex. The answer must
    // be all upper case, and it must decode to a status answer showing a closed shift.
    ASSERT_EQ(exchange(1, protocol::toHexText(statusRequest(30)), &answer), 0);
    std::vector<QVariant> outputs;
    EXPECT_EQ(carriedResult(QByteArray::fromHex(answer.toLatin1()), MethodId::GetShortECRStatus, &outputs), 0);
    ASSERT_FALSE(outputs.empty());
    EXPECT_EQ(outputs[0].toInt(), emu::kModeShiftClosed);
    EXPECT_EQ(answer, answer.toUpper());

    // One character per byte: the same command, the same answer.
    QString raw;
    // Conversion 0 carries one character per byte through cp1251. Converting the returned
    // characters back to hex must reproduce the hex answer exactly.
    ASSERT_EQ(exchange(0, protocol::fromCp1251(statusRequest(30)), &raw), 0);
    EXPECT_EQ(protocol::toHexText(protocol::toCp1251(raw)), answer);
}

TEST_F(RegisterRawFrames, TheCarriedAnswerHoldsTheCarriedResult)
{
    // The outer exchange succeeds every time; the carried command's own result is read from byte 2
    // of the carried answer.
    struct Case {
        const char *what;
        QByteArray body;
        int carried; // result in the carried answer
    } const cases[] = {
        {"wrong password", statusRequest(12345), kWrongPassword},
        {"unknown command", QByteArray::fromHex("FE FE"), protocol::kResultNotSupported},
        {"short body", QByteArray::fromHex("70"), protocol::kResultFormatError},
        {"empty body", QByteArray(), protocol::kResultFormatError},
        {"a raw frame inside a raw frame",
         protocol::encodeRequest(methodInfo(MethodId::ExchangeBytes), {1, protocol::toHexText(statusRequest(30))}),
         protocol::kResultNotSupported},
    };
    for (const Case &c : cases) {
        QString answer;
        ASSERT_EQ(exchange(1, protocol::toHexText(c.body), &answer), 0) << c.what;
        const QByteArray body = QByteArray::fromHex(answer.toLatin1());
        ASSERT_GE(body.size(), 3) << c.what;
        EXPECT_EQ(uint8_t(body[2]), c.carried) << c.what;
    }
}

TEST_F(RegisterRawFrames, TextThatIsNotHexIsRefused)
{
    // Each text is refused: a non-hex letter, an odd digit count, a digit split off by a blank, a
    // "0x" prefix, and a dash.
    const char *const texts[] = {"0G", "123", "1 23", "0x12", "13-00"};
    for (const char *t : texts)
        EXPECT_EQ(exchange(1, QString::fromLatin1(t), nullptr), kBadParameter) << t;
    // Blanks between pairs and lower case are fine.
    EXPECT_EQ(exchange(1, "  70 01   1e 00 00 00 ", nullptr), 0);
}

TEST_F(RegisterRawFrames, CarriedCommandsChangeTheStateForGood)
{
    const QByteArray print = protocol::encodeRequest(methodInfo(MethodId::PrintStringWithWrap),
                                                     {QStringLiteral("raw line"), false, false, false, false, false, false});
    QString answer;
    ASSERT_EQ(exchange(1, protocol::toHexText(print), &answer), 0);
    EXPECT_EQ(carriedResult(QByteArray::fromHex(answer.toLatin1()), MethodId::PrintStringWithWrap), 0);
    QString tape;
    // Reads the tape from the store to show the carried print really happened, not just that it
    // answered 0.
    ASSERT_TRUE(engine->transact([&](emu::Store &s) { tape = emu::tapeText(s); }));
    EXPECT_TRUE(tape.contains("raw line")) << tape.toStdString();

    // The link is still usable for ordinary commands afterwards.
    driver->SetPassword(30);
    EXPECT_EQ(driver->GetShortECRStatus(), 0);
}

TEST_F(RegisterRawFrames, AFailingCarriedCommandDoesNotSpoilTheCarrier)
{
    // The next print answers 80. The carried answer passes that 80 through while the outer
    // exchange still returns 0.
    engine->setBusyPrints(1, 80);
    const QByteArray print = protocol::encodeRequest(methodInfo(MethodId::PrintStringWithWrap),
                                                     {QStringLiteral("again"), false, false, false, false, false, false});
    QString answer;
    ASSERT_EQ(exchange(1, protocol::toHexText(print), &answer), 0);
    EXPECT_EQ(carriedResult(QByteArray::fromHex(answer.toLatin1()), MethodId::PrintStringWithWrap), 80);
    ASSERT_EQ(exchange(1, protocol::toHexText(print), &answer), 0);
    EXPECT_EQ(carriedResult(QByteArray::fromHex(answer.toLatin1()), MethodId::PrintStringWithWrap), 0);
    QString tape;
    ASSERT_TRUE(engine->transact([&](emu::Store &s) { tape = emu::tapeText(s); }));
    // Exactly one "again" on the tape shows the busy attempt printed nothing and the retry printed
    // once.
    EXPECT_EQ(tape.count("again"), 1);
}
