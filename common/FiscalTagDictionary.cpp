/*
 * Holds a fixed table of fiscal tags and turns parsed TLV nodes into readable text. kTags is the
 * single source of entries: index() hashes it by tag number on first use for FindFiscalTag, and
 * FiscalTags() copies it into a list. FiscalValueText picks a rendering from the dictionary type
 * of the node's tag and falls back to hexadecimal for tags not in the table. FiscalTlvLines walks
 * a node tree depth first through appendLines, which names each node from the table, recurses into
 * composite nodes with two more spaces of indent, and asks FiscalValueText for every other value.
 */
#include "common/FiscalTagDictionary.h"

#include "common/BinUtils.h"
#include "common/LangUtils.h"

#include <QHash>
#include <algorithm>

namespace {

using T = FiscalTagType;

// clang-format off
const FiscalTagInfo kTags[] = {
    // Document kinds (the composite that carries a whole document to the OFD).
    {1, T::STLV, 0xFFFF, false, FIXED_("отчет о регистрации")},
    {2, T::STLV, 0xFFFF, false, FIXED_("отчет об открытии смены")},
    {3, T::STLV, 0xFFFF, false, FIXED_("кассовый чек")},
    {4, T::STLV, 0xFFFF, false, FIXED_("бланк строгой отчетности")},
    {5, T::STLV, 0xFFFF, false, FIXED_("отчет о закрытии смены")},
    {6, T::STLV, 0xFFFF, false, FIXED_("отчет о закрытии фискального накопителя")},
    {7, T::STLV, 0xFFFF, false, FIXED_("подтверждение оператора")},
    {11, T::STLV, 0xFFFF, false, FIXED_("отчет об изменении параметров регистрации")},
    {21, T::STLV, 0xFFFF, false, FIXED_("отчет о текущем состоянии расчетов")},
    {31, T::STLV, 0xFFFF, false, FIXED_("кассовый чек коррекции")},
    {41, T::STLV, 0xFFFF, false, FIXED_("бланк строгой отчетности коррекции")},

    {1001, T::Byte, 1, false, FIXED_("автоматический режим")},
    {1002, T::Byte, 1, false, FIXED_("автономный режим")},
    {1005, T::String, 256, false, FIXED_("адрес оператора перевода")},
    {1008, T::String, 64, false, FIXED_("телефон или электронный адрес покупателя")},
    {1009, T::String, 256, false, FIXED_("адрес расчетов")},
    {1012, T::UnixTime, 4, false, FIXED_("дата, время")},
    {1013, T::String, 20, false, FIXED_("заводской номер ККТ")},
    {1016, T::String, 12, false, FIXED_("ИНН оператора перевода")},
    {1017, T::String, 12, false, FIXED_("ИНН ОФД")},
    {1018, T::String, 12, false, FIXED_("ИНН пользователя")},
    {1020, T::VLN, 6, true, FIXED_("сумма расчета, указанного в чеке (БСО)")},
    {1021, T::String, 64, false, FIXED_("кассир")},
    {1023, T::FVLN, 8, false, FIXED_("количество предмета расчета")},
    {1026, T::String, 64, false, FIXED_("наименование оператора перевода")},
    {1030, T::String, 128, false, FIXED_("наименование предмета расчета")},
    {1031, T::VLN, 6, true, FIXED_("сумма по чеку (БСО) наличными")},
    {1036, T::String, 20, false, FIXED_("номер автомата")},
    {1037, T::String, 20, false, FIXED_("регистрационный номер ККТ")},
    {1038, T::UInt32, 4, false, FIXED_("номер смены")},
    {1040, T::UInt32, 4, false, FIXED_("номер ФД")},
    {1041, T::String, 16, false, FIXED_("номер ФН")},
    {1042, T::UInt32, 4, false, FIXED_("номер чека за смену")},
    {1043, T::VLN, 6, true, FIXED_("стоимость предмета расчета")},
    {1044, T::String, 24, false, FIXED_("операция платежного агента")},
    {1046, T::String, 256, false, FIXED_("наименование ОФД")},
    {1048, T::String, 256, false, FIXED_("наименование пользователя")},
    {1050, T::Byte, 1, false, FIXED_("признак исчерпания ресурса ФН")},
    {1051, T::Byte, 1, false, FIXED_("признак необходимости срочной замены ФН")},
    {1052, T::Byte, 1, false, FIXED_("признак заполнения памяти ФН")},
    {1053, T::Byte, 1, false, FIXED_("признак превышения времени ожидания ответа ОФД")},
    {1054, T::Byte, 1, false, FIXED_("признак расчета")},
    {1055, T::Byte, 1, false, FIXED_("применяемая система налогообложения")},
    {1056, T::Byte, 1, false, FIXED_("признак шифрования")},
    {1057, T::Byte, 1, false, FIXED_("признак агента")},
    {1059, T::STLV, 1024, false, FIXED_("предмет расчета")},
    {1060, T::String, 256, false, FIXED_("адрес сайта ФНС")},
    {1062, T::Byte, 1, false, FIXED_("системы налогообложения")},
    {1073, T::String, 19, false, FIXED_("телефон платежного агента")},
    {1074, T::String, 19, false, FIXED_("телефон оператора по приему платежей")},
    {1075, T::String, 19, false, FIXED_("телефон оператора перевода")},
    {1077, T::ByteArray, 6, false, FIXED_("ФПД")},
    {1078, T::ByteArray, 18, false, FIXED_("ФПО")},
    {1079, T::VLN, 6, true, FIXED_("цена за единицу предмета расчета")},
    {1081, T::VLN, 6, true, FIXED_("сумма по чеку (БСО) безналичными")},
    {1082, T::VLN, 6, true, FIXED_("сумма оплаты безналичными")},
    {1084, T::STLV, 320, false, FIXED_("дополнительный реквизит пользователя")},
    {1085, T::String, 64, false, FIXED_("наименование дополнительного реквизита пользователя")},
    {1086, T::String, 256, false, FIXED_("значение дополнительного реквизита пользователя")},
    {1097, T::UInt32, 4, false, FIXED_("количество непереданных ФД")},
    {1098, T::UnixTime, 4, false, FIXED_("дата первого из непереданных ФД")},
    {1101, T::Byte, 1, false, FIXED_("код причины перерегистрации")},
    {1102, T::VLN, 6, true, FIXED_("сумма НДС чека по ставке 22%")},
    {1103, T::VLN, 6, true, FIXED_("сумма НДС чека по ставке 10%")},
    {1104, T::VLN, 6, true, FIXED_("сумма расчета по чеку с НДС по ставке 0%")},
    {1105, T::VLN, 6, true, FIXED_("сумма расчета по чеку без НДС")},
    {1106, T::VLN, 6, true, FIXED_("сумма НДС чека по расч. ставке 22/122")},
    {1107, T::VLN, 6, true, FIXED_("сумма НДС чека по расч. ставке 10/110")},
    {1108, T::Byte, 1, false, FIXED_("признак ККТ для расчетов только в Интернет")},
    {1109, T::Byte, 1, false, FIXED_("признак расчетов за услуги")},
    {1110, T::Byte, 1, false, FIXED_("признак АС БСО")},
    {1111, T::UInt32, 4, false, FIXED_("общее количество ФД за смену")},
    {1116, T::UInt32, 4, false, FIXED_("номер первого непереданного документа")},
    {1117, T::String, 64, false, FIXED_("адрес электронной почты отправителя чека")},
    {1118, T::UInt32, 4, false, FIXED_("количество кассовых чеков (БСО) за смену")},
    {1120, T::VLN, 6, true, FIXED_("сумма НДС чека по ставке 5%")},
    {1121, T::VLN, 6, true, FIXED_("сумма НДС чека по ставке 7%")},
    {1122, T::VLN, 6, true, FIXED_("сумма НДС чека по расч. ставке 5/105")},
    {1123, T::VLN, 6, true, FIXED_("сумма НДС чека по расч. ставке 7/107")},
    {1126, T::Byte, 1, false, FIXED_("признак проведения лотереи")},
    {1129, T::STLV, 116, false, FIXED_("счетчики операций \"приход\"")},
    {1130, T::STLV, 116, false, FIXED_("счетчики операций \"возврат прихода\"")},
    {1131, T::STLV, 116, false, FIXED_("счетчики операций \"расход\"")},
    {1132, T::STLV, 116, false, FIXED_("счетчики операций \"возврат расхода\"")},
    {1133, T::STLV, 216, false, FIXED_("счетчики операций по чекам коррекции")},
    {1134, T::UInt32, 4, false, FIXED_("количество чеков (БСО) со всеми признаками расчетов")},
    {1135, T::UInt32, 4, false, FIXED_("количество чеков по признаку расчетов")},
    {1136, T::VLN, 8, true, FIXED_("итоговая сумма в чеках (БСО) наличными")},
    {1138, T::VLN, 8, true, FIXED_("итоговая сумма в чеках (БСО) безналичными")},
    {1139, T::VLN, 8, true, FIXED_("сумма НДС по ставке 22%")},
    {1140, T::VLN, 8, true, FIXED_("сумма НДС по ставке 10%")},
    {1141, T::VLN, 8, true, FIXED_("сумма НДС по расч. ставке 22/122")},
    {1142, T::VLN, 8, true, FIXED_("сумма НДС по расч. ставке 10/110")},
    {1143, T::VLN, 8, true, FIXED_("сумма расчетов с НДС по ставке 0%")},
    {1157, T::STLV, 708, false, FIXED_("счетчики итогов ФН")},
    {1158, T::STLV, 708, false, FIXED_("счетчики итогов непереданных ФД")},
    {1162, T::ByteArray, 32, false, FIXED_("код товара")},
    {1171, T::String, 19, false, FIXED_("телефон поставщика")},
    {1173, T::Byte, 1, false, FIXED_("тип коррекции")},
    {1174, T::STLV, 292, false, FIXED_("основание для коррекции")},
    {1177, T::String, 256, false, FIXED_("описание коррекции")},
    {1178, T::UnixTime, 4, false, FIXED_("дата документа основания для коррекции")},
    {1179, T::String, 32, false, FIXED_("номер документа основания для коррекции")},
    {1183, T::VLN, 8, true, FIXED_("сумма расчетов без НДС")},
    {1187, T::String, 256, false, FIXED_("место расчетов")},
    {1188, T::String, 8, false, FIXED_("версия ККТ")},
    {1189, T::Byte, 1, false, FIXED_("версия ФФД ККТ")},
    {1190, T::Byte, 1, false, FIXED_("версия ФФД ФН")},
    {1192, T::String, 16, false, FIXED_("дополнительный реквизит чека (БСО)")},
    {1193, T::Byte, 1, false, FIXED_("признак проведения азартных игр")},
    {1194, T::STLV, 708, false, FIXED_("счетчики итогов смены")},
    {1197, T::String, 16, false, FIXED_("единица измерения предмета расчета")},
    {1199, T::Byte, 1, false, FIXED_("ставка НДС")},
    {1200, T::VLN, 6, true, FIXED_("сумма НДС за предмет расчета")},
    {1201, T::VLN, 8, true, FIXED_("общая итоговая сумма в чеках (БСО)")},
    {1203, T::String, 12, false, FIXED_("ИНН кассира")},
    {1205, T::BitField, 4, false, FIXED_("коды причин изменения сведений о ККТ")},
    {1206, T::BitField, 1, false, FIXED_("сообщение оператора")},
    {1207, T::Byte, 1, false, FIXED_("признак торговли подакцизными товарами")},
    {1209, T::Byte, 1, false, FIXED_("номер версии ФФД")},
    {1212, T::Byte, 1, false, FIXED_("признак предмета расчета")},
    {1213, T::UInt16, 2, false, FIXED_("ресурс ключей ФП")},
    {1214, T::Byte, 1, false, FIXED_("признак способа расчета")},
    {1215, T::VLN, 6, true, FIXED_("сумма по чеку (БСО) предоплатой (зачетом аванса)")},
    {1216, T::VLN, 6, true, FIXED_("сумма по чеку (БСО) постоплатой (в кредит)")},
    {1217, T::VLN, 6, true, FIXED_("сумма по чеку (БСО) встречным предоставлением")},
    {1218, T::VLN, 8, true, FIXED_("итоговая сумма в чеках (БСО) предоплатами (авансами)")},
    {1219, T::VLN, 8, true, FIXED_("итоговая сумма в чеках (БСО) постоплатами (кредитами)")},
    {1220, T::VLN, 8, true, FIXED_("итоговая сумма в чеках (БСО) встречными предоставлениями")},
    {1221, T::Byte, 1, false, FIXED_("признак установки принтера в автомате")},
    {1222, T::BitField, 1, false, FIXED_("признак агента по предмету расчета")},
    {1223, T::STLV, 512, false, FIXED_("данные агента")},
    {1224, T::STLV, 512, false, FIXED_("данные поставщика")},
    {1225, T::String, 256, false, FIXED_("наименование поставщика")},
    {1226, T::String, 12, false, FIXED_("ИНН поставщика")},
    {1227, T::String, 256, false, FIXED_("покупатель (клиент)")},
    {1228, T::String, 12, false, FIXED_("ИНН покупателя (клиента)")},
    {1229, T::VLN, 6, true, FIXED_("сумма акциза")},
    {1230, T::String, 3, false, FIXED_("код страны происхождения товара")},
    {1235, T::STLV, 256, false, FIXED_("сведения об оплате в безналичном порядке")},
    {1236, T::Byte, 1, false, FIXED_("признак способа оплаты безналичными")},
    {1237, T::String, 128, false, FIXED_("идентификаторы безналичной оплаты")},
    {1238, T::String, 256, false, FIXED_("дополнительные сведения о безналичной оплате")},
    {1243, T::String, 10, false, FIXED_("дата рождения покупателя (клиента)")},
    {1244, T::String, 3, false, FIXED_("гражданство")},
    {1245, T::String, 2, false, FIXED_("код вида документа, удостоверяющего личность")},
    {1246, T::String, 64, false, FIXED_("данные документа, удостоверяющего личность")},
    {1254, T::String, 256, false, FIXED_("адрес покупателя (клиента)")},
    {1256, T::STLV, 1024, false, FIXED_("сведения о покупателе (клиенте)")},
    {1260, T::STLV, 512, false, FIXED_("отраслевой реквизит предмета расчета")},
    {1261, T::STLV, 512, false, FIXED_("отраслевой реквизит чека")},
    {1262, T::String, 3, false, FIXED_("идентификатор ФОИВ")},
    {1263, T::String, 10, false, FIXED_("дата документа основания")},
    {1264, T::String, 32, false, FIXED_("номер документа основания")},
    {1265, T::String, 256, false, FIXED_("значение отраслевого реквизита")},
    {1270, T::STLV, 144, false, FIXED_("операционный реквизит чека")},
    {1271, T::Byte, 1, false, FIXED_("идентификатор операции")},
    {1272, T::String, 64, false, FIXED_("данные операции")},
    {1273, T::UnixTime, 4, false, FIXED_("дата, время операции")},
    {1290, T::BitField, 4, false, FIXED_("признаки условий применения ККТ")},
    {1291, T::STLV, 48, false, FIXED_("дробное количество маркированного товара")},
    {1293, T::VLN, 8, false, FIXED_("числитель")},
    {1294, T::VLN, 8, false, FIXED_("знаменатель")},
    {2106, T::BitField, 1, false, FIXED_("результат проверки сведений о товаре")},
    {2108, T::Byte, 1, false, FIXED_("мера количества предмета расчета")},
};
// clang-format on

const QHash<int, const FiscalTagInfo *> &index()
{
    // Built once, on the first call, from the static table; C++ runs this initialisation exactly
    // once even with concurrent first callers. The stored pointers point into kTags, which lives
    // for the whole program, so callers of FindFiscalTag may keep them.
    static const QHash<int, const FiscalTagInfo *> byNumber = [] {
        QHash<int, const FiscalTagInfo *> h;
        for (const FiscalTagInfo &info : kTags)
            h.insert(info.number, &info);
        return h;
    }();
    return byNumber;
}

// Formats a kopeck count as roubles with exactly two decimals using only whole-number division, so
// no floating-point rounding enters: 12345 gives "123.45", 5 gives "0.05" and 0 gives "0.00".
QString amountText(quint64 Kopecks)
{
    // The remainder is padded to width two with '0' so that 7 kopecks print as ".07" and not ".7".
    return QStringLiteral("%1.%2").arg(Kopecks / 100).arg(int(Kopecks % 100), 2, 10, QLatin1Char('0'));
}

// Appends one line per node to Lines, depth first, so a composite's header line comes right after
// its preceding siblings and right before its own children's lines.
void appendLines(const QList<TlvNode> &Nodes, bool ShowTagNumbers, int Indent, QStringList *Lines)
{
    // Indent counts spaces: the top level passes 0 and each level of nesting adds 2.
    const QString pad(Indent, QLatin1Char(' '));
    for (const TlvNode &node : Nodes) {
        // The same lookup FiscalValueText performs, so a node's name and its value text always
        // come from the same dictionary entry.
        const FiscalTagInfo *info = FindFiscalTag(node.tag);
        // A tag missing from the dictionary is named by its number through the template, so tag
        // 9999 becomes "тег 9999".
        QString name = info ? QString::fromUtf8(info->name) : QStringLiteral(FIXED_("тег %1")).arg(node.tag);
        // The "(tag)" suffix is added only for known tags, since an unknown tag's name already
        // holds its number; with ShowTagNumbers tag 1021 becomes "кассир(1021)" while tag 9999
        // stays "тег 9999".
        if (ShowTagNumbers && info)
            name += QStringLiteral("(%1)").arg(node.tag);
        // Grouping follows the node's own composite flag, not the dictionary type, so an STLV
        // entry whose node is not composite takes the value branch, where FiscalValueText prints
        // its child count.
        if (node.composite) {
            *Lines << pad + name + QLatin1Char(':');
            // Recursion depth equals the nesting depth of the parsed tree; a composite with no
            // children yields only its header line ending in ':'.
            appendLines(node.children, ShowTagNumbers, Indent + 2, Lines);
        } else {
            *Lines << pad + name + QStringLiteral(": ") + FiscalValueText(node);
        }
    }
}

} // namespace

