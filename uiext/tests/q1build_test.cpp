// The filter builder's window, driven by clicks and keys at places of the window, and
// the filters it builds applied to the goods.
#include "uiext/tests/uiext_fixture.h"

namespace {

using namespace uiexttest;
using forms::testing::FormDriver;

class Builder : public UiextTest {
protected:
    int16 def = 0;

    void SetUp() override
    {
        UiextTest::SetUp();
        makeGoods({
            {"Kredki", "4.50", 3, 1},
            {"Kompas", "12.00", 3, 3},
            {"Koszulki", "8.00", 2, 3},
            {"Blok", "15.00", 2, 0},
            {"Ołówek", "1.20", 3, 2},
        });
    }

    // The goods program's builder, with one condition on the name beside it.
    void declareGoods()
    {
        q1Init(1);
        def = q1AddDef(hGoods, QStringLiteral("Definiowanie filtrów do wyboru towarów"), 7000, 3000, 2, 4);
        q1AddCond(def, QStringLiteral("Cena hurtowa netto"), 5, QStringLiteral("CENA "),
                  QStringLiteral(" Cena netto jest "), QStringLiteral("< 10"), QString());
        q1AddCond(def, QStringLiteral("Cena hurtowa brutto"), 5, QStringLiteral("CENAB "),
                  QStringLiteral(" Cena brutto jest "), QStringLiteral("< 10"), QString());
        q1AddCond(def, QStringLiteral("Cena detaliczna netto"), 5, QStringLiteral("CENADET "),
                  QStringLiteral(" Cena detaliczna netto jest "), QStringLiteral("< 10"), QString());
        q1AddCond(def, QStringLiteral("Cena detaliczna brutto"), 5, QStringLiteral("CENADETB "),
                  QStringLiteral(" Cena detaliczna brutto jest "), QStringLiteral("< 10"), QString());
        q1AddCond(def, QStringLiteral("Od producentów oznaczonych symbolem"), 4, QStringLiteral("#PRODSEL "),
                  QStringLiteral("Producenci "), QStringLiteral("=X"), QString());
        q1AddCond(def, QStringLiteral("Stawka VAT    (zwolniona: (zw) )"), 3, QString(), QStringLiteral("Stawka Vat "),
                  QStringLiteral("22"), QStringLiteral("!VAT"));
        q1AddCond(def, QStringLiteral("Numer SWW"), 4, QStringLiteral("SWW "), QStringLiteral("Numer SWW "), QString(),
                  QString());
        q1AddCond(def, QStringLiteral("Nazwa"), 4, QStringLiteral("NAZWA"), QStringLiteral("Nazwa "),
                  QStringLiteral("Ko"), QString());
    }

    // Three conditions without a value box: "A", "B" and "C".
    void declareLetters()
    {
        q1Init(1);
        def = q1AddDef(hGoods, QStringLiteral("Litery"), 4000, 1500, 1, 3);
        for (const char* l : {"A", "B", "C"})
            q1AddCond(def, QString::fromLatin1(l), 1, QString::fromLatin1(l), QString(), QString(), QString());
    }

    QString build(const std::function<void(Q1BuildFrm&, FormDriver&)>& look)
    {
        fr7seam::onShown([&look](forms::Form& f) {
            ASSERT_EQ(f.name(), QStringLiteral("Q1BuildFrm"));
            FormDriver d(f);
            look(static_cast<Q1BuildFrm&>(f), d);
        });
        return q1Build(def);
    }

    static void click(FormDriver& d, const char* name, int index = -1)
    {
        d.clickAt(d.placeOf(QString::fromLatin1(name), index));
    }
    // An option button is clicked on its round mark, at the left.
    static void choose(FormDriver& d, int condition)
    {
        const QWidget* w = d.control(QStringLiteral("subQChk"), condition).widget();
        d.clickAt(d.placeOf(QStringLiteral("subQChk"), condition, QPoint(8, w->height() / 2)));
    }
    // The buttons by their command.
    static int button(const char* command)
    {
        const char* order[]
            = {"=OK", "=CANCEL", "=OP_OR", "=OP_AND", "=OP_NOT", "=OP_LF", "=OP_RT", "=UNDO", "=CLEAR", "=ADD"};
        for (int i = 0; i < 10; ++i)
            if (qstrcmp(order[i], command) == 0) return i;
        return -1;
    }
    static void press(FormDriver& d, const char* command)
    {
        d.clickAt(d.placeOf(QStringLiteral("msgFBut"), button(command)));
    }

