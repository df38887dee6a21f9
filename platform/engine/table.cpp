#include "platform/engine/engine.h"
#include "platform/engine/expr.h"
#include "platform/engine/file.h"
#include "platform/engine/format.h"
#include "platform/engine/index.h"
#include "platform/engine/lock.h"
#include "platform/engine/memo.h"
#include "platform/system/sysclock.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <limits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

namespace dbf = fmt::dbf;
namespace fd = fmt::dbf::field;

constexpr int kMaxFields = dbf::kMaxFields;
constexpr int kMaxRecLen = 65500;

bool validName(const std::string& n)
{
    if (n.empty() || n.size() > 10) return false;
    for (std::size_t i = 0; i < n.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(n[i]);
        bool alpha = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        bool digit = c >= '0' && c <= '9';
        if (!(alpha || (i > 0 && digit))) return false;
    }
    return true;
}

std::string upperAscii(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

bool fileExists(const std::string& p)
{
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
}

} // namespace

// ---------------------------------------------------------------------------
// Helpers

std::string withExtension(const std::string& path, const char* ext)
{
    std::size_t slash = path.find_last_of("/\\");
    std::size_t dot = path.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) return path;
    return path + "." + ext;
}

// Today on the suite clock, so tests that set the clock see it in header dates and DATE().
void today(char out[8])
{
    const QDate now = sysclock::today();
    int y = now.year(), m = now.month(), d = now.day();
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", y % 10000, m % 100, d % 100);
    std::memcpy(out, buf, 8);
}

// Today as the header stores it: years since 1900, month, day.
static void headerDate(unsigned char out[dbf::kDateLen])
{
    const QDate now = sysclock::today();
    out[0] = static_cast<unsigned char>(now.year() - 1900);
    out[1] = static_cast<unsigned char>(now.month());
    out[2] = static_cast<unsigned char>(now.day());
}

int removeFile(const std::string& path) { return removeUnlessOpen(path); }
int renameFile(const std::string& from, const std::string& to) { return renameUnlessOpen(from, to); }

// ---------------------------------------------------------------------------
// Field

char* Field::ptr() const
{
    table_->loadRecord();
    return table_->rec_.data() + offset_;
}

std::string_view Field::bytes() const { return {ptr(), static_cast<std::size_t>(len_)}; }

void Field::assign(std::string_view b)
{
    std::size_t n = std::min<std::size_t>(b.size(), static_cast<std::size_t>(len_));
    char* p = ptr();
    if (n) std::memcpy(p, b.data(), n);
    std::memset(p + n, ' ', static_cast<std::size_t>(len_) - n);
    table_->changed_ = true;
}

void Field::assignDouble(double v)
{
    char buf[256];
    if (len_ <= 0 || len_ > static_cast<int>(sizeof buf)) return;
    formatFixed(buf, len_, v, dec_);
    if (buf[0] == '*') {
        table_->err(e4width);
        return;
    }
    std::memcpy(ptr(), buf, static_cast<std::size_t>(len_));
    table_->changed_ = true;
}

void Field::assignLong(long v)
{
    char buf[64];
    auto r = std::to_chars(buf, buf + 40, v);
    int n = static_cast<int>(r.ptr - buf);
    if (dec_ > 0 && (type_ == 'N' || type_ == 'F') && dec_ < 20) {
        buf[n++] = '.';
        for (int i = 0; i < dec_; ++i) buf[n++] = '0';
    }
    char* p = ptr();
    if (n > len_) {
        table_->err(e4width);
        return;
    } else {
        std::memset(p, ' ', static_cast<std::size_t>(len_ - n));
        std::memcpy(p + (len_ - n), buf, static_cast<std::size_t>(n));
    }
    table_->changed_ = true;
}

// The number the field's digits give; a blank field is 0. In a numeric field anything
// else where the digits belong (a damaged record, or the asterisks of a value too wide
// for the field) is no number: it reads as NaN, with e4data pending. Other fields give
// the number their text begins with, as before.
double Field::asDouble() const
{
    const char* p = ptr();
    const char* e = p + len_;
    auto blank = [](char c) { return c == ' ' || c == '\0'; };
    while (p < e && blank(*p)) ++p;
    if (type_ != 'N' && type_ != 'F') {
        if (p < e && *p == '+') ++p;
        double v = 0;
        auto r = std::from_chars(p, e, v);
        return r.ec != std::errc() ? 0.0 : v;
    }
    while (e > p && blank(e[-1])) --e;
    if (p == e) return 0.0;
    if (*p == '+') ++p;
    double v = 0;
    auto r = std::from_chars(p, e, v, std::chars_format::fixed);
    if (r.ec != std::errc() || r.ptr != e || !std::isfinite(v)) {
        table_->err(e4data);
        return std::numeric_limits<double>::quiet_NaN();
    }
    return v;
}

long Field::asLong() const
{
    double v = asDouble();
    if (!(v > -9.2e18 && v < 9.2e18)) return 0;
    return static_cast<long>(v);
}

int Field::memoAssign(std::string_view b)
{
    if (!isMemo()) return table_->err(e4fieldType);
    table_->loadRecord(); // the record is written with the memo
    memo_.assign(b.data(), b.size());
    memoLoaded_ = true;
    memoChanged_ = true;
    table_->changed_ = true;
    return 0;
}

std::string_view Field::memo()
{
    if (!isMemo()) return {};
    if (!memoLoaded_) {
        table_->loadRecord();
        memoLoaded_ = true;
        long block = table_->memoBlock(*this);
        if (block < 0 || !table_->memo_ || (block > 0 && table_->memoShared(*this, block))) {
            memo_.clear();
            if (block != 0) table_->err(e4read);
        } else if (int rc = table_->memo_->read(block, memo_); rc < 0) {
            table_->err(rc);
        }
    }
    return memo_;
}

long Field::memoLen() { return static_cast<long>(memo().size()); }

void Field::memoFree()
{
    if (memoChanged_) return; // unwritten contents stay until the record is written
    memoLoaded_ = false;
    std::string().swap(memo_);
}

// ---------------------------------------------------------------------------
// Table: files

Table::Table(Engine& e) : engine_(&e), locks_(std::make_unique<LockState>()) { }

Table::~Table() = default;

const Field* Table::fieldAt(int n) const
{
    if (n < 1 || n > numFields()) return nullptr;
    return &fields_[static_cast<std::size_t>(n - 1)];
}

int Table::err(int code) { return engine_->setError(code); }

Field* Table::field(int n)
{
    if (n < 1 || n > numFields()) return nullptr;
    return &fields_[static_cast<std::size_t>(n - 1)];
}

int Table::fieldNumber(std::string_view name) const
{
    std::size_t b = 0, e = name.size();
    while (b < e && name[b] == ' ') ++b;
    while (e > b && name[e - 1] == ' ') --e;
    name = name.substr(b, e - b);
    for (const Field& f : fields_) {
        std::size_t n = std::strlen(f.name_);
        if (n != name.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < n && same; ++i) {
            char a = f.name_[i], c = name[i];
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
            same = a == c;
        }
        if (same) return f.number_;
    }
    return 0;
}

