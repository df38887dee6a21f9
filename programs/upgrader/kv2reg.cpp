/*
 * Converts six register tables record by record. Each step gives kv2CopyTable its captions and
 * table names, a test that picks the old records and a function that fills the new one from the
 * old. Old fields are read by position and new ones written by name, so a wrong position puts
 * another field's data in the column. The steps share only kv2.warehouses, which kv2Magazyny
 * refills and kv2Warehouse reads, so lookups need that step to have run. kv2SetRegisterSteps puts
 * the steps in their slots.
 */
#include "programs/upgrader/kv2reg.h"

#include "programs/upgrader/LogForm.h"
#include "programs/upgrader/kv2.h"

#include "data/BQ_DBLIST.h"
#include "data/BQ_FMT.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4REC.h"
#include "data/Money.h"
#include "ui/MV_UTILS.h"

using namespace kv2f;

namespace {

// The leading number of a text to four decimals, written back as text with the suite's
// decimal separator and no trailing zeros ("12.50" is "12,5").
Money numberOf(const QString& s) { return Money::fromDouble(ut7val(s)).value_or(Money()); }
QString numberText(Money m) { return m.toText().replace(QLatin1Char('.'), fm4decimalSep); }

// A record with an empty name stays recognisable by its number: id 57 becomes "(bez nazwy 57)".
QString nameOr(const QString& name, std::int32_t id)
{
    return name.isEmpty() ? QStringLiteral("(bez nazwy ") + QString::number(id) + QLatin1Char(')') : name;
}

} // namespace

// Records whose id is zero or negative are left behind; the others keep their id as IDDK.
void kv2Osoby()
{
    kv2CopyTable(
        {"Początek przenoszenia kontrahentów", "Konwersja kontrahentów.", "Osoby", "Osoby"},
        [](dbHndl s) { return whole(s, 1) > 0; },
        [](dbHndl s, dbHndl t) {
            const std::int32_t id = whole(s, 1);
            putWhole(t, "IDDK", id);
            putText(t, "NAZWA", nameOr(text(s, 2), id));
            // Plain text fields, each with its position in the old record; those needing a rule
            // are handled one by one below.
            const struct {
                const char* name;
                int from;
            } texts[] = {{"NAZWASK", 3}, {"ULNR", 4},   {"KODMIASTO", 5}, {"TEL", 6},  {"FAX", 7},
                         {"NIP", 9},     {"KONTO", 19}, {"PODPIS", 20},   {"SEL", 25}, {"IDLAN", 16}};
            for (const auto& f : texts) putText(t, f.name, text(s, f.from));
            putWhole(t, "BANK", whole(s, 8));
            putWhole(t, "GRUPA", whole(s, 11));
            putWhole(t, "INDEKS", whole(s, 21));
            const QString typ = text(s, 10);
            putText(t, "TYP", typ.left(3));
            // The fifth character decides the flag, compared by character code: "ABC B" gives TYP
            // "ABC" and FLAGS "1", while an "A" or a blank there sets nothing. The size test must
            // come first, as at(4) needs five characters.
            if (typ.size() >= 5 && typ.at(4) > QLatin1Char('A')) putText(t, "FLAGS", QStringLiteral("1"));
            const QString old = text(s, 15);
            // IDFPS is written only when field 15 has text; field 12 is preferred and field 13
            // serves when it is zero.
            if (!old.isEmpty()) {
                const std::int32_t sale = whole(s, 12);
                putWhole(t, "IDFPS", sale != 0 ? sale : whole(s, 13));
            }
            putText(t, "OLD", old);
            // The payment terms were kept in one number: thousands the days, the
            // rest the longest term (999 none at all).
            const std::int32_t terms = whole(s, 17);
            putWhole(t, "PLAT", terms / 1000);
            const std::int32_t longest = terms % 1000;
            // 14030 gives PLAT 14 and MAXPLAT "30", 14999 gives "0" and 14000 an empty text, so
            // "0" and empty mean different things here.
            putText(t, "MAXPLAT",
                    longest == 999 ? QStringLiteral("0") : (longest == 0 ? QString() : QString::number(longest)));
            putNumber(t, "RABAT1", number(s, 22));
            putNumber(t, "RABAT2", number(s, 23));
            putNumber(t, "MARZA", number(s, 24));
            putMemo(t, "OPIS", memo(s, 26));
        });
}

