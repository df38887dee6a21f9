/*
 * Evaluates the small script language found in braces inside report text. Context::expand cuts a
 * text with splitParts, copies the literal parts and sends the braced ones to Context::run, which
 * builds a Parser for each. The Parser computes values while it reads, with no tree in between,
 * and works directly on the Context's variables and its NTab and STab arrays, so what one part
 * sets the next one sees. Fields and # requests go to the Context's host. Errors leave as a thrown
 * LangError, and assignments made before the throw stay in place.
 */
#include "report/engine/report_lang.h"

#include <cctype>
#include <cstdint>

namespace rklang {

namespace {

// Numbers are held as integers scaled to four places, so 1.25 is 12500. The literal 4s in num(),
// numberOf() and str() are this scale's digit count and must change with it.
constexpr long long kScale = 10000;
// Bounds the recursion so that deep nesting ends in an error, not in an exhausted stack. A
// parenthesis costs two levels, one in expression() and one in primary(), so 99 nested pairs fit
// and 100 fail.
constexpr int kMaxDepth = 200;
// Also caps memory, since assign() grows an array up to the index it is given.
constexpr long kMaxIndex = 99999;

vq_number num(long long scaled) { return vq_number(scaled, static_cast<long>(kScale), 4); }

// Takes unsigned char because the ctype functions are undefined for negative values. Bytes from
// 0x80 up count as letters, so names may hold non-ASCII text.
bool identStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool identChar(unsigned char c) { return std::isalnum(c) || c == '_' || c >= 0x80; }

// The value scaled to four places, whatever factor it carries.
long long scaledOf(const vq_number& n)
{
    long long v = n.GetNumber();
    // A factor of zero or less is read as 1, which also keeps the divisions below from dividing by
    // zero.
    long f = n.GetFactor() > 0 ? n.GetFactor() : 1;
    if (f == kScale) return v;
    // 125 with factor 100 becomes 125 * 100 = 12500. A finer factor is cut, not rounded: 123456
    // with factor 100000 becomes 12345.
    if (f < kScale) return v * (kScale / f);
    return v / (f / kScale);
}

} // namespace

// Changes a to z and leaves other bytes alone whatever the locale. Names are matched through this,
// so non-ASCII letters in them stay case-sensitive.
std::string upperAscii(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

Value Value::ofText(std::string t)
{
    Value v;
    v.kind = Text;
    v.text = std::move(t);
    return v;
}

// Brings the number to the common scale, so arithmetic results wrapped here are back at four
// places before the next step uses them.
Value Value::ofNumber(const vq_number& n)
{
    Value v;
    v.kind = Number;
    v.number = num(scaledOf(n));
    return v;
}

Value Value::ofLogic(bool b)
{
    Value v;
    v.kind = Logic;
    v.logic = b;
    return v;
}

std::string Value::toText() const
{
    switch (kind) {
        case Text: return text;
        case Number: return numberText(number);
        case Logic: return logic ? "T" : "F";
        default: return std::string();
    }
}

// Drops trailing zeros, and the point too when no fraction is left: 12500 gives "1.25" and 20000
// gives "2". str() is the one that keeps a fixed count of places.
std::string numberText(const vq_number& n)
{
    long long v = scaledOf(n);
    const bool negative = v < 0;
    // Negating in unsigned arithmetic also works for the smallest long long, whose positive
    // counterpart does not fit the signed type.
    unsigned long long a = negative ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    std::string whole = std::to_string(a / kScale);
    unsigned long long frac = a % kScale;
    std::string out = negative && a != 0 ? "-" + whole : whole;
    if (frac) {
        // Adding kScale keeps the leading zeros: a fraction of 500 becomes "10500", then "0500",
        // then "05".
        std::string f = std::to_string(frac + kScale).substr(1);
        while (!f.empty() && f.back() == '0') f.pop_back();
        out += "." + f;
    }
    return out;
}

// Reads a leading number and ignores whatever follows it, so "12abc" gives 12. Leading spaces and
// one sign are accepted, and the point is the decimal mark.
vq_number numberOf(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    unsigned long long whole = 0;
    int digits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        if (whole < 100000000000000ULL) whole = whole * 10 + static_cast<unsigned>(text[i] - '0');
        ++i;
        ++digits;
    }
    unsigned long long frac = 0;
    int places = 0;
    bool roundUp = false;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            if (places < 4) {
                frac = frac * 10 + static_cast<unsigned>(text[i] - '0');
                ++places;
            } else if (places == 4) {
                // The fifth decimal alone decides the rounding; moving places on to 5 makes the
                // loop pass over the rest.
                roundUp = text[i] >= '5';
                ++places;
            }
            ++i;
            ++digits;
        }
    }
    // Digits on either side of the point count, so ".5" and "5." are numbers, while "", "-" and
    // "abc" give 0.
    if (!digits) return num(0);
    // Pads the fraction to four digits: "1.5" has frac 5, which becomes 5000.
    while (places < 4) {
        frac *= 10;
        ++places;
    }
    // Adding the round-up to the whole scaled value lets it carry: "0.99995" gives 9999 + 1 =
    // 10000, which is 1. The sign comes afterwards, so halves round away from zero.
    long long v = static_cast<long long>(whole * kScale + frac + (roundUp ? 1 : 0));
    return num(negative ? -v : v);
}

