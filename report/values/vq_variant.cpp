/*
 * Implements a value that can change its type at run time: a type word holds the type code and
 * flag bits, and a cell holds either an integer kept to 32 bits or a pointer to a string, number,
 * date or array that the variant owns. Assignment may give an unfixed variant a new type, while a
 * fixed one mostly converts the value to its own type or raises the type error. Arithmetic between
 * variants looks at the right operand's type first and then at the left's, which as a rule decides
 * the type of the result. Comparisons go through helpers that receive the operator as a code.
 */
#include "report/values/vq_variant.h"

#include "report/values/rk_text.h"
#include "report/values/vq_exception.h"

#include <cstring>

REPORTKIT_DEFINE_ARRAY(variant_array, vq_variant)

namespace {

// The type error of every operation that the type rules refuse.
[[noreturn]] void typeError() { throw_basic_exeption(4, vq_string()); }

// Decides what a number does to an unfixed variant: a text or date is replaced by it, while a
// numeric variant of another type keeps its type and converts, refuses or ignores the value.
bool isNumeric(unsigned short t) { return (t >= 1 && t <= 8) || t == VQV_NUMBER || t == VQV_INT || t == VQV_CURRENCY; }

// The low 32 bits of v as a signed number (two's complement wrap).
std::int32_t wrap32(long long v)
{
    // For example, 4294967297 gives 1 and 2147483648 gives -2147483648.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<unsigned long long>(v)));
}

// A number met by an integer cell: converted to a double, truncated toward zero and
// kept to 32 bits (NaN gives 0, values beyond the 64-bit range its nearest end).
std::int32_t truncated(const vq_number& n) { return wrap32(reportkit_detail::truncToInt64(n.GetDouble())); }

// An integer as a number with factor 10000 and four digits, exactly: no float and
// no double stands between them while the scaled value fits in 64 bits.
vq_number numberOf(long v)
{
    constexpr long kExact = 922337203685477L; // (2^63 - 1) / 10000
    // At the limit the scaled value is 9223372036854770000, which still fits; one more would need
    // 9223372036854780000, above 2^63 - 1.
    if (v >= -kExact && v <= kExact) return vq_number(v);
    return vq_number(static_cast<double>(v), 10000, 4);
}

// The text of an integer appended to a string variant or made by converting an
// integer variant: plain decimal in the raw number mode, else the number format.
vq_string integerText(long v)
{
    if (vq_number::GetFormatMode() == -1) return vq_string(v);
    return static_cast<vq_string>(vq_number(v));
}

vq_string dateText(const vq_date& d) { return vq_string(static_cast<const char*>(d)); }

enum Kind { kAdd, kSub, kMul, kDiv, kMod };

// 32-bit two's complement arithmetic on the cell. Division and remainder by 0 give
// 0, as a number divided by 0 does; the smallest value divided by -1 wraps to itself.
std::int32_t intOp(std::int32_t a, long b, int kind)
{
    // Unsigned operands let sum, difference and product wrap without signed overflow: 2147483647 +
    // 1 ends as -2147483648.
    const unsigned long long ua = static_cast<unsigned long long>(static_cast<long long>(a));
    const unsigned long long ub = static_cast<unsigned long long>(static_cast<long long>(b));
    switch (kind) {
        case kAdd: return wrap32(static_cast<long long>(ua + ub));
        case kSub: return wrap32(static_cast<long long>(ua - ub));
        case kMul: return wrap32(static_cast<long long>(ua * ub));
        // The division runs in long long, where -2147483648 / -1 is 2147483648 and does not
        // overflow; wrap32 then brings it back to -2147483648. Quotients are cut toward zero, and
        // a remainder takes the sign of a: -7 % 3 is -1.
        case kDiv: return b == 0 ? 0 : wrap32(static_cast<long long>(a) / b);
        default: return b == 0 ? 0 : wrap32(static_cast<long long>(a) % b);
    }
}

void numberOp(vq_number& held, const vq_number& n, int kind)
{
    switch (kind) {
        case kAdd: held += n; break;
        case kSub: held -= n; break;
        case kMul: held *= n; break;
        case kDiv: held /= n; break;
        default: held %= n; break;
    }
}

// The reference count of a shared object: its second 32-bit word.
void addReference(void* object)
{
    if (!object) return;
    // The object's type is not known here, so the count is read and written as bytes at offset 4;
    // memcpy makes no demand on alignment.
    unsigned char* word = static_cast<unsigned char*>(object) + 4;
    std::uint32_t count;
    std::memcpy(&count, word, sizeof count);
    ++count;
    std::memcpy(word, &count, sizeof count);
}

} // namespace

// ---------------------------------------------------------------------------------
// construction, type and flags

vq_variant::vq_variant(unsigned short type, int fix) : type_word(0)
{
    // become() allocates only for the types with an object, so the zeroed cell is what makes a new
    // integer variant start at 0.
    std::memset(&value, 0, sizeof value);
    become(type, fix);
}

