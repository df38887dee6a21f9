/*
 * Turns C-style calls on plain pointers into method calls on the engine's C++ objects. A routine
 * checks its handle, converts C strings and null-ended lists into engine types, and forwards to
 * the Engine, Table, Field, Index or Tag behind it. d4init_v makes the engine that tables are
 * opened on, and code4initUndo deletes it, so that call comes last. Several routines that return a
 * pointer report failure as null and leave the code on the engine through setError. Apart from the
 * engine, the one object allocated here is EXPR4, which the caller frees.
 */
#include "platform/engine/c4.h"

#include "platform/engine/expr.h"
#include "platform/engine/index.h"

#include <cstring>
#include <memory>

using engine::Setting;

namespace {
// Common path of the setting routines below: each differs only in the Setting it names, so a new
// one needs just one more line of the same form.
int setv(CODE4* c, Setting s, int v) { return c ? c->set(s, v) : engine::e4parm; }

// Walks the array until an entry with a null name, so the caller must supply that end mark. A null
// array gives an empty list.
std::vector<engine::FieldSpec> fieldList(const FIELD4INFO* f)
{
    std::vector<engine::FieldSpec> v;
    for (; f && f->name; ++f) v.push_back({f->name, static_cast<char>(f->type), f->len, f->dec});
    return v;
}

// Ends at a null name like fieldList. A missing expression or filter becomes empty text, so no
// null pointer reaches the spec, and the numeric flags become true for whatever is not 0.
std::vector<engine::TagSpec> tagList(const TAG4INFO* t)
{
    std::vector<engine::TagSpec> v;
    for (; t && t->name; ++t)
        v.push_back({t->name, t->expression ? t->expression : "", t->filter ? t->filter : "", t->unique != 0,
                     t->descending != 0});
    return v;
}

// Reads two characters as a number, "07" giving 7, and answers 0 if either is not a digit. It
// needs no terminator after them, which lets the date routines point it into the middle of a
// longer string.
int twoDigits(const char* p)
{
    if (p[0] < '0' || p[0] > '9' || p[1] < '0' || p[1] > '9') return 0;
    return (p[0] - '0') * 10 + (p[1] - '0');
}

// True when the first eight characters are digits. The loop stops at the first other character,
// including the NUL, so a shorter string is not read past its end. Only digits are tested, not the
// calendar: "20241399" passes, and whatever follows the eighth character is ignored.
bool dateText(const char* d)
{
    if (!d) return false;
    for (int i = 0; i < 8; ++i)
        if (d[i] < '0' || d[i] > '9') return false;
    return true;
}
} // namespace

CODE4* d4init_v() { return new engine::Engine(); }

// The result of closing has to be kept before the delete, since it is what the caller gets back.
// The engine is deleted even when closeAll reports an error, so the handle must not be used again
// either way.
int code4initUndo(CODE4* c)
{
    if (!c) return engine::e4parm;
    int rc = c->closeAll();
    delete c;
    return rc;
}
int code4close(CODE4* c) { return c ? c->closeAll() : engine::e4parm; }
int code4flush(CODE4* c) { return c ? c->flushAll() : engine::e4parm; }
int code4unlock(CODE4* c) { return c ? c->unlockAll() : engine::e4parm; }
int code4lock(CODE4* c) { return c ? c->lockPending() : engine::e4parm; }
void code4lockClear(CODE4* c)
{
    if (c) c->lockClear();
}
int code4errorCode(CODE4* c, int v) { return c ? c->errorCode(v) : engine::e4parm; }
const char* code4indexExtensionVB(CODE4* c) { return c ? c->indexExtension() : ""; }
// This and code4optStart change no state; they only tell a null engine from a real one.
int code4optSuspend(CODE4* c) { return c ? 0 : engine::e4parm; }
int code4optStart(CODE4* c) { return c ? 0 : engine::e4parm; }
// The engine is only checked for null. syncNotedFiles takes no engine, so the call is not narrowed
// to the files of c.
int code4syncNoted(CODE4* c) { return c ? engine::syncNotedFiles() : engine::e4parm; }
void code4writeObserver(CODE4* c, engine::WriteObserver observer, void* context)
{
    if (c) c->setWriteObserver(observer, context);
}

