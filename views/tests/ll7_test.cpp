// Lookup lists on a bound form: real keys and clicks offscreen open the contractors'
// list under the document's contractor field, search as the user types, complete,
// refuse, page through the table and write the chosen contractor back.
#include "views_fixture.h"

#include "views/MV_C7.h"
#include "views/MV_LL7.h"

#include "ui/MV_CR_KB.h"
#include "ui/MV_UTILS.h"

#include <QDir>
#include <QKeyEvent>
#include <QTest>

namespace {

using viewstest::Peer;

// Contractors: code, name (the tag NAZWA) and town.
const FIELD4INFO kOsoby[] = {
    {"KOD", 'C', 6, 0, 0},
    {"NAZWA", 'C', 20, 0, 0},
    {"MIASTO", 'C', 16, 0, 0},
    {nullptr, 0, 0, 0, 0},
};
// The key is the name in capitals, so a search for "b" can find "Bartex". The null row ends the
// array.
const TAG4INFO kOsobyTags[] = {
    {"NAZWA", "UPPER(NAZWA)", "", 0, 0},
    {nullptr, nullptr, nullptr, 0, 0},
};
// Documents: number, contractor, notes.
const FIELD4INFO kDok[] = {
    {"NR", 'C', 10, 0, 0},
    {"KONTR", 'C', 20, 0, 0},
    {"UWAGI", 'C', 20, 0, 0},
    {nullptr, 0, 0, 0, 0},
};

// A document form: number, contractor and, near the bottom, notes; the list panel 0.
class DokForm : public forms::Form {
public:
    DokForm() : forms::Form(QStringLiteral("DokFrm"))
    {
        setCaption(QStringLiteral("Dokument"));
        move(0, 0, 6600, 4500);
        int top = 150;
        // Each call puts a caption and an edit on one line and moves top 450 further down, because
        // top is captured by reference.
        const auto field = [&](const QString& caption, const QString& name, const QString& tag,
                               const QString& dataField, int width) {
            auto* l = add<forms::Label>(QStringLiteral("LCap"), caps++);
            l->setCaption(caption);
            l->move(150, top + 30, 1300, 285);
            auto* t = add<forms::TextBox>(name);
            t->setTag(tag);
            t->setDataField(dataField);
            t->move(1500, top, width, 315);
            // Every change of the text is handed to c7change.
            t->onChange = [t] { c7change(*t); };
            top += 450;
            return t;
        };
        nr = field(QStringLiteral("Numer"), QStringLiteral("TNr"), QStringLiteral("C7<C 1,0,0,2,0,0>"),
                   QStringLiteral("NR,DOK"), 1500);
        kontr = field(QStringLiteral("Kontrahent"), QStringLiteral("TKontr"), QStringLiteral("C7<C 2,0,0,3,0,0>"),
                      QStringLiteral("KONTR,DOK"), 3000);
        // The notes field sits low in a form 4500 high, so a list has no room below it. The test
        // of the upward list depends on this.
        top = 3300;
        uwagi = field(QStringLiteral("Uwagi"), QStringLiteral("TUwagi"), QStringLiteral("C7<C 3,0,0,1,0,0>"),
                      QStringLiteral("UWAGI,DOK"), 3000);
        list = ll7addPanel(*this, 0);
        // The panel is looked up by name, so this has to follow ll7addPanel, which creates it.
        panel = get<forms::Frame>(QStringLiteral("LibPanel"), 0);
    }
    int caps = 0;
    forms::TextBox* nr = nullptr;
    forms::TextBox* kontr = nullptr;
    forms::TextBox* uwagi = nullptr;
    forms::Grid* list = nullptr;
    forms::Frame* panel = nullptr;
};

// Each test calls open() to build tables, list and form, then works through type() and key(). The
// members list, hOsoby and hDok hold the handles that open() obtained.
class LL7Test : public viewstest::ViewsTest {
protected:
    void SetUp() override
    {
        ViewsTest::SetUp();
        // The state left by an earlier test is cleared before the parts are set up again.
        c7resetForTests();
        ll7resetForTests();
        c7init(2);
        cr7init(2);
        kb7init(2);
    }
    void TearDown() override
    {
        // The driver refers to the form, so it goes first. The form goes before the list and form
        // state is reset and before the base class takes down its own.
        driver.reset();
        form.reset();
        ll7resetForTests();
        c7resetForTests();
        ViewsTest::TearDown();
    }