vq_variant::vq_variant(const vq_variant& v) : type_word(0)
{
    // copyFrom() ends in release(), which goes by the type code; type 0 and an empty cell make
    // sure that it deletes nothing here.
    std::memset(&value, 0, sizeof value);
    copyFrom(v);
}

vq_variant::vq_variant(vq_variant&& v) noexcept : type_word(v.type_word), value(v.value)
{
    // The object now belongs to the new variant, so the source must become empty or both
    // destructors would delete it. Flags move along with the type.
    v.type_word = 0;
    std::memset(&v.value, 0, sizeof v.value);
}

vq_variant::~vq_variant() { release(); }

// Frees the owned value and leaves the variant empty with no flags.
void vq_variant::release()
{
    switch (code()) {
        case VQV_STRING: delete value.s; break;
        case VQV_NUMBER:
        case VQV_CURRENCY: delete value.n; break;
        case VQV_DATE: delete value.d; break;
        case VQV_ARRAY: delete value.a; break;
        default: break;
    }
    type_word = 0;
    std::memset(&value, 0, sizeof value);
}

// An empty variant takes a type with its default value.
void vq_variant::become(unsigned short type, int fix)
{
    // Expects an empty variant, because the cell is overwritten without being freed. Flag bits
    // inside type are dropped.
    const unsigned short t = static_cast<unsigned short>(type & VQV_TYPEMASK);
    switch (t) {
        case VQV_STRING: value.s = new vq_string(); break;
        case VQV_NUMBER:
        case VQV_CURRENCY: value.n = new vq_number(); break;
        case VQV_DATE: value.d = new vq_date(); break;
        case VQV_ARRAY: value.a = new variant_array(8, 0, 0); break;
        default: break;
    }
    type_word = t;
    // Type 0 is never fixed, whatever fix says.
    if (fix && type) type_word |= VQV_FIXED;
}

// Deep copy. The source's value is copied before the old value goes, so that a
// variant can take a value that it holds itself (an element of its own array).
void vq_variant::copyFrom(const vq_variant& v)
{
    if (&v == this) return;
    // Everything is built in a local cell first, so an allocation that throws leaves the old value
    // and type in place.
    vq_variant_value cell;
    std::memset(&cell, 0, sizeof cell);
    // The flags are copied with the type, the fixed flag included.
    unsigned short word = v.type_word;
    switch (v.code()) {
        case VQV_LONG:
        case VQV_RAW:
        case VQV_INT: cell.l = v.value.l; break;
        case VQV_STRING: cell.s = new vq_string(*v.value.s); break;
        case VQV_NUMBER:
        case VQV_CURRENCY: cell.n = new vq_number(*v.value.n); break;
        case VQV_DATE: cell.d = new vq_date(*v.value.d); break;
        case VQV_ARRAY: {
            const variant_array& source = *v.value.a;
            variant_array* copy = new variant_array(8, 0, 0);
            const int n = source.GetElementsNo();
            copy->SetElementsNo(n);
            const vq_variant* from = source.GetMemory();
            // Elements are copied by the same method, so nested arrays are copied to their full
            // depth.
            for (int k = 0; k < n; ++k) copy->Element(k).copyFrom(from[k]);
            cell.a = copy;
            break;
        }
        case VQV_SHARED:
            // The object itself is not duplicated: both variants point to it, and the copy adds
            // one reference. Flag 0x8000 is not passed on to the copy.
            cell.p = v.value.p;
            addReference(cell.p);
            word = static_cast<unsigned short>(word & ~0x8000u);
            break;
        default: break;
    }
    release();
    type_word = word;
    value = cell;
}

unsigned short vq_variant::GetType() const { return code(); }

unsigned short vq_variant::SetTypeFlag(unsigned short type, int fix)
{
    const unsigned short previous = code();
    const unsigned short t = static_cast<unsigned short>(type & VQV_TYPEMASK);
    // Only the code changes; the cell is neither converted nor freed. The caller has to make sure
    // that it suits the new type, since release() chooses what to delete by this code.
    type_word = static_cast<unsigned short>((type_word & VQV_FLAGMASK) | t);
    if (fix && t) type_word |= VQV_FIXED;
    return previous;
}

int vq_variant::UnFixType()
{
    const int was = type_word & VQV_FIXED;
    type_word = static_cast<unsigned short>(type_word & ~VQV_FIXED);
    return was;
}

int vq_variant::IsTypeFixed() const { return fixed() ? 1 : 0; }

void vq_variant::SetFlag(unsigned short mask, int on)
{
    const unsigned short m = static_cast<unsigned short>(mask & VQV_FLAGMASK);
    if (on)
        type_word |= m;
    else
        type_word = static_cast<unsigned short>(type_word & ~m);
}

int vq_variant::IsFlagOn(unsigned short mask) const { return type_word & mask; }

unsigned short vq_variant::GetFlags() const { return static_cast<unsigned short>(type_word & VQV_FLAGMASK); }

