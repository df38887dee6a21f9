// Controls: values set from code raise their events at once and once; text boxes,
// labels as value carriers, scroll bars, timers, menus and the mouse pointer.

#include "platform/forms/tests/test_forms.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>

using namespace forms;
using forms::test::FormsTest;
using forms::test::str;
using forms::testing::EventLog;
using forms::testing::EventRecorder;
using forms::testing::FormDriver;

// The value goes 0, 1, 1, 2, 0. Three of those four calls change it, so the log must end with
// three Clicks; a fourth would mean that the repeated setValue(1) had raised one.
TEST_F(FormsTest, CheckBoxValueFromCodeClicksOnce)
{
    Form f(QStringLiteral("F"));
    auto* c = f.add<CheckBox>(QStringLiteral("Zatw"));
    EventLog log;
    EventRecorder rec(f, log);
    c->setValue(1);
    EXPECT_EQ(str(log.joined()), "Zatw.Click");
    c->setValue(1);
    EXPECT_EQ(log.entries().size(), 1) << "the same value again changes nothing";
    c->setValue(2);
    EXPECT_EQ(c->value(), 2);
    c->setValue(0);
    EXPECT_EQ(log.count(QStringLiteral("Zatw.Click")), 3);
    EXPECT_EQ(log.count(QStringLiteral("Zatw.Change")), 0) << "a check box has no Change";
}

TEST_F(FormsTest, CheckBoxClickedByTheUser)
{
    Form f(QStringLiteral("F"));
    auto* c = f.add<CheckBox>(QStringLiteral("Zatw"));
    c->setCaption(QStringLiteral("Zatwierdź"));
    // Place and size are in twips, 15 to a pixel: 2000 by 255 is about 133 by 17 pixels, so the
    // click at (6, 8) below falls at the left end, halfway down.
    c->move(120, 120, 2000, 255);
    f.show();
    EventLog log;
    EventRecorder rec(f, log);
    FormDriver d(f);
    d.click(QStringLiteral("Zatw"), -1, Qt::LeftButton, QPoint(6, 8));
    EXPECT_EQ(c->value(), 1);
    EXPECT_EQ(log.count(QStringLiteral("Zatw.Click")), 1) << str(log.joined());
    // Emptied so that the key's Click is counted from zero; without this the last check would have
    // to expect 2.
    log.clear();
    // key() also moves the focus and sends a press and a release, which the recorder may log too.
    // That is why the Click is counted and the whole log is not compared.
    d.key(QStringLiteral("Zatw"), -1, Qt::Key_Space);
    EXPECT_EQ(c->value(), 0);
    EXPECT_EQ(log.count(QStringLiteral("Zatw.Click")), 1) << str(log.joined());
}

// Unlike the test above, which hands its click to a control by name, this one uses placeOf and
// clickAt, so the event goes to whatever widget lies at that place of the window. A box that left
// its blank part uncovered would miss the click.
TEST_F(FormsTest, BoxesTakeAClickOnTheBlankBesideTheirCaption)
{
    // A box wider than its caption: the pointer on its blank right end, where a person
    // clicks a box laid out over half a window.
    Form f(QStringLiteral("F"));
    auto* c = f.add<CheckBox>(QStringLiteral("Zatw"));
    c->setCaption(QStringLiteral("Zatwierdź"));
    c->move(120, 120, 4500, 255);
    auto* a = f.add<OptionButton>(QStringLiteral("Opcja"), 0);
    auto* b = f.add<OptionButton>(QStringLiteral("Opcja"), 1);
    a->setCaption(QStringLiteral("Netto"));
    b->setCaption(QStringLiteral("Brutto"));
    a->move(120, 480, 4500, 255);
    b->move(120, 840, 4500, 255);
    // Netto starts chosen, so the click on Brutto has to clear it as well; otherwise the last
    // check would hold without any exclusion.
    a->setValue(true);
    // The window must be wider than the boxes: they end at 120 + 4500 = 4620 twips, inside the
    // 5000, so the point clicked near their right end is still in the window.
    f.move(0, 0, 5000, 2000);
    f.show();
    FormDriver d(f);
    // The place is worked out from the widget's present width: 4500 twips are 300 pixels, which
    // gives the point (296, 8) of the box. Call it after the boxes have their final size.
    const auto blank = [&](const QString& name, int index) {
        return d.placeOf(name, index, QPoint(d.control(name, index).widget()->width() - 4, 8));
    };
    d.clickAt(blank(QStringLiteral("Zatw"), -1));
    EXPECT_EQ(c->value(), 1);
    d.clickAt(blank(QStringLiteral("Opcja"), 1));
    EXPECT_TRUE(b->value());
    EXPECT_FALSE(a->value());
}