// Records begin at the header length. The bytes between the descriptors' terminator and
// that length are padding, however many there are (a 0x00 after the terminator, the
// 263-byte backlink area, more). A wrong header length shows in what it breaks: no
// terminator before it, a record length that is not the fields' sum, a count the file
// does not hold, a first record that does not start with its deletion mark.
int Table::readHeader()
{
    // The count is read before the file's size: an append writes its record before the
    // count, so the size read afterwards covers every counted record.
    unsigned char h[dbf::kFixedSize];
    if (!dbf_->readAt(0, h, sizeof h)) return e4data;
    if (h[dbf::kVersion] != dbf::kVersionPlain && h[dbf::kVersion] != dbf::kVersionMemo) return e4data;
    version_ = h[dbf::kVersion];
    flags_ = h[dbf::kFlags];
    headerLen_ = le16(h + dbf::kHeaderLen);
    recLen_ = le16(h + dbf::kRecordLen);
    if (headerLen_ < dbf::kMinHeaderLen || recLen_ < 2) return e4data;
    // The descriptors and their terminator; the padding after it is not read.
    const int described = std::min(headerLen_, dbf::kMaxDescribed);
    std::vector<unsigned char> hdr(static_cast<std::size_t>(described));
    if (!dbf_->readAt(0, hdr.data(), hdr.size())) return e4data;
    fields_.clear();
    int offset = 1;
    bool ended = false;
    for (std::size_t pos = dbf::kFieldsAt; pos < hdr.size(); pos += dbf::kFieldSize) {
        if (hdr[pos] == dbf::kTerminator) {
            ended = true;
            break;
        }
        if (pos + dbf::kFieldSize > hdr.size()) break;
        const unsigned char* d = hdr.data() + pos;
        Field f;
        std::memcpy(f.name_, d + fd::kName, fd::kNameMax);
        f.name_[fd::kNameMax] = 0;
        f.type_ = static_cast<char>(d[fd::kType]);
        if (f.type_ >= 'a' && f.type_ <= 'z') f.type_ = static_cast<char>(f.type_ - 'a' + 'A');
        f.len_ = d[fd::kLen];
        f.dec_ = d[fd::kDecimals];
        if (f.len_ == 0 || f.name_[0] == 0) return e4data;
        f.offset_ = offset;
        offset += f.len_;
        f.number_ = static_cast<int>(fields_.size()) + 1;
        fields_.push_back(f);
    }
    if (!ended || fields_.empty() || fields_.size() > static_cast<std::size_t>(kMaxFields)) return e4data;
    if (offset != recLen_) return e4data;
    long count = 0;
    if (int rc = countFits(le32(h + dbf::kCount), &count); rc < 0) return rc;
    if (count > 0) {
        char mark = 0;
        if (!dbf_->readAt(uint64_t(headerLen_), &mark, 1)) return e4data;
        if (mark != dbf::kLive && mark != dbf::kDeleted) return e4data;
    }
    count_ = count;
    for (Field& f : fields_) f.table_ = this;
    rec_.assign(static_cast<std::size_t>(recLen_), ' ');
    return 0;
}

// Runs look with the append bytes held shared (no other workstation's append under
// way); false when they could not be had (another workstation keeps them).
template <class Look> bool Table::whileNoAppend(Look&& look)
{
    int64_t at = (flags_ & dbf::kFlagCdx) ? kLockCdxAppend : kLockFileStart;
    if (waitLock(dbf_->fd(), at, 1, false, engine_->setting(Setting::lockAttempts),
                 engine_->setting(Setting::lockDelay))
        != 0)
        return false;
    look();
    releaseRange(at, 1);
    return true;
}

// The count must fit the file; a longer file is accepted (an append of another
// workstation may stand between its record and its header). A count beyond the file is
// looked at once more when no append is under way, for an engine that writes the count
// before its record.
int Table::countFits(uint32_t count, long* out)
{
    auto fits = [this](uint32_t n) {
        int64_t size = dbf_->size();
        return size >= 0 && uint64_t(headerLen_) + uint64_t(n) * uint64_t(recLen_) <= uint64_t(size);
    };
    if (!fits(count)) {
        bool ok = false;
        if (!whileNoAppend([&] {
                unsigned char c[4];
                if (!dbf_->readAt(dbf::kCount, c, sizeof c)) return;
                count = le32(c);
                ok = fits(count);
            }))
            return e4data;
        if (!ok) return e4data;
    }
    *out = static_cast<long>(count);
    return 0;
}

// A whole record past the header's count is an append under way, or one whose
// workstation died between the record and the header. Once no append is under way a
// record still there is damage: e4data, as for a count the file does not hold, so that
// the header fix takes it in.
int Table::checkUncounted()
{
    auto uncounted = [this]() {
        unsigned char c[4];
        int64_t size = dbf_->size();
        if (size < 0 || !dbf_->readAt(dbf::kCount, c, sizeof c)) return true;
        return uint64_t(size) >= uint64_t(headerLen_) + (uint64_t(le32(c)) + 1) * uint64_t(recLen_);
    };
    if (!uncounted()) return 0;
    bool damaged = false;
    // Another workstation that keeps the table locked: it cannot be told now.
    whileNoAppend([&] { damaged = uncounted(); });
    return damaged ? e4data : 0;
}

int Table::openFiles(const std::string& given)
{
    const std::string path = withDefaultExtension(given, "DBF");
    readOnly_ = engine_->setting(Setting::readOnly) != 0;
    accessMode_ = engine_->openMode();
    // The deny modes need a writable descriptor for their exclusive markers.
    fdWritable_ = !readOnly_ || accessMode_ != open4denyNone;
    dbf_ = std::make_unique<DiskFile>();
    if (!dbf_->open(path, fdWritable_ ? O_RDWR : O_RDONLY)) return e4open;
    path_ = path;
    if (accessLock(dbf_->fd(), accessMode_, !readOnly_) < 0) return e4open;
    if (int rc = readHeader(); rc < 0) return rc;
    if (int rc = checkUncounted(); rc < 0) return rc;
    bool memoFields = false;
    for (const Field& f : fields_) memoFields = memoFields || f.isMemo();
    if (memoFields) {
        memo_ = std::make_unique<MemoFile>();
        std::string mp = siblingPath(path, "FPT");
        if (!fileExists(mp)) {
            std::string alt = siblingPath(path, "fpt");
            if (fileExists(alt)) mp = alt;
        }
        if (int rc = memo_->open(mp, fdWritable_ ? O_RDWR : O_RDONLY); rc < 0) return rc;
        if (accessLock(memo_->file().fd(), accessMode_, !readOnly_) < 0) return e4open;
    }
    std::size_t slash = path.find_last_of('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::size_t dot = base.rfind('.');
    alias_ = dot == std::string::npos ? base : base.substr(0, dot);
    return 0;
}

int Table::createFiles(const std::string& given, const std::vector<FieldSpec>& specs)
{
    if (specs.empty() || specs.size() > kMaxFields) return e4fieldName;
    std::vector<Field> fields;
    int offset = 1;
    bool memo = false;
    for (const FieldSpec& s : specs) {
        std::string name = upperAscii(s.name);
        if (!validName(name)) return e4fieldName;
        for (const Field& f : fields)
            if (name == f.name_) return e4fieldName;
        Field f;
        std::memcpy(f.name_, name.data(), name.size());
        char t = s.type;
        if (t >= 'a' && t <= 'z') t = static_cast<char>(t - 'a' + 'A');
        int len = s.len, dec = s.dec;
        switch (t) {
            case 'C':
                if (len < 1 || len > 254) return e4fieldType;
                dec = 0;
                break;
            case 'N':
            case 'F':
                if (len < 1 || len > 20 || dec < 0 || dec > 18 || (dec > 0 && dec > len - 2)) return e4fieldType;
                break;
            case 'D':
                len = 8;
                dec = 0;
                break;
            case 'L':
                len = 1;
                dec = 0;
                break;
            case 'M':
            case 'G':
                len = 10;
                dec = 0;
                memo = true;
                break;
            default:
                if (t <= ' ' || len < 1 || len > 254 || dec < 0 || dec > 255) return e4fieldType;
        }
        f.type_ = t;
        f.len_ = len;
        f.dec_ = dec;
        f.offset_ = offset;
        offset += len;
        fields.push_back(f);
    }
    if (offset > kMaxRecLen) return e4recordLen;

    std::string path = withExtension(given, "DBF");
    bool safety = engine_->setting(Setting::safety) != 0;
    if (!safety && fileExists(path)) {
        // Replacing a table another engine holds open would destroy its data.
        if (removeUnlessOpen(path) < 0) return e4create;
        std::string fpt = siblingPath(path, "FPT");
        if (fileExists(fpt) && removeUnlessOpen(fpt) < 0) return e4create;
    }
    int flags = O_RDWR | O_CREAT | O_EXCL;
    DiskFile f;
    if (!f.open(path, flags)) return e4create;
    int headerLen = dbf::kFieldsAt + dbf::kFieldSize * static_cast<int>(fields.size()) + 1;
    std::vector<unsigned char> h(static_cast<std::size_t>(headerLen) + 1, 0);
    h[dbf::kVersion] = memo ? dbf::kVersionMemo : dbf::kVersionPlain;
    headerDate(&h[dbf::kDate]);
    putLe16(&h[dbf::kHeaderLen], static_cast<uint16_t>(headerLen));
    putLe16(&h[dbf::kRecordLen], static_cast<uint16_t>(offset));
    h[dbf::kFlags] = memo ? dbf::kFlagMemo : 0x00;
    h[dbf::kCodePage] = dbf::kCodePage1250;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        unsigned char* p = &h[dbf::kFieldsAt + dbf::kFieldSize * i];
        std::memcpy(p + fd::kName, fields[i].name_, std::strlen(fields[i].name_));
        p[fd::kType] = static_cast<unsigned char>(fields[i].type_);
        putLe32(p + fd::kDisplacement, static_cast<uint32_t>(fields[i].offset_));
        p[fd::kLen] = static_cast<unsigned char>(fields[i].len_);
        p[fd::kDecimals] = static_cast<unsigned char>(fields[i].dec_);
    }
    h[static_cast<std::size_t>(headerLen) - 1] = dbf::kTerminator;
    h[static_cast<std::size_t>(headerLen)] = dbf::kEndMark;
    if (!f.writeAt(0, h.data(), h.size())) {
        f.close();
        ::unlink(path.c_str());
        return e4create;
    }
    f.close();
    if (memo) {
        MemoFile m;
        int bs = engine_->setting(Setting::memSizeMemo);
        if (bs < 32 || bs > 16384) bs = 64;
        if (m.create(siblingPath(path, "FPT"), bs, false) < 0) {
            ::unlink(path.c_str());
            return e4create;
        }
    }
    return openFiles(path);
}

