// Bound record forms: binding controls by DataField, showing records, beginning an edit
// under the record lock at the first keystroke, validating values, writing the record
// through the event sequence, single bound fields and the record scroll bar.
#include "views_fixture.h"

#include "views/MV_C7.h"
#include "views/MV_ENG7X.h"

#include "data/CB_FTEXT.h"
#include "ui/MV_UTILS.h"

namespace {

using viewstest::Peer;

// The contractors table: a read-only counter, name, tax number (default "brak"), date,
// active flag, notes memo and a total.
const FIELD4INFO kKontr[] = {
    {"KOD", 'C', 6, 0, 0},     {"NAZWA", 'C', 30, 0, 0}, {"NIP", 'C', 13, 0, 0},  {"DATA", 'D', 8, 0, 0},
    {"AKTYWNY", 'N', 1, 0, 0}, {"UWAGI", 'M', 10, 0, 0}, {"SUMA", 'N', 12, 2, 0}, {nullptr, 0, 0, 0, 0},
};
// One index, on the name in upper case. Both lists end with a null entry, which tells the table's
// creation where to stop.
const TAG4INFO kKontrTags[] = {
    {"NAZWA", "UPPER(NAZWA)", "", 0, 0},
    {nullptr, nullptr, nullptr, 0, 0},
};
// makeKontr takes the names in turn by (i - 1) % 6: record 1 has the first, record 6 the last and
// record 7 the first again. The tests therefore compare record n with kNames[n - 1]. The Polish
// letters also check that text survives the way to the disk and back.
const char* const kNames[] = {"Hurtownia Spożywcza Łódź", "Piekarnia Źdźbło",    "Zakład Usług Ślusarskich",
                              "Auto-Części Gdańsk",       "Sprzedaż detaliczna", "Bar Mleczny Żak"};
// ASCII only: the peer prints the memo's bytes as they are.
const QString kMemo = QStringLiteral("Przelew 14 dni\r\nKontakt: p. Nowak\r\nRabat 5%");

// A contractor form: bound boxes with captions, a record scroll bar and, when asked, a
// box bound to a table that is not open.
class ContractorForm : public forms::Form {
public:
    // Lays the controls out from top to bottom and wires their events to the c7 functions. Nothing
    // is bound yet: the Tag and DataField set here are what c7formLoad reads later, so they must
    // be complete before it is called.
    explicit ContractorForm(bool withClosedTable) : forms::Form(QStringLiteral("KontrFrm"))
    {
        setCaption(QStringLiteral("Kontrahent"));
        move(0, 0, 6900, 3900);
        int top = 120;
        // Places a label beside the control that follows. It must be called before bind, because
        // bind moves top on by 400 to the next line.
        const auto caption = [&](const QString& text) {
            auto* l = add<forms::Label>(QStringLiteral("LCap"), capIndex++);
            l->setCaption(text);
            l->move(120, top + 30, 1500, 285);
        };
        // Marks a control for binding: the Tag says that it belongs to the c7 module and DataField
        // names the field and its table, separated by a comma.
        const auto bind = [&](forms::Control* c, const QString& field, int width) {
            c->setTag(QStringLiteral("C7"));
            c->setDataField(field);
            c->move(1680, top, width, 315);
            top += 400;
        };
        caption(QStringLiteral("Kod"));
        kod = add<forms::TextBox>(QStringLiteral("TKod"));
        bind(kod, QStringLiteral("KOD,KONTR"), 900);
        caption(QStringLiteral("Nazwa"));
        nazwa = add<forms::TextBox>(QStringLiteral("TNazwa"));
        // The table name is in lower case on purpose: the binding has to find KONTR all the same.
        bind(nazwa, QStringLiteral("NAZWA,kontr"), 4800);
        caption(QStringLiteral("NIP"));
        nip = add<forms::TextBox>(QStringLiteral("TNip"));
        // The field is given by its number with leading zeros, 003 being NIP, the third field of
        // kKontr, to cover binding by number beside binding by name.
        bind(nip, QStringLiteral("003,KONTR"), 1800);
        caption(QStringLiteral("Data umowy"));
        data = add<forms::MaskEdBox>(QStringLiteral("MData"));
        bind(data, QStringLiteral("DATA,KONTR"), 1300);
        aktywny = add<forms::CheckBox>(QStringLiteral("CAktywny"));
        aktywny->setCaption(QStringLiteral("Aktywny"));
        bind(aktywny, QStringLiteral("AKTYWNY,KONTR"), 1500);
        caption(QStringLiteral("Uwagi"));
        uwagi = add<forms::TextBox>(QStringLiteral("TUwagi"));
        bind(uwagi, QStringLiteral("UWAGI,KONTR"), 4800);
        caption(QStringLiteral("Obroty"));
        // The label is set up without bind because it is lower than a box, 285 instead of 315, and
        // sits 15 further down; top still moves on by the same 400.
        suma = add<forms::Label>(QStringLiteral("LSuma"));
        suma->setTag(QStringLiteral("C7"));
        suma->setDataField(QStringLiteral("SUMA,KONTR"));
        suma->setAlignment(1);
        suma->setBorderStyle(1);
        suma->move(1680, top + 15, 1500, 285);
        top += 400;
        // makeKontr creates no table OSOBY, so this box cannot be bound.
        if (withClosedTable) {
            closed = add<forms::TextBox>(QStringLiteral("TOsoba"));
            bind(closed, QStringLiteral("NAZWA,OSOBY"), 1800);
        }
        scroll = add<forms::HScrollBar>(QStringLiteral("SRec"));
        // The scroll bar names just the table; loading the form replaces the name by the handle,
        // so KONTR in handle 1 turns the Tag into CS1.
        scroll->setTag(QStringLiteral("CS:KONTR"));
        scroll->move(120, top + 60, 6360, 255);
        // The casts give the list one element type, as the boxes are of different classes. Each
        // handler copies the pointer c, since the loop variable is gone by the time the event
        // comes.
        for (forms::Control* c :
             {static_cast<forms::Control*>(kod), static_cast<forms::Control*>(nazwa), static_cast<forms::Control*>(nip),
              static_cast<forms::Control*>(data), static_cast<forms::Control*>(uwagi)})
            c->onChange = [c] { c7change(*c); };
        if (closed) closed->onChange = [this] { c7change(*closed); };
        // The check box reports its change by a click. The total's label has no handler at all, so
        // a text put into it starts no edit by itself.
        aktywny->onClick = [this] { c7change(*aktywny); };
        scroll->onChange = [this] { c7scrollChange(*scroll); };
    }
    int capIndex = 0;
    forms::TextBox* kod = nullptr;
    forms::TextBox* nazwa = nullptr;
    forms::TextBox* nip = nullptr;
    forms::MaskEdBox* data = nullptr;
    forms::CheckBox* aktywny = nullptr;
    forms::TextBox* uwagi = nullptr;
    forms::Label* suma = nullptr;
    // Null unless the form was made with the box of the closed table.
    forms::TextBox* closed = nullptr;
    forms::HScrollBar* scroll = nullptr;
};

// Gives each test a clean c7 module, a contractors table on request and a shown form with number
// 1. The module keeps its bindings outside the form, hence the reset both before and after a test.
// Events that the module raises are collected in events, and a test sets the program's replies
// through answer and during.
class C7Test : public viewstest::ViewsTest {
protected:
    void SetUp() override
    {
        ViewsTest::SetUp();
        c7resetForTests();
        // Two form numbers are enough: the second is used by the test with two forms on one table.
        c7init(2);
    }
    void TearDown() override
    {
        // The form goes first, while the bindings and the tables that its controls refer to still
        // exist.
        form.reset();
        c7resetForTests();
        ViewsTest::TearDown();
    }

