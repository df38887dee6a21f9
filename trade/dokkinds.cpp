/*
 * Turns a document's kind letter and state into the behaviour of the open document: its switches,
 * the stock effect of its lines, its captions and the rights it needs. Constant tables hold the
 * facts, and plain lookups answer an unknown key with an empty string, 0 or nullptr. The routines
 * built on them read and write the shared OpenDok, so its kind, states and source kind must be set
 * before they run. dok__LoadFlags replaces the whole profile and dok__AdjustFlags then corrects
 * it, so the adjustments must follow each load.
 */
#include "trade/dokkinds.h"

#include "trade/texts.h"

#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "ui/T_ACCESS.h"

#include <array>

namespace {

// The profiles of every pair of state and kind; pairs that behave alike share a string.
const std::vector<DokFlagsEntry> kFlags = {
    {"SG", "1 Z0011001010100010002001102111010010000100002100000000"},
    {"ZG", "1  0011001010000000000100102111010010100100012100000000"},
    {"SR", "1 Z0011001011100010012001111111211011000100001100000000"},
    {"SV", "1 Z0011001011100010012001111111211011000100001100000000"},
    {"ZR", "1  0011001010100000110100111111211011100100011100000000"},
    {"ZV", "1  0011001010100000110100111111211011100100011100000000"},
    {"SI", "4 Z0071001011110010001000111020001011000000000000000000"},
    {"ZI", "4  0071001010110000001000111020001011000000000000000000"},
    {"SA", "1 Z0011000010100010011000011121231110000100001000000000"},
    {"SC", "1 Z0011000010100010011000011121231110000100001000000000"},
    {"ZA", "1  0011000010100000111100011121231110100100011000000000"},
    {"ZC", "1  0011000010100000111100011121231110100100011000000000"},
    {"SB", "1 Z0011000010100010001000002121030110000000002000000000"},
    {"ZB", "1  0011000010100000101100002121030110100100012000000000"},
    {"SD", "2 Z0011001111110010012001111021101011000010001010000000"},
    {"ZD", "2  0011001110110000010100111021101011100010021010000000"},
    {"ST", "2 Z0011000010110010011000011021101110000010001000000000"},
    {"ZT", "2  0011000010110000011100011021101110100010021000000000"},
    {"SU", "4 Z0041001111100010002001111100001011000000000000000000"},
    {"ZU", "4  0041001110100000100000111100001011000100000000000000"},
    {"SP", "3 Z0011001111110010012001111121101001000011100000000000"},
    {"SJ", "3 Z0011001111110010012001111121101001000011100000000000"},
    {"ZP", "3  0011001110110000010000111121101001100111100000000000"},
    {"ZJ", "3  0011001110110000010000111121101001100111100000000000"},
    {"SW", "3 Z0011001011100010012001111111211001000001000000000000"},
    {"ZW", "3  0011001010100000110000111111211001100101000000000000"},
    {"SN", "3 Z0020001111120010002001101121000001000011000000000000"},
    {"ZN", "3  0020001110120000000000101121001001100111000000000000"},
    {"SE", "3 Z0030001011100010002001101102001001000001000000000000"},
    {"ZE", "3  0030001010100000000000101102001001100101000000000000"},
    {"SL", "3 Z0030001110100010002001102102000001000001000000000000"},
    {"ZL", "3  0030001110000000000000102102000001100101000000000000"},
    {"SO", "3 Z0030001010100010002001100111001001000101000100000000"},
    {"ZO", "3  0030001010100000100000100111001001100101000100000000"},
    {"SY", "3 Z0020000110100010002001100111001001000001000000000000"},
    {"ZY", "3  0020000110100000100000100111001001100101000010000000"},
    {"SZ", "3 Z0051000010100010002000011121001101000001000000000000"},
    {"S9", "3 Z0051000010100010002000011121001101000001000000000000"},
    {"ZZ", "3  0051000010100000000000011121001101100101000000000000"},
    {"Z9", "3  0051000010100000000000011121001101100101000000000000"},
    {"SS", "3 Z0031001011100010002000011111001101000111000000000000"},
    {"ZS", "3  0031001010100000100000011111001101100111000000000000"},
    {"ZF", "3  0031001010100000100000011111001101100111000000000000"},
    {"SK", "3 Z0020001010100010002001102101000001100111000000000000"},
    {"ZK", "3  0020001010100000000000102101000001100111000000000000"},
    {"SH", "3 Z0032001011100010002001101102000001000001000000000000"},
    {"ZH", "3  0032001010100000000000101102000001100101000000000000"},
    {"SF", "3 Z0031001011100010002001011111001101000111000000000000"},
    {"SQ", "4 Z0080001011100010001001111100000010000000000000000000"},
    {"ZQ", "4  0080001010100000001001111100000010000100000000000000"},
    {"SX", "4 Z0070001011100010001001111100001000000001000000000000"},
    {"ZX", "4  0070001010100000001001111100001000000101000000000000"},
    {"SM", "4 Z0011001010000010001001102100000000000100000000000000"},
    {"ZM", "4  0011001010000010001000102100000000100100000000000000"},
};

// The digit positions of the profile and the switch each one sets.
struct Position {
    // Counted from 1, so the parser subtracts 1 to index the string. In row SG positions 14 and 18
    // are both 1, in row ZG both are 0: an approved receipt loses editHeader and canDelete.
    int pos;
    // A pointer to member lets one loop fill every listed switch; a new switch needs a row here
    // and no change in the parser.
    std::int16_t DokProfile::*sw;
};
// dok__ParseFlags reads no digit at a position missing from this list, so changing position 16 or
// 38 in a profile string has no effect on the switches.
const Position kPositions[] = {
    {1, &DokProfile::kindClass},          {10, &DokProfile::canNew},      {11, &DokProfile::askNewGoods},
    {12, &DokProfile::editLines},         {13, &DokProfile::editParty},   {14, &DokProfile::editHeader},
    {15, &DokProfile::secondNumber},      {18, &DokProfile::canDelete},   {20, &DokProfile::canExport},
    {22, &DokProfile::keepZeroQty},       {23, &DokProfile::canCorrect},  {24, &DokProfile::allowRepeat},
    {25, &DokProfile::loadGoods},         {26, &DokProfile::expandKits},  {27, &DokProfile::fullParty},
    {28, &DokProfile::partyMode},         {29, &DokProfile::ownNumber},   {30, &DokProfile::secondNumberView},
    {31, &DokProfile::totalsMode},        {32, &DokProfile::paymentView}, {33, &DokProfile::discountMode},
    {34, &DokProfile::transportView},     {35, &DokProfile::sourceLines}, {36, &DokProfile::allowServices},
    {37, &DokProfile::weightView},        {41, &DokProfile::canPrint},    {42, &DokProfile::costPrices},
    {43, &DokProfile::renumberConnLines}, {44, &DokProfile::receiptMode}, {45, &DokProfile::duesMode},
    {46, &DokProfile::payMode},           {47, &DokProfile::issueSlip},   {48, &DokProfile::receiptSlip},
};
// Kept out of kPositions because it holds a letter or a blank: the digit rule would turn 'Z' into
// 0.
constexpr int kApproveToPos = 3;

// The stock-effect patterns: available stock, physical stock, a blank; per state pair.
const char* const kSales = "-# -# -# -- -# -- ";
// The signs appear only in triples 4 and 6 (SZ and ZZ), so a purchase document affects stock only
// once its connected document is approved.
const char* const kPurchase = "## ## ## ++ ## ++ ";
// Here the document's own approval decides: "++" stands in triples 2, 5 and 6 (Z, ZS, ZZ),
// whatever the state of the connected document.
const char* const kReceipt = "## ++ ## ## ++ ++ ";
// The first sign is '-' in every triple, so available stock is already affected while the document
// is only saved; the physical sign joins it in the approved triples 2, 5 and 6.
const char* const kIssue = "-# -- -# -# -- -- ";
// The one pattern with eight triples; the last two serve S+ and Z+, where approval gives "++"
// instead of the "--" of triple 2. The other patterns end after the sixth.
const char* const kStockCorrection = "## -- ## ## -- -- ## ++ ";

// The first character of a pair is the document's own state, the second that of its connected
// document; the triple is counted from 1.
struct PairTriple {
    const char* pair;
    int triple;
};
// Pairs are stored trimmed, so "S" alone means a saved document whose connected state is blank.
// Several pairs may share a triple: "S", "S-" and "-Z" all choose the first.
const PairTriple kPairs[] = {
    {"S", 1},  {"S-", 1}, {"-", 1},  {"-S", 1}, {"-Z", 1}, {"Z", 2},  {"Z-", 2},
    {"SS", 3}, {"SZ", 4}, {"ZS", 5}, {"ZZ", 6}, {"S+", 7}, {"Z+", 8},
};

// A caption that depends on TYP character 2 of the open document.
struct Alternative {
    // 0 marks an unused slot of the array, which is what the rows with fewer than two alternatives
    // leave behind.
    char source;
    const char* text;
};

// One row joins the public DokKindInfo with the captions and the stock pattern, so a new kind is
// described in one place here; it also needs its S and Z rows in kFlags, or dok__LoadFlags refuses
// it.
struct KindRow {
    DokKindInfo info;
    const char* title;
    const char* second; // when no alternative applies
    std::array<Alternative, 2> alternatives;
    const char* party;
    const char* pattern; // nullptr: none
};

// The letters must stay unique, because the search stops at the first match. Captions are stored
// as UTF-8 and their leading blanks are part of the text.
const KindRow kKinds[] = {
    {{'V', 21, 34, 1, 'W'},
     "Faktura VAT numer",
     " Numer dokumentu WZ",
     {{{'G', " Numer paragonu"}}},
     " Kupujący",
     kSales},
    {{'R', 21, 34, 3, 'W'},
     "Rachunek upr. numer",
     " Numer dokumentu WZ",
     {{{'G', " Numer paragonu"}}},
     " Kupujący",
     kSales},
    {{'G', 21, 34, 5, 'W'}, " Paragon numer", " Numer dokumentu WZ", {}, "?", kSales},
    {{'A', 21, 34, 2, 'Z'},
     "Korekta faktury nr",
     " do faktury koryg. nr",
     {{{'V', " do faktury VAT numer"}}},
     " Kupujący",
     nullptr},
    {{'C', 21, 34, 4, 'Z'},
     "Korekta rachunku nr",
     " do rachunku koryg. nr",
     {{{'R', " do rachunku upr. nr"}}},
     " Kupujący",
     nullptr},
    {{'B', 21, 34, 7, 'Z'},
     "Korekta paragonu nr",
     " do korekty par. nr",
     {{{'G', " do paragonu numer"}}},
     "?",
     nullptr},
    {{'I', 21, 34, 0, 0}, "Zamówienie klienta", " Numer zam. klienta", {}, " Klient", nullptr},
    {{'D', 24, 37, 0, 'P'}, "Dow. zakupu numer", " Numer dok. dostawcy", {}, " Dostawca", kPurchase},
    {{'T', 24, 37, 0, 0}, "Korekta dostawy numer", " Nr korekty dostawcy", {}, " Dostawca", nullptr},
    {{'U', 27, 40, 6, 0}, "Zamówienie dostawy", " Numer dok. dostawcy", {}, " Dostawca", nullptr},
    {{'P', 24, 37, 10, 'D'}, "Dokument PZ numer", " Numer dok. dostawcy", {}, " Dostawca", kReceipt},
    {{'J', 24, 37, 26, 0}, "Dokument PC numer", " Numer dok. w centrali", {}, " Centrala", kReceipt},
    {{'W', 22, 35, 11, 'V'},
     "Dokument WZ numer",
     " Numer paragonu",
     {{{'V', " Numer faktury VAT"}, {'R', " Numer rachunku upr."}}},
     " Odbiorca",
     kIssue},
    {{'N', 26, 39, 8, 0}, "Dokument PW numer", " Nr dokumentu RW", {}, " Dostawca", kReceipt},
    {{'E', 26, 39, 9, 0}, "Dokument RW numer", "", {}, " Odbiorca", kIssue},
    {{'O', 25, 38, 13, 'Y'}, "Dokument MR numer", " Numer dokumentu MP", {}, " Magazyn docelowy", kIssue},
    {{'Y', 25, 38, 12, 0}, "Dokument MP numer", " Numer dokumentu MR", {}, " Magazyn źródłowy", kReceipt},
    {{'Z', 23, 36, 14, 0}, "Zwrot ZZ numer", " Numer dokumentu WZ", {}, " Odbiorca", kReceipt},
    {{'S', 112, 111, 15, 0}, "Zwrot ZD numer", " Numer dokumentu PZ", {}, " Dostawca", kIssue},
    {{'F', 112, 111, 25, 0}, "Zwrot ZC numer", " Numer dokumentu PC", {}, " Centrala", kIssue},
    {{'H', 112, 111, 19, 0}, "Rozchód z oddziału", "", {}, " Oddział", kIssue},
    {{'9', 112, 111, 23, 0}, "Zwrot do oddziału", " Numer rozchodu RO", {}, " Oddział", kReceipt},
    {{'K', 26, 39, 27, 0}, " Dokument KM numer", "", {}, "?", kStockCorrection},
    {{'L', 26, 39, 18, 0}, " Protokół likwidacji nr", "", {}, "?", kIssue},
    {{'X', 27, 40, 17, 0}, "Żądanie zwrotu numer", "", {}, " Odbiorca", nullptr},
    {{'Q', 27, 40, 16, 0}, "Informacja o przecenie", "", {}, " Odbiorca", nullptr},
    {{'M', 27, 40, 28, 0}, "Spis z natury numer", "", {}, "?", nullptr},
};

// Finds the row of a kind by a linear, case-sensitive search. The result points into the constant
// table, so callers may keep it and must not free it.
const KindRow* kindRow(const QString& kind)
{
    // Rejects an empty string before at(0) would read past its end, and keeps a longer string from
    // matching by its first letter.
    if (kind.size() != 1) return nullptr;
    for (const KindRow& r : kKinds)
        if (kind.at(0) == QLatin1Char(r.info.kind)) return &r;
    return nullptr;
}

// Only an empty string falls back to the open document; a blank " " is looked up as it stands and
// finds no row.
QString ownKind(const QString& kind) { return kind.isEmpty() ? OpenDok.RDOK : kind; }

// Null until a probe is registered, so both readers test the pointer before calling it.
bool (*g_repricing)() = nullptr;

} // namespace

