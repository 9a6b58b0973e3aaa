// The names under which the bench keeps its page controls, and what a first start stores there.
// Settings that users have stored must load again: a control's saved name is "fmMain." + the path
// of object names down to it, and the stored text is read back by the control's kind (an item
// index, a number, a flag, a text). The list below is the bench's contract with every stored
// settings file.
#include "common/RegistryStore.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/shell/fmuMain.h"
#include "tests/testbench/ShellTestSupport.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// "name = stored text" per value, sorted.
QStringList StoredValues()
{
    // The values are read straight from the store with a fresh store object, after the window that
    // wrote them is gone, so the lines are the stored text exactly as a later start would find it.
    TRegistryStore store;
    // When the key cannot be opened the result is an empty list; the caller then finds no page
    // values at all, and the comparison at the end fails with the whole expected list on one side
    // rather than failing here.
    if (!store.OpenKey(QString::fromLatin1(kBenchParamsKey), false))
        return {};
    QStringList values;
    // Each value becomes one line "name = text", and an empty text still keeps the blank after
    // "=", as in "fmFNData.Memo = ". A value that ReadString gives back as no text shows as
    // "<binary>", so a control stored in another form appears as a mismatch in the comparison
    // instead of dropping out of it.
    for (const QString &name : store.ValueNames())
        values << name + QStringLiteral(" = ") + store.ReadString(name).value_or(QStringLiteral("<binary>"));
    // QStringList::sort is case-sensitive and orders by character code, so digits and the dot come
    // before letters, and upper case comes before lower case. For example, "fmTabbedPage_10" sorts
    // before "fmTabbedPage_3" ('1' < '3'), and "chbBit10" before "chbBit2".
    // "fmFNFiscalization..edtReasonCodeEx" comes before "fmFNFiscalization.cbINNType" ('.' < 'c'),
    // and "fmFNData.Memo" before "fmFNData.chbShowTag" ('M' < 'c'). The expected list below
    // follows this order line by line.
    values.sort();
    return values;
}

// Every page control's saved name starts with these 23 characters ("fmMain." 7 + "pnlMain." 8 +
// "pnlSite." 8). Values under the same key that lack the prefix play no part here. The prefix is
// cut off so the expected list names only the path below the site panel.
const char *const kPagePrefix = "fmMain.pnlMain.pnlSite.";

} // namespace

