/*
 * Holds a report image in one growing memory block, and reads and writes it at a single current
 * position. The typed operators all pass through Put and Get, with integers stored low byte first
 * and texts behind their length. A section is a name, a length and a payload: BeginSection leaves
 * the length at 0, EndSection fills it in, and FindSection steps from section to section by it.
 * Failures while reading are not thrown but kept as flags in m_nState, and after a failed search
 * reads give zeros until that flag is cleared. Whole images enter through Read or SetMem, which
 * leave the position alone, and leave through Write, which replaces the target file only when the
 * new one is complete.
 */
#include "report/model/mem_file.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

vq_string CVQMemFile::m_aDefaultHead("VeltronaReport");
// Must match the default head above, which has 14 characters.
int CVQMemFile::m_nHeadLen = 14;

namespace {

// Negative, so that a reader can tell it from a text length, which stands at the same place and is
// never below 0.
constexpr std::int32_t kExprMarker = -1234;
// The largest 32-bit signed value, since size, capacity and position are all kept in that type.
constexpr long long kMaxImage = 2147483647LL;

// Gives the C functions a string even where the text has no buffer. The pointer belongs to s and
// must not outlive it.
const char* pathOf(const vq_string& s)
{
    const char* t = s;
    return t ? t : "";
}

} // namespace

// ---------------------------------------------------------------------------------
// construction

CVQMemFile::CVQMemFile(const vq_string& fileName, const vq_string& head, std::int32_t growStep)
    : m_aFileName(fileName),
      m_aHead(head),
      m_aDescription(""),
      m_nGrowStep(growStep < 1 ? 1 : growStep),
      m_aSectionName("")
{
    Resize(m_nGrowStep);
}

CVQMemFile::CVQMemFile(const CVQMemFile& o)
    : m_aFileName(o.m_aFileName),
      m_aHead(o.m_aHead),
      m_aDescription(o.m_aDescription),
      m_nCapacity(o.m_nCapacity),
      m_nSize(o.m_nSize),
      m_nGrowStep(o.m_nGrowStep),
      m_nPosition(o.m_nPosition),
      m_nSectionStart(o.m_nSectionStart),
      m_aSectionName(o.m_aSectionName),
      m_nState(o.m_nState)
{
    // Only the used bytes are copied, though the new block has the full capacity. Without a source
    // block the capacity falls to 0, so that the next Put allocates instead of writing through a
    // null pointer.
    if (o.m_pMemory && m_nCapacity > 0) {
        m_pMemory = new char[static_cast<std::size_t>(m_nCapacity)];
        std::memcpy(m_pMemory, o.m_pMemory, static_cast<std::size_t>(m_nSize));
    } else {
        m_nCapacity = 0;
    }
}

CVQMemFile& CVQMemFile::operator=(const CVQMemFile& o)
{
    if (&o == this) return *this;
    // The copy is made first: if its allocation throws, this object is still unchanged. After the
    // swap the copy owns the old block and frees it when it goes out of scope.
    CVQMemFile copy(o);
    std::swap(m_pMemory, copy.m_pMemory);
    m_aFileName = o.m_aFileName;
    m_aHead = o.m_aHead;
    m_aDescription = o.m_aDescription;
    // Taken from the copy and not from o, because it must describe the block just swapped in.
    m_nCapacity = copy.m_nCapacity;
    m_nSize = o.m_nSize;
    m_nGrowStep = o.m_nGrowStep;
    m_nPosition = o.m_nPosition;
    m_nSectionStart = o.m_nSectionStart;
    m_aSectionName = o.m_aSectionName;
    m_nState = o.m_nState;
    return *this;
}

CVQMemFile::~CVQMemFile() { delete[] m_pMemory; }

// ---------------------------------------------------------------------------------
// accessors

