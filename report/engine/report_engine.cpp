// The routines of CReportEngine: set-up, pages, requests and data.
#include "report/engine/report_engine_impl.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

namespace {

// A null pointer becomes an empty string; constructing std::string from null would be undefined.
// The setters below rely on this for their arguments.
std::string text(const char* s) { return s ? std::string(s) : std::string(); }

} // namespace

// The message for an error code, in Polish as the user sees it. Codes without an entry, such as 15
// or 16, give an empty text, never null. The texts are literals, so the pointer stays valid.
const char* reportErrorText(int code)
{
    switch (code) {
        case 0: return "Nieznany błąd";
        case 1: return "Brak leksemu";
        case 2: return "Powtórna deklaracja";
        case 3: return "Brak pamięci";
        case 4:
        case 999: return "Niezgodność typów";
        case 5: return "Zły rodzaj symbolu";
        case 6: return "Niezadeklarowany symbol";
        case 7: return "Niezgodność z deklaracją";
        case 8: return "Nieznana operacja";
        case 9: return "Nieznany rejestr";
        case 10: return "Zły indeks tablicy";
        case 11: return "Zły rozmiar tablicy";
        case 12: return "Nieznany moduł";
        case 13: return "Nieznany typ";
        case 14: return "Zła liczba parametrów";
        case 17: return "Nieznany alias";
        case 18: return "Item nie istnieje";
        case 19: return "Nieprawidłowy parametr";
        case 20: return "Oczekiwany leksem:";
        case 21: return "Nieoczekiwany leksem:";
        case 22: return "Oczekiwany symbol";
        case 25: return "Błąd otwierania tabeli";
        case 28: return "Błąd przejścia do rekordu";
        case 29: return "Błąd skipowania";
        case 31: return "Błąd przy wykonywaniu Seek";
        case 32: return "Nieprawidłowy filtr okna:";
        case 10000: return "BreakReport zatrzymanie z kodu raportu";
        default: return "";
    }
}

// The run is closed in the destructor's body, while the members are still alive.
CReportEngine::Impl::~Impl() { closeRun(); }

CReportEngine::CReportEngine() : d(std::make_unique<Impl>(this)) { }

// Defined here, where Impl is a complete type, as the unique_ptr needs to delete it.
CReportEngine::~CReportEngine() = default;

// ---- set-up ----

int CReportEngine::CrtSetCodePage(const char* table)
{
    // A longer table is cut to its first 224 bytes; a shorter one is kept as it is. The answer is
    // 1 either way.
    d->codePage = text(table).substr(0, 224);
    return 1;
}

void CReportEngine::SetUserDlgEnviron(void*, QWidget* parent) { d->dlgParent = parent; }
void CReportEngine::SetDBPath(const char* path) { d->dbPath = text(path); }
void CReportEngine::SetIdxPath(const char* path) { d->idxPath = text(path); }
void CReportEngine::SetLocalPath(const char* path) { d->localPath = text(path); }
void CReportEngine::SetModulesPath(const char* path) { d->modulesPath = text(path); }

void CReportEngine::SetMaxCpi(int c1, int c2, int c3, int c4, int c5, int c6)
{
    const int v[6] = {c1, c2, c3, c4, c5, c6};
    // Values from 1 to 40 are kept and others become 10: 17 stays 17, while 0 and 48 both turn
    // into 10.
    for (int i = 0; i < 6; ++i) d->cpi[i] = v[i] > 0 && v[i] <= 40 ? v[i] : 10;
}

void CReportEngine::CrtSetFontAttr(int bold, int italic, int underline, int)
{
    // The bits match the font attributes of the papers: bold and underline together give 5.
    d->fontAttr = (bold ? 1 : 0) | (italic ? 2 : 0) | (underline ? 4 : 0);
}

void CReportEngine::CrtSetPreviewFont(const char* font)
{
    // An empty or null name falls back to a fixed-width font. The printer font below has no such
    // default and may stay empty.
    d->previewFont = text(font).empty() ? std::string("DejaVu Sans Mono") : text(font);
}

