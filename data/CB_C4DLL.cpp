/*
 * Forwards the data layer's calls to the engine's global routines, mostly of the same names, and
 * converts text on the way. Names, keys, field texts and expressions are encoded to CP1250 and
 * file paths to the file system's encoding; texts coming back are decoded into QString. Handles,
 * numbers and result codes go through as they are, and this layer keeps no state of its own. The
 * leading :: on the forwarded calls is essential: inside namespace cb the plain name would find
 * the wrapper itself and recurse.
 */
#include "data/CB_C4DLL.h"

#include "platform/engine/c4.h"
#include "platform/text/cp1250.h"

#include <QByteArray>
#include <QFile>
#include <cstring>

namespace {

// The array owns the bytes, so a constData() pointer taken from it is good only while it lives. In
// the one-line wrappers the temporary lasts until the end of the full expression, which covers the
// engine call; storing the pointer for later would leave it dangling.
QByteArray bytes(const QString& text) { return cp1250::fromUnicode(text); }
// Kept apart from bytes() because the operating system reads these names: "ł" is the single byte
// B3 in CP1250 but C5 82 in UTF-8, so the wrong encoding would name another file.
QByteArray pathBytes(const QString& path) { return QFile::encodeName(path); }
// A null pointer gives a null QString, since strlen must not be called on one. Decoding ends at
// the first NUL, so this suits C strings only; f4ptr and f4memoPtr decode by length instead.
QString text(const char* s) { return s ? cp1250::toUnicode(s, std::strlen(s)) : QString(); }

} // namespace