// Cuts a text into literal and braced parts in their order, the braced ones keeping their braces:
// "Sum {a} of {b}" gives "Sum ", "{a}", " of " and "{b}". Quotes matter inside braces but not in
// literal text, where an apostrophe is plain.
std::vector<std::string> splitParts(const std::string& text)
{
    std::vector<std::string> parts;
    std::string literal;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '{') {
            literal += text[i++];
            continue;
        }
        // The matching close, skipping quoted texts and nested braces.
        int depth = 0;
        char quote = 0;
        // Starts on the opening brace itself, so depth becomes 1 at once and returns to 0 at its
        // partner. A brace in quotes does not count: {x = "}"} is one part.
        std::size_t j = i;
        for (; j < text.size(); ++j) {
            const char c = text[j];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '{') {
                ++depth;
            } else if (c == '}' && --depth == 0) {
                break;
            }
        }
        // Without a matching close, the rest of the text, opening brace included, is kept as
        // literal text.
        if (j >= text.size()) {
            literal += text.substr(i);
            break;
        }
        if (!literal.empty()) parts.push_back(std::move(literal));
        // A moved-from string has an unspecified content, so it must be cleared before it collects
        // the next literal.
        literal.clear();
        parts.push_back(text.substr(i, j - i + 1));
        i = j + 1;
    }
    if (!literal.empty()) parts.push_back(std::move(literal));
    return parts;
}

// ---- the parser: evaluates as it reads; inside a branch not taken it only reads ----

struct Token {
    // End is the default, so next() reports the end of the text by leaving the fresh token as it
    // is.
    enum Type { End, Number, String, Ident, Request, Op } type = End;
    // Quoted texts are stored without their quotes, requests with their leading #, and names as
    // written.
    std::string text;
    std::size_t pos = 0;
};

// A recursive descent parser with one method per precedence level, from orExpr() at the loosest
// down to primary(). Each method expects its first token in m_tok and leaves the first token it
// did not use there. For 1 + 2 * 3 > 6, term() yields 6, additive() 7 and compare() true.
class Parser {
public:
    // Reads the first token at once, so construction can already throw, for example on an unclosed
    // quote. The source is held by reference and must outlive the parser.
    Parser(Context& ctx, const std::string& src) : m_ctx(ctx), m_src(src) { next(); }

    // Runs statements parted by ; or : and returns the value of the last one, so "a = 1; a + 1"
    // gives 2. Empty statements are passed over and leave the value as it was.
    Value statements()
    {
        Value last;
        for (;;) {
            if (m_tok.type == Token::End) break;
            if (isOp(";") || isOp(":")) {
                next();
                continue;
            }
            last = statement();
            // Tested before the separator check, so whatever follows BreakReport is neither run
            // nor checked for syntax.
            if (m_ctx.m_broken) return last;
            if (m_tok.type == Token::End) break;
            if (!isOp(";") && !isOp(":")) fail(21, m_tok.text);
        }
        return last;
    }

private:
    [[noreturn]] void fail(int code, const std::string& detail) { throw LangError{code, detail}; }

    // The type is tested too, so a quoted "+" is not mistaken for the operator.
    bool isOp(const char* op) const { return m_tok.type == Token::Op && m_tok.text == op; }
    bool isWord(const char* w) const { return m_tok.type == Token::Ident && upperAscii(m_tok.text) == w; }

