// What the search reads from outside: port names and hardware identifiers, baud-rate codes,
// firmware dates, and the registers' network announcements.
#include "WizardFixture.h"

#include "common/Errors.h"
#include "common/LogFile.h"
#include "wizard/search/ComportUtils.h"
#include "wizard/search/TCPDeviceSearch.h"
#include "wizard/search/fmuSearchDevice.h"
#include "wizard/search/untUtils2.h"

#include <QFile>

using namespace wizard;

namespace {

// ComNumberFromFriendlyName returns the digits between "(COM" and ")" as an int, or -1 when that
// pattern does not hold. A name with "(LPT1)" before "(COM4)" is refused as a whole. Blanks, signs
// and letters inside the parentheses are refused. A name cut off before ")" is refused. 2147483647
// still parses, but 2147483648 and longer digit runs give -1 instead of wrapping.
TEST(PortNames, NumberFromTheFriendlyName)
{
    // "(COM0)" gives 0, so only -1 means "no port"; callers must not treat 0 as absent.
    const std::pair<const char *, int> cases[] = {
        {"USB Serial Port (COM3)", 3},
        {"Communications Port (COM1)", 1},
        {"Port (COM0)", 0},
        {"Virtual (COM256) extra", 256},
        {"Printer Port (LPT1)", -1},
        {"Odd (LPT1) (COM4)", -1},
        {"Serial port", -1},
        {"Port (COM", -1},
        {"Port (COM5", -1},
        {"Port (COM)", -1},
        {"Port (COMx)", -1},
        {"Port (COM-5)", -1},
        {"Port (COM 5)", -1},
        {"Port (COM99999999999)", -1},
        {"Port (COM2147483647)", 2147483647},
        {"Port (COM2147483648)", -1},
        {"", -1},
    };
    for (const auto &[name, number] : cases)
        EXPECT_EQ(ComNumberFromFriendlyName(QString::fromUtf8(name)), number) << name;
}

// UsbIdsFromHWStr reads "VID_" and "PID_" as hex, case-insensitively. A part that is not four hex
// digits gives 0 while the other part can still parse: "VID_12&PID_2012" gives vid 0 and pid
// 0x2012. A leading "+" is refused too. Exclusion depends only on the parsed ids: vid 0x0E8D with
// pid 0x0003 or 0x2000, and pid 0x2012 under any vid including 0.
TEST(PortNames, UsbIdentifiersAndTheExcludedPorts)
{
    // One row per hardware string: the ids expected from it and whether the search must skip a
    // port carrying it.
    struct TCase {
        const char *HWStr;
        int Vid, Pid;
        bool Excluded;
    };
    const TCase cases[] = {
        {"USB\\VID_0403&PID_6001\\A12345", 0x0403, 0x6001, false},
        {"usb\\vid_1a86&pid_7523", 0x1A86, 0x7523, false},
        {"USB\\VID_0E8D&PID_0003", 0x0E8D, 0x0003, true},
        {"USB\\VID_0e8d&PID_2000", 0x0E8D, 0x2000, true},
        {"USB\\VID_1234&PID_2012", 0x1234, 0x2012, true},
        {"USB\\VID_12", 0, 0, false},
        {"USB\\VID_12&PID_2012", 0, 0x2012, true},
        {"USB\\VID_XYZW&PID_0001", 0, 1, false},
        {"USB\\VID_+123&PID_0001", 0, 1, false},
        {"ACPI\\PNP0501", 0, 0, false},
        {"/dev/pts/7", 0, 0, false},
        {"", 0, 0, false},
        {"VID_", 0, 0, false},
    };
    // Ids and exclusion are checked from the same string, so a parsing change shows in both
    // columns.
    for (const TCase &c : cases) {
        const TUsbIds ids = UsbIdsFromHWStr(QString::fromUtf8(c.HWStr));
        EXPECT_EQ(ids.Vid, c.Vid) << c.HWStr;
        EXPECT_EQ(ids.Pid, c.Pid) << c.HWStr;
        // Only HWStr is filled; the rest of the record stays default, so exclusion must come from
        // the hardware string alone.
        TSerialPortRec port;
        port.HWStr = QString::fromUtf8(c.HWStr);
        EXPECT_EQ(IsExcludedFromSearch(port), c.Excluded) << c.HWStr;
    }
}

// The enumerator is injected as a lambda, so Update runs on a fixed list of six entries instead of
// the machine's ports.
TEST(PortNames, EnumerationKeepsNumberedPortsAndLogsThem)
{
    QTemporaryDir dir;
    // The global logger is pointed at a file in the temporary folder so its text can be read back
    // after Update.
    TLogFile &log = GlobalLogger();
    log.SetFileName(dir.filePath(QStringLiteral("wizard.log")));
    // Logging is switched off right after Update, so later tests do not append to a folder that is
    // about to be deleted.
    log.SetEnabled(true);
    TSerialPorts ports([] {
        return QList<TSystemPortInfo>{
            {QStringLiteral("USB Serial Port (COM3)"), QStringLiteral("USB\\VID_0403&PID_6001")},
            {QStringLiteral("Printer Port (LPT1)"), QStringLiteral("ACPI\\PNP0400")},
            {QStringLiteral("Nameless"), QStringLiteral("ACPI\\PNP0501")},
            {QString(), QStringLiteral("USB\\VID_1111&PID_2222")},
            {QStringLiteral("Unreadable (COM9)"), QString()},
            {QStringLiteral("ttyS0 (COM1)"), QStringLiteral("/dev/ttyS0")},
        };
    });
    ports.Update();
    log.SetEnabled(false);
    // Only COM3 and COM1 are kept. Entries with no COM number or an empty friendly name are
    // dropped, and so is COM9, whose hardware string is empty.
    ASSERT_EQ(ports.Count(), 2);
    // Name is derived from the number ("COM3"), while FriendlyName keeps the enumerator's text
    // unchanged.
    EXPECT_EQ(ports.Items(0).Name, QStringLiteral("COM3"));
    EXPECT_EQ(ports.Items(0).ComNumber, 3);
    EXPECT_EQ(ports.Items(0).FriendlyName, QStringLiteral("USB Serial Port (COM3)"));
    EXPECT_EQ(ports.Items(1).Name, QStringLiteral("COM1"));
    // IndexOfComNumber returns the position in the kept list, not the COM number; COM1 sits at
    // index 1 because entries keep enumeration order.
    EXPECT_EQ(ports.IndexOfComNumber(1), 1);
    // COM9 was dropped during enumeration, so it cannot be found by number either.
    EXPECT_EQ(ports.IndexOfComNumber(9), -1);

    QFile file(dir.filePath(QStringLiteral("wizard.log")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromLocal8Bit(file.readAll());
    // Each kept port is logged as its name, friendly name, hardware string and ids as four-digit
    // hex. A separator line follows. An unparsable hardware string such as "/dev/ttyS0" logs
    // vid=0000 pid=0000.
    for (const char *line : {"[DEBUG] EnumPorts", "[DEBUG]   COM3", "[DEBUG]   USB Serial Port (COM3)",
                             "[DEBUG]   USB\\VID_0403&PID_6001", "[DEBUG]   vid=0403 pid=6001",
                             "[DEBUG] ----------------", "[DEBUG]   vid=0000 pid=0000"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line;
    // Refused entries leave no trace in the log, not even their friendly name.
    EXPECT_FALSE(text.contains(QStringLiteral("LPT1")));

    // A second update starts from an empty list.
    ports.Update();
    // Had Update appended to the old list, the count would now be 4.
    EXPECT_EQ(ports.Count(), 2);
}

// Codes 0 to 9 map one-to-one onto the listed rates and back.
TEST(BaudRates, CodesBothWays)
{
    const std::pair<int, int> table[] = {{0, 2400},   {1, 4800},   {2, 9600},   {3, 19200},  {4, 38400},
                                         {5, 57600},  {6, 115200}, {7, 230400}, {8, 460800}, {9, 921600}};
    for (const auto &[code, rate] : table) {
        EXPECT_EQ(CodeToBaudrate(code), rate);
        EXPECT_EQ(BaudrateToCode(rate), code);
    }
    // Any rate outside the table maps to code 6. Any code outside 0..9 maps to 115200, which is
    // code 6's rate, so both defaults agree.
    EXPECT_EQ(BaudrateToCode(100), 6);
    EXPECT_EQ(BaudrateToCode(0), 6);
    EXPECT_EQ(CodeToBaudrate(12), 115200);
    EXPECT_EQ(CodeToBaudrate(-1), 115200);
}

// CheckFirmwareDate takes a day count in TDateTime form: whole days from a fixed base, with the
// fraction as time of day. It throws EError for anything earlier than the minimum day.
TEST(FirmwareDate, OlderThanTheMinimumIsRefused)
{
    const QDate base(1899, 12, 30);
    // Converts a calendar date into that day count, so the test can name days instead of raw
    // numbers.
    auto days = [&](QDate d) { return double(base.daysTo(d)); };
    EXPECT_NO_THROW(CheckFirmwareDate(days(QDate(2018, 10, 24))));
    EXPECT_NO_THROW(CheckFirmwareDate(days(QDate(2024, 3, 18))));
    try {
        // Half a day before the minimum is still refused. The message then carries the time
        // (12:00:00), which is left out when the fraction is zero.
        CheckFirmwareDate(days(QDate(2018, 10, 23)) + 0.5);
        FAIL() << "accepted";
    } catch (const EError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Прошивка ККТ устарела (23.10.2018 12:00:00).\r\n Требуется обновить прошивку"));
    }
    try {
        CheckFirmwareDate(days(QDate(2015, 1, 2)));
        FAIL() << "accepted";
    } catch (const EError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Прошивка ККТ устарела (02.01.2015).\r\n Требуется обновить прошивку"));
    }
    // DateTimeFromTDateTime maps the fraction onto the clock: 0.25 of a day is 06:00.
    EXPECT_EQ(DateTimeFromTDateTime(days(QDate(2018, 10, 24)) + 0.25),
              QDateTime(QDate(2018, 10, 24), QTime(6, 0)));
}

// One received datagram and what ParseAnnouncement must make of it. Serial, IP and Port are only
// checked when Accepted is true.
struct TDatagramCase {
    QByteArray Datagram;
    bool Accepted;
    const char *Serial;
    const char *IP;
    int Port;
};

// Markers "SN", "IP" and "port" are matched case-sensitively, each followed by one separator
// character of any kind. "port" is also found inside "xport". The port must be decimal digits in
// 1..65535, with blanks around it allowed. An empty serial is accepted, while a missing marker or
// an unusable port refuses the whole datagram.
TEST(Announcements, ParsedAsTheRegistersSendThem)
{
    const TDatagramCase cases[] = {
        {"SN=0123456789;IP=192.168.1.10; port=7778", true, "0123456789", "192.168.1.10", 7778},
        {"SN#7;IP#1.2.3.4;xport#80", true, "7", "1.2.3.4", 80},
        {"SN=00000000001234;IP=10.0.0.5; port= 7778 ", true, "00000000001234", "10.0.0.5", 7778},
        {"SN=1;IP=2; port=65535", true, "1", "2", 65535},
        {"SN=1;IP=2; port=1", true, "1", "2", 1},
        {"SN=;IP=10.0.0.1; port=80", true, "", "10.0.0.1", 80},
        // Texts come in the registers' code page, 1251.
        {"SN=\xCA\xCA\xD2-12;IP=10.0.0.1; port=80", true, "ККТ-12", "10.0.0.1", 80},
        // Missing markers or port numbers.
        {"SN:123;IP:10.0.0.5;port", false, "", "", 0},
        {"SN", false, "", "", 0},
        {"SN=1;IP", false, "", "", 0},
        {"sn=1;ip=2; port=3", false, "", "", 0},
        {"SN=1;IP=2; Port=3", false, "", "", 0},
        {"", false, "", "", 0},
        {"SN=1;IP=2; port=", false, "", "", 0},
        {"SN=1;IP=2; port=abc", false, "", "", 0},
        {"SN=1;IP=2; port=0", false, "", "", 0},
        {"SN=1;IP=2; port=65536", false, "", "", 0},
        {"SN=1;IP=2; port=99999999999", false, "", "", 0},
        {"SN=1;IP=2; port=-80", false, "", "", 0},
        {"SN=1;IP=2; port=+80", false, "", "", 0},
        {"SN=1;IP=2; port=0x50", false, "", "", 0},
        {"SN=1;IP=2; port=8 0", false, "", "", 0},
        // Markers at the very end.
        {"IP;portSN", false, "", "", 0},
        {"port=1;IP=2;SN", false, "", "", 0},
    };
    for (const TDatagramCase &c : cases) {
        SCOPED_TRACE(c.Datagram.toStdString());
        // Returns an empty optional on refusal rather than throwing.
        const auto a = ParseAnnouncement(c.Datagram);
        // ASSERT stops the case on a wrong acceptance before a->Serial would be read.
        ASSERT_EQ(a.has_value(), c.Accepted);
        if (!a)
            continue;
        EXPECT_EQ(a->Serial, QString::fromUtf8(c.Serial));
        // The IP is compared as Latin-1, while the serial above goes through UTF-8 so the
        // 1251-decoded "ККТ-12" can match.
        EXPECT_EQ(a->IP, QString::fromLatin1(c.IP));
        EXPECT_EQ(a->Port, c.Port);
    }
}

// Size is checked before any marker is looked for. Fields are then cut to kMaxAnnouncementField
// characters and control characters are removed, so no field grows without bound.
TEST(Announcements, HostileDatagramsAreBoundedOrDropped)
{
    // 64 KB of junk that happens to hold every marker.
    QByteArray junk(65000, '\xAA');
    // Replacing 20 bytes with 20 bytes keeps the buffer at 65000, well past kMaxAnnouncementSize.
    junk.replace(100, 20, "SN=1;IP=2; port=80  ");
    EXPECT_FALSE(ParseAnnouncement(junk).has_value());
    // Exactly at the limit is still read.
    QByteArray limit = "SN=1;IP=2; port=80";
    // Trailing blanks are accepted after a port number, so padding with spaces changes only the
    // size.
    limit += QByteArray(kMaxAnnouncementSize - limit.size(), ' ');
    ASSERT_EQ(limit.size(), kMaxAnnouncementSize);
    EXPECT_TRUE(ParseAnnouncement(limit).has_value());
    // One byte past the limit is refused, so the check is "size greater than the limit".
    EXPECT_FALSE(ParseAnnouncement(limit + ' ').has_value());
    // Long fields are cut and control characters removed.
    const QByteArray longSerial = "SN=" + QByteArray(500, '7') + "\x01\x02;IP=1.2\r\n.3.4\x7f; port=80";
    // The serial's 500 digits plus \x01\x02 become exactly kMaxAnnouncementField sevens, and CR,
    // LF and DEL vanish from the IP.
    const auto a = ParseAnnouncement(longSerial);
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->Serial, QString(kMaxAnnouncementField, QLatin1Char('7')));
    EXPECT_EQ(a->IP, QStringLiteral("1.2.3.4"));
    // Bytes above 127 become one character each.
    const auto b = ParseAnnouncement("SN=\xC0\xFF;IP=1; port=2");
    ASSERT_TRUE(b.has_value());
    // Each byte maps to one character through the 8-bit code page, so two high bytes give a
    // two-character serial and are never merged into one.
    EXPECT_EQ(b->Serial.size(), 2);
}

} // namespace
