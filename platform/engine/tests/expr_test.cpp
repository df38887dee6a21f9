// dBASE expressions: operators, functions and types; every key and filter of the
// suite's tables on a sample record; unparsable texts.

#include "platform/engine/c4.h"
#include "platform/engine/expr.h"
#include "platform/text/cp1250.h"

#include "test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "schema_cases.h"

using namespace enginetest;

namespace {

// Checks the parsing and evaluation of dBASE expressions against one sample record whose field
// values are fixed in the fixture. Most tests go through one helper that parses a text, evaluates
// it on the current record and turns the result into a string, so results of different types fit
// in one table of expected values. The others use the EXPR4 interface, both for filters on a
// changing record and for texts that must be refused. A last test builds the tables of the shared
// schema list, evaluates each key and filter on a sample record, and then creates and checks the
// whole index.
const FIELD4INFO kFields[] = {{"NAZWA", 'C', 10, 0, 0}, {"KOD", 'C', 4, 0, 0},    {"CENA", 'N', 9, 2, 0},
                              {"ILE", 'N', 5, 0, 0},    {"DATA", 'D', 8, 0, 0},   {"PUSTA", 'D', 8, 0, 0},
                              {"OK", 'L', 1, 0, 0},     {"NALTYP", 'C', 4, 0, 0}, {nullptr, 0, 0, 0, 0}};

class Expressions : public ::testing::Test {
protected:
    // Field 6, PUSTA, is deliberately left blank to serve as the empty date. The expected results
    // rest on CENA 12.5, ILE -3 and DATA 20240229, a leap day.
    void SetUp() override
    {
        c = d4init_v();
        d = d4create(c, dir.file("TOWARY").c_str(), kFields, nullptr);
        ASSERT_NE(nullptr, d);
        ASSERT_EQ(0, d4appendStartVB(d, 0));
        d4blank(d);
        QByteArray name = cp1250::fromUnicode(QString::fromUtf8("żółw Ala"));
        // Stored by length as CP1250, where each of the 8 letters is one byte. The field has 10,
        // hence the two blanks at the end of the expected value.
        f4assignNVB(d4fieldJVB(d, 1), name.constData(), static_cast<int>(name.size()));
        f4assign(d4fieldJVB(d, 2), "A12");
        f4assignDouble(d4fieldJVB(d, 3), 12.5);
        f4assignLong(d4fieldJVB(d, 4), -3);
        f4assign(d4fieldJVB(d, 5), "20240229");
        f4assign(d4fieldJVB(d, 7), "T");
        f4assign(d4fieldJVB(d, 8), "N1");
        ASSERT_EQ(0, d4append(d));
    }
    void TearDown() override { code4initUndo(c); }

    // The value as text: C as its bytes, N with up to 4 decimals, D as yyyymmdd, L as T/F.
    std::string value(const char* text, char* type = nullptr)
    {
        int err = 0;
        auto e = engine::Expr::parse(*d, text, &err);
        // A parse failure becomes text that matches no expected value, so the message shows the
        // code; type is left untouched.
        if (!e) return "ERROR " + std::to_string(err);
        engine::Expr::Value v;
        e->eval(d4record(d), d4recNo(d), v);
        if (type) *type = v.type;
        char buf[64];
        switch (v.type) {
            // Copied by length, so trailing blanks belong to the comparison.
            case 'C': return std::string(v.s, static_cast<std::size_t>(v.len));
            case 'N': std::snprintf(buf, sizeof buf, "%.4f", v.n); return buf;
            case 'D': {
                // A blank date evaluates to day 0 and is given as empty text, before any
                // conversion to a calendar day.
                if (v.n == 0) return "";
                int y, m, dd;
                engine::civilDate(static_cast<long>(v.n), &y, &m, &dd);
                std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, dd);
                return buf;
            }
            default: return v.l ? "T" : "F";
        }
    }

    TempDir dir;
    CODE4* c = nullptr;
    DATA4* d = nullptr;
};

// Expected texts are written in UTF-8, while the engine works on CP1250 bytes, so the two can be
// compared only after this conversion.
std::string cp(const char* s)
{
    QByteArray b = cp1250::fromUnicode(QString::fromUtf8(s));
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

} // namespace