const std::vector<DokFlagsEntry>& dok__FlagsTable() { return kFlags; }

// The key is state first, kind second ("ZG", not "GZ"), and is compared exactly. An empty result
// is what dok__LoadFlags takes for an unknown pair.
QString dok__FlagsOf(const QString& key)
{
    for (const DokFlagsEntry& e : kFlags)
        if (key == QLatin1String(e.key)) return QString::fromLatin1(e.flags);
    return QString();
}

// Builds a fresh profile and leaves OpenDok alone; the caller decides whether to store it.
DokProfile dok__ParseFlags(const QString& flags)
{
    DokProfile p;
    // A string shorter than a position reads as blank there, so a truncated profile yields 0 for
    // its missing switches instead of an index out of range.
    const auto at = [&](int pos) { return pos <= flags.size() ? flags.at(pos - 1) : QLatin1Char(' '); };
    for (const Position& x : kPositions) {
        const QChar c = at(x.pos);
        // isDigit also accepts digits of other scripts, whose codes minus '0' would not be 0 to 9;
        // the limit of 128 leaves only the ASCII ones. Anything else, a blank included, becomes 0.
        p.*(x.sw) = c.isDigit() && c.unicode() < 128 ? static_cast<std::int16_t>(c.unicode() - '0') : 0;
    }
    // 'Z' in the saved rows and blank in the approved ones, which have no further state to go to.
    p.approveTo = at(kApproveToPos);
    return p;
}

