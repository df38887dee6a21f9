// Tokenizer and recursive-descent parser of Jet SQL.
#include "platform/dao/daoerror.h"
#include "platform/dao/jetsql.h"

#include <QStringList>
#include <cmath>

namespace dao::jet {

namespace {

// Passed as the source argument of each DaoError thrown in this file, so callers see one origin
// for tokenizer and parser failures alike.
const QString kSrc = QStringLiteral("DAO.QueryDef");
// Limit on live Depth guards, not on visible parentheses. One parenthesised level passes through
// expr, notExpr, unaryExpr and primary, which each hold a guard, so it costs 4. In
// parseExpression, 36 nested parentheses reach 4 * 37 = 148 and parse, while 37 would need 152 and
// are refused.
constexpr int kMaxDepth = 150;

// Ident and Bracket stay separate because only a bare Ident can act as a keyword; [Order] is
// always a plain name. Op covers parentheses, commas, dots and bangs as well as arithmetic and
// comparison signs.
enum class T { End, Ident, Bracket, Str, Num, Date, Op, Semi };

// For Bracket, Str and Date the text excludes the delimiters, so the type is the only thing that
// tells [abc], 'abc' and abc apart. The default type End is what tokenize relies on for its
// closing token.
struct Tok {
    T type = T::End;
    QString text;
    int pos = 0;
};

// Being noreturn matters to the callers: nameText and primary end in a call to it without a return
// statement, and several checks go on to use values that are valid only if it did not return.
[[noreturn]] void syntax(const QString& what)
{
    throw DaoError(3075, kSrc, QStringLiteral("Błąd składni w wyrażeniu SQL: %1.").arg(what));
}

// QChar::isLetter accepts Unicode letters, so names with Polish letters need no brackets. A digit
// is accepted only after the first character, through identChar.
bool identStart(QChar c) { return c.isLetter() || c == u'_'; }
bool identChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// Splits the whole text before any parsing starts, so a lexical error near the end is reported
// ahead of a grammar error near the beginning. The result holds at least the End token, even for
// empty text, and Parser::peek and next depend on that.
std::vector<Tok> tokenize(const QString& s)
{
    std::vector<Tok> out;
    int i = 0, n = int(s.size());
    while (i < n) {
        QChar c = s[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Tok t;
        t.pos = i;
        if (c == u'[') {
            // The first ] closes the name and there is no escape for it. Spaces and keywords
            // inside are kept as they are, so [my col] gives the text "my col".
            int j = s.indexOf(u']', i + 1);
            if (j < 0) syntax(QStringLiteral("brak zamykającego nawiasu ]"));
            t.type = T::Bracket;
            t.text = s.mid(i + 1, j - i - 1);
            i = j + 1;
        } else if (c == u'"' || c == u'\'') {
            QString v;
            int j = i + 1;
            for (;;) {
                if (j >= n) syntax(QStringLiteral("niezamknięty tekst"));
                // Only the quote character that opened the text can end it, and a doubled one
                // stands for itself: 'it''s' gives it's, while "it's" needs no doubling.
                if (s[j] == c) {
                    if (j + 1 < n && s[j + 1] == c) {
                        v += c;
                        j += 2;
                        continue;
                    }
                    break;
                }
                v += s[j++];
            }
            t.type = T::Str;
            t.text = v;
            i = j + 1;
        } else if (c == u'#') {
            // Only the closing # is looked for here. Whether the content is a real date is decided
            // in primary(), through parseDateLiteral.
            int j = s.indexOf(u'#', i + 1);
            if (j < 0) syntax(QStringLiteral("niezamknięta data"));
            t.type = T::Date;
            t.text = s.mid(i + 1, j - i - 1);
            // The dot test lets .5 start a number, while a dot not followed by a digit falls
            // through to the operator branch and separates names. A sign is never part of the
            // number; unaryExpr handles it.
            i = j + 1;
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && s[i + 1].isDigit())) {
            int j = i;
            while (j < n && s[j].isDigit()) ++j;
            if (j < n && s[j] == u'.') {
                ++j;
                while (j < n && s[j].isDigit()) ++j;
            }
            if (j < n && (s[j] == u'e' || s[j] == u'E')) {
                // The exponent is looked at through k and taken only if a digit follows, so 2e+3
                // is one number, but 2e becomes the number 2 followed by the identifier e.
                int k = j + 1;
                if (k < n && (s[k] == u'+' || s[k] == u'-')) ++k;
                if (k < n && s[k].isDigit()) {
                    j = k;
                    while (j < n && s[j].isDigit()) ++j;
                }
            }
            t.type = T::Num;
            t.text = s.mid(i, j - i);
            i = j;
        } else if (identStart(c)) {
            int j = i;
            while (j < n && identChar(s[j])) ++j;
            t.type = T::Ident;
            t.text = s.mid(i, j - i);
            i = j;
        } else if (c == u';') {
            t.type = T::Semi;
            t.text = QStringLiteral(";");
            ++i;
        } else {
            // Two-character operators are tried before single ones; otherwise <= would come out as
            // < and then =, and != would start with the ! used between name parts.
            static const char* two[] = {"<>", "<=", ">=", "!="};
            t.type = T::Op;
            bool done = false;
            for (const char* op : two) {
                if (i + 1 < n && s[i] == QLatin1Char(op[0]) && s[i + 1] == QLatin1Char(op[1])) {
                    t.text = QString::fromLatin1(op);
                    i += 2;
                    done = true;
                    break;
                }
            }
            if (!done) {
                if (QStringLiteral("+-*/\\^&=<>(),.!").contains(c)) {
                    t.text = c;
                    ++i;
                } else {
                    syntax(QStringLiteral("nieoczekiwany znak „%1”").arg(c));
                }
            }
        }
        out.push_back(std::move(t));
    }
    // The End token stops the parser's loops and lookahead. Its text is empty, so messages that
    // quote the offending token show empty quotes at the end of input.
    Tok end;
    end.pos = n;
    out.push_back(end);
    return out;
}

// Maps a declared parameter type to a numeric code, ignoring case. INTEGER and INT give 4 like
// LONG; only SHORT and SMALLINT give 3. An unknown name is not an error: it falls through to 10,
// the code for TEXT.
int daoTypeOfName(const QString& t)
{
    QString u = t.toUpper();
    if (u == u"DATETIME" || u == u"DATE" || u == u"TIME") return 8;
    if (u == u"TEXT" || u == u"CHAR" || u == u"VARCHAR" || u == u"STRING") return 10;
    if (u == u"LONG" || u == u"INTEGER" || u == u"INT" || u == u"COUNTER") return 4;
    if (u == u"SHORT" || u == u"SMALLINT") return 3;
    if (u == u"BYTE") return 2;
    if (u == u"CURRENCY" || u == u"MONEY") return 5;
    if (u == u"DOUBLE" || u == u"FLOAT" || u == u"IEEEDOUBLE" || u == u"NUMBER") return 7;
    if (u == u"SINGLE" || u == u"REAL" || u == u"IEEESINGLE") return 6;
    if (u == u"BIT" || u == u"YESNO" || u == u"LOGICAL" || u == u"BOOLEAN") return 1;
    if (u == u"MEMO" || u == u"LONGTEXT") return 12;
    if (u == u"BINARY") return 9;
    if (u == u"LONGBINARY" || u == u"OLEOBJECT") return 11;
    if (u == u"VALUE") return 10;
    return 10;
}

// A cursor over a fixed token list. Each instance serves one call of statement(), orderList() or
// wholeExpr(), because the cursor is never rewound. Grammar methods start at the current token,
// consume exactly what they recognise and leave the rest to their caller, so the entry points must
// check that nothing remains.
class Parser {
public:
    explicit Parser(const QString& s) : m_toks(tokenize(s)) { }

