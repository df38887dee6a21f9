#pragma once
// MaskEdBox: a one-line edit box that can carry an input mask in the classic mask
// language:
//   #  a digit (required)          9  a digit (optional)
//   A  a letter or digit (required) a  a letter or digit (optional)
//   ?  a letter                     &  any character       C  any character (optional)
//   \  the next character is shown literally; every other character is a literal.
// An empty input position shows the placeholder "_". With a mask, Text is what the
// box shows, literals and placeholders included ("__.__.____" for an empty date);
// a text given to it fills the input positions in order, a character equal to the
// literal that stands next being taken as that literal ("01011997" and "01.01.1997"
// both show "01.01.1997"). A character typed into a position that does not take it
// is refused. A click leaves the caret where it fell, but never after the first empty
// input position. Without a mask the box is a plain text box limited by MaxLength.

#include "platform/forms/control.h"

#include <QString>
#include <vector>

namespace forms {

class MaskLine;

// The mask language on its own (used by the box and by its tests).
class InputMask {
public:
    InputMask() = default;
    explicit InputMask(const QString& mask);

    bool isEmpty() const { return slots_.empty(); }
    int length() const { return int(slots_.size()); }
    bool isInput(int pos) const { return pos >= 0 && pos < length() && slots_[size_t(pos)].input; }
    // Whether the input position pos takes the character.
    bool accepts(int pos, QChar ch) const;
    // The display of an empty box ("__.__.____").
    QString emptyText() const;
    // The display of a text put into the box (see above).
    QString fill(const QString& text) const;
    // The next input position at or after pos (-1 none), the previous before pos.
    int nextInput(int pos) const;
    int prevInput(int pos) const;

    static constexpr QChar placeholder() { return QChar(u'_'); }

private:
    struct Slot {
        bool input;
        QChar ch; // the mask character of an input position, or the literal
    };
    std::vector<Slot> slots_;
};

class MaskEdBox : public Control {
    Q_OBJECT
public:
    MaskEdBox(Form& form, const QString& name, int index = -1, Control* container = nullptr);

    const QString& mask() const { return maskText_; }
    // Sets the mask; the current text is shown through it again. An empty mask makes
    // the box a plain text box.
    void setMask(const QString& m);
    // What the box shows (see above); setting it raises Change when it changed.
    QString text() const;
    void setText(const QString& t);
    // Without a mask, the most characters the box takes (0: no limit). With a mask the
    // mask's length rules.
    int maxLength() const;
    void setMaxLength(int n);
    int selStart() const;
    void setSelStart(int s);
    int selLength() const;
    void setSelLength(int n);
    QString selText() const;
    // Replaces the selection: without a mask by the text, with one by typing the
    // text's characters from the selection's start (characters the mask refuses are
    // left out).
    void setSelText(const QString& t);
    // Forgets the edits the user could undo.
    void emptyUndo();

protected:
    void copyFrom(const Control& other) override;
    Control* createSibling(int index) const override { return new MaskEdBox(*form_, name(), index, container_); }

private:
    friend class MaskLine;
    // Key handling of a masked box: characters, Backspace, Delete and paste go
    // through the mask; true when the key was handled.
    bool maskKey(QKeyEvent* e);
    void typeText(const QString& chars);
    void clearSelection();
    // The first input position still empty (-1 none).
    int firstEmpty() const;
    void show(const QString& display, int caret);
    void changed();

    MaskLine* line_;
    QString maskText_;
    InputMask mask_;
    int maxLength_ = 0;
    bool quiet_ = false;
    QString lastText_;
};

} // namespace forms
