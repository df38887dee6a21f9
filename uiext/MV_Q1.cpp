// The filter builder: definitions and conditions, the window's layout, its commands,
// the caret split of the expression and the translation into dBASE syntax.
#include "uiext/MV_Q1.h"

#include "uiext/MV_G4IO.h"
#include "uiext/Q1BuildFrm.h"

#include "data/CB_Z4NAV.h"
#include "ui/FBmpFrm.h"
#include "ui/MV_CR_KB.h"
#include "ui/MV_FLH1.h"
#include "ui/MV_FRM.h"
#include "ui/MV_UTILS.h"

#include "platform/forms/screen.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

// Keeps filter definitions with their conditions, shows one of them in a window and turns the
// user's choices into an expression. A program fills the lists with q1Init, q1AddDef and
// q1AddCond, then calls q1Build, which lays the window out, waits for it to close and translates
// the text of the box Q1RES. Meanwhile the buttons arrive in q1Command, which splits that text at
// the caret, puts a condition or bracket in and saves the old text in an undo ring. g_shown ties
// the buttons to the definition on show and is 0 outside q1Build.
std::vector<q1DefRec> q1Def(1);
std::vector<std::vector<q1CondRec>> q1Cond(1);
// Counts the definitions added, not the room made: after q1Init(3) it is 0 until q1AddDef runs.
int16 q1DefCount = 0;

namespace {

constexpr int kMaxTail = 255; // every step cuts the text after it to this many characters
constexpr int kUndoSlots = 51;

std::array<QString, kUndoSlots> g_undo;
// The slot the next save writes; the newest saved text stands in the slot before it.
int g_undoPos = 0;

// The definition the window shows now.
int16 g_shown = 0;

// Operator rule of kinds 4 and 5: the comparison in front of the value and the rest.
void splitOperator(const QString& value, QString& op, QString& rest)
{
    QString v = value;
    while (!v.isEmpty() && v[0].isSpace()) v.remove(0, 1);
    auto trimmedLeft = [](QString s) {
        while (!s.isEmpty() && s[0].isSpace()) s.remove(0, 1);
        return s;
    };
    // The first non-blank character after position i, and where it stands.
    auto nextNonBlank = [&v](qsizetype i, qsizetype& at) {
        // When only blanks follow, at ends at v.size() and the null character returned matches no
        // operator, so at is not used.
        for (at = i; at < v.size(); ++at)
            if (!v[at].isSpace()) return v[at];
        return QChar();
    };
    const QChar first = v.isEmpty() ? QChar() : v[0];
    qsizetype at = 0;
    if (first == u'<') {
        // Blanks inside a two-character operator are skipped: "< = 10" gives <= and the rest "
        // 10", while "< 10" gives < and "10".
        const QChar second = nextNonBlank(1, at);
        if (second == u'=' || second == u'>') {
            op = QStringLiteral("<") + second;
            rest = v.mid(at + 1);
        } else {
            op = QStringLiteral("<");
            rest = trimmedLeft(v.mid(1));
        }
    } else if (first == u'>') {
        if (nextNonBlank(1, at) == u'=') {
            op = QStringLiteral(">=");
            rest = v.mid(at + 1);
        } else {
            op = QStringLiteral(">");
            rest = trimmedLeft(v.mid(1));
        }
    } else if (first == u'=' || first == u'$') {
        op = first;
        rest = v.mid(1);
    } else {
        // A value without an operator means equality: "10" gives = and "10". An empty value ends
        // here too, with an empty rest.
        op = QStringLiteral("=");
        rest = v;
    }
}

bool blank(const QString& s)
{
    // An empty string counts as blank too, so bracket treats an empty part and a part of blanks
    // alike.
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c == u' '; });
}

