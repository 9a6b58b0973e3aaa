/*
 * Serves a simulated payment processor over HTTP and keeps payments and issued cash-register links
 * in two tables of the engine's store. The constructor creates the tables and registers the
 * routes. Every route goes through run, which parses the body and calls one operation inside a
 * single engine transaction, so a request's reads and writes commit together or not at all.
 * Operations load a payment by its PM identifier, check its status against an allowed list, then
 * write back only refunded and status. Payloads and link texts take their host and port from the
 * last successful listen.
 */
#include "emulator/payments/PaymentServer.h"

#include "emulator/engine/Engine.h"
#include "emulator/store/Store.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QUuid>

#include <optional>

namespace emu::payments {

namespace {

using Status = QHttpServerResponse::StatusCode;
using Method = QHttpServerRequest::Method;

// The largest amount a payment takes, in kopecks.
constexpr qint64 kMaxAmount = 99'999'999'999;
// Texts a request may carry at most.
constexpr int kMaxTextLength = 256;

// Each status is stored as this text in the status column and compared as text, so rows saved with
// a different spelling match no operation or step.
const char *const kNew = "NEW";
const char *const kCreated = "CREATED";
const char *const kInProgress = "IN_PROGRESS";
const char *const kSucceeded = "SUCCEEDED";
const char *const kError = "ERROR";
const char *const kCancelled = "CANCELLED";
const char *const kPartlyRefunded = "PARTIALLY_REFUNDED";
const char *const kRefunded = "REFUNDED";
const char *const kRefundInProgress = "REFUND_IN_PROGRESS";

// What processing does next with a payment on its own, step by step.
struct Step {
    // A status that matches from is replaced by to on the next status request.
    const char *from;
    const char *to;
};
// status walks these in order and takes the first match; a status not listed as a from, such as
// SUCCEEDED or ERROR, stays as it is.
constexpr Step kProcessingSteps[] = {
    {kNew, kCreated},
    {kCreated, kInProgress},
    {kInProgress, kSucceeded},
    // a refund under way ends in PARTIALLY_REFUNDED or REFUNDED, by the amount refunded
};

// The statuses in which an operation is allowed.
const QStringList kCancellable = {kNew, kCreated};
// IN_PROGRESS can be declined but not cancelled, because kCancellable stops at CREATED.
const QStringList kDeclinable = {kNew, kCreated, kInProgress};
// REFUND_IN_PROGRESS is absent, so a second refund is refused until a status request settles the
// first; PARTIALLY_REFUNDED allows several refunds in turn.
const QStringList kRefundable = {kSucceeded, kPartlyRefunded};

// One payments row; seq is its primary key, and an empty code means the payment is not bound to a
// link, which is how toJson treats it.
struct Payment {
    qint64 seq = 0;
    QString clientId;
    qint64 amount = 0;
    qint64 refunded = 0;
    QString status;
    QString payload;
    QString code;
};

// Zero-pads seq to eight digits, for example 42 gives PM00000042.
QString paymentId(qint64 seq) { return QStringLiteral("PM%1").arg(seq, 8, 10, QLatin1Char('0')); }

std::optional<qint64> seqOf(const QString &id)
{
    // Only PM followed by exactly eight characters is accepted, which matches what paymentId
    // produces for seq up to 99999999.
    if (!id.startsWith(QLatin1String("PM")) || id.size() != 10)
        return std::nullopt;
    bool ok = false;
    const qint64 seq = id.mid(2).toLongLong(&ok);
    // seq > 0 rejects PM00000000, since AUTOINCREMENT keys start at 1.
    return ok && seq > 0 ? std::optional<qint64>(seq) : std::nullopt;
}

void ensureSchema(Store &s)
{
    // IF NOT EXISTS keeps earlier payments across runs; code stays NULL for a payment made without
    // a link.
    s.execute("CREATE TABLE IF NOT EXISTS payments(seq INTEGER PRIMARY KEY AUTOINCREMENT, client_id TEXT NOT NULL,"
              " amount INTEGER NOT NULL, refunded INTEGER NOT NULL DEFAULT 0, status TEXT NOT NULL,"
              " payload TEXT NOT NULL, code TEXT)");
    // Holds only the links createCashRegisterCode issued; the primary key keeps each one unique.
    s.execute("CREATE TABLE IF NOT EXISTS payment_codes(code TEXT PRIMARY KEY) WITHOUT ROWID");
}

// Returns nothing both for a malformed id and for an unknown one, so every caller answers 404 in
// either case.
std::optional<Payment> loadPayment(Store &s, const QString &id)
{
    const auto seq = seqOf(id);
    if (!seq)
        return std::nullopt;
    Statement &q = s.statement("SELECT client_id, amount, refunded, status, payload, code FROM payments WHERE seq = ?");
    q.bind(1, *seq);
    if (!q.step())
        return std::nullopt;
    Payment p;
    p.seq = *seq;
    p.clientId = q.column(0).toString();
    p.amount = q.column(1).toLongLong();
    p.refunded = q.column(2).toLongLong();
    p.status = q.column(3).toString();
    p.payload = q.column(4).toString();
    p.code = q.column(5).toString();
    return p;
}

// Only refunded and status change after create; amount, payload and code are fixed once the
// payment exists.
void savePayment(Store &s, const Payment &p)
{
    s.statement("UPDATE payments SET refunded = ?, status = ? WHERE seq = ?")
        .bind(1, p.refunded)
        .bind(2, p.status)
        .bind(3, p.seq)
        .exec();
}

QJsonObject toJson(const Payment &p)
{
    // Amounts go out as JSON doubles, and kMaxAmount is far below 2^53, so every allowed value
    // converts exactly.
    QJsonObject o{{"paymentId", paymentId(p.seq)},
                  {"clientPaymentId", p.clientId},
                  {"amount", double(p.amount)},
                  {"refunded", double(p.refunded)},
                  {"status", p.status},
                  {"payload", p.payload}};
    if (!p.code.isEmpty())
        o.insert(QStringLiteral("cashRegisterCode"), p.code);
    return o;
}

QHttpServerResponse refused(Status status, const QString &why)
{
    return QHttpServerResponse(QJsonObject{{"error", why}}, status);
}

QHttpServerResponse notFound(const QString &id) { return refused(Status::NotFound, QStringLiteral("no payment %1").arg(id)); }

// Answers 409, for example payment PM00000007 is SUCCEEDED: it cannot be cancelled.
QHttpServerResponse wrongStatus(const Payment &p, const char *operation)
{
    return refused(Status::Conflict, QStringLiteral("payment %1 is %2: it cannot be %3").arg(paymentId(p.seq), p.status,
                                                                                             QLatin1String(operation)));
}

// A whole number of kopecks from 1 to kMaxAmount, or nothing.
std::optional<qint64> amountOf(const QJsonObject &body)
{
    const QJsonValue v = body.value(QStringLiteral("amount"));
    // A string such as "100" is refused; the amount must be a JSON number.
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    // The range is checked before the cast so the cast never sees an out-of-range value; 0 and
    // 1e12 fail the range test and 100.5 fails the whole-number test.
    if (!(d >= 1 && d <= double(kMaxAmount)) || d != double(qint64(d)))
        return std::nullopt;
    return qint64(d);
}

} // namespace

PaymentServer::PaymentServer(std::shared_ptr<Engine> engine) : m_engine(std::move(engine)), m_server(std::make_unique<QHttpServer>())
{
    // The tables must exist before any route can query them, so the schema is created before the
    // routes are registered.
    m_engine->transact(ensureSchema);
    // The second argument to run only labels the report line; the lambda passes body and store on
    // to the operation.
    m_server->route(QStringLiteral("/payments"), Method::Post, [this](const QHttpServerRequest &r) {
        return run(r, QStringLiteral("create"), [this](Store &s, const QJsonObject &body) { return create(s, body); });
    });
    // The <arg> path segment is passed on unchecked; loadPayment rejects anything that is not a
    // valid id.
    m_server->route(QStringLiteral("/payments/<arg>"), Method::Get, [this](const QString &id, const QHttpServerRequest &r) {
        return run(r, QStringLiteral("status ") + id, [this, id](Store &s, const QJsonObject &) { return status(s, id); });
    });
    m_server->route(QStringLiteral("/payments/<arg>/cancel"), Method::Post, [this](const QString &id, const QHttpServerRequest &r) {
        return run(r, QStringLiteral("cancel ") + id, [this, id](Store &s, const QJsonObject &) { return cancel(s, id); });
    });
    m_server->route(QStringLiteral("/payments/<arg>/refunds"), Method::Post, [this](const QString &id, const QHttpServerRequest &r) {
        return run(r, QStringLiteral("refund ") + id, [this, id](Store &s, const QJsonObject &body) { return refund(s, id, body); });
    });
    m_server->route(QStringLiteral("/payments/<arg>/decline"), Method::Post, [this](const QString &id, const QHttpServerRequest &r) {
        return run(r, QStringLiteral("decline ") + id, [this, id](Store &s, const QJsonObject &) { return decline(s, id); });
    });
    m_server->route(QStringLiteral("/cash-register-codes"), Method::Post, [this](const QHttpServerRequest &r) {
        return run(r, QStringLiteral("cash register code"), [this](Store &s, const QJsonObject &) { return createCashRegisterCode(s); });
    });
}

PaymentServer::~PaymentServer() = default;

bool PaymentServer::listen(const QHostAddress &address, quint16 port, QString *error)
{
    // A port of 0 lets the system choose one, and the port actually bound is stored; 0 back means
    // failure.
    m_port = m_server->listen(address, port);
    if (m_port == 0) {
        if (error)
            *error = QStringLiteral("cannot listen");
        return false;
    }
    // Stored only on success, so baseUrl keeps the last address that worked.
    m_address = address;
    return true;
}

QString PaymentServer::baseUrl() const
{
    const QString host = m_address.protocol() == QAbstractSocket::IPv6Protocol ? QStringLiteral("[%1]").arg(m_address.toString())
                                                                                 : m_address.toString();
    return QStringLiteral("http://%1:%2").arg(host).arg(m_port);
}

// Every request in one transaction of the state file; a body that is not a JSON object is refused.
QHttpServerResponse PaymentServer::run(const QHttpServerRequest &request, const QString &what, const Handler &handler)
{
    QJsonObject body;
    // An empty body counts as an empty object, so routes that ignore the body accept none; create
    // then refuses for lack of an amount.
    if (!request.body().isEmpty()) {
        QJsonParseError parseError{};
        const QJsonDocument doc = QJsonDocument::fromJson(request.body(), &parseError);
        // Valid JSON that is not an object, such as [1], is refused as well.
        if (parseError.error != QJsonParseError::NoError || !doc.isObject())
            return refused(Status::BadRequest, QStringLiteral("the body is not a JSON object"));
        body = doc.object();
    }
    std::optional<QHttpServerResponse> response;
    // If the transaction does not commit, the handler's answer is discarded and a 500 is returned
    // instead, because its writes never reached the store.
    const bool committed = m_engine->transact([&](Store &s) { response.emplace(handler(s, body)); });
    if (!committed || !response)
        return refused(Status::InternalServerError, QStringLiteral("the payment store could not be written"));
    // Only requests that reach the store are reported; refusals of a bad body and 500 answers
    // return before this point.
    if (m_report)
        m_report(QStringLiteral("payments %1: %2").arg(what).arg(int(response->statusCode())));
    return std::move(*response);
}

QHttpServerResponse PaymentServer::create(Store &s, const QJsonObject &body)
{
    const auto amount = amountOf(body);
    if (!amount)
        return refused(Status::BadRequest, QStringLiteral("amount must be a whole number of kopecks from 1 to %1").arg(kMaxAmount));
    QString clientId = body.value(QStringLiteral("clientPaymentId")).toString();
    // An absent or empty clientPaymentId is replaced by a random UUID; client ids are not checked
    // against other payments.
    if (clientId.isEmpty())
        clientId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString code = body.value(QStringLiteral("cashRegisterCode")).toString();
    // Lengths are checked after the UUID is filled in, and a 36-character UUID always passes.
    if (clientId.size() > kMaxTextLength || code.size() > kMaxTextLength)
        return refused(Status::BadRequest, QStringLiteral("a text is longer than %1 characters").arg(kMaxTextLength));
    if (!code.isEmpty()) {
        Statement &known = s.statement("SELECT COUNT(*) FROM payment_codes WHERE code = ?");
        known.bind(1, code);
        // A link must have been issued here first; an unknown link answers 404.
        if (!known.step() || known.column(0).toLongLong() == 0)
            return refused(Status::NotFound, QStringLiteral("no cash register link %1").arg(code));
        // A link can carry only one open payment at a time; once that payment reaches SUCCEEDED,
        // ERROR or CANCELLED, the link is free again.
        Statement &busy = s.statement("SELECT seq FROM payments WHERE code = ? AND status IN (?, ?, ?)");
        busy.bind(1, code).bind(2, QString::fromLatin1(kNew)).bind(3, QString::fromLatin1(kCreated)).bind(4, QString::fromLatin1(kInProgress));
        if (busy.step())
            return refused(Status::Conflict, QStringLiteral("cash register link %1 is waiting for payment %2")
                                                 .arg(code, paymentId(busy.column(0).toLongLong())));
    }
    // The payload is inserted empty and filled in below, because the QR text needs the seq this
    // insert assigns.
    s.statement("INSERT INTO payments(client_id, amount, status, payload, code) VALUES(?, ?, ?, '', ?)")
        .bind(1, clientId)
        .bind(2, *amount)
        .bind(3, QString::fromLatin1(kNew))
        .bind(4, code.isEmpty() ? QVariant() : QVariant(code))
        .exec();
    // last_insert_rowid reads the seq of the insert just made in the same transaction.
    Statement &last = s.statement("SELECT last_insert_rowid()");
    last.step();
    const qint64 seq = last.column(0).toLongLong();
    // A link is a QR code of its own, printed once; a single payment gets a code of its own.
    const QString payload = code.isEmpty()
        ? QStringLiteral("%1/qr/%2?sum=%3&cur=RUB").arg(baseUrl(), paymentId(seq)).arg(*amount)
        : code;
    s.statement("UPDATE payments SET payload = ? WHERE seq = ?").bind(1, payload).bind(2, seq).exec();
    // The payment is reloaded so the answer shows the stored row; the lookup succeeds because the
    // row was just inserted.
    const auto p = loadPayment(s, paymentId(seq));
    return QHttpServerResponse(toJson(*p), Status::Created);
}

QHttpServerResponse PaymentServer::status(Store &s, const QString &id)
{
    auto p = loadPayment(s, id);
    if (!p)
        return notFound(id);
    // A refund settles on the next poll: with amount 1000, refunded 400 gives PARTIALLY_REFUNDED
    // and refunded 1000 gives REFUNDED.
    if (p->status == QLatin1String(kRefundInProgress)) {
        p->status = QLatin1String(p->refunded >= p->amount ? kRefunded : kPartlyRefunded);
    } else {
        for (const Step &step : kProcessingSteps)
            if (p->status == QLatin1String(step.from)) {
                p->status = QLatin1String(step.to);
                break;
            }
    }
    // Even a GET writes, which is why it runs in a transaction like the POST routes; the row is
    // saved even when no step applied.
    savePayment(s, *p);
    return QHttpServerResponse(toJson(*p));
}

QHttpServerResponse PaymentServer::cancel(Store &s, const QString &id)
{
    auto p = loadPayment(s, id);
    if (!p)
        return notFound(id);
    if (!kCancellable.contains(p->status))
        return wrongStatus(*p, "cancelled");
    p->status = QLatin1String(kCancelled);
    savePayment(s, *p);
    return QHttpServerResponse(toJson(*p));
}

QHttpServerResponse PaymentServer::refund(Store &s, const QString &id, const QJsonObject &body)
{
    auto p = loadPayment(s, id);
    if (!p)
        return notFound(id);
    // The status is checked before the amount, so a payment in the wrong status answers 409 even
    // when the amount is also invalid.
    if (!kRefundable.contains(p->status))
        return wrongStatus(*p, "refunded");
    const auto amount = amountOf(body);
    if (!amount)
        return refused(Status::BadRequest, QStringLiteral("amount must be a whole number of kopecks from 1 to %1").arg(kMaxAmount));
    // With amount 1000 and 400 already refunded, 600 is accepted and 601 answers 422.
    if (*amount > p->amount - p->refunded)
        return refused(Status::UnprocessableEntity, QStringLiteral("refund of %1 is more than the %2 left of payment %3")
                                                        .arg(*amount).arg(p->amount - p->refunded).arg(id));
    // refunded grows at once, while the status shows REFUND_IN_PROGRESS until the next status
    // request.
    p->refunded += *amount;
    p->status = QLatin1String(kRefundInProgress);
    savePayment(s, *p);
    return QHttpServerResponse(toJson(*p));
}

QHttpServerResponse PaymentServer::decline(Store &s, const QString &id)
{
    auto p = loadPayment(s, id);
    if (!p)
        return notFound(id);
    if (!kDeclinable.contains(p->status))
        return wrongStatus(*p, "declined");
    // ERROR is not open, so a declined payment frees its link for a new payment.
    p->status = QLatin1String(kError);
    savePayment(s, *p);
    return QHttpServerResponse(toJson(*p));
}

QHttpServerResponse PaymentServer::createCashRegisterCode(Store &s)
{
    // Id128 gives 32 hex digits without dashes, uppercased here, under the server's base URL.
    const QString code = QStringLiteral("%1/c/%2").arg(baseUrl(), QUuid::createUuid().toString(QUuid::Id128).toUpper());
    s.statement("INSERT INTO payment_codes(code) VALUES(?)").bind(1, code).exec();
    return QHttpServerResponse(QJsonObject{{"cashRegisterCode", code}}, Status::Created);
}

} // namespace emu::payments
