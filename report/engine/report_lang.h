#pragma once
// The expression language of report definitions.
//
// A cell's text, a band's script and the start script are texts of literal parts and
// parts in braces: "Nr {DOKUMENT->NRDOK}" prints the literal and the field. Inside
// braces stand statements separated by ";" or ":"; a statement is an assignment
// (name = expression, NTab(i) = expression, STab(i) = expression), the word
// BreakReport, which stops the report (10000), or an expression, whose value is the
// part's text. The value of a part is the value of its last statement.
//
// Expressions: numbers (exact decimals of four places, vq_number; sums never round),
// texts in double or single quotes, .T. and .F., fields (ALIAS->FIELD or
// ALIAS.FIELD), variables (made by their first assignment; names are case-folded),
// the arrays NTab (numbers) and STab (texts) indexed from 0 to 99999, the operators
// + - * / (texts join with +), comparisons = == <> != # < > <= >=, .AND. .OR. .NOT.
// (also AND OR NOT), parentheses, the condition IIF(c, a, b) and the functions
// STR(n, decimals) and TRIM(t). A request "#NAME" or "#NAME(a, ...)" goes to the
// host with each argument evaluated (an argument that is a bare name the report does
// not know passes as written; an empty argument stays empty); the host's answer is
// a text or a number.
//
// Errors raise LangError with the engine's error numbers: 1 missing token, 4 type
// mismatch, 6 undeclared symbol, 8 unknown operation, 10 bad array index, 14 wrong
// number of parameters, 17 unknown alias, 18 unknown field, 19 bad parameter,
// 21 unexpected token. Texts are CP1250 bytes.

#include "report/values/vq_number.h"

#include <map>
#include <string>
#include <vector>

namespace rklang {

struct Value {
    enum Kind { Empty, Text, Number, Logic };
    Kind kind = Empty;
    std::string text;
    vq_number number{0LL, 10000, 4};
    bool logic = false;

    static Value ofText(std::string t);
    static Value ofNumber(const vq_number& n);
    static Value ofLogic(bool b);
    // The value as a cell prints it: numbers in their plain decimal form without
    // trailing zeros, logic values as "T" and "F".
    std::string toText() const;
};

struct LangError {
    int code = 0;
    std::string detail;
};

// ASCII letters upper-cased (aliases, names).
std::string upperAscii(std::string s);

// The plain decimal text of a number ("12.5", "-4", "0").
std::string numberText(const vq_number& n);
// A number read from a text: leading blanks, a sign, digits and "." decimals; anything
// else ends it, and a text without digits reads as 0.
vq_number numberOf(const std::string& text);

// What the language asks of the report while it evaluates.
class Host {
public:
    virtual ~Host() = default;
    // The field's value; raises 17 for an alias the report has not opened, 18 for a
    // field its table lacks.
    virtual Value field(const std::string& alias, const std::string& name) = 0;
    // A request "#NAME(...)" with evaluated arguments; its answer.
    virtual Value request(const std::string& text) = 0;
};

// Variables and arrays of one report run, evaluating texts over a host.
class Context {
public:
    explicit Context(Host* host) : m_host(host) { }

    // Expands a text of literal parts and braced parts into the text it prints.
    std::string expand(const std::string& text);
    // Runs the statements of a text; braces around the whole are optional. The value of
    // the last statement.
    Value run(const std::string& statements);

    void setVariable(const std::string& name, const Value& v);
    bool variable(const std::string& name, Value* out) const;
    // Set by BreakReport; cleared by the generator at the start of a run.
    bool broken() const { return m_broken; }
    void setBroken(bool b) { m_broken = b; }
    void clear();

private:
    friend class Parser;
    Host* m_host;
    std::map<std::string, Value> m_vars;
    std::vector<Value> m_ntab;
    std::vector<Value> m_stab;
    bool m_broken = false;
};

// The parts of a text: literal parts and braced parts (the braces kept), in order.
// A brace that is never closed makes the rest of the text a literal.
std::vector<std::string> splitParts(const std::string& text);

} // namespace rklang