namespace cb {

CODE4* d4init_v() { return ::d4init_v(); }
int code4initUndo(CODE4* c) { return ::code4initUndo(c); }
int code4close(CODE4* c) { return ::code4close(c); }
int code4accessMode(CODE4* c, int v) { return ::code4accessMode(c, v); }
int code4readOnly(CODE4* c, int v) { return ::code4readOnly(c, v); }
int code4optimize(CODE4* c, int v) { return ::code4optimize(c, v); }
int code4optimizeWrite(CODE4* c, int v) { return ::code4optimizeWrite(c, v); }
int code4fileFlush(CODE4* c, int v) { return ::code4fileFlush(c, v); }
int code4syncNoted(CODE4* c) { return ::code4syncNoted(c); }
// The observer receives the record image as raw bytes, with no conversion to QString. The context
// pointer is handed on untouched and nothing here keeps its target alive, so the caller must do so
// for as long as the observer may be called.
void code4writeObserver(CODE4* c, engine::WriteObserver observer, void* context)
{
    ::code4writeObserver(c, observer, context);
}
int code4autoOpen(CODE4* c, int v) { return ::code4autoOpen(c, v); }
int code4safety(CODE4* c, int v) { return ::code4safety(c, v); }
int code4singleOpen(CODE4* c, int v) { return ::code4singleOpen(c, v); }
int code4errOff(CODE4* c, int v) { return ::code4errOff(c, v); }
int code4errOpen(CODE4* c, int v) { return ::code4errOpen(c, v); }
int code4errCreate(CODE4* c, int v) { return ::code4errCreate(c, v); }
int code4errExpr(CODE4* c, int v) { return ::code4errExpr(c, v); }
int code4errFieldName(CODE4* c, int v) { return ::code4errFieldName(c, v); }
int code4errGo(CODE4* c, int v) { return ::code4errGo(c, v); }
int code4errSkip(CODE4* c, int v) { return ::code4errSkip(c, v); }
int code4errTagName(CODE4* c, int v) { return ::code4errTagName(c, v); }
int code4memStartData(CODE4* c, int v) { return ::code4memStartData(c, v); }
int code4memStartBlock(CODE4* c, int v) { return ::code4memStartBlock(c, v); }
int code4memSizeBlock(CODE4* c, int v) { return ::code4memSizeBlock(c, v); }
int code4memSizeMemo(CODE4* c, int v) { return ::code4memSizeMemo(c, v); }
int code4lockAttempts(CODE4* c, int v) { return ::code4lockAttempts(c, v); }
int code4lockAttemptsSingle(CODE4* c, int v) { return ::code4lockAttemptsSingle(c, v); }
int code4lockDelay(CODE4* c, int v) { return ::code4lockDelay(c, v); }
int code4lockEnforce(CODE4* c, int v) { return ::code4lockEnforce(c, v); }
int code4readLock(CODE4* c, int v) { return ::code4readLock(c, v); }
int code4errorCode(CODE4* c, int v) { return ::code4errorCode(c, v); }
QString code4indexExtensionVB(CODE4* c) { return text(::code4indexExtensionVB(c)); }
int code4lock(CODE4* c) { return ::code4lock(c); }
void code4lockClear(CODE4* c) { ::code4lockClear(c); }
int code4unlock(CODE4* c) { return ::code4unlock(c); }

DATA4* d4open(CODE4* c, const QString& path) { return ::d4open(c, pathBytes(path).constData()); }
DATA4* d4create(CODE4* c, const QString& path, const FIELD4INFO* fields, const TAG4INFO* tags)
{
    // Only the path is converted; the field and tag descriptions reach the engine exactly as the
    // caller filled them.
    return ::d4create(c, pathBytes(path).constData(), fields, tags);
}
int d4close(DATA4* d) { return ::d4close(d); }
int d4remove(DATA4* d) { return ::d4remove(d); }
int d4check(DATA4* d) { return ::d4check(d); }
int d4pack(DATA4* d) { return ::d4pack(d); }
int d4memoCompress(DATA4* d) { return ::d4memoCompress(d); }
QString d4alias(DATA4* d) { return text(::d4alias(d)); }
void d4aliasSet(DATA4* d, const QString& alias) { ::d4aliasSet(d, bytes(alias).constData()); }
int d4numFields(DATA4* d) { return ::d4numFields(d); }
long d4recWidth_v(DATA4* d) { return ::d4recWidth_v(d); }
// Text read or written through this pointer bypasses the conversion, so it must be handled as
// CP1250.
char* d4record(DATA4* d) { return ::d4record(d); }
CODE4* d4codeBase(DATA4* d) { return d ? &d->engine() : nullptr; }

INDEX4* i4open(DATA4* d, const QString& path) { return ::i4open(d, pathBytes(path).constData()); }
INDEX4* i4create(DATA4* d, const QString& path, const TAG4INFO* tags)
{
    // An empty name makes the production index.
    if (path.isEmpty()) return ::i4create(d, nullptr, tags);
    // An encoded empty path would be a non-null pointer to "", not the nullptr passed above, hence
    // the separate branch. i4open makes no such distinction.
    return ::i4create(d, pathBytes(path).constData(), tags);
}
int i4close(INDEX4* i) { return ::i4close(i); }

int d4top(DATA4* d) { return ::d4top(d); }
int d4bottom(DATA4* d) { return ::d4bottom(d); }
int d4go(DATA4* d, long rec) { return ::d4go(d, rec); }
int d4goEof(DATA4* d) { return ::d4goEof(d); }
int d4skip(DATA4* d, long n) { return ::d4skip(d, n); }
// The key goes over as a C string without a length, so it cannot carry an embedded NUL.
int d4seek(DATA4* d, const QString& key) { return ::d4seek(d, bytes(key).constData()); }
int d4seekNext(DATA4* d, const QString& key) { return ::d4seekNext(d, bytes(key).constData()); }
int d4positionSet(DATA4* d, double x) { return ::d4positionSet(d, x); }
double d4position(DATA4* d) { return ::d4position(d); }
long d4recNo(DATA4* d) { return ::d4recNo(d); }
long d4recCountDo(DATA4* d) { return ::d4recCountDo(d); }
int d4eof(DATA4* d) { return ::d4eof(d); }

TAG4* d4tag(DATA4* d, const QString& name) { return ::d4tag(d, bytes(name).constData()); }
TAG4* d4tagDefault(DATA4* d) { return ::d4tagDefault(d); }
TAG4* d4tagSelected(DATA4* d) { return ::d4tagSelected(d); }
void d4tagSelect(DATA4* d, TAG4* t) { ::d4tagSelect(d, t); }
TAG4* d4tagNext(DATA4* d, TAG4* t) { return ::d4tagNext(d, t); }
int d4tagSync(DATA4* d, TAG4* t) { return ::d4tagSync(d, t); }
int d4entryAgrees(DATA4* d) { return ::d4entryAgrees(d); }
QString t4alias(TAG4* t) { return text(::t4alias(t)); }
// Both key and type are overwritten on every call, also on failure, when key becomes empty. The
// engine's result is returned unclamped, so it can be larger than the length of key.
int t7key_value(TAG4* t, QString& key, QString& type)
{
    char buf[512];
    char kind = 0;
    buf[0] = 0;
    const int n = ::t7key_value(t, buf, sizeof buf, &kind);
    // Limits the decoded length to what buf can hold, leaving out its last byte: -1 gives 0, 20
    // gives 20, and 600 gives 511 although 600 is still returned.
    const int shown = n < 0 ? 0 : (n < int(sizeof buf) ? n : int(sizeof buf) - 1);
    key = cp1250::toUnicode(buf, std::size_t(shown));
    // Without the test a kind of 0 would become a one-character string holding NUL, which is not
    // empty.
    type = kind ? QString(QChar(kind)) : QString();
    return n;
}

int d4appendBlank(DATA4* d) { return ::d4appendBlank(d); }
int d4appendStartVB(DATA4* d, int useMemoEntries) { return ::d4appendStartVB(d, useMemoEntries); }
int d4append(DATA4* d) { return ::d4append(d); }
int d4writeVB(DATA4* d, long rec) { return ::d4writeVB(d, rec); }
int d4changedVB(DATA4* d, int flag) { return ::d4changedVB(d, flag); }
int d4flush(DATA4* d) { return ::d4flush(d); }
int d4holdIndexes(DATA4* d) { return ::d4holdIndexes(d); }
void code4releaseIndexHolds() { ::code4releaseIndexHolds(); }
int d4refresh(DATA4* d) { return ::d4refresh(d); }
int d4refreshRecord(DATA4* d) { return ::d4refreshRecord(d); }
int d4freeBlocks(DATA4* d) { return ::d4freeBlocks(d); }
int d4blank(DATA4* d) { return ::d4blank(d); }
int d4delete(DATA4* d) { return ::d4delete(d); }
int d4recall(DATA4* d) { return ::d4recall(d); }
int d4deleted(DATA4* d) { return ::d4deleted(d); }

int d4lock(DATA4* d, long rec) { return ::d4lock(d, rec); }
int d4lockAll(DATA4* d) { return ::d4lockAll(d); }
int d4lockFile(DATA4* d) { return ::d4lockFile(d); }
int d4lockAppend(DATA4* d) { return ::d4lockAppend(d); }
void d4unlockAppend(DATA4* d) { ::d4unlockAppend(d); }
int d4appendHeldElsewhere(DATA4* d) { return ::d4appendHeldElsewhere(d); }
int d4lockTest(DATA4* d, long rec) { return ::d4lockTest(d, rec); }
int d4lockAdd(DATA4* d, long rec) { return ::d4lockAdd(d, rec); }
int d4unlock(DATA4* d) { return ::d4unlock(d); }

FIELD4* d4fieldJVB(DATA4* d, int n) { return ::d4fieldJVB(d, n); }
int d4fieldNumber(DATA4* d, const QString& name) { return ::d4fieldNumber(d, bytes(name).constData()); }
QString f4name(FIELD4* f) { return text(::f4name(f)); }
int f4type(FIELD4* f) { return f ? ::f4type(f) : 0; }
int f4len(FIELD4* f) { return ::f4len(f); }
int f4decimals(FIELD4* f) { return ::f4decimals(f); }
QString f4ptr(FIELD4* f)
{
    // A null field gives a null pointer and length 0, and so an empty text. The length is taken
    // from the field because fixed-width contents need no closing NUL; padding blanks stay in the
    // result.
    const char* p = f ? ::f4ptr(f) : nullptr;
    const int n = f ? ::f4len(f) : 0;
    return p && n > 0 ? cp1250::toUnicode(p, std::size_t(n)) : QString();
}
void f4assignNVB(FIELD4* f, const QString& text, int len)
{
    // QString::left returns the whole string for a negative count, so a negative len is turned
    // into 0 to store no characters. The cut is made in characters before encoding: "Łódź" with
    // len 3 stores "Łód". In this function text is the parameter and hides the helper of that
    // name.
    const QByteArray b = bytes(text.left(len < 0 ? 0 : len));
    ::f4assignNVB(f, b.constData(), int(b.size()));
}
void f4assignLong(FIELD4* f, long v) { ::f4assignLong(f, v); }
void f4assignDouble(FIELD4* f, double v) { ::f4assignDouble(f, v); }
long f4long(FIELD4* f) { return ::f4long(f); }
double f4double(FIELD4* f) { return ::f4double(f); }
int f4memoAssign(FIELD4* f, const QString& text)
{
    // Goes through the routine that takes a length, so a NUL inside the text does not end the
    // memo.
    const QByteArray b = bytes(text);
    return ::f4memoAssignN(f, b.constData(), static_cast<unsigned long>(b.size()));
}
int f4memoAssignN(FIELD4* f, const QString& text, unsigned long len)
{
    const QByteArray b = bytes(text.left(qsizetype(len)));
    // Passes the number of bytes really encoded, not len, which may exceed the text; the engine is
    // thus never told to read past b.
    return ::f4memoAssignN(f, b.constData(), static_cast<unsigned long>(b.size()));
}
unsigned long f4memoLenVB(FIELD4* f) { return ::f4memoLenVB(f); }
QString f4memoPtr(FIELD4* f)
{
    // Binary memos may hold NUL bytes: take the stored length, not the C string.
    const char* p = ::f4memoPtr(f);
    const unsigned long n = p ? ::f4memoLenVB(f) : 0;
    // The decoded QString has its own storage, so it stays valid after f4memoFree.
    return n ? cp1250::toUnicode(p, std::size_t(n)) : QString();
}
void f4memoFree(FIELD4* f) { ::f4memoFree(f); }

// Encoding the source to CP1250 puts its text literals in the same bytes as the stored field
// contents.
EXPR4* expr4parseVB(DATA4* d, const QString& text) { return ::expr4parseVB(d, bytes(text).constData()); }
int expr4true(EXPR4* e) { return ::expr4true(e); }
QString expr4typeVB(EXPR4* e)
{
    // A null expression or a code of 0 or below gives an empty text; a code of 76 gives "L".
    const int t = e ? ::expr4typeVB(e) : 0;
    return t > 0 ? QString(QChar(t)) : QString();
}
QString expr4source(EXPR4* e) { return text(::expr4source(e)); }
void expr4freeVB(EXPR4* e) { ::expr4freeVB(e); }

QString date4today()
{
    // Room for eight digits and a closing NUL. It is zeroed first because exactly eight characters
    // are decoded below, whatever the engine writes.
    char buf[9] = {};
    ::date4today(buf);
    return QString::fromLatin1(buf, 8);
}
// Latin-1 is enough here, as digits have the same bytes in it as in CP1250.
int date4year_v(const QString& date) { return ::date4year_v(date.toLatin1().constData()); }
int date4month_v(const QString& date) { return ::date4month_v(date.toLatin1().constData()); }
int date4day_v(const QString& date) { return ::date4day_v(date.toLatin1().constData()); }

} // namespace cb