    dbHndl makeOsoby(const std::vector<QString>& names)
    {
        const dbHndl h = tables.create("OSOBY", kOsoby, kOsobyTags);
        // A table that could not be created gives 0, and no record is written.
        if (h == 0) return 0;
        DATA4* d = dbData(h);
        int i = 0;
        for (const QString& n : names) {
            ++i;
            cb::d4appendStartVB(d, 0);
            // The record is blanked before its fields are written so that nothing of the previous
            // contractor remains in it.
            cb::d4blank(d);
            // The code is padded to four digits, so contractor 7 gets K0007. Record numbers follow
            // the order of names, which recOf() and the town "Miasto 2" reflect.
            z4writeStr(QStringLiteral("K%1").arg(i, 4, 10, QChar('0')), h, 1);
            z4writeStr(n, h, 2);
            z4writeStr(QStringLiteral("Miasto %1").arg(i), h, 3);
            cb::d4append(d);
        }
        // The records are flushed and the table unlocked so that another workstation can read it
        // and append to it.
        cb::d4flush(d);
        cb::d4unlock(d);
        return h;
    }
    static std::vector<QString> firms(int n)
    {
        std::vector<QString> v;
        // Two digits keep the key order equal to the number order. Without the zero, "Firma 10"
        // would come before "Firma 2".
        for (int i = 1; i <= n; ++i) v.push_back(QStringLiteral("Firma %1").arg(i, 2, 10, QChar('0')));
        return v;
    }

    // The contractors (ABC Handel, ABD Serwis, Bartex unless told), the document table
    // with one record, the contractor field's list with the name and town columns, and
    // the form showing the document.
    void open(std::int32_t flags,
              const std::vector<QString>& names
              = {QStringLiteral("ABC Handel"), QStringLiteral("ABD Serwis"), QStringLiteral("Bartex")})
    {
        hOsoby = makeOsoby(names);
        hDok = tables.create("DOK", kDok);
        DATA4* d = dbData(hDok);
        cb::d4appendStartVB(d, 0);
        cb::d4blank(d);
        z4writeStr(QStringLiteral("FV/1/2026"), hDok, 1);
        z4writeStr(QStringLiteral("Stary kontrahent"), hDok, 2);
        cb::d4append(d);
        cb::d4flush(d);
        cb::d4unlock(d);
        // ll7init has to come before the definitions: without it a definition is answered with a
        // message and handle 0.
        ll7init(4);
        // The list belongs to field 2 of the document, searches by the tag NAZWA and asks for a
        // panel 4200 wide.
        list = ll7addFieldDef(hDok, 2, hOsoby, QStringLiteral("NAZWA"), 1, 4200, flags);
        ll7addCol(list, 1, 2, 2600, QString(), QString());
        // The last two arguments are put around the text, so the town shows as "(Miasto 2)".
        ll7addCol(list, 2, 3, 1500, QStringLiteral("("), QStringLiteral(")"));
        // The notes field shares the same list, so one definition serves both fields.
        ll7bindField(hDok, 3, list);
        form = std::make_unique<DokForm>();
        fr7setupForm(*form, 1);
        EXPECT_TRUE(c7formLoad(*form));
        form->show();
        forms::testing::processEvents();
        driver = std::make_unique<forms::testing::FormDriver>(*form);
        // Reading the record comes last, when the form exists to receive it. The contractor field
        // then shows "Stary kontrahent", the text that refusals and Esc go back to.
        c7readRow(1, hDok, 1);
    }

    // Starts a case of a table afresh: the form, the lists and the tables are gone.
    void again()
    {
        TearDown();
        // Slots that are still open are closed before their files are removed from the folder.
        for (dbHndl h = 1; h <= maxDatabases; ++h)
            if (dbTables[h].data) datatest::closeSlot(h);
        QDir dir(tables.folder());
        for (const QString& f : dir.entryList(QDir::Files)) dir.remove(f);
        // Events, answers and the hook of the previous case would otherwise carry over into the
        // next one. The hook may also refer to variables of that case.
        events.clear();
        answer.clear();
        during = nullptr;
        SetUp();
    }

    const ll7DefRec& def() const { return ll7Def[size_t(list)]; }
    // The panel and the grid inside it must both be visible for the list to count as open.
    bool shown() const { return form->panel->visible() && form->list->visible(); }

    QString cell(int row, int col)
    {
        forms::Grid* g = form->list;
        // Reading a cell means making it current, so the old position is kept and put back.
        // Otherwise the next arrow key would start from the wrong row.
        const int r = g->row(), c = g->col();
        g->setRow(row);
        g->setCol(col);
        const QString t = g->text();
        g->setRow(r);
        g->setCol(c);
        return t;
    }
    // Column 1 of every row, trimmed ("" for an empty row).
    QStringList names()
    {
        QStringList out;
        // The list has no heading row, so the contractors start at row 0, unlike in the table
        // grids.
        for (int r = 0; r < form->list->rows(); ++r) out << cell(r, 1).trimmed();
        return out;
    }
    // The list here normally has seven rows, so an expected result is filled up with empty ones to
    // that length.
    static QStringList padded(QStringList l, int rows = 7)
    {
        while (l.size() < rows) l << QString();
        return l;
    }
    std::int32_t recOf(const QString& name)
    {
        // The records are tried by number and not through the tag, so the search order plays no
        // part. The table is left on the record found, and 0 means that no name matched.
        for (std::int32_t r = 1; r <= z4recCount(hOsoby); ++r) {
            z4go(hOsoby, r);
            if (z4readText(hOsoby, 2).trimmed() == name) return r;
        }
        return 0;
    }
    // The centre of a list row in the grid's pixels.
    QPoint rowPoint(int row)
    {
        // Row position and height are in twips while a click needs pixels, so half the height is
        // added first and the sum then divided.
        const int px = forms::Screen::twipsPerPixelY();
        return QPoint(40, (form->list->rowPos(row) + form->list->rowHeight(row) / 2) / px);
    }
    void type(const QString& text) { driver->type(QStringLiteral("TKontr"), -1, text); }
    void key(Qt::Key k) { driver->key(k); }

