// The operators of vq_variant: compound and binary arithmetic, the free operators
// with a plain left operand, comparisons and the bitwise pair.

#include "report/values/tests/variant_test_util.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// The parameter type decides what the variant holds: an int argument such as longOf(12) is widened
// first, so the assignment always sees a long.
vq_variant longOf(long v)
{
    vq_variant r;
    r = v;
    return r;
}

// Goes through vq_string so that the variant receives a string object and not a bare pointer.
vq_variant textOf(const char* t)
{
    vq_variant r;
    r = vq_string(t);
    return r;
}

// A duration-like date operand: its year, month (0-based), day, hour and minute are
// what the date arithmetic adds.
const vq_date kStep(1600, 2, 3, 4, 5);

} // namespace

// The type already held on the left decides what += does. An empty variant takes over the
// operand's type, a long stays a long, a string appends the operand as text, and other pairings
// raise the type error.
TEST(VqVariantOps, AddAssign)
{
    // Must come before the table, since the rows that append a date to a string expect its text
    // with the year first.
    isoDateFormat();
    // The date rows capture this by reference, so it has to live until runTable returns.
    const vq_date d(2026, 12, 15, 21, 5);
    // A character counts as its code when the left side is numeric: 7 + '0' is 7 + 48 = 55, and
    // 1.5 + 'a' is 1.5 + 97 = 98.5. The row with '\xff' expects 7 - 1 = 6, which holds where plain
    // char is signed. 16777217 is 2^24 + 1, the first whole number a float cannot hold, so the
    // currency row would show a detour through float.
    runTable({
        {"empty", "+= 'a'", [](vq_variant& v) { v += 'a'; }, "string 'a'"},
        {"empty", "+= '\\0'", [](vq_variant& v) { v += '\0'; }, "string ''"},
        {"long 7", "+= '0'", [](vq_variant& v) { v += '0'; }, "long 55"},
        {"long 7", "+= '\\xff'", [](vq_variant& v) { v += '\xff'; }, "long 6"},
        {"string ab", "+= 'c'", [](vq_variant& v) { v += 'c'; }, "string 'abc'"},
        {"number 1.5", "+= 'a'", [](vq_variant& v) { v += 'a'; }, "number 98.5000"},
        {"currency 2.25", "+= 'a'", [](vq_variant& v) { v += 'a'; }, "type error"},
        {"int 7", "+= 'a'", [](vq_variant& v) { v += 'a'; }, "type error"},
        {"date", "+= 'a'", [](vq_variant& v) { v += 'a'; }, "type error"},

        {"empty", "+= text", [](vq_variant& v) { v += vq_string("ab"); }, "string 'ab'"},
        {"string ab", "+= C text", [](vq_variant& v) { v += "cd"; }, "string 'abcd'"},
        {"long 7", "+= text", [](vq_variant& v) { v += vq_string("x"); }, "type error"},
        {"number 1.5", "+= text", [](vq_variant& v) { v += vq_string("x"); }, "type error"},
        {"date", "+= text", [](vq_variant& v) { v += vq_string("x"); }, "type error"},
        {"F code9", "+= text", [](vq_variant& v) { v += vq_string("x"); }, "type error"},

        {"empty", "+= 7", [](vq_variant& v) { v += 7L; }, "long 7"},
        {"long 7", "+= 5", [](vq_variant& v) { v += 5L; }, "long 12"},
        {"string ab", "+= 5", [](vq_variant& v) { v += 5L; }, "string 'ab5.00'"},
        {"number 1.5", "+= 2", [](vq_variant& v) { v += 2L; }, "number 3.5000"},
        {"currency 2.25", "+= 16777217", [](vq_variant& v) { v += 16777217L; }, "currency 16777219.2500"},
        {"int 7", "+= 5", [](vq_variant& v) { v += 5L; }, "type error"},
        {"date", "+= 5", [](vq_variant& v) { v += 5L; }, "type error"},
        {"array", "+= 5", [](vq_variant& v) { v += 5L; }, "type error"},

        {"empty", "+= 2.9", [](vq_variant& v) { v += num(2.9); }, "number 2.9000"},
        {"long 7", "+= 2.9", [](vq_variant& v) { v += num(2.9); }, "long 9"},
        {"string ab", "+= 2.9", [](vq_variant& v) { v += num(2.9); }, "string 'ab2.90'"},
        {"number 1.5", "+= 2.9", [](vq_variant& v) { v += num(2.9); }, "number 4.4000"},
        {"F currency 2.25", "+= 2.9", [](vq_variant& v) { v += num(2.9); }, "F currency 5.1500"},
        {"date", "+= 2.9", [](vq_variant& v) { v += num(2.9); }, "type error"},

        {"empty", "+= date", [&](vq_variant& v) { v += d; }, "date 2026-12-15 21:05"},
        {"string ab", "+= date", [&](vq_variant& v) { v += d; }, "string 'ab2026-12-15 21:05'"},
        {"long 7", "+= date", [&](vq_variant& v) { v += d; }, "type error"},
        {"number 1.5", "+= date", [&](vq_variant& v) { v += d; }, "type error"},
    });
    // A currency number appended to a text keeps its own format.
    vq_number amount = num(2.9);
    // The format belongs to the number object: the same 2.9 was appended as "2.90" in the table
    // and comes out as "2,90" after this call.
    amount.FormatAsCurrency(1);
    EXPECT_EQ(outcome("string ab", [&](vq_variant& v) { v += amount; }), "string 'ab2,90'");
    // The integer cell wraps.
    vq_variant big = longOf(INT_MAX);
    // The operand is a long, but the sum is kept in 32 bits, so INT_MAX + 1 becomes INT_MIN even
    // where long is wider.
    big += 1L;
    EXPECT_EQ(describe(big), "long " + std::to_string(INT_MIN));
    // In the raw number mode an integer is appended as plain decimal.
    vq_number::SetFormatMode(-1);
    // The table above expects "ab5.00" for the same operation; only the number mode differs.
    EXPECT_EQ(outcome("string ab", [](vq_variant& v) { v += 5L; }), "string 'ab5'");
    // The mode is set on the class and not on one number, so leaving it at -1 would change the
    // texts that later tests expect.
    vq_number::SetFormatMode(-2);
}

