// The report records: defaults, the fixed widths the report engine is built against,
// and the ownership of a cell's binary block.

#include "report/model/records.h"
#include "report/model/text_cell.h"

#include "report/model/tests/report_text.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

namespace {

// Makes a heap copy with new[] to serve as a record's buffer. The record that holds the pointer
// releases it, so the tests do not delete such a block themselves.
char* block(const char* bytes, std::size_t n)
{
    char* b = new char[n];
    std::memcpy(b, bytes, n);
    return b;
}

} // namespace

// The sizes hold only without padding, so an added, widened or moved member shows up here. An
// offset of 26 * 4 means that 26 four-byte fields stand ahead of zoom, and pageFlag6 at 32 * 4 is
// the last of the 33.
TEST(ReportRecords, MembersKeepTheirOrderAndThirtyTwoBitWidths)
{
    // 33 fields of four bytes each; zoom is the 27th.
    EXPECT_EQ(sizeof(rPage), 33u * 4u);
    EXPECT_EQ(offsetof(rPage, margin2), 5u * 4u);
    EXPECT_EQ(offsetof(rPage, zoom), 26u * 4u);
    EXPECT_EQ(offsetof(rPage, pageFlag6), 32u * 4u);
    EXPECT_EQ(sizeof(rTab), 16u);
    EXPECT_EQ(sizeof(rRaster), 12u);
    EXPECT_EQ(sizeof(RR7REC), 12u);
    EXPECT_EQ(sizeof(PRect), 16u);
    EXPECT_EQ(sizeof(BreakpointInfo), 8u);
    EXPECT_LT(offsetof(rCell, tabArea), offsetof(rCell, leftMargin));
    EXPECT_EQ(offsetof(rCell, leftMargin) - offsetof(rCell, tabArea), 4u);
    // Ten four-byte fields from frameColor1 on stand ahead of frameWidth4, so nothing may be
    // slipped in between them.
    EXPECT_EQ(offsetof(rCell, frameWidth4) - offsetof(rCell, frameColor1), 10u * 4u);
    EXPECT_EQ(offsetof(rCell, curCommaSymbol) - offsetof(rCell, curGrpSymbol), 1u);
}

// The objects get no initializer, so the values come from the types themselves. The report file
// tests expect the same ones where a version lacks the field: zoom 100 before version 69, and ' ',
// ',', 2, 3 and 1 in cells before version 78.
TEST(ReportRecords, ConstructorsGiveTheirOwnDefaults)
{
    const rPage page;
    EXPECT_EQ(page.pageOption8, 0);
    EXPECT_EQ(page.scale1, 0.0f);
    EXPECT_EQ(page.scale2, 0.0f);
    EXPECT_EQ(page.zoom, 100.0f);

    const rCell cell;
    for (const vq_string* s : {&cell.expr, &cell.fontName, &cell.replaceString, &cell.styleName, &cell.alias,
                               &cell.numberFormat, &cell.numberSeparators, &cell.dateFormat, &cell.dateSeparators})
        EXPECT_EQ(str(*s), "");
    EXPECT_EQ(cell.curGrpSymbol, ' ');
    EXPECT_EQ(cell.curCommaSymbol, ',');
    EXPECT_EQ(cell.curFractCharsNo, 2);
    EXPECT_EQ(cell.curGrpCharsNo, 3);
    EXPECT_EQ(cell.curFormatFromWindows, 1);
    EXPECT_EQ(cell.binaryData.buffer, nullptr);
    EXPECT_EQ(cell.binaryData.size, 0);

    const rGroup group;
    EXPECT_EQ(group.option3, 0u);
    EXPECT_EQ(str(group.name), "");
    const rVariable variable;
    EXPECT_EQ(variable.value0, 0);
    EXPECT_EQ(variable.masterId, 0);
    EXPECT_EQ(variable.kind, 0);
    EXPECT_EQ(variable.info.kind, 0);
    EXPECT_EQ(variable.info.flags, 0u);
    EXPECT_EQ(str(variable.info.typeName), "");
}

