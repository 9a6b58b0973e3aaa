// Page "Отчеты" on the virtual register: every button's method, the output area emptied first,
// the key update after opening a shift on the model that reports it, the settlement report.
#include "common/DateText.h"
#include "common/FNCodeTables.h"
#include "testbench/pages/reports/fmuReports.h"
#include "tests/testbench/PageOnRegister.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <memory>

namespace {

// Every labelled line expected in the settlement report is built with 24 as Field's third
// argument.
QString L(const QString &label, const QString &value) { return Field(label, value, 24); }

class ReportsPage : public PageOnRegister {
protected:
    void SetUp() override
    {
        PageOnRegister::SetUp();
        Register();
        page = std::make_unique<TfmReports>();
    }
    void TearDown() override
    {
        page.reset();
        PageOnRegister::TearDown();
    }
    void Click(const char *name)
    {
        auto *b = page->findChild<QPushButton *>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        b->click();
    }
    std::unique_ptr<TfmReports> page;
};

// Each button must make exactly one call to its method. Stale text put into the output just before
// the click must be gone afterwards, even when the method prints nothing there.
TEST_F(ReportsPage, EveryButtonCallsItsMethodOnAnEmptiedOutput)
{
    const struct {
        const char *button;
        const char *method;
    } cases[] = {
        {"btnOpenSession", "OpenSession"},
        {"btnDepartmentReport", "PrintDepartmentReport"},
        {"btnTaxReport", "PrintTaxReport"},
        {"btnOperationReg", "PrintOperationReg"},
        {"btnReportWithoutCleaning", "PrintReportWithoutCleaning"},
        {"btnCashierReport", "PrintCashierReport"},
        {"btnHourlyReport", "PrintHourlyReport"},
        {"btnWareReport", "PrintWareReport"},
        {"btnCloseSession", "PrintReportWithCleaning"},
        {"btnZReportFromBuffer", "PrintZReportFromBuffer"},
        {"btnCalculationReport", "FNBuildCalculationStateReport"},
    };
    for (const auto &c : cases) {
        page->Memo->setPlainText(QStringLiteral("прежний вывод"));
        // The log is cleared for each button, so a count of 1 means that click made exactly one
        // call.
        engine->clearCallLog();
        Click(c.button);
        EXPECT_EQ(CallCount(QString::fromLatin1(c.method)), 1) << c.button;
        EXPECT_FALSE(page->Memo->toPlainText().contains(QStringLiteral("прежний вывод"))) << c.button;
        EXPECT_NE(Driver()->ResultCode(), 55) << c.button << ": the register carries it out";
    }
    EXPECT_TRUE(boxes.Boxes.empty());

    // A Z report into the buffer needs an open shift; printed from the buffer later.
    Click("btnOpenSession");
    Click("btnZReportInBuffer");
    EXPECT_EQ(Driver()->ResultCode(), 0);
    Click("btnZReportFromBuffer");
    EXPECT_EQ(Driver()->ResultCode(), 0);
}

TEST_F(ReportsPage, OpeningAShiftTellsTheKeyUpdateOnlyOnTheModelThatReportsIt)
{
    Click("btnOpenSession");
    EXPECT_EQ(Driver()->ResultCode(), 0);
    // With the default model, opening a shift adds no lines to the output.
    EXPECT_TRUE(Lines(page->Memo).isEmpty()) << "another model adds nothing";
    Click("btnCloseSession");

    // These state values make the model report a key update, so opening the shift then writes the
    // three expected lines.
    SetState(QStringLiteral("param.32"), 254);
    SetState(QStringLiteral("keys.updateResult"), 0);
    SetState(QStringLiteral("keys.updateStatus"), 9);
    Click("btnOpenSession");
    ExpectLines(Lines(page->Memo), {QStringLiteral("Состояние обновления ключей:"),
                                    QStringLiteral("ОБНОВЛЕНО КЛЮЧЕЙ: 2, ОШИБОК НЕТ"),
                                    QStringLiteral("Обновление ключей проверки не выполнено.")});

    // A failing opening (the shift is open) leaves the output empty.
    Click("btnOpenSession");
    EXPECT_NE(Driver()->ResultCode(), 0);
    EXPECT_TRUE(Lines(page->Memo).isEmpty());
}

TEST_F(ReportsPage, TheReportOnTheStateOfSettlements)
{
    Click("btnCalculationReport");
    ASSERT_EQ(Driver()->ResultCode(), 0);
    TDriver &d = *Driver();
    // The expected lines are built from the driver's properties after the call. The number and the
    // fiscal sign are cast to quint32 so they print unsigned, and the date is the sum of Date and
    // Time.
    ExpectLines(Lines(page->Memo),
                {L(QStringLiteral("Номер ФД"), QString::number(quint32(d.DocumentNumber()))),
                 L(QStringLiteral("Фискальный признак"), QString::number(quint32(d.FiscalSign()))),
                 QStringLiteral(" Кол-во неподтвержденных документов: ") + QString::number(d.DocumentCount()),
                 L(QStringLiteral("Дата первого неподтвержденного документа"), DateTimeToStr(d.Date() + d.Time()))});
    EXPECT_EQ(d.DocumentCount(), 1) << "the registration waits for the OFD";
    Snapshot(page.get(), QStringLiteral("reports"));
}

} // namespace
