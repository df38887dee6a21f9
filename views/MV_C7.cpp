// Bound record forms: registering forms and binding controls, showing, editing and
// writing records, the controls' events, single bound fields and the record scroll bar.
#include "views/MV_C7.h"

#include "views/MV_ENG7X.h"
#include "views/MV_G4.h"

#include "data/BQ_FMT.h"
#include "data/CB_FTEXT.h"
#include "data/CB_HOOKS.h"
#include "data/CB_N4.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/maskedit.h"
#include "platform/forms/screen.h"
#include "ui/MV_FRM.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"

#include <cmath>
#include <cstdlib>

namespace {

using forms::CheckBox;
using forms::Control;
using forms::Label;
using forms::MaskEdBox;
using forms::ScrollBar;
using forms::TextBox;

// The pointer and the flag are separate because c7formUnload clears only the flag. The pointer
// stays until the next load replaces it, and turns null by itself when the form is destroyed.
struct FormEntry {
    QPointer<forms::Form> form;
    bool registered = false;
};

// Entry 0 is a filler: c7init(3) makes four entries, of which 1 to 3 can be used.
std::vector<FormEntry> g_forms; // 1-based
// Pointers handed out by c7binding point into this table and die when c7init or c7resetForTests
// replaces it. That is why code which raises an event looks its binding up again afterwards.
std::vector<std::array<c7Binding, maxDatabases + 1>> g_bind; // [form][handle], 1-based
// One text serves all forms: the value the focused field is compared with to tell whether the user
// changed it, and the value that Esc or a refusal puts back.
QString g_entryText;
C7Hooks g_hooks;

// The focused field's entry text, also the one its lookup list goes back to when it refuses
// a keystroke: a text the record or the field's check put there after the focus came is the
// field's text to keep, not the one it had when the focus came.
void setEntryText(const QString& text)
{
    g_entryText = text;
    if (g_hooks.setEntryText) g_hooks.setEntryText(text);
}

// Sets evntSuppress for a scope and puts the previous value back.
class Suppress {
public:
    // While the flag is set, c7change and c7scrollChange return at once, so texts put into boxes
    // by the program do not begin an edit. Saving the old value lets scopes nest: an inner one
    // restores 1, and the outermost restores what was there before it.
    Suppress() : saved_(evntSuppress) { evntSuppress = 1; }
    ~Suppress() { evntSuppress = saved_; }
    Suppress(const Suppress&) = delete;
    Suppress& operator=(const Suppress&) = delete;

private:
    int16 saved_;
};

TextBox* asText(Control& c) { return qobject_cast<TextBox*>(&c); }
MaskEdBox* asMask(Control& c) { return qobject_cast<MaskEdBox*>(&c); }
Label* asLabel(Control& c) { return qobject_cast<Label*>(&c); }
CheckBox* asCheck(Control& c) { return qobject_cast<CheckBox*>(&c); }

// c7formLoad binds these four kinds alone; a scroll bar is handled there by its Tag.
bool isBindable(Control& c) { return asText(c) || asMask(c) || asLabel(c) || asCheck(c); }

// Answers 0 when the form has no number. c7binding refuses 0, so callers may pass the result on
// unchecked.
int formNumberOf(const Control& c)
{
    int n = 0;
    if (!fr7formNumber(c.parentForm(), &n)) return 0;
    return n;
}

int formNumberOf(const forms::Form& f)
{
    int n = 0;
    if (!fr7formNumber(f, &n)) return 0;
    return n;
}

// Splits the number c7_addConnection stored in DataField, field + 256 * handle. For field 3 of
// handle 2 it holds 515: 515 / 256 gives 2 and 515 % 256 gives 3.
void decode(const Control& c, dbHndl& h, int& field)
{
    const long v = long(ut7val(c.dataField()));
    h = dbHndl(v / 256);
    field = int(v % 256);
}

bool isMemoField(dbHndl h, int field) { return dbFldKind(h, field).startsWith(QLatin1Char('M')); }

// Cuts at the first carriage return only; a text with bare line feeds comes back whole.
QString firstLine(const QString& text)
{
    const int cr = text.indexOf(QLatin1Char('\r'));
    return cr < 0 ? text : text.left(cr);
}

// The control's value as text: Text, Caption, or a check box's Value.
QString valueOf(Control& c)
{
    if (TextBox* t = asText(c)) return t->text();
    if (MaskEdBox* m = asMask(c)) return m->text();
    if (Label* l = asLabel(c)) return l->caption();
    if (CheckBox* k = asCheck(c)) return QString::number(k->value());
    return QString();
}

// Looks up the control through fieldMap. A map value of 0 means the field is unbound, which works
// because slot 0 of CtrlTbl never holds a control. When several controls show the same field the
// map names the one bound last. Null also comes back for a control that has been destroyed.
Control* fieldControl(int formNo, dbHndl h, int field)
{
    c7Binding* b = c7binding(formNo, h);
    if (!b || field < 1 || field > maxDbFields) return nullptr;
    const int i = b->fieldMap[size_t(field)];
    if (i <= 0 || i >= int(b->CtrlTbl.size())) return nullptr;
    return b->CtrlTbl[size_t(i)].data();
}

// A masked box gets the field's edit mask, its empty display kept as the Tag section "E".
void prepareMask(MaskEdBox& m, dbHndl h, int field)
{
    // The order matters: with mask and text both cleared first, the text read after setting the
    // mask is the pure empty display. Otherwise the Tag would keep field content, and c7keyDown
    // could not tell an empty masked box from a filled one.
    m.setMask(QString());
    m.setText(QString());
    m.setMask(z4fieldMask(h, field));
    ut7tagSetSection(m, QStringLiteral("E") + m.text());
}

// Flags of a field as bits; a named default counts as a fixed default.
std::int16_t flagBits(dbHndl h, int field)
{
    // The named default is compared as a whole value, not tested as a bit, so it is recognised
    // only when the flags hold nothing else.
    const std::int16_t f = dbFldFlags(h, field);
    return f == DBF_NAMED_DEFAULT ? std::int16_t(DBF_FIXED_DEFAULT) : f;
}

// Applies an event's answer to a field text: bit 1 returns to the entry text, bit 2 takes the
// program's text from evntS[1]. With both set (3) the program's text wins, as it is applied last.
void applyAnswer(std::int16_t result, QString& t)
{
    if (result & 1) t = g_entryText;
    if (result & 2) t = evntS[1];
}

// Compares by number rather than by spelling, since a check box value is kept as text in
// g_entryText.
bool numericDiffers(int value, const QString& text) { return double(value) != ut7val(text); }

} // namespace