// Adding a date adds its fields one by one, and subtracting the same date must lead back to the
// start.
TEST(VqVariantOps, DatesMoveByTheFieldsOfTheOperand)
{
    vq_variant v;
    v = vq_date(2000, 1, 1, 0, 0);
    // Year 2000 + 1600 = 3600. Month 2 of the step counts as 1, since its months are 0-based,
    // which turns January into February. Day 1 + 3 = 4, and the time becomes 04:05.
    v += kStep;
    EXPECT_EQ(describe(v), "date 3600-02-04 04:05");
    v -= kStep;
    EXPECT_EQ(describe(v), "date 2000-01-01 00:00");
    // -= with a date is refused for all of these, although += accepts a date for an empty variant
    // and for a string.
    for (const char* name : {"empty", "long 7", "string ab", "number 1.5"})
        EXPECT_EQ(outcome(name, [](vq_variant& w) { w -= kStep; }), "type error") << name;
}

// With a long on the left, a fractional operand is cut to its whole part before the operation: 7 *
// 2.9 is 7 * 2 = 14, not 20, and 7 / 2.9 is 7 / 2 = 3.
TEST(VqVariantOps, SubtractAndMultiplicativeAssign)
{
    // An empty left side behaves differently by operator and operand. -= starts from zero, so 7
    // gives -7. The multiplicative operators raise the type error for a long but leave the variant
    // empty for a number. Remainders of numbers also work on whole parts: 2.25 % 2 gives 0, not
    // 0.25.
    runTable({
        {"empty", "-= 7", [](vq_variant& v) { v -= 7L; }, "long -7"},
        {"long 7", "-= 10", [](vq_variant& v) { v -= 10L; }, "long -3"},
        {"number 1.5", "-= 2", [](vq_variant& v) { v -= 2L; }, "number -0.5000"},
        {"currency 2.25", "-= 2", [](vq_variant& v) { v -= 2L; }, "currency 0.2500"},
        {"string ab", "-= 7", [](vq_variant& v) { v -= 7L; }, "type error"},
        {"date", "-= 7", [](vq_variant& v) { v -= 7L; }, "type error"},
        {"empty", "-= 2.9", [](vq_variant& v) { v -= num(2.9); }, "number -2.9000"},
        {"long 5", "-= 2.9",
         [](vq_variant& v) {
             // Setting the left value here makes the row independent of its start value. 5 shows
             // the order of steps: 5 - 2 = 3, while subtracting first and cutting 2.1 afterwards
             // would give 2.
             v = 5L;
             v -= num(2.9);
         },
         "long 3"},
        {"number 1.5", "-= 2.9", [](vq_variant& v) { v -= num(2.9); }, "number -1.4000"},
        {"string ab", "-= 2.9", [](vq_variant& v) { v -= num(2.9); }, "type error"},

        {"empty", "*= 7", [](vq_variant& v) { v *= 7L; }, "type error"},
        {"empty", "/= 7", [](vq_variant& v) { v /= 7L; }, "type error"},
        {"empty", "%= 7", [](vq_variant& v) { v %= 7L; }, "type error"},
        {"empty", "*= 2.9", [](vq_variant& v) { v *= num(2.9); }, "empty"},
        {"empty", "/= 2.9", [](vq_variant& v) { v /= num(2.9); }, "empty"},
        {"long 7", "*= 6", [](vq_variant& v) { v *= 6L; }, "long 42"},
        {"long 7", "/= 2", [](vq_variant& v) { v /= 2L; }, "long 3"},
        {"long 7", "%= 2", [](vq_variant& v) { v %= 2L; }, "long 1"},
        {"long -7", "/= 2",
         [](vq_variant& v) {
             // Division rounds toward zero, so -7 / 2 is -3 and not -4.
             v = -7L;
             v /= 2L;
         },
         "long -3"},
        {"long -7", "%= 2",
         [](vq_variant& v) {
             // The remainder takes the sign of the left side and fits the quotient above: -3 * 2 +
             // -1 = -7.
             v = -7L;
             v %= 2L;
         },
         "long -1"},
        {"long 7", "*= 2.9", [](vq_variant& v) { v *= num(2.9); }, "long 14"},
        {"long 7", "/= 2.9", [](vq_variant& v) { v /= num(2.9); }, "long 3"},
        {"long 7", "%= 2.5", [](vq_variant& v) { v %= num(2.5); }, "long 1"},
        {"number 1.5", "*= 3", [](vq_variant& v) { v *= 3L; }, "number 4.5000"},
        {"number 1.5", "/= 4", [](vq_variant& v) { v /= 4L; }, "number 0.3750"},
        {"currency 2.25", "%= 2", [](vq_variant& v) { v %= 2L; }, "currency 0.0000"},
        {"number 1.5", "/= 0", [](vq_variant& v) { v /= 0L; }, "number 0.0000"},
        {"string ab", "*= 2", [](vq_variant& v) { v *= 2L; }, "type error"},
        {"int 7", "/= 2", [](vq_variant& v) { v /= 2L; }, "type error"},
        {"date", "%= 2.5", [](vq_variant& v) { v %= num(2.5); }, "type error"},
    });
}

