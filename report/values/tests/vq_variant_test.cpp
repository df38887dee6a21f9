// vq_variant: construction, type and flags, the assignment and conversion rules,
// deep copies and ownership.

#include "report/values/tests/variant_test_util.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>

// describe() puts a leading F before a fixed type, so one string comparison covers the flag, the
// type and the default value together.
TEST(VqVariant, ConstructionAndDefaults)
{
    const vq_variant empty;
    EXPECT_EQ(describe(empty), "empty");
    EXPECT_EQ(empty.IsTypeFixed(), 0);
    EXPECT_EQ(static_cast<long>(empty), 0);
    EXPECT_EQ(str(static_cast<vq_string>(empty)), "");
    EXPECT_EQ(dateText(static_cast<vq_date>(empty)), "invalid");

    // A variant created as a date starts at 1900-01-01, a valid date, while an empty variant
    // converted to a date gives an invalid one. The two cases must stay apart.
    EXPECT_EQ(describe(vq_variant(VQV_DATE)), "date 1900-01-01 00:00");
    EXPECT_EQ(describe(vq_variant(VQV_NUMBER, 1)), "F number 0.0000");
    EXPECT_EQ(describe(vq_variant(VQV_CURRENCY)), "currency 0.0000");
    EXPECT_EQ(describe(vq_variant(VQV_STRING)), "string ''");
    EXPECT_EQ(describe(vq_variant(VQV_ARRAY)), "array[]");
    EXPECT_EQ(vq_variant(VQV_ARRAY).value.a->GetFirstIndex(), 0);
    EXPECT_EQ(describe(vq_variant(VQV_LONG, 1)), "F long 0");
    EXPECT_EQ(describe(vq_variant(9)), "code9");
    // The fixed flag goes only with a non-zero type argument.
    EXPECT_EQ(vq_variant(0, 1).IsTypeFixed(), 0);
    // The fixed bit may arrive inside the type argument itself. 0x1000 is non-zero, so the flag is
    // kept, yet its type code is 0: the variant counts as fixed and still reports the empty type.
    EXPECT_EQ(vq_variant(0x1000, 1).IsTypeFixed(), 1);
    EXPECT_EQ(vq_variant(0x1000, 1).GetType(), 0);
    // The cell: zero beyond what the code uses.
    const vq_variant l(VQV_LONG);
    // A long fills four of the eight bytes. Comparing the whole cell also catches leftovers in the
    // half that the long does not use.
    unsigned char zero[8] = {};
    EXPECT_EQ(std::memcmp(l.value.bytes, zero, 8), 0);
    EXPECT_EQ(sizeof(vq_variant_value), 8u);
}

TEST(VqVariant, TypeAndFlagAccessors)
{
    vq_variant v(VQV_STRING, 1);
    EXPECT_NE(v.IsFlagOn(VQV_FIXED), 0);
    EXPECT_EQ(v.GetFlags(), 0x1000);
    // The result is the masked bits, 13, and not 1, so callers have to compare it with 0.
    EXPECT_EQ(v.IsFlagOn(0x000D), 13); // low bits test the type code
    v.SetFlag(0x2001, 1); // the mask is limited to the flag bits
    EXPECT_EQ(v.GetType(), VQV_STRING);
    EXPECT_EQ(v.GetFlags(), 0x3000);
    // UnFixType returns the fixed bit as it was before the call: 0x1000 the first time, 0 once the
    // bit is already clear.
    EXPECT_EQ(v.UnFixType(), 0x1000);
    EXPECT_EQ(v.UnFixType(), 0);
    EXPECT_EQ(v.IsTypeFixed(), 0);
    // The low twelve bits of 0x9FFF are dropped, which leaves 0x9000 and protects the type code.
    // Since 0x9000 contains 0x1000, this also fixes the type again.
    v.SetFlags(0x9FFF);
    EXPECT_EQ(v.GetType(), VQV_STRING);
    EXPECT_EQ(v.GetFlags(), 0x9000);
    v.SetFlag(0x8000, 0);
    EXPECT_EQ(v.GetFlags(), 0x1000);

    // SetTypeFlag re-types without touching the value and never clears the fixed flag.
    vq_variant w(VQV_LONG);
    w = 5L;
    w.SetFlag(0x4000, 1);
    // SetTypeFlag returns the previous type code, so each expected result below is the type set
    // one step earlier. The 5 survives because long, int and raw read the same cell. Flag 0x4000
    // is printed as 16384.
    EXPECT_EQ(w.SetTypeFlag(VQV_INT, 0), VQV_LONG);
    EXPECT_EQ(describe(w), "flags16384 int 5");
    EXPECT_EQ(w.SetTypeFlag(VQV_RAW, 1), VQV_INT);
    EXPECT_EQ(describe(w), "F flags16384 raw 5");
    EXPECT_EQ(w.SetTypeFlag(VQV_LONG, 0), VQV_RAW);
    EXPECT_EQ(w.IsTypeFixed(), 1);
    EXPECT_EQ(w.SetTypeFlag(9, 0), VQV_LONG);
    EXPECT_EQ(static_cast<long>(w), 0); // a reserved code converts to 0
    w.SetTypeFlag(VQV_LONG, 0);

    // Clear drops every flag; Reset gives the new type its default value.
    EXPECT_EQ(w.Clear(), 0);
    EXPECT_EQ(describe(w), "empty");
    EXPECT_EQ(w.GetFlags(), 0);
    vq_variant r(VQV_STRING, 1);
    r = vq_string("abc");
    // Reset is not bound by the fixed type: the fixed string becomes a currency and its text is
    // dropped. The second argument decides whether the new type is fixed, so the number assigned
    // next is kept as a currency.
    r.Reset(VQV_CURRENCY, 1);
    EXPECT_EQ(describe(r), "F currency 0.0000");
    r = num(2.5);
    EXPECT_EQ(describe(r), "F currency 2.5000");
    r.Reset(VQV_DATE, 0);
    EXPECT_EQ(describe(r), "date 1900-01-01 00:00");
}