// Null means a form or handle out of range; callers treat it as nothing to do or as a failure. A
// non-null result does not mean that controls are bound, because the slots exist for each handle
// up to maxDatabases.
c7Binding* c7binding(int formNo, dbHndl h)
{
    if (formNo < 1 || formNo >= int(g_bind.size()) || h < 1 || h > maxDatabases) return nullptr;
    return &g_bind[size_t(formNo)][size_t(h)];
}

C7Hooks& c7hooks() { return g_hooks; }

// --- Forms and bindings -----------------------------------------------------------

void c7init(int formCount)
{
    // Drops every registration and binding made so far, so it has to run before the first
    // c7formLoad. A negative count is taken as 0, which leaves just the filler entry and lets no
    // form register.
    g_forms.assign(size_t(std::max(formCount, 0) + 1), FormEntry{});
    g_bind.assign(size_t(std::max(formCount, 0) + 1), {});
    Fr7Modules& m = fr7modules();
    // From here on the form framework passes focus and key events of bound controls to this
    // module.
    m.c7GotFocus = [](Control& c) { c7gotFocus(c); };
    m.c7LostFocus = [](Control& c) { c7lostFocus(c); };
    m.c7KeyDown = [](Control& c, int& k, int& s) { c7keyDown(c, k, s); };
}

// Registers the form under its number and binds its controls. False means the number is outside
// the range given to c7init or is already taken. A control that fails to bind is reported by
// c7_addConnection but does not make the load fail.
bool c7formLoad(forms::Form& form)
{
    const int n = formNumberOf(form);
    if (n < 1 || n >= int(g_forms.size())) return false;
    // Bindings are kept by form number, so a second form with the same number would wipe and
    // replace those of the first. The number is free again after c7formUnload.
    if (g_forms[size_t(n)].registered) {
        ib7msg(QStringLiteral("C7: Każda forma musi mieć ustawione unikalne c7frmHndl.Caption"), 0);
        return false;
    }
    g_forms[size_t(n)].registered = true;
    // Cleared before the scan, so loading a form again does not list its controls twice.
    c7clearConnections(n);
    g_forms[size_t(n)].form = &form;
    const std::vector<Control*> all = form.controls();
    for (Control* c : all) {
        if (!c) continue;
        // A control of a bindable kind with an empty DataField is a plain one and stays unbound.
        if (isBindable(*c)) {
            if (!c->dataField().isEmpty()) c7_addConnection(n, *c);
        } else if (auto* bar = qobject_cast<ScrollBar*>(c)) {
            // A Tag starting with CS, in either case, marks a record scroll bar; the rest of it
            // names the table.
            if (c->tag().left(2).compare(QLatin1String("CS"), Qt::CaseInsensitive) == 0) c7setScroll(n, *bar);
        }
    }
    return true;
}

// Frees the number for another load. The bindings stay in place until that load clears them.
void c7formUnload(forms::Form& form)
{
    const int n = formNumberOf(form);
    if (n >= 1 && n < int(g_forms.size())) g_forms[size_t(n)].registered = false;
}

// Resets the control lists of the form for all handles. Each list keeps one null element so that
// real controls start at index 1 and 0 can mean "not bound" in fieldMap. The record number, edit
// state and scroll bar of a binding are left as they are.
void c7clearConnections(int formNo)
{
    if (formNo < 1 || formNo >= int(g_bind.size())) return;
    for (c7Binding& b : g_bind[size_t(formNo)]) {
        b.count = 0;
        b.CtrlTbl.assign(1, nullptr);
        b.fieldMap.fill(0);
    }
}

// Binds one control by its DataField, which holds either two items, a field (number or name) and a
// table name, or the single number written here by an earlier binding. On success the DataField is
// replaced by that number, so the event handlers need only decode and no further name lookup. On
// failure a message names the problem and the control stays unbound.
bool c7_addConnection(int formNo, Control& control)
{
    const QString df = control.dataField();
    const QString table = ut7item(df, 2);
    const QString fieldItem = ut7item(df, 1);
    dbHndl h = 0;
    int field = 0;
    if (!table.isEmpty()) {
        h = z4findTable(table);
        if (h == 0) {
            ib7msg(QStringLiteral("c7_addConnection: Nie ma otwartej takiej bazy danych: '") + table
                       + QStringLiteral("' pole ") + fieldItem + QStringLiteral(" !!!"),
                   0);
            return false;
        }
        // A non-zero number is used directly as the field number; anything else is looked up as a
        // field name.
        const int number = int(ut7val(fieldItem));
        field = number != 0 ? number : z4fieldNumber(h, fieldItem.trimmed());
    } else {
        // No table item: the DataField is taken as an encoded number, as it is when a form is
        // loaded a second time.
        decode(control, h, field);
    }
    if (h == 0) {
        ib7msg(QStringLiteral("c7_addConnection: Nie ma otwartej takiej bazy danych: '") + table
                   + QStringLiteral("' !!!"),
               0);
        return false;
    }
    if (h > maxDatabases || h < 0) {
        ib7msg(QStringLiteral("c7_addConnection: dBHndl > UBound(CtrlTbl,2)\n")
                   + QStringLiteral("Albo pomyłka w DataField albo otwartych więcej baz niż maxDatabases%"),
               0);
        return false;
    }
    // Reached by an unknown field name, and also by an encoded number without a field part: 512
    // gives handle 2 and field 0.
    if (field <= 0) {
        ib7msg(QStringLiteral("c7_addConnection: W bazie ") + (h < 0 ? QString() : QStringLiteral(" "))
                   + QString::number(h) + QStringLiteral(" nie ma pola ") + fieldItem + QStringLiteral("!"),
               0);
        return false;
    }
    c7Binding* b = c7binding(formNo, h);
    if (!b) return false;
    if (b->CtrlTbl.empty()) b->CtrlTbl.assign(1, nullptr);
    // Appended behind the null slot 0, so the first control gets index 1 and count is both the
    // number of controls and the newest index.
    b->CtrlTbl.emplace_back(&control);
    b->count = std::int16_t(b->CtrlTbl.size() - 1);
    // Field 3 of handle 2 is stored as 515; decode reverses this.
    control.setDataField(QString::number(field + 256 * h));
    // Fields above 60 (served by the program) are shown and written but have no entry
    // in the field map, so the single-field operations do not reach them.
    if (field <= maxDbFields) b->fieldMap[size_t(field)] = b->count;
    return true;
}

