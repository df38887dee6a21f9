#pragma once
// The table engine: FoxPro tables (DBF), memo files (FPT), compound indexes (CDX) and
// dBASE expressions. Text is CP1250 bytes throughout; the engine never converts text,
// never shows a window and never writes to the terminal. Failures are results: a
// negative error code, also kept as the engine's pending error code.
//
// Engine   one per process (settings, pending error code, open tables, pending locks)
// Table    one open table file with its record buffer, memo file and index files
// Field    one field of a table: typed access to its bytes in the record buffer

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Results of navigation, seeks and locks.
enum Result : int {
    r4success = 0,
    r4found = 1,
    r4after = 2, // only a following key was found
    r4eof = 3, // end of file
    r4bof = 4, // before the first record
    r4entry = 5, // no such record
    r4unique = 20, // a unique tag already holds the key
    r4locked = 50, // held by another
};

// Error codes (negative), kept as the pending error code.
enum Error : int {
    e4close = -10,
    e4create = -20,
    e4len = -30,
    e4lenSet = -40,
    e4width = -45, // a number too wide for its field: refused, the field keeps its value
    e4lock = -50,
    e4open = -60,
    e4read = -70,
    e4remove = -90,
    e4unlock = -110,
    e4write = -120,
    e4data = -200,
    e4fieldName = -210,
    e4fieldType = -220,
    e4recordLen = -230,
    e4index = -310,
    e4tagName = -330,
    e4unique = -340,
    e4tagInfo = -350,
    e4expr = -400, // expression: syntax
    e4exprType = -460, // expression: operand types do not fit
    e4exprFunc = -470, // expression: unknown function
    e4exprField = -490, // expression: unknown name
    e4memory = -920,
    e4parm = -930,
};

// Settings of the engine object. Each setting routine takes a value and returns the
// previous one; the value -5 only reads.
enum class Setting : int {
    accessMode, // 0 shared, 1 deny write, 2 deny all
    readOnly,
    optimize,
    optimizeWrite,
    fileFlush, // 1: a flush reaches the disk (fsync); 2: its files are noted for syncNotedFiles
    autoOpen, // 1: opening a table also opens its production index
    safety, // non-zero: create refuses to overwrite an existing file
    singleOpen, // non-zero: a table file opens once per engine
    createTemp,
    lockAttempts, // attempts per lock request (-1 = wait forever)
    lockAttemptsSingle,
    lockDelay, // hundredths of a second between attempts
    lockEnforce, // non-zero: a write needs the record's lock
    readLock,
    unlockAuto,
    log,
    codePage,
    collatingSequence,
    errOff,
    errOpen,
    errCreate,
    errExpr,
    errFieldName,
    errGo,
    errRelate,
    errSkip,
    errTagName,
    memExpandBlock,
    memExpandData,
    memExpandIndex,
    memExpandLock,
    memExpandTag,
    memStartBlock,
    memStartData,
    memStartIndex,
    memStartLock,
    memStartTag,
    memSizeSortBuffer,
    memSizeBlock,
    memSizeMemo, // block size of new memo files
    count_
};

// Access modes.
enum AccessMode : int { open4denyNone = 0, open4denyWrite = 1, open4denyRw = 2 };

struct FieldSpec {
    std::string name; // up to 10 characters
    char type = 'C'; // C N D L M G (F and other letters are kept as they are)
    int len = 0;
    int dec = 0;
};

struct TagSpec {
    std::string name; // up to 10 characters
    std::string expression; // key expression
    std::string filter; // FOR expression; empty = none
    bool unique = false;
    bool descending = false;
};

class Engine;
class Table;
class Index;
class Tag;
class Expr;
class DiskFile;
class MemoFile;
struct LockState;

class Field {
public:
    const char* name() const { return name_; }
    char type() const { return type_; }
    int len() const { return len_; }
    int decimals() const { return dec_; }
    int number() const { return number_; } // 1-based
    int offset() const { return offset_; } // in the record, after the deletion byte at 0
    bool isMemo() const { return type_ == 'M' || type_ == 'G'; }
    Table& table() const { return *table_; }

    // The raw bytes in the record buffer (len() bytes, not NUL-terminated).
    char* ptr() const;
    std::string_view bytes() const;

    // Copies the bytes, cutting or padding with blanks to the field length.
    void assign(std::string_view bytes);
    void assignLong(long value);
    // Right-aligned with the field's decimals. A value too wide for the field is refused:
    // the field keeps its value and e4width is pending (never the asterisks that no
    // reader takes for a number).
    void assignDouble(double value);
    long asLong() const;
    double asDouble() const;