    // The contractors table with n records, in handle `atHandle` (slots below it are
    // taken by small tables).
    dbHndl makeKontr(int n, int atHandle = 1)
    {
        static const FIELD4INFO pad[] = {{"X", 'C', 1, 0, 0}, {nullptr, 0, 0, 0, 0}};
        // Handles are given out in order, so atHandle - 1 small tables push KONTR to the wanted
        // one: for 17, PAD1 to PAD16 take the handles 1 to 16.
        for (int i = 1; i < atHandle; ++i) tables.create(QStringLiteral("PAD%1").arg(i).toLatin1().constData(), pad);
        const dbHndl h = tables.create("KONTR", kKontr, kKontrTags);
        if (h == 0) return 0;
        // The field properties are kept by handle and field number, so they can be set only once
        // the table is open. They make KOD a counter, give NIP the fixed default "brak" and give
        // SUMA its display kind.
        dbFields[h][1].flags = DBF_COUNTER;
        dbFields[h][3].flags = DBF_FIXED_DEFAULT;
        dbFields[h][3].defaultText = QStringLiteral("brak");
        dbFields[h][7].kind = QStringLiteral("NŁ ");
        DATA4* d = dbData(h);
        for (int i = 1; i <= n; ++i) {
            // The values follow from the record number, so a test can work out what to expect.
            // Record 3 gets K0003, tax number 725-100-03, the date 31.01.2026 (30 days after 1
            // January), active 1 because 3 is odd, and the total 300,00.
            cb::d4appendStartVB(d, 0);
            cb::d4blank(d);
            z4writeStr(QStringLiteral("K%1").arg(i, 4, 10, QChar('0')), h, 1);
            z4writeStr(QString::fromUtf8(kNames[(i - 1) % 6]), h, 2);
            z4writeStr(QStringLiteral("725-100-%1").arg(i, 2, 10, QChar('0')), h, 3);
            z4writeDate(fm4addDays(u"20260101", i * 10), h, 4);
            z4writeText(i % 2 ? QStringLiteral("1") : QStringLiteral("0"), h, 5);
            cb::f4memoAssign(dbFldPtr(h, 6), kMemo);
            z4writeText(QStringLiteral("%1,00").arg(i * 100), h, 7);
            cb::d4append(d);
        }
        // Written out and unlocked, so that the peer can read the records and take locks of its
        // own.
        cb::d4flush(d);
        cb::d4unlock(d);
        z4top(h);
        return h;
    }

    ContractorForm& showForm(bool withClosedTable = false)
    {
        form = std::make_unique<ContractorForm>(withClosedTable);
        // The order matters: the form gets its number, then c7formLoad binds under that number,
        // and then the window is shown for the driver to type into. The load is expected to
        // succeed with the closed table's box too, which is merely left unbound.
        fr7setupForm(*form, 1);
        EXPECT_TRUE(c7formLoad(*form));
        form->show();
        forms::testing::processEvents();
        driver = std::make_unique<forms::testing::FormDriver>(*form);
        return *form;
    }

    // The field as stored on disk, read afresh.
    QString onDisk(dbHndl h, std::int32_t rec, int field)
    {
        // Leaves the table standing on rec, which some tests use afterwards to read another field.
        // The reread replaces the record buffer, so that the comparison is with the stored record
        // and not with what the form prepared in memory.
        z4go(h, rec);
        s4RereadRecord(h);
        return z4readText(h, field).trimmed();
    }

    std::vector<int> codes() const
    {
        // Just the event numbers in the order they were raised, for tests that check a whole
        // sequence at once.
        std::vector<int> c;
        for (const viewstest::Raised& r : events) c.push_back(r.code);
        return c;
    }