void CVQMemFile::SetFileName(const vq_string& name) { m_aFileName = name; }
vq_string CVQMemFile::GetFileName() const { return m_aFileName; }
void CVQMemFile::SetHead(const vq_string& head) { m_aHead = head; }
void CVQMemFile::SetDescription(const vq_string& description) { m_aDescription = description; }
vq_string CVQMemFile::GetDescription() const { return m_aDescription; }
std::int32_t CVQMemFile::GetFileSize() const { return m_nSize; }
std::int32_t CVQMemFile::Flush() { return m_nSize; }
// The pointer holds only until the block next grows, as Resize then frees it.
void* CVQMemFile::GetMem() { return m_pMemory; }
// A step below 1 becomes 1, because Resize divides by it.
void CVQMemFile::SetRealloc(std::int32_t growStep) { m_nGrowStep = growStep < 1 ? 1 : growStep; }
std::int32_t CVQMemFile::GetRealloc() const { return m_nGrowStep; }

std::uint32_t CVQMemFile::SetState(std::uint32_t state)
{
    const std::uint32_t old = m_nState;
    m_nState = state;
    return old;
}

std::uint32_t CVQMemFile::GetState() const { return m_nState; }

// Sets or clears all the given bits and answers whether at least one of them was set before.
int CVQMemFile::SetStateFlag(std::uint32_t flags, int on)
{
    const int was = (m_nState & flags) != 0 ? 1 : 0;
    if (on)
        m_nState |= flags;
    else
        m_nState &= ~flags;
    return was;
}

int CVQMemFile::IsStateFlagOn(std::uint32_t flags) const { return (m_nState & flags) != 0 ? 1 : 0; }

// Gives 0 after a failed search too, so loops and length checks built on it stop there.
std::int32_t CVQMemFile::GetRemaining() const
{
    if ((m_nState & StateSearchFailed) || m_nPosition >= m_nSize) return 0;
    return m_nSize - m_nPosition;
}

vq_string CVQMemFile::GetHead()
{
    // Position and state are put back after reading from the start, so the call can be made in the
    // middle of other reading. The members m_aHead and m_aDescription do take over what was read.
    const std::int32_t position = m_nPosition;
    const std::uint32_t state = m_nState;
    m_nState &= ~static_cast<std::uint32_t>(StateSearchFailed); // the head is read even after a failed search
    m_nPosition = 0;
    *this >> m_aHead >> m_aDescription;
    m_nPosition = position;
    m_nState = state;
    return m_aHead.IsEmpty() ? m_aDefaultHead : m_aHead;
}

void CVQMemFile::GetHead(char* buffer, int n)
{
    if (!buffer || n <= 0) return;
    // Hands out the raw first bytes of the image, not the decoded head. A shorter image leaves
    // zeros behind its bytes; one of n bytes or more fills the buffer to the end, without a
    // terminator.
    std::memset(buffer, 0, static_cast<std::size_t>(n));
    const std::int32_t have = n < m_nSize ? n : m_nSize;
    if (have > 0 && m_pMemory) std::memcpy(buffer, m_pMemory, static_cast<std::size_t>(have));
}

// ---------------------------------------------------------------------------------
// raw transfer

std::int32_t CVQMemFile::Resize(std::int32_t n, int)
{
    // The block never shrinks, and the answer is the capacity that now holds, so a caller learns
    // of a refusal by comparing it with n.
    if (m_nCapacity >= n) return m_nCapacity;
    // The block at least doubles, in whole grow steps: an image written piece by piece is
    // copied a logarithmic number of times, not once per step.
    const long long step = m_nGrowStep;
    // With step 100 and capacity 200, a request for 250 gives 400 by doubling, and a request for
    // 450 rounds up to 500.
    const long long wanted = std::max<long long>(n, 2LL * m_nCapacity);
    long long capacity = (wanted + step - 1) / step * step;
    // When doubling would pass the limit, only the needed size is rounded up to whole steps.
    if (capacity > kMaxImage) capacity = (static_cast<long long>(n) + step - 1) / step * step;
    if (capacity > kMaxImage) return m_nCapacity; // beyond what one image can address
    // The new block is allocated before the old one is freed, so a throwing new leaves the image
    // intact.
    char* block = new char[static_cast<std::size_t>(capacity)];
    if (m_pMemory && m_nSize > 0) std::memcpy(block, m_pMemory, static_cast<std::size_t>(m_nSize));
    delete[] m_pMemory;
    m_pMemory = block;
    m_nCapacity = static_cast<std::int32_t>(capacity);
    return m_nCapacity;
}

