// Random sequences of variant operations over a small pool of variants, among them
// assignments of a variant's own elements and arrays to itself. Refused operations
// raise the type error (caught and released here); nothing may leak, crash or reach
// outside memory.

#include "report/values/vq_exception.h"
#include "report/values/vq_variant.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

struct SharedObject {
    std::int32_t tag;
    std::int32_t count;
};
// One static object serves all shared variants, so their pointers stay valid from one input to the
// next.
SharedObject sharedObject{1, 0};

// The number of variants held, nested arrays included.
long weight(const vq_variant& v)
{
    // A variant counts itself, so an array of three numbers weighs 4.
    long w = 1;
    if (v.GetType() == VQV_ARRAY) {
        const variant_array& a = *v.value.a;
        for (int i = 0; i < a.GetElementsNo() && w < 100000; ++i) w += weight(a.GetMemory()[i]);
    }
    return w;
}

// The characters of text held, nested arrays included: the operations that join texts
// run only below a bound, so that a few doublings cannot ask for gigabytes.
constexpr long kMaxText = 4096;
// Counting stops once the sum passes the bound, since callers only compare with it. Arrays nested
// 16 levels deep or more add nothing.
long textSize(const vq_variant& v, int depth = 0)
{
    if (v.GetType() == VQV_STRING) return v.value.s->Len();
    long n = 0;
    if (v.GetType() == VQV_ARRAY && depth < 16) {
        const variant_array& a = *v.value.a;
        for (int i = 0; i < a.GetElementsNo() && n <= kMaxText; ++i) n += textSize(a.GetMemory()[i], depth + 1);
    }
    return n;
}

// Thirteen type codes; the "x % 13" in step depends on this count.
const unsigned short kTypes[] = {0, 1, 3, 6, 9, 13, 14, 15, 18, 19, 20, 21, 22};

struct Reader {
    const uint8_t* p;
    size_t n;
    uint8_t next()
    {
        // Past the end the reader gives zeros, so a step that begins on the last bytes can still
        // finish.
        if (!n) return 0;
        --n;
        return *p++;
    }
};

// Every step reads four bytes: operation, target, source and parameter. Target and source may be
// the same variant, which is how self-assignment comes about.
void step(vq_variant* pool, Reader& in)
{
    const uint8_t op = in.next();
    vq_variant& v = pool[in.next() % 4];
    const vq_variant& w = pool[in.next() % 4];
    const uint8_t x = in.next();
    // The parameter is taken as signed, so the product stays between -128000384 and 127000381 and
    // fits 32 bits.
    const long number = static_cast<int8_t>(x) * 1000003L;
    const vq_number amount(static_cast<int8_t>(x) / 7.0, 10000, 4);
    // Days stop at 28, so the date exists in every month; the years run from 1990 to 2029.
    const vq_date date(1990 + x % 40, 1 + x % 12, 1 + x % 28, x % 24, x % 60);
    const bool joinable = textSize(v) + textSize(w) < kMaxText;
    switch (op % 40) {
        case 0:
            // The top bit of the parameter decides whether the type is fixed.
            v.Reset(kTypes[x % 13], x & 0x80);
            if (v.GetType() == VQV_SHARED) v.value.p = &sharedObject;
            break;
        case 1: v = number; break;
        case 2: v = static_cast<int>(number); break;
        case 3: v = static_cast<float>(number) / 3.0f; break;
        case 4: v = amount; break;
        case 5: v = vq_string(x & 1 ? "2026-12-15" : "ab"); break;
        case 6: v = date; break;
        case 7:
            // Arrays copied into one another can double with each step, so the combined weight is
            // bounded before the copy.
            if (weight(v) + weight(w) < 2000) v = w;
            break;
        case 8:
            if (w.GetType() == VQV_ARRAY && weight(v) + weight(w) < 2000) v = static_cast<const variant_array&>(w);
            break;
        case 9:
            // The index may lie beyond the end, up to 9, and every third parameter value appends
            // through -1. Fewer than eight elements are required beforehand, which keeps arrays
            // short.
            if (v.GetType() == VQV_ARRAY && v.value.a->GetElementsNo() < 8 && weight(v) + weight(w) < 2000)
                v.value.a->Insert(w, x % 3 == 0 ? -1 : x % 10);
            break;
        case 10:
            // The source contains its own destination, so the copy has to be complete before the
            // element is overwritten. The result can weigh about twice as much, hence the doubled
            // weight in the test.
            if (v.GetType() == VQV_ARRAY && weight(v) * 2 < 2000) v[x % 8] = v; // an element takes its own array
            break;
        case 11:
            // Here the source lies inside the storage that the assignment replaces, so it must not
            // be released before it is copied.
            if (v.GetType() == VQV_ARRAY) v = v[x % 8]; // the array takes one of its elements
            break;
        case 12:
            if (v.GetType() == VQV_ARRAY && v[x % 8].GetType() == VQV_ARRAY) v = static_cast<variant_array&>(v[x % 8]);
            break;
        // Only bits 8 to 15 can be set or cleared here.
        case 13: v.SetFlag(static_cast<unsigned short>(x << 8), x & 1); break;
        case 14: v.Clear(); break;
        case 15:
            if (joinable) v += static_cast<char>(x);
            break;
        case 16:
            if (joinable) v += vq_string("t");
            break;
        case 17: v += number; break;
        case 18: v += amount; break;
        case 19: v += date; break;
        case 20:
            if (joinable) v += w;
            break;
        case 21: v -= number; break;
        case 22: v -= amount; break;
        case 23: v -= w; break;
        case 24: v *= w; break;
        case 25: v /= w; break;
        case 26: v %= w; break;
        // The divisor is -1, 0 or 1, so division by zero is among the cases.
        case 27: v /= static_cast<long>(x % 3) - 1; break;
        case 28: v %= amount; break;
        case 29:
            if (joinable) (void)(v + w).GetType();
            break;
        case 30: (void)(v - w).GetType(); break;
        case 31: (void)(number * w).GetType(); break;
        case 32: (void)(amount / w).GetType(); break;
        case 33: (void)(date - w).GetType(); break;
        case 34: (void)((v < w) + (v == w) + (v >= number) + (amount != w) + (date <= w)); break;
        case 35: (void)(v | w).GetType(); break;
        case 36: {
            // The conversions run on a copy. One that raises the type error ends the step, and the
            // remaining ones are skipped.
            const vq_variant copy(v);
            (void)static_cast<long>(copy);
            (void)static_cast<vq_string>(copy).Len();
            (void)static_cast<vq_number>(copy).GetNumber();
            (void)static_cast<vq_date>(copy).GetYear();
            break;
        }
        case 37: (void)v[x % 8].GetType(); break;
        case 38: v.UnFixType(); break;
        // Only remainder 39 arrives here.
        default: v.Reset(kTypes[x % 13], 1); break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vq_variant pool[4];
    // Input beyond 256 bytes is ignored, which bounds a run to 64 steps.
    Reader in{data, size < 256 ? size : 256};
    while (in.n) {
        try {
            step(pool, in);
        } catch (basic_exeption* e) {
            // Code 4 is the type error, the one refusal expected here; any other code stops the
            // fuzzer as a finding.
            if (e->code != 4) __builtin_trap();
            e->Delete();
        }
    }
    // Clear meets whatever type the last steps left in each slot, and the destructors then run on
    // cleared variants.
    for (vq_variant& v : pool) v.Clear();
    return 0;
}