// The operator words of the caret split, found without regard to case, also inside
// longer words; positions from 0.
std::vector<qsizetype> operatorWords(const QString& text)
{
    std::vector<qsizetype> at;
    for (const QString& w : {QStringLiteral("OR "), QStringLiteral("AND ")}) {
        for (qsizetype i = text.indexOf(w, 0, Qt::CaseInsensitive); i >= 0;
             i = text.indexOf(w, i + 1, Qt::CaseInsensitive))
            at.push_back(i);
    }
    // The words are searched one after the other, but q1SplitAtCaret walks the positions from left
    // to right and needs them in order.
    std::sort(at.begin(), at.end());
    return at;
}

// The last non-blank character before position q (from 0); -1 when none.
qsizetype lastNonBlankBefore(const QString& text, qsizetype q)
{
    for (qsizetype i = q - 1; i >= 0; --i)
        if (text[i] != u' ') return i;
    return -1;
}

// The text of the condition the user chose, "" when none is chosen.
QString chosenConditionText(Q1BuildFrm& w)
{
    if (g_shown < 1 || g_shown >= int(q1Cond.size())) return QString();
    const auto& conds = q1Cond[g_shown];
    for (int n = 1; n < int(conds.size()); ++n) {
        forms::OptionButton* c = w.chkIfAny(n);
        // Buttons stay on the window after their definition is gone, so a hidden one does not
        // count, whatever its value.
        if (!c || !c->visible() || !c->value()) continue;
        forms::TextBox* t = w.txtIfAny(n);
        return q1CondText(conds[n], t && conds[n].kind != 1 ? t->text() : QString());
    }
    return QString();
}

void setExpression(Q1BuildFrm& w, const QString& text, int caret)
{
    w.Q1RES->setText(text);
    // The callers add up lengths and can point past the end: a closing bracket after "A" gives "A
    // ) " with 4 characters and the caret 5, which becomes 4.
    w.Q1RES->setSelStart(std::clamp(caret, 0, int(text.size())));
    w.Q1RES->setSelLength(0);
}

// Puts the operator and the chosen condition in at the caret. With the caret at the end of "A = 1"
// and "B = 2" chosen, OR gives "A = 1 OR B = 2 " and the caret 5 + 1 + 5 + 4 = 15, behind the last
// blank. When no condition is chosen, the operator goes in alone.
void joinOperator(Q1BuildFrm& w, const QString& op)
{
    const QString text = w.Q1RES->text();
    const int caret = w.Q1RES->selStart();
    q1UndoSave(text);
    const q1Split s = q1SplitAtCaret(text, caret);
    const QString cond = chosenConditionText(w);
    // An empty box has nothing to join to, so the condition goes in without an operator.
    const bool emptyBox = s.head.isEmpty() && s.part.isEmpty();
    const QString o = emptyBox ? QString() : op;
    QString result;
    // In front of the first condition the order turns round, as a leading operator would have
    // nothing on its left: "A = 1" becomes "B = 2 OR A = 1".
    if (s.head.isEmpty() && !s.part.isEmpty())
        result = cond + o + s.part + s.rest; // inside the first condition
    else
        result = s.head + o + cond + QLatin1Char(' ') + s.part + s.rest;
    setExpression(w, result, caret + 1 + int(cond.size() + o.size()));
}

// An opening bracket goes in front of the part at the caret, a closing one behind it, and NOT
// wraps it; without a part the sign goes in alone. In "A = 1 OR B = 2" with the caret on B, NOT
// gives "A = 1 OR NOT (B = 2)".
void bracket(Q1BuildFrm& w, const QString& command)
{
    const QString text = w.Q1RES->text();
    const int caret = w.Q1RES->selStart();
    q1UndoSave(text);
    q1Split s = q1SplitAtCaret(text, caret);
    if (!blank(s.part)) {
        for (const QString& word : {QStringLiteral("OR"), QStringLiteral("AND")}) {
            if (!s.part.startsWith(word, Qt::CaseInsensitive)) continue;
            // The part begins with its operator word. The word and the blank after it move to the
            // head, so that the bracket opens behind OR and not in front of it.
            const qsizetype moved = std::min(s.part.size(), word.size() + 1);
            s.head += s.part.left(moved);
            s.part = s.part.mid(moved).left(kMaxTail);
            break;
        }
    }
    const bool around = !blank(s.part);
    QString result;
    // The number of characters the command adds: 3 for " ( " or " ) ", 6 for "NOT (" with its ")",
    // 5 for " NOT ".
    int step = 3;
    if (command == QLatin1String("=OP_LF")) {
        result = s.head + QStringLiteral(" ( ") + (around ? s.part : QString()) + s.rest;
    } else if (command == QLatin1String("=OP_RT")) {
        result = s.head + (around ? s.part : QString()) + QStringLiteral(" ) ") + s.rest;
    } else {
        result = around ? s.head + QStringLiteral("NOT (") + s.part + QLatin1Char(')') + s.rest
                        : s.head + QStringLiteral(" NOT ") + s.rest;
        step = around ? 6 : 5;
    }
    setExpression(w, result, caret + 1 + step);
}

