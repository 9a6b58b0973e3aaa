/*
 * Holds the one table of the bench: twelve page groups, each with its list name, whether that name
 * is translated, and the factories of its pages. The main window takes it by default to fill its
 * group list and to make each group's tabs. A factory both makes its page and names the page's
 * class, so a page can be matched by class before it is made. The includes bring in every page
 * class that a MakePage entry names.
 */
#include "testbench/shell/untPageCatalogue.h"

#include "common/LangUtils.h"
#include "testbench/pages/database/fmuDB.h"
#include "testbench/pages/database/fmuDBSession.h"
#include "testbench/pages/device_params/fmuCashTotalizer.h"
#include "testbench/pages/device_params/fmuFont.h"
#include "testbench/pages/device_params/fmuLoader.h"
#include "testbench/pages/device_params/fmuTable.h"
#include "testbench/pages/device_params/fmuTotalizers.h"
#include "testbench/pages/device_params/fmuWares.h"
#include "testbench/pages/device_params/fmuWorkTotalizer.h"
#include "testbench/pages/fiscal_storage/fmuFN.h"
#include "testbench/pages/fiscal_storage/fmuFNAgent.h"
#include "testbench/pages/fiscal_storage/fmuFNArchive.h"
#include "testbench/pages/fiscal_storage/fmuFNCheckAttributes.h"
#include "testbench/pages/fiscal_storage/fmuFNData.h"
#include "testbench/pages/fiscal_storage/fmuFNFiscalization.h"
#include "testbench/pages/fiscal_storage/fmuFNOFD.h"
#include "testbench/pages/fiscal_storage/fmuFNOperation.h"
#include "testbench/pages/fiscal_storage/fmuFNOperation2.h"
#include "testbench/pages/fiscal_storage/fmuFNTag.h"
#include "testbench/pages/fiscal_storage/fmuMinimizeEF.h"
#include "testbench/pages/fiscal_storage/fmuNonClearableSumm.h"
#include "testbench/pages/fiscal_storage/fmuPrintCheckAttributeParams.h"
#include "testbench/pages/fiscal_storage/fmuRNM.h"
#include "testbench/pages/marking/fmuFNKTN.h"
#include "testbench/pages/marking/fmuFNKTN2.h"
#include "testbench/pages/other/fmuCashCore.h"
#include "testbench/pages/other/fmuCommand.h"
#include "testbench/pages/other/fmuExtendedService.h"
#include "testbench/pages/other/fmuIBMPrinter.h"
#include "testbench/pages/other/fmuPresenter.h"
#include "testbench/pages/other/fmuTest.h"
#include "testbench/pages/payments/fmuPayMan.h"
#include "testbench/pages/peripherals/fmuCashControl.h"
#include "testbench/pages/peripherals/fmuPrintServer.h"
#include "testbench/pages/printing/fmu2DBarcode.h"
#include "testbench/pages/printing/fmuPDF417.h"
#include "testbench/pages/printing/fmuPrintAttribute.h"
#include "testbench/pages/printing/fmuPrintBarcode.h"
#include "testbench/pages/printing/fmuPrintBarcodePrinter.h"
#include "testbench/pages/printing/fmuPrintBuffer.h"
#include "testbench/pages/printing/fmuPrintHeader.h"
#include "testbench/pages/printing/fmuPrintImage.h"
#include "testbench/pages/printing/fmuPrintImage2.h"
#include "testbench/pages/printing/fmuPrintLine.h"
#include "testbench/pages/printing/fmuPrintOperations.h"
#include "testbench/pages/printing/fmuPrintTest.h"
#include "testbench/pages/printing/fmuPrintText.h"
#include "testbench/pages/printing/fmuTestEncoding.h"
#include "testbench/pages/receipts/fmuReceipt.h"
#include "testbench/pages/receipts/fmuTestMultiReceipt.h"
#include "testbench/pages/receipts/fmuTestReceipt.h"
#include "testbench/pages/reports/fmuReports.h"
#include "testbench/pages/service/fmuAuthKey.h"
#include "testbench/pages/service/fmuCashDrawer.h"
#include "testbench/pages/service/fmuDateTime.h"
#include "testbench/pages/service/fmuFirmwareUpdate.h"
#include "testbench/pages/service/fmuReadDump.h"
#include "testbench/pages/service/fmuReboot.h"
#include "testbench/pages/service/fmuResetSettings.h"
#include "testbench/pages/service/fmuSDCard.h"
#include "testbench/pages/service/fmuTaxOfficer.h"
#include "testbench/pages/service/fmuTaxOfficer2.h"
#include "testbench/pages/status/fmuConnection.h"
#include "testbench/pages/status/fmuConnectionTest.h"
#include "testbench/pages/status/fmuDeviceStatus.h"
#include "testbench/pages/status/fmuFindDevice.h"
#include "testbench/pages/status/fmuFullStatus.h"
#include "testbench/pages/status/fmuLogicDevice.h"