TEST(VqVariant, AssignmentFromIntegers)
{
    // 16777217 is 2^24 + 1, the first whole number that a 24-bit float cannot hold; it would come
    // out as 16777216. The L suffix selects the long overload, and the plain 9 below selects the
    // int overload, which follows different rules.
    const auto L = [](vq_variant& v) { v = 16777217L; };
    const auto I = [](vq_variant& v) { v = 9; };
    // Rows give the start value, a label, the operation and the expected result. Number and
    // currency keep their type even when not fixed. With a long, a fixed string, date or array
    // stays unchanged without an error, and only code6 raises one. With an int, the same fixed
    // targets raise the type error. An int target that is not fixed turns into a long for a long
    // source but stays an int for an int source.
    runTable({
        {"empty", "= long", L, "long 16777217"},
        {"long 7", "= long", L, "long 16777217"},
        {"int 7", "= long", L, "long 16777217"},
        {"F int 7", "= long", L, "F int 16777217"},
        {"F long 7", "= long", L, "F long 16777217"},
        {"string ab", "= long", L, "long 16777217"},
        {"F string ab", "= long", L, "F string 'ab'"},
        // An integer reaches a number exactly (not through a 24-bit float).
        {"number 1.5", "= long", L, "number 16777217.0000"},
        {"F number 1.5", "= long", L, "F number 16777217.0000"},
        {"currency 2.25", "= long", L, "currency 16777217.0000"},
        {"F currency 2.25", "= long", L, "F currency 16777217.0000"},
        {"F number f100", "= long", L, "F number 16777217.00"},
        {"date", "= long", L, "long 16777217"},
        {"F date", "= long", L, "F date 2026-12-15 21:05"},
        {"array", "= long", L, "long 16777217"},
        {"F array", "= long", L, "F array[long 1, string 'x']"},
        {"raw 7", "= long", L, "long 16777217"},
        {"F raw 7", "= long", L, "F raw 16777217"},
        {"shared", "= long", L, "long 16777217"},
        {"F empty", "= long", L, "long 16777217"},
        {"code1", "= long", L, "code1"},
        {"F code1", "= long", L, "F code1"},
        {"code6", "= long", L, "type error"},
        {"F code6", "= long", L, "type error"},
        {"code9", "= long", L, "long 16777217"},
        {"F code9", "= long", L, "F code9"},

        {"empty", "= int", I, "long 9"},
        {"long 7", "= int", I, "long 9"},
        {"int 7", "= int", I, "int 9"},
        {"F int 7", "= int", I, "F int 9"},
        {"F long 7", "= int", I, "F long 9"},
        {"string ab", "= int", I, "long 9"},
        {"F string ab", "= int", I, "type error"},
        {"number 1.5", "= int", I, "number 9.0000"},
        {"F currency 2.25", "= int", I, "F currency 9.0000"},
        {"raw 7", "= int", I, "long 9"},
        {"F raw 7", "= int", I, "type error"},
        {"F date", "= int", I, "type error"},
        {"code1", "= int", I, "type error"},
        {"code6", "= int", I, "type error"},
        {"F code9", "= int", I, "type error"},
    });
    // Beyond the 32-bit cell a long keeps its low 32 bits; a number takes it whole.
    EXPECT_EQ(outcome("long 7", [](vq_variant& v) { v = 4294967301L; }), "long 5");
    // Scaled to four decimal digits, this value is 9007199254740990000, which still fits a signed
    // 64-bit integer. The next one sits close to the lower limit: LONG_MIN / 10000 is cut to
    // -922337203685477, which scales to -9223372036854770000.
    EXPECT_EQ(outcome("F number 1.5", [](vq_variant& v) { v = 900719925474099L; }), "F number 900719925474099.0000");
    EXPECT_EQ(outcome("F number 1.5", [](vq_variant& v) { v = LONG_MIN / 10000; }), "F number -922337203685477.0000");
}

