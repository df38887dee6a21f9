// The conversions between OLE variants and report values, row by row.
#include "report/tablefeed/daodatatable.h"

#include <QDate>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// Gives the tests one call for each direction of CDaoDataTable's conversion.
struct TablefeedInside {
    static vq_variant toReport(const OleVariant& o)
    {
        vq_variant v;
        EXPECT_EQ(1, CDaoDataTable::varVARIANT(o, v, 0));
        return v;
    }
    static OleVariant toOle(const vq_variant& v)
    {
        OleVariant o;
        // Filled with a text beforehand, so that a conversion that forgot to clear its target
        // would show.
        o.vt = VT_BSTR;
        o.bytes = "stale";
        CDaoDataTable::VARIANTvar(o, v);
        return o;
    }
};

namespace tfconv {

// An OLE date counted through QDate (days since 30 December 1899).
double oleDate(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return double(QDate(1899, 12, 30).daysTo(QDate(y, m, d))) + (h * 3600 + mi * 60 + s) / 86400.0;
}

// An empty text gives an empty string without its pointer being read.
std::string vstr(const vq_variant& v)
{
    const vq_string s = static_cast<vq_string>(v);
    return s.Len() ? std::string(static_cast<const char*>(s)) : std::string();
}

// The bytes are taken as a C string, so a zero byte would end them.
OleVariant ole(unsigned short vt, std::int64_t i = 0, double d = 0, const char* b = "")
{
    OleVariant o;
    o.vt = vt;
    o.i = i;
    o.d = d;
    o.bytes = b;
    return o;
}

} // namespace tfconv

using namespace tfconv;

TEST(TablefeedConvert, OleValuesBecomeReportValues)
{
    EXPECT_EQ(VQV_EMPTY, TablefeedInside::toReport(ole(VT_EMPTY)).GetType());
    EXPECT_EQ(VQV_EMPTY, TablefeedInside::toReport(ole(VT_NULL)).GetType()); // Null: empty, not ""
    // The integer kinds share one report type, VQV_LONG, and true keeps its OLE value of -1.
    struct Int {
        OleVariant o;
        long want;
    } ints[] = {{ole(VT_BOOL, -1), -1},
                {ole(VT_BOOL, 0), 0},
                {ole(VT_I2, -32768), -32768},
                {ole(VT_I4, 2147483647), 2147483647},
                {ole(VT_UI1, 255), 255}};
    for (const Int& c : ints) {
        const vq_variant v = TablefeedInside::toReport(c.o);
        EXPECT_EQ(VQV_LONG, v.GetType()) << c.o.vt;
        EXPECT_EQ(c.want, static_cast<long>(v)) << c.o.vt;
    }
    // Numbers are kept with four decimals, rounded half away from zero: 0.12345 is 1234.5
    // ten-thousandths and becomes 1235, its negative -1235.
    struct Num {
        OleVariant o;
        long long scaled;
    } nums[] = {{ole(VT_R8, 0, 0.12345), 1235}, {ole(VT_R8, 0, -0.12345), -1235}, {ole(VT_R4, 0, 2.5), 25000}};
    for (const Num& c : nums) {
        const vq_variant v = TablefeedInside::toReport(c.o);
        ASSERT_EQ(VQV_NUMBER, v.GetType());
        EXPECT_EQ(c.scaled, static_cast<vq_number>(v).GetNumber());
        EXPECT_EQ(10000, static_cast<vq_number>(v).GetFactor());
    }
    const vq_variant cy = TablefeedInside::toReport(ole(VT_CY, 123456));
    EXPECT_EQ(VQV_CURRENCY, cy.GetType());
    EXPECT_TRUE(cy.IsTypeFixed());
    EXPECT_EQ(123456, static_cast<vq_number>(cy).GetNumber()); // 12.3456 exactly

    // 2024-03-05 14:37:59: the seconds are dropped.
    const double when = oleDate(2024, 3, 5, 14, 37, 59);
    const vq_date d = static_cast<vq_date>(TablefeedInside::toReport(ole(VT_DATE, 0, when)));
    EXPECT_EQ(2024, d.GetYear());
    // GetMonth counts from 0, so March is 2.
    EXPECT_EQ(2, d.GetMonth());
    EXPECT_EQ(5, d.GetDay());
    EXPECT_EQ(14, d.GetHour());
    EXPECT_EQ(37, d.GetMinute());

    const vq_variant text = TablefeedInside::toReport(ole(VT_BSTR, 0, 0, "Zam\xF3wienie"));
    EXPECT_EQ(VQV_STRING, text.GetType());
    EXPECT_EQ("Zam\xF3wienie", vstr(text)); // CP1250 bytes unchanged
}

