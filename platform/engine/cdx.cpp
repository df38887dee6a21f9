#include "platform/engine/index.h"

#include "platform/engine/file.h"
#include "platform/engine/format.h"
#include "platform/engine/lock.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <numeric>
#include <iterator>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace engine {

namespace {

namespace cdx = fmt::cdx;
namespace th = fmt::cdx::tag;
namespace nd = fmt::cdx::node;
namespace lf = fmt::cdx::leaf;
namespace in = fmt::cdx::interior;

constexpr int kPage = cdx::kPage;
constexpr int kLeafArea = lf::kArea;
constexpr uint32_t kNone = cdx::kNone;
constexpr int kCacheSlots = 8;
constexpr int kMaxDepth = 16;

int bitsFor(uint64_t v)
{
    int b = 1;
    while (b < 63 && (v >> b) != 0) ++b;
    return b;
}

int interiorCapacity(int keyLen) { return (kPage - in::kHeaderSize) / (keyLen + in::kEntryTail); }

void prepare(CdxPage& p, int cap, int keyLen)
{
    p.keys.resize(static_cast<std::size_t>(cap) * static_cast<std::size_t>(keyLen));
    p.recs.resize(static_cast<std::size_t>(cap));
    p.kids.resize(static_cast<std::size_t>(cap));
}

const unsigned char* keyAt(const CdxPage& p, int i, int keyLen)
{
    return p.keys.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(keyLen);
}
unsigned char* keyAt(CdxPage& p, int i, int keyLen)
{
    return p.keys.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(keyLen);
}

void insertAt(CdxPage& p, int i, const unsigned char* key, uint32_t rec, uint32_t kid, int keyLen)
{
    std::size_t kl = static_cast<std::size_t>(keyLen);
    std::memmove(p.keys.data() + (i + 1) * kl, p.keys.data() + i * kl, (p.n - i) * kl);
    std::memmove(p.recs.data() + i + 1, p.recs.data() + i, (p.n - i) * sizeof(uint32_t));
    std::memmove(p.kids.data() + i + 1, p.kids.data() + i, (p.n - i) * sizeof(uint32_t));
    std::memcpy(p.keys.data() + i * kl, key, kl);
    p.recs[i] = rec;
    p.kids[i] = kid;
    ++p.n;
}

void removeAt(CdxPage& p, int i, int keyLen)
{
    std::size_t kl = static_cast<std::size_t>(keyLen);
    std::memmove(p.keys.data() + i * kl, p.keys.data() + (i + 1) * kl, (p.n - i - 1) * kl);
    std::memmove(p.recs.data() + i, p.recs.data() + i + 1, (p.n - i - 1) * sizeof(uint32_t));
    std::memmove(p.kids.data() + i, p.kids.data() + i + 1, (p.n - i - 1) * sizeof(uint32_t));
    --p.n;
}

void copyPage(CdxPage& dst, const CdxPage& src, int keyLen)
{
    dst.off = src.off;
    dst.attr = src.attr;
    dst.n = src.n;
    dst.left = src.left;
    dst.right = src.right;
    std::size_t n = static_cast<std::size_t>(src.n);
    std::memcpy(dst.keys.data(), src.keys.data(), n * static_cast<std::size_t>(keyLen));
    std::memcpy(dst.recs.data(), src.recs.data(), n * sizeof(uint32_t));
    std::memcpy(dst.kids.data(), src.kids.data(), n * sizeof(uint32_t));
}

// The bytes a and b share from their beginning, of n; eight at a time where the
// machine's byte order lets the first difference be counted in a word.
int lastCommon(const unsigned char* a, const unsigned char* b, int n)
{
    int i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 8 <= n; i += 8) {
            uint64_t x, y;
            std::memcpy(&x, a + i, 8);
            std::memcpy(&y, b + i, 8);
            if (x != y) return i + std::countr_zero(x ^ y) / 8;
        }
    }
    while (i < n && a[i] == b[i]) ++i;
    return i;
}

// The pad bytes that end k, of n.
int trailing(const unsigned char* k, int n, unsigned char pad)
{
    int t = 0;
    if constexpr (std::endian::native == std::endian::little) {
        const uint64_t pads = 0x0101010101010101ull * pad;
        for (; t + 8 <= n; t += 8) {
            uint64_t x;
            std::memcpy(&x, k + n - t - 8, 8);
            if (x != pads) return t + std::countl_zero(x ^ pads) / 8;
        }
    }
    while (t < n && k[n - 1 - t] == pad) ++t;
    return t;
}

// The bytes a leaf entry takes from the key before it, given the trailing pad bytes of
// both: those they share, up to where the trailing pad of either begins. A reader may
// rebuild the dropped trailing bytes of a key as something else than the pad (Perl
// XBase makes them zeros) and copy the shared bytes of the next key from it, so only
// bytes that are stored are shared.
int sharedBytes(const unsigned char* key, const unsigned char* prev, int keyLen, int trail, int prevTrail)
{
    return lastCommon(key, prev, keyLen - std::max(trail, prevTrail));
}

// The fewest bytes of a leaf entry descriptor that we write. Narrower ones are in the
// format, but other engines always write at least three and, changing a leaf of ours
// that has two while they append to the table, re-encode and split it in a way that
// leaves its parent's key behind: three are what every writer expects.
constexpr int kMinEntryBytes = 3;

// The widths of a leaf's entry descriptors for keys of keyLen bytes and record numbers
// up to maxRec: the record number in the low bits, then the duplicate and the trailing
// count, db bits each.
struct LeafShape {
    int db, bpe, recBits;
    uint32_t recMask;
    LeafShape(int keyLen, uint32_t maxRec)
        : db(bitsFor(static_cast<uint64_t>(keyLen))),
          bpe(std::max(kMinEntryBytes, (bitsFor(std::max(maxRec, 1u)) + 2 * db + 7) / 8)),
          recBits(std::min(32, bpe * 8 - 2 * db)),
          recMask(recBits >= 32 ? 0xFFFFFFFFu : ((1u << recBits) - 1))
    {
    }
    // The widths into a leaf's header.
    void put(unsigned char* raw) const
    {
        raw[lf::kDupMask] = static_cast<unsigned char>((1u << db) - 1);
        raw[lf::kTrailMask] = static_cast<unsigned char>((1u << db) - 1);
        putLe32(raw + lf::kRecMask, recMask);
        raw[lf::kRecBits] = static_cast<unsigned char>(recBits);
        raw[lf::kDupBits] = static_cast<unsigned char>(db);
        raw[lf::kTrailBits] = static_cast<unsigned char>(db);
        raw[lf::kEntryBytes] = static_cast<unsigned char>(bpe);
    }
    // Descriptor i of a leaf.
    void putEntry(unsigned char* raw, int i, uint32_t rec, int dup, int trail) const
    {
        uint64_t v = uint64_t(rec) | (uint64_t(dup) << recBits) | (uint64_t(trail) << (recBits + db));
        unsigned char* d = raw + lf::kHeaderSize + i * bpe;
        for (int b = 0; b < bpe; ++b) d[b] = static_cast<unsigned char>(v >> (8 * b));
    }
};

} // namespace

int cdxPageCapacity(int keyLen)
{
    int db = bitsFor(static_cast<uint64_t>(keyLen));
    int minBpe = (1 + 2 * db + 7) / 8;
    return std::max(kLeafArea / minBpe, interiorCapacity(keyLen)) + 2;
}