// --- Records ----------------------------------------------------------------------

std::int16_t c7readRow(int formNo, dbHndl h, std::int32_t rec)
{
    // Shows a record in the form's boxes: it positions the table, drops a running edit, asks the
    // program, fills the controls and reports the record as shown. A rec of 0 or less means the
    // record the table stands on. The answer is 0 on every path, also when the program refuses.
    c7Binding* b = c7binding(formNo, h);
    if (!b) return 0;
    forms::WaitCursor busy;
    // Filling the boxes must not reach c7change as typing, which would begin an edit on the record
    // just shown.
    Suppress quiet;
    if (rec <= 0) {
        rec = z4recNo(h);
    } else if (z4recNo(h) != rec) {
        z4go(h, rec);
    }
    b->recNo = rec;
    // A running edit ends here without being written; a caller that wants to keep it calls
    // c7writeRow first, as c7scrollChange does.
    if (b->editState != 0) x7stopEdit(h);
    b->editState = 0;
    evntF[0] = g_forms[size_t(formNo)].form.data();
    evntI[1] = std::int16_t(formNo);
    evntL[0] = rec;
    // A non-zero answer leaves the boxes as they were, although the binding already carries the
    // new record number and is out of edit.
    if (raiseEvent(EVNT_ROW_READ, EVSRC_C7, h) != 0) return 0;
    if (!(b = c7binding(formNo, h))) return 0;
    // Works on a copy of guarded pointers, so code that runs while the boxes are filled may rebind
    // or destroy controls without breaking the loop.
    const std::vector<QPointer<Control>> ctrls = b->CtrlTbl;
    for (size_t i = 1; i < ctrls.size(); ++i) {
        Control* c = ctrls[i].data();
        if (!c) continue;
        dbHndl ch = 0;
        int field = 0;
        decode(*c, ch, field);
        const QString text = z4readText(h, field);
        if (TextBox* t = asText(*c)) {
            // A memo shows its first line only; c7writeRow relies on this when it joins the edited
            // line to the remaining ones.
            t->setText(isMemoField(h, field) ? firstLine(text) : text);
        } else if (MaskEdBox* m = asMask(*c)) {
            prepareMask(*m, h, field);
            const QString mask = m->mask();
            // The stored text goes in with the mask off and the mask is put back after it, the
            // same order c7setText uses.
            m->setMask(QString());
            m->setText(text);
            m->setMask(mask);
        } else if (Label* l = asLabel(*c)) {
            l->setCaption(text);
        } else if (CheckBox* k = asCheck(*c)) {
            k->setValue(ut7val(text) != 0 ? 1 : 0);
        }
    }
    // The text shown in the form's focused field is its entry text: leaving the field later
    // validates only what the user typed, not what the record put there. The form's own
    // focused control, whichever window is active (a message box may be).
    forms::Form* form = g_forms[size_t(formNo)].form.data();
    if (Control* a = form ? form->activeControl() : forms::Screen::activeControl()) {
        // Only a control with the C7 prefix owns the entry text; a focused control of another
        // module must not change it.
        if (ut7tagPrefix(a->tag()) == QLatin1String("C7")) setEntryText(valueOf(*a));
    }
    raiseEvent(EVNT_ROW_SHOWN, EVSRC_C7, h);
    return 0;
}

// Empties the boxes for a new record without touching the table. With recNo at 0 the next change
// makes c7startEdit take its append branch. Text and masked boxes also become usable again, while
// check boxes and labels only lose their content.
std::int16_t c7clearRecord(int formNo, dbHndl h)
{
    c7Binding* b = c7binding(formNo, h);
    if (!b) return 0;
    Suppress quiet;
    if (b->editState != 0) x7stopEdit(h);
    b->editState = 0;
    b->recNo = 0;
    for (size_t i = 1; i < b->CtrlTbl.size(); ++i) {
        Control* c = b->CtrlTbl[i].data();
        if (!c) continue;
        dbHndl ch = 0;
        int field = 0;
        decode(*c, ch, field);
        if (TextBox* t = asText(*c)) {
            t->setText(QString());
            t->setLocked(false);
            t->setEnabled(true);
        } else if (MaskEdBox* m = asMask(*c)) {
            prepareMask(*m, h, field);
            m->setEnabled(true);
        } else if (CheckBox* k = asCheck(*c)) {
            k->setValue(0);
        } else if (Label* l = asLabel(*c)) {
            l->setCaption(QString());
        }
    }
    return 0;
}

