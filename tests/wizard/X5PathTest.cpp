// X5 mode: the register's parameters saved for the customer, the registration parameters read
// from the customer's file, the cashier added, the registration, and the customer's reports.
#include "RegistrationFixture.h"

#include "common/CodePage.h"
#include "common/DateText.h"
#include "common/RNMUtil.h"
#include "emulator/engine/StatusState.h"
#include "wizard/registration/fmuCloseFN.h"
#include "wizard/registration/fmuFiscalization.h"
#include "wizard/registration/fmuX5Params.h"
#include "wizard/registration/untTextFiles.h"
#include "wizard/registration/untX5Files.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace wizard;
using namespace wizard::PageClass;

namespace {

const QString kSerial = QStringLiteral("0000000000014027");

// Adds the customer's parameters file and a walk through the X5 pages on top of the registration
// fixture.
class X5Path : public RegistrationWizard {
protected:
    // The customer's registration parameters, in code page 1251 with CR LF line ends.
    QString WriteParamsFile(const QStringList &Extra = {}, int Replace = -1, const QString &With = QString())
    {
        // There are 26 lines, indices 0 to 25, and Replace indexes into them: 2 is the user INN, 4
        // the tax system, 25 the port. Error messages count lines from 1.
        QStringList lines = {
            QStringLiteral("наименование пользователя: ООО \"Пятерка\""),
            QStringLiteral("Адрес: г. Москва, ул. Садовая, 5"),
            QStringLiteral("ИНН пользователя: 7712345671"),
            QStringLiteral("рег. номер ККТ: ") + MakeRNMFor(QStringLiteral("7712345671")),
            QStringLiteral("системы налогообложения: 0"),
            QStringLiteral("Признак банковского агента: 0"),
            QStringLiteral("Признак банковского субагента: 0"),
            QStringLiteral("признак платежного агента: 0"),
            QStringLiteral("Признак платежного субагента: 0"),
            QStringLiteral("автономный режим: 0"),
            QStringLiteral("признак АС БСО: 0"),
            QStringLiteral("признак шифрования: 1"),
            QStringLiteral("автоматический режим: 0"),
            QStringLiteral("признак услуги: 0"),
            QStringLiteral("признак расчетов в интернете: 0"),
            QStringLiteral("признак лотереи: 1"),
            QStringLiteral("признак развозной торговли: 0"),
            QStringLiteral("признак продажи подакцизных товаров: 1"),
            QStringLiteral("признак проведения игр: 0"),
            QStringLiteral("признак платежный терминал: 0"),
            QStringLiteral("признак установки принтера в автомате: 0"),
            QStringLiteral("место расчетов: Магазин 5"),
            QStringLiteral("наименование ОФД: ООО \"ОФД\""),
            QStringLiteral("ИНН ОФД: 7707083893"),
            QStringLiteral("Сервер ОФД: 127.0.0.1"),
            QStringLiteral("Порт: 21101"),
        };
        // Replace must be -1 (no change) or 0 to 25. It is applied before Extra is appended.
        if (Replace >= 0)
            lines[Replace] = With;
        lines << Extra;
        const QString name = Files.filePath(QStringLiteral("params.txt"));
        WriteTextLines(name, lines);
        return name;
    }
    // Ties the RNM to kSerial, so the file's RNM fits the register the tests talk to.
    QString MakeRNMFor(const QString &INN);

