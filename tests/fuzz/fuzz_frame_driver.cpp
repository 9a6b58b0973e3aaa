// The driver's side of the wire: bytes from a register, read as the serial and TCP links read
// them (corrupt bytes dropped, frames taken one by one), each frame decoded as the answer to a
// method the first input byte chooses.
#include "driver/protocol/Frame.h"
#include "driver/protocol/Message.h"
#include "tests/fuzz/FuzzCheck.h"

using namespace zelmar;
using namespace zelmar::protocol;

namespace {

// An answer body written again from what was read from it.
QByteArray Reencoded(const MethodInfo &info, uint8_t result, const std::vector<QVariant> &values)
{
    return encodeAnswer(info.code, result, &info, values);
}

void CheckAnswer(const QByteArray &body, const MethodInfo &info)
{
    uint8_t result = 0;
    std::vector<QVariant> values;
    if (!decodeAnswer(body, info, &result, &values))
        return;
    if (result != 0) {
        FUZZ_CHECK(values.empty());
        return;
    }
    FUZZ_CHECK(values.size() == info.outputs.size());
    // Reading what was written gives the same bytes again.
    const QByteArray once = Reencoded(info, result, values);
    uint8_t again = 0xFF;
    std::vector<QVariant> valuesAgain;
    FUZZ_CHECK(decodeAnswer(once, info, &again, &valuesAgain));
    FUZZ_CHECK(again == 0);
    FUZZ_CHECK(Reencoded(info, again, valuesAgain) == once);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const MethodInfo &info = methodInfo(static_cast<MethodId>(data[0] % kMethodCount));
    QByteArray stream(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    for (;;) {
        QByteArray body;
        qsizetype consumed = -1;
        const FrameStatus status = decodeFrame(stream, &body, &consumed);
        if (status == FrameStatus::Incomplete) {
            FUZZ_CHECK(consumed == 0);
            break;
        }
        FUZZ_CHECK(consumed > 0 && consumed <= stream.size());
        if (status == FrameStatus::Complete) {
            FUZZ_CHECK(consumed == body.size() + kFrameOverhead);
            FUZZ_CHECK(encodeFrame(body) == stream.left(consumed));
            CheckAnswer(body, info);
        }
        stream.remove(0, consumed);
    }
    return 0;
}