TEST(VqVariantOps, IntegerEdgesHaveADefinedOutcome)
{
    // Division and remainder by 0 give 0, as for numbers; the smallest value divided
    // by -1 wraps to itself; products wrap at 32 bits.
    const std::string minText = "long " + std::to_string(INT_MIN);
    // The expected texts are plain char pointers. minText outlives the call, and the temporary
    // string built for INT_MAX lives until the end of this whole statement, so the rows cannot be
    // moved into a separate array as they stand. Divisors 0.5 and -0.9 are cut to 0 first and then
    // follow the rule for zero. For 1e12 only the low 32 bits count: they read as -727379968, and
    // adding 7 gives -727379961.
    runTable({
        {"long 7", "/= 0", [](vq_variant& v) { v /= 0L; }, "long 0"},
        {"long 7", "%= 0", [](vq_variant& v) { v %= 0L; }, "long 0"},
        {"long 7", "/= 0.5", [](vq_variant& v) { v /= num(0.5); }, "long 0"},
        {"long 7", "%= -0.9", [](vq_variant& v) { v %= num(-0.9); }, "long 0"},
        {"long 7", "/= zero variant", [](vq_variant& v) { v /= longOf(0); }, "long 0"},
        {"long min", "/= -1",
         [](vq_variant& v) {
             // The true quotient, 2147483648, is one more than a 32-bit integer can hold, and
             // plain C++ division leaves that case undefined.
             v = static_cast<long>(INT_MIN);
             v /= -1L;
         },
         minText.c_str()},
        {"long min", "%= -1",
         [](vq_variant& v) {
             // The remainder needs the same care although its value is simply 0, because C++
             // leaves it undefined whenever the quotient does not fit.
             v = static_cast<long>(INT_MIN);
             v %= -1L;
         },
         "long 0"},
        {"long min", "*= -1",
         [](vq_variant& v) {
             v = static_cast<long>(INT_MIN);
             v *= -1L;
         },
         minText.c_str()},
        {"long min", "-= 1",
         [](vq_variant& v) {
             // Wraps downwards, from the smallest value to the largest.
             v = static_cast<long>(INT_MIN);
             v -= 1L;
         },
         ("long " + std::to_string(INT_MAX)).c_str()},
        {"long 65536", "*= 65536",
         [](vq_variant& v) {
             // 2^16 * 2^16 is 2^32, whose low 32 bits are all zero.
             v = 65536L;
             v *= 65536L;
         },
         "long 0"},
        {"long 7", "+= 1e12", [](vq_variant& v) { v += num(1e12); }, "long -727379961"},
    });
    // The binary operators, also with a plain long on the left, must follow the same rules as the
    // compound ones.
    EXPECT_EQ(describe(7L / longOf(0)), "long 0");
    EXPECT_EQ(describe(static_cast<long>(INT_MIN) % longOf(-1)), "long 0");
}