    // Puts the caret at position `caret` of the expression box by keys: Home, then Right.
    static void caretAt(FormDriver& d, int caret)
    {
        click(d, "Q1RES");
        d.key(Qt::Key_Home);
        for (int i = 0; i < caret; ++i) d.key(Qt::Key_Right);
    }
    // Replaces a value box's text by keys: End, Backspace over the old text, the new one.
    static void retype(Q1BuildFrm& w, FormDriver& d, int n, const QString& text)
    {
        d.clickAt(d.placeOf(QStringLiteral("subQTxt"), n));
        d.key(Qt::Key_End);
        for (qsizetype i = w.txt(n)->text().size(); i > 0; --i) d.key(Qt::Key_Backspace);
        d.type(QStringLiteral("subQTxt"), n, text);
    }
};

TEST_F(Builder, OrIntoAnEmptyBoxThenBAtTheEnd)
{
    declareLetters();
    const QString result = build([](Q1BuildFrm& w, FormDriver& d) {
        EXPECT_TRUE(w.chk(1)->value()); // the first condition is chosen
        // Conditions without a value box follow each other 300 twips apart (places to
        // the pixel).
        EXPECT_NEAR(w.chk(1)->left(), 100, 15);
        EXPECT_NEAR(w.chk(1)->top(), 250, 15);
        EXPECT_NEAR(w.chk(2)->top(), 550, 15);
        EXPECT_NEAR(w.chk(1)->width(), 4000 - 240, 15);
        EXPECT_EQ(w.txtIfAny(1), nullptr);
        press(d, "=OP_OR");
        EXPECT_EQ(w.Q1RES->text(), QStringLiteral("A "));
        choose(d, 2);
        caretAt(d, 2);
        press(d, "=OP_OR");
        EXPECT_EQ(w.Q1RES->text(), QStringLiteral("A  OR B "));
        EXPECT_EQ(w.Q1RES->selStart(), 8);
        press(d, "=OK");
    });
    EXPECT_EQ(result, QStringLiteral("A  .OR. B "));
}

struct CaretCase {
    const char* text;
    int caret;
    const char* command;
    int condition;
    const char* after;
};

TEST_F(Builder, TheCommandsSplitTheExpressionAtTheCaret)
{
    declareLetters();
    const CaretCase cases[] = {
        // Inside the first condition: the new one goes in front of it.
        {"A  OR B ", 0, "=OP_AND", 3, "C AND A  OR B "},
        // At the end.
        {"A  OR B ", 8, "=OP_AND", 3, "A  OR B  AND C "},
        // In the blanks after the first condition: before the next one.
        {"A OR B", 1, "=OP_OR", 3, "A  OR C OR B"},
        // Brackets and NOT around the part the caret stands in, its OR left outside.
        {"A  OR B ", 6, "=OP_LF", 1, "A  OR  ( B "},
        {"A  OR B ", 6, "=OP_NOT", 1, "A  OR NOT (B )"},
        {"A  OR B ", 6, "=OP_RT", 1, "A  OR B  ) "},
        {"", 0, "=OP_NOT", 1, " NOT "},
    };
    build([&cases](Q1BuildFrm& w, FormDriver& d) {
        for (const CaretCase& c : cases) {
            press(d, "=CLEAR");
            d.type(QStringLiteral("Q1RES"), -1, QString::fromLatin1(c.text));
            choose(d, c.condition);
            caretAt(d, c.caret);
            press(d, c.command);
            EXPECT_EQ(w.Q1RES->text(), QString::fromLatin1(c.after)) << c.text << " @" << c.caret << " " << c.command;
        }
        // Undo gives the texts back in reverse order: the last command's text, then the
        // text the Clear before it saved.
        press(d, "=UNDO");
        EXPECT_EQ(w.Q1RES->text(), QString());
        press(d, "=UNDO");
        EXPECT_EQ(w.Q1RES->text(), QStringLiteral("A  OR B  ) "));
        EXPECT_EQ(w.Q1RES->selStart(), 11);
        press(d, "=CANCEL");
    });
}

TEST_F(Builder, TypingAValuePicksItsConditionAndTheProgramMayReplaceIt)
{
    declareGoods();
    answer[EVNT_TEXT_CHANGED] = 0;
    const QString result = build([this](Q1BuildFrm& w, FormDriver& d) {
        d.screenshot(QStringLiteral("uiext_filter_builder"));
        EXPECT_EQ(w.caption(), QStringLiteral("Definiowanie filtrów do wyboru towarów"));
        EXPECT_TRUE(w.chk(1)->value());
        // Two columns of 3500 twips; a condition with a value box takes 570 twips, its box
        // 400 in and 240 down. The focus Tags link up and down in a column and left and
        // right to the neighbouring one (places to the pixel).
        EXPECT_NEAR(w.chk(2)->top(), 250 + 570, 15);
        EXPECT_NEAR(w.chk(5)->left(), 100 + 3500, 15);
        EXPECT_NEAR(w.chk(5)->top(), 250, 15);
        EXPECT_NEAR(w.txt(1)->left(), 500, 15);
        EXPECT_NEAR(w.txt(1)->top(), 490, 15);
        EXPECT_NEAR(w.txt(1)->width(), 3500 - 760, 15);
        EXPECT_EQ(w.chk(1)->tag(), QStringLiteral("CX <C 2,1,3,0,-6,10>"));
        EXPECT_EQ(w.txt(1)->tag(), QStringLiteral("CX <C 3,2,4,0,-5,11>"));
        EXPECT_EQ(w.chk(6)->tag(), QStringLiteral("CX <C 12,11,13,0,4,20>"));
        events.clear();
        retype(w, d, 2, QStringLiteral(">5"));
        EXPECT_TRUE(w.chk(2)->value());
        EXPECT_FALSE(w.chk(1)->value());
        ASSERT_FALSE(events.empty());
        const viewstest::Raised& last = events.back();
        EXPECT_EQ(last.code, EVNT_TEXT_CHANGED);
        EXPECT_EQ(last.source, EVSRC_FILTER);
        EXPECT_EQ(last.i[1], 2);
        EXPECT_EQ(last.s0, QStringLiteral(">5"));
        // Bit 2 of the answer puts the program's text into the box, unreported.
        answer[EVNT_TEXT_CHANGED] = 2;
        during = [this](int code) {
            if (code == EVNT_TEXT_CHANGED) evntS[1] = QStringLiteral("<= 99");
            program(code);
        };
        const std::size_t before = events.size();
        d.type(QStringLiteral("subQTxt"), 3, QStringLiteral("1"));
        EXPECT_EQ(w.txt(3)->text(), QStringLiteral("<= 99"));
        int changes = 0;
        for (std::size_t i = before; i < events.size(); ++i) changes += events[i].code == EVNT_TEXT_CHANGED;
        EXPECT_EQ(changes, 1);
        EXPECT_TRUE(w.chk(3)->value());
        press(d, "=OP_OR");
        EXPECT_EQ(w.Q1RES->text(), QStringLiteral("CENADET <=  99 "));
        press(d, "=OK");
    });
    EXPECT_EQ(result, QStringLiteral("CENADET <=  99 "));
}

TEST_F(Builder, NumpadKeysActAsButtonsAndTypeNothing)
{
    declareGoods();
    build([](Q1BuildFrm& w, FormDriver& d) {
        click(d, "Q1RES");
        d.key(Qt::Key_Plus, Qt::KeypadModifier);
        EXPECT_EQ(w.Q1RES->text(), QStringLiteral("CENA < 10 "));
        // In a value box too: the box keeps its text.
        click(d, "subQTxt", 2);
        d.key(Qt::Key_End);
        d.key(Qt::Key_Asterisk, Qt::KeypadModifier);
        EXPECT_EQ(w.txt(2)->text(), QStringLiteral("< 10"));
        EXPECT_EQ(w.Q1RES->text(), QStringLiteral("CENA < 10  AND CENA < 10 "));
        // The plus of the main keyboard is typed.
        click(d, "Q1RES");
        d.key(Qt::Key_End);
        d.key(Qt::Key_Plus);
        EXPECT_EQ(w.Q1RES->text(), QStringLiteral("CENA < 10  AND CENA < 10 +"));
        press(d, "=CANCEL");
    });
}

TEST_F(Builder, CancelOkAndWhatStaysBetweenOpenings)
{
    declareGoods();
    QString result = build([](Q1BuildFrm& w, FormDriver& d) {
        retype(w, d, 1, QStringLiteral("> 3"));
        press(d, "=OP_OR");
        press(d, "=CANCEL");
    });
    EXPECT_EQ(result, QStringLiteral("CANCEL"));
    // Hidden, not unloaded: the boxes are back to their defaults, the first condition
    // chosen, the expression kept.
    result = build([](Q1BuildFrm& w, FormDriver& d) {
        EXPECT_EQ(w.txt(1)->text(), QStringLiteral("< 10"));
        EXPECT_TRUE(w.chk(1)->value());
        EXPECT_EQ(w.Q1RES->text(), QStringLiteral("CENA > 3 "));
        press(d, "=CLEAR");
        press(d, "=OK");
    });
    EXPECT_EQ(result, QString());
}

struct PickCase {
    int condition;
    const char* value;
    QStringList names;
};

TEST_F(Builder, BuiltFiltersPickTheGoods)
{
    declareGoods();
    const PickCase cases[] = {
        {1, "< 10", {"Kredki", "Koszulki", "Ołówek"}},
        {8, "Ko", {"Kompas", "Koszulki"}}, // "=" on a text: the name begins with it
        {6, "22", {"Kredki", "Kompas", "Ołówek"}}, // !VAT answered when the filter is set
        {5, "=X", {"Kompas", "Koszulki"}}, // #PRODSEL answered for every record
    };
    for (const PickCase& c : cases) {
        const QString filter = build([&c](Q1BuildFrm& w, FormDriver& d) {
            press(d, "=CLEAR");
            retype(w, d, c.condition, QString::fromUtf8(c.value));
            press(d, "=OP_OR");
            press(d, "=OK");
        });
        macrosAsked.clear();
        z4setFilterExpr(hGoods, filter);
        EXPECT_EQ(walkNames(hGoods), c.names) << filter.toStdString();
        if (c.condition == 6) {
            EXPECT_EQ(z4getFilterExpr(hGoods), QStringLiteral("VAT=3  "));
            EXPECT_EQ(macrosAsked, QStringList({QStringLiteral("!VAT(22)")}));
        }
        if (c.condition == 5) {
            EXPECT_EQ(z4getFilterExpr(hGoods), QStringLiteral("«#PRODSEL» = 'X' "));
            EXPECT_GE(macrosAsked.size(), 5);
        }
    }
    z4setFilterExpr(hGoods, QString());
}

TEST_F(Builder, AddStoresTheFilterUnderANameAndPutsThePreviousOneBack)
{
    declareGoods();
    u4appendFilter(hGoods, QStringLiteral("Pokazuj wszystkie towary i usługi"), QString());
    u4appendFilter(hGoods, QStringLiteral("Tanie"), QStringLiteral("CENA < 5"));
    z4setFilterExpr(hGoods, QStringLiteral("CENA > 1"));
    ib7seam::answer(IB7_OK, QStringLiteral("Od X z VAT 22"));
    QStringList listed;
    fr7seam::onShown([&listed](forms::Form& f) {
        FormDriver d(f);
        if (f.name() == QLatin1String("Q1BuildFrm")) {
            auto& w = static_cast<Q1BuildFrm&>(f);
            choose(d, 5);
            press(d, "=OP_AND");
            choose(d, 6);
            press(d, "=OP_AND");
            EXPECT_EQ(w.Q1RES->text(), QStringLiteral("#PRODSEL = 'X'  AND !VAT(22)  "));
            press(d, "=ADD");
            press(d, "=CANCEL");
            return;
        }
        auto& z = static_cast<DefZest&>(f);
        EXPECT_EQ(z.caption(), QStringLiteral("Definiowanie zestawów filtrów"));
        for (int i = 0; i < z.DefList->listCount(); ++i) listed << z.DefList->list(i);
        d.clickAt(d.placeOf(QStringLiteral("Key"), 0));
        d.clickAt(d.placeOf(QStringLiteral("msgFBut"), 0));
    });
    EXPECT_EQ(q1Build(def), QStringLiteral("CANCEL"));
    EXPECT_EQ(listed, QStringList({QStringLiteral("Tanie")})); // the default filter is not listed
    EXPECT_EQ(z4getFilterExpr(hGoods), QStringLiteral("CENA > 1"));
    ASSERT_EQ(u4GetnumFilters(hGoods), 3);
    QString expression;
    EXPECT_EQ(u4GetUsrFilter(hGoods, 3, expression), QStringLiteral("Od X z VAT 22"));
    EXPECT_EQ(expression, QStringLiteral("«#PRODSEL» = 'X'  .AND. VAT=3  "));
    // Stored in the file, the macro still marked; applied it picks per record.
    u4slotData(dbSlot(hGoods)).filters.clear();
    ASSERT_EQ(u4readUserFilters(), 0);
    u4useFilter(hGoods, 3);
    EXPECT_EQ(walkNames(hGoods), QStringList({"Kompas"}));
    z4setFilterExpr(hGoods, QString());
}

} // namespace
