#pragma once
// Helpers of the variant tests: a readable picture of a variant (type, fixed flag and
// value), the variants the tables start from, and the code of a raised error.

#include "report/values/vq_exception.h"
#include "report/values/vq_variant.h"
#include "report/values/tests/test_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

inline std::string numberText(const vq_number& n)
{
    // value / factor written out exactly, with as many decimals as the factor has
    long long v = n.GetNumber();
    const long f = n.GetFactor();
    std::string sign = v < 0 ? "-" : "";
    unsigned long long u = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    std::string out = sign + std::to_string(u / static_cast<unsigned long long>(f));
    if (f > 1) {
        std::string frac = std::to_string(u % static_cast<unsigned long long>(f));
        const std::size_t width = std::to_string(f).size() - 1;
        out += "." + std::string(width - frac.size(), '0') + frac;
    }
    // The currency flag shows in the decimal symbol of the printed number.
    if (str(static_cast<vq_string>(n)).find(',') != std::string::npos) out += " cur";
    return out;
}

inline std::string dateText(const vq_date& d)
{
    if (!(d == d)) return "invalid";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d", d.GetYear(), d.GetMonth() + 1, d.GetDay(), d.GetHour(),
                  d.GetMinute());
    return buf;
}

// Dates printed as yyyy-mm-dd hh:nn by every conversion to text.
inline void isoDateFormat() { vq_date::SetFormatString(vq_string("yyyy-mm-dd hh:nn"), vq_string("-:")); }

inline std::string describe(const vq_variant& v)
{
    std::string out = v.IsTypeFixed() ? "F " : "";
    const unsigned short other = static_cast<unsigned short>(v.GetFlags() & ~VQV_FIXED);
    if (other) out += "flags" + std::to_string(other) + " ";
    switch (v.GetType()) {
        case VQV_EMPTY: return out + "empty";
        case VQV_LONG: return out + "long " + std::to_string(v.value.l);
        case VQV_INT: return out + "int " + std::to_string(v.value.l);
        case VQV_RAW: return out + "raw " + std::to_string(v.value.l);
        case VQV_SHARED: return out + "shared";
        case VQV_STRING: return out + "string '" + str(*v.value.s) + "'";
        case VQV_NUMBER: return out + "number " + numberText(*v.value.n);
        case VQV_CURRENCY: return out + "currency " + numberText(*v.value.n);
        case VQV_DATE: return out + "date " + dateText(*v.value.d);
        case VQV_ARRAY: {
            out += "array[";
            const variant_array& a = *v.value.a;
            for (int i = a.GetFirstIndex(); i <= a.GetLastIndex(); ++i)
                out += (i > a.GetFirstIndex() ? ", " : "") + describe(a.Get(i));
            return out + "]";
        }
        default: return out + "code" + std::to_string(v.GetType());
    }
}

// The code of the error that f raises (through Delete, as every catcher must), or -1.
inline long raisedCode(const std::function<void()>& f)
{
    try {
        f();
    } catch (basic_exeption* e) {
        const long code = e->code;
        e->Delete();
        return code;
    }
    return -1;
}

inline vq_number num(double x) { return vq_number(x, 10000, 4); }

// A variant with the given type code and fixed flag, then assigned through f.
inline vq_variant made(unsigned short type, int fix, const std::function<void(vq_variant&)>& f = nullptr)
{
    vq_variant v(type, fix);
    if (f) f(v);
    return v;
}

inline variant_array sampleArray(int firstIndex = 0)
{
    variant_array a(8, firstIndex, 0);
    vq_variant one;
    one = 1L;
    a.Insert(one, -1);
    vq_variant x;
    x = vq_string("x");
    a.Insert(x, -1);
    return a;
}

// The variants the tables start from, by name.
inline vq_variant start(const std::string& name)
{
    const vq_date date(2026, 12, 15, 21, 5);
    if (name == "empty") return vq_variant();
    if (name.rfind("long ", 0) == 0 && name != "long 7") {
        const std::string n = name.substr(5);
        const long v = n == "min" ? -2147483647L - 1 : std::stol(n);
        return made(VQV_LONG, 0, [v](vq_variant& w) { w = v; });
    }
    if (name == "long 7") return made(VQV_LONG, 0, [](vq_variant& v) { v = 7L; });
    if (name == "F long 7") return made(VQV_LONG, 1, [](vq_variant& v) { v = 7L; });
    if (name == "int 7") return made(VQV_INT, 0, [](vq_variant& v) { v = 7; });
    if (name == "F int 7") return made(VQV_INT, 1, [](vq_variant& v) { v = 7; });
    if (name == "string ab") return made(VQV_STRING, 0, [](vq_variant& v) { v = vq_string("ab"); });
    if (name == "F string ab") return made(VQV_STRING, 1, [](vq_variant& v) { v = vq_string("ab"); });
    if (name == "number 1.5") return made(VQV_NUMBER, 0, [](vq_variant& v) { v = num(1.5); });
    if (name == "F number 1.5") return made(VQV_NUMBER, 1, [](vq_variant& v) { v = num(1.5); });
    if (name == "F number f100") return made(VQV_NUMBER, 1, [](vq_variant& v) { v.value.n->InitData(100, 2); });
    if (name == "currency 2.25") return made(VQV_CURRENCY, 0, [](vq_variant& v) { v = num(2.25); });
    if (name == "F currency 2.25") return made(VQV_CURRENCY, 1, [](vq_variant& v) { v = num(2.25); });
    if (name == "date") return made(VQV_DATE, 0, [&](vq_variant& v) { v = date; });
    if (name == "F date") return made(VQV_DATE, 1, [&](vq_variant& v) { v = date; });
    if (name == "array") return made(VQV_ARRAY, 0, [](vq_variant& v) { v = sampleArray(); });
    if (name == "F array") return made(VQV_ARRAY, 1, [](vq_variant& v) { v = sampleArray(); });
    if (name == "raw 7") return made(VQV_RAW, 0, [](vq_variant& v) { v.value.l = 7; });
    if (name == "F raw 7") return made(VQV_RAW, 1, [](vq_variant& v) { v.value.l = 7; });
    if (name == "F empty") return made(VQV_EMPTY, 0, [](vq_variant& v) { v.SetFlag(VQV_FIXED, 1); });
    if (name == "shared") return made(VQV_SHARED, 0);
    if (name == "F shared") return made(VQV_SHARED, 1);
    for (int code : {1, 6, 9}) {
        if (name == "code" + std::to_string(code)) return made(static_cast<unsigned short>(code), 0);
        if (name == "F code" + std::to_string(code)) return made(static_cast<unsigned short>(code), 1);
    }
    ADD_FAILURE() << "no start named " << name;
    return vq_variant();
}

// Applies op to a variant made from its start; answers the picture afterwards or
// "type error" (after checking that the error changed nothing).
inline std::string outcome(const std::string& from, const std::function<void(vq_variant&)>& op)
{
    vq_variant v = start(from);
    const std::string before = describe(v);
    const long code = raisedCode([&] { op(v); });
    if (code == 4) {
        EXPECT_EQ(describe(v), before) << "a refused operation changed the variant";
        return "type error";
    }
    if (code != -1) return "error " + std::to_string(code);
    return describe(v);
}

// One row of an operation table: the start, the operation shown in a failure, the
// operation itself and the picture it leaves.
struct Case {
    const char* from;
    const char* op;
    std::function<void(vq_variant&)> apply;
    const char* expected;
};

inline void runTable(const std::vector<Case>& cases)
{
    for (const Case& c : cases) EXPECT_EQ(outcome(c.from, c.apply), c.expected) << c.from << " " << c.op;
}
