#pragma once
// The driver's result codes of its payment methods (their texts are in the driver's code table).

namespace zelmar {

enum PaymentResult : int {
    kPayServerUnreachable = -40, // no answer from the payment server
    kPayAnswerInvalid = -41,     // the payment server's answer does not decode
    kPayNoPayment = -42,         // no payment handled yet to check or cancel
    kPayNotFound = -43,          // the server knows no such payment or cash-register link
    kPayWrongStatus = -44,       // the payment's status does not allow the operation
    kPayRefused = -45,           // the server refused the request's values
};

} // namespace zelmar
