/*
 * Writes the registration report into a TSlip, one line or label/value pair at a time. Bit tables
 * hold a report label for each mask bit, and AddBits writes the label of each row whose bit is
 * set, in table order. BuildRegReport writes the parameters in a fixed order and adds some
 * sections only for re-registration, for particular FFD codes or for particular masks. The layout
 * functions set the slip's widths, so the pages call them before Clear and BuildRegReport.
 */
#include "wizard/registration/RegReport.h"

#include "common/CodeTable.h"
#include "common/DateText.h"
#include "common/FNCodeTables.h"
#include "wizard/frame/untController.h"
#include "wizard/registration/RegTexts.h"

namespace wizard {

namespace {

// The report's names of the code sets' bits.
constexpr TBitText kTaxSystems[] = {
    {0, N_(" [ОСН]")},   {1, N_(" [УСН доход]")}, {2, N_(" [УСН доход минус расход]")},
    {3, N_(" [ЕНВД]")},  {4, N_(" [ЕСХН]")},      {5, N_(" [ПСН]")},
};

// Row 2 is the automatic mode. The loop in BuildRegReport recognises it by WorkModeBit::Automatic
// and writes the automat number beneath it.
constexpr TBitText kWorkModes[] = {
    {0, N_(" [Шифрование]")},
    {1, N_(" [Автономный режим]")},
    {2, N_(" [Автоматический режим]")},
    {3, N_(" [Примен. в сф. услуг]")},
    {4, N_(" [Режим БСО]")},
    {5, N_(" [Примен. в Интернет]")},
    {6, N_(" [ККТ в общественном питании]")},
    {7, N_(" [Оптовая торговля с организациями и ИП]")},
};

constexpr TBitText kWorkModesEx[] = {
    {0, N_(" [Продажа подакцизного товара]")},
    {1, N_(" [Проведение азартных игр]")},
    {2, N_(" [Проведение лотереи]")},
    {3, N_(" [Установка принтера в автомате]")},
    {4, N_(" [Торговля маркированными товарами]")},
    {5, N_(" [Ломбардная деятельность]")},
    {6, N_(" [Страховая деятельность]")},
    {7, N_(" [ККТ с торговым автоматом]")},
};

constexpr TBitText kAgents[] = {
    {0, N_(" [Банк. плат. агент]")}, {1, N_(" [Банк. плат. субагент]")}, {2, N_(" [Плат. агент]")},
    {3, N_(" [Плат. субагент]")},    {4, N_(" [Поверенный]")},           {5, N_(" [Комиссионер]")},
    {6, N_(" [Агент]")},
};

// RegReasonToStr searches this table in order; a code that is not listed yields an empty string.
constexpr TCodeText kReasons[] = {
    {kReasonNewFN, N_("Замена ФН")},
    {kReasonNewOFD, N_("Замена ОФД")},
    {kReasonDetails, N_("Изменение реквизитов")},
    {kReasonSettings, N_("Изменение настроек ККТ")},
};

// The output follows the table's row order, not the order of the bits in Mask. Each label is
// translated through RegRes as it is added.
void AddBits(TSlip &Slip, std::span<const TBitText> Table, quint32 Mask)
{
    for (const TBitText &row : Table)
        if (BitIsSet(Mask, row))
            Slip.AddStr(RegRes(row.Text));
}

} // namespace

// The name FFDVersionToStr returns is converted to UTF-8 so that RegRes can look it up as a
// catalogue phrase.
QString RegFFDName(int Code) { return RegRes(FFDVersionToStr(Code).toUtf8().constData()); }

QString RegReasonToStr(int Code)
{
    for (const TCodeText &row : kReasons)
        if (row.Code == Code)
            return RegRes(row.Text);
    return QString();
}

void SetPreviewLayout(TSlip &Slip)
{
    Slip.SetWidth(80);
    // Only the preview sets the second width. SetPrintLayout leaves it unchanged.
    Slip.SetWidth2(24);
    Slip.SetRightAligned(false);
}

void SetPrintLayout(TSlip &Slip, int CharsPerLine)
{
    // A CharsPerLine of zero or less falls back to 40 characters.
    Slip.SetWidth(CharsPerLine > 0 ? CharsPerLine : 40);
    Slip.SetRightAligned(true);
}

void BuildRegReport(TSlip &Slip, const TRegParams &p, bool Header)
{
    // The header fields are filled only once the registration has been done, so only the result
    // page asks for them.
    if (Header) {
        Slip.AddStr(RegRes(N_("ОТЧЕТ О РЕГИСТРАЦИИ")), true);
        Slip.AddPair(RegRes(N_("Дата, Время:")), DateTimeToStr(p.DateTime));
        Slip.AddPair(RegRes(N_("Номер ФД:")), QString::number(p.DocNumber));
        Slip.AddPair(RegRes(N_("ФПД:")), p.FiscalSign);
    }
    Slip.AddPair(RegRes(N_("РНМ ККТ:")), p.RNM);
    Slip.AddPair(RegRes(N_("ЗН ККТ:")), p.KKTSerial);
    Slip.AddPair(RegRes(N_("ЗН ФН:")), p.FNSerial);
    Slip.AddPair(RegRes(N_("Пользователь:")), p.User);
    Slip.AddPair(RegRes(N_("ИНН пользователя:")), p.INN);
    Slip.AddPair(RegRes(N_("Кассир:")), p.Cashier);
    // The cashier's INN line is left out when it is empty, while every other pair here is always
    // written.
    if (!p.CashierINN.isEmpty())
        Slip.AddPair(RegRes(N_("ИНН кассира:")), p.CashierINN);
    Slip.AddPair(RegRes(N_("Адрес расчета:")), p.Address);
    Slip.AddPair(RegRes(N_("Место расчета:")), p.PayPlace);
    Slip.AddPair(RegRes(N_("E-mail отправит.:")), p.SenderEmail);
    Slip.AddPair(RegRes(N_("Сайт налог. органа:")), p.TaxOfficeURL);
    Slip.AddPair(RegRes(N_("Версия ФФД:")), RegFFDName(p.FFD));
    // The reason is shown for a re-registration, but not when it is for a new fiscal storage.
    if (!p.FirstTime && !p.NewFN)
        Slip.AddPair(RegRes(N_("Причина перерегистр.:")), RegReasonToStr(p.ReasonCode));
    // Extended reasons are listed only for a re-registration with an FFD code above kFFD105. Each
    // set bit is printed as "  <bit> [<label>]".
    if (!p.FirstTime && p.FFD > kFFD105) {
        Slip.AddStr(RegRes(N_("Расширенные коды причин изменения сведений о ККТ:")));
        for (const TBitText &row : RegistrationReasonCodeExBits())
            if (BitIsSet(p.ReasonCodesEx, row))
                Slip.AddStr(QStringLiteral("  %1 [%2]").arg(QString::number(row.Bit), BitLabel(row)));
    }
    Slip.AddPair(RegRes(N_("Имя ОФД:")), p.OFDName);
    Slip.AddPair(RegRes(N_("ИНН ОФД:")), p.OFDINN);
    if (!p.OFDUrl.isEmpty())
        Slip.AddPair(RegRes(N_("Сайт ОФД:")), p.OFDUrl);
    Slip.AddPair(RegRes(N_("Сервер ОФД:")), p.OFDServer);
    Slip.AddPair(RegRes(N_("Порт ОФД:")), QString::number(p.OFDPort));
    // The marking-code server and port are printed only for FFD 1.2.
    if (p.FFD == kFFD12) {
        Slip.AddPair(RegRes(N_("Сервер КМ:")), p.ServerKM);
        Slip.AddPair(RegRes(N_("Порт КМ:")), QString::number(p.PortKM));
    }
    Slip.AddStr(RegRes(N_("Системы налогообложения")));
    AddBits(Slip, kTaxSystems, p.TaxSystem);
    Slip.AddStr(RegRes(N_("Режим работы")));
    for (const TBitText &row : kWorkModes) {
        if (!BitIsSet(p.WorkMode, row))
            continue;
        Slip.AddStr(RegRes(row.Text));
        if (row.Bit == WorkModeBit::Automatic)
            Slip.AddPair(RegRes(N_(" Номер автомата")), p.AutomatNumber);
    }
    // The extended work modes have no heading of their own, so they follow the work modes
    // directly.
    AddBits(Slip, kWorkModesEx, p.WorkModeEx);
    Slip.AddStr(RegRes(N_("Признак агента")));
    // A zero agent mask prints " Нет" so that the heading is never left empty.
    if (p.Agent != 0)
        AddBits(Slip, kAgents, p.Agent);
    else
        Slip.AddStr(RegRes(N_(" Нет")));
}

} // namespace wizard