void CReportEngine::CrtSetPrinterFont(const char* font) { d->printerFont = text(font); }
void CReportEngine::CrtSetGraphFontToPrint(int on) { d->graphFontToPrint = on ? 1 : 0; }
void CReportEngine::CrtSetLineStyle(int, const char* chars) { d->lineChars = text(chars); }
void CReportEngine::SetPrinterName(const char* name) { d->printerName = text(name); }
void CReportEngine::SetOutput(int textOutput) { d->output = textOutput ? 1 : 0; }
// While pages are held this answers their kind, not the setting, so SetOutput does not change what
// is reported about pages already made.
int CReportEngine::GetOutput() const { return d->pictures.empty() && d->textPages.empty() ? d->output : d->pagesKind; }

// ---- generation ----

int CReportEngine::SetReportPath(const char* file)
{
    d->reportPath = text(file);
    // Only the path is noted here, so the answer 1 does not mean that the file exists. Clearing
    // the flag marks the report as not loaded, even if the same path is set again.
    d->reportLoaded = false;
    return 1;
}

void CReportEngine::SetFirstRecNo(long record, const char* alias)
{
    d->firstRec = record;
    // Aliases are kept in upper case, the same form in which the lookups further down pass them to
    // slotOf.
    d->firstAlias = rklang::upperAscii(text(alias));
}

void CReportEngine::SetMainSelection(const char* table, const char* tag, const char* from, const char* upper,
                                     const char* filter)
{
    // Only the table name is put in upper case; tag, bounds and filter stay as written.
    d->selection = {rklang::upperAscii(text(table)), text(tag), text(from), text(upper), text(filter)};
}

void CReportEngine::SetDestHWND(ReportRequestSink sink) { d->sink = std::move(sink); }

int CReportEngine::GenerateReport(QPaintDevice*, QPrinter*)
{
    // A run in progress keeps its state in the same Impl, so a second one is refused with 19
    // rather than mixed into it.
    if (d->running) return 19;
    return d->generate();
}

int CReportEngine::PrintImmediately(QPaintDevice* preview, QPrinter* printer)
{
    const int r = GenerateReport(preview, printer);
    // 20000 does not keep the pages from being printed, but it is what the caller gets back,
    // whatever the printing answers. After 0 the caller gets the result of the printing; any other
    // code returns before it.
    if (r != 0 && r != 20000) return r;
    const int p = d->printReport(printer, -1, -1, 1);
    return r != 0 ? r : p;
}

// The pointer is into the stored description and holds only until that text next changes.
const char* CReportEngine::GetLastErrDescr() const { return d->lastErrDescr.c_str(); }

// ---- pages ----

int CReportEngine::GetPagesNo() const
{
    // pagesKind tells which list counts: text pages when it is not 0, recorded pictures otherwise.
    return static_cast<int>(d->pagesKind ? d->textPages.size() : d->pictures.size());
}

long CReportEngine::GetPageWidth() const { return GetPagesNo() ? d->pageWidthPx : 0; }
long CReportEngine::GetPageHeight() const { return GetPagesNo() ? d->pageHeightPx : 0; }

// Kept between 20 and 300 percent, so 5 becomes 20 and 1000 becomes 300.
void CReportEngine::SetZoom(int percent) { d->zoom = std::clamp(percent, 20, 300); }
int CReportEngine::GetZoom() const { return d->zoom; }

int CReportEngine::PrintPage(QPainter* dc, int page)
{
    // Pages count from 0 here, so with three pages the last is 2. A missing painter or page
    // answers -1.
    if (!dc || page < 0 || page >= GetPagesNo()) return -1;
    // The zoom is a percentage and the scale a factor: 150 draws at 1.5.
    d->drawPage(*dc, page, d->zoom / 100.0);
    return 0;
}

int CReportEngine::PrintReport(QPrinter* printer, int first, int last, int copies)
{
    // Pages are not printed while a run is still going on.
    if (d->running) return 19;
    return d->printReport(printer, first, last, copies);
}

void CReportEngine::SetFileOutput(int on) { d->fileOutput = on ? 1 : 0; }
void CReportEngine::SetOutputFileName(const char* file) { d->outputFile = text(file); }

void CReportEngine::ClearPapers()
{
    // Both lists are emptied, whichever kind was made last. GetOutput then answers the SetOutput
    // setting again.
    d->pictures.clear();
    d->textPages.clear();
}

// ---- requests and data ----

void CReportEngine::ReturnSpecValue(const char* value, int type)
{
    // An answer counts only while a request is open; one given at any other time is dropped and
    // leaves the stored answer alone.
    if (!d->inRequest) return;
    d->answer = text(value);
    d->answerType = type;
}