void vq_variant::SetFlags(unsigned short flags)
{
    type_word = static_cast<unsigned short>((type_word & VQV_TYPEMASK) | (flags & VQV_FLAGMASK));
}

int vq_variant::Clear()
{
    // Removes a fixed type as well, after which the next assignment may choose the type.
    release();
    return 0;
}

void vq_variant::Reset(unsigned short type, int fix)
{
    release();
    become(type, fix);
}

// ---------------------------------------------------------------------------------
// assignment

// A fixed variant that took an assignment loses flag 0x8000.
void vq_variant::assignedToFixed()
{
    if (fixed()) type_word = static_cast<unsigned short>(type_word & ~0x8000u);
}

vq_variant& vq_variant::operator=(const vq_variant& v)
{
    if (&v == this) return *this;
    // An unfixed variant becomes a full copy of v, type and flags included, so it is fixed
    // afterwards when v is.
    if (!fixed()) {
        copyFrom(v);
        return *this;
    }
    // A fixed variant converts v with the operators further down and passes the result to the
    // matching assignment. A VQV_STRING assigned to a fixed VQV_LONG stores 0, because that
    // conversion does not parse text.
    switch (code()) {
        // These two types put no demand on the value: the type word of v is taken over, so the
        // variant stays fixed only if v is fixed.
        case VQV_EMPTY:
        case VQV_RAW: copyFrom(v); break;
        case VQV_LONG:
        case VQV_INT: *this = static_cast<long>(v); break;
        case VQV_STRING: *this = static_cast<vq_string>(v); break;
        case VQV_NUMBER:
        case VQV_CURRENCY: *this = static_cast<vq_number>(v); break;
        case VQV_DATE:
            // A text goes to the constructor of vq_date, while any other type that is not a date
            // gives the all-zero date.
            if (v.code() == VQV_STRING)
                *this = vq_date(*v.value.s);
            else
                *this = static_cast<vq_date>(v);
            break;
        case VQV_ARRAY:
            if (v.code() != VQV_ARRAY) typeError();
            *this = *v.value.a;
            break;
        default: typeError();
    }
    // Even where the variant took the source's type word with a deep copy.
    type_word = static_cast<unsigned short>(type_word & ~0x8000u);
    return *this;
}

// The assignments from a long and from an int.
void vq_variant::assignLong(long v, bool fromInt)
{
    const unsigned short t = code();
    const bool own = t == VQV_LONG || t == VQV_INT;
    // The type is chosen anew for an empty variant, and for an unfixed one that holds a long, an
    // int or no number at all. An unfixed VQV_NUMBER passes on to the switch and stays a number.
    if (t == VQV_EMPTY || ((own || !isNumeric(t)) && !fixed())) {
        // Only an int stored over VQV_INT keeps that type; a long turns it into VQV_LONG.
        const unsigned short to = (fromInt && t == VQV_INT) ? VQV_INT : VQV_LONG;
        release();
        become(to, 0);
        value.l = wrap32(v);
        return;
    }
    switch (t) {
        case VQV_LONG:
        case VQV_INT: value.l = wrap32(v); break;
        case VQV_NUMBER:
        case VQV_CURRENCY: assignWhole(v); break;
        case 6:
        case 7:
        case 8: typeError();
        case VQV_RAW:
            if (fromInt) typeError();
            value.l = wrap32(v);
            break;
        default: // 1, 2, 4, 5 and every other fixed code: a long leaves them unchanged
            if (fromInt) typeError();
            break;
    }
    assignedToFixed();
}

// An integer stored into a number or currency variant (where the float assignment
// would take it): converted exactly, not through a 24-bit float.
void vq_variant::assignWhole(long v)
{
    // An unfixed VQV_NUMBER is rebuilt and loses its flags. A currency or a fixed number keeps its
    // object and type, and only a fixed one has flag 0x8000 cleared.
    if (code() == VQV_NUMBER && !fixed()) {
        release();
        become(VQV_NUMBER, 0);
        *value.n = numberOf(v);
        return;
    }
    *value.n = numberOf(v);
    assignedToFixed();
}

vq_variant& vq_variant::operator=(long v)
{
    assignLong(v, false);
    return *this;
}

vq_variant& vq_variant::operator=(int v)
{
    assignLong(v, true);
    return *this;
}

vq_variant& vq_variant::operator=(float f)
{
    const unsigned short t = code();
    if (t == VQV_EMPTY || ((t == VQV_NUMBER || !isNumeric(t)) && !fixed())) {
        release();
        become(VQV_NUMBER, 0);
        *value.n = vq_number(static_cast<double>(f), 10000, 4);
        return *this;
    }
    switch (t) {
        // A VQV_LONG keeps its type, fixed or not, and takes the whole part: 2.9 stores 2 and -2.9
        // stores -2.
        case VQV_LONG: return *this = static_cast<long>(reportkit_detail::truncToInt64(static_cast<double>(f)));
        case VQV_NUMBER:
        case VQV_CURRENCY: *value.n = static_cast<double>(f); break;
        default: typeError();
    }
    assignedToFixed();
    return *this;
}