    // Memo fields. The new contents are written to the memo file with the record.
    int memoAssign(std::string_view bytes);
    // The memo of the current record; loaded on first use, kept until the record changes.
    // An unreadable memo gives an empty text with the error code pending.
    std::string_view memo();
    long memoLen();
    void memoFree();

private:
    friend class Table;
    Table* table_ = nullptr;
    char name_[11] = {};
    char type_ = 'C';
    int len_ = 0;
    int dec_ = 0;
    int offset_ = 0;
    int number_ = 0;
    // memo state of the current record
    bool memoLoaded_ = false;
    bool memoChanged_ = false;
    std::string memo_;
};

class Table {
public:
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    Engine& engine() const { return *engine_; }
    const std::string& path() const { return path_; }
    const std::string& alias() const { return alias_; }
    void setAlias(std::string alias) { alias_ = std::move(alias); }

    int numFields() const { return static_cast<int>(fields_.size()); }
    Field* field(int number); // 1-based; nullptr when out of range
    int fieldNumber(std::string_view name) const; // 1-based; 0 when unknown
    int recWidth() const { return recLen_; }
    // The record buffer. A navigation only notes the record it lands on; its bytes are
    // read from the file on first use (here, or through a field).
    char* record()
    {
        loadRecord();
        return rec_.data();
    }
    uint8_t version() const { return version_; }
    bool hasMemo() const { return memo_ != nullptr; }

    // Record number and count. The count is read from the header on every call
    // (another process may have appended), checked against the file length.
    long recNo() const { return recNo_; }
    long recCount();
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }

    // Navigation (record order or the selected tag's order).
    int top();
    int bottom();
    int go(long rec);
    int skip(long n);
    int goEof();

    // Records.
    int appendStart(bool keepMemos);
    int append();
    int appendBlank();
    int write(long rec); // -1 = current
    int changed(int flag); // -1 reads; 0 clears; 1 marks changed; returns previous
    int flush();
    int refresh();
    int refreshRecord();
    void blank();
    void deleteRecord();
    void recall();
    bool deleted()
    {
        loadRecord();
        return rec_[0] == '*';
    }
    int pack();
    int memoCompress();

    // Index files and tags. An empty path creates the production index (the table's
    // own name with ".CDX"), which marks the table as having one.
    Index* openIndex(const std::string& path); // nullptr on failure (code pending)
    Index* createIndex(const std::string& path, const std::vector<TagSpec>& tags);
    int closeIndex(Index* index);
    const std::vector<std::unique_ptr<Index>>& indexes() const { return indexes_; }
    // Holds the shared lock of every index of the table between calls (Index::hold):
    // the number of indexes held.
    int holdIndexes();
    Tag* tag(std::string_view name) const;
    Tag* tagDefault() const; // the selected tag, else the first one
    Tag* tagSelected() const { return selected_; }
    void selectTag(Tag* t) { selected_ = t; }
    Tag* tagNext(Tag* t) const; // nullptr gives the first; nullptr after the last
    int tagSync(Tag* t);
    // Seeks in the selected tag: 0 found (the key begins with the text), r4after when
    // only a following key exists, r4eof at the end.
    int seek(std::string_view key);
    int seekNext(std::string_view key);
    double position();
    int positionSet(double x);
    int check(); // every index agrees with the table: 0 or e4index
    int reindex(); // rebuilds every index file
    const Field* fieldAt(int n) const;

    // Locks: byte ranges of the FoxPro convention, held by this table's own open file
    // description (two tables on one file exclude each other like two workstations).
    // 0 taken, r4locked held by another, or an error.
    int lock(long rec);
    int lockAll();
    int lockFile();
    bool lockTest(long rec);
    int unlock();
    // The append bytes held across appends until unlockAppendHold (or unlock): while this
    // table holds them no other workstation appends, so the number of the next record
    // is known before it is written (a journal writes it ahead).
    int lockAppend();
    void unlockAppendHold();
    // One look at the append bytes, without waiting: true when another open of the file
    // holds them (an append under way, or a holder that keeps them across appends).
    bool appendHeldElsewhere();

    // Kept writes (see WriteObserver): a record the observer keeps stays in the process
    // until Engine::writeKept. An appended record in the marked form: the file holds its
    // bytes with the deletion mark "*", its own mark stays in the process.
    bool hasKept() const { return !kept_.empty() || !marks_.empty(); }
    bool marked(long rec) const { return marks_.count(rec) != 0; }
    bool keeps(long rec) const { return kept_.count(rec) != 0; }
    // While the observer is told of a write: whether it changes the record's keys (kept,
    // the index takes the new keys at once while the file keeps its bytes).
    bool writeChangesKeys() const { return keysChange_; }
    // A record this table appended and whose file bytes are deleted takes the marked
    // form (a placeholder appended deleted, later written): true when it did.
    bool markAppended(long rec);
    // The keys of record rec move from those of the image `stale` (what the index was
    // given for it) to those of the record as its file holds it: an entry of `stale` is
    // taken out where the tag holds it, the record's own put in where it is missing.
    int rekey(long rec, const char* stale);
    // Whether the entry of the selected tag the current record was reached through is the
    // one its bytes give: its own key, admitted by the tag's filter. False for a record whose
    // keys a kept rewrite of another process moved ahead of its bytes (a save stopped before
    // its commit wrote them). True when the record was not reached through the tag.
    bool entryAgrees();

