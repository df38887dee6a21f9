/*
 * Edits text against an input mask on top of a QLineEdit. InputMask parses the mask into slots,
 * one for each shown character, so an index into the text is also an index into the slots.
 * MaskLine hands keys, clicks and input method text to MaskEdBox while a mask is set; each edit
 * there builds the whole new text and puts it in through show(). The line's textChanged then leads
 * to changed(), which raises Change. With an empty mask the box works as a plain line edit.
 */
#include "platform/forms/maskedit.h"

#include "platform/forms/form.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPointer>

namespace forms {

// --- the mask language --------------------------------------------------------------

InputMask::InputMask(const QString& mask)
{
    // The number of slots can be smaller than the mask string: \A9 gives a literal A and one digit
    // position. A backslash at the very end adds nothing.
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        if (c == u'\\') {
            if (i + 1 < mask.size()) slots_.push_back({false, mask[++i]});
            continue;
        }
        switch (c.unicode()) {
            case u'#':
            case u'9':
            case u'A':
            case u'a':
            case u'?':
            case u'&':
            case u'C': slots_.push_back({true, c}); break;
            default: slots_.push_back({false, c}); break;
        }
    }
}

// The placeholder is refused even by & and C, since in the text it marks an empty position.
bool InputMask::accepts(int pos, QChar ch) const
{
    if (!isInput(pos) || ch == placeholder()) return false;
    switch (slots_[size_t(pos)].ch.unicode()) {
        // Digits are ASCII only, while the letter classes below take any Unicode letter, such as
        // ą.
        case u'#':
        case u'9': return ch >= u'0' && ch <= u'9';
        case u'A':
        case u'a': return ch.isLetterOrNumber();
        case u'?': return ch.isLetter();
        default: return ch.isPrint(); // & and C
    }
}

QString InputMask::emptyText() const
{
    QString r;
    r.reserve(length());
    for (const Slot& s : slots_) r += s.input ? placeholder() : s.ch;
    return r;
}

// With the mask ##-##, both 1234 and 12-34 give 12-34: in the first the 3 skips the literal, in
// the second the hyphen matches it. The result has the mask's full length, with unfilled positions
// left empty.
QString InputMask::fill(const QString& text) const
{
    QString r = emptyText();
    int pos = 0;
    for (const QChar ch : text) {
        // A literal typed where the mask has that literal is taken as it.
        while (pos < length() && !slots_[size_t(pos)].input) {
            // Stops on the matching literal, so that the test after the loop uses up the character
            // without writing anything.
            if (slots_[size_t(pos)].ch == ch) break;
            ++pos;
        }
        if (pos >= length()) break;
        if (!slots_[size_t(pos)].input) {
            ++pos;
            continue;
        }
        // This comes before the test for a space, so & and C store a space as a real character.
        if (accepts(pos, ch)) {
            r[pos] = ch;
            ++pos;
        } else if (ch == placeholder() || ch == u' ') {
            ++pos; // an empty position in the text stays empty
        }
        // Any other character the position does not take is left out.
    }
    return r;
}

// Counts pos itself, so a caret already at an input position stays there; -1 when no input
// position follows.
int InputMask::nextInput(int pos) const
{
    for (int i = std::max(0, pos); i < length(); ++i)
        if (slots_[size_t(i)].input) return i;
    return -1;
}

// Looks strictly left of pos, as Backspace needs: in ##-##, position 3 gives 1, past the literal.
int InputMask::prevInput(int pos) const
{
    for (int i = std::min(pos, length()) - 1; i >= 0; --i)
        if (slots_[size_t(i)].input) return i;
    return -1;
}

// --- the widget ---------------------------------------------------------------------

class MaskLine : public QLineEdit {
public:
    explicit MaskLine(MaskEdBox* box) : box_(box) { }

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (box_->mask_.isEmpty() || !box_->maskKey(e)) QLineEdit::keyPressEvent(e);
    }
    // A click never leaves the caret after an empty input position: typed characters fill
    // the positions in order, so a date typed after a click into an empty date box is the
    // date, wherever the click fell.
    void mousePressEvent(QMouseEvent* e) override
    {
        // The line edit places the caret first; only then can it be moved back. In ##-## with 12
        // filled in, a click at the end goes to 3, while a click at 1 stays.
        QLineEdit::mousePressEvent(e);
        if (box_->mask_.isEmpty() || hasSelectedText()) return;
        const int empty = box_->firstEmpty();
        if (empty >= 0 && cursorPosition() > empty) setCursorPosition(empty);
    }
    void inputMethodEvent(QInputMethodEvent* e) override
    {
        // With a mask the event is kept from the line edit, which would insert the text without
        // regard to the slots.
        if (box_->mask_.isEmpty()) {
            QLineEdit::inputMethodEvent(e);
        } else if (!e->commitString().isEmpty()) {
            box_->typeText(e->commitString());
        }
    }