// Begins an edit on the record shown, or on a new one when recNo is 0. Answers 0 when the edit
// runs, including one already running, -1 when there is no binding or x7startEdit refuses, -50
// when the record cannot be locked and -20 when the program says no.
std::int16_t c7startEdit(int formNo, dbHndl h)
{
    c7Binding* b = c7binding(formNo, h);
    if (!b) return -1;
    if (b->editState != 0) return 0;
    if (x7startEdit(h) != 0) return -1;
    std::int32_t r = b->recNo;
    evntL[0] = r;
    evntI[1] = std::int16_t(formNo);
    evntI[0] = 0;
    LiveTbl* main = g4tbl(1);
    evntF[0] = main ? main->form.data() : nullptr;
    int16 code = EVNT_APPEND_BEGIN;
    std::int16_t state = C7E_NEW;
    if (r != 0) {
        if (z4recNo(h) != r) z4go(h, r);
        // The record is read afresh and shown again, so the edit starts from what the table holds
        // now. This overwrites what the user has just typed, which c7change saves and puts back.
        // As editState is still 0, c7readRow does not end the edit x7startEdit has just opened.
        s4RereadRecord(h);
        c7readRow(formNo, h, r);
        if (z4lock(h, r) != 0) {
            ib7msgSized(QStringLiteral("W tej chwili nie można zmienić tej danej,")
                            + QStringLiteral(" gdyż jest zmieniana przez inną aplikację na tym komputerze lub "
                                             "zmieniana przez kogoś na komputerze podłączonym do sieci!")
                            + QStringLiteral(" ") + QStringLiteral("Proszę spróbować za chwilę."),
                        0, 6000, 1600);
            if ((b = c7binding(formNo, h))) b->editState = 0;
            x7stopEdit(h);
            return -50;
        }
        code = EVNT_EDIT_BEGIN;
        state = C7E_EXISTING;
        // Set again because c7readRow and the handlers it calls share these event slots.
        evntL[0] = r;
        evntI[1] = std::int16_t(formNo);
    }
    // The program's refusal has to undo both the lock and x7startEdit, or the record would stay
    // held with no edit running.
    if (raiseEvent(code, EVSRC_C7, h) != 0) {
        z4unlock(h);
        x7stopEdit(h);
        return -20;
    }
    // The state is set only once the program has agreed, so a refused edit leaves the binding at
    // 0.
    if ((b = c7binding(formNo, h))) b->editState = state;
    return 0;
}

// Writes the boxes to the record being edited. Answers 0 when written or when there was no edit,
// the program's own answer when it refuses, -1 when the record cannot be prepared and -5 when a
// field is refused. A caller must take any non-zero answer, positive or negative, as not written.
std::int16_t c7writeRow(int formNo, dbHndl h)
{
    c7Binding* b = c7binding(formNo, h);
    if (!b || b->editState == 0) return 0;
    std::int32_t r = b->recNo;
    // Kept because r changes for a new record: before stays 0, which later tells the handlers and
    // the undo step that the record was appended.
    const std::int32_t before = r;
    evntI[1] = std::int16_t(formNo);
    evntL[0] = r;
    evntL[1] = r;
    if (r > 0) {
        if (z4prepareWrite(h, r) != 0) return -1;
        const int16 a = raiseEvent(EVNT_WRITE_EDITED, EVSRC_C7, h);
        if (a != 0) return a;
    } else {
        // For a new record the program is asked before anything is appended, so its refusal leaves
        // no blank record behind.
        const int16 a = raiseEvent(EVNT_WRITE_NEW, EVSRC_C7, h);
        if (a != 0) return a;
        r = 0;
        if (z4prepareWrite(h, r) != 0) {
            ib7error(140, QStringLiteral("c7writeRow: ") + QStringLiteral("Błąd !") + QStringLiteral("\n\r\n\r"),
                     QStringLiteral("Pracuj dalej"));
            raiseEvent(EVNT_WRITE_FAILED, EVSRC_C7, h);
            return -1;
        }
    }
    if (!(b = c7binding(formNo, h))) return -1;
    // Remembered for the undo step, which must return the form to the same kind of edit, new or
    // existing.
    const std::int16_t editedState = b->editState;
    b->recNo = r;
    // Closed before the fields are written, so a handler that calls c7writeRow again meets state 0
    // and returns at once.
    b->editState = 0;
    x7stopEdit(h);
    forms::WaitCursor busy;
    evntL[0] = r;
    z4fillDefaults(h);
    evntI[1] = std::int16_t(formNo);
    evntL[0] = r;
    evntL[1] = before > 0 ? before : 0;
    raiseEvent(EVNT_WRITE_PREPARED, EVSRC_C7, h);
    // A field the data layer refuses (a number too wide, a text that is no number) is told
    // by the data layer; the record is then not written in part: it keeps what it held (a
    // new record appended for the form is deleted again), the boxes keep what was typed, the
    // program hears of a failed write and the form stays in edit, as a grid row does.
    const QString image = z4readRecord(h);
    // Refusals are found by comparing this counter later, not by checking each write. The same
    // starting value serves both checks, so writes made by the program's handler count too.
    const std::int32_t refusedBefore = z4refusedWrites();
    std::vector<std::pair<QPointer<Control>, QString>> typed;
    const auto refused = [&] {
        if (z4refusedWrites() == refusedBefore) return false;
        z4writeRecord(image, h);
        // A new record did not exist before this call, so restoring its content is not enough and
        // it is deleted.
        if (before <= 0) {
            z4delete(h);
            z4flush(h);
        }
        {
            Suppress quiet;
            // Check boxes are not in the list, as writing them does not change what they show.
            for (const auto& [c, text] : typed) {
                if (!c) continue;
                if (TextBox* t = asText(*c))
                    t->setText(text);
                else if (MaskEdBox* m = asMask(*c))
                    c7setText(*m, text);
                else if (Label* l = asLabel(*c))
                    l->setCaption(text);
            }
        }
        if (c7Binding* again = c7binding(formNo, h)) {
            // For a new record this is 0 again, so the next attempt appends afresh instead of
            // writing to the deleted record.
            again->recNo = before;
            again->editState = editedState;
        }
        // The edit was ended above with x7stopEdit, so it has to be opened again to match the
        // restored state.
        x7startEdit(h);
        raiseEvent(EVNT_WRITE_FAILED, EVSRC_C7, h);
        return true;
    };
    if ((b = c7binding(formNo, h))) {
        // The stored texts shown again must not begin a new edit.
        Suppress quiet;
        const std::vector<QPointer<Control>> ctrls = b->CtrlTbl;
        // All texts are collected before the first write, because the next loop replaces them with
        // their stored form and a later field may still be refused.
        for (size_t i = 1; i < ctrls.size(); ++i) {
            Control* c = ctrls[i].data();
            if (!c) continue;
            if (TextBox* t = asText(*c))
                typed.emplace_back(c, t->text());
            else if (MaskEdBox* m = asMask(*c))
                typed.emplace_back(c, m->text());
            else if (Label* l = asLabel(*c))
                typed.emplace_back(c, l->caption());
        }
        for (size_t i = 1; i < ctrls.size(); ++i) {
            Control* c = ctrls[i].data();
            if (!c) continue;
            dbHndl ch = 0;
            int field = 0;
            decode(*c, ch, field);
            if (TextBox* t = asText(*c)) {
                if (isMemoField(h, field)) {
                    // The box shows the memo's first line only: an unchanged line writes
                    // nothing, an edited one replaces that line and keeps the others.
                    const QString memo = z4readText(h, field);
                    const int cr = memo.indexOf(QLatin1Char('\r'));
                    if (t->text() == (cr < 0 ? memo : memo.left(cr))) continue;
                    // With a memo of "A\rB" the box shows "A". Changed to "X", it writes "X" plus
                    // the rest from the carriage return on, "X\rB", and the box then shows "X".
                    const QString stored = z4writeText(t->text() + (cr < 0 ? QString() : memo.mid(cr)), h, field);
                    t->setText(firstLine(stored));
                } else {
                    // The box takes the text z4writeText returns, so the user sees the value as
                    // the field holds it.
                    t->setText(z4writeText(t->text(), h, field));
                }
            } else if (MaskEdBox* m = asMask(*c)) {
                c7setText(*m, z4writeText(m->text(), h, field));
            } else if (Label* l = asLabel(*c)) {
                l->setCaption(z4writeText(l->caption(), h, field));
            } else if (CheckBox* k = asCheck(*c)) {
                z4writeText(k->value() != 0 ? QStringLiteral("1") : QStringLiteral("0"), h, field);
            }
        }
    }
    // Checked before the program hears of the written fields, and again after it, because its
    // handler may write fields of its own. Only when both pass is the record flushed.
    if (refused()) return -5;
    evntI[1] = std::int16_t(formNo);
    evntL[0] = r;
    evntL[1] = before > 0 ? before : 0;
    raiseEvent(EVNT_WRITE_FIELDS, EVSRC_C7, h);
    if (refused()) return -5;
    z4flushRec(h);
    raiseEvent(EVNT_WRITE_DONE, EVSRC_C7, h);
    return 0;
}

