// The driver's payment methods against the stand-in payment server (register-emulator --payments)
// on loopback.
#include "driver/core/ResultCodes.h"
#include "driver/core/TZelmar.h"
#include "driver/payments/HttpExchange.h"
#include "driver/payments/PaymentCodes.h"
#include "driver/payments/PaymentSettings.h"
#include "tests/support/PaymentServerProcess.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <initializer_list>
#include <vector>

namespace {

using namespace zelmar;

// Each test gets its own payment server process, started in SetUp. The driver is pointed at that
// process through setPaymentServerAddress, not through a setter on the driver object, so a test
// that starts another server must call it again.
class PaymentMethods : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        // If the start fails, SetUp stops here with the process's error text, and the test body
        // does not run against a server that is not there.
        ASSERT_TRUE(server.start(&error)) << error.toStdString();
        ASSERT_TRUE(setPaymentServerAddress(server.address()));
    }

    // A raw request to the server, as another party (the buyer's bank) makes it.
    http::Answer Post(const QString &path, const QByteArray &body = {})
    {
        // The URL is the server address with the path appended, so every path passed here begins
        // with a slash. The 10000 is passed through as exchange's timeout.
        return http::exchange("POST", QUrl(server.address() + path), body, 10000);
    }

    PaymentServerProcess server;
    // One driver object serves a whole test. In the scenario test it carries over from one
    // scenario to the next, and Status and Cancel act on the payment made by the driver's last
    // Create.
    TZelmar driver;
};

// Decline is not a driver method. It posts to the server as the buyer's bank would, then queries
// the status.
enum class Op { Create, Status, Cancel, Refund, Decline };

// One row of a scenario: the call to make and what the driver must report after it.
struct Step {
    Op op;
    Currency amount; // Create and Refund
    // Expected return of the call, which must also be what ResultCode() reports afterwards.
    int rc;
    int status; // PayManPayStatus after the step (0: unknown)
    // Expected value of PayManIsStatusFinal() after the step.
    bool final;
};

struct Scenario {
    const char *name;
    std::vector<Step> steps;
};

// The next test writes 105000 as 10.50, so one kRub is 10000 Currency units and 5 * kRub is 50000.
constexpr Currency kRub = 10000;

