/*
 * Parses scanned product codes. parse_gs1 zeroes the record, rejects over-long input, lets
 * classifyByLength settle codes of the lengths 8, 13, 14, 20 and 29, and hands any other length to
 * walkAis. walkAis reads AI digits one at a time and asks gs1_check_ai_size how many digits the AI
 * has. It then looks the AI's row up with gs1_process_ai, records its place with noteAi, and skips
 * a fixed value or reads a variable one and records its length. GetGTIN runs parse_gs1 on a
 * QString's low bytes and cuts the GTIN out at the recorded offset.
 */
#include "common/gs1_parser.h"

#include <QByteArray>
#include <cstring>

namespace {

constexpr uint16_t kTableEnd = 0xFFFF;

// The first two digits of the AIs that have three or four digits; any AI not listed has two. For
// example "24" makes 240 and the other 24x AIs three digits long, and "70" makes 7003 four.
constexpr gs1_tag_size_desc kTagSizes[] = {
    {24, 3}, {25, 3}, {40, 3}, {41, 3}, {70, 4}, {80, 4}, {kTableEnd, 0},
};

constexpr uint8_t kFixed = 1;
constexpr uint8_t kVariable = 0;

// Searched in this order.
constexpr gs1_tag_desc kTags[] = {
    {0, kFixed, 18},     {1, kFixed, 14},     {2, kFixed, 14},      {10, kVariable, 20},  {11, kFixed, 6},
    {13, kFixed, 6},     {15, kFixed, 6},     {17, kVariable, 6},   {21, kVariable, 20},  {240, kVariable, 30},
    {250, kVariable, 30}, {253, kVariable, 30}, {30, kVariable, 8},  {37, kVariable, 8},   {402, kFixed, 17},
    {410, kFixed, 13},   {411, kFixed, 13},   {412, kFixed, 13},    {413, kFixed, 13},    {414, kFixed, 13},
    {7003, kVariable, 10}, {8005, kVariable, 6}, {91, kVariable, 4}, {92, kVariable, 88}, {93, kVariable, 4},
    {94, kFixed, 1},     {kTableEnd, 0, 0},
};

// AIs whose place the record keeps.
enum : uint32_t {
    kAiSscc = 0,
    kAiGtin = 1,
    kAiExpiry = 17,
    kAiSerial = 21,
    kAiVerificationKey = 91,
    kAiSignature = 92,
    kAiCheckCode = 93,
    kAiPrice = 8005,
};

constexpr size_t kMaxCodeLength = 0xFFFF;
constexpr size_t kGtinLength = 14;
constexpr size_t kFurCodeLength = 20;
constexpr size_t kShortCodeLength = 29;

bool isDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// The codes told apart by their length alone; false for any other length.
bool classifyByLength(const uint8_t *data, size_t length, TMarkingDesc *desc, int *result)
{
    *result = kGS1Ok;
    // These lengths end the parse without reading AIs, so a GS1 code that happens to be 14, 20 or
    // 29 characters long is never walked. The characters of an 8, 13 or 14 character code are not
    // checked.
    switch (length) {
    case 8: desc->data_type = kCodeEAN8; return true;
    case 13: desc->data_type = kCodeEAN13; return true;
    case 14: desc->data_type = kCodeITF14; return true;
    case kShortCodeLength:
        desc->is_crypto_tobacco = true;
        desc->data_type = kCodeGS1DataMatrix;
        return true;
    // A fur code that fails the dash test still returns true, so parse_gs1 stops with
    // kGS1BadFurCode and data_type stays 0 from the zeroing.
    case kFurCodeLength:
        if (data[2] != '-' || data[9] != '-')
            *result = kGS1BadFurCode;
        else
            desc->data_type = kCodeFur;
        return true;
    default: return false;
    }
}

// Notes the AI's place (the value starts at valueStart) before its value is read.
void noteAi(uint32_t ai, size_t valueStart, TMarkingDesc *desc)
{
    // For a two-digit AI read at position p the value starts at p+2, so the offset is p. For AI
    // 8005 read at 0 the value starts at 4 and the offset is 2.
    const auto offset = static_cast<uint16_t>(valueStart - 2);
    switch (ai) {
    case kAiSscc: desc->is_sscc_present = true; desc->kiz_id_offset = offset; break;
    case kAiGtin: desc->is_gtin_present = true; desc->kiz_id_offset = offset; break;
    case kAiExpiry: desc->is_expdate_present = true; desc->expdate_offset = offset; break;
    case kAiSerial: desc->is_serial_present = true; desc->serial_offset = offset; break;
    case kAiVerificationKey: desc->is_crypto_asymmetric = true; desc->kpkiz_id_offset = offset; break;
    case kAiCheckCode: desc->is_crypto_symmetric = true; desc->kpkiz_id_offset = offset; break;
    case kAiSignature: desc->kpkiz_sign_offset = offset; break;
    case kAiPrice: desc->up_offset = offset; break;
    default: break;
    }
}

// The value lengths the record keeps (AIs 21 and 8005).
void gs1_post_process_ai(uint32_t ai, size_t valueLength, TMarkingDesc *desc)
{
    if (ai == kAiSerial)
        desc->serial_size = static_cast<uint16_t>(valueLength);
    else if (ai == kAiPrice)
        desc->up_size = static_cast<uint16_t>(valueLength);
}

// Reads a variable value from *pos: up to the next group separator (consumed), its longest
// length or the end of the data. kGS1EmptyValue for a separator right after the AI.
int readVariableValue(const uint8_t *data, size_t length, size_t maxLength, size_t *pos, size_t *valueLength)
{
    size_t n = 0;
    while (*pos < length) {
        if (data[*pos] == uint8_t(kGS1GroupSeparator)) {
            if (n == 0)
                return kGS1EmptyValue;
            ++*pos;
            break;
        }
        // Reaching maxLength stops without consuming anything, so the character that follows is
        // read as the first digit of the next AI.
        if (n == maxLength)
            break;
        ++n;
        ++*pos;
    }
    *valueLength = n;
    return kGS1Ok;
}

// Example: for "01" + 14 digits + "21AB" + separator + "93xy", "01" completes at position 2 (GTIN
// offset 0) and the fixed value moves pos to 16. "21" gives serial offset 16, "AB" gives
// serial_size 2 and the separator is consumed. Then "93" sets the check-code offset 21 and ends
// the walk.
int walkAis(const uint8_t *data, size_t length, TMarkingDesc *desc)
{
    size_t pos = 0;
    uint32_t ai = 0;
    int digits = 0;
    while (pos < length) {
        const uint8_t c = data[pos++];
        if (!isDigit(c))
            return kGS1BadAI;
        ai = ai * 10 + uint32_t(c - '0');
        ++digits;
        // A digit count that does not yet match the AI's size keeps accumulating; a one-digit
        // prefix never matches, since the size is at least 2.
        if (digits != gs1_check_ai_size(ai, digits))
            continue;
        const gs1_tag_desc *row = gs1_process_ai(ai);
        if (!row)
            return kGS1BadAI;
        noteAi(ai, pos, desc);
        if (ai == kAiSignature || ai == kAiCheckCode)
            return kGS1Ok; // the signature or check code is the code's tail
        size_t valueLength = row->len;
        if (row->is_fixed) {
            pos += row->len; // a value cut short by the end of the data ends the walk
        } else if (int rc = readVariableValue(data, length, row->len, &pos, &valueLength)) {
            return rc;
        }
        // For a fixed value valueLength stays the row's length.
        gs1_post_process_ai(ai, valueLength, desc);
        // Resetting lets the next character begin a new AI.
        ai = 0;
        digits = 0;
    }
    return kGS1Ok;
}

} // namespace