// An unknown kind and a known kind without a stock pattern give the same empty string, and
// dok__LoadModMag answers "##" for both.
QString dok__ModMagPattern(const QString& kind)
{
    const KindRow* r = kindRow(kind);
    return r && r->pattern ? QString::fromLatin1(r->pattern) : QString();
}

// The caller must trim the pair first: "S " is not found although "S" is.
int dok__ModMagTriple(const QString& pair)
{
    for (const PairTriple& p : kPairs)
        if (pair == QLatin1String(p.pair)) return p.triple;
    return 0;
}

// The pointer leads into the constant table and stays valid for the whole run.
const DokKindInfo* dok__KindInfo(const QString& kind)
{
    const KindRow* r = kindRow(kind);
    return r ? &r->info : nullptr;
}

// The profile is looked up before anything is stored, so a failed load leaves the previous
// document's switches in force; callers must check for -1.
std::int16_t dok__LoadFlags(const QString& kind, const QString& state)
{
    QString s = state.trimmed();
    if (s.isEmpty()) s = QStringLiteral("S");
    const QString flags = dok__FlagsOf(s + kind);
    if (flags.isEmpty()) {
        suiteBeep();
        suiteBeep();
        ib7note(trtext::unknownDokState + kind + s);
        return -1;
    }
    OpenDok.prof = dok__ParseFlags(flags);
    // The size test matters because contains() would also accept an empty string or a run of
    // letters such as "AC".
    OpenDok.isCorrection = kind.size() == 1 && QStringLiteral("ACBT").contains(kind);
    OpenDok.isReturn = kind.size() == 1 && QStringLiteral("Z9SF").contains(kind);
    // Cleared on each load; dok__AdjustFlags sets it again for the returns that need it.
    OpenDok.returnMode = false;
    // A document made from a receipt has no party, payment or transport of its own,
    // unless it is the document issued to the receipt.
    if (OpenDok.srcKind == QLatin1String("G") && OpenDok.toReceipt == 0) {
        // These must come after the parse, which overwrites the whole profile. They are the values
        // the receipt rows SG and ZG themselves carry at positions 28, 32 and 34.
        OpenDok.prof.partyMode = 2;
        OpenDok.prof.paymentView = 0;
        OpenDok.prof.transportView = 0;
    }
    return 0;
}

