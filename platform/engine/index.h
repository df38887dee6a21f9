#pragma once
// Compound index files (CDX, FoxPro layout): an index file holds tags; each tag is a
// B-tree of 512-byte pages over the keys of the table's records (compressed leaves,
// interior pages holding the highest key of each child). Keys are compared as unsigned
// bytes. The pages of an index file are cached (as the file holds them, and decoded per
// tag) for as long as the change counter of the whole file stands still: every write
// bumps it under the index write lock, every reader reads it after taking the read
// lock, so a reader sees another process's changes at its next navigation call.

#include "platform/engine/engine.h"
#include "platform/engine/expr.h"
#include "platform/engine/format.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class DiskFile;

// One decoded page.
struct CdxPage {
    uint32_t off = 0;
    uint16_t attr = 0; // 0 interior, 1 root, 2 leaf, 3 root and leaf
    int n = 0;
    uint32_t left = 0xFFFFFFFFu, right = 0xFFFFFFFFu;
    std::vector<unsigned char> keys; // n * keyLen
    std::vector<uint32_t> recs;
    std::vector<uint32_t> kids; // interior only
    bool leaf() const { return (attr & 2) != 0; }
    bool root() const { return (attr & 1) != 0; }
};

// Decodes one 512-byte page of a tag with the given key length and pad byte;
// 0 or e4index. The page's vectors must have room for cdxPageCapacity(keyLen) entries.
int cdxDecodePage(const unsigned char* raw, int keyLen, unsigned char pad, CdxPage& out);
// Encodes a page; false when its entries do not fit.
bool cdxEncodePage(const CdxPage& p, int keyLen, unsigned char pad, unsigned char* raw);
int cdxPageCapacity(int keyLen);
// Puts (key, rec) into an encoded leaf page where it belongs, in place: the entries after
// it move down, the next entry's shared bytes are counted again. 1 done (*at tells its
// index), 2 the entry is there already, 0 it cannot go in place (no room, a record number
// wider than the page's, too many entries): the page is to be encoded whole; e4index for a
// damaged page.
int cdxLeafInsert(unsigned char* raw, int keyLen, unsigned char pad, const unsigned char* key, uint32_t rec, int* at);
// Byte-comparable 8-byte key of a number (dates use their Julian day).
void cdxNumberKey(double v, unsigned char out[8]);

class Tag {
public:
    ~Tag();
    const std::string& name() const { return name_; }
    Index& index() const { return *index_; }
    const Expr& keyExpr() const { return *key_; }
    const Expr* filterExpr() const { return filter_.get(); }
    int keyLen() const { return keyLen_; }
    char keyType() const { return keyType_; } // C N D L
    bool unique() const { return unique_; }
    bool descending() const { return descending_; }

    // The key of a record image and whether the FOR filter admits it.
    bool makeKey(const char* rec, long recNo, unsigned char* out) const;
    // The key of the table's current record buffer (keyLen() bytes).
    const unsigned char* currentKey();

    // Navigation over the entries; each returns the record number, 0 at the end, or an
    // error below 0. The cursor stays on the entry found.
    long first();
    long last();
    long next();
    long prev();
    // First entry whose key begins at or after key[0..len); with last, the last entry
    // whose key begins at or before it (the first in descending order). *exact tells
    // whether the key found begins with the text.
    long seek(const unsigned char* key, int len, bool* exact, bool last = false);
    // Puts the cursor on the entry of (key, rec) or, when absent, just before the first
    // entry after it; *found tells which.
    int locate(const unsigned char* key, long rec, bool* found);
    double position();
    long positionSet(double x);
    bool cursorOn(long rec) const { return cur_.valid && cur_.rec == rec; }
    // Reads the tag header unless it is known (the caches of the file were dropped
    // since it was read).
    int sync() { return refreshHeader(); }
    long cursorRec() const { return cur_.valid ? cur_.rec : 0; }
    // The key of the entry under the cursor into out: false when the cursor is on none.
    bool cursorKey(std::vector<unsigned char>& out);
    void invalidate() { cur_.valid = false; }