// Runs the focused field's check without the focus leaving it, for callers that need its value
// settled first. Controls without the C7 prefix, disabled ones and unchanged or locked boxes are
// left unchecked. The answer is 0 on every path; a refused value shows only in the box going back
// to its entry text.
std::int16_t c7flushActive(forms::Form& form)
{
    Control* a = form.activeControl();
    if (!a || ut7tagPrefix(a->tag()) != QLatin1String("C7") || !a->enabled()) return 0;
    dbHndl h = 0;
    int field = 0;
    decode(*a, h, field);
    std::int16_t result = 0;
    bool validate = true;
    if (TextBox* t = asText(*a))
        validate = t->text() != g_entryText && !t->locked();
    else if (MaskEdBox* m = asMask(*a))
        validate = m->text() != g_entryText;
    if (validate) c7setText(*a, c7fieldValue(*a, h, field, result));
    // The settled value becomes the entry text, so leaving the field later does not check it a
    // second time.
    setEntryText(valueOf(*a));
    return 0;
}

// --- Control events ---------------------------------------------------------------

void c7change(Control& control)
{
    // Handles a change made by the user: it begins an edit if none runs, then tells the program
    // and may open the field's lookup list. The flag is raised below for the whole run, so texts
    // set here do not call the handler again; each later way out must put it back to 0.
    if (evntSuppress != 0) return;
    ut7emptyUndo(control);
    evntSuppress = 1;
    const int formNo = formNumberOf(control);
    dbHndl h = 0;
    int field = 0;
    decode(control, h, field);
    TextBox* tb = asText(control);
    MaskEdBox* mb = asMask(control);
    // A positive number in this Tag section fixes where the caret goes after each change.
    const int caretAt = int(ut7val(ut7tagSection(control.tag(), QStringLiteral("Ý"))));
    if (caretAt > 0) {
        if (tb) tb->setSelStart(caretAt);
        if (mb) mb->setSelStart(caretAt);
    }
    // Called twice, since c7startEdit raises events of its own that overwrite these shared slots.
    const auto fill = [&] {
        evntO[0] = &control;
        evntS[0] = valueOf(control);
        evntI[1] = std::int16_t(formNo);
        evntI[2] = std::int16_t(field);
        const c7Binding* b = c7binding(formNo, h);
        evntL[0] = b ? b->recNo : 0;
    };
    fill();
    c7Binding* b = c7binding(formNo, h);
    if (!b) {
        evntSuppress = 0;
        return;
    }
    // Handlers run during the edit's start may destroy the control; after them it is touched only
    // if this pointer is still set.
    QPointer<Control> self(&control);
    if (b->editState == 0) {
        // Beginning the edit shows the stored record again. If the box held "abc" and the user
        // made it "abcd", the reading puts "abc" back, so the typed text and caret are saved here
        // and restored after it.
        const QString typed = valueOf(control);
        const int caret = tb ? tb->selStart() : mb ? mb->selStart() : 0;
        if (c7startEdit(formNo, h) != 0) {
            if (self) c7setText(control, g_entryText);
            evntSuppress = 0;
            return;
        }
        if (!self) {
            evntSuppress = 0;
            return;
        }
        c7setText(control, typed);
        if (tb) tb->setSelStart(caret);
        if (mb) mb->setSelStart(caret);
    }
    fill();
    const std::int16_t result = raiseEvent(EVNT_TEXT_CHANGED, EVSRC_C7, h);
    if (self) {
        // Bit 1 undoes the change, bit 2 takes evntS[1], and 0x10 keeps the lookup list shut. An
        // answer of 0x12 therefore sets the program's text and opens no list.
        if (result & 1) c7setText(control, g_entryText);
        if (result & 2) c7setText(control, evntS[1]);
        const std::int16_t list = g_hooks.fieldList && !(result & 0x10) ? g_hooks.fieldList(h, field) : 0;
        if (list != 0 && g_hooks.boxOpen) g_hooks.boxOpen(list, control, 0);
    }
    evntSuppress = 0;
}