    // Reads an optional PARAMETERS list, then one SELECT or TRANSFORM. Anything else, including
    // text after the closing semicolons, ends in a DaoError, so a returned Statement has its
    // select set.
    Statement statement()
    {
        Statement st;
        if (isKw("PARAMETERS")) {
            next();
            for (;;) {
                ParamDecl p;
                p.name = nameText();
                // The type is optional. SELECT is excluded so that a list with no type and no
                // semicolon before the query does not take the keyword as a type name.
                if (peek().type == T::Ident && !isKw("SELECT")) {
                    QString tn = next().text;
                    // "Text (50)"
                    if (isOp("(")) {
                        // The size, as in Text (50), is skipped and not stored. The End test is
                        // required because next() stays on the last token, so an unclosed
                        // parenthesis would otherwise loop forever.
                        next();
                        while (peek().type != T::End && !isOp(")")) next();
                        expectOp(")");
                    }
                    p.type = daoTypeOfName(tn);
                }
                st.params.push_back(p);
                if (isOp(",")) {
                    next();
                    continue;
                }
                break;
            }
            if (peek().type == T::Semi) next();
        }
        // These words would also fail in the final else branch with the same code 3129. Testing
        // them here gives a message that names the refused instruction.
        if (isKw("UPDATE") || isKw("DELETE") || isKw("INSERT") || isKw("DROP") || isKw("CREATE") || isKw("ALTER")
            || isKw("EXECUTE") || isKw("EXEC") || isKw("GRANT") || isKw("REVOKE") || isKw("PROCEDURE"))
            throw DaoError(3129, kSrc,
                           QStringLiteral("Dozwolona jest tylko instrukcja SELECT; „%1” nie zostanie wykonana.")
                               .arg(peek().text.toUpper()));
        if (isKw("TRANSFORM")) {
            next();
            // expr() stops by itself before AS or SELECT, since neither continues an expression.
            // The aggregate is held here until selectStatement has created the Select that will
            // own it.
            ExprP agg = expr();
            QString alias;
            if (isKw("AS")) {
                next();
                alias = nameText();
            }
            if (!isKw("SELECT")) syntax(QStringLiteral("po TRANSFORM oczekiwano SELECT"));
            st.select = selectStatement(true);
            st.select->transform = std::move(agg);
            st.select->transformAlias = alias;
        } else if (isKw("SELECT") || isOp("(")) {
            st.select = selectStatement(false);
        } else {
            throw DaoError(3129, kSrc, QStringLiteral("Oczekiwano instrukcji SELECT."));
        }
        if (st.select->into)
            throw DaoError(3129, kSrc,
                           QStringLiteral("Instrukcja SELECT ... INTO tworzy tabelę i nie zostanie wykonana."));
        while (peek().type == T::Semi) next();
        // Repeated semicolons are accepted, but any other token is not: "SELECT 1; DROP TABLE t"
        // stops at DROP with error 3142.
        if (peek().type != T::End)
            throw DaoError(
                3142, kSrc,
                QStringLiteral(
                    "Po końcu instrukcji SQL znaleziono dalsze znaki („%1”); dozwolona jest jedna instrukcja SELECT.")
                    .arg(peek().text));
        return st;
    }