    std::unique_ptr<ContractorForm> form;
    std::unique_ptr<forms::testing::FormDriver> driver;
};

TEST_F(C7Test, ABoxNamingAClosedTableShowsItsMessageAndTheOthersBind)
{
    const dbHndl h = makeKontr(3);
    // The reply is queued before the form is loaded, because the box comes up during the load.
    ib7seam::answer(IB7_OK);
    ContractorForm& f = showForm(true);
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_EQ(ib7seam::boxes()[0].title,
              QStringLiteral("c7_addConnection: Nie ma otwartej takiej bazy danych: 'OSOBY' pole NAZWA !!!"));
    EXPECT_EQ(f.closed->dataField(), QStringLiteral("NAZWA,OSOBY"));
    // A bound control's DataField becomes field + 256 * handle: NAZWA, field 2, in handle 1 gives
    // 258.
    EXPECT_EQ(f.nazwa->dataField(), QString::number(2 + 256 * h));
    EXPECT_EQ(f.nip->dataField(), QString::number(3 + 256 * h)); // bound by number
    // Seven controls are bound: the six boxes of the open table and the label. Neither the closed
    // table's box nor the scroll bar counts.
    EXPECT_EQ(c7binding(1, h)->count, 7);
    EXPECT_EQ(f.scroll->tag(), QStringLiteral("CS%1").arg(h));
    EXPECT_EQ(f.scroll->max(), 1000);
    EXPECT_FALSE(f.scroll->tabStop());

    c7readRow(1, h, 2);
    EXPECT_EQ(f.nazwa->text().trimmed(), QString::fromUtf8(kNames[1]));
    EXPECT_EQ(f.data->text(), QStringLiteral("21.01.2026"));
    // Record 2 has an even number, so makeKontr stored 0 as its active flag.
    EXPECT_EQ(f.aktywny->value(), 0);
    EXPECT_EQ(f.uwagi->text(), QStringLiteral("Przelew 14 dni")); // the memo's first line
    EXPECT_EQ(f.suma->caption().trimmed(), QStringLiteral("200,00"));
    // The full list also shows that loading and binding raised no events.
    EXPECT_EQ(codes(), (std::vector<int>{EVNT_ROW_READ, EVNT_ROW_SHOWN}));
    EXPECT_EQ(events[0].source, EVSRC_C7);
    EXPECT_EQ(events[0].l0, 2);

    // The same number registers once only.
    ContractorForm twin(false);
    // The second form takes number 1 while the first still holds it, so its load is refused with a
    // message.
    fr7setupForm(twin, 1);
    ib7seam::answer(IB7_OK);
    EXPECT_FALSE(c7formLoad(twin));
    EXPECT_EQ(ib7seam::boxes().back().title,
              QStringLiteral("C7: Każda forma musi mieć ustawione unikalne c7frmHndl.Caption"));
}

TEST_F(C7Test, HandlesAboveFifteenBindEditAndWrite)
{
    // Sixteen small tables come first. The field number takes the low 8 bits and the handle the
    // rest, so NAZWA in handle 17 gives 2 + 4352 = 4354, and that must survive binding, editing
    // and writing.
    const dbHndl h = makeKontr(3, 17);
    ASSERT_EQ(h, 17);
    ContractorForm& f = showForm();
    EXPECT_EQ(f.nazwa->dataField(), QString::number(2 + 256 * 17));
    c7readRow(1, h, 3);
    EXPECT_EQ(f.nazwa->text().trimmed(), QString::fromUtf8(kNames[2]));
    driver->type(QStringLiteral("TNazwa"), -1, QStringLiteral("Nowa"));
    EXPECT_EQ(c7editState(1, h, -1), C7E_EXISTING);
    EXPECT_TRUE(x7editing(h));
    EXPECT_EQ(c7readJ(1, h, 2), QStringLiteral("Nowa"));
    EXPECT_EQ(c7writeRow(1, h), 0);
    // A successful write ends the edit, so the table is free for the next one.
    EXPECT_FALSE(x7editing(h));
    EXPECT_EQ(onDisk(h, 3, 2), QStringLiteral("Nowa"));
}

TEST_F(C7Test, TypingIntoARecordHeldElsewhereShowsTheLockMessageAndPutsTheTextBack)
{
    const dbHndl h = makeKontr(3);
    ContractorForm& f = showForm();
    c7readRow(1, h, 2);
    Peer peer;
    ASSERT_EQ(peer.ask("open " + tables.folder() + "/KONTR"), QStringLiteral("1"));
    // The peer changes the name after the form has shown the record and then takes the lock. The
    // form's text is now out of date, which lets the test tell putting back the old text from
    // reading the record again.
    ASSERT_EQ(peer.ask(QStringLiteral("put 2 2 Zmiana sieciowa")), QStringLiteral("0"));
    ASSERT_EQ(peer.ask(QStringLiteral("lock 2")), QStringLiteral("0"));
    ib7seam::answer(IB7_OK);
    // Reading the row raised events of its own; without clearing them the counts below would cover
    // them as well.
    events.clear();
    driver->type(QStringLiteral("TNazwa"), -1, QStringLiteral("X"));
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_EQ(ib7seam::boxes()[0].title,
              QStringLiteral("W tej chwili nie można zmienić tej danej, gdyż jest zmieniana przez inną aplikację na "
                             "tym komputerze lub zmieniana przez kogoś na komputerze podłączonym do sieci! Proszę "
                             "spróbować za chwilę."));
    // The keystroke is undone; the box shows the record as the other user saved it.
    EXPECT_EQ(f.nazwa->text().trimmed(), QStringLiteral("Zmiana sieciowa"));
    EXPECT_EQ(c7editState(1, h, -1), 0);
    EXPECT_FALSE(x7editing(h));
    EXPECT_EQ(count(EVNT_EDIT_BEGIN), 0);

    // With the lock gone the next keystroke begins the edit, so the failed attempt has left
    // nothing behind that blocks the form.
    ASSERT_EQ(peer.ask(QStringLiteral("unlock")), QStringLiteral("0"));
    driver->type(QStringLiteral("TNazwa"), -1, QStringLiteral("Y"));
    EXPECT_EQ(count(EVNT_EDIT_BEGIN), 1);
    EXPECT_TRUE(f.nazwa->text().startsWith(QStringLiteral("Y")));
    EXPECT_EQ(c7editState(1, h, -1), C7E_EXISTING);
}

TEST_F(C7Test, ARefusedEditPutsTheTextBackReleasesTheLockAndTheNextKeyAsksAgain)
{
    const dbHndl h = makeKontr(3);
    ContractorForm& f = showForm();
    c7readRow(1, h, 1);
    // An answer of 1 to the event at the start of an edit refuses it. By then the record is locked
    // already, so the module has to release it, which the peer checks further down.
    answer[EVNT_EDIT_BEGIN] = 1;
    driver->type(QStringLiteral("TNazwa"), -1, QStringLiteral("Z"));
    EXPECT_EQ(f.nazwa->text().trimmed(), QString::fromUtf8(kNames[0]));
    EXPECT_EQ(c7editState(1, h, -1), 0);
    EXPECT_FALSE(x7editing(h));
    Peer peer;
    ASSERT_EQ(peer.ask("open " + tables.folder() + "/KONTR"), QStringLiteral("1"));
    EXPECT_EQ(peer.ask(QStringLiteral("lock 1")), QStringLiteral("0")); // released
    ASSERT_EQ(peer.ask(QStringLiteral("unlock")), QStringLiteral("0"));
    // The change event must wait until the edit has been granted; a refused key raises none.
    EXPECT_EQ(count(EVNT_TEXT_CHANGED), 0);

    answer.erase(EVNT_EDIT_BEGIN);
    driver->key(Qt::Key_W);
    // The events are not cleared in between, so this counts the refused attempt and the new one
    // together.
    EXPECT_EQ(count(EVNT_EDIT_BEGIN), 2);
    EXPECT_EQ(count(EVNT_TEXT_CHANGED), 1);
    EXPECT_EQ(c7editState(1, h, -1), C7E_EXISTING);
}

TEST_F(C7Test, EscEnterDefaultsAndTheCounterField)
{
    const dbHndl h = makeKontr(3);
    ContractorForm& f = showForm();
    c7readRow(1, h, 1);

    // Esc puts back the text the box had on entry.
    driver->type(QStringLiteral("TNazwa"), -1, QStringLiteral("Coś"));
    EXPECT_EQ(f.nazwa->text(), QStringLiteral("Coś"));
    driver->key(Qt::Key_Escape);
    EXPECT_EQ(f.nazwa->text().trimmed(), QString::fromUtf8(kNames[0]));

    // In a check box Esc changes nothing and is consumed.
    f.aktywny->setFocus();
    forms::testing::processEvents();
    int key = 27, shift = 0;
    // Called directly because the key comes back by reference: a handler that consumes it sets it
    // to 0.
    c7keyDown(*f.aktywny, key, shift);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(f.aktywny->value(), 1);

    // Enter in an emptied box whose field has a default fills the default.
    driver->key(QStringLiteral("TNip"), -1, Qt::Key_Delete);
    // Deleting the text already changes the box, yet the default is filled in by Enter, not by the
    // emptying itself.
    EXPECT_EQ(f.nip->text(), QString());
    driver->key(Qt::Key_Return);
    EXPECT_EQ(f.nip->text(), QStringLiteral("brak"));
    // The default also becomes the entry text, against which later changes of the box are
    // measured.
    EXPECT_EQ(c7getEntryText(), QStringLiteral("brak"));

    // The read-only counter keeps its value when left.
    driver->type(QStringLiteral("TKod"), -1, QStringLiteral("999"));
    driver->tab();
    // The typed 999 is thrown away when the box is left, as field 1 is flagged as a counter.
    EXPECT_EQ(f.kod->text().trimmed(), QStringLiteral("K0001"));

    // The masked date is validated into its display form when left.
    driver->type(QStringLiteral("MData"), -1, QStringLiteral("05032026"));
    driver->tab();
    EXPECT_EQ(f.data->text(), QStringLiteral("05.03.2026"));
    // Flushing comes before the write so that the box with the focus is validated as well; 0 means
    // that nothing was refused.
    EXPECT_EQ(c7flushActive(*form), 0);
    EXPECT_EQ(c7writeRow(1, h), 0);
    EXPECT_EQ(onDisk(h, 1, 1), QStringLiteral("K0001"));
    EXPECT_EQ(onDisk(h, 1, 3), QStringLiteral("brak"));
    // Read without moving, since the onDisk call above has just left the table on record 1 with a
    // fresh buffer.
    EXPECT_EQ(z4readDate(h, 4), QStringLiteral("20260305"));
}

TEST_F(C7Test, WritingWithoutAnEditAndARefusedWrite)
{
    const dbHndl h = makeKontr(3);
    ContractorForm& f = showForm();
    c7readRow(1, h, 2);
    events.clear();
    // Without an edit the write has nothing to do: it reports success, and no event tells the
    // program of it.
    EXPECT_EQ(c7writeRow(1, h), 0);
    EXPECT_TRUE(events.empty());

    driver->type(QStringLiteral("TNazwa"), -1, QStringLiteral("Odmowa"));
    answer[EVNT_WRITE_EDITED] = 7;
    events.clear();
    // The program's own answer comes back as the result, here 7. The refusal stops the sequence at
    // the first event, before anything is stored, and the form stays in edit so that the user can
    // go on.
    EXPECT_EQ(c7writeRow(1, h), 7);
    EXPECT_EQ(codes(), (std::vector<int>{EVNT_WRITE_EDITED}));
    EXPECT_EQ(c7editState(1, h, -1), C7E_EXISTING);
    EXPECT_EQ(onDisk(h, 2, 2), QString::fromUtf8(kNames[1]));

    answer.erase(EVNT_WRITE_EDITED);
    z4go(h, 2);
    EXPECT_EQ(c7writeRow(1, h), 0);
    EXPECT_EQ(onDisk(h, 2, 2), QStringLiteral("Odmowa"));
    EXPECT_EQ(f.nazwa->text().trimmed(), QStringLiteral("Odmowa"));
}

// A field the data layer refuses at the write (a text that is no number, a number too wide
// for its field) leaves the record as it was, as a grid row does: nothing of the form is
// written, the boxes keep what was typed, the program hears of a failed write, the form
// stays in edit, and a new record's append is taken back.
TEST_F(C7Test, ARefusedFieldLeavesTheRecordUnwrittenAndTheFormInEdit)
{
    const dbHndl h = makeKontr(3);
    ContractorForm& f = showForm();
    // A standing reply is used instead of a queued one, because the test repeats refused writes
    // and does not rely on how many boxes each of them shows.
    ib7seam::setDefault(IB7_OK);
    struct Case {
        const char* total;
        const char* box;
    };
    // SUMA is 12 characters wide with 2 decimals, which leaves 9 digits before the point. The
    // first text is no number at all; the second is one, but its 11 digits before the point do not
    // fit.
    const Case cases[] = {
        {"abc", "'abc' nie jest liczbą dla pola KONTR.SUMA."},
        {"12345678901,00", "Wartość 12345678901 nie mieści się w polu KONTR.SUMA."},
    };
    for (const Case& c : cases) {
        // Each text is tried on an existing record first and then on a new one, where the append
        // has to be undone as well.
        for (const bool fresh : {false, true}) {
            if (fresh)
                c7clearRecord(1, h);
            else
                c7readRow(1, h, 3);
            driver->type(QStringLiteral("TNazwa"), -1, QStringLiteral("Nowa"));
            const QString typedName = f.nazwa->text();
            // c7writeJ puts the text into the label without raising an event or validating it, so
            // the bad value gets as far as the write.
            c7writeJ(QString::fromUtf8(c.total), 1, h, 7);
            // Typing and setting the total are preparation; boxes and events are counted from
            // here, so that they belong to the refused write.
            ib7seam::clearBoxes();
            events.clear();
            const std::int32_t records = z4recCount(h);
            EXPECT_EQ(c7writeRow(1, h), -5) << c.total << fresh;
            ASSERT_FALSE(ib7seam::boxes().empty());
            EXPECT_EQ(ib7seam::boxes().back().title, QString::fromUtf8(c.box)) << fresh;
            EXPECT_EQ(count(EVNT_WRITE_FAILED), 1) << c.total << fresh;
            EXPECT_EQ(count(EVNT_WRITE_DONE), 0) << c.total << fresh;
            // The name typed was valid and comes before the total in the table. Finding the old
            // name on disk shows that the write is all or nothing and does not stop halfway.
            EXPECT_EQ(onDisk(h, 3, 2), QString::fromUtf8(kNames[2])) << c.total << fresh;
            if (fresh) {
                // The record appended for the form is deleted again.
                ASSERT_EQ(z4recCount(h), records + 1) << c.total;
                // Deleting marks a record and does not remove it, so the count has gone up by one
                // and the last record carries the mark.
                z4go(h, records + 1);
                EXPECT_NE(z4deleted(h), 0) << c.total;
            } else {
                EXPECT_EQ(z4recCount(h), records) << c.total;
            }
            EXPECT_EQ(f.nazwa->text(), typedName) << c.total << fresh;
            EXPECT_EQ(f.suma->caption().trimmed(), QString::fromUtf8(c.total)) << fresh;
            EXPECT_EQ(c7editState(1, h, -1), fresh ? C7E_NEW : C7E_EXISTING) << c.total << fresh;
            EXPECT_TRUE(x7editing(h)) << c.total << fresh;
            // A new record has no number until it is written, hence 0; the refused append must not
            // leave its number in the form.
            EXPECT_EQ(c7editRecNo(1, h), fresh ? 0 : 3) << c.total << fresh;
            // Mended, the same form writes.
            c7writeJ(QStringLiteral("5,00"), 1, h, 7);
            EXPECT_EQ(c7writeRow(1, h), 0) << c.total << fresh;
            // The mended new record is appended after the deleted one, so it is looked for at the
            // current record count and not at the earlier one.
            EXPECT_EQ(onDisk(h, fresh ? z4recCount(h) : 3, 2), typedName.trimmed()) << c.total << fresh;
            if (!fresh) {
                // Put back for the next case.
                z4go(h, 3);
                ASSERT_EQ(z4lock(h, 3), 0);
                z4writeStr(QString::fromUtf8(kNames[2]), h, 2);
                z4flush(h);
                z4unlock(h);
            }
        }
    }
}

TEST_F(C7Test, ANewRecordRaisesTheWriteEventsInOrderAndTheTotalLabelReachesIt)
{
    const dbHndl h = makeKontr(3);
    ContractorForm& f = showForm();
    // Puts the form on a blank new record. The table is not touched yet: the append comes with the
    // write.
    EXPECT_EQ(c7clearRecord(1, h), 0);
    EXPECT_EQ(f.nazwa->text(), QString());
    EXPECT_EQ(f.data->text(), QStringLiteral("__.__.____"));
    // The Tag's section E holds the same empty mask as the box shows.
    EXPECT_EQ(ut7tagSection(f.data->tag(), QStringLiteral("E")), QStringLiteral("__.__.____"));
    events.clear();
    driver->type(QStringLiteral("TNazwa"), -1, QStringLiteral("Nowy Kontrahent"));
    // A new record begins with an event of its own, not with the one for editing a stored record.
    EXPECT_EQ(count(EVNT_APPEND_BEGIN), 1);
    EXPECT_EQ(c7editState(1, h, -1), C7E_NEW);
    // A computed total put in by the program raises nothing.
    events.clear();
    c7writeJ(QStringLiteral("1234,50"), 1, h, 7);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(c7writeRow(1, h), 0);
    EXPECT_EQ(codes(), (std::vector<int>{EVNT_WRITE_NEW, EVNT_WRITE_PREPARED, EVNT_WRITE_FIELDS, EVNT_WRITE_DONE}));
    // The number of the record is known from the second event on: three records were there, so the
    // new one is 4.
    EXPECT_EQ(events[1].l0, 4);
    EXPECT_EQ(c7editRecNo(1, h), 4);
    EXPECT_EQ(z4recCount(h), 4);
    EXPECT_EQ(onDisk(h, 4, 2), QStringLiteral("Nowy Kontrahent"));
    // Called for its effect: it moves to record 4 and rereads it, and the text it returns is not
    // used. The total is then read as a number, where the comma of "1234,50" must have become the
    // decimal point.
    onDisk(h, 4, 7);
    EXPECT_DOUBLE_EQ(z4readDouble(h, 7), 1234.5);
    EXPECT_FALSE(x7editing(h));
}

// evntL(1) is the record number before the write: 0 in 34 and 35 for a new record.
TEST_F(C7Test, ANewRecordHasNoOldRecordNumber)
{
    const dbHndl h = makeKontr(2);
    showForm();
    c7clearRecord(1, h);
    driver->type(QStringLiteral("TNazwa"), -1, QStringLiteral("N"));
    std::vector<std::pair<int, int>> seen;
    // The value is taken while each event is being raised, since evntL is shared and may hold
    // something else once the write is over.
    during = [&](int code) { seen.emplace_back(code, int(evntL[1])); };
    ASSERT_EQ(c7writeRow(1, h), 0);
    // 33 to 36 are the four write events of a new record in the order the previous test checks by
    // name. The old record number is 0 in each of them.
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{33, 0}, {34, 0}, {35, 0}, {36, 0}}));
}