TEST(VqVariant, AssignmentFromFloatsAndNumbers)
{
    // A long target keeps its type and drops the fraction, so 2.75 becomes 2. An int target
    // refuses a float even when it is not fixed, although it accepts a vq_number in the second
    // half of the table.
    const auto F = [](vq_variant& v) { v = 2.75f; };
    // The fifth digit shows the rounding: four digits give 1.2346. The two-digit target goes
    // through 1.2346 and 1.235 to 1.24, where rounding in one step would give 1.23.
    const auto N = [](vq_variant& v) { v = vq_number(123456LL, 100000, 5); }; // 1.23456
    runTable({
        {"empty", "= float", F, "number 2.7500"},
        {"long 7", "= float", F, "long 2"},
        {"F long 7", "= float", F, "F long 2"},
        {"int 7", "= float", F, "type error"},
        {"F int 7", "= float", F, "type error"},
        {"string ab", "= float", F, "number 2.7500"},
        {"F string ab", "= float", F, "type error"},
        {"number 1.5", "= float", F, "number 2.7500"},
        {"F number 1.5", "= float", F, "F number 2.7500"},
        {"currency 2.25", "= float", F, "currency 2.7500"},
        {"F currency 2.25", "= float", F, "F currency 2.7500"},
        {"date", "= float", F, "number 2.7500"},
        {"F raw 7", "= float", F, "type error"},
        {"code1", "= float", F, "type error"},
        {"code6", "= float", F, "type error"},
        {"F code9", "= float", F, "type error"},

        {"empty", "= number", N, "number 1.2346"},
        {"long 7", "= number", N, "long 1"},
        {"int 7", "= number", N, "long 1"},
        {"F int 7", "= number", N, "F int 1"},
        {"F long 7", "= number", N, "F long 1"},
        {"string ab", "= number", N, "number 1.2346"},
        {"F string ab", "= number", N, "type error"},
        {"number 1.5", "= number", N, "number 1.2346"},
        {"F number 1.5", "= number", N, "F number 1.2346"},
        {"F number f100", "= number", N, "F number 1.24"}, // rounded digit by digit
        {"currency 2.25", "= number", N, "currency 1.2346"},
        {"F currency 2.25", "= number", N, "F currency 1.2346"},
        {"date", "= number", N, "number 1.2346"},
        {"F date", "= number", N, "type error"},
        {"raw 7", "= number", N, "number 1.2346"},
        {"F raw 7", "= number", N, "type error"},
        {"code1", "= number", N, "type error"},
        {"code6", "= number", N, "type error"},
        {"code9", "= number", N, "number 1.2346"},
        {"F code9", "= number", N, "type error"},
    });
    // The fraction is cut towards zero; rounding down would give -3.
    EXPECT_EQ(outcome("long 7", [](vq_variant& v) { v = -2.75f; }), "long -2");
    // The replacement takes the number's value only: a currency amount assigned to an
    // empty variant becomes a plain number of four digits.
    vq_number amount(1234LL, 100, 2);
    amount.FormatAsCurrency(1);
    vq_variant v;
    v = amount;
    EXPECT_EQ(describe(v), "number 12.3400");
    // The source has two digits (1234 over 100), so the four found here belong to the number that
    // the variant created for itself.
    EXPECT_EQ(v.value.n->GetDigits(), 4);
}