void cdxNumberKey(double v, unsigned char out[8])
{
    if (v == 0) v = 0; // -0 sorts as 0
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    if (bits >> 63)
        bits = ~bits;
    else
        bits |= 1ull << 63;
    for (int i = 0; i < 8; ++i) out[i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
}

int cdxDecodePage(const unsigned char* raw, int keyLen, unsigned char pad, CdxPage& p)
{
    p.attr = le16(raw + nd::kAttr);
    p.n = le16(raw + nd::kCount);
    p.left = le32(raw + nd::kLeft);
    p.right = le32(raw + nd::kRight);
    int cap = static_cast<int>(p.recs.size());
    if (p.attr > cdx::kAttrRootLeaf || p.n > cap - 2 || keyLen < 1 || keyLen > cdx::kMaxKeyLen) return e4index;
    std::size_t kl = static_cast<std::size_t>(keyLen);
    if (p.leaf()) {
        uint32_t recMask = le32(raw + lf::kRecMask);
        unsigned dupMask = raw[lf::kDupMask], trailMask = raw[lf::kTrailMask];
        int recBits = raw[lf::kRecBits], dupBits = raw[lf::kDupBits], trailBits = raw[lf::kTrailBits];
        int bpe = raw[lf::kEntryBytes];
        if (bpe < 1 || bpe > 8 || recBits > 32 || dupBits > 8 || trailBits > 8
            || recBits + dupBits + trailBits > bpe * 8 || p.n * bpe > kLeafArea)
            return e4index;
        int keyEnd = kPage;
        int minPos = lf::kHeaderSize + p.n * bpe;
        for (int i = 0; i < p.n; ++i) {
            uint64_t v = 0;
            for (int b = bpe - 1; b >= 0; --b) v = (v << 8) | raw[lf::kHeaderSize + i * bpe + b];
            uint32_t rec = static_cast<uint32_t>(v & recMask);
            int dup = static_cast<int>((v >> recBits) & dupMask);
            int trail = static_cast<int>((v >> (recBits + dupBits)) & trailMask);
            if (dup + trail > keyLen || (i == 0 && dup > 0)) return e4index;
            int stored = keyLen - dup - trail;
            if (keyEnd - stored < minPos) return e4index;
            unsigned char* k = p.keys.data() + i * kl;
            if (dup) std::memcpy(k, k - kl, static_cast<std::size_t>(dup));
            std::memcpy(k + dup, raw + keyEnd - stored, static_cast<std::size_t>(stored));
            std::memset(k + dup + stored, pad, static_cast<std::size_t>(trail));
            keyEnd -= stored;
            p.recs[i] = rec;
            p.kids[i] = 0;
        }
    } else {
        if (in::kHeaderSize + p.n * (keyLen + in::kEntryTail) > kPage) return e4index;
        for (int i = 0; i < p.n; ++i) {
            const unsigned char* e = raw + in::kHeaderSize + i * (keyLen + in::kEntryTail);
            std::memcpy(p.keys.data() + i * kl, e, kl);
            p.recs[i] = be32(e + keyLen + in::kEntryRec);
            p.kids[i] = be32(e + keyLen + in::kEntryChild);
            if (p.kids[i] % kPage != 0 || p.kids[i] < cdx::kFirstPage) return e4index;
        }
    }
    return 0;
}

bool cdxEncodePage(const CdxPage& p, int keyLen, unsigned char pad, unsigned char* raw)
{
    std::memset(raw, 0, kPage);
    putLe16(raw + nd::kAttr, p.attr);
    putLe16(raw + nd::kCount, static_cast<uint16_t>(p.n));
    putLe32(raw + nd::kLeft, p.left);
    putLe32(raw + nd::kRight, p.right);
    std::size_t kl = static_cast<std::size_t>(keyLen);
    if (!p.leaf()) {
        if (in::kHeaderSize + p.n * (keyLen + in::kEntryTail) > kPage) return false;
        for (int i = 0; i < p.n; ++i) {
            unsigned char* e = raw + in::kHeaderSize + i * (keyLen + in::kEntryTail);
            std::memcpy(e, p.keys.data() + i * kl, kl);
            putBe32(e + keyLen + in::kEntryRec, p.recs[i]);
            putBe32(e + keyLen + in::kEntryChild, p.kids[i]);
        }
        return true;
    }
    uint32_t maxRec = 1;
    for (int i = 0; i < p.n; ++i) maxRec = std::max(maxRec, p.recs[i]);
    const LeafShape shape(keyLen, maxRec);
    shape.put(raw);
    int keyEnd = kPage;
    int descEnd = lf::kHeaderSize + p.n * shape.bpe;
    if (descEnd > kPage) return false;
    int prevTrail = 0;
    for (int i = 0; i < p.n; ++i) {
        const unsigned char* k = p.keys.data() + i * kl;
        const int trail = trailing(k, keyLen, pad);
        const int dup = i == 0 ? 0 : sharedBytes(k, k - kl, keyLen, trail, prevTrail);
        const int stored = keyLen - dup - trail;
        if (keyEnd - stored < descEnd) return false;
        std::memcpy(raw + keyEnd - stored, k + dup, static_cast<std::size_t>(stored));
        keyEnd -= stored;
        shape.putEntry(raw, i, p.recs[i], dup, trail);
        prevTrail = trail;
    }
    putLe16(raw + lf::kFree, static_cast<uint16_t>(keyEnd - descEnd));
    return true;
}

int cdxLeafInsert(unsigned char* raw, int keyLen, unsigned char pad, const unsigned char* key, uint32_t rec, int* at)
{
    const int n = le16(raw + nd::kCount);
    const uint32_t recMask = le32(raw + lf::kRecMask);
    const unsigned dupMask = raw[lf::kDupMask], trailMask = raw[lf::kTrailMask];
    const int recBits = raw[lf::kRecBits], dupBits = raw[lf::kDupBits], trailBits = raw[lf::kTrailBits];
    const int bpe = raw[lf::kEntryBytes];
    if (!(le16(raw + nd::kAttr) & cdx::kAttrLeaf) || keyLen < 1 || keyLen > cdx::kMaxKeyLen) return e4index;
    if (bpe < 1 || bpe > 8 || recBits > 32 || dupBits > 8 || trailBits > 8 || recBits + dupBits + trailBits > bpe * 8
        || n * bpe > kLeafArea)
        return e4index;
    // What the widths of this page cannot hold is left to a whole encoding, and so is a
    // page with narrower descriptors than we write (it is written anew with ours).
    if (n + 1 > cdxPageCapacity(keyLen) - 2 || rec > recMask || unsigned(keyLen) > dupMask
        || unsigned(keyLen) > trailMask || bpe < kMinEntryBytes)
        return 0;
    auto entry = [&](int i) {
        uint64_t v = 0;
        for (int b = bpe - 1; b >= 0; --b) v = (v << 8) | raw[lf::kHeaderSize + i * bpe + b];
        return v;
    };
    auto putEntry = [&](int i, uint64_t v) {
        for (int b = 0; b < bpe; ++b) raw[lf::kHeaderSize + i * bpe + b] = static_cast<unsigned char>(v >> (8 * b));
    };
    const std::size_t kl = static_cast<std::size_t>(keyLen);
    unsigned char bufA[cdx::kMaxKeyLen], bufB[cdx::kMaxKeyLen];
    unsigned char *prev = bufA, *cur = bufB;
    const int descEnd = lf::kHeaderSize + n * bpe;
    // The entries before the place of the new one, their keys rebuilt one from the other.
    int pos = kPage; // where the stored bytes of the entries before entry i begin
    int i = 0;
    uint32_t nextRec = 0;
    int nextStored = 0;
    for (; i < n; ++i) {
        uint64_t v = entry(i);
        uint32_t r = static_cast<uint32_t>(v & recMask);
        int dup = static_cast<int>((v >> recBits) & dupMask);
        int trail = static_cast<int>((v >> (recBits + dupBits)) & trailMask);
        if (dup + trail > keyLen || (i == 0 && dup > 0)) return e4index;
        int stored = keyLen - dup - trail;
        if (pos - stored < descEnd) return e4index;
        if (dup) std::memcpy(cur, prev, static_cast<std::size_t>(dup));
        std::memcpy(cur + dup, raw + pos - stored, static_cast<std::size_t>(stored));
        std::memset(cur + dup + stored, pad, static_cast<std::size_t>(trail));
        int c = std::memcmp(cur, key, kl);
        if (c == 0) c = r < rec ? -1 : r > rec ? 1 : 0;
        if (c == 0) return 2;
        if (c > 0) {
            nextRec = r;
            nextStored = stored;
            break;
        }
        pos -= stored;
        std::swap(prev, cur);
    }
    // The end of the stored bytes: the entries after the place, counted.
    int keyEnd = pos - nextStored;
    for (int j = i + 1; j < n; ++j) {
        uint64_t v = entry(j);
        int dup = static_cast<int>((v >> recBits) & dupMask);
        int trail = static_cast<int>((v >> (recBits + dupBits)) & trailMask);
        if (dup + trail > keyLen) return e4index;
        keyEnd -= keyLen - dup - trail;
        if (keyEnd < descEnd) return e4index;
    }
    // The new entry shares its first bytes with the one before it; the one after it now
    // shares its first bytes with the new one (in key order never fewer than before,
    // unless the new key's trailing pad cuts them short).
    const int trailN = trailing(key, keyLen, pad);
    const int dupN = i == 0 ? 0 : sharedBytes(key, prev, keyLen, trailN, trailing(prev, keyLen, pad));
    const int storedN = keyLen - dupN - trailN;
    int dupX = 0, trailX = 0, storedX = 0;
    if (i < n) {
        trailX = trailing(cur, keyLen, pad);
        dupX = sharedBytes(cur, key, keyLen, trailX, trailN);
        storedX = keyLen - dupX - trailX;
        if (storedX > nextStored) return 0; // the next entry grows: left to a whole encoding
    }
    const int delta = storedN + storedX - nextStored;
    const int newKeyEnd = keyEnd - delta, newDescEnd = descEnd + bpe;
    if (newKeyEnd < newDescEnd) return 0; // full: the page splits
    // The stored bytes of the entries after the next one move; the new entry's and the
    // next one's go in between.
    const int restEnd = pos - nextStored;
    if (restEnd > keyEnd) std::memmove(raw + newKeyEnd, raw + keyEnd, static_cast<std::size_t>(restEnd - keyEnd));
    std::memcpy(raw + pos - storedN, key + dupN, static_cast<std::size_t>(storedN));
    if (i < n) std::memcpy(raw + pos - storedN - storedX, cur + dupX, static_cast<std::size_t>(storedX));
    std::memmove(raw + lf::kHeaderSize + (i + 1) * bpe, raw + lf::kHeaderSize + i * bpe,
                 static_cast<std::size_t>((n - i) * bpe));
    putEntry(i, uint64_t(rec) | (uint64_t(dupN) << recBits) | (uint64_t(trailN) << (recBits + dupBits)));
    if (i < n)
        putEntry(i + 1, uint64_t(nextRec) | (uint64_t(dupX) << recBits) | (uint64_t(trailX) << (recBits + dupBits)));
    std::memset(raw + newDescEnd, 0, static_cast<std::size_t>(newKeyEnd - newDescEnd));
    putLe16(raw + nd::kCount, static_cast<uint16_t>(n + 1));
    putLe16(raw + lf::kFree, static_cast<uint16_t>(newKeyEnd - newDescEnd));
    *at = i;
    return 1;
}

// ---------------------------------------------------------------------------
// Tag: pages

Tag::~Tag() = default;

int Tag::readPage(uint32_t off, CdxPage& p)
{
    if (off % kPage != 0 || off < cdx::kFirstPage) return index_->table().engine().setError(e4index);
    const unsigned char* raw = index_->pageAt(off);
    if (!raw && index_->stale_) return e4index; // started again by the caller, no error
    if (!raw) return index_->table().engine().setError(e4index);
    p.off = off;
    if (cdxDecodePage(raw, keyLen_, pad_, p) < 0) {
        p.off = 0;
        return index_->table().engine().setError(e4index);
    }
    return 0;
}

CdxPage& Tag::slotFor(uint32_t off)
{
    CdxPage& slot = cache_[(off / kPage) % cache_.size()];
    if (slot.recs.empty()) prepare(slot, cdxPageCapacity(keyLen_), keyLen_); // slots get their room on first use
    return slot;
}

CdxPage* Tag::load(uint32_t off)
{
    CdxPage& slot = cache_[(off / kPage) % cache_.size()];
    if (slot.off == off && off != 0) return &slot;
    slotFor(off);
    if (readPage(off, slot) < 0) return nullptr;
    return &slot;
}

int Tag::writePage(const CdxPage& p)
{
    if (!cdxEncodePage(p, keyLen_, pad_, raw_.data())) return index_->table().engine().setError(e4index);
    if (!index_->writeBytes(p.off, raw_.data(), kPage)) return index_->table().engine().setError(e4write);
    // The cache keeps what was written (it stays valid while the counter is ours).
    copyPage(slotFor(p.off), p, keyLen_);
    return 0;
}

// The header stays known while the file's change counter stands still (our own changes
// keep root_ and counter_ up to date); when it moved, the caches were dropped with it.
int Tag::refreshHeader()
{
    if (!headerRead_) {
        if (index_->unlockedRead_) {
            if (int rc = index_->needFile(); rc != 0) return rc < 0 ? rc : e4index;
        }
        unsigned char h[th::kHeadRead];
        index_->missed_ = true;
        if (!index_->file().readAt(header_, h, sizeof h)) return index_->table().engine().setError(e4index);
        dropCache();
        root_ = le32(h + th::kRoot);
        counter_ = le32(h + th::kCounter);
        headerRead_ = true;
    }
    if (root_ % kPage != 0 || root_ < cdx::kFirstPage) return index_->table().engine().setError(e4index);
    return 0;
}

void Tag::dropCache()
{
    for (CdxPage& c : cache_) c.off = 0;
    cur_.valid = false;
    headerRead_ = false;
}

int Tag::writeRoot(uint32_t root)
{
    unsigned char b[4];
    putLe32(b, root);
    if (!index_->writeBytes(uint64_t(header_) + th::kRoot, b, 4)) return index_->table().engine().setError(e4write);
    root_ = root;
    return 0;
}

void Tag::newPage(CdxPage& p)
{
    p.off = 0;
    p.attr = cdx::kAttrLeaf;
    p.n = 0;
    p.left = p.right = kNone;
}

int Tag::cmpEntry(const CdxPage& p, int i, const unsigned char* key, long rec) const
{
    int c = std::memcmp(keyAt(p, i, keyLen_), key, static_cast<std::size_t>(keyLen_));
    if (c != 0) return c;
    uint32_t r = p.recs[static_cast<std::size_t>(i)];
    return r < uint32_t(rec) ? -1 : r > uint32_t(rec) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Tag: keys

// The key bytes of an evaluated key expression: text padded with blanks, a logical
// as T/F, numbers and dates as byte-comparable doubles.
void Tag::encodeKey(const Expr::Value& v, unsigned char* out) const
{
    switch (keyType_) {
        case 'C': {
            int n = std::min(v.len, keyLen_);
            std::memcpy(out, v.s, static_cast<std::size_t>(n));
            std::memset(out + n, ' ', static_cast<std::size_t>(keyLen_ - n));
            break;
        }
        case 'L': out[0] = v.l ? 'T' : 'F'; break;
        default: cdxNumberKey(v.n, out); break;
    }
}

bool Tag::makeKey(const char* rec, long recNo, unsigned char* out) const
{
    if (filter_ && !filter_->isTrue(rec, recNo)) return false;
    Expr::Value v;
    key_->eval(rec, recNo, v);
    encodeKey(v, out);
    return true;
}

const unsigned char* Tag::currentKey()
{
    Table& t = index_->table();
    Expr::Value v;
    key_->eval(t.record(), t.recNo(), v);
    unsigned char* out = keyBuf_.data();
    encodeKey(v, out);
    return out;
}

// ---------------------------------------------------------------------------
// Tag: navigation

int Tag::setCursor(uint32_t leaf, int idx, int dir)
{
    // Moving between leaves, the keys must keep their order: a damaged sibling chain
    // (a loop, a page of another tag) is an index error, never an endless walk.
    bool haveEdge = false;
    uint32_t edgeRec = 0;
    std::size_t kl = static_cast<std::size_t>(keyLen_);
    for (int guard = 0; guard < 1000000; ++guard) {
        CdxPage* p = load(leaf);
        if (!p) return e4index;
        if (!p->leaf()) return index_->table().engine().setError(e4index);
        if (haveEdge && p->n > 0) {
            int i = dir > 0 ? 0 : p->n - 1;
            int c = std::memcmp(keyAt(*p, i, keyLen_), edge_.data(), kl);
            uint32_t r = p->recs[static_cast<std::size_t>(i)];
            bool ordered = dir > 0 ? (c > 0 || (c == 0 && r > edgeRec)) : (c < 0 || (c == 0 && r < edgeRec));
            if (!ordered) return index_->table().engine().setError(e4index);
        }
        if (idx >= 0 && idx < p->n) {
            cur_.valid = true;
            cur_.leaf = leaf;
            cur_.idx = idx;
            cur_.rec = static_cast<long>(p->recs[static_cast<std::size_t>(idx)]);
            return 1;
        }
        uint32_t nextLeaf = dir > 0 ? p->right : p->left;
        if (nextLeaf == leaf) return index_->table().engine().setError(e4index);
        if (nextLeaf == kNone) {
            // The chain ends only at the tag's outermost leaf; one that ends before
            // it (or has left the tag) would hide the entries after it.
            long outer = outermostLeaf(dir);
            if (outer < 0) return static_cast<int>(outer);
            if (uint32_t(outer) != leaf) return index_->table().engine().setError(e4index);
            cur_.valid = false;
            return 0;
        }
        if (p->n > 0) {
            int i = dir > 0 ? p->n - 1 : 0;
            std::memcpy(edge_.data(), keyAt(*p, i, keyLen_), kl);
            edgeRec = p->recs[static_cast<std::size_t>(i)];
            haveEdge = true;
        }
        uint32_t from = leaf;
        leaf = nextLeaf;
        CdxPage* q = load(leaf);
        if (!q) return e4index;
        // A neighbour of this tag points back at the page it was reached from.
        if (!q->leaf() || (dir > 0 ? q->left : q->right) != from) return index_->table().engine().setError(e4index);
        idx = dir > 0 ? 0 : q->n - 1;
    }
    return index_->table().engine().setError(e4index);
}

// The offset of the first (dir < 0) or last (dir > 0) leaf of the tag, by the tree.
long Tag::outermostLeaf(int dir)
{
    uint32_t off = root_;
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        CdxPage* p = load(off);
        if (!p) return e4index;
        if (p->leaf()) return off;
        if (p->n == 0) return index_->table().engine().setError(e4index);
        off = p->kids[dir > 0 ? static_cast<std::size_t>(p->n - 1) : 0];
    }
    return index_->table().engine().setError(e4index);
}

long Tag::first() { return edge(true); }

long Tag::last() { return edge(false); }

// Walks down the outermost branches to the first or last entry of the tag.
long Tag::edge(bool first)
{
    if (int rc = refreshHeader(); rc < 0) return rc;
    uint32_t off = root_;
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        CdxPage* p = load(off);
        if (!p) return e4index;
        if (p->leaf()) {
            int rc = first ? setCursor(off, 0, 1) : setCursor(off, p->n - 1, -1);
            return rc < 0 ? rc : rc == 0 ? 0 : cur_.rec;
        }
        if (p->n == 0) return index_->table().engine().setError(e4index);
        off = p->kids[first ? 0 : static_cast<std::size_t>(p->n - 1)];
    }
    return index_->table().engine().setError(e4index);
}