// Selects the whole content, so typing replaces it, and notes it as the entry text. Controls other
// than text boxes, masked boxes and check boxes leave the entry text alone.
void c7gotFocus(Control& control)
{
    if (TextBox* t = asText(control)) {
        t->setSelStart(0);
        t->setSelLength(int(t->text().size()));
        g_entryText = t->text();
    } else if (MaskEdBox* m = asMask(control)) {
        m->setSelStart(0);
        m->setSelLength(int(m->text().size()));
        g_entryText = m->text();
    } else if (CheckBox* k = asCheck(control)) {
        g_entryText = QString::number(k->value());
    } else {
        return;
    }
    if (g_hooks.setEntryText) g_hooks.setEntryText(g_entryText);
}

// Turns what the control shows into the text the field should take, by the field's flags and kind.
// The caller puts the returned text into the control; result carries the program's answer, or 1
// for a refused number.
QString c7fieldValue(Control& control, dbHndl h, int field, std::int16_t& result)
{
    const std::int16_t flags = flagBits(h, field);
    // A counter field does not take typed values: whatever is in the box goes back to the entry
    // text.
    if (flags & DBF_COUNTER) return g_entryText;
    const QString v = valueOf(control);
    evntS[0] = v;
    evntO[0] = &control;
    evntI[1] = std::int16_t(formNumberOf(control));
    evntI[2] = std::int16_t(field);
    const QString kind = dbFldKind(h, field);
    QString t;
    if (kind.startsWith(QLatin1Char('V'))) {
        result = raiseEvent(EVNT_C7_NODEF, EVSRC_C7, h);
        // Read back after the event, so the handler may answer by changing evntS[0] in place; the
        // answer bits are applied on top at the end.
        t = evntS[0];
    } else if (kind.startsWith(QLatin1Char('R'))) {
        return xr7fieldText(v, h, std::int16_t(field));
    } else if (z4refusedTypedNumber(v, h, field)) {
        // A text that is no number: refused with its box, the field keeps what it held.
        result = 1;
        return g_entryText;
    } else {
        t = fm4fieldText(v, kind);
        // Defaults fill only a field that is empty after formatting. A fixed default comes first;
        // the program is asked only when there is none.
        if (t.isEmpty()) {
            if (flags & DBF_FIXED_DEFAULT) {
                t = dbFldDefault(h, field);
            } else if (flags & DBF_ASKED_DEFAULT) {
                result = raiseEvent(EVNT_C7_DEFAULT, EVSRC_GENERAL, h);
                applyAnswer(result, t);
            }
        }
        if (!(flags & DBF_VALIDATED)) return t;
        // The slots are filled again with the formatted or default text, which may differ from the
        // typed one and is the text to be validated.
        evntS[0] = t;
        evntO[0] = &control;
        evntI[1] = std::int16_t(formNumberOf(control));
        evntI[2] = std::int16_t(field);
        result = raiseEvent(EVNT_C7_VALIDATE, EVSRC_C7, h);
    }
    applyAnswer(result, t);
    return t;
}

void c7lostFocus(Control& control)
{
    // The focus going into the field's own open list (a click on its rows) is no leaving:
    // the field's rule runs when the choice has come into it and the field is left.
    if (g_hooks.listHasFocus && g_hooks.listHasFocus(control)) return;
    // Setting the checked value must not count as typing, which would begin an edit while the
    // field is being left.
    evntSuppress = 1;
    // An exception must not skip the last line: with evntSuppress stuck at 1, c7change would
    // ignore all later typing.
    try {
        dbHndl h = 0;
        int field = 0;
        decode(control, h, field);
        // Stays true for kinds without a comparison below, so these are checked each time they are
        // left.
        bool changed = true;
        if (TextBox* t = asText(control))
            changed = t->text() != g_entryText && !t->locked();
        else if (MaskEdBox* m = asMask(control))
            changed = m->text() != g_entryText;
        else if (CheckBox* k = asCheck(control))
            changed = numericDiffers(k->value(), g_entryText);
        if (control.enabled() && changed) {
            std::int16_t result = 0;
            c7setText(control, c7fieldValue(control, h, field, result));
        }
        if (TextBox* t = asText(control)) t->setSelLength(0);
        if (MaskEdBox* m = asMask(control)) m->setSelLength(0);
        // An L section in the Tag marks a field with a lookup list, which closes along with the
        // field.
        if (ut7tagHas(control.tag(), QStringLiteral("L")) && g_hooks.boxClose) g_hooks.boxClose(0, control);
    } catch (...) {
    }
    evntSuppress = 0;
}