// ---------------------------------------------------------------------------
// Table: record count and positioning

namespace {
// Holds a tag's index for reading during one navigation call and brings the tag's
// cache up to date with other processes' changes first; unlocked, without the lock
// while the caches hold (Index::readLock).
struct TagRead {
    Tag* t = nullptr;
    bool locked = false;
    int rc = 0;
    TagRead(Tag* tag, bool unlocked) : t(tag)
    {
        if (!t) return;
        rc = t->index().readLock(unlocked);
        locked = rc == 0;
        if (rc == 0) rc = t->sync();
    }
    ~TagRead()
    {
        if (locked) t->index().readUnlock();
    }
};
} // namespace

template <class F> auto Table::again(F&& f) -> decltype(f())
{
    auto r = f();
    bool stale = false;
    for (auto& idx : indexes_) stale = idx->takeStale() || stale;
    if (!stale) return r;
    const bool was = lockedRead_;
    lockedRead_ = true;
    r = f();
    lockedRead_ = was;
    return r;
}

long Table::refreshCount()
{
    // While this table holds the append bytes or the whole file, or an index of it (an
    // append puts its keys in under every index's lock before its count is seen), no
    // other workstation appends: the count read once since is the count.
    if (!countStale_) {
        if (locks_->appendHeld || locks_->file) return count_;
        for (auto& idx : indexes_)
            if (idx->held()) return count_;
    }
    unsigned char c[4];
    if (!dbf_->readAt(dbf::kCount, c, 4)) return err(e4read);
    countStale_ = false;
    long count = static_cast<long>(le32(c));
    if (count != count_) {
        int64_t size = dbf_->size();
        if (size < headerLen_) return err(e4read);
        long fits = static_cast<long>((size - headerLen_) / recLen_);
        count_ = std::min(count, fits);
    }
    return count_;
}

long Table::recCount() { return refreshCount(); }

void Table::resetMemos()
{
    if (!memo_) return;
    for (Field& f : fields_) {
        if (f.isMemo()) {
            f.memoLoaded_ = false;
            f.memoChanged_ = false;
            f.memo_.clear();
        }
    }
}

void Table::goEofState(long count)
{
    recPending_ = false;
    recNo_ = count + 1;
    eof_ = true;
    bof_ = false;
    changed_ = false;
    appending_ = false;
    std::memset(rec_.data(), ' ', rec_.size());
    resetMemos();
}

namespace {
std::atomic<long> g_recordReads{0};
std::atomic<long> g_seeks{0};
} // namespace

long recordReadCount() { return g_recordReads.load(std::memory_order_relaxed); }
long seekCount() { return g_seeks.load(std::memory_order_relaxed); }

int Table::readRecord(long rec)
{
    g_recordReads.fetch_add(1, std::memory_order_relaxed);
    recNo_ = rec;
    recPending_ = true;
    eof_ = bof_ = false;
    changed_ = false;
    appending_ = false;
    resetMemos();
    return 0;
}

// A record that cannot be read when first used reads as blank, with the error pending.
void Table::loadPending()
{
    recPending_ = false;
    if (!dbf_->readAt(recordOffset(recNo_), rec_.data(), rec_.size())) {
        std::memset(rec_.data(), ' ', rec_.size());
        err(e4read);
        return;
    }
    if (hasKept()) applyKept(recNo_, rec_.data());
}

void Table::applyKept(long rec, char* image) const
{
    if (auto k = kept_.find(rec); k != kept_.end())
        std::memcpy(image, k->second.data(), k->second.size());
    else if (auto m = marks_.find(rec); m != marks_.end())
        image[0] = m->second;
}

long Table::knownCount() { return countStale_ ? refreshCount() : count_; }

int Table::flushRecord()
{
    if (!changed_) return 0;
    if (appending_) {
        // An append that was started and not finished is dropped by a move.
        changed_ = false;
        appending_ = false;
        return 0;
    }
    if (recNo_ < 1 || recNo_ > count_) {
        changed_ = false;
        return 0;
    }
    return write(-1);
}

// The count a record number is checked against: a record within the count last read
// exists (records only go by a pack, which no other engine sees happen while this one
// has the table open), so the header is read again only for a number beyond it.
long Table::countFor(long rec) { return rec >= 1 && rec <= count_ ? count_ : refreshCount(); }

int Table::go(long rec)
{
    if (int rc = flushRecord(); rc != 0) return rc;
    long count = countFor(rec);
    if (count < 0) return static_cast<int>(count);
    if (rec < 1 || rec > count) {
        if (engine_->setting(Setting::errGo)) return err(e4read);
        return r4entry;
    }
    return readRecord(rec);
}

int Table::top() { return edge(true); }

int Table::bottom() { return edge(false); }

// The first (top) or last (bottom) record in the selected order.
int Table::edge(bool top)
{
    return again([&]() -> int {
        if (int rc = flushRecord(); rc != 0) return rc;
        TagRead tagRead(selected_, !lockedRead_);
        if (tagRead.rc < 0) return tagRead.rc;
        long count = selected_ ? knownCount() : refreshCount();
        if (count < 0) return static_cast<int>(count);
        if (selected_) {
            bool fromStart = top != selected_->descending();
            long r = fromStart ? selected_->first() : selected_->last();
            if (r < 0) return static_cast<int>(r);
            if (r == 0) {
                goEofState(count);
                return r4eof;
            }
            return readFromTag(r, count);
        }
        if (count == 0) {
            goEofState(0);
            return r4eof;
        }
        return readRecord(top ? 1 : count);
    });
}

