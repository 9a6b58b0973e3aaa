#pragma once
// One HTTP request and its answer, made synchronously for the driver's methods. The request
// runs on a thread of its own with its own event loop, so the caller's thread handles no events
// meanwhile (no click can start another driver call in the middle of this one), whichever
// thread the caller is.

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace zelmar::http {

struct Answer {
    bool reached = false;  // an HTTP answer came back (of any status)
    bool timedOut = false; // no answer within the time allowed
    int status = 0;        // the HTTP status
    QByteArray body;       // at most kMaxBody bytes
    bool bodyTooLong = false;
    QString error;         // why the server was not reached
};

// The most an answer body may hold.
constexpr qint64 kMaxBody = 64 * 1024;

// Verb "GET" or "POST"; a POST sends Body as JSON. No proxy is used.
Answer exchange(const QByteArray &verb, const QUrl &url, const QByteArray &body, int timeoutMs);

} // namespace zelmar::http