// Unlike integers, these sources do not replace a value of another type, even when the variant is
// not fixed. They fit an empty variant or one of their own type, and a string also fits a date,
// which parses it. Any other pairing in the table raises the type error.
TEST(VqVariant, AssignmentFromStringsDatesAndArrays)
{
    const auto S = [](vq_variant& v) { v = vq_string("2026-03-04"); };
    // This text is no date. A date variant that receives it becomes invalid and raises no error.
    const auto C = [](vq_variant& v) { v = "cd"; };
    const auto D = [](vq_variant& v) { v = vq_date(2000, 1, 2, 3, 4); };
    const auto A = [](vq_variant& v) { v = sampleArray(1); };
    runTable({
        {"empty", "= string", S, "string '2026-03-04'"},
        {"string ab", "= C string", C, "string 'cd'"},
        {"F string ab", "= C string", C, "F string 'cd'"},
        {"long 7", "= string", S, "type error"},
        {"F long 7", "= string", S, "type error"},
        {"number 1.5", "= string", S, "type error"},
        {"date", "= string", S, "date 2026-03-04 21:05"}, // the time stays
        {"F date", "= string", S, "F date 2026-03-04 21:05"},
        {"date", "= C string", C, "date invalid"},
        {"array", "= string", S, "type error"},
        {"raw 7", "= string", S, "type error"},
        {"code9", "= string", S, "type error"},

        {"empty", "= date", D, "date 2000-01-02 03:04"},
        {"date", "= date", D, "date 2000-01-02 03:04"},
        {"F date", "= date", D, "F date 2000-01-02 03:04"},
        {"long 7", "= date", D, "type error"},
        {"string ab", "= date", D, "type error"},
        {"array", "= date", D, "type error"},

        // Elements are counted from 0 whatever the source's first index.
        {"empty", "= array", A, "array[long 1, string 'x']"},
        {"array", "= array", A, "array[long 1, string 'x']"},
        {"F array", "= array", A, "F array[long 1, string 'x']"},
        {"long 7", "= array", A, "type error"},
        {"string ab", "= array", A, "type error"},
        {"F code9", "= array", A, "type error"},
    });
    vq_variant v = start("array");
    EXPECT_EQ(v.value.a->GetFirstIndex(), 0);
    // The source is the array that the target itself holds, so it has to be copied before the old
    // array is released.
    v = *v.value.a; // its own array
    EXPECT_EQ(describe(v), "array[long 1, string 'x']");
}

