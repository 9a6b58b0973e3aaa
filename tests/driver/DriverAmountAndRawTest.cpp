// TDriver's amount text and raw command frames.
#include "driver/protocol/Frame.h"
#include "driver/protocol/Message.h"
#include "emulator/engine/StatusState.h"
#include "tests/driver/DriverOnRegister.h"

#include <QLocale>
#include <limits>

using namespace zelmar;

namespace {

// Sets the default locale for one scope.
class LocaleScope {
public:
    // m_saved is built before the body runs, so it holds the previous default, which the
    // destructor restores.
    explicit LocaleScope(const QLocale &locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

} // namespace

using DriverAmounts = DriverOnRegister;
using DriverRawFrames = DriverOnRegister;

// Amounts are in ten-thousandths. With the point shown, the value is rounded to two decimals,
// halfway away from zero: 50 gives 0.01, 49 gives 0.00, and -49 gives "0.00" without a sign.
// Without the point, the value is truncated toward zero: -9900 gives "0", and 1234567899999 gives
// 123456789 rather than the 123456790.00 it rounds to with the point. The qint64 extremes end in
// .5807 and .5808, both giving .58.
TEST_F(DriverAmounts, AmountText)
{
    struct Case {
        Currency amount;
        bool pointPosition;
        const char *expected;
    } const cases[] = {
        {123400, true, "12.34"},
        {123400, false, "12"},
        {9900, false, "0"},
        {9900, true, "0.99"},
        {-123400, false, "-12"},
        {-9900, false, "0"},
        {-123400, true, "-12.34"},
        {0, true, "0.00"},
        {49, true, "0.00"},
        {50, true, "0.01"},
        {-50, true, "-0.01"},
        {-49, true, "0.00"},
        {1234567899999, true, "123456790.00"},
        {1234567899999, false, "123456789"},
        {std::numeric_limits<qint64>::max(), true, "922337203685477.58"},
        {std::numeric_limits<qint64>::min(), true, "-922337203685477.58"},
        {std::numeric_limits<qint64>::min(), false, "-922337203685477"},
    };
    // The C locale makes the separator '.', matching the expected texts.
    LocaleScope c(QLocale::c());
    for (const Case &k : cases) {
        // The point position is a driver property, so it is set again for every case.
        drv->SetPointPosition(k.pointPosition);
        EXPECT_EQ(drv->AmountToStr(k.amount), k.expected) << k.amount << " " << k.pointPosition;
    }
}

TEST_F(DriverAmounts, DecimalSeparatorIsTheUsersOwn)
{
    // Russian gives ',' as the separator. Without the point, no separator appears at all.
    LocaleScope ru(QLocale(QLocale::Russian, QLocale::Russia));
    drv->SetPointPosition(true);
    EXPECT_EQ(drv->AmountToStr(123400), "12,34");
    drv->SetPointPosition(false);
    EXPECT_EQ(drv->AmountToStr(123400), "12");
}

TEST_F(DriverRawFrames, ACommandBodyGoesThroughAndItsAnswerComesBack)
{
    const MethodInfo &status = methodInfo(MethodId::GetShortECRStatus);
    // A GetShortECRStatus request body with password 30, sent raw instead of through the method.
    const QByteArray request = protocol::encodeRequest(status, {QVariant(30)});
    QByteArray response;
    ASSERT_EQ(drv->SendCommand(request, response), 0);
    // After SendCommand, BinaryConversion reads 1.
    EXPECT_EQ(drv->BinaryConversion(), 1);

    // Preset to a non-zero value, so the check for 0 fails unless decoding actually wrote the
    // result.
    uint8_t result = 0xFF;
    std::vector<QVariant> outputs;
    ASSERT_TRUE(protocol::decodeAnswer(response, status, &result, &outputs));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(outputs.at(0).toInt(), emu::kModeShiftClosed); // ECRMode
    // The register handled the carried command itself, then the carrier.
    const auto log = engine->callLog();
    ASSERT_GE(log.size(), 2);
    EXPECT_EQ(log[log.size() - 2].method, "GetShortECRStatus");
    EXPECT_EQ(log.last().method, "ExchangeBytes");
    EXPECT_EQ(log.last().inputs.value("TransferBytes").toString(), protocol::toHexText(request));
}

TEST_F(DriverRawFrames, TheCarriedCommandsOwnFailureIsInTheAnswer)
{
    const MethodInfo &status = methodInfo(MethodId::GetShortECRStatus);
    QByteArray response;
    // SendCommand returns 0 because the carrier succeeded; the carried command's own refusal
    // travels only in the answer's result byte.
    ASSERT_EQ(drv->SendCommand(protocol::encodeRequest(status, {QVariant(12345)}), response), 0);
    uint8_t result = 0;
    std::vector<QVariant> outputs;
    ASSERT_TRUE(protocol::decodeAnswer(response, status, &result, &outputs));
    EXPECT_EQ(result, 0x4F); // wrong password
}

TEST_F(DriverRawFrames, ResultIsReturnedNotRaisedAndAFailedCallGivesNoAnswer)
{
    drv->SetConnectionType(77); // no such link
    // Preset so the test can show that a failed call clears the response.
    QByteArray response = "stale";
    const int rc = drv->SendCommand(QByteArray::fromHex("13 00 1E 00 00 00"), response);
    // The link failure comes back as a negative return value, not as an exception, and ResultCode
    // holds the same code.
    EXPECT_LT(rc, 0);
    EXPECT_EQ(drv->ResultCode(), rc);
    EXPECT_TRUE(response.isEmpty());
    // The overload without a response argument also returns the failure code.
    EXPECT_LT(drv->SendCommand(QByteArray::fromHex("13 00")), 0);
}
