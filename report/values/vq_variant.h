#pragma once
// vq_variant: the tagged value in which the report engine and its data sources
// exchange field values, parameters and results. The low 12 bits of type_word hold
// the type code, the high 4 bits the flags; the 8-byte value cell holds a 32-bit
// integer or a pointer to the owned string, number, date or array. A fixed variant
// (VQV_FIXED) converts what is assigned to it into its own type.
//
// Every operation that the type rules refuse throws a pointer to a heap
// basic_exeption with code 4 and an empty comment, before anything changes.
//
// `long` is 64 bits on this platform while the integer cell stays 32 bits: a long
// stored into the cell keeps its low 32 bits, as 32-bit arithmetic on the cell wraps.

#include "report/values/reportkit_api.h"
#include "report/values/vq_array.h"
#include "report/values/vq_date.h"
#include "report/values/vq_number.h"
#include "report/values/vq_string.h"

#include <cstdint>

class variant_array;

enum : unsigned short {
    VQV_EMPTY = 0,
    VQV_LONG = 3,
    VQV_STRING = 13,
    VQV_NUMBER = 14,
    VQV_DATE = 15,
    VQV_ARRAY = 18,
    VQV_RAW = 19,
    VQV_SHARED = 20,
    VQV_INT = 21,
    VQV_CURRENCY = 22,
    VQV_TYPEMASK = 0x0FFF,
    VQV_FLAGMASK = 0xF000,
    VQV_FIXED = 0x1000,
};

// The value cell of a variant.
union vq_variant_value {
    std::int32_t l; // codes 3, 19 and 21
    void* p; // code 20: an object owned elsewhere
    vq_string* s; // code 13
    vq_number* n; // codes 14 and 22
    vq_date* d; // code 15
    variant_array* a; // code 18
    unsigned char bytes[8];
};

class REPORTKIT_API vq_variant {
public:
    explicit vq_variant(unsigned short type = 0, int fix = 0);
    vq_variant(const vq_variant& v); // deep copy
    // Takes the other's type word and value as they are, leaving it empty (the
    // arrays move their elements this way).
    vq_variant(vq_variant&& v) noexcept;
    ~vq_variant();

    // Type and flags.
    unsigned short GetType() const;
    unsigned short SetTypeFlag(unsigned short type, int fix);
    int UnFixType();
    int IsTypeFixed() const;
    void SetFlag(unsigned short mask, int on);
    int IsFlagOn(unsigned short mask) const;
    unsigned short GetFlags() const;
    void SetFlags(unsigned short flags);
    int Clear();
    void Reset(unsigned short type, int fix);

    // Assignment.
    vq_variant& operator=(const vq_variant& v);
    vq_variant& operator=(long v);
    vq_variant& operator=(int v);
    vq_variant& operator=(float f);
    vq_variant& operator=(const vq_number& n);
    vq_variant& operator=(const vq_string& s);
    vq_variant& operator=(const char* p);
    vq_variant& operator=(const vq_date& d);
    vq_variant& operator=(const variant_array& a);

    // Conversions.
    operator long() const;
    operator vq_string() const;
    operator vq_number() const;
    operator vq_date() const;
    operator variant_array&();
    operator const variant_array&() const;

    // Elements of an array variant.
    vq_variant& operator[](int index);
    vq_variant operator[](int index) const;

    vq_variant* operator()(unsigned long, unsigned char*, variant_array*);
    vq_variant* operator()(vq_string, variant_array*);

    // Compound arithmetic.
    vq_variant& operator+=(char c);
    vq_variant& operator+=(const char* p);
    vq_variant& operator+=(const vq_string& s);
    vq_variant& operator+=(long v);
    vq_variant& operator+=(const vq_number& n);
    vq_variant& operator+=(const vq_date& d);
    vq_variant& operator+=(const vq_variant& s);
    vq_variant& operator-=(long v);
    vq_variant& operator-=(const vq_number& n);
    vq_variant& operator-=(const vq_date& d);
    vq_variant& operator-=(const vq_variant& s);
    vq_variant& operator*=(long v);
    vq_variant& operator*=(const vq_number& n);
    vq_variant& operator*=(const vq_variant& s);
    vq_variant& operator/=(long v);
    vq_variant& operator/=(const vq_number& n);
    vq_variant& operator/=(const vq_variant& s);
    vq_variant& operator%=(long v);
    vq_variant& operator%=(const vq_number& n);
    vq_variant& operator%=(const vq_variant& s);

