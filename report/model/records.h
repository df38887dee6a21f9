#pragma once
// The plain records a report definition is made of: the page, the cell properties
// with their binary block, groups, data sources and their relations, variables,
// filters, the range, tabs, the design grid, and the records the library only holds
// for the report engine. Every member is public and the order and widths are fixed:
// the engine addresses the fields by name, so "long" fields are 32-bit here
// (std::int32_t, std::uint32_t) on every platform.
//
// Texts are vq_string (copies share the text body); arrays are the library's array
// classes, owned by value. Lengths on the page are hundredths of a millimetre.
// Numbers that have no documented default start at 0.

#include "report/values/arrays.h"
#include "report/values/reportkit_api.h"
#include "report/values/vq_array.h"
#include "report/values/vq_string.h"

#include <cstddef>
#include <cstdint>

// Heap members of the exported records: objects that the library creates on the heap
// are allocated and released by the library itself, in single and array form.
#define REPORTKIT_HEAP_MEMBERS                                                                                         \
    static void* operator new(std::size_t n);                                                                          \
    static void* operator new[](std::size_t n);                                                                        \
    static void operator delete(void* p) noexcept;                                                                     \
    static void operator delete[](void* p) noexcept;

// Page description of a report, and the page a paper is initialised with. The
// constructor sets only pageOption8, scale1, scale2 and zoom; CReport gives the other
// defaults (A4 upright, 1 cm margins).
struct REPORTKIT_API rPage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    int pageOption1 = 0;
    std::int32_t margin1 = 0;
    std::int32_t spareValue = 0; // never set, loaded, saved or read
    std::int32_t margin2 = 0;
    std::int32_t margin3 = 0;
    std::int32_t margin4 = 0;
    int pageOption2 = 0;
    std::int32_t pageValue2 = 0;
    int pageOption3 = 0;
    std::int32_t pageValue3 = 0;
    int pageOption4 = 0;
    std::int32_t distance1 = 0;
    std::int32_t distance2 = 0;
    std::int32_t pageValue5 = 0;
    std::int32_t pageValue6 = 0;
    int pageOption5 = 0;
    int pageOption6 = 0;
    std::int32_t pageValue7 = 0;
    std::int32_t pageValue8 = 0;
    std::int32_t distance3 = 0;
    int pageOption7 = 0;
    int pageOption8 = 0;
    float scale1 = 0.0f;
    float scale2 = 0.0f;
    float zoom = 100.0f;
    int pageFlag1 = 0;
    int pageFlag2 = 0;
    int pageFlag3 = 0;
    int pageFlag4 = 0;
    int pageFlag5 = 0;
    int pageFlag6 = 0;
};

// A binary block carried by a cell (an image or other data of a special cell) and
// the special cell's text. The record owns the block: it is allocated by the library
// (new char[]) and freed by the destructor when buffer is set and size is above 0.
struct REPORTKIT_API rBinaryData {
    void* buffer = nullptr;
    std::int32_t size = 0;
    vq_string specialString;

    rBinaryData();
    // A copy gets a block of its own; a source without a block (null or size 0)
    // gives a null buffer and size 0.
    rBinaryData(const rBinaryData& other);
    rBinaryData& operator=(const rBinaryData& other);
    ~rBinaryData();
    REPORTKIT_HEAP_MEMBERS

private:
    void release();
    void copyBlock(const rBinaryData& other);
};

// The bits of a cell's tabArea that mark the first and the last cell of a run of cells of
// one group (set when a report is prepared).
constexpr std::uint32_t kFirstOfRun = 0x10000;
constexpr std::uint32_t kLastOfRun = 0x20000;

