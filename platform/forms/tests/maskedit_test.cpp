// The masked edit box: the mask language, texts put in through a mask, typing,
// refused characters, selection and the emptied undo buffer.

#include "platform/forms/maskedit.h"
#include "platform/forms/tests/test_forms.h"

#include <QApplication>
#include <QLineEdit>

#include <string_view>

using namespace forms;
using forms::test::FormsTest;
using forms::test::str;
using forms::testing::EventLog;
using forms::testing::EventRecorder;
using forms::testing::FormDriver;

namespace {
// Checks the mask language on InputMask alone, then the masked edit box with property calls, typed
// keys and mouse clicks. In this date mask # takes a digit, a backslash makes the next character a
// literal, and an empty input position shows as an underscore. The display keeps its full length
// whatever is typed or deleted. Several tests share this mask and follow the caret, which steps
// over the literal dots.
const QString kDateMask = QStringLiteral("##\\.##\\.####");
}

TEST_F(FormsTest, MaskFillsItsInputPositions)
{
    struct Case {
        const char* mask;
        const char* text;
        const char* shown;
    } cases[] = {
        {"##\\.##\\.####", "", "__.__.____"},
        {"##\\.##\\.####", "01011997", "01.01.1997"},
        {"##\\.##\\.####", "01.01.1997", "01.01.1997"},
        {"##\\.##\\.####", "0101", "01.01.____"},
        {"##\\.##\\.####", "ab01", "01.__.____"},
        {"##\\.##\\.####", "01011997123", "01.01.1997"},
        {"(###) ###-####", "0601234567", "(060) 123-4567"},
        {"?\?-999", "PL 12", "PL-_12"},
        {"AAaa", "x1", "x1__"},
        {"&C", " ł", " ł"},
        {"\\#\\\\#", "7", "#\\7"},
    };
    for (const Case& c : cases) {
        const InputMask m(QString::fromUtf8(c.mask));
        EXPECT_EQ(str(m.fill(QString::fromUtf8(c.text))), c.shown) << c.mask << " / " << c.text;
    }
    const InputMask d(kDateMask);
    // Eight digits and two dots make 10: the backslashes are not positions. Indexes count from 0
    // in the displayed text, so 2 is the first dot.
    EXPECT_EQ(d.length(), 10);
    EXPECT_TRUE(d.accepts(0, u'7'));
    EXPECT_FALSE(d.accepts(0, u'x'));
    EXPECT_FALSE(d.accepts(2, u'.')) << "a literal takes no input";
    EXPECT_TRUE(InputMask(QStringLiteral("?")).accepts(0, u'Ż'));
    EXPECT_FALSE(InputMask(QStringLiteral("?")).accepts(0, u'5'));
}

TEST_F(FormsTest, MaskedDateBoxShowsItsMaskAndText)
{
    Form f(QStringLiteral("F"));
    auto* m = f.add<MaskEdBox>(QStringLiteral("Data"));
    EventLog log;
    EventRecorder rec(f, log);
    m->setMask(kDateMask);
    EXPECT_EQ(str(m->text()), "__.__.____");
    EXPECT_EQ(m->maxLength(), 10);
    m->setText(QStringLiteral("01011997"));
    EXPECT_EQ(str(m->text()), "01.01.1997");
    // One Change comes from setMask, which turned the empty text into blanks, and one from
    // setText.
    EXPECT_EQ(log.count(QStringLiteral("Data.Change")), 2) << str(log.joined());
    m->setText(QStringLiteral("01.01.1997"));
    EXPECT_EQ(log.count(QStringLiteral("Data.Change")), 2) << "the same display is no change";

    // As bound forms load a field: mask off, the text in, mask back on.
    m->setMask(QString());
    m->setText(QStringLiteral("15.03.2024"));
    EXPECT_EQ(str(m->text()), "15.03.2024");
    // Setting the mask sends the present text through it. The dots meet the literal positions, so
    // the date survives; a mask that cleared the box would lose the loaded field.
    m->setMask(kDateMask);
    EXPECT_EQ(str(m->text()), "15.03.2024");
}

