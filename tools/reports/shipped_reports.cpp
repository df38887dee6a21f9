#include "tools/reports/shipped_reports.h"

#include "report/engine/report_builder.h"
#include "report/model/text_cell.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Style = ReportBuilder::CellStyle;

// A4 upright with margins of 1 cm: 190 mm of width for the bands.
constexpr long kWidth = 19000;
// The programs' report bits (the documents, the settlements and the payments program) and
// the class of their print panels' reports.
constexpr std::uint32_t kDocumentsProgram = 1;
constexpr std::uint32_t kGoodsProgram = 2;
constexpr std::uint32_t kContractorsProgram = 4;
constexpr std::uint32_t kSettlementsProgram = 8;
constexpr std::uint32_t kWarehousesProgram = 32;
constexpr std::uint32_t kReceivablesProgram = 128;
constexpr std::uint32_t kPaymentsProgram = 256;
constexpr std::uint32_t kLedgerProgram = 512;
constexpr std::uint32_t kPanelClass = 4u << 24;

constexpr unsigned kRight = CXTextCell::JustRight;
constexpr unsigned kCentre = CXTextCell::JustCentre;

// The look of one definition: a graphic printout (proportional type, framed tables) or the
// text printout that a till or a matrix printer takes (one fixed-pitch type, no frames).
struct Look {
    bool text = false;

    Style style(int size, bool bold = false, unsigned align = 0, bool frame = false) const
    {
        Style s;
        s.fontSize = text ? 9 : size;
        s.fontAttr = bold && !text ? 1 : 0;
        s.align = align;
        s.frame = frame && !text;
        if (s.frame) s.margin = 80; // the text of a table's cell stands clear of its frame
        if (text) s.fontName = "DejaVu Sans Mono";
        return s;
    }
    Style grown(int size) const
    {
        Style s = style(size);
        s.grow = true;
        return s;
    }
};

// One column of a table of lines: its left edge, width, heading, cell text and alignment.
struct Column {
    long left;
    long width;
    const char* heading;
    std::string text;
    unsigned align;
};

// The width a column's cell takes: a text printout (which draws no frames) leaves a
// character's room at the right of each, so that a right-aligned figure and the next
// column's text stand apart.
long cellWidth(const Look& look, const Column& c) { return look.text ? c.width - 200 : c.width; }

// The columns' headings and a line's cells, framed as a table or (a list that also goes
// out as a text printout) unframed.
void headings(ReportBuilder& b, const Look& look, int band, long top, const std::vector<Column>& columns,
              bool frame = true)
{
    for (const Column& c : columns)
        b.cell(band, c.left, top, cellWidth(look, c), 600, c.heading, look.style(8, true, kCentre, frame));
}

void row(ReportBuilder& b, const Look& look, int band, const std::vector<Column>& columns, bool frame = true)
{
    for (const Column& c : columns)
        b.cell(band, c.left, 0, cellWidth(look, c), 500, c.text.c_str(), look.style(8, false, c.align, frame));
}

// A line of a list: unframed cells that grow to their text, so that a long name wraps
// within its line and the next line follows it.
void listRow(ReportBuilder& b, const Look& look, int band, const std::vector<Column>& columns)
{
    for (const Column& c : columns) {
        Style s = look.style(8, false, c.align);
        s.grow = true;
        b.cell(band, c.left, 0, cellWidth(look, c), 0, c.text.c_str(), s);
    }
}

// A line printed only where the condition holds: a band of no height whose cells grow to
// their text, which is empty (and takes no room) elsewhere. The cells keep a list line's
// inner margin, so that a right-aligned number and the next column's text stand apart.
void rowWhere(ReportBuilder& b, const Look& look, int band, const std::vector<Column>& columns,
              const std::string& condition)
{
    for (const Column& c : columns) {
        Style s = look.style(8, false, c.align);
        s.grow = true;
        const std::string text = "{IIF(" + condition + ", " + c.text.substr(1, c.text.size() - 2) + ", \"\")}";
        b.cell(band, c.left, 0, cellWidth(look, c), 0, text.c_str(), s);
    }
}

// Who issued the printout, as the program's command names him (its "W" section); nothing
// when the command names nobody (the settlements program names the approver only when its
// signature line is switched on).
constexpr const char* kIssuedBy = "{IIF(TRIM(#GETMESSAGE(W)) = \"\", \"\", \"Wystawił(a): \" + #GETMESSAGE(W))}";

// The page foot: the printout's name and the page.
void pageFoot(ReportBuilder& b, const Look& look, const char* what)
{
    b.cell(b.band(6, 500), 0, 0, kWidth, 450, (std::string(what) + ", strona {PageNo}").c_str(),
           look.style(7, false, kRight));
}

// The company of FIRMY (placed by #FIRMA) under a label.
void company(ReportBuilder& b, const Look& look, int band, long left, long top, long width, const char* label)
{
    b.cell(band, left, top, width, 500, label, look.style(9, true));
    b.cell(band, left, top + 500, width, 900, "{TRIM(FIRMY->NAZWA)}", look.style(9));
    b.cell(band, left, top + 1400, width, 450,
           "{TRIM(FIRMY->ULICA)} {TRIM(FIRMY->NRDOMU)}, {TRIM(FIRMY->KOD)} {TRIM(FIRMY->MIASTO)}", look.style(9));
    b.cell(band, left, top + 1850, width, 450, "NIP {TRIM(FIRMY->NIP)}", look.style(9));
    b.cell(band, left, top + 2300, width, 450, "{TRIM(FIRMY->BANK)} {TRIM(FIRMY->KONTO)}", look.style(8));
}

// The contractor of OSOBY (placed by #SEEKDK with the id field) under a label; nothing but
// the label when the record names none (OSOBY then stands where it stood).
void contractor(ReportBuilder& b, const Look& look, int band, long left, long top, long width, const char* label,
                const std::string& id)
{
    const std::string named = id + " > \"0000000\"";
    auto when = [&](const std::string& text) { return "{IIF(" + named + ", " + text + ", \"\")}"; };
    b.cell(band, left, top, width, 500, label, look.style(9, true));
    b.cell(band, left, top + 500, width, 900, when("TRIM(OSOBY->NAZWA)").c_str(), look.style(9));
    b.cell(band, left, top + 1400, width, 450, when("TRIM(OSOBY->ULNR) + \", \" + TRIM(OSOBY->KODMIASTO)").c_str(),
           look.style(9));
    b.cell(band, left, top + 1850, width, 450, when("\"NIP \" + TRIM(OSOBY->NIP)").c_str(), look.style(9));
}

// Two signature places at the foot: a dotted line with its caption under it.
void signatures(ReportBuilder& b, const Look& look, int band, long top, const char* left, const char* right)
{
    const char* dots = "..........................................";
    if (left) {
        b.cell(band, 0, top, 8000, 450, dots, look.style(8, false, kCentre));
        b.cell(band, 0, top + 450, 8000, 450, left, look.style(7, false, kCentre));
    }
    if (right) {
        b.cell(band, 11000, top, 8000, 450, dots, look.style(8, false, kCentre));
        b.cell(band, 11000, top + 450, 8000, 450, right, look.style(7, false, kCentre));
    }
}

// The VAT by rate of the lines summed by #VATCALC (rows of the rates used) and their total.
// The figures of a VAT table: the net, VAT and gross of rate slot 1 to 5 and of all rates,
// as expressions of the report language.
struct VatFigures {
    std::string (*net)(int slot);
    std::string (*vat)(int slot);
    std::string (*gross)(int slot);
    const char* netTotal;
    const char* vatTotal;
    const char* grossTotal;
};

// A document's: the VAT accumulator's, the VAT of each rate from the net of its lines.
const VatFigures kAccumulated = {
    [](int slot) { return "#VATCALCVAL(" + std::to_string(slot) + ")"; },
    [](int slot) { return "#VATCALCVAL(" + std::to_string(32 + slot) + ")"; },
    [](int slot) { return "#VATCALCVAL(" + std::to_string(16 + slot) + ")"; },
    "#VATCALCVAL(1012)",
    "#VATCALCVAL(1013)",
    "#VATCALCVAL(1011)",
};

void vatTable(ReportBuilder& b, const Look& look, int band, long top, const VatFigures& f = kAccumulated)
{
    const long vat[] = {9000, 11500, 14000, 16500};
    const char* heads[] = {"Stawka VAT", "Netto", "VAT", "Brutto"};
    for (int c = 0; c < 4; ++c) b.cell(band, vat[c], top, 2500, 500, heads[c], look.style(8, true, kCentre, true));
    for (int slot = 1; slot <= 5; ++slot) {
        // A rate the lines used has a gross sum (compared as money texts).
        const std::string used = "#NZŁ(" + f.gross(slot) + ") <> #NZŁ(0)";
        const std::string cells[] = {
            "{IIF(" + used + ", #VATSTR(" + std::to_string(slot) + "), \"\")}",
            "{IIF(" + used + ", #NZŁ(" + f.net(slot) + "), \"\")}",
            "{IIF(" + used + ", #NZŁ(" + f.vat(slot) + "), \"\")}",
            "{IIF(" + used + ", #NZŁ(" + f.gross(slot) + "), \"\")}",
        };
        for (int c = 0; c < 4; ++c)
            b.cell(band, vat[c], top + 500 + (slot - 1) * 400, 2500, 400, cells[c].c_str(),
                   look.style(8, false, c ? kRight : kCentre));
    }
    const std::string totals[]
        = {"Razem", std::string("{#NZŁ(") + f.netTotal + ")}", std::string("{#NZŁ(") + f.vatTotal + ")}",
           std::string("{#NZŁ(") + f.grossTotal + ")}"};
    for (int c = 0; c < 4; ++c)
        b.cell(band, vat[c], top + 2500, 2500, 500, totals[c].c_str(), look.style(8, true, c ? kRight : kCentre, true));
}

// --- The documents program's documents -------------------------------------------------

// What the lines of a kind carry.
enum class Prices {
    None, // quantities alone
    Net, // net prices, summed by VAT rate
    Gross, // gross prices typed (the line keeps its net price)
    Stock, // the stock value of a unit (the warehouse kinds' EXVAL)
    Book, // the book price of the goods' stock in the document's warehouse now (a stocktake
          // sheet's lines hold none before it is approved)
    Purchase, // net purchase prices: each goods item's last delivery price (an order to the
              // supplier, whose lines hold our sale prices)
};

enum : unsigned {
    kVat = 1, // the VAT by rate
    kDue = 2, // money due: the amount in words, the payment form and the due date
    kMark = 4, // the mark of the print (original, copy) and the receiving person
    kTarget = 8, // a second warehouse, whose IDM the document keeps in IDDK
    kOrigin = 16, // the corrected document
    kSupplierDoc = 32, // the supplier's document number and date (NUMER2, DATA2)
    kText = 64, // the text printout
    kComment = 128, // the VAT comment of RAP_TXT.ZNT
    kSale = 256, // the sale's date and its goods issue WZ (DATA2, NUMER2)
    kOwnSums = 512, // the sums of the lines printed (a document that keeps none of its own)
    // A stock receipt: its lines keep their unit stock value in CENA (a receipt's EXVAL is
    // the quantity issued from it since), and of a transfer's receipt the document's
    // warehouse is the receiving one, IDDK the issuing one.
    kReceipt = 1024,
    kReturn = 2048, // a customer's return: the goods issue it takes back (NUMER2, DATA2)
};

// The kinds whose print slot names the definition of another kind, each with its own
// heading: the family's definitions (the file and its "b", "t" and "bt" variants) print the
// heading of the document's kind, and their title (the name of the report manager's job)
// names every kind they print.
struct OtherKind {
    const char* family;
    const char* kind;
    const char* heading;
    const char* name;
};
const OtherKind kOtherKinds[] = {
    {"t_v1", "R", "RACHUNEK UPROSZCZONY nr ", "rachunek uproszczony"},
    {"t_kv1", "C", "KOREKTA RACHUNKU nr ", "korekta rachunku"},
    {"t_kv1", "B", "KOREKTA PARAGONU nr ", "korekta paragonu"},
    {"t_pz1", "J", "PC - PRZYJĘCIE Z CENTRALI nr ", "przyjęcie z centrali PC"},
    {"t_zd1", "F", "ZC - ZWROT DO CENTRALI nr ", "zwrot do centrali ZC"},
    {"t_zz1", "9", "ZO - ZWROT DO ODDZIAŁU nr ", "zwrot do oddziału ZO"},
};

// The rest of the file's name after the family's, "-" when it is not of the family.
std::string familyRest(const std::string& file, const std::string& family)
{
    return file.compare(0, family.size(), family) == 0 ? file.substr(family.size()) : "-";
}
bool ofFamily(const std::string& file, const OtherKind& k)
{
    const std::string rest = familyRest(file, k.family);
    return rest == "" || rest == "b" || rest == "t" || rest == "bt";
}

// A document printed with its lines, one definition of the family.
struct DocumentLayout {
    const char* file;
    const char* title; // the report's title
    const char* heading; // before the number
    const char* own; // the label of the company, or none
    const char* party; // the label of the contractor, or none
    Prices prices;
    unsigned options;
    const char* signLeft; // the signature places at the foot
    const char* signRight;
};

