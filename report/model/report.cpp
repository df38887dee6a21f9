/*
 * Creates, copies and destroys the in-memory report and marks the runs of cells that belong to one
 * group. The constructors give a report usable defaults before anything is loaded. Assignment
 * copies a chosen set of members and then recomputes the run marks, which depend on the order and
 * group ids of the cells.
 */
#include "report/model/report.h"

#include <new>

namespace {
} // namespace

// Relations and variables pass 1 as second argument, like their array declarations, and the others
// pass 0. Loops therefore go from GetFirstIndex to GetLastIndex.
CReport::CReport()
    : defaultDbModule(""),
      numberFormat("0.00"),
      numberSeparators(" ,"),
      dateFormat("ShortDate"),
      dateSeparators("/:"),
      moduleNames(8, 0, 0),
      moduleSources(8, 0, 0),
      globalText1(""),
      globalText2(""),
      globalText3(""),
      globalText5(""),
      globalText6(""),
      globalText7(""),
      extraScript(""),
      startScript(""),
      globalText8(""),
      declarations(8, 0, 0),
      relations(8, 1, 0),
      groups(8, 0, 0),
      cells(8, 0, 0),
      styles(8, 0, 0),
      tabs(8, 0, 0),
      variables(8, 1, 0),
      description(""),
      runtimeTexts(8, 0, 0),
      filters(8, 0, 0)
{
    // In hundredths of a millimetre, 21000 by 29700 is 210 by 297 mm, and 1000 is a margin of 10
    // mm.
    page.width = 21000;
    page.height = 29700;
    page.margin1 = page.margin2 = page.margin3 = page.margin4 = 1000;
    page.pageOption2 = 1;
    page.pageValue2 = 0;
    page.pageOption3 = 1;
    page.pageValue3 = 0;
    page.pageOption4 = 0;
    page.distance1 = page.distance2 = 1000;
    page.pageValue5 = page.pageValue6 = 0;
    page.pageOption5 = page.pageOption6 = 0;
    page.pageValue7 = page.pageValue8 = 0;
    page.pageFlag2 = 0;
}

CReport::CReport(vq_string, std::int32_t, void*) : CReport() { relations.SetElementsNo(3); }

// Unlike assignment, this takes the currency settings, runtime texts and filters too, and leaves
// the run marks as they are in the source.
CReport::CReport(const CReport&) = default;

// A new member has to be added to this list by hand, while the defaulted copy constructor picks it
// up alone.
CReport& CReport::operator=(const CReport& o)
{
    if (&o == this) return *this;
    globalValue1 = o.globalValue1;
    globalValue2 = o.globalValue2;
    globalColor = o.globalColor;
    engineData = o.engineData;
    defaultDbModule = o.defaultDbModule;
    numberFormat = o.numberFormat;
    numberSeparators = o.numberSeparators;
    dateFormat = o.dateFormat;
    dateSeparators = o.dateSeparators;
    // curGrpSymbol, curCommaSymbol, curFractCharsNo, curGrpCharsNo stay the target's.
    moduleNames = o.moduleNames;
    moduleSources = o.moduleSources;
    globalText1 = o.globalText1;
    globalText2 = o.globalText2;
    globalText3 = o.globalText3;
    globalText4 = o.globalText4;
    globalText5 = o.globalText5;
    globalText6 = o.globalText6;
    globalText7 = o.globalText7;
    extraScript = o.extraScript;
    startScript = o.startScript;
    globalText8 = o.globalText8;
    declarations = o.declarations;
    page = o.page;
    relations = o.relations;
    groups = o.groups;
    cells = o.cells;
    styles = o.styles;
    raster = o.raster;
    tabs = o.tabs;
    variables = o.variables;
    description = o.description;
    globalValue3 = o.globalValue3;
    rangeMode = o.rangeMode;
    globalValue4 = o.globalValue4;
    globalValue5 = o.globalValue5;
    globalValue6 = o.globalValue6;
    globalValue7 = o.globalValue7;
    globalValue8 = o.globalValue8;
    globalValue9 = o.globalValue9;
    globalValue10 = o.globalValue10;
    globalValue11 = o.globalValue11;
    globalValue12 = o.globalValue12;
    globalValue13 = o.globalValue13;
    range = o.range;
    curFormatFromWindows = o.curFormatFromWindows;
    globalValue14 = o.globalValue14;
    // runtimeTexts and filters stay the target's.
    markGroupRuns();
    return *this;
}

CReport::~CReport()
{
    cells.DeleteAll();
    styles.DeleteAll();
}

void* CReport::operator new(std::size_t n) { return ::operator new(n); }
void* CReport::operator new[](std::size_t n) { return ::operator new[](n); }
void CReport::operator delete(void* p) noexcept { ::operator delete(p); }
void CReport::operator delete[](void* p) noexcept { ::operator delete[](p); }

void CReport::markGroupRuns()
{
    const int first = cells.GetFirstIndex();
    const int last = cells.GetLastIndex();
    // Only neighbours are compared. Group ids 5, 5, 7 mark cell 0 as first, cell 1 as last and
    // cell 2 as both; ids 5, 7, 5 make three runs. A cell's last mark is set one pass after its
    // own bits were cleared, so it survives.
    for (int i = first; i <= last; ++i) {
        rCell& c = cells[i].GetData();
        c.cellLogic &= ~0x600;
        c.tabArea &= ~(kFirstOfRun | kLastOfRun);
        if (i == first || c.groupId != cells[i - 1].GetData().groupId) {
            c.tabArea |= kFirstOfRun;
            if (i > first) cells[i - 1].GetData().tabArea |= kLastOfRun;
        }
    }
    // No later cell closes the final run, so it is closed here; the test skips an empty array.
    if (last >= first) cells[last].GetData().tabArea |= kLastOfRun;
}