// Fixes precedence, padding and comparison by worked values: CENA * 2 - ILE / 2 + 7 % 4 is 25 +
// 1.5 + 3 = 29.5, and 29 February is day 60 of 2024, so DATA - 60 gives 20231231. IIF pads the
// shorter text to the longer branch, which makes "tak" four characters, and KOD - 'x' moves the
// trailing blank to the end.
TEST_F(Expressions, OperatorsFunctionsAndTypes)
{
    struct Case {
        const char* text;
        char type;
        std::string want;
    } cases[] = {
        {"NAZWA", 'C', cp("żółw Ala  ")},
        {"TOWARY->KOD", 'C', "A12 "},
        {"towary.kod + 'x'", 'C', "A12 x"},
        {"UPPER(NAZWA)", 'C', cp("ŻÓŁW ALA  ")},
        {"LOWER('ABC')", 'C', "abc"},
        {"KOD - 'x'", 'C', "A12x "},
        {"\"dwa\" + [trzy]", 'C', "dwatrzy"},
        {"SUBSTR(KOD,2,2)", 'C', "12"},
        {"SUBSTR(KOD,2)", 'C', "12 "},
        {"SUBS(KOD,5,2)", 'C', ""},
        {"LEFT(KOD,2)+RIGHT(KOD,2)", 'C', "A12 "},
        {"TRIM(KOD)+'|'", 'C', "A12|"},
        {"LTRIM('  a ')+'|'", 'C', "a |"},
        {"ALLTRIM('  a ')+'|'", 'C', "a|"},
        {"STR(CENA)", 'C', "        12"},
        {"STR(CENA,8,2)", 'C', "   12.50"},
        {"STR(ILE,3,0)", 'C', " -3"},
        {"STR(123456,3)", 'C', "***"},
        {"VAL(' 12.75x')", 'N', "12.7500"},
        {"CENA * 2 - ILE / 2 + 7 % 4", 'N', "29.5000"},
        {"-CENA", 'N', "-12.5000"},
        {"DTOS(DATA)", 'C', "20240229"},
        {"DTOS(PUSTA)", 'C', "        "},
        {"DTOC(DATA)", 'C', "02/29/24"},
        {"DATA + 1", 'D', "20240301"},
        {"DATA - 60", 'D', "20231231"},
        {"DATA - STOD('20240101')", 'N', "59.0000"},
        {"CTOD('12/31/1999')", 'D', "19991231"},
        {"STOD('20000101')", 'D', "20000101"},
        {"YEAR(DATA) + MONTH(DATA) + DAY(DATA)", 'N', "2055.0000"},
        {"{^2024-01-02}", 'D', "20240102"},
        {"IIF(OK, 'tak', 'nie!')", 'C', "tak "},
        {"IIF(CENA > 100, 1, 2)", 'N', "2.0000"},
        {"DELETED()", 'L', "F"},
        {"RECNO()", 'N', "1.0000"},
        {"EMPTY(PUSTA) .AND. !EMPTY(DATA) .AND. EMPTY('  ')", 'L', "T"},
        {"LEN(NAZWA)", 'N', "10.0000"},
        {"SPACE(3) + '|'", 'C', "   |"},
        {"REPLICATE('ab', 3)", 'C', "ababab"},
        {"AT('12', KOD)", 'N', "2.0000"},
        {"PADL('7', 3, '0') + PADR('x', 3)", 'C', "007x  "},
        {"'12' $ KOD", 'L', "T"},
        {"'Z' $ KOD", 'L', "F"},
        {"KOD = 'A1'", 'L', "T"},
        {"KOD = ''", 'L', "T"},
        {"KOD == 'A1'", 'L', "F"},
        {"KOD == 'A12 '", 'L', "T"},
        {"KOD <> 'A1'", 'L', "F"},
        {"KOD # 'B'", 'L', "T"},
        {"KOD != 'B'", 'L', "T"},
        {"KOD > '!' .AND. KOD < 'B' .AND. KOD >= 'A12' .AND. KOD <= 'A12'", 'L', "T"},
        {"CENA = 12.5 .OR. .F.", 'L', "T"},
        {".NOT. OK .OR. .TRUE.", 'L', "T"},
        {"OK = .T. .AND. !.FALSE.", 'L', "T"},
        {"( ( CENA ) ) >= ( 10 + 2.5 )", 'L', "T"},
        {"DATA > {20240101}", 'L', "T"},
    };
    for (const Case& k : cases) {
        // Stays 0 when the text does not parse, so the type comparison fails along with the value.
        char type = 0;
        std::string got = value(k.text, &type);
        EXPECT_EQ(k.want, got) << k.text;
        EXPECT_EQ(k.type, type) << k.text;
    }
}