// Writes at the position and moves it on. A write inside the image overwrites and leaves the size
// alone, which EndSection needs to fill in a length. If the block cannot grow far enough, nothing
// is written and the position stays.
void CVQMemFile::Put(const void* p, std::int32_t n)
{
    if (n <= 0 || !p) return;
    // The position can stand beyond the size after SetMem or Read replaced the image:
    // the block must then reach the position, and the gap is zero-filled.
    const long long start = m_nPosition;
    const long long end = start + n;
    if (end > kMaxImage) return;
    if (end > m_nCapacity) {
        // Room is asked for n bytes beyond the larger of position and size: with size 100,
        // position 40 and n 80 the write ends at 120 but 180 is requested. The check after it
        // settles whether the write fits.
        const long long base = start > m_nSize ? start : m_nSize;
        if (base + n <= kMaxImage) Resize(static_cast<std::int32_t>(base + n));
        if (end > m_nCapacity) return;
    }
    if (start > m_nSize) std::memset(m_pMemory + m_nSize, 0, static_cast<std::size_t>(start - m_nSize));
    std::memmove(m_pMemory + start, p, static_cast<std::size_t>(n));
    m_nPosition = static_cast<std::int32_t>(end);
    if (m_nPosition > m_nSize) m_nSize = m_nPosition;
}

// Reads all n bytes or none. A read past the end fills p with zeros, sets StateDamaged and leaves
// the position; after a failed search it gives the zeros without marking damage.
void CVQMemFile::Get(void* p, std::int32_t n)
{
    if (n <= 0 || !p) return;
    // The sum is made in 64 bits, so a large n cannot overflow and pass the check.
    if ((m_nState & StateSearchFailed) || static_cast<long long>(m_nPosition) + n > m_nSize) {
        std::memset(p, 0, static_cast<std::size_t>(n));
        if (!(m_nState & StateSearchFailed)) m_nState |= StateDamaged;
        return;
    }
    std::memcpy(p, m_pMemory + m_nPosition, static_cast<std::size_t>(n));
    m_nPosition += n;
}

// The answer is 1 in each case; whether the bytes went in shows only in position and size. For the
// matching Read, a failure shows in the state flags.
int CVQMemFile::Write(void* p, int n)
{
    Put(p, n);
    return 1;
}

int CVQMemFile::Read(void* p, int n)
{
    Get(p, n);
    return 1;
}

void CVQMemFile::GetMem(void* p, std::int32_t n) { Get(p, n); }

// The bytes are picked by shifts, so the image is the same on a machine of either byte order: 258
// is stored as 2, 1, 0, 0.
void CVQMemFile::putU32(std::uint32_t v)
{
    const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    Put(b, 4);
}

std::uint32_t CVQMemFile::getU32()
{
    unsigned char b[4];
    Get(b, 4);
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8
        | static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

// Reads the stored length of a section just found, as 2 bytes for FindSectionBas and 4 for
// FindSection. If it says 50 and only 20 bytes remain, the answer is 20 and StateDamaged is set.
std::int32_t CVQMemFile::foundLength(int width)
{
    std::int32_t length = 0;
    if (width == 2) {
        short s = 0;
        *this >> s;
        length = s;
    } else {
        *this >> length;
    }
    // The position stands at the payload; a length that the image cannot hold is cut
    // to what remains, a negative one gives 0.
    if (length < 0) {
        m_nState |= StateDamaged;
        return 0;
    }
    if (length > GetRemaining()) {
        m_nState |= StateDamaged; // the image ends inside the section
        return GetRemaining();
    }
    return length;
}

// Called after a damaged text, so that later reads fail at the end instead of taking its leftover
// bytes for values. It only moves forward: a position beyond the size stays.
void CVQMemFile::skipToEnd()
{
    if (m_nPosition < m_nSize) m_nPosition = m_nSize;
}

// ---------------------------------------------------------------------------------
// typed values

CVQMemFile& CVQMemFile::operator<<(char v)
{
    Put(&v, 1);
    return *this;
}

CVQMemFile& CVQMemFile::operator<<(short v)
{
    const std::uint16_t u = static_cast<std::uint16_t>(v);
    const unsigned char b[2] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8)};
    Put(b, 2);
    return *this;
}

