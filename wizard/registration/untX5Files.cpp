#include "wizard/registration/untX5Files.h"

#include "common/DateText.h"
#include "common/Errors.h"
#include "wizard/registration/RegTexts.h"

#include <optional>

namespace wizard {

namespace {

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
    {"наименование пользователя", TValueKind::Text, 0, 256, &TRegParams::User},
    {"Адрес", TValueKind::Text, 0, 256, &TRegParams::Address},
    {"ИНН пользователя", TValueKind::Text, 0, 12, &TRegParams::INN},
    {"рег. номер ККТ", TValueKind::Text, 0, 20, &TRegParams::RNM},
    {"системы налогообложения", TValueKind::TaxSystem},
    {"Признак банковского агента", TValueKind::AgentBit, 0},
    {"Признак банковского субагента", TValueKind::AgentBit, 1},
    {"признак платежного агента", TValueKind::AgentBit, 2},
    {"Признак платежного субагента", TValueKind::AgentBit, 3},
    {"автономный режим", TValueKind::WorkModeBit, WorkModeBit::Autonomous},
    {"признак АС БСО", TValueKind::WorkModeBit, WorkModeBit::StrictForms},
    {"признак шифрования", TValueKind::WorkModeBit, WorkModeBit::Encryption},
    {"автоматический режим", TValueKind::WorkModeBit, WorkModeBit::Automatic},
    {"признак услуги", TValueKind::WorkModeBit, WorkModeBit::Services},
    {"признак расчетов в интернете", TValueKind::WorkModeBit, WorkModeBit::Internet},
    {"признак лотереи", TValueKind::Flag, 0, 0, nullptr, &TRegParams::LotterySign},
    {"признак развозной торговли", TValueKind::Flag, 0, 0, nullptr, &TRegParams::DeliveryTradeSign},
    {"признак продажи подакцизных товаров", TValueKind::Flag, 0, 0, nullptr, &TRegParams::ExciseSign},
    {"признак проведения игр", TValueKind::Flag, 0, 0, nullptr, &TRegParams::GameSign},
    {"признак платежный терминал", TValueKind::Flag, 0, 0, nullptr, &TRegParams::PayTerminalSign},
    {"признак установки принтера в автомате", TValueKind::Flag, 0, 0, nullptr, &TRegParams::PrinterInAutomat},
    {"место расчетов", TValueKind::Text, 0, 256, &TRegParams::PayPlace},
    {"наименование ОФД", TValueKind::Text, 0, 256, &TRegParams::OFDName},
    {"ИНН ОФД", TValueKind::Text, 0, 12, &TRegParams::OFDINN},
    {"Сервер ОФД", TValueKind::Text, 0, 64, &TRegParams::OFDServer},
    {"Порт", TValueKind::Port, 0, 0, nullptr, nullptr, &TRegParams::OFDPort},
};

struct TFoundValue {
    int Line;      // 1-based
    QString Value;
};

// The first line that begins, ignoring case, with the key and a colon; a second such line is
// an error, since which of the two counts would be a guess.
std::optional<TFoundValue> FindKey(const QStringList &Lines, const QString &Key)
{
    const QString prefix = Key + QLatin1Char(':');
    std::optional<TFoundValue> found;
    for (int i = 0; i < Lines.size(); ++i) {
        const QString &line = Lines.at(i);
        if (!line.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        if (found)
            throw EError(RegRes(N_("Атрибут файла \"%1\" повторяется в строке %2")).arg(Key, QString::number(i + 1)));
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

// A decimal number: an optional sign and digits, nothing else besides surrounding blanks.
std::optional<qint64> DecimalValue(const QString &Value, qint64 Min, qint64 Max)
{
    const QString text = Value.trimmed();
    qsizetype i = text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+')) ? 1 : 0;
    if (i >= text.size() || text.size() - i > 18)
        return std::nullopt;
    for (qsizetype j = i; j < text.size(); ++j)
        if (text.at(j) < QLatin1Char('0') || text.at(j) > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    if (!ok || n < Min || n > Max)
        return std::nullopt;
    return n;
}

bool FlagValue(const QString &Value)
{
    return Value.trimmed() == QLatin1String("1");
}

} // namespace

QString X5TaxOfficeURL()
{
    return TaxServiceURL();
}

QString X5SenderEmail()
{
    return QStringLiteral("kkt@x5.example");
}

QString X5FileName(const QDate &Date, int DocCode, const QString &FactoryCode, const QString &KKTSerial)
{
    return QStringLiteral("%1_%2_%3_%4.txt")
        .arg(Date.toString(QStringLiteral("yyyyMMdd")), QStringLiteral("%1").arg(DocCode, 2, 10, QLatin1Char('0')),
             FactoryCode, KKTSerial);
}

QString X5FNModelText(int Item)
{
    static const char *const kModels[] = {"1", "1.05", "1.1"};
    if (Item < 0 || Item >= int(std::size(kModels)))
        return QString();
    return QStringLiteral("ФН Шифровальное (криптографическое) средство защиты фискальных данных фискальный накопитель ФН-")
        + QLatin1String(kModels[Item]);
}

QStringList X5KKTParamsLines(const TX5KKTParamsRec &r)
{
    return {
        QStringLiteral("Параметры ФР"),
        kRule36,
        QStringLiteral("Код завода: ") + r.FactoryCode,
        QStringLiteral("зав. номер ККТ: ") + r.KKTSerial,
        QStringLiteral("Модель ККТ: ") + r.KKTModel,
        QStringLiteral("зав. номер ФН: ") + r.FNSerial,
        QStringLiteral("Модель ФН: ") + r.FNModel,
        QStringLiteral("Версия модели: ") + r.KKTModelNumber,
        QStringLiteral("Номер автомата: ") + r.AutomatNumber,
        QStringLiteral("Производитель: Brannock"),
    };
}

QStringList X5RegReportLines(const TRegParams &p)
{
    QString taxSystem;
    for (int bit = 0; bit <= 5; ++bit)
        if (HasBit(p.TaxSystem, bit)) {
            taxSystem = QString::number(bit);
            break;
        }
    QStringList lines = {
        QStringLiteral("Отчёт о регистрации"),
        kRule36,
        QStringLiteral("наименование пользователя: ") + p.User,
        QStringLiteral("адрес: ") + p.Address,
        QStringLiteral("ИНН пользователя: ") + p.INN,
        QStringLiteral("рег. номер ККТ: ") + p.RNM,
        QStringLiteral("зав. номер ККТ: ") + p.KKTSerial,
        QStringLiteral("системы налогообложения: ") + taxSystem,
        QStringLiteral("признак лотереи: ") + Flag(p.LotterySign),
        QStringLiteral("признак проведения игр: ") + Flag(p.GameSign),
        QStringLiteral("признак банковского агента: ") + Bit(p.Agent, 0),
        QStringLiteral("признак банковского субагента: ") + Bit(p.Agent, 1),
        QStringLiteral("признак платежного агента: ") + Bit(p.Agent, 2),
        QStringLiteral("признак платежного субагента: ") + Bit(p.Agent, 3),
        QStringLiteral("признак развозной торговли: ") + Flag(p.DeliveryTradeSign),
        QStringLiteral("признак платежный терминал: ") + Flag(p.PayTerminalSign),
        QStringLiteral("признак продажи подакцизных товаров: ") + Flag(p.ExciseSign),
        QStringLiteral("Тип документа: ") + QString::number(p.DocType),
        QStringLiteral("автономный режим: ") + Bit(p.WorkMode, WorkModeBit::Autonomous),
        QStringLiteral("признак услуги: ") + Bit(p.WorkMode, WorkModeBit::Services),
        QStringLiteral("признак шифрования: ") + Bit(p.WorkMode, WorkModeBit::Encryption),
        QStringLiteral("признак расчетов в интернете: ") + Bit(p.WorkMode, WorkModeBit::Internet),
        QStringLiteral("автоматический режим: ") + Bit(p.WorkMode, WorkModeBit::Automatic),
        QStringLiteral("номер автомата: ") + p.AutomatNumber,
        QStringLiteral("ИНН ОФД: ") + p.OFDINN,
    };
    if (p.NewFN || !p.FirstTime)
        lines << QStringLiteral("Код причины перерегистрации: ") + QString::number(p.ReasonCode);
    lines << QStringLiteral("признак установки принтера в автомате: ") + Flag(p.PrinterInAutomat)
          << QStringLiteral("признак АС БСО: ") + Bit(p.WorkMode, WorkModeBit::StrictForms)
          << QStringLiteral("место расчетов: ") + p.PayPlace
          << QStringLiteral("адрес сайта ФНС: ") + X5TaxOfficeURL()
          << QStringLiteral("адрес электронной почты отправителя чека: ") + X5SenderEmail()
          << QStringLiteral("наименование ОФД: ") + p.OFDName
          << QStringLiteral("версия ККТ: ") + p.VersionKKT
          << QStringLiteral("версия ФФД ККТ: ") + QString::number(p.FFD)
          << QStringLiteral("версия ФФД: ") + QString::number(p.FFD)
          << QStringLiteral("зав. номер ФН: ") + p.FNSerial
          << QStringLiteral("дата, время: ") + X5DateTime(p.DateTime)
          << QStringLiteral("порядковый номер ФД: ") + QString::number(p.DocNumber)
          << QStringLiteral("ФП документа: ") + p.FiscalSign
          << QStringLiteral("кассир: ") + p.Cashier;
    return lines;
}

QStringList X5CloseFNLines(const TX5CloseFNRec &r)
{
    return {
        QStringLiteral("Отчёт о закрытии архива"),
        kRule37,
        QStringLiteral("Тип документа: 3"),
        QStringLiteral("наименование пользователя: ") + r.UserName,
        QStringLiteral("адрес: ") + r.Address,
        QStringLiteral("место расчетов: ") + r.PayPlace,
        QStringLiteral("ИНН пользователя: ") + r.INN,
        QStringLiteral("рег. номер ККТ: ") + r.RNM,
        QStringLiteral("зав. номер ККТ: ") + r.KKTSerial,
        QStringLiteral("версия ФФД: ") + QString::number(r.FFD),
        QStringLiteral("номер смены: ") + QString::number(r.SessionNumber),
        QStringLiteral("кассир: ") + r.Cashier,
        QStringLiteral("ИНН кассира: ") + r.CashierINN,
        QStringLiteral("зав. номер ФН: ") + r.FNSerial,
        QStringLiteral("дата, время: ") + X5DateTime(r.DateTime),
        QStringLiteral("порядковый номер ФД: ") + QString::number(r.DocNumber),
        QStringLiteral("ФП документа: ") + r.FiscalSign,
    };
}

void ReadX5RegParams(const QStringList &Lines, TRegParams &Params)
{
    Params.Agent = 0;
    Params.WorkMode = 0;
    for (const TX5Key &k : kX5Keys) {
        const QString key = QString::fromUtf8(k.Key);
        const std::optional<TFoundValue> found = FindKey(Lines, key);
        if (!found)
            throw EError(RegRes(N_("Не найден атрибут файла: ")) + key);
        const QString &value = found->Value;
        switch (k.Kind) {
        case TValueKind::Text:
            if (value.size() > k.MaxLength)
                throw EError(RegRes(N_("Слишком длинное значение атрибута файла \"%1\" в строке %2: допустимо не более %3 знаков"))
                                 .arg(key, QString::number(found->Line), QString::number(k.MaxLength)));
            Params.*k.Text = value;
            break;
        case TValueKind::TaxSystem: {
            const std::optional<qint64> n = DecimalValue(value, -2147483647 - 1, 2147483647);
            if (!n)
                throw EError(BadValueText(key, value));
            if (*n < 0 || *n > 5)
                throw EError(RegRes(N_("Некорректная система налогообложения: ")) + QString::number(*n));
            Params.TaxSystem = quint8(1u << *n);
            break;
        }
        case TValueKind::AgentBit:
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
            const std::optional<qint64> n = DecimalValue(value, 1, 65535);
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
