#pragma once
// The checksums of the fiscal data: CRC-16/CCITT-FALSE (polynomial 1021h, initial FFFFh, most
// significant bit first, no reflection, no final inversion; "123456789" gives 29B1h) and the
// standard CRC-32 (reflected polynomial EDB88320h, initial FFFFFFFFh, final inversion;
// "123456789" gives CBF43926h).

#include <QByteArrayView>
#include <cstdint>

uint16_t Crc16CcittFalse(QByteArrayView Data, uint16_t Crc = 0xFFFF);
// The CRC-32 continued over Data; start with the default and pass the result on to chain.
uint32_t Crc32(QByteArrayView Data, uint32_t Crc = 0);
