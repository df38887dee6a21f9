#pragma once
// The engine's routines as the data layer calls them. Numbers and objects pass through
// unchanged; text crosses here: the engine keeps CP1250 bytes, the programs QString.
// File paths go to the engine in the file system's encoding.
//
// The routines live in namespace cb so that the data layer's calls never meet the
// engine's own byte-text declarations of platform/engine/c4.h.

#include <QString>

namespace engine {
class Engine;
class Table;
class Field;
class Index;
class Tag;
using WriteObserver = int (*)(void* context, Table& table, long rec, const char* image, bool append);
} // namespace engine

using CODE4 = engine::Engine;
using DATA4 = engine::Table;
using FIELD4 = engine::Field;
using INDEX4 = engine::Index;
using TAG4 = engine::Tag;
struct EXPR4;
struct FIELD4INFO;
struct TAG4INFO;

namespace cb {

// Start, settings and end. Each setting returns the previous value; -5 only reads.
CODE4* d4init_v();
int code4initUndo(CODE4* c);
int code4close(CODE4* c);
int code4accessMode(CODE4* c, int v);
int code4readOnly(CODE4* c, int v);
int code4optimize(CODE4* c, int v);
int code4optimizeWrite(CODE4* c, int v);
int code4fileFlush(CODE4* c, int v);
int code4syncNoted(CODE4* c);
void code4writeObserver(CODE4* c, engine::WriteObserver observer, void* context);
int code4autoOpen(CODE4* c, int v);
int code4safety(CODE4* c, int v);
int code4singleOpen(CODE4* c, int v);
int code4errOff(CODE4* c, int v);
int code4errOpen(CODE4* c, int v);
int code4errCreate(CODE4* c, int v);
int code4errExpr(CODE4* c, int v);
int code4errFieldName(CODE4* c, int v);
int code4errGo(CODE4* c, int v);
int code4errSkip(CODE4* c, int v);
int code4errTagName(CODE4* c, int v);
int code4memStartData(CODE4* c, int v);
int code4memStartBlock(CODE4* c, int v);
int code4memSizeBlock(CODE4* c, int v);
int code4memSizeMemo(CODE4* c, int v);
int code4lockAttempts(CODE4* c, int v);
int code4lockAttemptsSingle(CODE4* c, int v);
int code4lockDelay(CODE4* c, int v);
int code4lockEnforce(CODE4* c, int v);
int code4readLock(CODE4* c, int v);
// With 0: the pending error code, which is then cleared; -5 reads it unchanged.
int code4errorCode(CODE4* c, int v);
QString code4indexExtensionVB(CODE4* c);
int code4lock(CODE4* c);
void code4lockClear(CODE4* c);
int code4unlock(CODE4* c);

// Tables. Paths without extension.
DATA4* d4open(CODE4* c, const QString& path);
DATA4* d4create(CODE4* c, const QString& path, const FIELD4INFO* fields, const TAG4INFO* tags);
int d4close(DATA4* d);
int d4remove(DATA4* d);
int d4check(DATA4* d);
int d4pack(DATA4* d);
int d4memoCompress(DATA4* d);
QString d4alias(DATA4* d);
void d4aliasSet(DATA4* d, const QString& alias);
int d4numFields(DATA4* d);
long d4recWidth_v(DATA4* d);
// The record buffer itself: d4recWidth_v raw bytes (deleted mark first).
char* d4record(DATA4* d);
// The engine object a table belongs to (nullptr for nullptr).
CODE4* d4codeBase(DATA4* d);

INDEX4* i4open(DATA4* d, const QString& path);
INDEX4* i4create(DATA4* d, const QString& path, const TAG4INFO* tags);
int i4close(INDEX4* i);

// Navigation.
int d4top(DATA4* d);
int d4bottom(DATA4* d);
int d4go(DATA4* d, long rec);
int d4goEof(DATA4* d);
int d4skip(DATA4* d, long n);
int d4seek(DATA4* d, const QString& key);
int d4seekNext(DATA4* d, const QString& key);
int d4positionSet(DATA4* d, double x);
double d4position(DATA4* d);
long d4recNo(DATA4* d);
long d4recCountDo(DATA4* d);
int d4eof(DATA4* d);

// Tags.
TAG4* d4tag(DATA4* d, const QString& name);
TAG4* d4tagDefault(DATA4* d);
TAG4* d4tagSelected(DATA4* d);
void d4tagSelect(DATA4* d, TAG4* t);
TAG4* d4tagNext(DATA4* d, TAG4* t);
int d4tagSync(DATA4* d, TAG4* t);
int d4entryAgrees(DATA4* d);
QString t4alias(TAG4* t);
// The current record's key in tag t and its type code ("C", "N", "D", "L"); the result
// is the key's length in bytes, below 0 on failure.
int t7key_value(TAG4* t, QString& key, QString& type);

// Records.
int d4appendBlank(DATA4* d);
int d4appendStartVB(DATA4* d, int useMemoEntries);
int d4append(DATA4* d);
int d4writeVB(DATA4* d, long rec);
int d4changedVB(DATA4* d, int flag);
int d4flush(DATA4* d);
int d4holdIndexes(DATA4* d);
void code4releaseIndexHolds();
int d4refresh(DATA4* d);
int d4refreshRecord(DATA4* d);
int d4freeBlocks(DATA4* d);
int d4blank(DATA4* d);
int d4delete(DATA4* d);
int d4recall(DATA4* d);
int d4deleted(DATA4* d);

// Locks: 0 locked, 50 held by another, below 0 an error.
int d4lock(DATA4* d, long rec);
int d4lockAll(DATA4* d);
int d4lockFile(DATA4* d);
int d4lockAppend(DATA4* d);
void d4unlockAppend(DATA4* d);
int d4appendHeldElsewhere(DATA4* d);
int d4lockTest(DATA4* d, long rec);
int d4lockAdd(DATA4* d, long rec);
int d4unlock(DATA4* d);

// Fields.
FIELD4* d4fieldJVB(DATA4* d, int n);
int d4fieldNumber(DATA4* d, const QString& name);
QString f4name(FIELD4* f);
// The engine's type letter ('C', 'N', 'D', 'M' ...), 0 for nullptr.
int f4type(FIELD4* f);
int f4len(FIELD4* f);
int f4decimals(FIELD4* f);
// The raw contents of the field, f4len characters.
QString f4ptr(FIELD4* f);
// Stores the first len characters of text (the engine pads or cuts to the width).
void f4assignNVB(FIELD4* f, const QString& text, int len);
void f4assignLong(FIELD4* f, long v);
void f4assignDouble(FIELD4* f, double v);
long f4long(FIELD4* f);
double f4double(FIELD4* f);
int f4memoAssign(FIELD4* f, const QString& text);
int f4memoAssignN(FIELD4* f, const QString& text, unsigned long len);
unsigned long f4memoLenVB(FIELD4* f);
QString f4memoPtr(FIELD4* f);
void f4memoFree(FIELD4* f);

// Expressions.
EXPR4* expr4parseVB(DATA4* d, const QString& text);
int expr4true(EXPR4* e);
// The type letter of the expression's value ("L" logical), "" for nullptr.
QString expr4typeVB(EXPR4* e);
QString expr4source(EXPR4* e);
void expr4freeVB(EXPR4* e);

// Dates ("yyyymmdd").
QString date4today();
int date4year_v(const QString& date);
int date4month_v(const QString& date);
int date4day_v(const QString& date);

} // namespace cb
