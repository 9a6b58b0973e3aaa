#include "emulator/engine/Fonts.h"

#include "emulator/engine/Profile.h"
#include "emulator/store/Store.h"

#include <QJsonArray>

namespace emu {

namespace {
constexpr int kFallbackCharsPerLine = 40;

QJsonObject fontEntry(const Profile &profile, int font)
{
    for (const QJsonValue &v : profile.raw.value("fonts").toArray())
        if (v.toObject().value("number").toInt() == font)
            return v.toObject();
    return {};
}

int overridden(Store &store, int font, const char *what, int value)
{
    const QString key = QStringLiteral("font.%1.%2").arg(font).arg(QLatin1String(what));
    return store.has(key) ? int(store.intValue(key)) : value;
}
} // namespace

int fontCount(const Profile &profile) { return int(profile.raw.value("fonts").toArray().size()); }

std::optional<FontMetrics> fontMetrics(Store &store, const Profile &profile, int font)
{
    const QJsonObject o = fontEntry(profile, font);
    if (o.isEmpty())
        return std::nullopt;
    FontMetrics m;
    m.number = font;
    m.charWidth = overridden(store, font, "charWidth", o.value("charWidth").toInt());
    m.charHeight = o.value("charHeight").toInt();
    m.printWidth = overridden(store, font, "printWidth", o.value("printWidth").toInt());
    return m;
}

int charsPerLine(const FontMetrics &font)
{
    if (font.charWidth == 0)
        return kFallbackCharsPerLine;
    const qint64 chars = qint64(font.printWidth) / qint64(font.charWidth);
    return chars < 1 || chars > 0x7FFFFFFF ? kFallbackCharsPerLine : int(chars);
}

} // namespace emu