private:
    friend class Engine;
    friend class Field;
    friend class Index;
    Table(Engine& e);

    int openFiles(const std::string& path);
    int edge(bool top);
    int createFiles(const std::string& path, const std::vector<FieldSpec>& fields);
    int readHeader();
    int countFits(uint32_t count, long* out); // the header's count checked against the file
    int checkUncounted();
    template <class Look> bool whileNoAppend(Look&& look); // look run with no append of another workstation under way
    // Locks (lock.cpp).
    int lockForWrite(long rec); // the record's lock around a write (0, 50 or an error)
    void unlockAfterWrite(long rec);
    int lockAppendBytes();
    void unlockAppend();
    int tryLock(int64_t start, int64_t len, int attempts);
    void releaseRange(int64_t start, int64_t len);
    int64_t recordLockOffset(long rec) const;
    // Where record rec (1-based) starts in the table file.
    uint64_t recordOffset(long rec) const { return uint64_t(headerLen_) + uint64_t(rec - 1) * uint64_t(recLen_); }
    int readRecord(long rec); // lands on rec: its bytes are read on first use
    void loadRecord()
    {
        if (recPending_) loadPending();
    }
    void loadPending();
    long knownCount(); // the count, read again only when the index saw a change
    void headerDateNow(unsigned char out[3]);
    int writeRecordAt(long rec);
    int flushRecord(); // writes a changed current record before moving
    int writeMemos();
    void resetMemos();
    int err(int code);
    long refreshCount();
    long countFor(long rec); // the count to check rec against: read again only beyond it
    void goEofState(long count);
    long memoBlock(const Field& f) const;
    static long memoBlockIn(const char* record, const Field& f); // in a record image
    // Whether another record's memo field (or another memo field of this record) read
    // before names the block that field f of the current record names: a damaged memo
    // file.
    bool memoShared(const Field& f, long block);
    void setMemoBlock(Field& f, long block);
    void touchDate();
    int readFromTag(long rec, long count);
    // Puts t's cursor on the current record's entry: found under the record's key, or
    // else under the key of the entry it was reached through.
    int locateCurrent(Tag* t, bool* found);
    int exclusiveBegin();
    void exclusiveEnd();
    int tagSkip(long n, long count);
    // Runs a navigation call; when its read without the index lock found the index
    // changed meanwhile (its caches are dropped), once more under the lock.
    template <class F> auto again(F&& f) -> decltype(f());
    int tagSeekKey(Tag* t, std::string_view key, unsigned char* out, int* len);
    int indexesAdded(long rec);
    // Kept writes (Engine::writeKept).
    void applyKept(long rec, char* image) const; // what the process sees of the file's bytes
    int writeKept(); // the kept records and marks to the file: 0 or an error
    void releaseRetained(); // the locks kept for kept records, unless held anyway
    int writeStored(long rec, const char* image); // a kept image's bytes (its keys are in)

    Engine* engine_;
    std::string path_;
    std::string alias_;
    std::unique_ptr<DiskFile> dbf_;
    std::unique_ptr<MemoFile> memo_;
    std::vector<Field> fields_;
    std::vector<char> rec_;
    uint8_t version_ = 0x03;
    uint8_t flags_ = 0;
    int headerLen_ = 0;
    int recLen_ = 0;
    long count_ = 0; // count last read from the header
    bool countStale_ = false; // another process changed an index since count_ was read
    bool lockedRead_ = false; // navigation calls read their indexes under the read lock
    long recNo_ = 0;
    bool recPending_ = false; // rec_ is yet to be read for recNo_
    bool eof_ = false;
    bool bof_ = false;
    bool changed_ = false;
    bool appending_ = false;
    bool dateTouched_ = false;
    unsigned char date_[3] = {}; // the header's date, taken from the clock
    int64_t dateUntil_ = -1; // on the clock's tick: when the date must be taken again
    bool readOnly_ = false;
    bool fdWritable_ = true;
    int accessMode_ = 0;
    std::unique_ptr<LockState> locks_;
    std::vector<std::unique_ptr<Index>> indexes_;
    Tag* selected_ = nullptr;
    // The entry of the selected tag the current record was last reached through. Its key
    // is the index's, which may differ from the record's bytes (another workstation's
    // kept rewrite whose keys the index took before its file did).
    Tag* placeTag_ = nullptr;
    long placeRec_ = 0;
    std::vector<unsigned char> placeKey_;
    std::vector<char> oldRec_;
    std::vector<char> changing_; // per index: its keys change in the write under way
    std::vector<unsigned char> seekKey_;
    std::map<long, std::vector<char>> kept_; // kept images of records, by number
    // The blocks of the memos read, each with the record (and its field) that named it:
    // (record << 8 | field number) by block.
    std::map<long, uint64_t> memoOwners_;
    std::map<long, char> marks_; // marked records: their own deletion mark
    std::vector<long> retained_; // record locks kept until the kept images are written
    bool keysChange_ = false; // the write under way changes keys
};

