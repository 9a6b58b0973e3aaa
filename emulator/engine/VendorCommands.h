#pragma once
// Vendor sub-commands that arrive as raw frames: FEh, the sub-command byte, four parameter
// bytes. The raw-frame handler asks here first; a frame that is not a known sub-command goes
// on to the register's ordinary commands.

#include <QByteArray>
#include <optional>

namespace emu {
class Store;
struct Profile;

struct VendorAnswer {
    int result = 0;  // the raw command's result code
    QByteArray data; // the answer's bytes when the result is 0
};

constexpr char kVendorPrefix = char(0xFE);
constexpr int kVendorFrameLength = 6;

// The answer to a vendor sub-command, or none when the frame is not one this register knows.
std::optional<VendorAnswer> vendorCommand(Store &store, const Profile &profile, const QByteArray &request);

// Key update of the marking-code verification service (sub-command E1h). The answer's byte:
// the number of keys updated (0..2), FEh when the register cannot update them, FFh when the
// key server cannot be reached.
constexpr char kVendorUpdateKeys = char(0xE1);
// Formatting of the memory card (sub-command 04h): every file on it is gone.
constexpr char kVendorFormatCard = char(0x04);
// State keys of the verification keys (GetShortECRStatus reports them).
inline constexpr const char *kKeysUpdateResult = "keys.updateResult"; // 0 updated, 254 not needed, 255 no link
inline constexpr const char *kKeysUpdateStatus = "keys.updateStatus"; // bit 0 needed, bit 1 urgent, count << 2
inline constexpr const char *kKeysServerReachable = "keys.serverReachable";
} // namespace emu