bool Tag::cursorKey(std::vector<unsigned char>& out)
{
    if (!cur_.valid) return false;
    CdxPage* p = load(cur_.leaf);
    if (!p || !p->leaf() || cur_.idx < 0 || cur_.idx >= p->n) return false;
    const unsigned char* k = keyAt(*p, cur_.idx, keyLen_);
    out.assign(k, k + keyLen_);
    return true;
}

long Tag::next()
{
    if (!cur_.valid) return 0;
    int rc = setCursor(cur_.leaf, cur_.idx + 1, 1);
    return rc < 0 ? rc : rc == 0 ? 0 : cur_.rec;
}

long Tag::prev()
{
    if (!cur_.valid) return 0;
    int rc = setCursor(cur_.leaf, cur_.idx - 1, -1);
    return rc < 0 ? rc : rc == 0 ? 0 : cur_.rec;
}

// Every key of a page reached through entry i of its parent lies at or after the key of
// entry i - 1 and at or before that of entry i (the highest key of the child). A seek
// that reaches a page outside those bounds went down a damaged tree: it reports the
// damage rather than a key missing.
bool Tag::inBounds(const CdxPage& p, const Bounds& b) const
{
    if (p.n == 0) return true;
    const std::size_t kl = static_cast<std::size_t>(keyLen_);
    if (b.low && std::memcmp(keyAt(p, 0, keyLen_), bounds_.data(), kl) < 0) return false;
    if (b.high && std::memcmp(keyAt(p, p.n - 1, keyLen_), bounds_.data() + kl, kl) > 0) return false;
    return true;
}

void Tag::narrow(const CdxPage& p, int i, Bounds& b)
{
    const std::size_t kl = static_cast<std::size_t>(keyLen_);
    if (bounds_.size() < 2 * kl) bounds_.resize(2 * kl);
    if (i > 0) {
        std::memcpy(bounds_.data(), keyAt(p, i - 1, keyLen_), kl);
        b.low = true;
    }
    std::memcpy(bounds_.data() + kl, keyAt(p, i, keyLen_), kl);
    b.high = true;
}

long Tag::seek(const unsigned char* key, int len, bool* exact, bool last)
{
    *exact = false;
    if (int rc = refreshHeader(); rc < 0) return rc;
    len = std::clamp(len, 0, keyLen_);
    // Ascending: the first entry at or after the text. For the last one (descending
    // order) the first entry after every key that begins with it, then one back.
    auto past = [&](const CdxPage& p, int i) {
        int c = std::memcmp(keyAt(p, i, keyLen_), key, static_cast<std::size_t>(len));
        return last ? c > 0 : c >= 0;
    };
    uint32_t off = root_;
    Bounds bounds;
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        CdxPage* p = load(off);
        if (!p) return e4index;
        if (!inBounds(*p, bounds)) return index_->table().engine().setError(e4index);
        int lo = 0, hi = p->n;
        while (lo < hi) {
            int mid = (lo + hi) / 2;
            if (past(*p, mid))
                hi = mid;
            else
                lo = mid + 1;
        }
        if (p->leaf() || lo >= p->n) {
            long r;
            if (!p->leaf()) {
                // Beyond every key: the end, or the last entry when looking back.
                cur_.valid = false;
                if (!last) return 0;
                r = this->last();
            } else {
                // Landing before the leaf's first key, the key sought may only lie
                // past the left neighbour's keys when the parent key that led here is
                // true to that neighbour: a parent key left behind by a split (lower
                // than the neighbour's highest key) would hide keys as missing.
                if (lo == 0 && bounds.low && p->left != kNone) {
                    const uint32_t left = p->left;
                    CdxPage* q = load(left);
                    if (!q) return e4index;
                    if (!q->leaf() || q->right != off
                        || (q->n > 0
                            && std::memcmp(keyAt(*q, q->n - 1, keyLen_), bounds_.data(),
                                           static_cast<std::size_t>(keyLen_))
                                > 0))
                        return index_->table().engine().setError(e4index);
                }
                int rc = setCursor(off, lo, 1);
                if (rc < 0) return rc;
                if (last)
                    r = rc == 0 ? this->last() : prev();
                else
                    r = rc == 0 ? 0 : cur_.rec;
            }
            if (r <= 0) return r;
            CdxPage* q = load(cur_.leaf);
            if (!q) return e4index;
            *exact = std::memcmp(keyAt(*q, cur_.idx, keyLen_), key, static_cast<std::size_t>(len)) == 0;
            return cur_.rec;
        }
        narrow(*p, lo, bounds);
        off = p->kids[static_cast<std::size_t>(lo)];
    }
    return index_->table().engine().setError(e4index);
}

int Tag::locate(const unsigned char* key, long rec, bool* found)
{
    *found = false;
    if (int rc = refreshHeader(); rc < 0) return rc;
    uint32_t off = root_;
    Bounds bounds;
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        CdxPage* p = load(off);
        if (!p) return e4index;
        if (!inBounds(*p, bounds)) return index_->table().engine().setError(e4index);
        int lo = 0, hi = p->n;
        while (lo < hi) {
            int mid = (lo + hi) / 2;
            if (cmpEntry(*p, mid, key, rec) >= 0)
                hi = mid;
            else
                lo = mid + 1;
        }
        if (p->leaf()) {
            bool on = lo < p->n && cmpEntry(*p, lo, key, rec) == 0;
            int rc = setCursor(off, lo, 1);
            if (rc < 0) return rc;
            *found = on;
            return rc; // 1 on an entry, 0 past the last
        }
        if (lo >= p->n) {
            cur_.valid = false;
            return 0;
        }
        narrow(*p, lo, bounds);
        off = p->kids[static_cast<std::size_t>(lo)];
    }
    return index_->table().engine().setError(e4index);
}

double Tag::position()
{
    Table& t = index_->table();
    if (refreshHeader() < 0) return 0;
    const unsigned char* key = currentKey();
    long rec = t.recNo();
    uint32_t off = root_;
    double pos = 0, scale = 1;
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        CdxPage* p = load(off);
        if (!p || p->n == 0) return pos;
        int lo = 0, hi = p->n;
        while (lo < hi) {
            int mid = (lo + hi) / 2;
            if (cmpEntry(*p, mid, key, rec) >= 0)
                hi = mid;
            else
                lo = mid + 1;
        }
        if (lo >= p->n) lo = p->n - 1;
        if (p->leaf()) {
            int n = p->n;
            return n <= 1 ? pos : pos + scale * lo / (n - 1);
        }
        pos += scale * lo / p->n;
        scale /= p->n;
        off = p->kids[static_cast<std::size_t>(lo)];
    }
    return pos;
}

long Tag::positionSet(double x)
{
    if (int rc = refreshHeader(); rc < 0) return rc;
    x = std::clamp(x, 0.0, 1.0);
    uint32_t off = root_;
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        CdxPage* p = load(off);
        if (!p) return e4index;
        if (p->leaf()) {
            if (p->n == 0) return setCursor(off, 0, 1) <= 0 ? 0 : cur_.rec;
            int i = static_cast<int>(std::lround(x * (p->n - 1)));
            int rc = setCursor(off, i, 1);
            return rc < 0 ? rc : rc == 0 ? 0 : cur_.rec;
        }
        if (p->n == 0) return index_->table().engine().setError(e4index);
        int i = std::min(p->n - 1, static_cast<int>(x * p->n));
        x = x * p->n - i;
        off = p->kids[static_cast<std::size_t>(i)];
    }
    return index_->table().engine().setError(e4index);
}

// ---------------------------------------------------------------------------
// Tag: changes