    // From the serial page (or the work types) through the three X5 pages to the preview.
    void X5Pages(const QString &ParamsFile)
    {
        auto *kkt = Page<TfmKKTParamsX5>(KKTParamsX5);
        kkt->edtFactoryCode->setText(QStringLiteral("77"));
        kkt->edtAutomatNumber->setText(QStringLiteral("12"));
        kkt->cbFNModel->setCurrentIndex(2);
        // Leaving this page saves the register's parameters to the save dialog's answer, so that
        // answer is set first.
        ChosenFile = Files.filePath(QStringLiteral("kkt.txt"));
        NextTo(OpenRegParamsX5);
        // The save dialog is offered an X5 name built from today's date, 4, factory code 77 and
        // the serial.
        EXPECT_EQ(FileRequests.back().FileName, X5FileName(QDate::currentDate(), 4, QStringLiteral("77"), kSerial));
        // The open dialog on the next page then answers with the customer's file.
        ChosenFile = ParamsFile;
        NextTo(RegParamsX5);
        auto *reg = Page<TfmRegParamsX5>(RegParamsX5);
        // The tax office address and the sender's e-mail come pre-filled with the X5 defaults.
        EXPECT_EQ(reg->edtTaxOfficeURL->text(), X5TaxOfficeURL());
        EXPECT_EQ(reg->edtSenderEmail->text(), X5SenderEmail());
        reg->edtCashierName->setText(QStringLiteral("Петров П.П."));
        reg->edtCashierPosition->setText(QStringLiteral("Кассир"));
        reg->cbFFD->setCurrentIndex(2); // "1.05"
        NextTo(FiscalizationBefore);
    }
};

QString X5Path::MakeRNMFor(const QString &INN)
{
    return MakeRNM(QStringLiteral("1"), INN, kSerial);
}

TEST_F(X5Path, RegistrationRegistersOnlyTheModesTheFileNames)
{
    Open(true);
    StartWork(TWorkType::Registration);
    // A first registration passes the status check and the serial page before the X5 pages.
    // Reregistration skips both.
    NextTo(CheckStatusBeforeRegistration);
    NextTo(EnterSerial);
    NextTo(KKTParamsX5);
    X5Pages(WriteParamsFile());

    // The register's parameters as the customer reads them.
    const QStringList kkt = ReadTextLines(Files.filePath(QStringLiteral("kkt.txt")));
    ASSERT_EQ(kkt.size(), 10);
    EXPECT_EQ(kkt[2], QStringLiteral("Код завода: 77"));
    EXPECT_EQ(kkt[3], QStringLiteral("зав. номер ККТ: ") + kSerial);
    EXPECT_EQ(kkt[4], QStringLiteral("Модель ККТ: ТАРВЕЛ-Ф"));
    // The storage serial is read from the emulator's store, so the file follows the storage
    // actually in the register.
    EXPECT_EQ(kkt[5], QStringLiteral("зав. номер ФН: ") + InStore([](emu::Store &s) { return emu::fn::serialNumber(s); }));
    EXPECT_TRUE(kkt[6].endsWith(QStringLiteral("ФН-1.1")));
    EXPECT_EQ(kkt[7], QStringLiteral("Версия модели: 14"));
    EXPECT_EQ(kkt[8], QStringLiteral("Номер автомата: 12"));

    // The preview lists the two modes the file names, not all eight.
    const QString preview = Page<TfmFiscalizationBefore>(FiscalizationBefore)->memReport->toPlainText();
    // Of the mode flags the file sets, only lottery and excise goods are 1. Games and the printer
    // flag are 0, and pawnshop and vending-machine modes are not in the file at all.
    EXPECT_TRUE(preview.contains(QStringLiteral(" [Продажа подакцизного товара]")));
    EXPECT_TRUE(preview.contains(QStringLiteral(" [Проведение лотереи]")));
    for (const char *absent : {" [Проведение азартных игр]", " [Установка принтера в автомате]", " [Ломбардная деятельность]",
                               " [ККТ с торговым автоматом]"})
        EXPECT_FALSE(preview.contains(QString::fromUtf8(absent))) << absent;

    // The mark limits the log scan below to calls made while moving to FiscalizationInfo.
    const int mark = CallMark();
    NextTo(FiscalizationInfo);
    // The additional work modes written before the report: excise goods and lottery, 5.
    bool written = false;
    for (const emu::CallRecord &r : Engine->callLog().mid(mark)) {
        if (r.method != QLatin1String("WriteTable"))
            continue;
        // No integer table write in this step may carry 255. On failure, the field number is
        // printed.
        EXPECT_NE(r.inputs.value("ValueOfFieldInteger").toInt(), 255) << r.inputs.value("FieldNumber").toInt();
        if (r.inputs.value("TableNumber").toInt() == 18 && r.inputs.value("FieldNumber").toInt() == 21) {
            EXPECT_EQ(r.inputs.value("ValueOfFieldInteger").toInt(), 5);
            written = true;
        }
    }
    // The flag proves the table 18, field 21 write happened at least once, not just that no other
    // write was wrong.
    EXPECT_TRUE(written);
    // value_or gives an empty Document when there is no first registration, so the field checks
    // fail instead of throwing.
    const emu::fn::Document doc = InStore([](emu::Store &s) { return emu::fn::registrationDocument(s, 1).value_or(emu::fn::Document()); });
    EXPECT_EQ(doc.fields.value(emu::fn::field::workModeEx).toInt(), 5);
    EXPECT_EQ(doc.fields.value(emu::fn::field::taxType).toInt(), 1);
    EXPECT_EQ(doc.fields.value(emu::fn::field::workMode).toInt(), 1);
    // The table cell joins the cashier's position and name with a space: "Кассир" + " " + "Петров
    // П.П.".
    EXPECT_EQ(Cell(18, 1, 8), QStringLiteral("Кассир Петров П.П."));
    EXPECT_EQ(Cell(17, 1, 17), QStringLiteral("2")); // FFD 1.05

    // The customer's report, under the name the customer expects.
    auto *info = Page<TfmFiscalizationInfo>(FiscalizationInfo);
    EXPECT_TRUE(info->btnSaveX5->isVisible());
    ChosenFile = Files.filePath(QStringLiteral("report.txt"));
    QTest::mouseClick(info->btnSaveX5, Qt::LeftButton);
    const TRegParams &p = Controller().RegParams;
    // The report's file name uses the date of the registration itself, taken from RegParams, and 1
    // where the kkt.txt name had 4.
    EXPECT_EQ(FileRequests.back().FileName,
              X5FileName(TDateTimeToDateTime(p.DateTime).date(), 1, QStringLiteral("77"), kSerial));
    const QStringList report = ReadTextLines(ChosenFile);
    // On a count mismatch, the whole report is printed to show which lines moved.
    ASSERT_EQ(report.size(), 39) << report.join(QLatin1Char('\n')).toStdString();
    // The user's name line is copied from the customer's file unchanged.
    EXPECT_EQ(report[2], QStringLiteral("наименование пользователя: ООО \"Пятерка\""));
    EXPECT_EQ(report[8], QStringLiteral("признак лотереи: 1"));
    // A first registration reports type 1. Both reregistration tests expect 2.
    EXPECT_EQ(report[17], QStringLiteral("Тип документа: 1"));
    // The last three lines tie the report to the stored document: its number, its fiscal sign, and
    // the same position-plus-name string as the table cell.
    EXPECT_EQ(report[36], QStringLiteral("порядковый номер ФД: ") + QString::number(doc.number));
    EXPECT_EQ(report[37], QStringLiteral("ФП документа: ") + QString::number(doc.fiscalSign));
    EXPECT_EQ(report[38], QStringLiteral("кассир: Кассир Петров П.П."));
}

TEST_F(X5Path, ReregistrationGoesStraightToTheX5PagesAndACancelledSaveStays)
{
    MakeRegistered();
    ConfirmAllByOfd();
    Open(true);
    StartWork(TWorkType::ReregistrationKeepFN);
    // Reregistration reaches KKTParamsX5 straight after the work type, with no status check or
    // serial page.
    NextTo(KKTParamsX5);
    ChosenFile.clear(); // the user cancels the save dialog
    // With no file chosen, Next stays on the page and writes no kkt.txt.
    ClickNext();
    EXPECT_EQ(CurrentClass().toStdString(), std::string(KKTParamsX5));
    EXPECT_FALSE(QFileInfo::exists(Files.filePath(QStringLiteral("kkt.txt"))));
    // A cancelled open dialog keeps the next page too.
    ChosenFile = Files.filePath(QStringLiteral("kkt.txt"));
    NextTo(OpenRegParamsX5);
    ChosenFile.clear();
    ClickNext();
    EXPECT_EQ(CurrentClass().toStdString(), std::string(OpenRegParamsX5));

    ChosenFile = WriteParamsFile();
    NextTo(RegParamsX5);
    auto *reg = Page<TfmRegParamsX5>(RegParamsX5);
    // The reason-code choice is shown when the storage is kept. With a new storage it is hidden.
    EXPECT_TRUE(reg->cbReasonCode->isVisible());
    // Each row leaves a single fault and sets all three fields, so one row's values never carry
    // into the next.
    struct {
        const char *name, *position, *inn, *error;
    } refused[] = {
        {"", "Кассир", "", "Введите ФИО кассира!"},
        {"Петров", "", "", "Введите должность кассира!"},
        {"Петров", "Кассир", "7712345678", "Некорректный ИНН кассира!"},
        {"Петров", "Кассир", "77123456a1", "Некорректный ИНН кассира!"},
    };
    for (const auto &c : refused) {
        reg->edtCashierName->setText(QString::fromUtf8(c.name));
        reg->edtCashierPosition->setText(QString::fromUtf8(c.position));
        reg->edtCashierINN->setText(QString::fromUtf8(c.inn));
        ClickNext();
        EXPECT_EQ(CurrentClass().toStdString(), std::string(RegParamsX5));
        // LastMessageText is the latest message caught by the fixture's message-box hook, so each
        // refusal must raise its own message.
        EXPECT_EQ(LastMessageText().toStdString(), std::string(c.error));
    }
    // A 12-digit cashier INN passes. The name and position left by the last row are already valid.
    reg->edtCashierINN->setText(QStringLiteral("500100732259"));
    reg->cbReasonCode->setCurrentIndex(1); // "Изменение реквизитов": code 3
    reg->cbFFD->setCurrentIndex(2);
    NextTo(FiscalizationBefore);
    NextTo(FiscalizationInfo);
    // registrationsDone as the index selects the latest registration document, not the first.
    const emu::fn::Document doc = InStore([](emu::Store &s) {
        return emu::fn::registrationDocument(s, emu::fn::registrationsDone(s)).value_or(emu::fn::Document());
    });
    EXPECT_EQ(doc.type, emu::fn::kDocReregistration);
    EXPECT_EQ(doc.fields.value(emu::fn::field::reasonCode).toInt(), 3);
    // Extended mode 5 comes again, because the same parameters file was read.
    EXPECT_EQ(doc.fields.value(emu::fn::field::workModeEx).toInt(), 5);
    ChosenFile = Files.filePath(QStringLiteral("rereg.txt"));
    QTest::mouseClick(Page<TfmFiscalizationInfo>(FiscalizationInfo)->btnSaveX5, Qt::LeftButton);
    const QStringList report = ReadTextLines(ChosenFile);
    EXPECT_TRUE(report.contains(QStringLiteral("Код причины перерегистрации: 3")));
    EXPECT_TRUE(report.contains(QStringLiteral("Тип документа: 2")));
}

TEST_F(X5Path, ReregistrationWithANewStorageRegistersTheNewOne)
{
    MakeRegistered();
    ConfirmAllByOfd();
    QString archive, newStorage, error;
    // Swaps in a new fiscal storage before the wizard opens. The new storage's serial comes back
    // in newStorage, and a failure reason in error.
    ASSERT_TRUE(Engine->replaceFiscalStorage(&archive, &newStorage, &error)) << error.toStdString();
    Open(true);
    StartWork(TWorkType::ReregistrationNewFN);
    NextTo(KKTParamsX5);
    X5Pages(WriteParamsFile());
    EXPECT_FALSE(Page<TfmRegParamsX5>(RegParamsX5)->cbReasonCode->isVisible());
    // The customer learns the new storage from the register's parameters file.
    EXPECT_EQ(ReadTextLines(Files.filePath(QStringLiteral("kkt.txt"))).value(5), QStringLiteral("зав. номер ФН: ") + newStorage);
    NextTo(FiscalizationInfo);

    const emu::fn::Document doc = InStore([](emu::Store &s) {
        return emu::fn::registrationDocument(s, emu::fn::registrationsDone(s)).value_or(emu::fn::Document());
    });
    EXPECT_EQ(doc.type, emu::fn::kDocReregistration);
    // The reason code is 1 although no reason was picked on the hidden choice.
    EXPECT_EQ(doc.fields.value(emu::fn::field::reasonCode).toInt(), 1);
    EXPECT_EQ(doc.fields.value(emu::fn::field::workModeEx).toInt(), 5);
    EXPECT_EQ(InStore([](emu::Store &s) { return emu::fn::lifeState(s); }), emu::fn::kLifeFiscal);
    EXPECT_EQ(InStore([](emu::Store &s) { return emu::fn::serialNumber(s); }), newStorage);
    // The register's table 18 keeps the new storage's serial too.
    EXPECT_EQ(Cell(18, 1, 4), newStorage);

    ChosenFile = Files.filePath(QStringLiteral("newfn.txt"));
    QTest::mouseClick(Page<TfmFiscalizationInfo>(FiscalizationInfo)->btnSaveX5, Qt::LeftButton);
    const QStringList report = ReadTextLines(ChosenFile);
    EXPECT_TRUE(report.contains(QStringLiteral("Тип документа: 2")));
    EXPECT_TRUE(report.contains(QStringLiteral("Код причины перерегистрации: 1")));
    EXPECT_TRUE(report.contains(QStringLiteral("зав. номер ФН: ") + newStorage));
}

TEST_F(X5Path, AMalformedParametersFileIsRefusedAndNothingReachesTheRegister)
{
    Open(true);
    StartWork(TWorkType::ReregistrationNewFN);
    NextTo(KKTParamsX5);
    ChosenFile = Files.filePath(QStringLiteral("kkt.txt"));
    NextTo(OpenRegParamsX5);
    struct {
        int line;
        const char *with;
        const char *error;
    } cases[] = {
        {25, "Порт: 2110l", "Некорректное значение атрибута файла\"Порт\": 2110l"},
        {4, "системы налогообложения: 7", "Некорректная система налогообложения: 7"},
        {0, "наименование: ООО", "Не найден атрибут файла: наименование пользователя"},
        {2, "ИНН пользователя: 7712345671000", "Слишком длинное значение атрибута файла \"ИНН пользователя\" в строке 3: допустимо не более 12 знаков"},
    };
    for (const auto &c : cases) {
        // Tags each failure with the replaced line it came from.
        SCOPED_TRACE(c.with);
        ChosenFile = WriteParamsFile({}, c.line, QString::fromUtf8(c.with));
        const int mark = CallMark();
        ClickNext();
        EXPECT_EQ(CurrentClass().toStdString(), std::string(OpenRegParamsX5));
        EXPECT_EQ(LastMessageText().toStdString(), std::string(c.error));
        // The file is checked in full before the wizard sends anything to the register.
        EXPECT_TRUE(CallsSince(mark).isEmpty()) << CallsSince(mark).join(QLatin1Char(' ')).toStdString();
    }
    // A key given twice.
    ChosenFile = WriteParamsFile({QStringLiteral("порт: 21102")});
    ClickNext();
    EXPECT_EQ(LastMessageText(), QStringLiteral("Атрибут файла \"Порт\" повторяется в строке 27"));
    // A file in UTF-8 with its byte-order mark is read as UTF-8.
    const QString utf8 = Files.filePath(QStringLiteral("utf8.txt"));
    {
        // Reading the 1251 file back gives the lines as text. They are rewritten as UTF-8 after
        // the three mark bytes, joined with CR LF.
        const QStringList lines = ReadTextLines(WriteParamsFile());
        // The block closes the file before the wizard opens it.
        QFile f(utf8);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\xEF\xBB\xBF" + lines.join(QStringLiteral("\r\n")).toUtf8());
    }
    ChosenFile = utf8;
    NextTo(RegParamsX5);
    // The quotes in the user's name survive the parse.
    EXPECT_EQ(Controller().RegParams.User, QStringLiteral("ООО \"Пятерка\""));
}

TEST_F(X5Path, ClosingTheArchiveSavesTheCustomersReport)
{
    MakeRegistered();
    ConfirmAllByOfd();
    Open(true);
    StartWork(TWorkType::CloseFN);
    NextTo(CheckStatusBeforeCloseFN);
    NextTo(BeforeCloseFN);
    Page<TfmBeforeCloseFN>(BeforeCloseFN)->edtCashier->setText(QStringLiteral("Администратор"));
    NextTo(CloseFN);
    auto *close = Page<TfmCloseFN>(CloseFN);
    // ASSERT, because every later check needs a closed archive. The expected text includes its
    // trailing space.
    ASSERT_EQ(close->lblStatus->text(), QStringLiteral("Архив ФН успешно закрыт "));
    EXPECT_EQ(InStore([](emu::Store &s) { return emu::fn::lifeState(s); }), emu::fn::kLifePostFiscal);
    EXPECT_EQ(Cell(2, 30, 2), QStringLiteral("Администратор"));
    EXPECT_TRUE(close->btnSaveX5->isVisible());
    // The factory code typed here is the 77 that reappears in the expected file name below.
    EXPECT_TRUE(close->edtFactoryCode->isVisible());
    close->edtFactoryCode->setText(QStringLiteral("77"));
    ChosenFile = Files.filePath(QStringLiteral("close.txt"));
    QTest::mouseClick(close->btnSaveX5, Qt::LeftButton);
    // The last stored document is the closing report, and its date and 3 make up the expected
    // name.
    const emu::fn::Document last =
        InStore([](emu::Store &s) { return emu::fn::document(s, emu::fn::lastDocumentNumber(s)).value_or(emu::fn::Document()); });
    EXPECT_EQ(FileRequests.back().FileName, X5FileName(last.moment.date(), 3, QStringLiteral("77"), kSerial));
    const QStringList lines = ReadTextLines(ChosenFile);
    ASSERT_EQ(lines.size(), 17);
    EXPECT_EQ(lines[0], QStringLiteral("Отчёт о закрытии архива"));
    // The user name and RNM come from the register's table 18, row 1, fields 7 and 3.
    EXPECT_EQ(lines[3], QStringLiteral("наименование пользователя: ") + Cell(18, 1, 7));
    EXPECT_EQ(lines[7], QStringLiteral("рег. номер ККТ: ") + Cell(18, 1, 3));
    // The serials come from the register's table, which keeps them.
    EXPECT_EQ(lines[8], QStringLiteral("зав. номер ККТ: ") + kSerial);
    EXPECT_EQ(lines[13], QStringLiteral("зав. номер ФН: ") + InStore([](emu::Store &s) { return emu::fn::serialNumber(s); }));
    // The moment is written as dd.MM.yyyy HH:mm:ss.
    EXPECT_EQ(lines[14], QStringLiteral("дата, время: ") + last.moment.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
    EXPECT_EQ(lines[15], QStringLiteral("порядковый номер ФД: ") + QString::number(last.number));
    EXPECT_EQ(lines[16], QStringLiteral("ФП документа: ") + QString::number(last.fiscalSign));
}

} // namespace