// Chooses one triple of the kind's pattern by the state pair. Without stock control, for a
// document issued to a receipt, for a kind without a pattern and for an unknown pair the answer is
// "##".
QString dok__LoadModMag(const QString& kind, const QString& pair)
{
    if (OpenDok.noStockControl != 0 || OpenDok.toReceipt != 0) return QStringLiteral("##");
    const QString pattern = dok__ModMagPattern(ownKind(kind));
    if (pattern.isEmpty()) return QStringLiteral("##");
    QString p = pair;
    if (p.isEmpty()) {
        // Only the first character of each state counts. A blank own state is taken as saved, so
        // dokState "" with connState "Z" gives "SZ".
        p = (OpenDok.dokState.trimmed().isEmpty() ? QStringLiteral("S") : OpenDok.dokState.left(1))
            + OpenDok.connState.left(1);
    } else if (p.at(0) == QLatin1Char(' ')) {
        p[0] = QLatin1Char('S'); // a blank state is a saved one
    }
    // Trimming must follow the replacement above: " Z" has to become "SZ" (triple 4), while
    // trimming first would leave "Z" (triple 2), an approved document.
    p = p.trimmed();
    const int triple = dok__ModMagTriple(p);
    if (triple == 0) {
        ib7msg(trtext::unknownStatePair + p + QLatin1Char('\''), 0);
        return QStringLiteral("##");
    }
    // Each triple takes three characters. Kind V with pair "ZS" has triple 5, offset 12, and gets
    // "-# "; with "ZZ" it has triple 6, offset 15, and gets "-- ". The closing blank stays in the
    // result, unlike in the two-character "##".
    return pattern.mid((triple - 1) * 3, 3);
}