// Such a number must be limited before it becomes an int. Cut to its low 32 bits, 12500000000
// would be -384901888 and turn "all" into "none".
TEST_F(Expressions, CountsFarOutsideTheRangeOfAnIntAreClamped)
{
    // CENA * 1e9 and ILE * 1e9 are 1.25e10 and -3e9: counts, widths and positions that
    // large stand for "as many as there are" or "none".
    struct Case {
        const char* text;
        // Only the value is compared. Results built to a requested size stop at 254 characters,
        // while a negative count gives an empty text and a start far below 1 counts as 1.
        std::string want;
    } cases[] = {
        {"SUBSTR(KOD,1,CENA*1000000000)", "A12 "},
        {"SUBSTR(KOD,CENA*1000000000)", ""},
        {"SUBSTR(KOD,ILE*1000000000,2)", "A1"},
        {"LEFT(KOD,CENA*1000000000)", "A12 "},
        {"RIGHT(KOD,ILE*1000000000)", ""},
        {"SPACE(ILE*1000000000)", ""},
        {"REPLICATE('ab',ILE*1000000000)", ""},
        {"REPLICATE('',CENA*1000000000)+'|'", "|"},
        {"PADL(KOD,ILE*1000000000)", ""},
        {"STR(CENA,5,CENA*1000000000)", "*****"},
        // Constants, sized when the expression is parsed (a damaged tag expression too).
        {"SUBSTR(KOD,1,99999999999)", "A12 "},
        {"SUBSTR(KOD,-99999999999,2)", "A1"},
        {"SUBSTR(KOD,99999999999)", ""},
        {"LEFT(KOD,99999999999999999999)", "A12 "},
        {"LEN(PADL(KOD,99999999999999999999))", "254.0000"},
        {"LEN(STR(ILE,5000000000))", "254.0000"},
        {"LEN(SPACE(-99999999999999999999))", "0.0000"},
        {"LEN(REPLICATE('ab',2147483647))", "254.0000"},
    };
    for (const Case& k : cases) EXPECT_EQ(k.want, value(k.text)) << k.text;
}

// 1.25e19 exceeds even a signed 64-bit integer, whose maximum is about 9.22e18, so an unchecked
// conversion of the day number would be undefined.
TEST_F(Expressions, DatesFarBeyondTheCalendarDoNotBreakTheDateFunctions)
{
    // DATA + 1.25e19 days: far past any representable day.
    EXPECT_EQ(8u, value("DTOS(DATA+CENA*1000000000*1000000000)").size());
    // Only the width of 8 is required, not the characters: key lengths are fixed at parsing, and
    // the value must keep to them.
    EXPECT_EQ(8u, value("DTOC(DATA+CENA*1000000000*1000000000)").size());
    char type = 0;
    // The year itself is left open; the type shows that the text parsed and the evaluation came
    // back.
    value("YEAR(DATA+CENA*1000000000*1000000000)", &type);
    EXPECT_EQ('N', type);
    // An ordinary date evaluated afterwards must be unaffected.
    EXPECT_EQ("20240229", value("DTOS(DATA)"));
}

// The right operand sets how many characters count. "N1" equals 'N' over one character but not
// 'N_' over two, so the underscore is an ordinary character and no wildcard. Leading blanks and
// letter case matter, as " N" and "n" show.
TEST_F(Expressions, NonExactEqualsComparesOverTheRightOperand)
{
    struct Case {
        const char* naltyp;
        bool n, nUnderscore;
    } cases[]
        = {{"N1", true, false}, {" N", false, false}, {"N_A", true, true}, {"", false, false}, {"n", false, false}};
    EXPR4* e1 = expr4parseVB(d, "NALTYP='N'");
    // CENA<>ILE holds on the sample record, 12.5 against -3, so the result depends on the first
    // comparison alone.
    EXPR4* e2 = expr4parseVB(d, "NALTYP='N_'  .AND. CENA<>ILE");
    ASSERT_NE(nullptr, e1);
    ASSERT_NE(nullptr, e2);
    EXPECT_EQ('L', expr4typeVB(e1));
    EXPECT_STREQ("NALTYP='N'", expr4source(e1));
    for (const Case& k : cases) {
        // The field changes only in the record buffer. Each expression is parsed once and must see
        // the new content at every evaluation.
        f4assign(d4fieldJVB(d, 8), k.naltyp);
        EXPECT_EQ(k.n ? 1 : 0, expr4true(e1)) << k.naltyp;
        EXPECT_EQ(k.nUnderscore ? 1 : 0, expr4true(e2)) << k.naltyp;
    }
    // The caller owns parsed expressions and releases them while the table still exists.
    expr4freeVB(e1);
    expr4freeVB(e2);
}