TEST_F(PaymentMethods, PaymentsMoveThroughTheirStatusesAsTheServerAllows)
{
    // The server moves a new payment one step per status query: 1 after Create, then 2, 3 and 4,
    // where it stays and is final. In the first scenario the refunds add up to the amount paid,
    // 30000 + 75000 = 1050 * 100 = 105000. After the second refund the payment reaches 8 and a
    // further refund of 100 is refused. In the last scenario, 40000 of 50000 is refunded, then
    // 20000 exceeds the 10000 left and is refused, and the remaining 10000 is accepted.
    const Scenario scenarios[] = {
        {"paid and refunded in two parts",
         {{Op::Create, 1050 * 100, kOk, 1, false},
          {Op::Status, 0, kOk, 2, false},
          {Op::Status, 0, kOk, 3, false},
          {Op::Status, 0, kOk, 4, true},
          {Op::Status, 0, kOk, 4, true}, // a final status stays
          {Op::Refund, 3 * kRub, kOk, 9, false},
          {Op::Status, 0, kOk, 7, true},
          {Op::Refund, 750 * 100, kOk, 9, false},
          {Op::Status, 0, kOk, 8, true},
          {Op::Refund, 100, kPayWrongStatus, 0, false}}},
        {"cancelled before the buyer pays", {{Op::Create, 5 * kRub, kOk, 1, false}, {Op::Status, 0, kOk, 2, false},
                                             {Op::Cancel, 0, kOk, 6, true}, {Op::Status, 0, kOk, 6, true},
                                             {Op::Cancel, 0, kPayWrongStatus, 0, false}}},
        {"not cancelled while the buyer pays", {{Op::Create, 5 * kRub, kOk, 1, false}, {Op::Status, 0, kOk, 2, false},
                                                {Op::Status, 0, kOk, 3, false}, {Op::Cancel, 0, kPayWrongStatus, 0, false},
                                                {Op::Status, 0, kOk, 4, true}}},
        {"declined by the buyer's bank", {{Op::Create, 5 * kRub, kOk, 1, false}, {Op::Status, 0, kOk, 2, false},
                                          {Op::Decline, 0, kOk, 5, true}, {Op::Refund, 5 * kRub, kPayWrongStatus, 0, false}}},
        {"not refunded before it is paid", {{Op::Create, 5 * kRub, kOk, 1, false}, {Op::Refund, 1 * kRub, kPayWrongStatus, 0, false}}},
        {"not refunded beyond what is left", {{Op::Create, 5 * kRub, kOk, 1, false}, {Op::Status, 0, kOk, 2, false},
                                              {Op::Status, 0, kOk, 3, false}, {Op::Status, 0, kOk, 4, true},
                                              {Op::Refund, 4 * kRub, kOk, 9, false}, {Op::Status, 0, kOk, 7, true},
                                              {Op::Refund, 2 * kRub, kPayRefused, 0, false},
                                              {Op::Refund, 1 * kRub, kOk, 9, false}, {Op::Status, 0, kOk, 8, true}}},
    };
    for (const Scenario &scenario : scenarios) {
        // Starts empty for each scenario and is filled by that scenario's Create, for its Refund
        // and Decline steps.
        QString id;
        for (size_t i = 0; i < scenario.steps.size(); ++i) {
            const Step &step = scenario.steps[i];
            // A failure names the scenario and the step index, so the broken row can be found in
            // the table.
            SCOPED_TRACE(std::string(scenario.name) + ", step " + std::to_string(i));
            // No step expects -1000, so an op the switch does not handle fails the comparison
            // below rather than passing on a stale value.
            int rc = -1000;
            switch (step.op) {
            case Op::Create:
                driver.SetSumm1(step.amount);
                rc = driver.PayManCreatePayData();
                // Read right after Create, so that the later steps of this scenario use this
                // payment's identifier.
                id = driver.PayManServerPaymentID();
                break;
            case Op::Status:
                rc = driver.PayManGetPayStatus();
                break;
            case Op::Cancel:
                rc = driver.PayManCancel();
                break;
            case Op::Refund:
                // The identifier is set again before each refund, so the refund names this
                // scenario's payment whatever identifier the driver holds after the previous step.
                driver.SetPayManServerPaymentID(id);
                driver.SetSumm1(step.amount);
                rc = driver.PayManRefund();
                break;
            case Op::Decline: {
                // If the post fails, the whole test stops here, printing the server's body.
                const http::Answer a = Post(QStringLiteral("/payments/%1/decline").arg(id));
                ASSERT_EQ(a.status, 200) << a.body.toStdString();
                // The decline changes the payment on the server only. This status query is what
                // brings the new status into the driver.
                rc = driver.PayManGetPayStatus();
                break;
            }
            }
            // On a mismatch, the processing response is printed, since it holds the server's
            // answer or its error.
            EXPECT_EQ(rc, step.rc) << driver.PayManProcessingResponse().toStdString();
            EXPECT_EQ(driver.ResultCode(), step.rc);
            EXPECT_EQ(driver.PayManPayStatus(), step.status);
            EXPECT_EQ(driver.PayManIsStatusFinal(), step.final);
            // Every answer the server gave, its refusals included, is the processing response.
            const QJsonObject response = QJsonDocument::fromJson(driver.PayManProcessingResponse().toUtf8()).object();
            EXPECT_FALSE(response.isEmpty());
            // A successful answer must name this scenario's payment. A refusal must carry the
            // server's non-empty error text rather than an empty response.
            if (rc == kOk)
                EXPECT_EQ(response.value(QStringLiteral("paymentId")).toString(), id);
            else
                EXPECT_FALSE(response.value(QStringLiteral("error")).toString().isEmpty());
        }
    }
}

// A second Create must give fresh identifiers rather than reuse the first payment's.
TEST_F(PaymentMethods, ANewPaymentCarriesItsIdentifiersAndQrText)
{
    driver.SetSumm1(105000); // 10.50
    ASSERT_EQ(driver.PayManCreatePayData(), kOk);
    const QString id = driver.PayManServerPaymentID();
    const QString clientId = driver.PayManClientPaymentID();
    EXPECT_FALSE(id.isEmpty());
    // 36 characters is the hyphenated text form of a UUID: 32 hex digits and four hyphens.
    EXPECT_EQ(clientId.size(), 36) << clientId.toStdString(); // a UUID the driver made
    // The QR text is built from the server address, the server's identifier and the amount. 105000
    // Currency units give sum=1050, which is the Currency value divided by 100.
    EXPECT_EQ(driver.BarCode(), server.address() + QStringLiteral("/qr/%1?sum=1050&cur=RUB").arg(id));

    driver.SetSumm1(20000);
    ASSERT_EQ(driver.PayManCreatePayData(), kOk);
    EXPECT_NE(driver.PayManServerPaymentID(), id);
    EXPECT_NE(driver.PayManClientPaymentID(), clientId);
}