// value() with a default gives null for an unknown tag without inserting anything into the shared
// hash.
const FiscalTagInfo *FindFiscalTag(int Tag) { return index().value(Tag, nullptr); }

const QList<FiscalTagInfo> &FiscalTags()
{
    // Copied once from kTags in the table's row order; the returned reference stays valid for the
    // life of the program.
    static const QList<FiscalTagInfo> all(std::begin(kTags), std::end(kTags));
    return all;
}

QString FiscalValueText(const TlvNode &Node)
{
    // The dictionary entry, not the node, decides how the bytes are read, so a known tag is always
    // read as its listed type.
    const FiscalTagInfo *info = FindFiscalTag(Node.tag);
    // Unknown tags cannot be interpreted, so their raw bytes are shown in hexadecimal.
    if (!info)
        return BytesToHex(Node.value);
    switch (info->type) {
    case FiscalTagType::Byte:
    case FiscalTagType::UInt16:
    case FiscalTagType::UInt32:
    // All four plain integer types share one rendering, the unsigned value in decimal; a bit field
    // therefore shows its combined mask, so bits 0 and 2 set give "5".
    case FiscalTagType::BitField: return QString::number(TlvReader::toUInt(Node.value));
    case FiscalTagType::VLN:
        // Only VLN entries flagged as amounts, such as the receipt sums, are split into roubles
        // and kopecks; counts such as the numerator 1293 and the denominator 1294 stay plain
        // decimals.
        return info->amount ? amountText(TlvReader::toUInt(Node.value)) : QString::number(TlvReader::toUInt(Node.value));
    // FVLN carries its own decimal-point position, so it goes through the reader's own helper
    // instead of amountText.
    case FiscalTagType::FVLN: return TlvReader::fvlnText(Node.value);
    // Times are shown to the minute, so any seconds in the stored value do not appear in the text.
    case FiscalTagType::UnixTime: return TlvReader::toTime(Node.value).toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    case FiscalTagType::String: return TlvReader::toString(Node.value);
    // A composite reaching this point is summarised by how many children it has; FiscalTlvLines
    // lists the children instead for nodes flagged composite.
    case FiscalTagType::STLV: return QString::number(Node.children.size());
    case FiscalTagType::ByteArray: return BytesToHex(Node.value);
    }
    // Reached only when the type holds a value outside the enumerators handled above; the raw
    // hexadecimal keeps the output readable.
    return BytesToHex(Node.value);
}

// Starts the recursive walk at indent 0 and collects every line into one list; an empty Nodes list
// gives an empty result.
QStringList FiscalTlvLines(const QList<TlvNode> &Nodes, bool ShowTagNumbers)
{
    QStringList lines;
    appendLines(Nodes, ShowTagNumbers, 0, &lines);
    return lines;
}