    // Parses the bare list that would follow ORDER BY. Empty text means no ordering and gives an
    // empty list. Otherwise the whole text must be used up, so even a trailing semicolon is an
    // error.
    std::vector<OrderItem> orderList()
    {
        std::vector<OrderItem> out;
        if (peek().type == T::End) return out;
        out = orderItems();
        if (peek().type != T::End) syntax(QStringLiteral("nieoczekiwane „%1” w porządku sortowania").arg(peek().text));
        return out;
    }

    // Parses text that is one expression and nothing more. Unlike orderList(), empty text is an
    // error, raised by primary() when it meets End.
    ExprP wholeExpr()
    {
        ExprP e = expr();
        if (peek().type != T::End) syntax(QStringLiteral("nieoczekiwane „%1” w wyrażeniu").arg(peek().text));
        return e;
    }

private:
    // Not changed after construction, so references returned by peek() stay valid while next()
    // moves the cursor. primary() relies on this when it keeps its first token by reference.
    std::vector<Tok> m_toks;
    std::size_t m_i = 0;
    // Number of Depth guards alive at the moment, shared by all the recursive methods.
    int m_depth = 0;

    // Scope guard that bounds recursion, so deeply nested input ends in a syntax error before it
    // can exhaust the stack. A new method that can reach itself again needs a guard somewhere on
    // its cycle.
    struct Depth {
        explicit Depth(int& d) : m_d(d)
        {
            if (++m_d > kMaxDepth) {
                // A constructor that throws does not get its destructor run, so the increment has
                // to be undone by hand here.
                --m_d;
                syntax(QStringLiteral("zbyt głębokie zagnieżdżenie"));
            }
        }
        ~Depth() { --m_d; }
        int& m_d;
    };

    // The index is clamped to the last token, so looking ahead past the end yields End and needs
    // no bounds check in the callers.
    const Tok& peek(std::size_t k = 0) const { return m_toks[std::min(m_i + k, m_toks.size() - 1)]; }
    // Returns a copy and moves on, except at End, where the cursor stays. A loop that skips tokens
    // must therefore test for End itself.
    Tok next()
    {
        Tok t = peek();
        if (m_i < m_toks.size() - 1) ++m_i;
        return t;
    }
    // Matches bare identifiers only and ignores case; a bracketed or quoted word never counts as a
    // keyword. With k it looks ahead without consuming.
    bool isKw(const char* kw, std::size_t k = 0) const
    {
        const Tok& t = peek(k);
        return t.type == T::Ident && t.text.compare(QLatin1String(kw), Qt::CaseInsensitive) == 0;
    }
    bool isOp(const char* op, std::size_t k = 0) const
    {
        const Tok& t = peek(k);
        return t.type == T::Op && t.text == QLatin1String(op);
    }
    void expectOp(const char* op)
    {
        if (!isOp(op)) syntax(QStringLiteral("oczekiwano „%1” zamiast „%2”").arg(QLatin1String(op), peek().text));
        next();
    }
    void expectKw(const char* kw)
    {
        if (!isKw(kw)) syntax(QStringLiteral("oczekiwano %1 zamiast „%2”").arg(QLatin1String(kw), peek().text));
        next();
    }

    // Words that cannot serve as a bare name or table alias. This is what keeps WHERE in "FROM a
    // WHERE ..." or LEFT in "FROM a LEFT JOIN b" from being read as an alias of a, so a new clause
    // keyword that may follow a table has to be added here too.
    static bool reserved(const QString& w)
    {
        static const char* words[]
            = {"SELECT",    "FROM",       "WHERE",       "GROUP",       "BY",      "HAVING", "ORDER", "UNION", "ALL",
               "AS",        "ON",         "INNER",       "LEFT",        "RIGHT",   "OUTER",  "JOIN",  "AND",   "OR",
               "NOT",       "XOR",        "EQV",         "IMP",         "BETWEEN", "IN",     "IS",    "LIKE",  "PIVOT",
               "TRANSFORM", "DISTINCT",   "DISTINCTROW", "TOP",         "PERCENT", "ASC",    "DESC",  "INTO",  "MOD",
               "EXISTS",    "PARAMETERS", "WITH",        "OWNERACCESS", "OPTION"};
        for (const char* r : words)
            if (w.compare(QLatin1String(r), Qt::CaseInsensitive) == 0) return true;
        return false;
    }

