// Key codes, shift words and KeyPress codes from Qt key events; fonts and colours.

#include "platform/forms/tests/test_forms.h"
#include "platform/text/cp1250.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QKeyEvent>

using namespace forms;
using forms::test::FormsTest;
using forms::test::str;

// Checks how Qt key data turns into classic integer codes, how shift states turn into a small bit
// word and back, and how old font names lead to fonts Qt can find. Three of the tests walk a table
// of cases with EXPECT checks, so a failing row is reported and the rows after it still run. The
// key tests call free functions and need no form. The font test uses the FormsTest fixture,
// because Qt's font database needs a running application object.
TEST(FormsKeys, QtKeysMapToClassicCodes)
{
    // The text counts as well as the key. Key_unknown with ą gives 65 like A and ż gives 90 like
    // Z, while Key_unknown without text gives 0. KeypadModifier separates keys that share a Qt
    // code: Key_5 is 53 on the main row and 101 on the keypad, minus is 189 and 109. The keypad
    // period keeps 110 even when it types a comma.
    struct Case {
        int qt;
        Qt::KeyboardModifiers mods;
        const char* text;
        int code;
    } cases[] = {
        {Qt::Key_Return, {}, "\r", 13},
        {Qt::Key_Enter, Qt::KeypadModifier, "\r", 13},
        {Qt::Key_Escape, {}, "\x1b", 27},
        {Qt::Key_F1, {}, "", 112},
        {Qt::Key_F12, {}, "", 123},
        {Qt::Key_Backspace, {}, "\b", 8},
        {Qt::Key_Delete, {}, "", 46},
        {Qt::Key_Insert, {}, "", 45},
        {Qt::Key_Home, {}, "", 36},
        {Qt::Key_End, {}, "", 35},
        {Qt::Key_PageUp, {}, "", 33},
        {Qt::Key_PageDown, {}, "", 34},
        {Qt::Key_Left, {}, "", 37},
        {Qt::Key_Up, {}, "", 38},
        {Qt::Key_Right, {}, "", 39},
        {Qt::Key_Down, {}, "", 40},
        {Qt::Key_A, {}, "a", 65},
        {Qt::Key_Z, Qt::ShiftModifier, "Z", 90},
        {Qt::Key_5, {}, "5", 53},
        {Qt::Key_5, Qt::KeypadModifier, "5", 101},
        {Qt::Key_Asterisk, Qt::KeypadModifier, "*", 106},
        {Qt::Key_Plus, Qt::KeypadModifier, "+", 107},
        {Qt::Key_Minus, Qt::KeypadModifier, "-", 109},
        {Qt::Key_Slash, Qt::KeypadModifier, "/", 111},
        {Qt::Key_Period, Qt::KeypadModifier, ",", 110},
        {Qt::Key_Space, {}, " ", 32},
        {Qt::Key_Shift, Qt::ShiftModifier, "", 16},
        {Qt::Key_Control, Qt::ControlModifier, "", 17},
        {Qt::Key_Alt, Qt::AltModifier, "", 18},
        {Qt::Key_Tab, {}, "\t", 9},
        {Qt::Key_Minus, {}, "-", 189},
        {Qt::Key_Comma, {}, ",", 188},
        {Qt::Key_unknown, {}, "ą", 65},
        {Qt::Key_unknown, Qt::ShiftModifier, "Ł", 76},
        {Qt::Key_unknown, {}, "ż", 90},
        {Qt::Key_unknown, {}, "", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keyCodeOf(c.qt, c.mods, QString::fromUtf8(c.text)), c.code) << c.text << " " << c.qt;
}

TEST(FormsKeys, ShiftWordAndBack)
{
    // The word is a sum of bits, so Alt with Shift is 4 + 1 = 5.
    EXPECT_EQ(shiftOf(Qt::ShiftModifier), 1);
    EXPECT_EQ(shiftOf(Qt::ControlModifier), 2);
    EXPECT_EQ(shiftOf(Qt::AltModifier), 4);
    EXPECT_EQ(shiftOf(Qt::AltModifier | Qt::ShiftModifier), 5);
    // The keypad flag tells where a key sits, not that a shift key is held, so it must add nothing
    // to the word.
    EXPECT_EQ(shiftOf(Qt::KeypadModifier), 0);
    // The values 0 to 7 are the eight combinations of the three bits, so the round trip is checked
    // completely.
    for (int s = 0; s < 8; ++s) EXPECT_EQ(shiftOf(modifiersOf(s)), s);
    // The way back gets no modifiers and no text, so the Qt key alone must restore the code.
    // Keypad codes such as 101 are not in the list: the table above reaches them only with
    // KeypadModifier.
    for (int code : {8, 9, 13, 27, 32, 33, 37, 40, 45, 46, 65, 90, 48, 57, 112, 123})
        EXPECT_EQ(keyCodeOf(qtKeyOf(code), {}, QString()), code) << code;
}

TEST(FormsKeys, KeyPressCodesAreCp1250)
{
    // The expected number is a CP1250 byte, not the Unicode value: ą is U+0105 but gives 0xB9. A
    // character outside that code page, such as ж, becomes a question mark. Rows with empty text
    // must get their code from the key itself: Enter 13, Ctrl+C 3, and 0 for F2 and Left, which
    // type nothing.
    struct Case {
        int qt;
        Qt::KeyboardModifiers mods;
        const char* text;
        int ascii;
    } cases[] = {
        {Qt::Key_A, {}, "a", 97},
        {Qt::Key_unknown, {}, "ą", 0xB9},
        {Qt::Key_unknown, {}, "Ą", 0xA5},
        {Qt::Key_unknown, {}, "ś", 0x9C},
        {Qt::Key_unknown, {}, "ź", 0x9F},
        {Qt::Key_unknown, {}, "Ż", 0xAF},
        {Qt::Key_unknown, {}, "€", 0x80},
        {Qt::Key_unknown, {}, "ж", '?'},
        {Qt::Key_Return, {}, "\r", 13},
        {Qt::Key_Enter, Qt::KeypadModifier, "", 13},
        {Qt::Key_Escape, {}, "", 27},
        {Qt::Key_Backspace, {}, "", 8},
        {Qt::Key_C, Qt::ControlModifier, "", 3},
        {Qt::Key_F2, {}, "", 0},
        {Qt::Key_Left, {}, "", 0},
    };
    for (const auto& c : cases) {
        QKeyEvent e(QEvent::KeyPress, c.qt, c.mods, QString::fromUtf8(c.text));
        EXPECT_EQ(keyAsciiOf(e), c.ascii) << c.text;
    }
}

TEST_F(FormsTest, OldFontNamesMapToInstalledFonts)
{
    struct Case {
        const char* old;
        const char* family;
    } cases[] = {
        {"MS Sans Serif", "Liberation Sans"},  {"ms sans serif", "Liberation Sans"},
        {"Small Fonts", "Liberation Sans"},    {"Arial CE", "Liberation Sans"},
        {"Courier New CE", "Liberation Mono"}, {"Times New Roman CE", "Liberation Serif"},
        {"Wingdings", "DejaVu Sans"},          {"No Such Font", "Liberation Sans"},
    };
    for (const auto& c : cases) {
        // The mapped name alone proves little, because Qt quietly substitutes another family when
        // the requested one is absent. So the name is also looked up in the font database, and
        // QFontInfo reports what the finished QFont resolves to. The test therefore needs the
        // Liberation and DejaVu fonts on the machine.
        const QString fam = installedFamily(QString::fromLatin1(c.old));
        EXPECT_EQ(str(fam), c.family) << c.old;
        EXPECT_TRUE(QFontDatabase::hasFamily(fam)) << c.family << " is not installed";
        Font f;
        f.name = QString::fromLatin1(c.old);
        EXPECT_EQ(str(QFontInfo(toQFont(f)).family()), c.family) << "the font really resolves";
    }
    EXPECT_EQ(Font().charset, 238);
    EXPECT_TRUE(isSymbolFont(QStringLiteral("wingdings")));
    // Codes above 0x7F come as the CP1250 characters of those bytes.
    const QString codes = QString(QChar(cp1250::toChar(0xFC))) + QChar(cp1250::toChar(0xFB)) + u'J';
    EXPECT_EQ(str(symbolText(codes)), "✓✗☺");
    Font w;
    w.name = QStringLiteral("Wingdings");
    // The same ü becomes a check mark under Wingdings and stays ü in the default font: the font's
    // name decides, not the text.
    EXPECT_EQ(str(displayText(w, QStringLiteral("\u00FC"))), "✓");
    EXPECT_EQ(str(displayText(Font(), QStringLiteral("\u00FC"))), "ü");
}
