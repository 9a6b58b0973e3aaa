/*
 * Keeps each EError's message as QString next to its UTF-8 what(), and ExceptionMessage prefers
 * that original text.
 */
#include "common/Errors.h"

EError::EError(const QString &Message) : std::runtime_error(Message.toStdString()), FMessage(Message) {}

QString ExceptionMessage(const std::exception &E)
{
    if (const auto *e = dynamic_cast<const EError *>(&E))
        return e->Message();
    return QString::fromUtf8(E.what());
}