    // Accepts a bracketed name, a bare word that is not reserved, or quoted text, so AS 'Total'
    // works like AS Total.
    QString nameText()
    {
        const Tok& t = peek();
        if (t.type == T::Bracket || (t.type == T::Ident && !reserved(t.text))) return next().text;
        if (t.type == T::Str) return next().text;
        syntax(QStringLiteral("oczekiwano nazwy zamiast „%1”").arg(t.text));
    }

    // Parses a select with its unions and the clauses that follow them. The first select owns
    // everything: "SELECT a UNION ALL SELECT b ORDER BY 1" gives the select of a, with one entry
    // (true, select of b) in unions and the ordering in its own orderBy. With crosstab set, PIVOT
    // is mandatory.
    std::unique_ptr<Select> selectStatement(bool crosstab)
    {
        Depth dg(m_depth);
        std::unique_ptr<Select> s = selectCore();
        while (isKw("UNION")) {
            next();
            bool all = false;
            if (isKw("ALL")) {
                next();
                all = true;
            } else if (isKw("DISTINCT"))
                next();
            std::unique_ptr<Select> part;
            if (isOp("(")) {
                next();
                part = selectCore();
                expectOp(")");
            } else {
                part = selectCore();
            }
            s->unions.emplace_back(all, std::move(part));
        }
        if (isKw("ORDER")) {
            next();
            expectKw("BY");
            s->orderBy = orderItems();
        }
        if (crosstab) {
            expectKw("PIVOT");
            // Parsed below the comparison level on purpose: in "PIVOT m IN (1, 2)" a full expr()
            // would swallow the IN list as a membership test and leave pivotIn empty.
            ExprP p = concatExpr();
            if (isKw("IN")) {
                next();
                expectOp("(");
                for (;;) {
                    s->pivotIn.push_back(expr());
                    if (isOp(",")) {
                        next();
                        continue;
                    }
                    break;
                }
                expectOp(")");
            }
            s->pivot = std::move(p);
            // ORDER BY may stand before or after PIVOT, but not both. A second one is left unread,
            // and statement() then rejects it as trailing text.
            if (isKw("ORDER") && s->orderBy.empty()) {
                next();
                expectKw("BY");
                s->orderBy = orderItems();
            }
        }
        // The clause is consumed and leaves no trace in the result. Both words are checked before
        // either is taken.
        if (isKw("WITH") && isKw("OWNERACCESS", 1)) {
            next();
            next();
            expectKw("OPTION");
        }
        return s;
    }

    // Parses one SELECT up to HAVING. A parenthesised select goes back through selectStatement, so
    // it may carry its own unions and ordering.
    std::unique_ptr<Select> selectCore()
    {
        Depth dg(m_depth);
        if (isOp("(")) {
            next();
            auto s = selectStatement(false);
            expectOp(")");
            return s;
        }
        expectKw("SELECT");
        auto s = std::make_unique<Select>();
        // The modifiers are accepted in any order and may repeat, because the loop ends only at
        // the first token that is none of them.
        for (;;) {
            if (isKw("DISTINCT")) {
                next();
                s->distinct = true;
            } else if (isKw("DISTINCTROW")) {
                next();
                s->distinctRow = true;
            } else if (isKw("ALL"))
                next();
            else if (isKw("TOP")) {
                next();
                if (peek().type != T::Num) syntax(QStringLiteral("po TOP oczekiwano liczby"));
                bool ok = false;
                double v = next().text.toDouble(&ok);
                // The range is checked before the conversion to long below, which would be
                // undefined for a value that does not fit. A fraction is cut off, so TOP 2.9
                // becomes 2; a minus sign is an operator token and already fails the number test
                // above.
                if (!ok || v < 0 || v > 2147483647.0) syntax(QStringLiteral("nieprawidłowa liczba po TOP"));
                s->top = long(v);
                if (isKw("PERCENT")) {
                    next();
                    s->topPercent = true;
                }
            } else
                break;
        }
        for (;;) {
            SelectItem it;
            it.expr = expr();
            // A column alias needs AS here, whereas tablePrimary also takes an alias without it.
            if (isKw("AS")) {
                next();
                it.alias = nameText();
            }
            s->items.push_back(std::move(it));
            if (isOp(",")) {
                next();
                continue;
            }
            break;
        }
        if (isKw("INTO")) {
            next();
            // The target name is read to check the syntax and then dropped; only the flag is
            // stored.
            nameText();
            s->into = true;
        }
        // FROM is optional, so "SELECT 1" is a complete select with an empty from list.
        if (isKw("FROM")) {
            next();
            for (;;) {
                s->from.push_back(joinedTable());
                if (isOp(",")) {
                    next();
                    continue;
                }
                break;
            }
        }
        if (isKw("WHERE")) {
            next();
            s->where = expr();
        }
        if (isKw("GROUP")) {
            next();
            expectKw("BY");
            for (;;) {
                s->groupBy.push_back(expr());
                if (isOp(",")) {
                    next();
                    continue;
                }
                break;
            }
        }
        if (isKw("HAVING")) {
            next();
            s->having = expr();
        }
        return s;
    }