// The payment server process keeps payments in its state file. The payment is at 2 when the server
// stops. A server restarted on the same file moves it on to 3 at the next query, as the running
// server would have.
TEST_F(PaymentMethods, PaymentsAreKeptInTheStateFileAcrossRestarts)
{
    driver.SetSumm1(5 * kRub);
    ASSERT_EQ(driver.PayManCreatePayData(), kOk);
    ASSERT_EQ(driver.PayManGetPayStatus(), kOk);
    ASSERT_EQ(driver.PayManPayStatus(), 2);
    server.stop();

    // The second process reuses the first one's state file but gets its own address, so the driver
    // must be pointed at it again before the query.
    PaymentServerProcess again(server.stateFile());
    QString error;
    ASSERT_TRUE(again.start(&error)) << error.toStdString();
    ASSERT_TRUE(setPaymentServerAddress(again.address()));
    ASSERT_EQ(driver.PayManGetPayStatus(), kOk);
    EXPECT_EQ(driver.PayManPayStatus(), 3);
}

// With the server stopped, every listed payment call, create and link included, must fail with
// kPayServerUnreachable and clear the status and processing response. The identifier and QR text
// from the last successful create must stay.
TEST_F(PaymentMethods, AServerThatIsDownGivesAClearErrorAndNoStatus)
{
    driver.SetSumm1(5 * kRub);
    ASSERT_EQ(driver.PayManCreatePayData(), kOk);
    ASSERT_EQ(driver.PayManGetPayStatus(), kOk);
    ASSERT_EQ(driver.PayManPayStatus(), 2);
    // Taken while the server still runs, so the loop can show that the failing calls leave them
    // unchanged.
    const QString id = driver.PayManServerPaymentID();
    const QString qr = driver.BarCode();
    server.stop();

    const struct {
        const char *method;
        MethodId call;
    } calls[] = {
        {"status", MethodId::PayManGetPayStatus}, {"cancel", MethodId::PayManCancel}, {"refund", MethodId::PayManRefund},
        {"create", MethodId::PayManCreatePayData}, {"link", MethodId::PayManCreateCashRegisterCode},
    };
    // driver.call runs the method named by the MethodId, so one loop covers all five calls.
    for (const auto &c : calls) {
        SCOPED_TRACE(c.method);
        EXPECT_EQ(driver.call(c.call), kPayServerUnreachable);
        EXPECT_EQ(driver.ResultCodeDescription(), QStringLiteral("Нет связи с сервером платежей"));
        EXPECT_EQ(driver.PayManPayStatus(), 0);
        EXPECT_FALSE(driver.PayManIsStatusFinal());
        EXPECT_TRUE(driver.PayManProcessingResponse().isEmpty());
        EXPECT_EQ(driver.PayManServerPaymentID(), id);
        EXPECT_EQ(driver.BarCode(), qr);
    }
}

// A stored link is made once and then reused. It accepts a new payment only after the one it holds
// is settled, here by cancelling it.
TEST_F(PaymentMethods, AStoredCashRegisterLinkTakesOnePaymentAtATime)
{
    ASSERT_EQ(driver.PayManCreateCashRegisterCode(), kOk);
    const QString link = driver.PayManCashRegisterCode();
    EXPECT_TRUE(link.startsWith(server.address() + QStringLiteral("/c/"))) << link.toStdString();
    // A marker value: the by-code create must leave BarCode alone, since the stored link is the
    // code the buyer scans.
    driver.SetBarCode(QStringLiteral("before"));

    driver.SetSumm1(3 * kRub);
    ASSERT_EQ(driver.PayManCreatePayDataByCode(), kOk);
    const QString first = driver.PayManServerPaymentID();
    EXPECT_FALSE(first.isEmpty());
    EXPECT_EQ(driver.BarCode(), QStringLiteral("before")); // the link is the QR code
    EXPECT_EQ(QJsonDocument::fromJson(driver.PayManProcessingResponse().toUtf8()).object().value(QStringLiteral("payload")).toString(),
              link);

    EXPECT_EQ(driver.PayManCreatePayDataByCode(), kPayWrongStatus); // the link waits for the first payment
    ASSERT_EQ(driver.PayManCancel(), kOk); // the payment handled last is still the first
    EXPECT_EQ(driver.PayManPayStatus(), 6);
    // With the first payment cancelled, the link takes a new one under a new identifier.
    ASSERT_EQ(driver.PayManCreatePayDataByCode(), kOk);
    EXPECT_NE(driver.PayManServerPaymentID(), first);

    // A link the server never issued is answered kPayNotFound rather than kPayWrongStatus.
    driver.SetPayManCashRegisterCode(link + QStringLiteral("X"));
    EXPECT_EQ(driver.PayManCreatePayDataByCode(), kPayNotFound);
}

