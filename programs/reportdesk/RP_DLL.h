#pragma once
// The report engine as the report manager drives it: the routines it calls, behind one
// interface so that a test can put a recording wrapper around the real engine. The
// default is CReportEngine (report/engine); rp7engine() creates it on first use.

#include "report/engine/report_engine.h"

#include <memory>

class RpEngine {
public:
    virtual ~RpEngine() = default;
    virtual int CrtSetCodePage(const char* table) = 0;
    virtual void SetUserDlgEnviron(void* instance, QWidget* parent) = 0;
    virtual void SetDBPath(const char* path) = 0;
    virtual void SetIdxPath(const char* path) = 0;
    virtual void SetLocalPath(const char* path) = 0;
    virtual void SetModulesPath(const char* path) = 0;
    virtual void SetMaxCpi(int c1, int c2, int c3, int c4, int c5, int c6) = 0;
    virtual void CrtSetFontAttr(int bold, int italic, int underline, int reserved) = 0;
    virtual void CrtSetPreviewFont(const char* font) = 0;
    virtual void CrtSetPrinterFont(const char* font) = 0;
    virtual void CrtSetGraphFontToPrint(int on) = 0;
    virtual void CrtSetLineStyle(int reserved, const char* chars) = 0;
    virtual void SetPrinterName(const char* name) = 0;
    virtual void SetOutput(int text) = 0;
    virtual int GetOutput() = 0;
    virtual int SetReportPath(const char* file) = 0;
    virtual void SetFirstRecNo(long record, const char* alias) = 0;
    virtual void SetMainSelection(const char* table, const char* tag, const char* from, const char* upper,
                                  const char* filter)
        = 0;
    virtual void SetDestHWND(ReportRequestSink sink) = 0;
    virtual int GenerateReport(QPaintDevice* preview, QPrinter* printer) = 0;
    virtual int PrintImmediately(QPaintDevice* preview, QPrinter* printer) = 0;
    virtual const char* GetLastErrDescr() = 0;
    virtual int GetPagesNo() = 0;
    virtual long GetPageWidth() = 0;
    virtual long GetPageHeight() = 0;
    virtual void SetZoom(int percent) = 0;
    virtual int PrintPage(QPainter* dc, int page) = 0;
    virtual int PrintReport(QPrinter* printer, int first, int last, int copies) = 0;
    virtual void SetFileOutput(int on) = 0;
    virtual void SetOutputFileName(const char* file) = 0;
    virtual void ClearPapers() = 0;
    virtual int Evaluate(const char* expression, char* buffer, int size) = 0;
    virtual CODE4* GetCodeBaseHndl() = 0;
    virtual DATA4* GetDBHndl(const char* alias) = 0;
    virtual DATA4* GetOpenDBHndl(const char* alias) = 0; // 0 unless the run has it open
    virtual const char* GetDBAlias(const char* alias) = 0;
};