// The text with every "from" replaced by "to".
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The document of the command's record (its DOKUMENT record), its lines (TOW_DOK of its
// branch and id, with their goods of TOW_HURT), its warehouse of MAGAZYNY, the company of
// FIRMY and the contractor of OSOBY. Priced lines add up in the report manager's VAT sums,
// which the foot shows by rate; the sums of the document are those it keeps.
bool writeDocument(const std::string& folder, const DocumentLayout& d)
{
    const Look look{(d.options & kText) != 0};
    const bool priced = d.prices == Prices::Net || d.prices == Prices::Gross || d.prices == Prices::Purchase;
    ReportBuilder b;
    std::string title = d.title, also;
    for (const OtherKind& k : kOtherKinds)
        if (ofFamily(d.file, k)) also += std::string(" / ") + k.name;
    if (!also.empty()) {
        // The variant's words in parentheses stay last.
        const std::size_t paren = title.find(" (");
        title.insert(paren == std::string::npos ? title.size() : paren, also);
    }
    b.page(21000, 29700, 1000).title(title.c_str());
    b.table("DOKUMENT", "DOKUMENT.DBF");
    // A correction's lines hold the state after it; the corrected document's lines (of its
    // IDF2) print before them, each marked, and their quantities count less in the sums of
    // the rates, which so show the correction's differences.
    if (d.options & kOrigin)
        b.detail("TOW_DOK", "TOW_DOK.DBF", "DOKUMENT", "\"T\"",
                 "IIF(IDLAN + IDF = Po .OR. IDLAN + IDF = Przed, \"T\", \"N\")");
    else if (d.prices == Prices::Purchase)
        // The lines walked under an alias of their own: TOW_DOK is where a line's last
        // delivery is found, and a table the walk is not on stays where a function moved it.
        b.detail("POZ", "TOW_DOK.DBF", "DOKUMENT", "IDLAN+IDF", "IDLAN+IDF").table("TOW_DOK", "TOW_DOK.DBF");
    else
        b.detail("TOW_DOK", "TOW_DOK.DBF", "DOKUMENT", "IDLAN+IDF", "IDLAN+IDF");
    // A customer's return: the corrections of the sale whose goods issue it takes back (a
    // sale and its issue share their id), read after the lines; the foot names the one that
    // made it, which the return's description names ("Do korekty " and its number), else
    // (a description typed over) those of the return's day.
    if (d.options & kReturn) b.detail("KOREKTA", "DOKUMENT.DBF", "DOKUMENT", "IDF2+IDLAN+\"A\"", "IDF2+IDLAN+RDOK");
    b.table("TOW_HURT", "TOW_HURT.DBF").table("OSOBY", "OSOBY.DBF").table("FIRMY", "FIRMY.DBF");
    b.table("MAGAZYNY", "MAGAZYNY.DBF").table("SLOWNIK", "SLOWNIK.DBF");
    // The goods' delivery lots, where a purchase price's last delivery is found.
    if (d.prices == Prices::Purchase) b.table("TOW_PZ", "TOW_PZ.DBF");

    // The header: the number, the mark of the print, the dates, the warehouses, the
    // company and the contractor.
    std::string before = "{#FIRMA; #SEEKDK(DOKUMENT->IDDK2,\"\"); #VATCALC(1002); Lp = 0; Suma = 0; Cel = \"\"; "
                         "Korekta = \"\"; Znana = .F.;";
    if (d.options & kTarget) before += " #SEEKIDM(DOKUMENT->IDDK); Cel = TRIM(MAGAZYNY->NAZWA);";
    if (d.options & kOrigin)
        before += " Po = DOKUMENT->IDLAN + DOKUMENT->IDF; Przed = DOKUMENT->IDLAN + DOKUMENT->IDF2;";
    before += " #SEEKIDM(DOKUMENT->IDM)}";
    const bool blocks = d.own || d.party;
    const long tableTop = blocks ? 5600 : 2800;
    const int head = b.band(3, tableTop + 600, "DOKUMENT", before.c_str());
    // The heading of the document's kind over the whole width, on one line with its number;
    // the mark of the print stands at the right of the warehouse's line.
    std::string heading = std::string("\"") + d.heading + "\"";
    const std::string file = d.file;
    for (const OtherKind& k : kOtherKinds)
        if (ofFamily(file, k))
            heading = std::string("IIF(DOKUMENT->RDOK = \"") + k.kind + "\", \"" + k.heading + "\", " + heading + ")";
    b.cell(head, 0, 0, kWidth, 900, ("{" + heading + "}{TRIM(DOKUMENT->NUMER)}").c_str(), look.style(16, true));
    if (d.options & kMark) b.cell(head, 12500, 1500, 6500, 500, "{#GETMESSAGE(F)}", look.style(11, true, kRight));
    std::string dates = "Data wystawienia: {#WINDATE(DOKUMENT->DATA)}";
    if (d.options & kSale)
        dates += "   Data sprzedaży: {#WINDATE(DOKUMENT->DATA2)}{IIF(TRIM(DOKUMENT->NUMER2) = \"\", \"\","
                 " \"   Wydanie: \" + TRIM(DOKUMENT->NUMER2))}";
    if (d.options & kSupplierDoc)
        dates += "{IIF(TRIM(DOKUMENT->NUMER2) = \"\", \"\", \"   Dokument dostawcy: \" + TRIM(DOKUMENT->NUMER2)"
                 " + \" z dnia \" + #WINDATE(DOKUMENT->DATA2))}";
    if (d.options & kOrigin)
        dates += "{IIF(TRIM(DOKUMENT->NUMER2) = \"\", \"\", \"   Dotyczy dokumentu: \" + TRIM(DOKUMENT->NUMER2)"
                 " + \" z dnia \" + #WINDATE(DOKUMENT->DATA2))}";
    if (d.options & kReturn)
        dates += "{IIF(TRIM(DOKUMENT->NUMER2) = \"\", \"\", \"   Zwrot do wydania: \" + TRIM(DOKUMENT->NUMER2)"
                 " + \" z dnia \" + #WINDATE(DOKUMENT->DATA2))}";
    b.cell(head, 0, 1000, kWidth, 500, dates.c_str(), look.style(9));
    std::string store = "Magazyn: {TRIM(MAGAZYNY->NAZWA)}";
    if (d.options & kTarget)
        store = (d.options & kReceipt) ? "Magazyn wydający: {Cel}   Magazyn przyjmujący: {TRIM(MAGAZYNY->NAZWA)}"
                                       : "Magazyn wydający: {TRIM(MAGAZYNY->NAZWA)}   Magazyn przyjmujący: {Cel}";
    // A customer's return made by a correction (its kind's second state letter "A") takes
    // the goods back at the stock value of their issue; the money goes back by the
    // correction, not by this document (said short enough for the text printout's line).
    if (d.options & kReturn)
        store += "{IIF(DOKUMENT->TYP >= \"ZA\" .AND. DOKUMENT->TYP < \"ZB\", \"   Przyjęcie do korekty sprzedaży"
                 " (zwrot pieniędzy korektą)\", \"\")}";
    b.cell(head, 0, 1500, (d.options & kMark) ? 12500 : kWidth, 500, store.c_str(), look.style(9));
    if (d.own) company(b, look, head, 0, 2200, 9000, d.own);
    if (d.party) contractor(b, look, head, 9800, 2200, 9200, d.party, "DOKUMENT->IDDK2");

    std::vector<Column> columns;
    std::string add = "{Lp = Lp + 1; #SEEKTH(TOW_DOK->IDT)@STATE";
    if (priced) {
        const bool gross = d.prices == Prices::Gross;
        columns = {
            {0, 800, "Lp.", "{Lp}", kRight},
            {800, 8200, "Nazwa towaru", "{TRIM(TOW_HURT->NAZWA)}", 0},
            {9000, 1700, "Ilość", "{#FNUM(TOW_DOK->ILOSC,1)}", kRight},
            {10700, 1100, "j.m.", "{#TX_GETTEXT(J,TOW_HURT->JEDNOSTKA)}", kCentre},
            {11800, 2200, gross ? "Cena brutto" : (d.prices == Prices::Purchase ? "Cena zakupu" : "Cena netto"),
             "{#NZŁ(Cena)}", kRight},
            {14000, 1400, "VAT", "{#VATSTR(TOW_DOK->VAT)}", kCentre},
            {15400, 3600, gross ? "Wartość brutto" : "Wartość netto", "{#NZŁ(Wart)}", kRight},
        };
        // A line keeps its net price; the gross price typed is the gross of it, corrected
        // by the grosz the line's first flag digit notes (1 the typed price was above, 2
        // below). Its value, rounded to the grosz once as the document keeps it, is printed
        // and added to the sums of its rate.
        // A purchase price is the price of the goods item's last delivery line, which the
        // delivery's function leaves current in TOW_DOK (the lines printed are walked as
        // POZ); no delivery, no price.
        if (d.prices == Prices::Purchase)
            add += "; Vat = TOW_DOK->VAT; Ile = TOW_DOK->ILOSC; Dost = #TOW_LASTPZ(TOW_DOK->IDT);"
                   " Cena = IIF(Dost > 0, @DELIVERY->CENA, 0); Wart = #DOK_WARTOSC(Ile,Cena); #VATCALC(1003,Vat,Wart)}";
        else
            add += gross ? "; Cena = #VATCOUNTVAL(4,TOW_DOK->VAT,TOW_DOK->CENA) + 0.01 * #FLAG(TOW_DOK->FLAGS,1,1)"
                           " - 0.01 * #FLAG(TOW_DOK->FLAGS,1,2); Wart = #DOK_WARTOSC(TOW_DOK->ILOSC,Cena);"
                           " #VATCALC(1004,TOW_DOK->VAT,@SIGNWart)}"
                         : "; Cena = TOW_DOK->CENA; Wart = #DOK_WARTOSC(TOW_DOK->ILOSC,Cena);"
                           " #VATCALC(1003,TOW_DOK->VAT,@SIGNWart)}";
    } else if (d.prices == Prices::Stock || d.prices == Prices::Book) {
        const bool book = d.prices == Prices::Book;
        const char* unit = (d.options & kReceipt) ? "TOW_DOK->CENA" : "TOW_DOK->EXVAL";
        columns = {
            {0, 800, "Lp.", "{Lp}", kRight},
            {800, 8200, "Nazwa towaru", "{TRIM(TOW_HURT->NAZWA)}", 0},
            {9000, 2000, "Nr towaru", "{TRIM(TOW_HURT->NRT)}", 0},
            {11000, 1700, "Ilość", "{#FNUM(TOW_DOK->ILOSC,1)}", kRight},
            {12700, 1100, "j.m.", "{#TX_GETTEXT(J,TOW_HURT->JEDNOSTKA)}", kCentre},
            {13800, 2200, "Cena ewid.", book ? "{#NZŁ(Cena)}" : "{#NZŁ(" + std::string(unit) + ")}", kRight},
            {16000, 3000, "Wartość", "{#NZŁ(Wart)}", kRight},
        };
        // The book price: the stock's value over its quantity, as the stock history values
        // the goods item's lots in the warehouse (NTAB 1 and 2). Each line's value is rounded
        // to the grosz once, as the document keeps it, and the sum adds the values printed.
        add += book ? "; #TOW_WART(DOKUMENT->IDM,TOW_DOK->IDT,\"\",1);"
                      " Cena = IIF(NTAB(1) > 0, NTAB(2) / NTAB(1), 0); Wart = #DOK_WARTOSC(TOW_DOK->ILOSC,Cena);"
                      " Suma = Suma + @SIGNWart}"
                    : "; Wart = #DOK_WARTOSC(TOW_DOK->ILOSC," + std::string(unit) + "); Suma = Suma + @SIGNWart}";
    } else {
        columns = {
            {0, 800, "Lp.", "{Lp}", kRight},
            {800, 11000, "Nazwa towaru", "{TRIM(TOW_HURT->NAZWA)}", 0},
            {11800, 2800, "Nr towaru", "{TRIM(TOW_HURT->NRT)}", 0},
            {14600, 2800, "Ilość", "{#FNUM(TOW_DOK->ILOSC,1)}", kRight},
            {17400, 1600, "j.m.", "{#TX_GETTEXT(J,TOW_HURT->JEDNOSTKA)}", kCentre},
        };
        add += "}";
    }
    if (d.options & kOrigin) columns[1].text = "{Stan}" + columns[1].text;
    headings(b, look, head, tableTop, columns);
    // A correction's lines before it count with the opposite sign.
    add = replaced(replaced(add, "@STATE",
                            (d.options & kOrigin) ? "; Znak = IIF(TOW_DOK->IDLAN + TOW_DOK->IDF = Przed, 0 - 1, 1);"
                                                    " Stan = IIF(Znak < 0, \"(przed korektą) \", \"(po korekcie) \")"
                                                  : ""),
                   "@SIGN", (d.options & kOrigin) ? "Znak * " : "");
    const char* lines = "TOW_DOK";
    if (d.prices == Prices::Purchase) {
        lines = "POZ";
        for (Column& c : columns) c.text = replaced(c.text, "TOW_DOK->", "POZ->");
        add = replaced(replaced(add, "TOW_DOK->", "POZ->"), "@DELIVERY", "TOW_DOK");
    }
    row(b, look, b.band(3, 500, lines, add.c_str()), columns);

    // The foot: the VAT by rate, the sums, the money due, the people of the print, the
    // signature places and the comment.
    const int foot = b.band(7, 9400);
    long y = 300;
    if (d.options & kVat) {
        vatTable(b, look, foot, y);
        y += 3200;
    }
    if (priced && (d.options & kOwnSums))
        b.cell(foot, 0, y, kWidth, 500,
               "Wartość netto: {#NZŁ(#VATCALCVAL(1012))}   Wartość brutto: {#NZŁ(#VATCALCVAL(1011))}", look.style(9));
    else if (priced)
        b.cell(foot, 0, y, kWidth, 500,
               "Wartość netto: {#NZŁ(DOKUMENT->SNETTO)}   Wartość brutto: {#NZŁ(DOKUMENT->SBRUTTO)}", look.style(9));
    else if (d.prices == Prices::Stock || d.prices == Prices::Book)
        b.cell(foot, 0, y, kWidth, 500, "Wartość w cenach ewidencyjnych: {#NZŁ(Suma)} zł", look.style(9));
    else
        b.cell(foot, 0, y, kWidth, 500, "Liczba pozycji: {Lp}", look.style(9));
    y += 500;
    if (d.options & kReturn) {
        b.band(3, 0, "KOREKTA",
               "{Jest = \"Do korekty \" + TRIM(KOREKTA->NUMER) = TRIM(DOKUMENT->OPIS);"
               " Korekta = IIF(Znana, Korekta, IIF(Jest, TRIM(KOREKTA->NUMER), Korekta"
               " + IIF(KOREKTA->DATA = DOKUMENT->DATA, IIF(Korekta = \"\", \"\", \", \") + TRIM(KOREKTA->NUMER),"
               " \"\"))); Znana = Znana .OR. Jest}");
        b.cell(foot, 0, y, kWidth, 500, "{IIF(Korekta = \"\", \"\", \"Zwrot do korekty: \" + Korekta)}", look.style(9));
        y += 500;
    }
    if (d.options & kDue) {
        b.cell(foot, 0, y, kWidth, 600,
               "{IIF(DOKUMENT->SBRUTTO < 0, \"Do zwrotu\", \"Do zapłaty\")}: {#NZŁ(IIF(DOKUMENT->SBRUTTO < 0, 0 - "
               "DOKUMENT->SBRUTTO, DOKUMENT->SBRUTTO))} zł",
               look.style(12, true));
        b.cell(foot, 0, y + 600, kWidth, 500,
               "Słownie: {#SŁOWNIEZŁ(IIF(DOKUMENT->SBRUTTO < 0, 0 - DOKUMENT->SBRUTTO, DOKUMENT->SBRUTTO))}",
               look.style(9));
        b.cell(foot, 0, y + 1100, kWidth, 500,
               "Forma płatności: {TRIM(#TX_GETTEXT(RP,DOKUMENT->PLATNOSC))}"
               "   Termin płatności: {#NUMTOWIN(DOKUMENT->CDATAP)}",
               look.style(9));
        y += 1700;
    }
    y += 200;
    if (d.options & kMark)
        b.cell(foot, 0, y, 9000, 500, "Osoba upoważniona do odbioru: {#GETMESSAGE(P)}", look.style(8));
    b.cell(foot, 10000, y, 9000, 500, kIssuedBy, look.style(8));
    y += 900;
    signatures(b, look, foot, y, d.signLeft, d.signRight);
    y += 1100;
    if (d.options & kComment)
        b.cell(foot, 0, y, kWidth, 500, "{#LOADTEXT(\"RAP_TXT.ZNT\",\"Komentarz VAT\")}", look.grown(8));
    pageFoot(b, look, "{TRIM(DOKUMENT->NUMER)}");
    return b.save(folder + d.file + ".vqr");
}