int Table::goEof()
{
    if (int rc = flushRecord(); rc != 0) return rc;
    long count = refreshCount();
    if (count < 0) return static_cast<int>(count);
    goEofState(count);
    return r4eof;
}

int Table::skip(long n)
{
    return again([&]() -> int {
        if (int rc = flushRecord(); rc != 0) return rc;
        TagRead tagRead(selected_, !lockedRead_);
        if (tagRead.rc < 0) return tagRead.rc;
        // In tag order the count is read again only when the index saw a change, or when
        // the tag names a record beyond it.
        long count = selected_ ? knownCount() : refreshCount();
        if (count < 0) return static_cast<int>(count);
        if (selected_) return tagSkip(n, count);
        if (count == 0) {
            goEofState(0);
            return n < 0 ? r4bof : r4eof;
        }
        long from = eof_ ? count + 1 : recNo_;
        if (from > count + 1) from = count + 1;
        long target = from + n;
        if (n == 0 && (from < 1 || from > count)) return eof_ ? r4eof : r4bof;
        if (target > count) {
            goEofState(count);
            return r4eof;
        }
        if (target < 1) {
            int rc = readRecord(1);
            if (rc < 0) return rc;
            bof_ = true;
            return r4bof;
        }
        return readRecord(target);
    });
}

// ---------------------------------------------------------------------------
// Table: memos in the record

long Table::memoBlock(const Field& f) const { return memoBlockIn(rec_.data(), f); }

long Table::memoBlockIn(const char* record, const Field& f)
{
    const char* p = record + f.offset_;
    long v = 0;
    bool digits = false;
    for (int i = 0; i < f.len_; ++i) {
        char c = p[i];
        if (c == ' ' || c == '\0') {
            if (digits) break;
            continue;
        }
        if (c < '0' || c > '9') return -1;
        if (v > 100000000L) return -1;
        v = v * 10 + (c - '0');
        digits = true;
    }
    return v;
}

// Blocks are never handed to another record while one names them (a memo rewritten
// takes its own block again or a new one at the file's end), so a block that two
// fields name is damage. The memos read so far are known by their blocks; a read that
// finds its block known for another field reads that one's record again from the file
// (it may have moved on: another workstation's change) and, when it still names the
// block, reports the damage. What is known grows with the memos read, never with the
// table: nothing else is read for it.
bool Table::memoShared(const Field& f, long block)
{
    const uint64_t me = uint64_t(recNo_) << 8 | uint64_t(f.number_);
    auto [it, added] = memoOwners_.emplace(block, me);
    if (added || it->second == me) return false;
    const long owner = static_cast<long>(it->second >> 8);
    const Field* of = fieldAt(static_cast<int>(it->second & 0xFF));
    if (of && owner >= 1 && owner <= count_) {
        std::vector<char> rec(static_cast<std::size_t>(recLen_));
        if (dbf_->readAt(recordOffset(owner), rec.data(), rec.size()) && memoBlockIn(rec.data(), *of) == block)
            return true;
    }
    it->second = me; // the other names another block now
    return false;
}

void Table::setMemoBlock(Field& f, long block)
{
    char* p = rec_.data() + f.offset_;
    std::memset(p, ' ', static_cast<std::size_t>(f.len_));
    if (block <= 0) return;
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, block);
    int n = static_cast<int>(r.ptr - buf);
    if (n <= f.len_) std::memcpy(p + (f.len_ - n), buf, static_cast<std::size_t>(n));
}