// Replaces every occurrence of a word (without regard to case), cutting the text after
// each replacement to 255 characters.
void replaceAll(QString& text, const QString& word, const QString& by)
{
    // The search goes on from the same position, so the blank that closes one match can open the
    // next. The replacement must not contain the word itself, or the loop would not end.
    for (qsizetype i = text.indexOf(word, 0, Qt::CaseInsensitive); i >= 0;
         i = text.indexOf(word, i, Qt::CaseInsensitive))
        text = text.left(i) + by + text.mid(i + word.size()).left(kMaxTail);
}

bool macroNameChar(QChar c)
{
    const QChar u = c.toUpper();
    // The middle range takes in the backslash, ] and ^ as well as [ and the underscore.
    return (u >= u'A' && u <= u'Z') || (u >= u'[' && u <= u'_') || (u >= u'0' && u <= u'9');
}

// Marks every macro ("!" or "#", its name and its argument list) with « and ».
void markMacros(QString& text)
{
    auto nextMarker = [&text](qsizetype from) {
        for (qsizetype i = from; i < text.size(); ++i)
            if (text[i] == u'!' || text[i] == u'#') return i;
        return qsizetype(-1);
    };
    // "!VAT(CENA < 10)" becomes "«!VAT(CENA < 10)»". Without an argument list the closing mark
    // follows the name; a list that is never closed runs to the end of the text.
    for (qsizetype i = nextMarker(0); i >= 0;) {
        text.insert(i, QChar(0x00AB));
        qsizetype end = i + 2; // after the marker
        while (end < text.size() && macroNameChar(text[end])) ++end;
        if (end < text.size() && text[end] == u'(') {
            const qsizetype close = text.indexOf(u')', end);
            end = close < 0 ? text.size() : close + 1;
        }
        text = text.left(end) + QChar(0x00BB) + text.mid(end).left(kMaxTail);
        // end is where the closing mark now stands. Going on behind it leaves a ! or # inside the
        // argument list without marks of its own.
        i = nextMarker(end + 1);
    }
}

// Condition n's value box changed: the program hears of it and may replace the text;
// the box's condition becomes the chosen one.
void valueChanged(Q1BuildFrm& w, int n)
{
    forms::TextBox* t = w.txtIfAny(n);
    // quiet is set while q1Build fills the boxes and while the program's replacement text goes in,
    // so neither is reported as typing.
    if (!t || w.quiet) return;
    evntO[0] = t;
    evntI[1] = int16(n);
    evntS[0] = t->text();
    const int16 result = raiseEvent(EVNT_TEXT_CHANGED, EVSRC_FILTER, 0);
    if (result & 2) {
        w.quiet = true;
        t->setText(evntS[1]);
        w.quiet = false;
    }
    // chosenConditionText reads only the box of the chosen button, so typing a value has to choose
    // its condition.
    if (forms::OptionButton* c = w.chkIfAny(n); c && !c->value()) c->setValue(true);
}