// Selectors 1, 3 and 4 depend on the kind alone; selector 2 also depends on the open document's
// source kind. An unknown kind gives an empty text, even for the date caption.
QString dok__KindText(int selector, const QString& kind)
{
    const KindRow* r = kindRow(kind);
    if (!r) return QString();
    switch (selector) {
        case 1: return QString::fromUtf8(r->title);
        case 2:
            // The first alternative matching the source wins. The source is a single char without
            // a closing zero, hence the explicit length of 1. Kind W made from V shows " Numer
            // faktury VAT", from R " Numer rachunku upr.", and otherwise " Numer paragonu".
            for (const Alternative& a : r->alternatives)
                if (a.source != 0 && OpenDok.srcKind == QLatin1String(&a.source, 1)) return QString::fromUtf8(a.text);
            return QString::fromUtf8(r->second);
        case 3: return QString::fromUtf8(r->party);
        case 4: return trtext::dateCaption;
        default: return QString();
    }
}

// The field starts with the saved state and has '-' in the next three places; kinds P, J and D
// carry two characters more. The kind is not checked, so an unknown one gets the short form.
QString dok__DefaultTyp(const QString& kind)
{
    if (kind == QLatin1String("P") || kind == QLatin1String("J") || kind == QLatin1String("D"))
        return QStringLiteral("S---G0");
    return QStringLiteral("S---");
}