// The signature places the kinds print.
constexpr const char* kIssued = "Podpis osoby upoważnionej do wystawienia";
constexpr const char* kReceived = "Podpis osoby upoważnionej do odbioru";
constexpr const char* kGave = "Wydał";
constexpr const char* kTook = "Przyjął";
constexpr const char* kPanel = "Komisja";

constexpr const char* kSeller = "Sprzedawca:";
constexpr const char* kBuyer = "Nabywca:";
constexpr const char* kSupplier = "Dostawca:";
constexpr const char* kReceiver = "Odbiorca:";
constexpr const char* kIssuer = "Wystawca:";

// The documents of the documents program's print slots, with the variants the program asks
// for: "b" gross prices, "v" without VAT, "s" the transfer's short form, "p" the stock
// correction's addition.
const DocumentLayout kDocuments[] = {
    {"t_v1", "Faktura VAT", "FAKTURA VAT nr ", kSeller, kBuyer, Prices::Net, kVat | kDue | kMark | kComment | kSale,
     kReceived, kIssued},
    {"t_v1b", "Faktura VAT (ceny brutto)", "FAKTURA VAT nr ", kSeller, kBuyer, Prices::Gross,
     kVat | kDue | kMark | kComment | kSale, kReceived, kIssued},
    {"t_v1v", "Rachunek uproszczony", "RACHUNEK nr ", kSeller, kBuyer, Prices::Net, kDue | kMark | kSale, kReceived,
     kIssued},
    {"t_v1vb", "Rachunek uproszczony (ceny brutto)", "RACHUNEK nr ", kSeller, kBuyer, Prices::Gross,
     kDue | kMark | kSale, kReceived, kIssued},
    {"t_kv1", "Faktura korygująca", "FAKTURA KORYGUJĄCA nr ", kSeller, kBuyer, Prices::Net,
     kVat | kDue | kMark | kOrigin | kComment, kReceived, kIssued},
    {"t_kv1b", "Faktura korygująca (ceny brutto)", "FAKTURA KORYGUJĄCA nr ", kSeller, kBuyer, Prices::Gross,
     kVat | kDue | kMark | kOrigin | kComment, kReceived, kIssued},
    {"t_kv1v", "Korekta rachunku", "KOREKTA RACHUNKU nr ", kSeller, kBuyer, Prices::Net, kDue | kMark | kOrigin,
     kReceived, kIssued},
    {"t_kv1vb", "Korekta rachunku (ceny brutto)", "KOREKTA RACHUNKU nr ", kSeller, kBuyer, Prices::Gross,
     kDue | kMark | kOrigin, kReceived, kIssued},
    {"t_par1", "Paragon", "PARAGON nr ", kSeller, nullptr, Prices::Net, kVat | kDue, nullptr, nullptr},
    {"t_par1b", "Paragon (ceny brutto)", "PARAGON nr ", kSeller, nullptr, Prices::Gross, kVat | kDue, nullptr, nullptr},
    {"t_mm1", "Przesunięcie międzymagazynowe", "PRZESUNIĘCIE MM nr ", kIssuer, nullptr, Prices::Stock, kTarget, kGave,
     kTook},
    {"t_dos1", "Dokument zakupu", "DOKUMENT ZAKUPU nr ", kBuyer, kSupplier, Prices::Net, kVat | kDue | kSupplierDoc,
     kTook, kIssued},
    {"t_kd1", "Korekta dokumentu zakupu", "KOREKTA ZAKUPU nr ", kBuyer, kSupplier, Prices::Net,
     kVat | kDue | kOrigin | kSupplierDoc, kTook, kIssued},
    {"t_pz1", "Przyjęcie zewnętrzne PZ", "PZ - PRZYJĘCIE ZEWNĘTRZNE nr ", kReceiver, kSupplier, Prices::Net,
     kVat | kDue | kSupplierDoc, kGave, kTook},
    {"t_zd1", "Zwrot do dostawcy", "ZWROT DO DOSTAWCY nr ", kIssuer, kSupplier, Prices::Net, kVat | kDue, kGave, kTook},
    {"t_zdg1", "Zwrot do dostawcy (zbiorczy)", "ZWROT ZBIORCZY nr ", kIssuer, kSupplier, Prices::Net, kVat | kDue,
     kGave, kTook},
    {"t_pw1", "Przychód wewnętrzny PW", "PW - PRZYCHÓD WEWNĘTRZNY nr ", kIssuer, nullptr, Prices::Stock, kReceipt,
     kGave, kTook},
    {"t_mp1", "Przychód z magazynu MP", "MP - PRZYCHÓD Z MAGAZYNU nr ", kIssuer, nullptr, Prices::Stock,
     kTarget | kReceipt, kGave, kTook},
    {"t_wz1", "Wydanie zewnętrzne WZ", "WZ - WYDANIE ZEWNĘTRZNE nr ", kIssuer, kReceiver, Prices::None, 0, kGave,
     kTook},
    // A customer's return takes the goods back into stock at the value of their issue.
    {"t_zz1", "Zwrot zewnętrzny ZZ", "ZZ - ZWROT ZEWNĘTRZNY nr ", kReceiver, "Zwracający:", Prices::Stock,
     kReceipt | kReturn, kGave, kTook},
    {"t_rw1", "Rozchód wewnętrzny RW", "RW - ROZCHÓD WEWNĘTRZNY nr ", kIssuer, nullptr, Prices::Stock, 0, kGave, kTook},
    {"t_mr1", "Rozchód do magazynu MR", "MR - ROZCHÓD DO MAGAZYNU nr ", kIssuer, nullptr, Prices::Stock, kTarget, kGave,
     kTook},
    {"t_mr1s", "Rozchód do magazynu MR (skrócony)", "MR nr ", kIssuer, nullptr, Prices::None, kTarget, kGave, kTook},
    {"t_w1", "Polecenie wydania", "POLECENIE WYDANIA nr ", kIssuer, kReceiver, Prices::None, 0, kGave, kTook},
    {"t_p1", "Polecenie przyjęcia", "POLECENIE PRZYJĘCIA nr ", kIssuer, kSupplier, Prices::None, 0, kGave, kTook},
    // An order keeps no sums of its own: its foot sums its lines.
    {"t_zmd1", "Zamówienie dla dostawcy", "ZAMÓWIENIE nr ", kBuyer, kSupplier, Prices::Purchase, kVat | kOwnSums,
     nullptr, kIssued},
    {"t_km1", "Korekta stanu magazynu", "KOREKTA MAGAZYNU nr ", kIssuer, nullptr, Prices::Stock, 0, kPanel, kIssued},
    // The addition's lines are receipts: their unit stock value is the price the window shows.
    {"t_km1p", "Korekta stanu magazynu (przychód)", "KOREKTA MAGAZYNU nr ", kIssuer, nullptr, Prices::Stock, kReceipt,
     kPanel, kIssued},
    {"t_gw1", "Karta gwarancyjna", "KARTA GWARANCYJNA do dokumentu ", kSeller, kBuyer, Prices::None, 0,
     "Pieczęć i podpis sprzedawcy", "Podpis nabywcy"},
    {"t_przec1", "Informacja o przecenie", "INFORMACJA O PRZECENIE nr ", kIssuer, nullptr, Prices::Net, 0, kPanel,
     kIssued},
    {"t_zzwr1", "Żądanie zwrotu", "ŻĄDANIE ZWROTU nr ", kIssuer, kReceiver, Prices::Net, kVat, nullptr, kIssued},
    {"t_lik1", "Protokół likwidacji", "PROTOKÓŁ LIKWIDACJI nr ", kIssuer, nullptr, Prices::Stock, 0, kPanel, kIssued},
    {"t_ro1", "Rozchód z oddziału RO", "RO - ROZCHÓD Z ODDZIAŁU nr ", kIssuer, kReceiver, Prices::Stock, 0, kGave,
     kTook},
    {"t_spis1", "Spis z natury", "SPIS Z NATURY nr ", kIssuer, nullptr, Prices::Book, 0, kPanel,
     "Osoba odpowiedzialna"},
    // The text printouts of the kinds a till or a matrix printer prints.
    {"t_v1t", "Faktura VAT (wydruk tekstowy)", "FAKTURA VAT nr ", kSeller, kBuyer, Prices::Net,
     kVat | kDue | kMark | kText | kSale, kReceived, kIssued},
    {"t_v1bt", "Faktura VAT, ceny brutto (wydruk tekstowy)", "FAKTURA VAT nr ", kSeller, kBuyer, Prices::Gross,
     kVat | kDue | kMark | kText | kSale, kReceived, kIssued},
    {"t_kv1t", "Faktura korygująca (wydruk tekstowy)", "FAKTURA KORYGUJĄCA nr ", kSeller, kBuyer, Prices::Net,
     kVat | kDue | kMark | kOrigin | kText, kReceived, kIssued},
    {"t_par1t", "Paragon (wydruk tekstowy)", "PARAGON nr ", kSeller, nullptr, Prices::Net, kVat | kDue | kText, nullptr,
     nullptr},
    {"t_par1bt", "Paragon, ceny brutto (wydruk tekstowy)", "PARAGON nr ", kSeller, nullptr, Prices::Gross,
     kVat | kDue | kText, nullptr, nullptr},
    {"t_wz1t", "Wydanie zewnętrzne WZ (wydruk tekstowy)", "WZ nr ", kIssuer, kReceiver, Prices::None, kText, kGave,
     kTook},
    {"t_pz1t", "Przyjęcie zewnętrzne PZ (wydruk tekstowy)", "PZ nr ", kReceiver, kSupplier, Prices::Net,
     kVat | kDue | kSupplierDoc | kText, kGave, kTook},
    {"t_w1t", "Polecenie wydania (wydruk tekstowy)", "POLECENIE WYDANIA nr ", kIssuer, kReceiver, Prices::None, kText,
     kGave, kTook},
};

