#pragma once
// The signs of fiscal documents.
//
// Each storage has a key derived from its serial number (the tax service hands the same key to
// the OFD). The fiscal sign of a document is a 32-bit MAC of the document's TLV without its
// sign tag; when the sign of an earlier document of the same storage is already that value,
// the MAC is taken again with an attempt counter, so that signs stay unique within a storage.
// The document carries the sign in its tag 1077: two bytes of the MAC, then the sign as a
// 32-bit big-endian number.
//
// The OFD's own sign (tag 1078 of a ticket, 18 bytes) is a MAC of the storage's serial, the
// document's number and its fiscal sign under the operator's key.

#include <QByteArray>
#include <QString>
#include <functional>

namespace emu::fn {

constexpr int kSignAttempts = 16;

QByteArray storageKey(const QString &fnSerial);
// The MAC of a document body (its TLVs without 1077) on the given attempt: the 6 bytes of tag
// 1077.
QByteArray signatureBytes(const QString &fnSerial, const QByteArray &body, int attempt);
// The signature of the first attempt whose fiscal sign is not in use yet; empty when every
// attempt's sign is taken.
QByteArray uniqueSignature(const QString &fnSerial, const QByteArray &body, const std::function<bool(quint32)> &signInUse);
// The fiscal sign inside the 6 bytes of tag 1077.
quint32 fiscalSignOf(const QByteArray &signature);
// True when the 6 bytes are the signature of the body under one of the attempts.
bool verifySignature(const QString &fnSerial, const QByteArray &body, const QByteArray &signature);
// The operator's sign for a document's ticket (18 bytes).
QByteArray operatorSign(const QString &fnSerial, quint32 documentNumber, quint32 fiscalSign);

} // namespace emu::fn
