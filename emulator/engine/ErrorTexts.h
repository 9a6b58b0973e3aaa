#pragma once
// The register's own descriptions of its result codes (ReadErrorDescription), 0..255.

#include <QString>

namespace emu {
constexpr int kErrorCodeCount = 256;
// The description of a result code 0..255; codes without a meaning read as an unknown error.
QString errorDescription(int code);
} // namespace emu