// The bank's forms for a document not paid in cash: the transfer order ("t_pp1", the
// contractor pays from his account) and the deposit slip ("t_bdw1", paid in at a bank):
// the payer, the company as the payee with its account, the amount in figures and words
// and the document as the title; the bank's copy below the payer's.
bool writeBankForm(const std::string& folder, const std::string& file, const std::string& title, bool transfer,
                   bool text)
{
    const Look look{text};
    ReportBuilder b;
    b.page(21000, 29700, 1000).title((title + (text ? " (wydruk tekstowy)" : "")).c_str());
    b.table("DOKUMENT", "DOKUMENT.DBF").table("OSOBY", "OSOBY.DBF").table("FIRMY", "FIRMY.DBF");
    b.table("BANKI", "BANKI.DBF").table("SLOWNIK", "SLOWNIK.DBF");
    const int form = b.band(3, 12000, "DOKUMENT", "{#FIRMA; #SEEKDK(DOKUMENT->IDDK2,\"\")}");
    for (int copy = 0; copy < 2; ++copy) {
        const long top = copy * 6000;
        const std::string caption = std::string(transfer ? "POLECENIE PRZELEWU" : "BANKOWY DOWÓD WPŁATY")
            + (copy ? " - egzemplarz dla banku" : " - egzemplarz dla zleceniodawcy");
        b.cell(form, 0, top, kWidth, 700, caption.c_str(), look.style(12, true));
        b.cell(form, 0, top + 800, kWidth, 500, "Nazwa odbiorcy: {TRIM(FIRMY->NAZWA)}", look.style(9, false, 0, true));
        b.cell(form, 0, top + 1300, kWidth, 500, "Rachunek odbiorcy: {TRIM(FIRMY->BANK)} {TRIM(FIRMY->KONTO)}",
               look.style(9, false, 0, true));
        b.cell(form, 0, top + 1800, 9500, 500, "Kwota: {#NZŁ(DOKUMENT->SBRUTTO)} zł", look.style(10, true, 0, true));
        b.cell(form, 9500, top + 1800, 9500, 500, "Data: {#DZISIAJ}", look.style(9, false, 0, true));
        b.cell(form, 0, top + 2300, kWidth, 500, "Słownie: {#SŁOWNIEZŁ(DOKUMENT->SBRUTTO)}",
               look.style(9, false, 0, true));
        if (transfer)
            b.cell(form, 0, top + 2800, kWidth, 500,
                   "Rachunek zleceniodawcy: {#GETBANK(OSOBY->BANK)} {TRIM(OSOBY->KONTO)}",
                   look.style(9, false, 0, true));
        b.cell(form, 0, top + 3300, kWidth, 500,
               (std::string(transfer ? "Nazwa zleceniodawcy: " : "Wpłacający: ")
                + "{TRIM(OSOBY->NAZWA)}, {TRIM(OSOBY->ULNR)}, {TRIM(OSOBY->KODMIASTO)}")
                   .c_str(),
               look.style(9, false, 0, true));
        b.cell(form, 0, top + 3800, kWidth, 500,
               "Tytułem: zapłata za {#DOK_NAZWAS(DOKUMENT->RDOK)} {TRIM(DOKUMENT->NUMER)} z dnia "
               "{#WINDATE(DOKUMENT->DATA)}",
               look.style(9, false, 0, true));
        signatures(b, look, form, top + 4600, transfer ? "Podpis zleceniodawcy" : "Podpis wpłacającego",
                   "Stempel i podpis banku");
    }
    return b.save(folder + file + (text ? "t" : "") + ".vqr");
}

// The lines of the command's document by storage location: the report manager lists them
// into TDOKTMP (the line's record and its goods item's location in the document's
// warehouse), walked in the order of the locations; the command's record places DOKUMENT.
bool writeLocations(const std::string& folder)
{
    const Look look;
    ReportBuilder b;
    b.page(21000, 29700, 1000).title("Towary dokumentu według miejsc składowania");
    b.programs(kDocumentsProgram | kPanelClass);
    b.startScript("{#CREATETOWDOKDB}");
    b.table("TDOKTMP", "TDOKTMP.DBF").order("UPPER(NAZWA)");
    b.table("DOKUMENT", "DOKUMENT.DBF").table("TOW_DOK", "TOW_DOK.DBF").table("TOW_HURT", "TOW_HURT.DBF");
    b.table("MAGAZYNY", "MAGAZYNY.DBF").table("SLOWNIK", "SLOWNIK.DBF");
    // The command names the document's record: DOKUMENT stands on it.
    const int head = b.band(1, 2400, "", "{#SEEKIDM(DOKUMENT->IDM)}");
    b.cell(head, 0, 0, kWidth, 800, "Towary dokumentu {TRIM(DOKUMENT->NUMER)} według miejsc składowania",
           look.style(14, true));
    b.cell(head, 0, 900, kWidth, 500, "Data dokumentu: {#WINDATE(DOKUMENT->DATA)}   Magazyn: {TRIM(MAGAZYNY->NAZWA)}",
           look.style(9));
    const std::vector<Column> columns = {
        {0, 2200, "Miejsce", "{TRIM(TDOKTMP->NAZWA)}", kCentre},
        {2200, 11300, "Nazwa towaru", "{TRIM(TOW_HURT->NAZWA)}", 0},
        {13500, 2000, "Nr towaru", "{TRIM(TOW_HURT->NRT)}", 0},
        {15500, 2200, "Ilość", "{#FNUM(TOW_DOK->ILOSC,1)}", kRight},
        {17700, 1300, "j.m.", "{#TX_GETTEXT(J,TOW_HURT->JEDNOSTKA)}", kCentre},
    };
    headings(b, look, head, 1700, columns, false);
    row(b, look, b.band(3, 500, "TDOKTMP", "{#S4GO(\"TOW_DOK\",TDOKTMP->THREC); #SEEKTH(TOW_DOK->IDT)}"), columns,
        false);
    pageFoot(b, look, "Towary dokumentu {TRIM(DOKUMENT->NUMER)}");
    return b.save(folder + "t_lok1.vqr");
}

// --- The payments program -----------------------------------------------------------------

// "d_kpw1": the cash receipt KP or payout KW of the command's KASA record (its header): the
// company, the contractor, the cash station and account, the title (the header's
// description, which names what was paid), the amount in figures and words, the issuer and
// the signature places.
bool writeCashDocument(const std::string& folder)
{
    const Look look;
    ReportBuilder b;
    b.page(21000, 29700, 1000).title("Dowód kasowy KP / KW");
    // Also listed in the payments program's print panel, for the table's current record.
    b.programs(kPaymentsProgram | kPanelClass);
    b.table("KASA", "KASA.DBF");
    // The lines of a cash document of the payments program: the records of its cash
    // document number whose kind begins with "P", each naming the document it pays.
    b.detail("POZ", "KASA.DBF", "KASA", "IDLAN+IDKP", "IDLAN+IDKP");
    b.table("DOKUMENT", "DOKUMENT.DBF").table("OSOBY", "OSOBY.DBF").table("FIRMY", "FIRMY.DBF");
    b.table("SLOWNIK", "SLOWNIK.DBF");
    const int head
        = b.band(3, 4400, "KASA", "{#FIRMA; #SEEKDK(KASA->IDDK,\"\"); #SEEKDOK(KASA->IDF,KASA->RDOK); Zaplata = \"\"}");
    b.cell(head, 0, 0, 13000, 900,
           "{IIF(KASA->KWOTA < 0, \"KW - KASA WYPŁACI\", \"KP - KASA PRZYJMIE\")} nr {TRIM(KASA->NUMER)}",
           look.style(16, true));
    b.cell(head, 13000, 100, 6000, 700, "Data: {#NUMTOWIN(KASA->CDATA)}", look.style(11, true, kRight));
    b.cell(head, 0, 1000, kWidth, 500,
           "Stanowisko kasowe: {TRIM(#TX_GETTEXT(SK,KASA->STKAS))} ({TRIM(#TX_GETTEXT3(SK,KASA->STKAS))})"
           "   Konto: {TRIM(#TX_GETTEXT(K,KASA->KONTO))}",
           look.style(9));
    company(b, look, head, 0, 1700, 9000, "Wystawca:");
    contractor(b, look, head, 9800, 1700, 9200, "{IIF(KASA->KWOTA < 0, \"Wypłacono:\", \"Otrzymano od:\")}",
               "KASA->IDDK");
    // Each line's text names the document it pays, with its own "za " where the payments
    // program wrote one; the first without it gets one.
    b.band(3, 0, "POZ",
           "{Zaplata = Zaplata + IIF(KASA->IDKP > \"0000000\" .AND. POZ->TYP >= \"P\" .AND. POZ->TYP < \"Q\","
           " IIF(Zaplata = \"\", \"\", \", \") + IIF(POZ->OPIS >= \"za \" .AND. POZ->OPIS < \"za!\", \"\","
           " IIF(Zaplata = \"\", \"za \", \"\")) + TRIM(POZ->OPIS), \"\")}");
    const int foot = b.band(7, 5400);
    // The title: the description typed, else the documents its lines pay, else the document
    // a payment of the documents program pays.
    b.cell(foot, 0, 0, kWidth, 500,
           "{IIF(TRIM(KASA->OPIS) <> \"\", \"Tytułem: \" + TRIM(KASA->OPIS), IIF(Zaplata <> \"\","
           " \"Tytułem: zapłata \" + Zaplata, IIF(KASA->IDF > \"0000000\","
           " \"Tytułem: zapłata za \" + #DOK_NAZWAS(KASA->RDOK) + \" \" + TRIM(DOKUMENT->NUMER), \"\")))}",
           look.grown(9));
    b.cell(foot, 0, 600, kWidth, 600, "Kwota: {#NZŁ(IIF(KASA->KWOTA < 0, 0 - KASA->KWOTA, KASA->KWOTA))} zł",
           look.style(12, true));
    b.cell(foot, 0, 1200, kWidth, 500, "Słownie: {#SŁOWNIEZŁ(IIF(KASA->KWOTA < 0, 0 - KASA->KWOTA, KASA->KWOTA))}",
           look.style(9));
    b.cell(foot, 0, 1900, kWidth, 500, kIssuedBy, look.style(8));
    signatures(b, look, foot, 2900, "{IIF(KASA->KWOTA < 0, \"Kwotę powyższą otrzymałem\", \"Wpłacił\")}", "Kasjer");
    pageFoot(b, look, "{TRIM(KASA->NUMER)}");
    return b.save(folder + "d_kpw1.vqr");
}