// A page joins its group with one line, MakePage<TfmPageClass>, in its tab position, and the
// include of its unit below.

QString TPageGroup::DisplayName() const { return Translated ? GetRes(Name) : QString::fromUtf8(Name); }

// The table is a function-local static, built once on the first call (C++ makes that first
// initialization thread-safe) and kept until the program ends. The returned reference stays valid
// for as long as any caller holds it, and every caller sees the same groups in the same order.
const std::vector<TPageGroup> &PageCatalogue()
{
    // Each entry is the group's built-in name, the flag that tells DisplayName whether to look it
    // up with GetRes, and its page factories in tab order. The translated names are only looked up
    // when DisplayName runs, so the language current at that moment applies. Moving a MakePage
    // line moves its tab within the group; moving a whole entry moves the group's line in the
    // list. The last group's flag is false, so its name is shown exactly as written.
    static const std::vector<TPageGroup> groups = {
        {N_("Состояние"), true, {MakePage<TfmDeviceStatus>, MakePage<TfmFullStatus>}},
        {N_("ФН сервис"), true, {MakePage<TfmFN>, MakePage<TfmFNFiscalization>, MakePage<TfmFNData>, MakePage<TfmFNOFD>,
                                  MakePage<TfmFNArchive>, MakePage<TfmRNM>}},
        {N_("ФН чеки (ФФД 1.05-1.2)"), true,
         {MakePage<TfmFNOperation>, MakePage<TfmFNCheckAttributes>, MakePage<TfmFNTag>, MakePage<TfmFNOperation2>,
          MakePage<TfmFNKTN>, MakePage<TfmFNKTN2>, MakePage<TfmFNAgent>}},
        {N_("Чеки (ФФД 1.0)"), true, {MakePage<TfmReceipt>, MakePage<TfmTestReceipt>, MakePage<TfmTestMultiReceipt>}},
        {N_("Отчеты"), true, {MakePage<TfmReports>}},
        {N_("Печать текста"), true,
         {MakePage<TfmPrintText>, MakePage<TfmPrintHeader>, MakePage<TfmPrintAttribute>, MakePage<TfmPrintBuffer>,
          MakePage<TfmPrintOperations>, MakePage<TfmPrintTest>, MakePage<TfmTestEncoding>}},
        {N_("Печать графики"), true,
         {MakePage<TfmPrintImage>, MakePage<TfmPrintImage2>, MakePage<TfmPrintBarcode>, MakePage<TfmPrintBarcodePrinter>,
          MakePage<TfmPrintLine>, MakePage<Tfm2DBarcode>, MakePage<TfmPDF417>}},
        {N_("Параметры устройства"), true,
         {MakePage<TfmTable>, MakePage<TfmTotalizers>, MakePage<TfmCashTotalizer>, MakePage<TfmWorkTotalizer>, MakePage<TfmFont>,
          MakePage<TfmWares>, MakePage<TfmLoader>, MakePage<TfmNonClearableSumm>, MakePage<TfmMinimizeEF>,
          MakePage<TfmPrintCheckAttributeParams>}},
        {N_("Сервис"), true,
         {MakePage<TfmFirmwareUpdate>, MakePage<TfmDateTime>, MakePage<TfmResetSettings>, MakePage<TfmReadDump>,
          MakePage<TfmCashDrawer>, MakePage<TfmSDCard>, MakePage<TfmTaxOfficer>, MakePage<TfmTaxOfficer2>,
          MakePage<TfmAuthKey>, MakePage<TfmReboot>}},
        {N_("БД чеков"), true, {MakePage<TfmDB>, MakePage<TfmDBSession>}},
        {N_("Прочее"), true,
         {
             MakePage<TfmExtendedService>,
             MakePage<TfmConnectionTest>,
             MakePage<TfmLogicDevice>,
             MakePage<TfmFindDevice>,
             MakePage<TfmPrintServer>,
             MakePage<TfmCashControl>,
             MakePage<TfmPresenter>,
             MakePage<TfmIBMPrinter>,
             MakePage<TfmCommand>,
             MakePage<TfmCashCore>,
             MakePage<TfmTest>,
             MakePage<TfmConnection>,
         }},
        {"Pay Manager", false, {MakePage<TfmPayMan>}},
    };
    // Only factories are kept here; no page exists until someone calls a factory with a parent
    // widget.
    return groups;
}
