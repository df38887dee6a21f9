// The report definition: defaults, copies that share no arrays, and the assignment
// with the members it keeps and the group runs it marks.

#include "report/model/report.h"

#include "report/model/tests/report_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The default logic value 8 has none of the 0x600 bits that an assignment clears, so only a test
// that passes its own value sees that clearing.
CXTextCell cellOfGroup(int group, std::uint32_t tabArea = 0, int logic = 8)
{
    CXTextCell c(group);
    c.GetData().tabArea = tabArea;
    c.GetData().cellLogic = logic;
    return c;
}

} // namespace

TEST(Report, NewReportHasTheDocumentedDefaults)
{
    const CReport r;
    // The size is in HiMetric units of a hundredth of a millimetre: 21000 by 29700 is 210 by 297
    // mm, an upright A4 sheet.
    EXPECT_EQ(r.page.width, 21000);
    EXPECT_EQ(r.page.height, 29700);
    for (std::int32_t m : {r.page.margin1, r.page.margin2, r.page.margin3, r.page.margin4}) EXPECT_EQ(m, 1000);
    EXPECT_EQ(r.page.pageOption2, 1);
    EXPECT_EQ(r.page.pageOption3, 1);
    EXPECT_EQ(r.page.distance1, 1000);
    EXPECT_EQ(r.page.distance2, 1000);
    EXPECT_EQ(r.page.zoom, 100.0f);
    EXPECT_EQ(str(r.numberFormat), "0.00");
    EXPECT_EQ(str(r.numberSeparators), " ,");
    EXPECT_EQ(str(r.dateFormat), "ShortDate");
    EXPECT_EQ(str(r.dateSeparators), "/:");
    EXPECT_EQ(r.curGrpSymbol, ' ');
    EXPECT_EQ(r.curCommaSymbol, ',');
    EXPECT_EQ(r.curFractCharsNo, 2);
    EXPECT_EQ(r.curGrpCharsNo, 3);
    EXPECT_EQ(r.curFormatFromWindows, 1);
    EXPECT_EQ(r.globalColor, 0x00FF0000u);
    EXPECT_EQ(r.globalValue1, 0);
    EXPECT_EQ(r.globalValue14, 0);
    EXPECT_EQ(r.rangeMode, 0);
    EXPECT_EQ(str(r.description), "");
    EXPECT_EQ(str(r.range.fromExpr), "");
    for (int n : {r.moduleNames.GetElementsNo(), r.moduleSources.GetElementsNo(), r.declarations.GetElementsNo(),
                  r.relations.GetElementsNo(), r.groups.GetElementsNo(), r.cells.GetElementsNo(),
                  r.styles.GetElementsNo(), r.tabs.GetElementsNo(), r.variables.GetElementsNo(),
                  r.runtimeTexts.GetElementsNo(), r.filters.GetElementsNo()})
        EXPECT_EQ(n, 0);
    // The first index is fixed even while an array is empty: relations and variables start at 1,
    // cells at 0. A loop over one of these arrays has to start from its own first index.
    EXPECT_EQ(r.relations.GetFirstIndex(), 1);
    EXPECT_EQ(r.variables.GetFirstIndex(), 1);
    EXPECT_EQ(r.cells.GetFirstIndex(), 0);
}

TEST(Report, ReportForAPathHasThreeEmptyRelations)
{
    // No report is expected under this path. The object must still be usable, with blank relations
    // at indexes 1 to 3 and no cells.
    const CReport r(vq_string("/nowhere/raport.vqr"), 3, nullptr);
    EXPECT_EQ(r.relations.GetElementsNo(), 3);
    EXPECT_EQ(r.relations.GetFirstIndex(), 1);
    EXPECT_EQ(r.relations.GetLastIndex(), 3);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(str(r.relations.Get(i).name), "");
        EXPECT_EQ(r.relations.Get(i).kind, 0);
    }
    EXPECT_EQ(r.cells.GetElementsNo(), 0);
    EXPECT_EQ(str(r.description), "");
}

TEST(Report, CopiesShareNoArrayStorage)
{
    // Both reports live on the heap so that the copy can be destroyed while the original is still
    // in use.
    auto* original = new CReport;
    original->description = "Faktura";
    original->cells.Insert(cellOfGroup(1), -1);
    original->cells.Insert(cellOfGroup(2), -1);
    original->moduleNames.Insert(vq_string("main"), -1);
    rFilter f;
    f.name = "f";
    original->filters.Insert(f, -1);
    original->engineData = 42;

    auto* copy = new CReport(*original);
    EXPECT_NE(copy->cells.GetMemory(), original->cells.GetMemory());
    EXPECT_NE(copy->moduleNames.GetMemory(), original->moduleNames.GetMemory());
    EXPECT_EQ(copy->cells.GetElementsNo(), 2);
    // The copy constructor takes the filters along, unlike the assignment operator, which leaves
    // the target's own.
    EXPECT_EQ(copy->filters.GetElementsNo(), 1);
    EXPECT_EQ(copy->engineData, 42);
    EXPECT_EQ(str(copy->description), "Faktura");
    copy->cells[0].SetExpr(vq_string("changed"));
    // "0" is the expression a new cell starts with, so the change made through the copy did not
    // reach the original.
    EXPECT_EQ(str(original->cells[0].GetExpr()), "0");

    delete copy;
    // Reading after the copy is gone would touch freed memory if the two reports shared an array.
    EXPECT_EQ(str(original->moduleNames[0]), "main");
    delete original;

    // One element is filled and the other stays empty, so delete[] has to destroy both kinds.
    CReport* several = new CReport[2];
    several[1].cells.Insert(cellOfGroup(3), -1);
    delete[] several;
}