// Expands an expression into the caller's buffer and returns the number of bytes written, without
// the closing zero. An error returns -1, stores its code and description and leaves an empty text
// in the buffer. Without a usable buffer the expression is still evaluated and the answer is 0.
int CReportEngine::Evaluate(const char* expression, char* buffer, int size)
{
    std::string out;
    try {
        out = d->ctx.expand(text(expression));
    } catch (const rklang::LangError& e) {
        d->lastError = e.code;
        d->lastErrDescr = e.detail;
        if (buffer && size > 0) buffer[0] = 0;
        return -1;
    } catch (const RunError& e) {
        d->lastError = e.code;
        d->lastErrDescr = e.detail;
        if (buffer && size > 0) buffer[0] = 0;
        return -1;
    }
    if (!buffer || size <= 0) return 0;
    // One byte is held back for the closing zero. With size 5 the text "Faktura" is cut to "Fakt"
    // and the answer is 4, so an answer of size - 1 may mean a cut text.
    const std::size_t n = std::min(out.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, out.data(), n);
    buffer[n] = 0;
    return static_cast<int>(n);
}

CODE4* CReportEngine::GetCodeBaseHndl() { return d->engineObject(); }

DATA4* CReportEngine::GetDBHndl(const char* alias)
{
    Impl::Slot* s = d->slotOf(rklang::upperAscii(text(alias)));
    // Only tables of the "cbfeed" module have such a handle. The table is opened here if need be;
    // an unknown alias, another module or a failed opening gives null.
    if (!s || s->module != "cbfeed") return nullptr;
    std::string why;
    if (!d->openSlot(*s, &why)) return nullptr;
    return s->cb ? s->cb->table() : nullptr;
}

DATA4* CReportEngine::GetOpenDBHndl(const char* alias)
{
    Impl::Slot* s = d->slotOf(rklang::upperAscii(text(alias)));
    // Unlike GetDBHndl this never opens a table: one that is not open yet gives null.
    if (!s || s->module != "cbfeed" || !s->table || !s->cb) return nullptr;
    return s->cb->table();
}

const char* CReportEngine::GetDBAlias(const char* alias)
{
    Impl::Slot* s = d->slotOf(rklang::upperAscii(text(alias)));
    // The text is kept in the engine so that the returned pointer outlives the call; the next call
    // overwrites it. An unknown alias gives an empty text.
    d->aliasText = s ? s->alias : std::string();
    return d->aliasText.c_str();
}

// Finds the n-th item, counted from 1, and gives its offset in t and its length. In "f(ab,cd)"
// item 2 has start 5 and length 2. Blanks are not trimmed.
int CReportEngine::c7arg(const char* t, int n, int* start, int* length)
{
    if (start) *start = 0;
    if (length) *length = 0;
    if (!t || n < 1) return 0;
    // The items stand between the first "(" and the next ")", separated by ",": quotes
    // and parentheses inside them are characters like any other (a name such as
    // Monitor 24", O'Brien or "Kabel (5m" is one item).
    const char* open = std::strchr(t, '(');
    if (!open) return 0;
    int item = 1;
    const int base = static_cast<int>(open - t) + 1;
    int from = base;
    for (int i = base; t[i]; ++i) {
        const char c = t[i];
        if (c == ',' || c == ')') {
            // An empty item is found with length 0, as item 1 of "f()" is, so the return value,
            // not the length, tells it from a missing one. An item that runs to the end of the
            // text without "," or ")" is not found.
            if (item == n) {
                if (start) *start = from;
                if (length) *length = i - from;
                return 1;
            }
            if (c == ')') return 0;
            ++item;
            from = i + 1;
        }
    }
    return 0;
}

int CReportEngine::c7subExpr(const char* t, int* position, int* length)
{
    if (length) *length = 0;
    if (!t || !position || *position < 0) return 0;
    const std::string s(t);
    // A position at or past the end answers 0, which can end a loop over the parts.
    if (static_cast<std::size_t>(*position) >= s.size()) return 0;
    const std::vector<std::string> parts = rklang::splitParts(s.substr(static_cast<std::size_t>(*position)));
    if (parts.empty()) return 0;
    // The length of the first part from the position on. The position itself is only read; moving
    // it forward is left to the caller.
    if (length) *length = static_cast<int>(parts.front().size());
    return 1;
}

QWidget* CReportEngine::StopWindow() const { return d->stopWindow; }
