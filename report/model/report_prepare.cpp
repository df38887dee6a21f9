// Preparing a loaded report for a run (group runs of cells, data declarations),
// checking the relations between its tables, and the look-ups of cells and groups.

#include "report/model/report.h"

namespace {

// Tests the low byte alone, so bits from 0x100 up do not change the answer: 0x128 is masked to
// 0x28 and counts as a table.
bool isTable(int kind)
{
    const int k = kind & 0xFF;
    return (k & 0x28) == 0x28 || (k & 0x32) == 0x32 || (k & 0x3C) == 0x3C;
}

// The value 15 also has both bits of 0x0A set. Leaving it out here is what ends a table's field
// list and lets BuildDbDeclarations start the parameter list.
bool isField(int kind) { return (kind & 0x0A) == 0x0A && kind != 15; }

bool isParameter(int kind) { return (kind & 0x0F) == 0x0F; }

// An empty type name becomes "string", so that "as" in a declaration is followed by a type.
vq_string typeOf(const rDBInfo& d) { return d.typeName.IsEmpty() ? vq_string("string") : d.typeName; }

// A cell is tied to the cell before it when it continues that cell's line or
// column: X tab 0 with Y tab 1, or X tab 1 with Y tab 0.
bool isTied(const CXTextCell& c)
{
    // Y tab 1 arrives here as 0x100 while X tab 1 is plain 1, so the two tabs need different
    // constants.
    const std::uint32_t x = c.GetXTab();
    const std::uint32_t y = c.GetYTab();
    return (x == 0 && y == 0x100) || (x == 1 && y == 0);
}

} // namespace

// Marks the first and last cell of each run of neighbouring cells with one group id, then rebuilds
// the declarations and adjusts the group flags. The last mark goes to the last visible cell, or to
// the run's first cell when no later one is visible. With groups 1, 1, 1, 2 and the third cell
// hidden, cell 1 ends the first run.
int CReport::CheckReport()
{
    const int first = cells.GetFirstIndex();
    const int last = cells.GetLastIndex();
    // Must differ from the first cell's group id, or that cell would not open a run.
    int previousGroup = -100;
    int candidate = first;
    for (int i = first; i <= last; ++i) {
        rCell& c = cells[i].GetData();
        c.tabArea &= ~(kFirstOfRun | kLastOfRun);
        if (c.groupId != previousGroup) {
            c.tabArea |= kFirstOfRun;
            previousGroup = c.groupId;
            // Closes the previous run before candidate moves on to the new one. The first cell has
            // no run before it to close.
            if (i != first) cells[candidate].GetData().tabArea |= kLastOfRun;
            candidate = i;
        } else if (c.visible) {
            candidate = i;
        }
    }
    // No change of group follows the last run, so it is closed here. With no cells there is
    // nothing to index.
    if (cells.GetElementsNo() > 0) cells[candidate].GetData().tabArea |= kLastOfRun;

    const int result = BuildDbDeclarations();
    for (int i = groups.GetFirstIndex(); i <= groups.GetLastIndex(); ++i) {
        rGroup& g = groups[i];
        if (g.option4 & 1u) g.flags &= ~0x20000;
    }
    return result;
}

// Writes one declaration for each table entry, taking the fields and then the parameters that
// follow it in variables. Alias k, fields id (int) and name (no type) and source name clients give
// {declare table k ("id" as int, "name" as string)  source clients}.
int CReport::BuildDbDeclarations()
{
    declarations.DeleteAll();
    const int last = variables.GetLastIndex();
    int i = variables.GetFirstIndex();
    while (i <= last) {
        const rVariable& table = variables[i];
        if (!isTable(table.kind)) {
            ++i;
            continue;
        }
        vq_string text = vq_string("{declare table ") + table.info.alias + " (";
        // j runs on through both loops, so the entries must stand as table, fields, parameters. A
        // field after a parameter is left out of the declaration.
        int j = i + 1;
        for (bool firstField = true; j <= last && isField(variables[j].kind); ++j, firstField = false) {
            const rDBInfo& f = variables[j].info;
            if (!firstField) text += ", ";
            text += vq_string("\"") + f.name + "\" as " + typeOf(f);
        }
        text += ") ";
        if (j <= last && isParameter(variables[j].kind)) {
            text += " parameters (";
            for (bool firstParameter = true; j <= last && isParameter(variables[j].kind); ++j, firstParameter = false) {
                const rDBInfo& f = variables[j].info;
                if (!firstParameter) text += ", ";
                text += vq_string("\"") + f.name + "\" as " + typeOf(f);
            }
            text += ") source ";
        } else {
            text += " source ";
        }
        text += table.info.name;
        text += "}";
        declarations.Insert(text, -1);
        // Goes on at the first entry not taken, which may be the next table. j is at least i + 1,
        // so the loop advances.
        i = j;
    }
    return 0;
}