// The condition controls laid out for definition d.
void layOut(Q1BuildFrm& w, int16 d)
{
    const q1DefRec& def = q1Def[d];
    const auto& conds = q1Cond[d];
    const int count = q1CondCount(d);
    const int columns = std::max<int>(1, def.columns);
    const int perColumn = std::max<int>(1, def.perColumn);
    // A width of 7000 in 2 columns gives 3500 each, so the second column starts at 100 + 3500 =
    // 3600.
    const int colWidth = int(std::lround(def.width / columns));
    const int a = 2 * perColumn;
    // Runs on past this definition's conditions as long as controls exist, so that those of a
    // longer definition shown earlier vanish too.
    for (int n = 1; n < int(conds.size()) || w.chkIfAny(n); ++n) {
        if (forms::OptionButton* c = w.chkIfAny(n)) c->setVisible(false);
        if (forms::TextBox* t = w.txtIfAny(n)) t->setVisible(false);
    }
    for (int i = 0; i < columns; ++i) {
        const int left = 100 + i * colWidth;
        int top = 250;
        for (int j = 1; j <= perColumn; ++j) {
            const int f = j + i * perColumn;
            // A column fills from the top before the next one begins. Conditions beyond columns
            // times perColumn get no place and stay hidden: 2 columns of 4 show at most 8.
            if (f > count) break;
            const q1CondRec& c = conds[f];
            // Each condition takes two focus numbers, the button's and the box's. With 4 per
            // column a is 8, so condition 5 gets 8 + 2 = 10 for its button and 11 for its box; a
            // condition of kind 1 leaves the second number free.
            const int n = i * a + 2 * j;
            auto focusTag = [a](int m) {
                // Own number, the ones before and after it, then the ones a column back and a
                // column on: for 10 these are 9, 11, 2 and 18.
                return QStringLiteral("CX <C %1,%2,%3,0,%4,%5>").arg(m).arg(m - 1).arg(m + 1).arg(m - a).arg(m + a);
            };
            forms::OptionButton* chk = w.chk(f);
            chk->setCaption(c.caption);
            chk->setTag(focusTag(n));
            chk->move(left, top, std::max(0, colWidth - 240), 285);
            chk->setVisible(true);
            chk->setValue(false);
            if (c.kind == 1) {
                w.lbl(f)->setCaption(c.label);
                top += 300;
                continue;
            }
            forms::TextBox* t = w.txt(f);
            t->setTag(focusTag(n + 1));
            t->move(left + 400, top + 240, std::max(0, colWidth - 760), 285);
            t->setText(c.defaultValue);
            t->setVisible(true);
            // Set once per box: f is the box's own number, so the handler stays right for the next
            // definition. It holds a reference to the window, which must outlive it.
            if (!t->onChange) t->onChange = [&w, f] { valueChanged(w, f); };
            top += 570;
        }
    }
    // A condition is chosen from the start, so that OR and AND have a text to insert.
    if (count >= 1) w.chk(1)->setValue(true);
}

} // namespace

void q1Init(int16 count)
{
    // One entry more than asked, because numbers start at 1; a negative count is taken as 0.
    q1Def.assign(std::size_t(std::max<int16>(count, 0)) + 1, q1DefRec{});
    q1Cond.assign(q1Def.size(), {});
    // The unused entry 0 makes a condition's number its index and the list's size minus 1 its
    // count.
    for (auto& c : q1Cond) c.resize(1);
    q1DefCount = 0;
}

int16 q1AddDef(dbHndl table, const QString& title, float width, float height, int16 columns, int16 perColumn)
{
    const int16 d = int16(q1DefCount + 1);
    // Definitions may go beyond the count given to q1Init; the two lists must grow together, as
    // they share the index.
    if (int(q1Def.size()) <= d) {
        q1Def.resize(std::size_t(d) + 1);
        q1Cond.resize(std::size_t(d) + 1);
    }
    q1Def[d] = q1DefRec{table, title, width, height, columns, perColumn};
    q1Cond[d].assign(1, q1CondRec{});
    q1DefCount = d;
    return d;
}