void kv2TowHurt()
{
    kv2CopyTable(
        {"Początek przenoszenia towarów", "Konwersja kartoteki towarowej.", "Tow_hurt", "Tow_Hurt"},
        [](dbHndl s) { return whole(s, 1) > 0; },
        [](dbHndl s, dbHndl t) {
            const std::int32_t id = whole(s, 1);
            putWhole(t, "IDT", id);
            putText(t, "NAZWA", nameOr(text(s, 3), id));
            // The optional fields are as wide as the copied definition file says.
            const struct {
                const char* name;
                int from;
            } texts[] = {{"NRT", 2},    {"SWW", 6},     {"SEL", 15},  {"IDLAN", 18}, {"KODPAS", 19},
                         {"NUM2", 24},  {"NAZWA2", 25}, {"ROK", 26},  {"POLE1", 28}, {"POLE2", 29},
                         {"POLE3", 30}, {"POLE4", 31},  {"POLE5", 32}};
            for (const auto& f : texts) putText(t, f.name, text(s, f.from));
            // VAT keeps the old code: the sequence converts the codes later.
            putWhole(t, "JEDNOSTKA", whole(s, 4));
            putWhole(t, "VAT", whole(s, 5));
            putWhole(t, "PROD", whole(s, 20));
            putNumber(t, "CENA", number(s, 7));
            putNumber(t, "CENAB", number(s, 8));
            putNumber(t, "CENADET", number(s, 11));
            putNumber(t, "CENADETB", number(s, 12));
            putNumber(t, "CENAKATB", number(s, 21));
            // Groups move up by one, so the old group 0 becomes 1.
            putWhole(t, "GRUPA", whole(s, 9) + 1);
            putWhole(t, "JMOP", whole(s, 13));
            // A margin of "12.50" is stored as "12,5%"; a zero one writes nothing rather than a
            // zero with a percent sign.
            if (const Money margin = numberOf(text(s, 14)); !margin.isZero())
                putText(t, "MARZA", numberText(margin) + QLatin1Char('%'));
            const QString block = text(s, 17);
            // Only a first character from A to Z in either case sets the flag; digits, signs and
            // Polish letters such as "Ą" fall outside the range.
            if (!block.isEmpty() && block.at(0).toUpper() >= QLatin1Char('A')
                && block.at(0).toUpper() <= QLatin1Char('Z'))
                putText(t, "FLAGS", QStringLiteral("1"));
            putMemo(t, "OPIS", memo(s, 22));
            putWhole(t, "KSIEG", 1);
        });
}

void kv2Magazyny()
{
    // Emptied first, so that a repeated run keeps no numbers from the one before.
    kv2.warehouses.clear();
    std::int32_t next = 0;
    kv2CopyTable(
        {"Początek przenoszenia magazynów", "Konwersja bazy Magazyny", "Magazyny", "Magazyny", true},
        [](dbHndl) { return true; },
        [&next](dbHndl s, dbHndl t) {
            // The warehouses are numbered anew in their order, a deleted one
            // leaving no gap; the old number stays as the index.
            const std::int32_t old = whole(s, 1);
            // Old numbers 1, 5 and 1500 become 1, 2 and 3. Counting before storing keeps 0 free
            // for kv2Warehouse to mean not found. If an old number occurs twice, the later record
            // takes over the map entry.
            kv2.warehouses[old] = ++next;
            putText(t, "IDLAN", text(s, 8));
            putWhole(t, "IDM", next);
            const int index = field(t, "INDEKS");
            // The length is counted in characters, a minus sign included. A number too wide for
            // INDEKS is logged instead of written, but its map entry above stands, so lookups by
            // the old number still work.
            if (QString::number(old).size() <= dbFldLen(t, index))
                z4writeLong(old, t, index);
            else
                upgLog(QStringLiteral("Magazyn nr %1 (%2): numer nie mieści się w kartotece magazynów, "
                                      "magazyn przeniesiony bez indeksu")
                           .arg(old)
                           .arg(text(s, 2)));
            const char* const texts[] = {"NAZWA", "ULNR", "KODMIASTO", "TEL", "FAX"};
            // The names stand in the order of old fields 2 to 6, so the array must not be
            // reordered.
            for (int i = 0; i < 5; ++i) putText(t, texts[i], text(s, 2 + i));
            putText(t, "SEL", text(s, 10));
            putText(t, "RABAT", text(s, 7));
            const QString kind = text(s, 9);
            const char* state = kind == QLatin1String("A") ? "1" : (kind == QLatin1String("B") ? "2" : "0");
            // The state digit comes first and the number follows directly: kind "A" with "12.50"
            // gives "112,5". RES below keeps the same field as it was.
            putText(t, "FLAGS", QLatin1String(state) + numberText(numberOf(text(s, 12))));
            putWhole(t, "KONTO", whole(s, 11));
            putText(t, "RES", text(s, 12));
        });
}

