/*
 * Reads and writes the X5 text files of the registration pages. X5KKTParamsLines, X5RegReportLines
 * and X5CloseFNLines each turn a record into "key: value" lines under a title and a rule of equals
 * signs. ReadX5RegParams goes the other way: it looks up each entry of kX5Keys in the file's lines
 * through FindKey and stores the value in TRegParams according to its kind. TaxSystem is a one-bit
 * mask in TRegParams but a bit number in the files, so the reader sets bit n, and the report
 * writes the lowest set bit back as a number. The remaining helpers supply fixed report values,
 * file names and the WorkModeEx byte.
 */
#include "wizard/registration/untX5Files.h"

#include "common/DateText.h"
#include "common/Errors.h"
#include "wizard/registration/RegPageUtils.h"
#include "wizard/registration/RegTexts.h"

#include <optional>

namespace wizard {

namespace {

// Two rule lengths: 36 under the parameter and registration titles, and 37 under the
// archive-closing title.
const QString kRule36 = QString(36, QLatin1Char('='));
const QString kRule37 = QString(37, QLatin1Char('='));

QString Flag(bool Value)
{
    return Value ? QStringLiteral("1") : QStringLiteral("0");
}

QString Bit(qint64 Value, int Number)
{
    return Flag(HasBit(Value, Number));
}

QString X5DateTime(double Value)
{
    // Turns a TDateTime value into day.month.year hours:minutes:seconds text.
    return TDateTimeToDateTime(Value).toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

// --- reading ---------------------------------------------------------------------------------

// How a key's value is taken.
enum class TValueKind {
    Text,       // a text of at most MaxLength characters into Text
    TaxSystem,  // a number 0..5: TaxSystem := that single bit
    AgentBit,   // a flag: Agent bit Bit
    WorkModeBit,// a flag: WorkMode bit Bit
    Flag,       // a flag into Flag
    Port,       // a number 1..65535 into Port
};

// One entry per key. Kind says which of Bit, MaxLength, Text, FlagField or Port the reader uses;
// the others stay at their defaults.
struct TX5Key {
    const char *Key;
    TValueKind Kind;
    int Bit = 0;
    int MaxLength = 0;
    QString TRegParams::*Text = nullptr;
    bool TRegParams::*FlagField = nullptr;
    int TRegParams::*Port = nullptr;
};

// The keys in reading order; text lengths are those of the register's cells.
const TX5Key kX5Keys[] = {
    {FIXED_("наименование пользователя"), TValueKind::Text, 0, 256, &TRegParams::User},
    {FIXED_("Адрес"), TValueKind::Text, 0, 256, &TRegParams::Address},
    {FIXED_("ИНН пользователя"), TValueKind::Text, 0, 12, &TRegParams::INN},
    {FIXED_("рег. номер ККТ"), TValueKind::Text, 0, 20, &TRegParams::RNM},
    {FIXED_("системы налогообложения"), TValueKind::TaxSystem},
    {FIXED_("Признак банковского агента"), TValueKind::AgentBit, 0},
    {FIXED_("Признак банковского субагента"), TValueKind::AgentBit, 1},
    {FIXED_("признак платежного агента"), TValueKind::AgentBit, 2},
    {FIXED_("Признак платежного субагента"), TValueKind::AgentBit, 3},
    {FIXED_("автономный режим"), TValueKind::WorkModeBit, WorkModeBit::Autonomous},
    {FIXED_("признак АС БСО"), TValueKind::WorkModeBit, WorkModeBit::StrictForms},
    {FIXED_("признак шифрования"), TValueKind::WorkModeBit, WorkModeBit::Encryption},
    {FIXED_("автоматический режим"), TValueKind::WorkModeBit, WorkModeBit::Automatic},
    {FIXED_("признак услуги"), TValueKind::WorkModeBit, WorkModeBit::Services},
    {FIXED_("признак расчетов в интернете"), TValueKind::WorkModeBit, WorkModeBit::Internet},
    {FIXED_("признак лотереи"), TValueKind::Flag, 0, 0, nullptr, &TRegParams::LotterySign},
    {FIXED_("признак развозной торговли"), TValueKind::Flag, 0, 0, nullptr, &TRegParams::DeliveryTradeSign},
    {FIXED_("признак продажи подакцизных товаров"), TValueKind::Flag, 0, 0, nullptr, &TRegParams::ExciseSign},
    {FIXED_("признак проведения игр"), TValueKind::Flag, 0, 0, nullptr, &TRegParams::GameSign},
    {FIXED_("признак платежный терминал"), TValueKind::Flag, 0, 0, nullptr, &TRegParams::PayTerminalSign},
    {FIXED_("признак установки принтера в автомате"), TValueKind::Flag, 0, 0, nullptr, &TRegParams::PrinterInAutomat},
    {FIXED_("место расчетов"), TValueKind::Text, 0, 256, &TRegParams::PayPlace},
    {FIXED_("наименование ОФД"), TValueKind::Text, 0, 256, &TRegParams::OFDName},
    {FIXED_("ИНН ОФД"), TValueKind::Text, 0, 12, &TRegParams::OFDINN},
    {FIXED_("Сервер ОФД"), TValueKind::Text, 0, 64, &TRegParams::OFDServer},
    {FIXED_("Порт"), TValueKind::Port, 0, 0, nullptr, nullptr, &TRegParams::OFDPort},
};

struct TFoundValue {
    int Line;      // 1-based
    QString Value;
};

// The first line that begins, ignoring case, with the key and a colon; a second such line is
// an error, since which of the two counts would be a guess.
std::optional<TFoundValue> FindKey(const QStringList &Lines, const QString &Key)
{
    // The colon is part of the prefix, so a key matches only a line where the colon follows it
    // directly, and never a line whose key merely begins with it.
    const QString prefix = Key + QLatin1Char(':');
    std::optional<TFoundValue> found;
    for (int i = 0; i < Lines.size(); ++i) {
        const QString &line = Lines.at(i);
        if (!line.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        // The scan goes on past the first match only to detect duplicates; the message gives the
        // 1-based line of the second match.
        if (found)
            throw EError(RegRes(N_("Атрибут файла \"%1\" повторяется в строке %2")).arg(Key, QString::number(i + 1)));
        // The first colon in the line is the prefix's own, since no key in kX5Keys contains one.
        // Only one leading space is removed, so a value written as "  80" keeps " 80".
        QString value = line.mid(line.indexOf(QLatin1Char(':')) + 1);
        if (value.startsWith(QLatin1Char(' ')))
            value.remove(0, 1);
        found = TFoundValue{i + 1, value};
    }
    return found;
}

QString BadValueText(const QString &Key, const QString &Value)
{
    return RegRes(N_("Некорректное значение атрибута файла")) + QLatin1Char('"') + Key + QStringLiteral("\": ") + Value;
}

bool FlagValue(const QString &Value)
{
    // Only "1", with blanks around it allowed, counts as set; "0", any other word or an empty
    // value is false.
    return Value.trimmed() == QLatin1String("1");
}

} // namespace

QString X5TaxOfficeURL()
{
    return TaxServiceURL();
}

// A fixed value, not taken from TRegParams.
QString X5SenderEmail()
{
    return QStringLiteral("kkt@x5.example");
}

QString X5FileName(const QDate &Date, int DocCode, const QString &FactoryCode, const QString &KKTSerial)
{
    // For example, DocCode 7 becomes "07" in yyyyMMdd_07_<factory>_<serial>.txt; a code of three
    // or more digits is written in full.
    return QStringLiteral("%1_%2_%3_%4.txt")
        .arg(Date.toString(QStringLiteral("yyyyMMdd")), QStringLiteral("%1").arg(DocCode, 2, 10, QLatin1Char('0')),
             FactoryCode, KKTSerial);
}

QString X5FNModelText(int Item)
{
    static const char *const kModels[] = {"1", "1.05", "1.1"};
    // Items 0..2 pick the suffix "1", "1.05" or "1.1"; any other item gives an empty text.
    if (Item < 0 || Item >= int(std::size(kModels)))
        return QString();
    return QStringLiteral(FIXED_("ФН Шифровальное (криптографическое) средство защиты фискальных данных фискальный накопитель ФН-"))
        + QLatin1String(kModels[Item]);
}

QStringList X5KKTParamsLines(const TX5KKTParamsRec &r)
{
    return {
        QStringLiteral(FIXED_("Параметры ФР")),
        kRule36,
        QStringLiteral(FIXED_("Код завода: ")) + r.FactoryCode,
        QStringLiteral(FIXED_("зав. номер ККТ: ")) + r.KKTSerial,
        QStringLiteral(FIXED_("Модель ККТ: ")) + r.KKTModel,
        QStringLiteral(FIXED_("зав. номер ФН: ")) + r.FNSerial,
        QStringLiteral(FIXED_("Модель ФН: ")) + r.FNModel,
        QStringLiteral(FIXED_("Версия модели: ")) + r.KKTModelNumber,
        QStringLiteral(FIXED_("Номер автомата: ")) + r.AutomatNumber,
        QStringLiteral(FIXED_("Производитель: Brannock")),
    };
}

QStringList X5RegReportLines(const TRegParams &p)
{
    QString taxSystem;
    // TaxSystem holds one bit, and the number written is the lowest set bit among 0..5; for
    // example, 4 gives "2". A value with none of these bits set leaves the field empty.
    for (int bit = 0; bit <= 5; ++bit)
        if (HasBit(p.TaxSystem, bit)) {
            taxSystem = QString::number(bit);
            break;
        }
    QStringList lines = {
        QStringLiteral(FIXED_("Отчёт о регистрации")),
        kRule36,
        QStringLiteral(FIXED_("наименование пользователя: ")) + p.User,
        QStringLiteral(FIXED_("адрес: ")) + p.Address,
        QStringLiteral(FIXED_("ИНН пользователя: ")) + p.INN,
        QStringLiteral(FIXED_("рег. номер ККТ: ")) + p.RNM,
        QStringLiteral(FIXED_("зав. номер ККТ: ")) + p.KKTSerial,
        QStringLiteral(FIXED_("системы налогообложения: ")) + taxSystem,
        QStringLiteral(FIXED_("признак лотереи: ")) + Flag(p.LotterySign),
        QStringLiteral(FIXED_("признак проведения игр: ")) + Flag(p.GameSign),
        QStringLiteral(FIXED_("признак банковского агента: ")) + Bit(p.Agent, 0),
        QStringLiteral(FIXED_("признак банковского субагента: ")) + Bit(p.Agent, 1),
        QStringLiteral(FIXED_("признак платежного агента: ")) + Bit(p.Agent, 2),
        QStringLiteral(FIXED_("признак платежного субагента: ")) + Bit(p.Agent, 3),
        QStringLiteral(FIXED_("признак развозной торговли: ")) + Flag(p.DeliveryTradeSign),
        QStringLiteral(FIXED_("признак платежный терминал: ")) + Flag(p.PayTerminalSign),
        QStringLiteral(FIXED_("признак продажи подакцизных товаров: ")) + Flag(p.ExciseSign),
        QStringLiteral(FIXED_("Тип документа: ")) + QString::number(p.DocType),
        QStringLiteral(FIXED_("автономный режим: ")) + Bit(p.WorkMode, WorkModeBit::Autonomous),
        QStringLiteral(FIXED_("признак услуги: ")) + Bit(p.WorkMode, WorkModeBit::Services),
        QStringLiteral(FIXED_("признак шифрования: ")) + Bit(p.WorkMode, WorkModeBit::Encryption),
        QStringLiteral(FIXED_("признак расчетов в интернете: ")) + Bit(p.WorkMode, WorkModeBit::Internet),
        QStringLiteral(FIXED_("автоматический режим: ")) + Bit(p.WorkMode, WorkModeBit::Automatic),
        QStringLiteral(FIXED_("номер автомата: ")) + p.AutomatNumber,
        QStringLiteral(FIXED_("ИНН ОФД: ")) + p.OFDINN,
    };
    // The reason line is written only for re-registrations: whenever FirstTime is false or a new
    // fiscal storage is used.
    if (p.NewFN || !p.FirstTime)
        lines << QStringLiteral(FIXED_("Код причины перерегистрации: ")) + QString::number(p.ReasonCode);
    // The tax office address and sender e-mail come from the fixed X5 values rather than
    // TRegParams, and the FFD code is written twice, under two keys.
    lines << QStringLiteral(FIXED_("признак установки принтера в автомате: ")) + Flag(p.PrinterInAutomat)
          << QStringLiteral(FIXED_("признак АС БСО: ")) + Bit(p.WorkMode, WorkModeBit::StrictForms)
          << QStringLiteral(FIXED_("место расчетов: ")) + p.PayPlace
          << QStringLiteral(FIXED_("адрес сайта ФНС: ")) + X5TaxOfficeURL()
          << QStringLiteral(FIXED_("адрес электронной почты отправителя чека: ")) + X5SenderEmail()
          << QStringLiteral(FIXED_("наименование ОФД: ")) + p.OFDName
          << QStringLiteral(FIXED_("версия ККТ: ")) + p.VersionKKT
          << QStringLiteral(FIXED_("версия ФФД ККТ: ")) + QString::number(p.FFD)
          << QStringLiteral(FIXED_("версия ФФД: ")) + QString::number(p.FFD)
          << QStringLiteral(FIXED_("зав. номер ФН: ")) + p.FNSerial
          << QStringLiteral(FIXED_("дата, время: ")) + X5DateTime(p.DateTime)
          << QStringLiteral(FIXED_("порядковый номер ФД: ")) + QString::number(p.DocNumber)
          << QStringLiteral(FIXED_("ФП документа: ")) + p.FiscalSign
          << QStringLiteral(FIXED_("кассир: ")) + p.Cashier;
    return lines;
}

QStringList X5CloseFNLines(const TX5CloseFNRec &r)
{
    // The document type 3 is fixed text; TX5CloseFNRec has no field for it.
    return {
        QStringLiteral(FIXED_("Отчёт о закрытии архива")),
        kRule37,
        QStringLiteral(FIXED_("Тип документа: 3")),
        QStringLiteral(FIXED_("наименование пользователя: ")) + r.UserName,
        QStringLiteral(FIXED_("адрес: ")) + r.Address,
        QStringLiteral(FIXED_("место расчетов: ")) + r.PayPlace,
        QStringLiteral(FIXED_("ИНН пользователя: ")) + r.INN,
        QStringLiteral(FIXED_("рег. номер ККТ: ")) + r.RNM,
        QStringLiteral(FIXED_("зав. номер ККТ: ")) + r.KKTSerial,
        QStringLiteral(FIXED_("версия ФФД: ")) + QString::number(r.FFD),
        QStringLiteral(FIXED_("номер смены: ")) + QString::number(r.SessionNumber),
        QStringLiteral(FIXED_("кассир: ")) + r.Cashier,
        QStringLiteral(FIXED_("ИНН кассира: ")) + r.CashierINN,
        QStringLiteral(FIXED_("зав. номер ФН: ")) + r.FNSerial,
        QStringLiteral(FIXED_("дата, время: ")) + X5DateTime(r.DateTime),
        QStringLiteral(FIXED_("порядковый номер ФД: ")) + QString::number(r.DocNumber),
        QStringLiteral(FIXED_("ФП документа: ")) + r.FiscalSign,
    };
}

void ReadX5RegParams(const QStringList &Lines, TRegParams &Params)
{
    // Agent and WorkMode start from zero because the loop only sets bits; otherwise earlier
    // values, such as 255 for not chosen, would show through.
    Params.Agent = 0;
    Params.WorkMode = 0;
    // Keys are handled in table order; the first missing, repeated or bad one throws, and values
    // stored before it stay in Params.
    for (const TX5Key &k : kX5Keys) {
        const QString key = QString::fromUtf8(k.Key);
        const std::optional<TFoundValue> found = FindKey(Lines, key);
        if (!found)
            throw EError(RegRes(N_("Не найден атрибут файла: ")) + key);
        const QString &value = found->Value;
        switch (k.Kind) {
        case TValueKind::Text:
            // Length is counted in UTF-16 units of the value after its one space is dropped; for
            // example, a 13-character INN is refused against a limit of 12.
            if (value.size() > k.MaxLength)
                throw EError(RegRes(N_("Слишком длинное значение атрибута файла \"%1\" в строке %2: допустимо не более %3 знаков"))
                                 .arg(key, QString::number(found->Line), QString::number(k.MaxLength)));
            Params.*k.Text = value;
            break;
        case TValueKind::TaxSystem: {
            // Any 32-bit number parses here, so an out-of-range value such as 7 gets the
            // tax-system message rather than the generic bad-value one.
            const std::optional<qint64> n = DecimalNumber(value, -2147483647 - 1, 2147483647);
            if (!n)
                throw EError(BadValueText(key, value));
            if (*n < 0 || *n > 5)
                throw EError(RegRes(N_("Некорректная система налогообложения: ")) + QString::number(*n));
            // Stores bit n, so "3" gives 8.
            Params.TaxSystem = quint8(1u << *n);
            break;
        }
        case TValueKind::AgentBit:
            // Each agent key sets its own bit 0..3; for example, bank agent and payment agent both
            // at 1 give Agent 5.
            if (FlagValue(value))
                Params.Agent = quint8(Params.Agent | (1u << k.Bit));
            break;
        case TValueKind::WorkModeBit:
            if (FlagValue(value))
                Params.WorkMode = quint8(Params.WorkMode | (1u << k.Bit));
            break;
        case TValueKind::Flag:
            Params.*k.FlagField = FlagValue(value);
            break;
        case TValueKind::Port: {
            // The port must be 1..65535; 0 or an empty value is reported as a bad value.
            const std::optional<qint64> n = DecimalNumber(value, 1, 65535);
            if (!n)
                throw EError(BadValueText(key, value));
            Params.*k.Port = int(*n);
            break;
        }
        }
    }
}

quint8 X5WorkModeEx(const TRegParams &p)
{
    // Only four flags are mapped here. For example, ExciseSign and LotterySign give 1 + 4 = 5; the
    // other WorkModeExBit bits stay clear.
    quint8 modes = 0;
    const auto set = [&modes](bool Flag, int Bit) {
        if (Flag)
            modes = quint8(modes | (1u << Bit));
    };
    set(p.ExciseSign, WorkModeExBit::Excise);
    set(p.GameSign, WorkModeExBit::Gambling);
    set(p.LotterySign, WorkModeExBit::Lottery);
    set(p.PrinterInAutomat, WorkModeExBit::PrinterInAutomat);
    return modes;
}

} // namespace wizard