int16 q1AddCond(int16 def, const QString& caption, std::int32_t kind, const QString& field, const QString& label,
                const QString& defaultValue, const QString& macro)
{
    // 0 is no condition's number, so it tells the caller that the definition does not exist.
    if (def < 1 || def > q1DefCount) return 0;
    auto& conds = q1Cond[def];
    conds.push_back(q1CondRec{caption, kind, field, label, defaultValue, macro});
    return int16(conds.size() - 1);
}

int16 q1CondCount(int16 def) { return def >= 1 && def <= q1DefCount ? int16(q1Cond[def].size() - 1) : 0; }

QString q1CondText(const q1CondRec& c, const QString& value)
{
    QString text;
    QString op, rest;
    switch (c.kind) {
        case 1: text = c.field; break;
        case 2: text = c.field + QStringLiteral(" '") + value + QLatin1Char('\''); break;
        case 3: text = c.field + QLatin1Char(' ') + value; break;
        case 4:
            splitOperator(value, op, rest);
            text = c.field + op + QStringLiteral(" '") + rest + QLatin1Char('\'');
            break;
        // The field "CENA " and the value "< 10" give "CENA < 10"; the macro "!VAT" makes it
        // "!VAT(CENA < 10) ".
        case 5:
            splitOperator(value, op, rest);
            text = c.field + op + QLatin1Char(' ') + rest;
            break;
        default: text = c.field + value; break;
    }
    if (!c.macro.isEmpty()) text = c.macro + QLatin1Char('(') + text.trimmed() + QStringLiteral(") ");
    return text;
}

// In "A = 1 OR B = 2" the word OR stands at 6. The caret 2 gives an empty head, the part "A = 1"
// and the rest " OR B = 2"; the caret 9 gives the head "A = 1 " and the part "OR B = 2".
q1Split q1SplitAtCaret(const QString& text, int caret)
{
    const qsizetype len = text.size();
    const qsizetype p = qsizetype(std::max(caret, 0)); // the character after the caret, from 0
    // At the end of the text, or just before its last character, all of it is the head, so that
    // new text goes behind it.
    if (p + 1 >= len) return {text, QString(), QString()};
    const std::vector<qsizetype> words = operatorWords(text);
    qsizetype start = 0;
    for (qsizetype w : words)
        if (w <= p) start = w;
    bool keptBlank = false;
    for (qsizetype w : words) {
        if (w <= p) continue;
        const qsizetype e = lastNonBlankBefore(text, w);
        if (p > e) { // the caret in the blanks after a condition
            // One blank stays with the head and the part begins after it. In "A = 1 OR B = 2" the
            // caret 5 has e = 4, so the part starts at 6, with OR.
            start = e + 2;
            keptBlank = true;
        }
        break;
    }
    qsizetype end = -1; // the part's last character
    bool found = false;
    for (qsizetype w : words) {
        if (w <= start) continue;
        end = lastNonBlankBefore(text, w);
        found = true;
        break;
    }
    if (!found) end = std::min<qsizetype>(len, kMaxTail) - 1;
    (void)keptBlank;
    start = std::min(start, len);
    // In "A  OR B", with two blanks, the caret 1 gives the start 2 but the end 0; the end becomes
    // 1, which makes the part's length 0.
    if (end < start - 1) end = start - 1; // a run of blanks before an operator word: no part
    return {text.left(start), text.mid(start, end - start + 1), text.mid(end + 1).left(kMaxTail)};
}

void q1UndoSave(const QString& text)
{
    // When the ring is full this overwrites the oldest text: the 52nd save takes the slot of the
    // first.
    g_undo[g_undoPos] = text;
    g_undoPos = (g_undoPos + 1) % kUndoSlots;
}

QString q1Undo()
{
    // Adding kUndoSlots keeps the position from going below 0: from 0 it steps back to 50. A slot
    // is emptied once read, so going back further than the saves gives an empty text.
    g_undoPos = (g_undoPos + kUndoSlots - 1) % kUndoSlots;
    QString t = g_undo[g_undoPos];
    g_undo[g_undoPos].clear();
    return t;
}

