// LoadFont: the driver reads a user font file (.spf, driver/protocol/FontFile.h), refuses one
// that is not a font, and loads it into the register as its font 9.
#include "common/LangUtils.h"
#include "driver/core/ResultCodes.h"
#include "driver/core/TZelmar.h"
#include "driver/local/LocalMethods.h"
#include "driver/protocol/FontFile.h"
#include "driver/protocol/Wire.h"

#include <QFile>

namespace zelmar {
namespace {

using fonts::FontProblem;

// Longer than any font the format allows.
constexpr qint64 kMaxFontFileSize = 0x10000;

struct FontProblemText {
    FontProblem problem;
    const char *text;
};

const FontProblemText kFontProblemTexts[] = {
    {FontProblem::TooShort, N_("файл короче заголовка")},
    {FontProblem::Signature, N_("нет признака файла шрифта")},
    {FontProblem::Width, N_("ширина символа вне 1..32")},
    {FontProblem::Height, N_("высота символа вне 1..48")},
    {FontProblem::Reserved, N_("ненулевой резервный байт")},
    {FontProblem::Count, N_("неверное число символов")},
    {FontProblem::Size, N_("размер файла не совпадает с числом символов")},
};

int loadFont(TZelmar &d)
{
    QFile file(d.FileName());
    if (!file.open(QIODevice::ReadOnly)) {
        d.setResultDetail(file.errorString());
        return kFileReadError;
    }
    const QByteArray data = file.read(kMaxFontFileSize + 1);
    fonts::FontFile font;
    const FontProblem problem = data.size() > kMaxFontFileSize ? FontProblem::Size : fonts::parseFontFile(data, &font);
    if (problem != FontProblem::None) {
        for (const FontProblemText &p : kFontProblemTexts)
            if (p.problem == problem)
                d.setResultDetail(DriverRes(p.text));
        return kFontFileError;
    }
    // The font number the user chose stays as it was.
    const int fontType = d.FontType();
    d.SetFontType(fonts::kUserFont);
    d.SetDataBlock(protocol::fromCp1251(data));
    const int rc = d.LoadFontData();
    d.SetFontType(fontType);
    return rc;
}

constexpr LocalMethodEntry kEntries[] = {
    {MethodId::LoadFont, &loadFont},
};

} // namespace

LocalMethodTable fontFileLocalMethods() { return {kEntries, int(std::size(kEntries))}; }

} // namespace zelmar