// A plain code gives its name, a flagged one a prefix and the name of its base. With both flags
// set, the pointer prefix wins and the array is not mentioned.
TEST(TablefeedConvert, OtherTypesReadAsTheirNames)
{
    struct Named {
        unsigned short vt;
        const char* text;
    } named[] = {
        {VT_DISPATCH, "VT_DISPATCH"},
        {VT_CLSID, "VT_CLSID"},
        {VT_I8, "VT_I8"},
        {VT_LPWSTR, "VT_LPWSTR"},
        {VT_STREAMED_OBJECT, "VT_STREAMED_OBJECT"},
        {VT_ARRAY | VT_UI1, "Array of VT_UI1"}, // an OLE object or long binary field
        {VT_BYREF | VT_I4, "Pointer to VT_I4"},
        {VT_ARRAY | VT_BYREF | VT_BSTR, "Pointer to VT_BSTR"},
        {VT_ARRAY | 0x3F, "Array of "}, // a base without a name appends nothing
    };
    for (const Named& c : named) {
        const vq_variant v = TablefeedInside::toReport(ole(c.vt));
        EXPECT_EQ(VQV_STRING, v.GetType()) << c.vt;
        EXPECT_EQ(c.text, vstr(v)) << c.vt;
    }
    // Codes without a name and without the array or pointer flag end up empty. 0x1000 is not one
    // of those flags, so 0x1003 is looked up whole and not as VT_I4.
    for (int vt : {int(VT_DECIMAL), 15, 73, 0x1000 | VT_I4})
        EXPECT_EQ(VQV_EMPTY, TablefeedInside::toReport(ole(static_cast<unsigned short>(vt))).GetType()) << vt;
}

TEST(TablefeedConvert, ReportValuesBecomeOleValues)
{
    EXPECT_EQ(VT_EMPTY, TablefeedInside::toOle(vq_variant()).vt);
    vq_variant i;
    i = 42;
    OleVariant o = TablefeedInside::toOle(i);
    EXPECT_EQ(VT_I4, o.vt);
    EXPECT_EQ(42, o.i);
    EXPECT_TRUE(o.bytes.empty()); // cleared first

    vq_variant s;
    // The letter d is written as \x64 because a plain d after \xF3 would be read as a further hex
    // digit of that escape.
    s = vq_string("\xA3\xF3\x64\xBC");
    o = TablefeedInside::toOle(s);
    EXPECT_EQ(VT_BSTR, o.vt);
    EXPECT_EQ("\xA3\xF3\x64\xBC", o.bytes);

    vq_variant n;
    // A scaled number leaves as a double, unlike the currency further down, which stays a scaled
    // integer.
    n = vq_number(12.5, 10000, 4);
    o = TablefeedInside::toOle(n);
    EXPECT_EQ(VT_R8, o.vt);
    EXPECT_DOUBLE_EQ(12.5, o.d);

    // A date of 5 March 2024 10:15 reaches DAO at 00:00.
    vq_variant d;
    d = vq_date(2024, 3, 5, 10, 15);
    o = TablefeedInside::toOle(d);
    EXPECT_EQ(VT_DATE, o.vt);
    EXPECT_DOUBLE_EQ(oleDate(2024, 3, 5), o.d);

    // Type 7 holding a double is narrowed to single precision; type 6 holds a float.
    vq_variant seven(7, 0);
    const double big = 1234567.891;
    // The bytes are written straight into the value, so the type word set by the constructor stays
    // 7.
    std::memcpy(seven.value.bytes, &big, sizeof big);
    o = TablefeedInside::toOle(seven);
    EXPECT_EQ(VT_R4, o.vt);
    // Single precision steps by 0.125 at this size, so 1234567.891 becomes 1234567.875.
    EXPECT_EQ(static_cast<double>(static_cast<float>(big)), o.d);
    vq_variant six(6, 0);
    const float f = 0.25f;
    std::memcpy(six.value.bytes, &f, sizeof f);
    EXPECT_EQ(0.25, TablefeedInside::toOle(six).d);

    // Currency amounts as currency, the integer kinds 19 and 21 as 32-bit integers.
    vq_variant cy(VQV_CURRENCY, 1);
    // Built as currency, the variant keeps that type when a vq_number is assigned; the plain
    // variant above became a number and gave VT_R8.
    cy = vq_number(12.3456, 10000, 4);
    o = TablefeedInside::toOle(cy);
    EXPECT_EQ(VT_CY, o.vt);
    EXPECT_EQ(123456, o.i);
    vq_variant small(VQV_INT, 0);
    small = 7;
    EXPECT_EQ(VT_I4, TablefeedInside::toOle(small).vt);
    EXPECT_EQ(7, TablefeedInside::toOle(small).i);

    // Report types without an OLE counterpart give VT_EMPTY and raise no error.
    for (int t : {10, 11, 12, 16, 18, 20, 23})
        EXPECT_EQ(VT_EMPTY, TablefeedInside::toOle(vq_variant(static_cast<unsigned short>(t), 0)).vt) << t;
}