int code4accessMode(CODE4* c, int v) { return setv(c, Setting::accessMode, v); }
int code4readOnly(CODE4* c, int v) { return setv(c, Setting::readOnly, v); }
int code4optimize(CODE4* c, int v) { return setv(c, Setting::optimize, v); }
int code4optimizeWrite(CODE4* c, int v) { return setv(c, Setting::optimizeWrite, v); }
int code4fileFlush(CODE4* c, int v) { return setv(c, Setting::fileFlush, v); }
int code4autoOpen(CODE4* c, int v) { return setv(c, Setting::autoOpen, v); }
int code4safety(CODE4* c, int v) { return setv(c, Setting::safety, v); }
int code4singleOpen(CODE4* c, int v) { return setv(c, Setting::singleOpen, v); }
int code4createTemp(CODE4* c, int v) { return setv(c, Setting::createTemp, v); }
int code4lockAttempts(CODE4* c, int v) { return setv(c, Setting::lockAttempts, v); }
int code4lockAttemptsSingle(CODE4* c, int v) { return setv(c, Setting::lockAttemptsSingle, v); }
int code4lockDelay(CODE4* c, int v) { return setv(c, Setting::lockDelay, v); }
int code4lockEnforce(CODE4* c, int v) { return setv(c, Setting::lockEnforce, v); }
int code4readLock(CODE4* c, int v) { return setv(c, Setting::readLock, v); }
int code4unlockAutoSetVB(CODE4* c, int v) { return setv(c, Setting::unlockAuto, v); }
int code4log(CODE4* c, int v) { return setv(c, Setting::log, v); }
int code4codePage(CODE4* c, int v) { return setv(c, Setting::codePage, v); }
int code4collatingSequence(CODE4* c, int v) { return setv(c, Setting::collatingSequence, v); }
int code4errOff(CODE4* c, int v) { return setv(c, Setting::errOff, v); }
int code4errOpen(CODE4* c, int v) { return setv(c, Setting::errOpen, v); }
int code4errCreate(CODE4* c, int v) { return setv(c, Setting::errCreate, v); }
int code4errExpr(CODE4* c, int v) { return setv(c, Setting::errExpr, v); }
int code4errFieldName(CODE4* c, int v) { return setv(c, Setting::errFieldName, v); }
int code4errGo(CODE4* c, int v) { return setv(c, Setting::errGo, v); }
int code4errRelate(CODE4* c, int v) { return setv(c, Setting::errRelate, v); }
int code4errSkip(CODE4* c, int v) { return setv(c, Setting::errSkip, v); }
int code4errTagName(CODE4* c, int v) { return setv(c, Setting::errTagName, v); }
int code4memExpandBlock(CODE4* c, int v) { return setv(c, Setting::memExpandBlock, v); }
int code4memExpandData(CODE4* c, int v) { return setv(c, Setting::memExpandData, v); }
int code4memExpandIndex(CODE4* c, int v) { return setv(c, Setting::memExpandIndex, v); }
int code4memExpandLock(CODE4* c, int v) { return setv(c, Setting::memExpandLock, v); }
int code4memExpandTag(CODE4* c, int v) { return setv(c, Setting::memExpandTag, v); }
int code4memStartBlock(CODE4* c, int v) { return setv(c, Setting::memStartBlock, v); }
int code4memStartData(CODE4* c, int v) { return setv(c, Setting::memStartData, v); }
int code4memStartIndex(CODE4* c, int v) { return setv(c, Setting::memStartIndex, v); }
int code4memStartLock(CODE4* c, int v) { return setv(c, Setting::memStartLock, v); }
int code4memStartTag(CODE4* c, int v) { return setv(c, Setting::memStartTag, v); }
int code4memSizeSortBuffer(CODE4* c, int v) { return setv(c, Setting::memSizeSortBuffer, v); }
int code4memSizeBlock(CODE4* c, int v) { return setv(c, Setting::memSizeBlock, v); }
int code4memSizeMemo(CODE4* c, int v) { return setv(c, Setting::memSizeMemo, v); }

