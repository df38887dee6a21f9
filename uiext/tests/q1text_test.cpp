// The filter builder's texts without its window: condition texts by kind, the caret
// split, the undo ring, the translation, the macro expansion and the macro arguments.
#include "uiext/tests/uiext_fixture.h"

namespace {

using uiexttest::UiextTest;

struct CondCase {
    std::int32_t kind;
    const char* field;
    const char* value;
    const char* macro;
    const char* text;
};

TEST(Q1Text, ConditionTextByKindAndOperator)
{
    const CondCase cases[] = {
        {4, "NAZWA", "<=Ko", "", "NAZWA<= 'Ko'"},
        {4, "NAZWA", "Ko", "", "NAZWA= 'Ko'"},
        {4, "NAZWA", "<  Ko", "", "NAZWA< 'Ko'"},
        {4, "NAZWA", "  < >Ko", "", "NAZWA<> 'Ko'"},
        {4, "#PRODSEL ", "=X", "", "#PRODSEL = 'X'"},
        {5, "CENA ", ">=10", "", "CENA >= 10"},
        {5, "CENA ", ">= 10", "", "CENA >=  10"},
        {5, "CENA ", "> 10", "", "CENA > 10"},
        {5, "CENA ", "$ab", "", "CENA $ ab"},
        {5, "CENA ", "", "", "CENA = "},
        {1, "A", "ignored", "", "A"},
        {2, "NAZWA", "Ko", "", "NAZWA 'Ko'"},
        {3, "", "22", "!VAT", "!VAT(22) "},
        {3, "STAWKA =", "22 ", "!VAT", "!VAT(STAWKA = 22) "},
        {9, "X", "Y", "", "XY"},
    };
    for (const CondCase& c : cases) {
        q1CondRec cond;
        cond.kind = c.kind;
        cond.field = QString::fromUtf8(c.field);
        cond.macro = QString::fromUtf8(c.macro);
        EXPECT_EQ(q1CondText(cond, QString::fromUtf8(c.value)), QString::fromUtf8(c.text))
            << c.kind << " " << c.field << " " << c.value;
    }
}

struct SplitCase {
    const char* text;
    int caret;
    const char* head;
    const char* part;
    const char* rest;
};

TEST(Q1Text, SplitAtTheCaret)
{
    const SplitCase cases[] = {
        // At the end and on the last character: all of it is the head.
        {"A  OR B ", 8, "A  OR B ", "", ""},
        {"A  OR B ", 7, "A  OR B ", "", ""},
        {"", 0, "", "", ""},
        // Inside the first condition.
        {"A  OR B ", 0, "", "A", "  OR B "},
        // Inside a later condition: the part begins with its operator word.
        {"A  OR B  AND C ", 6, "A  ", "OR B", "  AND C "},
        {"A  or B ", 6, "A  ", "or B ", ""},
        // In the blanks after a condition: the head keeps one blank, the part is the
        // next condition with its word.
        {"X = 1 OR Y = 2", 5, "X = 1 ", "OR Y = 2", ""},
        // A run of two blanks before the word: no part, the rest begins at the word.
        {"A  OR B ", 1, "A ", "", " OR B "},
        // The operator words are found inside longer words too.
        {"KOLOR = 1 AND B", 4, "KOL", "OR = 1", " AND B"},
    };
    for (const SplitCase& c : cases) {
        const q1Split s = q1SplitAtCaret(QString::fromUtf8(c.text), c.caret);
        EXPECT_EQ(s.head, QString::fromUtf8(c.head)) << c.text << " @" << c.caret;
        EXPECT_EQ(s.part, QString::fromUtf8(c.part)) << c.text << " @" << c.caret;
        EXPECT_EQ(s.rest, QString::fromUtf8(c.rest)) << c.text << " @" << c.caret;
    }
}

TEST(Q1Text, SplitCutsThePartAndTheRestTo255)
{
    const QString longText = QString(300, u'x');
    const q1Split s = q1SplitAtCaret(longText, 3);
    EXPECT_EQ(s.part.size(), 255);
    EXPECT_EQ(s.rest.size(), 45);
}

TEST(Q1Text, UndoReturnsTheSavedTextsBackwardsThenEmptyOnes)
{
    q1ResetForTests();
    q1UndoSave(QStringLiteral("A "));
    q1UndoSave(QStringLiteral("A  OR B "));
    q1UndoSave(QStringLiteral("A  OR B  AND C "));
    EXPECT_EQ(q1Undo(), QStringLiteral("A  OR B  AND C "));
    EXPECT_EQ(q1Undo(), QStringLiteral("A  OR B "));
    EXPECT_EQ(q1Undo(), QStringLiteral("A "));
    EXPECT_EQ(q1Undo(), QString());
    EXPECT_EQ(q1Undo(), QString());
    // The ring holds 51 texts: the 52nd save overwrites the first.
    q1ResetForTests();
    for (int i = 0; i < 52; ++i) q1UndoSave(QString::number(i));
    for (int i = 51; i >= 1; --i) ASSERT_EQ(q1Undo(), QString::number(i));
    EXPECT_EQ(q1Undo(), QString());
}

TEST(Q1Text, Translation)
{
    const std::pair<const char*, const char*> cases[] = {
        {"A OR NOT B AND #PRODSEL", "A .OR. .NOT.B .AND. «#PRODSEL»"},
        {"!VAT(22) OR X", "«!VAT(22)» .OR. X"},
        // Every macro is marked, a "!" between two "#" macros too.
        {"#A OR !B OR #C", "«#A» .OR. «!B» .OR. «#C»"},
        {"NOT(A) or b", ".NOT.(A) .OR. b"},
        {"#PRODSEL = 'X' AND !VAT(22)", "«#PRODSEL» = 'X' .AND. «!VAT(22)»"},
        {"!VAT(22", "«!VAT(22»"},
        {"#a_1[x] = 1", "«#a_1[x]» = 1"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(q1Translate(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
    // Every replacement cuts the text after it to 255 characters.
    const QString tail(300, u'x');
    EXPECT_EQ(q1Translate(QStringLiteral("A OR ") + tail), QStringLiteral("A .OR. ") + tail.left(255));
    EXPECT_EQ(q1Translate(QStringLiteral("#M ") + tail), QStringLiteral("«#M» ") + tail.left(254));
}

TEST(Q1Text, MacroArguments)
{
    const QString call = QStringLiteral("!VAT(22,«a,b»)");
    EXPECT_EQ(prs4Arg(call, 1), QStringLiteral("22"));
    EXPECT_EQ(prs4Arg(call, 2), QStringLiteral("«a,b»"));
    EXPECT_EQ(prs4Arg(call, 3), QString());
    EXPECT_EQ(prs4Arg(QStringLiteral("!VAT(22)"), 1), QStringLiteral("22"));
    EXPECT_EQ(prs4Arg(QStringLiteral("#PRODSEL"), 1), QString());
    EXPECT_EQ(prs4Arg(QStringLiteral("!VAT(22"), 1), QString());
    EXPECT_EQ(prs4Arg(QStringLiteral("!M(«x«,»y»,2)"), 2), QStringLiteral("2"));
}

using Q1Expand = UiextTest;

TEST_F(Q1Expand, ModeOneAnswersOnlyBangMacrosAndKeepsHashMarked)
{
    QString t = QStringLiteral("«!VAT(22)» .OR. «#PRODSEL» = 'X' .OR. «plain»");
    prs4expandText(0, t, 1);
    EXPECT_EQ(t, QStringLiteral("VAT=3 .OR. «#PRODSEL» = 'X' .OR. plain"));
    EXPECT_EQ(macrosAsked, QStringList({QStringLiteral("!VAT(22)")}));
}

TEST_F(Q1Expand, OtherModesAnswerHashMacrosAndDropOrUnwrapTheRest)
{
    makeGoods({{"Kredki", "4.50", 3, 2}});
    QString t = QStringLiteral("«#PRODSEL» = 'B' «/x»«*y»«'z»«:w»«+K»«!VAT(22)»«a«b»c»");
    prs4expandText(hGoods, t, 2);
    EXPECT_EQ(t, QStringLiteral("'B' = 'B' K!VAT(22)a«b»c"));
    EXPECT_EQ(macrosAsked, QStringList({QStringLiteral("#PRODSEL")}));
    // A mark never closed stays as written; a text without marks asks nothing.
    QString open = QStringLiteral("A = 1 «#PRODSEL");
    prs4expandText(hGoods, open, 2);
    EXPECT_EQ(open, QStringLiteral("A = 1 «#PRODSEL"));
    EXPECT_EQ(macrosAsked.size(), 1);
}

} // namespace
