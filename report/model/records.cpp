/*
 * Supplies the special members and heap operators of the report records and the code of their
 * arrays. Records made only of texts and numbers take one macro, because their members copy and
 * free themselves. The record with a raw memory block is written by hand: copying goes through
 * copyBlock and freeing through release, so that no two records own the same block. A cell
 * contains such a record, and its defaulted copy therefore duplicates the block too.
 */
#include "report/model/records.h"

#include <cstring>
#include <new>

// A class that declares these hides the global placement and nothrow forms, so "new (place) T"
// does not compile for such a record.
#define REPORTKIT_DEFINE_HEAP_MEMBERS(T)                                                                               \
    void* T::operator new(std::size_t n) { return ::operator new(n); }                                                 \
    void* T::operator new[](std::size_t n) { return ::operator new[](n); }                                             \
    void T::operator delete(void* p) noexcept { ::operator delete(p); }                                                \
    void T::operator delete[](void* p) noexcept { ::operator delete[](p); }

// Records whose constructor sets all texts empty and whose copy, assignment and
// destructor are member by member.
#define REPORTKIT_DEFINE_RECORD(T, ...)                                                                                \
    T::T()                                                                                                             \
    {                                                                                                                  \
        for (vq_string * s : {__VA_ARGS__}) *s = "";                                                                   \
    }                                                                                                                  \
    T::T(const T&) = default;                                                                                          \
    T& T::operator=(const T&) = default;                                                                               \
    T::~T() = default;                                                                                                 \
    REPORTKIT_DEFINE_HEAP_MEMBERS(T)

// ---------------------------------------------------------------------------------
// rBinaryData

rBinaryData::rBinaryData() = default;

rBinaryData::rBinaryData(const rBinaryData& other) : specialString(other.specialString) { copyBlock(other); }

// The self test comes first because release would free the very block that copyBlock reads next.
// If the allocation throws, the target is left with a null buffer, size 0 and its old text, and
// can still be destroyed.
rBinaryData& rBinaryData::operator=(const rBinaryData& other)
{
    if (&other == this) return *this;
    release();
    copyBlock(other);
    specialString = other.specialString;
    return *this;
}

rBinaryData::~rBinaryData() { release(); }

void rBinaryData::release()
{
    // The cast restores the type used in new char[], since delete[] on a void pointer is
    // undefined. Code that fills the public fields directly must allocate the same way and set
    // both.
    if (buffer && size > 0) delete[] static_cast<char*>(buffer);
    buffer = nullptr;
    size = 0;
}

void rBinaryData::copyBlock(const rBinaryData& other)
{
    // Overwrites the pointer without freeing it, so an assignment has to call release before.
    // Clearing first also keeps the record valid when new throws.
    buffer = nullptr;
    size = 0;
    if (!other.buffer || other.size <= 0) return;
    char* block = new char[static_cast<std::size_t>(other.size)];
    std::memcpy(block, other.buffer, static_cast<std::size_t>(other.size));
    buffer = block;
    size = other.size;
}

// The record macro would not do here: its defaulted copy would duplicate the pointer, and two
// destructors would free one block.
REPORTKIT_DEFINE_HEAP_MEMBERS(rBinaryData)

// ---------------------------------------------------------------------------------
// the other records

REPORTKIT_DEFINE_RECORD(rCell, &expr, &fontName, &replaceString, &styleName, &alias, &numberFormat, &numberSeparators,
                        &dateFormat, &dateSeparators)
REPORTKIT_DEFINE_RECORD(rGroup, &name, &expr1, &expr2, &text1, &text2, &text3, &text4)
REPORTKIT_DEFINE_RECORD(rDBInfo, &name, &alias, &masterAlias, &relationExpr, &expr1, &expr2, &expr3, &expr4, &indexExpr,
                        &expr6, &typeName, &dbModule, &text1, &text2)
REPORTKIT_DEFINE_RECORD(rVariable, &name, &text1, &text2, &text3)
REPORTKIT_DEFINE_RECORD(rFilter, &name, &expr)
REPORTKIT_DEFINE_RECORD(rRange, &text1, &text2, &fromExpr, &toExpr)
REPORTKIT_DEFINE_RECORD(DBINFO, &name, &alias, &text)
REPORTKIT_DEFINE_RECORD(ddTAGFILT, &tagName, &expr, &filter, &text1, &text2)
REPORTKIT_DEFINE_RECORD(ExtraMdxType, &name)
REPORTKIT_DEFINE_RECORD(WatchInfo, &expr, &value)
REPORTKIT_DEFINE_RECORD(FunctionCallInfo, &name)

// ---------------------------------------------------------------------------------
// arrays

REPORTKIT_DEFINE_ARRAY(dbInfo_array, rDBInfo)
REPORTKIT_DEFINE_ARRAY(grp_array, rGroup)
REPORTKIT_DEFINE_ARRAY(tab_array, rTab)
REPORTKIT_DEFINE_ARRAY(var_array, rVariable)
REPORTKIT_DEFINE_ARRAY(filt_array, rFilter)
REPORTKIT_DEFINE_ARRAY(rrec_array, RR7REC)
REPORTKIT_DEFINE_ARRAY(tagFilt_array, ddTAGFILT)
REPORTKIT_DEFINE_ARRAY(mdxType_array, ExtraMdxType)
REPORTKIT_DEFINE_ARRAY(breakpoint_array, BreakpointInfo)
REPORTKIT_DEFINE_ARRAY(watch_array, WatchInfo)