TEST_F(Expressions, UnparsableTextsGiveZeroAndAPendingCode)
{
    // Covers broken syntax, unknown fields, functions and aliases, operands of unfit types and a
    // month 13. The long runs of open parentheses must end in an error rather than exhaust the
    // stack.
    const char* bad[] = {
        "",
        "NAZWA +",
        "UPPER(NAZWA",
        "BRAK",
        "NAZWA + CENA",
        "CENA $ 'a'",
        "'bez końca",
        "NIEZNANA(1)",
        "SUBSTR(NAZWA)",
        "OK > .T.",
        "INNA->KOD",
        "NAZWA NAZWA",
        ".AND.",
        "1 +* 2",
        "{2024-13-01}",
        "IIF(OK, 1, 'a')",
        "(((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((("
        "((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((1",
    };
    for (const char* text : bad) {
        // Cleared for each text, so that every failure has to set a code of its own.
        code4errorCode(c, 0);
        EXPR4* e = expr4parseVB(d, text);
        EXPECT_EQ(nullptr, e) << text;
        EXPECT_LT(code4errorCode(c, 0), 0) << text;
        // In a passing run e is null here; the call matters when a text was accepted against
        // expectation.
        expr4freeVB(e);
    }
}

TEST(Schema, EveryKeyAndFilterOfTheSuitesTablesOnASampleRecord)
{
    TempDir dir;
    CODE4* c = d4init_v();
    for (const SchemaTable& t : schemaTables()) {
        std::vector<FIELD4INFO> fields;
        for (const SchemaField& f : t.fields)
            fields.push_back(
                {f.name, f.type, static_cast<unsigned short>(f.len), static_cast<unsigned short>(f.dec), 0});
        // The null name marks the end of the list for d4create.
        fields.push_back({nullptr, 0, 0, 0, 0});
        DATA4* d = d4create(c, dir.file(t.name).c_str(), fields.data(), nullptr);
        ASSERT_NE(nullptr, d) << t.name;
        ASSERT_EQ(0, d4appendStartVB(d, 0));
        d4blank(d);
        for (std::size_t i = 0; i < t.fields.size(); ++i) {
            const SchemaField& f = t.fields[i];
            // Fields are numbered from 1, the vector from 0.
            FIELD4* fld = d4fieldJVB(d, static_cast<int>(i) + 1);
            // Numbers go through a double so that the engine formats them to the field's width and
            // decimals. Memo and general fields stay blank, as they hold a block reference and not
            // the value.
            if (f.type == 'N')
                f4assignDouble(fld, std::stod(f.value));
            else if (f.type != 'M' && f.type != 'G')
                f4assign(fld, f.value);
        }
        ASSERT_EQ(0, d4append(d));
        std::vector<TAG4INFO> tags;
        for (const SchemaTag& g : t.tags) {
            int err = 0;
            auto key = engine::Expr::parse(*d, g.key, &err);
            ASSERT_NE(nullptr, key) << t.name << " " << g.key;
            ASSERT_EQ('C', key->type()) << g.key;
            engine::Expr::Value v;
            key->eval(d4record(d), 1, v);
            // Compared by length, so a key that lacks its trailing blanks fails.
            EXPECT_EQ(std::string(g.keyValue), std::string(v.s, static_cast<std::size_t>(v.len)))
                << t.name << " " << g.name;
            // The length known from parsing must equal that of the value, since keys in an index
            // tag all have one fixed length.
            EXPECT_EQ(static_cast<int>(std::string(g.keyValue).size()), key->length()) << g.name;
            // An empty filter text means no filter, and it is handed to i4create below as a null
            // pointer, not as an expression to parse.
            if (*g.filter) {
                auto f = engine::Expr::parse(*d, g.filter, &err);
                ASSERT_NE(nullptr, f) << t.name << " " << g.filter;
                EXPECT_EQ(g.admits, f->isTrue(d4record(d), 1)) << t.name << " " << g.name << " " << g.filter;
            }
            tags.push_back({g.name, g.key, *g.filter ? g.filter : nullptr, 0, 0});
        }
        tags.push_back({nullptr, nullptr, nullptr, 0, 0});
        // The whole tag list builds into one index file that agrees with the table.
        ASSERT_NE(nullptr, i4create(d, nullptr, tags.data())) << t.name << " " << code4errorCode(c, 0);
        // Compares the finished index with the record, so keys and filters that passed one by one
        // are tested again as the index applies them.
        EXPECT_EQ(0, d4check(d)) << t.name;
        d4close(d);
    }
    code4initUndo(c);
}
