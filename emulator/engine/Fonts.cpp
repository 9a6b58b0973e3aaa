/*
 * Reads font metrics from the profile's "fonts" array, letting store keys override a font's
 * character width and print width. The user font is handled apart: its cell comes from a font file
 * kept in the store, and its print width comes from font 1.
 */
#include "emulator/engine/Fonts.h"

#include "driver/protocol/FontFile.h"
#include "emulator/engine/Profile.h"
#include "emulator/store/Store.h"

#include <QJsonArray>

namespace emu {

namespace {
constexpr int kFallbackCharsPerLine = 40;

// Linear search on "number" that returns the first match. The empty object returned when none
// matches is how fontMetrics detects a missing font.
QJsonObject fontEntry(const Profile &profile, int font)
{
    for (const QJsonValue &v : profile.raw.value("fonts").toArray())
        if (v.toObject().value("number").toInt() == font)
            return v.toObject();
    return {};
}

const QString kUserFontKey = QStringLiteral("font.user");

int overridden(Store &store, int font, const char *what, int value)
{
    // For font 2 and "charWidth", the key is "font.2.charWidth".
    const QString key = QStringLiteral("font.%1.%2").arg(font).arg(QLatin1String(what));
    return store.has(key) ? int(store.intValue(key)) : value;
}
} // namespace

int fontCount(const Profile &profile) { return int(profile.raw.value("fonts").toArray().size()); }

std::optional<QByteArray> userFontFile(Store &store)
{
    if (!store.has(kUserFontKey))
        return std::nullopt;
    return store.value(kUserFontKey).toByteArray();
}

void setUserFontFile(Store &store, const QByteArray &file) { store.setValue(kUserFontKey, file); }

void resetUserFont(Store &store) { store.removeValue(kUserFontKey); }

std::optional<FontMetrics> fontMetrics(Store &store, const Profile &profile, int font)
{
    if (font == zelmar::fonts::kUserFont) {
        zelmar::fonts::FontFile file;
        const std::optional<QByteArray> data = userFontFile(store);
        // A font file that is missing or fails to parse leaves the user font without metrics.
        if (!data || zelmar::fonts::parseFontFile(*data, &file) != zelmar::fonts::FontProblem::None)
            return std::nullopt;
        // The user font borrows font 1's print width, or 0 when the profile has no font 1.
        const std::optional<FontMetrics> receipt = fontMetrics(store, profile, 1);
        return FontMetrics{font, file.charWidth, file.charHeight, receipt ? receipt->printWidth : 0};
    }
    const QJsonObject o = fontEntry(profile, font);
    if (o.isEmpty())
        return std::nullopt;
    FontMetrics m;
    m.number = font;
    m.charWidth = overridden(store, font, "charWidth", o.value("charWidth").toInt());
    // Unlike the two widths, the character height takes no store override.
    m.charHeight = o.value("charHeight").toInt();
    m.printWidth = overridden(store, font, "printWidth", o.value("printWidth").toInt());
    return m;
}

int charsPerLine(const FontMetrics &font)
{
    if (font.charWidth == 0)
        return kFallbackCharsPerLine;
    // Dividing in 64 bits avoids overflow when the division is INT_MIN by -1; the result,
    // 2147483648, then fails the upper bound. A normal case is 576 / 12 = 48.
    const qint64 chars = qint64(font.printWidth) / qint64(font.charWidth);
    return chars < 1 || chars > 0x7FFFFFFF ? kFallbackCharsPerLine : int(chars);
}

} // namespace emu
