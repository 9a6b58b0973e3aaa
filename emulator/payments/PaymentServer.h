#pragma once
// A stand-in payment processing server for fast payments by QR code, over HTTP with JSON bodies.
// Payments and cash-register links are kept in the register's state file, so they outlive the
// program like the register's own memory.
//
//   POST /payments                 {"amount": kopecks, "clientPaymentId": text, "cashRegisterCode": link?}
//                                  -> 201 the payment; with a link, the payment is bound to it
//   GET  /payments/ID              -> the payment, after processing has moved it one step on
//   POST /payments/ID/cancel       -> the payment, cancelled (only before the buyer started paying)
//   POST /payments/ID/refunds      {"amount": kopecks} -> the payment, with the refund under way
//   POST /payments/ID/decline      the buyer's bank refuses: the payment ends in an error
//   POST /cash-register-codes      -> 201 {"cashRegisterCode": link}
//
// A payment is {"paymentId", "clientPaymentId", "amount", "refunded", "status", "payload"}, the
// payload being the text of its QR code. Processing is simulated: each status request moves a
// payment one step along NEW -> CREATED -> IN_PROGRESS -> SUCCEEDED, and a refund along
// REFUND_IN_PROGRESS -> PARTIALLY_REFUNDED or REFUNDED. SUCCEEDED, ERROR, CANCELLED,
// PARTIALLY_REFUNDED and REFUNDED stay as they are until a new operation. A refused request
// answers 4xx with {"error": text}.

#include <QHostAddress>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <memory>

class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponse;

namespace emu {
class Engine;
class Store;
}

namespace emu::payments {

class PaymentServer {
public:
    explicit PaymentServer(std::shared_ptr<Engine> engine);
    ~PaymentServer();
    PaymentServer(const PaymentServer &) = delete;
    PaymentServer &operator=(const PaymentServer &) = delete;

    // Listens on address:port (0: any free port). False with *error on failure.
    bool listen(const QHostAddress &address, quint16 port, QString *error);
    quint16 serverPort() const { return m_port; }
    QHostAddress serverAddress() const { return m_address; }
    // Called with one line per request handled, for the program's output.
    void setReport(std::function<void(const QString &)> report) { m_report = std::move(report); }

private:
    using Handler = std::function<QHttpServerResponse(Store &, const QJsonObject &body)>;
    QHttpServerResponse run(const QHttpServerRequest &request, const QString &what, const Handler &handler);
    QHttpServerResponse create(Store &s, const QJsonObject &body);
    QHttpServerResponse status(Store &s, const QString &id);
    QHttpServerResponse cancel(Store &s, const QString &id);
    QHttpServerResponse refund(Store &s, const QString &id, const QJsonObject &body);
    QHttpServerResponse decline(Store &s, const QString &id);
    QHttpServerResponse createCashRegisterCode(Store &s);
    QString baseUrl() const;

    std::shared_ptr<Engine> m_engine;
    std::unique_ptr<QHttpServer> m_server;
    QHostAddress m_address;
    quint16 m_port = 0;
    std::function<void(const QString &)> m_report;
};

} // namespace emu::payments