TEST(VqVariantOps, CompoundWithVariants)
{
    isoDateFormat();
    // Builds the operation for one row. The inner lambda captures name and op by value because it
    // is called after this one has returned.
    const auto with = [](const char* name, int op) {
        return [name, op](vq_variant& v) {
            // Creates the right operand anew for each run, so one row cannot pass a changed
            // operand on to the next.
            const vq_variant s = start(name);
            switch (op) {
                case '+': v += s; break;
                case '-': v -= s; break;
                case '*': v *= s; break;
                case '/': v /= s; break;
                default: v %= s; break;
            }
        };
    };
    // An empty variant on the left takes over whatever += gives it, even an array or a raw value.
    // An empty one on the right changes nothing for a long, not even with /=. Otherwise the rules
    // for plain operands hold: long 7 + 1.5 adds only 1 and gives 8, and a currency times 1.5
    // keeps its fraction, 2.25 * 1.5 = 3.375.
    runTable({
        {"empty", "+= array", with("array", '+'), "array[long 1, string 'x']"},
        {"empty", "+= raw", with("raw 7", '+'), "raw 7"},
        {"long 7", "+= long", with("long 7", '+'), "long 14"},
        {"long 7", "+= number", with("number 1.5", '+'), "long 8"},
        {"long 7", "+= empty", with("empty", '+'), "long 7"},
        {"long 7", "+= text", with("string ab", '+'), "type error"},
        {"long 7", "+= int", with("int 7", '+'), "type error"},
        {"long 7", "+= array", with("array", '+'), "type error"},
        {"string ab", "+= number", with("number 1.5", '+'), "string 'ab1.50'"},
        {"string ab", "+= currency", with("currency 2.25", '+'), "string 'ab2,25'"},
        {"string ab", "+= text", with("string ab", '+'), "string 'abab'"},
        {"string ab", "+= date", with("date", '+'), "string 'ab2026-12-15 21:05'"},
        {"number 1.5", "+= text", with("string ab", '+'), "type error"},
        {"long 7", "-= number", with("number 1.5", '-'), "long 6"},
        {"long 7", "-= empty", with("empty", '-'), "long 7"},
        {"string ab", "-= long", with("long 7", '-'), "type error"},
        {"number 1.5", "-= text", with("string ab", '-'), "type error"},
        {"date", "-= date", with("date", '-'), "type error"},
        {"long 7", "*= long", with("long 7", '*'), "long 49"},
        {"currency 2.25", "*= number", with("number 1.5", '*'), "currency 3.3750"},
        {"long 7", "/= empty", with("empty", '/'), "long 7"},
        {"empty", "*= long", with("long 7", '*'), "type error"},
        {"empty", "%= number", with("number 1.5", '%'), "empty"},
        {"long 7", "%= date", with("date", '%'), "type error"},
        {"string ab", "+= code9", with("code9", '+'), "type error"},
    });
    vq_variant moved;
    moved = vq_date(2000, 1, 1, 0, 0);
    vq_variant step;
    step = kStep;
    moved += step; // += takes a date variant, -= does not
    EXPECT_EQ(describe(moved), "date 3600-02-04 04:05");
    // Code 4 is what these tests treat as the type error.
    EXPECT_EQ(raisedCode([&] { moved -= step; }), 4);
    // A refused operator must leave the left side as it was, so the date is compared again.
    EXPECT_EQ(describe(moved), "date 3600-02-04 04:05");
}