DATA4* d4open(CODE4* c, const char* name)
{
    if (!c) return nullptr;
    // A missing name is recorded on the engine, so the caller can tell it from a null engine,
    // which has nowhere to keep an error code.
    if (!name || !*name) {
        c->setError(engine::e4open);
        return nullptr;
    }
    return c->open(name);
}

DATA4* d4create(CODE4* c, const char* name, const FIELD4INFO* fields, const TAG4INFO* tags)
{
    if (!c) return nullptr;
    // The field list is required, but tags may be null: tagList then yields an empty list and the
    // table is created without tag specs.
    if (!name || !*name || !fields) {
        c->setError(engine::e4create);
        return nullptr;
    }
    return c->create(name, fieldList(fields), tagList(tags));
}

// The table knows its engine, so closing and removing need no CODE4 from the caller.
int d4close(DATA4* d) { return d ? d->engine().close(d) : engine::e4parm; }
int d4remove(DATA4* d) { return d ? d->engine().remove(d) : engine::e4parm; }
const char* d4alias(DATA4* d) { return d ? d->alias().c_str() : ""; }
void d4aliasSet(DATA4* d, const char* a)
{
    if (d && a) d->setAlias(a);
}
int d4numFields(DATA4* d) { return d ? d->numFields() : engine::e4parm; }
long d4recWidth_v(DATA4* d) { return d ? d->recWidth() : 0; }
char* d4record(DATA4* d) { return d ? d->record() : nullptr; }

int d4appendBlank(DATA4* d) { return d ? d->appendBlank() : engine::e4parm; }
int d4appendStartVB(DATA4* d, int m) { return d ? d->appendStart(m != 0) : engine::e4parm; }
int d4append(DATA4* d) { return d ? d->append() : engine::e4parm; }
int d4writeVB(DATA4* d, long rec) { return d ? d->write(rec) : engine::e4parm; }
int d4changedVB(DATA4* d, int flag) { return d ? d->changed(flag) : engine::e4parm; }
int d4flush(DATA4* d) { return d ? d->flush() : engine::e4parm; }
// The result is a count of indexes, so a null table gives 0 here and not an error code.
int d4holdIndexes(DATA4* d) { return d ? d->holdIndexes() : 0; }
void code4releaseIndexHolds() { engine::releaseIndexHolds(); }
int d4refresh(DATA4* d) { return d ? d->refresh() : engine::e4parm; }
int d4refreshRecord(DATA4* d) { return d ? d->refreshRecord() : engine::e4parm; }
// Does exactly what d4refresh does; a change to Table::refresh reaches both.
int d4freeBlocks(DATA4* d) { return d ? d->refresh() : engine::e4parm; }
// Here and in d4delete and d4recall, 0 says only that there was a table to act on; the method
// called passes nothing back.
int d4blank(DATA4* d)
{
    if (!d) return engine::e4parm;
    d->blank();
    return 0;
}
int d4delete(DATA4* d)
{
    if (!d) return engine::e4parm;
    d->deleteRecord();
    return 0;
}
int d4recall(DATA4* d)
{
    if (!d) return engine::e4parm;
    d->recall();
    return 0;
}
// A null table answers 0, the same as a record that is not deleted, so this cannot serve as a
// check of the handle.
int d4deleted(DATA4* d) { return d && d->deleted() ? 1 : 0; }
int d4pack(DATA4* d) { return d ? d->pack() : engine::e4parm; }
int d4memoCompress(DATA4* d) { return d ? d->memoCompress() : engine::e4parm; }

