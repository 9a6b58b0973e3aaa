// The strict number parsers on any text: each width gives a value in its range or the
// conversion error, the throwing and the non-throwing forms agree, and a value given reads
// back from its own decimal text.
#include "common/Errors.h"
#include "common/StrictConvert.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

template <typename Parse> bool Raises(Parse parse)
{
    try {
        parse();
    } catch (const EConvertError &) {
        return true;
    }
    return false;
}

void CheckIntegers(const QString &text, qint64 rangeMin, qint64 rangeMax)
{
    qint64 v64 = 0;
    const bool ok64 = TryStrToInt64Strict(text, &v64);
    FUZZ_CHECK(ok64 != Raises([&] { FUZZ_CHECK(StrToInt64Strict(text) == v64); }));
    if (ok64)
        FUZZ_CHECK(StrToInt64Strict(QString::number(v64)) == v64);

    qint32 v32 = 0;
    const bool ok32 = TryStrToInt32Strict(text, &v32);
    FUZZ_CHECK(ok32 == (ok64 && v64 >= std::numeric_limits<qint32>::min() && v64 <= std::numeric_limits<qint32>::max()));
    FUZZ_CHECK(ok32 != Raises([&] { FUZZ_CHECK(StrToInt32Strict(text) == v32); }));
    if (ok32)
        FUZZ_CHECK(v32 == v64);

    const bool okU32 = ok64 && v64 >= 0 && v64 <= qint64(std::numeric_limits<quint32>::max());
    FUZZ_CHECK(okU32 != Raises([&] { FUZZ_CHECK(qint64(StrToUInt32Strict(text)) == v64); }));

    const bool okPort = ok64 && v64 >= 1 && v64 <= 65535;
    FUZZ_CHECK(okPort != Raises([&] { FUZZ_CHECK(StrToPortStrict(text) == v64); }));

    const qint64 lo = qMin(rangeMin, rangeMax), hi = qMax(rangeMin, rangeMax);
    qint64 vr = 0;
    const bool okRange = TryStrToIntRangeStrict(text, lo, hi, &vr);
    FUZZ_CHECK(okRange == (ok64 && v64 >= lo && v64 <= hi));
    if (okRange)
        FUZZ_CHECK(vr == v64);
}

void CheckFloat(const QString &text)
{
    double v = 0;
    const bool ok = TryStrToFloatStrict(text, &v);
    FUZZ_CHECK(ok != Raises([&] {
        const double again = StrToFloatStrict(text);
        FUZZ_CHECK(again == v || (std::isnan(again) && std::isnan(v)));
    }));
    if (!ok)
        return;
    FUZZ_CHECK(std::isfinite(v));
    // The shortest round-trip text of the value reads back as the value.
    double back = 0;
    FUZZ_CHECK(TryStrToFloatStrict(QString::number(v, 'g', 17), &back));
    FUZZ_CHECK(back == v);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The first 16 bytes, when there are that many, choose a range for the range parser.
    qint64 bounds[2] = {0, 65535};
    if (size >= 16) {
        std::memcpy(bounds, data, 16);
        data += 16;
        size -= 16;
    }
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    CheckIntegers(text, bounds[0], bounds[1]);
    CheckFloat(text);
    double c = 0;
    if (ParseDecimalC(text, &c))
        FUZZ_CHECK(std::isfinite(c));
    return 0;
}
