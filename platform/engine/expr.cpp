/*
 * Parses a dBASE expression against a table's fields and evaluates it over raw record images, for
 * index keys, tag filters and the like. A recursive-descent parser checks the operand types and
 * builds a flat list of nodes that refer to each other by index. It also works out the longest
 * text each node can give and reserves a slice of one shared scratch buffer for it. Evaluation
 * then walks down from the root node with a record image and a record number, and hands back
 * numbers, logicals or pointers to text. Dates travel as day numbers in a double, with 0 standing
 * for a blank date. Text results point into the record, the constants or the scratch buffer, so
 * they last only until one of these changes, such as at the next evaluation of the same
 * expression.
 */
#include "platform/engine/expr.h"

#include "platform/engine/engine.h"
#include "platform/text/cp1250.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>

namespace engine {

// ---------------------------------------------------------------------------
// Dates

long julianDay(int y, int m, int d)
{
    // The year is counted from March, so a leap day falls at its end and the month lengths follow
    // one formula. For 2000-01-01: a = 1, yy = 6799, mm = 10, and the sum gives 2451545. The
    // caller checks the date first; a day or month out of range would simply give some other day.
    long a = (14 - m) / 12;
    long yy = y + 4800 - a;
    long mm = m + 12 * a - 3;
    return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

// Inverse of julianDay: takes off whole centuries (b), then whole years (dd), then months counted
// from March (mm). For 2451545: b = 67, dd = 99, e = 306, mm = 10, which gives day 1, month 1 and
// year 6700 + 99 - 4800 + 1 = 2000.
void civilDate(long jd, int* y, int* m, int* d)
{
    long a = jd + 32044;
    long b = (4 * a + 3) / 146097;
    long c = a - 146097 * b / 4;
    long dd = (4 * c + 3) / 1461;
    long e = c - 1461 * dd / 4;
    long mm = (5 * e + 2) / 153;
    *d = static_cast<int>(e - (153 * mm + 2) / 5 + 1);
    *m = static_cast<int>(mm + 3 - 12 * (mm / 10));
    *y = static_cast<int>(100 * b + dd - 4800 + mm / 10);
}

namespace {
// Accepts years 1 to 9999 of the Gregorian calendar, carried back before its introduction. The
// parts may come in as -1 from a failed digits() call and are refused here, so callers need no
// check of their own. February has 29 days in 2000 but 28 in 1900.
bool validDate(int y, int m, int d)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
    int dm = days[m - 1];
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) dm = 29;
    return d <= dm;
}

// Reads exactly n decimal digits, or gives -1 when one of the bytes is something else, a blank or
// a sign included. The caller guarantees that n bytes are there, and n stays at 8 or below here,
// so the value fits an int.
int digits(const char* p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9') return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

long todayJulian()
{
    char d[8];
    today(d);
    return julianFromText(d, 8);
}
} // namespace

// Turns "yyyymmdd" into a day number. Blank, short or impossible dates all give 0, the blank date,
// so a damaged date field sorts and compares like an empty one. Bytes after the eighth are
// ignored.
long julianFromText(const char* p, std::size_t n)
{
    if (n < 8) return 0;
    int y = digits(p, 4), m = digits(p + 4, 2), d = digits(p + 6, 2);
    if (y < 0 || m < 0 || d < 0 || !validDate(y, m, d)) return 0;
    return julianDay(y, m, d);
}

// ---------------------------------------------------------------------------
// Nodes

namespace {
// What a node computes. A new operation needs its place in the parser, where type and longest
// length are set, and a case in evalNode that keeps to that length.
enum class Op : uint8_t {
    Field,
    Const,
    Add,
    Sub,
    Mul,
    Div,
    Mod,
    Neg,
    Eq,
    EqExact,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
    Contains,
    And,
    Or,
    Not,
    Upper,
    Lower,
    Substr,
    Left,
    Right,
    Ltrim,
    Rtrim,
    Alltrim,
    Str,
    Val,
    Dtos,
    Dtoc,
    Ctod,
    Stod,
    Date,
    Year,
    Month,
    Day,
    Iif,
    Deleted,
    Recno,
    Empty,
    Len,
    Space,
    Replicate,
    At,
    Padl,
    Padr,
};
} // namespace

// One operation, constant or field reference. Children are indexes into nodes_ and not pointers,
// since the vector moves its elements as it grows. A child is added before its parent, so its
// index is the lower one, and each node has at most one parent.
struct Expr::Node {
    Op op = Op::Const;
    // Result type: C text, N number, D date, L logical. It is settled while parsing, so evaluation
    // does no type checks.
    char type = 'L';
    // An upper bound for text, on which the buffer sizes rest: evaluation may give a shorter text,
    // never a longer one. For numbers and dates it is a nominal 8.
    int len = 0; // longest text result
    // Unused places hold -1. A field node has no children and keeps the field's width in kid[2].
    int kid[3] = {-1, -1, -1};
    int nkids = 0;
    int offset = 0; // field: offset in the record; Const C: offset in consts_
    char ftype = 'C'; // field type
    double num = 0; // Const N/D
    bool log = false; // Const L
    // Given out by ExprParser::run, and meaningful only for text nodes other than fields and
    // constants, which point at bytes that exist already.
    int buf = 0; // offset of the result buffer
};

// ---------------------------------------------------------------------------
// Parser

class ExprParser {
public:
    // The parser fills e in place and keeps only references, so the table, the text and e must
    // outlive it. The finished expression holds its own copies of constants and field offsets.
    ExprParser(const Table& t, std::string_view s, Expr& e) : t_(t), s_(s), e_(e) { }

    // Parses the whole text: 0, or the first error code. Anything left unread after a complete
    // expression is a syntax error, as in "A B".
    int run()
    {
        int root = parseOr();
        if (err_) return err_;
        skipBlanks();
        if (p_ != s_.size()) return e4expr;
        e_.root_ = root;
        // Result buffers for the text nodes.
        std::size_t total = 0;
        // Each computed text gets a slice of its own, so that evaluating one operand cannot
        // overwrite another that its parent still needs. For UPPER(A) + B with A 10 and B 5 wide,
        // UPPER takes offset 0 and the sum offset 10, 25 bytes in all.
        for (Expr::Node& n : e_.nodes_) {
            if (n.type == 'C' && n.op != Op::Field && n.op != Op::Const) {
                n.buf = static_cast<int>(total);
                total += static_cast<std::size_t>(n.len);
            }
        }
        // Caps the scratch memory at one megabyte. Nested concatenations count in full at each
        // level, so a long chain of wide fields can reach this although its final text is much
        // shorter.
        if (total > (1u << 20)) return e4expr;
        // The extra byte keeps the buffer non-empty when no node needs a slice.
        e_.buf_.assign(total + 1, ' ');
        return 0;
    }

private:
    // Longest text for STR, SPACE, REPLICATE, PADL and PADR. It is also what they reserve when the
    // width or count is not a constant and so is unknown until evaluation.
    static constexpr int kMaxText = 254;
    // Bounds the recursion of the parser on the call stack. parseOr, parseNot and parseUnary each
    // count one, so a parenthesis or a function call costs three levels and 65 nested parentheses
    // still pass.
    static constexpr int kMaxDepth = 200;

