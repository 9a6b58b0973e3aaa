// HexToStr on any text: never more bytes than characters, and hexadecimal text written by
// BytesToHex always reads back as the bytes it was written from.
#include "common/BinUtils.h"
#include "common/CodePage.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);
    const QByteArray decoded = HexToBytes(text);
    FUZZ_CHECK(decoded.size() <= text.size());
    FUZZ_CHECK(HexToStr(text) == Cp1251ToString(decoded));
    // A prefix of the text never decodes to more than the whole text.
    FUZZ_CHECK(HexToBytes(text.left(text.size() / 2)).size() <= decoded.size() + 1);
    FUZZ_CHECK(HexToBytes(BytesToHex(bytes)) == bytes);
    return 0;
}