    std::vector<OrderItem> orderItems()
    {
        std::vector<OrderItem> out;
        for (;;) {
            OrderItem o;
            o.expr = expr();
            if (isKw("DESC")) {
                next();
                o.descending = true;
            } else if (isKw("ASC"))
                next();
            out.push_back(std::move(o));
            if (isOp(",")) {
                next();
                continue;
            }
            break;
        }
        return out;
    }

    // Builds joins as a left-leaning tree: "a INNER JOIN b ON x LEFT JOIN c ON y" becomes
    // Join(Join(a, b), c), with y on the outer node. A plain JOIN counts as INNER. Each right side
    // is a single tablePrimary, so a join on the right has to be parenthesised.
    std::unique_ptr<TableRef> joinedTable()
    {
        Depth dg(m_depth);
        std::unique_ptr<TableRef> left = tablePrimary();
        for (;;) {
            JoinType jt;
            if (isKw("INNER") && isKw("JOIN", 1)) {
                next();
                next();
                jt = JoinType::Inner;
            } else if (isKw("JOIN")) {
                next();
                jt = JoinType::Inner;
            } else if (isKw("LEFT") || isKw("RIGHT")) {
                jt = isKw("LEFT") ? JoinType::Left : JoinType::Right;
                next();
                if (isKw("OUTER")) next();
                expectKw("JOIN");
            } else
                break;
            auto j = std::make_unique<TableRef>();
            j->kind = TableRef::Join;
            j->join = jt;
            j->left = std::move(left);
            j->right = tablePrimary();
            expectKw("ON");
            j->on = expr();
            left = std::move(j);
        }
        return left;
    }

    std::unique_ptr<TableRef> tablePrimary()
    {
        Depth dg(m_depth);
        auto t = std::make_unique<TableRef>();
        if (isOp("(")) {
            next();
            if (isKw("SELECT")) {
                t->kind = TableRef::Subquery;
                t->sub = selectStatement(false);
                expectOp(")");
            } else {
                // A parenthesised join is returned at once, without looking for an alias. The
                // Select or Join above it receives the inner tree unchanged, with no node for the
                // parentheses.
                t = joinedTable();
                expectOp(")");
                return t;
            }
        } else {
            t->kind = TableRef::Named;
            t->name = nameText();
            // owner-qualified names are not used by Jet; "db.table" is refused below
            if (isOp(".")) syntax(QStringLiteral("nazwy tabel z kwalifikatorem nie są obsługiwane"));
        }
        if (isKw("AS")) {
            next();
            // Without AS, only a bracketed name or an unreserved word is taken as an alias; quoted
            // text needs AS, since nameText accepts it and the branch below does not.
            t->alias = nameText();
        } else if (peek().type == T::Bracket || (peek().type == T::Ident && !reserved(peek().text)))
            t->alias = next().text;
        return t;
    }

    // Precedence, lowest first: Imp, Eqv, Xor, Or, And, Not, comparison, &, + -, Mod, \, * /, unary -, ^.
    ExprP binary(QString op, ExprP a, ExprP b)
    {
        auto e = std::make_unique<Expr>();
        e->kind = ExprKind::Binary;
        e->text = std::move(op);
        e->args.push_back(std::move(a));
        e->args.push_back(std::move(b));
        return e;
    }