TEST_F(C7Test, ReadingOverAPendingEditWritesNothing)
{
    const dbHndl h = makeKontr(3);
    ContractorForm& f = showForm();
    c7readRow(1, h, 1);
    driver->type(QStringLiteral("TNazwa"), -1, QStringLiteral("Porzucone"));
    ASSERT_EQ(c7editState(1, h, -1), C7E_EXISTING);
    events.clear();
    c7readRow(1, h, 1);
    // Reading a row drops the pending edit without asking: no write event is raised, the table is
    // free again, and both the box and the disk have the old name.
    EXPECT_EQ(codes(), (std::vector<int>{EVNT_ROW_READ, EVNT_ROW_SHOWN}));
    EXPECT_EQ(c7editState(1, h, -1), 0);
    EXPECT_FALSE(x7editing(h));
    EXPECT_EQ(f.nazwa->text().trimmed(), QString::fromUtf8(kNames[0]));
    EXPECT_EQ(onDisk(h, 1, 2), QString::fromUtf8(kNames[0]));
}

TEST_F(C7Test, AMemoInAOneLineBoxKeepsItsOtherLines)
{
    const dbHndl h = makeKontr(2);
    ContractorForm& f = showForm();
    Peer peer;
    ASSERT_EQ(peer.ask("open " + tables.folder() + "/KONTR"), QStringLiteral("1"));
    QString escaped = kMemo;
    // The peer prints line ends as the characters \r and \n, so the expected text is brought into
    // the same form before the two are compared.
    escaped.replace(QStringLiteral("\r"), QStringLiteral("\\r")).replace(QStringLiteral("\n"), QStringLiteral("\\n"));

    // Only the name changes: the memo is written back whole.
    c7readRow(1, h, 2);
    driver->type(QStringLiteral("TNazwa"), -1, QStringLiteral("Tylko nazwa"));
    ASSERT_EQ(c7writeRow(1, h), 0);
    EXPECT_EQ(peer.ask(QStringLiteral("get 2 2")), QStringLiteral("Tylko nazwa"));
    // The box shows one line of the three. Writing the box's text as the whole memo would lose the
    // other two, so the write has to take them from the record.
    EXPECT_EQ(peer.ask(QStringLiteral("memo 2 6")), escaped);

    // The first line edited: that line alone is replaced.
    driver->type(QStringLiteral("TUwagi"), -1, QStringLiteral("Gotowka"));
    // Leaving the box settles its text before the write.
    driver->tab();
    ASSERT_EQ(c7writeRow(1, h), 0);
    // The typed line replaces the first one up to its line end; the contact and discount lines
    // stay as they were.
    EXPECT_EQ(peer.ask(QStringLiteral("memo 2 6")), QStringLiteral("Gotowka\\r\\nKontakt: p. Nowak\\r\\nRabat 5%"));
    EXPECT_EQ(f.uwagi->text(), QStringLiteral("Gotowka"));
}

