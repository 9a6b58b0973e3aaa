/*
 * Reads the payment server address from the driver settings, using the built-in default when none
 * is stored, and writes a new address back.
 */
#include "driver/payments/PaymentSettings.h"

#include "driver/settings/DriverSettings.h"

namespace zelmar {

namespace {
const QString kKey = QStringLiteral("Payments/ServerAddress");
}

QString paymentServerAddress()
{
    return openDriverSettings()->value(kKey, QString::fromLatin1(kDefaultPaymentServerAddress)).toString();
}

bool setPaymentServerAddress(const QString &address)
{
    auto settings = openDriverSettings();
    settings->setValue(kKey, address);
    // Syncing before checking lets status() report a write that failed.
    settings->sync();
    return settings->status() == QSettings::NoError;
}

} // namespace zelmar