    void expect(const char* op)
    {
        // Code 1 means the text ended too early, 20 that another token stood here.
        if (!isOp(op)) fail(m_tok.type == Token::End ? 1 : 20, op);
        next();
    }

    // Replaces m_tok with the next token and moves m_pos just past it. The order of the tests
    // matters: numbers come before the dotted words so that .5 is a number, and two-character
    // operators come before single ones.
    void next()
    {
        std::size_t& i = m_pos;
        while (i < m_src.size() && (m_src[i] == ' ' || m_src[i] == '\t' || m_src[i] == '\r' || m_src[i] == '\n')) ++i;
        m_tok = Token();
        m_tok.pos = i;
        if (i >= m_src.size()) return;
        const unsigned char c = static_cast<unsigned char>(m_src[i]);
        if (std::isdigit(c) || (c == '.' && i + 1 < m_src.size() && std::isdigit((unsigned char)m_src[i + 1]))) {
            std::size_t j = i;
            while (j < m_src.size() && std::isdigit((unsigned char)m_src[j])) ++j;
            if (j < m_src.size() && m_src[j] == '.') {
                ++j;
                while (j < m_src.size() && std::isdigit((unsigned char)m_src[j])) ++j;
            }
            m_tok.type = Token::Number;
            m_tok.text = m_src.substr(i, j - i);
            i = j;
            return;
        }
        if (c == '"' || c == '\'') {
            // There is no escape character; a text holds one kind of quote by being enclosed in
            // the other.
            const std::size_t close = m_src.find(static_cast<char>(c), i + 1);
            if (close == std::string::npos) fail(1, "\"");
            m_tok.type = Token::String;
            m_tok.text = m_src.substr(i + 1, close - i - 1);
            i = close + 1;
            return;
        }
        if (identStart(c)) {
            std::size_t j = i;
            while (j < m_src.size() && identChar((unsigned char)m_src[j])) ++j;
            m_tok.type = Token::Ident;
            m_tok.text = m_src.substr(i, j - i);
            i = j;
            return;
        }
        // A # directly before a letter starts a request, so "not equal" to a name needs a space: a
        // # b.
        if (c == '#' && i + 1 < m_src.size() && identStart((unsigned char)m_src[i + 1])) {
            std::size_t j = i + 1;
            while (j < m_src.size() && identChar((unsigned char)m_src[j])) ++j;
            m_tok.type = Token::Request;
            m_tok.text = m_src.substr(i, j - i);
            i = j;
            return;
        }
        if (c == '.') {
            // .AND. .OR. .NOT. .T. .F.
            const std::size_t close = m_src.find('.', i + 1);
            if (close != std::string::npos && close - i <= 4) {
                const std::string w = upperAscii(m_src.substr(i + 1, close - i - 1));
                if (w == "AND" || w == "OR" || w == "NOT" || w == "T" || w == "F") {
                    m_tok.type = Token::Op;
                    m_tok.text = "." + w + ".";
                    i = close + 1;
                    return;
                }
            }
        }
        static const char* const twoChar[] = {"->", "<=", ">=", "<>", "!=", "==", "&&", "||"};
        for (const char* op : twoChar)
            if (m_src.compare(i, 2, op) == 0) {
                m_tok.type = Token::Op;
                m_tok.text = op;
                i += 2;
                return;
            }
        m_tok.type = Token::Op;
        // A character that fits nothing else also becomes an operator token and is rejected later
        // by the method that meets it.
        m_tok.text = std::string(1, static_cast<char>(c));
        ++i;
    }

    // Counts one nesting level for as long as it lives. The destructor also runs while an error
    // unwinds, so the count is right again when argument() catches one and goes on.
    struct Depth {
        explicit Depth(Parser& p) : parser(p)
        {
            if (++parser.m_depth > kMaxDepth) parser.fail(19, "nesting");
        }
        ~Depth() { --parser.m_depth; }
        Parser& parser;
    };