void vq_variant::assignNumber(const vq_number& n)
{
    const unsigned short t = code();
    if (t == VQV_EMPTY || ((t == VQV_NUMBER || !isNumeric(t)) && !fixed())) {
        // n may be the number held by this very variant, which release() deletes, so it is copied
        // first.
        const vq_number copy(n);
        release();
        become(VQV_NUMBER, 0);
        *value.n = copy;
        return;
    }
    switch (t) {
        case VQV_LONG:
        case VQV_INT: *this = static_cast<long>(n); return;
        case VQV_NUMBER:
        case VQV_CURRENCY: *value.n = n; break;
        default: typeError();
    }
    assignedToFixed();
}

vq_variant& vq_variant::operator=(const vq_number& n)
{
    assignNumber(n);
    return *this;
}

vq_variant& vq_variant::operator=(const vq_string& s)
{
    const unsigned short t = code();
    // A string does not replace a value of another type, even in an unfixed variant: a number or
    // an array raises the type error, and a date takes the text but stays a date.
    if (t == VQV_EMPTY || (t == VQV_STRING && !fixed())) {
        // s may be the very string that release() deletes; the copy holds its own reference to the
        // text and outlives it.
        const vq_string copy(s);
        release();
        become(VQV_STRING, 0);
        *value.s = copy;
        return *this;
    }
    if (t == VQV_STRING)
        *value.s = s;
    else if (t == VQV_DATE)
        *value.d = s;
    else
        typeError();
    assignedToFixed();
    return *this;
}

vq_variant& vq_variant::operator=(const char* p) { return *this = vq_string(p); }

vq_variant& vq_variant::operator=(const vq_date& d)
{
    const unsigned short t = code();
    if (t == VQV_EMPTY || (t == VQV_DATE && !fixed())) {
        const vq_date copy(d);
        release();
        become(VQV_DATE, 0);
        *value.d = copy;
        return *this;
    }
    if (t != VQV_DATE) typeError();
    *value.d = d;
    assignedToFixed();
    return *this;
}

vq_variant& vq_variant::operator=(const variant_array& a)
{
    const unsigned short t = code();
    if (t == VQV_ARRAY && value.a == &a) return *this;
    const bool replace = t == VQV_EMPTY || (t == VQV_ARRAY && !fixed());
    if (!replace && t != VQV_ARRAY) typeError();
    // The elements are copied first: a may belong to this variant (the array of one
    // of its own elements), and the old value is released only afterwards.
    variant_array* copy = new variant_array(8, 0, 0);
    const int n = a.GetElementsNo();
    copy->SetElementsNo(n);
    const vq_variant* from = a.GetMemory();
    for (int k = 0; k < n; ++k) copy->Element(k).copyFrom(from[k]);
    if (replace) {
        release();
        type_word = VQV_ARRAY;
        value.a = copy;
        return *this;
    }
    // A fixed array keeps its own array object, so a reference to that object stays valid; only
    // the elements are exchanged.
    variant_array& held = *value.a;
    held.SetElementsNo(n);
    vq_variant* to = held.GetMemory();
    vq_variant* taken = copy->GetMemory();
    for (int k = 0; k < n; ++k) {
        to[k].release();
        // The copied elements are moved over cell by cell and then emptied, so that deleting the
        // temporary array does not free what now belongs to held.
        to[k].type_word = taken[k].type_word;
        to[k].value = taken[k].value;
        taken[k].type_word = 0;
        std::memset(&taken[k].value, 0, sizeof taken[k].value);
    }
    delete copy;
    assignedToFixed();
    return *this;
}

// ---------------------------------------------------------------------------------
// conversions

vq_variant::operator long() const
{
    // Nothing is parsed: a string "12" gives 0, as do dates, arrays and an empty variant. A number
    // is reduced to a long by its own conversion.
    switch (code()) {
        case VQV_LONG:
        case VQV_INT:
        case VQV_RAW: return value.l;
        case VQV_NUMBER:
        case VQV_CURRENCY: return static_cast<long>(*value.n);
        default: return 0;
    }
}

vq_variant::operator vq_string() const
{
    switch (code()) {
        case VQV_LONG: return integerText(value.l);
        case VQV_STRING: return *value.s;
        // The format is set on the held number itself, although this method is const, so the
        // conversion leaves its mark on the variant's number.
        case VQV_NUMBER: value.n->FormatAsCurrency(0); return static_cast<vq_string>(*value.n);
        case VQV_CURRENCY: value.n->FormatAsCurrency(1); return static_cast<vq_string>(*value.n);
        case VQV_DATE: return dateText(*value.d);
        default: return vq_string();
    }
}