TEST_F(C7Test, SingleFieldsUnboundFieldsAndTheEntryText)
{
    const dbHndl h = makeKontr(2);
    ContractorForm& f = showForm();
    c7readRow(1, h, 1);
    events.clear();
    // Field 30 has no control. Writing to such a field is passed over in silence, while reading it
    // shows a message and gives an empty text.
    c7writeJ(QStringLiteral("x"), 1, h, 30);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(ib7seam::boxes().empty());
    ib7seam::answer(IB7_OK);
    EXPECT_EQ(c7readJ(1, h, 30), QString());
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_EQ(ib7seam::boxes()[0].title, QStringLiteral("c7readJ: podano nieznane pole: 30 w KONTR"));

    c7writeJ(QStringLiteral("Wpisana"), 1, h, 2);
    c7writeJ(QStringLiteral("01.02.2026"), 1, h, 4);
    EXPECT_TRUE(events.empty());
    // Values put in by the program do not count as typing, so the form is not in edit although two
    // boxes have changed.
    EXPECT_EQ(c7editState(1, h, -1), 0);
    EXPECT_EQ(c7readJ(1, h, 2), QStringLiteral("Wpisana"));
    EXPECT_EQ(c7readJ(1, h, 4), QStringLiteral("01.02.2026"));
    EXPECT_EQ(c7readJ(1, h, 5), QStringLiteral("1"));

    c7swapEntryText(QStringLiteral("A"));
    // The text "&&&" asks for the entry text without replacing it, which the next line confirms.
    EXPECT_EQ(c7swapEntryText(QStringLiteral("&&&")), QStringLiteral("A"));
    EXPECT_EQ(c7getEntryText(), QStringLiteral("A"));
    // A value of 0 or more sets the state and returns the previous one, here 0; -1 just reads it.
    EXPECT_EQ(c7editState(1, h, 1), 0);
    EXPECT_EQ(c7editState(1, h, -1), 1);
    // Put back, so that the focus tests below run on a form that is not in edit.
    c7editState(1, h, 0);

    // Focus: hidden gives -1 and the focus stays; unbound gives 2.
    f.nazwa->setFocus();
    forms::testing::processEvents();
    f.nip->setVisible(false);
    EXPECT_EQ(c7setFocus(1, h, 3), -1);
    EXPECT_TRUE(f.nazwa->hasFocus());
    EXPECT_EQ(c7setFocus(1, h, 30), 2);
    EXPECT_EQ(c7setFocus(1, h, 4), 0);
    forms::testing::processEvents();
    EXPECT_TRUE(f.data->hasFocus());
}

