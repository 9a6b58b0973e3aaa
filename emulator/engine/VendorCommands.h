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
// Service sub-commands of the board: restart into the firmware loader (EDh), format the memory
// card (04h), set the clock's date to that of the last fiscal document (E2h), the 100 Mbit mode
// of the Ethernet port (0Eh, parameters 01 01 on, 01 00 off), the board's firmware version
// (EBh: two bytes of header, then the version as text). The others take 00 00 00 00.
constexpr char kVendorDfu = char(0xED);
constexpr char kVendorFormatCard = char(0x04);
constexpr char kVendorLastDocumentDate = char(0xE2);
constexpr char kVendorFastEthernet = char(0x0E);
constexpr char kVendorBoardVersion = char(0xEB);
inline constexpr const char *kBoardDfuRequested = "board.dfuRequested";
inline constexpr const char *kCardFormatCount = "card.formatCount";
inline constexpr const char *kCardFiles = "card.files";
inline constexpr const char *kFastEthernet = "network.fastEthernet";
// State keys of the verification keys (GetShortECRStatus reports them).
inline constexpr const char *kKeysUpdateResult = "keys.updateResult"; // 0 updated, 254 not needed, 255 no link
inline constexpr const char *kKeysUpdateStatus = "keys.updateStatus"; // bit 0 needed, bit 1 urgent, count << 2
inline constexpr const char *kKeysServerReachable = "keys.serverReachable";
} // namespace emu
