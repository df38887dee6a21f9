// The error classes: texts by code, ownership of a thrown error, copies.

#include "report/values/tests/variant_test_util.h"

#include <gtest/gtest.h>

namespace {

// The text starts as "untouched", so a GetError that failed to write it would show up in the
// comparison.
std::string errorText(const err_exeption& e, unsigned* code = nullptr)
{
    vq_string text("untouched");
    const unsigned c = e.GetError(&text);
    if (code) *code = c;
    return str(text);
}

} // namespace

TEST(VqException, GetErrorByCode)
{
    struct Row {
        unsigned code;
        bool table;
        const char* expected; // UTF-8
    };
    // With a table, a code that has an entry prints "err N:" and the entry; 31 is the last and 32
    // the first without one. Codes beyond it print "error N:" with nothing after the colon, and
    // the largest unsigned value must not turn into -1. Without a table there is no colon.
    const Row rows[] = {
        {0, true, "err 0:Nieznany błąd"},
        {4, true, "err 4:Niezgodność typów "},
        {15, true, "err 15:Funkcja nie zwraca wartości: "},
        {30, true, "err 30:Błąd przy odczycie liczby rekordów "},
        {31, true, "err 31:Błąd przy wykonywaniu Seek "},
        {32, true, "error 32:"},
        {899, true, "error 899:"},
        {4294967295u, true, "error 4294967295:"},
        {7, false, "error 7"},
        {0, false, "error 0"},
    };
    for (const Row& r : rows) {
        // Only the constructor that takes a comment attaches the message table. The comment itself
        // does not appear in the text.
        const basic_exeption e = r.table ? basic_exeption(r.code, vq_string("comment")) : basic_exeption(r.code);
        unsigned code = 1;
        EXPECT_EQ(errorText(e, &code), cp(r.expected)) << r.code;
        EXPECT_EQ(code, r.code);
    }
    // A null text pointer: the code only.
    const basic_exeption e(4, vq_string());
    EXPECT_EQ(e.GetError(nullptr), 4u);
}

TEST(VqException, TheMessageTable)
{
    // An assertion that stops the test, as the loop below indexes up to 31.
    ASSERT_EQ(error_messages.GetElementsNo(), 32);
    EXPECT_EQ(error_messages.GetFirstIndex(), 0);
    EXPECT_EQ(str(error_messages[0]), cp("Nieznany błąd"));
    for (int i = 1; i < 32; ++i) {
        const std::string text = str(error_messages[i]);
        ASSERT_FALSE(text.empty()) << i;
        EXPECT_EQ(text.back(), ' ') << i;
        EXPECT_EQ(text.find('?'), std::string::npos) << i; // every letter has its code-page byte
    }
    EXPECT_EQ(str(error_messages[16]), cp("Zły numer funkcji zewnętrznej: "));
    EXPECT_EQ(str(error_messages[24]), cp("Zła zmienna sterująca "));
    // Another table can stand in for it; its own first index counts.
    string_array own(8, 1, 0);
    // The new entry answers to code 1, and code 0 has none, so it falls back to the "error N:"
    // form.
    own.Insert(vq_string("first"), -1);
    err_exeption e(1, &own);
    EXPECT_EQ(errorText(e), "err 1:first");
    e.code = 0;
    EXPECT_EQ(errorText(e), "error 0:");
}

TEST(VqException, ThrownErrorsAreCaughtAsAnyBaseAndDeleted)
{
    // The error is thrown as a pointer, so whoever catches it owns it and must call Delete once,
    // as its last use.
    const auto raise = [] { throw_basic_exeption(899, vq_string("DAO 3078: brak tabeli")); };
    try {
        raise();
        FAIL() << "returned";
    } catch (basic_exeption* e) {
        EXPECT_EQ(str(e->GetErrComment()), "DAO 3078: brak tabeli");
        EXPECT_EQ(errorText(*e), "error 899:");
        EXPECT_EQ(e->auto_delete, 1);
        e->Delete();
    }
    try {
        raise();
    } catch (err_exeption* e) {
        EXPECT_EQ(e->code, 899u);
        e->Delete();
    }
    try {
        raise();
    } catch (exeption* e) {
        e->Delete(); // through the virtual destructor: the comment goes too
    }
    try {
        // A void* handler matches any thrown object pointer but loses the type. The cast must go
        // back to the thrown type first and only then to the base.
        raise();
    } catch (void* p) {
        static_cast<exeption*>(static_cast<basic_exeption*>(p))->Delete();
    }
}

TEST(VqException, TheVariantTypeError)
{
    vq_variant v;
    v = 5L;
    // A variant that holds a long refuses text with code 4, and the check after the handler shows
    // that it keeps its 5.
    try {
        v = vq_string("x");
        FAIL() << "no error";
    } catch (basic_exeption* e) {
        EXPECT_EQ(errorText(*e), cp("err 4:Niezgodność typów "));
        EXPECT_EQ(str(e->GetErrComment()), "");
        EXPECT_EQ(e->messages, &error_messages);
        e->Delete();
    }
    EXPECT_EQ(describe(v), "long 5");
}

TEST(VqException, CopiesAndStackObjects)
{
    // The original is deleted before the copy is read, so the copy must hold its own comment.
    basic_exeption* first = new basic_exeption(4, vq_string("in the expression"));
    const basic_exeption copy(*first);
    first->Delete();
    EXPECT_EQ(copy.code, 4u);
    EXPECT_EQ(str(copy.GetErrComment()), "in the expression");
    EXPECT_EQ(errorText(copy), cp("err 4:Niezgodność typów "));

    // Built without a table; the assignment brings the table pointer along with the comment.
    basic_exeption assigned(7);
    assigned = copy;
    EXPECT_EQ(assigned.messages, &error_messages);
    EXPECT_EQ(str(assigned.comment), "in the expression");

    // An object that does not own itself ignores Delete.
    exeption onStack(0);
    onStack.Delete();
    EXPECT_EQ(onStack.auto_delete, 0);
    // A default object counts as self-owning even on the stack, so Delete must not be called on it
    // in that state.
    exeption other;
    EXPECT_EQ(other.auto_delete, 1);
    // Assignment copies the ownership flag too, so it can change whether Delete frees the target.
    other = onStack;
    EXPECT_EQ(other.auto_delete, 0);
}