int d4go(DATA4* d, long rec) { return d ? d->go(rec) : engine::e4parm; }
int d4top(DATA4* d) { return d ? d->top() : engine::e4parm; }
int d4bottom(DATA4* d) { return d ? d->bottom() : engine::e4parm; }
int d4skip(DATA4* d, long n) { return d ? d->skip(n) : engine::e4parm; }
int d4goEof(DATA4* d) { return d ? d->goEof() : engine::e4parm; }
int d4eof(DATA4* d) { return d && d->eof() ? 1 : 0; }
long d4recNo(DATA4* d) { return d ? d->recNo() : 0; }
long d4recCountDo(DATA4* d) { return d ? d->recCount() : long(engine::e4parm); }

int d4lock(DATA4* d, long rec) { return d ? d->lock(rec) : engine::e4parm; }
int d4lockAll(DATA4* d) { return d ? d->lockAll() : engine::e4parm; }
int d4lockFile(DATA4* d) { return d ? d->lockFile() : engine::e4parm; }
int d4lockAppend(DATA4* d) { return d ? d->lockAppend() : engine::e4parm; }
void d4unlockAppend(DATA4* d)
{
    if (d) d->unlockAppendHold();
}
int d4appendHeldElsewhere(DATA4* d) { return d && d->appendHeldElsewhere() ? 1 : 0; }
int d4lockTest(DATA4* d, long rec) { return d && d->lockTest(rec) ? 1 : 0; }
// Locks nothing by itself: the record joins the engine's pending list, and code4lock later tries
// that whole list. The 0 therefore does not mean the lock is held.
int d4lockAdd(DATA4* d, long rec)
{
    if (!d) return engine::e4parm;
    d->engine().lockAdd(d, rec);
    return 0;
}
int d4unlock(DATA4* d) { return d ? d->unlock() : engine::e4parm; }

FIELD4* d4fieldJVB(DATA4* d, int n) { return d ? d->field(n) : nullptr; }
// Field numbers are positive, so 0 stands for not found, and a null name takes the same path. The
// return value is e4fieldName in either case; the errFieldName setting decides only whether the
// engine's error code is set as well.
int d4fieldNumber(DATA4* d, const char* name)
{
    if (!d) return engine::e4parm;
    int n = name ? d->fieldNumber(name) : 0;
    if (n > 0) return n;
    if (d->engine().setting(Setting::errFieldName)) d->engine().setError(engine::e4fieldName);
    return engine::e4fieldName;
}
const char* f4name(FIELD4* f) { return f ? f->name() : ""; }
int f4type(FIELD4* f) { return f ? f->type() : 0; }
int f4len(FIELD4* f) { return f ? f->len() : 0; }
int f4decimals(FIELD4* f) { return f ? f->decimals() : 0; }
char* f4ptr(FIELD4* f) { return f ? f->ptr() : nullptr; }
// Takes the length from the caller, so the text needs no NUL at its end. Null text or a length of
// 0 or less assigns an empty value, and the sign check must come before the cast, which would turn
// -1 into a huge size.
void f4assignNVB(FIELD4* f, const char* text, int len)
{
    if (f) f->assign(text && len > 0 ? std::string_view(text, static_cast<std::size_t>(len)) : std::string_view());
}
// The length is found by looking for the NUL, so text holding NULs of its own needs f4assignNVB.
void f4assign(FIELD4* f, const char* text)
{
    if (f) f->assign(text ? std::string_view(text) : std::string_view());
}
void f4assignLong(FIELD4* f, long v)
{
    if (f) f->assignLong(v);
}
void f4assignDouble(FIELD4* f, double v)
{
    if (f) f->assignDouble(v);
}
long f4long(FIELD4* f) { return f ? f->asLong() : 0; }
double f4double(FIELD4* f) { return f ? f->asDouble() : 0.0; }
int f4memoAssign(FIELD4* f, const char* text)
{
    return f ? f->memoAssign(text ? std::string_view(text) : std::string_view()) : engine::e4parm;
}
// The explicit length lets a memo hold NUL bytes, which f4memoAssign would take as the end. Null
// data stores an empty memo whatever len says.
int f4memoAssignN(FIELD4* f, const char* data, unsigned long len)
{
    return f ? f->memoAssign(data ? std::string_view(data, len) : std::string_view()) : engine::e4parm;
}
unsigned long f4memoLenVB(FIELD4* f) { return f ? static_cast<unsigned long>(f->memoLen()) : 0; }
const char* f4memoPtr(FIELD4* f) { return f ? f->memo().data() : ""; }
void f4memoFree(FIELD4* f)
{
    if (f) f->memoFree();
}

