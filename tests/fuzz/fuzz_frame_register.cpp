// The register's side of the wire: bytes from a driver, read as a link session reads them,
// every whole frame decoded as a request.
#include "driver/protocol/Frame.h"
#include "driver/protocol/Message.h"
#include "tests/fuzz/FuzzCheck.h"

using namespace zelmar;
using namespace zelmar::protocol;

namespace {

void CheckRequest(const QByteArray &body)
{
    uint16_t code = 0;
    MethodId id{};
    std::vector<QVariant> values;
    const RequestStatus status = decodeRequest(body, &code, &id, &values);
    if (body.size() < 2)
        FUZZ_CHECK(status == RequestStatus::Malformed && code == kUnknownCommand);
    // Every request, even a bad one, gets an answer that the driver can read as an error.
    const QByteArray errorAnswer = encodeAnswer(code, kResultFormatError);
    FUZZ_CHECK(!errorAnswer.isEmpty() && errorAnswer.size() <= kMaxBody);
    if (status != RequestStatus::Ok)
        return;
    const MethodInfo &info = methodInfo(id);
    FUZZ_CHECK(info.code == code && values.size() == info.inputs.size());
    // Reading what was written gives the same bytes again.
    const QByteArray once = encodeRequest(info, values);
    FUZZ_CHECK(!once.isEmpty());
    uint16_t codeAgain = 0;
    MethodId idAgain{};
    std::vector<QVariant> valuesAgain;
    FUZZ_CHECK(decodeRequest(once, &codeAgain, &idAgain, &valuesAgain) == RequestStatus::Ok);
    FUZZ_CHECK(codeAgain == code && idAgain == id);
    FUZZ_CHECK(encodeRequest(info, valuesAgain) == once);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray buffer(reinterpret_cast<const char *>(data), qsizetype(size));
    for (;;) {
        QByteArray body;
        qsizetype consumed = -1;
        const FrameStatus status = decodeFrame(buffer, &body, &consumed);
        if (status == FrameStatus::Incomplete)
            break;
        FUZZ_CHECK(consumed > 0 && consumed <= buffer.size());
        if (status == FrameStatus::Complete)
            CheckRequest(body);
        buffer.remove(0, consumed);
    }
    return 0;
}