    dbHndl hOsoby = 0, hDok = 0;
    std::int16_t list = 0;
    std::unique_ptr<DokForm> form;
    std::unique_ptr<forms::testing::FormDriver> driver;
};

TEST_F(LL7Test, TypingSearchesTheTagAndTheFlagsDecideWhatTheListShows)
{
    struct Case {
        const char* what;
        std::int32_t flags;
        QString typed;
        QStringList rows; // column 1 of the rows; empty: the list is closed
        QString text; // the edit's text afterwards
        int caret;
    };
    // Without LL7_FILL the rows stop after the last match, and with it the following records fill
    // them. LL7_COMPLETE turns "b" into "Bartex" with the caret at 6. LL7_REFUSE takes the "x" of
    // "abx" back, leaving "ab".
    const Case cases[] = {
        {"two matches", 0, QStringLiteral("ab"), padded({"ABC Handel", "ABD Serwis"}), QStringLiteral("ab"), 2},
        {"filled with the following", LL7_FILL, QStringLiteral("ab"), padded({"ABC Handel", "ABD Serwis", "Bartex"}),
         QStringLiteral("ab"), 2},
        {"a unique match completes", LL7_COMPLETE, QStringLiteral("b"), padded({"Bartex"}), QStringLiteral("Bartex"),
         6},
        {"refused, nothing to show", LL7_REFUSE, QStringLiteral("abx"), {}, QStringLiteral("ab"), 2},
        {"refused, the records around", LL7_REFUSE | LL7_FILL, QStringLiteral("abx"),
         padded({"ABC Handel", "ABD Serwis", "Bartex"}), QStringLiteral("ab"), 2},
        {"a blank after a unique match", LL7_REFUSE | LL7_BLANK_AFTER_UNIQUE, QStringLiteral("bartex "),
         padded({"Bartex"}), QStringLiteral("bartex "), 7},
        {"beyond the last key", 0, QStringLiteral("z"), {}, QStringLiteral("z"), 1},
        {"beyond the last key, empty rows", LL7_OPEN_NO_MATCH, QStringLiteral("z"), padded({}), QStringLiteral("z"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open(c.flags);
        type(c.typed);
        EXPECT_EQ(form->kontr->text(), c.text);
        EXPECT_EQ(form->kontr->selStart(), c.caret);
        // An empty list means closed, while padded({}) has seven empty rows and means open without
        // a match. The two must not be confused.
        if (c.rows.isEmpty()) {
            EXPECT_FALSE(shown());
            EXPECT_EQ(def().isOpen, 0);
        } else {
            EXPECT_TRUE(shown());
            EXPECT_EQ(def().isOpen, -1);
            EXPECT_EQ(names(), c.rows);
        }
        // The search state has to return to 0 after each outcome, including a refusal and a search
        // without a match.
        EXPECT_EQ(ll7searchStateGet(), 0);
        again();
    }
}

TEST_F(LL7Test, ARowCarriesItsKeyRecordNumberAndColumnTexts)
{
    open(0);
    type(QStringLiteral("abd"));
    ASSERT_TRUE(shown());
    const std::int32_t rec = recOf(QStringLiteral("ABD Serwis"));
    // Column 0 holds the key in capitals, padded to the 20 characters of the field, then the sign
    // ÷ and the record number.
    EXPECT_EQ(cell(0, 0), QStringLiteral("ABD SERWIS          ÷%1").arg(rec));
    EXPECT_EQ(cell(0, 2), QStringLiteral("(Miasto 2)"));
    // While the list is open, section L of the edit's tag names the list. Closing the list takes
    // the section away again.
    EXPECT_EQ(ut7tagSection(form->kontr->tag(), QStringLiteral("L")).trimmed(), QString::number(list));
    EXPECT_EQ(ll7tagHndl(*form->list), list);
    // Two columns were defined, and column 0 with the key comes on top of them.
    EXPECT_EQ(form->list->cols(), 3);
    EXPECT_EQ(form->list->colWidth(1), 2600);
    // Placed under the edit, as wide as the list asks.
    EXPECT_EQ(form->panel->left(), form->kontr->left() - 30);
    EXPECT_EQ(form->panel->top(), form->kontr->top() + form->kontr->height() + 15);
    EXPECT_EQ(form->panel->width(), 4200);
    // The grid is 15 narrower than its panel: 4200 - 15 = 4185.
    EXPECT_EQ(form->list->width(), 4185);
}

TEST_F(LL7Test, RowPicturesComeFromTheStripsAndClosingRepaintsTheControlBelow)
{
    QPixmap strip(40, 20);
    strip.fill(QColor(0, 120, 0));
    kbfsetStrip(1, strip, 1, 2);
    open(LL7_FILL);
    // The notes field is the control that the closing list has to repaint.
    ll7setBackCtrl(list, form->uwagi);
    during = [&](int code) {
        // The program marks the second row of every search with cell 1 of strip 1.
        if (code == EVNT_ROW_SHOWN && ll7searchStateGet() != 0 && evntI[6] == 1) ll7setRowPic(1, 2, 1, 1);
    };
    type(QStringLiteral("a"));
    ASSERT_TRUE(shown());
    const auto pictureAt = [&](int row, int col) {
        forms::Grid* g = form->list;
        const int r = g->row(), c = g->col();
        g->setRow(row);
        g->setCol(col);
        const bool has = !g->picture().isNull();
        g->setRow(r);
        g->setCol(c);
        return has;
    };
    EXPECT_FALSE(pictureAt(0, 2));
    EXPECT_TRUE(pictureAt(1, 2));
    events.clear();
    key(Qt::Key_Escape);
    ASSERT_EQ(count(EVNT_LIST_CLOSED), 1);
    // The closing event must also be the last one recorded, since its values are read from the end
    // of the list.
    EXPECT_EQ(events.back().i[8], -1); // the panel was visible
    EXPECT_FALSE(shown());
}

TEST_F(LL7Test, DeletingTheLastCharacterDoesNotCompleteAgain)
{
    open(LL7_COMPLETE);
    type(QStringLiteral("b"));
    ASSERT_EQ(form->kontr->text(), QStringLiteral("Bartex"));
    key(Qt::Key_Backspace);
    // "Barte" still matches one contractor alone. If the list completed it here, the deleted
    // letter would come straight back and the text could not be shortened.
    EXPECT_EQ(form->kontr->text(), QStringLiteral("Barte"));
    EXPECT_TRUE(shown());
    EXPECT_EQ(names().first(), QStringLiteral("Bartex"));
    // Growing again completes again.
    type(QStringLiteral("x"));
    EXPECT_EQ(form->kontr->text(), QStringLiteral("Bartex"));
}

TEST_F(LL7Test, AnEmptyTableKeepsTheListClosedUnlessAskedToOpen)
{
    for (const std::int32_t flags : {0, int(LL7_OPEN_EMPTY_TABLE)}) {
        SCOPED_TRACE(flags);
        // The contractors' table exists but has no records.
        open(flags, {});
        // Insert raises the change without an edit: the list opens for the empty text.
        c7clearRecord(1, hDok);
        driver->key(QStringLiteral("TKontr"), -1, Qt::Key_Insert);
        EXPECT_EQ(form->kontr->text(), QString());
        EXPECT_EQ(shown(), flags != 0);
        EXPECT_EQ(def().isOpen, flags != 0 ? -1 : 0);
        // On an empty table the open list has one blank row, not seven.
        if (flags != 0) { EXPECT_EQ(names(), QStringList{QString()}); }
        type(QStringLiteral("a"));
        // A typed letter closes the list with either flag, as LL7_OPEN_EMPTY_TABLE does not hold
        // it open for a text.
        EXPECT_FALSE(shown());
        again();
    }
}

TEST_F(LL7Test, TypingDuringASearchRestartsItForTheWholeText)
{
    open(0,
         {QStringLiteral("ABC Handel"), QStringLiteral("ABD Serwis"), QStringLiteral("ABE Trans"),
          QStringLiteral("Bartex")});
    QPointer<QWidget> target;
    bool posted = false;
    during = [&](int code) {
        // While the first search reads its first row, the user types two more letters.
        if (code != EVNT_ROW_READ || posted || ll7searchStateGet() == 0) return;
        posted = true;
        for (const char ch : {'b', 'd'}) {
            // The key code is counted from the letter: 'd' is three after 'a' and gives Key_D.
            const Qt::Key k = Qt::Key(Qt::Key_A + (ch - 'a'));
            // The events are queued and not delivered here, so the running search meets them as it
            // would meet real typing. The queue takes ownership of them.
            QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, k, Qt::NoModifier, QString(QChar(ch))));
            QCoreApplication::postEvent(target,
                                        new QKeyEvent(QEvent::KeyRelease, k, Qt::NoModifier, QString(QChar(ch))));
        }
    };
    // The focus is set beforehand because the hook needs the receiving widget before the first
    // letter is typed.
    ASSERT_TRUE(form->kontr->setFocus());
    forms::testing::processEvents();
    target = QApplication::focusWidget();
    // Clearing comes after the focus change, so that the reads counted below come from the typing.
    events.clear();
    type(QStringLiteral("a"));
    forms::testing::processEvents();
    EXPECT_TRUE(posted);
    EXPECT_EQ(form->kontr->text(), QStringLiteral("abd"));
    // The rows belong to "abd" alone. Anything left from the search for "a" would show as further
    // names.
    EXPECT_EQ(names(), padded({"ABD Serwis"}));
    EXPECT_EQ(ll7searchStateGet(), 0);
    // The first search stopped after its second row: it never read the third match.
    int reads = 0;
    for (const viewstest::Raised& r : events) reads += r.code == EVNT_ROW_READ && r.source == EVSRC_LIST;
    EXPECT_EQ(reads, 3); // ABC, ABD of "a", then ABD of "abd"
}

TEST_F(LL7Test, AFieldNearTheBottomOpensItsListUpward)
{
    open(LL7_FILL);
    driver->type(QStringLiteral("TUwagi"), -1, QStringLiteral("a"));
    ASSERT_TRUE(shown());
    // Opened upward, the panel's lower edge meets the top of the edit exactly, without the gap of
    // 15 used below a field.
    EXPECT_EQ(form->panel->top() + form->panel->height(), form->uwagi->top());
    EXPECT_EQ(names(), padded({"ABC Handel", "ABD Serwis", "Bartex"}));
    forms::testing::settle();
    EXPECT_FALSE(driver->screenshot(QStringLiteral("ll7_list_upward")).isEmpty());
}

TEST_F(LL7Test, ScreenshotOfAListUnderItsField)
{
    open(LL7_FILL, firms(12));
    // Nine names begin with "Firma 0", more than the seven rows, so the list in the picture is
    // full.
    type(QStringLiteral("firma 0"));
    ASSERT_TRUE(shown());
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    forms::testing::settle();
    EXPECT_FALSE(driver->screenshot(QStringLiteral("ll7_list_open")).isEmpty());
}

TEST_F(LL7Test, DefinitionsAndTheirNotes)
{
    hOsoby = makeOsoby({QStringLiteral("ABC Handel")});
    hDok = tables.create("DOK", kDok);
    // Three messages are expected, so three replies are queued before the calls that raise them.
    for (int i = 0; i < 3; ++i) ib7seam::answer(IB7_OK);
    // Before ll7init.
    EXPECT_EQ(ll7addDef(hOsoby, QStringLiteral("NAZWA"), 1, 0, 0), 0);
    ll7init(2);
    // Field number 61 still gets a definition, but looking the field up gives 0: the list is
    // usable by handle and not tied to the field.
    const std::int16_t a = ll7addFieldDef(hDok, 61, hOsoby, QStringLiteral("NAZWA"), 1, 0, 0);
    EXPECT_GT(a, 0);
    EXPECT_EQ(ll7fieldHndl(hDok, 61), 0);
    const std::int16_t b = ll7addFieldDef(hDok, 2, hOsoby, QStringLiteral("NAZWA"), 1, 0, LL7_FILL);
    EXPECT_EQ(ll7fieldHndl(hDok, 2), b);
    EXPECT_EQ(ll7fieldHndl(hDok, 3), 0);
    // ll7init(2) left room for two definitions, and a and b have taken them. The third is refused
    // with 0 and a message that names both numbers.
    EXPECT_EQ(ll7addDef(hOsoby, QStringLiteral("NAZWA"), 1, 0, 0), 0);
    ll7addCol(3, 1, 2, 1000, QString(), QString());
    const QStringList want = {
        QStringLiteral("Nie wywołano <ll7init numDefs%> w MAIN()"),
        QStringLiteral(
            "Wywołano procedurę: ll7init 2 a teraz zapytano o nową definicję  3 raz. Proszę zmienić ll7init!!"),
        QStringLiteral("ll7addCol: ll7Hndl > UBound(ll7Def)"),
    };
    QStringList shownNotes;
    for (const auto& box : ib7seam::boxes()) shownNotes << box.title;
    EXPECT_EQ(shownNotes, want);

    // Tags, flags and the rest of the look.
    EXPECT_EQ(ll7setTag(b, QStringLiteral("KOD")), QStringLiteral("NAZWA"));
    EXPECT_EQ(ll7resetTag(b), QStringLiteral("KOD"));
    EXPECT_EQ(ll7Def[size_t(b)].tag, QStringLiteral("NAZWA"));
    // The answer is the previous set of flags, and the new set replaces it instead of being added
    // to it.
    EXPECT_EQ(ll7setFlags(b, LL7_COMPLETE), LL7_FILL);
    // Handle 7 is beyond the two definitions. The call changes nothing, as the flags of b show
    // next.
    ll7setFlagsChecked(7, LL7_FILL);
    EXPECT_EQ(ll7getFlags(b), LL7_COMPLETE);
    ll7addCols(b, 2, 1800, 3, 900, 0, 500);
    // The arguments are pairs of field and width. The pair with field 0 makes no column, so two of
    // the three remain.
    EXPECT_EQ(ll7Def[size_t(b)].colCount, 2);
    ll7setLook(b, 9, 1, 2, 0xFFFFFF, 0);
    EXPECT_EQ(ll7Def[size_t(b)].rows, 9);
    EXPECT_EQ(ll7Def[size_t(b)].rowLines, 2);
}

TEST_F(LL7Test, ARowThatTheProgramRefusesStaysEmpty)
{
    open(LL7_FILL);
    during = [&](int code) {
        // The answer is set for each read, in both directions. Left at 1 after the second row, it
        // would refuse the following rows as well.
        if (code == EVNT_ROW_READ) answer[EVNT_ROW_READ] = evntI[7] == list && evntI[6] == 1 ? 1 : 0;
    };
    type(QStringLiteral("a"));
    // The refused record keeps its place as an empty row, and "Bartex" does not move up into it.
    EXPECT_EQ(names(), padded({"ABC Handel", "", "Bartex"}));
    // Event 2 comes for the rows that were built.
    int shownRows = 0;
    for (const viewstest::Raised& r : events) shownRows += r.code == EVNT_ROW_SHOWN && r.source == EVSRC_LIST;
    EXPECT_EQ(shownRows, 2);
}

TEST_F(LL7Test, AContractorAppendedByAnotherWorkstationIsFoundByTheNextKeystroke)
{
    open(0);
    type(QStringLiteral("z"));
    // The text "z" stays in the field although nothing matches, so the next letter makes it "ze".
    EXPECT_FALSE(shown());
    Peer peer;
    ASSERT_EQ(peer.ask("open " + tables.folder() + "/OSOBY"), QStringLiteral("1"));
    ASSERT_EQ(peer.ask(QStringLiteral("append 2 Zenit Sklep")), QStringLiteral("0"));
    type(QStringLiteral("e"));
    ASSERT_TRUE(shown());
    // The new contractor is found without any refresh: the next search sees what the other
    // workstation has written.
    EXPECT_EQ(names(), padded({"Zenit Sklep"}));
}

// A list with a key prefix (a dictionary group's) refuses a text without a match and shows
// the records around it from its own range only, on either side of the range.
TEST_F(LL7Test, APrefixedListRefusesWithinItsRange)
{
    struct Case {
        const char* what;
        QString typed;
        QStringList rows;
    };
    // In the key order "0" comes before the names with B and "y" after them, so the range is
    // approached from both ends.
    const Case cases[] = {
        {"before the range's first key", QStringLiteral("0"), padded({"Bartex", "Bogdan"})},
        {"after its last key", QStringLiteral("y"), padded({"Bartex", "Bogdan"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open(LL7_REFUSE | LL7_FILL,
             {QStringLiteral("ABC Handel"), QStringLiteral("ABD Serwis"), QStringLiteral("Bartex"),
              QStringLiteral("Bogdan"), QStringLiteral("Cezar"), QStringLiteral("Delta")});
        // The prefix has to be set before typing, because the search is what applies it.
        ll7setPrefix(list, QStringLiteral("B"));
        type(c.typed);
        // The one letter typed was refused, so the field goes back to the text of the record.
        EXPECT_EQ(form->kontr->text(), QStringLiteral("Stary kontrahent"));
        ASSERT_TRUE(shown());
        // "ABD Serwis" and "Cezar" are the neighbours of the range and must not appear, although
        // LL7_FILL asks for the records around.
        EXPECT_EQ(names(), c.rows);
        again();
    }
}

// The text the record puts into the focused field is the one a refused keystroke goes back
// to, not the text the field had when the focus came.
TEST_F(LL7Test, ARefusalKeepsTheTextTheRecordPutIntoTheFocusedField)
{
    open(LL7_REFUSE);
    // The focus comes first and the record is changed afterwards, so the field's text at focus
    // time, "Stary kontrahent", differs from the one that must survive.
    driver->clickAt(driver->placeOf(QStringLiteral("TKontr")));
    ASSERT_TRUE(form->kontr->hasFocus());
    z4go(hDok, 1);
    z4writeStr(QStringLiteral("ABC Handel"), hDok, 2);
    z4flushRec(hDok);
    c7readRow(1, hDok, 1);
    ASSERT_EQ(form->kontr->text(), QStringLiteral("ABC Handel"));
    // The caret goes to the end so that the letter is added to the name. No contractor matches
    // "ABC Handelq", so it is refused.
    key(Qt::Key_End);
    type(QStringLiteral("q"));
    EXPECT_EQ(form->kontr->text(), QStringLiteral("ABC Handel"));
}

// --- Keys, mouse and paging ----------------------------------------------------------

TEST_F(LL7Test, PageDownScrollsAPageAndStopsAtTheLastRecord)
{
    open(0, firms(16));
    type(QStringLiteral("f"));
    ASSERT_EQ(names().first(), QStringLiteral("Firma 01"));
    ASSERT_EQ(names().size(), 7);
    // The first Down only enters the list: the focus moves to the grid and row 0 becomes current.
    key(Qt::Key_Down);
    EXPECT_EQ(def().curRow, 0);
    EXPECT_TRUE(form->list->hasFocus());
    key(Qt::Key_PageDown);
    // The first PageDown goes to the last visible row without scrolling.
    EXPECT_EQ(def().curRow, 6);
    key(Qt::Key_PageDown);
    // A page is six of the seven rows, so the last name becomes the first: 1 + 6 = 7, and the
    // bottom row shows 13.
    EXPECT_EQ(names().first(), QStringLiteral("Firma 07")); // six further
    EXPECT_EQ(names().last(), QStringLiteral("Firma 13"));
    EXPECT_EQ(def().curRow, 6);
    key(Qt::Key_PageDown);
    // A full page would end at 19, but there are 16 records. The list stops at the last one and
    // stays full, from 16 - 6 = 10 to 16.
    EXPECT_EQ(names().last(), QStringLiteral("Firma 16"));
    EXPECT_EQ(names().first(), QStringLiteral("Firma 10"));
    EXPECT_EQ(def().curRow, 6);
    EXPECT_EQ(form->list->selStartRow(), 6);
    key(Qt::Key_PageUp);
    // PageUp goes to the first visible row, as PageDown first went to the last one.
    EXPECT_EQ(def().curRow, 0);
    EXPECT_EQ(form->kontr->text(), QStringLiteral("f")); // paging never touches the text
}

TEST_F(LL7Test, UpOnTheFirstRowFetchesTheRecordBefore)
{
    open(LL7_FILL, firms(16));
    type(QStringLiteral("firma 05"));
    ASSERT_EQ(names().first(), QStringLiteral("Firma 05"));
    key(Qt::Key_Down);
    key(Qt::Key_Up);
    // The record before "Firma 05" comes in at the top and the rows move down by one, so "Firma
    // 11" drops off the bottom. The cursor stays on row 0.
    EXPECT_EQ(names().first(), QStringLiteral("Firma 04"));
    EXPECT_EQ(names().last(), QStringLiteral("Firma 10"));
    EXPECT_EQ(def().curRow, 0);

    // On an empty list: the table's last record.
    again();
    // LL7_OPEN_NO_MATCH keeps the list open with seven empty rows, so there is no record in view
    // to step back from.
    open(LL7_OPEN_NO_MATCH, firms(16));
    type(QStringLiteral("x"));
    ASSERT_EQ(names(), padded({}));
    key(Qt::Key_Down);
    key(Qt::Key_Up);
    EXPECT_EQ(names().first(), QStringLiteral("Firma 16"));
    EXPECT_EQ(def().curRow, 0);
}

TEST_F(LL7Test, EscClosesWithoutTouchingTheTextAndASecondEscRestoresIt)
{
    open(0);
    type(QStringLiteral("ab"));
    ASSERT_TRUE(shown());
    events.clear();
    key(Qt::Key_Escape);
    // The first Esc closes the list and keeps what was typed. The text of the record comes back
    // with the second Esc, once no list is open.
    EXPECT_FALSE(shown());
    EXPECT_EQ(form->kontr->text(), QStringLiteral("ab"));
    EXPECT_EQ(count(EVNT_LIST_CLOSED), 1);
    // Element 5 of the event carries the list's handle, while the event's own handle is that of
    // the contractors' table, not of the documents.
    EXPECT_EQ(events.back().i[5], list);
    EXPECT_EQ(events.back().source, EVSRC_LIST);
    EXPECT_EQ(events.back().handle, hOsoby);
    EXPECT_FALSE(ut7tagHas(form->kontr->tag(), QStringLiteral("L")));
    key(Qt::Key_Escape);
    EXPECT_EQ(form->kontr->text(), QStringLiteral("Stary kontrahent"));
    EXPECT_FALSE(shown());
}

TEST_F(LL7Test, EnterOnARowTakesItAndMovesTheFocusOn)
{
    open(0);
    type(QStringLiteral("ab"));
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    // The first Down enters at row 0 and the second moves to row 1, which is "ABD Serwis".
    ASSERT_EQ(def().curRow, 1);
    events.clear();
    key(Qt::Key_Return);
    EXPECT_EQ(form->kontr->text(), QStringLiteral("ABD Serwis"));
    // The event may come more than once, so each one is checked for the same record and list.
    ASSERT_GE(count(EVNT_LIST_CHOSEN), 1);
    for (const viewstest::Raised& r : events) {
        if (r.code != EVNT_LIST_CHOSEN) continue;
        EXPECT_EQ(r.l0, recOf(QStringLiteral("ABD Serwis")));
        EXPECT_EQ(r.i[5], list);
        EXPECT_EQ(r.source, EVSRC_LIST);
    }
    EXPECT_FALSE(shown());
    // Enter moves on to the field after the contractor. A choice by mouse, in contrast, leaves the
    // focus in the contractor field.
    EXPECT_TRUE(form->uwagi->hasFocus());
    // The chosen text reaches the record.
    EXPECT_EQ(c7writeRow(1, hDok), 0);
    z4go(hDok, 1);
    EXPECT_EQ(z4readText(hDok, 2).trimmed(), QStringLiteral("ABD Serwis"));
}

TEST_F(LL7Test, ANonZeroAnswerToTheChoiceKeepsTheListOpen)
{
    open(0);
    type(QStringLiteral("ab"));
    answer[EVNT_LIST_CHOSEN] = 1;
    driver->click(QStringLiteral("LibList"), 0, Qt::LeftButton, rowPoint(0));
    // The chosen text is in the field even though the answer was not 0. The answer decides only
    // whether the list closes.
    EXPECT_EQ(form->kontr->text(), QStringLiteral("ABC Handel"));
    EXPECT_TRUE(shown());
    EXPECT_EQ(count(EVNT_LIST_CHOSEN), 1);
}

TEST_F(LL7Test, AClickChoosesOrWithItsFlagOnlyHighlights)
{
    for (const std::int32_t flags : {0, int(LL7_CLICK_HIGHLIGHTS)}) {
        SCOPED_TRACE(flags);
        open(flags);
        type(QStringLiteral("ab"));
        ASSERT_TRUE(shown());
        driver->click(QStringLiteral("LibList"), 0, Qt::LeftButton, rowPoint(1));
        if (flags == 0) {
            EXPECT_EQ(form->kontr->text(), QStringLiteral("ABD Serwis"));
            EXPECT_FALSE(shown());
            EXPECT_EQ(count(EVNT_LIST_CHOSEN), 1);
            // After a choice by mouse the focus is back in the edit and does not go on to the next
            // field.
            EXPECT_TRUE(form->kontr->hasFocus());
        } else {
            EXPECT_EQ(form->kontr->text(), QStringLiteral("ab"));
            EXPECT_TRUE(shown());
            // With the flag a click makes the row current and leaves text and list as they are.
            // The double click below is what chooses.
            EXPECT_EQ(def().curRow, 1);
            EXPECT_EQ(count(EVNT_LIST_CHOSEN), 0);
            driver->dblClick(QStringLiteral("LibList"), 0, rowPoint(1));
            EXPECT_EQ(form->kontr->text(), QStringLiteral("ABD Serwis"));
            EXPECT_FALSE(shown());
            EXPECT_EQ(count(EVNT_LIST_CHOSEN), 1);
            // The choice is reported before the closing, so the closing event is the last one.
            EXPECT_EQ(events.back().code, EVNT_LIST_CLOSED);
            EXPECT_TRUE(form->kontr->hasFocus());
        }
        again();
    }
}

TEST_F(LL7Test, ALetterTypedInTheGridLandsInTheEditAndSearchesAgain)
{
    open(0);
    type(QStringLiteral("a"));
    key(Qt::Key_Down);
    ASSERT_TRUE(form->list->hasFocus());
    // The first letter is sent to the grid and moves the focus to the edit. The focused widget is
    // therefore looked up again for the second letter.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_B, Qt::NoModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::NoModifier);
    forms::testing::processEvents();
    EXPECT_EQ(form->kontr->text(), QStringLiteral("abd"));
    EXPECT_TRUE(form->kontr->hasFocus());
    // The caret stands after the last letter, so further typing continues the text.
    EXPECT_EQ(form->kontr->selStart(), 3);
    EXPECT_EQ(names(), padded({"ABD Serwis"}));
}

TEST_F(LL7Test, TheQueueWaitsWhileASearchRuns)
{
    open(0);
    EXPECT_FALSE(ll7isBusy());
    bool seen = false;
    during = [&](int code) {
        // The two values can be seen only from inside the search, so the hook records them while a
        // row of this list is being read. Before typing the list is not busy, and afterwards the
        // state is 0 again.
        if (code == EVNT_ROW_READ && evntI[7] == list) seen = ll7isBusy() && ll7searchStateGet() == 1;
    };
    type(QStringLiteral("a"));
    EXPECT_TRUE(seen);
    EXPECT_EQ(ll7searchStateGet(), 0);
}

} // namespace
