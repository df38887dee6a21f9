// Preparing a report: run marks on the last visible cell, the data declarations built
// from the variables, the relation check and the look-ups of cells and groups.

#include "report/model/report.h"

#include "report/model/tests/report_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Only the group has no default, so {1} is a visible cell of group 1 without tabs or alias. The
// values are given by position, which ties every table below to the order of these members.
struct CellSpec {
    int group;
    int visible = 1;
    std::uint32_t tabs = 0; // X tab | Y tab in place
    const char* alias = "";
};

// The old cells go first, so a report can be filled again. The cells stand in the order of the
// specs, and the expected indexes and marks below count on that order.
void setCells(CReport& r, const std::vector<CellSpec>& specs)
{
    r.cells.DeleteAll();
    for (const CellSpec& s : specs) {
        CXTextCell c(s.group);
        c.SetVisible(s.visible);
        c.GetData().tabArea = s.tabs;
        c.SetAlias(vq_string(s.alias));
        r.cells.Insert(c, -1);
    }
}

// The mask keeps bits 16 and 17 and drops the tabs below them. 0x10000 marks the first cell of a
// run, 0x20000 the last, and 0x30000 a cell that is both.
std::vector<std::uint32_t> marks(CReport& r)
{
    std::vector<std::uint32_t> m;
    for (int i = r.cells.GetFirstIndex(); i <= r.cells.GetLastIndex(); ++i)
        m.push_back(r.cells[i].GetData().tabArea & 0x30000u);
    return m;
}

// The order of the calls matters, because a field or parameter has no link to its table except its
// place after it in the array.
void addVariable(CReport& r, int kind, const char* name, const char* alias = "", const char* type = "")
{
    rVariable v;
    v.kind = kind;
    v.info.name = name;
    v.info.alias = alias;
    v.info.typeName = type;
    r.variables.Insert(v, -1);
}

} // namespace

TEST(ReportPrepare, RunMarksGoToTheLastVisibleCell)
{
    // A run is a stretch of neighbouring cells with the same group. In the last case cells 0 to 2
    // form a run whose third cell is hidden, so the last mark 0x20000 falls on cell 1 and cell 2
    // gets 0.
    struct Case {
        const char* what;
        std::vector<CellSpec> cells;
        std::vector<std::uint32_t> marks;
    } cases[] = {
        {"no cells", {}, {}},
        {"single", {{1}}, {0x30000}},
        {"only the first visible", {{1, 1}, {1, 0}, {1, 0}}, {0x30000, 0, 0}},
        {"three runs", {{1}, {2}, {1}}, {0x30000, 0x30000, 0x30000}},
        {"last visible in the middle", {{1}, {1}, {1, 0}, {2}}, {0x10000, 0x20000, 0, 0x30000}},
    };
    for (const Case& c : cases) {
        CReport r;
        setCells(r, c.cells);
        EXPECT_EQ(r.CheckReport(), 0) << c.what;
        EXPECT_EQ(marks(r), c.marks) << c.what;
    }
}

TEST(ReportPrepare, AnOldLastMarkIsClearedWhenTheRunGrows)
{
    CReport r;
    // Cell 0 starts with a last mark from a time when its run was shorter. Adding the first mark
    // without clearing the old one would give 0x30000 instead of 0x10000.
    setCells(r, {{1, 1, 0x20000}, {1}});
    r.CheckReport();
    EXPECT_EQ(marks(r), (std::vector<std::uint32_t>{0x10000, 0x20000}));
}

TEST(ReportPrepare, CheckReportClearsTheFlagOfGroupsWithOption4)
{
    CReport r;
    r.groups.SetElementsNo(2);
    r.groups[0].flags = 0x20001;
    // Bit 0x20000 goes when option4 is 3 and stays when it is 2; bit 0 of the flags survives in
    // both groups.
    r.groups[0].option4 = 3;
    r.groups[1].flags = 0x20001;
    r.groups[1].option4 = 2;
    r.CheckReport();
    EXPECT_EQ(r.groups[0].flags, 0x1);
    EXPECT_EQ(r.groups[1].flags, 0x20001);
}

TEST(ReportPrepare, DeclarationsOfTablesFieldsAndParameters)
{
    // Kinds 40, 50 and 60 each open a declaration, 10 adds a field and 15 a parameter to the open
    // one. An empty type is written as string. The parentheses for fields stay even when empty,
    // while the parameters part disappears without parameters.
    CReport r;
    addVariable(r, 40, "orders.dbf", "Orders");
    addVariable(r, 10, "Nr", "", "long");
    addVariable(r, 10, "Name");
    addVariable(r, 15, "From", "", "date");
    addVariable(r, 10, "Stray"); // after the parameters: belongs to nothing
    addVariable(r, 50, "goods.dbf", "Goods");
    addVariable(r, 60, "x.dbf", "X");
    addVariable(r, 15, "Last", "", "");
    EXPECT_EQ(r.CheckReport(), 0);
    ASSERT_EQ(r.declarations.GetElementsNo(), 3);
    EXPECT_EQ(str(r.declarations[0]),
              "{declare table Orders (\"Nr\" as long, \"Name\" as string)  parameters "
              "(\"From\" as date) source orders.dbf}");
    EXPECT_EQ(str(r.declarations[1]), "{declare table Goods ()  source goods.dbf}");
    EXPECT_EQ(str(r.declarations[2]), "{declare table X ()  parameters (\"Last\" as string) source x.dbf}");

    // Rebuilding replaces the old declarations; fields without a table give nothing.
    CReport f;
    addVariable(f, 10, "A");
    f.declarations.Insert(vq_string("old"), -1);
    EXPECT_EQ(f.BuildDbDeclarations(), 0);
    EXPECT_EQ(f.declarations.GetElementsNo(), 0);
}

