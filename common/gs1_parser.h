#pragma once
// Unit gs1_parser: product codes read by a scanner.
//
// parse_gs1 classifies a code by its length (EAN-8, EAN-13, ITF-14, a 29-character marking code
// without application identifiers, a 20-character fur-product code) and walks the application
// identifiers (AIs) of a GS1 code, recording where the fields of interest begin. GetGTIN picks
// the 14-digit GTIN out of a marking code. Pure functions over the constant tables below.
//
// Offsets are 0-based character positions: the position of the value's first character minus 2
// (for a two-digit AI, the position of the AI itself).

#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <span>

// The group separator (FNC1) of a scanned GS1 code.
constexpr char kGS1GroupSeparator = 0x1D;

// Product-code types the parser assigns.
constexpr uint16_t kCodeGS1DataMatrix = 0x444D; // 17485
constexpr uint16_t kCodeEAN8 = 0x4508;          // 17672
constexpr uint16_t kCodeEAN13 = 0x450D;         // 17677
constexpr uint16_t kCodeITF14 = 0x490E;         // 18702
constexpr uint16_t kCodeFur = 0x5246;           // 21062

// Result codes of parse_gs1.
enum : int {
    kGS1Ok = 0,
    kGS1BadAI = 1,         // a non-digit where an AI digit belongs, an AI not in the table, or a code too long
    kGS1EmptyValue = 3,    // a group separator right after a variable AI
    kGS1BadFurCode = 5,    // a 20-character code without "-" in its third and tenth position
};

#pragma pack(push, 1)
struct TMarkingDesc {
    bool is_gtin_present;
    bool is_sscc_present;
    bool is_serial_present;
    bool is_crypto_symmetric;
    bool is_crypto_asymmetric;
    bool is_crypto_asymmetric_short;
    bool is_crypto_tobacco;
    bool is_expdate_present;
    bool is_crypto_asymmetric_short_legacy;
    uint16_t kpkiz_id_offset;
    uint16_t kpkiz_sign_offset;
    uint16_t kiz_id_offset;
    uint16_t expdate_offset;
    uint16_t serial_offset;
    uint16_t serial_size;
    uint16_t up_offset;
    uint16_t up_size;
    uint16_t data_type;
};
#pragma pack(pop)

// How many digits an AI has, by its first two digits; the last row's first_digits is FFFFh.
struct gs1_tag_size_desc {
    uint16_t first_digits;
    uint8_t len;
};
// An AI and its value: a fixed length, or the longest a variable value may be. The last row's
// tag is FFFFh.
struct gs1_tag_desc {
    uint16_t tag;
    uint8_t is_fixed;
    uint8_t len;
};
std::span<const gs1_tag_size_desc> gs1_tag_sizes();
std::span<const gs1_tag_desc> gs1_tags();

// The number of digits of an AI whose digits read so far make Accumulator (Digits of them).
int gs1_check_ai_size(uint32_t Accumulator, int Digits);
// The AI's row, or null when the table has none.
const gs1_tag_desc *gs1_process_ai(uint32_t Tag);

// Fills Desc (zeroed first) and returns one of the result codes above. Codes longer than 65535
// bytes give kGS1BadAI: the record's offsets are 16-bit.
int parse_gs1(const uint8_t *Data, size_t Length, TMarkingDesc *Desc);
int parse_gs1(QByteArrayView Data, TMarkingDesc *Desc);

// The GTIN of a GS1 DataMatrix marking code: the first 14 characters of a 29-character code, or
// the 14 characters of the value of AI 01 (or AI 00). Empty when the code is not such a code,
// has neither AI, or ends before 14 characters of the value.
QString GetGTIN(const QString &Code);
