// Page "Состояние ФН": the reports of the fiscal storage's queries and service commands.
#include "common/DateText.h"
#include "emulator/engine/FiscalStorage.h"
#include "testbench/pages/fiscal_storage/fmuFN.h"
#include "tests/testbench/PageOnRegister.h"

#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

namespace fn = emu::fn;

namespace {

// L pads labels to width 24, B pads to 40 and prints "[да]" or "[нет]", and S is a separator of
// width 40.
QString L(const QString &label, const QString &value) { return Field(label, value, 24); }
QString B(const QString &label, bool value) { return Field(label, value ? QStringLiteral("[да]") : QStringLiteral("[нет]"), 40); }
QString S() { return Separator(40); }

class FNPage : public PageOnRegister {
protected:
    void SetUp() override
    {
        PageOnRegister::SetUp();
        page = std::make_unique<TfmFN>();
    }
    void TearDown() override
    {
        page.reset();
        PageOnRegister::TearDown();
    }
    // The report is the text area split into lines.
    QStringList Report() const { return Lines(page->Memo); }
    // Returns null for an unknown name; Click turns that into a failed assertion.
    QPushButton *Button(const char *name) const { return page->findChild<QPushButton *>(QString::fromLatin1(name)); }
    void Click(const char *name)
    {
        QPushButton *b = Button(name);
        ASSERT_NE(b, nullptr) << name;
        b->click();
    }
    // The document's date and time as the page prints them.
    QString DocumentMoment(int number)
    {
        Driver()->SetDocumentNumber(number);
        EXPECT_EQ(Driver()->FNFindDocument(), 0);
        return DateTimeToStr(Driver()->Date() + Driver()->Time());
    }
    QString DocumentSign(int number)
    {
        Driver()->SetDocumentNumber(number);
        EXPECT_EQ(Driver()->FNFindDocument(), 0);
        // The cast to quint32 prints signs with the top bit set as unsigned, for example
        // 3000000000 instead of a negative number.
        return QString::number(quint32(Driver()->FiscalSign()));
    }

    std::unique_ptr<TfmFN> page;
};

} // namespace

TEST_F(FNPage, StatusOfARegisteredStorage)
{
    Register();
    Click("btnGetStatus");
    TDriver &d = *Driver();
    ExpectLines(Report(), {
        S(),
        QStringLiteral(" Состояние фазы жизни    : 03h, 3"),
        S(),
        QStringLiteral("   Проведена настройка ФН: [да]"),
        L("  Открыт фискальный режим", "[да]"),
        L("  Закрыт фискальный режим", "[нет]"),
        L("  Закончена передача фискальных данных в ОФД", "[нет]"),
        S(),
        L("Текущий документ", "00h, Нет открытого документа"),
        L("Данные документа", "00h, Нет данных документа"),
        L("Состояние смены", "00h, Смена закрыта"),
        L("Флаги предупреждения", "00h, 0"),
        L("Дата и время ФН", DateTimeToStr(d.Date() + d.Time())),
        L("Номер ФН", "9999078900012345"),
        L("Номер последнего ФД", "1"),
    });
    Snapshot(page.get(), QStringLiteral("fn-status"));

    // A closing of the fiscal mode that has begun shows as the current document.
    ASSERT_EQ(d.FNBeginCloseFiscalMode(), 0);
    Click("btnGetStatus");
    EXPECT_TRUE(Report().contains(L("Текущий документ", "10h, Отчет о закрытии фискального накопителя")));
}

