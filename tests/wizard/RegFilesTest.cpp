// The registration pages' files: X5 text files in and out, OFD templates, and the all-or-nothing
// writing they share.
#include "common/CodePage.h"
#include "common/Errors.h"
#include "wizard/frame/WizardDialogs.h"
#include "wizard/registration/untOFDTemplates.h"
#include "wizard/registration/untTextFiles.h"
#include "wizard/registration/untX5Files.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace wizard;

namespace {

// While alive, this process may not write a file past Bytes (the write fails with EFBIG).
class FileSizeLimit {
public:
    // Lowers only the soft RLIMIT_FSIZE and keeps the hard limit from FOld, so the destructor can
    // raise it back without privileges.
    explicit FileSizeLimit(rlim_t Bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &FOld);
        // SIGXFSZ would otherwise terminate the test process at the first write past the limit,
        // instead of letting the write return an error.
        FOldSignal = std::signal(SIGXFSZ, SIG_IGN);
        // Starts from the current limits so rlim_max is passed back to setrlimit unchanged.
        rlimit limit = FOld;
        limit.rlim_cur = Bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores the size limit and the previous SIGXFSZ handler, so tests run after the scope can
    // write files of any size.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FOldSignal);
    }

private:
    // The limits in force before construction, restored on destruction.
    rlimit FOld{};
    // The SIGXFSZ handler that std::signal replaced.
    void (*FOldSignal)(int) = nullptr;
};

