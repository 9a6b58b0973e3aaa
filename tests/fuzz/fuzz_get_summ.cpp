// GetSumm on any text: an amount within the bounds, a whole number of hundredths, or the
// field error; never a crash, a hang or a value out of range. An amount it gives, written as
// text again, reads back as the same amount.
#include "common/Errors.h"
#include "common/untUtil.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {
constexpr Currency kMaxAmount = Currency(10995116277) * 10000;

QString AmountText(Currency amount)
{
    const Currency magnitude = amount < 0 ? -amount : amount;
    return QStringLiteral("%1%2.%3").arg(amount < 0 ? QStringLiteral("-") : QString()).arg(magnitude / 10000)
        .arg((magnitude % 10000) / 100, 2, 10, QLatin1Char('0'));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    Currency amount = 0;
    try {
        amount = GetSumm(text, QStringLiteral("Сумма"));
    } catch (const EConvertError &e) {
        FUZZ_CHECK(e.Message().contains(QStringLiteral("Сумма")));
        return 0;
    }
    FUZZ_CHECK(amount >= -kMaxAmount && amount <= kMaxAmount);
    FUZZ_CHECK(amount % 100 == 0);
    FUZZ_CHECK(GetSumm(AmountText(amount), QStringLiteral("x")) == amount);
    return 0;
}