vq_variant::operator vq_number() const
{
    switch (code()) {
        case VQV_LONG:
        case VQV_INT: return vq_number(static_cast<long>(value.l));
        case VQV_NUMBER:
        case VQV_CURRENCY: return *value.n;
        default: return vq_number();
    }
}

vq_variant::operator vq_date() const
{
    if (code() == VQV_DATE) return *value.d;
    return vq_date(0, 0, 0, 0, 0);
}

vq_variant::operator variant_array&()
{
    if (code() != VQV_ARRAY) typeError();
    // This is the held array, not a copy; the reference ends when the variant releases its value.
    return *value.a;
}

vq_variant::operator const variant_array&() const
{
    if (code() != VQV_ARRAY) typeError();
    return *value.a;
}

vq_variant& vq_variant::operator[](int index)
{
    if (code() != VQV_ARRAY) typeError();
    // The element can be changed through the result, whereas the const form below hands back a
    // copy.
    return (*value.a)[index];
}

vq_variant vq_variant::operator[](int index) const
{
    if (code() != VQV_ARRAY) typeError();
    return value.a->Get(index);
}

vq_variant* vq_variant::operator()(unsigned long, unsigned char*, variant_array*) { return nullptr; }

vq_variant* vq_variant::operator()(vq_string, variant_array*) { return nullptr; }

// ---------------------------------------------------------------------------------
// compound arithmetic

vq_variant& vq_variant::operator+=(char c)
{
    switch (code()) {
        case VQV_EMPTY: {
            // A variant without a value becomes a string here, so the character is kept as text
            // and not as a number.
            vq_string s;
            s += c;
            return *this = s;
        }
        // An integer takes the character as its signed code: 'A' adds 65, and byte 0xFF adds -1.
        case VQV_LONG: value.l = intOp(value.l, static_cast<signed char>(c), kAdd); break;
        case VQV_STRING: *value.s += c; break;
        case VQV_NUMBER: *value.n += static_cast<double>(static_cast<signed char>(c)); break;
        default: typeError();
    }
    return *this;
}

vq_variant& vq_variant::operator+=(const char* p) { return *this += vq_string(p); }

vq_variant& vq_variant::operator+=(const vq_string& s)
{
    switch (code()) {
        case VQV_EMPTY: return *this = s;
        case VQV_STRING: {
            // s may be the string held here, and the copy keeps a reference to its text during the
            // append.
            const vq_string copy(s);
            *value.s += copy;
            break;
        }
        default: typeError();
    }
    return *this;
}

vq_variant& vq_variant::arith(long v, int kind)
{
    switch (code()) {
        case VQV_EMPTY:
            if (kind == kAdd) return *this = v;
            // An empty variant counts as 0 for + and -, so after -= 5 it holds -5. The negation is
            // unsigned so that the smallest long does not overflow. The other operators are
            // refused.
            if (kind == kSub) return *this = static_cast<long>(0UL - static_cast<unsigned long>(v));
            typeError();
        // The type stays VQV_LONG, so 7 / 2 gives 3.
        case VQV_LONG: value.l = intOp(value.l, v, kind); break;
        case VQV_STRING:
            // Only + has a meaning for text: "a" plus 5 gives "a5" in the raw number mode.
            if (kind != kAdd) typeError();
            *value.s += integerText(v);
            break;
        case VQV_NUMBER:
        case VQV_CURRENCY: numberOp(*value.n, numberOf(v), kind); break;
        default: typeError();
    }
    return *this;
}

vq_variant& vq_variant::arithNumber(const vq_number& n, int kind)
{
    switch (code()) {
        case VQV_EMPTY:
            if (kind == kAdd) return *this = n;
            if (kind == kSub) {
                *this = n;
                // The assignment has made this a VQV_NUMBER, so value.n exists. The value from
                // GetNumber() is negated, while factor and digits are passed on unchanged.
                const vq_number& held = *value.n;
                *value.n = vq_number(static_cast<long long>(0ULL - static_cast<unsigned long long>(held.GetNumber())),
                                     held.GetFactor(), held.GetDigits());
            }
            break; // *, / and % leave an empty variant as it is
        // The left type wins and the number loses its fraction first: 7 *= 2.5 gives 14, not 17.
        case VQV_LONG: value.l = intOp(value.l, truncated(n), kind); break;
        case VQV_STRING:
            if (kind != kAdd) typeError();
            *value.s += static_cast<vq_string>(n);
            break;
        case VQV_NUMBER:
        case VQV_CURRENCY: numberOp(*value.n, n, kind); break;
        default: typeError();
    }
    return *this;
}

vq_variant& vq_variant::arithVariant(const vq_variant& s, int kind)
{
    switch (s.code()) {
        // An empty right side changes nothing, also for *, / and %, and whatever the left type is.
        case VQV_EMPTY: return *this;
        case VQV_LONG: return arith(static_cast<long>(s.value.l), kind);
        case VQV_NUMBER:
        case VQV_CURRENCY: {
            // s may be this same variant, so its number is copied before numberOp() changes it.
            const vq_number n(*s.value.n);
            return arithNumber(n, kind);
        }
        default: typeError();
    }
}

