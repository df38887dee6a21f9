// The report language: values, assignments, requests with evaluated arguments and the
// error numbers, over a host of one table.
#include "report/engine/report_lang.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Stands in for the engine's host: its one table DOK knows two fields, and it records each request
// as it arrives. An unknown alias throws 17, an unknown field 18 when the alias is given and 6
// when it is empty, so the error test can tell the three apart.
class TableHost : public rklang::Host {
public:
    rklang::Value field(const std::string& alias, const std::string& name) override
    {
        if (alias != "DOK" && !alias.empty()) throw rklang::LangError{17, alias};
        if (name == "SUMA") return rklang::Value::ofNumber(rklang::numberOf("0.1"));
        if (name == "NR") return rklang::Value::ofText("FV 7/2026");
        throw rklang::LangError{alias.empty() ? 6 : 18, name};
    }
    rklang::Value request(const std::string& text) override
    {
        requests.push_back(text);
        // The answer wraps the text in angle brackets, so expanded output shows both that the host
        // was asked and what it was asked.
        return rklang::Value::ofText("<" + text + ">");
    }
    std::vector<std::string> requests;
};

struct Case {
    const char* text;
    const char* printed;
};

// Each case goes through expand, which copies text outside braces and replaces a braced expression
// by its printed value. STR(-1.005, 2) must give -1.01: the half rounds away from zero, whereas a
// binary double holds 1.005 slightly too low and would give -1.00.
TEST(ReportLang, ExpandsLiteralsFieldsNumbersTextsAndConditions)
{
    const Case cases[] = {
        {"Nr: {DOK->NR}", "Nr: FV 7/2026"},
        {"{DOK.NR}", "FV 7/2026"},
        {"{NR}", "FV 7/2026"}, // unqualified: the host's current table
        {"{1 + 2 * 3}", "7"},
        {"{(1 + 2) * 3}", "9"},
        {"{10 / 4}", "2.5"},
        {"{-4 + 0}", "-4"},
        {"{'a' + \"b\"}", "ab"},
        {"{IIF(DOK->SUMA > 0, \"tak\", \"nie\")}", "tak"},
        {"{IIF(1 = 2, 1 / 0, 5)}", "5"}, // the branch not taken is not evaluated
        {"{1 < 2 .AND. .NOT. (\"b\" <= \"a\")}", "T"},
        {"{1 <> 1 .OR. 2 # 3}", "T"},
        {"{STR(2 / 3, 2)}", "0.67"},
        {"{STR(-1.005, 2)}", "-1.01"},
        {"{TRIM(\"  x  \")}", "x"},
        {"{LEN(\"ab c\") + LEN(\"\")}", "4"},
        {"bez nawiasów {", "bez nawiasów {"},
    };
    for (const Case& c : cases) {
        // A new host and context for each case keep variables of one text from reaching the next.
        TableHost host;
        rklang::Context ctx(&host);
        try {
            EXPECT_EQ(ctx.expand(c.text), c.printed) << c.text;
        } catch (const rklang::LangError& e) {
            // The error is reported here with its code and detail, so one failing text does not
            // stop the remaining cases.
            ADD_FAILURE() << c.text << ": error " << e.code << " " << e.detail;
        }
    }
}

