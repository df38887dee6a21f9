#pragma once
// CReport: the in-memory definition of one report: global settings, page, data
// declarations, relations between data sources, variables, groups, cells, styles,
// design grid, tabs, range and script modules. All members are public and the report
// engine addresses them by name; their order and widths are fixed ("long" members are
// 32-bit). Loading, saving and preparation work on these members.

#include "report/model/records.h"
#include "report/model/text_cell.h"
#include "report/values/arrays.h"
#include "report/values/reportkit_api.h"
#include "report/values/vq_string.h"

#include <cstdint>

class CVQMemFile;

// A report file held in memory: the image size and the image bytes. The data is a
// block of the library's run-time heap; whoever receives the structure owns it and
// releases the data and the structure itself with CReport::FreeMem.
struct REPORTKIT_API ReportBinaryBlock {
    std::int32_t size = 0;
    void* data = nullptr;
};

class REPORTKIT_API CReport {
public:
    // An empty report with the documented defaults (A4 upright, 1 cm margins).
    CReport();
    // The same empty report with three empty relation entries (indices 1 to 3); the
    // arguments are not used: loading is a separate call.
    CReport(vq_string path, std::int32_t mode, void* context);
    CReport(const CReport& other);
    // Copies everything except the currency settings, the runtime texts and the
    // filters, which stay the target's; then marks the group runs of the cells.
    CReport& operator=(const CReport& other);
    ~CReport();
    REPORTKIT_HEAP_MEMBERS

    std::int32_t globalValue1 = 0;
    std::int32_t globalValue2 = 0;
    std::uint32_t globalColor = 0x00FF0000;
    std::int32_t engineData = 0; // the engine's own; copied, never loaded or saved
    vq_string defaultDbModule;
    vq_string numberFormat;
    vq_string numberSeparators;
    vq_string dateFormat;
    vq_string dateSeparators;
    char curGrpSymbol = ' ';
    char curCommaSymbol = ',';
    int curFractCharsNo = 2;
    int curGrpCharsNo = 3;
    string_array moduleNames;
    string_array moduleSources;
    vq_string globalText1;
    vq_string globalText2;
    vq_string globalText3;
    vq_string globalText4;
    vq_string globalText5;
    vq_string globalText6;
    vq_string globalText7;
    vq_string extraScript;
    vq_string startScript;
    vq_string globalText8;
    string_array declarations;
    rPage page;
    dbInfo_array relations;
    grp_array groups;
    cell_array cells;
    cell_array styles;
    rRaster raster{};
    tab_array tabs;
    var_array variables;
    vq_string description; // the report's title
    std::int32_t globalValue3 = 0;
    int rangeMode = 0;
    int globalValue4 = 0;
    int globalValue5 = 0;
    int globalValue6 = 0;
    int globalValue7 = 0;
    int globalValue8 = 0;
    int globalValue9 = 0;
    int globalValue10 = 0;
    int globalValue11 = 0;
    int globalValue12 = 0;
    int globalValue13 = 0;
    rRange range;
    int curFormatFromWindows = 1;
    int globalValue14 = 0;
    string_array runtimeTexts; // in memory only
    filt_array filters; // in memory only

    // ---- files ----
    // Fills the report from a file (mode 0) or a memory block (mode 1). Answers the
    // image size, 0 when nothing was read; legacy images go to the legacy import,
    // whose result is answered. The last three arguments are not used.
    int LoadReport(vq_string fileName, int mode, int* = nullptr, ReportBinaryBlock* block = nullptr, std::int32_t = 0,
                   void* = nullptr);
    // Writes the report into a file (destination 0: bytes written) or, with the
    // memory flag 1, into a new memory block (destination 1: 1). 0 on failure.
    int SaveReport(vq_string fileName, vq_string description, int destination, int = 0, int memoryFlag = 0,
                   ReportBinaryBlock* block = nullptr, std::int32_t = 0, void* = nullptr);
    // A new block (from the run-time heap) holding the report saved to memory; its
    // data is null when saving failed.
    ReportBinaryBlock* GetBinaryReport();
    // Releases a block of the library's run-time heap (block data or the structure).
    static void FreeMem(void* p);
    int ReportOK();

    // ---- preparation and look-ups ----
    int CheckReport();
    int BuildDbDeclarations();
    int CheckRelationsValidation(int& position);
    int FindCell(unsigned long mode, vq_string name, long index, long = 0, void* = nullptr);
    int FindGroup(unsigned long mode, vq_string name, long = 0, long = 0, void* = nullptr);

private:
    int _LoadReport1(vq_string fileName, int mode, int*, ReportBinaryBlock* block, std::int32_t, void*);
    int _SaveReport1(vq_string fileName, vq_string description, int destination, int, int memoryFlag,
                     ReportBinaryBlock* block, std::int32_t, void*);

    // ---- the legacy import ----
    int _LoadReportBas(CVQMemFile& file);
    int __LoadBas_Description(CVQMemFile& file);
    int __LoadBas_Vars(CVQMemFile& file);
    int __LoadBas_StartExpr(CVQMemFile& file);
    int __LoadBas_Ranges(CVQMemFile& file);
    int __LoadBas_DB(CVQMemFile& file);
    int __LoadBas_Groups(CVQMemFile& file);
    int __LoadBas_Filters(CVQMemFile& file);
    int __LoadBas_Page(CVQMemFile& file);
    int __LoadBas_Cells(CVQMemFile& file);
    void __LoadBas_String(CVQMemFile& file, vq_string& target);
    void __LoadBas_Prepare();
    // The conversion of a legacy expression and its scanners.
    static void __Str_CheckExpresion(vq_string& text, int level);
    static vq_string __Str_GetCommand(const vq_string& source, int& position);
    static vq_string __Str_GetParam(const vq_string& source, int& position);

    // Marks the first (0x10000) and last (0x20000) cell of every run of cells of one
    // group, and clears the bits 0x600 of their cellLogic.
    void markGroupRuns();
};
