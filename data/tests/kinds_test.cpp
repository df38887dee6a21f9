// Document kinds: the texts of every kind code, the two-letter codes users type and the
// stored form of a document's flag record.

#include "data/T3_DEF.h"

#include <gtest/gtest.h>

namespace {

TEST(Kinds, TextsOfTheKindCodes)
{
    // The index picks one of five texts, 0 to 4. Codes match whole and case-sensitively, so "gwar"
    // is known while "GWAR", "v" and "VV" are not. An unknown code or an index outside the range,
    // such as 5 or -1, gives "!? ". Trailing spaces belong to the expected texts.
    struct Case {
        const char* code;
        int index;
        const char* text;
    } cases[] = {
        {"V", 3, "Fak.Vat"},
        {"V", 0, "Faktura VAT"},
        {"R", 4, "Rachunki uproszcone"},
        {"C", 2, "Korekta rachunku uproszczonego"},
        {"X", 0, "Żądanie zwrotu "},
        {"X", 1, "Żzwr"},
        {"Q", 0, "Info o przecenie "},
        {"9", 1, "ZO"},
        {"M", 3, "Spis nat."},
        {"$", 4, "Należeności i zobowiązania"},
        {"gwar", 1, "Gwar."},
        {"prz", 2, "Polecnie przyjęcia"},
        {"wyd", 3, "P.wydania"},
        {"v", 0, "!? "},
        {"v", 3, "!? "},
        {"GWAR", 0, "!? "},
        {"", 0, "!? "},
        {"VV", 0, "!? "},
        {"V", 5, "!? "},
        {"V", -1, "!? "},
    };
    for (const Case& c : cases) EXPECT_EQ(df4kindText(c.code, c.index), QString::fromUtf8(c.text)) << c.code << c.index;
}

TEST(Kinds, EveryDocumentKindHasFiveTexts)
{
    // This list is written by hand, so a new kind is covered only once its letter is added here.
    const QString kinds = QStringLiteral("VAICRBGIDTUPJWNEOYZSFH9KLXQM");
    for (QChar k : kinds)
        for (int i = 0; i <= 4; ++i)
            EXPECT_NE(df4kindText(QString(k), i), QStringLiteral("!? ")) << QString(k).toStdString() << i;
}

TEST(Kinds, LettersOfTwoLetterCodes)
{
    // Leading blanks and case are ignored and only the first two characters decide: " fa 12/2024"
    // and "FAKTURA" both reduce to FA and give V. Blanks inside the pair are kept, so "F A"
    // matches nothing and gives an empty letter, as do too short texts.
    struct Case {
        const char* text;
        const char* kind;
    } cases[] = {
        {"FA", "V"}, {" fa 12/2024", "V"}, {"va", "V"}, {"FAKTURA", "V"}, {"RA", "R"}, {"PA", "G"},
        {"KV", "A"}, {"KR", "C"},          {"KP", "B"}, {"DO", "D"},      {"KD", "T"}, {"PZ", "P"},
        {"PC", "J"}, {"ZD", "S"},          {"ZC", "F"}, {"KM", "K"},      {"MR", "O"}, {"MP", "Y"},
        {"WZ", "W"}, {"ZZ", "Z"},          {"RO", "H"}, {"ZO", "9"},      {"ZA", "U"}, {"ZK", "I"},
        {"LI", "L"}, {"SP", "M"},          {"PW", "N"}, {"RW", "E"},      {"XX", ""},  {"F", ""},
        {"", ""},    {"  ", ""},           {"F A", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(df4kindLetter(c.text), QString(c.kind)) << c.text;
}

TEST(Kinds, FlagRecordsPackAndUnpack)
{
    docFlags none;
    EXPECT_EQ(df4packFlags(none), "00000");

    docFlags word3;
    word3.word = 3;
    // The word sits in the second character, which it shares with switches.
    EXPECT_EQ(df4packFlags(word3), "03000");

    docFlags mixed;
    mixed.sw[0] = 1; // char 1 value 1
    mixed.sw[3] = -1; // char 1 value 8
    mixed.sw[5] = 7; // char 2 value 8
    mixed.sw[9] = 1; // char 3 value 8
    mixed.sw[10] = 1; // char 4 value 1
    mixed.sw[13] = 1; // char 4 value 8
    mixed.word = 1;
    // Each character is the sum of its set values: 1+8=9, word 1 plus 8=9, 8, 1+8=9, and a last 0.
    // Any nonzero switch counts as set, so 7 and -1 pack like 1.
    EXPECT_EQ(df4packFlags(mixed), "99890");

    docFlags back;
    df4unpackFlags("99890", back);
    EXPECT_EQ(back.word, 1);
    // Unpacking returns -1 for a set switch, so the original 1 or 7 does not survive the round
    // trip.
    for (int i = 0; i < 14; ++i) EXPECT_EQ(back.sw[i], mixed.sw[i] ? -1 : 0) << i;

    docFlags all;
    all.word = 5;
    // Four characters are enough to fill the word and the 14 switches. The old word 5 is replaced,
    // not merged.
    df4unpackFlags("FFFF", all);
    EXPECT_EQ(all.word, 3);
    for (int i = 0; i < 14; ++i) EXPECT_EQ(all.sw[i], -1) << i;

    docFlags empty;
    empty.word = 3;
    // Everything is set beforehand, so the zeros below prove that an empty text clears the record.
    empty.sw.fill(-1);
    df4unpackFlags("", empty);
    EXPECT_EQ(empty.word, 0);
    for (int i = 0; i < 14; ++i) EXPECT_EQ(empty.sw[i], 0) << i;

    // A flag word with bits above bit 1 loses them on the way through the field.
    docFlags wide;
    wide.word = 0x7F;
    docFlags again;
    df4unpackFlags(df4packFlags(wide), again);
    EXPECT_EQ(again.word, 3);
    // Unmasked, the value-8 bit of 0x7F would land on a switch in the same character; "03000"
    // shows that it does not.
    EXPECT_EQ(df4packFlags(wide), "03000");
}

} // namespace