// Answers 1 when the relations agree; otherwise 0 with the index of the first that does not.
// position is left alone on 1, and relations after a failing one do not get their expressions
// restored.
int CReport::CheckRelationsValidation(int& position)
{
    const int first = relations.GetFirstIndex();
    const int last = relations.GetLastIndex();
    for (int i = first; i <= last; ++i) {
        rDBInfo& d = relations[i];
        d.expr1.RestoreExpressions('{', '}');
        d.expr2.RestoreExpressions('{', '}');
        d.relationExpr.RestoreExpressions('{', '}');
        d.indexExpr.RestoreExpressions('{', '}');
        // The first relation has its expressions restored but is not compared.
        if (i == first) continue;
        bool consistent = true;
        // With sub-expressions the comparison goes pair by pair, and surplus ones in indexExpr are
        // ignored: two against three agree when the first two match. Without them the whole texts
        // must be equal.
        const int n = d.relationExpr.GetSubExprNo();
        if (n > 0) {
            if (d.indexExpr.GetSubExprNo() < n) {
                consistent = false;
            } else {
                for (int k = 0; k < n && consistent; ++k)
                    if (d.relationExpr.GetSubExpr(k) != d.indexExpr.GetSubExpr(k)) consistent = false;
            }
        } else if (d.relationExpr != d.indexExpr) {
            consistent = false;
        }
        if (!consistent) {
            position = i;
            return 0;
        }
    }
    return 1;
}

// The mode decides which argument counts: index for 1, 2, 10 and 11, name for 3 and 4, both for
// 12. The answer is a cell index, or -1 when nothing matches.
int CReport::FindCell(unsigned long mode, vq_string name, long index, long, void*)
{
    const int first = cells.GetFirstIndex();
    const int last = cells.GetLastIndex();
    const auto groupNameIs = [&](int i) {
        // A cell's group id may lie outside the groups, so the range is checked before groups is
        // indexed.
        const int g = cells[i].GetGroupId();
        return g >= groups.GetFirstIndex() && g <= groups.GetLastIndex() && groups[g].name == name;
    };
    const auto groupIs = [&](int i) { return cells[i].GetGroupId() == index; };
    // The last cell of the first run of cells that match.
    const auto endOfFirstRun = [&](auto matches) {
        // With group ids 5, 5, 7, 5 and a search for 5 the answer is 1, not 3: a later run of the
        // same group is not looked at.
        for (int i = first; i <= last; ++i) {
            if (!matches(i)) continue;
            const int g = cells[i].GetGroupId();
            while (i < last && cells[i + 1].GetGroupId() == g) ++i;
            return i;
        }
        return -1;
    };

    switch (mode) {
        case 1:
            for (int i = first; i <= last; ++i)
                if (groupIs(i)) return i;
            return -1;
        case 2: return endOfFirstRun(groupIs);
        case 3:
            for (int i = first; i <= last; ++i)
                if (groupNameIs(i)) return i;
            return -1;
        case 4: return endOfFirstRun(groupNameIs);
        // Steps back over tied cells to the one that starts the line or column.
        case 10:
            if (index < first || index > last) return -1;
            for (long i = index; i >= first; --i)
                if (!isTied(cells[static_cast<int>(i)])) return static_cast<int>(i);
            return first;
        // Answers the cell before the first untied one found from index on. With cells 5 and 6
        // tied and 7 untied, index 5 gives 6.
        case 11:
            if (index < first || index > last) return -1;
            for (long i = index; i <= last; ++i)
                if (!isTied(cells[static_cast<int>(i)])) return static_cast<int>(i - 1);
            return last;
        case 12: {
            // Index 0 means a search from the start; another value lets the caller go on after an
            // earlier hit.
            const long from = index == 0 ? first : index;
            if (from < first) return -1;
            for (long i = from; i <= last; ++i)
                if (cells[static_cast<int>(i)].GetData().alias == name) return static_cast<int>(i);
            return -1;
        }
        default: return -1;
    }
}

// Mode 1 is the one mode answered. Of groups with equal names the lowest index wins.
int CReport::FindGroup(unsigned long mode, vq_string name, long, long, void*)
{
    if (mode != 1) return -1;
    for (int i = groups.GetFirstIndex(); i <= groups.GetLastIndex(); ++i)
        if (groups[i].name == name) return i;
    return -1;
}