// The real engine.
class RpCoreEngine : public RpEngine {
public:
    int CrtSetCodePage(const char* table) override { return e.CrtSetCodePage(table); }
    void SetUserDlgEnviron(void* instance, QWidget* parent) override { e.SetUserDlgEnviron(instance, parent); }
    void SetDBPath(const char* path) override { e.SetDBPath(path); }
    void SetIdxPath(const char* path) override { e.SetIdxPath(path); }
    void SetLocalPath(const char* path) override { e.SetLocalPath(path); }
    void SetModulesPath(const char* path) override { e.SetModulesPath(path); }
    void SetMaxCpi(int c1, int c2, int c3, int c4, int c5, int c6) override { e.SetMaxCpi(c1, c2, c3, c4, c5, c6); }
    void CrtSetFontAttr(int b, int i, int u, int r) override { e.CrtSetFontAttr(b, i, u, r); }
    void CrtSetPreviewFont(const char* font) override { e.CrtSetPreviewFont(font); }
    void CrtSetPrinterFont(const char* font) override { e.CrtSetPrinterFont(font); }
    void CrtSetGraphFontToPrint(int on) override { e.CrtSetGraphFontToPrint(on); }
    void CrtSetLineStyle(int reserved, const char* chars) override { e.CrtSetLineStyle(reserved, chars); }
    void SetPrinterName(const char* name) override { e.SetPrinterName(name); }
    void SetOutput(int text) override { e.SetOutput(text); }
    int GetOutput() override { return e.GetOutput(); }
    int SetReportPath(const char* file) override { return e.SetReportPath(file); }
    void SetFirstRecNo(long record, const char* alias) override { e.SetFirstRecNo(record, alias); }
    void SetMainSelection(const char* table, const char* tag, const char* from, const char* upper,
                          const char* filter) override
    {
        e.SetMainSelection(table, tag, from, upper, filter);
    }
    void SetDestHWND(ReportRequestSink sink) override { e.SetDestHWND(std::move(sink)); }
    int GenerateReport(QPaintDevice* preview, QPrinter* printer) override { return e.GenerateReport(preview, printer); }
    int PrintImmediately(QPaintDevice* preview, QPrinter* printer) override
    {
        return e.PrintImmediately(preview, printer);
    }
    const char* GetLastErrDescr() override { return e.GetLastErrDescr(); }
    int GetPagesNo() override { return e.GetPagesNo(); }
    long GetPageWidth() override { return e.GetPageWidth(); }
    long GetPageHeight() override { return e.GetPageHeight(); }
    void SetZoom(int percent) override { e.SetZoom(percent); }
    int PrintPage(QPainter* dc, int page) override { return e.PrintPage(dc, page); }
    int PrintReport(QPrinter* printer, int first, int last, int copies) override
    {
        return e.PrintReport(printer, first, last, copies);
    }
    void SetFileOutput(int on) override { e.SetFileOutput(on); }
    void SetOutputFileName(const char* file) override { e.SetOutputFileName(file); }
    void ClearPapers() override { e.ClearPapers(); }
    int Evaluate(const char* expression, char* buffer, int size) override
    {
        return e.Evaluate(expression, buffer, size);
    }
    CODE4* GetCodeBaseHndl() override { return e.GetCodeBaseHndl(); }
    DATA4* GetDBHndl(const char* alias) override { return e.GetDBHndl(alias); }
    DATA4* GetOpenDBHndl(const char* alias) override { return e.GetOpenDBHndl(alias); }
    const char* GetDBAlias(const char* alias) override { return e.GetDBAlias(alias); }

    CReportEngine e;
};

RpEngine& rp7engine();
void rp7setEngine(std::unique_ptr<RpEngine> engine);

// The engine's evaluation of an expression (a buffer of 200 characters).
QString rp7evaluate(const QString& expression);
// The engine's CodeBase engine object, borrowed at the first request of a generation
// (event 1051 then); 0 when the engine has none.
CODE4* rp7borrowEngine();
// The engine's table of that alias in the program's table list (added once), 0 when the
// engine has no such table or the list is full.
// With onlyOpen a table the engine has not opened yet gives 0 instead of being opened.
std::int16_t rp7openEngineTables(const QString& alias, bool onlyOpen = false);
// The handle a report function reads a borrowed table by (0 when not borrowed).
std::int16_t rp7handle(const QString& alias);
// A report function that works on a data engine of its own (the temporary tables it
// creates): for its lifetime the data layer works on a new engine object in place of the
// borrowed one; at its end that engine alone is ended and the borrowed one is forgotten
// with its tables, so that the next request borrows the report engine's again.
class Rp7OwnEngine {
public:
    Rp7OwnEngine();
    ~Rp7OwnEngine();
    Rp7OwnEngine(const Rp7OwnEngine&) = delete;
    Rp7OwnEngine& operator=(const Rp7OwnEngine&) = delete;

private:
    bool borrowed_;
    CODE4* before_;
    CODE4* own_ = nullptr;
};
// Forgets the table list's slot of a borrowed table of that alias (never closing it).
void rp7forgetTable(const QString& alias);

// Event 1051: the table list emptied, the trading profile applied again, the engine's
// tables taken in their order, the VAT rates and the valuation order loaded.
void rp7tablesBorrowed();
// Event 1052: the named handles forgotten.
void rp7tablesReleased();
// At the end of a generation: the borrowed engine object and tables are forgotten (event
// 1052). The engine's tables are never closed here.
void rp7releaseEngine();