// The "<missing>" marker makes an absent file fail any byte comparison visibly instead of matching
// an empty expectation.
QByteArray FileBytes(const QString &Name)
{
    QFile f(Name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Writes the bytes as given, with no text encoding or line-end conversion, so tests control the
// exact file content.
void PutFile(const QString &Name, const QByteArray &Bytes)
{
    QFile f(Name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Bytes);
}

// Runs Step and returns the EError message, or "<no error>" when nothing was thrown. Exceptions of
// other types are not caught.
QString ErrorOf(const std::function<void()> &Step)
{
    try {
        Step();
    } catch (const EError &e) {
        return e.Message();
    }
    return QStringLiteral("<no error>");
}

// A registration parameters file as the customer's system writes it.
QStringList ParamLines()
{
    return {
        QStringLiteral("Параметры регистрации"),
        QStringLiteral("===================================="),
        QStringLiteral("наименование пользователя: ООО \"Ромашка\""),
        QStringLiteral("Адрес: г. Москва, ул. Ленина, 1"),
        QStringLiteral("ИНН ОФД: 7707083893"),
        QStringLiteral("ИНН пользователя: 7712345671"),
        QStringLiteral("рег. номер ККТ: 0000000001016129"),
        QStringLiteral("системы налогообложения: 1"),
        QStringLiteral("Признак банковского агента: 1"),
        QStringLiteral("Признак банковского субагента: 0"),
        QStringLiteral("признак платежного агента: 1 "),
        QStringLiteral("Признак платежного субагента: yes"),
        QStringLiteral("автономный режим: 1"),
        QStringLiteral("признак АС БСО: 0"),
        QStringLiteral("признак шифрования: 1"),
        QStringLiteral("автоматический режим: 1"),
        QStringLiteral("признак услуги: 0"),
        QStringLiteral("признак расчетов в интернете: 0"),
        QStringLiteral("признак лотереи: 1"),
        QStringLiteral("признак развозной торговли: 0"),
        QStringLiteral("признак продажи подакцизных товаров: 1"),
        QStringLiteral("признак проведения игр: 0"),
        QStringLiteral("признак платежный терминал: 1"),
        QStringLiteral("признак установки принтера в автомате: 0"),
        QStringLiteral("место расчетов: Магазин №5"),
        QStringLiteral("наименование ОФД: ООО \"ОФД\""),
        QStringLiteral("Сервер ОФД: ofd.example.ru"),
        QStringLiteral("порт: 21101"),
    };
}

// Agent and WorkMode start at 0xFF, so the assertions prove the reader assigns each mask whole
// rather than OR-ing bits into old values.
TEST(X5Files, ReadsARegistrationParametersFile)
{
    TRegParams p;
    p.Agent = 0xFF;
    p.WorkMode = 0xFF;
    ReadX5RegParams(ParamLines(), p);
    EXPECT_EQ(p.User, QStringLiteral("ООО \"Ромашка\""));
    EXPECT_EQ(p.Address, QStringLiteral("г. Москва, ул. Ленина, 1"));
    // "ИНН ОФД:" comes first in the file but never counts for the user's number.
    EXPECT_EQ(p.INN, QStringLiteral("7712345671"));
    EXPECT_EQ(p.RNM, QStringLiteral("0000000001016129"));
    // A tax-system value n becomes bit n of the mask: "1" gives 1 << 1.
    EXPECT_EQ(p.TaxSystem, 1 << 1);
    EXPECT_EQ(p.Agent, (1 << 0) | (1 << 2)); // "1 " is true, "yes" is not
    // The three work-mode flags set to 1 in the file give bits 0 to 2.
    EXPECT_EQ(p.WorkMode, (1 << 1) | (1 << 0) | (1 << 2));
    EXPECT_TRUE(p.LotterySign);
    EXPECT_FALSE(p.DeliveryTradeSign);
    EXPECT_TRUE(p.ExciseSign);
    EXPECT_FALSE(p.GameSign);
    EXPECT_TRUE(p.PayTerminalSign);
    EXPECT_FALSE(p.PrinterInAutomat);
    EXPECT_EQ(p.PayPlace, QStringLiteral("Магазин №5"));
    EXPECT_EQ(p.OFDName, QStringLiteral("ООО \"ОФД\""));
    EXPECT_EQ(p.OFDINN, QStringLiteral("7707083893"));
    EXPECT_EQ(p.OFDServer, QStringLiteral("ofd.example.ru"));
    EXPECT_EQ(p.OFDPort, 21101); // found by "Порт" although written in lower case
    // The X5 flags that are additional work modes, and nothing else.
    EXPECT_EQ(X5WorkModeEx(p), (1 << 0) | (1 << 2));
}

// Each case differs from the good file in one line, so the expected message names just that fault.
TEST(X5Files, RefusesBadFilesNamingWhatIsWrong)
{
    // with() edits a copy of ParamLines: a negative Line appends Text, a null Text removes the
    // line, and anything else replaces it.
    const auto with = [](int Line, const QString &Text) {
        QStringList lines = ParamLines();
        if (Line < 0)
            lines << Text;
        else if (Text.isNull())
            lines.removeAt(Line);
        else
            lines[Line] = Text;
        return lines;
    };
    struct {
        const char *what;
        QStringList lines;
        QString error;
    } cases[] = {
        {"missing key", with(6, QString()), QStringLiteral("Не найден атрибут файла: рег. номер ККТ")},
        {"tax system 6", with(7, QStringLiteral("системы налогообложения: 6")),
         QStringLiteral("Некорректная система налогообложения: 6")},
        {"tax system -1", with(7, QStringLiteral("системы налогообложения: -1")),
         QStringLiteral("Некорректная система налогообложения: -1")},
        {"tax system junk", with(7, QStringLiteral("системы налогообложения: 1a")),
         QStringLiteral("Некорректное значение атрибута файла\"системы налогообложения\": 1a")},
        {"tax system beyond 32 bits", with(7, QStringLiteral("системы налогообложения: 4294967297")),
         QStringLiteral("Некорректное значение атрибута файла\"системы налогообложения\": 4294967297")},
        {"port junk", with(27, QStringLiteral("Порт: 21101x")), QStringLiteral("Некорректное значение атрибута файла\"Порт\": 21101x")},
        {"port wraps in 16 bits", with(27, QStringLiteral("Порт: 70000")), QStringLiteral("Некорректное значение атрибута файла\"Порт\": 70000")},
        {"port zero", with(27, QStringLiteral("Порт: 0")), QStringLiteral("Некорректное значение атрибута файла\"Порт\": 0")},
        {"port hexadecimal", with(27, QStringLiteral("Порт: $5225")), QStringLiteral("Некорректное значение атрибута файла\"Порт\": $5225")},
        {"repeated key", with(-1, QStringLiteral("ИНН пользователя: 500100732259")),
         QStringLiteral("Атрибут файла \"ИНН пользователя\" повторяется в строке 29")},
        {"over-long INN", with(5, QStringLiteral("ИНН пользователя: 7712345671000")),
         QStringLiteral("Слишком длинное значение атрибута файла \"ИНН пользователя\" в строке 6: допустимо не более 12 знаков")},
        {"over-long server", with(26, QStringLiteral("Сервер ОФД: ") + QString(65, QLatin1Char('s'))),
         QStringLiteral("Слишком длинное значение атрибута файла \"Сервер ОФД\" в строке 27: допустимо не более 64 знаков")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh TRegParams per case keeps values read by an earlier case from affecting the
        // next.
        TRegParams p;
        EXPECT_EQ(ErrorOf([&] { ReadX5RegParams(c.lines, p); }).toStdString(), c.error.toStdString());
    }
}

// X5FileName joins yyyyMMdd, the document type as two digits, the code and the serial with "_".
// X5FNModelText knows models 1 and 2 and gives an empty string otherwise.
TEST(X5Files, ProposedNames)
{
    EXPECT_EQ(X5FileName(QDate(2025, 3, 5), kX5DocKKTParams, QStringLiteral("77"), QStringLiteral("0123456789")),
              QStringLiteral("20250305_04_77_0123456789.txt"));
    EXPECT_EQ(X5FileName(QDate(2024, 12, 31), kX5DocCloseFN, QStringLiteral("1"), QStringLiteral("5")),
              QStringLiteral("20241231_03_1_5.txt"));
    EXPECT_EQ(X5FNModelText(1), QStringLiteral("ФН Шифровальное (криптографическое) средство защиты фискальных данных "
                                              "фискальный накопитель ФН-1.05"));
    EXPECT_EQ(X5FNModelText(3), QString());
    EXPECT_EQ(X5FNModelText(-1), QString());
}

// Written in code page 1251 with CRLF after every line, the last one included. The "Производитель"
// line comes from X5KKTParamsLines itself, not from the record.
TEST(X5Files, WritesTheRegisterParametersFileByteForByte)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("p.txt"));
    // Record fields in file order: code, register serial, model, storage serial, storage model
    // text, version, machine number.
    TX5KKTParamsRec r{QStringLiteral("77"), QStringLiteral("0123456789"), QStringLiteral("Тарвел-Ф"),
                      QStringLiteral("9999078900001234"), X5FNModelText(2), QStringLiteral("152"), QStringLiteral("12")};
    WriteTextLines(name, X5KKTParamsLines(r));
    const QString expected = QStringLiteral(
        "Параметры ФР\r\n====================================\r\nКод завода: 77\r\nзав. номер ККТ: 0123456789\r\n"
        "Модель ККТ: Тарвел-Ф\r\nзав. номер ФН: 9999078900001234\r\nМодель ФН: ФН Шифровальное (криптографическое) средство "
        "защиты фискальных данных фискальный накопитель ФН-1.1\r\nВерсия модели: 152\r\nНомер автомата: 12\r\n"
        "Производитель: Brannock\r\n");
    EXPECT_EQ(FileBytes(name), StringToCp1251(expected));
}

// Builds a re-registration report, checks chosen values through their keys, then checks that the
// lines survive a file round trip.
TEST(X5Files, RegistrationReportRoundTripsThroughItsKeys)
{
    TRegParams p;
    p.FirstTime = false;
    p.NewFN = true;
    p.User = QStringLiteral("ИП Петров");
    p.Address = QStringLiteral("Тверь");
    p.INN = QStringLiteral("500100732259");
    p.RNM = QStringLiteral("0000000001016129");
    p.KKTSerial = QStringLiteral("0000000000012345");
    // With bits 4 and 5 set, the tax-system line reads "4".
    p.TaxSystem = (1 << 4) | (1 << 5);
    // Agent bit 3 shows as payment subagent 1 and bank agent 0.
    p.Agent = 1 << 3;
    // Work-mode bits 4 and 5 show as АС БСО 1 and internet payments 1.
    p.WorkMode = (1 << 4) | (1 << 5);
    p.LotterySign = true;
    p.DocType = 2;
    p.ReasonCode = 1;
    p.FFD = 2;
    p.VersionKKT = QStringLiteral("001");
    p.FNSerial = QStringLiteral("9999078900001234");
    p.DateTime = 45721.5 + 1.0 / 86400 * 7; // 05.03.2025 12:00:07
    p.DocNumber = 7;
    p.FiscalSign = QStringLiteral("123");
    p.Cashier = QStringLiteral("Кассир Петров");
    const QStringList lines = X5RegReportLines(p);
    // 40 lines for a re-registration. The reason-code line is present because FirstTime is false.
    ASSERT_EQ(lines.size(), 40);
    EXPECT_EQ(lines[0], QStringLiteral("Отчёт о регистрации"));
    EXPECT_EQ(lines[1], QString(36, QLatin1Char('=')));
    const auto value = [&](const char *Key) {
        const QString prefix = QString::fromUtf8(Key) + QStringLiteral(": ");
        for (const QString &line : lines)
            if (line.startsWith(prefix))
                return line.mid(prefix.size());
        return QStringLiteral("<none>");
    };
    EXPECT_EQ(value("системы налогообложения"), QStringLiteral("4"));
    EXPECT_EQ(value("признак лотереи"), QStringLiteral("1"));
    EXPECT_EQ(value("признак платежного субагента"), QStringLiteral("1"));
    EXPECT_EQ(value("признак банковского агента"), QStringLiteral("0"));
    EXPECT_EQ(value("признак АС БСО"), QStringLiteral("1"));
    EXPECT_EQ(value("признак расчетов в интернете"), QStringLiteral("1"));
    EXPECT_EQ(value("Код причины перерегистрации"), QStringLiteral("1"));
    EXPECT_EQ(value("адрес сайта ФНС"), X5TaxOfficeURL());
    EXPECT_EQ(value("дата, время"), QStringLiteral("05.03.2025 12:00:07"));
    EXPECT_EQ(value("кассир"), QStringLiteral("Кассир Петров"));
    EXPECT_EQ(lines.last(), QStringLiteral("кассир: Кассир Петров"));

    // A first registration has no reason line; no tax system gives nothing after the colon.
    p.FirstTime = true;
    p.NewFN = false;
    p.TaxSystem = 0;
    const QStringList first = X5RegReportLines(p);
    // Dropping the reason line leaves 39 lines. TaxSystem 0 still writes the key with an empty
    // value.
    EXPECT_EQ(first.size(), 39);
    EXPECT_TRUE(first.contains(QStringLiteral("системы налогообложения: ")));
    EXPECT_FALSE(first.join(QLatin1Char('\n')).contains(QStringLiteral("Код причины")));

    // Written and read back as a file, the lines come back as they were.
    QTemporaryDir dir;
    WriteTextLines(dir.filePath(QStringLiteral("r.txt")), lines);
    // ReadTextLines reverses WriteTextLines exactly, including the Cyrillic text through code page
    // 1251.
    EXPECT_EQ(ReadTextLines(dir.filePath(QStringLiteral("r.txt"))), lines);
}

// Closing report: 17 lines with a 37-character separator, one longer than the registration
// report's. An empty cashier INN leaves only the key. A whole day count prints as 00:00:00.
TEST(X5Files, ClosingReport)
{
    TX5CloseFNRec r;
    r.UserName = QStringLiteral("ООО");
    r.FFD = 4;
    r.SessionNumber = 12;
    r.DateTime = 45721.0;
    r.DocNumber = 99;
    const QStringList lines = X5CloseFNLines(r);
    ASSERT_EQ(lines.size(), 17);
    EXPECT_EQ(lines[1], QString(37, QLatin1Char('=')));
    EXPECT_EQ(lines[2], QStringLiteral("Тип документа: 3"));
    EXPECT_EQ(lines[10], QStringLiteral("номер смены: 12"));
    EXPECT_EQ(lines[12], QStringLiteral("ИНН кассира: "));
    EXPECT_EQ(lines[14], QStringLiteral("дата, время: 05.03.2025 00:00:00"));
}

// DecodeTextFile follows a byte order mark: EF BB BF for UTF-8, FF FE for UTF-16 LE, FE FF for
// UTF-16 BE. Without one it uses code page 1251. Lines split on both CRLF and LF, and a final
// newline adds no empty line.
TEST(TextFiles, HonoursByteOrderMarks)
{
    const QString text = QStringLiteral("ИНН пользователя: 7712345671\r\nПорт: 1\n");
    struct {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"code page 1251", StringToCp1251(text)},
        {"UTF-8 with its mark", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
        {"UTF-16 LE", QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2)},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = dir.filePath(QStringLiteral("f.txt"));
        PutFile(name, c.bytes);
        EXPECT_EQ(ReadTextLines(name), QStringList({QStringLiteral("ИНН пользователя: 7712345671"), QStringLiteral("Порт: 1")}));
    }
    // The big-endian case is built by hand, high byte first for each code unit.
    QByteArray be("\xFE\xFF");
    for (QChar ch : QStringLiteral("Ж"))
        be += char(ch.unicode() >> 8), be += char(ch.unicode() & 0xFF);
    EXPECT_EQ(DecodeTextFile(be), QStringLiteral("Ж"));
    // UTF-8 without a mark is taken as code page 1251, as the format says.
    EXPECT_NE(DecodeTextFile(QStringLiteral("Ж").toUtf8()), QStringLiteral("Ж"));
    // A file that cannot be opened raises EFileError rather than returning no lines.
    EXPECT_THROW(ReadTextLines(dir.filePath(QStringLiteral("none.txt"))), EFileError);
}