private:
    MaskEdBox* box_;
};

MaskEdBox::MaskEdBox(Form& form, const QString& name, int index, Control* container)
    : Control(form, ControlKind::Custom, name, index, container), line_(new MaskLine(this))
{
    setBackColor(sysColor::WindowBackground);
    setForeColor(sysColor::WindowText);
    attachWidget(line_, true);
    // textChanged also comes for text set by code, so Change is raised for that as well as for
    // typing.
    QObject::connect(line_, &QLineEdit::textChanged, this, [this] { changed(); });
    move(0, 0, 1215, 285);
}

int MaskEdBox::firstEmpty() const
{
    const QString t = line_->text();
    for (int i = mask_.nextInput(0); i >= 0 && i < t.size(); i = mask_.nextInput(i + 1))
        if (t[i] == InputMask::placeholder()) return i;
    return -1;
}

void MaskEdBox::changed()
{
    const QString t = line_->text();
    // lastText_ is stored before Change is raised, so a handler that sets the same text again does
    // not raise it once more.
    if (quiet_ || t == lastText_) return;
    lastText_ = t;
    fireChange();
}

// The caret is set last because setText moves it to the end. Change is raised inside setText,
// before the caret is placed.
void MaskEdBox::show(const QString& display, int caret)
{
    line_->setText(display);
    line_->setCursorPosition(std::clamp(caret, 0, int(display.size())));
}

void MaskEdBox::setMask(const QString& m)
{
    if (m == maskText_) return;
    const QString current = line_->text();
    maskText_ = m;
    mask_ = InputMask(m);
    if (mask_.isEmpty()) {
        line_->setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
        return;
    }
    // The mask alone governs the length here. A maxLength_ of 3 left in force would cut ##-##
    // short.
    line_->setMaxLength(32767);
    // The text stands in the new mask as far as it fits; the caret goes to the first
    // input position.
    show(mask_.fill(current), std::max(0, mask_.nextInput(0)));
}

QString MaskEdBox::text() const { return line_->text(); }

void MaskEdBox::setText(const QString& t)
{
    if (mask_.isEmpty()) {
        line_->setText(maxLength_ > 0 ? t.left(maxLength_) : t);
        return;
    }
    show(mask_.fill(t), std::max(0, mask_.nextInput(0)));
}

// maxLength_ is kept while a mask is set and applies again when the mask is removed.
int MaskEdBox::maxLength() const { return mask_.isEmpty() ? maxLength_ : mask_.length(); }

void MaskEdBox::setMaxLength(int n)
{
    // 0 means no limit, and negative values become 0.
    maxLength_ = std::max(0, n);
    if (mask_.isEmpty()) line_->setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
}

// With a selection the caret may stand at its far end, so the selection's own start is used.
int MaskEdBox::selStart() const { return line_->hasSelectedText() ? line_->selectionStart() : line_->cursorPosition(); }

// Moving the caret drops the selection, so the start must be set before the length.
void MaskEdBox::setSelStart(int s) { line_->setCursorPosition(std::clamp(s, 0, int(line_->text().size()))); }

int MaskEdBox::selLength() const { return int(line_->selectedText().size()); }

void MaskEdBox::setSelLength(int n)
{
    const int start = selStart();
    // In a text of 5 with start 3, a length of 10 becomes 2.
    const int len = std::clamp(n, 0, int(line_->text().size()) - start);
    line_->setSelection(start, len);
}

QString MaskEdBox::selText() const { return line_->selectedText(); }

void MaskEdBox::setSelText(const QString& t)
{
    if (mask_.isEmpty()) {
        line_->insert(t);
        return;
    }
    typeText(t);
}