TEST(ReportLang, SumsAreExactAndAssignmentsKeepTheirValues)
{
    TableHost host;
    // One context serves the whole test, because variables must outlive the run or expand call
    // that set them.
    rklang::Context ctx(&host);
    // Ten times 0.1 is 1 exactly, as a double sum would not be.
    ctx.run("{s = 0}");
    for (int i = 0; i < 10; ++i) ctx.run("{s = s + DOK->SUMA}");
    EXPECT_EQ(ctx.expand("{s}"), "1");
    // An assignment in braces prints the value it assigns, so the three parts print 1.0001, 0.0001
    // and 0.0001 with nothing between them.
    EXPECT_EQ(ctx.expand("{s = 1 + 0.0001}{s = s - 1}{s}"), "1.00010.00010.0001");

    EXPECT_EQ(ctx.expand("{NTab(5)= 12.5}"), "12.5");
    EXPECT_EQ(ctx.expand("{NTab(5) + NTab(5)}"), "25");
    EXPECT_EQ(ctx.expand("{NTab(6)}"), "0"); // never assigned
    // Two statements share the first pair of braces and only the last one prints: "ab" from there
    // and "ab" from the second pair give "abab".
    EXPECT_EQ(ctx.expand("{STab(2)= \"a\";STab(3)= STab(2) + \"b\"}{STab(3)}"), "abab");
    // A number text assigned to NTab becomes the number.
    EXPECT_EQ(ctx.expand("{NTab(1)= \" 7.25\"}{NTab(1) * 2}"), "7.2514.5");

    // A colon separates statements as a semicolon does. The variable set as a is then found as A,
    // so lookup ignores case.
    ctx.run("{a= 1:b= 2}");
    rklang::Value a, b;
    ASSERT_TRUE(ctx.variable("A", &a));
    ASSERT_TRUE(ctx.variable("b", &b));
    EXPECT_EQ(a.toText(), "1");
    EXPECT_EQ(b.toText(), "2");

    EXPECT_FALSE(ctx.broken());
    // BreakReport ends the run at once: the second assignment is not reached and x keeps 1.
    ctx.run("{x = 1; BreakReport; x = 2}");
    EXPECT_TRUE(ctx.broken());
    rklang::Value x;
    ASSERT_TRUE(ctx.variable("X", &x));
    EXPECT_EQ(x.toText(), "1");
}

TEST(ReportLang, RequestsGoToTheHostWithEvaluatedArguments)
{
    TableHost host;
    rklang::Context ctx(&host);
    ctx.run("{v = \"q\"}");
    EXPECT_EQ(ctx.expand("{#DZISIAJ}"), "<#DZISIAJ>");
    // Arguments are evaluated before the host sees them: 10 + 7 arrives as 17 and v as its value
    // q. The unassigned abc stays as written, and empty arguments keep their commas, so positions
    // do not shift.
    ctx.expand("{#X(17,abc)}{#X(10 + 7,v)}{#TOW_STAN(1,,3)}{#Y(DOK->NR,)}");
    const std::vector<std::string> want = {"#DZISIAJ", "#X(17,abc)", "#X(17,q)", "#TOW_STAN(1,,3)", "#Y(FV 7/2026,)"};
    EXPECT_EQ(host.requests, want);
}

TEST(ReportLang, ErrorsCarryTheEngineNumbers)
{
    const std::pair<const char*, int> cases[] = {
        {"{XYZ->NR}", 17},    {"{DOK->BRAK}", 18}, {"{nieznana}", 6},      {"{1 + \"a\"}", 4}, {"{1 +}", 1},
        {"{(1}", 1},          {"{NTab(-1)}", 10},  {"{NTab(1.5)= 1}", 10}, {"{FOO(1)}", 8},    {"{1 / 0}", 19},
        {"{TRIM(1, 2)}", 14}, {"{1 2}", 21},       {"{\"otwarty}", 1},
    };
    // The failure line inside the try is reached only when expand returns normally, so a text that
    // wrongly succeeds is reported as well as one with another code.
    for (const auto& [text, code] : cases) {
        TableHost host;
        rklang::Context ctx(&host);
        try {
            ctx.expand(text);
            ADD_FAILURE() << text << " gave no error";
        } catch (const rklang::LangError& e) {
            EXPECT_EQ(e.code, code) << text;
        }
    }
    // Deep nesting is refused, not a stack overflow.
    TableHost host;
    rklang::Context ctx(&host);
    const std::string deep = "{" + std::string(5000, '(') + "1" + std::string(5000, ')') + "}";
    EXPECT_THROW(ctx.expand(deep), rklang::LangError);
}

TEST(ReportLang, NumberTextsReadAsTheAnswersNeed)
{
    // Reading takes the leading number and stops at the first character that does not fit: "3,5"
    // gives 3 and "abc" gives 0. Printing rounds to four places with halves away from zero, so
    // -0.00005 becomes -0.0001.
    const Case cases[] = {{"", "0"},    {"  12.5", "12.5"}, {"-0.00005", "-0.0001"}, {"3,5", "3"},
                          {"abc", "0"}, {"7.", "7"},        {"1.23456", "1.2346"}};
    for (const Case& c : cases) EXPECT_EQ(rklang::numberText(rklang::numberOf(c.text)), c.printed) << c.text;
}

} // namespace