int Table::writeMemos()
{
    if (!memo_) return 0;
    for (Field& f : fields_) {
        if (!f.isMemo() || !f.memoChanged_) continue;
        if (f.memo_.empty()) {
            setMemoBlock(f, 0);
        } else {
            long old = memoBlock(f);
            long block = 0;
            uint32_t type = f.type_ == 'M' ? MemoFile::typeText : MemoFile::typeBinary;
            if (int rc = memo_->write(old > 0 ? old : 0, f.memo_, type, &block); rc < 0) return err(rc);
            setMemoBlock(f, block);
        }
        f.memoChanged_ = false;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Table: records

// The date of the suite clock, taken again at the next midnight (an hour at most), or
// every time while tests hold the clock.
void Table::headerDateNow(unsigned char out[dbf::kDateLen])
{
    const int64_t tick = sysclock::tickMs();
    if (dateUntil_ < 0 || tick >= dateUntil_ || sysclock::isFrozen()) {
        const QDateTime now = sysclock::now();
        const QDate day = now.date();
        date_[0] = static_cast<unsigned char>(day.year() - 1900);
        date_[1] = static_cast<unsigned char>(day.month());
        date_[2] = static_cast<unsigned char>(day.day());
        const int64_t toMidnight = now.time().msecsTo(QTime(23, 59, 59, 999)) + 1;
        dateUntil_ = tick + std::clamp<int64_t>(toMidnight, 1, 3600 * 1000);
    }
    std::memcpy(out, date_, dbf::kDateLen);
}

void Table::touchDate()
{
    if (dateTouched_) return;
    unsigned char h[dbf::kDateLen];
    headerDateNow(h);
    if (dbf_->writeAt(dbf::kDate, h, sizeof h)) dateTouched_ = true;
}

int Table::writeRecordAt(long rec)
{
    uint64_t off = recordOffset(rec);
    if (!dbf_->writeAt(off, rec_.data(), rec_.size())) return err(e4write);
    return 0;
}

int Table::write(long rec)
{
    if (readOnly_) return err(e4write);
    loadRecord(); // the buffer is what gets written
    if (rec == -1) rec = recNo_;
    long count = countFor(rec);
    if (count < 0) return static_cast<int>(count);
    if (rec < 1 || rec > count) return err(e4write);
    if (int rc = lockForWrite(rec); rc != 0) return rc;
    // Whether the write changes keys, against the keys the index holds for the record:
    // those of its file bytes (a marked record's made with its own mark), or those of the
    // image kept of it, which the index follows.
    int rc = 0;
    if (!indexes_.empty()) {
        oldRec_.resize(rec_.size());
        if (auto k = kept_.find(rec); k != kept_.end())
            std::memcpy(oldRec_.data(), k->second.data(), oldRec_.size());
        else if (!dbf_->readAt(recordOffset(rec), oldRec_.data(), oldRec_.size()))
            rc = err(e4read);
        if (auto m = marks_.find(rec); m != marks_.end()) oldRec_[0] = m->second;
    }
    keysChange_ = false;
    for (std::size_t i = 0; i < indexes_.size() && rc == 0 && !keysChange_; ++i)
        keysChange_ = indexes_[i]->keysDiffer(oldRec_.data(), rec_.data(), rec);
    // Told before anything of the write reaches a file (a refusal leaves no trace).
    if (rc == 0) rc = engine_->observe(*this, rec, rec_.data(), false);
    if (rc < 0) {
        unlockAfterWrite(rec);
        return err(rc);
    }
    const bool mark = rc == kWriteKept && marks_.count(rec) != 0;
    const bool keep = rc == kWriteKept && !mark;
    rc = 0;
    // A record kept before and now written: the index holds the keys of its kept image.
    if (!keep && !kept_.empty()) kept_.erase(rec);
    // The indexes whose keys change take the record's new keys as one step with it, a
    // kept record's too: the index is shared, and the walks of this process find the
    // record by the keys its kept image gives (a roll-back puts them back in line with
    // the file's bytes when the kept image never reaches it).
    changing_.assign(indexes_.size(), 0);
    if (keysChange_) {
        for (std::size_t i = 0; i < indexes_.size() && rc == 0; ++i) {
            if (!indexes_[i]->keysDiffer(oldRec_.data(), rec_.data(), rec)) continue;
            rc = indexes_[i]->changeBegin(rec);
            if (rc == 0) changing_[i] = 1;
        }
    }
    if (rc == 0) rc = writeMemos();
    if (rc == 0 && keep) {
        // Kept: the file's bytes stay as they are, the record's lock with them (no other
        // workstation may write it before the kept image is written).
        kept_[rec].assign(rec_.begin(), rec_.end());
        if (!locks_->file && std::find(retained_.begin(), retained_.end(), rec) == retained_.end())
            retained_.push_back(rec);
    } else if (rc == 0 && mark) {
        const char own = rec_[0];
        rec_[0] = '*';
        rc = writeRecordAt(rec);
        rec_[0] = own;
        if (rc == 0) marks_[rec] = own;
    } else if (rc == 0) {
        rc = writeRecordAt(rec);
    }
    if (rc == 0)
        for (std::size_t i = 0; i < indexes_.size(); ++i)
            if (changing_[i])
                if (int r = indexes_[i]->recordChanged(oldRec_.data(), rec_.data(), rec); r < 0 && rc == 0) rc = r;
    for (std::size_t i = 0; i < indexes_.size(); ++i)
        if (changing_[i]) indexes_[i]->changeEnd(rc == 0 || rc == r4locked);
    unlockAfterWrite(rec);
    if (rc < 0) return rc;
    if (!keep) touchDate();
    if (rec == recNo_) changed_ = false;
    return 0;
}

int Table::appendStart(bool keepMemos)
{
    if (int rc = flushRecord(); rc != 0) return rc;
    loadRecord(); // the new record starts as a copy of the current one
    if (memo_) {
        for (Field& f : fields_) {
            if (!f.isMemo()) continue;
            if (keepMemos) {
                f.memo(); // the new record gets its own copy
                f.memoChanged_ = !f.memo_.empty();
            } else {
                f.memo_.clear();
                f.memoChanged_ = false;
            }
            f.memoLoaded_ = true;
            setMemoBlock(f, 0);
        }
    }
    appending_ = true;
    changed_ = true;
    recNo_ = 0;
    eof_ = bof_ = false;
    return 0;
}

int Table::append()
{
    if (readOnly_) return err(e4write);
    if (!appending_) {
        // A changed record that cannot be written first stops the append: its buffer
        // must not become a new record in its place.
        if (int rc = appendStart(true); rc != 0) return rc;
    }
    if (int rc = lockAppendBytes(); rc != 0) return rc;
    struct AppendUnlock {
        Table* t;
        ~AppendUnlock() { t->unlockAppend(); }
    } guard{this};
    long count = refreshCount();
    if (count < 0) return static_cast<int>(count);
    // Told with the number the record takes, before anything of it reaches a file.
    const int observed = engine_->observe(*this, count + 1, rec_.data(), true);
    if (observed < 0) return err(observed);
    const bool mark = observed == kWriteKept;
    // The record's keys go in before the new count is visible, all under the index
    // locks: another workstation never sees the record without its keys, nor changes
    // it before they are in.
    struct ChangeEnd {
        Table* t;
        std::size_t n = 0;
        bool done = false;
        ~ChangeEnd()
        {
            for (std::size_t i = 0; i < n; ++i) t->indexes_[i]->changeEnd(done);
        }
    } changeGuard{this};
    // The memos first: written before the index is asked for, they keep it no longer
    // (a failure after them leaves only unused blocks).
    if (int rc = writeMemos(); rc < 0) return rc;
    for (auto& idx : indexes_) {
        if (int rc = idx->changeBegin(count + 1, true); rc != 0) return rc;
        ++changeGuard.n;
    }
    uint64_t off = recordOffset(count + 1);
    // The record and the end mark in one write, the keys, then the header's date and count.
    rec_.push_back(static_cast<char>(dbf::kEndMark));
    const char own = rec_[0];
    if (mark) rec_[0] = '*';
    bool ok = dbf_->writeAt(off, rec_.data(), rec_.size());
    rec_[0] = own;
    rec_.pop_back();
    if (!ok) return err(e4write);
    if (mark) marks_[count + 1] = own;
    int keys = indexesAdded(count + 1);
    // Date and count are neighbours: one write from the date to the count's end.
    unsigned char h[dbf::kCount + 4 - dbf::kDate];
    headerDateNow(h);
    putLe32(h + (dbf::kCount - dbf::kDate), static_cast<uint32_t>(count + 1));
    if (!dbf_->writeAt(dbf::kDate, h, sizeof h)) return err(e4write);
    changeGuard.done = keys == 0;
    dateTouched_ = true;
    count_ = count + 1;
    recNo_ = count + 1;
    eof_ = bof_ = false;
    appending_ = false;
    changed_ = false;
    return keys;
}

bool Table::markAppended(long rec)
{
    if (kept_.count(rec) != 0 || marks_.count(rec) != 0) return marks_.count(rec) != 0;
    char first = 0;
    if (rec < 1 || rec > count_ || !dbf_->readAt(recordOffset(rec), &first, 1) || first != '*') return false;
    marks_[rec] = first;
    return true;
}

int Table::rekey(long rec, const char* stale)
{
    if (indexes_.empty()) return 0;
    if (rec < 1 || rec > countFor(rec)) return err(e4parm);
    std::vector<char> now(rec_.size());
    if (!dbf_->readAt(recordOffset(rec), now.data(), now.size())) return err(e4read);
    int rc = 0;
    for (auto& idx : indexes_) {
        if (!idx->keysDiffer(stale, now.data(), rec)) continue;
        int r = idx->changeBegin(rec);
        if (r == 0) r = idx->rekey(stale, now.data(), rec);
        idx->changeEnd(r == 0);
        if (r < 0 && rc == 0) rc = r;
    }
    return rc;
}

int Table::writeStored(long rec, const char* image)
{
    // The index already holds the keys of the kept image.
    if (!dbf_->writeAt(recordOffset(rec), image, rec_.size())) return err(e4write);
    return 0;
}

int Table::writeKept()
{
    int rc = 0;
    const bool any = hasKept();
    // Taken out first: the writes below must not find them kept.
    std::map<long, std::vector<char>> kept;
    kept.swap(kept_);
    std::map<long, char> marks;
    marks.swap(marks_);
    for (const auto& [rec, image] : kept)
        if (int r = writeStored(rec, image.data()); r < 0 && rc == 0) rc = r;
    for (const auto& [rec, own] : marks)
        if (!dbf_->writeAt(recordOffset(rec), &own, 1) && rc == 0) rc = err(e4write);
    releaseRetained();
    if (any) {
        touchDate();
        dbf_->noteForSync();
        for (auto& idx : indexes_) idx->file().noteForSync();
    }
    return rc;
}

bool Engine::hasKept() const
{
    return std::any_of(tables_.begin(), tables_.end(), [](const Table* t) { return t->hasKept(); });
}

int Engine::writeKept()
{
    int rc = 0;
    for (Table* t : tables_)
        if (t->hasKept() || !t->retained_.empty())
            if (int r = t->writeKept(); r < 0 && rc == 0) rc = r;
    return rc;
}

int Table::indexesAdded(long rec)
{
    int rc = 0;
    for (auto& idx : indexes_)
        if (int r = idx->recordAdded(rec_.data(), rec); r < 0 && rc == 0) rc = r;
    return rc;
}

int Table::appendBlank()
{
    if (int rc = appendStart(false); rc != 0) return rc;
    blank();
    rec_[0] = ' ';
    return append();
}

int Table::changed(int flag)
{
    if (flag > 0) loadRecord(); // a changed buffer gets written: it must hold the record
    int prev = changed_ ? 1 : 0;
    if (flag >= 0) changed_ = flag != 0;
    return prev;
}

int Table::flush()
{
    if (int rc = flushRecord(); rc != 0) return rc;
    if (engine_->setting(Setting::fileFlush) == 2 && !readOnly_) {
        dbf_->noteForSync();
        if (memo_) memo_->file().noteForSync();
        for (auto& idx : indexes_) idx->file().noteForSync();
    } else if (engine_->setting(Setting::fileFlush) && !readOnly_) {
        if (!dbf_->sync()) return err(e4write);
        if (memo_ && !memo_->file().sync()) return err(e4write);
        for (auto& idx : indexes_)
            if (!idx->file().sync()) return err(e4write);
    }
    return 0;
}

int Table::refresh()
{
    long c = refreshCount();
    return c < 0 ? static_cast<int>(c) : 0;
}

int Table::refreshRecord()
{
    long count = refreshCount();
    if (count < 0) return static_cast<int>(count);
    if (recNo_ < 1 || recNo_ > count || appending_) return 0;
    return readRecord(recNo_);
}

void Table::blank()
{
    loadRecord();
    char del = rec_[0];
    std::memset(rec_.data(), ' ', rec_.size());
    rec_[0] = del;
    for (Field& f : fields_) {
        if (f.isMemo()) {
            f.memo_.clear();
            f.memoLoaded_ = true;
            // A blanked memo of a stored record is written as empty.
            f.memoChanged_ = !appending_;
        }
    }
    changed_ = true;
}

void Table::deleteRecord()
{
    loadRecord();
    if (rec_[0] != '*') {
        rec_[0] = '*';
        changed_ = true;
    }
}

void Table::recall()
{
    loadRecord();
    if (rec_[0] != ' ') {
        rec_[0] = ' ';
        changed_ = true;
    }
}

int Table::exclusiveBegin()
{
    if (ofdLock(dbf_->fd(), kOpenRead, 2, true) != 0) return err(e4lock);
    return 0;
}

void Table::exclusiveEnd() { accessLock(dbf_->fd(), accessMode_, !readOnly_); }

int Table::pack()
{
    if (readOnly_) return err(e4write);
    // Records move: no other engine may have the table open meanwhile.
    if (int rc = exclusiveBegin(); rc < 0) return rc;
    struct End {
        Table* t;
        ~End() { t->exclusiveEnd(); }
    } exclusiveGuard{this};
    if (int rc = flushRecord(); rc != 0) return rc;
    memoOwners_.clear(); // records move
    long count = refreshCount();
    if (count < 0) return static_cast<int>(count);
    std::vector<char> buf(static_cast<std::size_t>(recLen_));
    long kept = 0;
    for (long r = 1; r <= count; ++r) {
        uint64_t off = recordOffset(r);
        if (!dbf_->readAt(off, buf.data(), buf.size())) return err(e4read);
        if (buf[0] == '*') continue;
        ++kept;
        if (kept != r) {
            uint64_t to = recordOffset(kept);
            if (!dbf_->writeAt(to, buf.data(), buf.size())) return err(e4write);
        }
    }
    uint64_t end = recordOffset(kept + 1);
    unsigned char eofMark = dbf::kEndMark;
    unsigned char c[4];
    putLe32(c, static_cast<uint32_t>(kept));
    if (!dbf_->writeAt(end, &eofMark, 1) || !dbf_->truncate(end + 1) || !dbf_->writeAt(dbf::kCount, c, 4))
        return err(e4write);
    count_ = kept;
    touchDate();
    goEofState(kept);
    recNo_ = 0;
    eof_ = false;
    return reindex();
}

int Table::memoCompress()
{
    if (!memo_) return 0;
    if (readOnly_) return err(e4write);
    if (int rc = exclusiveBegin(); rc < 0) return rc;
    struct End {
        Table* t;
        ~End() { t->exclusiveEnd(); }
    } exclusiveGuard{this};
    if (ofdLock(memo_->file().fd(), kOpenRead, 2, true) != 0) return err(e4lock);
    // However it ends, the memo file in use goes back to the markers of this open.
    struct MemoEnd {
        Table* t;
        ~MemoEnd()
        {
            if (t->memo_ && t->memo_->file().isOpen()) accessLock(t->memo_->file().fd(), t->accessMode_, !t->readOnly_);
        }
    } memoGuard{this};
    if (int rc = flushRecord(); rc != 0) return rc;
    memoOwners_.clear(); // blocks move
    loadRecord(); // the buffer serves the copy below
    long count = refreshCount();
    if (count < 0) return static_cast<int>(count);
    std::string mpath = memo_->file().path();
    std::string tmp = mpath + ".tmp";
    auto fresh = std::make_unique<MemoFile>();
    if (fresh->create(tmp, static_cast<int>(memo_->blockSize()), false) < 0) return err(e4write);
    auto fail = [&](int code) {
        fresh.reset();
        ::unlink(tmp.c_str());
        return err(code);
    };
    // First copy every memo still referenced into the new file, noting its new block;
    // the records are changed only once the new file is complete and in place.
    std::vector<long> newBlocks;
    std::vector<char> buf(static_cast<std::size_t>(recLen_));
    std::string data;
    for (long r = 1; r <= count; ++r) {
        uint64_t off = recordOffset(r);
        if (!dbf_->readAt(off, buf.data(), buf.size())) return fail(e4read);
        std::swap(buf, rec_);
        for (Field& f : fields_) {
            if (!f.isMemo()) continue;
            long b = memoBlock(f);
            long nb = 0;
            if (b > 0) {
                uint32_t type = 0;
                if (memo_->read(b, data, &type) < 0) {
                    std::swap(buf, rec_);
                    return fail(e4read);
                }
                if (!data.empty() && fresh->write(0, data, type, &nb) < 0) {
                    std::swap(buf, rec_);
                    return fail(e4write);
                }
            }
            newBlocks.push_back(nb);
        }
        std::swap(buf, rec_);
    }
    if (!fresh->file().sync() || ::rename(tmp.c_str(), mpath.c_str()) != 0) return fail(e4write);
    // The new file carries the tmp name internally; reopen it under the real name.
    fresh.reset();
    memo_ = std::make_unique<MemoFile>();
    if (int rc = memo_->open(mpath, O_RDWR); rc < 0) return err(rc);
    std::size_t i = 0;
    for (long r = 1; r <= count; ++r) {
        uint64_t off = recordOffset(r);
        if (!dbf_->readAt(off, buf.data(), buf.size())) return err(e4read);
        std::swap(buf, rec_);
        for (Field& f : fields_)
            if (f.isMemo()) setMemoBlock(f, newBlocks[i++]);
        std::swap(buf, rec_);
        if (!dbf_->writeAt(off, buf.data(), buf.size())) return err(e4write);
    }
    if (recNo_ >= 1 && recNo_ <= count) return readRecord(recNo_);
    return 0;
}

// ---------------------------------------------------------------------------
// Engine

Engine::Engine()
{
    for (int& s : settings_) s = 0;
    auto put = [this](Setting s, int v) { settings_[static_cast<int>(s)] = v; };
    put(Setting::safety, 1);
    put(Setting::singleOpen, 1);
    put(Setting::autoOpen, 1);
    put(Setting::optimize, -1);
    put(Setting::optimizeWrite, -1);
    put(Setting::lockAttempts, 1);
    put(Setting::lockAttemptsSingle, 1);
    put(Setting::lockDelay, 100);
    put(Setting::errOpen, 1);
    put(Setting::errCreate, 1);
    put(Setting::errExpr, 1);
    put(Setting::errFieldName, 1);
    put(Setting::errGo, 1);
    put(Setting::errSkip, 1);
    put(Setting::errTagName, 1);
    put(Setting::memSizeMemo, 64);
    put(Setting::memSizeBlock, 512);
    put(Setting::memSizeSortBuffer, 4096);
    put(Setting::unlockAuto, 1);
    put(Setting::codePage, 0);
    put(Setting::collatingSequence, 0);
}

Engine::~Engine() { closeAll(); }

int Engine::set(Setting s, int value)
{
    int& slot = settings_[static_cast<int>(s)];
    int prev = slot;
    if (value != -5) slot = value;
    return prev;
}

int Engine::setError(int code)
{
    if (code < 0) error_ = code;
    return code;
}

int Engine::errorCode(int value)
{
    int prev = error_;
    if (value != -5) error_ = value;
    return prev;
}

Table* Engine::open(const std::string& path)
{
    auto t = std::unique_ptr<Table>(new Table(*this));
    int rc = t->openFiles(path);
    if (rc < 0) {
        setError(rc);
        return nullptr;
    }
    if (setting(Setting::singleOpen)) {
        struct stat a;
        if (::fstat(t->dbf_->fd(), &a) == 0) {
            for (Table* o : tables_) {
                struct stat b;
                if (::fstat(o->dbf_->fd(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino) {
                    setError(e4open);
                    return nullptr;
                }
            }
        }
    }
    if (setting(Setting::autoOpen) && (t->flags_ & fmt::dbf::kFlagCdx)) {
        if (!t->openIndex(siblingPath(t->path_, "CDX"))) return nullptr;
    }
    tables_.push_back(t.get());
    return t.release();
}

Table* Engine::create(const std::string& path, const std::vector<FieldSpec>& fields, const std::vector<TagSpec>& tags)
{
    auto t = std::unique_ptr<Table>(new Table(*this));
    int rc = t->createFiles(path, fields);
    if (rc < 0) {
        setError(rc);
        return nullptr;
    }
    if (!tags.empty() && !t->createIndex("", tags)) {
        int code = error_;
        std::string dbf = t->path_;
        std::string fpt = t->memo_ ? t->memo_->file().path() : std::string();
        t.reset();
        ::unlink(dbf.c_str());
        if (!fpt.empty()) ::unlink(fpt.c_str());
        setError(code < 0 ? code : e4create);
        return nullptr;
    }
    tables_.push_back(t.get());
    return t.release();
}

int Engine::close(Table* t)
{
    if (!t) return 0;
    // What a journal kept of the table is written before it goes.
    int rc = t->hasKept() ? t->writeKept() : 0;
    if (int r = t->flush(); rc == 0) rc = r;
    // A change another workstation kept us from writing is given up here, before the
    // indexes go: it must never reach the file later without its keys. Close says so.
    t->changed_ = false;
    t->selected_ = nullptr;
    t->indexes_.clear();
    t->unlock();
    auto it = std::find(tables_.begin(), tables_.end(), t);
    if (it != tables_.end()) tables_.erase(it);
    for (auto p = pending_.begin(); p != pending_.end();) p = p->first == t ? pending_.erase(p) : p + 1;
    delete t;
    if (rc < 0) return setError(e4close);
    return rc == r4locked ? r4locked : 0;
}

int Engine::remove(Table* t)
{
    if (!t) return 0;
    std::string dbf = t->path_;
    std::string fpt = t->memo_ ? t->memo_->file().path() : std::string();
    std::vector<std::string> cdx;
    for (auto& i : t->indexes_) cdx.push_back(i->path());
    close(t);
    int rc = 0;
    for (const std::string& p : cdx)
        if (removeUnlessOpen(p) < 0) rc = e4remove;
    if (removeUnlessOpen(dbf) < 0) rc = e4remove;
    if (!fpt.empty() && removeUnlessOpen(fpt) < 0) rc = e4remove;
    return rc < 0 ? setError(rc) : 0;
}

int Engine::closeAll()
{
    int rc = 0;
    while (!tables_.empty())
        if (close(tables_.back()) < 0) rc = e4close;
    return rc;
}

int Engine::flushAll()
{
    int rc = 0;
    for (Table* t : tables_) {
        int r = t->flush();
        if (r < 0 || (r == r4locked && rc >= 0)) rc = r; // an error wins over a record another workstation holds
    }
    return rc;
}

} // namespace engine

namespace engine {

// ---------------------------------------------------------------------------
// Table: index files and tag order

Index* Table::openIndex(const std::string& path)
{
    std::unique_ptr<Index> idx;
    if (int rc = Index::open(*this, path, &idx); rc < 0) {
        err(rc);
        return nullptr;
    }
    indexes_.push_back(std::move(idx));
    return indexes_.back().get();
}

Index* Table::createIndex(const std::string& given, const std::vector<TagSpec>& tags)
{
    if (int rc = flushRecord(); rc != 0) return nullptr;
    bool production = given.empty();
    std::string path = production ? siblingPath(path_, "CDX") : given;
    std::unique_ptr<Index> idx;
    if (int rc = Index::create(*this, path, tags, &idx); rc < 0) {
        err(rc);
        return nullptr;
    }
    if (production && !(flags_ & dbf::kFlagCdx) && !readOnly_) {
        unsigned char f = static_cast<unsigned char>(flags_ | dbf::kFlagCdx);
        if (dbf_->writeAt(dbf::kFlags, &f, 1)) flags_ = f;
    }
    indexes_.push_back(std::move(idx));
    return indexes_.back().get();
}

int Table::closeIndex(Index* index)
{
    for (auto it = indexes_.begin(); it != indexes_.end(); ++it) {
        if (it->get() != index) continue;
        if (selected_ && &selected_->index() == index) selected_ = nullptr;
        if (placeTag_ && &placeTag_->index() == index) placeTag_ = nullptr;
        int rc = flushRecord();
        indexes_.erase(it);
        return rc < 0 ? rc : 0;
    }
    return err(e4parm);
}

int Table::holdIndexes()
{
    int n = 0;
    for (auto& idx : indexes_) n += idx->hold() ? 1 : 0;
    return n;
}

Tag* Table::tag(std::string_view name) const
{
    std::size_t b = 0, e = name.size();
    while (b < e && name[b] == ' ') ++b;
    while (e > b && name[e - 1] == ' ') --e;
    name = name.substr(b, e - b);
    for (const auto& idx : indexes_)
        if (Tag* t = idx->tag(name)) return t;
    return nullptr;
}

Tag* Table::tagDefault() const
{
    if (selected_) return selected_;
    return tagNext(nullptr);
}

Tag* Table::tagNext(Tag* t) const
{
    bool take = t == nullptr;
    for (const auto& idx : indexes_)
        for (const auto& tg : idx->tags()) {
            if (take) return tg.get();
            if (tg.get() == t) take = true;
        }
    return nullptr;
}

int Table::readFromTag(long r, long count)
{
    if (r > count) {
        // Another workstation may have appended since the count was read.
        count = refreshCount();
        if (count < 0) return static_cast<int>(count);
        if (r > count) return err(e4index); // the tag names a record the table does not have
    }
    int rc = readRecord(r);
    if (rc == 0 && selected_ && selected_->cursorOn(r) && selected_->cursorKey(placeKey_)) {
        placeTag_ = selected_;
        placeRec_ = r;
    }
    return rc;
}

int Table::locateCurrent(Tag* t, bool* found)
{
    int rc = t->locate(t->currentKey(), recNo_, found);
    if (rc < 0 || *found) return rc;
    // The record's key is not in the tag. Reached through the tag under another key, it
    // stands where the index has it: found there, the walk goes on from that entry (looked
    // up again by the record's key it would find the entries after that key, the record's
    // own among them, and come round to it without end).
    if (t != placeTag_ || recNo_ != placeRec_ || placeKey_.size() != static_cast<std::size_t>(t->keyLen())) return rc;
    rc = t->locate(placeKey_.data(), recNo_, found);
    if (rc < 0 || *found) return rc;
    return t->locate(t->currentKey(), recNo_, found);
}

bool Table::entryAgrees()
{
    Tag* t = selected_;
    if (!t || t != placeTag_ || recNo_ != placeRec_ || placeKey_.size() != static_cast<std::size_t>(t->keyLen()))
        return true;
    std::vector<unsigned char> own(placeKey_.size());
    if (!t->makeKey(record(), recNo_, own.data())) return false;
    return own == placeKey_;
}

int Table::tagSync(Tag* t)
{
    return again([&]() -> int {
        if (!t || recNo_ < 1 || recNo_ > count_) return 0;
        if (int rc = flushRecord(); rc != 0) return rc;
        TagRead tagRead(t, !lockedRead_);
        if (tagRead.rc < 0) return tagRead.rc;
        bool found = false;
        int rc = locateCurrent(t, &found);
        return rc < 0 ? rc : 0;
    });
}

int Table::tagSkip(long n, long count)
{
    Tag* t = selected_;
    bool desc = t->descending();
    auto fwd = [&]() { return desc ? t->prev() : t->next(); };
    auto back = [&]() { return desc ? t->next() : t->prev(); };
    // A step past the last entry ends at end of file; past the first, on the first
    // record with the begin-of-file mark.
    auto ranOff = [&]() -> int {
        if (n > 0) {
            goEofState(count);
            return r4eof;
        }
        long f = desc ? t->last() : t->first();
        if (f <= 0) {
            goEofState(count);
            return f < 0 ? static_cast<int>(f) : r4bof;
        }
        int rr = readFromTag(f, count);
        if (rr < 0) return rr;
        bof_ = true;
        return r4bof;
    };
    if (n == 0) return eof_ ? r4eof : 0;
    long r = 0;
    long steps = n > 0 ? n : -n;
    if (eof_ || recNo_ < 1 || recNo_ > count) {
        if (n > 0) {
            goEofState(count);
            return r4eof;
        }
        r = desc ? t->first() : t->last();
        if (r < 0) return static_cast<int>(r);
        if (r == 0) {
            goEofState(count);
            return r4bof;
        }
        --steps;
    } else if (t->cursorOn(recNo_)) {
        r = recNo_;
    } else {
        // Continue from the current record's key (after a go, or another process's change).
        bool found = false;
        int rc = locateCurrent(t, &found);
        if (rc < 0) return rc;
        if (found) {
            r = recNo_;
        } else {
            // The record is not in the tag: the first step goes to the entry after its key
            // or the one before it, by direction.
            bool wantAfter = (n > 0) != desc;
            long first = 0;
            if (wantAfter)
                first = rc == 0 ? 0 : t->cursorRec();
            else
                first = rc == 0 ? t->last() : t->prev();
            if (first < 0) return static_cast<int>(first);
            if (first == 0) return ranOff();
            r = first;
            --steps;
        }
    }
    for (long i = 0; i < steps; ++i) {
        long nx = n > 0 ? fwd() : back();
        if (nx < 0) return static_cast<int>(nx);
        if (nx == 0) return ranOff();
        r = nx;
    }
    return readFromTag(r, count);
}

int Table::tagSeekKey(Tag* t, std::string_view key, unsigned char* out, int* len)
{
    switch (t->keyType()) {
        case 'C': {
            int n = std::min<int>(static_cast<int>(key.size()), t->keyLen());
            if (n > 0) std::memcpy(out, key.data(), static_cast<std::size_t>(n));
            *len = n;
            return 0;
        }
        case 'D': {
            long jd = julianFromText(key.data(), key.size());
            cdxNumberKey(static_cast<double>(jd), out);
            *len = 8;
            return 0;
        }
        case 'N': {
            const char* p = key.data();
            const char* e = p + key.size();
            while (p < e && *p == ' ') ++p;
            if (p < e && *p == '+') ++p;
            double v = 0;
            std::from_chars(p, e, v);
            cdxNumberKey(v, out);
            *len = 8;
            return 0;
        }
        default:
            out[0] = key.empty() ? 'F' : static_cast<unsigned char>(key[0]);
            *len = 1;
            return 0;
    }
}

int Table::seek(std::string_view key)
{
    g_seeks.fetch_add(1, std::memory_order_relaxed);
    return again([&]() -> int {
        if (int rc = flushRecord(); rc != 0) return rc;
        TagRead tagRead(selected_, !lockedRead_);
        if (tagRead.rc < 0) return tagRead.rc;
        Tag* t = selected_;
        if (!t) return err(e4tagName);
        long count = knownCount();
        if (count < 0) return static_cast<int>(count);
        if (seekKey_.size() < 256) seekKey_.resize(256);
        int len = 0;
        tagSeekKey(t, key, seekKey_.data(), &len);
        bool exact = false;
        long r = t->seek(seekKey_.data(), len, &exact, t->descending());
        if (r < 0) return static_cast<int>(r);
        if (r == 0) {
            goEofState(count);
            return r4eof;
        }
        int rc = readFromTag(r, count);
        if (rc < 0) return rc;
        return exact ? 0 : r4after;
    });
}

int Table::seekNext(std::string_view key)
{
    return again([&]() -> int {
        Tag* t = selected_;
        if (!t) return err(e4tagName);
        if (int rc = flushRecord(); rc != 0) return rc;
        if (seekKey_.size() < 256) seekKey_.resize(256);
        int len = 0;
        tagSeekKey(t, key, seekKey_.data(), &len);
        TagRead tagRead(t, !lockedRead_);
        if (tagRead.rc < 0) return tagRead.rc;
        long count = knownCount();
        if (count < 0) return static_cast<int>(count);
        if (eof_ || recNo_ < 1 || recNo_ > count) return seek(key);
        const unsigned char* cur = t->currentKey();
        if (std::memcmp(cur, seekKey_.data(), static_cast<std::size_t>(len)) != 0) return seek(key);
        int rc = tagSkip(1, count);
        if (rc != 0) return rc;
        cur = t->currentKey();
        return std::memcmp(cur, seekKey_.data(), static_cast<std::size_t>(len)) == 0 ? 0 : r4after;
    });
}

double Table::position()
{
    return again([&]() -> double {
        long count = refreshCount();
        if (count <= 0) return 0.0;
        if (eof_ || recNo_ > count) return 1.0;
        if (recNo_ < 1) return 0.0;
        if (!selected_) return count == 1 ? 0.0 : double(recNo_ - 1) / double(count - 1);
        TagRead tagRead(selected_, !lockedRead_);
        if (tagRead.rc < 0) return 0.0;
        double p = selected_->position();
        return selected_->descending() ? 1.0 - p : p;
    });
}

int Table::positionSet(double x)
{
    return again([&]() -> int {
        if (int rc = flushRecord(); rc != 0) return rc;
        TagRead tagRead(selected_, !lockedRead_);
        if (tagRead.rc < 0) return tagRead.rc;
        long count = selected_ ? knownCount() : refreshCount();
        if (count < 0) return static_cast<int>(count);
        if (x < 0) x = 0;
        if (x > 1) x = 1;
        if (!selected_) {
            if (count == 0) {
                goEofState(0);
                return r4eof;
            }
            return readRecord(1 + std::lround(x * double(count - 1)));
        }
        long r = selected_->positionSet(selected_->descending() ? 1.0 - x : x);
        if (r < 0) return static_cast<int>(r);
        if (r == 0) {
            goEofState(count);
            return r4eof;
        }
        return readFromTag(r, count);
    });
}

int Table::check()
{
    if (int rc = flush(); rc < 0) return rc;
    for (auto& idx : indexes_)
        if (int rc = idx->check(); rc < 0) return rc;
    return 0;
}

int Table::reindex()
{
    if (int rc = flushRecord(); rc != 0) return rc;
    for (auto& idx : indexes_)
        if (int rc = idx->reindex(); rc < 0) return rc;
    return 0;
}

} // namespace engine