void MaskEdBox::emptyUndo()
{
    // Setting the text anew empties a line edit's history; Change is not raised for
    // the same text.
    const int start = selStart(), length = selLength();
    const bool was = quiet_;
    // Putting the old value back afterwards, not false, keeps an outer quiet section quiet.
    quiet_ = true;
    line_->setText(line_->text());
    quiet_ = was;
    line_->setCursorPosition(start);
    if (length) line_->setSelection(start, length);
}

// Clears the input positions of the selection; the caret goes to its start.
void MaskEdBox::clearSelection()
{
    // Literals stay: clearing positions 1 to 3 of 12-34 leaves 1, empty, hyphen, empty, 4.
    if (!line_->hasSelectedText()) return;
    const int start = line_->selectionStart();
    const int end = start + int(line_->selectedText().size());
    QString t = line_->text();
    for (int i = start; i < end; ++i)
        if (mask_.isInput(i)) t[i] = InputMask::placeholder();
    show(t, start);
}

void MaskEdBox::typeText(const QString& chars)
{
    clearSelection();
    // Read after clearSelection, which has rewritten the line and moved the caret.
    QString t = line_->text();
    int caret = line_->cursorPosition();
    bool any = false;
    for (const QChar ch : chars) {
        // A literal typed where the mask shows it steps over it.
        if (caret < t.size() && !mask_.isInput(caret) && t[caret] == ch) {
            ++caret;
            continue;
        }
        const int pos = mask_.nextInput(caret);
        // A refused character is skipped and the rest still go in: 1x2 typed into an empty ##-##
        // beeps once and fills in 12.
        if (pos < 0 || !mask_.accepts(pos, ch)) {
            QApplication::beep();
            continue;
        }
        // Typing overwrites the position; later characters do not shift, as they would leave their
        // slots.
        t[pos] = ch;
        caret = pos + 1;
        any = true;
    }
    // The caret waits at the next input position.
    if (const int next = mask_.nextInput(caret); next >= 0) caret = next;
    if (any || caret != line_->cursorPosition()) show(t, caret);
}

// Answers true when the key is used up, even if it changed nothing; on false MaskLine passes it to
// the line edit.
bool MaskEdBox::maskKey(QKeyEvent* e)
{
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    if (e->matches(QKeySequence::Paste)) {
        typeText(QApplication::clipboard()->text().remove(QLatin1Char('\n')).remove(QLatin1Char('\r')));
        return true;
    }
    if (e->matches(QKeySequence::Cut)) {
        // Copy first, since clearing removes the selection. The copied text includes literals and
        // placeholders.
        line_->copy();
        clearSelection();
        return true;
    }
    // Swallowed, because the line edit's own history knows nothing of the mask.
    if (e->matches(QKeySequence::Undo) || e->matches(QKeySequence::Redo)) return true;
    switch (e->key()) {
        case Qt::Key_Backspace: {
            if (line_->hasSelectedText()) {
                clearSelection();
            } else {
                // Empties the nearest input position to the left and moves there: in 12-34 with
                // the caret at 3, the 2 goes and the caret lands on 1.
                const int pos = mask_.prevInput(line_->cursorPosition());
                if (pos >= 0) {
                    QString t = line_->text();
                    t[pos] = InputMask::placeholder();
                    show(t, pos);
                }
            }
            return true;
        }
        case Qt::Key_Delete: {
            if (line_->hasSelectedText()) {
                clearSelection();
            } else {
                const int caret = line_->cursorPosition();
                // Empties the next input position, stepping over literals, but leaves the caret
                // where it was.
                const int pos = mask_.nextInput(caret);
                if (pos >= 0) {
                    QString t = line_->text();
                    t[pos] = InputMask::placeholder();
                    show(t, caret);
                }
            }
            return true;
        }
        default: break;
    }
    const QString typed = e->text();
    // Requiring a printable character leaves Enter, Esc and Tab, whose text is a control code, to
    // the line edit.
    if (!ctrl && !typed.isEmpty() && typed[0].isPrint()) {
        typeText(typed);
        return true;
    }
    return false; // movement and selection keys: the line edit's own
}

void MaskEdBox::copyFrom(const Control& other)
{
    Control::copyFrom(other);
    // The cast is unchecked, so other must be a MaskEdBox. Only limit and mask are taken over
    // here; setMask fills the mask from this box's own text.
    const auto& o = static_cast<const MaskEdBox&>(other);
    setMaxLength(o.maxLength_);
    setMask(o.maskText_);
}

} // namespace forms