// memmove keeps the copy right when the two ranges overlap, as when bytes shift within one record
// buffer.
void u4memCpy(char* dest, const char* src, long len)
{
    if (dest && src && len > 0) std::memmove(dest, src, static_cast<std::size_t>(len));
}
// Copies until the source ends or one byte is left for the NUL. With len 4, "abcdef" becomes "abc"
// and the result is 3. A null source gives an empty string, while a null dest or len 0 writes
// nothing.
unsigned u4ncpy(char* dest, const char* src, unsigned len)
{
    if (!dest || len == 0) return 0;
    unsigned n = 0;
    if (src)
        while (n + 1 < len && src[n]) dest[n] = src[n], ++n;
    dest[n] = 0;
    return n;
}
// The buffer must have room for nine bytes: eight digits and the NUL.
void date4today(char* out)
{
    if (!out) return;
    engine::today(out);
    out[8] = 0;
}
// The year is built from two pairs: "20240315" gives 20 * 100 + 24 = 2024, and the month and day
// routines read 3 and 15 from offsets 4 and 6. Text that fails dateText gives 0 in all three.
int date4year_v(const char* d) { return dateText(d) ? twoDigits(d) * 100 + twoDigits(d + 2) : 0; }
int date4month_v(const char* d) { return dateText(d) ? twoDigits(d + 4) : 0; }
int date4day_v(const char* d) { return dateText(d) ? twoDigits(d + 6) : 0; }

// A parsed expression with the table it is evaluated on. The expression is owned and goes with the
// struct; the table is only pointed to, so it must still be open when expr4true runs.
struct EXPR4 {
    DATA4* table;
    std::unique_ptr<engine::Expr> expr;
};

EXPR4* expr4parseVB(DATA4* d, const char* text)
{
    if (!d) return nullptr;
    int err = 0;
    auto e = engine::Expr::parse(*d, text ? text : "", &err);
    if (!e) {
        // A negative code from the parser is passed on as it is. If parsing failed without one,
        // the general e4expr is set, so a null result leaves an error code in both cases.
        d->engine().setError(err < 0 ? err : engine::e4expr);
        return nullptr;
    }
    return new EXPR4{d, std::move(e)};
}
// Record buffer and number are fetched at each call, so one parsed expression can be tested again
// after every move of the table. A null handle gives e4parm, so compare with 1 and do not just
// test for non-zero.
int expr4true(EXPR4* e)
{
    if (!e) return engine::e4parm;
    return e->expr->isTrue(e->table->record(), e->table->recNo()) ? 1 : 0;
}
int expr4typeVB(EXPR4* e) { return e ? e->expr->type() : 0; }
const char* expr4source(EXPR4* e) { return e ? e->expr->source().c_str() : ""; }
// Deleting null does nothing, so the result of a failed parse may be passed in.
void expr4freeVB(EXPR4* e) { delete e; }