// WriteTextLines must fail without touching the existing file. The 200 lines of about 29 bytes
// each in 1251 far exceed the 1000-byte limit.
TEST(TextFiles, AFailedWriteKeepsTheOldFileAndSaysSo)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("report.txt"));
    PutFile(name, "old report\r\n");
    const QStringList lines(200, QStringLiteral("строка отчета о регистрации"));
    QString error;
    {
        FileSizeLimit limit(1000); // the disk fills up after 1000 bytes
        error = ErrorOf([&] { WriteTextLines(name, lines); });
    }
    // The message is the prefix with the full path, then a non-empty reason from the failed write.
    const QString prefix = QStringLiteral("Не удается записать файл \"") + name + QStringLiteral("\". ");
    EXPECT_TRUE(error.startsWith(prefix) && error.size() > prefix.size()) << error.toStdString();
    EXPECT_EQ(FileBytes(name), QByteArray("old report\r\n"));
    // Only report.txt remains, so no partly written helper file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({QStringLiteral("report.txt")}));
    // A folder that does not exist.
    EXPECT_THROW(WriteTextLines(dir.filePath(QStringLiteral("no/such/r.txt")), lines), EFileError);
    // With room enough the new text replaces the old.
    WriteTextLines(name, lines);
    EXPECT_EQ(ReadTextLines(name), lines);
}