// A copy of the page at off in the step, and the place of (key, rec) in it.
int Tag::stepInto(Step& s, uint32_t off, const unsigned char* key, long rec)
{
    if (s.page.recs.empty()) prepare(s.page, cdxPageCapacity(keyLen_), keyLen_);
    CdxPage* cached = load(off);
    if (!cached) return e4index;
    copyPage(s.page, *cached, keyLen_);
    int lo = 0, hi = s.page.n;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (cmpEntry(s.page, mid, key, rec) >= 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    s.idx = lo;
    return 0;
}

int Tag::descendTo(const unsigned char* key, long rec, bool rawLeaf)
{
    uint32_t off = root_;
    for (int level = 0; level < kMaxDepth; ++level) {
        Step& s = path_[static_cast<std::size_t>(level)];
        if (rawLeaf) {
            // A leaf is only found, not copied: its change may be made in place.
            if (off % kPage != 0 || off < cdx::kFirstPage) return index_->table().engine().setError(e4index);
            const CdxPage& slot = cache_[(off / kPage) % cache_.size()];
            uint16_t attr = slot.attr;
            if (slot.off != off) {
                const unsigned char* raw = index_->pageAt(off);
                if (!raw) return index_->table().engine().setError(e4index);
                attr = le16(raw + nd::kAttr);
            }
            if (attr == cdx::kAttrLeaf || attr == cdx::kAttrRootLeaf) {
                s.page.off = off;
                s.page.attr = attr;
                s.idx = -1;
                return level + 1;
            }
        }
        if (int rc = stepInto(s, off, key, rec); rc < 0) return rc;
        int lo = s.idx;
        if (s.page.leaf()) return level + 1;
        if (s.page.n == 0) return index_->table().engine().setError(e4index);
        if (lo >= s.page.n) lo = s.page.n - 1;
        s.idx = lo;
        off = s.page.kids[static_cast<std::size_t>(lo)];
    }
    return index_->table().engine().setError(e4index);
}

// After the page at level changed, brings the separators above it up to date.
int Tag::fixUp(int level)
{
    const CdxPage& child = path_[static_cast<std::size_t>(level)].page;
    if (child.n == 0) return 0;
    return fixUpTo(level, keyAt(child, child.n - 1, keyLen_), child.recs[static_cast<std::size_t>(child.n - 1)]);
}

// The page at level now ends with (last, lastRec): so does every entry above it that
// stands for it, up to the first that is not its page's last.
int Tag::fixUpTo(int level, const unsigned char* last, uint32_t lastRec)
{
    for (int l = level; l > 0; --l) {
        Step& par = path_[static_cast<std::size_t>(l - 1)];
        int pi = par.idx;
        if (std::memcmp(keyAt(par.page, pi, keyLen_), last, static_cast<std::size_t>(keyLen_)) == 0
            && par.page.recs[static_cast<std::size_t>(pi)] == lastRec)
            return 0;
        std::memcpy(keyAt(par.page, pi, keyLen_), last, static_cast<std::size_t>(keyLen_));
        par.page.recs[static_cast<std::size_t>(pi)] = lastRec;
        if (int rc = writePage(par.page); rc < 0) return rc;
        if (pi != par.page.n - 1) return 0;
    }
    return 0;
}

int Tag::insert(const unsigned char* key, long rec)
{
    cur_.valid = false;
    if (unique_) {
        bool exact = false;
        long r = seek(key, keyLen_, &exact);
        if (r < 0) return static_cast<int>(r);
        if (r > 0 && exact) return 0; // a unique tag keeps the first record of each key
    }
    int depth = descendTo(key, rec, true);
    if (depth < 0) return depth;
    int level = depth - 1;
    {
        Step& s = path_[static_cast<std::size_t>(level)];
        if (s.idx < 0) {
            // The leaf changes in place where the key fits; else it is encoded whole.
            const uint32_t off = s.page.off;
            const unsigned char* cached = index_->pageAt(off);
            if (!cached) return index_->table().engine().setError(e4index);
            std::memcpy(raw_.data(), cached, kPage);
            int at = 0;
            int rc = cdxLeafInsert(raw_.data(), keyLen_, pad_, key, static_cast<uint32_t>(rec), &at);
            if (rc < 0) return index_->table().engine().setError(e4index);
            if (rc == 2) return 0; // already there
            if (rc == 1) {
                const bool last = at == le16(raw_.data() + nd::kCount) - 1;
                if (!index_->writeBytes(off, raw_.data(), kPage)) return index_->table().engine().setError(e4write);
                CdxPage& slot = cache_[(off / kPage) % cache_.size()];
                if (slot.off == off) insertAt(slot, at, key, static_cast<uint32_t>(rec), 0, keyLen_);
                return last ? fixUpTo(level, key, static_cast<uint32_t>(rec)) : 0;
            }
            if (int r = stepInto(s, off, key, rec); r < 0) return r;
        }
        if (s.idx < s.page.n && cmpEntry(s.page, s.idx, key, rec) == 0) return 0; // already there
        insertAt(s.page, s.idx, key, static_cast<uint32_t>(rec), 0, keyLen_);
    }
    CdxPage& spare = path_[static_cast<std::size_t>(kMaxDepth)].page;
    CdxPage& rootPage = path_[static_cast<std::size_t>(kMaxDepth + 1)].page;
    for (;;) {
        Step& s = path_[static_cast<std::size_t>(level)];
        CdxPage& p = s.page;
        bool fits = cdxEncodePage(p, keyLen_, pad_, raw_.data());
        if (fits && p.n <= static_cast<int>(p.recs.size()) - 2) {
            if (!index_->writeBytes(p.off, raw_.data(), kPage)) return index_->table().engine().setError(e4write);
            copyPage(slotFor(p.off), p, keyLen_);
            return fixUp(level);
        }
        // Split: an append at the right end of the tag leaves a full page behind.
        newPage(spare);
        if (int rc = index_->allocPage(&spare.off); rc < 0) return rc;
        int mid = (p.right == kNone && s.idx == p.n - 1) ? p.n - 1 : p.n / 2;
        if (mid < 1) mid = 1;
        std::size_t kl = static_cast<std::size_t>(keyLen_);
        spare.n = p.n - mid;
        std::memcpy(spare.keys.data(), p.keys.data() + mid * kl, spare.n * kl);
        std::memcpy(spare.recs.data(), p.recs.data() + mid, spare.n * sizeof(uint32_t));
        std::memcpy(spare.kids.data(), p.kids.data() + mid, spare.n * sizeof(uint32_t));
        p.n = mid;
        bool wasRoot = p.root();
        p.attr = static_cast<uint16_t>(p.attr & ~1u);
        spare.attr = p.attr;
        spare.left = p.off;
        spare.right = p.right;
        p.right = spare.off;
        if (spare.right != kNone) {
            unsigned char b[4];
            putLe32(b, spare.off);
            if (!index_->writeBytes(uint64_t(spare.right) + nd::kLeft, b, 4))
                return index_->table().engine().setError(e4write);
            CdxPage& slot = cache_[(spare.right / kPage) % cache_.size()];
            if (slot.off == spare.right) slot.off = 0;
        }
        if (int rc = writePage(p); rc < 0) return rc;
        if (int rc = writePage(spare); rc < 0) return rc;
        bool inRight = s.idx >= mid;
        if (inRight) {
            s.idx -= mid;
            std::swap(p, spare); // the path follows the half that holds the new entry
        }
        CdxPage& leftP = inRight ? spare : p;
        CdxPage& rightP = inRight ? p : spare;
        if (wasRoot || level == 0) {
            newPage(rootPage);
            if (int rc = index_->allocPage(&rootPage.off); rc < 0) return rc;
            rootPage.attr = cdx::kAttrRoot;
            insertAt(rootPage, 0, keyAt(leftP, leftP.n - 1, keyLen_), leftP.recs[static_cast<std::size_t>(leftP.n - 1)],
                     leftP.off, keyLen_);
            insertAt(rootPage, 1, keyAt(rightP, rightP.n - 1, keyLen_),
                     rightP.recs[static_cast<std::size_t>(rightP.n - 1)], rightP.off, keyLen_);
            if (int rc = writePage(rootPage); rc < 0) return rc;
            return writeRoot(rootPage.off);
        }
        Step& par = path_[static_cast<std::size_t>(level - 1)];
        int pi = par.idx;
        std::memcpy(keyAt(par.page, pi, keyLen_), keyAt(leftP, leftP.n - 1, keyLen_), kl);
        par.page.recs[static_cast<std::size_t>(pi)] = leftP.recs[static_cast<std::size_t>(leftP.n - 1)];
        par.page.kids[static_cast<std::size_t>(pi)] = leftP.off;
        insertAt(par.page, pi + 1, keyAt(rightP, rightP.n - 1, keyLen_),
                 rightP.recs[static_cast<std::size_t>(rightP.n - 1)], rightP.off, keyLen_);
        par.idx = inRight ? pi + 1 : pi;
        --level;
    }
}

int Tag::keyOfRecord(long rec, std::vector<unsigned char>& key)
{
    cur_.valid = false;
    long off = outermostLeaf(-1);
    if (off < 0) return static_cast<int>(off);
    // A damaged sibling chain never makes the walk endless: no more leaves than pages.
    const int64_t pages = index_->file().size() / kPage + 1;
    for (int64_t seen = 0; static_cast<uint32_t>(off) != kNone && seen < pages; ++seen) {
        CdxPage* p = load(static_cast<uint32_t>(off));
        if (!p) return e4index;
        if (!p->leaf()) return index_->table().engine().setError(e4index);
        for (int i = 0; i < p->n; ++i) {
            if (p->recs[static_cast<std::size_t>(i)] != static_cast<uint32_t>(rec)) continue;
            const unsigned char* k = keyAt(*p, i, keyLen_);
            key.assign(k, k + keyLen_);
            return 1;
        }
        off = p->right;
    }
    return 0;
}

int Tag::remove(const unsigned char* key, long rec)
{
    cur_.valid = false;
    int depth = descendTo(key, rec);
    if (depth < 0) return depth;
    int level = depth - 1;
    Step& leafStep = path_[static_cast<std::size_t>(level)];
    if (leafStep.idx >= leafStep.page.n || cmpEntry(leafStep.page, leafStep.idx, key, rec) != 0) {
        // Not in the tag. A unique tag holds one record of each key, so a record whose
        // key another record holds is rightly absent; anywhere else the tag has lost
        // the entry and no longer agrees with the table.
        if (unique_) {
            bool exact = false;
            long r = seek(key, keyLen_, &exact);
            cur_.valid = false;
            if (r < 0) return static_cast<int>(r);
            if (r > 0 && exact) return 0;
        }
        // Under another key: the keys of an image a stopped save kept in its program (its
        // file never got the image, the shared index took its keys at once). Found by the
        // record's number and taken out, the tag agrees with the table again.
        std::vector<unsigned char> held;
        const int at = keyOfRecord(rec, held);
        if (at < 0) return at;
        if (at > 0 && std::memcmp(held.data(), key, static_cast<std::size_t>(keyLen_)) != 0)
            return remove(held.data(), rec);
        return index_->table().engine().setError(e4index);
    }
    removeAt(leafStep.page, leafStep.idx, keyLen_);
    for (;;) {
        Step& s = path_[static_cast<std::size_t>(level)];
        CdxPage& p = s.page;
        if (p.n > 0 || level == 0) {
            if (level == 0 && p.n == 0) p.attr = cdx::kAttrRootLeaf; // an empty tag is one empty root leaf
            if (int rc = writePage(p); rc < 0) return rc;
            return fixUp(level);
        }
        // An empty page leaves the tree: its neighbours are linked to each other.
        unsigned char b[4];
        if (p.left != kNone) {
            putLe32(b, p.right);
            if (!index_->writeBytes(uint64_t(p.left) + nd::kRight, b, 4))
                return index_->table().engine().setError(e4write);
            CdxPage& slot = cache_[(p.left / kPage) % cache_.size()];
            if (slot.off == p.left) slot.off = 0;
        }
        if (p.right != kNone) {
            putLe32(b, p.left);
            if (!index_->writeBytes(uint64_t(p.right) + nd::kLeft, b, 4))
                return index_->table().engine().setError(e4write);
            CdxPage& slot = cache_[(p.right / kPage) % cache_.size()];
            if (slot.off == p.right) slot.off = 0;
        }
        --level;
        Step& par = path_[static_cast<std::size_t>(level)];
        removeAt(par.page, par.idx, keyLen_);
        if (par.idx >= par.page.n && par.page.n > 0) par.idx = par.page.n - 1;
    }
}

// ---------------------------------------------------------------------------
// Index: files

namespace {
// The indexes this thread holds (Index::hold).
thread_local std::vector<Index*> t_holds;
} // namespace

Index::~Index() { release(); }

bool releaseIndexHolds()
{
    if (t_holds.empty()) return false;
    std::vector<Index*> holds;
    holds.swap(t_holds);
    for (Index* i : holds) i->release();
    return true;
}

Tag* Index::tag(std::string_view name) const
{
    if (name.size() > cdx::kTagNameLen) name = name.substr(0, cdx::kTagNameLen);
    for (const auto& t : tags_) {
        if (t->name_.size() != name.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < name.size() && same; ++i) {
            char a = t->name_[i], b = name[i];
            if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 32);
            same = a == b;
        }
        if (same) return t.get();
    }
    return nullptr;
}

namespace {
std::string upperName(std::string_view s)
{
    std::string r(s);
    while (!r.empty() && r.back() == ' ') r.pop_back();
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return r;
}

// Sets up a tag's buffers for its key length.
void setupTag(int keyLen, std::vector<CdxPage>& cache, std::vector<unsigned char>& keyBuf,
              std::vector<unsigned char>& raw, std::vector<unsigned char>& edge)
{
    int cap = cdxPageCapacity(keyLen);
    // Up to about 256 KB of decoded pages per tag, taken as pages are used.
    std::size_t pageBytes = static_cast<std::size_t>(cap) * (static_cast<std::size_t>(keyLen) + 8);
    std::size_t slots = std::clamp<std::size_t>((256u * 1024u) / pageBytes, kCacheSlots, 256);
    cache.assign(slots, CdxPage());
    keyBuf.assign(static_cast<std::size_t>(keyLen) + 8, 0);
    raw.assign(kPage, 0);
    edge.assign(static_cast<std::size_t>(keyLen) + 8, 0);
}
} // namespace

int Index::readTagList()
{
    if (file_->size() < cdx::kHeaderSize + kPage) return e4index;
    // The tag list is itself a tag with 10-byte names; its entries point at tag headers.
    Tag list;
    list.index_ = this;
    list.keyLen_ = cdx::kTagNameLen;
    list.pad_ = ' ';
    list.header_ = 0;
    setupTag(cdx::kTagNameLen, list.cache_, list.keyBuf_, list.raw_, list.edge_);
    struct Entry {
        std::string name;
        uint32_t header;
    };
    std::vector<Entry> entries;
    long r = list.first();
    int guard = 0;
    // Every entry names a tag header; an entry with record 0 is damage, not the end.
    if (r == 0 && list.cur_.valid) return e4index;
    while (r > 0 && guard++ < 10000) {
        CdxPage* p = list.load(list.cur_.leaf);
        if (!p) return e4index;
        std::string name(reinterpret_cast<const char*>(keyAt(*p, list.cur_.idx, cdx::kTagNameLen)), cdx::kTagNameLen);
        entries.push_back({upperName(name), static_cast<uint32_t>(r)});
        r = list.next();
        if (r == 0 && list.cur_.valid) return e4index;
    }
    if (r < 0) return e4index;
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.header < b.header; });
    std::vector<std::unique_ptr<Tag>> tags;
    for (const Entry& e : entries) {
        unsigned char h[cdx::kHeaderSize];
        if (e.header % kPage != 0 || e.header < cdx::kFirstPage || !file_->readAt(e.header, h, sizeof h))
            return e4index;
        int keyLen = le16(h + th::kKeyLen);
        if (keyLen < 1 || keyLen > cdx::kMaxKeyLen) return e4index;
        unsigned keyPos = le16(h + th::kKeyPos), keyExprLen = le16(h + th::kKeyExprLen);
        unsigned forPos = le16(h + th::kForPos), forLen = le16(h + th::kForLen);
        if (keyPos + keyExprLen > th::kPoolSize || forPos + forLen > th::kPoolSize || keyExprLen == 0) return e4index;
        const char* pool = reinterpret_cast<const char*>(h + th::kPool);
        std::string keyText(pool + keyPos, strnlen(pool + keyPos, keyExprLen));
        std::string forText = forLen > 1 ? std::string(pool + forPos, strnlen(pool + forPos, forLen)) : std::string();
        auto t = std::unique_ptr<Tag>(new Tag());
        t->index_ = this;
        t->name_ = e.name;
        t->header_ = e.header;
        t->unique_ = (h[th::kOptions] & cdx::kOptUnique) != 0;
        t->descending_ = le16(h + th::kDescending) != 0;
        int err = 0;
        t->key_ = Expr::parse(*table_, keyText, &err);
        if (!t->key_) return e4index;
        if (!forText.empty()) {
            t->filter_ = Expr::parse(*table_, forText, &err);
            if (!t->filter_ || t->filter_->type() != 'L') return e4index;
        }
        t->keyType_ = t->key_->type();
        int want = t->keyType_ == 'C' ? t->key_->length() : t->keyType_ == 'L' ? 1 : 8;
        if (want != keyLen) return e4index;
        t->keyLen_ = keyLen;
        t->pad_ = t->keyType_ == 'C' || t->keyType_ == 'L' ? ' ' : 0;
        setupTag(keyLen, t->cache_, t->keyBuf_, t->raw_, t->edge_);
        int cap = cdxPageCapacity(keyLen);
        t->path_.assign(kMaxDepth + 2, Tag::Step());
        // The two spare pages of a split are ready at once; the path levels on first use.
        prepare(t->path_[kMaxDepth].page, cap, keyLen);
        prepare(t->path_[kMaxDepth + 1].page, cap, keyLen);
        tags.push_back(std::move(t));
    }
    tags_ = std::move(tags);
    return 0;
}

