/*
 * Adds a repeating key and the previous scrambled byte to each byte, and subtracts them again on
 * decoding. Encoding and decoding share one process-wide state of key, key position and previous
 * byte, so a4scrReset has to come before each file and the pieces must then be processed in file
 * order. The key outlives a reset; only a4scrSetKey replaces it.
 */
#include "programs/Solvshell/T3_USER.h"

#include "ui/MV_UTILS.h"

#include "platform/text/cp1250.h"

#include <cstdint>

namespace {

struct State {
    QByteArray key; // CP1250 bytes; empty until a key is set
    std::uint16_t position = 0;
    unsigned char previous = 0;
};

State& st()
{
    static State s;
    return s;
}

} // namespace

QString a4scrBuiltInKey() { return QStringLiteral("Solvanta#Users&Sys7"); }

void a4scrSetKey(const QString& key) { st().key = cp1250::fromUnicode(key.isEmpty() ? a4scrBuiltInKey() : key); }

QString a4scrKey() { return cp1250::toUnicode(st().key); }

void a4scrReset(const QString& key)
{
    State& s = st();
    s.previous = 0;
    s.position = 0;
    if (s.key.isEmpty()) a4scrSetKey(key);
}

void a4scrKeyFromSettings(const QString& settingsFile)
{
    a4scrSetKey(ut7iniGet(QStringLiteral("Solvanta"), QStringLiteral("KluczUżytkowników"), QString(), settingsFile));
}

namespace {

// The next key character, the position wrapping to 1 when it passes the key's end.
unsigned char nextKey(State& s)
{
    if (s.key.isEmpty()) a4scrSetKey(QString());
    ++s.position;
    // Position is one-based, with 0 meaning nothing used yet: a three-character key gives 1, 2, 3,
    // 1.
    if (s.position > s.key.size()) s.position = 1;
    return static_cast<unsigned char>(s.key[s.position - 1]);
}

} // namespace

QByteArray a4scrEncode(const QByteArray& plain)
{
    State& s = st();
    QByteArray out(plain.size(), '\0');
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const unsigned k = nextKey(s);
        // With key byte 100, plain 200 and previous 50, the sum 350 is stored as 94; decoding
        // takes 94 - 100 - 50 = -56, which masks back to 200.
        const auto b = static_cast<unsigned char>((k + static_cast<unsigned char>(plain[i]) + s.previous) & 0xFF);
        out[i] = char(b);
        s.previous = b;
    }
    return out;
}

QByteArray a4scrDecode(const QByteArray& scrambled)
{
    State& s = st();
    QByteArray out(scrambled.size(), '\0');
    for (qsizetype i = 0; i < scrambled.size(); ++i) {
        const unsigned k = nextKey(s);
        const auto in = static_cast<unsigned char>(scrambled[i]);
        out[i] = char((in - k - s.previous) & 0xFF);
        s.previous = in;
    }
    return out;
}