vq_variant& vq_variant::operator+=(long v) { return arith(v, kAdd); }
vq_variant& vq_variant::operator-=(long v) { return arith(v, kSub); }
vq_variant& vq_variant::operator*=(long v) { return arith(v, kMul); }
vq_variant& vq_variant::operator/=(long v) { return arith(v, kDiv); }
vq_variant& vq_variant::operator%=(long v) { return arith(v, kMod); }
vq_variant& vq_variant::operator+=(const vq_number& n) { return arithNumber(n, kAdd); }
vq_variant& vq_variant::operator-=(const vq_number& n) { return arithNumber(n, kSub); }
vq_variant& vq_variant::operator*=(const vq_number& n) { return arithNumber(n, kMul); }
vq_variant& vq_variant::operator/=(const vq_number& n) { return arithNumber(n, kDiv); }
vq_variant& vq_variant::operator%=(const vq_number& n) { return arithNumber(n, kMod); }
vq_variant& vq_variant::operator-=(const vq_variant& s) { return arithVariant(s, kSub); }
vq_variant& vq_variant::operator*=(const vq_variant& s) { return arithVariant(s, kMul); }
vq_variant& vq_variant::operator/=(const vq_variant& s) { return arithVariant(s, kDiv); }
vq_variant& vq_variant::operator%=(const vq_variant& s) { return arithVariant(s, kMod); }

vq_variant& vq_variant::operator+=(const vq_date& d)
{
    switch (code()) {
        case VQV_EMPTY: return *this = d;
        case VQV_STRING: *value.s += dateText(d); break;
        case VQV_DATE:
            *value.d = value.d->AddDateTime(d.GetYear(), d.GetMonth(), d.GetDay(), d.GetHour(), d.GetMinute());
            break;
        default: typeError();
    }
    return *this;
}

vq_variant& vq_variant::operator-=(const vq_date& d)
{
    // Unlike +=, subtraction of a date has no meaning for an empty variant or a text, so both are
    // refused.
    if (code() != VQV_DATE) typeError();
    *value.d = value.d->SubDateTime(d.GetYear(), d.GetMonth(), d.GetDay(), d.GetHour(), d.GetMinute());
    return *this;
}

vq_variant& vq_variant::operator+=(const vq_variant& s)
{
    // Adding to an empty variant is an assignment, and so works for an array too, which the switch
    // below refuses.
    if (code() == VQV_EMPTY) return *this = s;
    switch (s.code()) {
        case VQV_EMPTY: return *this;
        case VQV_LONG: return *this += static_cast<long>(s.value.l);
        case VQV_NUMBER:
        case VQV_CURRENCY: {
            // The operand's number is appended or added in its variant's own format, and
            // keeps that format afterwards.
            const int currency = s.code() == VQV_CURRENCY ? 1 : 0;
            vq_number n(*s.value.n);
            n.FormatAsCurrency(currency);
            // The pointer stays valid even when s is this variant, because a held number is added
            // to in place.
            vq_number* operand = s.value.n;
            *this += n;
            operand->FormatAsCurrency(currency);
            return *this;
        }
        case VQV_STRING: {
            const vq_string text(*s.value.s);
            return *this += text;
        }
        case VQV_DATE: {
            const vq_date d(*s.value.d);
            return *this += d;
        }
        default: typeError();
    }
}

// ---------------------------------------------------------------------------------
// binary arithmetic

vq_variant vq_variant::operator+(const vq_string& s) const
{
    // The binary operators copy the left side, flags included, and apply the compound form to the
    // copy, so the type rules stay in one place. A left side with a value also decides the result
    // type: VQV_LONG 7 plus the number 2.5 gives 9.
    vq_variant r(*this);
    r += s;
    return r;
}
vq_variant vq_variant::operator+(long v) const
{
    // With a number on the left the same sum keeps its fraction: 2.5 + 7 gives 9.5.
    vq_variant r(*this);
    r += v;
    return r;
}
vq_variant vq_variant::operator+(const vq_number& n) const
{
    vq_variant r(*this);
    r += n;
    return r;
}
vq_variant vq_variant::operator+(const vq_date& d) const
{
    vq_variant r(*this);
    r += d;
    return r;
}
vq_variant vq_variant::operator-(long v) const
{
    vq_variant r(*this);
    r -= v;
    return r;
}
vq_variant vq_variant::operator-(const vq_number& n) const
{
    vq_variant r(*this);
    r -= n;
    return r;
}
vq_variant vq_variant::operator-(const vq_date& d) const
{
    vq_variant r(*this);
    r -= d;
    return r;
}
vq_variant vq_variant::operator*(long v) const
{
    vq_variant r(*this);
    r *= v;
    return r;
}
vq_variant vq_variant::operator*(const vq_number& n) const
{
    vq_variant r(*this);
    r *= n;
    return r;
}
vq_variant vq_variant::operator/(long v) const
{
    vq_variant r(*this);
    r /= v;
    return r;
}
vq_variant vq_variant::operator/(const vq_number& n) const
{
    vq_variant r(*this);
    r /= n;
    return r;
}
vq_variant vq_variant::operator%(long v) const
{
    vq_variant r(*this);
    r %= v;
    return r;
}
vq_variant vq_variant::operator%(const vq_number& n) const
{
    vq_variant r(*this);
    r %= n;
    return r;
}