TEST_F(FNPage, IdentityQueries)
{
    struct Case {
        const char *button;
        QStringList lines;
    };
    // The expiry date is read through the driver before the cases, because the page prints it in
    // the same date format.
    const QString expiry = [&] {
        EXPECT_EQ(Driver()->FNGetExpirationTime(), 0);
        return DateToStr(Driver()->Date());
    }();
    const Case cases[] = {
        {"btnGetSerial", {L("Номер ФН", "9999078900012345")}},
        {"btnGetExpirationTime",
         {L("Срок действия ФН", expiry), L("Кол-во оставшихся отчетов о перерегистрации", "30"),
          L("Выполнено отчетов о перерегистрации", "0")}},
        {"btnGetVersion", {L("Версия ПО ФН", "fn v 2.20.01"), L("Тип ПО ФН", "00h, Отладочная версия")}},
        {"btnSessionParams", {L("Номер смены", "0"), L("Состояние смены", "0"), L("Номер чека", "0")}},
        {"btnImplementation", {L("Исполнение ФН:", "ФН-1.2, исп. 36")}},
        {"btnOSUSupportStatus", {L("Статус поддержки ОСУ:", "0, ФН поддерживает ОСУ, функция не активна")}},
        {"btnFreeMemoryResource",
         {L("Ресурс данных 5 летнего хранения", "250000 документов"), L("Ресурс данных 30 дневного хранения", "512 Кб"),
          L("Процент заполнения оласти хранения увед. о реализации маркир. товара", "0 %")}},
        {"btnDocumentSize",
         {L("Размер текущего документа для ОФД, байт", "0"),
          L("Размер текущего уведомления о реализации маркированных товаров для ОИСМ, байт", "0")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        Click(c.button);
        ExpectLines(Report(), c.lines);
    }
    // A storage that does not report the marking store's filling leaves its line out.
    SetState(QStringLiteral("fn.markingFill"), -1);
    Click("btnFreeMemoryResource");
    EXPECT_EQ(Report().size(), 2);
}

TEST_F(FNPage, ShiftOpenedAndClosedThroughThePage)
{
    Register();
    // The opening is begun and completed in two clicks. The report then shows the state of the key
    // update.
    Click("btnBeginOpenSession");
    EXPECT_EQ(Driver()->ResultCode(), 0);
    Click("btnOpenSession");
    ExpectLines(Report(), {QStringLiteral("Состояние обновления ключей:"), QStringLiteral("Обновление не требуется")});
    Click("btnSessionParams");
    EXPECT_TRUE(Report().contains(L("Номер смены", "1")));
    Click("btnBeginCloseSession");
    Click("btnCloseSession");
    EXPECT_EQ(Driver()->ResultCode(), 0);
    EXPECT_TRUE(Report().isEmpty());
    Click("btnGetStatus");
    // The registration, the opening and the closing make 3 documents.
    EXPECT_TRUE(Report().contains(L("Номер последнего ФД", "3")));
    EXPECT_TRUE(Report().contains(L("Состояние смены", "00h, Смена закрыта")));

    // Out of order: the storage's code in the result, nothing in the report.
    Click("btnCloseSession");
    EXPECT_EQ(Driver()->ResultCode(), 2);
    EXPECT_TRUE(Report().isEmpty());
    EXPECT_TRUE(boxes.Boxes.empty());
}

TEST_F(FNPage, FindDocumentPrintsTheBlockOfEachType)
{
    Register();
    // The trailing numbers are the document numbers these calls create, after the registration as
    // 1.
    ASSERT_EQ(Driver()->OpenSession(), 0);                    // 2
    ASSERT_EQ(Driver()->PrintReportWithCleaning(), 0);        // 3
    ASSERT_EQ(Driver()->FNBuildCalculationStateReport(), 0);  // 4
    // Adds a receipt as 5, a correction strict form as 6 and a re-registration as 7, each begun
    // before it is built.
    engine->transact([&](emu::Store &s) {
        for (auto [open, type] : {std::pair{fn::kOpenReceipt, fn::kDocReceipt}, {fn::kOpenCorrectionStrictForm, fn::kDocCorrectionStrictForm}}) {
            fn::beginDocument(s, open);
            fn::buildDocument(s, engine->profile(), open, type,
                              {{fn::field::sessionNumber, 1}, {fn::field::operationType, 2}, {fn::field::amount, 1234500}}, nullptr);
        }
        fn::beginDocument(s, fn::kOpenReregistration);
        fn::buildDocument(s, engine->profile(), fn::kOpenReregistration, fn::kDocReregistration,
                          {{fn::field::inn, QStringLiteral("7712345671")}, {fn::field::innOfd, QStringLiteral("7702000004")},
                           {fn::field::rnm, QStringLiteral("0000000001053676")}, {fn::field::taxType, 3}, {fn::field::workMode, 0x21},
                           {fn::field::workModeEx, 5}, {fn::field::reasonCode, 4}, {fn::field::reasonCodeEx, qint64(0x80000003u)}},
                          nullptr);
        // A fiscal sign with its top bit set.
        s.statement("UPDATE fn_documents SET fiscal_sign = 3000000000 WHERE number = 2").exec();
    });
    ASSERT_EQ(Driver()->FNBeginCloseFiscalMode(), 0);
    ASSERT_EQ(Driver()->FNCloseFiscalMode(), 0); // 8

    // Makes one line per label for each bit of the mask, starting from the lowest. For example,
    // mode 0x21 sets bits 0 and 5, so "Шифрование" and "Применение в Интернет" show "[да]". Tax 3
    // sets "ОСН" and "УСН доход".
    const auto bits = [](const QStringList &labels, quint32 mask) {
        QStringList lines;
        for (int i = 0; i < labels.size(); ++i)
            lines << B(QStringLiteral("  ") + labels[i], (mask >> i) & 1u);
        return lines;
    };
    const QStringList taxes = {"ОСН", "УСН доход", "УСН доход минус расход", "ЕНВД", "ЕСХН", "Патент"};
    const QStringList modes = {"Шифрование", "Автономный режим", "Автоматический режим", "Применение в сфере услуг", "Режим БСО", "Применение в Интернет"};
    const QStringList modesEx = {"Продажа подакцизного товара", "Признак проведения азартных игр", "Признак проведения лотереи",
                                 "Признак установки принтера в автомате"};
    const auto common = [&](int number) {
        return QStringList{L("Дата", DocumentMoment(number)), L("Номер ФД", QString::number(number)), L("Фискальный признак", DocumentSign(number))};
    };
    const auto registration = [&](int number, const QString &rnm, int tax, int mode, int modeEx) {
        QStringList lines = common(number);
        lines << L("ИНН", "7712345671") << L("ИНН ОФД", "7702000004") << L("Рег. номер ККТ", rnm)
              << L("Код сист. налогообложения", QString::number(tax)) << bits(taxes, tax)
              << L("Режим работы", QString::number(mode)) << bits(modes, mode)
              << L("Расширенные признаки работы ККТ", QString::number(modeEx)) << bits(modesEx, modeEx);
        return lines;
    };
    // The registration number that makeRegistered chose is read back from document 1.
    const QString rnm = [&] {
        Driver()->SetDocumentNumber(1);
        EXPECT_EQ(Driver()->FNFindDocument(), 0);
        return Driver()->KKTRegistrationNumber();
    }();
    const QString firstUnsent = DocumentMoment(1);
    // The locale formats the amount, so the expected text follows its decimal point as the page
    // does.
    const QString amount = QLocale::system().toString(123.45, 'f', 2);

    struct Case {
        int number;
        QStringList lines;
    };
    const Case cases[] = {
        {1, QStringList{L("Тип фиск. документа", "1, Отчет о регистрации"), B("Получена ли квитанция из ОФД", false)}
                + registration(1, rnm, 1, 0, 0)},
        {2, QStringList{L("Тип фиск. документа", "2, Отчет об открытии смены"), B("Получена ли квитанция из ОФД", false)}
                + common(2) + QStringList{L("Номер смены", "1")}},
        {3, QStringList{L("Тип фиск. документа", "5, Отчет о закрытии смены"), B("Получена ли квитанция из ОФД", false)}
                + common(3) + QStringList{L("Номер смены", "1")}},
        {4, QStringList{L("Тип фиск. документа", "21, Отчет о текущем состоянии расчетов"), B("Получена ли квитанция из ОФД", false)}
                + common(4) + QStringList{L("Кол-во неподтвержд. документов", "3"), L("Дата 1-го неподтвержд. документа", firstUnsent)}},
        {5, QStringList{L("Тип фиск. документа", "3, Кассовый чек"), B("Получена ли квитанция из ОФД", false)}
                + common(5) + QStringList{L("Тип операции", "2"), L("Сумма операции", amount)}},
        // A correction strict form: the type and ticket lines, no block.
        {6, QStringList{L("Тип фиск. документа", "41, Бланк строгой отчетности"), B("Получена ли квитанция из ОФД", false)}},
        {7, QStringList{L("Тип фиск. документа", "11, Отчет об изменении параметров регистрации"), B("Получена ли квитанция из ОФД", false)}
                + registration(7, "0000000001053676", 3, 0x21, 5)
                + QStringList{L("Код причины перерегистрации", "4"), L("Код причины изменения сведений о ККТ", "2147483651"),
                              B("  Замена фискального накопителя", true), B("  Замена оператора фискальных данных", true),
                              B("  Иные причины", true)}},
        {8, QStringList{L("Тип фиск. документа", "6, Отчет о закрытии фискального накопителя"), B("Получена ли квитанция из ОФД", false)}
                + common(8) + QStringList{L("ИНН", "7712345671"), L("Рег. номер ККТ", rnm)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        page->edtDocumentNumber->setText(QString::number(c.number));
        Click("btnFindDocument");
        ExpectLines(Report(), c.lines);
    }
    EXPECT_EQ(DocumentSign(2), QStringLiteral("3000000000"));
    Snapshot(page.get(), QStringLiteral("fn-find-reregistration"));

    // A number that is no integer stops before any call.
    engine->clearCallLog();
    // The field accepts the full stop, so "1.5" reaches the page. The page rejects it with a
    // message box and makes no driver call.
    page->edtDocumentNumber->setText(QStringLiteral("1.5"));
    Click("btnFindDocument");
    EXPECT_EQ(CallCount(QStringLiteral("FNFindDocument")), 0);
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Text, QStringLiteral("'1.5' не является допустимым целым значением"));
}

TEST_F(FNPage, ClosingTheFiscalModeAsksFirst)
{
    Register();
    ASSERT_EQ(Driver()->FNBeginCloseFiscalMode(), 0);
    page->Memo->setPlainText(QStringLiteral("как было"));
    // With a negative answer, the page asks once and then changes nothing: no closing call, the
    // old text stays and the buttons stay enabled.
    Answer = false;
    engine->clearCallLog();
    Click("btnCloseFiscalMode");
    ASSERT_EQ(Questions.size(), 1);
    EXPECT_EQ(Questions[0], QStringLiteral("Закрытие фискального режима? | Вы уверены, что хотите произвести закрытие фискального режима?\nДанное действие необратимо."));
    EXPECT_EQ(CallCount(QStringLiteral("FNCloseFiscalMode")), 0);
    EXPECT_EQ(page->Memo->toPlainText(), QStringLiteral("как было"));
    EXPECT_TRUE(Button("btnGetStatus")->isEnabled());

    Answer = true;
    Click("btnCloseFiscalMode");
    // The closing becomes document 2, right after the registration.
    ExpectLines(Report(), {L("Номер ФД", "2"), L("Фискальный признак", DocumentSign(2))});
}

TEST_F(FNPage, SettlementReportAndKeyUpdate)
{
    Register();
    Click("btnBeginCalculationReport");
    Click("btnBuildCalculationReport");
    // The report is document 2, and the registration is still the one unconfirmed document.
    ExpectLines(Report(), {L("Номер ФД", "2"), L("Фискальный признак", DocumentSign(2)),
                           L("Кол-во неподтвержденных документов", "1"),
                           L("Дата первого неподтвержденного документа", DocumentMoment(1))});

    Click("btnUpdateKeys");
    ExpectLines(Report(), {QStringLiteral("Результат обновления ключей ОКП: "), QStringLiteral("Успешно. 0 ключей обновлено")});
    // With the server unreachable, the same button reports that there is no connection instead of
    // how many keys were updated.
    SetState(QStringLiteral("keys.serverReachable"), false);
    Click("btnUpdateKeys");
    ExpectLines(Report(), {QStringLiteral("Результат обновления ключей ОКП: "), QStringLiteral("Нет связи с сервером ОКП")});
    EXPECT_EQ(Button("btnUpdateKeys")->toolTip(), QStringLiteral("Требуется прошивка 13.02.23 и новее"));
}

TEST_F(FNPage, ServiceCommandsWithoutOutput)
{
    Register();
    // The counters' synchronisation keeps the output and ignores the result.
    page->Memo->setPlainText(QStringLiteral("прежний отчет"));
    // An open shift-opening document makes the counters' synchronisation fail with code 2. The
    // page keeps the old text and shows no message box.
    ASSERT_EQ(Driver()->FNBeginOpenSession(), 0);
    Click("btnCountersSync");
    EXPECT_EQ(Driver()->ResultCode(), 2);
    EXPECT_EQ(page->Memo->toPlainText(), QStringLiteral("прежний отчет"));
    EXPECT_TRUE(boxes.Boxes.empty());

    // Cancelling the open document succeeds and clears the output.
    Click("btnCancelDocument");
    EXPECT_EQ(Driver()->ResultCode(), 0);
    EXPECT_TRUE(Report().isEmpty());

    // The reset with request 22 takes the storage back to phase 01h, as the status below shows.
    page->edtRequestType->setText(QStringLiteral("22"));
    Click("btnResetState");
    EXPECT_EQ(Driver()->ResultCode(), 0);
    Click("btnGetStatus");
    EXPECT_TRUE(Report().contains(QStringLiteral(" Состояние фазы жизни    : 01h, 1")));

    // The fields take digits and the full stop only.
    page->edtRequestType->clear();
    // Letters and the minus sign are dropped as they are typed, so "1a2.-3" becomes "12.3".
    QTest::keyClicks(page->edtRequestType, QStringLiteral("1a2.-3"));
    EXPECT_EQ(page->edtRequestType->text(), QStringLiteral("12.3"));
}

TEST_F(FNPage, QrTextReplacesTheOutputAndSaveWritesTheLines)
{
    Register();
    // The receipt becomes document 2, after the registration.
    engine->transact([&](emu::Store &s) {
        fn::beginDocument(s, fn::kOpenReceipt);
        fn::buildDocument(s, engine->profile(), fn::kOpenReceipt, fn::kDocReceipt,
                          {{fn::field::operationType, 1}, {fn::field::amount, 10000}}, nullptr);
    });
    page->edtDocumentNumber->setText(QStringLiteral("2"));
    Click("btnReadFiscalBarcode");
    const QStringList r = Report();
    ASSERT_EQ(r.size(), 1);
    // The code's text is one line that starts with "t=" and carries the document number as
    // "&i=2&".
    EXPECT_TRUE(r[0].startsWith(QStringLiteral("t="))) << r[0].toStdString();
    EXPECT_TRUE(r[0].contains(QStringLiteral("&i=2&")));

    Click("btnGetStatus");
    QTemporaryDir dir;
    SaveFileName = dir.path() + QStringLiteral("/fn.txt");
    Click("btnSave");
    QFile file(SaveFileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The status report is saved with one CRLF per line, so the file's count of CRLF equals the
    // report's line count.
    EXPECT_EQ(QString::fromLatin1(file.readAll()).count(QStringLiteral("\r\n")), Report().size());
}
