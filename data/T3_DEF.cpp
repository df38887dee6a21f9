/*
 * Finds the display texts of a document kind, turns a typed two-letter code into a kind letter,
 * and converts a document's flag record to and from its stored text. The lookups scan constant
 * tables from the top and keep no state. Packing and unpacking mirror each other: both must put a
 * switch at the same digit and position, or stored records come back with their switches mixed up.
 */
#include "data/T3_DEF.h"

#include "data/CB_STATE.h"

namespace {

struct KindTexts {
    const char* code;
    // A text's position here is the `index` callers pass, so the order is fixed and the bound in
    // df4kindText must follow the array's size.
    const char* text[5];
};

// The kinds in the order the programs list them, then the other records titled alike.
const KindTexts kKinds[] = {
    {"V", {"Faktura VAT", "VAT", "Faktura VAT", "Fak.Vat", "Faktury VAT"}},
    {"R", {"Rachunek Upr.", "Rach", "Rachunek uproszczony", "Rach.upr.", "Rachunki uproszcone"}},
    {"G", {"Paragon", "Par", "Paragon", "Paragon", "Paragony"}},
    {"A", {"Korekta VAT", "Kor", "Korekta faktury VAT", "Kor.vat", "Korekty faktur VAT"}},
    {"C", {"Korekta Rach.", "Kor", "Korekta rachunku uproszczonego", "Kor.rach", "Korekty rachunków upr."}},
    {"B", {"Korekta Par.", "Kor", "Korekta paragonu", "Kor.par", "Korekty paragonów"}},
    {"I", {"Zamów. klienta", "Zam.k", "Zamówienie od klienta", "Zam.kl.", "Zamówienia od klientów"}},
    {"D", {"Zakup", "Zak", "Dokument zakupu", "Zak.", "Dokumenty zakupu"}},
    {"T", {"Kor. zakupu", "Kor", "Korekta dokumentu zakupu", "Kor.zak.", "Korekty zakupów"}},
    {"U", {"Zamówienie dost.", "Zam.d", "Zamówienie dla dostawcy", "Zam.dost.", "Zamówienia dla dostawców"}},
    {"E", {"Rozchód RW", "RW", "Rozchód wewnętrzny - RW", "Dok.RW", "Dokumenty RW"}},
    {"N", {"Przychód PW", "PW", "Przychód wewnętrzny - PW", "Dok.PW", "Dokumenty PW"}},
    {"P", {"Dok. PZ", "PZ", "Dokument przyjęcia - PZ", "Dok.PZ", "Dokumenty PZ"}},
    {"W", {"Dok. WZ", "WZ", "Wydanie z magazynu - WZ", "Dok.WZ", "Dokumenty WZ"}},
    {"Y", {"Dok. MP", "MP", "Przychód z magazynu - MP", "Dok.MP", "Dokumenty MP"}},
    {"O", {"Dok. MR", "MR", "Rozchód do magazynu - MR", "Dok.MR", "Dokumenty MR"}},
    {"Z", {"Zwrot ZZ", "ZZ", "Zwrot zewnętrzny - ZZ", "Dok.ZZ", "Zwroty ZZ"}},
    {"S", {"Zwrot ZD", "ZD", "Zwrot do dostawcy - ZD", "Dok.ZD", "Zwroty do dostawców"}},
    {"K", {"Korekta Mag.", "KM", "Korekta stanu magazynu", "Kor.mag.", "Korekty magazynu"}},
    {"L", {"Prot. likwidacji", "Likw", "Protokół likwidacji", "Prot.likw.", "Protokoły likwidacji"}},
    {"X", {"Żądanie zwrotu ", "Żzwr", "Żądanie zwrotu", "Żąd.zwr.", "Żądania zwrotów"}},
    {"F", {"Zwrot ZC", "ZC", "Zwrot do centrali - ZC", "Dok.ZC", "Zwroty do centrali"}},
    {"H", {"Dok. RO", "RO", "Rozchód z oddziału", "Dok.RO", "Dokumenty RO"}},
    {"9", {"Zwrot ZO", "ZO", "Zwrot do oddziału", "Dok.ZO", "Zwroty ZO"}},
    {"J", {"Dok. PC", "PC", "Przyjęcie z centrali", "Dok.PC", "Dokumenty PC"}},
    {"M", {"Spis z natury", "Spis", "Spis z natury", "Spis nat.", "Spisy z natury"}},
    {"Q", {"Info o przecenie ", "Przec", "Informacja o przecenie", "Info.przec.", "Informacje o przecenach"}},
    {"$",
     {"Należność lub zobowiązanie", "Nal/Zob", "Należność lub zobowiązanie", "Nal/Zob", "Należeności i zobowiązania"}},
    {"gwar", {"Gwarancja", "Gwar.", "Gwarancja", "Gwarancja", "Gwarancje"}},
    {"prz", {"Pol.przyjęcia", "P.przyj.", "Polecnie przyjęcia", "P.przyjęcia", "Polecenia przyjęcia"}},
    {"wyd", {"Pol.wydania", "P.wyd.", "Polecnie wydania", "P.wydania", "Polecenia wydania"}},
};

struct CodeKind {
    const char* code;
    char kind;
};

// Two codes may lead to one kind: "VA" and "FA" both give V. Kinds such as X, Q and $ have no code
// here, so df4kindLetter can't return them.
const CodeKind kCodes[] = {
    {"VA", 'V'}, {"FA", 'V'}, {"RA", 'R'}, {"PA", 'G'}, {"KV", 'A'}, {"KR", 'C'}, {"KP", 'B'}, {"DO", 'D'}, {"KD", 'T'},
    {"PZ", 'P'}, {"PC", 'J'}, {"ZD", 'S'}, {"ZC", 'F'}, {"KM", 'K'}, {"MR", 'O'}, {"MP", 'Y'}, {"WZ", 'W'}, {"ZZ", 'Z'},
    {"RO", 'H'}, {"ZO", '9'}, {"ZA", 'U'}, {"ZK", 'I'}, {"LI", 'L'}, {"SP", 'M'}, {"PW", 'N'}, {"RW", 'E'},
};

bool on(std::int16_t v) { return v != 0; }

} // namespace