namespace {
// Whether the file lies on a local file system, whose reads every process shares with
// the others' writes at once (the system's page cache). Those not known are taken for
// network mounts.
bool onLocalDisk(int fd)
{
    struct statfs st { };
    if (::fstatfs(fd, &st) != 0) return false;
    static constexpr unsigned long kLocal[] = {
        0xEF53, // ext2, ext3, ext4
        0x58465342, // xfs
        0x9123683E, // btrfs
        0x01021994, // tmpfs
        0x858458F6, // ramfs
        0x794C7630, // overlayfs
        0x2FC12FC1, // zfs
        0xF2F52010, // f2fs
        0xCA451A4E, // bcachefs
        0x3153464A, // jfs
        0x52654973, // reiserfs
    };
    const auto type = static_cast<unsigned long>(st.f_type) & 0xFFFFFFFFul;
    return std::find(std::begin(kLocal), std::end(kLocal), type) != std::end(kLocal);
}
} // namespace

int Index::open(Table& t, const std::string& given, std::unique_ptr<Index>* out)
{
    const std::string path = withDefaultExtension(given, "CDX");
    auto idx = std::unique_ptr<Index>(new Index());
    idx->table_ = &t;
    idx->path_ = path;
    idx->file_ = std::make_unique<DiskFile>();
    bool ro = t.engine().setting(Setting::readOnly) != 0;
    int mode = t.engine().openMode();
    bool writableFd = !ro || mode != open4denyNone;
    if (!idx->file_->open(path, writableFd ? O_RDWR : O_RDONLY)) return e4open;
    if (accessLock(idx->file_->fd(), mode, !ro) < 0) return e4open;
    idx->mode_ = mode;
    idx->readOnly_ = ro;
    if (!idx->file_->readAt(th::kKeyLen, idx->headMid_, sizeof idx->headMid_)) return e4index;
    if (int rc = idx->checkOtherEngine(); rc < 0) return rc;
    idx->localFile_ = onLocalDisk(idx->file_->fd());
    if (int rc = idx->readTagList(); rc < 0) return rc;
    if (int rc = idx->checkPending(); rc < 0) return rc;
    *out = std::move(idx);
    return 0;
}

// An index that another engine created or rebuilt names its header and page lengths
// beside its signature; pages of another length than ours would be misread, so such a
// file is refused.
int Index::checkOtherEngine() const
{
    // headMid_ holds the header's bytes from kKeyLen on.
    auto at = [this](int off) { return headMid_ + (off - th::kKeyLen); };
    if (std::memcmp(at(cdx::file::kOtherSigAt), cdx::file::kOtherSig, sizeof cdx::file::kOtherSig) != 0) return 0;
    if (le16(at(cdx::file::kHeaderLen)) != cdx::kHeaderSize || le16(at(cdx::file::kPageLen)) != kPage) return e4index;
    return 0;
}

// A change of another workstation leaves its mark in the file header while it runs; a
// mark still there once the index lock is ours was left by a workstation that died
// within a change: the tags no longer agree with the table. Bytes without the mark's
// signature are no mark (another engine may have written anything there), but for the
// mark of an earlier release in its old place.
int Index::checkPending()
{
    auto pending = [this](uint32_t* v) {
        unsigned char b[cdx::file::kMarkSigAt + cdx::file::kMarkLen - cdx::file::kOldPending];
        if (!file_->readAt(cdx::file::kOldPending, b, sizeof b)) return false;
        auto at = [&b](int off) { return b + (off - cdx::file::kOldPending); };
        static constexpr unsigned char kNone[4] = {};
        if (std::memcmp(at(cdx::file::kMarkSigAt), cdx::file::kMarkSig, sizeof cdx::file::kMarkSig) == 0)
            *v = le32(at(cdx::file::kPending));
        else if (std::memcmp(at(cdx::file::kOtherSigAt), kNone, sizeof kNone) == 0) {
            // An earlier release's mark names a record of the table or the one appended
            // after them; anything else there is some other writer's.
            const uint32_t rec = le32(at(cdx::file::kOldPending));
            const long count = table_->recCount();
            *v = count >= 0 && rec <= static_cast<uint64_t>(count) + 1 ? rec : 0;
        } else {
            *v = 0;
        }
        return true;
    };
    uint32_t mark = 0;
    if (!pending(&mark)) return e4index;
    if (mark == 0) return 0;
    int rc = waitLock(file_->fd(), kLockIndex, 1, false);
    if (rc != 0) return 0; // cannot tell while the lock is held: the next open will
    bool read = pending(&mark);
    ofdUnlock(file_->fd(), kLockIndex, 1);
    return !read || mark != 0 ? e4index : 0;
}

int Index::create(Table& t, const std::string& given, const std::vector<TagSpec>& specs, std::unique_ptr<Index>* out)
{
    if (specs.empty() || specs.size() > 47) return e4tagInfo;
    auto idx = std::unique_ptr<Index>(new Index());
    idx->table_ = &t;
    std::vector<std::string> exprs, filters, names;
    std::vector<char> uniq, desc;
    for (const TagSpec& s : specs) {
        // Tag names hold 10 characters in the file; longer names are cut, and lookups
        // compare the first 10 characters.
        std::string n = upperName(s.name);
        if (n.size() > cdx::kTagNameLen) n.resize(cdx::kTagNameLen);
        if (n.empty()) return e4tagName;
        for (const std::string& o : names)
            if (o == n) return e4tagName;
        names.push_back(n);
        exprs.push_back(s.expression);
        filters.push_back(s.filter);
        uniq.push_back(s.unique ? 1 : 0);
        desc.push_back(s.descending ? 1 : 0);
    }
    // Parse every expression before touching the disk.
    for (std::size_t i = 0; i < specs.size(); ++i) {
        int err = 0;
        auto k = Expr::parse(t, exprs[i], &err);
        if (!k) return err;
        int len = k->type() == 'C' ? k->length() : k->type() == 'L' ? 1 : 8;
        if (len < 1 || len > 240) return e4tagInfo;
        bool blankFilter = filters[i].find_first_not_of(' ') == std::string::npos;
        if (blankFilter) filters[i].clear();
        if (!filters[i].empty()) {
            auto f = Expr::parse(t, filters[i], &err);
            if (!f) return err;
            if (f->type() != 'L') return e4exprType;
        }
        if (exprs[i].size() + filters[i].size() + 2 > 512) return e4tagInfo;
    }
    std::string path = withExtension(given, "CDX");
    bool safety = t.engine().setting(Setting::safety) != 0;
    struct stat st;
    if (!safety && ::stat(path.c_str(), &st) == 0 && removeUnlessOpen(path) < 0)
        return e4create; // another engine holds the old file open
    idx->file_ = std::make_unique<DiskFile>();
    if (!idx->file_->open(path, O_RDWR | O_CREAT | O_EXCL)) return e4create;
    idx->localFile_ = onLocalDisk(idx->file_->fd());
    idx->path_ = path;
    idx->mode_ = t.engine().openMode();
    accessLock(idx->file_->fd(), idx->mode_, true);
    if (int rc = idx->build(exprs, filters, names, uniq, desc); rc < 0) {
        idx->file_->close();
        ::unlink(path.c_str());
        return rc;
    }
    if (int rc = idx->readTagList(); rc < 0) return rc;
    *out = std::move(idx);
    return 0;
}

namespace {

// Sorts the entries of a tag being built (stride bytes each: the key, then the record
// number) by key, equal keys in the order given (the records'), and hands each entry to
// sink in that order. A stable radix sort from the first key byte on: a pass splits a
// run by the next key byte (two bytes in a long run) into the other buffer, a run whose
// entries all begin alike skips the bytes they share, a short run is sorted by
// comparison. A pass reads its run front to back and writes it in one stream for each
// byte value found there, so that the cost per entry grows only with the passes (with
// the logarithm of the count), where sorting references into the keys would reach for
// them at random.
class EntrySort {
public:
    EntrySort(int keyLen, std::size_t stride)
        : kl_(static_cast<std::size_t>(keyLen)), stride_(stride), counts_(256), pos_(256)
    {
        runs_.reserve(4096);
    }
    // a holds the n entries, tmp room for as many; both are left in any order. An entry
    // handed on stays where it is until the sort ends.
    template <class Sink> void sort(unsigned char* a, unsigned char* tmp, std::size_t n, Sink& sink)
    {
        run(a, tmp, n, 0, sink);
    }

private:
    static constexpr std::size_t kSmall = 64; // runs sorted by comparison
    static constexpr std::size_t kWide = std::size_t{1} << 14; // longer runs split by two bytes
    static constexpr std::size_t kBins = 65536;
    struct Item {
        uint64_t head;
        const unsigned char* e;
    };

    template <class Sink> void run(unsigned char* src, unsigned char* dst, std::size_t n, std::size_t depth, Sink& sink)
    {
        const std::size_t st = stride_;
        for (;;) {
            if (depth >= kl_) { // equal keys, in record order
                for (std::size_t i = 0; i < n; ++i) sink(src + i * st);
                return;
            }
            if (n <= kSmall) {
                small(src, n, depth, sink);
                return;
            }
            const bool wide = n > kWide && kl_ - depth >= 2;
            const std::size_t bins = wide ? kBins : 256;
            // The two-byte bins only once a run is long enough for them: a small table's
            // tags never pay for them.
            if (counts_.size() < bins) {
                counts_.resize(bins);
                pos_.resize(bins);
            }
            uint32_t* c = counts_.data();
            std::fill(c, c + bins, 0u);
            const unsigned char* p = src + depth;
            if (wide)
                for (std::size_t i = 0; i < n; ++i) ++c[digit2(p + i * st)];
            else
                for (std::size_t i = 0; i < n; ++i) ++c[p[i * st]];
            if (c[wide ? digit2(p) : p[0]] == n) {
                // All alike here: on past every byte they share.
                const int known = wide ? 2 : 1;
                int same = static_cast<int>(kl_ - depth);
                for (std::size_t i = 1; i < n && same > known; ++i) same = lastCommon(p, p + i * st, same);
                depth += static_cast<std::size_t>(same);
                continue;
            }
            // The runs this one splits into wait on a stack shared by every level.
            const std::size_t base = runs_.size();
            uint32_t at = 0;
            for (std::size_t b = 0; b < bins; ++b) {
                pos_[b] = at;
                at += c[b];
                if (c[b]) runs_.push_back(c[b]);
            }
            if (wide)
                for (std::size_t i = 0; i < n; ++i) {
                    const unsigned char* e = src + i * st;
                    std::memcpy(dst + static_cast<std::size_t>(pos_[digit2(e + depth)]++) * st, e, st);
                }
            else
                for (std::size_t i = 0; i < n; ++i) {
                    const unsigned char* e = src + i * st;
                    std::memcpy(dst + static_cast<std::size_t>(pos_[e[depth]]++) * st, e, st);
                }
            const std::size_t end = runs_.size(), next = depth + (wide ? 2 : 1);
            std::size_t start = 0;
            for (std::size_t k = base; k < end; ++k) {
                const std::size_t m = runs_[k];
                run(dst + start * st, src + start * st, m, next, sink);
                start += m;
            }
            runs_.resize(base);
            return;
        }
    }

    static unsigned digit2(const unsigned char* p) { return unsigned(p[0]) << 8 | p[1]; }

    // A short run: sorted on the eight key bytes from depth on taken as one number, the
    // rest of the key where those agree, and the place in the run (the record order)
    // where the keys do.
    template <class Sink> void small(const unsigned char* src, std::size_t n, std::size_t depth, Sink& sink)
    {
        const std::size_t valid = std::min<std::size_t>(8, kl_ - depth);
        for (std::size_t i = 0; i < n; ++i) {
            const unsigned char* e = src + i * stride_;
            uint64_t w = 0;
            for (std::size_t b = 0; b < valid; ++b) w = w << 8 | e[depth + b];
            small_[i] = {w << (8 * (8 - valid)), e};
        }
        const std::size_t restAt = depth + valid, rest = kl_ - restAt;
        std::sort(small_, small_ + n, [&](const Item& a, const Item& b) {
            if (a.head != b.head) return a.head < b.head;
            if (rest) {
                int c = std::memcmp(a.e + restAt, b.e + restAt, rest);
                if (c != 0) return c < 0;
            }
            return a.e < b.e;
        });
        for (std::size_t i = 0; i < n; ++i) sink(small_[i].e);
    }