TEST(ReportPrepare, TableFieldFieldTable)
{
    // Here a table directly follows the fields of another, with no parameters between them, so the
    // new table alone must close the first list.
    CReport r;
    addVariable(r, 40, "a.dbf", "A");
    addVariable(r, 10, "F1");
    addVariable(r, 10, "F2");
    addVariable(r, 40, "b.dbf", "B");
    r.BuildDbDeclarations();
    ASSERT_EQ(r.declarations.GetElementsNo(), 2);
    EXPECT_EQ(str(r.declarations[0]), "{declare table A (\"F1\" as string, \"F2\" as string)  source a.dbf}");
    EXPECT_EQ(str(r.declarations[1]), "{declare table B ()  source b.dbf}");
}

TEST(ReportPrepare, RelationValidation)
{
    CReport r;
    // The value -7 is no index, so finding it afterwards shows that the check left position alone.
    int position = -7;
    EXPECT_EQ(r.CheckRelationsValidation(position), 1);
    r.relations.SetElementsNo(1);
    // Relations count from 1. The texts of the first one differ and the check still passes, so
    // relation 1 is not compared.
    r.relations[1].relationExpr = "{a}";
    r.relations[1].indexExpr = "different";
    EXPECT_EQ(r.CheckRelationsValidation(position), 1);
    EXPECT_EQ(position, -7);

    // Sub-expressions are compared pairwise from the left, and the text around them does not
    // count. "{Nr}+{Id}" therefore accepts "x {Nr} y {Id} {Z}", where {Z} is merely extra, but
    // refuses "{Id}+{Nr}". On failure position becomes 2, the index of the relation.
    struct Case {
        const char* relation;
        const char* index;
        int result;
    } cases[] = {
        {"{Nr}+{Id}", "{Nr}", 0}, // fewer sub-expressions in the index
        {"{Nr}+{Id}", "{Nr}+{Id}", 1},
        {"{Nr}+{Id}", "x {Nr} y {Id} {Z}", 1},
        {"{Nr}+{Id}", "{Id}+{Nr}", 0},
        {"Nr", "Nr", 1}, // no sub-expressions: the texts compare
        {"Nr", "NR", 0},
    };
    for (const Case& c : cases) {
        r.relations.SetElementsNo(2);
        r.relations[2].relationExpr = c.relation;
        r.relations[2].indexExpr = c.index;
        position = -7;
        EXPECT_EQ(r.CheckRelationsValidation(position), c.result) << c.relation << " / " << c.index;
        EXPECT_EQ(position, c.result ? -7 : 2) << c.relation << " / " << c.index;
    }
}

TEST(ReportPrepare, FindCellByGroupNameTiesAndAlias)
{
    CReport r;
    r.groups.SetElementsNo(8);
    r.groups[5].name = "Pozycje";
    r.groups[7].name = "Suma";
    setCells(r, {{5, 1, 0x000, "a"}, {5, 1, 0x100, "b"}, {7, 1, 0x001, "b"}, {5, 1, 0x002, "c"}});
    // Modes 1 and 2 take a group index, 3 and 4 a group name. Mode 12 looks for the alias from the
    // given index on: "b" gives cell 1 from 0 and cell 2 from 2, and a start beyond the last cell
    // gives -1.
    struct Case {
        unsigned long mode;
        const char* name;
        long index;
        int result;
    } cases[] = {
        {1, "", 5, 0},   {1, "", 7, 2},     {1, "", 6, -1},     {2, "", 5, 1},        {2, "", 7, 2},
        {2, "", 9, -1},  {3, "Suma", 0, 2}, {3, "Brak", 0, -1}, {4, "Pozycje", 0, 1}, {10, "", 2, 0},
        {10, "", 3, 3},  {10, "", 0, 0},    {11, "", 1, 2},     {11, "", 0, -1},      {11, "", 3, 2},
        {12, "b", 0, 1}, {12, "b", 2, 2},   {12, "c", 0, 3},    {12, "x", 0, -1},     {12, "a", 9, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(r.FindCell(c.mode, vq_string(c.name), c.index), c.result)
            << "mode " << c.mode << " " << c.name << " " << c.index;
    // Alias "b" exists in two cells, yet these modes find nothing.
    for (unsigned long mode = 5; mode <= 9; ++mode) EXPECT_EQ(r.FindCell(mode, vq_string("b"), 0), -1) << mode;
}

TEST(ReportPrepare, FindGroupByName)
{
    CReport r;
    r.groups.SetElementsNo(2);
    r.groups[0].name = "Nagłówek";
    r.groups[1].name = "Suma";
    // Mode 1 compares names with regard to case, and mode 2 finds nothing even for an exact name.
    EXPECT_EQ(r.FindGroup(1, vq_string("Suma")), 1);
    EXPECT_EQ(r.FindGroup(1, vq_string("suma")), -1);
    EXPECT_EQ(r.FindGroup(2, vq_string("Suma")), -1);
}
