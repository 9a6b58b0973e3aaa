#pragma once
// Where the payment processing server is: kept in the driver's settings file, group "Payments",
// value "ServerAddress" (an http or https address), read at every payment call.

#include <QString>

namespace zelmar {

// The address a user gets until another is set: the stand-in server of
// `register-emulator --payments 8990` on this computer.
inline constexpr const char *kDefaultPaymentServerAddress = "http://127.0.0.1:8990";

QString paymentServerAddress();
// False when the settings could not be written.
bool setPaymentServerAddress(const QString &address);

} // namespace zelmar
