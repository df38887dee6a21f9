#include "tools/reports/shipped_reports.h"

#include "report/engine/report_builder.h"
#include "report/model/text_cell.h"

#include <string>

namespace {

using Style = ReportBuilder::CellStyle;

// A4 upright with margins of 1 cm: 190 mm of width for the bands.
constexpr long kWidth = 19000;
// The documents program's report bit and the class of its print panel's reports.
constexpr std::uint32_t kDocumentsProgram = 1;
constexpr std::uint32_t kPanelClass = 4u << 24;

Style style(int size, bool bold = false, unsigned align = 0, bool frame = false)
{
    Style s;
    s.fontSize = size;
    s.fontAttr = bold ? 1 : 0;
    s.align = align;
    s.frame = frame;
    return s;
}

constexpr unsigned kRight = CXTextCell::JustRight;
constexpr unsigned kCentre = CXTextCell::JustCentre;

// One column of a table of lines: its left edge, width, heading, cell text and alignment.
struct Column {
    long left;
    long width;
    const char* heading;
    std::string text;
    unsigned align;
};

// The columns' headings and a line's cells, framed as a table or (a list that also goes
// out as a text printout) unframed.
void headings(ReportBuilder& b, int band, long top, const std::vector<Column>& columns, bool frame = true)
{
    for (const Column& c : columns) b.cell(band, c.left, top, c.width, 600, c.heading, style(8, true, kCentre, frame));
}

void row(ReportBuilder& b, int band, const std::vector<Column>& columns, bool frame = true)
{
    for (const Column& c : columns)
        b.cell(band, c.left, 0, c.width, 500, c.text.c_str(), style(8, false, c.align, frame));
}

// A document printed with its lines: an invoice or a receipt.
struct DocumentLayout {
    const char* file;
    const char* title; // the report's title
    const char* heading; // before the number
    bool gross; // the prices are gross, and the lines add up as gross amounts
    bool buyer; // the contractor, the mark of the print and the receiving person
    const char* comment; // the comment of RAP_TXT.ZNT at the foot, or none
};

// The document of the command's record (its DOKUMENT record), its lines (TOW_DOK of its
// branch and id, with their goods of TOW_HURT), the company of FIRMY and the contractor of
// OSOBY. The lines add up in the report manager's VAT sums, which the foot shows by rate;
// the sums of the document come from the document (its kind's rule).
bool writeDocument(const std::string& folder, const DocumentLayout& d)
{
    ReportBuilder b;
    b.page(21000, 29700, 1000).title(d.title);
    b.table("DOKUMENT", "DOKUMENT.DBF");
    b.detail("TOW_DOK", "TOW_DOK.DBF", "DOKUMENT", "IDLAN+IDF", "IDLAN+IDF");
    b.table("TOW_HURT", "TOW_HURT.DBF").table("OSOBY", "OSOBY.DBF").table("FIRMY", "FIRMY.DBF");
    b.table("SLOWNIK", "SLOWNIK.DBF");

    // The header: the number, the mark of the print, the date, the seller and the buyer.
    const int head = b.band(3, 5600, "DOKUMENT",
                            "{#FIRMA; #SEEKDK(DOKUMENT->IDDK2,\"\");"
                            " Klasa = #DOK_SUM(\"Netto\",\"Brutto\"); #VATCALC(1002); Lp = 0}");
    b.cell(head, 0, 0, 12000, 900, (std::string(d.heading) + "{TRIM(DOKUMENT->NUMER)}").c_str(), style(16, true));
    if (d.buyer) b.cell(head, 12000, 100, 7000, 700, "{#GETMESSAGE(F)}", style(12, true, kRight));
    b.cell(head, 0, 1000, 12000, 500, "Data wystawienia: {#WINDATE(DOKUMENT->DATA)}", style(9));
    b.cell(head, 0, 1700, 9000, 500, "Sprzedawca:", style(9, true));
    b.cell(head, 0, 2200, 9000, 900, "{TRIM(FIRMY->NAZWA)}", style(9));
    b.cell(head, 0, 3100, 9000, 450,
           "{TRIM(FIRMY->ULICA)} {TRIM(FIRMY->NRDOMU)}, {TRIM(FIRMY->KOD)} {TRIM(FIRMY->MIASTO)}", style(9));
    b.cell(head, 0, 3550, 9000, 450, "NIP {TRIM(FIRMY->NIP)}", style(9));
    b.cell(head, 0, 4000, 9000, 450, "{TRIM(FIRMY->BANK)} {TRIM(FIRMY->KONTO)}", style(8));
    if (d.buyer) {
        b.cell(head, 9800, 1700, 9200, 500, "Nabywca:", style(9, true));
        b.cell(head, 9800, 2200, 9200, 900, "{TRIM(OSOBY->NAZWA)}", style(9));
        b.cell(head, 9800, 3100, 9200, 450, "{TRIM(OSOBY->ULNR)}, {TRIM(OSOBY->KODMIASTO)}", style(9));
        b.cell(head, 9800, 3550, 9200, 450, "NIP {TRIM(OSOBY->NIP)}", style(9));
    }
    const char* price = d.gross ? "Cena brutto" : "Cena netto";
    const char* value = d.gross ? "Wartość brutto" : "Wartość netto";
    const std::vector<Column> columns = {
        {0, 800, "Lp.", "{Lp}", kRight},
        {800, 8200, "Nazwa towaru", "{TRIM(TOW_HURT->NAZWA)}", 0},
        {9000, 1700, "Ilość", "{#FNUM(TOW_DOK->ILOSC,1)}", kRight},
        {10700, 1100, "j.m.", "{#TX_GETTEXT(J,TOW_HURT->JEDNOSTKA)}", kCentre},
        {11800, 2200, price, "{#NZŁ(Cena)}", kRight},
        {14000, 1400, "VAT", "{#VATSTR(TOW_DOK->VAT)}", kCentre},
        {15400, 3600, value, "{#NZŁ(Cena*TOW_DOK->ILOSC)}", kRight},
    };
    headings(b, head, 5000, columns);

    // A line: its goods item found, its price, its value added to the sums of its rate. A
    // line keeps its net price; the gross price typed is the gross of it, corrected by the
    // grosz the line's first flag digit notes (1 the typed price was above, 2 below).
    const char* unit = d.gross ? "Cena = #VATCOUNTVAL(4,TOW_DOK->VAT,TOW_DOK->CENA) + 0.01 * #FLAG(TOW_DOK->FLAGS,1,1)"
                                 " - 0.01 * #FLAG(TOW_DOK->FLAGS,1,2)"
                               : "Cena = TOW_DOK->CENA";
    const std::string add = std::string("{Lp = Lp + 1; #SEEKTH(TOW_DOK->IDT); ") + unit + "; #VATCALC("
        + (d.gross ? "1004" : "1003") + ",TOW_DOK->VAT,Cena,TOW_DOK->ILOSC)}";
    row(b, b.band(3, 500, "TOW_DOK", add.c_str()), columns);

    // The foot: the VAT by rate (rows of the rates the lines used), the sums, the amount in
    // words, the people of the print and the comment.
    const int foot = b.band(7, 7400);
    const long vat[] = {9000, 11500, 14000, 16500};
    const char* vatHeads[] = {"Stawka VAT", "Netto", "VAT", "Brutto"};
    for (int c = 0; c < 4; ++c) b.cell(foot, vat[c], 300, 2500, 500, vatHeads[c], style(8, true, kCentre, true));
    for (int slot = 1; slot <= 5; ++slot) {
        // A rate the lines used has a gross sum (compared as money texts).
        const std::string used = "#NZŁ(#VATCALCVAL(" + std::to_string(16 + slot) + ")) <> #NZŁ(0)";
        const std::string cells[] = {
            "{IIF(" + used + ", #VATSTR(" + std::to_string(slot) + "), \"\")}",
            "{IIF(" + used + ", #NZŁ(#VATCALCVAL(" + std::to_string(slot) + ")), \"\")}",
            "{IIF(" + used + ", #NZŁ(#VATCALCVAL(" + std::to_string(32 + slot) + ")), \"\")}",
            "{IIF(" + used + ", #NZŁ(#VATCALCVAL(" + std::to_string(16 + slot) + ")), \"\")}",
        };
        for (int c = 0; c < 4; ++c)
            b.cell(foot, vat[c], 800 + (slot - 1) * 400, 2500, 400, cells[c].c_str(),
                   style(8, false, c ? kRight : kCentre));
    }
    const char* totals[]
        = {"Razem", "{#NZŁ(#VATCALCVAL(1012))}", "{#NZŁ(#VATCALCVAL(1013))}", "{#NZŁ(#VATCALCVAL(1011))}"};
    for (int c = 0; c < 4; ++c)
        b.cell(foot, vat[c], 2800, 2500, 500, totals[c], style(8, true, c ? kRight : kCentre, true));
    b.cell(foot, 0, 3500, kWidth, 500, "Wartość netto: {#NZŁ(Netto)}   Wartość brutto: {#NZŁ(Brutto)}", style(9));
    b.cell(foot, 0, 4000, kWidth, 600, "Do zapłaty: {#NZŁ(DOKUMENT->SBRUTTO)} zł", style(12, true));
    b.cell(foot, 0, 4600, kWidth, 500, "Słownie: {#SŁOWNIEZŁ(DOKUMENT->SBRUTTO)}", style(9));
    if (d.buyer) b.cell(foot, 0, 5400, 9000, 500, "Osoba upoważniona do odbioru: {#GETMESSAGE(P)}", style(8));
    b.cell(foot, 10000, 5400, 9000, 500, "Wystawił(a): {#GETMESSAGE(W)}", style(8));
    if (d.comment) {
        Style note = style(8);
        note.grow = true;
        b.cell(foot, 0, 6100, kWidth, 500, (std::string("{#LOADTEXT(\"RAP_TXT.ZNT\",\"") + d.comment + "\")}").c_str(),
               note);
    }
    b.cell(b.band(6, 500), 0, 0, kWidth, 450, "{TRIM(DOKUMENT->NUMER)}, strona {PageNo}", style(7, false, kRight));
    return b.save(folder + d.file);
}

// The lines of the command's document by storage location: the report manager lists them
// into TDOKTMP (the line's record and its goods item's location in the document's
// warehouse), walked in the order of the locations; the command's record places DOKUMENT.
bool writeLocations(const std::string& folder)
{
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
           style(14, true));
    b.cell(head, 0, 900, kWidth, 500, "Data dokumentu: {#WINDATE(DOKUMENT->DATA)}   Magazyn: {TRIM(MAGAZYNY->NAZWA)}",
           style(9));
    const std::vector<Column> columns = {
        {0, 2200, "Miejsce", "{TRIM(TDOKTMP->NAZWA)}", kCentre},
        {2200, 11300, "Nazwa towaru", "{TRIM(TOW_HURT->NAZWA)}", 0},
        {13500, 2000, "Nr towaru", "{TRIM(TOW_HURT->NRT)}", 0},
        {15500, 2200, "Ilość", "{#FNUM(TOW_DOK->ILOSC,1)}", kRight},
        {17700, 1300, "j.m.", "{#TX_GETTEXT(J,TOW_HURT->JEDNOSTKA)}", kCentre},
    };
    headings(b, head, 1700, columns, false);
    row(b, b.band(3, 500, "TDOKTMP", "{#S4GO(\"TOW_DOK\",TDOKTMP->THREC); #SEEKTH(TOW_DOK->IDT)}"), columns, false);
    b.cell(b.band(6, 500), 0, 0, kWidth, 450, "Strona {PageNo}", style(7, false, kRight));
    return b.save(folder + "t_lok1.vqr");
}

const DocumentLayout kDocuments[] = {
    {"t_v1.vqr", "Faktura VAT", "FAKTURA VAT nr ", false, true, "Komentarz VAT"},
    {"t_v1b.vqr", "Faktura VAT (ceny brutto)", "FAKTURA VAT nr ", true, true, "Komentarz VAT"},
    {"t_par1.vqr", "Paragon", "PARAGON nr ", false, false, nullptr},
    {"t_par1b.vqr", "Paragon (ceny brutto)", "PARAGON nr ", true, false, nullptr},
};

} // namespace

std::vector<std::string> shippedReportNames()
{
    std::vector<std::string> names;
    for (const DocumentLayout& d : kDocuments) names.push_back(d.file);
    names.push_back("t_lok1.vqr");
    return names;
}

bool writeShippedReports(const std::string& folder)
{
    for (const DocumentLayout& d : kDocuments)
        if (!writeDocument(folder, d)) return false;
    return writeLocations(folder);
}