// Field order matches the element order checked in RoundTripAndLayout. The quote and "&" in the
// name make writing and reading go through XML escaping.
TOFDTemplate SampleTemplate()
{
    return {QStringLiteral("ofd.example.ru"), QStringLiteral("21101"), QStringLiteral("ООО \"ОФД & Ко\""),
            QStringLiteral("www.ofd.example.ru"), QStringLiteral("7707083893"), QStringLiteral("www.nalog.gov.ru"),
            QStringLiteral("km.example.ru"), QStringLiteral("7777"), QStringLiteral("kkt@example.ru")};
}

// Writing then reading must give an equal template. The file starts with a UTF-8 XML declaration,
// and each element sits on its own line, indented four spaces, in a fixed order.
TEST(OFDTemplates, RoundTripAndLayout)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("t.xml"));
    WriteOFDTemplate(name, SampleTemplate());
    EXPECT_EQ(ReadOFDTemplate(name), SampleTemplate());
    const QString xml = QString::fromUtf8(FileBytes(name));
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"))) << xml.toStdString();
    const QStringList elements = {"OFDServer", "OFDPort", "OFDName", "OFDUrl", "INNOFD", "TaxOfficeURL", "ServerKM", "PortKM", "SenderEmail"};
    // last tracks the previous match, so each element must appear after the one before it.
    qsizetype last = xml.indexOf(QStringLiteral("<OFDParams>"));
    ASSERT_GE(last, 0);
    for (const QString &e : elements) {
        const qsizetype at = xml.indexOf(QStringLiteral("\n    <") + e + QLatin1Char('>'));
        EXPECT_GT(at, last) << e.toStdString(); // indented, in this order
        last = at;
    }
    // A missing element leaves its value empty.
    const TOFDTemplate partial = ParseOFDTemplate("<OFDParams><OFDName>X</OFDName></OFDParams>");
    EXPECT_EQ(partial.OFDName, QStringLiteral("X"));
    EXPECT_TRUE(partial.OFDServer.isEmpty());
    EXPECT_TRUE(partial.PortKM.isEmpty());
}