// "rap_kasd": the cash report of the command's day (its "D" section, "yyyymmdd") and cash
// station (its "K" section, "branch,station", the station the state window sums): the KP
// and KW of that station on that day and the corrections of its cash state, with its sums
// as the window sums them: the receipts, the payouts, the balance of the operations, the
// corrections both ways and the resulting state. A command without the "K" section prints
// every station of the day, one after another (the order of KASA's tag on station and day,
// whose records are cash documents and corrections).
bool writeCashReport(const std::string& folder)
{
    const Look look;
    ReportBuilder b;
    b.page(21000, 29700, 1000).title("Raport kasowy dzienny");
    b.startScript("{Dzien = #CBTONUM(#GETMESSAGE(D)); Oddzial = #GETMESSAGE(K,1); Stanowisko = #GETMESSAGE(K,2)}");
    b.table("KASA", "KASA.DBF").order("IDLAN+STR(STKAS,3,0)+CDATA");
    // The day's records of the command's branch and station; another's key is empty, below
    // the range.
    b.range("IIF(Stanowisko = \"\" .OR. (TRIM(KASA->IDLAN) = Oddzial .AND. TRIM(STR(KASA->STKAS, 0)) = Stanowisko),"
            " KASA->CDATA, \"\")",
            "TRIM(STR(Dzien, 0))", "TRIM(STR(Dzien, 0))");
    b.table("OSOBY", "OSOBY.DBF").table("FIRMY", "FIRMY.DBF").table("SLOWNIK", "SLOWNIK.DBF");
    const int head = b.band(1, 2400, "", "{#FIRMA}");
    b.cell(head, 0, 0, kWidth, 800, "RAPORT KASOWY z dnia {#NUMTOWIN(Dzien)}", look.style(14, true));
    b.cell(head, 0, 900, kWidth, 500, "{TRIM(FIRMY->NAZWA)}, NIP {TRIM(FIRMY->NIP)}", look.style(9));
    b.cell(head, 0, 1400, kWidth, 500, "{IIF(TRIM(#GETMESSAGE(W)) = \"\", \"\", \"Sporządził(a): \" + #GETMESSAGE(W))}",
           look.style(9));

    const std::vector<Column> columns = {
        {0, 3300, "Numer", "{TRIM(KASA->NUMER)}", 0},
        {3300, 6700, "Kontrahent / opis",
         "{IIF(KASA->IDDK > \"0000000\", TRIM(OSOBY->NAZWA) + \" \", \"\") + TRIM(KASA->OPIS)}", 0},
        {10000, 3000, "Przychód", "{IIF(KASA->KWOTA < 0, \"\", #NZŁ(KASA->KWOTA))}", kRight},
        {13000, 3000, "Rozchód", "{IIF(KASA->KWOTA < 0, #NZŁ(0 - KASA->KWOTA), \"\")}", kRight},
        {16000, 3000, "Rodzaj",
         "{IIF(TRIM(KASA->TYP) = \"K+N\", \"KP\", IIF(TRIM(KASA->TYP) = \"K-N\", \"KW\","
         " \"korekta\"))}",
         kCentre},
    };
    // A station's head, its sums set to nought.
    const int group
        = b.band(4, 1500, "", "{Kp = 0; Kw = 0; Ilkp = 0; Ilkw = 0; Plus = 0; Minus = 0}", "", "KASA->STKAS");
    b.cell(group, 0, 200, kWidth, 600,
           "Stanowisko kasowe: {TRIM(#TX_GETTEXT(SK,KASA->STKAS))} ({TRIM(#TX_GETTEXT3(SK,KASA->STKAS))})",
           look.style(11, true));
    // Printed as text by the report manager's default ("RP7PRINT"): an unframed list.
    headings(b, look, group, 900, columns, false);
    // A record of a cash document or a correction; the bank's documents that the tag also
    // holds print nothing and count nowhere.
    const std::string cash = "TRIM(KASA->TYP) = \"K+N\" .OR. TRIM(KASA->TYP) = \"K-N\" .OR. TRIM(KASA->TYP) = \"G+\""
                             " .OR. TRIM(KASA->TYP) = \"G-\"";
    const int line = b.band(3, 0, "KASA",
                            "{#SEEKDK(KASA->IDDK,\"\");"
                            " Kp = Kp + IIF(TRIM(KASA->TYP) = \"K+N\", KASA->KWOTA, 0);"
                            " Ilkp = Ilkp + IIF(TRIM(KASA->TYP) = \"K+N\", 1, 0);"
                            " Kw = Kw + IIF(TRIM(KASA->TYP) = \"K-N\", KASA->KWOTA, 0);"
                            " Ilkw = Ilkw + IIF(TRIM(KASA->TYP) = \"K-N\", 1, 0);"
                            " Plus = Plus + IIF(TRIM(KASA->TYP) = \"G+\", KASA->KWOTA, 0);"
                            " Minus = Minus + IIF(TRIM(KASA->TYP) = \"G-\", KASA->KWOTA, 0)}");
    rowWhere(b, look, line, columns, cash);
    const int sums = b.band(5, 3400, "", "", "", "KASA->STKAS");
    const char* captions[] = {"Przychody (KP):",    "Rozchody (KW):",     "Saldo operacji:",
                              "Korekty stanu (+):", "Korekty stanu (-):", "Stan kasy:"};
    const char* values[]
        = {"{#NZŁ(Kp)} zł ({Ilkp} dok.)", "{#NZŁ(0 - Kw)} zł ({Ilkw} dok.)",  "{#NZŁ(Kp + Kw)} zł", "{#NZŁ(Plus)} zł",
           "{#NZŁ(0 - Minus)} zł",        "{#NZŁ(Plus + Kp + Kw + Minus)} zł"};
    for (int i = 0; i < 6; ++i) {
        b.cell(sums, 9000, 300 + i * 500, 5000, 500, captions[i], look.style(9, i == 5));
        b.cell(sums, 14000, 300 + i * 500, 5000, 500, values[i], look.style(9, i == 5, kRight));
    }
    const int foot = b.band(7, 1600);
    signatures(b, look, foot, 400, "Kasjer", "Zatwierdził");
    pageFoot(b, look, "Raport kasowy");
    return b.save(folder + "rap_kasd.vqr");
}

// --- The settlements program --------------------------------------------------------------

// The settlement of the command's ROZLICZ record with its supplier: the lines of TOW_ROZ of
// one status, "F" (invoiced by the supplier after the sale, with the VAT by rate and the
// settlement's net and gross sums) or "P" (paid out by a KW, with its gross sum).
bool writeSettlement(const std::string& folder, bool invoiced, bool text)
{
    const Look look{text};
    ReportBuilder b;
    const std::string title = std::string("Rozliczenie z dostawcą - ")
        + (invoiced ? "pozycje fakturowane" : "pozycje do wypłaty KW") + (text ? " (wydruk tekstowy)" : "");
    b.page(21000, 29700, 1000).title(title.c_str());
    // Also listed in the settlements program's print panel, for the table's current record.
    b.programs(kSettlementsProgram | kPanelClass);
    b.table("ROZLICZ", "ROZLICZ.DBF");
    b.detail("TOW_ROZ", "TOW_ROZ.DBF", "ROZLICZ", "IDLAN+IDR", "IDLAN+IDR");
    // The settlement a correction corrects, read after its lines; the foot names it.
    b.detail("KOREKTA", "ROZLICZ.DBF", "ROZLICZ", "IDLAN+IDR2", "IDLAN+IDR");
    b.table("TOW_HURT", "TOW_HURT.DBF").table("OSOBY", "OSOBY.DBF").table("FIRMY", "FIRMY.DBF");
    b.table("SLOWNIK", "SLOWNIK.DBF");
    // A correction (its IDR2 names the settlement it corrects) says so in its heading.
    std::string start = "{#FIRMA; #SEEKDK(ROZLICZ->IDD,\"\"); Lp = 0; Netto = 0; Vat = 0; Korygowane = \"\"";
    for (int slot = 1; slot <= 5; ++slot)
        start += "; N" + std::to_string(slot) + " = 0; V" + std::to_string(slot) + " = 0";
    const int head = b.band(3, 5800, "ROZLICZ", (start + "}").c_str());
    b.cell(head, 0, 0, kWidth, 900,
           "{IIF(ROZLICZ->IDR2 > \"000000\", \"KOREKTA ROZLICZENIA\", \"ROZLICZENIE\")} nr {TRIM(ROZLICZ->NUMER)}",
           look.style(16, true));
    b.cell(head, 0, 1000, kWidth, 500,
           invoiced ? "Pozycje fakturowane przez dostawcę po sprzedaży (F)   Data: {#WINDATE(ROZLICZ->DATA)}"
                    : "Pozycje do wypłaty dowodem KW (P)   Data: {#WINDATE(ROZLICZ->DATA)}",
           look.style(9));
    company(b, look, head, 0, 1700, 9000, "Odbiorca:");
    contractor(b, look, head, 9800, 1700, 9200, "Dostawca:", "ROZLICZ->IDD");
    const std::vector<Column> columns = {
        {0, 800, "Lp.", "{Lp}", kRight},
        {800, 8400, "Nazwa towaru", "{TRIM(TOW_HURT->NAZWA)}", 0},
        {9200, 1700, "Dostarcz.", "{#FNUM(TOW_ROZ->ILEDOST,1)}", kRight},
        {10900, 1700, "Rozlicz.", "{#FNUM(TOW_ROZ->ILOSC,1)}", kRight},
        {12600, 2100, "Cena", "{#NZŁ(TOW_ROZ->CENA)}", kRight},
        {14700, 1200, "VAT", "{#VATSTR(TOW_ROZ->VAT)}", kCentre},
        {15900, 3100, "Wartość", "{#NZŁ(Wart)}", kRight},
    };
    headings(b, look, head, 5200, columns);
    const std::string status = invoiced ? "TOW_ROZ->STATUS >= \"F\" .AND. TOW_ROZ->STATUS < \"G\""
                                        : "TOW_ROZ->STATUS >= \"P\" .AND. TOW_ROZ->STATUS < \"Q\"";
    // A line of the status counts: its net value (to the grosz as the settlements program
    // rounds it) and its VAT (of that value, as the program's line shows it) are added to
    // the sums of its rate and of all rates, so that the table's gross total is the gross
    // the settlement stores.
    std::string add = "{Jest = IIF(" + status + ", 1, 0); Lp = Lp + Jest; #SEEKTH(TOW_ROZ->IDT);"
        + " Wart = #ROZ_WARTOSC(TOW_ROZ->ILOSC,TOW_ROZ->CENA); Podatek = Jest * #VATCOUNTVAL(1,TOW_ROZ->VAT,Wart);"
        + " Netto = Netto + Jest * Wart; Vat = Vat + Podatek";
    for (int slot = 1; slot <= 5; ++slot) {
        const std::string n = std::to_string(slot), of = "IIF(TOW_ROZ->VAT = " + n + ", ";
        add += "; N" + n + " = N" + n + " + " + of + "Jest * Wart, 0); V" + n + " = V" + n + " + " + of + "Podatek, 0)";
    }
    add += "}";
    rowWhere(b, look, b.band(3, 0, "TOW_ROZ", add.c_str()), columns, status);
    b.band(3, 0, "KOREKTA",
           "{Korygowane = \"Koryguje rozliczenie: \" + TRIM(KOREKTA->NUMER) + \" z dnia \" + #WINDATE(KOREKTA->DATA)}");
    const int foot = b.band(7, invoiced ? 6600 : 3400);
    long y = 300;
    if (invoiced) {
        const VatFigures ofLines = {
            [](int slot) { return "N" + std::to_string(slot); },
            [](int slot) { return "V" + std::to_string(slot); },
            [](int slot) { return "N" + std::to_string(slot) + " + V" + std::to_string(slot); },
            "Netto",
            "Vat",
            "Netto + Vat",
        };
        vatTable(b, look, foot, y, ofLines);
        y += 3200;
        // The settlement's own sums, which the settlements program stores from the lines'
        // rounded values, so that the printout says what the window and the table say.
        b.cell(foot, 0, y, kWidth, 500,
               "Wartość netto: {#NZŁ(ROZLICZ->SUMNF)}   Wartość brutto: {#NZŁ(ROZLICZ->SUMBF)}", look.style(10, true));
    } else {
        b.cell(foot, 0, y, kWidth, 500, "Do wypłaty: {#NZŁ(ROZLICZ->SUMBKW)} zł", look.style(12, true));
        b.cell(foot, 0, y + 500, kWidth, 500, "Słownie: {#SŁOWNIEZŁ(ROZLICZ->SUMBKW)}", look.style(9));
    }
    b.cell(foot, 0, y + 1100, kWidth, 500, kIssuedBy, look.style(8));
    signatures(b, look, foot, y + 1700, "Dostawca", "Odbiorca");
    b.cell(foot, 0, y + 2650, kWidth, 450, "{Korygowane}", look.style(9));
    pageFoot(b, look, "{TRIM(ROZLICZ->NUMER)}");
    return b.save(folder + "h_roz1" + (invoiced ? "f" : "p") + (text ? "t" : "") + ".vqr");
}

// --- The table programs' lists ------------------------------------------------------------

// A print panel names its table and the grid's current record. A list walks a second alias
// of that table (or of the program's own temporary list), so the named record only stands
// current in the table's own alias and the list prints every record.

// The contractors of OSOBY with their addresses, NIP and telephone, as the contractors'
// window lists them: by name (its first order, whose tag leaves out the superseded
// versions of a contractor).
bool writeContractorList(const std::string& folder, bool text)
{
    const Look look{text};
    ReportBuilder b;
    b.page(21000, 29700, 1000).title(text ? "Lista kontrahentów (wydruk tekstowy)" : "Lista kontrahentów");
    b.programs(kContractorsProgram | kPanelClass);
    b.table("LISTA", "OSOBY.DBF").order("UPPER(SUBSTR(NAZWA,1,35))");
    b.table("OSOBY", "OSOBY.DBF").table("FIRMY", "FIRMY.DBF");
    const int head = b.band(1, 2200, "", "{#FIRMA; Lp = 0}");
    b.cell(head, 0, 0, kWidth, 800, "LISTA KONTRAHENTÓW", look.style(14, true));
    b.cell(head, 0, 900, kWidth, 500, "{TRIM(FIRMY->NAZWA)}   Stan na dzień: {#DZISIAJ}", look.style(9));
    const std::vector<Column> columns = {
        {0, 700, "Lp.", "{Lp}", kRight},
        {700, 6300, "Nazwa", "{TRIM(LISTA->NAZWA)}", 0},
        {7000, 6500, "Adres", "{TRIM(LISTA->ULNR)}, {TRIM(LISTA->KODMIASTO)}", 0},
        {13500, 2500, "NIP", "{TRIM(LISTA->NIP)}", 0},
        {16000, 3000, "Telefon", "{TRIM(LISTA->TEL)}", 0},
    };
    headings(b, look, head, 1600, columns, !text);
    listRow(b, look, b.band(3, 0, "LISTA", "{Lp = Lp + 1}"), columns);
    b.cell(b.band(7, 700), 0, 200, kWidth, 500, "Liczba kontrahentów: {Lp}", look.style(9, true));
    pageFoot(b, look, "Lista kontrahentów");
    return b.save(folder + (text ? "o_lista1t.vqr" : "o_lista1.vqr"));
}