// Acts on Insert (45), Esc (27) and Enter (13) and lets other keys pass. Insert runs the change
// handler without a change, Esc puts the entry text back, and Enter checks the field in place.
void c7keyDown(Control& control, int& keyCode, int& shift)
{
    Q_UNUSED(shift);
    TextBox* tb = asText(control);
    MaskEdBox* mb = asMask(control);
    CheckBox* cb = asCheck(control);
    if (keyCode == 45) {
        const int formNo = formNumberOf(control);
        dbHndl h = 0;
        int field = 0;
        decode(control, h, field);
        c7Binding* b = c7binding(formNo, h);
        if (!b) return;
        if (!tb || !tb->locked()) {
            const std::int16_t state = b->editState;
            // A non-zero state keeps c7change from beginning an edit, so the key only raises the
            // change event and may open the list. The real state is put back afterwards.
            b->editState = C7E_INSERT_KEY;
            const int16 saved = evntSuppress;
            // Must be 0 here, or c7change would return at once.
            evntSuppress = 0;
            c7change(control);
            evntSuppress = saved;
            if ((b = c7binding(formNo, h))) b->editState = state;
        }
        return;
    }
    if (keyCode != 27 && keyCode != 13) return;
    Suppress quiet;
    if (keyCode == 27) {
        // Restores this field only; an edit already begun on the record goes on. The key is then
        // set to 0 so nothing else acts on it.
        if ((tb && tb->enabled() && !tb->locked()) || (mb && mb->enabled())) c7setText(control, g_entryText);
        keyCode = 0;
        return;
    }
    if (!control.enabled()) return;
    bool validate = true;
    if (tb) {
        // An empty box is checked even when unchanged, so Enter can bring in the field's default.
        validate = (tb->text().isEmpty() || tb->text() != g_entryText) && !tb->locked();
    } else if (mb) {
        // An empty masked box still shows its mask, so it is compared with the empty display
        // prepareMask kept in the Tag.
        const QString empty = ut7tagSection(mb->tag(), QStringLiteral("E"));
        validate = mb->text().isEmpty() || mb->text() != g_entryText || mb->text().trimmed() == empty.trimmed();
    } else if (cb) {
        validate = numericDiffers(cb->value(), g_entryText);
    }
    if (validate) {
        dbHndl h = 0;
        int field = 0;
        decode(control, h, field);
        std::int16_t result = 0;
        c7setText(control, c7fieldValue(control, h, field, result));
    }
    // keyCode stays 13 for whoever handles Enter next, and the new entry text spares the field a
    // second check when the focus leaves.
    setEntryText(valueOf(control));
}

// Sets the shown value and keeps the caret where it was. It does not raise evntSuppress itself, so
// a caller that wants no edit to begin has to do that first.
void c7setText(Control& control, const QString& text)
{
    if (TextBox* t = asText(control)) {
        const int s = t->selStart();
        t->setText(text);
        t->setSelStart(s);
    } else if (MaskEdBox* m = asMask(control)) {
        const int s = m->selStart();
        const QString mask = m->mask();
        // The mask is off while the text is replaced and comes back before the caret is set.
        m->setMask(QString());
        m->setText(text);
        m->setMask(mask);
        m->setSelStart(s);
    } else if (Label* l = asLabel(control)) {
        l->setCaption(text);
    } else if (CheckBox* k = asCheck(control)) {
        k->setValue(ut7val(text) != 0 ? 1 : 0);
    } else {
        ib7note(QStringLiteral("c7setText: Ctrl nie jest polem edycji ani Etykietą?!"));
    }
}

// --- Single fields ----------------------------------------------------------------

void c7writeJ(const QString& text, int formNo, dbHndl h, int field)
{
    // Changes only what the box shows: no edit begins and the record is untouched. A field without
    // a control is passed over silently, whereas c7readJ reports it.
    Control* c = fieldControl(formNo, h, field);
    if (!c) return;
    Suppress quiet;
    if (MaskEdBox* m = asMask(*c)) prepareMask(*m, h, field);
    c7setText(*c, text);
}

QString c7readJ(int formNo, dbHndl h, int field)
{
    Control* c = fieldControl(formNo, h, field);
    if (!c) {
        ib7msg(QStringLiteral("c7readJ: podano nieznane pole: ") + QString::number(field) + QStringLiteral(" w ")
                   + dbTableName(h),
               0);
        return QString();
    }
    return valueOf(*c);
}

// Answers 2 when the field has no control and -1 when it is disabled or hidden. A label gives 0
// although the focus does not move.
std::int16_t c7setFocus(int formNo, dbHndl h, int field)
{
    Control* c = fieldControl(formNo, h, field);
    if (!c) return 2;
    if (!c->enabled() || !c->visible()) return -1;
    if (asText(*c) || asMask(*c) || asCheck(*c)) c->setFocus();
    return 0;
}

namespace {

// Field 0 stands for all mapped fields and answers 0 even if none is bound; a single unbound field
// answers 2. The work goes through fieldMap, so fields above maxDbFields are not reached.
template <typename F> std::int16_t eachField(int formNo, dbHndl h, int field, F apply)
{
    if (field != 0) {
        Control* c = fieldControl(formNo, h, field);
        if (!c) return 2;
        apply(*c);
        return 0;
    }
    for (int n = 1; n <= maxDbFields; ++n)
        if (Control* c = fieldControl(formNo, h, n)) apply(*c);
    return 0;
}

forms::Color backFor(bool locked) { return locked ? c7colorLocked : c7colorEditable; }

} // namespace

// A locked text box stays enabled, while other kinds are disabled instead. A masked box keeps its
// colour.
std::int16_t c7setLocked(int formNo, dbHndl h, int field, bool locked)
{
    return eachField(formNo, h, field, [locked](Control& c) {
        if (TextBox* t = asText(c)) {
            t->setLocked(locked);
            t->setBackColor(backFor(locked));
        } else if (MaskEdBox* m = asMask(c)) {
            m->setEnabled(!locked);
        } else {
            c.setEnabled(!locked);
            c.setBackColor(backFor(locked));
        }
    });
}