// Told before a record's bytes go to its table file: a write of record rec, or an append
// (append true, rec the number it takes, told while the append bytes are held), with the
// record's new bytes (recWidth of them; memo fields still hold their old block numbers).
// A result below 0 refuses the write with that code. The result kWriteKept keeps the
// write in the process: a record rewritten keeps its file bytes and its lock as they are
// until Engine::writeKept (this process reads the kept image), while the index takes the
// keys of the kept image at once (Table::writeChangesKeys: it changes them; the index is
// shared, and Table::rekey puts it back in line with a file that never got the image); a record
// appended, and every later write of it, reaches its file with the deletion mark "*"
// and its keys as the image gives them, its own mark following at writeKept. So a
// journal can bring its entries to the device before anything they guard is written.
constexpr int kWriteKept = 1;
using WriteObserver = int (*)(void* context, Table& table, long rec, const char* image, bool append);

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    int setting(Setting s) const { return settings_[static_cast<int>(s)]; }
    // The access mode of new opens: the setting, or deny-none where it is out of range.
    int openMode() const
    {
        int m = setting(Setting::accessMode);
        return m < 0 || m > 2 ? open4denyNone : m;
    }
    // Sets a value, returns the previous one; -5 only reads.
    int set(Setting s, int value);

    // The pending error code: error() reads, setError() sets (when code < 0) and returns code.
    int error() const { return error_; }
    int setError(int code);
    // Returns the previous code and stores value (-5 only reads).
    int errorCode(int value);

    // Tables. Paths without an extension get ".dbf". nullptr on failure (code pending).
    Table* open(const std::string& path);
    Table* create(const std::string& path, const std::vector<FieldSpec>& fields, const std::vector<TagSpec>& tags = {});
    int close(Table* t);
    int remove(Table* t); // closes the table and deletes its files
    int closeAll();
    int flushAll();
    int unlockAll();
    const std::vector<Table*>& tables() const { return tables_; }

    // Pending lock list (code4lock).
    void lockAdd(Table* t, long rec);
    int lockPending();
    void lockClear();

    const char* indexExtension() const { return "CDX"; }

    // One observer of the record writes of this engine's tables (nullptr: none).
    void setWriteObserver(WriteObserver observer, void* context)
    {
        observer_ = observer;
        observerContext_ = context;
    }
    // Writes every kept record and mark of this engine's tables to their files (the
    // keys with them), lets go the locks kept for them, and notes the files for
    // syncNotedFiles. 0, or the first error (what could be written is).
    int writeKept();
    bool hasKept() const;

private:
    friend class Table;
    int observe(Table& t, long rec, const char* image, bool append)
    {
        return observer_ ? observer_(observerContext_, t, rec, image, append) : 0;
    }
    WriteObserver observer_ = nullptr;
    void* observerContext_ = nullptr;
    int settings_[static_cast<int>(Setting::count_)];
    int error_ = 0;
    std::vector<Table*> tables_;
    std::vector<std::pair<Table*, long>> pending_;
};

// Removes or renames a table, memo or index file; fails with e4remove while another
// engine (in this or another process) holds the file open.
int removeFile(const std::string& path);
int renameFile(const std::string& from, const std::string& to);

// Helpers shared by the engine's parts and its tests.
std::string withExtension(const std::string& path, const char* ext); // adds when missing
void today(char out[8]); // "yyyymmdd"

// How many records this process has read from table files so far (every navigation
// that lands on a record reads it once); benchmarks and tests count reads with it.
long recordReadCount();
// How many key seeks this process has made so far (for benchmarks).
long seekCount();
// How many files this process has brought to the device (fsync) so far; a sync of a
// whole file system (syncNotedFiles) counts once.
long fileSyncCount();
// Brings every file that a flush in the "sync later" mode (Setting::fileFlush 2) noted
// to the device: one syncfs for each file system they lie on. 0, or e4write.
int syncNotedFiles();
// Lets go every index hold of this thread (Index::hold): true when there was one. The
// engine calls it before it waits for a lock; a caller calls it when its long operation
// ends or before it waits for a person.
bool releaseIndexHolds();

} // namespace engine