// The warehouses of MAGAZYNY as the warehouses' window shows them: by name at its start,
// else in the order and by the filter (the active ones, or all) the panel hands with the
// command; never the control record (number "000").
bool writeWarehouseList(const std::string& folder, bool text)
{
    const Look look{text};
    ReportBuilder b;
    b.page(21000, 29700, 1000).title(text ? "Lista magazynów (wydruk tekstowy)" : "Lista magazynów");
    b.programs(kWarehousesProgram | kPanelClass);
    b.table("LISTA", "MAGAZYNY.DBF").order("UPPER(NAZWA)");
    b.table("MAGAZYNY", "MAGAZYNY.DBF").table("FIRMY", "FIRMY.DBF");
    const int head = b.band(1, 2200, "", "{#FIRMA; Lp = 0}");
    b.cell(head, 0, 0, kWidth, 800, "LISTA MAGAZYNÓW", look.style(14, true));
    b.cell(head, 0, 900, kWidth, 500, "{TRIM(FIRMY->NAZWA)}   Stan na dzień: {#DZISIAJ}", look.style(9));
    const std::vector<Column> columns = {
        {0, 700, "Lp.", "{Lp}", kRight},
        {700, 1300, "Numer", "{TRIM(LISTA->IDM)}", kCentre},
        {2000, 6500, "Nazwa", "{TRIM(LISTA->NAZWA)}", 0},
        {8500, 7000, "Adres", "{TRIM(LISTA->ULNR) + \", \" + TRIM(LISTA->KODMIASTO)}", 0},
        {15500, 3500, "Telefon", "{TRIM(LISTA->TEL)}", 0},
    };
    headings(b, look, head, 1600, columns, !text);
    const std::string active = "LISTA->IDM > \"000\"";
    rowWhere(b, look, b.band(3, 0, "LISTA", ("{Lp = Lp + IIF(" + active + ", 1, 0)}").c_str()), columns, active);
    b.cell(b.band(7, 700), 0, 200, kWidth, 500, "Liczba magazynów: {Lp}", look.style(9, true));
    pageFoot(b, look, "Lista magazynów");
    return b.save(folder + (text ? "m_lista1t.vqr" : "m_lista1.vqr"));
}

// The goods of the picked list THTMP (the goods picking's list of the workstation, with the
// description of its criterion the picking leaves for the report manager), each with its
// goods item of TOW_HURT: the price list (the sale prices net and gross) or the stock list.
// The stock list gives each item's physical stock in the warehouse the list was picked for
// (the picking's MAGAZYN, the warehouse's number; 0 all warehouses), which the list itself
// keeps only in its stock order, valued at the item's net sale price CENA, as the export of
// the goods with stock prices them.
bool writeGoodsList(const std::string& folder, bool prices, bool text)
{
    const Look look{text};
    ReportBuilder b;
    const std::string title = std::string(prices ? "Cennik wybranych towarów" : "Stany wybranych towarów")
        + (text ? " (wydruk tekstowy)" : "");
    b.page(21000, 29700, 1000).title(title.c_str());
    b.programs(kGoodsProgram | kPanelClass);
    b.table("LISTA", "THTMP.DBF").table("THTMP", "THTMP.DBF").table("TOW_HURT", "TOW_HURT.DBF");
    b.table("FIRMY", "FIRMY.DBF").table("SLOWNIK", "SLOWNIK.DBF");
    if (!prices) b.table("MAGAZYNY", "MAGAZYNY.DBF").table("TOW_MAG", "TOW_MAG.DBF");
    // The warehouse: its id, "0" for all; a number no warehouse has names none.
    const char* start = prices ? "{#FIRMA; Lp = 0; Suma = 0}"
                               : "{#FIRMA; Lp = 0; Suma = 0; Mag = TRIM(#LOADINI(\"MAGAZYN\",0)); #SEEKMG(Mag);"
                                 " Jest = IIF(Mag <> \"0\" .AND. Mag <> \"\", TRIM(STR(MAGAZYNY->INDEKS, 0)) = Mag,"
                                 " .F.); Idm = IIF(Jest, MAGAZYNY->IDM, \"0\");"
                                 " Gdzie = IIF(Jest, TRIM(MAGAZYNY->NAZWA), IIF(Mag = \"0\" .OR. Mag = \"\","
                                 " \"wszystkie magazyny\", \"brak magazynu nr \" + Mag))}";
    const int head = b.band(1, prices ? 2700 : 3200, "", start);
    b.cell(head, 0, 0, kWidth, 800, prices ? "CENNIK TOWARÓW" : "STANY TOWARÓW", look.style(14, true));
    b.cell(head, 0, 900, kWidth, 500, "{TRIM(FIRMY->NAZWA)}   Stan na dzień: {#DZISIAJ}", look.style(9));
    b.cell(head, 0, 1400, kWidth, 500, "Towary: {#CREATEDTOWVDBDESCRIPTION}", look.grown(9));
    if (!prices) b.cell(head, 0, 1900, kWidth, 500, "Magazyn: {Gdzie}", look.style(9));
    std::vector<Column> columns;
    std::string add = "{Lp = Lp + 1; #S4GO(\"TOW_HURT\",LISTA->THREC)";
    if (prices) {
        columns = {
            {0, 700, "Lp.", "{Lp}", kRight},
            {700, 2300, "Nr towaru", "{TRIM(TOW_HURT->NRT)}", 0},
            {3000, 7600, "Nazwa towaru", "{TRIM(TOW_HURT->NAZWA)}", 0},
            {10600, 1100, "j.m.", "{#TX_GETTEXT(J,TOW_HURT->JEDNOSTKA)}", kCentre},
            {11700, 2500, "Cena netto", "{#NZŁ(TOW_HURT->CENA)}", kRight},
            {14200, 1300, "VAT", "{#VATSTR(TOW_HURT->VAT)}", kCentre},
            {15500, 3500, "Cena brutto", "{#NZŁ(TOW_HURT->CENAB)}", kRight},
        };
        add += "}";
    } else {
        columns = {
            {0, 700, "Lp.", "{Lp}", kRight},
            {700, 2300, "Nr towaru", "{TRIM(TOW_HURT->NRT)}", 0},
            {3000, 7600, "Nazwa towaru", "{TRIM(TOW_HURT->NAZWA)}", 0},
            {10600, 1700, "Stan", "{#FNUM(Ile,1)}", kRight},
            {12300, 1100, "j.m.", "{#TX_GETTEXT(J,TOW_HURT->JEDNOSTKA)}", kCentre},
            {13400, 2800, "Cena sprzed. netto", "{#NZŁ(TOW_HURT->CENA)}", kRight},
            {16200, 2800, "Wartość netto", "{#NZŁ(Wart)}", kRight},
        };
        // A goods item the stock is not kept for has none (its stock answer is empty). Each
        // line's value to the grosz as a document's line is rounded, so that the total is the
        // sum of the values printed.
        add += "; Ile = IIF(Jest .OR. Idm = \"0\", #TOW_STAN(Idm,TOW_HURT->IDT), 0);"
               " Wart = #DOK_WARTOSC(Ile,TOW_HURT->CENA); Suma = Suma + Wart}";
    }
    headings(b, look, head, prices ? 2100 : 2600, columns, !text);
    listRow(b, look, b.band(3, 0, "LISTA", add.c_str()), columns);
    const int foot = b.band(7, 700);
    b.cell(foot, 0, 200, kWidth, 500,
           prices ? "Liczba towarów: {Lp}" : "Liczba towarów: {Lp}   Wartość netto razem: {#NZŁ(Suma)} zł",
           look.style(9, true));
    pageFoot(b, look, prices ? "Cennik towarów" : "Stany towarów");
    return b.save(folder + (prices ? "w_cen1" : "w_stan1") + (text ? "t.vqr" : ".vqr"));
}

// The receivables and liabilities the receivables program lists into NALTMP (the record
// numbers in DOKUMENT of the rows marked, in the order they were marked) before it sends
// the command: each with its contractor, dates, amount, what was paid and what is left,
// and their sums; a list with no row marked says so.
bool writeReceivablesList(const std::string& folder, bool text)
{
    const Look look{text};
    ReportBuilder b;
    b.page(21000, 29700, 1000)
        .title(text ? "Lista należności i zobowiązań (wydruk tekstowy)" : "Lista należności i zobowiązań");
    b.programs(kReceivablesProgram | kPanelClass);
    b.table("NALTMP", "NALTMP.DBF").table("DOKUMENT", "DOKUMENT.DBF").table("OSOBY", "OSOBY.DBF");
    b.table("FIRMY", "FIRMY.DBF").table("SLOWNIK", "SLOWNIK.DBF");
    const int head = b.band(1, 2200, "", "{#FIRMA; Lp = 0; Suma = 0; Splata = 0}");
    b.cell(head, 0, 0, kWidth, 800, "NALEŻNOŚCI I ZOBOWIĄZANIA", look.style(14, true));
    b.cell(head, 0, 900, kWidth, 500, "{TRIM(FIRMY->NAZWA)}   Stan na dzień: {#DZISIAJ}", look.style(9));
    // A record entered in the receivables program keeps its description's first 20
    // characters in NUMER and the rest in NUMER2; a NUMER read shorter lost its last blank.
    // The text printout's amounts take more of the line: in its wider letters a column of the
    // graphic one holds a figure of hundreds of thousands with no more than a blank to its
    // left, as a figure's thousands have.
    const bool wide = text;
    const std::vector<Column> columns = {
        {0, 700, "Lp.", "{Lp}", kRight},
        {700, wide ? 3000L : 3500L, "Dokument / opis",
         "{TRIM(DOKUMENT->NUMER) + IIF(DOKUMENT->RDOK = \"$\" .AND. TRIM(DOKUMENT->NUMER2) <> \"\","
         " IIF(LEN(TRIM(DOKUMENT->NUMER)) < 20, \" \", \"\") + TRIM(DOKUMENT->NUMER2), \"\")}",
         0},
        {wide ? 3700L : 4200L, 2100, "Data", "{#WINDATE(DOKUMENT->DATA)}", kCentre},
        {wide ? 5800L : 6300L, wide ? 3900L : 4100L, "Kontrahent",
         "{IIF(DOKUMENT->IDDK2 > \"0000000\", TRIM(OSOBY->NAZWA), \"\")}", 0},
        {wide ? 9700L : 10400L, 2100, "Termin", "{#NUMTOWIN(DOKUMENT->CDATAP)}", kCentre},
        {wide ? 11800L : 12500L, wide ? 2400L : 2200L, "Kwota", "{#NZŁ(DOKUMENT->SBRUTTO)}", kRight},
        {wide ? 14200L : 14700L, wide ? 2400L : 2100L, "Zapłacono", "{#NZŁ(DOKUMENT->SPLATA)}", kRight},
        {wide ? 16600L : 16800L, wide ? 2400L : 2200L, "Pozostało", "{#NZŁ(DOKUMENT->SBRUTTO - DOKUMENT->SPLATA)}",
         kRight},
    };
    headings(b, look, head, 1600, columns, !text);
    listRow(b, look,
            b.band(3, 0, "NALTMP",
                   "{Lp = Lp + 1; #S4GO(\"DOKUMENT\",NALTMP->REC); #SEEKDK(DOKUMENT->IDDK2,\"\");"
                   " Suma = Suma + DOKUMENT->SBRUTTO; Splata = Splata + DOKUMENT->SPLATA}"),
            columns);
    b.cell(b.band(7, 700), 0, 200, kWidth, 500,
           "{IIF(Lp = 0, \"Nie zaznaczono żadnej należności ani zobowiązania: zaznacz wiersze klawiszami Ctrl+Z.\","
           " \"Dokumentów: \" + STR(Lp) + \"   Razem: \" + #NZŁ(Suma) + \" zł   Zapłacono: \" + #NZŁ(Splata)"
           " + \" zł   Pozostało: \" + #NZŁ(Suma - Splata) + \" zł\")}",
           look.style(9, true));
    pageFoot(b, look, "Należności i zobowiązania");
    return b.save(folder + (text ? "n_lista1t.vqr" : "n_lista1.vqr"));
}

// The settlements of ROZLICZ with their suppliers and sums.
bool writeSettlementList(const std::string& folder, bool text)
{
    const Look look{text};
    ReportBuilder b;
    b.page(21000, 29700, 1000)
        .title(text ? "Lista rozliczeń z dostawcami (wydruk tekstowy)" : "Lista rozliczeń z dostawcami");
    b.programs(kSettlementsProgram | kPanelClass);
    b.table("LISTA", "ROZLICZ.DBF").table("ROZLICZ", "ROZLICZ.DBF").table("OSOBY", "OSOBY.DBF");
    b.table("FIRMY", "FIRMY.DBF");
    const int head = b.band(1, 2200, "", "{#FIRMA; Lp = 0; Netto = 0; Brutto = 0; Kw = 0}");
    b.cell(head, 0, 0, kWidth, 800, "ROZLICZENIA Z DOSTAWCAMI", look.style(14, true));
    b.cell(head, 0, 900, kWidth, 500, "{TRIM(FIRMY->NAZWA)}   Stan na dzień: {#DZISIAJ}", look.style(9));
    const std::vector<Column> columns = {
        {0, 700, "Lp.", "{Lp}", kRight},
        {700, 2800, "Numer", "{TRIM(LISTA->NUMER)}", 0},
        {3500, 2100, "Data", "{#WINDATE(LISTA->DATA)}", kCentre},
        {5600, 5400, "Dostawca", "{IIF(LISTA->IDD > \"0000000\", TRIM(OSOBY->NAZWA), \"\")}", 0},
        {11000, 2600, "Netto (F)", "{#NZŁ(LISTA->SUMNF)}", kRight},
        {13600, 2600, "Brutto (F)", "{#NZŁ(LISTA->SUMBF)}", kRight},
        {16200, 2800, "Do wypłaty (P)", "{#NZŁ(LISTA->SUMBKW)}", kRight},
    };
    headings(b, look, head, 1600, columns, !text);
    listRow(b, look,
            b.band(3, 0, "LISTA",
                   "{Lp = Lp + 1; #SEEKDK(LISTA->IDD,\"\"); Netto = Netto + LISTA->SUMNF;"
                   " Brutto = Brutto + LISTA->SUMBF; Kw = Kw + LISTA->SUMBKW}"),
            columns);
    b.cell(b.band(7, 700), 0, 200, kWidth, 500,
           "Rozliczeń: {Lp}   Netto (F): {#NZŁ(Netto)}   Brutto (F): {#NZŁ(Brutto)}   Do wypłaty (P): {#NZŁ(Kw)}",
           look.style(9, true));
    pageFoot(b, look, "Rozliczenia z dostawcami");
    return b.save(folder + (text ? "h_roz_l1t.vqr" : "h_roz_l1.vqr"));
}