TEST_F(FormsTest, OptionButtonsOfOneContainerExcludeEachOther)
{
    Form f(QStringLiteral("F"));
    auto* r1 = f.add<Frame>(QStringLiteral("Ramka"));
    auto* a = f.add<OptionButton>(QStringLiteral("Opcja"), 0, r1);
    auto* b = f.add<OptionButton>(QStringLiteral("Opcja"), 1, r1);
    // Added without a container, so it stands on the form itself while the two Opcja buttons stand
    // in the frame.
    auto* other = f.add<OptionButton>(QStringLiteral("Inna"));
    a->move(120, 240, 1500, 255);
    b->move(120, 600, 1500, 255);
    other->move(3000, 240, 1500, 255);
    // Set before the recorder is made, which keeps its own Click out of the log compared below.
    other->setValue(true);
    EventLog log;
    EventRecorder rec(f, log);
    a->setValue(true);
    // Choosing the second button clears the first without an event for it: the log compared below
    // holds one Click for each button set to true and nothing for the one cleared.
    b->setValue(true);
    EXPECT_FALSE(a->value());
    EXPECT_TRUE(b->value());
    EXPECT_TRUE(other->value()) << "another container is another group";
    EXPECT_EQ(str(log.joined()), "Opcja(0).Click | Opcja(1).Click");
    // Code may clear the chosen button directly, without choosing another one in its place.
    b->setValue(false);
    EXPECT_FALSE(b->value());
}

TEST_F(FormsTest, TextFromCodeRaisesChangeOnce)
{
    Form f(QStringLiteral("F"));
    auto* t = f.add<TextBox>(QStringLiteral("Nazwa"));
    EventLog log;
    EventRecorder rec(f, log);
    // The signal is watched beside the logged event, because C++ code may listen to either; one
    // change of text must raise each of them once.
    QSignalSpy spy(t, &TextBox::textChanged);
    t->setText(QStringLiteral("Żółć"));
    EXPECT_EQ(str(log.joined()), "Nazwa.Change");
    EXPECT_EQ(spy.count(), 1);
    t->setText(QStringLiteral("Żółć"));
    EXPECT_EQ(log.entries().size(), 1);
    // A null string empties the box. The text was not empty before, so this counts as a change and
    // brings the second entry.
    t->setText(QString());
    EXPECT_EQ(log.entries().size(), 2);
}

