#pragma once
// ReportBuilder: report definitions made in code, in the meaning report_engine.h gives
// them (tables and details, bands, cells, the start script), saved as report files.
// Kept for the reports the suite ships and used by the engine's tests. Texts are given
// in UTF-8 (the source files' text) and kept as CP1250.

#include "report/model/report.h"

#include <cstdint>
#include <string>

class ReportBuilder {
public:
    // Cell options.
    struct CellStyle {
        int fontSize = 10;
        const char* fontName = "DejaVu Sans";
        bool grow = false; // the cell grows to all its lines
        bool frame = false; // a thin frame on all four sides
        unsigned align = 0; // CXTextCell::JustRight, JustCentre
        int fontAttr = 0; // 1 bold
        long margin = 30; // inner margin on every side
    };

    ReportBuilder();

    // The page in hundredths of a millimetre (A4 upright with 1 cm margins unless set).
    ReportBuilder& page(long width, long height, long margin);
    ReportBuilder& title(const char* description);
    ReportBuilder& startScript(const char* script);
    // A table of the report: alias, source (table file or name) and module ("" for the
    // built-in dBASE source; text1 of the relation names a library's database).
    ReportBuilder& table(const char* alias, const char* source, const char* module = "", const char* database = "");
    // A detail of master: its records are those whose indexExpr gives the key that
    // relationExpr gives on the master. A library's detail may name what its key is found
    // by (seekExpr, "{table.field}"; its indexExpr's field by default).
    ReportBuilder& detail(const char* alias, const char* source, const char* master, const char* relationExpr,
                          const char* indexExpr, const char* module = "", const char* seekExpr = "");
    // The order of the last table named: the index expression of its tag (the main
    // table is walked in that tag's order).
    ReportBuilder& order(const char* indexExpr);
    // The program flags of the report (bits 0 to 23 the programs it is meant for, bits 24
    // to 31 its class), which the programs' print panels read.
    ReportBuilder& programs(std::uint32_t flags);
    // The range of the main table: its key and the expressions of its bounds.
    ReportBuilder& range(const char* key, const char* from, const char* to);
    // A band (kind as report_engine.h lists them); its index.
    int band(int kind, long height, const char* table = "", const char* before = "", const char* after = "",
             const char* breakValue = "");
    ReportBuilder& cell(int band, long left, long top, long width, long height, const char* text,
                        const CellStyle& style);
    ReportBuilder& cell(int band, long left, long top, long width, long height, const char* text)
    {
        return cell(band, left, top, width, height, text, CellStyle());
    }

    CReport& report() { return m_report; }
    // Writes the report file; false when it could not be written.
    bool save(const std::string& path);

private:
    CReport m_report;
};