    // Top of the precedence ladder, where each level calls the next tighter one for its operands.
    // The loops make binary operators left-associative: a - b - c becomes (a - b) - c. This is
    // also the entry for nested expressions in parentheses, lists and clauses, which is why it
    // holds a Depth guard.
    ExprP expr()
    {
        Depth dg(m_depth);
        ExprP e = eqvExpr();
        while (isKw("IMP")) {
            next();
            e = binary(QStringLiteral("IMP"), std::move(e), eqvExpr());
        }
        return e;
    }
    ExprP eqvExpr()
    {
        ExprP e = xorExpr();
        while (isKw("EQV")) {
            next();
            e = binary(QStringLiteral("EQV"), std::move(e), xorExpr());
        }
        return e;
    }
    // Or binds tighter than Xor, so a XOR b OR c becomes a XOR (b OR c).
    ExprP xorExpr()
    {
        ExprP e = orExpr();
        while (isKw("XOR")) {
            next();
            e = binary(QStringLiteral("XOR"), std::move(e), orExpr());
        }
        return e;
    }
    ExprP orExpr()
    {
        ExprP e = andExpr();
        while (isKw("OR")) {
            next();
            e = binary(QStringLiteral("OR"), std::move(e), andExpr());
        }
        return e;
    }
    ExprP andExpr()
    {
        ExprP e = notExpr();
        while (isKw("AND")) {
            next();
            e = binary(QStringLiteral("AND"), std::move(e), notExpr());
        }
        return e;
    }
    // Sits above the comparisons, so NOT a = b AND c becomes (NOT (a = b)) AND c. It calls itself
    // to allow NOT NOT a, and each repetition counts towards the depth limit.
    ExprP notExpr()
    {
        Depth dg(m_depth);
        if (isKw("NOT")) {
            next();
            auto e = std::make_unique<Expr>();
            e->kind = ExprKind::Unary;
            e->text = QStringLiteral("NOT");
            e->args.push_back(notExpr());
            return e;
        }
        return comparison();
    }
    // Operands are taken with concatExpr, so arithmetic and & bind tighter than any test. The loop
    // lets a finished test become the left operand of the next: a = b = c gives (a = b) = c.
    ExprP comparison()
    {
        ExprP e = concatExpr();
        for (;;) {
            if (isOp("=") || isOp("<>") || isOp("<") || isOp(">") || isOp("<=") || isOp(">=") || isOp("!=")) {
                QString op = next().text;
                // Both spellings of "not equal" are stored as <>, so code that walks the tree
                // meets only one.
                if (op == u"!=") op = QStringLiteral("<>");
                e = binary(op, std::move(e), concatExpr());
                continue;
            }
            bool neg = false;
            std::size_t k = 0;
            // NOT belongs to the test only if BETWEEN, IN or LIKE comes right after it. The offset
            // k then lets the checks below look past it, and nothing is consumed until one of them
            // matches.
            if (isKw("NOT") && (isKw("BETWEEN", 1) || isKw("IN", 1) || isKw("LIKE", 1))) {
                neg = true;
                k = 1;
            }
            if (isKw("BETWEEN", k)) {
                if (neg) next();
                next();
                auto b = std::make_unique<Expr>();
                b->kind = ExprKind::Between;
                b->negated = neg;
                b->args.push_back(std::move(e));
                // The bounds must not go through andExpr, which would take the AND between them as
                // a logical operator. In "x BETWEEN 1 AND 5 AND y = 2" the first AND is consumed
                // here and the second is left for andExpr. The node's args are value, lower bound,
                // upper bound.
                b->args.push_back(concatExpr());
                expectKw("AND");
                b->args.push_back(concatExpr());
                e = std::move(b);
                continue;
            }
            if (isKw("IN", k)) {
                if (neg) next();
                next();
                expectOp("(");
                auto in = std::make_unique<Expr>();
                in->negated = neg;
                // args[0] is the tested value in both forms. A list adds its elements from args[1]
                // on, while a select goes into sub. An empty list "IN ()" fails, because expr()
                // finds no operand before the closing parenthesis.
                in->args.push_back(std::move(e));
                if (isKw("SELECT")) {
                    in->kind = ExprKind::InSelect;
                    in->sub = selectStatement(false);
                } else {
                    in->kind = ExprKind::InList;
                    for (;;) {
                        in->args.push_back(expr());
                        if (isOp(",")) {
                            next();
                            continue;
                        }
                        break;
                    }
                }
                expectOp(")");
                e = std::move(in);
                continue;
            }
            if (isKw("LIKE", k)) {
                if (neg) next();
                next();
                auto l = std::make_unique<Expr>();
                l->kind = ExprKind::Like;
                l->negated = neg;
                l->args.push_back(std::move(e));
                // The pattern is a whole concatenation, so x LIKE 'a' & '*' matches against the
                // joined text.
                l->args.push_back(concatExpr());
                e = std::move(l);
                continue;
            }
            if (isKw("IS")) {
                next();
                bool n2 = false;
                if (isKw("NOT")) {
                    next();
                    n2 = true;
                }
                expectKw("NULL");
                auto is = std::make_unique<Expr>();
                is->kind = ExprKind::IsNull;
                is->negated = n2;
                is->args.push_back(std::move(e));
                e = std::move(is);
                continue;
            }
            break;
        }
        return e;
    }
    ExprP concatExpr()
    {
        ExprP e = addExpr();
        while (isOp("&")) {
            next();
            e = binary(QStringLiteral("&"), std::move(e), addExpr());
        }
        return e;
    }
    ExprP addExpr()
    {
        ExprP e = modExpr();
        while (isOp("+") || isOp("-")) {
            // The operator is read in its own statement because C++ leaves the order of argument
            // evaluation open: taken inside the binary() call, it might be read after the right
            // operand had been parsed.
            QString op = next().text;
            e = binary(op, std::move(e), modExpr());
        }
        return e;
    }
    ExprP modExpr()
    {
        ExprP e = idivExpr();
        while (isKw("MOD")) {
            next();
            e = binary(QStringLiteral("MOD"), std::move(e), idivExpr());
        }
        return e;
    }
    ExprP idivExpr()
    {
        ExprP e = mulExpr();
        while (isOp("\\")) {
            next();
            e = binary(QStringLiteral("\\"), std::move(e), mulExpr());
        }
        return e;
    }
    ExprP mulExpr()
    {
        ExprP e = unaryExpr();
        while (isOp("*") || isOp("/")) {
            QString op = next().text;
            e = binary(op, std::move(e), unaryExpr());
        }
        return e;
    }
    // The sign applies to a whole power but not to a product: -2 ^ 2 becomes -(2 ^ 2), while -a *
    // b becomes (-a) * b.
    ExprP unaryExpr()
    {
        Depth dg(m_depth);
        if (isOp("-") || isOp("+")) {
            QString op = next().text;
            auto e = std::make_unique<Expr>();
            e->kind = ExprKind::Unary;
            e->text = op;
            e->args.push_back(unaryExpr());
            return e;
        }
        return powExpr();
    }
    ExprP powExpr()
    {
        ExprP e = primary();
        // Powers group from the left like the other binary operators, so 2 ^ 3 ^ 2 becomes (2 ^ 3)
        // ^ 2.
        while (isOp("^")) {
            next();
            e = binary(QStringLiteral("^"), std::move(e), primary());
        }
        return e;
    }

