#pragma once
// The engine's routines under the names the data layer calls. Each is a thin call into
// the C++ core of engine.h; results and error codes are those of engine::Result and
// engine::Error. A null object gives e4parm (or 0 / nullptr where the routine returns
// a value), never a crash.

#include "platform/engine/engine.h"

using CODE4 = engine::Engine;
using DATA4 = engine::Table;
using FIELD4 = engine::Field;
using INDEX4 = engine::Index;
using TAG4 = engine::Tag;
struct EXPR4;

// A field of d4create's list; the list ends with a null name.
struct FIELD4INFO {
    const char* name;
    int type;
    unsigned short len;
    unsigned short dec;
    unsigned short nulls;
};

// A tag of d4create's or i4create's list; the list ends with a null name.
struct TAG4INFO {
    const char* name;
    const char* expression;
    const char* filter;
    short unique;
    unsigned short descending;
};

// Engine start, settings and end.
CODE4* d4init_v();
int code4initUndo(CODE4* c); // closes every table and ends the engine (c is gone)
int code4close(CODE4* c); // closes every table
int code4flush(CODE4* c);
int code4unlock(CODE4* c);
int code4lock(CODE4* c); // locks the pending list, all or nothing
void code4lockClear(CODE4* c);
int code4errorCode(CODE4* c, int value);
const char* code4indexExtensionVB(CODE4* c);
int code4optSuspend(CODE4* c);
int code4optStart(CODE4* c);
// Brings what flushes under code4fileFlush 2 left for later to the device (syncNotedFiles).
int code4syncNoted(CODE4* c);
// The observer of the engine's record writes (Engine::setWriteObserver).
void code4writeObserver(CODE4* c, engine::WriteObserver observer, void* context);

// Settings: each returns the previous value; -5 only reads.
int code4accessMode(CODE4* c, int v);
int code4readOnly(CODE4* c, int v);
int code4optimize(CODE4* c, int v);
int code4optimizeWrite(CODE4* c, int v);
int code4fileFlush(CODE4* c, int v);
int code4autoOpen(CODE4* c, int v);
int code4safety(CODE4* c, int v);
int code4singleOpen(CODE4* c, int v);
int code4createTemp(CODE4* c, int v);
int code4lockAttempts(CODE4* c, int v);
int code4lockAttemptsSingle(CODE4* c, int v);
int code4lockDelay(CODE4* c, int v);
int code4lockEnforce(CODE4* c, int v);
int code4readLock(CODE4* c, int v);
int code4unlockAutoSetVB(CODE4* c, int v);
int code4log(CODE4* c, int v);
int code4codePage(CODE4* c, int v);
int code4collatingSequence(CODE4* c, int v);
int code4errOff(CODE4* c, int v);
int code4errOpen(CODE4* c, int v);
int code4errCreate(CODE4* c, int v);
int code4errExpr(CODE4* c, int v);
int code4errFieldName(CODE4* c, int v);
int code4errGo(CODE4* c, int v);
int code4errRelate(CODE4* c, int v);
int code4errSkip(CODE4* c, int v);
int code4errTagName(CODE4* c, int v);
int code4memExpandBlock(CODE4* c, int v);
int code4memExpandData(CODE4* c, int v);
int code4memExpandIndex(CODE4* c, int v);
int code4memExpandLock(CODE4* c, int v);
int code4memExpandTag(CODE4* c, int v);
int code4memStartBlock(CODE4* c, int v);
int code4memStartData(CODE4* c, int v);
int code4memStartIndex(CODE4* c, int v);
int code4memStartLock(CODE4* c, int v);
int code4memStartTag(CODE4* c, int v);
int code4memSizeSortBuffer(CODE4* c, int v);
int code4memSizeBlock(CODE4* c, int v);
int code4memSizeMemo(CODE4* c, int v);

// Tables.
DATA4* d4open(CODE4* c, const char* name);
DATA4* d4create(CODE4* c, const char* name, const FIELD4INFO* fields, const TAG4INFO* tags);
int d4close(DATA4* d);
int d4remove(DATA4* d);
const char* d4alias(DATA4* d);
void d4aliasSet(DATA4* d, const char* alias);
int d4numFields(DATA4* d);
long d4recWidth_v(DATA4* d);
char* d4record(DATA4* d);

