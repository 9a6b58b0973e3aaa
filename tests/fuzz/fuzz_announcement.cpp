// The network search's reading of a register's UDP announcement, on any datagram: either
// nothing, or a serial and an address cut to their limits and a port 1..65535.
#include "tests/fuzz/FuzzCheck.h"
#include "wizard/search/TCPDeviceSearch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray datagram(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<wizard::TAnnouncement> a = wizard::ParseAnnouncement(datagram);
    if (!a)
        return 0;
    FUZZ_CHECK(datagram.size() <= wizard::kMaxAnnouncementSize);
    FUZZ_CHECK(a->Serial.size() <= wizard::kMaxAnnouncementField);
    FUZZ_CHECK(a->IP.size() <= wizard::kMaxAnnouncementField);
    FUZZ_CHECK(a->Port >= 1 && a->Port <= 65535);
    for (QChar c : a->Serial + a->IP)
        FUZZ_CHECK(c.unicode() >= 32 && c.unicode() != 127);
    return 0;
}
