#pragma once
// CReportEngine: our report engine behind the routines the report manager calls by
// name. One object is one engine: its settings, its data sources, the report being
// generated and the pages kept from the last generation. Several objects may live at
// once (a request handler may run a second one); they share nothing.
//
// What a report definition (CReport) means here:
// - startScript runs first (statements of report_lang.h). Every declaration
//   "{declare table ALIAS (...) source NAME}" opens NAME under ALIAS through the module
//   of the relation entry with that alias (its dbModule, else the report's
//   defaultDbModule, else "cbfeed"), when the table is first needed: by GetDBHndl, by
//   a field of it, or when the walk begins (a table that cannot be opened then is
//   error 25). A start script may so have a table made (through a request whose
//   handler uses GetCodeBaseHndl or an engine of its own) and then fill it through
//   GetDBHndl; a table that could not be opened is tried again at the next need.
// - Relations: the entry without masterAlias is the main table; an entry with
//   masterAlias is a detail of that master. Its relationExpr, evaluated with the
//   master current (its field names unqualified), gives the key; the detail's
//   records are those whose indexExpr, evaluated with the detail current, gives the
//   same key, in the order of a tag whose expression is indexExpr when there is one
//   (then found by seeking), else in record order. A source library's detail whose
//   indexExpr is one field is opened in that field's order (kind 4, "{source.field}")
//   and its first record found by the library's Seek for the key with the seek
//   expression expr1 (that same "{source.field}" when empty); an error the library
//   raises there (a basic_exeption) ends the run as error 31 with the error's comment.
// - SetFirstRecNo(rec, alias) with rec above 0 prints only that record of the main
//   table (with its details), whatever the range; when alias is another table of the
//   report, that table stands on the record for the whole run (after the start script)
//   and the main table is walked as without a record; 0 prints every record that the
//   report's range lets through: range.text1 is the key (an expression over the main
//   table's record), range.fromExpr and range.toExpr (expressions evaluated once,
//   after the start script) its lowest and highest value, either empty for no bound;
//   numbers compare as numbers, texts as CP1250 bytes. The main table is walked in
//   record order, or in the order of its tag whose expression the main entry's
//   indexExpr names.
// - Bands are the groups, by rGroup.code: 1 report head, 2 page head, 3 record band of
//   the table named by text1 (the main table when empty), 4 group head and 5 group
//   foot of the main table over the break value expr1, 6 page foot, 7 report foot.
//   size1 is the band's height (hundredths of a millimetre); expr2 is a script run
//   before the band prints, text2 one run after it. A group foot prints with the last
//   record of its group current. Cells belong to a band by groupId and stand at their
//   top and left inside it; a growing cell makes its band taller. A band that does not
//   fit above the page foot starts a new page, which prints the page head first; a
//   band taller than a whole page prints its other cells on the first page and the
//   lines of its growing cells on as many pages as they need.
// - Variables of the language hold across the run; PageNo is the page being made.
//
// Pages are kept as recorded drawing (QPicture) in pixels of a 96 dpi screen at
// 100 %, or as character pages for text output, until ClearPapers.

#include "platform/engine/c4.h"
#include "report/values/custom_data_table.h"

#include <functional>
#include <memory>
#include <string>

class QPainter;
class QPaintDevice;
class QPrinter;
class QWidget;
class CReportEngine;

// What the engine hands a report-function request to: the request text ("#NAME(...)"
// with its arguments evaluated). The handler may answer with ReturnSpecValue once or
// not at all, may move the engine's tables, evaluate expressions and run another
// engine; the engine goes to its own records again afterwards.
using ReportRequestSink = std::function<void(CReportEngine& engine, const char* request)>;

// A raw job for a text printer: the queue (printer name) and the bytes. The default
// sends them to the CUPS queue with "lp -d <queue> -o raw" (an argument list, no
// shell); tests put a recorder in its place. Answers 0 when the job was taken.
using RawJobSender = std::function<int(const std::string& queue, const std::string& bytes)>;

class CReportEngine {
public:
    CReportEngine();
    ~CReportEngine();
    CReportEngine(const CReportEngine&) = delete;
    CReportEngine& operator=(const CReportEngine&) = delete;

