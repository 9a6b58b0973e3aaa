/*
 * Computes CRC-16 bit by bit and CRC-32 through a 256-entry table built once on first use.
 */
#include "common/Checksums.h"

#include <array>

uint16_t Crc16CcittFalse(QByteArrayView Data, uint16_t Crc)
{
    for (char ch : Data) {
        // The byte enters the top 8 bits; each of the 8 shifts XORs in the polynomial when the top
        // bit falls off.
        Crc ^= static_cast<uint16_t>(static_cast<uint8_t>(ch) << 8);
        for (int bit = 0; bit < 8; ++bit)
            Crc = (Crc & 0x8000) ? static_cast<uint16_t>((Crc << 1) ^ 0x1021) : static_cast<uint16_t>(Crc << 1);
    }
    return Crc;
}

uint32_t Crc32(QByteArrayView Data, uint32_t Crc)
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int bit = 0; bit < 8; ++bit)
                c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    // The two inversions cancel, so a returned value passed back as Crc continues the same
    // checksum.
    Crc = ~Crc;
    for (char ch : Data)
        Crc = table[(Crc ^ static_cast<uint8_t>(ch)) & 0xFF] ^ (Crc >> 8);
    return ~Crc;
}
