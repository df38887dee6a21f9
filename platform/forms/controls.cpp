/*
 * Implements the standard controls, each as a wrapper that keeps classic property values and
 * drives one Qt widget, or a QTimer for the timer. Constructors connect the Qt signals, attach the
 * widget and set a default size; setters then update the widget and the stored value. Changes made
 * by the code itself are told apart from real ones by flags (rebuilding_, setting_, quiet_), which
 * must be up while the widget is altered and down again before events are due. The copyFrom()
 * methods cast without a check, so they must be given a control of the same class. Text positions
 * and line ends are converted at the border between classic CR LF text and Qt's LF text.
 */
#include "platform/forms/controls.h"

#include "platform/forms/form.h"
#include "platform/forms/screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>

namespace forms {

// --- shared helpers ---------------------------------------------------------------

namespace {

// Multiplying by 4 leaves three free places after each character for accented letters. A is 65 * 4
// = 260, Ą is 261 and B is 264, so Ą sorts after A and before B; Z, Ź and Ż give 360, 361 and 362.
// Upper-casing first makes the order ignore case.
int collationWeight(QChar c)
{
    const char16_t u = c.toUpper().unicode();
    switch (u) {
        case u'Ą': return 'A' * 4 + 1;
        case u'Ć': return 'C' * 4 + 1;
        case u'Ę': return 'E' * 4 + 1;
        case u'Ł': return 'L' * 4 + 1;
        case u'Ń': return 'N' * 4 + 1;
        case u'Ó': return 'O' * 4 + 1;
        case u'Ś': return 'S' * 4 + 1;
        case u'Ź': return 'Z' * 4 + 1;
        case u'Ż': return 'Z' * 4 + 2;
        default: return int(u) * 4;
    }
}

Qt::Alignment alignmentOf(int a)
{
    switch (a) {
        case 1: return Qt::AlignRight;
        case 2: return Qt::AlignHCenter;
        default: return Qt::AlignLeft;
    }
}

// One above Qt::UserRole, which the combo box's insertItem() fills with its own user data
// argument, so the two do not share a place.
constexpr int kItemDataRole = Qt::UserRole + 1;

// A check box and an option button take a click anywhere on their rectangle, as the
// classic controls do: Qt's own buttons answer only on the mark and the caption, so a
// click on the blank part of a box wider than its caption would do nothing.
class WholeCheckBox : public QCheckBox {
protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

class WholeRadioButton : public QRadioButton {
protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

// Classic positions count CR LF as two characters; Qt's multi-line text has "\n".
int classicFromQt(const QString& qtText, int pos)
{
    pos = qBound(0, pos, int(qtText.size()));
    return pos + int(QStringView(qtText).left(pos).count(u'\n'));
}

// The inverse of classicFromQt(). A position between CR and LF has no Qt counterpart and falls
// back to before the break: in "a\nb", classic 2 gives 1 and classic 3 gives 2. Positions past the
// end give the text's length.
int qtFromClassic(const QString& qtText, int classic)
{
    int c = 0;
    for (int i = 0; i < qtText.size(); ++i) {
        const int step = qtText[i] == u'\n' ? 2 : 1;
        if (c + step > classic) return i;
        c += step;
    }
    return int(qtText.size());
}

// Expects bare LF line ends, as QPlainTextEdit::toPlainText() returns them; text that already has
// CR LF would get a second CR.
QString toClassicLines(const QString& t)
{
    QString r = t;
    r.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return r;
}

QString fromClassicLines(const QString& t)
{
    QString r = t;
    // Pairs go first: replacing single CRs before them would turn each CR LF into two line breaks.
    r.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    r.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return r;
}

} // namespace

// Compares weight by weight, and when one text begins the other the shorter comes first. "Lis"
// goes before "Łan" (304 against 305), and both before "Ma" (308). Texts that differ only in case
// are equal here, so sorting has to be stable to keep their order.
bool listItemLess(const QString& a, const QString& b)
{
    const int n = int(std::min(a.size(), b.size()));
    for (int i = 0; i < n; ++i) {
        const int wa = collationWeight(a[i]);
        const int wb = collationWeight(b[i]);
        if (wa != wb) return wa < wb;
    }
    return a.size() < b.size();
}

namespace {
// Where a list of count items takes a new item: at index when it is a valid place,
// else at its sorted place (after its equals) when the list is sorted, else at the end.
template <typename TextAt> int insertionRow(int count, int index, bool sorted, const QString& item, TextAt textAt)
{
    if (index >= 0 && index <= count) return index;
    if (!sorted) return count;
    // Binary search for the first row that is greater than the item; it relies on the rows already
    // being in listItemLess() order. Adding b to a, b, b, c tests row 2, then row 3, and returns
    // 3, after both equals.
    int lo = 0, hi = count;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (listItemLess(item, textAt(mid)))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}
} // namespace

// Gives the caption as it is read on screen: a single "&" is dropped, also at the very end, and
// "&&" becomes one "&". "Save && &Exit" gives "Save & Exit".
QString captionDisplayText(const QString& caption)
{
    QString r;
    r.reserve(caption.size());
    for (int i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&') {
            if (i + 1 < caption.size() && caption[i + 1] == u'&') {
                r += u'&';
                ++i;
            }
            continue;
        }
        r += caption[i];
    }
    return r;
}

// --- Label ------------------------------------------------------------------------

Label::Label(Form& form, const QString& name, int index, Control* container)
    : Control(form, ControlKind::Label, name, index, container), label_(new QLabel)
{
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label_->setTextFormat(Qt::PlainText);
    // attachWidget() calls applyLook(), which reaches Label's own version and through it show(),
    // so label_ must already exist at this point.
    attachWidget(label_, false);
    move(0, 0, 1215, 255);
}

// Rebuilds the label's text from caption_, in steps that each have to keep the underline position
// right: strip the "&" marks, adapt the text to the font, join line-break pairs, then choose plain
// or rich text. The setters that affect the drawing or size of the text end by calling it.
void Label::show()
{
    // The access key's letter is underlined, as the old platform draws it.
    int underline = -1;
    QString t = caption_;
    if (useMnemonic_) {
        QString plain;
        for (int i = 0; i < caption_.size(); ++i) {
            if (caption_[i] == u'&') {
                if (i + 1 < caption_.size() && caption_[i + 1] == u'&') {
                    plain += u'&';
                    ++i;
                } else if (underline < 0 && i + 1 < caption_.size()) {
                    underline = int(plain.size());
                }
                continue;
            }
            plain += caption_[i];
        }
        t = plain;
    }
    // The underline position is used on the result as it stands, so this step has to keep one
    // character for one.
    t = displayText(font(), t);
    // A line break is one break whichever pair makes it (CR LF, or LF CR as some of the
    // suite's messages write it), as the old platform draws captions.
    if (t.contains(u'\r')) {
        QString lines;
        lines.reserve(t.size());
        int dropped = 0; // characters dropped before the underlined one
        for (qsizetype i = 0; i < t.size(); ++i) {
            const QChar c = t[i];
            if (c == u'\r' || c == u'\n') {
                // Only two different characters form a pair, so "\n\n" stays two breaks. The
                // dropped half shifts an underline that lies after it: "A\r\n&B" strips to
                // "A\r\nB" with the underline at 3, and becomes "A\nB" with the underline at 2.
                if (i + 1 < t.size() && (t[i + 1] == u'\r' || t[i + 1] == u'\n') && t[i + 1] != c) {
                    if (i + 1 < underline) ++dropped;
                    ++i;
                }
                lines += u'\n';
            } else {
                lines += c;
            }
        }
        t = lines;
        if (underline >= 0) underline -= dropped;
    }
    if (underline >= 0 && underline < t.size()) {
        label_->setTextFormat(Qt::RichText);
        // The three pieces are escaped separately, so that characters such as "<" in the caption
        // are shown as text while the added tags still work.
        QString html = t.left(underline).toHtmlEscaped() + QStringLiteral("<u>") + t.mid(underline, 1).toHtmlEscaped()
            + QStringLiteral("</u>") + t.mid(underline + 1).toHtmlEscaped();
        html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        // Rich text would fold a run of blanks into one; the old platform draws each.
        QString kept;
        kept.reserve(html.size());
        for (qsizetype i = 0; i < html.size(); ++i) {
            // The test looks at the source text, so the first blank of a run stays ordinary and a
            // line can still wrap there; the rest become non-breaking.
            if (html[i] == u' ' && i > 0 && html[i - 1] == u' ')
                kept += QStringLiteral("&nbsp;");
            else
                kept += html[i];
        }
        label_->setText(kept);
    } else {
        label_->setTextFormat(Qt::PlainText);
        label_->setText(t);
    }
    // Done last, when the new text and format are in place, because the size is computed from
    // them.
    if (autoSize_) label_->adjustSize();
}

void Label::setCaption(const QString& c)
{
    // Setting the caption it already has raises neither Change nor the signal.
    if (c == caption_) return;
    caption_ = c;
    show();
    fireChange();
    emit captionChanged(caption_);
}

void Label::setAlignment(int a)
{
    alignment_ = qBound(0, a, 2);
    label_->setAlignment(alignmentOf(alignment_) | Qt::AlignTop);
}

void Label::setAutoSize(bool a)
{
    autoSize_ = a;
    show();
}

void Label::setWordWrap(bool w)
{
    wordWrap_ = w;
    label_->setWordWrap(w);
    show();
}

void Label::setBackStyle(int s)
{
    backStyle_ = s ? 1 : 0;
    applyLook();
}

void Label::setBorderStyle(int s)
{
    borderStyle_ = s ? 1 : 0;
    label_->setFrameStyle(borderStyle_ ? (QFrame::Panel | QFrame::Sunken) : QFrame::NoFrame);
}

void Label::setUseMnemonic(bool u)
{
    useMnemonic_ = u;
    show();
}

void Label::applyLook()
{
    Control::applyLook();
    if (label_) {
        // With back style 0 the label's background is not filled, so what lies behind it shows
        // through.
        label_->setAutoFillBackground(backStyle_ == 1);
        show();
    }
}

void Label::copyFrom(const Control& other)
{
    const auto& o = static_cast<const Label&>(other);
    alignment_ = o.alignment_;
    autoSize_ = o.autoSize_;
    wordWrap_ = o.wordWrap_;
    backStyle_ = o.backStyle_;
    useMnemonic_ = o.useMnemonic_;
    setAlignment(o.alignment_);
    setWordWrap(o.wordWrap_);
    setBorderStyle(o.borderStyle_);
    // Assigned directly rather than through setCaption(), so that loading an element raises no
    // Change.
    caption_ = o.caption_;
    Control::copyFrom(other);
    show();
}

// --- TextBox ----------------------------------------------------------------------

TextBox::TextBox(Form& form, const QString& name, int index, Control* container)
    : Control(form, ControlKind::TextBox, name, index, container)
{
    // No widget exists yet, so the colours are only stored; build() applies them when it attaches
    // the widget.
    setForeColor(sysColor::WindowText);
    setBackColor(sysColor::WindowBackground);
    build(false);
    move(0, 0, 1215, 285);
}

// Switches between a QLineEdit and a QPlainTextEdit by deleting one and creating the other,
// because no single Qt widget does both. Text, geometry, visibility and enabled state are read
// first and put back afterwards; the selection and undo history are lost. At most one of line_ and
// multi_ is set, and widget_ points to the same object.
void TextBox::build(bool multi)
{
    const QString old = text();
    const QRect geom = widget_ ? widget_->geometry() : QRect();
    const bool vis = widget_ ? !widget_->isHidden() : true;
    const bool en = widget_ ? enabled() : true;
    // Filling the new widget emits textChanged; while this is up, changed() ignores it and no
    // Change is raised.
    rebuilding_ = true;
    if (widget_) {
        QWidget* w = widget_;
        // Cleared before the delete so that eventFilter(), which returns at once without a widget,
        // does not dispatch focus events caused by the deletion.
        widget_ = nullptr;
        delete w;
    }
    line_ = nullptr;
    multi_ = nullptr;
    if (multi) {
        multi_ = new QPlainTextEdit;
        multi_->setTabChangesFocus(true);
        multi_->setPlainText(fromClassicLines(old));
        QObject::connect(multi_, &QPlainTextEdit::textChanged, this, [this] { changed(); });
        attachWidget(multi_, true);
        // The mouse events of a scrolling text widget arrive at its viewport, not at the widget
        // itself.
        hookWidget(multi_->viewport());
        setScrollBars(scrollBars_);
        multi_->setReadOnly(locked_);
    } else {
        line_ = new QLineEdit;
        line_->setFrame(true);
        // A MaxLength of 0 means no limit of its own, so the line edit gets 32767, Qt's default.
        line_->setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
        line_->setText(old);
        line_->setReadOnly(locked_);
        line_->setAlignment(alignmentOf(alignment_));
        QObject::connect(line_, &QLineEdit::textChanged, this, [this] { changed(); });
        attachWidget(line_, true);
    }
    if (geom.isValid()) widget_->setGeometry(geom);
    widget_->setVisible(vis);
    widget_->setEnabled(en);
    lastText_ = text();
    rebuilding_ = false;
}

QWidget* TextBox::focusWidget() const { return widget_; }

// Both widgets report here. It enforces MaxLength for multi-line text and raises Change only if
// the text really differs from lastText_.
void TextBox::changed()
{
    if (rebuilding_) return;
    if (multi_ && maxLength_ > 0) {
        const QString t = multi_->toPlainText();
        // QPlainTextEdit has no length limit, so text that is too long is cut after the fact, with
        // lengths counted the classic way. With a limit of 3, "ab\ncd" is cut to "ab", since the
        // break would take places 3 and 4; with a limit of 4 the break is kept.
        if (classicFromQt(t, int(t.size())) > maxLength_) {
            rebuilding_ = true;
            const int cut = qtFromClassic(t, maxLength_);
            multi_->setPlainText(t.left(cut));
            // Replacing the text sends the caret to the start, so it is moved to the end, where
            // typing can go on.
            QTextCursor cur = multi_->textCursor();
            cur.movePosition(QTextCursor::End);
            multi_->setTextCursor(cur);
            rebuilding_ = false;
        }
    }
    const QString now = text();
    // Covers signals that leave the text as it was, such as a character typed at the end of a full
    // box and cut off again above.
    if (now == lastText_) return;
    lastText_ = now;
    // The Change handler may unload the box, so the signal is sent only if it still exists.
    QPointer<TextBox> self(this);
    fireChange();
    if (self) emit textChanged(now);
}

QString TextBox::text() const
{
    if (line_) return line_->text();
    if (multi_) return toClassicLines(multi_->toPlainText());
    return QString();
}

void TextBox::setText(const QString& t)
{
    if (line_) {
        line_->setText(t);
        line_->setCursorPosition(0);
    } else if (multi_) {
        multi_->setPlainText(fromClassicLines(t));
    }
}

// A single-line box is cut by Qt at once; a multi-line one meets the new limit at its next change,
// in changed().
void TextBox::setMaxLength(int n)
{
    maxLength_ = qMax(0, n);
    if (line_) line_->setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
}

void TextBox::setLocked(bool l)
{
    locked_ = l;
    if (line_) line_->setReadOnly(l);
    if (multi_) multi_->setReadOnly(l);
}

void TextBox::setMultiLine(bool m)
{
    if (m != multiLine()) build(m);
}

// Works as two bits, 1 for the horizontal bar and 2 for the vertical one, so 3 shows both. For a
// single-line box the value is only remembered until build() makes a multi-line one.
void TextBox::setScrollBars(int s)
{
    scrollBars_ = qBound(0, s, 3);
    if (!multi_) return;
    multi_->setHorizontalScrollBarPolicy((scrollBars_ & 1) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    multi_->setVerticalScrollBarPolicy((scrollBars_ & 2) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // Without a horizontal bar the lines wrap at the box's edge.
    multi_->setLineWrapMode((scrollBars_ & 1) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
}

void TextBox::setAlignment(int a)
{
    alignment_ = qBound(0, a, 2);
    if (line_) line_->setAlignment(alignmentOf(alignment_));
}

int TextBox::selStart() const
{
    // Without a selection, selectionStart() is -1, so the caret position is used instead.
    if (line_) return line_->hasSelectedText() ? line_->selectionStart() : line_->cursorPosition();
    if (multi_) {
        const QTextCursor c = multi_->textCursor();
        return classicFromQt(multi_->toPlainText(), c.selectionStart());
    }
    return 0;
}

int TextBox::selLength() const
{
    if (line_) return int(line_->selectedText().size());
    if (multi_) {
        const QTextCursor c = multi_->textCursor();
        const QString t = multi_->toPlainText();
        // Both ends are converted before subtracting, so a selected line break counts as two: all
        // of "a\nb" gives 4 - 0 = 4.
        return classicFromQt(t, c.selectionEnd()) - classicFromQt(t, c.selectionStart());
    }
    return 0;
}

QString TextBox::selText() const
{
    if (line_) return line_->selectedText();
    if (multi_) {
        const QTextCursor c = multi_->textCursor();
        return toClassicLines(multi_->toPlainText().mid(c.selectionStart(), c.selectionEnd() - c.selectionStart()));
    }
    return QString();
}

// Takes classic positions. The start is clamped first because the room left for the length depends
// on it.
void TextBox::select(int start, int length)
{
    const int len = int(text().size());
    start = qBound(0, start, len);
    length = qBound(0, length, len - start);
    if (line_) {
        if (length > 0)
            line_->setSelection(start, length);
        else {
            line_->deselect();
            line_->setCursorPosition(start);
        }
    } else if (multi_) {
        const QString t = multi_->toPlainText();
        QTextCursor c = multi_->textCursor();
        c.setPosition(qtFromClassic(t, start));
        // Moving with KeepAnchor leaves the anchor at the start and extends the selection to here,
        // with the caret at its end.
        c.setPosition(qtFromClassic(t, start + length), QTextCursor::KeepAnchor);
        multi_->setTextCursor(c);
    }
}

// Setting the start collapses the selection, so code that sets both has to set the start first and
// the length second.
void TextBox::setSelStart(int s) { select(s, 0); }
void TextBox::setSelLength(int n) { select(selStart(), n); }

void TextBox::setSelText(const QString& t)
{
    // Read before the insertion, which replaces the selection and moves the caret.
    const int start = selStart();
    if (line_) {
        line_->insert(t); // replaces the selection, honours MaxLength
    } else if (multi_) {
        multi_->textCursor().insertText(fromClassicLines(t));
    }
    // The caret stands after the inserted text.
    select(qMin(int(text().size()), start + int(t.size())), 0);
}

void TextBox::emptyUndo()
{
    if (multi_) {
        multi_->document()->clearUndoRedoStacks();
    } else if (line_) {
        // Setting the text anew is what empties a line edit's history.
        const int start = selStart(), length = selLength();
        // The flag's earlier value is put back rather than false, so that a call made during a
        // rebuild does not end the silence too soon.
        const bool was = rebuilding_;
        rebuilding_ = true;
        line_->setText(line_->text());
        rebuilding_ = was;
        // Setting the text moved the caret and dropped the selection, so both are restored.
        select(start, length);
    }
}

void TextBox::applyLook() { Control::applyLook(); }

void TextBox::copyFrom(const Control& other)
{
    const auto& o = static_cast<const TextBox&>(other);
    // The fields are copied before build() because it reads them while setting up the new widget.
    // The setters below then cover the case where no rebuild was needed.
    maxLength_ = o.maxLength_;
    locked_ = o.locked_;
    scrollBars_ = o.scrollBars_;
    alignment_ = o.alignment_;
    if (o.multiLine() != multiLine()) build(o.multiLine());
    setMaxLength(maxLength_);
    setLocked(locked_);
    setScrollBars(scrollBars_);
    setAlignment(alignment_);
    Control::copyFrom(other);
    rebuilding_ = true;
    setText(o.text());
    // Kept in step with the copied text, so that the next real edit is compared with it. The flag
    // around this keeps the load from raising Change.
    lastText_ = text();
    rebuilding_ = false;
}

// --- CommandButton ----------------------------------------------------------------

CommandButton::CommandButton(Form& form, const QString& name, int index, Control* container)
    : Control(form, ControlKind::CommandButton, name, index, container), button_(new QPushButton)
{
    // Keeps Qt dialogs from treating the button as the default one on Enter; keyAction() decides
    // what Enter does.
    button_->setAutoDefault(false);
    QObject::connect(button_, &QPushButton::clicked, this, [this] { fireClick(); });
    attachWidget(button_, true);
    move(0, 0, 1215, 375);
}

QString CommandButton::caption() const { return button_->text(); }
void CommandButton::setCaption(const QString& c) { button_->setText(c); }

// Raises Click straight from code, without the pressed look or Qt's clicked signal. A disabled
// button ignores it.
void CommandButton::click()
{
    if (enabled()) fireClick();
}

bool CommandButton::pushed() const { return button_->isDown(); }
void CommandButton::setPushed(bool p) { button_->setDown(p); }

void CommandButton::accessKeyAction()
{
    // Moving the focus can run focus handlers, and one of them may unload the button. Click is
    // raised even if the button could not take the focus.
    QPointer<CommandButton> self(this);
    setFocus();
    if (self) click();
}

bool CommandButton::keyAction(int keyCode, int shift)
{
    // Enter on a focused button clicks it.
    if (keyCode != 13 || shift != 0) return false;
    click();
    return true;
}

void CommandButton::copyFrom(const Control& other)
{
    setCaption(static_cast<const CommandButton&>(other).caption());
    Control::copyFrom(other);
}

// --- CheckBox ---------------------------------------------------------------------

CheckBox::CheckBox(Form& form, const QString& name, int index, Control* container)
    : Control(form, ControlKind::CheckBox, name, index, container), box_(new WholeCheckBox)
{
    QObject::connect(box_, &QCheckBox::stateChanged, this, [this] { stateChanged(); });
    attachWidget(box_, true);
    move(0, 0, 1215, 255);
}

QString CheckBox::caption() const { return box_->text(); }
void CheckBox::setCaption(const QString& c) { box_->setText(c); }

void CheckBox::stateChanged()
{
    // Changes made by setValue() and copyFrom() are skipped here, since they look after value_ and
    // the event themselves.
    if (setting_) return;
    const int v = box_->checkState() == Qt::Checked ? 1 : box_->checkState() == Qt::PartiallyChecked ? 2 : 0;
    if (v == value_) return;
    value_ = v;
    // Once a user leaves the grey state, the third state is switched off. A click on a grey box
    // (2) makes it checked (1), and later clicks go only between 0 and 1.
    if (v != 2 && box_->isTristate()) {
        setting_ = true;
        box_->setTristate(false);
        setting_ = false;
    }
    fireClick();
}

// The values are 0 unchecked, 1 checked and 2 grey; others are clamped. A change from code raises
// Click just as a user's click does, and setting the present value raises nothing.
void CheckBox::setValue(int v)
{
    v = qBound(0, v, 2);
    if (v == value_) return;
    setting_ = true;
    box_->setTristate(v == 2);
    box_->setCheckState(v == 1 ? Qt::Checked : v == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
    setting_ = false;
    // Stored before Click is raised, so that the handler reads the new value.
    value_ = v;
    fireClick();
}

void CheckBox::accessKeyAction()
{
    QPointer<CheckBox> self(this);
    setFocus();
    // A grey box becomes checked: 0 and 2 go to 1, and 1 goes to 0.
    if (self) setValue(value_ == 1 ? 0 : 1);
}

void CheckBox::copyFrom(const Control& other)
{
    const auto& o = static_cast<const CheckBox&>(other);
    setCaption(o.caption());
    setting_ = true;
    box_->setTristate(o.value_ == 2);
    // Copied under setting_, so the new element takes over the state without raising Click.
    box_->setCheckState(o.box_->checkState());
    value_ = o.value_;
    setting_ = false;
    Control::copyFrom(other);
}

// --- OptionButton -----------------------------------------------------------------

OptionButton::OptionButton(Form& form, const QString& name, int index, Control* container)
    : Control(form, ControlKind::OptionButton, name, index, container), radio_(new WholeRadioButton)
{
    QObject::connect(radio_, &QRadioButton::toggled, this, [this](bool on) {
        // Choosing one button clears another in its group, which also toggles; only the one
        // switched on raises Click.
        if (on) fireClick();
    });
    attachWidget(radio_, true);
    move(0, 0, 1215, 255);
}

QString OptionButton::caption() const { return radio_->text(); }
void OptionButton::setCaption(const QString& c) { radio_->setText(c); }
bool OptionButton::value() const { return radio_->isChecked(); }

void OptionButton::setValue(bool v)
{
    // Choosing a button that is already chosen changes nothing and raises no Click.
    if (v == radio_->isChecked()) return;
    if (v) {
        radio_->setChecked(true);
    } else {
        // An exclusive button cannot be cleared alone.
        radio_->setAutoExclusive(false);
        radio_->setChecked(false);
        radio_->setAutoExclusive(true);
    }
}

void OptionButton::accessKeyAction()
{
    QPointer<OptionButton> self(this);
    setFocus();
    if (self) setValue(true);
}

// The value is not copied. Both buttons share a parent widget and so one exclusive group, in which
// choosing the copy would clear the original.
void OptionButton::copyFrom(const Control& other)
{
    setCaption(static_cast<const OptionButton&>(other).caption());
    Control::copyFrom(other);
}

// --- ListBox ----------------------------------------------------------------------

ListBox::ListBox(Form& form, const QString& name, int index, Control* container)
    : Control(form, ControlKind::ListBox, name, index, container), list_(new QListWidget)
{
    setForeColor(sysColor::WindowText);
    setBackColor(sysColor::WindowBackground);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setUniformItemSizes(true);
    // Raised both for a user's choice and for setListIndex(), so Click needs no separate call
    // there. Methods that alter the rows put quiet_ up first.
    QObject::connect(list_, &QListWidget::currentRowChanged, this, [this] {
        if (!quiet_) fireClick();
    });
    QObject::connect(list_, &QListWidget::itemChanged, this, [this](QListWidgetItem* it) {
        // Qt sends itemChanged for text changes as well as for checks, which is why setList()
        // works under quiet_.
        if (quiet_ || style_ != 1) return;
        const int row = list_->row(it);
        if (onItemCheck) detail::guarded(displayName(), [&] { onItemCheck(row); });
    });
    attachWidget(list_, true);
    hookWidget(list_->viewport());
    move(0, 0, 1215, 1035);
}

// Style 1 gives the row a check box, and an existing check is kept. Taking the box away also needs
// the check state removed, because Qt draws a box wherever that role holds a value.
void ListBox::applyStyle(int row)
{
    QListWidgetItem* it = list_->item(row);
    if (!it) return;
    if (style_ == 1) {
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        if (it->data(Qt::CheckStateRole).isNull()) it->setCheckState(Qt::Unchecked);
    } else {
        it->setFlags(it->flags() & ~Qt::ItemIsUserCheckable);
        it->setData(Qt::CheckStateRole, QVariant());
    }
}

// An index from 0 to the count is used as given, even in a sorted list; any other lets
// insertionRow() choose the place. The row finally used is kept in newIndex_.
void ListBox::addItem(const QString& item, int index)
{
    const int row
        = insertionRow(list_->count(), index, sorted_, item, [this](int i) { return list_->item(i)->text(); });
    quiet_ = true;
    auto* it = new QListWidgetItem(item);
    it->setData(kItemDataRole, 0);
    list_->insertItem(row, it);
    // Comes after the insertion because applyStyle() looks the item up by its row.
    applyStyle(row);
    quiet_ = false;
    newIndex_ = row;
}

void ListBox::removeItem(int index)
{
    if (index < 0 || index >= list_->count()) return;
    quiet_ = true;
    // takeItem() hands the item over to the caller, so it must be deleted here. An index outside
    // the list was turned away above.
    delete list_->takeItem(index);
    quiet_ = false;
}

void ListBox::clear()
{
    quiet_ = true;
    list_->clear();
    quiet_ = false;
    newIndex_ = -1;
}

QString ListBox::list(int index) const
{
    const QListWidgetItem* it = list_->item(index);
    return it ? it->text() : QString();
}

void ListBox::setList(int index, const QString& text)
{
    if (QListWidgetItem* it = list_->item(index)) {
        quiet_ = true;
        it->setText(text);
        quiet_ = false;
    }
}

int ListBox::listCount() const { return list_->count(); }
int ListBox::listIndex() const { return list_->currentRow(); }

// An index out of range means no choice (-1). A real change raises Click through
// currentRowChanged.
void ListBox::setListIndex(int index)
{
    if (index < -1 || index >= list_->count()) index = -1;
    if (index == list_->currentRow()) return;
    list_->setCurrentRow(index);
    // Removing the current row alone may leave the old item highlighted, so the selection is
    // cleared too.
    if (index < 0) list_->clearSelection();
}

QString ListBox::text() const { return list(listIndex()); }

int ListBox::itemData(int index) const
{
    const QListWidgetItem* it = list_->item(index);
    return it ? it->data(kItemDataRole).toInt() : 0;
}

void ListBox::setItemData(int index, int data)
{
    if (QListWidgetItem* it = list_->item(index)) it->setData(kItemDataRole, data);
}

void ListBox::setSorted(bool s)
{
    sorted_ = s;
    // Turning sorting off leaves the items in their present order and affects only later
    // additions.
    if (!s || list_->count() < 2) return;
    // Re-insert the items in order, keeping their data, checks and the current item.
    quiet_ = true;
    // Kept as a pointer, since its row changes with the sort. It stays valid because the items are
    // taken out, not deleted.
    QListWidgetItem* current = list_->currentItem();
    std::vector<QListWidgetItem*> items;
    while (list_->count()) items.push_back(list_->takeItem(0));
    std::stable_sort(items.begin(), items.end(),
                     [](QListWidgetItem* a, QListWidgetItem* b) { return listItemLess(a->text(), b->text()); });
    for (auto* it : items) list_->addItem(it);
    if (current) list_->setCurrentItem(current);
    quiet_ = false;
}

void ListBox::setStyle(int s)
{
    style_ = s == 1 ? 1 : 0;
    quiet_ = true;
    for (int i = 0; i < list_->count(); ++i) applyStyle(i);
    quiet_ = false;
}

// For style 1 "selected" means checked, whatever the current row is; otherwise it means
// highlighted.
bool ListBox::selected(int index) const
{
    const QListWidgetItem* it = list_->item(index);
    if (!it) return false;
    if (style_ == 1) return it->checkState() == Qt::Checked;
    return it->isSelected();
}

void ListBox::setSelected(int index, bool s)
{
    QListWidgetItem* it = list_->item(index);
    if (!it) return;
    if (style_ == 1) {
        // Only a real change touches the check, and it then raises the item check event through
        // itemChanged.
        if ((it->checkState() == Qt::Checked) != s) it->setCheckState(s ? Qt::Checked : Qt::Unchecked);
    } else if (s) {
        setListIndex(index);
    } else if (index == listIndex()) {
        setListIndex(-1);
    }
}

int ListBox::selCount() const
{
    int n = 0;
    for (int i = 0; i < list_->count(); ++i) n += selected(i) ? 1 : 0;
    return n;
}

int ListBox::topIndex() const
{
    // Asks which row lies at a point just inside the top left corner. An empty list has none there
    // and gives 0.
    const QModelIndex i = list_->indexAt(QPoint(2, 2));
    return i.isValid() ? i.row() : 0;
}

void ListBox::setTopIndex(int index)
{
    if (QListWidgetItem* it = list_->item(index)) list_->scrollToItem(it, QAbstractItemView::PositionAtTop);
}

// Only the settings are taken over; the new element starts without items.
void ListBox::copyFrom(const Control& other)
{
    const auto& o = static_cast<const ListBox&>(other);
    sorted_ = o.sorted_;
    setStyle(o.style_);
    Control::copyFrom(other);
}

// --- ComboBox ---------------------------------------------------------------------

ComboBox::ComboBox(Form& form, const QString& name, int index, Control* container)
    : Control(form, ControlKind::ComboBox, name, index, container), combo_(new QComboBox)
{
    setForeColor(sysColor::WindowText);
    setBackColor(sysColor::WindowBackground);
    // Otherwise Qt would add typed text to the list when Enter is pressed.
    combo_->setInsertPolicy(QComboBox::NoInsert);
    combo_->setEditable(true);
    combo_->setMaxVisibleItems(8);
    QObject::connect(combo_, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        if (!quiet_) fireClick();
    });
    attachWidget(combo_, true);
    // The edit field is a widget of its own inside the combo box, so its events have to be hooked
    // separately.
    hookEdit();
    move(0, 0, 1215, 315);
}

// Must run again whenever the box becomes editable, because Qt then creates a new line edit
// without filter or connection.
void ComboBox::hookEdit()
{
    QLineEdit* edit = combo_->lineEdit();
    if (!edit) return;
    hookWidget(edit);
    // Change belongs to the edit text typed or set from code; choosing an item from
    // the list raises Click alone, as on the old platform.
    QObject::connect(edit, &QLineEdit::textEdited, this, [this](const QString& t) { editChanged(t); });
}

void ComboBox::editChanged(const QString& t)
{
    // Style 2 has no edit field for a user to type in, so it raises no Change here.
    if (quiet_ || style_ == 2) return;
    QPointer<ComboBox> self(this);
    fireChange();
    if (self) emit textChanged(t);
}

void ComboBox::addItem(const QString& item, int index)
{
    const int row = insertionRow(combo_->count(), index, sorted_, item, [this](int i) { return combo_->itemText(i); });
    // Adding items keeps the edit text and the current item of the old platform.
    quiet_ = true;
    // Read before the insertion, since Qt may select the first item added to an empty box and
    // replace the edit text.
    const QString edit = combo_->isEditable() ? combo_->currentText() : QString();
    const int cur = combo_->currentIndex();
    combo_->insertItem(row, item, QVariant());
    combo_->setItemData(row, 0, kItemDataRole);
    // An insertion at or above the current item pushes it down: with current 2, inserting at 1
    // gives 3 and inserting at 5 leaves 2. No choice stays no choice.
    const int newCur = cur < 0 ? -1 : (cur >= row ? cur + 1 : cur);
    combo_->setCurrentIndex(newCur);
    // Follows setCurrentIndex() because that overwrites the edit text.
    if (combo_->isEditable()) combo_->setEditText(edit);
    quiet_ = false;
    newIndex_ = row;
}

void ComboBox::removeItem(int index)
{
    if (index < 0 || index >= combo_->count()) return;
    quiet_ = true;
    const QString edit = combo_->isEditable() ? combo_->currentText() : QString();
    const bool wasCurrent = index == combo_->currentIndex();
    combo_->removeItem(index);
    // Qt would move on to a neighbouring item when the current one goes; here the box is left with
    // no choice and an empty text instead. Removing another item keeps the edit text.
    if (wasCurrent) combo_->setCurrentIndex(-1);
    if (combo_->isEditable()) combo_->setEditText(wasCurrent ? QString() : edit);
    quiet_ = false;
}

void ComboBox::clear()
{
    quiet_ = true;
    combo_->clear();
    if (combo_->isEditable()) combo_->setEditText(QString());
    quiet_ = false;
    newIndex_ = -1;
}

QString ComboBox::list(int index) const
{
    return index >= 0 && index < combo_->count() ? combo_->itemText(index) : QString();
}

void ComboBox::setList(int index, const QString& text)
{
    if (index >= 0 && index < combo_->count()) {
        quiet_ = true;
        combo_->setItemText(index, text);
        quiet_ = false;
    }
}

int ComboBox::listCount() const { return combo_->count(); }
int ComboBox::listIndex() const { return combo_->currentIndex(); }

void ComboBox::setListIndex(int index)
{
    if (index < -1 || index >= combo_->count()) index = -1;
    if (index == combo_->currentIndex()) return;
    // The edit text follows the chosen item (and raises Change) before Click.
    combo_->setCurrentIndex(index);
}

int ComboBox::itemData(int index) const
{
    return index >= 0 && index < combo_->count() ? combo_->itemData(index, kItemDataRole).toInt() : 0;
}

void ComboBox::setItemData(int index, int data)
{
    if (index >= 0 && index < combo_->count()) combo_->setItemData(index, data, kItemDataRole);
}

// The items are copied out with their data, sorted and added again. Equal texts keep their order,
// and quiet_ hides the changes of index on the way.
void ComboBox::setSorted(bool s)
{
    sorted_ = s;
    if (!s || combo_->count() < 2) return;
    quiet_ = true;
    const QString cur = combo_->currentIndex() >= 0 ? combo_->currentText() : QString();
    const QString edit = combo_->currentText();
    std::vector<std::pair<QString, QVariant>> items;
    for (int i = 0; i < combo_->count(); ++i)
        items.emplace_back(combo_->itemText(i), combo_->itemData(i, kItemDataRole));
    std::stable_sort(items.begin(), items.end(),
                     [](const auto& a, const auto& b) { return listItemLess(a.first, b.first); });
    combo_->clear();
    for (const auto& [t, d] : items) {
        combo_->addItem(t);
        combo_->setItemData(combo_->count() - 1, d, kItemDataRole);
    }
    // The rows have changed, so the choice is looked up again by its text; among equal texts the
    // first one is taken.
    combo_->setCurrentIndex(cur.isNull() ? -1 : combo_->findText(cur));
    if (combo_->isEditable()) combo_->setEditText(edit);
    quiet_ = false;
}

// Styles 0 and 1 both get an edit field; 2 is a plain drop-down list. Values outside that range
// are clamped.
void ComboBox::setStyle(int s)
{
    style_ = qBound(0, s, 2);
    quiet_ = true;
    const bool editable = style_ != 2;
    if (combo_->isEditable() != editable) {
        combo_->setEditable(editable);
        if (editable) hookEdit();
    }
    quiet_ = false;
}

QString ComboBox::text() const
{
    // A drop-down list without a choice gives an empty text.
    if (style_ == 2) return combo_->currentIndex() >= 0 ? combo_->currentText() : QString();
    return combo_->currentText();
}

void ComboBox::setText(const QString& t)
{
    if (style_ == 2) {
        // A drop-down list takes only one of its items.
        const int i = combo_->findText(t, Qt::MatchFixedString);
        if (i >= 0) setListIndex(i);
        return;
    }
    if (t == combo_->currentText()) return;
    // textEdited is sent only for typing, so Change is raised by the direct editChanged() call. It
    // must come after quiet_ is down, or it would return at once.
    quiet_ = true;
    combo_->setEditText(t);
    quiet_ = false;
    editChanged(t);
}

void ComboBox::copyFrom(const Control& other)
{
    const auto& o = static_cast<const ComboBox&>(other);
    sorted_ = o.sorted_;
    setStyle(o.style_);
    Control::copyFrom(other);
}

// --- ScrollBar --------------------------------------------------------------------

ScrollBar::ScrollBar(Form& form, ControlKind kind, const QString& name, int index, Control* container)
    : Control(form, kind, name, index, container),
      bar_(new QScrollBar(kind == ControlKind::VScrollBar ? Qt::Vertical : Qt::Horizontal))
{
    bar_->setTracking(true);
    applyRange();
    QObject::connect(bar_, &QScrollBar::valueChanged, this, [this] {
        if (quiet_) return;
        // While the thumb is dragged, each new value raises Scroll only. Arrows, page clicks, the
        // keyboard and setValue() raise Change at once.
        if (bar_->isSliderDown()) {
            if (onScroll) detail::guarded(displayName(), onScroll);
        } else {
            fireChange();
        }
    });
    QObject::connect(bar_, &QScrollBar::sliderPressed, this, [this] { pressValue_ = bar_->value(); });
    QObject::connect(bar_, &QScrollBar::sliderReleased, this, [this] {
        // A drag ends in at most one Change: from 10 to 30 raises it on release, while returning
        // to 10 before letting go raises none.
        if (bar_->value() != pressValue_) fireChange();
    });
    attachWidget(bar_, true);
    if (kind == ControlKind::VScrollBar)
        move(0, 0, 255, 1215);
    else
        move(0, 0, 1215, 255);
}

// Qt needs the lower bound first, so a Min of 100 with a Max of 0 becomes the range 0 to 100,
// drawn reversed.
void ScrollBar::applyRange()
{
    // Narrowing the range can make Qt clamp the value. The signal is silenced here, and setMin()
    // and setMax() compare the value before and after to raise a single Change.
    quiet_ = true;
    bar_->setRange(std::min(min_, max_), std::max(min_, max_));
    // A bar whose Min is above Max shows its values the other way; its keys still
    // move the thumb as they do on any bar.
    bar_->setInvertedAppearance(max_ < min_);
    bar_->setSingleStep(small_);
    bar_->setPageStep(large_);
    quiet_ = false;
}

void ScrollBar::setMin(int v)
{
    const int before = value();
    min_ = v;
    applyRange();
    if (value() != before) fireChange();
}

void ScrollBar::setMax(int v)
{
    // With a value of 8, lowering Max from 10 to 5 clamps it to 5, and the comparison below raises
    // Change.
    const int before = value();
    max_ = v;
    applyRange();
    if (value() != before) fireChange();
}

int ScrollBar::value() const { return bar_->value(); }

void ScrollBar::setValue(int v)
{
    v = qBound(std::min(min_, max_), v, std::max(min_, max_));
    if (v == bar_->value()) return;
    bar_->setValue(v); // raises Change
}

// Moves along the direction from Min to Max. With Min 100 and Max 0, dir is -1, so Right takes 100
// to 99 with a small change of 1, still towards Max. A handled key answers true even when the
// value is already at its end.
bool ScrollBar::keyAction(int keyCode, int shift)
{
    if (shift != 0) return false;
    const int dir = max_ >= min_ ? 1 : -1;
    switch (keyCode) {
        case 37: // Left
        case 38: // Up
            setValue(value() - dir * small_);
            return true;
        case 39: // Right
        case 40: // Down
            setValue(value() + dir * small_);
            return true;
        case 33: // PageUp
            setValue(value() - dir * large_);
            return true;
        case 34: // PageDown
            setValue(value() + dir * large_);
            return true;
        case 36: // Home
            setValue(min_);
            return true;
        case 35: // End
            setValue(max_);
            return true;
        default: return false;
    }
}

void ScrollBar::setSmallChange(int v)
{
    // At least 1, since a step of 0 would leave the arrows without effect.
    small_ = qMax(1, v);
    applyRange();
}

void ScrollBar::setLargeChange(int v)
{
    large_ = qMax(1, v);
    applyRange();
}

void ScrollBar::copyFrom(const Control& other)
{
    const auto& o = static_cast<const ScrollBar&>(other);
    min_ = o.min_;
    max_ = o.max_;
    small_ = o.small_;
    large_ = o.large_;
    // The range goes first, because a value set under the old range would be clamped to it. The
    // value then follows under quiet_, so no Change is raised.
    applyRange();
    quiet_ = true;
    bar_->setValue(o.value());
    quiet_ = false;
    Control::copyFrom(other);
}

HScrollBar::HScrollBar(Form& form, const QString& name, int index, Control* container)
    : ScrollBar(form, ControlKind::HScrollBar, name, index, container)
{
}

VScrollBar::VScrollBar(Form& form, const QString& name, int index, Control* container)
    : ScrollBar(form, ControlKind::VScrollBar, name, index, container)
{
}

// --- Frame ------------------------------------------------------------------------

Frame::Frame(Form& form, const QString& name, int index, Control* container)
    : Control(form, ControlKind::Frame, name, index, container), box_(new QGroupBox)
{
    box_->setFlat(false);
    // A frame does not take the focus. Its group box is the parent widget of the controls placed
    // in it.
    attachWidget(box_, false);
    move(0, 0, 2415, 1455);
}

void Frame::setCaption(const QString& c)
{
    caption_ = c;
    box_->setTitle(c);
}

void Frame::copyFrom(const Control& other)
{
    setCaption(static_cast<const Frame&>(other).caption_);
    Control::copyFrom(other);
}

// --- Timer ------------------------------------------------------------------------

Timer::Timer(Form& form, const QString& name, int index, Control* container)
    : Control(form, ControlKind::Timer, name, index, container), timer_(new QTimer(this))
{
    // Qt's default timer type may drift by several percent of the interval.
    timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer_, &QTimer::timeout, this, [this] {
        if (onTimer) detail::guarded(displayName(), onTimer);
    });
}

// Stops the ticks before the base class starts to take the control apart.
Timer::~Timer() { timer_->stop(); }

// Runs only when enabled with an interval above 0, since a zero QTimer would fire on every pass of
// the event loop. Starting a running timer begins its wait anew, so setting Interval or Enabled
// again puts off the next tick.
void Timer::restart()
{
    if (enabled_ && interval_ > 0)
        timer_->start(interval_);
    else
        timer_->stop();
}

void Timer::setInterval(int ms)
{
    interval_ = qBound(0, ms, 65535);
    restart();
}

void Timer::setEnabled(bool e)
{
    enabled_ = e;
    restart();
}

// Leaves out Control::copyFrom(), which deals mostly with a widget's look and placement. An
// enabled source with an interval makes the copy start ticking at once.
void Timer::copyFrom(const Control& other)
{
    const auto& o = static_cast<const Timer&>(other);
    setTag(o.tag());
    interval_ = o.interval_;
    enabled_ = o.enabled_;
    restart();
}

} // namespace forms