TEST_F(C7Test, LockingAndEnablingFields)
{
    const dbHndl h = makeKontr(2);
    ContractorForm& f = showForm();
    c7readRow(1, h, 1);
    // Field 0 stands for all fields of the table on this form. A text box is locked but stays
    // enabled, so its text can still be reached; the date box, the check box and the label are
    // disabled instead.
    EXPECT_EQ(c7setLocked(1, h, 0, true), 0);
    EXPECT_TRUE(f.nazwa->locked());
    EXPECT_TRUE(f.nazwa->enabled());
    EXPECT_EQ(f.nazwa->backColor(), forms::rgb(255, 255, 234));
    EXPECT_FALSE(f.data->enabled());
    EXPECT_FALSE(f.aktywny->enabled());
    EXPECT_FALSE(f.suma->enabled());
    EXPECT_EQ(c7setLocked(1, h, 0, false), 0);
    EXPECT_FALSE(f.nazwa->locked());
    // Unlocking also restores the background, which is the visible sign of a locked box.
    EXPECT_EQ(f.nazwa->backColor(), forms::rgb(255, 255, 255));
    EXPECT_TRUE(f.data->enabled());
    // 2 is the answer for a field without a control, the same as in c7setFocus and c7setEnabled.
    EXPECT_EQ(c7setLocked(1, h, 30, true), 2);

    // Disabling one field uses the same background as locking, but here the text box is really
    // disabled.
    EXPECT_EQ(c7setEnabled(1, h, 3, false), 0);
    EXPECT_FALSE(f.nip->enabled());
    EXPECT_EQ(f.nip->backColor(), forms::rgb(255, 255, 234));
    EXPECT_EQ(c7setEnabled(1, h, 0, true), 0);
    EXPECT_TRUE(f.nip->enabled());
    EXPECT_EQ(c7setEnabled(1, h, 31, true), 2);
}

TEST_F(C7Test, TheRecordScrollBarStepsPositionsAndKeepsARefusedRecord)
{
    const dbHndl h = makeKontr(40);
    ContractorForm& f = showForm();
    z4top(h);
    c7readRow(1, h);
    // Brings the bar to the record's place first, so that the change by 1 below counts as a step
    // and not as a jump.
    c7scrollSync(1, h);
    const int first = f.scroll->value();
    // Setting the value raises the bar's change event, which runs c7scrollChange as a movement by
    // the user would.
    f.scroll->setValue(first + 1); // one step: the next record
    EXPECT_EQ(z4recNo(h), 2);
    EXPECT_EQ(f.kod->text().trimmed(), QStringLiteral("K0002"));

    f.scroll->setValue(500); // a jump: the relative position
    const std::int32_t mid = z4recNo(h);
    // The bar runs to 1000, so 500 stands for the middle of 40 records, near record 20. The
    // position is relative, hence two records of tolerance either way.
    EXPECT_GE(mid, 18);
    EXPECT_LE(mid, 22);
    EXPECT_EQ(f.kod->text().trimmed(), QStringLiteral("K%1").arg(mid, 4, 10, QChar('0')));

    // An edit whose write the program refuses, with a negative answer or a positive one,
    // keeps the record, and the bar stands where the record does.
    const int at = f.scroll->value();
    driver->type(QStringLiteral("TNazwa"), -1, QStringLiteral("Zmiana"));
    for (const int refusal : {-1, 1}) {
        SCOPED_TRACE(refusal);
        answer[EVNT_WRITE_EDITED] = refusal;
        // 900 would lead to about record 36, but the pending edit has to be written before the
        // form may leave its record, and that write is refused.
        f.scroll->setValue(900);
        EXPECT_EQ(z4recNo(h), mid);
        EXPECT_EQ(c7editRecNo(1, h), mid);
        EXPECT_EQ(c7editState(1, h, -1), C7E_EXISTING);
        EXPECT_EQ(f.nazwa->text(), QStringLiteral("Zmiana"));
        // The bar is put back to the value it had before; otherwise it would point to a record
        // that the form does not show.
        EXPECT_EQ(f.scroll->value(), at);
    }
}