CVQMemFile& CVQMemFile::operator<<(int v)
{
    putU32(static_cast<std::uint32_t>(v));
    return *this;
}

CVQMemFile& CVQMemFile::operator<<(unsigned int v)
{
    putU32(v);
    return *this;
}

CVQMemFile& CVQMemFile::operator<<(long v)
{
    // Four bytes are stored whatever the width of long, so only the low 32 bits are kept.
    putU32(static_cast<std::uint32_t>(v));
    return *this;
}

CVQMemFile& CVQMemFile::operator<<(unsigned long v)
{
    putU32(static_cast<std::uint32_t>(v));
    return *this;
}

CVQMemFile& CVQMemFile::operator<<(float v)
{
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    putU32(u);
    return *this;
}

CVQMemFile& CVQMemFile::operator<<(double v)
{
    std::uint64_t u;
    std::memcpy(&u, &v, 8);
    // The low half goes first, and the reading operator takes the halves in the same order.
    putU32(static_cast<std::uint32_t>(u));
    putU32(static_cast<std::uint32_t>(u >> 32));
    return *this;
}

// A text is its length and its bytes, without a terminator. If it has ranges, a marker, their
// count, the start and length pairs and a second marker stand in front. "abc" takes 7 bytes, and
// 27 with one range.
CVQMemFile& CVQMemFile::operator<<(const vq_string& s)
{
    const int ranges = s.GetSubExprNo();
    if (ranges > 0) {
        *this << kExprMarker << ranges;
        for (int i = 0; i < ranges; ++i) {
            int start = 0, length = 0;
            s.GetSubExprInfo(i, start, length);
            *this << start << length;
        }
        *this << kExprMarker;
    }
    const int length = s.Len();
    *this << length;
    const char* t = s;
    if (length > 0) Put(t, length);
    return *this;
}

CVQMemFile& CVQMemFile::operator>>(char& v)
{
    Get(&v, 1);
    return *this;
}

CVQMemFile& CVQMemFile::operator>>(short& v)
{
    unsigned char b[2];
    Get(b, 2);
    v = static_cast<short>(static_cast<std::uint16_t>(b[0] | b[1] << 8));
    return *this;
}

CVQMemFile& CVQMemFile::operator>>(int& v)
{
    v = static_cast<int>(getU32());
    return *this;
}

CVQMemFile& CVQMemFile::operator>>(unsigned int& v)
{
    v = getU32();
    return *this;
}

CVQMemFile& CVQMemFile::operator>>(long& v)
{
    // Goes through the signed 32-bit type so that a negative value survives where long is wider:
    // FF FF FF FF gives -1 here, but 4294967295 for unsigned long.
    v = static_cast<std::int32_t>(getU32());
    return *this;
}

CVQMemFile& CVQMemFile::operator>>(unsigned long& v)
{
    v = getU32();
    return *this;
}

CVQMemFile& CVQMemFile::operator>>(float& v)
{
    const std::uint32_t u = getU32();
    std::memcpy(&v, &u, 4);
    return *this;
}

CVQMemFile& CVQMemFile::operator>>(double& v)
{
    // Two statements fix the order of the reads; within one expression the compiler could call
    // getU32 for the high half first.
    const std::uint64_t lo = getU32();
    const std::uint64_t hi = getU32();
    const std::uint64_t u = lo | hi << 32;
    std::memcpy(&v, &u, 8);
    return *this;
}