// The cash and bank documents of KASA (and the corrections of the cash state): their kind,
// day, contractor, description and amount, and the sums of the receipts and the payouts.
// The lines of a document of the payments program (kind "P...") name what it pays and
// count in their document's amount: they are not listed.
bool writePaymentList(const std::string& folder, bool text)
{
    const Look look{text};
    ReportBuilder b;
    b.page(21000, 29700, 1000)
        .title(text ? "Lista dokumentów płatności (wydruk tekstowy)" : "Lista dokumentów płatności");
    b.programs(kPaymentsProgram | kPanelClass);
    b.table("LISTA", "KASA.DBF").table("KASA", "KASA.DBF").table("OSOBY", "OSOBY.DBF").table("FIRMY", "FIRMY.DBF");
    const int head = b.band(1, 2200, "", "{#FIRMA; Lp = 0; Wplaty = 0; Wyplaty = 0}");
    b.cell(head, 0, 0, kWidth, 800, "DOKUMENTY PŁATNOŚCI", look.style(14, true));
    b.cell(head, 0, 900, kWidth, 500, "{TRIM(FIRMY->NAZWA)}   Stan na dzień: {#DZISIAJ}", look.style(9));
    const std::vector<Column> columns = {
        {0, 700, "Lp.", "{Lp}", kRight},
        {700, 2900, "Numer", "{TRIM(LISTA->NUMER)}", 0},
        // The kind as the payments window shows it.
        {3600, 1000, "Typ",
         "{IIF(TRIM(LISTA->TYP) = \"K+N\", \"KP\", IIF(TRIM(LISTA->TYP) = \"K-N\", \"KW\", IIF(TRIM(LISTA->TYP) ="
         " \"K+\", \"BP\", IIF(TRIM(LISTA->TYP) = \"K-\", \"BW\", IIF(TRIM(LISTA->TYP) = \"G+\" .OR."
         " TRIM(LISTA->TYP) = \"G-\", \"Got\", \"\")))))}",
         kCentre},
        {4600, 2300, "Data", "{#NUMTOWIN(LISTA->CDATA)}", kCentre},
        {6900, 7500, "Kontrahent / opis",
         "{IIF(LISTA->IDDK > \"0000000\", TRIM(OSOBY->NAZWA) + \" \", \"\") + TRIM(LISTA->OPIS)}", 0},
        {14400, 2300, "Wpłata", "{IIF(LISTA->KWOTA < 0, \"\", #NZŁ(LISTA->KWOTA))}", kRight},
        {16700, 2300, "Wypłata", "{IIF(LISTA->KWOTA < 0, #NZŁ(0 - LISTA->KWOTA), \"\")}", kRight},
    };
    headings(b, look, head, 1600, columns, !text);
    const std::string document = "(LISTA->TYP < \"P\" .OR. LISTA->TYP >= \"Q\")";
    const int line = b.band(3, 0, "LISTA",
                            ("{Jest = IIF(" + document
                             + ", 1, 0); Lp = Lp + Jest; #SEEKDK(LISTA->IDDK,\"\");"
                               " Wplaty = Wplaty + Jest * IIF(LISTA->KWOTA < 0, 0, LISTA->KWOTA);"
                               " Wyplaty = Wyplaty + Jest * IIF(LISTA->KWOTA < 0, 0 - LISTA->KWOTA, 0)}")
                                .c_str());
    for (const Column& c : columns) {
        Style st = look.style(8, false, c.align);
        st.grow = true;
        b.cell(line, c.left, 0, cellWidth(look, c), 0,
               ("{IIF(Jest = 1, " + c.text.substr(1, c.text.size() - 2) + ", \"\")}").c_str(), st);
    }
    b.cell(b.band(7, 700), 0, 200, kWidth, 500,
           "Dokumentów: {Lp}   Wpłaty: {#NZŁ(Wplaty)} zł   Wypłaty: {#NZŁ(Wyplaty)} zł", look.style(9, true));
    pageFoot(b, look, "Dokumenty płatności");
    return b.save(folder + (text ? "k_lista1t.vqr" : "k_lista1.vqr"));
}

// Every list of the table programs' print panels, each with its text printout.
bool writeTableLists(const std::string& folder)
{
    for (bool text : {false, true})
        if (!writeContractorList(folder, text) || !writeWarehouseList(folder, text)
            || !writeGoodsList(folder, true, text) || !writeGoodsList(folder, false, text)
            || !writeReceivablesList(folder, text) || !writeSettlementList(folder, text)
            || !writePaymentList(folder, text))
            return false;
    return true;
}

// --- The tax ledger -----------------------------------------------------------------------

// The ledger program names a row of KPIR of the month shown: the month's sums row ("-S",
// REJ blank), or the row pointed in the grid, an entry of any day of the month. Its company
// and the month of its date decide: the whole month prints, from its first day to its
// last, whichever row was named. Every row of KPIR is walked in KSIEGA; the month's rows of
// the company print, and the year's up to the month's end add up beside them.
constexpr const char* kLedgerMonth
    = "{#FIRMA; Firma = KPIR->FIRMA; Od = #ROK(#WINDATE(KPIR->DATA)) + #MIESIĄC(#WINDATE(KPIR->DATA)) + \"01\";"
      " Do = #LASTDAY(Od); Rok = #ROK(#WINDATE(KPIR->DATA)) + \"0101\"; Lp = 0";
// The contractor of the KSIEGA row, after #SEEKDK of its id: none when the id is blank or
// not found (OSOBY then stands on another contractor), as the ledger's grid shows it.
constexpr const char* kLedgerContractor
    = "IIF(KSIEGA->IDDK > \"0000000\" .AND. OSOBY->IDDK = KSIEGA->IDDK, TRIM(OSOBY->NAZWA), \"\")";

// The book of the month (landscape): the ledger's columns of the month's entries, the
// month's sums and the sums from the year's start.
bool writeLedgerBook(const std::string& folder)
{
    const Look look;
    constexpr long width = 27700;
    ReportBuilder b;
    b.page(29700, 21000, 1000).title("Podatkowa księga przychodów i rozchodów - miesiąc");
    b.programs(kLedgerProgram | kPanelClass);
    // The entries in the order of their numbers, as the book view shows them (a number
    // changed by hand, or the renumbering after a close, leaves them apart from the order
    // they were written in).
    b.table("KSIEGA", "KPiR.DBF").order("IDLAN+SUBSTR(DTOS(DATA),1,6)+NR");
    b.table("KPIR", "KPiR.DBF").table("OSOBY", "OSOBY.DBF").table("FIRMY", "FIRMY.DBF");
    // Only the branch's rows of the year up to the month's end are read (the year's sums need
    // them), found by the ledger's tag of numbers.
    b.range("IDLAN+SUBSTR(DTOS(DATA),1,6)+NR", "KPIR->IDLAN + NrOd", "KPIR->IDLAN + NrDo");
    // The sums: M of the month, R of the year up to its end; 1 sales, 2 other revenue, 3
    // goods bought, 4 incidental costs, 5 advertising, 6 wages, 7 other expenses.
    std::string start = kLedgerMonth;
    for (int k = 1; k <= 7; ++k) start += "; M" + std::to_string(k) + " = 0; R" + std::to_string(k) + " = 0";
    // The bounds of the tag of numbers: January's first key, the month's last one.
    start += "; NrOd = #ROK(#WINDATE(KPIR->DATA)) + \"01\";"
             " NrDo = #ROK(#WINDATE(KPIR->DATA)) + #MIESIĄC(#WINDATE(KPIR->DATA)) + \"99999\"}";
    const int head = b.band(1, 2600, "", start.c_str());
    b.cell(head, 0, 0, width, 800, "PODATKOWA KSIĘGA PRZYCHODÓW I ROZCHODÓW", look.style(14, true));
    b.cell(head, 0, 900, width, 500,
           "Miesiąc: {#WINDATE(Od)} - {#WINDATE(Do)}   {TRIM(FIRMY->NAZWA)}, NIP {TRIM(FIRMY->NIP)}", look.style(9));
    const char* money[] = {"PRZYCH1", "PRZYCH2", "ZAK", "KOSZTYZAK", "REKLAMA", "PLACE", "WYDATKI"};
    auto field = [](const char* f) { return std::string("KSIEGA->") + f; };
    const std::vector<Column> columns = {
        // The entry's own number, through the year as the ledger numbers it.
        {0, 800, "Lp.", "{#INT(KSIEGA->NR)}", kRight},
        {800, 1700, "Data", "{#WINDATE(KSIEGA->DATA)}", kCentre},
        {2500, 2600, "Nr dowodu", "{TRIM(KSIEGA->NRDOK)}", 0},
        {5100, 4300, "Kontrahent", std::string("{") + kLedgerContractor + "}", 0},
        {9400, 3100, "Opis zdarzenia", "{TRIM(KSIEGA->OPIS)}", 0},
        {12500, 1900, "Sprzedaż", "{#NZŁ(" + field(money[0]) + ")}", kRight},
        {14400, 1700, "Pozostałe przych.", "{#NZŁ(" + field(money[1]) + ")}", kRight},
        {16100, 1900, "Przychód razem", "{#NZŁ(" + field(money[0]) + " + " + field(money[1]) + ")}", kRight},
        {18000, 1700, "Zakup towarów", "{#NZŁ(" + field(money[2]) + ")}", kRight},
        {19700, 1500, "Koszty uboczne", "{#NZŁ(" + field(money[3]) + ")}", kRight},
        {21200, 1400, "Reklama", "{#NZŁ(" + field(money[4]) + ")}", kRight},
        {22600, 1600, "Wynagrodzenia", "{#NZŁ(" + field(money[5]) + ")}", kRight},
        {24200, 1700, "Pozostałe wydatki", "{#NZŁ(" + field(money[6]) + ")}", kRight},
        {25900, 1800, "Wydatki razem",
         "{#NZŁ(" + field(money[4]) + " + " + field(money[5]) + " + " + field(money[6]) + ")}", kRight},
    };
    // The headings fit two lines in the narrow columns.
    for (const Column& c : columns)
        b.cell(head, c.left, 1600, c.width, 900, c.heading, look.style(7, true, kCentre, true));
    const std::string entry
        = "(TRIM(KSIEGA->TYP) = \"XX\" .OR. TRIM(KSIEGA->TYP) = \"XXU\") .AND. KSIEGA->FIRMA = Firma";
    const std::string inMonth = entry + " .AND. KSIEGA->DATA >= Od .AND. KSIEGA->DATA <= Do";
    const std::string inYear = entry + " .AND. KSIEGA->DATA >= Rok .AND. KSIEGA->DATA <= Do";
    std::string add = "{#SEEKDK(KSIEGA->IDDK,\"\")";
    for (int k = 1; k <= 7; ++k) {
        const std::string f = field(money[k - 1]), n = std::to_string(k);
        add += "; M" + n + " = M" + n + " + IIF(" + inMonth + ", " + f + ", 0)";
        add += "; R" + n + " = R" + n + " + IIF(" + inYear + ", " + f + ", 0)";
    }
    add += "}";
    const int line = b.band(3, 0, "KSIEGA", add.c_str());
    for (const Column& c : columns) {
        Style st = look.style(7, false, c.align); // unframed: a row not printed takes no room
        st.grow = true;
        st.margin = 0;
        const std::string text = "{IIF(" + inMonth + ", " + c.text.substr(1, c.text.size() - 2) + ", \"\")}";
        b.cell(line, c.left, 0, c.width, 0, text.c_str(), st);
    }
    // The sums under the money columns: the month's, then the year's.
    const int foot = b.band(7, 1400);
    const char* captions[] = {"Razem miesiąc:", "Od początku roku:"};
    for (int r = 0; r < 2; ++r) {
        const long top = 100 + r * 600;
        const std::string p = r ? "R" : "M";
        b.cell(foot, 0, top, 12500, 500, captions[r], look.style(8, true, kRight));
        const std::string sums[] = {
            p + "1", p + "2", p + "1 + " + p + "2",
            p + "3", p + "4", p + "5",
            p + "6", p + "7", p + "5 + " + p + "6 + " + p + "7",
        };
        for (int k = 0; k < 9; ++k) {
            const Column& c = columns[std::size_t(5 + k)];
            b.cell(foot, c.left, top, c.width, 500, ("{#NZŁ(" + sums[k] + ")}").c_str(),
                   look.style(7, true, kRight, true));
        }
    }
    b.cell(b.band(6, 500), 0, 0, width, 450, "Księga przychodów i rozchodów, strona {PageNo}",
           look.style(7, false, kRight));
    return b.save(folder + "k_kpir1.vqr");
}