// Each message starts with the line the XML reader stopped on. Syntax errors carry the reader's
// own text after ": ", which is not compared. Ports here may be 0..65535, unlike the OFD page,
// which wants 1..65535. INNOFD may have at most 12 characters, and nested elements are refused.
TEST(OFDTemplates, RefusesMalformedFilesNamingTheLine)
{
    struct {
        const char *what;
        QByteArray xml;
        const char *error;
    } cases[] = {
        {"not XML", "OFDServer=1", "Ошибка в шаблоне ОФД, строка 1: "},
        {"another root", "<?xml version=\"1.0\"?>\n<Params/>", "Ошибка в шаблоне ОФД, строка 2: корневой элемент должен быть OFDParams"},
        {"unknown element", "<OFDParams>\n<OFDName>a</OFDName>\n<Server>b</Server>\n</OFDParams>",
         "Ошибка в шаблоне ОФД, строка 3: неизвестный элемент Server"},
        {"repeated element", "<OFDParams>\n<OFDPort>1</OFDPort>\n<OFDPort>2</OFDPort>\n</OFDParams>",
         "Ошибка в шаблоне ОФД, строка 3: элемент OFDPort повторяется"},
        {"port junk", "<OFDParams>\n\n<OFDPort>21101a</OFDPort></OFDParams>",
         "Ошибка в шаблоне ОФД, строка 3: в элементе OFDPort должен быть номер порта от 0 до 65535, а не \"21101a\""},
        {"port too big", "<OFDParams><PortKM>70000</PortKM></OFDParams>",
         "Ошибка в шаблоне ОФД, строка 1: в элементе PortKM должен быть номер порта от 0 до 65535, а не \"70000\""},
        {"over-long INN", "<OFDParams>\n<INNOFD>7707083893000</INNOFD></OFDParams>",
         "Ошибка в шаблоне ОФД, строка 2: значение элемента INNOFD длиннее 12 знаков"},
        {"nested element", "<OFDParams>\n<OFDName><b>x</b></OFDName></OFDParams>", "Ошибка в шаблоне ОФД, строка 2: "},
        {"cut short", "<OFDParams>\n<OFDName>x</OFDName>\n", "Ошибка в шаблоне ОФД, строка 3: "},
        {"empty file", "", "Ошибка в шаблоне ОФД, строка 1: "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Only the prefix is compared, so the reader's wording may change without breaking the
        // cases.
        const QString error = ErrorOf([&] { ParseOFDTemplate(c.xml); });
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.error))) << error.toStdString();
    }
}