// Records.
int d4appendBlank(DATA4* d);
int d4appendStartVB(DATA4* d, int useMemoEntries);
int d4append(DATA4* d);
int d4writeVB(DATA4* d, long rec);
int d4changedVB(DATA4* d, int flag);
int d4flush(DATA4* d);
// The number of the table's indexes held (Table::holdIndexes); code4releaseIndexHolds
// lets every hold of the thread go.
int d4holdIndexes(DATA4* d);
void code4releaseIndexHolds();
int d4refresh(DATA4* d);
int d4refreshRecord(DATA4* d);
int d4freeBlocks(DATA4* d);
int d4blank(DATA4* d);
int d4delete(DATA4* d);
int d4recall(DATA4* d);
int d4deleted(DATA4* d);
int d4pack(DATA4* d);
int d4memoCompress(DATA4* d);

// Navigation.
int d4go(DATA4* d, long rec);
int d4top(DATA4* d);
int d4bottom(DATA4* d);
int d4skip(DATA4* d, long n);
int d4goEof(DATA4* d);
int d4eof(DATA4* d);
long d4recNo(DATA4* d);
long d4recCountDo(DATA4* d);

// Locks.
int d4lock(DATA4* d, long rec);
int d4lockAll(DATA4* d);
int d4lockFile(DATA4* d);
// The append bytes held until d4unlockAppend or d4unlock: no other workstation appends meanwhile.
int d4lockAppend(DATA4* d);
void d4unlockAppend(DATA4* d);
// 1 when another open of the file holds its append bytes now (looked at once, no wait).
int d4appendHeldElsewhere(DATA4* d);
int d4lockTest(DATA4* d, long rec);
int d4lockAdd(DATA4* d, long rec);
int d4unlock(DATA4* d);

// Fields.
FIELD4* d4fieldJVB(DATA4* d, int n);
int d4fieldNumber(DATA4* d, const char* name);
const char* f4name(FIELD4* f);
int f4type(FIELD4* f);
int f4len(FIELD4* f);
int f4decimals(FIELD4* f);
char* f4ptr(FIELD4* f);
void f4assignNVB(FIELD4* f, const char* text, int len);
void f4assign(FIELD4* f, const char* text);
void f4assignLong(FIELD4* f, long v);
void f4assignDouble(FIELD4* f, double v);
long f4long(FIELD4* f);
double f4double(FIELD4* f);
int f4memoAssign(FIELD4* f, const char* text);
int f4memoAssignN(FIELD4* f, const char* data, unsigned long len);
unsigned long f4memoLenVB(FIELD4* f);
const char* f4memoPtr(FIELD4* f); // NUL-terminated; binary memos may hold NULs before it
void f4memoFree(FIELD4* f);

// Expressions over a table's current record.
EXPR4* expr4parseVB(DATA4* d, const char* text); // 0 when unparsable (code pending)
int expr4true(EXPR4* e); // 1 true, 0 false (or not logical)
int expr4typeVB(EXPR4* e); // 'C' 'N' 'D' 'L'
const char* expr4source(EXPR4* e);
void expr4freeVB(EXPR4* e);

// Index files (paths without an extension get ".CDX"; i4create with a null name
// makes the production index).
INDEX4* i4open(DATA4* d, const char* name);
// The table's open index of that file (the path compared without regard to case), else 0.
INDEX4* d4index(DATA4* d, const char* name);
INDEX4* i4create(DATA4* d, const char* name, const TAG4INFO* tags);
int i4close(INDEX4* i);
int i4reindex(INDEX4* i);
int d4reindex(DATA4* d);
int d4check(DATA4* d);

// Tags and seeks.
TAG4* d4tag(DATA4* d, const char* name);
TAG4* d4tagDefault(DATA4* d);
TAG4* d4tagSelected(DATA4* d);
void d4tagSelect(DATA4* d, TAG4* t); // null = record order
TAG4* d4tagNext(DATA4* d, TAG4* t); // null gives the first; null after the last
int d4tagSync(DATA4* d, TAG4* t);
// 1 when the selected tag's entry the current record was reached through is the one its
// bytes give (Table::entryAgrees), else 0.
int d4entryAgrees(DATA4* d);
const char* t4alias(TAG4* t);
// The current record's key in tag t: copies at most bufLen - 1 bytes and a NUL into
// buf, its type code ('C' 'N' 'D' 'L') into *type; returns the key length.
int t7key_value(TAG4* t, char* buf, int bufLen, char* type);
int d4seek(DATA4* d, const char* key);
int d4seekNext(DATA4* d, const char* key);
double d4position(DATA4* d);
int d4positionSet(DATA4* d, double x);

// Bytes and dates. Dates are "yyyymmdd"; date4today writes 8 characters and a NUL.
void u4memCpy(char* dest, const char* src, long len);
unsigned u4ncpy(char* dest, const char* src, unsigned len); // at most len - 1, NUL-ended
void date4today(char* out);
int date4year_v(const char* date);
int date4month_v(const char* date);
int date4day_v(const char* date);