TEST(VqVariant, AssignmentFromVariants)
{
    // The source variant lives only inside the call, so a result described afterwards must come
    // from the target's own copy.
    const auto from = [](const char* name) {
        return [name](vq_variant& v) {
            const vq_variant s = start(name);
            v = s;
        };
    };
    // Wrapping the text in a variant selects the variant assignment. Passing the string directly
    // would use the string overload and its stricter rules.
    const auto text = [](const char* t) {
        return [t](vq_variant& v) {
            vq_variant s;
            s = vq_string(t);
            v = s;
        };
    };
    // The copy includes the source's fixed flag, so a plain number can end up as a fixed date.
    // Fixed empty and fixed raw targets are replaced like variants that are not fixed. In a fixed
    // target, the text "123" gives the long 0 because strings are not parsed as numbers, and a
    // long becomes '7.00' in a string, whereas a direct long assignment leaves that string alone.
    runTable({
        // A variant that is not fixed becomes a copy of the source.
        {"long 7", "= string", from("string ab"), "string 'ab'"},
        {"number 1.5", "= F date", from("F date"), "F date 2026-12-15 21:05"},
        {"F empty", "= long", from("long 7"), "long 7"},
        {"F raw 7", "= string", from("string ab"), "string 'ab'"},
        // A fixed variant converts the source into its own type.
        {"F long 7", "= string digits", text("123"), "F long 0"},
        {"F long 7", "= number", from("number 1.5"), "F long 1"},
        {"F int 7", "= long", from("long 7"), "F int 7"},
        {"F string ab", "= long", from("long 7"), "F string '7.00'"},
        {"F string ab", "= number", from("number 1.5"), "F string '1.50'"},
        {"F string ab", "= currency", from("currency 2.25"), "F string '2,25'"},
        {"F string ab", "= int", from("int 7"), "F string ''"},
        {"F number 1.5", "= long", from("long 7"), "F number 7.0000"},
        {"F number 1.5", "= string", from("string ab"), "F number 0.0000"},
        {"F currency 2.25", "= number", from("number 1.5"), "F currency 1.5000"},
        {"F date", "= date text", text("2026-03-04"), "F date 2026-03-04 00:00"},
        {"F date", "= long", from("long 7"), "F date invalid"},
        {"F array", "= array", from("array"), "F array[long 1, string 'x']"},
        {"F array", "= long", from("long 7"), "type error"},
        {"F code9", "= long", from("long 7"), "type error"},
        {"F shared", "= long", from("long 7"), "type error"},
    });
    // An assignment to a fixed variant clears flag 0x8000; a copy takes all flags.
    vq_variant f = start("F long 7");
    // Together with the fixed bit the flags are now 0xB000. The assignment removes 0x8000 and
    // leaves 0x3000.
    f.SetFlag(0xA000, 1);
    f = start("long 7");
    EXPECT_EQ(f.GetFlags(), 0x3000);
    vq_variant raw = start("F raw 7");
    vq_variant marked = start("long 7");
    marked.SetFlag(0x8000 | 0x4000, 1);
    // A fixed raw target takes the source's type and flags but still loses 0x8000. Only 0x4000 is
    // left, printed as 16384, and the fixed bit is gone because the source was not fixed.
    raw = marked;
    EXPECT_EQ(describe(raw), "flags16384 long 7");
    vq_variant kept = start("currency 2.25"); // not fixed: its flags stay
    kept.SetFlag(0x8000, 1);
    // Direct assignments of a long or a number convert into the currency and leave the flags
    // alone, so 0x8000 is still set, printed as 32768.
    kept = 3L;
    kept = num(1.5);
    EXPECT_EQ(describe(kept), "flags32768 currency 1.5000");
    vq_variant s = start("string ab");
    s.SetFlag(0xC000, 1);
    vq_variant c;
    // The target is not fixed, so here 0x8000 survives, unlike in the raw case above.
    c = s;
    EXPECT_EQ(c.GetFlags(), 0xC000);
    // Assigning a variant to itself, fixed or not, changes nothing.
    for (const char* name : {"string ab", "F number 1.5", "array", "F array", "F date"}) {
        vq_variant v = start(name);
        vq_variant& alias = v;
        // Releasing the old string, number or array before reading the source would destroy the
        // value being assigned.
        v = alias;
        EXPECT_EQ(describe(v), describe(start(name))) << name;
    }
}