void kv2Banki()
{
    kv2CopyTable(
        {"Początek przenoszenia banków kontrahentów", "Konwersja bazy Banki", "Banki", "Banki", true},
        [](dbHndl) { return true; },
        [](dbHndl s, dbHndl t) {
            putText(t, "IDLAN", text(s, 2));
            putWhole(t, "IDBK", whole(s, 1));
            putText(t, "NAZWA", text(s, 3));
        });
}

void kv2Rabaty()
{
    kv2CopyTable(
        {"Początek przenoszenia tabeli rabatów", "Konwersja bazy Rabaty", "Rabaty", "Rabaty", true},
        [](dbHndl) { return true; },
        [](dbHndl s, dbHndl t) {
            putText(t, "IDLAN", text(s, 4));
            putWhole(t, "GTOW", whole(s, 1));
            putWhole(t, "GOS", whole(s, 2));
            putWhole(t, "RABAT", whole(s, 3));
            putText(t, "INFO", text(s, 5));
        });
}

void kv2Slownik()
{
    // Group 9 is not carried over.
    kv2CopyTable(
        {"Początek przenoszenia danych słownikowych", "Konwersja bazy Słownikowej", "slownik", "slownik", true},
        [](dbHndl s) { return whole(s, 3) != 9; },
        [](dbHndl s, dbHndl t) {
            const std::int32_t group = whole(s, 3), nr = whole(s, 1);
            putWhole(t, "GRUPA", group);
            // Group 7 counts from 1 now.
            putWhole(t, "NR", group == 7 ? nr + 1 : nr);
            // Tests the old number, so the entry marked is the one now stored as 1.
            if (group == 7 && nr == 0) putText(t, "FLAG", QStringLiteral("x"));
            putText(t, "TEXT2", group == 3 ? QStringLiteral("0") : text(s, 4));
            putText(t, "DEF", text(s, 5));
            // In group 2 field 6 becomes a reversed mark: empty gives "x", filled gives an empty
            // FLAG, and TEXT3 is not written.
            if (group == 2)
                putText(t, "FLAG", text(s, 6).isEmpty() ? QStringLiteral("x") : QString());
            else
                putText(t, "TEXT3", text(s, 6));
            putText(t, "IDLAN", text(s, 7));
            if (group == 30) {
                // A numbering mask: its name comes from the defaults afterwards.
                const QString mask = text(s, 2);
                // These writes replace TEXT2 and TEXT3 set above, so the block must stay after
                // them.
                putText(t, "FLAG", text(s, 4));
                putText(t, "TEXT1", QString());
                putText(t, "TEXT3", QString());
                // Only mask 19 gets a replacement, and only when it has no "#"; other masks are
                // kept as they are.
                putText(t, "TEXT2",
                        nr == 19 && !mask.contains(QLatin1Char('#')) ? QStringLiteral("RO #N/#G/#R") : mask);
            } else {
                putText(t, "TEXT1", text(s, 2));
            }
        });
}

std::int32_t kv2Warehouse(std::int32_t number)
{
    // Searching with find leaves the map unchanged, where indexing would add an entry for an
    // unknown number.
    const auto it = kv2.warehouses.find(number);
    return it == kv2.warehouses.end() ? 0 : it->second;
}

void kv2SetRegisterSteps(Kv2Steps& steps)
{
    // Slots 3 to 8 are left alone here. The warehouses must stay ahead of steps that translate
    // warehouse numbers.
    steps.tables[0] = kv2Osoby;
    steps.tables[1] = kv2TowHurt;
    steps.tables[2] = kv2Magazyny;
    steps.tables[9] = kv2Banki;
    steps.tables[10] = kv2Rabaty;
    steps.tables[11] = kv2Slownik;
}
