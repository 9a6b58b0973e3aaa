/*
 * Encodes GS1 DataBar symbols into rows of modules. The item-number kinds start from itemNumber's
 * 13 digits: omnidirectionalWidths splits the number into four values, character and elementWidths
 * turn each value into bar and space widths, and a weighted checksum picks two finders. encode
 * then cuts the result into rows for the truncated and stacked kinds. Limited works the same way,
 * with seven-bar characters and a table of check characters. The expanded kinds start from
 * elementString's text: expandedValues packs it into 12-bit values, expandedCharacters adds the
 * check character and finder sequence, and expandedSegment or expandedStackedRows lays them out.
 */
#include "emulator/engine/DataBar.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace emu::barcode::databar {

namespace {

// ---- The width of a character's elements from its value --------------------------------------

int combinations(int n, int r)
{
    // Computes n choose r by multiplying n down to the larger of r and n − r, dividing by 1, 2, …
    // along the way to keep the product small. Each division is exact, because a product of k
    // consecutive numbers is divisible by k!. Example combinations(5, 2): 5 / 1 = 5, then 5·4 / 2
    // = 10.
    const int small = std::min(r, n - r);
    const int large = std::max(r, n - r);
    long long value = 1;
    int j = 1;
    for (int i = n; i > large; --i) {
        value *= i;
        if (j <= small)
            value /= j++;
    }
    for (; j <= small; ++j)
        value /= j;
    return int(value);
}

// The widths of `elements` elements of `modules` modules in all that together stand for value:
// none wider than maxWidth, and unless anyWidths at least one of a single module.
std::vector<int> elementWidths(int value, int modules, int elements, int maxWidth, bool anyWidths)
{
    // For each element but the last, tries widths from 1 upward, each time taking from value the
    // count of patterns the remaining elements could still form. The width at which value would go
    // negative is the element's, and that count is added back; the last element gets whatever
    // modules are left. Example: value 1, 5 modules, 2 elements, maxWidth 8, anyWidths true. Width
    // 1 leaves one pattern (value 0), and width 2 leaves one (value −1), so the widths are 2 and
    // 3; value 0 would give 1 and 4.
    std::vector<int> widths(size_t(elements), 0);
    // Bit bar is set while this element is tried at width 1 and cleared once it is wider, so 0
    // means no element so far is a single module.
    int narrowMask = 0;
    int bar = 0;
    for (; bar < elements - 1; ++bar) {
        int width = 1;
        int count = 0;
        for (narrowMask |= 1 << bar;; ++width, narrowMask &= ~(1 << bar)) {
            // The ways to share the remaining modules among the remaining elements, each at least
            // one module wide.
            count = combinations(modules - width - 1, elements - bar - 2);
            // Without anyWidths, and with no narrow element so far, the patterns in which every
            // remaining element is wider than one module are not allowed and are taken off.
            if (!anyWidths && narrowMask == 0 && modules - width - (elements - bar - 1) >= elements - bar - 1)
                count -= combinations(modules - width - (elements - bar), elements - bar - 2);
            // With two or more elements left, patterns that would put more than maxWidth modules
            // into one of them are taken off.
            if (elements - bar - 1 > 1) {
                int tooWide = 0;
                for (int widest = modules - width - (elements - bar - 2); widest > maxWidth; --widest)
                    tooWide += combinations(modules - width - widest - 1, elements - bar - 3);
                count -= tooWide * (elements - 1 - bar);
            } else if (modules - width > maxWidth) {
                --count;
            }
            value -= count;
            if (value < 0)
                break;
        }
        // Undoes the last subtraction, so value becomes the index among the patterns that begin
        // with this width.
        value += count;
        modules -= width;
        widths[size_t(bar)] = width;
    }
    widths[size_t(bar)] = modules;
    return widths;
}

// A group of character values: the odd elements' and the even elements' modules, their widest
// element, and which of them may go without a narrow element.
struct Group {
    int first;    // the group's first value
    int evenWays; // the count of even patterns (the odd ones when oddMinor)
    // The modules the odd and the even elements share between them.
    int oddModules, evenModules;
    // The widest any odd or any even element may be.
    int oddWidest, evenWidest;
};

// A character of `elements` bars and as many spaces, odd and even interleaved (odd first).
// oddMinor: the value's remainder picks the odd pattern (else the even one);
// oddAny: the odd elements need no narrow element (else the even ones need none).
template <size_t N>
std::vector<int> character(int value, const Group (&groups)[N], int elements, bool oddMinor, bool oddAny)
{
    // Groups ascend by first, so the last group whose first is at most value is the one taken.
    const Group *g = &groups[0];
    for (const Group &each : groups)
        if (value >= each.first)
            g = &each;
    // Example: value 200 in kOuterGroups falls in the group from 161 with evenWays 10. The rest,
    // 39, gives odd value 3 and even value 9 when oddMinor is false.
    const int rest = value - g->first;
    const int oddValue = oddMinor ? rest % g->evenWays : rest / g->evenWays;
    const int evenValue = oddMinor ? rest / g->evenWays : rest % g->evenWays;
    const std::vector<int> odd = elementWidths(oddValue, g->oddModules, elements, g->oddWidest, oddAny);
    // The even elements get the opposite narrow rule to the odd ones.
    const std::vector<int> even = elementWidths(evenValue, g->evenModules, elements, g->evenWidest, !oddAny);
    std::vector<int> widths;
    // Odd and even widths are interleaved, so the result reads bar, space, bar, space, … with
    // 2·elements widths.
    for (int i = 0; i < elements; ++i)
        widths.insert(widths.end(), {odd[size_t(i)], even[size_t(i)]});
    return widths;
}

// Takes its argument by value and returns the reversed copy, which serves mirrored characters and
// finders.
std::vector<int> reversed(std::vector<int> widths)
{
    std::reverse(widths.begin(), widths.end());
    return widths;
}

void append(std::vector<int> &to, const std::vector<int> &widths) { to.insert(to.end(), widths.begin(), widths.end()); }

int power(int base, int exponent, int modulus)
{
    // Reduces at each step, so a product stays below modulus·base and fits an int. Example:
    // power(3, 2, 79) = 9.
    int value = 1;
    for (int i = 0; i < exponent; ++i)
        value = value * base % modulus;
    return value;
}

// The weighted sum of a character's widths, the weights being base^(first+j) mod modulus.
int weighted(const std::vector<int> &widths, int base, int first, int modulus)
{
    // The sum itself is not reduced; callers take the modulus. Example: widths {1, 2}, base 3,
    // first 0 give 1·1 + 2·3 = 7.
    int sum = 0;
    for (size_t j = 0; j < widths.size(); ++j)
        sum += widths[j] * power(base, first + int(j), modulus);
    return sum;
}

bool allDigits(const QByteArray &data)
{
    // An empty array counts as all digits here, so callers check the length separately.
    return std::all_of(data.begin(), data.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int checkDigit(const QByteArray &digits)
{
    int sum = 0;
    // Weights 3 and 1 alternate from the rightmost digit. Example "12": 2·3 + 1·1 = 7, and (10 −
    // 7) % 10 = 3. A sum ending in 0 gives 0 through the outer % 10.
    for (qsizetype i = 0; i < digits.size(); ++i)
        sum += (digits[digits.size() - 1 - i] - '0') * (i % 2 == 0 ? 3 : 1);
    return (10 - sum % 10) % 10;
}

// ---- Omnidirectional, truncated and stacked ----------------------------------------------------

constexpr Group kOuterGroups[] = {
    {0, 1, 12, 4, 8, 1}, {161, 10, 10, 6, 6, 3}, {961, 34, 8, 8, 4, 5}, {2015, 70, 6, 10, 3, 6}, {2715, 126, 4, 12, 1, 8},
};
// Inner characters use these groups with oddMinor set; outer ones use kOuterGroups without it.
constexpr Group kInnerGroups[] = {
    {0, 4, 5, 10, 2, 7}, {336, 20, 7, 8, 4, 5}, {1036, 48, 9, 6, 6, 3}, {1516, 81, 11, 4, 8, 1},
};
// omnidirectionalWidths picks the left finder by checksum / 9 and the right one by checksum % 9,
// drawing the right one mirrored.
constexpr int kFinders[9][5] = {
    {3, 8, 2, 1, 1}, {3, 5, 5, 1, 1}, {3, 3, 7, 1, 1}, {3, 1, 9, 1, 1}, {2, 7, 4, 1, 1},
    {2, 5, 6, 1, 1}, {2, 3, 8, 1, 1}, {1, 5, 7, 1, 1}, {1, 3, 9, 1, 1},
};

std::vector<int> finder(const int (&pattern)[5]) { return std::vector<int>(std::begin(pattern), std::end(pattern)); }

// ---- Limited -----------------------------------------------------------------------------------

constexpr Group kLimitedGroups[] = {
    {0, 28, 17, 9, 6, 3},          {183064, 728, 13, 13, 5, 4}, {820064, 6454, 9, 17, 3, 6}, {1000776, 203, 15, 11, 5, 4},
    {1491021, 2408, 11, 15, 4, 5}, {1979845, 1, 19, 7, 8, 1},   {1996939, 16632, 7, 19, 1, 8},
};

// The 89 check characters of a limited symbol, seven bars and seven spaces each.
constexpr std::array<std::array<int, 14>, 89> kLimitedChecks = {{
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 3, 3, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 3, 2, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 3, 3, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 3, 2, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 2, 1, 2, 3, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 3, 1, 1, 3, 1, 1, 1},
    {1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 3, 2, 1, 1}, {1, 1, 1, 1, 1, 2, 1, 1, 1, 2, 3, 1, 1, 1}, {1, 1, 1, 1, 1, 2, 1, 2, 1, 1, 3, 1, 1, 1},
    {1, 1, 1, 1, 1, 3, 1, 1, 1, 1, 3, 1, 1, 1}, {1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 3, 2, 1, 1}, {1, 1, 1, 2, 1, 1, 1, 1, 1, 2, 3, 1, 1, 1},
    {1, 1, 1, 2, 1, 1, 1, 2, 1, 1, 3, 1, 1, 1}, {1, 1, 1, 2, 1, 2, 1, 1, 1, 1, 3, 1, 1, 1}, {1, 1, 1, 3, 1, 1, 1, 1, 1, 1, 3, 1, 1, 1},
    {1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 3, 2, 1, 1}, {1, 2, 1, 1, 1, 1, 1, 1, 1, 2, 3, 1, 1, 1}, {1, 2, 1, 1, 1, 1, 1, 2, 1, 1, 3, 1, 1, 1},
    {1, 2, 1, 1, 1, 2, 1, 1, 1, 1, 3, 1, 1, 1}, {1, 2, 1, 2, 1, 1, 1, 1, 1, 1, 3, 1, 1, 1}, {1, 3, 1, 1, 1, 1, 1, 1, 1, 1, 3, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1, 2, 1, 2, 3, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 2, 3, 2, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 2, 2, 1, 2, 2, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 3, 2, 1, 2, 1, 1, 1},
    {1, 1, 1, 1, 1, 2, 1, 1, 2, 1, 2, 2, 1, 1}, {1, 1, 1, 1, 1, 2, 1, 1, 2, 2, 2, 1, 1, 1}, {1, 1, 1, 1, 1, 2, 1, 2, 2, 1, 2, 1, 1, 1},
    {1, 1, 1, 1, 1, 3, 1, 1, 2, 1, 2, 1, 1, 1}, {1, 1, 1, 2, 1, 1, 1, 1, 2, 1, 2, 2, 1, 1}, {1, 1, 1, 2, 1, 1, 1, 1, 2, 2, 2, 1, 1, 1},
    {1, 1, 1, 2, 1, 1, 1, 2, 2, 1, 2, 1, 1, 1}, {1, 1, 1, 2, 1, 2, 1, 1, 2, 1, 2, 1, 1, 1}, {1, 1, 1, 3, 1, 1, 1, 1, 2, 1, 2, 1, 1, 1},
    {1, 2, 1, 1, 1, 1, 1, 1, 2, 1, 2, 2, 1, 1}, {1, 2, 1, 1, 1, 1, 1, 1, 2, 2, 2, 1, 1, 1}, {1, 2, 1, 1, 1, 1, 1, 2, 2, 1, 2, 1, 1, 1},
    {1, 2, 1, 1, 1, 2, 1, 1, 2, 1, 2, 1, 1, 1}, {1, 2, 1, 2, 1, 1, 1, 1, 2, 1, 2, 1, 1, 1}, {1, 3, 1, 1, 1, 1, 1, 1, 2, 1, 2, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1, 3, 1, 1, 3, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 3, 2, 1, 2, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 2, 3, 1, 1, 2, 1, 1},
    {1, 1, 1, 2, 1, 1, 1, 1, 3, 1, 1, 2, 1, 1}, {1, 2, 1, 1, 1, 1, 1, 1, 3, 1, 1, 2, 1, 1}, {1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 2, 3, 1, 1},
    {1, 1, 1, 1, 1, 1, 2, 1, 1, 2, 2, 2, 1, 1}, {1, 1, 1, 1, 1, 1, 2, 1, 1, 3, 2, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 2, 2, 1, 1, 2, 2, 1, 1},
    {1, 1, 1, 2, 1, 1, 2, 1, 1, 1, 2, 2, 1, 1}, {1, 1, 1, 2, 1, 1, 2, 1, 1, 2, 2, 1, 1, 1}, {1, 1, 1, 2, 1, 1, 2, 2, 1, 1, 2, 1, 1, 1},
    {1, 1, 1, 2, 1, 2, 2, 1, 1, 1, 2, 1, 1, 1}, {1, 1, 1, 3, 1, 1, 2, 1, 1, 1, 2, 1, 1, 1}, {1, 2, 1, 1, 1, 1, 2, 1, 1, 1, 2, 2, 1, 1},
    {1, 2, 1, 1, 1, 1, 2, 1, 1, 2, 2, 1, 1, 1}, {1, 2, 1, 2, 1, 1, 2, 1, 1, 1, 2, 1, 1, 1}, {1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 2, 3, 1, 1},
    {1, 1, 1, 1, 2, 1, 1, 1, 1, 2, 2, 2, 1, 1}, {1, 1, 1, 1, 2, 1, 1, 1, 1, 3, 2, 1, 1, 1}, {1, 1, 1, 1, 2, 1, 1, 2, 1, 1, 2, 2, 1, 1},
    {1, 1, 1, 1, 2, 1, 1, 2, 1, 2, 2, 1, 1, 1}, {1, 1, 1, 1, 2, 2, 1, 1, 1, 1, 2, 2, 1, 1}, {1, 2, 1, 1, 2, 1, 1, 1, 1, 1, 2, 2, 1, 1},
    {1, 2, 1, 1, 2, 1, 1, 1, 1, 2, 2, 1, 1, 1}, {1, 2, 1, 1, 2, 1, 1, 2, 1, 1, 2, 1, 1, 1}, {1, 2, 1, 1, 2, 2, 1, 1, 1, 1, 2, 1, 1, 1},
    {1, 2, 1, 2, 2, 1, 1, 1, 1, 1, 2, 1, 1, 1}, {1, 3, 1, 1, 2, 1, 1, 1, 1, 1, 2, 1, 1, 1}, {1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 2, 3, 1, 1},
    {1, 1, 2, 1, 1, 1, 1, 1, 1, 2, 2, 2, 1, 1}, {1, 1, 2, 1, 1, 1, 1, 1, 1, 3, 2, 1, 1, 1}, {1, 1, 2, 1, 1, 1, 1, 2, 1, 1, 2, 2, 1, 1},
    {1, 1, 2, 1, 1, 1, 1, 2, 1, 2, 2, 1, 1, 1}, {1, 1, 2, 1, 1, 1, 1, 3, 1, 1, 2, 1, 1, 1}, {1, 1, 2, 1, 1, 2, 1, 1, 1, 1, 2, 2, 1, 1},
    {1, 1, 2, 1, 1, 2, 1, 1, 1, 2, 2, 1, 1, 1}, {1, 1, 2, 2, 1, 1, 1, 1, 1, 1, 2, 2, 1, 1}, {2, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 1, 1},
    {2, 1, 1, 1, 1, 1, 1, 1, 1, 3, 2, 1, 1, 1}, {2, 1, 1, 1, 1, 1, 1, 2, 1, 1, 2, 2, 1, 1}, {2, 1, 1, 1, 1, 1, 1, 2, 1, 2, 2, 1, 1, 1},
    {2, 1, 1, 1, 1, 1, 1, 3, 1, 1, 2, 1, 1, 1}, {2, 1, 1, 1, 1, 2, 1, 1, 1, 2, 2, 1, 1, 1}, {2, 1, 1, 1, 1, 2, 1, 2, 1, 1, 2, 1, 1, 1},
    {2, 1, 1, 2, 1, 1, 1, 1, 1, 2, 2, 1, 1, 1}, {2, 1, 1, 1, 1, 1, 1, 1, 2, 2, 1, 2, 1, 1},
}};

// ---- Expanded ----------------------------------------------------------------------------------

constexpr Group kExpandedGroups[] = {
    {0, 4, 12, 5, 7, 2}, {348, 20, 10, 7, 5, 4}, {1388, 52, 8, 9, 4, 5}, {2948, 104, 6, 11, 3, 6}, {3988, 204, 4, 13, 1, 8},
};
// expandedFinder takes these six patterns by the absolute value of a sequence code, minus 1.
constexpr int kExpandedFinders[6][5] = {
    {1, 8, 4, 1, 1}, {3, 6, 4, 1, 1}, {3, 4, 6, 1, 1}, {3, 2, 8, 1, 1}, {2, 6, 5, 1, 1}, {2, 2, 9, 1, 1},
};
// The finders of a symbol by its count of character pairs (2 to 11): letter A to F as 1 to 6,
// negative where the finder is mirrored.
constexpr int kFinderSequences[10][11] = {
    {1, -1},
    {1, -2, 2},
    {1, -3, 2, -4},
    {1, -5, 2, -4, 3},
    {1, -5, 2, -4, 4, -6},
    {1, -5, 2, -4, 5, -6, 6},
    {1, -1, 2, -2, 3, -3, 4, -4},
    {1, -1, 2, -2, 3, -3, 4, -5, 5},
    {1, -1, 2, -2, 3, -3, 4, -5, 6, -6},
    {1, -1, 2, -2, 3, -4, 4, -5, 5, -6, 6},
};
// Counts the check character too; expandedValues refuses text that needs more.
constexpr int kMaxSymbolCharacters = 22;
// expandedValues makes at least three data characters, so every symbol reaches this many.
constexpr int kMinSymbolCharacters = 4;
// Separates fields within the element text; elementString puts it after a variable-length field,
// and generalPurpose encodes it.
constexpr char kFnc1 = '\x1d';

std::vector<int> expandedFinder(int code)
{
    // Codes 1 to 6 pick rows 0 to 5, and a negative code gives the same pattern reversed.
    const std::vector<int> pattern = finder(kExpandedFinders[std::abs(code) - 1]);
    return code < 0 ? reversed(pattern) : pattern;
}

class BitWriter {
public:
    // Writes the low count bits of value, most significant first, so add(5, 4) appends 0, 1, 0, 1.
    void add(int value, int count)
    {
        for (int i = count - 1; i >= 0; --i)
            bits.push_back((value >> i) & 1);
    }
    std::vector<bool> bits;
};

// Application identifiers whose data has a fixed length need no separator after them.
bool fixedLength(const QByteArray &ai)
{
    static const char *const kFixed[] = {"00", "01", "02", "03", "04", "11", "12", "13", "14", "15", "16",
                                         "17", "18", "19", "20", "31", "32", "33", "34", "35", "36", "41"};
    // Matches on the first two digits, so a four-digit identifier such as 3103 counts as fixed
    // through "31".
    return std::any_of(std::begin(kFixed), std::end(kFixed), [&](const char *p) { return ai.startsWith(p); });
}

// generalPurpose encodes a sign as 232 plus its index here, so the order of these characters fixes
// their codes.
constexpr char kIsoPunctuation[] = "!\"%&'()*+,-./:;<=>?_ ";
// In alphanumeric mode a sign is encoded as 58 plus its index here.
constexpr char kAlphaPunctuation[] = "*,-./";

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool inIso646(char c)
{
    // FNC1 is allowed so that separators inserted by elementString pass its own check.
    return isDigit(c) || isUpper(c) || isLower(c) || c == kFnc1 || std::string_view(kIsoPunctuation).find(c) != std::string_view::npos;
}

enum class Mode { Numeric, Alphanumeric, Iso646 };

// The general-purpose field: digits two by two, letters and signs in the alphanumeric or the
// ISO 646 set, with the latches between them. Returns the mode it ends in.
Mode generalPurpose(const QByteArray &text, BitWriter &out)
{
    // Every field starts in numeric mode.
    Mode mode = Mode::Numeric;
    const qsizetype n = text.size();
    // Counts the consecutive digits starting at from.
    const auto digitsAhead = [&](qsizetype from) {
        qsizetype k = from;
        while (k < n && isDigit(text[k]))
            ++k;
        return k - from;
    };
    for (qsizetype i = 0; i < n;) {
        const char c = text[i];
        if (mode == Mode::Numeric) {
            const bool pairable = isDigit(c) || c == kFnc1;
            const char next = i + 1 < n ? text[i + 1] : kFnc1;
            // Digits pair up, and FNC1 pairs with a digit as 10. Two separators in a row cannot
            // form a pair, and past the end the partner reads as FNC1.
            if (pairable && (isDigit(next) || next == kFnc1) && !(c == kFnc1 && next == kFnc1)) {
                const int a = c == kFnc1 ? 10 : c - '0';
                const int b = next == kFnc1 ? 10 : next - '0';
                // Example: "12" gives 8 + 11·1 + 2 = 21 in seven bits, and a lone final 5 pairs
                // with FNC1 as 8 + 55 + 10 = 73.
                out.add(8 + 11 * a + b, 7);
                // A lone last digit consumes only one character.
                i += i + 1 < n ? 2 : 1;
                continue;
            }
            // Anything that cannot pair latches out without advancing i, so the same character is
            // tried again in the new mode.
            out.add(0, 4); // to alphanumeric
            mode = Mode::Alphanumeric;
            continue;
        }
        // Back to numbers before a run of digits.
        const qsizetype run = digitsAhead(i);
        // Four digits ahead, or two or more that run to the end, are worth the latch back to
        // numeric mode.
        if (run >= 4 || (run >= 2 && i + run == n)) {
            out.add(0, 3);
            mode = Mode::Numeric;
            continue;
        }
        if (c == kFnc1) {
            out.add(15, 5); // ends the field and returns to numbers
            mode = Mode::Numeric;
            ++i;
            continue;
        }
        if (isDigit(c)) {
            // A digit in alphanumeric or ISO 646 mode costs five bits, its value plus 5.
            out.add(c - '0' + 5, 5);
        } else if (mode == Mode::Alphanumeric && isUpper(c)) {
            out.add(32 + (c - 'A'), 6);
        } else if (mode == Mode::Alphanumeric && std::string_view(kAlphaPunctuation).find(c) != std::string_view::npos) {
            out.add(58 + int(std::string_view(kAlphaPunctuation).find(c)), 6);
        } else if (mode == Mode::Alphanumeric) {
            out.add(4, 5); // to ISO 646
            mode = Mode::Iso646;
            continue;
        } else if (isUpper(c)) {
            out.add(64 + (c - 'A'), 7);
        } else if (isLower(c)) {
            out.add(90 + (c - 'a'), 7);
        } else {
            // Only punctuation is left here, because elementString admits only inIso646 characters
            // and the branches above took the rest.
            out.add(232 + int(std::string_view(kIsoPunctuation).find(c)), 8);
        }
        ++i;
    }
    return mode;
}

// The bits of an element string: the item number by method "1" when it leads, else the
// general method "00"; then the padding and the symbol's length.
std::optional<std::vector<int>> expandedValues(const QByteArray &text, int rowPairs = 0)
{
    // The bits go in this order: composite flag, method, two length bits, the item number if any,
    // then the general-purpose field.
    BitWriter out;
    out.add(0, 1); // no composite component
    QByteArray rest = text;
    // Method "1" needs at least 16 characters beginning with 01, whose 14 digits end in a valid
    // check digit.
    const bool item = text.size() >= 16 && text.startsWith("01") && allDigits(text.mid(2, 14))
        && checkDigit(text.mid(2, 13)) == text[15] - '0';
    if (item) {
        out.add(1, 1);
        out.add(0, 2); // the length field, filled in below
        // Stores the first of the 13 digits in four bits, then digits 2 to 13 three at a time in
        // ten bits each; the check digit at index 15 is not stored.
        out.add(text[2] - '0', 4);
        for (int k = 0; k < 4; ++k)
            out.add(text.mid(3 + 3 * k, 3).toInt(), 10);
        // Only the characters after the item's 16 go to the general-purpose field.
        rest = text.mid(16);
    } else {
        // Writes method "00", then the two length bits, which are filled in below.
        out.add(0, 2);
        out.add(0, 2);
    }
    const Mode last = generalPurpose(rest, out);
    // The two length bits sit at index 2 after method "1", or at index 3 after "00".
    const int lengthField = item ? 2 : 3;
    // Counts data characters of 12 bits each, rounded up and at least 3; for example, 40 bits need
    // (40 + 11) / 12 = 4.
    int dataCharacters = std::max(kMinSymbolCharacters - 1, int(out.bits.size() + 11) / 12);
    // Example: with two pairs per row, a row holds four characters, so 4 data characters (5 symbol
    // characters, 5 % 4 = 1) become 5.
    if (rowPairs > 0 && (dataCharacters + 1) % (2 * rowPairs) == 1)
        ++dataCharacters; // a stacked symbol's last row holds two characters at least
    if (dataCharacters + 1 > kMaxSymbolCharacters)
        return std::nullopt;
    // Padding: the latch out of numbers when the field ended in them, then "00100" over and over.
    int room = dataCharacters * 12 - int(out.bits.size());
    // A field that ended in numeric mode first gets the four-bit latch out, or as much of it as
    // fits.
    if (!rest.isEmpty() && last == Mode::Numeric) {
        out.add(0, std::min(4, room));
        room -= std::min(4, room);
    }
    for (; room > 0; room -= 5)
        out.add(4 >> std::max(0, 5 - room), std::min(5, room));
    const int symbolCharacters = dataCharacters + 1;
    // The first length bit says the symbol's character count is odd, and the second that it
    // exceeds 14.
    out.bits[size_t(lengthField)] = symbolCharacters % 2 == 1;
    out.bits[size_t(lengthField + 1)] = symbolCharacters > 14;
    std::vector<int> values;
    for (int c = 0; c < dataCharacters; ++c) {
        // Each 12 bits, most significant first, make one value from 0 to 4095.
        int v = 0;
        for (int b = 0; b < 12; ++b)
            v = v * 2 + (out.bits[size_t(c * 12 + b)] ? 1 : 0);
        values.push_back(v);
    }
    return values;
}

// The characters of an expanded symbol, the check character first, each in its own reading
// order, and the finders of its pairs.
struct Expanded {
    // Holds each character as 8 widths, the check character at index 0 and the data characters
    // after it in order.
    std::vector<std::vector<int>> characters;
    // One code of the finder sequence per pair, as in kFinderSequences.
    std::vector<int> finders;
};

std::optional<Expanded> expandedCharacters(const QByteArray &text, int rowPairs = 0)
{
    const std::optional<std::vector<int>> values = expandedValues(text, rowPairs);
    if (!values)
        return std::nullopt;
    Expanded e;
    const int symbolCharacters = int(values->size()) + 1;
    // Example: 5 symbol characters make 3 pairs and the sequence {1, -2, 2}. The table covers 2 to
    // 11 pairs, matching 4 to 22 characters.
    const int pairs = (symbolCharacters + 1) / 2;
    const int *sequence = kFinderSequences[pairs - 2];
    e.finders.assign(sequence, sequence + pairs);
    std::vector<std::vector<int>> data;
    int checksum = 0;
    for (int i = 1; i < symbolCharacters; ++i) {
        std::vector<int> widths = character(values->at(size_t(i - 1)), kExpandedGroups, 4, false, false);
        // Character i sits in pair i / 2, on the left when i is even and on the right when odd.
        const int code = e.finders[size_t(i / 2)];
        // The weight row follows from the finder's letter, its mirroring and the side. For
        // example, i = 2 under finder -2 gives 4 + 2 + 0 − 1 = 5, so weights start at 3^40.
        const int row = 4 * (std::abs(code) - 1) + (code < 0 ? 2 : 0) + (i % 2 == 0 ? 0 : 1) - 1;
        checksum += weighted(widths, 3, 8 * row, 211);
        data.push_back(std::move(widths));
    }
    // The check value is the checksum mod 211, plus 211 for each symbol character beyond four; for
    // example, 5 characters and a checksum of 500 give 211 + 78 = 289.
    e.characters.push_back(character(211 * (symbolCharacters - 4) + checksum % 211, kExpandedGroups, 4, false, false));
    for (auto &d : data)
        e.characters.push_back(std::move(d));
    return e;
}

// The elements of the pairs first to last-1 (a left character, its finder, the right character
// mirrored), between guards.
std::vector<int> expandedSegment(const Expanded &e, int first, int last)
{
    // Each end gets a guard of two narrow elements.
    std::vector<int> widths = {1, 1};
    for (int p = first; p < last; ++p) {
        append(widths, e.characters[size_t(2 * p)]);
        append(widths, expandedFinder(e.finders[size_t(p)]));
        // With an odd count of characters, the last pair has no right character.
        if (size_t(2 * p + 1) < e.characters.size())
            append(widths, reversed(e.characters[size_t(2 * p + 1)]));
    }
    append(widths, {1, 1});
    return widths;
}

// ---- Rows --------------------------------------------------------------------------------------

std::vector<bool> modulesOf(const std::vector<int> &widths, bool firstDark = false)
{
    // Turns widths into modules, alternately light and dark, starting dark only with firstDark;
    // {1, 1, 2} from light gives light, dark, light, light.
    std::vector<bool> modules;
    bool dark = firstDark;
    for (int w : widths) {
        modules.insert(modules.end(), size_t(w), dark);
        dark = !dark;
    }
    return modules;
}

std::vector<int> slice(const std::vector<int> &widths, size_t from, size_t to)
{
    // Takes the half-open range [from, to).
    return std::vector<int>(widths.begin() + std::ptrdiff_t(from), widths.begin() + std::ptrdiff_t(to));
}

// Heights count modules and are scaled by the caller; a single full-height row has height 0
// instead.
constexpr int kOmniHeight = 33;
constexpr int kTruncatedHeight = 13;
constexpr int kStackedTopHeight = 5;
constexpr int kStackedBottomHeight = 7;
constexpr int kExpandedRowHeight = 34;
constexpr int kExpandedRowPairs = 2;
// The modules at each end of a separator that stay light.
constexpr size_t kSeparatorMargin = 4;
// The modules of the stacked omnidirectional rows over which their separators alternate.
constexpr size_t kTopFinderFrom = 18, kTopFinderTo = 33;
constexpr size_t kBottomFinderFrom = 19, kBottomFinderTo = 33;

// A separator row between a row of a stacked symbol and the next: light where the two rows'
// modules are dark, the opposite of its left neighbour where they differ, light at both ends.
std::vector<bool> separatorBetween(const std::vector<bool> &above, const std::vector<bool> &below)
{
    // Index 0 starts light. below is read at every index of above, so it must be at least as long.
    std::vector<bool> sep(above.size(), false);
    for (size_t i = 1; i < above.size(); ++i)
        sep[i] = above[i] == below[i] ? !above[i] : !sep[i - 1];
    for (size_t i = 0; i < kSeparatorMargin; ++i)
        sep[i] = sep[sep.size() - 1 - i] = false;
    return sep;
}

// A separator beside one row: its complement, broken into alternate modules over the span of a
// finder, light at both ends.
std::vector<bool> separatorBeside(const std::vector<bool> &row, size_t finderFrom, size_t finderTo)
{
    std::vector<bool> sep(row.size(), false);
    // Takes the complement inside the margins only.
    for (size_t i = kSeparatorMargin; i + kSeparatorMargin < row.size(); ++i)
        sep[i] = !row[i];
    bool dark = true;
    for (size_t i = finderFrom; i < finderTo && i < row.size(); ++i) {
        sep[i] = !row[i] && dark;
        // Over the finder, a separator module is dark only above a light one, and alternates with
        // the previous one. Three light modules get dark, light, dark, while a dark module in the
        // row resets the turn to dark.
        dark = row[i] || !dark;
    }
    return sep;
}

// The middle separator of the omnidirectional stack: light and dark modules in turn.
std::vector<bool> alternating(size_t width)
{
    std::vector<bool> sep(width, false);
    // Dark at odd indexes inside the margins.
    for (size_t i = kSeparatorMargin; i + kSeparatorMargin < width; ++i)
        sep[i] = i % 2 == 1;
    return sep;
}

Rows stackedRows(Kind kind, const std::vector<bool> &top, const std::vector<bool> &bottom)
{
    // Stacked gives two rows, 5 and 7 modules high, with one separator. Stacked omnidirectional
    // gives two full-height rows with three separator rows between them.
    if (kind == Kind::Stacked)
        return {{top, kStackedTopHeight}, {separatorBetween(top, bottom), 1}, {bottom, kStackedBottomHeight}};
    return {{top, kOmniHeight},
            {separatorBeside(top, kTopFinderFrom, kTopFinderTo), 1},
            {alternating(top.size()), 1},
            {separatorBeside(bottom, kBottomFinderFrom, kBottomFinderTo), 1},
            {bottom, kOmniHeight}};
}

// The elements of one pair as in the one-row symbol.
std::vector<int> pairElements(const Expanded &e, int p)
{
    // Left character, finder and mirrored right character, with no guards.
    std::vector<int> widths = e.characters[size_t(2 * p)];
    append(widths, expandedFinder(e.finders[size_t(p)]));
    if (size_t(2 * p + 1) < e.characters.size())
        append(widths, reversed(e.characters[size_t(2 * p + 1)]));
    return widths;
}

// Rows of kExpandedRowPairs pairs. A pair keeps the bar and space sense it has in one row
// (an even pair begins with a space); every second row runs right to left, except a short
// last row, which then starts with a wider space.
Rows expandedStackedRows(const Expanded &e)
{
    const int pairs = int(e.finders.size());
    // Rounds up, so 3 pairs make 2 rows.
    const int rowCount = (pairs + kExpandedRowPairs - 1) / kExpandedRowPairs;
    std::vector<std::vector<bool>> lines;
    std::vector<std::vector<std::pair<size_t, size_t>>> finderSpans;
    std::vector<bool> readsRight;
    std::vector<size_t> lead; // the wider space of a short last row
    for (int r = 0; r < rowCount; ++r) {
        const int first = r * kExpandedRowPairs;
        const int count = std::min(kExpandedRowPairs, pairs - first);
        // r counts from 0, so evenRow marks the second, fourth, … row.
        const bool evenRow = r % 2 == 1;
        // With two pairs per row, this is a last row holding a single pair on an even row.
        const bool special = r == rowCount - 1 && count != kExpandedRowPairs && evenRow && (kExpandedRowPairs % 2 == 1 || count % 2 == 1);
        // Rows alternate direction, but a special last row reads left to right.
        const bool leftToRight = kExpandedRowPairs % 2 == 1 || !evenRow || special;
        std::vector<int> block;
        std::vector<std::pair<size_t, size_t>> spans; // finder element indexes within the block
        for (int p = first; p < first + count; ++p) {
            // Within each pair, the finder's five elements follow the left character's eight.
            spans.push_back({block.size() + 8, block.size() + 13});
            append(block, pairElements(e, p));
        }
        // A row whose first pair has an odd index starts dark.
        bool startsDark = first % 2 == 1;
        // Reversing the block mirrors each span: in a 42-element block, {8, 13} becomes {29, 34}.
        // The row's colour then follows the last pair, which now comes first.
        if (!leftToRight) {
            for (auto &span : spans)
                span = {block.size() - span.second, block.size() - span.first};
            block = reversed(block);
            startsDark = (first + count - 1) % 2 == 1;
        }
        // A special row opens with a two-module space, and lead records it for the separator.
        std::vector<int> widths = {special ? 2 : 1, 1};
        append(widths, block);
        append(widths, {1, 1});
        // The finders' modules, for the separators.
        std::vector<std::pair<size_t, size_t>> moduleSpans;
        for (const auto &[from, to] : spans) {
            size_t at = 0;
            // The +2 skips the opening guard's elements, and summing widths turns element indexes
            // into module positions.
            for (size_t k = 0; k < from + 2; ++k)
                at += size_t(widths[k]);
            size_t end = at;
            for (size_t k = from + 2; k < to + 2; ++k)
                end += size_t(widths[k]);
            moduleSpans.push_back({at, end});
        }
        lines.push_back(modulesOf(widths, startsDark));
        finderSpans.push_back(moduleSpans);
        readsRight.push_back(leftToRight);
        lead.push_back(special ? 1 : 0);
    }
    size_t width = 0;
    // Rows may differ in length, so all are padded light to the widest.
    for (const auto &line : lines)
        width = std::max(width, line.size());
    const auto beside = [&](size_t r) {
        std::vector<bool> row = lines[r];
        std::vector<bool> sep(row.size(), false);
        for (size_t i = kSeparatorMargin; i + kSeparatorMargin < row.size(); ++i)
            sep[i] = !row[i];
        // Over a finder the separator alternates in the row's reading direction.
        for (const auto &[from, to] : finderSpans[r]) {
            bool dark = true;
            for (size_t k = 0; k < to - from; ++k) {
                // The alternation runs from the finder's reading end, so a right-to-left row
                // starts at to − 1.
                const size_t i = readsRight[r] ? from + k : to - 1 - k;
                sep[i] = !row[i] && dark;
                dark = row[i] || !dark;
            }
        }
        // Keeps light the module right after the margin where a special row has its wider space.
        for (size_t i = 0; i < lead[r]; ++i)
            sep[kSeparatorMargin + i] = false;
        sep.resize(width, false);
        return sep;
    };
    Rows rows;
    for (size_t r = 0; r < lines.size(); ++r) {
        if (r > 0) {
            // Between two rows go the upper row's separator, an alternating row and the lower
            // row's separator, each one module high.
            rows.push_back({beside(r - 1), 1});
            rows.push_back({alternating(width), 1});
            rows.push_back({beside(r), 1});
        }
        std::vector<bool> line = lines[r];
        line.resize(width, false);
        rows.push_back({line, kExpandedRowHeight});
    }
    return rows;
}

} // namespace

// Example: "12" becomes "123".
QByteArray withCheckDigit(const QByteArray &digits) { return digits + char('0' + checkDigit(digits)); }

std::optional<QByteArray> itemNumber(const QByteArray &data, bool limited)
{
    // Takes 13 digits, or 14 with the last a valid check digit; the result is always the first 13.
    if (!allDigits(data) || (data.size() != 13 && data.size() != 14))
        return std::nullopt;
    if (data.size() == 14 && checkDigit(data.left(13)) != data[13] - '0')
        return std::nullopt;
    // Limited also requires a leading 0 or 1.
    if (limited && data[0] != '0' && data[0] != '1')
        return std::nullopt;
    return data.left(13);
}

std::optional<QByteArray> elementString(const QByteArray &data)
{
    QByteArray text;
    // The bracketed form is "(AI)data(AI)data…", and each AI of 2 to 4 digits is written bare
    // before its data.
    if (data.startsWith('(')) {
        for (qsizetype i = 0; i < data.size();) {
            const qsizetype close = data.indexOf(')', i);
            if (data[i] != '(' || close < 0)
                return std::nullopt;
            const QByteArray ai = data.mid(i + 1, close - i - 1);
            // A field's data runs to the next '(' or to the end.
            qsizetype next = data.indexOf('(', close);
            if (next < 0)
                next = data.size();
            if (ai.size() < 2 || ai.size() > 4 || !allDigits(ai))
                return std::nullopt;
            text += ai + data.mid(close + 1, next - close - 1);
            // A separator follows a variable-length field's data unless that field is the last.
            // For example, "(01)12345678901231(10)AB" gives "011234567890123110AB" with none,
            // since 01 is fixed.
            if (next < data.size() && !fixedLength(ai))
                text += kFnc1;
            i = next;
        }
    } else {
        // Text without brackets is taken as it stands, separators included.
        text = data;
    }
    if (text.isEmpty() || !std::all_of(text.begin(), text.end(), inIso646))
        return std::nullopt;
    // A trial encoding refuses text that needs more than the symbol's characters.
    if (!expandedValues(text))
        return std::nullopt;
    return text;
}

std::optional<std::vector<int>> omnidirectionalWidths(const QByteArray &number)
{
    // Splits the value by 4537077 into a left and a right half, and each half by 1597 into an
    // outer and an inner character. Example: 4537077·2 + 5 gives left 2 and right 5, and left's
    // characters are 0 and 2.
    const long long value = number.toLongLong();
    const long long left = value / 4537077;
    const long long right = value % 4537077;
    // Outer characters at the ends, inner ones by the finders; the right pair is read mirrored.
    const std::vector<int> chars[4] = {
        character(int(left / 1597), kOuterGroups, 4, false, true),
        character(int(left % 1597), kInnerGroups, 4, true, false),
        character(int(right / 1597), kOuterGroups, 4, false, true),
        character(int(right % 1597), kInnerGroups, 4, true, false),
    };
    int checksum = 0;
    // Weights are 3^(8c+j) mod 79 for character c.
    for (int c = 0; c < 4; ++c)
        checksum += weighted(chars[c], 3, 8 * c, 79);
    checksum %= 79;
    // The two bumps skip 8 and 72, turning 0 to 78 into 0 to 80: 8 becomes 9 and 71 becomes 73.
    // checksum / 9 and checksum % 9 then both lie in 0 to 8.
    if (checksum >= 8)
        ++checksum;
    if (checksum >= 72)
        ++checksum;
    // Lays out 46 elements: guard 2, outer 8, finder 5, inner 8 mirrored, inner 8, finder 5
    // mirrored, outer 8 mirrored, guard 2. encode splits them at 23 for the stacked kinds.
    std::vector<int> widths = {1, 1};
    append(widths, chars[0]);
    append(widths, finder(kFinders[checksum / 9]));
    append(widths, reversed(chars[1]));
    append(widths, chars[3]);
    append(widths, reversed(finder(kFinders[checksum % 9])));
    append(widths, reversed(chars[2]));
    append(widths, {1, 1});
    return widths;
}

std::optional<std::vector<int>> limitedWidths(const QByteArray &number)
{
    // Splits the value by 2013571 into two values, each a seven-bar character from kLimitedGroups.
    const long long value = number.toLongLong();
    const std::vector<int> left = character(int(value / 2013571), kLimitedGroups, 7, false, true);
    const std::vector<int> right = character(int(value % 2013571), kLimitedGroups, 7, false, true);
    // Weights 3^j for the left character and 3^(14+j) for the right, mod 89, give the index into
    // the check character table.
    const int checksum = (weighted(left, 3, 0, 89) + weighted(right, 3, 14, 89)) % 89;
    std::vector<int> widths = {1, 1};
    append(widths, left);
    append(widths, std::vector<int>(kLimitedChecks[size_t(checksum)].begin(), kLimitedChecks[size_t(checksum)].end()));
    append(widths, right);
    // Makes 47 elements: guard, left character, check character, right character and a closing 1,
    // 1, 5.
    append(widths, {1, 1, 5});
    return widths;
}

std::optional<std::vector<int>> expandedWidths(const QByteArray &text)
{
    // Builds one row, with no stacked padding rule (rowPairs 0).
    const std::optional<Expanded> e = expandedCharacters(text);
    if (!e)
        return std::nullopt;
    return expandedSegment(*e, 0, int(e->finders.size()));
}

std::optional<Rows> encode(Kind kind, const QByteArray &data)
{
    switch (kind) {
    case Kind::Omnidirectional:
    case Kind::Truncated:
    case Kind::Stacked:
    case Kind::StackedOmnidirectional: {
        const std::optional<QByteArray> number = itemNumber(data, false);
        if (!number)
            return std::nullopt;
        // omnidirectionalWidths returns a value for every input, so it is dereferenced directly.
        const std::vector<int> widths = *omnidirectionalWidths(*number);
        if (kind == Kind::Omnidirectional)
            return Rows{{modulesOf(widths), 0}};
        if (kind == Kind::Truncated)
            return Rows{{modulesOf(widths), kTruncatedHeight}};
        // Two rows: the left half and a closing guard, an opening guard and the right half.
        std::vector<int> topWidths = slice(widths, 0, 23);
        append(topWidths, {1, 1});
        std::vector<int> bottomWidths = {1, 1};
        append(bottomWidths, slice(widths, 23, 46));
        const std::vector<bool> top = modulesOf(topWidths);
        const std::vector<bool> bottom = modulesOf(bottomWidths, true);
        return stackedRows(kind, top, bottom);
    }
    case Kind::Limited: {
        const std::optional<QByteArray> number = itemNumber(data, true);
        if (!number)
            return std::nullopt;
        return Rows{{modulesOf(*limitedWidths(*number)), 0}};
    }
    case Kind::Expanded:
    case Kind::ExpandedStacked: {
        const std::optional<QByteArray> text = elementString(data);
        if (!text)
            return std::nullopt;
        // The stacked kind passes kExpandedRowPairs so that its last row gets at least two
        // characters.
        const std::optional<Expanded> e = expandedCharacters(*text, kind == Kind::ExpandedStacked ? kExpandedRowPairs : 0);
        if (!e)
            return std::nullopt;
        if (kind == Kind::Expanded)
            return Rows{{modulesOf(expandedSegment(*e, 0, int(e->finders.size()))), 0}};
        return expandedStackedRows(*e);
    }
    }
    // Reached only for a value outside the listed kinds.
    return std::nullopt;
}

} // namespace emu::barcode::databar