    // Changes (called under the index lock).
    int insert(const unsigned char* key, long rec);
    int remove(const unsigned char* key, long rec);
    // The key the tag holds record rec under, found by walking its leaves: 1 found (in
    // key), 0 not there, or an error.
    int keyOfRecord(long rec, std::vector<unsigned char>& key);

private:
    void encodeKey(const Expr::Value& v, unsigned char* out) const;
    friend class Index;
    Tag() = default;
    struct Cursor {
        bool valid = false;
        uint32_t leaf = 0;
        int idx = 0;
        long rec = 0;
    };
    struct Step {
        CdxPage page;
        int idx = 0;
    };
    int refreshHeader(); // reads root and counter unless they are known
    void dropCache(); // the decoded pages, the header and the cursor
    CdxPage* load(uint32_t off); // cached read
    CdxPage& slotFor(uint32_t off);
    int readPage(uint32_t off, CdxPage& p);
    int writePage(const CdxPage& p);
    // Fills path_ down to the leaf of (key, rec); with rawLeaf the leaf's step holds only
    // its offset and attributes (idx -1).
    int descendTo(const unsigned char* key, long rec, bool rawLeaf = false);
    int stepInto(Step& s, uint32_t off, const unsigned char* key, long rec);
    int cmpEntry(const CdxPage& p, int i, const unsigned char* key, long rec) const;
    void newPage(CdxPage& p);
    int writeRoot(uint32_t root);
    int fixUp(int level);
    int fixUpTo(int level, const unsigned char* last, uint32_t lastRec);
    int setCursor(uint32_t leaf, int idx, int dir);
    long edge(bool first); // first() or last()
    long outermostLeaf(int dir);
    // A descent's bounds: the keys of the entries before and at the one it went down
    // through (bounds_ holds both). A page reached outside them is damage.
    struct Bounds {
        bool low = false, high = false;
    };
    bool inBounds(const CdxPage& p, const Bounds& b) const;
    void narrow(const CdxPage& p, int i, Bounds& b);
    // Checks the subtree at off; its first and last entries come back in the edges.
    struct Edges {
        std::vector<unsigned char> firstKey, lastKey;
        uint32_t firstRec = 0, lastRec = 0;
        bool empty = true;
    };
    int checkTree(uint32_t off, int depth, int* leafDepth, std::vector<char>& seen, std::vector<uint32_t>& leaves,
                  Edges& out);
    int checkPages(); // the tree and the leaf chain of the whole tag

    Index* index_ = nullptr;
    std::string name_;
    std::unique_ptr<Expr> key_;
    std::unique_ptr<Expr> filter_;
    int keyLen_ = 0;
    char keyType_ = 'C';
    unsigned char pad_ = ' ';
    bool unique_ = false;
    bool descending_ = false;
    uint32_t header_ = 0; // offset of the tag header
    uint32_t root_ = 0;
    uint32_t counter_ = 0;
    bool headerRead_ = false;
    Cursor cur_;
    std::vector<CdxPage> cache_;
    std::vector<Step> path_;
    std::vector<unsigned char> keyBuf_;
    std::vector<unsigned char> edge_; // the last key of the leaf left behind
    std::vector<unsigned char> bounds_; // a descent's low and high keys
    std::vector<unsigned char> raw_;
};

class Index {
public:
    ~Index();
    Table& table() const { return *table_; }
    const std::string& path() const { return path_; }
    const std::vector<std::unique_ptr<Tag>>& tags() const { return tags_; }
    Tag* tag(std::string_view name) const;

    // Rebuilds every tag from the table: its entries are sorted once, the leaves written
    // as the sort hands them on, then the levels above them.
    int reindex();
    // Checks every tag against the table; 0 or e4index.
    int check();

    // Maintenance on record changes. A change of the table and its keys is one step
    // for every other workstation: changeBegin takes the index lock and marks the file
    // header as changing (record recNo); changeEnd clears the mark when done (a failed
    // change keeps it, so that the next open reports the index) and lets go.
    int changeBegin(long recNo, bool append = false);
    void changeEnd(bool done);
    bool keysDiffer(const char* oldRec, const char* newRec, long recNo);
    int recordAdded(const char* rec, long recNo);
    int recordChanged(const char* oldRec, const char* newRec, long recNo);
    // The entries of record recNo move from the keys of `stale` to those of `now`, as far
    // as the tags hold the one and lack the other.
    int rekey(const char* stale, const char* now, long recNo);

    DiskFile& file() { return *file_; }

private:
    friend class Table;
    friend class Tag;
    Index() = default;
    static int open(Table& t, const std::string& path, std::unique_ptr<Index>* out);
    static int create(Table& t, const std::string& path, const std::vector<TagSpec>& tags, std::unique_ptr<Index>* out);
    int readTagList();
    int checkPending();
    int checkOtherEngine() const;
    int build(const std::vector<std::string>& exprs, const std::vector<std::string>& filters,
              const std::vector<std::string>& names, const std::vector<char>& uniq, const std::vector<char>& desc);
    int lockIndex(bool append = false); // an append's lock goes before other changes
    void unlockIndex();

public:
    // A shared hold on the index lock while a reader walks the pages, so that it never
    // sees a half-made change of another process. Taking it checks the file's change
    // counter: when it moved, every cached page and tag header of the file is dropped.
    //
    // With unlocked, a read whose caches still hold takes no lock: the change counter
    // read once without it shows that no change has ended since the caches were last
    // validated under the lock (every writer, ours or another engine's, moves it under
    // the write lock before it lets go), and such a read uses cached pages only: what
    // it sees is the index as it stood before any change still under way, as a reader
    // that had the lock just before that writer would. The first page or tag header it
    // has to read from the file takes the lock and reads the counter again; when it
    // moved, the caches are dropped and the read reports e4index with takeStale true,
    // for its caller to start it again under the lock. After a read that needed the
    // file the next read takes the lock at once.
    int readLock(bool unlocked = false);
    void readUnlock();
    // Whether a read without the lock found the index changed since (and forgets it).
    bool takeStale()
    {
        const bool s = stale_;
        stale_ = false;
        return s;
    }