TEST_F(FormsTest, TextBoxSelection)
{
    Form f(QStringLiteral("F"));
    auto* t = f.add<TextBox>(QStringLiteral("Nazwa"));
    t->setText(QStringLiteral("Kraków Główny"));
    struct Case {
        int start, length;
        // The text has 13 characters, with the second word at 7 to 12. A length of 100 is cut to
        // the 6 that remain, a start of 20 lies past the end and selects nothing, and a start of
        // -3 is taken as 0.
        const char* sel;
    } cases[] = {{0, 6, "Kraków"}, {7, 100, "Główny"}, {20, 3, ""}, {-3, 2, "Kr"}};
    for (const auto& c : cases) {
        // The start goes first because the length is counted from it.
        t->setSelStart(c.start);
        t->setSelLength(c.length);
        EXPECT_EQ(str(t->selText()), c.sel) << c.start << "," << c.length;
    }
    t->setSelStart(7);
    t->setSelLength(6);
    EventLog log;
    EventRecorder rec(f, log);
    // The selection covers the second word, 6 characters from 7. The new word has 7, so the caret
    // ends at 7 + 7 = 14 with nothing selected, and the replacement counts as one Change, not a
    // removal and an insertion.
    t->setSelText(QStringLiteral("Płaszów"));
    EXPECT_EQ(str(t->text()), "Kraków Płaszów");
    EXPECT_EQ(t->selStart(), 14);
    EXPECT_EQ(t->selLength(), 0);
    EXPECT_EQ(log.count(QStringLiteral("Nazwa.Change")), 1);
}

TEST_F(FormsTest, TextBoxMaxLengthAndLockedHoldTypedText)
{
    Form f(QStringLiteral("F"));
    auto* t = f.add<TextBox>(QStringLiteral("Kod"));
    auto* l = f.add<TextBox>(QStringLiteral("Opis"));
    l->move(0, 600, 1500, 285);
    t->setMaxLength(3);
    l->setText(QStringLiteral("stały"));
    l->setLocked(true);
    // The form has to be shown before the driver types, since a control of a form that is not
    // shown refuses the focus.
    f.show();
    FormDriver d(f);
    // Five digits are typed against a limit of 3; the last two are dropped and the first three
    // stay.
    d.type(QStringLiteral("Kod"), -1, QStringLiteral("12345"));
    EXPECT_EQ(str(t->text()), "123");
    d.type(QStringLiteral("Opis"), -1, QStringLiteral("xyz"));
    EXPECT_EQ(str(l->text()), "stały");
}

TEST_F(FormsTest, MultiLineTextUsesCrLfAndClassicPositions)
{
    Form f(QStringLiteral("F"));
    auto* t = f.add<TextBox>(QStringLiteral("Uwagi"));
    // The tag is set before the box turns multi-line, so reading it back afterwards shows that the
    // switch keeps it.
    t->setTag(QStringLiteral("CX<C 3,0,0,0,0,0>"));
    t->move(120, 120, 3000, 1200);
    t->setMultiLine(true);
    t->setScrollBars(2);
    EXPECT_TRUE(t->multiLine());
    EXPECT_EQ(str(t->tag()), "CX<C 3,0,0,0,0,0>");
    EXPECT_EQ(t->left(), 120) << "the box keeps its place when it becomes multi-line";
    t->setText(QStringLiteral("pierwsza\r\ndruga"));
    EXPECT_EQ(str(t->text()), "pierwsza\r\ndruga");
    // CR and LF count as a position each: the first word takes 0 to 7, CR is 8, LF is 9, and the
    // second word starts at 10.
    t->setSelStart(10); // after CR LF
    t->setSelLength(5);
    EXPECT_EQ(str(t->selText()), "druga");
    t->setSelStart(0);
    t->setSelLength(10);
    EXPECT_EQ(str(t->selText()), "pierwsza\r\n");
    f.show();
    FormDriver d(f);
    // Puts the caret at the end, position 15 (8 + 2 + 5), so that Return and the typed word are
    // appended. Return must add CR LF, not a lone line feed.
    t->setSelStart(int(t->text().size()));
    d.key(QStringLiteral("Uwagi"), -1, Qt::Key_Return);
    d.type(QStringLiteral("Uwagi"), -1, QStringLiteral("trzecia"));
    EXPECT_EQ(str(t->text()), "pierwsza\r\ndruga\r\ntrzecia");
    // The text is 24 characters long by now (15, 2 for the line break, 7 typed), well over the new
    // limit. The check accepts any length up to 10, so it does not settle whether the setter or
    // the typing cuts it.
    t->setMaxLength(10);
    d.type(QStringLiteral("Uwagi"), -1, QStringLiteral("x"));
    EXPECT_LE(t->text().size(), 10);
}