TEST_F(FormsTest, MaskedBoxRefusesALetterInADigitPosition)
{
    Form f(QStringLiteral("F"));
    auto* m = f.add<MaskEdBox>(QStringLiteral("Data"));
    m->setMask(kDateMask);
    m->move(120, 120, 1500, 300);
    f.show();
    EventLog log;
    EventRecorder rec(f, log);
    FormDriver d(f);
    // Of the three keys, 0 fills position 0, x is refused, and 1 fills position 1, which leaves
    // two Change events.
    d.type(QStringLiteral("Data"), -1, QStringLiteral("0x1"));
    EXPECT_EQ(str(m->text()), "01.__.____") << "x was refused, the caret stayed";
    EXPECT_EQ(log.count(QStringLiteral("Data.Change")), 2) << str(log.joined());
    // X has key code 88, and the sum accepts either shift word, so the check does not depend on
    // whether the driver sends Shift with the letter.
    EXPECT_EQ(log.count(QStringLiteral("Data.KeyDown 88 1")) + log.count(QStringLiteral("Data.KeyDown 88 0")), 1)
        << "the refused key still reached KeyDown: " << str(log.joined());
    // The six digits fill the remaining positions without typed dots, and the caret ends at 10,
    // behind the last position.
    d.type(QStringLiteral("Data"), -1, QStringLiteral("021997"));
    EXPECT_EQ(str(m->text()), "01.02.1997");
    EXPECT_EQ(m->selStart(), 10);
    // Deleting leaves a blank and pulls nothing to the left: Backspace at 10 empties position 9,
    // and Delete at 0 empties only position 0.
    d.key(QStringLiteral("Data"), -1, Qt::Key_Backspace);
    EXPECT_EQ(str(m->text()), "01.02.199_");
    d.key(QStringLiteral("Data"), -1, Qt::Key_Home);
    d.key(QStringLiteral("Data"), -1, Qt::Key_Delete);
    EXPECT_EQ(str(m->text()), "_1.02.199_");
    // Typing over a selection clears it first.
    m->setSelStart(3);
    // Start 3 and length 7 cover positions 3 to 9. Their digits become blanks, the dot at 5 stays,
    // and the typed 1 lands at 3. The blank at position 0 lies outside the selection and remains.
    m->setSelLength(7);
    EXPECT_EQ(str(m->selText()), "02.199_");
    d.type(QStringLiteral("Data"), -1, QStringLiteral("1"));
    EXPECT_EQ(str(m->text()), "_1.1_.____");
}

TEST_F(FormsTest, MaskedBoxWithoutMaskIsATextBox)
{
    Form f(QStringLiteral("F"));
    auto* m = f.add<MaskEdBox>(QStringLiteral("Pole"));
    m->move(120, 120, 1500, 300);
    m->setMaxLength(5);
    f.show();
    FormDriver d(f);
    // The limit of 5 counts characters, not UTF-8 bytes: Łódź and the space fit, and the digits 1
    // and 2 are dropped.
    d.type(QStringLiteral("Pole"), -1, QStringLiteral("Łódź 12"));
    EXPECT_EQ(str(m->text()), "Łódź ");
    m->setSelStart(0);
    m->setSelLength(2);
    m->setSelText(QStringLiteral("W"));
    EXPECT_EQ(str(m->text()), "Wdź ");
    m->setForeColor(rgb(255, 0, 0));
    EXPECT_EQ(m->widget()->palette().color(QPalette::Text), QColor(255, 0, 0));
    // The undo buffer is emptied: Ctrl+Z then changes nothing.
    m->emptyUndo();
    d.key(QStringLiteral("Pole"), -1, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(str(m->text()), "Wdź ");
}

// A click into a masked box: the caret goes where the click fell, but never past the first
// empty input position, so the characters typed next fill the box from there.
TEST_F(FormsTest, ClickIntoMaskedBoxTypesFromItsFirstEmptyPosition)
{
    // The text 010 shows as 01.0_.____. A click at 95% is drawn back to position 4, so 3 gives
    // 01.03.____, while a click at 2% stays at position 0, where 2 replaces the 0. A full box has
    // no empty position, so the caret can go to the end and Backspace removes the last 7.
    struct Case {
        const char* before;
        int x; // the click's place across the box, in per cent of its width
        const char* typed; // digits, B for Backspace
        const char* shown;
    } cases[] = {
        {"", 50, "15122026", "15.12.2026"}, {"", 95, "15122026", "15.12.2026"},  {"010", 95, "3", "01.03.____"},
        {"010", 2, "2", "21.0_.____"},      {"01021997", 95, "B", "01.02.199_"},
    };
    for (const Case& c : cases) {
        Form f(QStringLiteral("F"));
        auto* other = f.add<TextBox>(QStringLiteral("Inne"));
        other->move(120, 600, 1500, 300);
        auto* m = f.add<MaskEdBox>(QStringLiteral("Data"));
        m->setMask(kDateMask);
        m->move(120, 120, 1500, 300);
        m->setText(QString::fromUtf8(c.before));
        f.show();
        // Focus starts in the other box, so only the click can bring it to the masked one. The
        // keys sent below name no control, which is why the focus is asserted first.
        other->setFocus();
        FormDriver d(f);
        // The multiplication has to come before the division: in integers, 95 / 100 alone would be
        // 0.
        d.clickAt(d.placeOf(QStringLiteral("Data"), -1, QPoint(m->widget()->width() * c.x / 100, 10)));
        ASSERT_EQ(QApplication::focusWidget(), m->widget()) << c.before;
        // Qt's digit keys are consecutive, so the character 3 becomes Key_0 + 3, which is Key_3.
        for (const char ch : std::string_view(c.typed))
            d.key(ch == 'B' ? Qt::Key_Backspace : Qt::Key(Qt::Key_0 + (ch - '0')));
        EXPECT_EQ(str(m->text()), c.shown) << c.before << " clicked at " << c.x << "%";
    }
}