    // Records the first error and returns -1 in place of a node index. Later failures that follow
    // from it do not replace the code. A caller must look at err_ before it passes a result to
    // node(), because -1 would index outside the vector.
    int fail(int code)
    {
        if (!err_) err_ = code;
        return -1;
    }

    void skipBlanks()
    {
        while (p_ < s_.size() && (s_[p_] == ' ' || s_[p_] == '\t' || s_[p_] == '\r' || s_[p_] == '\n')) ++p_;
    }

    // Folds ASCII letters only, which is enough for keywords and function names; bytes above 127
    // stay as they are.
    static char up(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

    // Matches a keyword such as ".AND." case-insensitively at the current position.
    bool word(const char* w)
    {
        // Leading blanks are consumed even when the word does not match, which is harmless between
        // tokens. The word to match must be given in capitals, since only the source side is
        // folded.
        skipBlanks();
        std::size_t n = std::strlen(w);
        if (p_ + n > s_.size()) return false;
        for (std::size_t i = 0; i < n; ++i)
            if (up(s_[p_ + i]) != w[i]) return false;
        // No boundary is checked after the match, so where one operator begins another, the longer
        // one has to be tried first.
        p_ += n;
        return true;
    }

    bool peekChar(char c)
    {
        skipBlanks();
        return p_ < s_.size() && s_[p_] == c;
    }

    int add(Expr::Node n)
    {
        // Bounds more than memory. A chain such as A+B+C+... is built by a loop and does not count
        // towards kMaxDepth, yet evalNode recurses down its left side, so the node count is what
        // limits that recursion.
        if (e_.nodes_.size() > 4000) return fail(e4expr);
        e_.nodes_.push_back(n);
        return static_cast<int>(e_.nodes_.size()) - 1;
    }

    // The reference holds only until the next add(), which may move the nodes; copy out what is
    // needed before adding.
    Expr::Node& node(int i) { return e_.nodes_[static_cast<std::size_t>(i)]; }

    int binary(Op op, char type, int len, int a, int b)
    {
        Expr::Node n;
        n.op = op;
        n.type = type;
        n.len = len;
        n.kid[0] = a;
        n.kid[1] = b;
        n.nkids = 2;
        return add(n);
    }

    // Entry of the grammar and its loosest level. Binding grows tighter through parseAnd,
    // parseNot, parseCmp, parseAdd, parseMul and parseUnary to parsePrimary. Parentheses and
    // function arguments come back in here, so they may hold any expression.
    int parseOr()
    {
        // The early returns on errors leave depth_ raised, which does not matter because the first
        // error ends the whole parse.
        if (++depth_ > kMaxDepth) return fail(e4expr);
        int a = parseAnd();
        while (!err_ && word(".OR.")) {
            int b = parseAnd();
            if (err_) break;
            if (node(a).type != 'L' || node(b).type != 'L') return fail(e4exprType);
            // The result becomes the left operand of the next round, so A .OR. B .OR. C groups as
            // (A .OR. B) .OR. C.
            a = binary(Op::Or, 'L', 1, a, b);
        }
        --depth_;
        return a;
    }

    int parseAnd()
    {
        int a = parseNot();
        while (!err_ && word(".AND.")) {
            int b = parseNot();
            if (err_) break;
            if (node(a).type != 'L' || node(b).type != 'L') return fail(e4exprType);
            a = binary(Op::And, 'L', 1, a, b);
        }
        return a;
    }

    // Negation binds looser than comparison: .NOT. A = B means .NOT. (A = B). It recurses into
    // itself, so repeated negations work and each one counts towards the depth limit.
    int parseNot()
    {
        if (++depth_ > kMaxDepth) return fail(e4expr);
        int r;
        skipBlanks();
        // A "!" followed by "=" is the not-equal operator and must not be taken for a negation.
        bool bang = p_ < s_.size() && s_[p_] == '!' && !(p_ + 1 < s_.size() && s_[p_ + 1] == '=');
        if (bang || word(".NOT.")) {
            if (bang) ++p_;
            int a = parseNot();
            if (err_) return -1;
            if (node(a).type != 'L') return fail(e4exprType);
            Expr::Node n;
            n.op = Op::Not;
            n.type = 'L';
            n.len = 1;
            n.kid[0] = a;
            n.nkids = 1;
            r = add(n);
        } else {
            r = parseCmp();
        }
        --depth_;
        return r;
    }

    // Takes at most one comparison. In A = B = C the second "=" stays unread and ends as a syntax
    // error, while (A = B) = C is accepted when C is logical.
    int parseCmp()
    {
        int a = parseAdd();
        if (err_) return -1;
        skipBlanks();
        Op op;
        // Two-character operators come before their one-character beginnings. If "<" were tried
        // before "<=", the "=" would be left over and the right operand would fail to parse.
        if (word("=="))
            op = Op::EqExact;
        else if (word("<>") || word("!=") || word("#"))
            op = Op::Ne;
        else if (word("<="))
            op = Op::Le;
        else if (word(">="))
            op = Op::Ge;
        else if (word("="))
            op = Op::Eq;
        else if (word("<"))
            op = Op::Lt;
        else if (word(">"))
            op = Op::Gt;
        else if (word("$"))
            op = Op::Contains;
        else
            return a;
        int b = parseAdd();
        if (err_) return -1;
        char ta = node(a).type, tb = node(b).type;
        // Nothing is converted between types: a number compared with a text needs STR or VAL in
        // the expression.
        if (ta != tb) return fail(e4exprType);
        if (op == Op::Contains && ta != 'C') return fail(e4exprType);
        // Logical values have no order, so only equality and inequality are allowed. evalNode
        // relies on this, as its comparison of logicals tells just equal from different.
        if (ta == 'L' && op != Op::Eq && op != Op::Ne && op != Op::EqExact) return fail(e4exprType);
        return binary(op, 'L', 1, a, b);
    }

    // Sums, differences and joined texts, grouped from the left. Besides C with C and N with N, a
    // date may be moved by a number of days (D+N, N+D, D-N), and D-D gives the number of days
    // between. N-D and D+D are type errors.
    int parseAdd()
    {
        int a = parseMul();
        while (!err_) {
            skipBlanks();
            if (p_ >= s_.size() || (s_[p_] != '+' && s_[p_] != '-')) break;
            bool plus = s_[p_++] == '+';
            int b = parseMul();
            if (err_) return -1;
            char ta = node(a).type, tb = node(b).type;
            char type;
            int len = 8;
            if (ta == 'C' && tb == 'C') {
                type = 'C';
                // The bounds add up for "-" as well, because it moves the left side's trailing
                // blanks and does not drop them.
                len = node(a).len + node(b).len;
                if (len > 65535) return fail(e4expr);
            } else if (ta == 'N' && tb == 'N') {
                type = 'N';
            } else if (ta == 'D' && tb == 'N') {
                type = 'D';
            } else if (ta == 'N' && tb == 'D' && plus) {
                type = 'D';
            } else if (ta == 'D' && tb == 'D' && !plus) {
                type = 'N';
            } else {
                return fail(e4exprType);
            }
            a = binary(plus ? Op::Add : Op::Sub, type, len, a, b);
        }
        return a;
    }

    int parseMul()
    {
        int a = parseUnary();
        while (!err_) {
            skipBlanks();
            if (p_ >= s_.size() || (s_[p_] != '*' && s_[p_] != '/' && s_[p_] != '%')) break;
            char c = s_[p_++];
            int b = parseUnary();
            if (err_) return -1;
            if (node(a).type != 'N' || node(b).type != 'N') return fail(e4exprType);
            a = binary(c == '*' ? Op::Mul : c == '/' ? Op::Div : Op::Mod, 'N', 8, a, b);
        }
        return a;
    }

    // Handles signs in front of a number, recursing so that "--5" works. A minus builds a Neg node
    // even over a literal, so -5 does not count as a constant when function() sizes its result; a
    // plus adds no node and +5 still does.
    int parseUnary()
    {
        if (++depth_ > kMaxDepth) return fail(e4expr);
        skipBlanks();
        int r;
        if (p_ < s_.size() && (s_[p_] == '-' || s_[p_] == '+')) {
            bool neg = s_[p_++] == '-';
            int a = parseUnary();
            if (err_) return -1;
            if (node(a).type != 'N') return fail(e4exprType);
            if (neg) {
                Expr::Node n;
                n.op = Op::Neg;
                n.type = 'N';
                n.len = 8;
                n.kid[0] = a;
                n.nkids = 1;
                r = add(n);
            } else {
                r = a;
            }
        } else {
            r = parsePrimary();
        }
        --depth_;
        return r;
    }

    int constText(std::string_view text)
    {
        Expr::Node n;
        n.op = Op::Const;
        n.type = 'C';
        n.len = static_cast<int>(text.size());
        // An offset, since consts_ may move its bytes when a later constant is appended.
        n.offset = static_cast<int>(e_.consts_.size());
        e_.consts_.append(text.data(), text.size());
        return add(n);
    }

    int constNum(char type, double v)
    {
        Expr::Node n;
        n.op = Op::Const;
        n.type = type;
        n.len = 8;
        n.num = v;
        return add(n);
    }

    int constLog(bool v)
    {
        Expr::Node n;
        n.op = Op::Const;
        n.type = 'L';
        n.len = 1;
        n.log = v;
        return add(n);
    }

    // Parses one operand: a parenthesis, a literal, or a name that identifier() resolves. The
    // first character decides which, and each branch either consumes its whole token or fails.
    int parsePrimary()
    {
        skipBlanks();
        if (p_ >= s_.size()) return fail(e4expr);
        char c = s_[p_];
        if (c == '(') {
            ++p_;
            int a = parseOr();
            if (err_) return -1;
            if (!word(")")) return fail(e4expr);
            return a;
        }
        if (c == '\'' || c == '"' || c == '[') {
            // There is no escape for the closing mark. A text that holds one kind of quote is
            // written inside another kind or in brackets, as in [it's "so"].
            char close = c == '[' ? ']' : c;
            std::size_t end = s_.find(close, p_ + 1);
            if (end == std::string_view::npos) return fail(e4expr);
            std::string_view text = s_.substr(p_ + 1, end - p_ - 1);
            p_ = end + 1;
            return constText(text);
        }
        if (c == '{') {
            std::size_t end = s_.find('}', p_ + 1);
            if (end == std::string_view::npos) return fail(e4expr);
            std::string_view d = s_.substr(p_ + 1, end - p_ - 1);
            p_ = end + 1;
            return dateLiteral(d);
        }
        // This test precedes the one for logical constants, so that ".5" is read as a number and
        // ".T." is not. Signs belong to parseUnary, and exponents are not part of a number.
        if ((c >= '0' && c <= '9') || (c == '.' && p_ + 1 < s_.size() && s_[p_ + 1] >= '0' && s_[p_ + 1] <= '9')) {
            std::size_t b = p_;
            while (p_ < s_.size() && ((s_[p_] >= '0' && s_[p_] <= '9') || s_[p_] == '.')) ++p_;
            double v = 0;
            auto r = std::from_chars(s_.data() + b, s_.data() + p_, v);
            // The number must use up all the characters scanned: "1.2.3" stops after "1.2" and is
            // refused.
            if (r.ec != std::errc() || r.ptr != s_.data() + p_) return fail(e4expr);
            return constNum('N', v);
        }
        if (c == '.') {
            if (word(".TRUE.") || word(".T.") || word(".Y.")) return constLog(true);
            if (word(".FALSE.") || word(".F.") || word(".N.")) return constLog(false);
            return fail(e4expr);
        }
        if (isIdentStart(c)) return identifier();
        return fail(e4expr);
    }

    static bool isIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
    static bool isIdent(char c) { return isIdentStart(c) || (c >= '0' && c <= '9'); }

    // Takes yyyymmdd or yyyy-mm-dd, with "/" or "." also allowed as separator, after dropping
    // blanks and "^". So {^2024-01-31} becomes "2024-01-31". Empty braces give the blank date 0.
    // Forms with the year last leave the parts at -1 and fail in validDate.
    int dateLiteral(std::string_view d)
    {
        std::string t;
        for (char ch : d)
            if (ch != ' ' && ch != '^') t += ch;
        if (t.empty()) return constNum('D', 0);
        int y = -1, m = -1, dd = -1;
        if (t.size() == 8 && digits(t.data(), 8) >= 0) {
            y = digits(t.data(), 4);
            m = digits(t.data() + 4, 2);
            dd = digits(t.data() + 6, 2);
        } else if (t.size() == 10 && (t[4] == '-' || t[4] == '/' || t[4] == '.')) {
            y = digits(t.data(), 4);
            m = digits(t.data() + 5, 2);
            dd = digits(t.data() + 8, 2);
        }
        if (!validDate(y, m, dd)) return fail(e4expr);
        return constNum('D', static_cast<double>(julianDay(y, m, dd)));
    }

    // Resolves a name to a function call, a field, or a field qualified by the table's alias. The
    // name counts as a function only when "(" follows, blanks allowed, so a field may share a
    // function's name.
    int identifier()
    {
        std::size_t b = p_;
        while (p_ < s_.size() && isIdent(s_[p_])) ++p_;
        std::string name(s_.substr(b, p_ - b));
        for (char& ch : name) ch = up(ch);
        // alias->field or alias.field
        std::size_t save = p_;
        skipBlanks();
        bool arrow = p_ + 1 < s_.size() && s_[p_] == '-' && s_[p_ + 1] == '>';
        // A dot may also begin an operator: in A.AND.B the text after A is a keyword and not a
        // field of alias A.
        bool dot = !arrow && p_ + 1 < s_.size() && s_[p_] == '.' && isIdentStart(s_[p_ + 1]) && !keywordAt(p_);
        if (arrow || dot) {
            std::string alias = t_.alias();
            for (char& ch : alias) ch = up(ch);
            if (name == alias) {
                p_ += arrow ? 2 : 1;
                skipBlanks();
                std::size_t fb = p_;
                while (p_ < s_.size() && isIdent(s_[p_])) ++p_;
                if (fb == p_) return fail(e4expr);
                return fieldNode(std::string(s_.substr(fb, p_ - fb)));
            }
            // An arrow after a foreign alias can only mean another table's field, which this
            // expression cannot reach. A dot after an unknown name falls through instead, and the
            // name is tried as a field of this table.
            if (arrow) return fail(e4exprField);
        }
        p_ = save;
        if (peekChar('(')) return function(name);
        return fieldNode(name);
    }

    bool keywordAt(std::size_t at) const
    {
        static const char* words[] = {".AND.", ".OR.", ".NOT.", ".T.", ".F.", ".TRUE.", ".FALSE.", ".Y.", ".N."};
        for (const char* w : words) {
            std::size_t n = std::strlen(w);
            if (at + n > s_.size()) continue;
            bool ok = true;
            for (std::size_t i = 0; i < n && ok; ++i) ok = up(s_[at + i]) == w[i];
            if (ok) return true;
        }
        return false;
    }

    // Ties a name to the field's offset, type and width in the record. The node holds just these
    // numbers, so the expression fits only records of the layout it was parsed for.
    int fieldNode(const std::string& name)
    {
        int n = t_.fieldNumber(name);
        if (n <= 0) return fail(e4exprField);
        const Field* f = t_.fieldAt(n);
        Expr::Node node;
        node.op = Op::Field;
        node.offset = f->offset();
        node.ftype = f->type();
        switch (f->type()) {
            case 'N':
            case 'F':
                node.type = 'N';
                node.len = 8;
                break;
            case 'D':
                node.type = 'D';
                node.len = 8;
                break;
            case 'L':
                node.type = 'L';
                node.len = 1;
                break;
            case 'M':
            // Memo fields are refused because the record holds their block number and not their
            // text.
            case 'G': return fail(e4exprType);
            default:
                // Other type letters are treated as text over the field's raw bytes.
                node.type = 'C';
                node.len = f->len();
                break;
        }
        node.nkids = f->len(); // the field length, kept for evaluation
        // The width in bytes, which evalNode needs to read the field. It cannot come from len,
        // which is 8 for numbers whatever their width.
        node.kid[2] = f->len();
        node.nkids = 0;
        return add(node);
    }

    struct Fn {
        const char* name;
        Op op;
        int minArgs, maxArgs;
    };

    // Parses a call once its name has been read: finds the function, collects the arguments,
    // checks their number and types, and derives the type and longest length of the result.
    int function(const std::string& name)
    {
        static const Fn fns[] = {
            {"UPPER", Op::Upper, 1, 1},     {"LOWER", Op::Lower, 1, 1},
            {"SUBSTR", Op::Substr, 2, 3},   {"LEFT", Op::Left, 2, 2},
            {"RIGHT", Op::Right, 2, 2},     {"LTRIM", Op::Ltrim, 1, 1},
            {"RTRIM", Op::Rtrim, 1, 1},     {"TRIM", Op::Rtrim, 1, 1},
            {"ALLTRIM", Op::Alltrim, 1, 1}, {"STR", Op::Str, 1, 3},
            {"VAL", Op::Val, 1, 1},         {"DTOS", Op::Dtos, 1, 1},
            {"DTOC", Op::Dtoc, 1, 1},       {"CTOD", Op::Ctod, 1, 1},
            {"STOD", Op::Stod, 1, 1},       {"DATE", Op::Date, 0, 0},
            {"YEAR", Op::Year, 1, 1},       {"MONTH", Op::Month, 1, 1},
            {"DAY", Op::Day, 1, 1},         {"IIF", Op::Iif, 3, 3},
            {"DELETED", Op::Deleted, 0, 0}, {"RECNO", Op::Recno, 0, 0},
            {"EMPTY", Op::Empty, 1, 1},     {"LEN", Op::Len, 1, 1},
            {"SPACE", Op::Space, 1, 1},     {"REPLICATE", Op::Replicate, 2, 2},
            {"AT", Op::At, 2, 2},           {"PADL", Op::Padl, 2, 3},
            {"PADR", Op::Padr, 2, 3},
        };
        // An exact name wins. Otherwise four or more letters that begin a name stand for it, as
        // REPL for REPLICATE or SUBS for SUBSTR, and the first match in table order is taken, so
        // the order decides between names with a common beginning.
        const Fn* fn = nullptr;
        for (const Fn& f : fns)
            if (name == f.name) fn = &f;
        if (!fn && name.size() >= 4)
            for (const Fn& f : fns)
                if (std::strncmp(f.name, name.c_str(), name.size()) == 0 && std::strlen(f.name) > name.size()) {
                    fn = &f;
                    break;
                }
        if (!fn) return fail(e4exprFunc);
        word("(");
        int args[3] = {-1, -1, -1};
        int n = 0;
        if (!word(")")) {
            for (;;) {
                // Checked before the argument is stored, since args and Node::kid have three
                // places.
                if (n >= 3) return fail(e4expr);
                args[n++] = parseOr();
                if (err_) return -1;
                if (word(")")) break;
                if (!word(",")) return fail(e4expr);
            }
        }
        if (n < fn->minArgs || n > fn->maxArgs) return fail(e4expr);
        auto type = [&](int i) { return node(args[i]).type; };
        // Tells whether an argument's value is known now, so that the result's length can be
        // narrowed; otherwise the widest possible length is taken.
        auto isConst = [&](int i) { return i < n && node(args[i]).op == Op::Const; };
        // A constant count, width or position far outside an int's range stands for
        // "as many as there are" or "none", as at evaluation; never a cast past int.
        auto constInt = [&](int i) {
            // Must truncate the way countOf does at evaluation. A narrower bound here would cut
            // the text, because evalNode clamps its lengths to the one computed here.
            const double v = node(args[i]).num;
            constexpr double kLimit = 1e9;
            if (!(v > -kLimit)) return v < 0 ? static_cast<int>(-kLimit) : 0;
            return v < kLimit ? static_cast<int>(v) : static_cast<int>(kLimit);
        };
        Expr::Node r;
        r.op = fn->op;
        r.nkids = n;
        for (int i = 0; i < n; ++i) r.kid[i] = args[i];
        // An argument that was left out passes, so optional ones need no case of their own; the
        // argument count has been checked above.
        auto want = [&](int i, char t) { return i >= n || type(i) == t; };
        switch (fn->op) {
            case Op::Upper:
            case Op::Lower:
            case Op::Ltrim:
            case Op::Rtrim:
            case Op::Alltrim:
                if (!want(0, 'C')) return fail(e4exprType);
                r.type = 'C';
                r.len = node(args[0]).len;
                break;
            case Op::Substr: {
                if (!want(0, 'C') || !want(1, 'N') || !want(2, 'N')) return fail(e4exprType);
                r.type = 'C';
                int sl = node(args[0]).len;
                int len = sl;
                // What remains from the start position on; positions 0 and 1 both mean the first
                // character. For a text of 10, SUBSTR(X, 8, 5) leaves 10 - 7 = 3, and the
                // requested 5 cannot widen it.
                if (isConst(1)) len = std::max(0, sl - std::max(0, constInt(1) - 1));
                if (n == 3 && isConst(2)) len = std::min(len, std::max(0, constInt(2)));
                r.len = len;
                break;
            }
            case Op::Left:
            case Op::Right:
                if (!want(0, 'C') || !want(1, 'N')) return fail(e4exprType);
                r.type = 'C';
                r.len = node(args[0]).len;
                if (isConst(1)) r.len = std::min(r.len, std::max(0, constInt(1)));
                break;
            case Op::Str:
                if (!want(0, 'N') || !want(1, 'N') || !want(2, 'N')) return fail(e4exprType);
                r.type = 'C';
                // Without a width STR gives 10 characters. A constant width is taken exactly, and
                // a computed one reserves kMaxText.
                r.len = n >= 2 ? (isConst(1) ? std::clamp(constInt(1), 0, kMaxText) : kMaxText) : 10;
                break;
            case Op::Val:
                if (!want(0, 'C')) return fail(e4exprType);
                r.type = 'N';
                r.len = 8;
                break;
            case Op::Dtos:
            case Op::Dtoc:
                if (!want(0, 'D')) return fail(e4exprType);
                r.type = 'C';
                r.len = 8;
                break;
            case Op::Ctod:
            case Op::Stod:
                if (!want(0, 'C')) return fail(e4exprType);
                r.type = 'D';
                r.len = 8;
                break;
            case Op::Date:
                r.type = 'D';
                r.len = 8;
                break;
            case Op::Year:
            case Op::Month:
            case Op::Day:
                if (!want(0, 'D')) return fail(e4exprType);
                r.type = 'N';
                r.len = 8;
                break;
            case Op::Iif: {
                // Both branches must share a type, since the node has one type fixed at parse
                // time. The longer branch sets the length, and evalNode pads a shorter text up to
                // it.
                if (!want(0, 'L') || type(1) != type(2)) return fail(e4exprType);
                r.type = type(1);
                r.len = std::max(node(args[1]).len, node(args[2]).len);
                break;
            }
            case Op::Deleted:
                r.type = 'L';
                r.len = 1;
                break;
            case Op::Recno:
                r.type = 'N';
                r.len = 8;
                break;
            case Op::Empty:
                r.type = 'L';
                r.len = 1;
                break;
            case Op::Len:
                if (!want(0, 'C')) return fail(e4exprType);
                r.type = 'N';
                r.len = 8;
                break;
            case Op::Space:
                if (!want(0, 'N')) return fail(e4exprType);
                r.type = 'C';
                r.len = isConst(0) ? std::clamp(constInt(0), 0, kMaxText) : kMaxText;
                break;
            case Op::Replicate:
                if (!want(0, 'C') || !want(1, 'N')) return fail(e4exprType);
                r.type = 'C';
                // Multiplied as long long: a count may be as high as a billion, and times a text
                // length that would overflow an int before the clamp.
                r.len = isConst(1) ? static_cast<int>(
                            std::clamp<long long>(static_cast<long long>(constInt(1)) * node(args[0]).len, 0, kMaxText))
                                   : kMaxText;
                break;
            case Op::At:
                if (!want(0, 'C') || !want(1, 'C')) return fail(e4exprType);
                r.type = 'N';
                r.len = 8;
                break;
            case Op::Padl:
            case Op::Padr:
                if (!want(0, 'C') || !want(1, 'N') || !want(2, 'C')) return fail(e4exprType);
                r.type = 'C';
                r.len = isConst(1) ? std::clamp(constInt(1), 0, kMaxText) : kMaxText;
                break;
            default: return fail(e4expr);
        }
        return add(r);
    }

    const Table& t_;
    std::string_view s_;
    Expr& e_;
    std::size_t p_ = 0;
    int err_ = 0;
    int depth_ = 0;
};

// Returns the parsed expression, or nullptr with the negative code in *error; error may be null.
// The text is copied, so the caller's buffer may go away afterwards.
std::unique_ptr<Expr> Expr::parse(const Table& t, std::string_view text, int* error)
{
    auto e = std::unique_ptr<Expr>(new Expr());
    e->source_.assign(text.data(), text.size());
    e->nodes_.reserve(16);
    ExprParser p(t, text, *e);
    int rc = p.run();
    if (rc < 0) {
        if (error) *error = rc;
        return nullptr;
    }
    if (error) *error = 0;
    return e;
}

Expr::~Expr() = default;

char Expr::type() const { return nodes_[static_cast<std::size_t>(root_)].type; }
// The longest text the expression can give. A trimmed text may come out shorter for a given
// record.
int Expr::length() const { return nodes_[static_cast<std::size_t>(root_)].len; }

// Evaluates over a record image that starts with its deletion byte. Although the method is const,
// it writes to the shared scratch buffer: a second evaluation of the same expression overwrites a
// text result of the first, and two threads must not evaluate one expression at the same time.
void Expr::eval(const char* rec, long recNo, Value& out) const { evalNode(root_, rec, recNo, out); }

bool Expr::isTrue(const char* rec, long recNo) const
{
    Value v;
    evalNode(root_, rec, recNo, v);
    // An expression that is not logical counts as false.
    return v.type == 'L' && v.l;
}

// ---------------------------------------------------------------------------
// Evaluation

namespace {

// Reads the number at the start of a fixed-width text without needing a NUL at its end. Leading
// blanks and NULs are skipped and whatever follows the number is ignored, so "  12.50 " gives
// 12.5, while blanks or asterisks give 0.
double parseNumber(const char* p, int len)
{
    const char* e = p + len;
    while (p < e && (*p == ' ' || *p == '\0')) ++p;
    bool neg = false;
    // The sign is taken by hand because std::from_chars does not accept a leading "+".
    if (p < e && (*p == '-' || *p == '+')) {
        neg = *p == '-';
        ++p;
    }
    const char* b = p;
    while (p < e && ((*p >= '0' && *p <= '9') || *p == '.')) ++p;
    double v = 0;
    if (p > b) {
        auto r = std::from_chars(b, p, v);
        if (r.ec != std::errc()) v = 0;
    }
    return neg ? -v : v;
}

// Compares left with right over right's length, the left padded with blanks.
int cmpText(const char* a, int la, const char* b, int lb)
{
    // Only the right side's length counts: "ABC" against "AB" is equal, "AB" against "ABC" is less
    // because the blank sorts before "C", and an empty right side equals everything.
    for (int i = 0; i < lb; ++i) {
        // Compared as unsigned bytes, so that CP1250 letters above 127 sort after ASCII and not
        // before it.
        unsigned char ca = i < la ? static_cast<unsigned char>(a[i]) : ' ';
        unsigned char cb = static_cast<unsigned char>(b[i]);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return 0;
}

// A number used as a count, width or position: truncated toward zero and held within
// a billion either way, so that a huge or undefined value converts safely and stays
// beyond any text's length.
int countOf(double v)
{
    constexpr double kLimit = 1e9;
    if (!(v > -kLimit)) return v < 0 ? static_cast<int>(-kLimit) : 0; // NaN counts as zero
    return v < kLimit ? static_cast<int>(v) : static_cast<int>(kLimit);
}

// A positive date value as a day number the calendar arithmetic can take: days past
// a hundred billion (some 270 million years) count as that day.
long dayOf(double v)
{
    // Needs a long of 64 bits: the day itself, and four times it inside civilDate, go beyond 32
    // bits.
    constexpr double kLastDay = 1e11;
    return v < kLastDay ? static_cast<long>(v) : static_cast<long>(kLastDay);
}

} // namespace

// Writes v right-aligned into exactly width bytes, with no NUL after them, and returns the width,
// or 0 when it is not positive. A number that does not fit, one from 1e300 up in size, an infinity
// or a NaN fills the field with asterisks: 12345 in width 4 gives "****".
int formatFixed(char* out, int width, double v, int dec)
{
    // Room for the longest case let through below: a sign, 300 digits, the point and 18 decimals.
    char buf[420];
    int n = -1;
    if (width <= 0) return 0;
    if (dec < 0) dec = 0;
    if (dec > 18) dec = 18;
    if (std::isfinite(v) && std::fabs(v) < 1e300) {
        auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, dec);
        if (r.ec == std::errc()) n = static_cast<int>(r.ptr - buf);
    }
    // A small negative value may round to zero, and its minus is dropped. For -0.001 with 2
    // decimals the buffer holds "-0.00", which becomes "0.00". This happens before the width
    // check, so the sign cannot push a zero out of its field.
    if (n > 0 && buf[0] == '-') {
        bool zero = true;
        for (int i = 1; i < n; ++i)
            if (buf[i] >= '1' && buf[i] <= '9') zero = false;
        if (zero) {
            std::memmove(buf, buf + 1, static_cast<std::size_t>(n - 1));
            --n;
        }
    }
    if (n < 0 || n > width) {
        std::memset(out, '*', static_cast<std::size_t>(width));
    } else {
        std::memset(out, ' ', static_cast<std::size_t>(width - n));
        std::memcpy(out + (width - n), buf, static_cast<std::size_t>(n));
    }
    return width;
}

// Computes node i into out, evaluating its children first. Just the members of out that belong to
// the node's type are set. A text result is never longer than the node's len, and on this rest all
// the copies into buf, whose slice has that size.
void Expr::evalNode(int i, const char* rec, long recNo, Value& out) const
{
    const Node& n = nodes_[static_cast<std::size_t>(i)];
    char* buf = buf_.data() + n.buf;
    Value a, b, c;
    auto kid = [&](int k, Value& v) { evalNode(n.kid[k], rec, recNo, v); };
    out.type = n.type;
    switch (n.op) {
        case Op::Field: {
            const char* p = rec + n.offset;
            int len = n.kid[2];
            switch (n.type) {
                case 'C':
                    out.s = p;
                    out.len = len;
                    break;
                case 'N': out.n = parseNumber(p, len); break;
                case 'D': out.n = static_cast<double>(julianFromText(p, static_cast<std::size_t>(len))); break;
                // Any other byte, the blank of an unset field included, is false.
                case 'L': out.l = *p == 'T' || *p == 't' || *p == 'Y' || *p == 'y'; break;
            }
            return;
        }
        case Op::Const:
            if (n.type == 'C') {
                out.s = consts_.data() + n.offset;
                out.len = n.len;
            } else if (n.type == 'L') {
                out.l = n.log;
            } else {
                out.n = n.num;
            }
            return;
        case Op::Add:
        case Op::Sub:
            kid(0, a);
            kid(1, b);
            if (n.type == 'C') {
                if (n.op == Op::Add) {
                    // Actual lengths are used, so a trimmed left side moves the right one up: with
                    // NAME holding "AB" padded to 10, RTRIM(NAME) + "X" gives "ABX".
                    std::memcpy(buf, a.s, static_cast<std::size_t>(a.len));
                    std::memcpy(buf + a.len, b.s, static_cast<std::size_t>(b.len));
                } else {
                    // The left side's trailing blanks move to the end.
                    int keep = a.len;
                    while (keep > 0 && a.s[keep - 1] == ' ') --keep;
                    // "AB  " - "CD" gives "ABCD  ": keep is 2, the right side follows there, and
                    // the two blanks fill the end, so the total length is that of a plain join.
                    std::memcpy(buf, a.s, static_cast<std::size_t>(keep));
                    std::memcpy(buf + keep, b.s, static_cast<std::size_t>(b.len));
                    std::memset(buf + keep + b.len, ' ', static_cast<std::size_t>(a.len - keep));
                }
                out.s = buf;
                out.len = a.len + b.len;
            } else if (n.type == 'D' && a.type == 'D' && a.n == 0) {
                out.n = 0; // a blank date stays blank
            } else if (n.type == 'D' && b.type == 'D' && b.n == 0) {
                out.n = 0;
            } else {
                // Also serves dates, which are day numbers: 2000-01-01 is 2451545, and adding 31
                // gives the number of 2000-02-01.
                out.n = n.op == Op::Add ? a.n + b.n : a.n - b.n;
            }
            return;
        case Op::Mul:
            kid(0, a);
            kid(1, b);
            out.n = a.n * b.n;
            return;
        case Op::Div:
            kid(0, a);
            kid(1, b);
            // Division by zero gives 0 instead of an infinity, so a key or filter stays an
            // ordinary number; Mod does the same.
            out.n = b.n == 0 ? 0 : a.n / b.n;
            return;
        case Op::Mod:
            kid(0, a);
            kid(1, b);
            // The floor makes the result take the divisor's sign: -7 % 3 is -7 - 3 * (-3) = 2,
            // where C's fmod would give -1.
            out.n = b.n == 0 ? 0 : a.n - b.n * std::floor(a.n / b.n);
            return;
        case Op::Neg:
            kid(0, a);
            out.n = -a.n;
            return;
        case Op::Eq:
        case Op::EqExact:
        case Op::Ne:
        case Op::Lt:
        case Op::Gt:
        case Op::Le:
        case Op::Ge: {
            kid(0, a);
            kid(1, b);
            int cmp = 0;
            if (a.type == 'C') {
                if (n.op == Op::EqExact) {
                    // For texts "==" compares the full lengths, trailing blanks included, whereas
                    // "=" stops at the right side's length. A field of 10 holding "AB" is "=" to
                    // "AB" but not "==" to it.
                    out.l = a.len == b.len && std::memcmp(a.s, b.s, static_cast<std::size_t>(a.len)) == 0;
                    return;
                }
                cmp = cmpText(a.s, a.len, b.s, b.len);
            } else if (a.type == 'L') {
                // Gives 0 or 1 without an order, which suffices because parseCmp lets no ordering
                // operator through for logicals.
                cmp = a.l == b.l ? 0 : 1;
            } else {
                cmp = a.n < b.n ? -1 : a.n > b.n ? 1 : 0;
            }
            switch (n.op) {
                case Op::Eq:
                case Op::EqExact: out.l = cmp == 0; break;
                case Op::Ne: out.l = cmp != 0; break;
                case Op::Lt: out.l = cmp < 0; break;
                case Op::Gt: out.l = cmp > 0; break;
                case Op::Le: out.l = cmp <= 0; break;
                default: out.l = cmp >= 0; break;
            }
            return;
        }
        case Op::Contains: {
            kid(0, a);
            kid(1, b);
            out.l = false;
            // An empty text is contained in nothing. The left operand is what is looked for, the
            // right one is searched.
            if (a.len == 0 || a.len > b.len) return;
            for (int k = 0; k + a.len <= b.len; ++k)
                if (std::memcmp(b.s + k, a.s, static_cast<std::size_t>(a.len)) == 0) {
                    out.l = true;
                    return;
                }
            return;
        }
        case Op::And:
            kid(0, a);
            // The right side is skipped once the left one decides. Evaluation has no side effects
            // beyond the scratch buffer, so this saves work without changing the result.
            if (!a.l) {
                out.l = false;
                return;
            }
            kid(1, b);
            out.l = b.l;
            return;
        case Op::Or:
            kid(0, a);
            if (a.l) {
                out.l = true;
                return;
            }
            kid(1, b);
            out.l = b.l;
            return;
        case Op::Not:
            kid(0, a);
            out.l = !a.l;
            return;
        case Op::Upper:
        case Op::Lower:
            kid(0, a);
            for (int k = 0; k < a.len; ++k) {
                unsigned char ch = static_cast<unsigned char>(a.s[k]);
                // Converts byte by byte in CP1250, accented letters included, so the length stays
                // the same.
                buf[k] = static_cast<char>(n.op == Op::Upper ? cp1250::upper(ch) : cp1250::lower(ch));
            }
            out.s = buf;
            out.len = a.len;
            return;
        case Op::Substr: {
            kid(0, a);
            kid(1, b);
            // countOf holds the value within a billion, so the subtractions here cannot overflow.
            // SUBSTR("ABCDEF", 3, 2) has start 2, four characters left, and gives "CD".
            int start = countOf(b.n) - 1;
            if (start < 0) start = 0;
            int len = a.len - start;
            if (n.nkids == 3) {
                kid(2, c);
                len = std::min(len, countOf(c.n));
            }
            len = std::clamp(len, 0, n.len);
            if (start >= a.len) len = 0;
            // A start past the end is pulled back to it, so the source pointer stays inside the
            // text even when nothing is copied.
            std::memcpy(buf, a.s + std::min(start, a.len), static_cast<std::size_t>(len));
            out.s = buf;
            out.len = len;
            return;
        }
        case Op::Left:
        case Op::Right: {
            kid(0, a);
            kid(1, b);
            int len = std::clamp(countOf(b.n), 0, std::min(a.len, n.len));
            // No copy is made: the result points into the operand's own bytes, as with the trims
            // below, and lives as long as they do.
            out.s = n.op == Op::Left ? a.s : a.s + (a.len - len);
            out.len = len;
            return;
        }
        case Op::Ltrim:
        case Op::Rtrim:
        case Op::Alltrim: {
            kid(0, a);
            int bgn = 0, end = a.len;
            if (n.op != Op::Rtrim)
                while (bgn < end && a.s[bgn] == ' ') ++bgn;
            if (n.op != Op::Ltrim)
                while (end > bgn && a.s[end - 1] == ' ') --end;
            out.s = a.s + bgn;
            out.len = end - bgn;
            return;
        }
        case Op::Str: {
            kid(0, a);
            int width = 10, dec = 0;
            if (n.nkids >= 2) {
                kid(1, b);
                // The width may be computed per record; n.len is what was reserved for it, at most
                // kMaxText.
                width = std::clamp(countOf(b.n), 0, n.len);
            }
            if (n.nkids == 3) {
                kid(2, c);
                dec = countOf(c.n);
            }
            out.len = formatFixed(buf, width, a.n, dec);
            out.s = buf;
            return;
        }
        case Op::Val:
            kid(0, a);
            out.n = parseNumber(a.s, a.len);
            return;
        case Op::Dtos:
        case Op::Dtoc: {
            kid(0, a);
            out.s = buf;
            out.len = 8;
            // A blank date gives blanks of the same width as a real one, so keys keep their length
            // and blank dates sort first.
            if (a.n <= 0) {
                std::memcpy(buf, n.op == Op::Dtos ? "        " : "  /  /  ", 8);
                return;
            }
            int y, m, d;
            civilDate(dayOf(a.n), &y, &m, &d);
            char t[16];
            if (n.op == Op::Dtos) {
                // Only the last four digits of the year are written, so the text keeps its 8 bytes
                // however far off the day is. Year first makes DTOS sort in date order: 2000-01-01
                // gives "20000101", and DTOC gives "01/01/00".
                t[0] = static_cast<char>('0' + y / 1000 % 10);
                t[1] = static_cast<char>('0' + y / 100 % 10);
                t[2] = static_cast<char>('0' + y / 10 % 10);
                t[3] = static_cast<char>('0' + y % 10);
                t[4] = static_cast<char>('0' + m / 10);
                t[5] = static_cast<char>('0' + m % 10);
                t[6] = static_cast<char>('0' + d / 10);
                t[7] = static_cast<char>('0' + d % 10);
            } else {
                t[0] = static_cast<char>('0' + m / 10);
                t[1] = static_cast<char>('0' + m % 10);
                t[2] = '/';
                t[3] = static_cast<char>('0' + d / 10);
                t[4] = static_cast<char>('0' + d % 10);
                t[5] = '/';
                t[6] = static_cast<char>('0' + y / 10 % 10);
                t[7] = static_cast<char>('0' + y % 10);
            }
            std::memcpy(buf, t, 8);
            return;
        }
        case Op::Stod:
            kid(0, a);
            out.n = static_cast<double>(julianFromText(a.s, static_cast<std::size_t>(a.len)));
            return;
        case Op::Ctod: {
            kid(0, a);
            out.n = 0;
            // mm/dd/yy or mm/dd/yyyy
            if (a.len >= 8 && (a.s[2] == '/' || a.s[2] == '-' || a.s[2] == '.')) {
                int m = digits(a.s, 2), d = digits(a.s + 3, 2);
                // Four year digits are tried first and two are the fallback. "01/15/24" padded
                // with blanks to 10 has no four digits there, so it is read as 24 and becomes
                // 1924. A year that cannot be read stays -1 and leaves the date blank.
                int y = a.len >= 10 && digits(a.s + 6, 4) >= 0 ? digits(a.s + 6, 4) : digits(a.s + 6, 2);
                if (y >= 0 && y < 100) y += 1900;
                if (m > 0 && d > 0 && validDate(y, m, d)) out.n = static_cast<double>(julianDay(y, m, d));
            }
            return;
        }
        // Reads the clock at each evaluation, so the same record can give a different result on
        // another day.
        case Op::Date: out.n = static_cast<double>(todayJulian()); return;
        case Op::Year:
        case Op::Month:
        case Op::Day: {
            kid(0, a);
            // The parts of a blank date are 0.
            out.n = 0;
            if (a.n > 0) {
                int y, m, d;
                civilDate(dayOf(a.n), &y, &m, &d);
                out.n = n.op == Op::Year ? y : n.op == Op::Month ? m : d;
            }
            return;
        }
        case Op::Iif:
            kid(0, a);
            // Evaluates only the chosen branch, straight into out.
            kid(a.l ? 1 : 2, out);
            out.type = n.type;
            if (n.type == 'C' && out.len < n.len) {
                // Both branches give texts of the longer length (keys have one width).
                std::memcpy(buf, out.s, static_cast<std::size_t>(out.len));
                std::memset(buf + out.len, ' ', static_cast<std::size_t>(n.len - out.len));
                out.s = buf;
                out.len = n.len;
            }
            return;
        // Taken from the image passed in, whose first byte is the deletion mark.
        case Op::Deleted: out.l = rec[0] == '*'; return;
        case Op::Recno: out.n = static_cast<double>(recNo); return;
        case Op::Empty:
            kid(0, a);
            switch (a.type) {
                case 'C': {
                    bool blank = true;
                    // NUL bytes count as blanks, so a text that was never filled in is empty too.
                    for (int k = 0; k < a.len && blank; ++k) blank = a.s[k] == ' ' || a.s[k] == '\0';
                    out.l = blank;
                    break;
                }
                case 'L': out.l = !a.l; break;
                default: out.l = a.n == 0; break;
            }
            return;
        case Op::Len:
            kid(0, a);
            out.n = a.len;
            return;
        case Op::Space: {
            kid(0, a);
            int len = std::clamp(countOf(a.n), 0, n.len);
            std::memset(buf, ' ', static_cast<std::size_t>(len));
            out.s = buf;
            out.len = len;
            return;
        }
        case Op::Replicate: {
            kid(0, a);
            kid(1, b);
            int times = a.len > 0 ? std::max(0, countOf(b.n)) : 0; // copies of nothing are nothing
            int len = 0;
            // Copies whole repetitions only: a text of 3 bytes with a limit of 254 stops after 84
            // copies at 252 bytes, and no partial copy follows.
            for (int k = 0; k < times && len + a.len <= n.len; ++k, len += a.len)
                std::memcpy(buf + len, a.s, static_cast<std::size_t>(a.len));
            out.s = buf;
            out.len = len;
            return;
        }
        case Op::At: {
            kid(0, a);
            kid(1, b);
            out.n = 0;
            if (a.len == 0) return;
            for (int k = 0; k + a.len <= b.len; ++k)
                if (std::memcmp(b.s + k, a.s, static_cast<std::size_t>(a.len)) == 0) {
                    // Positions count from 1, as SUBSTR expects them, and 0 means not found. The
                    // search compares bytes, so case matters.
                    out.n = k + 1;
                    return;
                }
            return;
        }
        case Op::Padl:
        case Op::Padr: {
            kid(0, a);
            kid(1, b);
            char fillc = ' ';
            if (n.nkids == 3) {
                kid(2, c);
                // Only the first character of the fill text is used; an empty one leaves the
                // blank.
                if (c.len > 0) fillc = c.s[0];
            }
            int width = std::clamp(countOf(b.n), 0, n.len);
            // A text longer than the width loses its right end in both functions: PADL("ABCDE", 3)
            // gives "ABC". A shorter one is filled up: PADL("7", 3, "0") has take 1 and pad 2,
            // which gives "007".
            int take = std::min(a.len, width);
            int pad = width - take;
            if (n.op == Op::Padl) {
                std::memset(buf, fillc, static_cast<std::size_t>(pad));
                std::memcpy(buf + pad, a.s, static_cast<std::size_t>(take));
            } else {
                std::memcpy(buf, a.s, static_cast<std::size_t>(take));
                std::memset(buf + take, fillc, static_cast<std::size_t>(pad));
            }
            out.s = buf;
            out.len = width;
            return;
        }
    }
}

} // namespace engine
