/*
 * Turns C++ source bytes into the texts a message catalogue would hold, and reads a compiled
 * catalogue to compare them with. ScanSourceTexts runs a single-pass Lexer over the bytes. It
 * skips whitespace, comments, character literals and numbers. Identifiers and "(" build up the
 * chain of open marker calls, and each string literal takes that chain into its SourceText.
 * HasCyrillic detects built-in Russian text. ReadMoFile decodes a .mo file in either byte order
 * into msgid to msgstr, returning nothing at all if any offset points outside the file.
 */
#include "tests/locale/SourceTexts.h"

#include <QFile>
#include <QtEndian>

namespace {

// ASCII-only classes: bytes of UTF-8 letters outside strings match none of them, so run treats
// them as punctuation, which breaks any marker chain.
bool isIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool isIdentChar(char c) { return isIdentStart(c) || (c >= '0' && c <= '9'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Returns -1 for a non-hex byte, and the escape loops stop on that.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void appendUtf8(QByteArray *out, char32_t cp) { *out += QString::fromUcs4(&cp, 1).toUtf8(); }

// Holds references to the source and marker list, so it must not outlive them; ScanSourceTexts
// uses it only as a temporary.
class Lexer {
public:
    Lexer(const QByteArray &s, const QStringList &markers) : m_s(s), m_markers(markers) {}

    std::vector<SourceText> run()
    {
        while (m_pos < m_s.size()) {
            const char c = m_s[m_pos];
            // Newlines are counted here and wherever a skip crosses one, keeping m_line the
            // 1-based line of m_pos. Spaces leave marker state alone, so GetRes ( "Пять" ) is
            // still marked.
            if (c == '\n') {
                ++m_line;
                ++m_pos;
            } else if (isSpace(c)) {
                ++m_pos;
            } else if (startsWith("//")) {
                skipLineComment();
            } else if (startsWith("/*")) {
                skipBlockComment();
            } else if (c == '"') {
                literal(false);
            } else if (c == '\'') {
                skipCharLiteral();
                m_pending.clear();
            } else if (isDigit(c) || (c == '.' && m_pos + 1 < m_s.size() && isDigit(m_s[m_pos + 1]))) {
                skipNumber();
                m_pending.clear();
            } else if (isIdentStart(c)) {
                identifier();
            } else if (c == '(') {
                ++m_pos;
                if (!m_candidate.isEmpty())
                    m_pending << m_candidate;
                else
                    m_pending.clear();
                m_candidate.clear();
            } else {
                ++m_pos;
                m_pending.clear();
                m_candidate.clear();
            }
        }
        // Moves the results out, so run is for a single call.
        return std::move(m_texts);
    }

private:
    // Byte-wise match of the NUL-terminated P at m_pos; false when P would run past the end.
    bool startsWith(const char *p) const
    {
        for (qsizetype i = 0; p[i]; ++i)
            if (m_pos + i >= m_s.size() || m_s[m_pos + i] != p[i])
                return false;
        return true;
    }

    void skipLineComment()
    {
        while (m_pos < m_s.size() && m_s[m_pos] != '\n')
            ++m_pos;
    }

    // An unclosed comment leaves m_pos two past the end, which every loop condition treats as the
    // end.
    void skipBlockComment()
    {
        m_pos += 2;
        while (m_pos < m_s.size() && !startsWith("*/")) {
            if (m_s[m_pos] == '\n')
                ++m_line;
            ++m_pos;
        }
        m_pos += 2;
    }

    // Skips '...' with backslash escapes, so '"' and '\'' never start a string. It stops at a
    // newline so a stray apostrophe cannot swallow the following lines.
    void skipCharLiteral()
    {
        ++m_pos;
        while (m_pos < m_s.size() && m_s[m_pos] != '\'' && m_s[m_pos] != '\n') {
            if (m_s[m_pos] == '\\')
                ++m_pos;
            ++m_pos;
        }
        ++m_pos;
    }

    // A number, with its digit separators (1'000) and suffixes.
    void skipNumber()
    {
        while (m_pos < m_s.size()) {
            const char c = m_s[m_pos];
            // Identifier bytes and "." cover hex digits, exponents and suffixes such as ULL. An
            // apostrophe counts only before another digit-like byte, so 1'000'000 is one number
            // rather than a character literal. A sign counts only after e, E, p or P, as in 1e-5.
            // The previous byte always exists, because run enters here only at a digit or ".".
            if (isIdentChar(c) || c == '.')
                ++m_pos;
            else if (c == '\'' && m_pos + 1 < m_s.size() && isIdentChar(m_s[m_pos + 1]))
                ++m_pos;
            else if ((c == '+' || c == '-') && (m_s[m_pos - 1] == 'e' || m_s[m_pos - 1] == 'E'
                                                 || m_s[m_pos - 1] == 'p' || m_s[m_pos - 1] == 'P'))
                ++m_pos;
            else
                break;
        }
    }

    // Reads a whole word. When a quote follows at once and the word is a literal prefix, m_pos is
    // left on the quote, as readLiteralBody expects.
    void identifier()
    {
        const qsizetype start = m_pos;
        while (m_pos < m_s.size() && isIdentChar(m_s[m_pos]))
            ++m_pos;
        const QByteArray word = m_s.mid(start, m_pos - start);
        // String literal prefixes: u8"..", L"..", R"(..)", u8R"(..)".
        if (m_pos < m_s.size() && m_s[m_pos] == '"') {
            static const QList<QByteArray> plain = {"u8", "u", "U", "L"};
            static const QList<QByteArray> raw = {"R", "u8R", "uR", "UR", "LR"};
            if (plain.contains(word)) {
                // The pending markers survive the prefix, so FIXED_(u8"Шесть") is marked FIXED_.
                literal(false);
                return;
            }
            if (raw.contains(word)) {
                literal(true);
                return;
            }
        }
        // Identifier bytes are ASCII, so the Latin-1 decoding is exact.
        const QString name = QString::fromLatin1(word);
        // A marker name only becomes a candidate; "(" must follow for it to count. Any other word
        // clears both, which leaves Other("Четыре") and GetRes(cond ? "нет" : ...) unmarked.
        if (m_markers.contains(name)) {
            m_candidate = name;
        } else {
            m_candidate.clear();
            m_pending.clear();
        }
    }

    // One literal, then any literals adjacent to it (the compiler joins them).
    void literal(bool raw)
    {
        // The text takes the line of its first literal and the markers pending before it. Clearing
        // them means the next literal needs markers of its own.
        SourceText t;
        t.line = m_line;
        t.markers = m_pending;
        m_pending.clear();
        m_candidate.clear();
        readLiteralBody(raw, &t.text);
        for (;;) {
            const qsizetype save = m_pos;
            const int saveLine = m_line;
            skipSpaceAndComments();
            bool nextRaw = false;
            if (!atLiteralStart(&nextRaw)) {
                m_pos = save;
                m_line = saveLine;
                break;
            }
            readLiteralBody(nextRaw, &t.text);
        }
        m_texts.push_back(std::move(t));
    }

    void skipSpaceAndComments()
    {
        for (;;) {
            if (m_pos < m_s.size() && isSpace(m_s[m_pos])) {
                if (m_s[m_pos] == '\n')
                    ++m_line;
                ++m_pos;
            } else if (startsWith("//")) {
                skipLineComment();
            } else if (startsWith("/*")) {
                skipBlockComment();
            } else {
                return;
            }
        }
    }

    // At a literal (with its prefix): moves to its opening quote.
    bool atLiteralStart(bool *raw)
    {
        static const char *const prefixes[] = {"u8R\"", "uR\"", "UR\"", "LR\"", "R\"", "u8\"", "u\"", "U\"", "L\"", "\""};
        for (const char *p : prefixes)
            if (startsWith(p)) {
                // The raw flag comes from the byte before the quote: for u8R" the length is 4 and
                // p[2] is R. Adding length minus one lands on the quote.
                const qsizetype len = qstrlen(p);
                *raw = len >= 2 && p[len - 2] == 'R';
                m_pos += len - 1;
                return true;
            }
        return false;
    }

    // At the opening quote.
    void readLiteralBody(bool raw, QByteArray *out)
    {
        ++m_pos;
        if (raw) {
            // The raw delimiter is the text between the quote and "(", and the body ends at ")" +
            // delimiter + quote. For R"x(Семь "сырой")x" the close is )x", so the inner quotes
            // stay in the text. With no "(" the rest of the source is consumed; with no close the
            // body runs to the end.
            const qsizetype open = m_s.indexOf('(', m_pos);
            if (open < 0) {
                m_pos = m_s.size();
                return;
            }
            const QByteArray close = ")" + m_s.mid(m_pos, open - m_pos) + "\"";
            qsizetype end = m_s.indexOf(close, open + 1);
            if (end < 0)
                end = m_s.size();
            const QByteArray body = m_s.mid(open + 1, end - open - 1);
            // The body may span lines, so its newlines are added to keep later line numbers right.
            m_line += int(body.count('\n'));
            *out += body;
            m_pos = end + close.size();
            return;
        }
        // An ordinary literal ends at its quote, or at a newline when it is unterminated. Either
        // way the final step passes that byte.
        while (m_pos < m_s.size() && m_s[m_pos] != '"' && m_s[m_pos] != '\n') {
            const char c = m_s[m_pos++];
            if (c != '\\') {
                *out += c;
                continue;
            }
            // A backslash as the last byte of the source ends the body without an escape.
            if (m_pos >= m_s.size())
                break;
            escape(out);
        }
        ++m_pos;
    }

    void escape(QByteArray *out)
    {
        const char e = m_s[m_pos++];
        switch (e) {
        case 'n': *out += '\n'; return;
        case 't': *out += '\t'; return;
        case 'r': *out += '\r'; return;
        case 'a': *out += '\a'; return;
        case 'b': *out += '\b'; return;
        case 'f': *out += '\f'; return;
        case 'v': *out += '\v'; return;
        // Takes every following hex digit and keeps the low 8 bits through the char cast: \x41
        // gives A.
        case 'x': {
            int v = 0;
            while (m_pos < m_s.size() && hexValue(m_s[m_pos]) >= 0)
                v = v * 16 + hexValue(m_s[m_pos++]);
            *out += char(v);
            return;
        }
        case 'u':
        case 'U': {
            const int digits = e == 'u' ? 4 : 8;
            char32_t cp = 0;
            for (int i = 0; i < digits && m_pos < m_s.size() && hexValue(m_s[m_pos]) >= 0; ++i)
                cp = cp * 16 + char32_t(hexValue(m_s[m_pos++]));
            appendUtf8(out, cp);
            return;
        }
        default:
            // Takes up to three octal digits in all: \101 is 1*64 + 0*8 + 1 = 65, which is A.
            if (e >= '0' && e <= '7') {
                int v = e - '0';
                for (int i = 0; i < 2 && m_pos < m_s.size() && m_s[m_pos] >= '0' && m_s[m_pos] <= '7'; ++i)
                    v = v * 8 + (m_s[m_pos++] - '0');
                *out += char(v);
                return;
            }
            *out += e; // \\ \" \' \?
        }
    }

    const QByteArray &m_s;
    const QStringList &m_markers;
    qsizetype m_pos = 0;
    int m_line = 1;
    QString m_candidate;    // a marker name just read; it counts once "(" follows
    QStringList m_pending;  // markers opened right before the next token
    // Filled in source order, one entry per joined literal.
    std::vector<SourceText> m_texts;
};

} // namespace

std::vector<SourceText> ScanSourceTexts(const QByteArray &source, const QStringList &markerNames)
{
    return Lexer(source, markerNames).run();
}

bool HasCyrillic(const QByteArray &utf8)
{
    // Decodes first and then tests each UTF-16 unit against the Cyrillic block U+0400 to U+04FF.
    // Empty input gives false, and undecodable bytes become replacement characters outside the
    // range.
    const QString s = QString::fromUtf8(utf8);
    for (QChar c : s)
        if (c.unicode() >= 0x0400 && c.unicode() <= 0x04FF)
            return true;
    return false;
}

// *error is written only on failure. The header words sit at 8 (entry count), 12 (originals table)
// and 16 (translations table). Each table entry is a 32-bit length followed by a 32-bit offset.
QHash<QByteArray, QByteArray> ReadMoFile(const QString &fileName, QString *error)
{
    QHash<QByteArray, QByteArray> entries;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return entries;
    }
    const QByteArray data = file.readAll();
    // Twenty bytes cover the magic and the header words read below.
    if (data.size() < 20) {
        *error = QStringLiteral("too short for a catalogue");
        return entries;
    }
    const quint32 magic = qFromLittleEndian<quint32>(data.constData());
    // The magic read in either byte order decides how every later word is decoded.
    const bool little = magic == 0x950412deu;
    if (!little && qFromBigEndian<quint32>(data.constData()) != 0x950412deu) {
        *error = QStringLiteral("not a message catalogue");
        return entries;
    }
    // Out-of-range reads clear ok and yield 0 instead of touching bytes past the data.
    auto word = [&](qsizetype at, bool *ok) -> quint32 {
        if (at < 0 || at + 4 > data.size()) {
            *ok = false;
            return 0;
        }
        return little ? qFromLittleEndian<quint32>(data.constData() + at) : qFromBigEndian<quint32>(data.constData() + at);
    };
    bool ok = true;
    const quint32 count = word(8, &ok);
    const quint32 originals = word(12, &ok);
    const quint32 translations = word(16, &ok);
    auto string = [&](quint32 table, quint32 i) -> QByteArray {
        const quint32 length = word(qsizetype(table) + 8 * qsizetype(i), &ok);
        const quint32 offset = word(qsizetype(table) + 8 * qsizetype(i) + 4, &ok);
        if (!ok || qsizetype(offset) + qsizetype(length) > data.size()) {
            ok = false;
            return {};
        }
        return data.mid(offset, length);
    };
    // Stops at the first bad entry.
    for (quint32 i = 0; ok && i < count; ++i) {
        const QByteArray id = string(originals, i);
        const QByteArray str = string(translations, i);
        if (ok && !id.isEmpty()) // the empty msgid is the catalogue's header
            entries.insert(id, str);
    }
    // One damaged entry discards everything, so a partial map is never returned.
    if (!ok) {
        *error = QStringLiteral("damaged catalogue");
        entries.clear();
    }
    return entries;
}
