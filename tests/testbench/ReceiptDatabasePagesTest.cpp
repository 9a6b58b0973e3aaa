// The pages of the group "БД чеков" on the driver's receipt database: documents copied in from
// the register's fiscal storage, looked up by number, walked through by shift, printed again.
#include "driver/core/ResultCodes.h"
#include "driver/local/ReceiptDatabase.h"
#include "driver/transports/Transport.h"
#include "emulator/engine/PaperTape.h"
#include "testbench/pages/database/fmuDB.h"
#include "testbench/pages/database/fmuDBSession.h"
#include "tests/testbench/PageOnRegister.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class ReceiptDatabasePages : public PageOnRegister {
protected:
    void SetUp() override
    {
        PageOnRegister::SetUp();
        // The database folder takes its name from this test's state file plus ".receipts", so each
        // test's folder is separate.
        Folder = QDir(stateFile).absolutePath() + QStringLiteral(".receipts");
    }

    // A receipt of one item at Price roubles, paid in cash: CheckType 0 sale, 2 sale return.
    void Receipt(int checkType, qint64 priceRoubles)
    {
        TDriver &d = *Driver();
        d.SetCheckType(checkType);
        ASSERT_EQ(d.OpenCheck(), 0) << d.ResultCodeDescription().toStdString();
        // Prices are in ten-thousandths of a rouble: 100 roubles is sent as 1000000.
        d.SetPrice(priceRoubles * 10000);
        d.SetQuantity(1);
        d.SetDepartment(1);
        d.SetTax1(0);
        d.SetStringForPrinting(QStringLiteral("Товар"));
        // CheckType 0 sells; any other type calls ReturnSale.
        ASSERT_EQ(checkType == 0 ? d.Sale() : d.ReturnSale(), 0) << d.ResultCodeDescription().toStdString();
        d.SetSumm1(priceRoubles * 10000);
        // Summ2 to Summ4 are zeroed through member pointers so the whole receipt is paid by Summ1
        // in cash.
        for (auto set : {&TZelmar::SetSumm2, &TZelmar::SetSumm3, &TZelmar::SetSumm4})
            (d.*set)(0);
        d.SetDiscountOnCheck(0);
        d.SetStringForPrinting(QString());
        ASSERT_EQ(d.CloseCheck(), 0) << d.ResultCodeDescription().toStdString();
    }

    // Shift 1: opened, a sale of 100, a sale return of 30, closed.
    void OneShift()
    {
        Register();
        ASSERT_EQ(Driver()->OpenSession(), 0);
        Receipt(0, 100);
        Receipt(2, 30);
        ASSERT_EQ(Driver()->PrintReportWithCleaning(), 0);
    }

    quint32 LastDocument()
    {
        // FNGetStatus refreshes DocumentNumber, which is then read as the last document's number.
        EXPECT_EQ(Driver()->FNGetStatus(), 0);
        return quint32(Driver()->DocumentNumber());
    }

    QString Tape()
    {
        QString t;
        EXPECT_TRUE(engine->transact([&](emu::Store &s) { t = emu::tapeText(s); }));
        return t;
    }

    template <class Page> void Fill(Page &page, const QString &number)
    {
        page.edtDBFilePath->setText(Folder);
        // The requires-expression picks edtDocumentNumber on pages that have it (TfmDB) and
        // edtSessionNumber otherwise (TfmDBSession).
        if constexpr (requires { page.edtDocumentNumber; })
            page.edtDocumentNumber->setText(number);
        else
            page.edtSessionNumber->setText(number);
    }

    void DisconnectRegister()
    {
        TDriver &d = *Driver();
        // Points the driver at TCP port 1 on the loopback address with a 200 ms timeout, so
        // register calls made after this return a negative code.
        d.Disconnect();
        d.SetConnectionType(zelmar::kConnectionTcp);
        d.SetIPAddress(QStringLiteral("127.0.0.1"));
        d.SetUseIPAddress(true);
        d.SetTCPPort(1);
        d.SetTimeout(200);
    }

    QString Folder;
};