// A disabled control gets the same background as a locked one.
std::int16_t c7setEnabled(int formNo, dbHndl h, int field, bool enabled)
{
    return eachField(formNo, h, field, [enabled](Control& c) {
        c.setEnabled(enabled);
        c.setBackColor(backFor(!enabled));
    });
}

// Returns the old state; passing -1 only asks. It changes the mark alone and neither locks the
// record nor starts or stops an edit.
std::int16_t c7editState(int formNo, dbHndl h, std::int16_t state)
{
    c7Binding* b = c7binding(formNo, h);
    if (!b) return 0;
    const std::int16_t old = b->editState;
    if (state != -1) b->editState = state;
    return old;
}

// 0 means a new record, or no such binding.
std::int32_t c7editRecNo(int formNo, dbHndl h)
{
    const c7Binding* b = c7binding(formNo, h);
    return b ? b->recNo : 0;
}

QString c7getEntryText() { return g_entryText; }

// Passing "&&&" only reads, which leaves the empty string usable as a real entry text. Unlike
// setEntryText, it does not call the hook.
QString c7swapEntryText(const QString& text)
{
    const QString old = g_entryText;
    if (text != QLatin1String("&&&")) g_entryText = text;
    return old;
}

// --- Record scroll bar -------------------------------------------------------------

void c7setScroll(int formNo, ScrollBar& bar)
{
    // The table name starts after CS and one separating character: "CS ABC" names ABC. The Tag is
    // rewritten at the end to CS and the handle, such as "CS2", the form c7scrollChange reads.
    const dbHndl h = z4findTable(bar.tag().mid(3));
    c7Binding* b = c7binding(formNo, h);
    if (h == 0 || !b) {
        ib7msg(QStringLiteral("c7setScroll: ERROR"), 0);
        return;
    }
    b->scroll = &bar;
    bar.setMin(1);
    bar.setMax(1000);
    bar.setTabStop(false);
    c7scrollSync(formNo, h);
    bar.setTag(QStringLiteral("CS") + QString::number(h));
}

// A running edit is written before the table moves, since c7readRow would drop it.
void c7scrollChange(ScrollBar& bar)
{
    if (evntSuppress != 0) return;
    const dbHndl h = dbHndl(ut7val(bar.tag().mid(2)));
    const int formNo = formNumberOf(bar);
    c7Binding* b = c7binding(formNo, h);
    if (!b) return;
    if (b->editState != 0 && c7writeRow(formNo, h) != 0) {
        // Refused or failed, whatever the sign of the answer: the edit stays on its record,
        // and the bar goes back to where that record stands.
        if ((b = c7binding(formNo, h))) {
            Suppress quiet;
            bar.setValue(b->scrollLast);
        }
        return;
    }
    c7scrollMove(formNo, h);
    c7readRow(formNo, h);
}

// Moves the table to match the bar, telling a step from a jump by the distance. From 500 to 501
// skips one record forward; from 500 to 700 positions by the bar's value.
void c7scrollMove(int formNo, dbHndl h)
{
    c7Binding* b = c7binding(formNo, h);
    if (!b || !b->scroll) return;
    Suppress quiet;
    ScrollBar& bar = *b->scroll;
    const int v = bar.value();
    const int last = b->scrollLast;
    if (std::abs(v - last) > 1) {
        z4posFromScroll(h, bar);
        b->scrollLast = std::int16_t(v);
    } else {
        z4skip(h, v - last);
        // After a step the last value is taken from where the record really stands, so the next
        // step is measured from there.
        b->scrollLast = std::int16_t(z4posToScroll(h, bar));
    }
}

// Brings the bar to the table's current record; call it after the table was moved by other means.
// Suppressed, so the bar's movement does not come back as a user's scroll.
void c7scrollSync(int formNo, dbHndl h)
{
    c7Binding* b = c7binding(formNo, h);
    if (!b || !b->scroll) return;
    Suppress quiet;
    b->scrollLast = std::int16_t(z4posToScroll(h, *b->scroll));
}

// --- Whole forms ------------------------------------------------------------------

void c7refreshForm(forms::Form& form)
{
    // Repaints the bound controls for all tables; no data is read.
    const int formNo = formNumberOf(form);
    if (formNo <= 0 || formNo >= int(g_bind.size())) return;
    for (c7Binding& b : g_bind[size_t(formNo)])
        for (size_t i = 1; i < b.CtrlTbl.size(); ++i)
            if (Control* c = b.CtrlTbl[i].data()) c->refresh();
}

// Bindings exist for each handle, so an open table raises its row events here even when the form
// has no control bound to it.
void c7readAll(int formNo)
{
    for (dbHndl h = 1; h <= maxDatabases; ++h) {
        if (!dbData(h)) continue; // no table in the slot: nothing to show
        if (c7readRow(formNo, h) != 0) {
            ib7msg(QStringLiteral("READ ERROR"), 0);
            return;
        }
    }
}

// Writes each control's table, index and DataField into the control itself. Column 0 of both
// arrays is unused; the tables are 1 to 4.
void c7showBindings(const std::vector<std::array<Control*, 5>>& controls, const std::array<int, 5>& counts)
{
    const auto str = [](int v) { return (v < 0 ? QString() : QStringLiteral(" ")) + QString::number(v); };
    for (int t = 1; t <= 4; ++t) {
        for (int n = 0; n < counts[size_t(t)] && n < int(controls.size()); ++n) {
            Control* c = controls[size_t(n)][size_t(t)];
            if (!c) continue;
            const QString text = QStringLiteral("DataBase: ") + str(t) + QStringLiteral("  Control: ") + str(n)
                + QStringLiteral("  DataField: ") + c->dataField();
            if (TextBox* tb = asText(*c))
                tb->setText(text);
            else if (Label* l = asLabel(*c))
                l->setCaption(text);
        }
    }
}

// Afterwards no form can register until c7init runs again, as the form table is empty.
void c7resetForTests()
{
    g_forms.clear();
    g_bind.clear();
    g_entryText.clear();
    g_hooks = C7Hooks{};
    x7resetForTests();
}