    // name = ..., NTab(i) = ..., BreakReport, or an expression.
    Value statement()
    {
        // Recognised at the start of a statement; inside an expression the word is an ordinary
        // name.
        if (isWord("BREAKREPORT")) {
            next();
            if (!m_skip) m_ctx.m_broken = true;
            return Value();
        }
        if (m_tok.type == Token::Ident) {
            // Whether this is an assignment shows only after the name and a possible index, so the
            // position and token are saved and both put back if no = follows.
            const std::size_t savePos = m_pos;
            const Token saveTok = m_tok;
            const std::string name = upperAscii(m_tok.text);
            next();
            bool indexed = false;
            long index = 0;
            if ((name == "NTAB" || name == "STAB") && isOp("(")) {
                next();
                index = indexOf(expression());
                expect(")");
                indexed = true;
            }
            // The first = assigns and later ones compare: x = y = 1 stores in x whether y is 1. An
            // array name without an index is left to expression().
            if (isOp("=") && (indexed || !isArrayName(name))) {
                next();
                Value v = expression();
                return m_skip ? v : assign(name, indexed, index, v);
            }
            m_pos = savePos;
            m_tok = saveTok;
        }
        return expression();
    }

    static bool isArrayName(const std::string& n) { return n == "NTAB" || n == "STAB"; }

    // Turns a value into an array index from 0 to kMaxIndex. A fraction fails: 3.5 is 35000, which
    // leaves 5000 when divided by 10000.
    long indexOf(const Value& v)
    {
        if (m_skip) return 0;
        if (v.kind != Value::Number) fail(10, v.toText());
        const long long s = scaledOf(v.number);
        if (s % kScale != 0 || s < 0 || s / kScale > kMaxIndex) fail(10, v.toText());
        return static_cast<long>(s / kScale);
    }

    // Returns what was stored, after conversion, as the value of the statement. The name must
    // already be in upper case, as the keys of m_vars are.
    Value assign(const std::string& name, bool indexed, long index, const Value& v)
    {
        if (!indexed) {
            m_ctx.m_vars[name] = v;
            return v;
        }
        std::vector<Value>& tab = name == "NTAB" ? m_ctx.m_ntab : m_ctx.m_stab;
        Value stored = v;
        // NTab holds numbers, so text is converted by numberOf() and other kinds fail. STab holds
        // texts and takes the text form of anything, such as "T" for true.
        if (name == "NTAB" && v.kind != Value::Number) {
            if (v.kind != Value::Text) fail(4, "NTab");
            stored = Value::ofNumber(numberOf(v.text));
        }
        if (name == "STAB" && v.kind != Value::Text) stored = Value::ofText(v.toText());
        if (tab.size() <= static_cast<std::size_t>(index)) tab.resize(static_cast<std::size_t>(index) + 1);
        tab[static_cast<std::size_t>(index)] = stored;
        return stored;
    }

    Value expression()
    {
        Depth d(*this);
        return orExpr();
    }

    // Once the left side is true, the right side is read with m_skip set, so in .T. OR 1/0 = 1
    // nothing is divided. The tokens must still be consumed for parsing to go on behind them.
    Value orExpr()
    {
        Value l = andExpr();
        while (isOp(".OR.") || isOp("||") || isWord("OR")) {
            next();
            const bool taken = !m_skip && truth(l);
            const bool saved = m_skip;
            m_skip = m_skip || taken;
            Value r = andExpr();
            // Restored before truth(r), which returns false without a check while skipping.
            m_skip = saved;
            if (!m_skip) l = Value::ofLogic(taken || truth(r));
        }
        return l;
    }

    // Mirror of orExpr(): a false left side skips the right, so x <> 0 AND 10 / x > 2 is false for
    // x = 0 without a division.
    Value andExpr()
    {
        Value l = notExpr();
        while (isOp(".AND.") || isOp("&&") || isWord("AND")) {
            next();
            const bool stop = !m_skip && !truth(l);
            const bool saved = m_skip;
            m_skip = m_skip || stop;
            Value r = notExpr();
            m_skip = saved;
            if (!m_skip) l = Value::ofLogic(!stop && truth(r));
        }
        return l;
    }

    // Binds looser than a comparison: NOT a = b means NOT (a = b).
    Value notExpr()
    {
        if (isOp(".NOT.") || isOp("!") || isWord("NOT")) {
            next();
            Depth d(*this);
            Value v = notExpr();
            return m_skip ? Value() : Value::ofLogic(!truth(v));
        }
        return compare();
    }

    // Conditions must be logical; numbers and texts are not converted but fail with code 4.
    bool truth(const Value& v)
    {
        if (m_skip) return false;
        if (v.kind == Value::Logic) return v.logic;
        fail(4, v.toText());
    }