// XDG_DATA_DIRS is pointed at a temporary folder that plays the system-wide data location. This
// lets the test show the user folder's files listed first, and the system copy of a name the user
// already has left out.
TEST(OFDTemplates, FolderIsMadeAndListedWithThePreferredOneFirst)
{
    QTemporaryDir system;
    const QByteArray oldDirs = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_DIRS", system.path().toUtf8());
    // OFDTemplatesDir creates the folder under the writable generic data location if it is
    // missing.
    const QString dir = OFDTemplatesDir();
    EXPECT_TRUE(QDir(dir).exists());
    EXPECT_TRUE(dir.startsWith(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)));
    EXPECT_TRUE(dir.endsWith(QStringLiteral("TestZelmar/Enrolla/Templates")));
    // readme.txt is written as well, to show that only .xml files are listed.
    for (const char *name : {"Альфа.xml", "ЯРУС (ОФД-Я).xml", "бета.xml", "readme.txt"})
        WriteOFDTemplate(QDir(dir).filePath(QString::fromUtf8(name)), SampleTemplate());
    const QString systemDir = system.filePath(QStringLiteral("TestZelmar/Enrolla/Templates"));
    ASSERT_TRUE(QDir().mkpath(systemDir));
    WriteOFDTemplate(QDir(systemDir).filePath(QStringLiteral("Общий.xml")), SampleTemplate());
    WriteOFDTemplate(QDir(systemDir).filePath(QStringLiteral("Альфа.xml")), {}); // the user's own wins
    QStringList names;
    for (const QString &path : ListOFDTemplates())
        names << QFileInfo(path).fileName();
    EXPECT_EQ(names, QStringList({QStringLiteral("ЯРУС (ОФД-Я).xml"), QStringLiteral("Альфа.xml"), QStringLiteral("бета.xml"),
                                  QStringLiteral("Общий.xml")}));
    // Entry 1, "Альфа.xml", comes from the user's folder, not the empty system copy written above.
    EXPECT_TRUE(ListOFDTemplates().at(1).startsWith(dir));
    // Removing every listed file keeps later tests from seeing these templates. The system copies
    // live in the temporary folder anyway.
    for (const QString &path : ListOFDTemplates())
        QFile::remove(path);
    // Restores XDG_DATA_DIRS, unsetting it when it was not set before, so later tests see the
    // original data folders.
    if (oldDirs.isNull())
        qunsetenv("XDG_DATA_DIRS");
    else
        qputenv("XDG_DATA_DIRS", oldDirs);
}

} // namespace