TEST_F(C7Test, BindingErrorsNameTheirCause)
{
    const dbHndl h = makeKontr(1);
    ContractorForm& f = showForm();
    struct Case {
        QString dataField;
        QString message;
    };
    // The first names a field that KONTR lacks. The second is a bare 12, which decodes as field 12
    // of handle 0, and handle 0 is no table. The third is 3 + 5376 = 5379, field 3 of handle 21,
    // beyond the last slot.
    const Case cases[] = {
        {QStringLiteral("ADRES,KONTR"), QStringLiteral("c7_addConnection: W bazie  1 nie ma pola ADRES!")},
        {QStringLiteral("12"), QStringLiteral("c7_addConnection: Nie ma otwartej takiej bazy danych: '' !!!")},
        {QString::number(3 + 256 * 21),
         QStringLiteral("c7_addConnection: dBHndl > UBound(CtrlTbl,2)\nAlbo pomyłka w "
                        "DataField albo otwartych więcej baz niż maxDatabases%")},
    };
    for (const Case& c : cases) {
        forms::TextBox box(*form, QStringLiteral("TExtra"));
        box.setDataField(c.dataField);
        ib7seam::answer(IB7_OK);
        EXPECT_FALSE(c7_addConnection(1, box)) << c.dataField.toStdString();
        EXPECT_EQ(ib7seam::boxes().back().title, c.message);
        // A failed binding leaves DataField as it was, so the faulty text can still be seen in the
        // control.
        EXPECT_EQ(box.dataField(), c.dataField);
    }
    EXPECT_EQ(c7binding(1, h)->count, 7);

    // A number in DataField decodes again; a later control of the same field takes the map.
    forms::TextBox again(*form, QStringLiteral("TAgain"));
    again.setDataField(f.nazwa->dataField());
    EXPECT_TRUE(c7_addConnection(1, again));
    // The form has seven bound controls, so this one becomes the eighth and field 2 now points to
    // it. Writes by field number reach the newer control, as the next lines show.
    EXPECT_EQ(c7binding(1, h)->fieldMap[2], 8);
    c7writeJ(QStringLiteral("Druga"), 1, h, 2);
    EXPECT_EQ(again.text(), QStringLiteral("Druga"));

    // An unloaded number registers again and binds afresh.
    c7formUnload(*form);
    f.scroll->setTag(QStringLiteral("CS:KONTR")); // as a new load of the form has it
    // The boxes still carry the numbers of the first load in DataField, and these are decoded
    // again, so the same seven bindings come back.
    EXPECT_TRUE(c7formLoad(*form));
    EXPECT_EQ(c7binding(1, h)->count, 7);
    // Without an edit there is nothing to stop, hence -2. A start succeeds once and then gives -2
    // as well until it is stopped, which is what limits a table to one edit.
    EXPECT_EQ(x7stopEdit(h), -2);
    EXPECT_EQ(x7startEdit(h), 0);
    EXPECT_EQ(x7startEdit(h), -2);
    EXPECT_EQ(x7stopEdit(h), 0);
}

TEST_F(C7Test, OneEditPerTableAcrossForms)
{
    const dbHndl h = makeKontr(3);
    ContractorForm& f = showForm();
    ContractorForm second(false);
    // The second form has its own number and its own bindings, but to the same table.
    fr7setupForm(second, 2);
    ASSERT_TRUE(c7formLoad(second));
    // Both forms show the same record before typing starts, so the text put back in the second one
    // is the stored name.
    c7readRow(1, h, 1);
    c7readRow(2, h, 1);
    driver->type(QStringLiteral("TNazwa"), -1, QStringLiteral("Pierwsza"));
    ASSERT_EQ(c7editState(1, h, -1), C7E_EXISTING);
    second.move(7000, 0);
    second.show();
    forms::testing::processEvents();
    forms::testing::FormDriver other(second);
    events.clear();
    // The table is in edit through form 1, so the keystroke in form 2 is undone before the program
    // is asked, and the text pending in form 1 stays.
    other.type(QStringLiteral("TNazwa"), -1, QStringLiteral("Druga"));
    EXPECT_EQ(second.nazwa->text().trimmed(), QString::fromUtf8(kNames[0])); // put back
    EXPECT_EQ(c7editState(2, h, -1), 0);
    EXPECT_EQ(count(EVNT_EDIT_BEGIN), 0);
    EXPECT_EQ(f.nazwa->text(), QStringLiteral("Pierwsza"));
}

TEST_F(C7Test, TheProgramAnswersChangesAndValidations)
{
    const dbHndl h = makeKontr(2);
    ContractorForm& f = showForm();
    c7readRow(1, h, 1);

    // Event 11 answered with bit 2 replaces the text by evntS(1).
    during = [](int code) {
        if (code == EVNT_TEXT_CHANGED) evntS[1] = QStringLiteral("WIELKIE");
    };
    answer[EVNT_TEXT_CHANGED] = 2;
    driver->type(QStringLiteral("TNazwa"), -1, QStringLiteral("w"));
    EXPECT_EQ(f.nazwa->text(), QStringLiteral("WIELKIE"));
    const viewstest::Raised& changed = events.back();
    EXPECT_EQ(changed.code, EVNT_TEXT_CHANGED);
    EXPECT_EQ(changed.source, EVSRC_C7);
    // The event carries the field number in i[2], here 2 for NAZWA, and the record number in l0.
    EXPECT_EQ(changed.i[2], 2);
    EXPECT_EQ(changed.l0, 1);
    answer.erase(EVNT_TEXT_CHANGED);
    // Removed before the validation part, where a change event would otherwise overwrite evntS[1]
    // again.
    during = nullptr;

    // A validated field: event 15 with the formatted text; bit 1 puts the entry text back.
    dbFields[h][2].flags = DBF_VALIDATED;
    answer[EVNT_C7_VALIDATE] = 1;
    driver->tab();
    EXPECT_EQ(events.back().code, EVNT_C7_VALIDATE);
    // The program is shown the text as it would be stored; its answer of 1 then brings back the
    // name the box had on entry, not the replaced text.
    EXPECT_EQ(events.back().s0, QStringLiteral("WIELKIE"));
    EXPECT_EQ(f.nazwa->text().trimmed(), QString::fromUtf8(kNames[0]));

    // An asked default: event 16 from source 0 when the box is left empty.
    dbFields[h][3].flags = DBF_ASKED_DEFAULT;
    during = [](int code) {
        if (code == EVNT_C7_DEFAULT) evntS[1] = QStringLiteral("000-000-00");
    };
    answer[EVNT_C7_DEFAULT] = 2;
    // The box is emptied and then left with Tab; leaving it is what asks for the default here.
    driver->key(QStringLiteral("TNip"), -1, Qt::Key_Delete);
    driver->tab();
    EXPECT_EQ(events.back().code, EVNT_C7_DEFAULT);
    EXPECT_EQ(events.back().source, EVSRC_GENERAL);
    EXPECT_EQ(f.nip->text(), QStringLiteral("000-000-00"));
}