    // Handles one comparison, without chaining: in a < b < c the second < is left over and
    // statements() rejects it. Texts compare byte by byte, so case and trailing spaces count, and
    // mixed kinds fail even for <>.
    Value compare()
    {
        Value l = additive();
        static const char* const ops[] = {"=", "==", "<>", "!=", "#", "<", ">", "<=", ">="};
        for (const char* op : ops) {
            if (!isOp(op)) continue;
            const std::string o = op;
            next();
            Value r = additive();
            if (m_skip) return Value();
            int c = 0;
            if (l.kind == Value::Number && r.kind == Value::Number)
                c = l.number < r.number ? -1 : (l.number > r.number ? 1 : 0);
            else if ((l.kind == Value::Text || l.kind == Value::Empty)
                     && (r.kind == Value::Text || r.kind == Value::Empty))
                c = l.text.compare(r.text) < 0 ? -1 : (l.text.compare(r.text) > 0 ? 1 : 0);
            else if (l.kind == Value::Logic && r.kind == Value::Logic)
                c = l.logic == r.logic ? 0 : (l.logic ? 1 : -1);
            else
                fail(4, o);
            bool res = false;
            if (o == "=" || o == "==")
                res = c == 0;
            else if (o == "<>" || o == "!=" || o == "#")
                res = c != 0;
            else if (o == "<")
                res = c < 0;
            else if (o == ">")
                res = c > 0;
            else if (o == "<=")
                res = c <= 0;
            else
                res = c >= 0;
            return Value::ofLogic(res);
        }
        return l;
    }

    // Works from left to right, so 10 - 3 - 2 is 5. The + also joins two texts, but a number must
    // go through STR first.
    Value additive()
    {
        Value l = term();
        while (isOp("+") || isOp("-")) {
            const bool plus = isOp("+");
            next();
            Value r = term();
            // While skipping, operands are read but their kinds are not checked, since skipped
            // names yield empty values.
            if (m_skip) continue;
            if (l.kind == Value::Number && r.kind == Value::Number)
                l = Value::ofNumber(plus ? l.number + r.number : l.number - r.number);
            else if (plus && l.kind == Value::Text && r.kind == Value::Text)
                l.text += r.text;
            else
                fail(4, plus ? "+" : "-");
        }
        return l;
    }

    Value term()
    {
        Value l = unary();
        while (isOp("*") || isOp("/")) {
            const bool times = isOp("*");
            next();
            Value r = unary();
            if (m_skip) continue;
            if (l.kind != Value::Number || r.kind != Value::Number) fail(4, times ? "*" : "/");
            if (!times && r.number.GetNumber() == 0) fail(19, "/ 0");
            l = Value::ofNumber(times ? l.number * r.number : l.number / r.number);
        }
        return l;
    }

    // Signs may be stacked: 2 - -3 reaches here with the second minus and gives 5. Each sign costs
    // a nesting level.
    Value unary()
    {
        if (isOp("-") || isOp("+")) {
            const bool minus = isOp("-");
            next();
            Depth d(*this);
            Value v = unary();
            if (m_skip || !minus) return v;
            if (v.kind != Value::Number) fail(4, "-");
            return Value::ofNumber(num(0) - v.number);
        }
        return primary();
    }

    // The items of a parenthesised list, evaluated (the open parenthesis is current).
    std::vector<Value> arguments()
    {
        std::vector<Value> out;
        expect("(");
        if (isOp(")")) {
            next();
            return out;
        }
        for (;;) {
            out.push_back(expression());
            if (isOp(",")) {
                next();
                continue;
            }
            expect(")");
            return out;
        }
    }

    Value primary()
    {
        Depth d(*this);
        // A copy, because next() overwrites m_tok. name() is called before advancing, as it reads
        // the word from m_tok itself.
        const Token t = m_tok;
        switch (t.type) {
            case Token::End: fail(1, "");
            case Token::Number: next(); return Value::ofNumber(numberOf(t.text));
            case Token::String: next(); return Value::ofText(t.text);
            case Token::Request: next(); return request(t.text);
            case Token::Ident: return name();
            case Token::Op:
                if (t.text == "(") {
                    next();
                    Value v = expression();
                    expect(")");
                    return v;
                }
                if (t.text == ".T." || t.text == ".F.") {
                    next();
                    return Value::ofLogic(t.text == ".T.");
                }
                fail(21, t.text);
        }
        fail(21, t.text);
    }

