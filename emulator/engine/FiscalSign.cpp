/*
 * Derives each storage's key from its serial with HMAC-SHA256 under a fixed key, signs document
 * bodies with that storage key, and cuts the MACs down to the sizes of the tags. signatureBytes is
 * the common step. uniqueSignature tries successive attempts until the caller's callback reports a
 * free fiscal sign, and verifySignature accepts any of the same attempts. operatorSign uses a
 * second fixed key and does not involve the storage key.
 */
#include "emulator/engine/FiscalSign.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>

namespace emu::fn {

namespace {
// The secrets of the virtual storages and of the stand-in OFD.
const QByteArray kManufacturerSecret = QByteArrayLiteral("tarvel-virtual-fn-keys-v1");
const QByteArray kOperatorSecret = QByteArrayLiteral("tarvel-standin-ofd-v1");
// Two MAC bytes followed by the four bytes that fiscalSignOf reads as the sign.
constexpr int kSignatureSize = 6;
constexpr int kOperatorSignSize = 18;

// QMessageAuthenticationCode with Sha256 computes HMAC-SHA256, a 32-byte result that the callers
// shorten.
QByteArray mac(const QByteArray &key, const QByteArray &message)
{
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256);
}

QByteArray bigEndian32(quint32 v)
{
    QByteArray b(4, Qt::Uninitialized);
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<char>((v >> (8 * (3 - i))) & 0xFF);
    return b;
}
} // namespace

QByteArray storageKey(const QString &fnSerial) { return mac(kManufacturerSecret, "FN" + fnSerial.toLatin1()); }

QByteArray signatureBytes(const QString &fnSerial, const QByteArray &body, int attempt)
{
    QByteArray message = body;
    // Attempt 0 signs the body alone; attempt 3 appends the bytes 00 00 00 03.
    if (attempt > 0)
        message += bigEndian32(quint32(attempt));
    return mac(storageKey(fnSerial), message).left(kSignatureSize);
}

QByteArray uniqueSignature(const QString &fnSerial, const QByteArray &body, const std::function<bool(quint32)> &signInUse)
{
    for (int attempt = 0; attempt < kSignAttempts; ++attempt) {
        QByteArray candidate = signatureBytes(fnSerial, body, attempt);
        if (!signInUse(fiscalSignOf(candidate)))
            return candidate;
    }
    // Empty when the signs of all kSignAttempts candidates are in use.
    return {};
}

quint32 fiscalSignOf(const QByteArray &signature)
{
    // Shorter input, including the empty result of uniqueSignature, gives sign 0.
    if (signature.size() < kSignatureSize)
        return 0;
    quint32 v = 0;
    // Bytes 2 to 5, read as a big-endian number.
    for (int i = 2; i < kSignatureSize; ++i)
        v = (v << 8) | static_cast<quint8>(signature[i]);
    return v;
}

bool verifySignature(const QString &fnSerial, const QByteArray &body, const QByteArray &signature)
{
    for (int attempt = 0; attempt < kSignAttempts; ++attempt)
        if (signatureBytes(fnSerial, body, attempt) == signature)
            return true;
    return false;
}

QByteArray operatorSign(const QString &fnSerial, quint32 documentNumber, quint32 fiscalSign)
{
    const QByteArray message = fnSerial.toLatin1() + bigEndian32(documentNumber) + bigEndian32(fiscalSign);
    return mac(kOperatorSecret, message).left(kOperatorSignSize);
}

} // namespace emu::fn
