/*
 * Translates keys between Qt and the classic codes in both directions, without keeping state.
 * keyCodeOf and shiftOf give the code and shift word of a key, keyAsciiOf gives the character it
 * types, and qtKeyOf and modifiersOf lead back to Qt. Contiguous ranges are computed and the rest
 * is looked up in two tables, read from the top with the first match winning, so the order of
 * their rows matters.
 */
#include "platform/forms/keys.h"

#include "platform/text/cp1250.h"

#include <QKeyEvent>
#include <QString>

namespace forms {

namespace {

// One row serves both directions. Several qt values may share one vb; going back, the first such
// row answers, so 186 gives Key_Semicolon and not Key_Colon.
struct KeyPair {
    int qt;
    int vb;
};

// Qt keys with a fixed classic code (letters, digits and numpad handled apart).
constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, vbKey::Back},
    {Qt::Key_Tab, vbKey::Tab},
    {Qt::Key_Backtab, vbKey::Tab},
    {Qt::Key_Clear, vbKey::Clear},
    {Qt::Key_Return, vbKey::Return},
    {Qt::Key_Enter, vbKey::Return},
    {Qt::Key_Shift, vbKey::Shift},
    {Qt::Key_Control, vbKey::Control},
    {Qt::Key_Alt, vbKey::Menu},
    {Qt::Key_AltGr, vbKey::Menu},
    {Qt::Key_Pause, vbKey::Pause},
    {Qt::Key_CapsLock, vbKey::Capital},
    {Qt::Key_Escape, vbKey::Escape},
    {Qt::Key_Space, vbKey::Space},
    {Qt::Key_PageUp, vbKey::PageUp},
    {Qt::Key_PageDown, vbKey::PageDown},
    {Qt::Key_End, vbKey::End},
    {Qt::Key_Home, vbKey::Home},
    {Qt::Key_Left, vbKey::Left},
    {Qt::Key_Up, vbKey::Up},
    {Qt::Key_Right, vbKey::Right},
    {Qt::Key_Down, vbKey::Down},
    {Qt::Key_Select, vbKey::Select},
    {Qt::Key_Print, vbKey::Snapshot},
    {Qt::Key_Execute, vbKey::Execute},
    {Qt::Key_SysReq, vbKey::Snapshot},
    {Qt::Key_Insert, vbKey::Insert},
    {Qt::Key_Delete, vbKey::Delete},
    {Qt::Key_Help, vbKey::Help},
    {Qt::Key_NumLock, vbKey::NumLock},
    {Qt::Key_ScrollLock, vbKey::ScrollLock},
    // punctuation keys of the US layout (the OEM codes)
    {Qt::Key_Semicolon, 186},
    {Qt::Key_Colon, 186},
    {Qt::Key_Equal, 187},
    {Qt::Key_Plus, 187},
    {Qt::Key_Comma, 188},
    {Qt::Key_Less, 188},
    {Qt::Key_Minus, 189},
    {Qt::Key_Underscore, 189},
    {Qt::Key_Period, 190},
    {Qt::Key_Greater, 190},
    {Qt::Key_Slash, 191},
    {Qt::Key_Question, 191},
    {Qt::Key_QuoteLeft, 192},
    {Qt::Key_AsciiTilde, 192},
    {Qt::Key_BracketLeft, 219},
    {Qt::Key_BraceLeft, 219},
    {Qt::Key_Backslash, 220},
    {Qt::Key_Bar, 220},
    {Qt::Key_BracketRight, 221},
    {Qt::Key_BraceRight, 221},
    {Qt::Key_Apostrophe, 222},
    {Qt::Key_QuoteDbl, 222},
    // shifted digits of the US layout
    {Qt::Key_Exclam, 49},
    {Qt::Key_At, 50},
    {Qt::Key_NumberSign, 51},
    {Qt::Key_Dollar, 52},
    {Qt::Key_Percent, 53},
    {Qt::Key_AsciiCircum, 54},
    {Qt::Key_Ampersand, 55},
    {Qt::Key_Asterisk, 56},
    {Qt::Key_ParenLeft, 57},
    {Qt::Key_ParenRight, 48},
};

// Numpad keys other than digits.
constexpr KeyPair kNumpad[] = {
    {Qt::Key_Asterisk, vbKey::Multiply}, {Qt::Key_Plus, vbKey::Add},      {Qt::Key_Minus, vbKey::Subtract},
    {Qt::Key_Period, vbKey::Decimal},    {Qt::Key_Comma, vbKey::Decimal}, {Qt::Key_Slash, vbKey::Divide},
    {Qt::Key_Enter, vbKey::Return},      {Qt::Key_Return, vbKey::Return},
};

// Polish letters typed with AltGr come from the key of their base letter.
int baseLetter(QChar c)
{
    // toUpper folds the case, so capitals suffice here. Ł needs its own entry because Unicode
    // gives it no decomposition for the step below to use.
    switch (c.toUpper().unicode()) {
        case u'Ą': return 'A';
        case u'Ć': return 'C';
        case u'Ę': return 'E';
        case u'Ł': return 'L';
        case u'Ń': return 'N';
        case u'Ó': return 'O';
        case u'Ś': return 'S';
        case u'Ź':
        case u'Ż': return 'Z';
        default: break;
    }
    // Form D splits an accented letter into its base and combining marks: é becomes E and an acute
    // accent, giving 69. A character with no base in A to Z, such as a digit, gives 0.
    const QString d = QString(c.toUpper()).normalized(QString::NormalizationForm_D);
    if (!d.isEmpty() && d[0] >= u'A' && d[0] <= u'Z') return d[0].unicode();
    return 0;
}

} // namespace