    // Binary arithmetic: a new variant; this one stays as it is.
    vq_variant operator+(const vq_string& s) const;
    vq_variant operator+(long v) const;
    vq_variant operator+(const vq_number& n) const;
    vq_variant operator+(const vq_date& d) const;
    vq_variant operator+(const vq_variant& s) const;
    vq_variant operator-(long v) const;
    vq_variant operator-(const vq_number& n) const;
    vq_variant operator-(const vq_date& d) const;
    vq_variant operator-(const vq_variant& s) const;
    vq_variant operator*(long v) const;
    vq_variant operator*(const vq_number& n) const;
    vq_variant operator*(const vq_variant& s) const;
    vq_variant operator/(long v) const;
    vq_variant operator/(const vq_number& n) const;
    vq_variant operator/(const vq_variant& s) const;
    vq_variant operator%(long v) const;
    vq_variant operator%(const vq_number& n) const;
    vq_variant operator%(const vq_variant& s) const;

    unsigned short type_word;
    vq_variant_value value;

private:
    unsigned short code() const { return static_cast<unsigned short>(type_word & VQV_TYPEMASK); }
    bool fixed() const { return (type_word & VQV_FIXED) != 0; }
    void release();
    void become(unsigned short type, int fix);
    void copyFrom(const vq_variant& v);
    void assignLong(long v, bool fromInt);
    void assignNumber(const vq_number& n);
    void assignWhole(long v);
    void assignedToFixed();
    vq_variant& arith(long v, int kind);
    vq_variant& arithNumber(const vq_number& n, int kind);
    vq_variant& arithVariant(const vq_variant& s, int kind);
};

REPORTKIT_DECLARE_ARRAY(variant_array, vq_variant, 0)

REPORTKIT_API vq_variant operator+(const vq_date& d, const vq_variant& w);
REPORTKIT_API vq_variant operator-(const vq_date& d, const vq_variant& w);
REPORTKIT_API vq_variant operator+(long v, const vq_variant& w);
REPORTKIT_API vq_variant operator-(long v, const vq_variant& w);
REPORTKIT_API vq_variant operator*(long v, const vq_variant& w);
REPORTKIT_API vq_variant operator/(long v, const vq_variant& w);
REPORTKIT_API vq_variant operator%(long v, const vq_variant& w);
REPORTKIT_API vq_variant operator+(const vq_number& v, const vq_variant& w);
REPORTKIT_API vq_variant operator-(const vq_number& v, const vq_variant& w);
REPORTKIT_API vq_variant operator*(const vq_number& v, const vq_variant& w);
REPORTKIT_API vq_variant operator/(const vq_number& v, const vq_variant& w);
REPORTKIT_API vq_variant operator%(const vq_number& v, const vq_variant& w);

#define REPORTKIT_VARIANT_COMPARISONS(op)                                                                              \
    REPORTKIT_API int operator op(const vq_string& x, const vq_variant& w);                                            \
    REPORTKIT_API int operator op(const vq_variant& w, const vq_string& x);                                            \
    REPORTKIT_API int operator op(const vq_date& x, const vq_variant& w);                                              \
    REPORTKIT_API int operator op(const vq_variant& w, const vq_date& x);                                              \
    REPORTKIT_API int operator op(long x, const vq_variant& w);                                                        \
    REPORTKIT_API int operator op(const vq_variant& w, long x);                                                        \
    REPORTKIT_API int operator op(const vq_number& x, const vq_variant& w);                                            \
    REPORTKIT_API int operator op(const vq_variant& w, const vq_number& x);                                            \
    REPORTKIT_API int operator op(const vq_variant& a, const vq_variant& b);
REPORTKIT_VARIANT_COMPARISONS(==)
REPORTKIT_VARIANT_COMPARISONS(!=)
REPORTKIT_VARIANT_COMPARISONS(<)
REPORTKIT_VARIANT_COMPARISONS(<=)
REPORTKIT_VARIANT_COMPARISONS(>)
REPORTKIT_VARIANT_COMPARISONS(>=)
#undef REPORTKIT_VARIANT_COMPARISONS

REPORTKIT_API vq_variant operator|(const vq_variant& a, const vq_variant& b);
REPORTKIT_API vq_variant operator&(const vq_variant& a, const vq_variant& b);