// Reading a variant as another type raises no error for these pairs; a type without a conversion
// gives 0, empty text, a zero number or an invalid date.
TEST(VqVariant, Conversions)
{
    struct Row {
        const char* from;
        long toLong;
        const char* toText;
        const char* toNumber;
        const char* toDate;
    };
    isoDateFormat();
    // The columns do not follow from one another. An int gives the number 7 but no text, and raw
    // gives the long 7 but the number 0. A long is printed through the number format as 7.00, and
    // a currency uses a decimal comma.
    const Row rows[] = {
        {"empty", 0, "", "0.0000", "invalid"},
        {"long 7", 7, "7.00", "7.0000", "invalid"},
        {"int 7", 7, "", "7.0000", "invalid"},
        {"raw 7", 7, "", "0.0000", "invalid"},
        {"string ab", 0, "ab", "0.0000", "invalid"},
        {"number 1.5", 1, "1.50", "1.5000", "invalid"},
        {"currency 2.25", 2, "2,25", "2.2500", "invalid"},
        {"date", 0, "2026-12-15 21:05", "0.0000", "2026-12-15 21:05"},
        {"array", 0, "", "0.0000", "invalid"},
        {"shared", 0, "", "0.0000", "invalid"},
        {"code1", 0, "", "0.0000", "invalid"},
        {"code9", 0, "", "0.0000", "invalid"},
    };
    for (const Row& r : rows) {
        const vq_variant v = start(r.from);
        // Take the number before the text: converting to text can change the currency flag of the
        // number that the variant holds, as the checks further down show.
        const vq_number n = v;
        const vq_date d = v;
        const vq_string t = v;
        EXPECT_EQ(static_cast<long>(v), r.toLong) << r.from;
        EXPECT_EQ(str(t), r.toText) << r.from;
        EXPECT_EQ(numberText(n), r.toNumber) << r.from;
        EXPECT_EQ(dateText(d), r.toDate) << r.from;
    }
    vq_variant negative;
    negative = num(-2.75);
    EXPECT_EQ(static_cast<long>(negative), -2);

    // In the raw number mode an integer prints as plain decimal.
    vq_number::SetFormatMode(-1);
    EXPECT_EQ(str(static_cast<vq_string>(start("long 7"))), "7");
    // The mode is set on the class and not on one object, so leaving -1 in place would affect
    // later conversions as well.
    vq_number::SetFormatMode(-2);

    // Converting a number variant to text sets the held number's currency flag.
    vq_variant amount = start("currency 2.25");
    // The text itself is not needed; the conversion is made for its effect on the held number.
    vq_string ignored = amount;
    const vq_number held = *amount.value.n;
    EXPECT_EQ(numberText(held), "2.2500 cur");
    vq_variant plain = start("number 1.5");
    // The flag is switched on by hand, and the conversion switches it off again. The variant's
    // type decides the flag, not its earlier state.
    plain.value.n->FormatAsCurrency(1);
    ignored = static_cast<vq_string>(plain);
    EXPECT_EQ(numberText(*plain.value.n), "1.5000");

    // The held array by reference, and the type error for every other type.
    vq_variant a = start("array");
    // This conversion gives access to the held array and makes no copy, so the write through
    // elements shows up in the variant.
    variant_array& elements = a;
    elements[0] = 5L;
    EXPECT_EQ(describe(a), "array[long 5, string 'x']");
    EXPECT_EQ(raisedCode([] {
                  vq_variant s = start("string ab");
                  variant_array& none = s;
                  (void)none;
              }),
              4);
}

TEST(VqVariant, ElementsAndCallOperators)
{
    vq_variant a = start("array");
    // Indexing gives the element itself, and assigning to it follows the same rules as for a
    // variant outside an array.
    EXPECT_EQ(describe(a[1]), "string 'x'");
    EXPECT_EQ(raisedCode([&] { a[0] = vq_string("y"); }), 4); // a long element takes no text
    vq_variant y;
    y = vq_string("y");
    a[0] = y; // the element is not fixed: it becomes a copy
    EXPECT_EQ(describe(a), "array[string 'y', string 'x']");
    const vq_variant& ca = a;
    // A value read from the array is an independent copy, so changing its type and content leaves
    // the array as it was.
    vq_variant copy = ca[1];
    copy = 3L;
    EXPECT_EQ(describe(a), "array[string 'y', string 'x']");
    for (const char* name : {"empty", "long 7", "string ab", "date"}) {
        vq_variant v = start(name);
        // The const and non-const index operators are checked separately. Both raise the type
        // error, and indexing an empty variant does not turn it into an array.
        const vq_variant& cv = v;
        EXPECT_EQ(raisedCode([&] { (void)v[0]; }), 4) << name;
        EXPECT_EQ(raisedCode([&] { (void)cv[0]; }), 4) << name;
    }
    variant_array params;
    // Both call operators return null, for an index as well as for a name, and leave the variant
    // unchanged.
    EXPECT_EQ(a(1UL, nullptr, &params), nullptr);
    EXPECT_EQ(a(vq_string("f"), &params), nullptr);
    EXPECT_EQ(describe(a), "array[string 'y', string 'x']");
}