TEST(VqVariantOps, TheOperandsFormatFollowsItsVariant)
{
    // += of a currency variant appends it as a currency amount and leaves its number
    // so; + uses whatever format the number last selected.
    vq_variant amount = start("currency 2.25");
    const vq_variant text = textOf("s=");
    // Has to run before the += below, which switches the number inside amount to the currency
    // format; the same sum then reads "2,25".
    EXPECT_EQ(describe(text + amount), "string 's=2.25'");
    vq_variant appended = text;
    appended += amount;
    EXPECT_EQ(describe(appended), "string 's=2,25'");
    EXPECT_EQ(describe(text + amount), "string 's=2,25'");
    EXPECT_EQ(describe(amount), "currency 2.2500 cur");
    // A refused += leaves the operand's format as it was.
    vq_variant plain = start("number 1.5");
    // Sets the format directly on the number the variant points to, so that the refused += below
    // has a state it could spoil.
    plain.value.n->FormatAsCurrency(1);
    vq_variant date = start("date");
    EXPECT_EQ(raisedCode([&] { date += plain; }), 4);
    EXPECT_EQ(describe(plain), "number 1.5000 cur");
}

// Covers the binary forms with a variant on both sides and with a plain long, number or date on
// the left. The named operands are used in many rows and described again at the end, so an
// operator that wrote into one of them would be noticed.
TEST(VqVariantOps, BinaryOperatorsLeaveTheirOperandsAlone)
{
    const vq_variant seven = longOf(7);
    const vq_variant three = longOf(3);
    const vq_variant amount = start("number 1.5");
    vq_variant from;
    from = vq_date(2000, 1, 1, 0, 0);
    vq_variant step;
    step = kStep;
    struct Row {
        const char* name;
        // Holds the expression unevaluated, so that a type error is raised inside raisedCode and
        // not while the table is being built.
        std::function<vq_variant()> f;
        const char* expected;
    };
    // A plain long on the left cuts the other side to a whole number: 10 * 1.5 is 10 * 1 = 10. A
    // plain number on the left keeps the fraction, so 3 / 1.5 is 2. Binary minus accepts two date
    // variants, although -= refuses one on the right. The bitwise pair works on the bits of two
    // longs: 12 is 1100 and 10 is 1010, so | gives 1110 = 14 and & gives 1000 = 8; an int or empty
    // operand is refused.
    const Row rows[] = {
        {"7 + 3L", [&] { return seven + 3L; }, "long 10"},
        {"7 - num", [&] { return seven - num(2.9); }, "long 5"},
        {"7 * 3", [&] { return seven * three; }, "long 21"},
        {"7 / 3", [&] { return seven / three; }, "long 2"},
        {"7 % 3", [&] { return seven % three; }, "long 1"},
        {"7 + text", [&] { return seven + textOf("x"); }, "type error"},
        {"7 + empty", [&] { return seven + vq_variant(); }, "long 7"},
        {"empty + 7", [&] { return vq_variant() + seven; }, "long 7"},
        {"empty - 7", [&] { return vq_variant() - seven; }, "long -7"},
        {"empty * 7", [&] { return vq_variant() * seven; }, "type error"},
        {"text + 7", [&] { return textOf("n") + seven; }, "string 'n7.00'"},
        {"text - text", [&] { return textOf("n") - textOf("m"); }, "type error"},
        {"text + text", [&] { return textOf("n") + textOf("m"); }, "string 'nm'"},
        {"text + str", [&] { return textOf("n") + vq_string("m"); }, "string 'nm'"},
        {"num * 7", [&] { return amount * seven; }, "number 10.5000"},
        {"num / num", [&] { return amount / amount; }, "number 1.0000"},
        {"num + date", [&] { return amount + from; }, "type error"},
        {"date - date", [&] { return (from + step) - step; }, "date 2000-01-01 00:00"},
        {"date + date", [&] { return from + step; }, "date 3600-02-04 04:05"},
        {"long - date", [&] { return seven - step; }, "type error"},
        {"date * long", [&] { return from * seven; }, "type error"},
        {"array + long", [&] { return start("array") + seven; }, "type error"},
        {"7 + raw", [&] { return seven + start("raw 7"); }, "type error"},
        {"10L - w", [&] { return 10L - three; }, "long 7"},
        {"10L * w", [&] { return 10L * amount; }, "long 10"}, // a long on the left keeps the integer type
        {"10L % w", [&] { return 10L % three; }, "long 1"},
        {"10L + text", [&] { return 10L + textOf("x"); }, "type error"},
        {"num + w", [&] { return num(2.5) + three; }, "number 5.5000"},
        {"num / w", [&] { return num(3) / amount; }, "number 2.0000"},
        {"num - text", [&] { return num(3) - textOf("x"); }, "type error"},
        {"date + w", [&] { return vq_date(2000, 1, 1, 0, 0) + step; }, "date 3600-02-04 04:05"},
        {"date - w", [&] { return vq_date(3600, 2, 4, 4, 5) - step; }, "date 2000-01-01 00:00"},
        {"date + long", [&] { return vq_date(2000, 1, 1, 0, 0) + seven; }, "type error"},
        {"12 | 10", [&] { return longOf(12) | longOf(10); }, "long 14"},
        {"12 & 10", [&] { return longOf(12) & longOf(10); }, "long 8"},
        {"12 | int", [&] { return longOf(12) | start("int 7"); }, "type error"},
        {"empty & 10", [&] { return vq_variant() & longOf(10); }, "type error"},
    };
    for (const Row& r : rows) {
        // Stays empty if the expression raises an error. No row expects an empty text, so an error
        // with a code other than 4 fails the row.
        std::string got;
        const long code = raisedCode([&] { got = describe(r.f()); });
        EXPECT_EQ(code == 4 ? "type error" : got, r.expected) << r.name;
    }
    // The rows have all run by now; a changed value here means some operator altered its operand.
    EXPECT_EQ(describe(seven), "long 7");
    EXPECT_EQ(describe(three), "long 3");
    EXPECT_EQ(describe(amount), "number 1.5000");
    EXPECT_EQ(describe(from), "date 2000-01-01 00:00");
}