// Reports are saved first where the user keeps documents; an account without that folder is
// offered its home folder rather than wherever the program happened to be started from.
TEST(ReportFolder, IsTheDocumentsFolderWhenItExistsElseHome)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString documents = dir.filePath(QStringLiteral("docs"));
    // On Linux, Qt reads the user's documents folder from user-dirs.dirs under XDG_CONFIG_HOME, so
    // writing that file chooses the folder under test.
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    ASSERT_FALSE(config.isEmpty()) << "the test program gives every run its own configuration folder";
    ASSERT_TRUE(QDir().mkpath(config));
    QFile userDirs(config + QStringLiteral("/user-dirs.dirs"));
    ASSERT_TRUE(userDirs.open(QIODevice::WriteOnly));
    // The folder is named before it exists, so the first call must fall back to home.
    userDirs.write("XDG_DOCUMENTS_DIR=\"" + documents.toUtf8() + "\"\n");
    userDirs.close();
    // Forget removes user-dirs.dirs on every way out of the test, including a failed ASSERT.
    struct Forget {
        QString path;
        ~Forget() { QFile::remove(path); }
    } forget{userDirs.fileName()};

    EXPECT_EQ(wizard::DocumentsFolder().toStdString(), QDir::homePath().toStdString());
    ASSERT_TRUE(QDir().mkpath(documents));
    EXPECT_EQ(wizard::DocumentsFolder().toStdString(), documents.toStdString());
}
