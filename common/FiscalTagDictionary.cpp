#include "common/FiscalTagDictionary.h"

#include "common/BinUtils.h"

#include <QHash>
#include <algorithm>

namespace {

using T = FiscalTagType;

// clang-format off
const FiscalTagInfo kTags[] = {
    // Document kinds (the composite that carries a whole document to the OFD).
    {1, T::STLV, 0xFFFF, false, "отчет о регистрации"},
    {2, T::STLV, 0xFFFF, false, "отчет об открытии смены"},
    {3, T::STLV, 0xFFFF, false, "кассовый чек"},
    {4, T::STLV, 0xFFFF, false, "бланк строгой отчетности"},
    {5, T::STLV, 0xFFFF, false, "отчет о закрытии смены"},
    {6, T::STLV, 0xFFFF, false, "отчет о закрытии фискального накопителя"},
    {7, T::STLV, 0xFFFF, false, "подтверждение оператора"},
    {11, T::STLV, 0xFFFF, false, "отчет об изменении параметров регистрации"},
    {21, T::STLV, 0xFFFF, false, "отчет о текущем состоянии расчетов"},
    {31, T::STLV, 0xFFFF, false, "кассовый чек коррекции"},
    {41, T::STLV, 0xFFFF, false, "бланк строгой отчетности коррекции"},

    {1001, T::Byte, 1, false, "автоматический режим"},
    {1002, T::Byte, 1, false, "автономный режим"},
    {1005, T::String, 256, false, "адрес оператора перевода"},
    {1008, T::String, 64, false, "телефон или электронный адрес покупателя"},
    {1009, T::String, 256, false, "адрес расчетов"},
    {1012, T::UnixTime, 4, false, "дата, время"},
    {1013, T::String, 20, false, "заводской номер ККТ"},
    {1016, T::String, 12, false, "ИНН оператора перевода"},
    {1017, T::String, 12, false, "ИНН ОФД"},
    {1018, T::String, 12, false, "ИНН пользователя"},
    {1020, T::VLN, 6, true, "сумма расчета, указанного в чеке (БСО)"},
    {1021, T::String, 64, false, "кассир"},
    {1023, T::FVLN, 8, false, "количество предмета расчета"},
    {1026, T::String, 64, false, "наименование оператора перевода"},
    {1030, T::String, 128, false, "наименование предмета расчета"},
    {1031, T::VLN, 6, true, "сумма по чеку (БСО) наличными"},
    {1036, T::String, 20, false, "номер автомата"},
    {1037, T::String, 20, false, "регистрационный номер ККТ"},
    {1038, T::UInt32, 4, false, "номер смены"},
    {1040, T::UInt32, 4, false, "номер ФД"},
    {1041, T::String, 16, false, "номер ФН"},
    {1042, T::UInt32, 4, false, "номер чека за смену"},
    {1043, T::VLN, 6, true, "стоимость предмета расчета"},
    {1044, T::String, 24, false, "операция платежного агента"},
    {1046, T::String, 256, false, "наименование ОФД"},
    {1048, T::String, 256, false, "наименование пользователя"},
    {1050, T::Byte, 1, false, "признак исчерпания ресурса ФН"},
    {1051, T::Byte, 1, false, "признак необходимости срочной замены ФН"},
    {1052, T::Byte, 1, false, "признак заполнения памяти ФН"},
    {1053, T::Byte, 1, false, "признак превышения времени ожидания ответа ОФД"},
    {1054, T::Byte, 1, false, "признак расчета"},
    {1055, T::Byte, 1, false, "применяемая система налогообложения"},
    {1056, T::Byte, 1, false, "признак шифрования"},
    {1057, T::Byte, 1, false, "признак агента"},
    {1059, T::STLV, 1024, false, "предмет расчета"},
    {1060, T::String, 256, false, "адрес сайта ФНС"},
    {1062, T::Byte, 1, false, "системы налогообложения"},
    {1073, T::String, 19, false, "телефон платежного агента"},
    {1074, T::String, 19, false, "телефон оператора по приему платежей"},
    {1075, T::String, 19, false, "телефон оператора перевода"},
    {1077, T::ByteArray, 6, false, "ФПД"},
    {1078, T::ByteArray, 18, false, "ФПО"},
    {1079, T::VLN, 6, true, "цена за единицу предмета расчета"},
    {1081, T::VLN, 6, true, "сумма по чеку (БСО) безналичными"},
    {1082, T::VLN, 6, true, "сумма оплаты безналичными"},
    {1084, T::STLV, 320, false, "дополнительный реквизит пользователя"},
    {1085, T::String, 64, false, "наименование дополнительного реквизита пользователя"},
    {1086, T::String, 256, false, "значение дополнительного реквизита пользователя"},
    {1097, T::UInt32, 4, false, "количество непереданных ФД"},
    {1098, T::UnixTime, 4, false, "дата первого из непереданных ФД"},
    {1101, T::Byte, 1, false, "код причины перерегистрации"},
    {1102, T::VLN, 6, true, "сумма НДС чека по ставке 20%"},
    {1103, T::VLN, 6, true, "сумма НДС чека по ставке 10%"},
    {1104, T::VLN, 6, true, "сумма расчета по чеку с НДС по ставке 0%"},
    {1105, T::VLN, 6, true, "сумма расчета по чеку без НДС"},
    {1106, T::VLN, 6, true, "сумма НДС чека по расч. ставке 20/120"},
    {1107, T::VLN, 6, true, "сумма НДС чека по расч. ставке 10/110"},
    {1108, T::Byte, 1, false, "признак ККТ для расчетов только в Интернет"},
    {1109, T::Byte, 1, false, "признак расчетов за услуги"},
    {1110, T::Byte, 1, false, "признак АС БСО"},
    {1111, T::UInt32, 4, false, "общее количество ФД за смену"},
    {1116, T::UInt32, 4, false, "номер первого непереданного документа"},
    {1117, T::String, 64, false, "адрес электронной почты отправителя чека"},
    {1118, T::UInt32, 4, false, "количество кассовых чеков (БСО) за смену"},
    {1126, T::Byte, 1, false, "признак проведения лотереи"},
    {1129, T::STLV, 116, false, "счетчики операций \"приход\""},
    {1130, T::STLV, 116, false, "счетчики операций \"возврат прихода\""},
    {1131, T::STLV, 116, false, "счетчики операций \"расход\""},
    {1132, T::STLV, 116, false, "счетчики операций \"возврат расхода\""},
    {1133, T::STLV, 216, false, "счетчики операций по чекам коррекции"},
    {1134, T::UInt32, 4, false, "количество чеков (БСО) со всеми признаками расчетов"},
    {1135, T::UInt32, 4, false, "количество чеков по признаку расчетов"},
    {1136, T::VLN, 8, true, "итоговая сумма в чеках (БСО) наличными"},
    {1138, T::VLN, 8, true, "итоговая сумма в чеках (БСО) безналичными"},
    {1139, T::VLN, 8, true, "сумма НДС по ставке 20%"},
    {1140, T::VLN, 8, true, "сумма НДС по ставке 10%"},
    {1141, T::VLN, 8, true, "сумма НДС по расч. ставке 20/120"},
    {1142, T::VLN, 8, true, "сумма НДС по расч. ставке 10/110"},
    {1143, T::VLN, 8, true, "сумма расчетов с НДС по ставке 0%"},
    {1157, T::STLV, 708, false, "счетчики итогов ФН"},
    {1158, T::STLV, 708, false, "счетчики итогов непереданных ФД"},
    {1162, T::ByteArray, 32, false, "код товара"},
    {1171, T::String, 19, false, "телефон поставщика"},
    {1173, T::Byte, 1, false, "тип коррекции"},
    {1174, T::STLV, 292, false, "основание для коррекции"},
    {1177, T::String, 256, false, "описание коррекции"},
    {1178, T::UnixTime, 4, false, "дата документа основания для коррекции"},
    {1179, T::String, 32, false, "номер документа основания для коррекции"},
    {1183, T::VLN, 8, true, "сумма расчетов без НДС"},
    {1187, T::String, 256, false, "место расчетов"},
    {1188, T::String, 8, false, "версия ККТ"},
    {1189, T::Byte, 1, false, "версия ФФД ККТ"},
    {1190, T::Byte, 1, false, "версия ФФД ФН"},
    {1192, T::String, 16, false, "дополнительный реквизит чека (БСО)"},
    {1193, T::Byte, 1, false, "признак проведения азартных игр"},
    {1194, T::STLV, 708, false, "счетчики итогов смены"},
    {1197, T::String, 16, false, "единица измерения предмета расчета"},
    {1199, T::Byte, 1, false, "ставка НДС"},
    {1200, T::VLN, 6, true, "сумма НДС за предмет расчета"},
    {1201, T::VLN, 8, true, "общая итоговая сумма в чеках (БСО)"},
    {1203, T::String, 12, false, "ИНН кассира"},
    {1205, T::BitField, 4, false, "коды причин изменения сведений о ККТ"},
    {1206, T::BitField, 1, false, "сообщение оператора"},
    {1207, T::Byte, 1, false, "признак торговли подакцизными товарами"},
    {1209, T::Byte, 1, false, "номер версии ФФД"},
    {1212, T::Byte, 1, false, "признак предмета расчета"},
    {1213, T::UInt16, 2, false, "ресурс ключей ФП"},
    {1214, T::Byte, 1, false, "признак способа расчета"},
    {1215, T::VLN, 6, true, "сумма по чеку (БСО) предоплатой (зачетом аванса)"},
    {1216, T::VLN, 6, true, "сумма по чеку (БСО) постоплатой (в кредит)"},
    {1217, T::VLN, 6, true, "сумма по чеку (БСО) встречным предоставлением"},
    {1218, T::VLN, 8, true, "итоговая сумма в чеках (БСО) предоплатами (авансами)"},
    {1219, T::VLN, 8, true, "итоговая сумма в чеках (БСО) постоплатами (кредитами)"},
    {1220, T::VLN, 8, true, "итоговая сумма в чеках (БСО) встречными предоставлениями"},
    {1221, T::Byte, 1, false, "признак установки принтера в автомате"},
    {1222, T::BitField, 1, false, "признак агента по предмету расчета"},
    {1223, T::STLV, 512, false, "данные агента"},
    {1224, T::STLV, 512, false, "данные поставщика"},
    {1225, T::String, 256, false, "наименование поставщика"},
    {1226, T::String, 12, false, "ИНН поставщика"},
    {1227, T::String, 256, false, "покупатель (клиент)"},
    {1228, T::String, 12, false, "ИНН покупателя (клиента)"},
    {1235, T::STLV, 256, false, "сведения об оплате в безналичном порядке"},
    {1236, T::Byte, 1, false, "признак способа оплаты безналичными"},
    {1237, T::String, 128, false, "идентификаторы безналичной оплаты"},
    {1238, T::String, 256, false, "дополнительные сведения о безналичной оплате"},
    {1243, T::String, 10, false, "дата рождения покупателя (клиента)"},
    {1244, T::String, 3, false, "гражданство"},
    {1245, T::String, 2, false, "код вида документа, удостоверяющего личность"},
    {1246, T::String, 64, false, "данные документа, удостоверяющего личность"},
    {1254, T::String, 256, false, "адрес покупателя (клиента)"},
    {1256, T::STLV, 1024, false, "сведения о покупателе (клиенте)"},
    {1260, T::STLV, 512, false, "отраслевой реквизит предмета расчета"},
    {1261, T::STLV, 512, false, "отраслевой реквизит чека"},
    {1262, T::String, 3, false, "идентификатор ФОИВ"},
    {1263, T::String, 10, false, "дата документа основания"},
    {1264, T::String, 32, false, "номер документа основания"},
    {1265, T::String, 256, false, "значение отраслевого реквизита"},
    {1270, T::STLV, 144, false, "операционный реквизит чека"},
    {1271, T::Byte, 1, false, "идентификатор операции"},
    {1272, T::String, 64, false, "данные операции"},
    {1273, T::UnixTime, 4, false, "дата, время операции"},
    {1290, T::BitField, 4, false, "признаки условий применения ККТ"},
    {1291, T::STLV, 48, false, "дробное количество маркированного товара"},
    {1293, T::VLN, 8, false, "числитель"},
    {1294, T::VLN, 8, false, "знаменатель"},
    {2108, T::Byte, 1, false, "мера количества предмета расчета"},
};
// clang-format on

const QHash<int, const FiscalTagInfo *> &index()
{
    static const QHash<int, const FiscalTagInfo *> byNumber = [] {
        QHash<int, const FiscalTagInfo *> h;
        for (const FiscalTagInfo &info : kTags)
            h.insert(info.number, &info);
        return h;
    }();
    return byNumber;
}

QString amountText(quint64 Kopecks)
{
    return QStringLiteral("%1.%2").arg(Kopecks / 100).arg(int(Kopecks % 100), 2, 10, QLatin1Char('0'));
}

void appendLines(const QList<TlvNode> &Nodes, bool ShowTagNumbers, int Indent, QStringList *Lines)
{
    const QString pad(Indent, QLatin1Char(' '));
    for (const TlvNode &node : Nodes) {
        const FiscalTagInfo *info = FindFiscalTag(node.tag);
        QString name = info ? QString::fromUtf8(info->name) : QStringLiteral("тег %1").arg(node.tag);
        if (ShowTagNumbers && info)
            name += QStringLiteral("(%1)").arg(node.tag);
        if (node.composite) {
            *Lines << pad + name + QLatin1Char(':');
            appendLines(node.children, ShowTagNumbers, Indent + 2, Lines);
        } else {
            *Lines << pad + name + QStringLiteral(": ") + FiscalValueText(node);
        }
    }
}

} // namespace