// A VAT register of the month (landscape): the rows of the month's registers (TYP "X...")
// of its kind: every register the dictionary (group 17) marks "+" for purchases, every
// other register for sales; with their dates as the register's grid shows them, their net
// and VAT by rate, and the month's sums. The rows are numbered from 1 through the month.
bool writeVatRegister(const std::string& folder, bool sales)
{
    const Look look;
    constexpr long width = 27700;
    ReportBuilder b;
    b.page(29700, 21000, 1000).title(sales ? "Rejestr sprzedaży VAT - miesiąc" : "Rejestr zakupów VAT - miesiąc");
    b.programs(kLedgerProgram | kPanelClass);
    b.table("KSIEGA", "KPiR.DBF").table("KPIR", "KPiR.DBF").table("OSOBY", "OSOBY.DBF").table("FIRMY", "FIRMY.DBF");
    // The registers' kinds: their flags in the dictionary.
    b.table("SLOWNIK", "SLOWNIK.DBF");
    // Only the month's rows of the branch are read, found by the ledger's tag of days.
    b.range("IDLAN+DTOS(DATA)+TYP+REJ", "KPIR->IDLAN + Od", "KPIR->IDLAN + Do");
    const char* money[] = {"SUM_N22", "SUM_V22", "SUM_N7", "SUM_V7", "SUM_N4", "SUM_V4", "SUM_0", "SUM_ZW"};
    std::string start = kLedgerMonth;
    for (int k = 1; k <= 8; ++k) start += "; S" + std::to_string(k) + " = 0";
    start += "}";
    const int head = b.band(1, 2600, "", start.c_str());
    b.cell(head, 0, 0, width, 800, sales ? "REJESTR SPRZEDAŻY VAT" : "REJESTR ZAKUPÓW VAT", look.style(14, true));
    b.cell(head, 0, 900, width, 500,
           "Miesiąc: {#WINDATE(Od)} - {#WINDATE(Do)}   {TRIM(FIRMY->NAZWA)}, NIP {TRIM(FIRMY->NIP)}", look.style(9));
    auto field = [](const char* f) { return std::string("KSIEGA->") + f; };
    std::vector<Column> columns = {
        {0, 700, "Lp.", "{Lp}", kRight},
        {700, 1500, sales ? "Data sprzedaży" : "Data zakupu", "{#WINDATE(KSIEGA->DATA)}", kCentre},
        {2200, 1700, sales ? "Data wystawienia" : "Data otrzymania", "{#WINDATE(KSIEGA->DATA2)}", kCentre},
        {3900, 2300, "Numer dokumentu", "{TRIM(KSIEGA->NRDOK)}", 0},
        {6200, 4100, "Kontrahent", std::string("{") + kLedgerContractor + "}", 0},
        {10300, 2000, "NIP",
         "{IIF(KSIEGA->IDDK > \"0000000\" .AND. OSOBY->IDDK = KSIEGA->IDDK, TRIM(OSOBY->NIP), \"\")}", 0},
    };
    const char* heads[] = {"22% netto", "22% VAT", "7% netto", "7% VAT", "4% netto", "4% VAT", "0%", "Zwolnione"};
    for (int k = 0; k < 8; ++k)
        columns.push_back({12300 + k * 1700, 1700, heads[k], "{#NZŁ(" + field(money[k]) + ")}", kRight});
    columns.push_back({25900, 1800, "Brutto",
                       "{#NZŁ(" + field(money[0]) + " + " + field(money[1]) + " + " + field(money[2]) + " + "
                           + field(money[3]) + " + " + field(money[4]) + " + " + field(money[5]) + " + "
                           + field(money[6]) + " + " + field(money[7]) + ")}",
                       kRight});
    for (const Column& c : columns)
        b.cell(head, c.left, 1600, c.width, 900, c.heading, look.style(7, true, kCentre, true));
    const std::string rows = std::string("TRIM(KSIEGA->TYP) <> \"-S\" .AND. TRIM(KSIEGA->TYP) <> \"-P\" .AND. ")
        + "TRIM(KSIEGA->TYP) <> \"--\" .AND. KSIEGA->FIRMA = Firma .AND. KSIEGA->REJ > \"000\" .AND. "
        + "TRIM(#TX_GETFLAG(\"REJ\", KSIEGA->REJ)) " + (sales ? "<>" : "=") + " \"+\""
        + " .AND. KSIEGA->DATA >= Od .AND. KSIEGA->DATA <= Do";
    std::string add = "{Jest = IIF(" + rows + ", 1, 0); Lp = Lp + Jest; #SEEKDK(KSIEGA->IDDK,\"\")";
    for (int k = 1; k <= 8; ++k)
        add += "; S" + std::to_string(k) + " = S" + std::to_string(k) + " + Jest * " + field(money[k - 1]);
    add += "}";
    const int line = b.band(3, 0, "KSIEGA", add.c_str());
    for (const Column& c : columns) {
        Style st = look.style(7, false, c.align); // unframed: a row not printed takes no room
        st.grow = true;
        st.margin = 0;
        const std::string text = "{IIF(Jest = 1, " + c.text.substr(1, c.text.size() - 2) + ", \"\")}";
        b.cell(line, c.left, 0, c.width, 0, text.c_str(), st);
    }
    const int foot = b.band(7, 800);
    b.cell(foot, 0, 100, 12300, 500, "Razem miesiąc:", look.style(8, true, kRight));
    // Under the money columns, the last nine.
    const std::size_t firstMoney = columns.size() - 9;
    for (int k = 0; k < 9; ++k) {
        const Column& c = columns[firstMoney + std::size_t(k)];
        const std::string sum = k < 8 ? "S" + std::to_string(k + 1) : "S1 + S2 + S3 + S4 + S5 + S6 + S7 + S8";
        b.cell(foot, c.left, 100, c.width, 500, ("{#NZŁ(" + sum + ")}").c_str(), look.style(7, true, kRight, true));
    }
    b.cell(b.band(6, 500), 0, 0, width, 450,
           std::string(sales ? "Rejestr sprzedaży" : "Rejestr zakupów").append(", strona {PageNo}").c_str(),
           look.style(7, false, kRight));
    return b.save(folder + (sales ? "k_rvs1.vqr" : "k_rvz1.vqr"));
}

// --- The import program -------------------------------------------------------------------

// "h_ti1" (of the system folder): the matching of an imported document's goods: the lines
// of TOW_IMP (the local folder's table the import fills: the file's number, name, quantity
// and price, and the goods item matched, whose record THREC is), the document of the
// command's record standing in DOKUMENT; each line with the goods item matched, and marked
// where the name or number or the sale price differs.
bool writeMatching(const std::string& folder)
{
    const Look look;
    ReportBuilder b;
    b.page(21000, 29700, 1000).title("Wyniki kojarzenia towarów importowanego dokumentu");
    b.table("TOW_IMP", "TOW_IMP.DBF");
    b.table("DOKUMENT", "DOKUMENT.DBF").table("TOW_HURT", "TOW_HURT.DBF").table("OSOBY", "OSOBY.DBF");
    b.table("SLOWNIK", "SLOWNIK.DBF");
    const int head = b.band(1, 2900, "", "{#SEEKDK(DOKUMENT->IDDK2,\"\"); Lp = 0; Roznice = 0}");
    // The document made is not approved yet: it has no number of its own; the supplier's
    // number and date name it.
    b.cell(head, 0, 0, kWidth, 800, "Wyniki kojarzenia towarów dokumentu {TRIM(DOKUMENT->NUMER2)}",
           look.style(14, true));
    b.cell(head, 0, 900, kWidth, 500,
           "Data dokumentu dostawcy: {#WINDATE(DOKUMENT->DATA2)}   Kontrahent: {TRIM(OSOBY->NAZWA)}", look.style(9));
    const std::vector<Column> columns = {
        {0, 600, "Lp.", "{Lp}", kRight},
        {800, 1900, "Nr w pliku", "{TRIM(TOW_IMP->NRT)}", 0},
        {2700, 5000, "Nazwa w pliku", "{TRIM(TOW_IMP->NAZWA)}", 0},
        {7700, 2000, "Nr towaru", "{TRIM(TOW_HURT->NRT)}", 0},
        {9700, 4800, "Towar skojarzony", "{TRIM(TOW_HURT->NAZWA)}", 0},
        {14500, 1500, "Ilość", "{#FNUM(TOW_IMP->ILOSC,1)}", kRight},
        {16000, 1700, "Cena w pliku", "{#NZŁ(TOW_IMP->CENA)}", kRight},
        {17700, 1300, "Uwagi", "{Uwagi}", kCentre},
    };
    // Printed as text by the report manager's default ("RP7PRINT"): an unframed list.
    headings(b, look, head, 1600, columns, false);
    // The item matched; a difference of name, number or price is marked.
    const std::string add = "{Lp = Lp + 1; #S4GO(\"TOW_HURT\",TOW_IMP->THREC);"
                            " Uwagi = IIF(TRIM(TOW_IMP->NAZWA) <> TRIM(TOW_HURT->NAZWA), \"N\", \"\")"
                            " + IIF(TRIM(TOW_IMP->NRT) <> TRIM(TOW_HURT->NRT), \"#\", \"\")"
                            " + IIF(#NZŁ(TOW_IMP->CENA) <> #NZŁ(TOW_HURT->CENA), \"C\", \"\");"
                            " Roznice = Roznice + IIF(TRIM(Uwagi) = \"\", 0, 1)}";
    row(b, look, b.band(3, 500, "TOW_IMP", add.c_str()), columns, false);
    const int foot = b.band(7, 1400);
    b.cell(foot, 0, 200, kWidth, 500, "Pozycji: {Lp}, z rozbieżnościami: {Roznice}", look.style(9, true));
    b.cell(foot, 0, 700, kWidth, 500, "Uwagi: N inna nazwa, # inny numer towaru, C inna cena sprzedaży niż w kartotece",
           look.style(8));
    pageFoot(b, look, "Kojarzenie towarów");
    return b.save(folder + "h_ti1.vqr");
}

// The text printouts of the documents that have none of their own: the documents program
// asks for the file with "t" after its name when the user prints quickly ("Wydruk szybki
// (tekstowy)"), and a graphic definition printed as text would draw its frames as lines
// of characters. Each twin is its graphic definition laid out as a text printout.
struct TextTwin {
    DocumentLayout layout;
    std::string file, title;
};

const std::vector<TextTwin>& textTwins()
{
    static const std::vector<TextTwin> twins = [] {
        std::vector<TextTwin> out;
        for (const DocumentLayout& d : kDocuments) {
            if (d.options & kText) continue;
            const std::string name = std::string(d.file) + "t";
            bool own = false;
            for (const DocumentLayout& o : kDocuments) own = own || name == o.file;
            if (!own) out.push_back({d, name, std::string(d.title) + " (wydruk tekstowy)"});
        }
        for (TextTwin& t : out) {
            t.layout.file = t.file.c_str();
            t.layout.title = t.title.c_str();
            t.layout.options = (t.layout.options & ~unsigned(kComment)) | kText;
        }
        return out;
    }();
    return twins;
}

} // namespace

std::vector<std::string> shippedReportNames()
{
    std::vector<std::string> names;
    for (const DocumentLayout& d : kDocuments) names.push_back(std::string(d.file) + ".vqr");
    for (const TextTwin& t : textTwins()) names.push_back(t.file + ".vqr");
    names.push_back("t_pp1t.vqr");
    names.push_back("t_bdw1t.vqr");
    for (const char* n :
         {"t_pp1.vqr", "t_bdw1.vqr", "t_lok1.vqr", "d_kpw1.vqr", "rap_kasd.vqr", "h_roz1f.vqr", "h_roz1ft.vqr",
          "h_roz1p.vqr", "h_roz1pt.vqr", "o_lista1.vqr", "m_lista1.vqr", "w_cen1.vqr", "w_stan1.vqr", "n_lista1.vqr",
          "h_roz_l1.vqr", "k_lista1.vqr", "k_kpir1.vqr", "k_rvs1.vqr", "k_rvz1.vqr"})
        names.push_back(n);
    // The text printouts of the table programs' lists.
    for (const char* n : {"o_lista1t.vqr", "m_lista1t.vqr", "w_cen1t.vqr", "w_stan1t.vqr", "n_lista1t.vqr",
                          "h_roz_l1t.vqr", "k_lista1t.vqr"})
        names.push_back(n);
    return names;
}

std::vector<std::string> shippedSystemReportNames() { return {"h_ti1.vqr"}; }

bool writeShippedReports(const std::string& folder)
{
    for (const DocumentLayout& d : kDocuments)
        if (!writeDocument(folder, d)) return false;
    for (const TextTwin& t : textTwins())
        if (!writeDocument(folder, t.layout)) return false;
    for (bool text : {false, true})
        if (!writeBankForm(folder, "t_pp1", "Polecenie przelewu", true, text)
            || !writeBankForm(folder, "t_bdw1", "Bankowy dowód wpłaty", false, text))
            return false;
    return writeLocations(folder) && writeCashDocument(folder) && writeCashReport(folder)
        && writeSettlement(folder, true, false) && writeSettlement(folder, true, true)
        && writeSettlement(folder, false, false) && writeSettlement(folder, false, true) && writeTableLists(folder)
        && writeLedgerBook(folder) && writeVatRegister(folder, true) && writeVatRegister(folder, false);
}

bool writeShippedSystemReports(const std::string& folder) { return writeMatching(folder); }