// The spans include the FFFFh end rows.
std::span<const gs1_tag_size_desc> gs1_tag_sizes() { return kTagSizes; }
std::span<const gs1_tag_desc> gs1_tags() { return kTags; }

int gs1_check_ai_size(uint32_t Accumulator, int Digits)
{
    // With 3 or 4 digits read, the first two are recovered by division: 7003 with Digits 4 gives
    // 70. With 1 or 2 digits the accumulator itself is compared, so a single digit matches no row
    // and yields 2.
    uint32_t firstTwo = Accumulator;
    if (Digits == 4)
        firstTwo = Accumulator / 100;
    else if (Digits == 3)
        firstTwo = Accumulator / 10;
    for (const gs1_tag_size_desc &row : kTagSizes) {
        if (row.first_digits == kTableEnd)
            break;
        if (row.first_digits == firstTwo)
            return row.len;
    }
    return 2;
}

const gs1_tag_desc *gs1_process_ai(uint32_t Tag)
{
    // Each tag appears once in kTags, so the first match is the only one.
    for (const gs1_tag_desc &row : kTags) {
        if (row.tag == kTableEnd)
            break;
        if (row.tag == Tag)
            return &row;
    }
    return nullptr;
}

int parse_gs1(const uint8_t *Data, size_t Length, TMarkingDesc *Desc)
{
    // Zeroing first means every return, errors included, leaves the flags false and the offsets 0
    // unless the walk set them.
    std::memset(Desc, 0, sizeof(*Desc));
    if (Length > kMaxCodeLength)
        return kGS1BadAI;
    int result = kGS1Ok;
    if (classifyByLength(Data, Length, Desc, &result))
        return result;
    Desc->data_type = kCodeGS1DataMatrix;
    return walkAis(Data, Length, Desc);
}

int parse_gs1(QByteArrayView Data, TMarkingDesc *Desc)
{
    return parse_gs1(reinterpret_cast<const uint8_t *>(Data.data()), size_t(Data.size()), Desc);
}

QString GetGTIN(const QString &Code)
{
    constexpr qsizetype kShortestCode = 8;
    if (Code.size() < kShortestCode)
        return {};
    // Each character becomes its low byte, so positions in the bytes are positions in Code.
    QByteArray bytes(Code.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < Code.size(); ++i)
        bytes[i] = char(Code[i].unicode() & 0xFF);
    TMarkingDesc desc;
    // EAN-8, EAN-13, ITF-14 and fur codes, and any parse error, give no GTIN, even when AI 01 was
    // read before the error.
    if (parse_gs1(bytes, &desc) != kGS1Ok || desc.data_type != kCodeGS1DataMatrix)
        return {};
    if (desc.is_crypto_tobacco)
        return Code.left(kGtinLength);
    if (!desc.is_gtin_present && !desc.is_sscc_present)
        return {};
    // kiz_id_offset holds the position of the last AI 00 or 01 seen, and +2 steps over its two
    // digits. For "01" at 0 the GTIN is characters 2 to 15; a 15-character code fails the check
    // below, since 2+14 > 15.
    const qsizetype start = qsizetype(desc.kiz_id_offset) + 2;
    if (start + qsizetype(kGtinLength) > Code.size())
        return {};
    return Code.mid(start, kGtinLength);
}