QString df4kindText(const QString& kind, int index)
{
    // The range is tested before the table is read, so a bad index goes straight to the fallback
    // text.
    if (index >= 0 && index <= 4)
        for (const KindTexts& k : kKinds)
            if (kind == QLatin1String(k.code)) return QString::fromUtf8(k.text[index]);
    return QStringLiteral("!? ");
}

QString df4kindLetter(const QString& text)
{
    // Trimming comes before the cut, so " fa 12" becomes "FA" and gives V. A single letter matches
    // nothing, as the codes have two.
    const QString code = text.trimmed().toUpper().left(2);
    for (const CodeKind& c : kCodes)
        if (code == QLatin1String(c.code)) return QString(QLatin1Char(c.kind));
    return QString();
}

QString df4packFlags(const docFlags& f)
{
    const auto& s = f.sw;
    // Digit 1 holds switches 1 to 4, digit 2 word bits 0 and 1 with switches 5 and 6, digit 3
    // switches 7 to 10, digit 4 switches 11 to 14; the fifth is a constant 0. Higher bits of the
    // word are not stored.
    return db4flagsDigit(on(s[0]), on(s[1]), on(s[2]), on(s[3]))
        + db4flagsDigit((f.word & 1) != 0, (f.word & 2) != 0, on(s[4]), on(s[5]))
        + db4flagsDigit(on(s[6]), on(s[7]), on(s[8]), on(s[9]))
        + db4flagsDigit(on(s[10]), on(s[11]), on(s[12]), on(s[13])) + QLatin1Char('0');
}

void df4unpackFlags(const QString& text, docFlags& f)
{
    auto& s = f.sw;
    std::int16_t bit0 = 0, bit1 = 0;
    db4digitFlags(text.mid(0, 1), s[0], s[1], s[2], s[3]);
    db4digitFlags(text.mid(1, 1), bit0, bit1, s[4], s[5]);
    db4digitFlags(text.mid(2, 1), s[6], s[7], s[8], s[9]);
    db4digitFlags(text.mid(3, 1), s[10], s[11], s[12], s[13]);
    // The two bits arrive as switch values, -1 for on, so they are tested and not added: both on
    // give 1 + 2 = 3. The word is replaced whole, so its higher bits end as 0.
    f.word = static_cast<std::int16_t>((bit0 ? 1 : 0) + (bit1 ? 2 : 0));
}