    // Parses one operand, chosen by the type of its first token. It also closes the recursion, by
    // going back to expr() or selectStatement() for whatever stands in parentheses.
    ExprP primary()
    {
        Depth dg(m_depth);
        const Tok& t = peek();
        auto e = std::make_unique<Expr>();
        switch (t.type) {
            case T::Num: {
                e->kind = ExprKind::Number;
                e->text = next().text;
                e->number = e->text.toDouble();
                // Decided by spelling, not by value: 5 is marked as an integer, while 5.0 and 5e2
                // are not.
                e->integer = !e->text.contains(u'.') && !e->text.contains(u'e', Qt::CaseInsensitive);
                if (!std::isfinite(e->number)) syntax(QStringLiteral("liczba poza zakresem"));
                return e;
            }
            case T::Str:
                e->kind = ExprKind::String;
                e->text = next().text;
                return e;
            case T::Date: {
                e->kind = ExprKind::Date;
                e->text = next().text;
                // The number field receives the converted date, while text keeps the literal as
                // typed.
                if (!parseDateLiteral(e->text, &e->number))
                    syntax(QStringLiteral("nieprawidłowa data #%1#").arg(e->text));
                return e;
            }
            case T::Op:
                if (t.text == u"(") {
                    next();
                    if (isKw("SELECT")) {
                        e->kind = ExprKind::Subquery;
                        e->sub = selectStatement(false);
                        expectOp(")");
                        return e;
                    }
                    // Parentheses leave no node of their own; the grouping survives only in the
                    // shape of the tree.
                    ExprP inner = expr();
                    expectOp(")");
                    return inner;
                }
                if (t.text == u"*") {
                    next();
                    e->kind = ExprKind::Star;
                    return e;
                }
                // This call throws, so control does not run on into the name cases below.
                syntax(QStringLiteral("nieoczekiwane „%1”").arg(t.text));
            case T::Ident:
            case T::Bracket: {
                if (t.type == T::Ident) {
                    if (isKw("NULL")) {
                        next();
                        e->kind = ExprKind::Null;
                        return e;
                    }
                    // These words must be tested before reserved(), because ON is on that list.
                    // True is stored as -1 and false as 0. A column named Yes or No has to be
                    // bracketed, since only bare words reach this test.
                    if (isKw("TRUE") || isKw("YES") || isKw("ON")) {
                        next();
                        e->kind = ExprKind::Bool;
                        e->number = -1;
                        return e;
                    }
                    if (isKw("FALSE") || isKw("NO") || isKw("OFF")) {
                        next();
                        e->kind = ExprKind::Bool;
                        e->number = 0;
                        return e;
                    }
                    if (isKw("EXISTS") && isOp("(", 1)) {
                        next();
                        next();
                        e->kind = ExprKind::Exists;
                        e->sub = selectStatement(false);
                        expectOp(")");
                        return e;
                    }
                    bool call = isOp("(", 1);
                    // LEFT and RIGHT are both join keywords and function names; a following
                    // parenthesis settles it in favour of the function. Any other reserved word
                    // here is an error.
                    if (reserved(t.text) && !(call && (isKw("LEFT") || isKw("RIGHT"))))
                        syntax(QStringLiteral("nieoczekiwane słowo „%1”").arg(t.text));
                    if (call) { // function call
                        e->kind = ExprKind::Func;
                        e->text = next().text;
                        next();
                        if (!isOp(")")) {
                            for (;;) {
                                // Handles calls such as Count(*). The star must be the whole
                                // argument, as only a comma or the closing parenthesis may follow
                                // it.
                                if (isOp("*")) {
                                    next();
                                    auto st = std::make_unique<Expr>();
                                    st->kind = ExprKind::Star;
                                    e->args.push_back(std::move(st));
                                } else {
                                    e->args.push_back(expr());
                                }
                                if (isOp(",")) {
                                    next();
                                    continue;
                                }
                                break;
                            }
                        }
                        expectOp(")");
                        return e;
                    }
                }
                // A dotted name is kept as parts plus the separators between them, always one
                // fewer: Forms!f.x gives the parts Forms, f, x and the separators "!.".
                e->kind = ExprKind::Name;
                e->parts.push_back(next().text);
                while ((isOp(".") || isOp("!"))) {
                    QString sep = next().text;
                    // For t.* the node turns into a Star whose parts hold the qualifier t, which
                    // tells it from a bare * with no parts. The dot before the star is not
                    // recorded, and t!* is refused below.
                    if (isOp("*") && sep == u".") {
                        next();
                        e->kind = ExprKind::Star;
                        return e;
                    }
                    const Tok& p = peek();
                    // reserved() is not consulted after a separator, so t.Order is accepted
                    // without brackets.
                    if (p.type != T::Ident && p.type != T::Bracket)
                        syntax(QStringLiteral("oczekiwano nazwy po „%1”").arg(sep));
                    e->separators += sep;
                    e->parts.push_back(next().text);
                }
                return e;
            }
            case T::Semi:
            case T::End: syntax(QStringLiteral("niespodziewany koniec wyrażenia"));
        }
        syntax(QStringLiteral("nieoczekiwany element"));
    }
};

} // namespace

// Joins the parts with their original separators, where separators[i - 1] stands before parts[i];
// if one is absent a dot is used. Brackets are not put back, so a part containing a space or a dot
// cannot be told from the surrounding text.
QString Expr::fullName() const
{
    QString s;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) s += i - 1 < std::size_t(separators.size()) ? separators[int(i - 1)] : QChar(u'.');
        s += parts[i];
    }
    return s;
}

