/*
 * Lets the driver load a bitmap file into the graphics memory itself, then prints the lines it
 * took. The file-name field drives a preview that is redrawn on every edit. Loading writes the
 * progress, centering and file-name fields, then copies the driver's first and last line numbers
 * into the range fields. The print buttons write that range before their commands.
 */
#include "testbench/pages/printing/fmuPrintImage2.h"

#include "driver/wrapper/untDriver.h"
#include "testbench/pages/printing/untPrintPages.h"
#include "testbench/shell/untPageDialogs.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

namespace {

using T = TfmPrintImage2;
using F = TField<T>;
using B = TButton<T>;
using P = TProp;
using M = TMethod;

const F kFields[] = {
    F::Text(&T::edtFileName, "edtFileName", N_("Файл:")).MaxLength(4096).Feeds(P::FileName),
    F::Check(&T::chkCenterImage, "chkCenterImage", N_("Центрировать"), true).Feeds(P::CenterImage),
    F::Check(&T::chkShowProgress, "chkShowProgress", N_("Прогресс")).Feeds(P::ShowProgress),
    F::Int(&T::edtFirstLineNumber, "edtFirstLineNumber", N_("Номер первой строки:"), "1").Feeds(P::FirstLineNumber),
    F::Int(&T::edtLastLineNumber, "edtLastLineNumber", N_("Номер последней строки:"), "200").Feeds(P::LastLineNumber),
    ReceiptRibbonBox<T>(),
    JournalRibbonBox<T>(),
    SlipDocumentBox<T>(),
    DelayedPrintBox<T>(),
    SlipCheckBox<T>(),
};

const TFieldRefs kRange = {P::FirstLineNumber, P::LastLineNumber};

const B kButtons[] = {
    B("btnOpen", N_("Открыть")).Click(&T::btnOpenClick),
    B("btnLoadImage", N_("Загрузить из файла")).Click(&T::btnLoadImageClick),
    B("btnDraw", N_("Печать")).Writes(kRange).Calls(M::Draw, TResultUse::Ignore),
    B("btnDrawEx", N_("Расширенная печать")).Writes(GraphicsFlags() + kRange).Calls(M::DrawEx, TResultUse::Ignore),
};

} // namespace

TfmPrintImage2::TfmPrintImage2(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("Изображение из файла"));
    imgPreview = PictureLabel(this, "imgPreview");
    SetPageLayout(this, Row({Column({FieldGrid(this, kFields), Stretch()}), {imgPreview, 1}, ButtonColumn(this, kButtons)}));
    // The preview follows each text change, and is drawn once at start for the initial name.
    connect(edtFileName, &QLineEdit::textChanged, this, [this] { ShowPreview(); });
    ShowPreview();
}

void TfmPrintImage2::ShowPreview()
{
    // An empty name, or a file that does not load, shows no picture.
    const QImage image = edtFileName->text().isEmpty() ? QImage() : QImage(edtFileName->text());
    imgPreview->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
}

void TfmPrintImage2::btnOpenClick()
{
    // The dialog opens at the current file if one is named, otherwise at the program folder. A
    // cancelled dialog leaves the field as it was.
    const QString name = AskOpenFileName(this, QStringLiteral("Bitmaps (*.bmp)"),
                                         edtFileName->text().isEmpty() ? ProgramFolder() : edtFileName->text());
    if (!name.isEmpty())
        edtFileName->setText(name);
}

// The driver reads the file; the range takes the lines it loaded.
void TfmPrintImage2::btnLoadImageClick()
{
    RunOperation([this] {
        TDriver &d = *Driver();
        // The line number is set to 1 before the fields are written.
        d.SetLineNumber(1);
        WriteFields(this, d, {P::ShowProgress, P::CenterImage, P::FileName});
        // Check ends the operation on failure, so the range fields change only after a successful
        // load.
        Check(d.LoadImage());
        edtFirstLineNumber->setText(QString::number(d.FirstLineNumber()));
        edtLastLineNumber->setText(QString::number(d.LastLineNumber()));
    });
}