// Reads what the matching << wrote, with or without ranges. On damage s becomes empty,
// StateDamaged is set and the position goes to the end.
CVQMemFile& CVQMemFile::operator>>(vq_string& s)
{
    // The old body of s may be shared: s gets a new one and the old one (with its
    // ranges) stays as it is for the other holders.
    struct Range {
        int start, length;
    };
    std::vector<Range> ranges;
    bool damaged = false;
    int length = 0;
    *this >> length;
    if (length == kExprMarker) {
        int count = 0;
        *this >> count;
        // A range takes 8 bytes, so a count above a eighth of what remains cannot be true. The
        // check keeps a damaged count from driving a long loop.
        if (count < 0 || count > GetRemaining() / 8) {
            damaged = true;
        } else {
            for (int i = 0; i < count; ++i) {
                Range r{0, 0};
                *this >> r.start >> r.length;
                // Surplus ranges are still read, because the position must reach the closing
                // marker and the length behind it.
                if (i < string_data::MaxSubExpr) ranges.push_back(r); // the table keeps ten
            }
            int closing = 0;
            *this >> closing;
            if (closing != kExprMarker)
                damaged = true;
            else
                *this >> length;
        }
    }
    // Checked before Create, so a damaged length never decides how much memory is requested.
    if (!damaged && (length < 0 || length > GetRemaining())) damaged = true;
    if (damaged) {
        s.Create(0, 0);
        m_nState |= StateDamaged;
        skipToEnd();
        return *this;
    }
    char* text = s.Create(length, 0);
    if (text) {
        Get(text, length);
        text[length] = '\0';
    } else {
        m_nPosition += length; // no room for the text: it is stepped over
    }
    // The ranges are set last, on the new body that Create has made.
    for (std::size_t i = 0; i < ranges.size(); ++i)
        s.SetSubExprInfo(static_cast<int>(i), ranges[i].start, ranges[i].length);
    return *this;
}

// ---------------------------------------------------------------------------------
// sections

int CVQMemFile::BeginSection(const vq_string& name, int)
{
    // Sections do not nest: one still open is closed first, so that its length gets written.
    if (m_nState & StateSectionOpen) EndSection();
    m_nState |= StateSectionOpen;
    // At the very start of the image the head and description go in first, since FindSection
    // expects them before the first section.
    if (m_nPosition == 0) *this << m_aHead << m_aDescription;
    m_nSectionStart = m_nPosition;
    m_aSectionName = name;
    *this << name << 0;
    return 0;
}

// Goes back to the section's start, reads the name to arrive at the length field, writes the
// length and returns to the end. The name must match the one BeginSection kept; otherwise nothing
// is overwritten and the answer is 0.
std::int32_t CVQMemFile::EndSection()
{
    if (!(m_nState & StateSectionOpen)) return 0;
    m_nState &= ~static_cast<std::uint32_t>(StateSectionOpen);
    const std::int32_t end = m_nPosition;
    m_nPosition = m_nSectionStart;
    vq_string name;
    *this >> name;
    if (name != m_aSectionName) return 0;
    // The 4 is the length field itself. A section "A" begun at 100 has its name up to 105; with
    // the end at 119 the payload is 119 - 105 - 4 = 10 bytes.
    const long long length = static_cast<long long>(end) - m_nPosition - 4;
    if (length < 0) return 0;
    *this << static_cast<int>(length);
    m_nPosition = end;
    return static_cast<std::int32_t>(length);
}

// On success the position stands at the payload and the answer is its length. An empty section
// also answers 0, so a caller must test StateSearchFailed to tell it from a missing one.
std::int32_t CVQMemFile::FindSection(const vq_string& name)
{
    // The search's own reads (a name that is no name, at the fast path) damage nothing:
    // only what it finds at the section counts.
    const std::uint32_t damaged = m_nState & StateDamaged;
    // The old damage flag is put back before foundLength runs, so that damage it finds in this
    // section stays recorded.
    const auto found = [&] {
        m_nState = (m_nState & ~static_cast<std::uint32_t>(StateDamaged)) | damaged;
        return foundLength(4);
    };
    std::uint32_t broken = 0; // a section's length that runs past the end: the image is damaged
    // Must come before the first read, as Get would otherwise still deliver zeros from the last
    // failed search.
    m_nState &= ~static_cast<std::uint32_t>(StateSearchFailed);
    vq_string read;
    // The fast path: the section stands at the position.
    if (m_nPosition < m_nSize) {
        *this >> read;
        // Sections read in the order they were written are found here without a walk. On a
        // mismatch the bytes read may have been anything, so the search starts over from 0.
        if (read == name && GetRemaining() >= 4) return found();
    }
    // Otherwise from the start, stepping over every section by its stored length.
    m_nPosition = 0;
    vq_string head, description;
    *this >> head >> description >> read;
    // The walk ends for certain: each round either leaves the loop or consumes at least the 4
    // bytes of a length.
    while (m_nPosition < m_nSize) {
        if (read == name) return found();
        if (GetRemaining() < 4) break;
        int length = 0;
        *this >> length;
        if (length < 0 || length > GetRemaining()) { // a damaged length ends the search
            broken = StateDamaged;
            break;
        }
        m_nPosition += length;
        *this >> read;
    }
    m_nState = (m_nState & ~static_cast<std::uint32_t>(StateDamaged)) | damaged | broken;
    m_nState |= StateSearchFailed;
    return 0;
}

