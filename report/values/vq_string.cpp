/*
 * Holds text in reference-counted bodies: each string has at most one body with the characters,
 * the count and an optional table of sub-expression ranges. Copies between strings share the body,
 * while a changed text usually gets a new body that is attached before the old one is released, so
 * the source may lie in the text being replaced. A string may also have no body, which text()
 * reads as an empty text while the const char* conversion gives null. Appending keeps the ranges;
 * a text set by assign() starts without them. The free functions at the end compare, classify and
 * case-map such texts.
 */
#include "report/values/vq_string.h"

#include "report/values/rk_text.h"

#include <climits>
#include <cstring>
#include <new>
#include <string>
#include <utility>

using namespace reportkit_detail;

namespace {

constexpr int kPairInts = 2 * string_data::MaxSubExpr;

// A new body with an empty text block of the given capacity (terminator included)
// and reference count 0. A block that cannot be had leaves a null text.
string_data* newBody(long long capacity)
{
    auto* d = new string_data;
    if (capacity < 1) capacity = 1;
    // Callers add the terminator in long long, so a length of INT_MAX arrives as 2147483648 and is
    // refused instead of wrapping to a negative int. The text then stays null and the capacity 0,
    // which users of the body have to test for.
    if (capacity <= INT_MAX) d->m_pText = new (std::nothrow) char[static_cast<std::size_t>(capacity)];
    if (d->m_pText) {
        d->m_pText[0] = '\0';
        d->m_nCapacity = static_cast<int>(capacity);
    }
    return d;
}

void copyTable(const string_data* from, string_data* to)
{
    // The whole table is copied, including a start that StartSubExpr has written but EndSubExpr
    // has not yet counted.
    if (!from || !from->m_pExpr) return;
    to->m_pExpr = new int[kPairInts];
    std::memcpy(to->m_pExpr, from->m_pExpr, sizeof(int) * kPairInts);
    to->m_nExprNo = from->m_nExprNo;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

} // namespace

// ---------------------------------------------------------------------------------
// string_data

string_data::~string_data()
{
    delete[] m_pText;
    delete[] m_pExpr;
}

int string_data::Connect(vq_string*) { return m_nRefs++; }

int string_data::Disconnect(vq_string*)
{
    const int left = --m_nRefs;
    // The body deletes itself here, so the caller must not use its pointer once the count has
    // reached 0.
    if (left <= 0) delete this;
    return left;
}

// ---------------------------------------------------------------------------------
// construction and assignment

vq_string::vq_string() = default;

vq_string::vq_string(const vq_string& s)
{
    if (s.m_pData) {
        s.m_pData->Connect(this);
        m_pData = s.m_pData;
    }
}

vq_string::vq_string(const char* text)
{
    // A null pointer leaves the string without a body, while an empty text gets one. Both have
    // length 0.
    if (text) assign(text, static_cast<int>(std::strlen(text)));
}

vq_string::vq_string(char c, int n)
{
    if (n < 0) n = 0;
    string_data* d = newBody(static_cast<long long>(n) + 1);
    // For c == 0 only the terminator from newBody is set. The other bytes are room for the caller
    // to fill, as mapCase does.
    if (c != '\0' && d->m_pText) {
        std::memset(d->m_pText, c, static_cast<std::size_t>(n));
        d->m_pText[n] = '\0';
    }
    Connect(d);
}

vq_string::vq_string(int v) : vq_string(decimalText(v).c_str()) { }
vq_string::vq_string(unsigned int v) : vq_string(decimalTextU(v).c_str()) { }
vq_string::vq_string(long v) : vq_string(decimalText(v).c_str()) { }
vq_string::vq_string(unsigned long v) : vq_string(decimalTextU(v).c_str()) { }

vq_string::~vq_string() { Disconnect(nullptr); }

vq_string& vq_string::operator=(const vq_string& s)
{
    if (m_pData != s.m_pData) Connect(s.m_pData);
    return *this;
}

vq_string& vq_string::operator=(const char* text)
{
    // Null removes the body, whereas an empty text leaves an empty one. text may point into the
    // present body, since assign copies before it releases.
    if (!text)
        Disconnect(nullptr);
    else
        assign(text, static_cast<int>(std::strlen(text)));
    return *this;
}

vq_string& vq_string::operator=(char c)
{
    assign(&c, c == '\0' ? 0 : 1);
    return *this;
}

vq_string& vq_string::operator=(unsigned char c) { return operator=(static_cast<char>(c)); }

vq_string& vq_string::operator=(int v) { return operator=(decimalText(v).c_str()); }
vq_string& vq_string::operator=(unsigned int v) { return operator=(decimalTextU(v).c_str()); }
vq_string& vq_string::operator=(long v) { return operator=(decimalText(v).c_str()); }
vq_string& vq_string::operator=(unsigned long v) { return operator=(decimalTextU(v).c_str()); }
vq_string& vq_string::operator=(float v) { return operator=(fixedText(v, 6).c_str()); }

void vq_string::Swap(vq_string& s) { std::swap(m_pData, s.m_pData); }

// ---------------------------------------------------------------------------------
// body access

void vq_string::Connect(string_data* data)
{
    if (data == m_pData) return;
    // The new body is counted before the old one is dropped, and m_pData already points to the new
    // one when the old may be deleted.
    if (data) data->Connect(this);
    string_data* old = m_pData;
    m_pData = data;
    if (old) old->Disconnect(this);
}

void vq_string::Disconnect(string_data* data)
{
    // Only a null argument detaches; a call with a body pointer changes nothing.
    if (data || !m_pData) return;
    string_data* old = m_pData;
    m_pData = nullptr;
    old->Disconnect(this);
}

string_data* vq_string::CreateStringData(int n, int attach)
{
    string_data* d = newBody(static_cast<long long>(n < 0 ? 0 : n) + 1);
    // Without attach the body comes back with count 0 and belongs to the caller, who has to
    // connect it or delete it.
    if (attach) Connect(d);
    return d;
}

char* vq_string::Create(int n, char) { return CreateStringData(n, 1)->m_pText; }

const char* vq_string::text() const { return m_pData && m_pData->m_pText ? m_pData->m_pText : ""; }

void vq_string::assign(const char* s, int len)
{
    // Starts a new body even when the old one is unshared and large enough, so the ranges of the
    // old text are dropped with it. len must not be negative, and s must have that many readable
    // bytes.
    string_data* d = newBody(static_cast<long long>(len) + 1);
    if (d->m_pText) {
        std::memcpy(d->m_pText, s, static_cast<std::size_t>(len));
        d->m_pText[len] = '\0';
    }
    Connect(d); // s may lie in the old body: it is released only now
}

// ---------------------------------------------------------------------------------
// reading

int vq_string::Len() const { return static_cast<int>(std::strlen(text())); }

char& vq_string::operator[](int i)
{
    if (!m_pData || !m_pData->m_pText) {
        // Strings without text hand out one common static byte. It is zeroed at each such call, so
        // what is written there never becomes text.
        static char scratch;
        scratch = '\0';
        return scratch;
    }
    return m_pData->m_pText[i];
}

char vq_string::GetUChar(int i) const
{
    if (!m_pData || !m_pData->m_pText || i < 0 || i >= m_pData->m_nCapacity) return '\0';
    const char c = m_pData->m_pText[i];
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

int vq_string::Find(char c, int from) const
{
    const char* t = text();
    const int len = Len();
    for (int p = from < 0 ? 0 : from; p < len; ++p)
        if (t[p] == c) return p;
    return -1;
}

int vq_string::HasSubStr(const char* s) const
{
    // An empty string contains nothing, not even an empty pattern; in any other text an empty or
    // null pattern is found.
    if (IsEmpty()) return 0;
    return std::strstr(text(), s ? s : "") ? 1 : 0;
}

int vq_string::InStr(const vq_string& s) const
{
    if (IsEmpty()) return -1;
    const char* t = text();
    const char* hit = std::strstr(t, s.text());
    return hit ? static_cast<int>(hit - t) : -1;
}

int vq_string::HasString(const char* text, const char* pattern) const
{
    if (!pattern) return 0;
    if (!text) text = "";
    // Tests for a prefix and answers in the manner of strcmp: 0 means that text begins with
    // pattern, -1 that it does not. A null pattern fits everything.
    return std::strncmp(text, pattern, std::strlen(pattern)) == 0 ? 0 : -1;
}

// ---------------------------------------------------------------------------------
// new texts

vq_string vq_string::SubStr(int start, int n) const
{
    const long long len = Len();
    const long long st = start < 0 ? 0 : start;
    long long count = n;
    // The sum is formed in long long and cut at the end of the text: with length 5, start 3 and n
    // 10 leave 2 characters. A start past the end makes count negative and the result empty.
    if (st + count > len) count = len - st;
    // The whole text is returned as a shared copy, with its ranges; a part gets a body of its own
    // without any.
    if (st == 0 && count == len) return *this;
    vq_string r;
    if (count > 0) r.assign(text() + st, static_cast<int>(count));
    return r;
}

vq_string vq_string::LTrim() const
{
    const char* t = text();
    const int len = Len();
    int b = 0;
    while (b < len && isBlank(t[b])) ++b;
    vq_string r;
    r.assign(t + b, len - b);
    return r;
}

vq_string vq_string::RTrim() const
{
    const char* t = text();
    int e = Len();
    while (e > 0 && isBlank(t[e - 1])) --e;
    vq_string r;
    r.assign(t, e);
    return r;
}

vq_string vq_string::Trim() const
{
    const char* t = text();
    int b = 0;
    // The scan from the right stops at b, so a text of blanks only ends with b == e and gives an
    // empty result.
    int e = Len();
    while (b < e && isBlank(t[b])) ++b;
    while (e > b && isBlank(t[e - 1])) --e;
    vq_string r;
    r.assign(t + b, e - b);
    return r;
}

namespace {

vq_string concat(const char* a, const char* b, std::size_t bl)
{
    std::string s(a);
    s.append(b, bl);
    return vq_string(s.c_str());
}

} // namespace

vq_string vq_string::operator+(const vq_string& s) const
{
    // With nothing to add, the result shares this body and its ranges. A missing left side copies
    // only the text of s, not its ranges.
    if (!s.m_pData) return *this;
    if (!m_pData) return vq_string(s.text());
    return concat(text(), s.text(), std::strlen(s.text()));
}

vq_string vq_string::operator+(const char* s) const
{
    if (!s) return *this;
    if (!m_pData) return vq_string(s);
    return concat(text(), s, std::strlen(s));
}

vq_string vq_string::operator+(char c) const { return concat(text(), &c, c == '\0' ? 0 : 1); }

vq_string vq_string::operator+(unsigned char b) const
{
    const std::string d = decimalTextU(b);
    return concat(text(), d.data(), d.size());
}

vq_string vq_string::operator+(int v) const { return *this + vq_string(v); }
vq_string vq_string::operator+(unsigned int v) const { return *this + vq_string(v); }
vq_string vq_string::operator+(long v) const { return *this + vq_string(v); }
vq_string vq_string::operator+(unsigned long v) const { return *this + vq_string(v); }

vq_string vq_string::operator+(float v) const
{
    const std::string d = fixedText(v, 6);
    return concat(text(), d.data(), d.size());
}

// ---------------------------------------------------------------------------------
// appending in place

namespace {

// Appends add (addLen bytes) to the text of s's body: in place when the body is
// unshared and has room, otherwise into a new body of capacity len + addLen + spare
// that keeps the sub-expression table.
void appendTo(string_data*& body, const char* add, int addLen, int spare, vq_string* owner)
{
    const int len = body && body->m_pText ? static_cast<int>(std::strlen(body->m_pText)) : 0;
    // The strict comparison keeps a byte for the terminator: 3 characters plus 1 fit a capacity of
    // 5, but 3 plus 2 do not. With more than one reference the text must stay as it is for the
    // other holders.
    if (body && body->m_pText && body->m_nRefs == 1 && static_cast<long long>(len) + addLen < body->m_nCapacity) {
        std::memmove(body->m_pText + len, add, static_cast<std::size_t>(addLen));
        body->m_pText[len + addLen] = '\0';
        return;
    }
    // spare has to be at least 1 for the terminator; callers that pass 2 leave room for one more
    // character.
    string_data* d = newBody(static_cast<long long>(len) + addLen + spare);
    if (d->m_pText) {
        if (len) std::memcpy(d->m_pText, body->m_pText, static_cast<std::size_t>(len));
        std::memcpy(d->m_pText + len, add, static_cast<std::size_t>(addLen));
        d->m_pText[len + addLen] = '\0';
    }
    copyTable(body, d);
    d->Connect(owner);
    // The old body goes last, because add may point into its text.
    string_data* old = body;
    body = d;
    if (old) old->Disconnect(owner);
}

} // namespace

vq_string& vq_string::operator+=(const vq_string& s)
{
    if (!m_pData) {
        // A string without a body takes the body of s as a shared one, ranges included.
        Connect(s.m_pData);
        return *this;
    }
    const int sl = s.Len();
    if (sl == 0) return *this;
    appendTo(m_pData, s.text(), sl, 1, this);
    return *this;
}

vq_string& vq_string::operator+=(const char* s)
{
    if (!s || !*s) return *this;
    appendTo(m_pData, s, static_cast<int>(std::strlen(s)), 2, this);
    return *this;
}

vq_string& vq_string::operator+=(char c)
{
    if (c == '\0') return *this;
    appendTo(m_pData, &c, 1, 2, this);
    return *this;
}

void vq_string::SetLen(unsigned n)
{
    string_data* d = newBody(static_cast<long long>(n) + 2);
    if (d->m_pText) {
        const int len = Len();
        // The text is cut or filled with spaces to exactly n characters: "abc" becomes "ab" for 2
        // and gains two spaces for 5. Its ranges are not carried over.
        const std::size_t keep = static_cast<std::size_t>(len) < n ? static_cast<std::size_t>(len) : n;
        std::memcpy(d->m_pText, text(), keep);
        std::memset(d->m_pText + keep, ' ', n - keep);
        d->m_pText[n] = '\0';
    }
    Connect(d);
}

void vq_string::Replace(vq_string from, vq_string to)
{
    if (!m_pData) return;
    const char* t = text();
    const std::size_t len = std::strlen(t);
    const std::size_t fl = static_cast<std::size_t>(from.Len());
    std::string result;
    result.reserve(len);
    std::size_t pos = 0;
    // Matches are taken from left to right, do not overlap, and inserted text is not searched
    // again: "aaa" with "aa" replaced by "b" becomes "ba".
    while (pos < len) {
        // An empty pattern matches nowhere: the scan has to move on.
        if (fl > 0 && std::strncmp(t + pos, from.text(), fl) == 0) {
            result += to.text();
            pos += fl;
        } else {
            result += t[pos++];
        }
    }
    assign(result.data(), static_cast<int>(result.size()));
}

// ---------------------------------------------------------------------------------
// sub-expression ranges

void vq_string::ensureTable()
{
    // Ranges can be set before there is any text, so an empty body is made to carry the table. The
    // table belongs to the body, and strings that share the body see the same ranges.
    if (!m_pData) Connect(newBody(1));
    if (!m_pData->m_pExpr) {
        m_pData->m_pExpr = new int[kPairInts]();
        m_pData->m_nExprNo = 0;
    }
}

int vq_string::GetSubExprNo() const { return m_pData ? m_pData->m_nExprNo : 0; }

int vq_string::GetSubExprInfo(int n, int& start, int& length) const
{
    // Range n lies at ints 2n and 2n + 1, so range 3 is read from 6 and 7. On a bad index start
    // and length keep the caller's values.
    if (!m_pData || !m_pData->m_pExpr || n < 0 || n >= m_pData->m_nExprNo) return 0;
    start = m_pData->m_pExpr[2 * n];
    length = m_pData->m_pExpr[2 * n + 1];
    return 1;
}

int vq_string::SetSubExprInfo(int n, int start, int length)
{
    ensureTable();
    if (n < 0 || n >= string_data::MaxSubExpr) return 0; // the table holds ten ranges
    m_pData->m_pExpr[2 * n] = start;
    m_pData->m_pExpr[2 * n + 1] = length;
    // The count follows the highest range set: range 4 in a fresh table makes it 5, and ranges 0
    // to 3 read as (0, 0).
    if (n >= m_pData->m_nExprNo) m_pData->m_nExprNo = n + 1;
    return 1;
}

int vq_string::StartSubExpr(int pos, int)
{
    ensureTable();
    // -1 stands for the current end of the text. The start is written without raising the count,
    // so a second call before EndSubExpr replaces it.
    if (pos == -1) pos = Len();
    const int n = m_pData->m_nExprNo;
    if (n < string_data::MaxSubExpr) m_pData->m_pExpr[2 * n] = pos;
    return n;
}

int vq_string::EndSubExpr(int pos, int)
{
    if (!m_pData || !m_pData->m_pExpr) return GetSubExprNo(); // no range was opened
    const int n = m_pData->m_nExprNo;
    if (n >= string_data::MaxSubExpr) return n;
    if (pos == -1) pos = Len();
    // Turns the end position into a length: start 4 and end 9 give 5. Only now does the range
    // count as recorded.
    m_pData->m_pExpr[2 * n + 1] = pos - m_pData->m_pExpr[2 * n];
    m_pData->m_nExprNo = n + 1;
    return n + 1;
}

int vq_string::SetSubExpr(vq_string s)
{
    // Appends s as a new range: adding "cde" to "ab" records (2, 3). The append may move the text
    // to another body, and the open start survives because appendTo copies the table.
    StartSubExpr(-1, -1);
    *this += s;
    return EndSubExpr(-1, -1);
}

vq_string vq_string::GetSubExpr(int n) const
{
    // With no ranges recorded the whole text is the answer for any n; otherwise an index out of
    // range gives an empty string.
    if (GetSubExprNo() == 0) return *this;
    int start = 0, length = 0;
    if (!GetSubExprInfo(n, start, length)) return vq_string();
    return SubStr(start, length);
}

void vq_string::ResetExpressions()
{
    if (!m_pData) return;
    delete[] m_pData->m_pExpr;
    m_pData->m_pExpr = nullptr;
    m_pData->m_nExprNo = 0;
}

int vq_string::GetSubStr(vq_string src, vq_string& out, int& pos, char open, char close)
{
    const char* t = src.text();
    const int len = src.Len();
    if (pos < 0) pos = 0;
    if (pos > len) pos = len;
    while (pos < len && t[pos] != open) ++pos;
    // Both marks belong to the part: for "a{b}c" from 0, start is 1, out becomes "{b}" and pos
    // ends at 4. A missing close mark leaves pos at len + 1, and SubStr cuts the part at the end
    // of the text.
    const int start = pos;
    while (pos < len && t[pos] != close) ++pos;
    ++pos;
    out = src.SubStr(start, pos - start);
    return 1;
}

int vq_string::RestoreExpressions(char open, char close)
{
    if (IsEmpty()) return 0;
    ResetExpressions();
    if (Find(open, 0) == -1) return 0;
    const int len = Len();
    int ranges[string_data::MaxSubExpr][2];
    int n = 0;
    int pos = 0;
    // The table keeps ten ranges: parts beyond the tenth are not recorded.
    while (pos < len && n < string_data::MaxSubExpr) {
        int q = Find(open, pos);
        if (q < 0) q = len;
        vq_string part;
        GetSubStr(*this, part, pos, open, close);
        // The pairs are collected before the table is made: "x{a}y{bc}" gives (1, 3) and (5, 4).
        ranges[n][0] = q;
        ranges[n][1] = part.Len();
        ++n;
    }
    for (int i = 0; i < n; ++i) SetSubExprInfo(i, ranges[i][0], ranges[i][1]);
    return 1;
}

// ---------------------------------------------------------------------------------
// global functions

int string_len(const char* s) { return s ? static_cast<int>(std::strlen(s)) : 0; }

int string_type(const char* s)
{
    if (!s) return 0;
    while (*s && static_cast<signed char>(*s) <= 32) ++s;
    // The bits 0x10 and 0x40 start set and are cleared by what the text contains: "12" keeps both
    // and gives 113, "1.5" loses 0x10 and gives 97, "a" loses both and gives 33.
    int type = 113;
    for (; *s; ++s) {
        if (!isDigit(*s)) {
            type &= ~0x10;
            if (*s != '.') type &= ~0x40;
        }
    }
    return type;
}

int string_compare(const char* a, const char* b)
{
    // Null and empty count as the same text, ahead of any other, so a string without a body equals
    // one with an empty text.
    const bool ae = !a || !*a;
    const bool be = !b || !*b;
    if (ae && be) return 0;
    if (ae) return -1;
    if (be) return 1;
    const int r = std::strcmp(a, b); // compares as unsigned char
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int operator==(const vq_string& a, const vq_string& b) { return string_compare(a, b) == 0; }
int operator!=(const vq_string& a, const vq_string& b) { return string_compare(a, b) != 0; }
int operator<(const vq_string& a, const vq_string& b) { return string_compare(a, b) < 0; }
int operator>(const vq_string& a, const vq_string& b) { return string_compare(a, b) > 0; }
int operator<=(const vq_string& a, const vq_string& b) { return string_compare(a, b) <= 0; }
int operator>=(const vq_string& a, const vq_string& b) { return string_compare(a, b) >= 0; }
int operator==(const vq_string& a, const char* b) { return string_compare(a, b) == 0; }
int operator!=(const vq_string& a, const char* b) { return string_compare(a, b) != 0; }
int operator<(const vq_string& a, const char* b) { return string_compare(a, b) < 0; }
int operator>(const vq_string& a, const char* b) { return string_compare(a, b) > 0; }
int operator<=(const vq_string& a, const char* b) { return string_compare(a, b) <= 0; }
int operator>=(const vq_string& a, const char* b) { return string_compare(a, b) >= 0; }
int operator==(const char* a, const vq_string& b) { return string_compare(a, b) == 0; }
int operator!=(const char* a, const vq_string& b) { return string_compare(a, b) != 0; }
int operator<(const char* a, const vq_string& b) { return string_compare(a, b) < 0; }
int operator>(const char* a, const vq_string& b) { return string_compare(a, b) > 0; }
int operator<=(const char* a, const vq_string& b) { return string_compare(a, b) <= 0; }
int operator>=(const char* a, const vq_string& b) { return string_compare(a, b) >= 0; }

int IsLessEq(const vq_string& a, const vq_string& b)
{
    if (string_compare(a, "") == 0) return 1;
    if (string_compare(b, "") == 0) return 0;
    const char* ta = a;
    const char* tb = b;
    const int la = a.Len();
    const int lb = b.Len();
    const int m = la < lb ? la : lb;
    const int typeA = string_type(ta);
    const int typeB = string_type(tb);
    auto firstShown = [](const char* t) {
        while (*t && static_cast<signed char>(*t) < 32) ++t;
        return *t;
    };
    // Digits compare by value, so "9" is at or before "10" although '9' sorts after '1'. A leading
    // zero on either side leads to the comparison of characters instead.
    if ((typeA & 0x10) && (typeB & 0x10) && firstShown(ta) != '0' && firstShown(tb) != '0')
        return atoiText(tb) >= atoiText(ta) ? 1 : 0;
    for (int i = 0; i < m; ++i) {
        // Bytes compare as signed here, so codes from 128 up sort before ASCII, unlike in
        // string_compare.
        const signed char ca = static_cast<signed char>(ta[i]);
        const signed char cb = static_cast<signed char>(tb[i]);
        if (ca != cb) return cb > ca ? 1 : 0;
    }
    return 1;
}

namespace {

vq_string mapCase(const vq_string& s, unsigned char (*map)(unsigned char))
{
    const int len = s.Len();
    if (len == 0) return vq_string();
    vq_string r('\0', len);
    const char* src = s;
    // r was made just above and no other string shares it, so writing through the cast pointer
    // changes no other text.
    char* dst = const_cast<char*>(static_cast<const char*>(r));
    if (!dst) return r;
    for (int i = 0; i < len; ++i) dst[i] = static_cast<char>(map(static_cast<unsigned char>(src[i])));
    dst[len] = '\0';
    return r;
}

} // namespace

vq_string UCase(const vq_string& s) { return mapCase(s, upperCp1250); }

vq_string LCase(const vq_string& s) { return mapCase(s, lowerCp1250); }