// A block is copied when its pointer is set and its size is above zero; otherwise the copy ends
// with a null pointer and size 0, whatever the source held. The text beside it is copied in all
// the cases.
TEST(ReportRecords, BinaryBlockCopiesOnlyABlockWithBytes)
{
    // This array lives on the stack, so a record still pointing here when it is destroyed would
    // release memory that did not come from new[].
    char stray[4] = {1, 2, 3, 4};
    struct Case {
        const char* name;
        enum { Owned, Stray, Null } pointer; // a block of its own, a foreign pointer, none
        std::int32_t size;
        bool copied;
    } cases[] = {
        {"block of five bytes", Case::Owned, 5, true},
        {"pointer set, size 0", Case::Stray, 0, false},
        {"pointer set, negative size", Case::Stray, -3, false},
        {"no pointer, size 5", Case::Null, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rBinaryData source;
        source.specialString = "image";
        if (c.pointer == Case::Owned)
            source.buffer = block("abcde", 5);
        else if (c.pointer == Case::Stray)
            source.buffer = stray;
        source.size = c.size;

        // Copy construction and assignment are separate paths to the same rule. The assignment
        // also has an old block to give up, even when the source brings none.
        rBinaryData constructed(source);
        rBinaryData assigned;
        assigned.buffer = block("xyz", 3); // released by the assignment
        assigned.size = 3;
        assigned = source;
        for (const rBinaryData* copy : {&constructed, &assigned}) {
            EXPECT_EQ(str(copy->specialString), "image");
            if (c.copied) {
                ASSERT_NE(copy->buffer, nullptr);
                // The addresses have to differ because both records release their block; a shared
                // one would be released twice.
                EXPECT_NE(copy->buffer, source.buffer);
                EXPECT_EQ(copy->size, 5);
                EXPECT_EQ(std::memcmp(copy->buffer, "abcde", 5), 0);
            } else {
                EXPECT_EQ(copy->buffer, nullptr);
                EXPECT_EQ(copy->size, 0);
            }
        }
        if (c.pointer != Case::Owned) source.buffer = nullptr; // not the record's to free
    }
}

TEST(ReportRecords, BinaryBlockAssignedToItselfStays)
{
    rBinaryData data;
    data.buffer = block("abc", 3);
    data.size = 3;
    // An assignment that released the old block before copying would read freed memory here. The
    // unchanged address shows that the block was not even replaced.
    void* before = data.buffer;
    rBinaryData& alias = data;
    data = alias;
    EXPECT_EQ(data.buffer, before);
    EXPECT_EQ(data.size, 3);
    EXPECT_EQ(std::memcmp(data.buffer, "abc", 3), 0);
}

TEST(ReportRecords, CellCopiesAreIndependentOfTheirSource)
{
    rCell a;
    a.expr = "x+1";
    a.top = 120;
    a.binaryData.buffer = block("12", 2);
    a.binaryData.size = 2;
    rCell b(a);
    rCell c;
    c = a;
    // The source changes after both copies are made, so a shared buffer would show up in them as
    // "changed" or '9'.
    a.expr = "changed";
    static_cast<char*>(a.binaryData.buffer)[0] = '9';
    for (const rCell* copy : {&b, &c}) {
        EXPECT_EQ(str(copy->expr), "x+1");
        EXPECT_EQ(copy->top, 120);
        EXPECT_EQ(static_cast<const char*>(copy->binaryData.buffer)[0], '1');
    }
}

TEST(ReportRecords, RecordArraysOwnTheirElementsAndHeapObjectsComeFromTheLibrary)
{
    var_array variables;
    // Variables, relations and rrec_array count from 1, tabs and watches from 0. Inserting at -1
    // appends.
    EXPECT_EQ(variables.GetFirstIndex(), 1);
    rVariable v;
    v.name = "KLIENT";
    v.info.alias = "OSOBY";
    variables.Insert(v, -1);
    variables.Insert(v, -1);
    var_array copy(variables);
    variables[1].name = "other";
    EXPECT_EQ(str(copy[1].name), "KLIENT");
    EXPECT_EQ(str(copy[2].info.alias), "OSOBY");

    dbInfo_array relations;
    EXPECT_EQ(relations.GetFirstIndex(), 1);
    EXPECT_EQ(rrec_array().GetFirstIndex(), 1);
    tab_array tabs;
    tabs.Insert(rTab{100, 1, 2, 3u}, -1);
    EXPECT_EQ(tabs[0].position, 100);
    // Get past the end answers a default element instead of failing: one tab is stored, and index
    // 5 gives position 0.
    EXPECT_EQ(tabs.Get(5).position, 0);

    watch_array watches;
    WatchInfo w;
    w.expr = "a";
    // Setting index 3 of an empty array grows it to four elements; those skipped over hold default
    // records.
    watches.Set(w, 3);
    EXPECT_EQ(watches.GetElementsNo(), 4);
    EXPECT_EQ(str(watches[0].expr), "");
    EXPECT_EQ(str(watches[3].expr), "a");

    // These steps pair single and array new with the matching delete, and deleting the cell also
    // has to release its one-byte block.
    rCell* one = new rCell;
    one->binaryData.buffer = block("q", 1);
    one->binaryData.size = 1;
    delete one;
    rGroup* many = new rGroup[3];
    many[2].name = "G";
    delete[] many;
    ddTAGFILT* filter = new ddTAGFILT;
    EXPECT_EQ(str(filter->tagName), "");
    delete filter;
}
