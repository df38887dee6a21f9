#pragma once
// Document kinds: the texts by which the programs show a one-letter kind code (button
// name, short code, full name, abbreviation, plural list title), the kind of a
// two-letter document code typed by the user ("FA", "WZ" ...), and the stored form of
// a document's flag record (five hexadecimal digits in DOKUMENT.FLAGS).

#include <QString>
#include <array>
#include <cstdint>

// The flag record of a document: a flag word of which bits 0 and 1 are kept, and 14
// switches (0 off, anything else on; unpacking gives -1 for on).
struct docFlags {
    std::int16_t word = 0;
    std::array<std::int16_t, 14> sw{}; // switch 1 is sw[0]
};

// Text `index` (0 button, 1 short code, 2 full name, 3 abbreviation, 4 plural title)
// of a kind code, compared exactly; "!? " for any other code or index.
QString df4kindText(const QString& kind, int index);
// The kind letter of a two-letter document code at the start of the trimmed text, in
// any case; "" when the text begins with no such code.
QString df4kindLetter(const QString& text);
QString df4packFlags(const docFlags& flags);
void df4unpackFlags(const QString& text, docFlags& flags);