// The same search for sections with a one-character name and a 2-byte length. A length that cannot
// fit ends this walk without setting StateDamaged.
int CVQMemFile::FindSectionBas(char name)
{
    const std::uint32_t damaged = m_nState & StateDamaged;
    const auto found = [&] {
        m_nState = (m_nState & ~static_cast<std::uint32_t>(StateDamaged)) | damaged;
        return foundLength(2);
    };
    m_nState &= ~static_cast<std::uint32_t>(StateSearchFailed);
    char read = 0;
    if (m_nPosition < m_nSize) {
        *this >> read;
        if (read == name) return found();
    }
    // The walk starts at byte 16, and what stands before it is not examined. In an image of 16
    // bytes or fewer the loop does not run and the search fails.
    m_nPosition = 16;
    *this >> read;
    while (m_nPosition < m_nSize) {
        if (read == name) return found();
        if (GetRemaining() < 2) break;
        short length = 0;
        *this >> length;
        if (length < 0 || length > GetRemaining()) break;
        m_nPosition += length;
        *this >> read;
    }
    m_nState = (m_nState & ~static_cast<std::uint32_t>(StateDamaged)) | damaged;
    m_nState |= StateSearchFailed;
    return 0;
}

// ---------------------------------------------------------------------------------
// whole image

std::int32_t CVQMemFile::Read(const vq_string& fileName)
{
    // Replaces the image by the file's content and answers its size. A file that cannot be opened
    // or measured leaves the image empty with answer 0, which an empty file gives too.
    std::FILE* f = std::fopen(pathOf(fileName), "rb");
    if (!f) {
        m_nSize = 0;
        return 0;
    }
    long long length = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) length = std::ftell(f);
    if (length < 0 || length > kMaxImage || std::fseek(f, 0, SEEK_SET) != 0) {
        std::fclose(f);
        m_nSize = 0;
        return 0;
    }
    if (m_nCapacity < length) Resize(static_cast<std::int32_t>(length));
    std::size_t got = 0;
    // Asks for as much as the block holds, not the measured length; the size is then set from the
    // bytes that really came.
    if (m_pMemory && m_nCapacity > 0) got = std::fread(m_pMemory, 1, static_cast<std::size_t>(m_nCapacity), f);
    std::fclose(f);
    m_nSize = static_cast<std::int32_t>(got);
    return m_nSize;
}