TEST_F(ReceiptDatabasePages, TheShiftsReceiptsAreListedWithTheirTotals)
{
    OneShift();
    TfmDBSession page;
    Fill(page, QStringLiteral("1"));
    QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("btnReceiptTotals")), Qt::LeftButton);
    EXPECT_TRUE(boxes.Boxes.empty());
    const QStringList lines = Lines(page.memOut);
    ASSERT_EQ(lines.size(), 8) << lines.join('|').toStdString();
    // Documents 1 (registration) and 2 (shift opened) come before: the receipts are 3 and 4.
    EXPECT_EQ(lines[0], QStringLiteral("СМЕНА 1/ФД 3"));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("  КАССОВЫЙ ЧЕК/ПРИХОД"))) << lines[1].toStdString();
    EXPECT_EQ(lines[2], QStringLiteral("ИТОГ =100.00"));
    EXPECT_EQ(lines[3], QString());
    EXPECT_EQ(lines[4], QStringLiteral("СМЕНА 1/ФД 4"));
    EXPECT_TRUE(lines[5].endsWith(QStringLiteral("  КАССОВЫЙ ЧЕК/ВОЗВРАТ ПРИХОДА"))) << lines[5].toStdString();
    EXPECT_EQ(lines[6], QStringLiteral("ИТОГ =30.00"));
    // The walk's end was cleared; the database is the storage's file in the folder.
    EXPECT_EQ(Driver()->ResultCode(), 0);
    // One FNFindDocument per document copied in: documents 1 to 5.
    EXPECT_EQ(CallCount(QStringLiteral("FNFindDocument")), 5);
    ASSERT_EQ(Driver()->FNGetSerial(), 0);
    // The database file's name is built from the folder and the storage's serial number.
    EXPECT_TRUE(QFileInfo::exists(zelmar::ReceiptDatabase::fileName(Folder, Driver()->SerialNumber())));
}

TEST_F(ReceiptDatabasePages, OnlyNewDocumentsAreCopiedAgain)
{
    OneShift();
    TfmDBSession page;
    Fill(page, QStringLiteral("2"));
    QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("btnReceiptTotals")), Qt::LeftButton);
    ASSERT_EQ(boxes.Boxes.size(), 1u); // shift 2 has no documents yet
    // An unknown shift shows a "not found" box but leaves the result code at 0.
    EXPECT_EQ(boxes.Boxes[0].Text, QStringLiteral("Нет найденных документов"));
    EXPECT_EQ(Driver()->ResultCode(), 0);

    // Opening shift 2 creates document 6, and this receipt creates document 7.
    ASSERT_EQ(Driver()->OpenSession(), 0);
    Receipt(0, 7);
    engine->clearCallLog();
    QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("btnReceiptTotals")), Qt::LeftButton);
    // Only documents 6 and 7 are fetched; documents 1 to 5 are already in the database.
    EXPECT_EQ(CallCount(QStringLiteral("FNFindDocument")), 2); // the shift's opening and the receipt
    const QStringList lines = Lines(page.memOut);
    // One receipt gives 4 lines: header, type, total, and a blank separator line.
    ASSERT_EQ(lines.size(), 4) << lines.join('|').toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("СМЕНА 2/ФД 7"));
    EXPECT_EQ(lines[2], QStringLiteral("ИТОГ =7.00"));
}

TEST_F(ReceiptDatabasePages, AShiftWithoutReceiptsListsNothingAndSaysNothing)
{
    Register();
    ASSERT_EQ(Driver()->OpenSession(), 0);
    ASSERT_EQ(Driver()->PrintReportWithCleaning(), 0);
    TfmDBSession page;
    Fill(page, QStringLiteral("1"));
    QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("btnReceiptTotals")), Qt::LeftButton);
    // A known shift with no receipts lists nothing and shows no box, unlike an unknown shift.
    EXPECT_TRUE(Lines(page.memOut).isEmpty());
    EXPECT_TRUE(boxes.Boxes.empty());
}

TEST_F(ReceiptDatabasePages, AFoundDocumentIsShownAndPrintedAgain)
{
    OneShift();
    TfmDB page;
    Fill(page, QStringLiteral("3"));
    QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("btnFind")), Qt::LeftButton);
    EXPECT_TRUE(boxes.Boxes.empty());
    EXPECT_FALSE(page.edtFiscalSign->text().isEmpty());
    EXPECT_FALSE(page.edtDateTime->text().isEmpty());
    EXPECT_EQ(page.edtSessionNumber->text(), QStringLiteral("1"));
    // Document 3 is the 100-rouble sale of shift 1.
    EXPECT_EQ(page.edtSumm->text(), QStringLiteral("100"));
    const QString text = page.memText->toPlainText();
    EXPECT_FALSE(text.isEmpty());

    const QString sign = page.edtFiscalSign->text();
    const QString title = text.split(QLatin1Char('\n')).first();
    const int cuts = CallCount(QStringLiteral("CutCheck"));
    // Counts the title's current occurrences on the tape so the reprint can be measured as exactly
    // one more.
    const int titles = int(Tape().count(title));
    QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("btnPrint")), Qt::LeftButton);
    EXPECT_EQ(Driver()->ResultCode(), 0);
    EXPECT_EQ(page.edtFiscalSign->text(), sign);
    EXPECT_TRUE(page.edtSumm->text().isEmpty());
    // After printing, the fiscal sign stays but the sum and the text are cleared.
    EXPECT_TRUE(page.memText->toPlainText().isEmpty());
    const QString tape = Tape();
    EXPECT_EQ(tape.count(title), titles + 1) << tape.toStdString();
    EXPECT_EQ(CallCount(QStringLiteral("CutCheck")), cuts + 1);
}