// The stored properties of one report cell; CXTextCell wraps one and gives its
// defaults.
struct REPORTKIT_API rCell {
    int visible = 0;
    vq_string expr;
    std::int32_t top = 0;
    std::int32_t left = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    int cellLogic = 0;
    std::uint32_t tabArea = 0; // bits 0-7 X tab, 8-15 Y tab, 16-19 area
    std::int32_t leftMargin = 0;
    std::int32_t topMargin = 0;
    std::int32_t rightMargin = 0;
    std::int32_t bottomMargin = 0;
    int frameType = 0;
    std::uint32_t backColor = 0;
    int frameAttr = 0; // 1 top, 2 bottom, 4 left, 8 right
    std::uint32_t frameColor1 = 0; // line 1: top
    int frameWidth1 = 0;
    int frameStyle1 = 0;
    std::uint32_t frameColor2 = 0; // line 2: bottom
    int frameWidth2 = 0;
    int frameStyle2 = 0;
    std::uint32_t frameColor3 = 0; // line 3: left
    int frameWidth3 = 0;
    int frameStyle3 = 0;
    std::uint32_t frameColor4 = 0; // line 4: right
    int frameWidth4 = 0;
    int frameStyle4 = 0;
    vq_string fontName;
    int fontSize = 0;
    std::uint32_t fontColor = 0;
    int fontAttr = 0; // 0x10: the text background is not transparent
    unsigned int justFlags = 0; // 0x10 right, 0x20 centred
    int lineSpace = 0; // thousandths of the line height
    std::int32_t cellValue = 0;
    vq_string replaceString;
    int res = 0;
    int groupId = 0;
    int r1 = 0; // limit of the grown height (0x800 of cellLogic)
    int r2 = 0;
    int r3 = 0;
    int r4 = 0;
    int r5 = 0;
    std::int32_t styleId = 0;
    std::uint32_t privateMask = 0;
    std::uint32_t privateMaskEx = 0;
    vq_string styleName;
    vq_string alias;
    vq_string numberFormat;
    vq_string numberSeparators;
    vq_string dateFormat;
    vq_string dateSeparators;
    char curGrpSymbol = ' ';
    char curCommaSymbol = ',';
    int curFractCharsNo = 2;
    int curGrpCharsNo = 3;
    int curFormatFromWindows = 1;
    rBinaryData binaryData;

    rCell();
    rCell(const rCell& other);
    rCell& operator=(const rCell& other);
    ~rCell();
    REPORTKIT_HEAP_MEMBERS
};

// A report group.
struct REPORTKIT_API rGroup {
    int code = 0;
    vq_string name;
    int option1 = 0;
    std::int32_t flags = 0;
    vq_string expr1;
    vq_string expr2;
    vq_string text1;
    int option2 = 0;
    std::uint32_t size1 = 0;
    std::uint32_t option3 = 0;
    std::uint32_t option4 = 0;
    vq_string text2;
    std::int32_t value1 = 0;
    int option5 = 0;
    vq_string text3;
    vq_string text4;

    rGroup();
    rGroup(const rGroup& other);
    rGroup& operator=(const rGroup& other);
    ~rGroup();
    REPORTKIT_HEAP_MEMBERS
};

// One data source, table, field or parameter.
struct REPORTKIT_API rDBInfo {
    vq_string name;
    vq_string alias;
    vq_string masterAlias;
    int kind = 0;
    vq_string relationExpr;
    vq_string expr1;
    vq_string expr2;
    vq_string expr3;
    vq_string expr4;
    vq_string indexExpr;
    vq_string expr6;
    vq_string typeName;
    vq_string dbModule;
    vq_string text1;
    vq_string text2;
    std::int32_t value1 = 0;
    std::int32_t tableId = 0;
    std::uint32_t value3 = 0; // kept in memory only
    std::uint32_t flags = 0;

    rDBInfo();
    rDBInfo(const rDBInfo& other);
    rDBInfo& operator=(const rDBInfo& other);
    ~rDBInfo();
    REPORTKIT_HEAP_MEMBERS
};

// A report variable.
struct REPORTKIT_API rVariable {
    std::int32_t value0 = 0;
    std::int32_t masterId = 0; // tableId of the master table, -101 for none
    std::int32_t value2 = 0;
    int kind = 0;
    vq_string name;
    rDBInfo info;
    vq_string text1;
    vq_string text2;
    vq_string text3;

    rVariable();
    rVariable(const rVariable& other);
    rVariable& operator=(const rVariable& other);
    ~rVariable();
    REPORTKIT_HEAP_MEMBERS
};

struct REPORTKIT_API rFilter {
    vq_string name;
    vq_string expr;

    rFilter();
    rFilter(const rFilter& other);
    rFilter& operator=(const rFilter& other);
    ~rFilter();
    REPORTKIT_HEAP_MEMBERS
};