// Empties the target before writing, so a failure here does not leave the old content. Write
// therefore turns to it only where a new file cannot stand in for the old one.
std::int32_t CVQMemFile::writeInPlace(const std::string& target) const
{
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return 0;
    bool ok = true;
    std::size_t written = 0;
    while (ok && written < static_cast<std::size_t>(m_nSize)) {
        // One call may take fewer bytes than offered, so the loop goes on from what was written; a
        // call interrupted by a signal is simply repeated.
        const ssize_t n = ::write(fd, m_pMemory + written, static_cast<std::size_t>(m_nSize) - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            ok = false;
        else
            written += static_cast<std::size_t>(n);
    }
    // A pipe or a device takes no fsync (EINVAL); a plain file must reach the disk.
    if (ok && ::fsync(fd) != 0 && errno != EINVAL) ok = false;
    if (::close(fd) != 0) ok = false;
    return ok ? static_cast<std::int32_t>(written) : 0;
}

std::int32_t CVQMemFile::Write(const vq_string& fileName, int mustExist)
{
    // An empty name means the file name kept in the object.
    const char* path = pathOf(fileName.IsEmpty() ? m_aFileName : fileName);
    if (mustExist) {
        // This mode opens only a file that exists and can be written, and neither creates nor
        // truncates it.
        std::FILE* probe = std::fopen(path, "r+b");
        if (!probe) return 0;
        std::fclose(probe);
    }
    // The image goes to a new file beside the old one, which it replaces only once it
    // stands complete on the disk: a failure part-way leaves the old file as it was.
    std::string target = path ? path : "";
    if (target.empty()) return 0;
    struct stat existing { };
    if (::lstat(target.c_str(), &existing) == 0 && S_ISLNK(existing.st_mode)) {
        // A link is followed: the file it names is replaced, the link stays.
        char* real = ::realpath(target.c_str(), nullptr);
        if (real) {
            target = real;
            std::free(real);
        }
    }
    // Asked again because the earlier call described the link itself, and target may now name
    // another file.
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    // A file that may not be written is refused, whoever may write its folder.
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return 0;
    // Written in place where a replacement would change the file: not a plain file (a
    // device, a pipe), another owner or group than a new file of ours gets, a second link.
    if (exists
        && (!S_ISREG(existing.st_mode) || existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()
            || existing.st_nlink > 1))
        return writeInPlace(target);
    // A fresh name of our own (created exclusively, with the usual umask applied); where
    // the folder takes no new file, the file is written in place.
    static unsigned counter = 0;
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        // The process number keeps two programs apart and the counter two calls of one program. A
        // name already taken leads to the next attempt, up to 100.
        temporary = target + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return exists ? writeInPlace(target) : 0;
    }
    if (fd < 0) return 0;
    bool ok = true;
    // A replaced file keeps its permissions.
    if (exists && ::fchmod(fd, existing.st_mode & 07777) != 0) ok = false;
    std::size_t written = 0;
    const char* p = m_pMemory;
    while (ok && written < static_cast<std::size_t>(m_nSize)) {
        const ssize_t n = ::write(fd, p + written, static_cast<std::size_t>(m_nSize) - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            ok = false;
        else
            written += static_cast<std::size_t>(n);
    }
    // The bytes must be on the disk before the rename; otherwise a crash could leave the final
    // name on an incomplete file.
    if (ok && ::fsync(fd) != 0) ok = false;
    // A short write or a failed close leaves an incomplete file: that is a failure.
    if (::close(fd) != 0) ok = false;
    // The rename swaps the files in one step, so another reader finds either the old image or the
    // whole new one.
    if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) ok = false;
    if (!ok) {
        ::unlink(temporary.c_str());
        return 0;
    }
    return static_cast<std::int32_t>(written);
}

// Takes n bytes as the new image. A negative n, or a null p with a positive n, empties it; if the
// block cannot grow to n, the old image stays and the answer is 0.
std::int32_t CVQMemFile::SetMem(const void* p, std::int32_t n)
{
    if (n < 0 || (!p && n > 0)) n = 0;
    Resize(n);
    if (m_nCapacity < n) return 0;
    if (n > 0) std::memmove(m_pMemory, p, static_cast<std::size_t>(n));
    m_nSize = n;
    return n;
}

// Empties the image but keeps the block for reuse, along with file name, head and description. All
// state flags go, so an open section is forgotten without its length being written.
int CVQMemFile::Clear(std::int32_t)
{
    m_nPosition = 0;
    m_nSize = 0;
    m_nSectionStart = 0;
    m_aSectionName = "";
    m_nState = 0;
    return 1;
}

// The file is not opened: this answer and the type below are the same for every name.
vq_string CVQMemFile::ReadFileDescription(const vq_string&) { return vq_string("###"); }

int CVQMemFile::ReadFileType(const vq_string&) { return 0; }