TEST_F(FormsTest, HiddenLabelCarriesAValueAndRaisesChange)
{
    Form f(QStringLiteral("F"));
    auto* l = f.add<Label>(QStringLiteral("c7frmHndl"));
    // Hidden before the caption is set: the event and the signal must not depend on the label
    // being on the screen.
    l->setVisible(false);
    EventLog log;
    EventRecorder rec(f, log);
    QSignalSpy spy(l, &Label::captionChanged);
    l->setCaption(QStringLiteral("17"));
    EXPECT_EQ(str(l->caption()), "17");
    EXPECT_EQ(str(log.joined()), "c7frmHndl.Change");
    // An assertion that stops the test, because the next line reads the first recorded signal and
    // would run off an empty list.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(str(spy.at(0).at(0).toString()), "17");
    l->setCaption(QStringLiteral("17"));
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(FormsTest, LabelCaptionShowsAccessKeysAsTheOldPlatform)
{
    // The three cases are a single ampersand, which marks the access letter and is dropped, a
    // doubled one, which stands for one real ampersand, and one at the end, which marks nothing
    // and is dropped too.
    EXPECT_EQ(str(captionDisplayText(QStringLiteral("&Nazwa"))), "Nazwa");
    EXPECT_EQ(str(captionDisplayText(QStringLiteral("Zysk && strata"))), "Zysk & strata");
    EXPECT_EQ(str(captionDisplayText(QStringLiteral("Koniec&"))), "Koniec");
    Form f(QStringLiteral("F"));
    auto* l = f.add<Label>(QStringLiteral("Et"));
    l->setCaption(QStringLiteral("&Nazwa <firmy> && adres"));
    // The cast is unchecked: it holds only as long as the widget behind a Label is a QLabel.
    auto* q = static_cast<QLabel*>(l->widget());
    // Underlining the letter takes rich text, so the caption's own angle brackets and ampersand
    // have to be escaped; otherwise Qt would read <firmy> as a tag and not show it.
    EXPECT_EQ(str(q->text()), "<u>N</u>azwa &lt;firmy&gt; &amp; adres") << "the access letter underlined";
    // Without access keys nothing is underlined, so the caption goes in as it stands, both
    // ampersands included. The plain format keeps Qt from guessing that it is markup.
    l->setUseMnemonic(false);
    EXPECT_EQ(str(q->text()), "&Nazwa <firmy> && adres");
    EXPECT_EQ(q->textFormat(), Qt::PlainText);
}

TEST_F(FormsTest, LabelShowsEitherLinePairAsOneBreak)
{
    Form f(QStringLiteral("F"));
    auto* l = f.add<Label>(QStringLiteral("Et"));
    auto* q = static_cast<QLabel*>(l->widget());
    // LF CR, CR LF and a lone CR each become one break, while LF LF stays two, since the same
    // character twice is no pair.
    l->setCaption(QStringLiteral("raportu.\n\rProsz\u0119\r\nczeka\u0107\rdalej\n\nkoniec"));
    EXPECT_EQ(q->text(), QStringLiteral("raportu.\nProsz\u0119\nczeka\u0107\ndalej\n\nkoniec"));
    EXPECT_EQ(l->caption(), QStringLiteral("raportu.\n\rProsz\u0119\r\nczeka\u0107\rdalej\n\nkoniec"))
        << "the caption keeps its text";
    // An access letter switches the label to rich text, where a newline would be drawn as a blank,
    // so the break has to become a tag.
    l->setCaption(QStringLiteral("Linia\r\n&Dalej"));
    EXPECT_EQ(str(q->text()), "Linia<br><u>D</u>alej") << "the access letter after the break";
    // Rich text folds a run of blanks into one. Of the three here the first stays an ordinary
    // blank and the other two become non-breaking ones.
    l->setCaption(QStringLiteral("Po &czasie   sek."));
    EXPECT_EQ(str(q->text()), "Po <u>c</u>zasie &nbsp;&nbsp;sek.") << "every blank of a run drawn";
}

TEST_F(FormsTest, ScrollBarValueFromCodeRaisesChange)
{
    Form f(QStringLiteral("F"));
    auto* s = f.add<VScrollBar>(QStringLiteral("Przewijak"));
    s->setMin(0);
    s->setMax(100);
    s->setSmallChange(1);
    s->setLargeChange(10);
    EventLog log;
    EventRecorder rec(f, log);
    s->setValue(40);
    EXPECT_EQ(str(log.joined()), "Przewijak.Change");
    s->setValue(40);
    EXPECT_EQ(log.entries().size(), 1);
    // The value is cut to 100, which still differs from 40, so this raises the second Change.
    s->setValue(500);
    EXPECT_EQ(s->value(), 100) << "kept inside Min..Max";
    // Lowering Max below the value pulls the value along from 100 to 50. That is the third Change,
    // although setValue was not called.
    s->setMax(50);
    EXPECT_EQ(s->value(), 50);
    EXPECT_EQ(log.count(QStringLiteral("Przewijak.Change")), 3);
    // Min above Max runs the other way.
    s->setMin(10);
    s->setMax(0);
    s->setValue(7);
    EXPECT_EQ(s->value(), 7);
    // With Min 10 and Max 0 the low end is Max, so -5 stops at 0.
    s->setValue(-5);
    EXPECT_EQ(s->value(), 0);
    EXPECT_EQ(s->kind(), ControlKind::VScrollBar);
}

TEST_F(FormsTest, ScrollBarKeysMoveBySmallAndLargeChange)
{
    Form f(QStringLiteral("F"));
    auto* s = f.add<HScrollBar>(QStringLiteral("Pasek"));
    s->move(120, 120, 3000, 255);
    s->setMax(100);
    s->setSmallChange(2);
    s->setLargeChange(25);
    f.show();
    EventLog log;
    EventRecorder rec(f, log);
    FormDriver d(f);
    // The keys trace 0 + 2 = 2, 4, back to 2, then 2 + 25 = 27, back to 2, and End jumps to 100:
    // six keys and six Changes.
    d.key(QStringLiteral("Pasek"), -1, Qt::Key_Right);
    EXPECT_EQ(s->value(), 2);
    d.key(QStringLiteral("Pasek"), -1, Qt::Key_Right);
    EXPECT_EQ(s->value(), 4);
    d.key(QStringLiteral("Pasek"), -1, Qt::Key_Left);
    EXPECT_EQ(s->value(), 2);
    d.key(QStringLiteral("Pasek"), -1, Qt::Key_PageDown);
    EXPECT_EQ(s->value(), 27);
    d.key(QStringLiteral("Pasek"), -1, Qt::Key_PageUp);
    EXPECT_EQ(s->value(), 2);
    d.key(QStringLiteral("Pasek"), -1, Qt::Key_End);
    EXPECT_EQ(s->value(), 100);
    EXPECT_EQ(log.count(QStringLiteral("Pasek.Change")), 6) << str(log.joined());
    EXPECT_EQ(log.count(QStringLiteral("Pasek.KeyDown 34 0")), 1) << "the keys are keys first";
    // With Min above Max, Right still moves towards Max.
    s->setMin(100);
    s->setMax(0);
    s->setValue(50);
    // The step changes sign when the range is reversed: Max is 0, so Right takes 50 to 50 - 2 =
    // 48.
    d.key(QStringLiteral("Pasek"), -1, Qt::Key_Right);
    EXPECT_EQ(s->value(), 48);
}

TEST_F(FormsTest, TimerTicksWhileEnabled)
{
    Form f(QStringLiteral("F"));
    auto* t = f.add<Timer>(QStringLiteral("Timer1"));
    int ticks = 0;
    t->onTimer = [&] { ++ticks; };
    t->setInterval(20);
    // Waits for the ticks themselves and not for a fixed time, so a slow machine makes the test
    // longer but does not fail it.
    ASSERT_TRUE(forms::testing::waitUntil([&] { return ticks >= 2; }));
    t->setEnabled(false);
    const int stopped = ticks;
    // A timer of three intervals fires after the tick that would have come in between.
    forms::testing::runTimersFor(60);
    EXPECT_EQ(ticks, stopped);
    // An interval is cut to 65535, the largest a 16-bit number holds. The timer is disabled here,
    // so the change starts nothing.
    t->setInterval(70000);
    EXPECT_EQ(t->interval(), 65535);
    t->setInterval(0);
    t->setEnabled(true);
    forms::testing::runTimersFor(20);
    EXPECT_EQ(ticks, stopped) << "interval 0 never ticks";
}

TEST_F(FormsTest, MenuItemsAndRunTimeArrays)
{
    Form f(QStringLiteral("F"));
    auto* plik = f.add<Menu>(QStringLiteral("mnuPlik"));
    plik->setCaption(QStringLiteral("&Plik"));
    // The index 0 makes this item an array; loadElement below needs an existing element to work
    // from.
    auto* ostatni = f.add<Menu>(QStringLiteral("mnuOstatni"), 0, plik);
    ostatni->setCaption(QStringLiteral("dokument 1"));
    auto* koniec = f.add<Menu>(QStringLiteral("mnuKoniec"), plik);
    koniec->setCaption(QStringLiteral("&Koniec"));
    EventLog log;
    EventRecorder rec(f, log);
    // The cast gives null for a failed load and for a control of another kind alike, so the one
    // assertion below covers both.
    auto* drugi = dynamic_cast<Menu*>(f.loadElement(QStringLiteral("mnuOstatni"), 1));
    ASSERT_NE(drugi, nullptr);
    drugi->setCaption(QStringLiteral("dokument 2"));
    // The recorder hooked the controls that existed when it was made; an element loaded later has
    // to be attached or its Click would not be logged.
    rec.attach(*drugi);
    QStringList order;
    for (Menu* m : plik->items()) order << m->caption();
    // The loaded item stands next to its array, ahead of the item that was added before it, and
    // not at the end of the menu.
    EXPECT_EQ(str(order.join(" | ")), "dokument 1 | dokument 2 | &Koniec");
    ASSERT_NE(f.menuBar(), nullptr);
    EXPECT_EQ(f.menuBar()->actions().size(), 1);

    drugi->action()->trigger();
    EXPECT_EQ(log.count(QStringLiteral("mnuOstatni(1).Click")), 1);
    koniec->setChecked(true);
    koniec->action()->trigger();
    EXPECT_TRUE(koniec->checked()) << "choosing an item does not toggle its check";
    koniec->setEnabled(false);
    koniec->choose();
    EXPECT_EQ(log.count(QStringLiteral("mnuKoniec.Click")), 1);
    // Enabled again, so that the hidden parent menu is the only thing left that can stop the next
    // choose().
    koniec->setEnabled(true);
    plik->setVisible(false);
    koniec->choose();
    EXPECT_EQ(log.count(QStringLiteral("mnuKoniec.Click")), 1) << "its menu is hidden";
    EXPECT_TRUE(f.unloadElement(QStringLiteral("mnuOstatni"), 1));
    EXPECT_EQ(plik->items().size(), 2u);
}

TEST_F(FormsTest, MousePointerHourglass)
{
    EXPECT_EQ(Screen::mousePointer(), mousePointer::Default);
    Screen::setMousePointer(mousePointer::Hourglass);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Qt keeps override cursors on a stack. Setting the hourglass twice must push one cursor, or
    // the single return to Default would leave another behind.
    Screen::setMousePointer(mousePointer::Hourglass);
    Screen::setMousePointer(mousePointer::Default);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "no cursor left stacked";
}

TEST_F(FormsTest, ColoursAndFontsReachTheWidget)
{
    Form f(QStringLiteral("F"));
    auto* l = f.add<Label>(QStringLiteral("Suma"));
    l->setForeColor(rgb(128, 0, 0));
    l->setBackColor(sysColor::InfoBackground);
    Font font;
    font.name = QStringLiteral("Arial CE");
    font.size = 12;
    font.bold = true;
    l->setFont(font);
    const QPalette pal = l->widget()->palette();
    EXPECT_EQ(pal.color(QPalette::WindowText), QColor(128, 0, 0));
    // A system colour is a code and not an RGB value; it has to be resolved to a real colour
    // before it reaches the palette.
    EXPECT_EQ(pal.color(QPalette::Window), QColor(255, 255, 225));
    EXPECT_EQ(str(l->widget()->font().family()), "Liberation Sans");
    EXPECT_TRUE(l->widget()->font().bold());
    EXPECT_EQ(l->font().name, QStringLiteral("Arial CE")) << "the control keeps the old name";
    EXPECT_EQ(fromQColor(QColor(1, 2, 3)), rgb(1, 2, 3));
    // Red sits in the lowest byte, the reverse of Qt's QRgb, which has blue there. Convert with
    // fromQColor and do not copy the number.
    EXPECT_EQ(rgb(255, 0, 0), 0x0000FFu);
}

TEST_F(FormsTest, EmptiedUndoLeavesNothingToUndo)
{
    for (bool multi : {false, true}) {
        // A fresh form for each round, so the multi-line box starts with no text or undo steps
        // from the single-line one.
        Form f(QStringLiteral("F"));
        auto* t = f.add<TextBox>(QStringLiteral("Pole"));
        t->move(120, 120, 3000, multi ? 900 : 285);
        t->setMultiLine(multi);
        f.show();
        FormDriver d(f);
        d.type(QStringLiteral("Pole"), -1, QStringLiteral("abc"));
        t->emptyUndo();
        EventLog log;
        EventRecorder rec(f, log);
        d.key(QStringLiteral("Pole"), -1, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(str(t->text()), "abc") << multi;
        EXPECT_EQ(log.count(QStringLiteral("Pole.Change")), 0) << "emptying raised nothing";
        // Typing gives "abcd", and one undo must take back the "d" alone, stopping at the text
        // that stood when the undo was emptied.
        d.type(QStringLiteral("Pole"), -1, QStringLiteral("d"));
        d.key(QStringLiteral("Pole"), -1, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(str(t->text()), "abc") << "later edits still undo";
    }
}

TEST_F(FormsTest, ButtonShownPushedWithoutAClick)
{
    Form f(QStringLiteral("F"));
    auto* b = f.add<CommandButton>(QStringLiteral("OK"));
    EventLog log;
    EventRecorder rec(f, log);
    b->setPushed(true);
    EXPECT_TRUE(b->pushed());
    b->setPushed(false);
    EXPECT_FALSE(b->pushed());
    // The whole log has to be empty, which rules out mouse and focus events as well as a Click.
    EXPECT_EQ(log.entries().size(), 0);
}

TEST_F(FormsTest, ZOrderPutsControlsFrontAndBack)
{
    Form f(QStringLiteral("F"));
    auto* a = f.add<Label>(QStringLiteral("A"));
    auto* b = f.add<Label>(QStringLiteral("B"));
    // Read afresh on each call, because raising or lowering a widget reorders its parent's list of
    // children; a saved copy would show the old order.
    auto kids = [&] { return f.client()->children(); };
    a->zOrder(0);
    EXPECT_EQ(kids().indexOf(a->widget()), kids().size() - 1) << "front is last in stacking order";
    a->zOrder(1);
    // Compared with the other label and not with position 0, so the test does not depend on what
    // else the client area holds.
    EXPECT_LT(kids().indexOf(a->widget()), kids().indexOf(b->widget()));
}