// Converts the text between # signs to a day-based number. It returns false on bad input instead
// of throwing, and callers must check that before using *out, which the early exits leave
// unwritten.
bool parseDateLiteral(const QString& text, double* out)
{
    QString t = text.trimmed();
    int y = 0, m = 0, d = 0, hh = 0, mi = 0;
    double ss = 0;
    bool haveDate = false;
    QString timePart;
    // Date part: m/d/y, y-m-d or y/m/d
    int sp = t.indexOf(u' ');
    QString datePart = sp < 0 ? t : t.left(sp);
    if (sp >= 0) timePart = t.mid(sp + 1).trimmed();
    // A colon in the first piece means there is no date. The whole text is then taken as the time,
    // because in "6:30 PM" the split at the space has separated PM from its hours.
    if (datePart.contains(u':')) {
        timePart = t;
        datePart.clear();
    }
    if (!datePart.isEmpty()) {
        QChar sep = datePart.contains(u'/') ? u'/' : (datePart.contains(u'-') ? u'-' : u'.');
        QStringList p = datePart.split(sep);
        if (p.size() != 3) return false;
        bool ok1, ok2, ok3;
        int a = p[0].toInt(&ok1), b = p[1].toInt(&ok2), c = p[2].toInt(&ok3);
        if (!ok1 || !ok2 || !ok3) return false;
        // Four characters in the first field mean year first; otherwise the order is month, day,
        // year whatever the locale, so 1/5/2024 is 5 January.
        if (p[0].size() == 4) {
            y = a;
            m = b;
            d = c;
        } else {
            m = a;
            d = b;
            y = c;
            // A year of one or two digits gets a century: 29 becomes 2029 and 30 becomes 1930. The
            // test uses the length of the text, so a longer year is taken literally.
            if (p[2].size() <= 2) y += y < 30 ? 2000 : 1900;
        }
        haveDate = true;
    }
    if (!timePart.isEmpty()) {
        bool pm = false, am = false;
        QString tp = timePart.toUpper();
        if (tp.endsWith(u"PM")) {
            pm = true;
            tp.chop(2);
        } else if (tp.endsWith(u"AM")) {
            am = true;
            tp.chop(2);
        }
        QStringList p = tp.trimmed().split(u':');
        if (p.size() < 2 || p.size() > 3) return false;
        // ok3 starts as true because seconds are optional and nothing else sets it when only hours
        // and minutes are given.
        bool ok1, ok2, ok3 = true;
        hh = p[0].toInt(&ok1);
        mi = p[1].toInt(&ok2);
        if (p.size() == 3) ss = p[2].toDouble(&ok3);
        if (!ok1 || !ok2 || !ok3) return false;
        // With AM or PM the hour must be from 1 to 12. Then 6 PM becomes 18, 12 PM stays 12 and 12
        // AM becomes 0.
        if ((pm || am) && (hh < 1 || hh > 12)) return false;
        if (pm && hh < 12) hh += 12;
        if (am && hh == 12) hh = 0;
    }
    if (!haveDate) {
        // A time alone is stored as a fraction of a day: 6:30 PM gives 66600 / 86400, about
        // 0.7708. Empty text also arrives here, with neither date nor time, and is refused.
        if (timePart.isEmpty() || hh < 0 || hh > 23 || mi < 0 || mi > 59 || ss < 0 || ss >= 60) return false;
        *out = (hh * 3600.0 + mi * 60.0 + ss) / 86400.0;
        return true;
    }
    bool ok = false;
    *out = oleDateFromParts(y, m, d, hh, mi, ss, &ok);
    // With a date present, the parts are not range-checked in this function; the result rests on
    // what oleDateFromParts reports through ok.
    return ok;
}

// Entry point for a full query. Lexical errors come from the Parser constructor and grammar errors
// from statement(), both as DaoError.
Statement parse(const QString& sql)
{
    Parser p(sql);
    return p.statement();
}

// Entry point for a sort order given apart from a query, without the ORDER BY words.
std::vector<OrderItem> parseOrderList(const QString& text)
{
    Parser p(text);
    return p.orderList();
}

// Entry point for a lone expression. The caller owns the returned tree, which does not depend on
// the Parser once this returns.
ExprP parseExpression(const QString& text)
{
    Parser p(text);
    return p.wholeExpr();
}

} // namespace dao::jet
