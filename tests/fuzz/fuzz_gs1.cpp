// The product-code parser on any bytes: a result it names, offsets inside the code, and a GTIN
// that is either empty or 14 characters taken from the code itself.
#include "common/gs1_parser.h"
#include "tests/fuzz/FuzzCheck.h"

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TMarkingDesc d;
    const int rc = parse_gs1(data, size, &d);
    FUZZ_CHECK(rc == kGS1Ok || rc == kGS1BadAI || rc == kGS1EmptyValue || rc == kGS1BadFurCode);
    if (rc == kGS1Ok && size > 0) {
        for (uint16_t offset : {d.kiz_id_offset, d.serial_offset, d.kpkiz_id_offset, d.kpkiz_sign_offset, d.expdate_offset, d.up_offset})
            FUZZ_CHECK(offset < size);
        if (d.is_serial_present)
            FUZZ_CHECK(size_t(d.serial_offset) + 2 + d.serial_size <= size);
        if (d.up_offset != 0)
            FUZZ_CHECK(size_t(d.up_offset) + 2 + d.up_size <= size);
    }
    QString code(qsizetype(size), Qt::Uninitialized);
    for (size_t i = 0; i < size; ++i)
        code[qsizetype(i)] = QChar(data[i]);
    const QString gtin = GetGTIN(code);
    FUZZ_CHECK(gtin.isEmpty() || (gtin.size() == 14 && code.contains(gtin)));
    return 0;
}