INDEX4* i4open(DATA4* d, const char* name)
{
    if (!d) return nullptr;
    if (!name || !*name) {
        d->engine().setError(engine::e4open);
        return nullptr;
    }
    return d->openIndex(name);
}
INDEX4* d4index(DATA4* d, const char* name)
{
    if (!d || !name) return nullptr;
    const std::string want = name;
    // Lengths are compared first, because std::equal here takes no end for the second string and
    // would run past a shorter one. The casts to unsigned char are needed since tolower is
    // undefined for negative values, which bytes above 127 can be where char is signed.
    auto same = [&](const std::string& path) {
        return path.size() == want.size() && std::equal(path.begin(), path.end(), want.begin(), [](char a, char b) {
                   return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
               });
    };
    // Finds only indexes already open and never opens one. Empty slots in the list are skipped,
    // and a miss sets no error, unlike i4open with an empty name.
    for (const auto& idx : d->indexes())
        if (idx && same(idx->path())) return idx.get();
    return nullptr;
}
INDEX4* i4create(DATA4* d, const char* name, const TAG4INFO* tags)
{
    if (!d) return nullptr;
    return d->createIndex(name ? name : "", tagList(tags));
}
// An index is closed by the table it belongs to, which is reached from the index itself.
int i4close(INDEX4* i) { return i ? i->table().closeIndex(i) : engine::e4parm; }
int i4reindex(INDEX4* i) { return i ? i->reindex() : engine::e4parm; }
int d4reindex(DATA4* d) { return d ? d->reindex() : engine::e4parm; }
int d4check(DATA4* d) { return d ? d->check() : engine::e4parm; }

// Whether a miss also sets an error on the engine depends on the errTagName setting; callers that
// only probe for a tag can switch it off. The result is null in both cases.
TAG4* d4tag(DATA4* d, const char* name)
{
    if (!d) return nullptr;
    TAG4* t = name ? d->tag(name) : nullptr;
    if (!t && d->engine().setting(Setting::errTagName)) d->engine().setError(engine::e4tagName);
    return t;
}
TAG4* d4tagDefault(DATA4* d) { return d ? d->tagDefault() : nullptr; }
TAG4* d4tagSelected(DATA4* d) { return d ? d->tagSelected() : nullptr; }
void d4tagSelect(DATA4* d, TAG4* t)
{
    // A tag of another table is ignored without an error, leaving the selection as it was;
    // otherwise the table would be ordered by keys that are not its own. Null passes the test on
    // purpose, as it selects record order.
    if (d && (!t || &t->index().table() == d)) d->selectTag(t);
}
TAG4* d4tagNext(DATA4* d, TAG4* t) { return d ? d->tagNext(t) : nullptr; }
int d4tagSync(DATA4* d, TAG4* t) { return d ? d->tagSync(t) : engine::e4parm; }
// A null table counts as agreeing and gives 1.
int d4entryAgrees(DATA4* d) { return !d || d->entryAgrees() ? 1 : 0; }
const char* t4alias(TAG4* t) { return t ? t->name().c_str() : ""; }
int t7key_value(TAG4* t, char* buf, int bufLen, char* type)
{
    if (!t || !buf || bufLen < 1) return engine::e4parm;
    const unsigned char* k = t->currentKey();
    // One byte is set aside for the NUL, so a 10-byte key in an 8-byte buffer is cut to 7 and the
    // result is 7, the number of bytes copied. Go by that number and not by strlen, since key
    // bytes may include NULs. The type pointer may be null when the caller does not need it.
    int n = std::min(t->keyLen(), bufLen - 1);
    std::memcpy(buf, k, static_cast<std::size_t>(n));
    buf[n] = 0;
    if (type) *type = t->keyType();
    return n;
}
// The key is measured up to its NUL, and a null key is searched for as an empty one. d4seekNext
// treats its key in the same way.
int d4seek(DATA4* d, const char* key) { return d ? d->seek(std::string_view(key ? key : "")) : engine::e4parm; }
int d4seekNext(DATA4* d, const char* key) { return d ? d->seekNext(std::string_view(key ? key : "")) : engine::e4parm; }
double d4position(DATA4* d) { return d ? d->position() : 0.0; }
int d4positionSet(DATA4* d, double x) { return d ? d->positionSet(x) : engine::e4parm; }
