/*
 * Converts between CP1250 bytes and UTF-16 text and changes letter case through lookup tables. The
 * tables are built together on first use and only read afterwards. The buffer and string functions
 * loop over the single-byte lookups, and case mapping of a QString encodes a character, maps the
 * byte and decodes it again. One UTF-16 unit corresponds to one byte, so only a short output
 * buffer shortens a text.
 */
#include "platform/text/cp1250.h"

#include <array>

namespace cp1250 {
namespace {

// Indexed by the byte minus 0x80: byte 0xB3 is entry 51, U+0142 (ł). No character may occur twice,
// or decoding and encoding would no longer be inverse.
constexpr char16_t kHigh[128] = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021, 0x0088, 0x2030, 0x0160, 0x2039, 0x015A,
    0x0164, 0x017D, 0x0179, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, 0x00B0, 0x00B1, 0x02DB, 0x0142,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, 0x0154,
    0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD,
    0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA,
    0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4,
    0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// Reverse map for the characters above U+00FF that CP1250 holds: a sorted table
// searched by bisection; U+0000..U+00FF go through a direct table.
struct Rev {
    char16_t c;
    unsigned char b;
};

struct Tables {
    std::array<char16_t, 256> toU{};
    std::array<int16_t, 256> low{}; // U+0000..U+00FF -> byte or -1
    std::array<Rev, 128> high{};
    int highCount = 0;
    std::array<unsigned char, 256> up{};
    std::array<unsigned char, 256> down{};
};

// Letter pairs of the high half (lower, upper) that are not a plain 0x20 apart.
constexpr unsigned char kPairs[][2] = {
    {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9D, 0x8D}, {0x9E, 0x8E}, {0x9F, 0x8F},
    {0xB3, 0xA3}, {0xB9, 0xA5}, {0xBA, 0xAA}, {0xBE, 0xBC}, {0xBF, 0xAF},
};

Tables makeTables()
{
    Tables t;
    // Marks characters without a byte: U+00A5 is below 256 yet absent from kHigh, so it must not
    // be taken for byte 0.
    t.low.fill(-1);
    for (int b = 0; b < 256; ++b) {
        char16_t c = b < 128 ? char16_t(b) : kHigh[b - 128];
        t.toU[b] = c;
        if (c < 256)
            t.low[c] = int16_t(b);
        else
            t.high[t.highCount++] = Rev{c, (unsigned char)b};
    }
    // kHigh is in byte order (0x20AC stands before 0x201A), while the bisection in fromChar needs
    // ascending characters.
    for (int i = 1; i < t.highCount; ++i) // insertion sort: 70 entries, once
        for (int j = i; j > 0 && t.high[j - 1].c > t.high[j].c; --j) std::swap(t.high[j - 1], t.high[j]);

    // Starting from identity lets bytes without a case pair map to themselves; the steps below
    // overwrite both directions of each pair.
    for (int b = 0; b < 256; ++b) t.up[b] = t.down[b] = (unsigned char)b;
    for (int b = 'a'; b <= 'z'; ++b) {
        t.up[b] = (unsigned char)(b - 32);
        t.down[b - 32] = (unsigned char)b;
    }
    for (auto& p : kPairs) {
        t.up[p[0]] = p[1];
        t.down[p[1]] = p[0];
    }
    // These letters sit 32 above their upper case: 0xEA (ę) pairs with 0xCA (Ę). The range stops
    // before 0xFF, a dot accent that would otherwise pair with 0xDF (ß).
    for (int b = 0xE0; b <= 0xFE; ++b) {
        if (b == 0xF7) continue; // division sign; its twin 0xD7 is the multiplication sign
        t.up[b] = (unsigned char)(b - 32);
        t.down[b - 32] = (unsigned char)b;
    }
    return t;
}

const Tables& tables()
{
    // Built by the first caller, once even when several threads arrive together.
    static const Tables t = makeTables();
    return t;
}

} // namespace

char16_t toChar(unsigned char b) { return tables().toU[b]; }

unsigned char fromChar(char16_t c, bool* ok)
{
    const Tables& t = tables();
    if (c < 256) {
        int16_t b = t.low[c];
        if (b >= 0) {
            if (ok) *ok = true;
            return (unsigned char)b;
        }
    } else {
        int lo = 0, hi = t.highCount - 1;
        while (lo <= hi) {
            int mid = (lo + hi) / 2;
            if (t.high[mid].c == c) {
                if (ok) *ok = true;
                return t.high[mid].b;
            }
            if (t.high[mid].c < c)
                lo = mid + 1;
            else
                hi = mid - 1;
        }
    }
    // Surrogate halves end here too, so a character beyond U+FFFF becomes two '?'. Only *ok tells
    // this result from a real '?'.
    if (ok) *ok = false;
    return '?';
}

void toUnicode(const char* data, std::size_t len, QString& out)
{
    const Tables& t = tables();
    out.resize(qsizetype(len));
    QChar* d = out.data();
    // Without the cast a signed char would give a negative index: byte 0xB3 would read entry -77.
    for (std::size_t i = 0; i < len; ++i) d[i] = QChar(t.toU[(unsigned char)data[i]]);
}

QString toUnicode(const char* data, std::size_t len)
{
    QString s;
    toUnicode(data, len, s);
    return s;
}

QString toUnicode(const QByteArray& bytes) { return toUnicode(bytes.constData(), std::size_t(bytes.size())); }

std::size_t fromUnicode(QStringView text, char* out, std::size_t outLen)
{
    // Longer text is cut at the buffer's end, and no terminating zero is added.
    std::size_t n = std::min<std::size_t>(std::size_t(text.size()), outLen);
    const QChar* s = text.data();
    for (std::size_t i = 0; i < n; ++i) out[i] = char(fromChar(s[i].unicode()));
    return n;
}

QByteArray fromUnicode(QStringView text)
{
    QByteArray b(text.size(), Qt::Uninitialized);
    fromUnicode(text, b.data(), std::size_t(b.size()));
    return b;
}

unsigned char upper(unsigned char b) { return tables().up[b]; }
unsigned char lower(unsigned char b) { return tables().down[b]; }

void upperInPlace(char* data, std::size_t len)
{
    const auto& up = tables().up;
    for (std::size_t i = 0; i < len; ++i) data[i] = char(up[(unsigned char)data[i]]);
}

void lowerInPlace(char* data, std::size_t len)
{
    const auto& down = tables().down;
    for (std::size_t i = 0; i < len; ++i) data[i] = char(down[(unsigned char)data[i]]);
}

QByteArray upper(const QByteArray& bytes)
{
    QByteArray r = bytes;
    // data() detaches r from the buffer it shares with the argument, so the caller's bytes stay
    // unchanged.
    upperInPlace(r.data(), std::size_t(r.size()));
    return r;
}

QByteArray lower(const QByteArray& bytes)
{
    QByteArray r = bytes;
    lowerInPlace(r.data(), std::size_t(r.size()));
    return r;
}

// The two maps differ only for bytes that have a case pair; ß has none in CP1250 and must be
// named.
bool isLetter(unsigned char b) { return upper(b) != lower(b) || b == 0xDF; }

namespace {
// For example ł (U+0142) encodes to 0xB3, maps to 0xA3 and decodes to Ł (U+0141).
template <bool Up> QString mapCase(QStringView text)
{
    QString r(text.size(), Qt::Uninitialized);
    QChar* d = r.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text[i];
        bool ok = false;
        unsigned char b = fromChar(c.unicode(), &ok);
        if (ok)
            d[i] = QChar(toChar(Up ? upper(b) : lower(b)));
        else
            d[i] = Up ? c.toUpper() : c.toLower();
    }
    return r;
}
} // namespace

QString upperText(QStringView text) { return mapCase<true>(text); }
QString lowerText(QStringView text) { return mapCase<false>(text); }

} // namespace cp1250