    Value name()
    {
        const std::string word = m_tok.text;
        const std::string up = upperAscii(word);
        next();
        // m_pos is just past the dot, so this looks at the character right after it: a dotted
        // field name must follow without a space, while -> allows one.
        if (isOp("->") || (isOp(".") && m_pos < m_src.size() && identStart((unsigned char)m_src[m_pos]))) {
            next();
            if (m_tok.type != Token::Ident) fail(22, m_tok.text);
            const std::string fieldName = m_tok.text;
            next();
            if (m_skip) return Value();
            return m_ctx.m_host ? m_ctx.m_host->field(up, upperAscii(fieldName)) : (fail(17, word), Value());
        }
        if (isOp("(")) {
            // Must come before arguments(), which would evaluate both branches.
            if (up == "IIF") return iif();
            std::vector<Value> args = arguments();
            // Stands after the arguments, so they are consumed, and before the name tests, so an
            // unknown function in a skipped branch raises no error.
            if (m_skip) return Value();
            if (up == "NTAB" || up == "STAB") {
                if (args.size() != 1) fail(14, word);
                const long i = indexOf(args[0]);
                const std::vector<Value>& tab = up == "NTAB" ? m_ctx.m_ntab : m_ctx.m_stab;
                // An unset slot, or one past the end, reads as 0 or empty text; reading does not
                // grow the array.
                if (static_cast<std::size_t>(i) < tab.size() && tab[static_cast<std::size_t>(i)].kind != Value::Empty)
                    return tab[static_cast<std::size_t>(i)];
                return up == "NTAB" ? Value::ofNumber(num(0)) : Value::ofText("");
            }
            if (up == "STR") return str(args);
            if (up == "LEN") {
                // The length of a text in its characters (one byte each in the report's code page).
                if (args.size() != 1) fail(14, word);
                return Value::ofNumber(num(static_cast<long long>(args[0].toText().size()) * kScale));
            }
            if (up == "TRIM") {
                if (args.size() != 1) fail(14, word);
                std::string s = args[0].toText();
                const std::size_t a = s.find_first_not_of(' ');
                const std::size_t b = s.find_last_not_of(' ');
                return Value::ofText(a == std::string::npos ? std::string() : s.substr(a, b - a + 1));
            }
            fail(8, word);
        }
        if (m_skip) return Value();
        Value v;
        // Variables are looked up first, so one hides a field of the same name.
        if (m_ctx.variable(up, &v)) return v;
        // Not a variable: a field of the host's current table.
        if (m_ctx.m_host) return m_ctx.m_host->field(std::string(), up);
        fail(6, word);
    }

    Value iif()
    {
        expect("(");
        Value c = expression();
        const bool cond = truth(c);
        expect(",");
        const bool saved = m_skip;
        // Just the chosen branch is evaluated: IIF(x = 0, 0, 10 / x) does not divide when x is 0.
        // The other must still be correct syntax. When an outer branch is skipped already, saved
        // keeps both skipped.
        m_skip = saved || !cond;
        Value a = expression();
        m_skip = saved;
        expect(",");
        m_skip = saved || cond;
        Value b = expression();
        m_skip = saved;
        expect(")");
        if (m_skip) return Value();
        return cond ? a : b;
    }

    // Formats a number with 0 to 4 fixed places, 0 if none are given. STR(2.345, 2): v is 23450
    // and unit 100, so r is 234 with remainder 50, which rounds to 235 and gives "2.35".
    Value str(const std::vector<Value>& args)
    {
        if (args.empty() || args.size() > 2) fail(14, "STR");
        if (args[0].kind != Value::Number) fail(4, "STR");
        int places = 0;
        if (args.size() == 2) {
            if (args[1].kind != Value::Number) fail(4, "STR");
            places = static_cast<int>(scaledOf(args[1].number) / kScale);
            if (places < 0 || places > 4) fail(19, "STR");
        }
        long long v = scaledOf(args[0].number);
        long long unit = 1;
        for (int i = places; i < 4; ++i) unit *= 10;
        // Rounded half away from zero to the places asked.
        long long r = v / unit;
        const long long rem = v % unit;
        if (rem * 2 >= unit) ++r;
        if (rem * 2 <= -unit) --r;
        // Taken from the rounded value, so -0.004 with two places gives "0.00" without a minus.
        const bool negative = r < 0;
        unsigned long long a
            = negative ? 0ULL - static_cast<unsigned long long>(r) : static_cast<unsigned long long>(r);
        unsigned long long p = 1;
        for (int i = 0; i < places; ++i) p *= 10;
        std::string out = std::to_string(a / p);
        if (places) out += "." + std::to_string(a % p + p).substr(1);
        return Value::ofText(negative ? "-" + out : out);
    }