TEST(VqVariantOps, Comparisons)
{
    // Each expectation lists ==, !=, <, <=, >, >= as 1, 0 or E (the type error).
    const auto results = [](const std::function<int(int)>& cmp) {
        std::string out;
        for (int op = 0; op < 6; ++op) {
            int r = 0;
            // Each comparison is caught separately, since one pair of operands can allow == and
            // still refuse <.
            const long code = raisedCode([&] { r = cmp(op); });
            out += code == 4 ? 'E' : static_cast<char>('0' + r);
        }
        return out;
    };
    // Turns two operands into a function from operator number to result. It keeps references, so
    // both must be named variables that outlive the table; that is why even the plain longs,
    // numbers and texts below are locals. A literal passed here would be gone before the
    // comparison ran.
    const auto ops = [](const auto& a, const auto& b) {
        return [&a, &b](int op) {
            // The numbering has to match the order of the letters in the expected words.
            switch (op) {
                case 0: return a == b;
                case 1: return a != b;
                case 2: return a < b;
                case 3: return a <= b;
                case 4: return a > b;
                default: return a >= b;
            }
        };
    };
    const vq_variant five = longOf(5);
    const vq_variant seven = longOf(7);
    // An int variant can only be tested for equality: == and != answer against a long or a number,
    // and the four ordering operators raise the type error.
    const vq_variant intFive = made(VQV_INT, 0, [](vq_variant& v) { v = 5; });
    const vq_variant three = made(VQV_NUMBER, 0, [](vq_variant& v) { v = num(3); });
    const vq_variant cur = made(VQV_CURRENCY, 0, [](vq_variant& v) { v = num(2.5); });
    const vq_variant abd = textOf("abd");
    // Between two variants an empty side makes all six results 0, even != and even empty against
    // empty, so a false != does not prove equality. A plain long against an empty variant raises
    // the type error instead.
    const vq_variant empty;
    const vq_variant later = made(VQV_DATE, 0, [](vq_variant& v) { v = vq_date(2026, 12, 15, 21, 5); });
    // Text that is no date leaves an invalid date in the variant. Comparing it with another date
    // raises nothing, but all six results are 0.
    const vq_variant badDate = made(VQV_DATE, 0, [](vq_variant& v) { v = vq_string("bad"); });
    const vq_variant array = start("array");
    const vq_variant raw = start("raw 7");
    const long l5 = 5, l3 = 3, l2 = 2;
    const vq_number n25 = num(2.5), n3 = num(3), n2 = num(2);
    const vq_string abc("abc");
    // One minute before the date in later, so the rows show that the time takes part in the
    // comparison.
    const vq_date earlier(2026, 12, 15, 21, 4);

    struct Row {
        const char* name;
        std::function<int(int)> cmp;
        const char* expected;
    };
    // Many pairs appear in both directions, because a plain left operand, a plain right operand
    // and two variants use different operators that must agree. Longs and numbers mix freely by
    // value, here without cutting the fraction: 2 is less than 2.5. Text compares only with text,
    // and a date only with a date. An array against an empty variant gives zeros, but against a
    // long it raises the type error.
    const Row rows[] = {
        {"5L ? long 5", ops(l5, five), "100101"},
        {"5L ? long 7", ops(l5, seven), "011100"},
        {"3L ? number 3", ops(l3, three), "100101"},
        {"2L ? currency 2.5", ops(l2, cur), "011100"},
        {"5L ? int 5", ops(l5, intFive), "10EEEE"},
        {"5L ? text", ops(l5, abd), "EEEEEE"},
        {"5L ? empty", ops(l5, empty), "EEEEEE"},
        {"5L ? date", ops(l5, later), "EEEEEE"},
        {"long 7 ? 5L", ops(seven, l5), "010011"},
        {"int 5 ? 5L", ops(intFive, l5), "10EEEE"},
        {"2.5 ? long 5", ops(n25, five), "011100"},
        {"3 ? int 5", ops(n3, intFive), "01EEEE"},
        {"2.5 ? currency 2.5", ops(n25, cur), "100101"},
        {"2 ? number 3", ops(n2, three), "011100"},
        {"2.5 ? text", ops(n25, abd), "EEEEEE"},
        {"number 3 ? 2.5", ops(three, n25), "010011"},
        {"'abc' ? 'abd'", ops(abc, abd), "011100"},
        {"'abd' var ? 'abc'", ops(abd, abc), "010011"},
        {"'abc' ? long", ops(abc, five), "EEEEEE"},
        {"earlier ? later", ops(earlier, later), "011100"},
        {"later ? earlier", ops(later, earlier), "010011"},
        {"earlier ? invalid", ops(earlier, badDate), "000000"},
        {"earlier ? long", ops(earlier, five), "EEEEEE"},
        {"empty ? long 5", ops(empty, five), "000000"},
        {"long 5 ? empty", ops(five, empty), "000000"},
        {"empty ? empty", ops(empty, empty), "000000"},
        {"array ? empty", ops(array, empty), "000000"},
        {"long 5 ? long 7", ops(five, seven), "011100"},
        {"long 5 ? number 3", ops(five, three), "010011"},
        {"long 5 ? int 5", ops(five, intFive), "10EEEE"},
        {"int 5 ? long 5", ops(intFive, five), "10EEEE"},
        {"int 5 ? number 3", ops(intFive, three), "01EEEE"},
        {"number 3 ? long 5", ops(three, five), "011100"},
        {"currency 2.5 ? number 3", ops(cur, three), "011100"},
        {"text ? text", ops(abd, abd), "100101"},
        {"text ? long", ops(abd, five), "EEEEEE"},
        {"date ? date", ops(later, later), "100101"},
        {"invalid date ? date", ops(badDate, later), "000000"},
        {"date ? number", ops(later, three), "EEEEEE"},
        {"array ? long", ops(array, five), "EEEEEE"},
        {"raw ? long", ops(raw, five), "EEEEEE"},
        {"long ? array", ops(five, array), "EEEEEE"},
    };
    for (const Row& r : rows) EXPECT_EQ(results(r.cmp), r.expected) << r.name;
}