    std::size_t kl_, stride_;
    std::vector<uint32_t> counts_, pos_; // per first byte (or two) of the run's entries
    std::vector<uint32_t> runs_; // the lengths of the runs to come, level after level
    Item small_[kSmall];
};

// The pages of one level of a tag being built: offset, highest key and its record.
struct Level {
    std::vector<uint32_t> offs, recs;
    std::vector<unsigned char> keys;
    std::size_t size() const { return offs.size(); }
    void clear()
    {
        offs.clear();
        recs.clear();
        keys.clear();
    }
    void add(uint32_t off, const unsigned char* key, uint32_t rec, std::size_t kl)
    {
        offs.push_back(off);
        recs.push_back(rec);
        if (key)
            keys.insert(keys.end(), key, key + kl);
        else
            keys.resize(keys.size() + kl, 0); // the one leaf of an empty tag
    }
    const unsigned char* key(std::size_t i, std::size_t kl) const { return keys.data() + i * kl; }
};

// Pages written one after another from an offset on, through a buffer.
class PageWriter {
public:
    PageWriter(DiskFile& f, uint32_t at) : file_(f), base_(at) { buf_.reserve(kBuffered); }
    // A zeroed page after the last one, to be filled before the next call.
    unsigned char* page()
    {
        if (buf_.size() + kPage > kBuffered) flush();
        buf_.resize(buf_.size() + kPage, 0);
        return buf_.data() + buf_.size() - kPage;
    }
    uint32_t offsetOf(const unsigned char* p) const { return base_ + static_cast<uint32_t>(p - buf_.data()); }
    // Room of len bytes (whole pages) after the last page, filled later with put.
    uint32_t reserve(std::size_t len)
    {
        if (buf_.size() + len > kBuffered) flush(); // the room stays in one piece
        uint32_t at = offsetOf(page());
        for (std::size_t n = kPage; n < len; n += kPage) page();
        return at;
    }
    bool put(uint32_t at, const unsigned char* data, std::size_t len)
    {
        if (at >= base_) {
            std::memcpy(buf_.data() + (at - base_), data, len);
            return true;
        }
        return ok_ = ok_ && file_.writeAt(at, data, len);
    }
    bool flush()
    {
        if (!buf_.empty()) ok_ = ok_ && file_.writeAt(base_, buf_.data(), buf_.size());
        base_ += static_cast<uint32_t>(buf_.size());
        buf_.clear();
        return ok_;
    }

private:
    static constexpr std::size_t kBuffered = 256 * 1024;
    DiskFile& file_;
    uint32_t base_;
    std::vector<unsigned char> buf_;
    bool ok_ = true;
};

// The leaves of a tag written one after another as its sorted entries arrive, each
// filled as far as it goes; each leaf's offset and last entry go to the level above.
// The key of the entry before stays where the caller holds it until the next one.
class LeafWriter {
public:
    LeafWriter(PageWriter& out, Level& level, int keyLen, unsigned char pad, uint32_t maxRec)
        : out_(out), level_(level), kl_(keyLen), pad_(pad), shape_(keyLen, maxRec), maxN_(cdxPageCapacity(keyLen) - 2)
    {
    }
    void add(const unsigned char* key, uint32_t rec)
    {
        const int trail = trailing(key, kl_, pad_);
        int dup = n_ > 0 ? sharedBytes(key, prev_, kl_, trail, prevTrail_) : 0;
        if (!raw_ || n_ >= maxN_ || keyEnd_ - (kl_ - dup - trail) < lf::kHeaderSize + (n_ + 1) * shape_.bpe) {
            if (raw_) close(false);
            open();
            dup = 0;
        }
        const int stored = kl_ - dup - trail;
        keyEnd_ -= stored;
        std::memcpy(raw_ + keyEnd_, key + dup, static_cast<std::size_t>(stored));
        shape_.putEntry(raw_, n_, rec, dup, trail);
        ++n_;
        prev_ = key;
        prevTrail_ = trail;
        prevRec_ = rec;
    }
    // The last leaf (the only one of an empty tag).
    void finish()
    {
        if (!raw_) open();
        close(true);
    }

private:
    void open()
    {
        raw_ = out_.page();
        off_ = out_.offsetOf(raw_);
        n_ = 0;
        keyEnd_ = kPage;
    }
    void close(bool last)
    {
        // A level's pages follow one another: the right neighbour is the next page.
        putLe16(raw_ + nd::kAttr, last && left_ == kNone ? cdx::kAttrRootLeaf : cdx::kAttrLeaf);
        putLe16(raw_ + nd::kCount, static_cast<uint16_t>(n_));
        putLe32(raw_ + nd::kLeft, left_);
        putLe32(raw_ + nd::kRight, last ? kNone : off_ + kPage);
        shape_.put(raw_);
        putLe16(raw_ + lf::kFree, static_cast<uint16_t>(keyEnd_ - lf::kHeaderSize - n_ * shape_.bpe));
        level_.add(off_, n_ > 0 ? prev_ : nullptr, n_ > 0 ? prevRec_ : 0, static_cast<std::size_t>(kl_));
        left_ = off_;
        raw_ = nullptr;
    }

    PageWriter& out_;
    Level& level_;
    const int kl_;
    const unsigned char pad_;
    const LeafShape shape_;
    const int maxN_;
    unsigned char* raw_ = nullptr; // the leaf being filled
    uint32_t off_ = 0, left_ = kNone;
    int n_ = 0, keyEnd_ = kPage;
    const unsigned char* prev_ = nullptr;
    int prevTrail_ = 0;
    uint32_t prevRec_ = 0;
};

} // namespace

// Writes the whole file: header, tag list, and each tag built bottom-up from its
// sorted keys.
int Index::build(const std::vector<std::string>& exprs, const std::vector<std::string>& filters,
                 const std::vector<std::string>& names, const std::vector<char>& uniq, const std::vector<char>& desc)
{
    Table& t = *table_;
    std::size_t nt = exprs.size();
    struct Work {
        std::unique_ptr<Expr> key, filter;
        int keyLen = 0;
        char type = 'C';
        unsigned char pad = ' ';
        std::size_t stride = 0; // an entry: the key, then the record number
        std::unique_ptr<unsigned char[]> entries; // n of them, in record order
        std::size_t n = 0;
    };
    std::vector<Work> work(nt);
    for (std::size_t i = 0; i < nt; ++i) {
        int err = 0;
        work[i].key = Expr::parse(t, exprs[i], &err);
        if (!work[i].key) return err;
        if (!filters[i].empty()) {
            work[i].filter = Expr::parse(t, filters[i], &err);
            if (!work[i].filter) return err;
        }
        work[i].type = work[i].key->type();
        work[i].keyLen = work[i].type == 'C' ? work[i].key->length() : work[i].type == 'L' ? 1 : 8;
        work[i].pad = (work[i].type == 'C' || work[i].type == 'L') ? ' ' : 0;
    }
    // One pass over the table, reading records in blocks.
    long count = t.recCount();
    if (count < 0) return static_cast<int>(count);
    std::size_t most = 1; // the room of the largest tag's entries, for its sort
    for (Work& w : work) {
        // Room for an entry of every record, taken untouched: each entry is written once.
        w.stride = static_cast<std::size_t>(w.keyLen) + sizeof(uint32_t);
        w.entries.reset(new unsigned char[static_cast<std::size_t>(count) * w.stride + 1]);
        most = std::max(most, static_cast<std::size_t>(count) * w.stride);
    }
    int recLen = t.recWidth();
    std::size_t perBlock = std::max<std::size_t>(1, (256 * 1024) / static_cast<std::size_t>(recLen));
    std::vector<char> block(perBlock * static_cast<std::size_t>(recLen));
    for (long r = 1; r <= count;) {
        std::size_t n = std::min<std::size_t>(perBlock, static_cast<std::size_t>(count - r + 1));
        uint64_t off = t.recordOffset(r);
        if (!t.dbf_->readAt(off, block.data(), n * static_cast<std::size_t>(recLen))) return e4read;
        for (std::size_t k = 0; k < n; ++k, ++r) {
            const char* rec = block.data() + k * static_cast<std::size_t>(recLen);
            for (Work& w : work) {
                if (w.filter && !w.filter->isTrue(rec, r)) continue;
                Expr::Value v;
                w.key->eval(rec, r, v);
                unsigned char* out = w.entries.get() + w.n * w.stride;
                if (w.type == 'C') {
                    int len = std::min(v.len, w.keyLen);
                    std::memcpy(out, v.s, static_cast<std::size_t>(len));
                    std::memset(out + len, ' ', static_cast<std::size_t>(w.keyLen - len));
                } else if (w.type == 'L') {
                    out[0] = v.l ? 'T' : 'F';
                } else {
                    cdxNumberKey(v.n, out);
                }
                const uint32_t recNo = static_cast<uint32_t>(r);
                std::memcpy(out + w.keyLen, &recNo, sizeof recNo);
                ++w.n;
            }
        }
    }
    // The change counter moves on from the one of the file replaced (a new file starts at 1).
    uint32_t counter = 1;
    {
        unsigned char b[4];
        if (file_->size() >= cdx::file::kCounter + 4 && file_->readAt(cdx::file::kCounter, b, sizeof b))
            counter = be32(b) + 1;
    }
    // The pages go out in one pass from the front of the file to its end: each tag's
    // header, its leaves, then its interior levels upwards. The file header and the tag
    // list's page, which name the tag headers, are written last.
    if (!file_->truncate(0)) return e4write;
    PageWriter out(*file_, cdx::kHeaderSize + kPage);
    std::vector<uint32_t> headers(nt);
    std::vector<unsigned char> header(cdx::kHeaderSize);
    std::unique_ptr<unsigned char[]> scratch(new unsigned char[most]); // the sort's other buffer
    for (std::size_t ti = 0; ti < nt; ++ti) {
        Work& w = work[ti];
        std::size_t kl = static_cast<std::size_t>(w.keyLen);
        headers[ti] = out.reserve(cdx::kHeaderSize);
        // The leaves as the sort hands on the entries, then the levels above them.
        CdxPage p;
        prepare(p, cdxPageCapacity(w.keyLen), w.keyLen);
        Level level, up;
        // The records were read in order: the last entry has the highest number.
        uint32_t maxRec = 1;
        if (w.n > 0) std::memcpy(&maxRec, w.entries.get() + (w.n - 1) * w.stride + kl, sizeof maxRec);
        LeafWriter leaves(out, level, w.keyLen, w.pad, maxRec);
        const unsigned char* last = nullptr; // the entry handed on before, for a unique tag
        auto sink = [&](const unsigned char* e) {
            if (uniq[ti] && last && std::memcmp(last, e, kl) == 0) return;
            uint32_t rec;
            std::memcpy(&rec, e + kl, sizeof rec);
            leaves.add(e, rec);
            last = e;
        };
        EntrySort(w.keyLen, w.stride).sort(w.entries.get(), scratch.get(), w.n, sink);
        leaves.finish();
        // Interior levels until one page is left.
        const std::size_t icap = static_cast<std::size_t>(interiorCapacity(w.keyLen));
        while (level.size() > 1) {
            up.clear();
            uint32_t prev = kNone;
            for (std::size_t s = 0; s < level.size(); s += icap) {
                std::size_t e = std::min(level.size(), s + icap);
                unsigned char* raw = out.page();
                uint32_t off = out.offsetOf(raw);
                p.off = off;
                p.attr = level.size() <= icap ? cdx::kAttrRoot : cdx::kAttrIndex;
                p.n = 0;
                p.left = prev;
                p.right = e < level.size() ? off + kPage : kNone;
                for (std::size_t k = s; k < e; ++k) {
                    std::memcpy(keyAt(p, p.n, w.keyLen), level.key(k, kl), kl);
                    p.recs[static_cast<std::size_t>(p.n)] = level.recs[k];
                    p.kids[static_cast<std::size_t>(p.n)] = level.offs[k];
                    ++p.n;
                }
                if (!cdxEncodePage(p, w.keyLen, w.pad, raw)) return e4index;
                up.add(off, level.key(e - 1, kl), level.recs[e - 1], kl);
                prev = off;
            }
            std::swap(level, up);
        }
        w.entries.reset();
        // Header fields.
        unsigned char* h = header.data();
        std::memset(h, 0, header.size());
        putLe32(h + th::kRoot, level.offs[0]);
        putLe32(h + th::kFreeList, 0);
        putLe32(h + th::kCounter, counter + static_cast<uint32_t>(ti));
        putLe16(h + th::kKeyLen, static_cast<uint16_t>(w.keyLen));
        h[th::kOptions]
            = static_cast<unsigned char>(cdx::kOptCompact | cdx::kOptCompound | (filters[ti].empty() ? 0 : cdx::kOptFor)
                                         | (uniq[ti] ? cdx::kOptUnique : 0));
        h[th::kSignature] = cdx::kSignatureValue;
        putLe16(h + th::kDescending, desc[ti] ? 1 : 0);
        // The pool: the key expression at 0, the FOR expression after it, each with its NUL.
        std::size_t kLen = exprs[ti].size() + 1, fLen = filters[ti].size() + 1;
        putLe16(h + th::kForPos, static_cast<uint16_t>(kLen));
        putLe16(h + th::kForLen, static_cast<uint16_t>(fLen));
        putLe16(h + th::kKeyPos, 0);
        putLe16(h + th::kKeyExprLen, static_cast<uint16_t>(kLen));
        std::memcpy(h + th::kPool, exprs[ti].data(), exprs[ti].size());
        std::memcpy(h + th::kPool + kLen, filters[ti].data(), filters[ti].size());
        if (!out.put(headers[ti], h, header.size())) return e4write;
    }
    if (!out.flush()) return e4write;
    // The file header and the tag list: names in byte order, each pointing at its tag header.
    std::vector<unsigned char> head(cdx::kHeaderSize + kPage, 0);
    {
        CdxPage p;
        constexpr int kl = cdx::kTagNameLen;
        prepare(p, cdxPageCapacity(kl), kl);
        std::vector<std::size_t> byName(nt);
        std::iota(byName.begin(), byName.end(), 0u);
        std::sort(byName.begin(), byName.end(), [&](std::size_t a, std::size_t b) { return names[a] < names[b]; });
        p.off = cdx::kTagListAt;
        p.attr = cdx::kAttrRootLeaf;
        p.n = 0;
        for (std::size_t k : byName) {
            unsigned char key[kl];
            std::memset(key, ' ', kl);
            std::memcpy(key, names[k].data(), names[k].size());
            std::memcpy(keyAt(p, p.n, kl), key, kl);
            p.recs[static_cast<std::size_t>(p.n)] = headers[k];
            ++p.n;
        }
        if (!cdxEncodePage(p, kl, ' ', head.data() + cdx::kTagListAt)) return e4tagInfo;
        unsigned char* h = head.data();
        putLe32(h + th::kRoot, cdx::kTagListAt);
        putBe32(h + cdx::file::kCounter, counter);
        putLe16(h + th::kKeyLen, kl);
        h[th::kOptions] = cdx::kOptCompact | cdx::kOptCompound | cdx::kOptStructural;
        h[th::kSignature] = cdx::kSignatureValue;
        // Empty key and FOR expressions: a NUL each.
        putLe16(h + th::kForPos, 1);
        putLe16(h + th::kForLen, 1);
        putLe16(h + th::kKeyExprLen, 1);
    }
    if (!file_->writeAt(0, head.data(), head.size())) return e4write;
    std::memcpy(headMid_, head.data() + th::kKeyLen, sizeof headMid_);
    // Every page may have moved: nothing cached is kept, the counter is read again.
    stampKnown_ = false;
    pages_.drop();
    for (auto& tg : tags_) tg->dropCache();
    return 0;
}

