#pragma once
// Failures are exceptions with a message. Every error raised by the common
// units is an EError or a subclass; the message is kept as QString so Russian texts survive, and
// what() gives the same text in UTF-8.

#include <QString>
#include <stdexcept>

class EError : public std::runtime_error {
public:
    explicit EError(const QString &Message);
    const QString &Message() const noexcept { return FMessage; }

private:
    QString FMessage;
};

// A text that does not convert to the number a field needs (the toolkit's conversion error).
class EConvertError : public EError {
public:
    using EError::EError;
};

// A file that cannot be opened or read.
class EFileError : public EError {
public:
    using EError::EError;
};

// The message of any exception: EError's own text, otherwise what() read as UTF-8.
QString ExceptionMessage(const std::exception &E);