// A first start on empty settings must store exactly the listed page values, each control's name
// with its initial value, no more and no fewer, and must come up without a message box.
TEST(SavedNames, EveryPageControlKeepsItsNameAndFirstValue)
{
    // Empties the store first, so every page value read later was written by this window's own
    // first start and holds the control's initial value, not one left by an earlier test or run.
    ClearBenchSettings();
    FreeDriver();
    {
        // The recorder is created before the window and the check sits inside the scope, so it
        // covers the window's construction; anything shown while the window is destroyed at the
        // closing brace is not checked.
        TMessageRecorder boxes;
        // The window is built from the full page catalogue, so every page's controls take part. A
        // page added to, removed from or moved within the catalogue changes the stored names and
        // must show up in the expected list.
        TfmMain window(PageCatalogue());
        EXPECT_TRUE(boxes.Boxes.empty());
    }
    // The stored values are read only after the window's scope has closed, so the test counts on
    // them having been written by the time the window is destroyed.
    FreeDriver();
    QStringList pages;
    // Keeps only values under the page prefix and cuts it off with mid(23). For example,
    // "fmMain.pnlMain.pnlSite.fmTabbedPage_7.PageControl..fmMinimizeEF.edtValue = 0" becomes
    // "fmTabbedPage_7.PageControl..fmMinimizeEF.edtValue = 0". The sorted order from StoredValues
    // survives, since removing the same leading text from every kept line does not change how they
    // compare.
    for (const QString &value : StoredValues())
        if (value.startsWith(QLatin1String(kPagePrefix)))
            pages << value.mid(int(qstrlen(kPagePrefix)));
    // Cleared again as soon as the values are read, so the settings this start wrote never become
    // the starting state of a later test.
    ClearBenchSettings();

    // The text after "=" shows each kind of control: an item index ("cbBaudRate = 0"), a number
    // ("seLineNumber = 100"), "true" or "false" for a check box, or a text that may be empty
    // ("edtINN = ") or span lines (memText). A doubled dot, as in "PageControl..fmFN", is an empty
    // step in the object-name path: an object on the way down that has no name. A new control goes
    // where its line sorts, not at the end of its page.
    const QStringList expected = {
        QStringLiteral("fmTabbedPage_1.PageControl..fmFN.edtDocumentNumber = 0"),
        QStringLiteral("fmTabbedPage_1.PageControl..fmFN.edtRequestType = 0"),
        QStringLiteral("fmTabbedPage_1.PageControl..fmFNArchive.gbArchive.chkIncludeMarkingOnly = false"),
        QStringLiteral("fmTabbedPage_1.PageControl..fmFNArchive.gbArchive.seFirstDocumentNumber = 1"),
        QStringLiteral("fmTabbedPage_1.PageControl..fmFNArchive.gbArchive.seLastDocumentNumber = 1"),
        QStringLiteral("fmTabbedPage_1.PageControl..fmFNArchive.gbNotifications.chkDownloadAll = true"),
        QStringLiteral("fmTabbedPage_1.PageControl..fmFNArchive.gbNotifications.edtFirstNotification = 1"),
        QStringLiteral("fmTabbedPage_1.PageControl..fmFNArchive.gbNotifications.edtNotificationCount = 1"),
        QStringLiteral("fmTabbedPage_1.PageControl..fmFNData.Memo = "),
        QStringLiteral("fmTabbedPage_1.PageControl..fmFNData.chbShowTag = true"),
        QStringLiteral("fmTabbedPage_1.PageControl..fmFNData.edtDocumentNumber = 0"),
        QStringLiteral("fmTabbedPage_1.PageControl..fmFNFiscalization..edtReasonCodeEx = 0"),
        QStringLiteral("fmTabbedPage_1.PageControl..fmFNFiscalization.cbINNType = 0"),
        QStringLiteral("fmTabbedPage_1.PageControl..fmFNFiscalization.cbReasonCode = 0"),
        QStringLiteral("fmTabbedPage_1.PageControl..fmFNFiscalization.cbReportTypeInt = 0"),
        QStringLiteral("fmTabbedPage_1.PageControl..fmFNFiscalization.cbTimeZone = 0"),
        QStringLiteral("fmTabbedPage_1.PageControl..fmFNFiscalization.edtAutomatNumber = "),
        QStringLiteral("fmTabbedPage_1.PageControl..fmFNFiscalization.edtINN = 123456789012"),
        QStringLiteral("fmTabbedPage_1.PageControl..fmFNFiscalization.edtKKTRegistrationNumber = "),
        QStringLiteral("fmTabbedPage_1.PageControl..fmFNFiscalization.edtRegistrationNumber = 1"),
        QStringLiteral("fmTabbedPage_1.PageControl..fmFNFiscalization.edtTagNumber = 0"),
        QStringLiteral("fmTabbedPage_1.PageControl..fmFNFiscalization.gbTaxSystem.chbTax0 = false"),
        QStringLiteral("fmTabbedPage_1.PageControl..fmFNFiscalization.gbTaxSystem.chbTax1 = false"),
        QStringLiteral("fmTabbedPage_1.PageControl..fmFNFiscalization.gbTaxSystem.chbTax2 = false"),
        QStringLiteral("fmTabbedPage_1.PageControl..fmFNFiscalization.gbTaxSystem.chbTax4 = false"),
        QStringLiteral("fmTabbedPage_1.PageControl..fmFNFiscalization.gbTaxSystem.chbTax5 = false"),
        QStringLiteral("fmTabbedPage_1.PageControl..fmFNFiscalization.gbWorkMode.chbWorkMode0 = false"),
        QStringLiteral("fmTabbedPage_1.PageControl..fmFNFiscalization.gbWorkMode.chbWorkMode1 = false"),
        QStringLiteral("fmTabbedPage_1.PageControl..fmFNFiscalization.gbWorkMode.chbWorkMode2 = false"),
        QStringLiteral("fmTabbedPage_1.PageControl..fmFNFiscalization.gbWorkMode.chbWorkMode3 = false"),
        QStringLiteral("fmTabbedPage_1.PageControl..fmFNFiscalization.gbWorkMode.chbWorkMode4 = false"),
        QStringLiteral("fmTabbedPage_1.PageControl..fmFNFiscalization.gbWorkMode.chbWorkMode5 = false"),
        QStringLiteral("fmTabbedPage_1.PageControl..fmFNFiscalization.gbWorkMode.chbWorkMode6 = false"),
        QStringLiteral("fmTabbedPage_1.PageControl..fmFNFiscalization.gbWorkMode.chbWorkMode7 = false"),
        QStringLiteral("fmTabbedPage_1.PageControl..fmFNFiscalization.gbWorkModeEx.chkWorkModeEx0 = false"),
        QStringLiteral("fmTabbedPage_1.PageControl..fmFNFiscalization.gbWorkModeEx.chkWorkModeEx1 = false"),
        QStringLiteral("fmTabbedPage_1.PageControl..fmFNFiscalization.gbWorkModeEx.chkWorkModeEx2 = false"),
        QStringLiteral("fmTabbedPage_1.PageControl..fmFNFiscalization.gbWorkModeEx.chkWorkModeEx3 = false"),
        QStringLiteral("fmTabbedPage_1.PageControl..fmFNFiscalization.gbWorkModeEx.chkWorkModeEx4 = false"),
        QStringLiteral("fmTabbedPage_1.PageControl..fmFNFiscalization.gbWorkModeEx.chkWorkModeEx5 = false"),
        QStringLiteral("fmTabbedPage_1.PageControl..fmFNFiscalization.gbWorkModeEx.chkWorkModeEx6 = false"),
        QStringLiteral("fmTabbedPage_1.PageControl..fmFNFiscalization.gbWorkModeEx.chkWorkModeEx7 = false"),
        QStringLiteral("fmTabbedPage_1.PageControl..fmFNOFD.Memo = "),
        QStringLiteral("fmTabbedPage_1.PageControl..fmFNOFD.edtDocumentNumber = 0"),
        QStringLiteral("fmTabbedPage_1.PageControl..fmRNM.edtINN = "),
        QStringLiteral("fmTabbedPage_1.PageControl..fmRNM.edtNumber = "),
        QStringLiteral("fmTabbedPage_1.PageControl..fmRNM.edtSerial = "),
        QStringLiteral("fmTabbedPage_10.PageControl..fmConnection.cbBaudRate = 0"),
        QStringLiteral("fmTabbedPage_10.PageControl..fmConnection.cbCOMNumber = 0"),
        QStringLiteral("fmTabbedPage_10.PageControl..fmConnection.cbPortNumber = 0"),
        QStringLiteral("fmTabbedPage_10.PageControl..fmConnection.seConnectionTimeout = 0"),
        QStringLiteral("fmTabbedPage_10.PageControl..fmConnection.seTCPPortCode = 0"),
        QStringLiteral("fmTabbedPage_10.PageControl..fmConnection.seTimeout = 0"),
        QStringLiteral("fmTabbedPage_10.PageControl..fmConnectionTest..chkFNConnection = false"),
        QStringLiteral("fmTabbedPage_10.PageControl..fmConnectionTest..chkShortRequest = false"),
        QStringLiteral("fmTabbedPage_10.PageControl..fmConnectionTest..chkStopOnError = false"),
        QStringLiteral("fmTabbedPage_10.PageControl..fmLogicDevice..edtComputerName = "),
        QStringLiteral("fmTabbedPage_10.PageControl..fmLogicDevice.cbBaudRate = 0"),
        QStringLiteral("fmTabbedPage_10.PageControl..fmLogicDevice.cbComNumber = 0"),
        QStringLiteral("fmTabbedPage_10.PageControl..fmLogicDevice.edtLDName = "),
        QStringLiteral("fmTabbedPage_10.PageControl..fmLogicDevice.seLDIndex = 0"),
        QStringLiteral("fmTabbedPage_10.PageControl..fmLogicDevice.seLDNumber = 0"),
        QStringLiteral("fmTabbedPage_10.PageControl..fmLogicDevice.seTimeout = 0"),
        QStringLiteral("fmTabbedPage_3.PageControl..fmReceipt.gbClosing.edtChargeValue = 0"),
        QStringLiteral("fmTabbedPage_3.PageControl..fmReceipt.gbClosing.edtDiscountOnCheck = 0"),
        QStringLiteral("fmTabbedPage_3.PageControl..fmReceipt.gbClosing.edtDiscountValue = 0"),
        QStringLiteral("fmTabbedPage_3.PageControl..fmReceipt.gbClosing.edtString = Строка для печати"),
        QStringLiteral("fmTabbedPage_3.PageControl..fmReceipt.gbClosing.edtSumm1 = 0"),
        QStringLiteral("fmTabbedPage_3.PageControl..fmReceipt.gbClosing.edtSumm2 = 0"),
        QStringLiteral("fmTabbedPage_3.PageControl..fmReceipt.gbClosing.edtSumm3 = 0"),
        QStringLiteral("fmTabbedPage_3.PageControl..fmReceipt.gbClosing.edtSumm4 = 0"),
        QStringLiteral("fmTabbedPage_3.PageControl..fmReceipt.gbItem.cbTax1 = 0"),
        QStringLiteral("fmTabbedPage_3.PageControl..fmReceipt.gbItem.cbTax2 = 0"),
        QStringLiteral("fmTabbedPage_3.PageControl..fmReceipt.gbItem.cbTax3 = 0"),
        QStringLiteral("fmTabbedPage_3.PageControl..fmReceipt.gbItem.cbTax4 = 0"),
        QStringLiteral("fmTabbedPage_3.PageControl..fmReceipt.gbItem.chkUseWareCode = false"),
        QStringLiteral("fmTabbedPage_3.PageControl..fmReceipt.gbItem.edtDepartment = 1"),
        QStringLiteral("fmTabbedPage_3.PageControl..fmReceipt.gbItem.edtName = Булка"),
        QStringLiteral("fmTabbedPage_3.PageControl..fmReceipt.gbItem.edtPrice = 100"),
        QStringLiteral("fmTabbedPage_3.PageControl..fmReceipt.gbItem.edtQuantity = 1"),
        QStringLiteral("fmTabbedPage_3.PageControl..fmReceipt.gbItem.edtWareCode = 1"),
        QStringLiteral("fmTabbedPage_3.PageControl..fmReceipt.gbReceipt.cbCheckType = 0"),
        QStringLiteral("fmTabbedPage_3.PageControl..fmReceipt.gbReceipt.cbNumberType = 0"),
        QStringLiteral("fmTabbedPage_3.PageControl..fmReceipt.gbReceipt.cbOperationType = 0"),
        QStringLiteral("fmTabbedPage_3.PageControl..fmReceipt.gbReceipt.edtBarCode = 0"),
        QStringLiteral("fmTabbedPage_3.PageControl..fmReceipt.gbReceipt.edtExciseCode = 1"),
        QStringLiteral("fmTabbedPage_3.PageControl..fmReceipt.gbReceipt.edtNumber = 1"),
        QStringLiteral("fmTabbedPage_3.PageControl..fmTestMultiReceipt.gbCounts.chkCloseDay = false"),
        QStringLiteral("fmTabbedPage_3.PageControl..fmTestMultiReceipt.gbCounts.chkQueryDocuments = false"),
        QStringLiteral("fmTabbedPage_3.PageControl..fmTestMultiReceipt.gbCounts.pnlDayCount.chkUnlimitedDayCount = false"),
        QStringLiteral("fmTabbedPage_3.PageControl..fmTestMultiReceipt.gbCounts.pnlDayCount.edtDayCount = 1"),
        QStringLiteral("fmTabbedPage_3.PageControl..fmTestMultiReceipt.gbCounts.pnlOperationCount.chkRandomOperationCount = false"),
        QStringLiteral("fmTabbedPage_3.PageControl..fmTestMultiReceipt.gbCounts.pnlOperationCount.edtOperationCount = 1"),
        QStringLiteral("fmTabbedPage_3.PageControl..fmTestMultiReceipt.gbCounts.pnlPositionName.chkPositionAddNumber = true"),
        QStringLiteral("fmTabbedPage_3.PageControl..fmTestMultiReceipt.gbCounts.pnlPositionName.edtPositionName = Товар"),
        QStringLiteral("fmTabbedPage_3.PageControl..fmTestMultiReceipt.gbCounts.pnlPrice.chkRandomPrice = false"),
        QStringLiteral("fmTabbedPage_3.PageControl..fmTestMultiReceipt.gbCounts.pnlPrice.edtPrice = 100"),
        QStringLiteral("fmTabbedPage_3.PageControl..fmTestMultiReceipt.gbCounts.pnlQuantity.chkRandomQuantity = false"),
        QStringLiteral("fmTabbedPage_3.PageControl..fmTestMultiReceipt.gbCounts.pnlQuantity.edtQuantity = 1"),
        QStringLiteral("fmTabbedPage_3.PageControl..fmTestMultiReceipt.gbCounts.pnlReceiptCount.chkRandomReceiptCount = false"),
        QStringLiteral("fmTabbedPage_3.PageControl..fmTestMultiReceipt.gbCounts.pnlReceiptCount.edtReceiptCount = 1"),
        QStringLiteral("fmTabbedPage_3.PageControl..fmTestMultiReceipt.gbValues.pnlDepartment.cbDepartment = 0"),
        QStringLiteral("fmTabbedPage_3.PageControl..fmTestMultiReceipt.gbValues.pnlDepartment.cbDepartmentApply = 0"),
        QStringLiteral("fmTabbedPage_3.PageControl..fmTestMultiReceipt.gbValues.pnlItemSign.cbItemSign = 0"),
        QStringLiteral("fmTabbedPage_3.PageControl..fmTestMultiReceipt.gbValues.pnlItemSign.cbItemSignApply = 0"),
        QStringLiteral("fmTabbedPage_3.PageControl..fmTestMultiReceipt.gbValues.pnlItemType.cbItemType = 0"),
        QStringLiteral("fmTabbedPage_3.PageControl..fmTestMultiReceipt.gbValues.pnlItemType.cbItemTypeApply = 0"),
        QStringLiteral("fmTabbedPage_3.PageControl..fmTestMultiReceipt.gbValues.pnlPaymentType.cbPaymentApply = 0"),
        QStringLiteral("fmTabbedPage_3.PageControl..fmTestMultiReceipt.gbValues.pnlPaymentType.cbPaymentType = 0"),
        QStringLiteral("fmTabbedPage_3.PageControl..fmTestMultiReceipt.gbValues.pnlReceiptType.cbReceiptType = 0"),
        QStringLiteral("fmTabbedPage_3.PageControl..fmTestMultiReceipt.gbValues.pnlReceiptType.cbReceiptTypeApply = 0"),
        QStringLiteral("fmTabbedPage_3.PageControl..fmTestMultiReceipt.gbValues.pnlSNO.cbSNO = 0"),
        QStringLiteral("fmTabbedPage_3.PageControl..fmTestMultiReceipt.gbValues.pnlSNO.cbSNOApply = 0"),
        QStringLiteral("fmTabbedPage_3.PageControl..fmTestMultiReceipt.gbValues.pnlTax.cbTax = 0"),
        QStringLiteral("fmTabbedPage_3.PageControl..fmTestMultiReceipt.gbValues.pnlTax.cbTaxApply = 0"),
        QStringLiteral("fmTabbedPage_3.PageControl..fmTestReceipt.edtLineCount = 5"),
        QStringLiteral("fmTabbedPage_3.PageControl..fmTestReceipt.edtSaleCount = 3"),
        QStringLiteral("fmTabbedPage_5.PageControl..fmPrintAttribute.edtAttributeNumber = 1"),
        QStringLiteral("fmTabbedPage_5.PageControl..fmPrintAttribute.memAttributeValue = test1"),
        QStringLiteral("fmTabbedPage_5.PageControl..fmPrintBuffer.cbPrintBufferFormat = 0"),
        QStringLiteral("fmTabbedPage_5.PageControl..fmPrintBuffer.edtLineNumber = 0"),
        QStringLiteral("fmTabbedPage_5.PageControl..fmPrintHeader.chkFinishDocumentMode = true"),
        QStringLiteral("fmTabbedPage_5.PageControl..fmPrintHeader.edtDocumentName = Заголовок документа"),
        QStringLiteral("fmTabbedPage_5.PageControl..fmPrintHeader.edtDocumentNumber = 0"),
        QStringLiteral("fmTabbedPage_5.PageControl..fmPrintOperations.gbFeed.chkUseJournalRibbon = true"),
        QStringLiteral("fmTabbedPage_5.PageControl..fmPrintOperations.gbFeed.chkUseReceiptRibbon = true"),
        QStringLiteral("fmTabbedPage_5.PageControl..fmPrintOperations.gbFeed.chkUseSlipDocument = false"),
        QStringLiteral("fmTabbedPage_5.PageControl..fmPrintOperations.gbFeed.edtStringQuantity = 15"),
        QStringLiteral("fmTabbedPage_5.PageControl..fmPrintOperations.gbOperations.cbCutType = 0"),
        QStringLiteral("fmTabbedPage_5.PageControl..fmPrintOperations.gbOperations.cbOperationType = 0"),
        QStringLiteral("fmTabbedPage_5.PageControl..fmPrintOperations.gbTest.seRunningPeriod = 1"),
        QStringLiteral("fmTabbedPage_5.PageControl..fmPrintTest.gbLockTest.chkStopOnError = false"),
        QStringLiteral("fmTabbedPage_5.PageControl..fmPrintTest.gbSpeedTest.edtSpeedLineCount = 1"),
        QStringLiteral("fmTabbedPage_5.PageControl..fmPrintText.chkCarryStrings = false"),
        QStringLiteral("fmTabbedPage_5.PageControl..fmPrintText.chkDelayedPrint = false"),
        QStringLiteral("fmTabbedPage_5.PageControl..fmPrintText.chkUseJournalRibbon = true"),
        QStringLiteral("fmTabbedPage_5.PageControl..fmPrintText.chkUseReceiptRibbon = true"),
        QStringLiteral("fmTabbedPage_5.PageControl..fmPrintText.chkUseSlipCheck = false"),
        QStringLiteral("fmTabbedPage_5.PageControl..fmPrintText.chkUseSlipDocument = true"),
        QStringLiteral("fmTabbedPage_5.PageControl..fmPrintText.edtString = Строка для печати"),
        QStringLiteral("fmTabbedPage_5.PageControl..fmPrintText.memText = «Мой дядя самых честных правил,\n"
                       "Когда не в шутку занемог,\n"
                       "Он уважать себя заставил\n"
                       "И лучше выдумать не мог.\n"
                       "Его пример другим наука;\n"
                       "Но, боже мой, какая скука\n"
                       "С больным сидеть и день и ночь,\n"
                       "Не отходя ни шагу прочь!\n"
                       "Какое низкое коварство\n"
                       "Полуживого забавлять,\n"
                       "Ему подушки поправлять,\n"
                       "Печально подносить лекарство,\n"
                       "Вздыхать и думать про себя:\n"
                       "Когда же черт возьмет тебя!»"),
        QStringLiteral("fmTabbedPage_5.PageControl..fmPrintText.seFontType = 1"),
        QStringLiteral("fmTabbedPage_5.PageControl..fmTestEncoding.memText = "),
        QStringLiteral("fmTabbedPage_5.PageControl..fmTestEncoding.seFontType = 1"),
        QStringLiteral("fmTabbedPage_6.PageControl..fm2DBarcode.cbBarcodeAlignment = 0"),
        QStringLiteral("fmTabbedPage_6.PageControl..fm2DBarcode.cbBarcodeType = 0"),
        QStringLiteral("fmTabbedPage_6.PageControl..fm2DBarcode.chkCutPaper = false"),
        QStringLiteral("fmTabbedPage_6.PageControl..fm2DBarcode.chkDelayedPrint = false"),
        QStringLiteral("fmTabbedPage_6.PageControl..fm2DBarcode.edtBarCode = "),
        QStringLiteral("fmTabbedPage_6.PageControl..fm2DBarcode.seBarcodeDataLength = 0"),
        QStringLiteral("fmTabbedPage_6.PageControl..fm2DBarcode.seBarcodeStartBlockNumber = 0"),
        QStringLiteral("fmTabbedPage_6.PageControl..fm2DBarcode.seParameter1 = 0"),
        QStringLiteral("fmTabbedPage_6.PageControl..fm2DBarcode.seParameter2 = 0"),
        QStringLiteral("fmTabbedPage_6.PageControl..fm2DBarcode.seParameter3 = 6"),
        QStringLiteral("fmTabbedPage_6.PageControl..fm2DBarcode.seParameter4 = 0"),
        QStringLiteral("fmTabbedPage_6.PageControl..fm2DBarcode.seParameter5 = 2"),
        QStringLiteral("fmTabbedPage_6.PageControl..fmPDF417.cbBarcodeAlignment = 0"),
        QStringLiteral("fmTabbedPage_6.PageControl..fmPDF417.cbColumns = 0"),
        QStringLiteral("fmTabbedPage_6.PageControl..fmPDF417.cbModuleHeight = 0"),
        QStringLiteral("fmTabbedPage_6.PageControl..fmPDF417.cbModuleWidth = 0"),
        QStringLiteral("fmTabbedPage_6.PageControl..fmPDF417.chkCutPaper = true"),
        QStringLiteral("fmTabbedPage_6.PageControl..fmPDF417.seErrorCorrection = 0"),
        QStringLiteral("fmTabbedPage_6.PageControl..fmPDF417.seRows = 0"),
        QStringLiteral("fmTabbedPage_6.PageControl..fmPrintBarcode.cbBarcodeAlignment = 0"),
        QStringLiteral("fmTabbedPage_6.PageControl..fmPrintBarcode.cbBarcodeType = 0"),
        QStringLiteral("fmTabbedPage_6.PageControl..fmPrintBarcode.cbPrintBarcodeText = 0"),
        QStringLiteral("fmTabbedPage_6.PageControl..fmPrintBarcode.chkCutPaper = true"),
        QStringLiteral("fmTabbedPage_6.PageControl..fmPrintBarcode.chkLineSwapBytes = false"),
        QStringLiteral("fmTabbedPage_6.PageControl..fmPrintBarcode.chkPrintMaxWidth = false"),
        QStringLiteral("fmTabbedPage_6.PageControl..fmPrintBarcode.edtBarCode = 12345678901234567890"),
        QStringLiteral("fmTabbedPage_6.PageControl..fmPrintBarcode.edtBarWidth = 2"),
        QStringLiteral("fmTabbedPage_6.PageControl..fmPrintBarcode.seFirstLineNumber = 1"),
        QStringLiteral("fmTabbedPage_6.PageControl..fmPrintBarcode.seLineNumber = 100"),
        QStringLiteral("fmTabbedPage_6.PageControl..fmPrintBarcodePrinter.cbBarcodeType = 0"),
        QStringLiteral("fmTabbedPage_6.PageControl..fmPrintBarcodePrinter.chkCutPaper = true"),
        QStringLiteral("fmTabbedPage_6.PageControl..fmPrintBarcodePrinter.chkPrintMaxWidth = true"),
        QStringLiteral("fmTabbedPage_6.PageControl..fmPrintBarcodePrinter.edtBarCode = 12345678901234567890"),
        QStringLiteral("fmTabbedPage_6.PageControl..fmPrintBarcodePrinter.edtBarWidth = 2"),
        QStringLiteral("fmTabbedPage_6.PageControl..fmPrintBarcodePrinter.edtFontType = 0"),
        QStringLiteral("fmTabbedPage_6.PageControl..fmPrintBarcodePrinter.edtHRIPosition = 0"),
        QStringLiteral("fmTabbedPage_6.PageControl..fmPrintBarcodePrinter.seLineNumber = 100"),
        QStringLiteral("fmTabbedPage_6.PageControl..fmPrintImage.cbGraphBuffer = 0"),
        QStringLiteral("fmTabbedPage_6.PageControl..fmPrintImage.chkDelayedPrint = false"),
        QStringLiteral("fmTabbedPage_6.PageControl..fmPrintImage.chkUseJournalRibbon = true"),
        QStringLiteral("fmTabbedPage_6.PageControl..fmPrintImage.chkUseReceiptRibbon = true"),
        QStringLiteral("fmTabbedPage_6.PageControl..fmPrintImage.chkUseSlipCheck = false"),
        QStringLiteral("fmTabbedPage_6.PageControl..fmPrintImage.chkUseSlipDocument = true"),
        QStringLiteral("fmTabbedPage_6.PageControl..fmPrintImage.edtFirstLineNumber = 1"),
        QStringLiteral("fmTabbedPage_6.PageControl..fmPrintImage.edtLastLineNumber = 200"),
        QStringLiteral("fmTabbedPage_6.PageControl..fmPrintImage.seHorizScale = 1"),
        QStringLiteral("fmTabbedPage_6.PageControl..fmPrintImage.seVertScale = 1"),
        QStringLiteral("fmTabbedPage_6.PageControl..fmPrintImage2.chkCenterImage = true"),
        QStringLiteral("fmTabbedPage_6.PageControl..fmPrintImage2.chkDelayedPrint = false"),
        QStringLiteral("fmTabbedPage_6.PageControl..fmPrintImage2.chkShowProgress = false"),
        QStringLiteral("fmTabbedPage_6.PageControl..fmPrintImage2.chkUseJournalRibbon = true"),
        QStringLiteral("fmTabbedPage_6.PageControl..fmPrintImage2.chkUseReceiptRibbon = true"),
        QStringLiteral("fmTabbedPage_6.PageControl..fmPrintImage2.chkUseSlipCheck = false"),
        QStringLiteral("fmTabbedPage_6.PageControl..fmPrintImage2.chkUseSlipDocument = true"),
        QStringLiteral("fmTabbedPage_6.PageControl..fmPrintImage2.edtFileName = "),
        QStringLiteral("fmTabbedPage_6.PageControl..fmPrintImage2.edtFirstLineNumber = 1"),
        QStringLiteral("fmTabbedPage_6.PageControl..fmPrintImage2.edtLastLineNumber = 200"),
        QStringLiteral("fmTabbedPage_6.PageControl..fmPrintLine.gbBlackLine.edtBlackLineBytes = 0"),
        QStringLiteral("fmTabbedPage_6.PageControl..fmPrintLine.gbBlackLine.edtBlackLineCount = 20"),
        QStringLiteral("fmTabbedPage_6.PageControl..fmPrintLine.gbLine.chkDelayedPrint = false"),
        QStringLiteral("fmTabbedPage_6.PageControl..fmPrintLine.gbLine.chkLineSwapBytes = false"),
        QStringLiteral("fmTabbedPage_6.PageControl..fmPrintLine.gbLine.chkUseJournalRibbon = true"),
        QStringLiteral("fmTabbedPage_6.PageControl..fmPrintLine.gbLine.chkUseReceiptRibbon = true"),
        QStringLiteral("fmTabbedPage_6.PageControl..fmPrintLine.gbLine.chkUseSlipCheck = false"),
        QStringLiteral("fmTabbedPage_6.PageControl..fmPrintLine.gbLine.chkUseSlipDocument = true"),
        QStringLiteral("fmTabbedPage_6.PageControl..fmPrintLine.gbLine.edtLineDataHex = FF FF FF FF FF FF FF FF FF FF FF FF "),
        QStringLiteral("fmTabbedPage_6.PageControl..fmPrintLine.gbLine.edtLineNumber = 10"),
        QStringLiteral("fmTabbedPage_7.PageControl..fmMinimizeEF.chbBit0 = false"),
        QStringLiteral("fmTabbedPage_7.PageControl..fmMinimizeEF.chbBit1 = false"),
        QStringLiteral("fmTabbedPage_7.PageControl..fmMinimizeEF.chbBit10 = false"),
        QStringLiteral("fmTabbedPage_7.PageControl..fmMinimizeEF.chbBit11 = false"),
        QStringLiteral("fmTabbedPage_7.PageControl..fmMinimizeEF.chbBit12 = false"),
        QStringLiteral("fmTabbedPage_7.PageControl..fmMinimizeEF.chbBit2 = false"),
        QStringLiteral("fmTabbedPage_7.PageControl..fmMinimizeEF.chbBit3 = false"),
        QStringLiteral("fmTabbedPage_7.PageControl..fmMinimizeEF.chbBit4 = false"),
        QStringLiteral("fmTabbedPage_7.PageControl..fmMinimizeEF.chbBit5 = false"),
        QStringLiteral("fmTabbedPage_7.PageControl..fmMinimizeEF.edtValue = 0"),
        QStringLiteral("fmTabbedPage_7.PageControl..fmNonClearableSumm.cbCheckType = 0"),
    };
    // Both lists are joined with newlines and compared as one std::string each, so a failure
    // prints both texts whole, and googletest adds a line-by-line diff for multi-line strings. The
    // line breaks inside memText become extra lines on both sides and still compare exactly.
    // Trailing blanks count too: edtLineDataHex ends in a space and must be stored with it.
    EXPECT_EQ(pages.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
}
