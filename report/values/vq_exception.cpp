/*
 * Builds the table of error texts while static objects are constructed and implements the errors
 * that are thrown as pointers. throw_basic_exeption makes a heap object that holds a code, a
 * comment and the address of the shared table. The text itself is looked up only when the catcher
 * calls GetError, so the table has to outlive the errors that point to it. The comment is not part
 * of that text and is fetched separately, before Delete ends the object.
 */
#include "report/values/vq_exception.h"

#include "report/values/rk_text.h"

// ---------------------------------------------------------------------------------
// the message table

string_array error_messages;

namespace {

// The texts stand here in UTF-8 and go into the table as code page 1250. Every text
// but the first ends in one blank, which belongs to the text.
const char* const kMessages[] = {
    "Nieznany błąd",
    "Brak leksemu ",
    "Powtórna deklaracja ",
    "Brak pamięci ",
    "Niezgodność typów ",
    "Zły rodzaj symbolu ",
    "Niezadeklarowany symbol ",
    "Niezgodność z deklaracją ",
    "Nieznana operacja ",
    "Nieznany rejestr ",
    "Zły indeks tablicy ",
    "Zły rozmiar tablicy ",
    "Nieznany moduł ",
    "Nieznany typ ",
    "Zła liczba parametrów ",
    "Funkcja nie zwraca wartości: ",
    "Zły numer funkcji zewnętrznej: ",
    "Nieznany alias ",
    "Item nie istnieje ",
    "Nieprawidłowy parametr ",
    "Oczekiwany leksem: ",
    "Nieoczekiwany leksem: ",
    "Oczekiwany symbol ",
    "Zły typ ",
    "Zła zmienna sterująca ",
    "Błąd otwierania tabeli ",
    "Błąd ustawiania indeksu ",
    "Błąd ustawiania porządku ",
    "Błąd przejścia do rekordu ",
    "Błąd skipowania ",
    "Błąd przy odczycie liczby rekordów ",
    "Błąd przy wykonywaniu Seek ",
};

// Fills the table right after it is constructed (same translation unit, so the
// order of the two is fixed).
struct MessageTableFiller {
    MessageTableFiller()
    {
        // A text's position in kMessages is its error code, so a new text belongs at the end; one
        // put in the middle would shift the codes of those after it.
        for (const char* text : kMessages)
            error_messages.Insert(vq_string(reportkit_detail::cp1250FromUtf8(text).c_str()), -1);
    }
};
const MessageTableFiller fillMessageTable;

} // namespace

// ---------------------------------------------------------------------------------
// exeption

exeption::exeption(int autoDelete) : auto_delete(autoDelete) { }
// The flag is copied as well, so a stack copy of a heap error still carries 1 and must not be
// given to Delete.
exeption::exeption(const exeption& e) : auto_delete(e.auto_delete) { }

exeption& exeption::operator=(const exeption& e)
{
    auto_delete = e.auto_delete;
    return *this;
}

exeption::~exeption() = default;

void exeption::Delete()
{
    // The virtual destructor lets this free the whole derived object through a base pointer. The
    // caller must not touch the object afterwards.
    if (auto_delete) delete this;
}

// ---------------------------------------------------------------------------------
// err_exeption

err_exeption::err_exeption(unsigned c, string_array* m) : exeption(1), code(c), messages(m) { }

err_exeption::err_exeption(const err_exeption& e) : exeption(e), code(e.code), messages(e.messages) { }

err_exeption& err_exeption::operator=(const err_exeption& e)
{
    exeption::operator=(e);
    code = e.code;
    // Only the pointer is copied; both errors then read the same table.
    messages = e.messages;
    return *this;
}

err_exeption::~err_exeption() = default;

unsigned err_exeption::GetError(vq_string* text) const
{
    if (!text) return code;
    if (messages) {
        const unsigned first = static_cast<unsigned>(messages->GetFirstIndex());
        const unsigned last = static_cast<unsigned>(messages->GetLastIndex());
        // The count is tested too, because the bounds are compared as unsigned: a last index of -1
        // would become the largest unsigned value and let codes through to Get.
        if (messages->GetElementsNo() > 0 && code >= first && code <= last) {
            *text = vq_string("err ") + vq_string(code) + ":" + messages->Get(static_cast<int>(code));
        } else {
            *text = vq_string("error ") + vq_string(code) + ":";
        }
    } else {
        *text = vq_string("error ") + vq_string(code);
    }
    return code;
}

// ---------------------------------------------------------------------------------
// basic_exeption

basic_exeption::basic_exeption(unsigned c) : err_exeption(c, nullptr) { }

basic_exeption::basic_exeption(unsigned c, vq_string s) : err_exeption(c, &error_messages), comment(s) { }

basic_exeption::basic_exeption(const basic_exeption& e) : err_exeption(e), comment(e.comment) { }

basic_exeption& basic_exeption::operator=(const basic_exeption& e)
{
    err_exeption::operator=(e);
    comment = e.comment;
    return *this;
}

basic_exeption::~basic_exeption() = default;

vq_string basic_exeption::GetErrComment() const { return comment; }

// The handler has to catch a pointer, to basic_exeption or to one of its bases; a handler for a
// reference does not match.
void throw_basic_exeption(unsigned code, vq_string comment) { throw new basic_exeption(code, comment); }