    // "#NAME" or "#NAME(a, ...)": the arguments as their texts, joined by ",".
    Value request(const std::string& name)
    {
        std::string text = name;
        if (isOp("(")) {
            // Arguments are read one by one so that empty ones stay empty.
            text += "(";
            next();
            while (!isOp(")")) {
                // A comma met here means an empty argument, so #X(a,,b) keeps both commas, and a
                // trailing one stays as well.
                if (!isOp(",")) text += argument();
                if (!isOp(",")) break;
                text += ",";
                next();
            }
            expect(")");
            text += ")";
        }
        if (m_skip) return Value();
        return m_ctx.m_host ? m_ctx.m_host->request(text) : Value::ofText("");
    }

    // One request argument: evaluated; a bare name the report does not know passes as
    // written.
    std::string argument()
    {
        if (m_tok.type == Token::Ident) {
            const std::size_t savePos = m_pos;
            const Token saveTok = m_tok;
            next();
            // Looks one token ahead and then rewinds; a name inside a longer expression, as in foo
            // + 1, gets no such leniency.
            const bool bare = isOp(",") || isOp(")");
            m_pos = savePos;
            m_tok = saveTok;
            if (bare) {
                const std::string word = m_tok.text;
                try {
                    return expression().toText();
                } catch (const LangError& e) {
                    // name() raises code 6 for an unknown name when there is no host to ask. Other
                    // errors go on to the caller.
                    if (e.code != 6) throw;
                }
                // The failed attempt has moved on, so the parser goes back to the word and steps
                // over it once.
                m_pos = savePos;
                m_tok = saveTok;
                next();
                return word;
            }
        }
        return expression().toText();
    }

    Context& m_ctx;
    const std::string& m_src;
    std::size_t m_pos = 0;
    Token m_tok;
    // True while reading a branch not taken. Values made then mean nothing, so methods test this
    // before they check kinds, store anything or ask the host. Whoever sets it puts the old value
    // back.
    bool m_skip = false;
    int m_depth = 0;
};

// Each braced part is replaced by the text of its last statement, assignments included: "{a = 5}{a
// + 1}" gives "56".
std::string Context::expand(const std::string& text)
{
    std::string out;
    for (const std::string& part : splitParts(text)) {
        if (part.size() >= 2 && part.front() == '{' && part.back() == '}') {
            out += run(part).toText();
            // The text built so far is kept and the parts after the break are dropped.
            if (m_broken) break;
        } else {
            out += part;
        }
    }
    return out;
}

// Accepts statements with or without braces around them and returns the last value, or an empty
// one for blank input.
Value Context::run(const std::string& statements)
{
    std::string body = statements;
    std::size_t a = body.find_first_not_of(" \t\r\n");
    std::size_t b = body.find_last_not_of(" \t\r\n");
    if (a == std::string::npos) return Value();
    body = body.substr(a, b - a + 1);
    Value last;
    // A script may hold several braced parts one after the other.
    if (body.front() == '{') {
        for (const std::string& part : splitParts(body)) {
            if (part.size() >= 2 && part.front() == '{' && part.back() == '}') {
                // Needs to be a named variable, because the Parser keeps a reference to it.
                const std::string inner = part.substr(1, part.size() - 2);
                Parser p(*this, inner);
                last = p.statements();
                if (m_broken) break;
            } else if (part.find_first_not_of(" \t\r\n") != std::string::npos) {
                throw LangError{21, part};
            }
        }
        return last;
    }
    Parser p(*this, body);
    return p.statements();
}

void Context::setVariable(const std::string& name, const Value& v) { m_vars[upperAscii(name)] = v; }

// Returns false and leaves out untouched if the name is unknown; out may be null to ask just
// whether it exists.
bool Context::variable(const std::string& name, Value* out) const
{
    auto it = m_vars.find(upperAscii(name));
    if (it == m_vars.end()) return false;
    if (out) *out = it->second;
    return true;
}

// Also lifts a BreakReport, which otherwise stays in force for later runs. The host stays set.
void Context::clear()
{
    m_vars.clear();
    m_ntab.clear();
    m_stab.clear();
    m_broken = false;
}

} // namespace rklang