struct REPORTKIT_API rRange {
    vq_string text1;
    vq_string text2;
    vq_string fromExpr;
    vq_string toExpr;

    rRange();
    rRange(const rRange& other);
    rRange& operator=(const rRange& other);
    ~rRange();
    REPORTKIT_HEAP_MEMBERS
};

// Plain records without constructors: copied field by field.
struct REPORTKIT_API rTab {
    std::int32_t position;
    int kind;
    int option;
    std::uint32_t extra;
};

struct REPORTKIT_API rRaster {
    std::int32_t stepX;
    std::int32_t stepY;
    std::int32_t mode;
};

// Records that the library declares, copies and holds for the report engine only.
struct REPORTKIT_API RR7REC {
    std::int32_t value1;
    std::int32_t value2;
    std::int32_t value3;
};

struct REPORTKIT_API DBINFO {
    std::int32_t number = 0;
    vq_string name;
    vq_string alias;
    std::int32_t value1 = 0;
    std::int32_t value2 = 0;
    std::int32_t value3 = 0;
    vq_string text;

    DBINFO();
    DBINFO(const DBINFO& other);
    DBINFO& operator=(const DBINFO& other);
    ~DBINFO();
    REPORTKIT_HEAP_MEMBERS
};

struct REPORTKIT_API ddTAGFILT {
    std::int32_t tagNo = 0;
    vq_string tagName;
    std::int32_t option1 = 0;
    vq_string expr;
    vq_string filter;
    std::int32_t option2 = 0;
    vq_string text1;
    std::int32_t option3 = 0;
    vq_string text2;

    ddTAGFILT();
    ddTAGFILT(const ddTAGFILT& other);
    ddTAGFILT& operator=(const ddTAGFILT& other);
    ~ddTAGFILT();
    REPORTKIT_HEAP_MEMBERS
};

struct REPORTKIT_API ExtraMdxType {
    std::int32_t number = 0;
    vq_string name;

    ExtraMdxType();
    ExtraMdxType(const ExtraMdxType& other);
    ExtraMdxType& operator=(const ExtraMdxType& other);
    ~ExtraMdxType();
    REPORTKIT_HEAP_MEMBERS
};

struct REPORTKIT_API PRect {
    std::int32_t left;
    std::int32_t top;
    std::int32_t right;
    std::int32_t bottom;
};

// Records of the script debugger.
struct REPORTKIT_API BreakpointInfo {
    std::int32_t value1;
    std::int32_t value2;
};

struct REPORTKIT_API WatchInfo {
    vq_string expr;
    vq_string value;

    WatchInfo();
    WatchInfo(const WatchInfo& other);
    WatchInfo& operator=(const WatchInfo& other);
    ~WatchInfo();
    REPORTKIT_HEAP_MEMBERS
};

struct REPORTKIT_API FunctionCallInfo {
    vq_string name;
    std::int32_t value = 0;

    FunctionCallInfo();
    FunctionCallInfo(const FunctionCallInfo& other);
    FunctionCallInfo& operator=(const FunctionCallInfo& other);
    ~FunctionCallInfo();
    REPORTKIT_HEAP_MEMBERS
};

// The record arrays (cell_array, which holds text cells, stands in text_cell.h).
REPORTKIT_DECLARE_ARRAY(dbInfo_array, rDBInfo, 1)
REPORTKIT_DECLARE_ARRAY(grp_array, rGroup, 0)
REPORTKIT_DECLARE_ARRAY(tab_array, rTab, 0)
REPORTKIT_DECLARE_ARRAY(var_array, rVariable, 1)
REPORTKIT_DECLARE_ARRAY(filt_array, rFilter, 0)
REPORTKIT_DECLARE_ARRAY(rrec_array, RR7REC, 1)
REPORTKIT_DECLARE_ARRAY(tagFilt_array, ddTAGFILT, 0)
REPORTKIT_DECLARE_ARRAY(mdxType_array, ExtraMdxType, 0)
REPORTKIT_DECLARE_ARRAY(breakpoint_array, BreakpointInfo, 0)
REPORTKIT_DECLARE_ARRAY(watch_array, WatchInfo, 0)