int Index::reindex()
{
    std::vector<std::string> exprs, filters, names;
    std::vector<char> uniq, desc;
    for (const auto& t : tags_) {
        names.push_back(t->name_);
        exprs.push_back(t->key_->source());
        filters.push_back(t->filter_ ? t->filter_->source() : std::string());
        uniq.push_back(t->unique_ ? 1 : 0);
        desc.push_back(t->descending_ ? 1 : 0);
    }
    // Tag headers move: no other engine may hold the file open meanwhile.
    if (ofdLock(file_->fd(), kOpenRead, 2, true) != 0) return table_->engine().setError(e4lock);
    struct Restore {
        Index* i;
        ~Restore() { accessLock(i->file_->fd(), i->mode_, !i->readOnly_); }
    } restore{this};
    if (int rc = lockIndex(); rc != 0) return rc;
    int rc = build(exprs, filters, names, uniq, desc);
    if (rc == 0) {
        // Tag headers may have moved: the same tag objects take the new places.
        std::vector<std::unique_ptr<Tag>> old;
        old.swap(tags_);
        rc = readTagList();
        std::vector<std::unique_ptr<Tag>> fresh;
        fresh.swap(tags_);
        tags_.swap(old);
        if (rc == 0) {
            for (auto& ot : tags_)
                for (auto& nt : fresh)
                    if (ot->name_ == nt->name_) {
                        ot->header_ = nt->header_;
                        ot->dropCache();
                    }
        }
    }
    unlockIndex();
    return rc < 0 ? table_->engine().setError(rc) : rc;
}

int Tag::checkTree(uint32_t off, int depth, int* leafDepth, std::vector<char>& seen, std::vector<uint32_t>& leaves,
                   Edges& out)
{
    auto bad = [this]() { return index_->table().engine().setError(e4index); };
    std::size_t slot = off / kPage;
    if (depth >= kMaxDepth || off % kPage != 0 || slot >= seen.size() || seen[slot]) return bad();
    seen[slot] = 1;
    CdxPage page;
    prepare(page, cdxPageCapacity(keyLen_), keyLen_);
    CdxPage* p = load(off);
    if (!p) return e4index;
    copyPage(page, *p, keyLen_);
    std::size_t kl = static_cast<std::size_t>(keyLen_);
    if (depth > 0 && page.root()) return bad();
    // Entries in ascending order within the page.
    for (int i = 1; i < page.n; ++i)
        if (cmpEntry(page, i, keyAt(page, i - 1, keyLen_), page.recs[static_cast<std::size_t>(i - 1)]) <= 0)
            return bad();
    out.empty = true;
    if (page.leaf()) {
        out.empty = page.n == 0;
        if (*leafDepth < 0) *leafDepth = depth;
        if (*leafDepth != depth) return bad();
        leaves.push_back(off);
        if (page.n > 0) {
            out.firstKey.assign(keyAt(page, 0, keyLen_), keyAt(page, 0, keyLen_) + kl);
            out.firstRec = page.recs[0];
            out.lastKey.assign(keyAt(page, page.n - 1, keyLen_), keyAt(page, page.n - 1, keyLen_) + kl);
            out.lastRec = page.recs[static_cast<std::size_t>(page.n - 1)];
        }
        return 0;
    }
    if (page.n == 0) return bad();
    // Each child's entries lie above the entry before and at most at its own entry.
    Edges child;
    for (int i = 0; i < page.n; ++i) {
        if (int rc = checkTree(page.kids[static_cast<std::size_t>(i)], depth + 1, leafDepth, seen, leaves, child);
            rc < 0)
            return rc;
        if (child.empty) continue;
        if (cmpEntry(page, i, child.lastKey.data(), child.lastRec) < 0) return bad();
        if (i > 0 && cmpEntry(page, i - 1, child.firstKey.data(), child.firstRec) >= 0) return bad();
        if (out.empty) {
            out.firstKey = child.firstKey;
            out.firstRec = child.firstRec;
            out.empty = false;
        }
        out.lastKey = child.lastKey;
        out.lastRec = child.lastRec;
    }
    return 0;
}

int Tag::checkPages()
{
    if (int rc = refreshHeader(); rc < 0) return rc;
    int64_t size = index_->file().size();
    if (size < 0) return index_->table().engine().setError(e4index);
    std::vector<char> seen(static_cast<std::size_t>(size / kPage) + 1, 0);
    std::vector<uint32_t> leaves;
    int leafDepth = -1;
    Edges edges;
    if (int rc = checkTree(root_, 0, &leafDepth, seen, leaves, edges); rc < 0) return rc;
    // The leaf chain runs through the same leaves in the same order, both ways.
    uint32_t prev = kNone;
    for (std::size_t i = 0; i < leaves.size(); ++i) {
        CdxPage* p = load(leaves[i]);
        if (!p) return e4index;
        uint32_t right = i + 1 < leaves.size() ? leaves[i + 1] : kNone;
        if (p->left != prev || p->right != right) return index_->table().engine().setError(e4index);
        prev = leaves[i];
    }
    return 0;
}

int Index::check()
{
    Table& t = *table_;
    if (int rc = readLock(); rc < 0) return rc;
    struct Release {
        Index* i;
        ~Release() { i->readUnlock(); }
    } release{this};
    // The check reads every page from the file, whatever is cached.
    pages_.drop();
    for (auto& tg : tags_) tg->dropCache();
    long count = t.recCount();
    if (count < 0 || tags_.empty()) return count < 0 ? static_cast<int>(count) : 0;
    // The entries as the table gives them, for every tag from one pass over the records.
    struct Expected {
        std::vector<unsigned char> keys;
        std::vector<uint32_t> recs;
    };
    std::vector<Expected> expected(tags_.size());
    std::vector<char> rec(static_cast<std::size_t>(t.recWidth()));
    std::vector<unsigned char> key;
    for (long r = 1; r <= count; ++r) {
        if (!t.dbf_->readAt(t.recordOffset(r), rec.data(), rec.size())) return t.engine().setError(e4read);
        for (std::size_t n = 0; n < tags_.size(); ++n) {
            const Tag& tag = *tags_[n];
            key.resize(static_cast<std::size_t>(tag.keyLen_));
            if (!tag.makeKey(rec.data(), r, key.data())) continue;
            expected[n].keys.insert(expected[n].keys.end(), key.begin(), key.end());
            expected[n].recs.push_back(static_cast<uint32_t>(r));
        }
    }
    for (std::size_t n = 0; n < tags_.size(); ++n) {
        Tag& tag = *tags_[n];
        std::size_t kl = static_cast<std::size_t>(tag.keyLen_);
        const std::vector<unsigned char>& keys = expected[n].keys;
        const std::vector<uint32_t>& recs = expected[n].recs;
        std::vector<uint32_t> order(recs.size());
        std::iota(order.begin(), order.end(), 0u);
        std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
            int c = std::memcmp(keys.data() + a * kl, keys.data() + b * kl, kl);
            return c != 0 ? c < 0 : recs[a] < recs[b];
        });
        if (tag.unique_) {
            std::vector<uint32_t> kept;
            for (uint32_t o : order)
                if (kept.empty() || std::memcmp(keys.data() + kept.back() * kl, keys.data() + o * kl, kl) != 0)
                    kept.push_back(o);
            order.swap(kept);
        }
        // The pages: every interior entry over its own child, the leaves all on one
        // level and their chain in the tree's order.
        tag.headerRead_ = false;
        if (int rc = tag.checkPages(); rc < 0) return rc;
        // The entries as the tag holds them, in order.
        std::size_t i = 0;
        long r = tag.first();
        while (r > 0) {
            if (i >= order.size()) return t.engine().setError(e4index);
            CdxPage* p = tag.load(tag.cur_.leaf);
            if (!p) return t.engine().setError(e4index);
            if (uint32_t(r) != recs[order[i]]
                || std::memcmp(keyAt(*p, tag.cur_.idx, tag.keyLen_), keys.data() + order[i] * kl, kl) != 0)
                return t.engine().setError(e4index);
            ++i;
            r = tag.next();
        }
        if (r < 0 || i != order.size()) return t.engine().setError(e4index);
        tag.cur_.valid = false;
    }
    return 0;
}

int Index::lockIndex(bool append)
{
    if (lockDepth_ > 0) {
        ++lockDepth_;
        return 0;
    }
    int rc = r4locked;
    if (held_) {
        // The shared hold made exclusive; when another reader is in the way, every hold
        // goes (this one too) before the wait.
        rc = ofdLock(file_->fd(), kLockIndex, 1, true);
        if (rc == r4locked) releaseIndexHolds();
    }
    if (rc == r4locked) rc = waitIndexLock(file_->fd(), append);
    if (rc != 0) return rc < 0 ? table_->engine().setError(rc) : rc;
    lockDepth_ = 1;
    bumped_ = false;
    allocKnown_ = false;
    if (int v = validate(); v < 0) {
        lockDepth_ = 0;
        ofdUnlock(file_->fd(), kLockIndex, 1);
        return v;
    }
    return 0;
}

void Index::unlockIndex()
{
    if (lockDepth_ == 0 || --lockDepth_ > 0) return;
    bumped_ = false;
    allocKnown_ = false;
    // Held: the lock goes back to shared (never refused: it was held exclusively).
    if (held_ && ofdLock(file_->fd(), kLockIndex, 1, false) == 0) return;
    held_ = false;
    ofdUnlock(file_->fd(), kLockIndex, 1);
}

int Index::validate()
{
    unsigned char s[cdx::file::kFileStampLen];
    if (!file_->readAt(cdx::file::kFileStamp, s, sizeof s)) return table_->engine().setError(e4index);
    if (stampKnown_ && std::memcmp(s, stamp_, sizeof s) == 0) return 0;
    std::memcpy(stamp_, s, sizeof s);
    counter_ = be32(s + (cdx::file::kCounter - cdx::file::kFileStamp));
    stampKnown_ = true;
    dropCaches();
    return 0;
}

void Index::dropCaches()
{
    pages_.drop();
    for (auto& t : tags_) t->dropCache();
    // Records may have come with the keys: the table's count is read again when used.
    table_->countStale_ = true;
}

const unsigned char* Index::pageAt(uint32_t off)
{
    if (const unsigned char* p = pages_.find(off)) return p;
    if (unlockedRead_ && needFile() != 0) return nullptr;
    missed_ = true;
    unsigned char* p = pages_.claim(off);
    if (!file_->readAt(off, p, kPage)) return nullptr;
    pages_.keep(off);
    return p;
}

bool Index::writeBytes(uint64_t off, const void* buf, std::size_t len)
{
    if (!bumped_ && !bumpFileCounter()) return false;
    if (!file_->writeAt(off, buf, len)) return false;
    pages_.wrote(off, static_cast<const unsigned char*>(buf), len);
    return true;
}

bool Index::bumpFileCounter()
{
    unsigned char b[4];
    putBe32(b, counter_ + 1);
    if (!file_->writeAt(cdx::file::kCounter, b, sizeof b)) return false;
    ++counter_;
    putBe32(stamp_ + (cdx::file::kCounter - cdx::file::kFileStamp), counter_);
    bumped_ = true;
    return true;
}

