// The tape viewer: the built-in register's paper drawn as paper, reached from the main window's
// "Файл" menu, text in each font within the paper's printed width.
#include "common/BinUtils.h"
#include "emulator/engine/PaperTape.h"
#include "emulator/tape/TapeRenderer.h"
#include "testbench/shell/fmuMain.h"
#include "testbench/shell/fmuTape.h"
#include "tests/testbench/PageOnRegister.h"

#include <QAction>
#include <QScrollArea>
#include <QScrollBar>
#include <QMenu>

namespace {

// Adds a dot counter to the fixture with the register, used to look for ink in the rendered paper.
class TapeViewer : public PageOnRegister {
protected:
    // Dark dots in the rows [top, bottom) between the columns [left, right).
    static int DarkDots(const QImage &image, int top, int bottom, int left, int right)
    {
        // Counts the pixels whose gray level is below 128 on the 0 to 255 scale. The ranges are
        // half-open, which is why callers pass r.bottom() + 1: QRect::bottom() is inclusive.
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                n += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        return n;
    }
};

// A full line of each font fills the printed width and nothing beyond it.
TEST_F(TapeViewer, TextOfEveryFontStaysWithinThePrintedWidth)
{
    const struct {
        int font, chars;
    } fonts[] = {{1, 48}, {2, 24}, {3, 64}, {4, 36}, {5, 48}, {6, 32}, {7, 72}};
    QList<emu::TapeItem> items;
    for (const auto &f : fonts) {
        emu::TapeItem item;
        item.kind = emu::TapeKind::Text;
        item.font = f.font;
        // Five more characters than fit, so the renderer must cut the line at the paper's edge.
        item.text = QString(f.chars + 5, QLatin1Char('W')); // longer than the line: cut at the paper
        items << item;
    }
    emu::tape::RenderedTape tape;
    // render reads the store, which the engine hands out only inside transact. transact must
    // report success for the image to be used.
    ASSERT_TRUE(engine->transact([&](emu::Store &s) { tape = emu::tape::render(s, engine->profile(), items); }));
    const int printed = 576;
    // The printed width plus one margin on each side.
    EXPECT_EQ(tape.image.width(), printed + 2 * emu::tape::kMargin);
    ASSERT_EQ(tape.itemRects.size(), 7);
    for (qsizetype i = 0; i < tape.itemRects.size(); ++i) {
        const QRect r = tape.itemRects[i];
        // One character's width in dots. For font 3, 576 / 64 = 9, so the first cell is [kMargin,
        // kMargin + 9) and the last is [kMargin + 567, kMargin + 576).
        const int cell = printed / fonts[i].chars;
        EXPECT_GT(DarkDots(tape.image, r.top(), r.bottom() + 1, emu::tape::kMargin, emu::tape::kMargin + cell), 0) << fonts[i].font;
        EXPECT_GT(DarkDots(tape.image, r.top(), r.bottom() + 1, emu::tape::kMargin + printed - cell, emu::tape::kMargin + printed), 0)
            << fonts[i].font << ": the last character of the line";
        // From the right end of the printed width to the image edge, the right margin must stay
        // blank even though the text was too long.
        EXPECT_EQ(DarkDots(tape.image, r.top(), r.bottom() + 1, emu::tape::kMargin + printed, tape.image.width()), 0)
            << fonts[i].font << ": nothing past the paper's printed width";
    }
}

TEST_F(TapeViewer, OpensFromTheFileMenuAndShowsThePaper)
{
    // A printed line makes sure the paper has ink before the viewer opens.
    Driver()->SetStringForPrinting(QStringLiteral("Строка на ленте"));
    ASSERT_EQ(Driver()->PrintString(), 0);
    TfmMain window;
    // The menu action is found by its object name, and triggering it opens the viewer that
    // window.Tape() returns.
    QAction *action = window.findChild<QAction *>(QStringLiteral("actTape"));
    ASSERT_NE(action, nullptr);
    action->trigger();
    ASSERT_NE(window.Tape(), nullptr);
    EXPECT_TRUE(window.Tape()->isVisible());
    const QImage paper = window.Tape()->Paper();
    ASSERT_FALSE(paper.isNull());
    // The viewer's paper follows the same width rule as the renderer.
    EXPECT_EQ(paper.width(), 576 + 2 * emu::tape::kMargin);
    EXPECT_GT(DarkDots(paper, 0, paper.height(), 0, paper.width()), 0);
    window.Tape()->close();
}

// A receipt, a title, a picture and codes on the paper; with TARVEL_PAGE_SNAPSHOTS set, the
// viewer's picture is saved there as tape.png (the README shows it).
TEST_F(TapeViewer, ShowsAReceiptPicturesAndCodesAsPaper)
{
    Register();
    TDriver &d = *Driver();
    d.SetPassword(1);
    d.SetPrice(1234500);
    d.SetQuantity(2);
    d.SetDepartment(1);
    d.SetTax1(1);
    d.SetStringForPrinting(QStringLiteral("Молоко 3,2%"));
    ASSERT_EQ(d.Sale(), 0);
    d.SetSumm1(5000000);
    // Clears the sale's text so it is not carried into CloseCheck.
    d.SetStringForPrinting(QString());
    ASSERT_EQ(d.CloseCheck(), 0);
    d.SetPassword(30);
    d.SetDocumentName(QStringLiteral("НЕФИСКАЛЬНЫЙ ДОКУМЕНТ"));
    d.SetDocumentNumber(12);
    ASSERT_EQ(d.PrintDocumentTitle(), 0);
    // One line for each of fonts 1 to 3, each naming its own font.
    for (int font : {1, 2, 3}) {
        d.SetFontType(font);
        d.SetStringForPrinting(QStringLiteral("Шрифт %1: Съешь же ещё этих мягких булок").arg(font));
        ASSERT_EQ(d.PrintStringWithFont(), 0);
    }
    // 64 rows of 40 bytes. A byte is 0xFF when k + y / 8 is odd, otherwise 0x0F in the first four
    // rows of an 8-row band and 0xF0 in the last four. For example, y = 0 gives 0x0F, 0xFF, 0x0F,
    // …, and y = 8 starts with 0xFF.
    QByteArray rows;
    for (int y = 0; y < 64; ++y)
        for (int k = 0; k < 40; ++k)
            rows += char(((k + y / 8) % 2) ? 0xFF : ((y % 8 < 4) ? 0x0F : 0xF0));
    d.SetLineNumber(1);
    d.SetLineData(BytesToString(rows));
    ASSERT_EQ(d.LoadLineDataEx(), 0);
    d.SetFirstLineNumber(1);
    d.SetLastLineNumber(64);
    ASSERT_EQ(d.Draw(), 0);
    d.SetBarCode(QStringLiteral("https://check.example/?fn=9999078900012345&i=17"));
    d.SetBarcodeType(3);
    d.SetBarcodeStartBlockNumber(0);
    d.SetBarcodeParameter1(0);
    d.SetBarcodeParameter2(0);
    d.SetBarcodeParameter3(4);
    d.SetBarcodeParameter4(0);
    d.SetBarcodeParameter5(1);
    d.SetBarcodeAlignment(0);
    ASSERT_EQ(d.LoadAndPrint2DBarcode(), 0);
    // After the 2D code, a 13-digit code goes through the plain PrintBarCode.
    d.SetBarCode(QStringLiteral("4600000000003"));
    ASSERT_EQ(d.PrintBarCode(), 0);
    d.SetFinishDocumentMode(1);
    ASSERT_EQ(d.FinishDocument(), 0);

    TfmTape viewer;
    // The size is set before show, so the viewer lays out its paper at this size. A paper taller
    // than 800 dots shows that the whole document reached it.
    viewer.resize(700, 1000);
    viewer.show();
    const QImage paper = viewer.Paper();
    ASSERT_FALSE(paper.isNull());
    EXPECT_GT(paper.height(), 800);
    const QString dir = qEnvironmentVariable("TARVEL_PAGE_SNAPSHOTS");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        // Scrolls to the bottom so the grab shows the end of the tape, and processEvents lets the
        // scroll repaint before the grab.
        viewer.sbPaper->verticalScrollBar()->setValue(viewer.sbPaper->verticalScrollBar()->maximum());
        QApplication::processEvents();
        viewer.grab().save(dir + QStringLiteral("/tape.png"));
        paper.save(dir + QStringLiteral("/tape-paper.png"));
    }
}

} // namespace