vq_variant vq_variant::operator+(const vq_variant& s) const
{
    // The right value is unpacked and sent to the overload for its type, which then goes by the
    // left type. VQV_ARRAY on the right is refused here even when the left side is empty, where +=
    // would copy it.
    switch (s.code()) {
        case VQV_EMPTY: return *this;
        case VQV_LONG: return *this + static_cast<long>(s.value.l);
        case VQV_STRING: return *this + vq_string(*s.value.s);
        case VQV_NUMBER:
        case VQV_CURRENCY: return *this + vq_number(*s.value.n);
        case VQV_DATE: return *this + vq_date(*s.value.d);
        default: typeError();
    }
}

vq_variant vq_variant::operator-(const vq_variant& s) const
{
    // Dates take this way because arithVariant() refuses them.
    if (s.code() == VQV_DATE) return *this - vq_date(*s.value.d);
    vq_variant r(*this);
    r -= s;
    return r;
}

vq_variant vq_variant::operator*(const vq_variant& s) const
{
    vq_variant r(*this);
    r *= s;
    return r;
}

vq_variant vq_variant::operator/(const vq_variant& s) const
{
    vq_variant r(*this);
    r /= s;
    return r;
}

vq_variant vq_variant::operator%(const vq_variant& s) const
{
    vq_variant r(*this);
    r %= s;
    return r;
}

namespace {

vq_variant longVariant(long v)
{
    vq_variant t(VQV_LONG);
    t.value.l = wrap32(v);
    return t;
}

vq_variant numberVariant(const vq_number& v)
{
    vq_variant t(VQV_NUMBER);
    t = v;
    return t;
}

vq_variant dateVariant(const vq_date& v)
{
    vq_variant t(VQV_DATE);
    t = v;
    return t;
}

} // namespace

// A plain value on the left is wrapped in a variant, so the member operators and their left-type
// rule apply: the long 7 minus the number 2.5 gives 5, and a date plus a VQV_LONG raises the type
// error.
vq_variant operator+(const vq_date& d, const vq_variant& w) { return dateVariant(d) + w; }
vq_variant operator-(const vq_date& d, const vq_variant& w) { return dateVariant(d) - w; }
vq_variant operator+(long v, const vq_variant& w) { return longVariant(v) + w; }
vq_variant operator-(long v, const vq_variant& w) { return longVariant(v) - w; }
vq_variant operator*(long v, const vq_variant& w) { return longVariant(v) * w; }
vq_variant operator/(long v, const vq_variant& w) { return longVariant(v) / w; }
vq_variant operator%(long v, const vq_variant& w) { return longVariant(v) % w; }
vq_variant operator+(const vq_number& v, const vq_variant& w) { return numberVariant(v) + w; }
vq_variant operator-(const vq_number& v, const vq_variant& w) { return numberVariant(v) - w; }
vq_variant operator*(const vq_number& v, const vq_variant& w) { return numberVariant(v) * w; }
vq_variant operator/(const vq_number& v, const vq_variant& w) { return numberVariant(v) / w; }
vq_variant operator%(const vq_number& v, const vq_variant& w) { return numberVariant(v) % w; }

vq_variant operator|(const vq_variant& a, const vq_variant& b)
{
    // Both sides must be VQV_LONG; nothing is converted, not even VQV_INT. For example, 6 | 1
    // gives 7.
    if (a.GetType() != VQV_LONG || b.GetType() != VQV_LONG) typeError();
    return longVariant(a.value.l | b.value.l);
}

vq_variant operator&(const vq_variant& a, const vq_variant& b)
{
    if (a.GetType() != VQV_LONG || b.GetType() != VQV_LONG) typeError();
    return longVariant(a.value.l & b.value.l);
}

// ---------------------------------------------------------------------------------
// comparisons