// The keypad test comes first because Qt uses the same key values for numpad and main keys: Key_5
// gives 101 with KeypadModifier and 53 without. A keypad key that is not in kNumpad, such as
// Key_Home, goes on to the general table.
int keyCodeOf(int k, Qt::KeyboardModifiers mods, const QString& text)
{
    if (mods & Qt::KeypadModifier) {
        if (k >= Qt::Key_0 && k <= Qt::Key_9) return vbKey::Numpad0 + (k - Qt::Key_0);
        for (const auto& p : kNumpad)
            if (p.qt == k) return p.vb;
    }
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return vbKey::A + (k - Qt::Key_A);
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return vbKey::Key0 + (k - Qt::Key_0);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F16) return vbKey::F1 + (k - Qt::Key_F1);
    for (const auto& p : kKeys)
        if (p.qt == k) return p.vb;
    // Latin-1 letters (Qt keys equal their upper-case code) and keys Qt does not name:
    // the base letter of the typed character.
    if (k >= 0xC0 && k <= 0xFF) {
        if (int b = baseLetter(QChar(k))) return b;
    }
    // Letters beyond Latin-1 are found here: a key that typed ś gives 83, the code of S.
    if (!text.isEmpty()) {
        if (int b = baseLetter(text[0])) return b;
    }
    return 0;
}

int keyCodeOf(const QKeyEvent& e) { return keyCodeOf(e.key(), e.modifiers(), e.text()); }

// Other modifiers, such as Meta or the keypad flag, are dropped. Shift with Alt gives 1 | 4 = 5.
int shiftOf(Qt::KeyboardModifiers mods)
{
    int s = 0;
    if (mods & Qt::ShiftModifier) s |= ShiftMask;
    if (mods & Qt::ControlModifier) s |= CtrlMask;
    if (mods & Qt::AltModifier) s |= AltMask;
    return s;
}

int keyAsciiOf(const QKeyEvent& e)
{
    switch (e.key()) {
        case Qt::Key_Backspace: return 8;
        case Qt::Key_Return:
        case Qt::Key_Enter: return 13;
        case Qt::Key_Escape: return 27;
        case Qt::Key_Tab: return 9;
        default: break;
    }
    const QString t = e.text();
    // Ctrl+C gives 1 + 2 = 3. Alt is excluded because Ctrl+Alt is how Windows reports AltGr, which
    // types characters of its own.
    if (t.isEmpty()) {
        // Ctrl+letter types the control code of the letter even where Qt gives no text.
        if ((e.modifiers() & Qt::ControlModifier) && !(e.modifiers() & Qt::AltModifier) && e.key() >= Qt::Key_A
            && e.key() <= Qt::Key_Z)
            return 1 + (e.key() - Qt::Key_A);
        return 0;
    }
    const QChar c = t[0];
    // Control codes pass unconverted, so Ctrl+A gives 1 whether or not Qt supplies its text.
    if (c.unicode() < 32) return c.unicode();
    if (c.unicode() == 127) return 0; // Ctrl+Backspace and similar type nothing
    return cp1250::fromChar(c.unicode());
}

// The result carries no keypad flag: 101 gives Key_5, which keyCodeOf turns into 53 unless the
// caller adds Qt::KeypadModifier.
Qt::Key qtKeyOf(int code)
{
    if (code >= vbKey::A && code <= vbKey::A + 25) return Qt::Key(Qt::Key_A + (code - vbKey::A));
    if (code >= vbKey::Key0 && code <= vbKey::Key0 + 9) return Qt::Key(Qt::Key_0 + (code - vbKey::Key0));
    if (code >= vbKey::Numpad0 && code <= vbKey::Numpad0 + 9) return Qt::Key(Qt::Key_0 + (code - vbKey::Numpad0));
    if (code >= vbKey::F1 && code <= vbKey::F1 + 15) return Qt::Key(Qt::Key_F1 + (code - vbKey::F1));
    // Return is left to kKeys, because the first numpad row with that code is Key_Enter.
    for (const auto& p : kNumpad)
        if (p.vb == code && code != vbKey::Return) return Qt::Key(p.qt);
    for (const auto& p : kKeys)
        if (p.vb == code) return Qt::Key(p.qt);
    return Qt::Key_unknown;
}

// Undoes shiftOf for 0 to 7; higher bits are ignored.
Qt::KeyboardModifiers modifiersOf(int shift)
{
    Qt::KeyboardModifiers m;
    if (shift & ShiftMask) m |= Qt::ShiftModifier;
    if (shift & CtrlMask) m |= Qt::ControlModifier;
    if (shift & AltMask) m |= Qt::AltModifier;
    return m;
}

} // namespace forms