const FiscalTagInfo *FindFiscalTag(int Tag) { return index().value(Tag, nullptr); }

const QList<FiscalTagInfo> &FiscalTags()
{
    static const QList<FiscalTagInfo> all(std::begin(kTags), std::end(kTags));
    return all;
}

QString FiscalValueText(const TlvNode &Node)
{
    const FiscalTagInfo *info = FindFiscalTag(Node.tag);
    if (!info)
        return BytesToHex(Node.value);
    switch (info->type) {
    case FiscalTagType::Byte:
    case FiscalTagType::UInt16:
    case FiscalTagType::UInt32:
    case FiscalTagType::BitField: return QString::number(TlvReader::toUInt(Node.value));
    case FiscalTagType::VLN:
        return info->amount ? amountText(TlvReader::toUInt(Node.value)) : QString::number(TlvReader::toUInt(Node.value));
    case FiscalTagType::FVLN: return TlvReader::fvlnText(Node.value);
    case FiscalTagType::UnixTime: return TlvReader::toTime(Node.value).toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    case FiscalTagType::String: return TlvReader::toString(Node.value);
    case FiscalTagType::STLV: return QString::number(Node.children.size());
    case FiscalTagType::ByteArray: return BytesToHex(Node.value);
    }
    return BytesToHex(Node.value);
}

QStringList FiscalTlvLines(const QList<TlvNode> &Nodes, bool ShowTagNumbers)
{
    QStringList lines;
    appendLines(Nodes, ShowTagNumbers, 0, &lines);
    return lines;
}