// A record shown while another window is active (a message box) with the focus left in a
// bound field: leaving that field later validates nothing, as its text is the record's, not
// the user's.
TEST_F(C7Test, ARecordShownUnderAnotherWindowIsNotValidatedWhenItsFieldIsLeft)
{
    const dbHndl h = makeKontr(2);
    ContractorForm& f = showForm();
    c7readRow(1, h, 1);
    // With this flag leaving the date after a change of its text would raise the validation event,
    // which is what must not happen below.
    dbFields[h][4].flags = DBF_VALIDATED;
    // The click gives the date box the focus and makes the date of record 1 its entry text.
    driver->clickAt(driver->placeOf(QStringLiteral("MData")));
    ASSERT_TRUE(f.data->hasFocus());
    forms::Form box(QStringLiteral("Box"));
    box.move(7200, 0, 2400, 1200);
    box.show();
    forms::activateWindow(box.window());
    forms::testing::processEvents();
    // Makes sure that the other window has really taken over; otherwise the rest would test the
    // plain case of a focused box.
    ASSERT_NE(forms::Screen::activeControl(), f.data);
    // The text changes to the record 2 date while the box is not the active control. The entry
    // text has to follow, or the difference would later look like typing.
    c7readRow(1, h, 2);
    box.hide();
    forms::activateWindow(f.window());
    forms::testing::processEvents();
    events.clear();
    driver->clickAt(driver->placeOf(QStringLiteral("TNazwa")));
    ASSERT_TRUE(f.nazwa->hasFocus());
    for (const viewstest::Raised& r : events) EXPECT_NE(r.code, EVNT_C7_VALIDATE);
    EXPECT_EQ(c7editState(1, h, -1), 0);
    // Record 2 is dated 20 days after 1 January, so the box shows 21.01.2026, untouched by the
    // leaving.
    EXPECT_EQ(f.data->text(), fm4dateText(fm4addDays(u"20260101", 20)));
}

TEST_F(C7Test, InsertRaisesTheChangeWithoutAnEditAndTheCheckBoxClickBeginsOne)
{
    const dbHndl h = makeKontr(2);
    ContractorForm& f = showForm();
    c7readRow(1, h, 1);
    std::vector<QString> opened;
    // Says that field 2 alone has a list of values to choose from; boxOpen then notes which
    // control the list was opened for.
    c7hooks().fieldList = [](dbHndl, int field) { return std::int16_t(field == 2 ? 1 : 0); };
    c7hooks().boxOpen = [&](std::int16_t, forms::Control& c, int) { opened.push_back(c.name()); };
    events.clear();
    // Insert opens the list and raises the change event, but it alters no text, so neither the
    // edit nor its lock may begin.
    driver->key(QStringLiteral("TNazwa"), -1, Qt::Key_Insert);
    EXPECT_EQ(count(EVNT_TEXT_CHANGED), 1);
    EXPECT_EQ(count(EVNT_EDIT_BEGIN), 0);
    EXPECT_EQ(opened, (std::vector<QString>{QStringLiteral("TNazwa")}));
    EXPECT_EQ(c7editState(1, h, -1), 0);
    EXPECT_FALSE(x7editing(h));

    events.clear();
    driver->click(QStringLiteral("CAktywny"));
    // Record 1 starts with the flag set, so one click clears it and begins the edit at the same
    // time.
    EXPECT_EQ(f.aktywny->value(), 0);
    EXPECT_EQ(count(EVNT_EDIT_BEGIN), 1);
    EXPECT_EQ(c7editState(1, h, -1), C7E_EXISTING);
    EXPECT_EQ(c7writeRow(1, h), 0);
    EXPECT_EQ(onDisk(h, 1, 5), QStringLiteral("0"));
}

TEST_F(C7Test, WholeFormOperations)
{
    const dbHndl h = makeKontr(3);
    ContractorForm& f = showForm();
    // The form has not shown a record yet; c7readAll has to take the one on which the table
    // stands, so it is moved to record 3 first.
    z4go(h, 3);
    events.clear();
    c7readAll(1);
    EXPECT_EQ(codes(), (std::vector<int>{EVNT_ROW_READ, EVNT_ROW_SHOWN}));
    EXPECT_EQ(f.kod->text().trimmed(), QStringLiteral("K0003"));
    c7refreshForm(f);

    // The first index is the control and the second the table's handle; the counts give two
    // controls for handle 1 and none for the others.
    std::vector<std::array<forms::Control*, 5>> ctrls(2);
    ctrls[0][1] = f.kod;
    ctrls[1][1] = f.suma;
    c7showBindings(ctrls, {0, 2, 0, 0, 0});
    // The bindings are written into the controls themselves as field + 256 * handle: 1 + 256 = 257
    // for KOD and 7 + 256 = 263 for SUMA.
    EXPECT_EQ(f.kod->text(), QStringLiteral("DataBase:  1  Control:  0  DataField: 257"));
    EXPECT_EQ(f.suma->caption(), QStringLiteral("DataBase:  1  Control:  1  DataField: 263"));
}

TEST_F(C7Test, ScreenshotOfTheContractorForm)
{
    const dbHndl h = makeKontr(6);
    ContractorForm& f = showForm();
    c7readRow(1, h, 3);
    c7scrollSync(1, h);
    // Locks the counter and the total, so that the picture shows both looks of the fields.
    c7setLocked(1, h, 1, true);
    c7setLocked(1, h, 7, true);
    f.nazwa->setFocus();
    // Lets drawing and focus changes finish before the picture is taken. The check is that a
    // picture comes out, not what it shows.
    forms::testing::settle();
    EXPECT_FALSE(driver->screenshot(QStringLiteral("c7_contractor_form")).isEmpty());
}

} // namespace
