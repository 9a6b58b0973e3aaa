// The driver's payment methods: payments by QR code through a payment processing server that
// speaks HTTP with JSON bodies, at the address of the driver's settings (PaymentSettings.h).
#include "driver/core/ResultCodes.h"
#include "driver/core/TZelmar.h"
#include "driver/local/LocalMethods.h"
#include "driver/payments/HttpExchange.h"
#include "driver/payments/PaymentCodes.h"
#include "driver/payments/PaymentSettings.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <optional>

namespace zelmar {
namespace {

// How long one request to the server may take.
constexpr int kRequestTimeoutMs = 15000;
// Ten-thousandths in one kopeck.
constexpr Currency kPerKopeck = 100;
// Where the driver keeps the payment it handled last.
const QString kLastPaymentKey = QStringLiteral("payman.lastPayment");

// The server's status names and the driver's codes for them.
struct StatusCode {
    const char *name;
    int code;
    bool final; // the status does not change by itself any more
};
constexpr StatusCode kStatusCodes[] = {
    {"NEW", 1, false},
    {"CREATED", 2, false},
    {"IN_PROGRESS", 3, false},
    {"SUCCEEDED", 4, true},
    {"ERROR", 5, true},
    {"CANCELLED", 6, true},
    {"PARTIALLY_REFUNDED", 7, true},
    {"REFUNDED", 8, true},
    {"REFUND_IN_PROGRESS", 9, false},
};

// The driver's code for an HTTP status the server refused a request with.
int refusalCode(int httpStatus)
{
    switch (httpStatus) {
    case 404:
        return kPayNotFound;
    case 409:
        return kPayWrongStatus;
    default:
        return kPayRefused;
    }
}

// One request; the answer's JSON object in *reply. PayManProcessingResponse gets the answer's
// text (the server's reason when it refused), or nothing when the server was not reached.
int request(TZelmar &d, const QByteArray &verb, const QString &path, const QJsonObject &body, QJsonObject *reply)
{
    d.SetPayManProcessingResponse(QString());
    const QUrl base(paymentServerAddress().trimmed());
    if (!base.isValid() || base.host().isEmpty() || (base.scheme() != QLatin1String("http") && base.scheme() != QLatin1String("https")))
        return kBadParameter;
    QUrl url = base;
    url.setPath(base.path().chopped(base.path().endsWith(u'/') ? 1 : 0) + path);
    const http::Answer answer = http::exchange(verb, url, body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact),
                                               kRequestTimeoutMs);
    if (answer.timedOut)
        return kTimeout;
    if (!answer.reached)
        return kPayServerUnreachable;
    if (answer.bodyTooLong)
        return kPayAnswerInvalid;
    d.SetPayManProcessingResponse(QString::fromUtf8(answer.body));
    if (answer.status < 200 || answer.status > 299)
        return answer.status >= 400 && answer.status <= 499 ? refusalCode(answer.status) : kPayServerUnreachable;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(answer.body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return kPayAnswerInvalid;
    *reply = doc.object();
    return kOk;
}

// Summ1 as kopecks: more than nothing and a whole number of them.
std::optional<qint64> amountInKopecks(const TZelmar &d)
{
    const Currency amount = d.Summ1();
    if (amount <= 0 || amount % kPerKopeck != 0)
        return std::nullopt;
    return amount / kPerKopeck;
}

// The status of a payment the server sent; its code and finality go to the properties.
int takeStatus(TZelmar &d, const QJsonObject &payment)
{
    const QString name = payment.value(QStringLiteral("status")).toString();
    for (const StatusCode &s : kStatusCodes)
        if (name == QLatin1String(s.name)) {
            d.SetPayManPayStatus(s.code);
            d.SetPayManIsStatusFinal(s.final);
            return kOk;
        }
    return kPayAnswerInvalid;
}

// A payment the server sent: its identifiers and status; it becomes the payment handled last.
int takePayment(TZelmar &d, const QJsonObject &payment)
{
    const QString id = payment.value(QStringLiteral("paymentId")).toString();
    if (id.isEmpty())
        return kPayAnswerInvalid;
    const int rc = takeStatus(d, payment);
    if (rc != kOk)
        return rc;
    d.localData().insert(kLastPaymentKey, id);
    return kOk;
}

// An operation on a payment that gives back its status. When it fails the status is unknown:
// the properties do not keep the status of an earlier answer as if it were this one's.
int paymentOperation(TZelmar &d, const QByteArray &verb, const QString &id, const QString &operation, const QJsonObject &body = {})
{
    d.SetPayManPayStatus(0);
    d.SetPayManIsStatusFinal(false);
    if (id.isEmpty())
        return kPayNoPayment;
    QJsonObject reply;
    const QString path = QStringLiteral("/payments/") + QString::fromLatin1(QUrl::toPercentEncoding(id)) + operation;
    int rc = request(d, verb, path, body, &reply);
    if (rc == kOk)
        rc = takePayment(d, reply);
    if (rc != kOk) {
        d.SetPayManPayStatus(0);
        d.SetPayManIsStatusFinal(false);
    }
    return rc;
}

QString lastPayment(TZelmar &d) { return d.localData().value(kLastPaymentKey).toString(); }

// A new payment, for the amount alone or bound to the cash-register link.
int createPayment(TZelmar &d, const QString &cashRegisterCode, bool takesQrText)
{
    const auto kopecks = amountInKopecks(d);
    if (!kopecks)
        return kBadParameter;
    const QString clientId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QJsonObject body{{"amount", double(*kopecks)}, {"clientPaymentId", clientId}};
    if (!cashRegisterCode.isEmpty())
        body.insert(QStringLiteral("cashRegisterCode"), cashRegisterCode);
    QJsonObject reply;
    int rc = request(d, "POST", QStringLiteral("/payments"), body, &reply);
    if (rc == kOk)
        rc = takePayment(d, reply);
    if (rc != kOk)
        return rc;
    d.SetPayManServerPaymentID(reply.value(QStringLiteral("paymentId")).toString());
    d.SetPayManClientPaymentID(reply.value(QStringLiteral("clientPaymentId")).toString(clientId));
    if (takesQrText)
        d.SetBarCode(reply.value(QStringLiteral("payload")).toString());
    return kOk;
}

int createPayData(TZelmar &d) { return createPayment(d, QString(), true); }

int createPayDataByCode(TZelmar &d)
{
    const QString code = d.PayManCashRegisterCode().trimmed();
    if (code.isEmpty())
        return kBadParameter;
    return createPayment(d, code, false);
}

int getPayStatus(TZelmar &d) { return paymentOperation(d, "GET", lastPayment(d), QString()); }

int cancelPayment(TZelmar &d) { return paymentOperation(d, "POST", lastPayment(d), QStringLiteral("/cancel")); }

int refundPayment(TZelmar &d)
{
    const auto kopecks = amountInKopecks(d);
    if (!kopecks)
        return kBadParameter;
    const QString id = d.PayManServerPaymentID().trimmed();
    if (id.isEmpty())
        return kBadParameter;
    return paymentOperation(d, "POST", id, QStringLiteral("/refunds"), QJsonObject{{"amount", double(*kopecks)}});
}

int createCashRegisterCode(TZelmar &d)
{
    QJsonObject reply;
    const int rc = request(d, "POST", QStringLiteral("/cash-register-codes"), QJsonObject(), &reply);
    if (rc != kOk)
        return rc;
    const QString code = reply.value(QStringLiteral("cashRegisterCode")).toString();
    if (code.isEmpty())
        return kPayAnswerInvalid;
    d.SetPayManCashRegisterCode(code);
    return kOk;
}

constexpr LocalMethodEntry kEntries[] = {
    {MethodId::PayManCreatePayData, &createPayData},
    {MethodId::PayManCreatePayDataByCode, &createPayDataByCode},
    {MethodId::PayManGetPayStatus, &getPayStatus},
    {MethodId::PayManCancel, &cancelPayment},
    {MethodId::PayManRefund, &refundPayment},
    {MethodId::PayManCreateCashRegisterCode, &createCashRegisterCode},
};

} // namespace

LocalMethodTable paymentLocalMethods() { return {kEntries, int(std::size(kEntries))}; }

} // namespace zelmar
