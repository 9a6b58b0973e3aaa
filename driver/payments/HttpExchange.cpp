#include "driver/payments/HttpExchange.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>
#include <thread>

namespace zelmar::http {

namespace {

Answer run(const QByteArray &verb, const QUrl &url, const QByteArray &body, int timeoutMs)
{
    Answer answer;
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("Accept", "application/json");
    request.setTransferTimeout(timeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply(verb == "GET" ? manager.get(request) : manager.sendCustomRequest(request, verb, body));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A body larger than allowed is not waited for to the end.
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64) {
        if (received > kMaxBody) {
            answer.bodyTooLong = true;
            reply->abort();
        }
    });
    if (!reply->isFinished())
        loop.exec();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    answer.timedOut = (reply->error() == QNetworkReply::OperationCanceledError || reply->error() == QNetworkReply::TimeoutError)
        && !answer.bodyTooLong;
    answer.reached = status.isValid() && !answer.timedOut;
    answer.status = status.toInt();
    answer.body = reply->read(kMaxBody + 1);
    if (answer.body.size() > kMaxBody)
        answer.bodyTooLong = true;
    if (!answer.reached)
        answer.error = reply->errorString();
    return answer;
}

} // namespace

Answer exchange(const QByteArray &verb, const QUrl &url, const QByteArray &body, int timeoutMs)
{
    // A thread of its own, whose event loop carries the request: the caller's thread may be one
    // whose events must not run meanwhile. Joining it hands the answer over.
    Answer answer;
    std::thread thread([&] { answer = run(verb, url, body, timeoutMs); });
    thread.join();
    return answer;
}

} // namespace zelmar::http