namespace {

enum Cmp { kEq, kNe, kLt, kLe, kGt, kGe };

// The operator that gives the same answer with the operands exchanged.
Cmp mirrored(Cmp op)
{
    // Needed when the plain value stands on the right: w < x is answered as x > w. Equality needs
    // no exchange.
    switch (op) {
        case kLt: return kGt;
        case kLe: return kGe;
        case kGt: return kLt;
        case kGe: return kLe;
        default: return op;
    }
}

template <class A, class B> int compared(const A& a, const B& b, Cmp op)
{
    switch (op) {
        case kEq: return (a == b) ? 1 : 0;
        case kNe: return (a != b) ? 1 : 0;
        case kLt: return (a < b) ? 1 : 0;
        case kLe: return (a <= b) ? 1 : 0;
        case kGt: return (a > b) ? 1 : 0;
        default: return (a >= b) ? 1 : 0;
    }
}

// Dates know only ==, !=, <= and >=, each 0 when either date is invalid; the strict
// orders are built from them so that they are 0 for an invalid date too.
int comparedDates(const vq_date& a, const vq_date& b, Cmp op)
{
    switch (op) {
        case kEq: return a == b;
        case kNe: return a != b;
        case kLt: return (a <= b && a != b) ? 1 : 0;
        case kLe: return a <= b;
        case kGt: return (a >= b && a != b) ? 1 : 0;
        default: return a >= b;
    }
}

bool ordering(Cmp op) { return op != kEq && op != kNe; }

int compareString(const vq_string& x, const vq_variant& w, Cmp op)
{
    // Text is compared with text only; a number is not turned into text for it.
    if (w.GetType() != VQV_STRING) typeError();
    return compared(x, *w.value.s, op);
}

int compareDate(const vq_date& x, const vq_variant& w, Cmp op)
{
    if (w.GetType() != VQV_DATE) typeError();
    return comparedDates(x, *w.value.d, op);
}

int compareLong(long x, const vq_variant& w, Cmp op)
{
    switch (w.GetType()) {
        case VQV_NUMBER:
        // Both sides are compared as numbers, so 3 is below 3.5 instead of equal to its whole
        // part.
        case VQV_CURRENCY: return compared(numberOf(x), *w.value.n, op);
        case VQV_INT:
            if (ordering(op)) typeError();
            [[fallthrough]];
        case VQV_LONG: return compared(x, static_cast<long>(w.value.l), op);
        default: typeError();
    }
}

int compareNumber(const vq_number& x, const vq_variant& w, Cmp op)
{
    switch (w.GetType()) {
        case VQV_INT:
            if (ordering(op)) typeError();
            [[fallthrough]];
        case VQV_LONG: return compared(x, vq_number(static_cast<long>(w.value.l)), op);
        case VQV_NUMBER:
        case VQV_CURRENCY: return compared(x, *w.value.n, op);
        default: typeError();
    }
}

int compareVariants(const vq_variant& a, const vq_variant& b, Cmp op)
{
    // An empty side makes each of the six answers 0, so two empty variants are neither == nor !=.
    // A plain value compared with an empty variant does not come through here and raises the type
    // error.
    if (a.GetType() == VQV_EMPTY || b.GetType() == VQV_EMPTY) return 0;
    switch (a.GetType()) {
        case VQV_INT:
            if (ordering(op)) typeError();
            [[fallthrough]];
        case VQV_LONG: return compareLong(a.value.l, b, op);
        case VQV_STRING: return compareString(*a.value.s, b, op);
        case VQV_DATE: return compareDate(*a.value.d, b, op);
        case VQV_NUMBER:
        case VQV_CURRENCY: return compareNumber(*a.value.n, b, op);
        default: typeError();
    }
}

} // namespace

// Each use defines nine overloads of one operator: a string, date, long or number on either side
// of a variant, and two variants. Where the plain value is on the right it is still passed first,
// and mirrored() turns the operator round to match.
#define REPORTKIT_VARIANT_COMPARISONS(op, cmp)                                                                         \
    int operator op(const vq_string& x, const vq_variant& w) { return compareString(x, w, cmp); }                      \
    int operator op(const vq_variant& w, const vq_string& x) { return compareString(x, w, mirrored(cmp)); }            \
    int operator op(const vq_date& x, const vq_variant& w) { return compareDate(x, w, cmp); }                          \
    int operator op(const vq_variant& w, const vq_date& x) { return compareDate(x, w, mirrored(cmp)); }                \
    int operator op(long x, const vq_variant& w) { return compareLong(x, w, cmp); }                                    \
    int operator op(const vq_variant& w, long x) { return compareLong(x, w, mirrored(cmp)); }                          \
    int operator op(const vq_number& x, const vq_variant& w) { return compareNumber(x, w, cmp); }                      \
    int operator op(const vq_variant& w, const vq_number& x) { return compareNumber(x, w, mirrored(cmp)); }            \
    int operator op(const vq_variant& a, const vq_variant& b) { return compareVariants(a, b, cmp); }
REPORTKIT_VARIANT_COMPARISONS(==, kEq)
REPORTKIT_VARIANT_COMPARISONS(!=, kNe)
REPORTKIT_VARIANT_COMPARISONS(<, kLt)
REPORTKIT_VARIANT_COMPARISONS(<=, kLe)
REPORTKIT_VARIANT_COMPARISONS(>, kGt)
REPORTKIT_VARIANT_COMPARISONS(>=, kGe)
#undef REPORTKIT_VARIANT_COMPARISONS