// New pages go after the end of the file as it was when the write lock was taken; each
// is written whole by the change that takes it.
int Index::allocPage(uint32_t* off)
{
    if (!allocKnown_) {
        int64_t size = file_->size();
        if (size < 0) return table_->engine().setError(e4write);
        allocEnd_ = (uint64_t(size) + kPage - 1) / kPage * kPage;
        allocKnown_ = true;
    }
    if (allocEnd_ > 0xFFFFFE00u) return table_->engine().setError(e4write);
    *off = static_cast<uint32_t>(allocEnd_);
    allocEnd_ += kPage;
    return 0;
}

void Index::PageCache::drop()
{
    if (++generation == 0) {
        // After 2^32 drops the old generations come round again: forget them all.
        if (blocks)
            for (std::size_t b = 0; b < kSlots / kBlockSlots; ++b)
                if (blocks[b]) std::fill(std::begin(blocks[b]->keys), std::end(blocks[b]->keys), uint64_t(0));
        generation = 1;
    }
}

const unsigned char* Index::PageCache::find(uint32_t off) const
{
    if (!blocks) return nullptr;
    const std::size_t set = (off / kPage) % kSets;
    const Block* block = blocks[set * 2 / kBlockSlots].get();
    if (!block) return nullptr;
    const uint64_t key = uint64_t(generation) << 32 | off;
    for (std::size_t way = 0; way < 2; ++way) {
        const std::size_t s = (set * 2 + way) % kBlockSlots;
        if (block->keys[s] != key) continue;
        recent[set] = static_cast<unsigned char>(way);
        return block->bytes + s * kPage;
    }
    return nullptr;
}

unsigned char* Index::PageCache::claim(uint32_t off)
{
    if (!blocks) {
        blocks.reset(new std::unique_ptr<Block>[kSlots / kBlockSlots]);
        recent.reset(new unsigned char[kSets]());
    }
    const std::size_t set = (off / kPage) % kSets;
    std::unique_ptr<Block>& block = blocks[set * 2 / kBlockSlots];
    if (!block) block.reset(new Block);
    // A slot of an older generation (or empty) first, else the one not used last.
    std::size_t way = 1 - recent[set];
    for (std::size_t w = 0; w < 2; ++w)
        if (block->keys[(set * 2 + w) % kBlockSlots] >> 32 != generation) {
            way = w;
            break;
        }
    claimed = set * 2 + way;
    block->keys[claimed % kBlockSlots] = 0;
    return block->bytes + (claimed % kBlockSlots) * kPage;
}

void Index::PageCache::keep(uint32_t off)
{
    blocks[claimed / kBlockSlots]->keys[claimed % kBlockSlots] = uint64_t(generation) << 32 | off;
    recent[claimed / 2] = static_cast<unsigned char>(claimed % 2);
}

void Index::PageCache::wrote(uint64_t off, const unsigned char* buf, std::size_t len)
{
    if (!blocks) return;
    for (uint64_t page = off / kPage * kPage; page < off + len; page += kPage) {
        if (page > 0xFFFFFFFFu) return;
        unsigned char* p = const_cast<unsigned char*>(find(static_cast<uint32_t>(page)));
        if (!p) continue;
        uint64_t from = std::max(off, page), to = std::min(off + len, page + kPage);
        std::memcpy(p + (from - page), buf + (from - off), static_cast<std::size_t>(to - from));
    }
}

int Index::readLock(bool unlocked)
{
    if (lockDepth_ > 0 || readDepth_++ > 0 || held_) return 0;
    // On a network mount a read is only known to be fresh under a lock (its client
    // caches what it read before and looks again when a lock is taken): the lock is
    // taken there, and where classic locks stand in for the mount's own.
    int rc = r4locked;
    if (unlocked && stampKnown_ && localFile_ && !classicLocks()) {
        // After a read that needed pages from the file the next one likely does too,
        // and would pay for the counter twice (once without the lock, once under it):
        // the lock is tried first, and only when another holds it is the read made on
        // what is cached.
        if (missed_) rc = ofdLock(file_->fd(), kLockIndex, 1, false);
        if (rc == r4locked) {
            unsigned char s[cdx::file::kFileStampLen];
            if (file_->readAt(cdx::file::kFileStamp, s, sizeof s) && std::memcmp(s, stamp_, sizeof s) == 0) {
                missed_ = false;
                unlockedRead_ = true;
                return 0;
            }
        }
    }
    missed_ = false;
    if (rc != 0) rc = waitLock(file_->fd(), kLockIndex, 1, false);
    if (rc != 0) {
        readDepth_ = 0;
        return rc < 0 ? table_->engine().setError(rc) : table_->engine().setError(e4lock);
    }
    if (int v = validate(); v < 0) {
        readDepth_ = 0;
        ofdUnlock(file_->fd(), kLockIndex, 1);
        return v;
    }
    return 0;
}

void Index::readUnlock()
{
    if (lockDepth_ > 0 || readDepth_ == 0 || --readDepth_ > 0 || held_) return;
    if (unlockedRead_) {
        unlockedRead_ = false;
        return;
    }
    ofdUnlock(file_->fd(), kLockIndex, 1);
}

int Index::needFile()
{
    unlockedRead_ = false;
    int rc = waitLock(file_->fd(), kLockIndex, 1, false);
    if (rc != 0) {
        // The read goes on without a lock to let go; it fails here.
        unlockedRead_ = true;
        return rc < 0 ? table_->engine().setError(rc) : table_->engine().setError(e4lock);
    }
    unsigned char s[cdx::file::kFileStampLen];
    if (!file_->readAt(cdx::file::kFileStamp, s, sizeof s)) return table_->engine().setError(e4index);
    if (std::memcmp(s, stamp_, sizeof s) == 0) return 0;
    // Changed since the counter was read without the lock: what the read has used so
    // far may not go with what the file holds now.
    std::memcpy(stamp_, s, sizeof s);
    counter_ = be32(s + (cdx::file::kCounter - cdx::file::kFileStamp));
    dropCaches();
    stale_ = true;
    return 1;
}

bool Index::hold()
{
    if (held_) return true;
    if (lockDepth_ > 0 || readDepth_ > 0 || !file_) return false;
    if (ofdLock(file_->fd(), kLockIndex, 1, false) != 0) return false;
    if (validate() < 0) {
        ofdUnlock(file_->fd(), kLockIndex, 1);
        return false;
    }
    held_ = true;
    table_->countStale_ = true; // the count is read once more under the hold
    t_holds.push_back(this);
    return true;
}

void Index::release()
{
    if (!held_) return;
    held_ = false;
    t_holds.erase(std::remove(t_holds.begin(), t_holds.end(), this), t_holds.end());
    // Inside a read or change the lock stays until that ends (readUnlock, unlockIndex).
    if (lockDepth_ == 0 && readDepth_ == 0) ofdUnlock(file_->fd(), kLockIndex, 1);
}

// The tag's own update counter (little-endian, in its header), for readers that watch
// the tags one by one.
int Index::bumpCounter(Tag& t)
{
    unsigned char b[4];
    putLe32(b, t.counter_ + 1);
    if (!writeBytes(uint64_t(t.header_) + th::kCounter, b, 4)) return table_->engine().setError(e4write);
    t.counter_ += 1;
    return 0;
}

int Index::changeBegin(long recNo, bool append)
{
    if (tags_.empty()) return 0;
    if (int rc = lockIndex(append); rc != 0) return rc;
    // The change mark and, on the first write of this hold, the bumped change counter
    // in one write: counter, the header bytes between them as they stand, mark.
    bool ok;
    if (!bumped_) {
        unsigned char b[cdx::file::kMarkSigAt + cdx::file::kMarkLen - cdx::file::kCounter];
        putBe32(b, counter_ + 1);
        std::memcpy(b + 4, headMid_, sizeof headMid_);
        std::memcpy(b + (cdx::file::kMarkSigAt - cdx::file::kCounter), cdx::file::kMarkSig, sizeof cdx::file::kMarkSig);
        putLe32(b + (cdx::file::kPending - cdx::file::kCounter), static_cast<uint32_t>(recNo));
        ok = file_->writeAt(cdx::file::kCounter, b, sizeof b);
        if (ok) {
            ++counter_;
            putBe32(stamp_ + (cdx::file::kCounter - cdx::file::kFileStamp), counter_);
            bumped_ = true;
        }
    } else {
        unsigned char b[cdx::file::kMarkLen];
        std::memcpy(b, cdx::file::kMarkSig, sizeof cdx::file::kMarkSig);
        putLe32(b + (cdx::file::kPending - cdx::file::kMarkSigAt), static_cast<uint32_t>(recNo));
        ok = file_->writeAt(cdx::file::kMarkSigAt, b, sizeof b);
    }
    if (!ok) {
        unlockIndex();
        return table_->engine().setError(e4write);
    }
    changing_ = true;
    return 0;
}

void Index::changeEnd(bool done)
{
    if (!changing_) return;
    changing_ = false;
    if (done) {
        const unsigned char b[cdx::file::kMarkLen] = {};
        file_->writeAt(cdx::file::kMarkSigAt, b, sizeof b);
    }
    unlockIndex();
}

bool Index::keysDiffer(const char* oldRec, const char* newRec, long recNo)
{
    for (auto& tg : tags_) {
        Tag& t = *tg;
        std::size_t kl = static_cast<std::size_t>(t.keyLen_);
        if (newKey_.size() < kl) newKey_.resize(kl);
        if (oldKey_.size() < kl) oldKey_.resize(kl);
        bool was = t.makeKey(oldRec, recNo, oldKey_.data());
        bool is = t.makeKey(newRec, recNo, newKey_.data());
        if (was != is || (was && std::memcmp(oldKey_.data(), newKey_.data(), kl) != 0)) return true;
    }
    return false;
}

int Index::recordAdded(const char* rec, long recNo)
{
    if (tags_.empty()) return 0;
    if (int rc = lockIndex(); rc != 0) return rc;
    int result = 0;
    for (auto& tg : tags_) {
        Tag& t = *tg;
        if (newKey_.size() < static_cast<std::size_t>(t.keyLen_)) newKey_.resize(static_cast<std::size_t>(t.keyLen_));
        if (!t.makeKey(rec, recNo, newKey_.data())) continue;
        int rc = t.refreshHeader();
        if (rc == 0) rc = t.insert(newKey_.data(), recNo);
        if (rc == 0) rc = bumpCounter(t);
        if (rc < 0 && result == 0) result = rc;
    }
    unlockIndex();
    return result;
}

int Index::recordChanged(const char* oldRec, const char* newRec, long recNo)
{
    int result = 0;
    bool locked = false;
    for (auto& tg : tags_) {
        Tag& t = *tg;
        std::size_t kl = static_cast<std::size_t>(t.keyLen_);
        if (newKey_.size() < kl) newKey_.resize(kl);
        if (oldKey_.size() < kl) oldKey_.resize(kl);
        bool was = t.makeKey(oldRec, recNo, oldKey_.data());
        bool is = t.makeKey(newRec, recNo, newKey_.data());
        if (was == is && (!was || std::memcmp(oldKey_.data(), newKey_.data(), kl) == 0)) continue;
        if (!locked) {
            if (int rc = lockIndex(); rc != 0) return rc;
            locked = true;
        }
        int rc = t.refreshHeader();
        if (rc == 0 && was) rc = t.remove(oldKey_.data(), recNo);
        if (rc == 0 && is) rc = t.insert(newKey_.data(), recNo);
        if (rc == 0) rc = bumpCounter(t);
        if (rc < 0 && result == 0) result = rc;
    }
    if (locked) unlockIndex();
    return result;
}

int Index::rekey(const char* stale, const char* now, long recNo)
{
    int result = 0;
    bool locked = false;
    for (auto& tg : tags_) {
        Tag& t = *tg;
        std::size_t kl = static_cast<std::size_t>(t.keyLen_);
        if (newKey_.size() < kl) newKey_.resize(kl);
        if (oldKey_.size() < kl) oldKey_.resize(kl);
        bool was = t.makeKey(stale, recNo, oldKey_.data());
        bool is = t.makeKey(now, recNo, newKey_.data());
        if (was == is && (!was || std::memcmp(oldKey_.data(), newKey_.data(), kl) == 0)) continue;
        if (!locked) {
            if (int rc = lockIndex(); rc != 0) return rc;
            locked = true;
        }
        int rc = t.refreshHeader();
        bool found = false;
        if (rc == 0 && was) {
            rc = t.locate(oldKey_.data(), recNo, &found);
            if (rc >= 0) rc = found ? t.remove(oldKey_.data(), recNo) : 0;
        }
        if (rc >= 0 && is) {
            rc = t.locate(newKey_.data(), recNo, &found);
            if (rc >= 0) rc = found ? 0 : t.insert(newKey_.data(), recNo);
        }
        t.invalidate();
        if (rc >= 0) rc = bumpCounter(t);
        if (rc < 0 && result == 0) result = rc;
    }
    if (locked) unlockIndex();
    return result;
}

} // namespace engine