    // A hold: the shared index lock kept between calls, so that the reads of a long
    // operation (a document's lines) take no lock of their own and keep the caches. No
    // other workstation changes the index while it is held; this one's own changes
    // take the lock exclusively and give it back shared. Taken only when free at once
    // and only outside a read or change; false when not taken. Every hold of the thread
    // is let go before any lock of the engine is waited for (releaseIndexHolds), so a
    // hold never stands in the way of a workstation it waits for.
    bool hold();
    void release();
    bool held() const { return held_; }

private:
    int bumpCounter(Tag& t);
    // The file's change counter and free-page pointer, read after taking the lock;
    // when they moved, every cache of the file is dropped.
    int validate();
    void dropCaches();
    // A read without the lock that needs the file: takes the lock. 0 when the caches
    // still hold, 1 when they were dropped (the read starts again), or an error.
    int needFile();
    // The page at off as the file holds it (from the page cache, else read into it);
    // nullptr when it cannot be read.
    const unsigned char* pageAt(uint32_t off);
    // Writes under the index write lock: the first write of a change bumps the file's
    // change counter, and cached pages take the bytes written.
    bool writeBytes(uint64_t off, const void* buf, std::size_t len);
    bool bumpFileCounter();
    int allocPage(uint32_t* off); // a page at the end of the file, written by its caller

    // Pages as the file holds them, in sets of two slots chosen by page number (a page
    // goes into the slot of its set not used last); a slot is valid while its
    // generation is the cache's (dropping them all is one increment).
    // The slots are allocated a block at a time as pages come into them, so that a small
    // index holds a few blocks, not the whole 16 MB (nor has it cleared or freed at once).
    struct PageCache {
        static constexpr std::size_t kSlots = 32768; // 16 MB at the most
        static constexpr std::size_t kSets = kSlots / 2;
        static constexpr std::size_t kBlockSlots = 64; // a set's two slots lie in one block
        struct Block {
            unsigned char bytes[kBlockSlots * fmt::cdx::kPage]; // left uninitialised: read into
            uint64_t keys[kBlockSlots] = {}; // generation << 32 | page offset
        };
        std::unique_ptr<std::unique_ptr<Block>[]> blocks; // kSlots / kBlockSlots
        std::unique_ptr<unsigned char[]> recent; // per set: the slot (0 or 1) used last
        std::size_t claimed = 0; // the slot claim gave, for keep
        uint32_t generation = 1;
        void drop();
        const unsigned char* find(uint32_t off) const;
        // The room of off's slot, to be read into (allocated on first use); the slot
        // holds it once kept.
        unsigned char* claim(uint32_t off);
        void keep(uint32_t off);
        // Bytes written to the file reach the cached pages they fall in.
        void wrote(uint64_t off, const unsigned char* buf, std::size_t len);
    };

    Table* table_ = nullptr;
    std::string path_;
    std::unique_ptr<DiskFile> file_;
    std::vector<std::unique_ptr<Tag>> tags_;
    std::vector<unsigned char> oldKey_, newKey_;
    int lockDepth_ = 0;
    int readDepth_ = 0;
    bool changing_ = false;
    int mode_ = 0;
    bool readOnly_ = false;
    PageCache pages_;
    unsigned char stamp_[8] = {}; // free-page pointer and change counter as last read
    bool stampKnown_ = false;
    bool held_ = false;
    bool unlockedRead_ = false; // a read runs without the lock on what is cached
    bool localFile_ = false; // the file is on a local file system (Index::readLock)
    bool stale_ = false; // a read without the lock found the index changed
    bool missed_ = false; // the last read needed pages or a tag header from the file
    uint32_t counter_ = 0; // the change counter, as last read or written
    // File header bytes between the counter and the change mark, as they stand (another
    // engine's lengths and signature among them).
    unsigned char headMid_[fmt::cdx::file::kMarkSigAt - fmt::cdx::tag::kKeyLen] = {};
    bool bumped_ = false; // the counter moved in this hold of the write lock
    uint64_t allocEnd_ = 0; // where the next new page goes, in this hold of the write lock
    bool allocKnown_ = false;
};

} // namespace engine