TEST(VqVariant, DeepCopiesAreIndependent)
{
    // A copy of a fixed variant is fixed.
    const vq_variant fixedCopy(start("F number 1.5"));
    EXPECT_EQ(describe(fixedCopy), "F number 1.5000");

    // Nested arrays: every level belongs to its own variant.
    vq_variant inner = start("array");
    vq_variant outer(VQV_ARRAY);
    variant_array items;
    // Position -1 appends, so the nested array comes first and the fixed currency second.
    items.Insert(inner, -1);
    items.Insert(start("F currency 2.25"), -1);
    outer = items;
    vq_variant copy(outer);
    // The three changes reach different depths: a string inside the nested array, a fixed currency
    // that converts 9 to 9.0000, and a nested element that is cleared. Had any level been shared,
    // outer would show the change.
    copy[0][1] = vq_string("changed");
    copy[1] = 9L;
    copy[0][0].Clear();
    EXPECT_EQ(describe(outer), "array[array[long 1, string 'x'], F currency 2.2500]");
    EXPECT_EQ(describe(copy), "array[array[empty, string 'changed'], F currency 9.0000]");
    EXPECT_NE(copy.value.a, outer.value.a);

    // A variant takes a value that it holds itself: an element of its own array.
    outer = outer[0];
    EXPECT_EQ(describe(outer), "array[long 1, string 'x']");
    vq_variant nested(VQV_ARRAY);
    nested = items;
    // The same overlap through the array overload: the reference points into the array that is
    // about to be replaced. The fixed variant below repeats it and must also stay fixed.
    nested = static_cast<variant_array&>(nested[0]);
    EXPECT_EQ(describe(nested), "array[long 1, string 'x']");
    vq_variant fixedNested(VQV_ARRAY, 1);
    fixedNested = items;
    fixedNested = static_cast<variant_array&>(fixedNested[0]);
    EXPECT_EQ(describe(fixedNested), "F array[long 1, string 'x']");

    // Fixed elements are taken over as copies, and keep their type when the array
    // moves them.
    variant_array fixedItems;
    fixedItems.Insert(start("F long 7"), -1);
    // Inserting at 0 pushes the fixed long to index 1. Moving elements by plain assignment would
    // convert them into the type of the fixed slot they land in, for example the text 'ab' into
    // the long 0.
    fixedItems.Insert(start("F string ab"), 0);
    EXPECT_EQ(describe(fixedItems[0]), "F string 'ab'");
    EXPECT_EQ(describe(fixedItems[1]), "F long 7");
    vq_variant holder(VQV_ARRAY, 1);
    // The fixed holder receives an array first from a variant and then directly. Its elements are
    // replaced and not converted, so the fixed flags of the new ones survive.
    holder = start("array");
    holder = fixedItems;
    EXPECT_EQ(describe(holder), "F array[F string 'ab', F long 7]");
}

TEST(VqVariant, SharedReferencesAreCountedNotOwned)
{
    // The variant knows this object only by its address and counts in the second 32-bit integer,
    // so count has to stay directly after tag.
    struct Shared {
        std::int32_t tag;
        std::int32_t count;
    };
    Shared object{77, 1};
    vq_variant a(VQV_SHARED);
    a.value.p = &object;
    a.SetFlag(0x8000 | 0x2000, 1);
    {
        vq_variant b(a);
        // The count starts at 1 for the original reference. Copy construction raises it to 2, and
        // the assignment to c raises it to 3.
        EXPECT_EQ(object.count, 2);
        EXPECT_EQ(b.value.p, &object);
        EXPECT_EQ(b.GetFlags(), 0x2000); // the copy loses 0x8000
        vq_variant c;
        c = b;
        EXPECT_EQ(object.count, 3);
        // Clear forgets the pointer without lowering the count, so whoever counts references has
        // to release them outside the variant.
        c.Clear();
        EXPECT_EQ(object.count, 3);
    }
    EXPECT_EQ(object.count, 3); // destroying the copies does not release
    a.Clear();
    EXPECT_EQ(object.tag, 77);
    EXPECT_EQ(object.count, 3);
    // A shared variant with no object yet copies without touching memory.
    const vq_variant none(VQV_SHARED);
    const vq_variant noneCopy(none);
    // Counting a reference writes through the pointer, so a copy must skip that step when the
    // pointer is null.
    EXPECT_EQ(noneCopy.value.p, nullptr);
}

TEST(VqVariant, VariantArrayIsANamedArrayOfTheLibrary)
{
    const variant_array a;
    EXPECT_EQ(a.GetFirstIndex(), 0);
    // The last two arguments are the first and last index, so the array holds three elements,
    // numbered 1 to 3.
    variant_array b(8, 1, 3);
    EXPECT_EQ(b.GetLastIndex(), 3);
    EXPECT_EQ(describe(b[1]), "empty");
    b.Set(start("date"), 3);
    variant_array c;
    // The copy numbers its elements from 0, so the date set at index 3 of b is read as c[2].
    // Emptying b before the checks shows that c has elements of its own.
    c.Copy(b);
    b.DeleteAll();
    EXPECT_EQ(c.GetElementsNo(), 3);
    EXPECT_EQ(describe(c[2]), "date 2026-12-15 21:05");
}