QString q1Translate(const QString& expression)
{
    // "A = 1 OR NOT (B = 2)" becomes "A = 1 .OR. .NOT.(B = 2)"; the blank after NOT is dropped.
    QString t = expression;
    replaceAll(t, QStringLiteral(" OR "), QStringLiteral(" .OR. "));
    replaceAll(t, QStringLiteral(" AND "), QStringLiteral(" .AND. "));
    replaceAll(t, QStringLiteral("NOT "), QStringLiteral(".NOT."));
    replaceAll(t, QStringLiteral("NOT("), QStringLiteral(".NOT.("));
    markMacros(t);
    return t;
}

QString q1Build(int16 d)
{
    if (d < 1 || d > q1DefCount) return QStringLiteral("CANCEL");
    Q1BuildFrm& w = q1BuildFrm();
    forms::Screen::setMousePointer(forms::mousePointer::Hourglass);
    // Stays set until the layout is done, so that the default values raise no event and choose no
    // condition.
    w.quiet = true;
    if (!w.isLoaded()) w.load();
    g_shown = d;
    const q1DefRec& def = q1Def[d];
    w.setCaption(def.title);
    layOut(w, d);
    w.arrange(int(std::lround(def.width)), int(std::lround(def.height)));
    w.move((forms::Screen::width() - w.width()) / 2, (forms::Screen::height() - w.height()) / 3);
    w.quiet = false;
    // Cleared before the window shows, so that closing it without a button counts as CANCEL.
    w.answer.clear();
    forms::Screen::setMousePointer(forms::mousePointer::Default);
    ut7showForm(w, 1);
    g_shown = 0;
    if (w.answer == QLatin1String("OK")) return q1Translate(w.Q1RES->text());
    return QStringLiteral("CANCEL");
}

void q1Command(forms::Control& button)
{
    Q1BuildFrm& w = q1BuildFrm();
    const QString command = ut7tagSection(button.tag(), QStringLiteral("C")).trimmed().toUpper();
    if (command == QLatin1String("=OP_OR")) {
        joinOperator(w, QStringLiteral(" OR "));
    } else if (command == QLatin1String("=OP_AND")) {
        joinOperator(w, QStringLiteral(" AND "));
    } else if (command == QLatin1String("=OP_LF") || command == QLatin1String("=OP_RT")
               || command == QLatin1String("=OP_NOT")) {
        bracket(w, command);
    } else if (command == QLatin1String("=UNDO")) {
        const QString t = q1Undo();
        // The text being replaced is not saved, so an undo cannot itself be undone.
        setExpression(w, t, int(t.size()));
    } else if (command == QLatin1String("=CLEAR")) {
        q1UndoSave(w.Q1RES->text());
        setExpression(w, QString(), 0);
    } else if (command == QLatin1String("=OK") || command == QLatin1String("=CANCEL")) {
        // Set without the "=" and before the window hides, because q1Build reads it as soon as the
        // window is gone.
        w.answer = command.mid(1);
        w.hide();
    } else if (command == QLatin1String("=ADD")) {
        if (g_shown < 1) return;
        const dbHndl h = q1Def[g_shown].table;
        // The expression filters the table only while u4zestShow runs; the filter it had before is
        // put back afterwards.
        const QString previous = z4getFilterExpr(h);
        z4setFilterExpr(h, q1Translate(w.Q1RES->text()));
        u4zestShow(2, h, 1);
        z4setFilterExpr(h, previous);
    }
}

void q1LoadPictures()
{
    fbm7loadStrip(7, QStringLiteral("filter_ops.png"), 7, 4);
    fbm7loadStrip(9, QStringLiteral("filter_add.png"), 3, 4);
}

void q1ResetForTests()
{
    q1Init(0);
    g_undo.fill(QString());
    g_undoPos = 0;
    g_shown = 0;
    q1BuildFrmResetForTests();
}