TEST_F(ReceiptDatabasePages, AFailedLookupLeavesEveryResultEmpty)
{
    OneShift();
    TfmDB page;
    Fill(page, QStringLiteral("3"));
    QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("btnFind")), Qt::LeftButton);
    ASSERT_FALSE(page.edtFiscalSign->text().isEmpty());
    page.edtDocumentNumber->setText(QStringLiteral("99"));
    QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("btnFind")), Qt::LeftButton);
    // A number not in the database returns kDocumentNotInDatabase, and every field from the
    // earlier lookup is cleared.
    EXPECT_EQ(Driver()->ResultCode(), zelmar::kDocumentNotInDatabase);
    for (QLineEdit *field : {page.edtFiscalSign, page.edtDateTime, page.edtSessionNumber, page.edtSumm})
        EXPECT_TRUE(field->text().isEmpty()) << field->objectName().toStdString();
    EXPECT_TRUE(page.memText->toPlainText().isEmpty());
}

TEST_F(ReceiptDatabasePages, TheDatabaseAnswersWhenTheRegisterIsGone)
{
    OneShift();
    const QString serial = [&] {
        EXPECT_EQ(Driver()->FNGetSerial(), 0);
        return Driver()->SerialNumber();
    }();
    TfmDB page;
    Fill(page, QStringLiteral("4"));
    QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("btnFind")), Qt::LeftButton);
    ASSERT_EQ(Driver()->ResultCode(), 0);

    DisconnectRegister();
    page.edtSessionNumber->clear();
    page.edtSerialNumber->setText(serial);
    // With the serial given and the session field empty, document 4 (the 30-rouble return) is
    // found in the database without the register.
    QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("btnFind")), Qt::LeftButton);
    EXPECT_EQ(Driver()->ResultCode(), 0);
    EXPECT_EQ(page.edtSumm->text(), QStringLiteral("30"));

    // Without the serial, the register is asked for it, and there is no register.
    page.edtSerialNumber->clear();
    QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("btnFind")), Qt::LeftButton);
    // With no serial the page asks the register for it, and the unreachable register gives a
    // negative code and an empty sum.
    EXPECT_LT(Driver()->ResultCode(), 0);
    EXPECT_TRUE(page.edtSumm->text().isEmpty());
}

TEST_F(ReceiptDatabasePages, ASerialThatIsNoNumberNamesNoFile)
{
    OneShift();
    TfmDB page;
    Fill(page, QStringLiteral("3"));
    // Serials with a path separator, a space or 34 characters are refused with
    // kReceiptDatabaseError.
    for (const char *serial : {"../escape", "a/b", "x y", "1234567890123456789012345678901234"}) {
        page.edtSerialNumber->setText(QString::fromLatin1(serial));
        QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("btnFind")), Qt::LeftButton);
        EXPECT_EQ(Driver()->ResultCode(), zelmar::kReceiptDatabaseError) << serial;
    }
    // None of these serials creates a file outside the folder.
    EXPECT_FALSE(QFileInfo::exists(QDir(Folder).filePath(QStringLiteral("../escape.sqlite"))));
}

TEST_F(ReceiptDatabasePages, TheControlTapePrintsEveryDocumentOfTheShift)
{
    OneShift();
    TfmDBSession page;
    Fill(page, QStringLiteral("1"));
    const QString before = Tape();
    QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("btnPrintTape")), Qt::LeftButton);
    EXPECT_TRUE(boxes.Boxes.empty());
    // The shift's opening, two receipts and its closing: each printed, then two lines fed.
    EXPECT_EQ(CallCount(QStringLiteral("FeedDocument")), 4);
    EXPECT_EQ(CallCount(QStringLiteral("FinishDocument")), 1);
    EXPECT_EQ(lastCall().method, QStringLiteral("FinishDocument"));
    EXPECT_GT(Tape().size(), before.size());
    EXPECT_EQ(Driver()->ResultCode(), 0);

    page.edtSessionNumber->setText(QStringLiteral("5"));
    QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("btnPrintTape")), Qt::LeftButton);
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Text, QStringLiteral("Нет найденных документов"));
    // Shift 5 does not exist: the page shows the box and prints no FinishDocument.
    EXPECT_EQ(CallCount(QStringLiteral("FinishDocument")), 1);
}

TEST(DBDocTypes, NamesAndOperationTypes)
{
    const struct {
        int operation, docType;
        const char *name;
    } cases[] = {{1, 1, "ПРИХОД"}, {2, 3, "ВОЗВРАТ ПРИХОДА"}, {3, 2, "РАСХОД"}, {4, 4, "ВОЗВРАТ РАСХОДА"}, {0, 0, ""}, {5, 0, ""}};
    for (const auto &c : cases) {
        EXPECT_EQ(zelmar::dbDocTypeOfOperation(c.operation), c.docType) << c.operation;
        EXPECT_EQ(DBDocTypeToStr(c.docType), QString::fromUtf8(c.name)) << c.docType;
    }
    EXPECT_EQ(DBDocTypeToStr(-1), QString());
}

} // namespace