    // ---- job set-up ----
    // The 224 characters that text output sends for the codes 32 to 255; a shorter
    // table keeps the rest as they are. Answers 1.
    int CrtSetCodePage(const char* table);
    void SetUserDlgEnviron(void* instance, QWidget* parent);
    void SetDBPath(const char* path);
    void SetIdxPath(const char* path);
    void SetLocalPath(const char* path);
    void SetModulesPath(const char* path);
    // The pitches (characters per inch) a text printer offers. Text output prints at the
    // offered pitch nearest to 120 / the smallest font size of the report's cells (10
    // points at 12 characters to the inch, 12 points at 10), six lines to the inch.
    void SetMaxCpi(int c1, int c2, int c3, int c4, int c5, int c6);
    // Bold, italic and underline of text pages on the preview and through the printer
    // (a raw job carries the characters only).
    void CrtSetFontAttr(int bold, int italic, int underline, int reserved);
    void CrtSetPreviewFont(const char* font);
    void CrtSetPrinterFont(const char* font);
    void CrtSetGraphFontToPrint(int on);
    // 15 characters for frame lines of text output: corners top-left, top, top-right,
    // left, right, bottom-left, bottom, bottom-right, the tees opening right, left,
    // down and up, the inner vertical and horizontal lines and the crossing. An empty
    // text keeps box-drawing characters.
    void CrtSetLineStyle(int reserved, const char* chars);
    void SetPrinterName(const char* name);
    void SetOutput(int text);
    int GetOutput() const;

    // ---- generation ----
    // The report file: an absolute path, or a name in the reports folder
    // (SetModulesPath); a relative name that climbs out of it ("..") is refused (19).
    int SetReportPath(const char* file);
    void SetFirstRecNo(long record, const char* alias);
    // The records a window shows of a table (the file name without its extension, any
    // case), for a run that walks the whole of a main table opened from that file (not one
    // over one record of it, nor one over a range of the report's own): the walk goes in the order of the tag named (a
    // name the table lacks keeps the report's order), over the keys of that tag from `from` up to before `upper` (as
    // CP1250 bytes; empty: no bound), and only over the records the filter (a dBASE expression over the table, CP1250)
    // holds for; a filter that does not parse ends the run (error 32). The report's own conditions apply besides. An
    // empty table name sets none; the selection holds for the runs that follow.
    void SetMainSelection(const char* table, const char* tag, const char* from, const char* upper, const char* filter);
    void SetDestHWND(ReportRequestSink sink);
    // Generates the report into pages (preview and printer contexts only lend their
    // size; either may be null). 0, 10000 (BreakReport), 20000 (stopped in the stop
    // window, the pages made so far kept) or an error number.
    int GenerateReport(QPaintDevice* preview, QPrinter* printer);
    // Generates and prints every page once.
    int PrintImmediately(QPaintDevice* preview, QPrinter* printer);
    const char* GetLastErrDescr() const;

    // ---- pages ----
    int GetPagesNo() const;
    long GetPageWidth() const; // pixels of a 96 dpi screen at 100 %
    long GetPageHeight() const;
    void SetZoom(int percent); // 20 to 300
    int GetZoom() const;
    // Draws the page (from 0) at the zoom into the painter, from its origin. 0 done,
    // -1 no such page.
    int PrintPage(QPainter* dc, int page);
    // Prints pages first to last (from 0; -1, -1 all) copies times: graphic pages and
    // text pages with the graphic font through the printer (a printer with a PDF output
    // file writes the PDF), text pages with a printer font as a raw job to the
    // printer's queue, and with SetFileOutput(1) text pages into the output file
    // (CP1250, CR LF, a form feed after each page). 0 done, else an error number.
    int PrintReport(QPrinter* printer, int first, int last, int copies);
    void SetFileOutput(int on);
    void SetOutputFileName(const char* file);
    void ClearPapers();

    // ---- requests and data ----
    // The answer to the request being handled: type 0 text, 3 number, 14 currency
    // amount (numbers with "." or, without one, "," as the decimal point; "" is 0).
    void ReturnSpecValue(const char* value, int type);
    // Expands the text (literal parts and braced parts) with the records current in
    // the running report, into buffer (cut to size - 1 and ended by a zero); answers
    // the length written, -1 on an error. "{BreakReport}" stops the running report.
    int Evaluate(const char* expression, char* buffer, int size);
    CODE4* GetCodeBaseHndl();
    DATA4* GetDBHndl(const char* alias); // the engine's own table of that alias, else 0
    // The table of that alias only when the run has it open already (never opened here):
    // a caller that merely looks may so leave a file alone that a report function is
    // about to make again.
    DATA4* GetOpenDBHndl(const char* alias);
    const char* GetDBAlias(const char* alias);
    // The 0-based start and the length of the n-th (from 1) argument of NAME(a,b,...);
    // 1 found, 0 none (start and length then 0).
    static int c7arg(const char* text, int n, int* start, int* length);
    // From position on, the next literal or braced part of a text: its start in
    // *position and its length; 0 when nothing is left.
    static int c7subExpr(const char* text, int* position, int* length);

    // ---- seams ----
    static void SetRawJobSender(RawJobSender sender); // empty: the CUPS default
    // The folder the source libraries are loaded from (default: the program's folder).
    static void SetProgramFolder(const std::string& folder);
    // The stop window of the running generation (null outside one).
    QWidget* StopWindow() const;

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};