TEST(Report, AssignmentMarksTheRunsOfTheCopiedCells)
{
    // A group that returns later starts a new run: in 1, 2, 2, 2, 1 both cells of group 1 stand
    // alone and get 0x30000, while the middle cell of group 2 gets no mark.
    struct Case {
        std::vector<int> groups;
        std::vector<std::uint32_t> marks;
    } cases[] = {
        {{1, 1, 2}, {0x10000, 0x20000, 0x30000}},
        {{5}, {0x30000}},
        {{1, 2, 2, 2, 1}, {0x30000, 0x10000, 0, 0x20000, 0x30000}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        CReport source;
        for (int g : c.groups) {
            // Whatever marks and import bits the source carried, and an invisible cell.
            CXTextCell cell = cellOfGroup(g, 0x30000 | 0x105, 0x7FF);
            // Hidden cells count here. Assignment marks the ends of a run whatever their
            // visibility, whereas CheckReport puts the last mark on the last visible cell.
            cell.SetVisible(0);
            source.cells.Insert(cell, -1);
        }
        CReport target;
        target = source;
        ASSERT_EQ(target.cells.GetElementsNo(), static_cast<int>(c.groups.size()));
        for (std::size_t i = 0; i < c.groups.size(); ++i) {
            const rCell& cell = target.cells[static_cast<int>(i)].GetData();
            // The old 0x30000 must be replaced and not merged, or each cell would still look like
            // a run of its own. The tabs in the low 16 bits pass through, and the logic value
            // loses bits 9 and 10: 0x7FF becomes 0x1FF.
            EXPECT_EQ(cell.tabArea & 0x30000u, c.marks[i]) << "cell " << i;
            EXPECT_EQ(cell.tabArea & 0xFFFFu, 0x105u);
            EXPECT_EQ(cell.cellLogic, 0x7FF & ~0x600);
        }
        // The source keeps its own marks.
        for (int i = 0; i < source.cells.GetElementsNo(); ++i) EXPECT_EQ(source.cells[i].GetData().tabArea, 0x30105u);
    }
}

TEST(Report, AssignmentKeepsTheTargetsCurrencyRuntimeTextsAndFilters)
{
    CReport source;
    // Each value differs from the default the target holds, so the checks can tell a kept member
    // from a copied one.
    source.curGrpSymbol = '.';
    source.curCommaSymbol = ';';
    source.curFractCharsNo = 4;
    source.curGrpCharsNo = 2;
    source.curFormatFromWindows = 0;
    source.runtimeTexts.Insert(vq_string("source text"), -1);
    rFilter f;
    f.name = "source filter";
    source.filters.Insert(f, -1);
    source.numberFormat = "#,##0.00";
    source.globalValue9 = 9;
    source.page.width = 29700;
    source.startScript = "var x;";

    CReport target;
    target.runtimeTexts.Insert(vq_string("mine"), -1);
    target = source;
    EXPECT_EQ(target.curGrpSymbol, ' ');
    EXPECT_EQ(target.curCommaSymbol, ',');
    EXPECT_EQ(target.curFractCharsNo, 2);
    EXPECT_EQ(target.curGrpCharsNo, 3);
    ASSERT_EQ(target.runtimeTexts.GetElementsNo(), 1);
    EXPECT_EQ(str(target.runtimeTexts[0]), "mine");
    EXPECT_EQ(target.filters.GetElementsNo(), 0);
    // Everything else is copied.
    EXPECT_EQ(target.curFormatFromWindows, 0);
    EXPECT_EQ(str(target.numberFormat), "#,##0.00");
    EXPECT_EQ(target.globalValue9, 9);
    EXPECT_EQ(target.page.width, 29700);
    EXPECT_EQ(str(target.startScript), "var x;");
}

TEST(Report, AssigningAReportToItselfLeavesItUnchanged)
{
    CReport r;
    r.cells.Insert(cellOfGroup(1, 0x20000), -1);
    r.cells.Insert(cellOfGroup(1, 0x20000), -1);
    r.runtimeTexts.Insert(vq_string("kept"), -1);
    CReport& alias = r;
    r = alias;
    // Both cells belong to one run, so marking them again would turn the first into 0x10000. Two
    // unchanged values show that self-assignment does no marking, and the kept cells show that the
    // arrays are not emptied before copying.
    EXPECT_EQ(r.cells[0].GetData().tabArea, 0x20000u);
    EXPECT_EQ(r.cells[1].GetData().tabArea, 0x20000u);
    EXPECT_EQ(r.cells.GetElementsNo(), 2);
    EXPECT_EQ(str(r.runtimeTexts[0]), "kept");
}