// Changes the letter only: profile, captions and stock code still belong to the former kind until
// they are loaded again.
void dok__SetKind(const QString& kind) { OpenDok.RDOK = kind; }

// Needs the kind and both states of the open document in place. Current and previous code start
// equal, so a later difference between them means a real change.
void dok__InitModMag()
{
    OpenDok.modMag = dok__LoadModMag();
    OpenDok.modMagPrev = OpenDok.modMag;
}

// Must run again when the kind or the source kind changes; an unknown kind empties all four
// captions.
void dok__LoadKindNames()
{
    OpenDok.titleCaption = dok__KindText(1, OpenDok.RDOK);
    OpenDok.secondCaption = dok__KindText(2, OpenDok.RDOK);
    OpenDok.partyCaption = dok__KindText(3, OpenDok.RDOK);
    OpenDok.dateCaption = dok__KindText(4, OpenDok.RDOK);
}

// A kind outside the table is refused with a note naming it; for a known one the decision is left
// to a4checkRight, with right 21 for kind V, for example.
bool dok__RightIssue(const QString& kind)
{
    const QString k = ownKind(kind);
    const DokKindInfo* info = dok__KindInfo(k);
    if (!info) {
        ib7note(trtext::noIssueRight + k);
        return false;
    }
    return a4checkRight(info->issueRight);
}

// Works like dok__RightIssue but with the kind's other right number: 34 instead of 21 for kind V.
bool dok__RightEditApproved(const QString& kind)
{
    const QString k = ownKind(kind);
    const DokKindInfo* info = dok__KindInfo(k);
    if (!info) {
        ib7note(trtext::noApprovedEditRight + k);
        return false;
    }
    return a4checkRight(info->approvedEditRight);
}

// Edits the loaded profile in place and does not undo itself: a sourceLines cleared here stays 0
// after connMode becomes 1 until the profile is loaded again. The last step matters for approved
// documents, since ZV and ZR have 0 for canDelete where SV and SR already have 1.
void dok__AdjustFlags()
{
    DokProfile& p = OpenDok.prof;
    const QString& kind = OpenDok.RDOK;
    // 1. Only a connected document shows the lines of its source.
    if (OpenDok.connMode != 1) p.sourceLines = 0;
    // 2. A return to a supplier or head office not made from a receipt is prepared from lots.
    if ((kind == QLatin1String("S") || kind == QLatin1String("F"))
        && (OpenDok.connMode == 0 || OpenDok.connMode == 3)) {
        // Has to be set before step 3, which tests this flag and not the kind.
        OpenDok.returnMode = true;
    } else if (kind == QLatin1String("K") && OpenDok.connState == QLatin1String("-")) {
        p.totalsMode = 2;
    } else if (kind == QLatin1String("O") && (dokSettings.paramRobocze & 128) != 0) {
        // Applies only when bit 128 of paramRobocze is set; otherwise kind O keeps the totals and
        // discount modes of its profile.
        p.totalsMode = 2;
        p.discountMode = 1;
    }
    // 3.
    if (OpenDok.returnMode) {
        p.allowRepeat = 1;
        // Step 1 has done this already for connMode 0 and 3; it counts when returnMode was set
        // elsewhere on a connected document.
        p.sourceLines = 0;
    }
    // 4. Remembered goods are not loaded while a global re-pricing runs.
    if (g_repricing && g_repricing()) p.loadGoods = 0;
    // 5. An invoice or bill issued to a receipt may be deleted while not locked.
    if ((kind == QLatin1String("V") || kind == QLatin1String("R")) && OpenDok.toReceipt != 0 && OpenDok.locked == 0)
        p.canDelete = 1;
}

// A new probe replaces the former one and nullptr removes it. The function is called afresh at
// each question, so its answer may change between two loads.
void dok__setRepricingProbe(bool (*probe)()) { g_repricing = probe; }
bool dok__RepricingActive() { return g_repricing != nullptr && g_repricing(); }