// Each bad input must be refused by the driver with kBadParameter or kPayNoPayment before any
// request is sent.
TEST_F(PaymentMethods, InputsTheDriverCannotSendAreRefusedBeforeAnyRequest)
{
    struct Case {
        const char *name;
        MethodId method;
        Currency amount;
        const char *link;
        const char *address;
        int rc;
    } const cases[] = {
        {"no amount", MethodId::PayManCreatePayData, 0, "", nullptr, kBadParameter},
        {"a negative amount", MethodId::PayManCreatePayData, -10000, "", nullptr, kBadParameter},
        {"a part of a kopeck", MethodId::PayManCreatePayData, 105050, "", nullptr, kBadParameter},
        {"a refund of a part of a kopeck", MethodId::PayManRefund, 1, "", nullptr, kBadParameter},
        {"no link", MethodId::PayManCreatePayDataByCode, 10000, "", nullptr, kBadParameter},
        {"no payment yet to check", MethodId::PayManGetPayStatus, 0, "", nullptr, kPayNoPayment},
        {"no payment yet to cancel", MethodId::PayManCancel, 0, "", nullptr, kPayNoPayment},
        {"a server address that is no address", MethodId::PayManCreatePayData, 10000, "", "no address", kBadParameter},
        {"a server address of another scheme", MethodId::PayManCreatePayData, 10000, "", "ftp://127.0.0.1/", kBadParameter},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh driver object per case, so only the inputs of this row are set.
        TZelmar d;
        // A null address means the running server's. setPaymentServerAddress accepts both bad
        // addresses; the refusal comes from the call itself.
        ASSERT_TRUE(setPaymentServerAddress(c.address ? QString::fromLatin1(c.address) : server.address()));
        // Gives refund a payment to name. Status and cancel on a fresh object still return
        // kPayNoPayment even with this identifier set.
        d.SetPayManServerPaymentID(QStringLiteral("PM00000001"));
        d.SetSumm1(c.amount);
        d.SetPayManCashRegisterCode(QString::fromLatin1(c.link));
        EXPECT_EQ(d.call(c.method), c.rc);
    }
    // None of them reached the server.
    EXPECT_FALSE(server.output().contains(QStringLiteral("payments create"))) << server.output().toStdString();
    EXPECT_FALSE(server.output().contains(QStringLiteral("payments refund"))) << server.output().toStdString();
}

// Raw posts that bypass the driver, so the server's own checks are tested on requests the driver
// would never send.
TEST_F(PaymentMethods, TheServerRefusesRequestsItCannotTake)
{
    struct Case {
        const char *name;
        const char *path;
        QByteArray body;
        int status;
        bool explained = true; // the answer says why
    } const cases[] = {
        {"a body that is not JSON", "/payments", "{amount", 400},
        {"a part of a kopeck", "/payments", R"({"amount": 10.5})", 400},
        {"no amount", "/payments", "{}", 400},
        {"an amount beyond the largest", "/payments", R"({"amount": 1e12})", 400},
        {"a link it never made", "/payments", R"({"amount": 100, "cashRegisterCode": "http://elsewhere/c/1"})", 404},
        {"a payment it never made", "/payments/PM99999999/cancel", "", 404},
        {"a payment identifier of another form", "/payments/PM1/cancel", "", 404},
        {"a path it does not serve", "/payments/..%2F..%2Fstate/cancel", "", 404, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const http::Answer a = Post(QString::fromLatin1(c.path), c.body);
        // Every case expects an HTTP status, so the request must have reached the server rather
        // than failed to connect.
        ASSERT_TRUE(a.reached);
        EXPECT_EQ(a.status, c.status) << a.body.toStdString();
        // The path case leaves explained false, so only its 404 is checked.
        if (c.explained) {
            EXPECT_FALSE(QJsonDocument::fromJson(a.body).object().value(QStringLiteral("error")).toString().isEmpty()) << a.body.toStdString();
        }
    }
}

} // namespace
