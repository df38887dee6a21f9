/*
 * Fetches the current user's names and rights string from the suite manager, answers right checks
 * against them, and turns user names into two stored text forms. a4getUser fills the shared record
 * a4User and has to succeed before the right checks or the forms of the user's own name mean
 * anything. Checks go from a4checkRight through a4hasRight to one character of the rights string,
 * and a refusal ends in a message box. The name forms upper-case and fold the text first, then
 * either XOR it byte by byte or squeeze it into 5-bit codes.
 */
#include "ui/T_ACCESS.h"

#include "ui/MV_EVENT.h"
#include "ui/MV_FLH1.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"

#include "platform/text/cp1250.h"

#include <map>

// Shared by the whole program and empty until a4getUser fills it or a4setAllRights sets the
// rights. While the rights string is empty, a4hasRight refuses every number, so an early check
// fails closed.
a4UserRecord a4User;

namespace {

// Length of the all-ones string that marks the administrator, and the value a4maxRight reports.
// The test of a single right goes by the length of the received string instead, so a longer string
// can grant a number above 150.
constexpr int kRights = 150;
// The one constant of the stored operator names: every program and every version that
// shares the data uses the same.
constexpr unsigned char kNameKey = 0xA7;

// Phrases for the refusal box, keyed by right number. Each is spliced between "Operacja " and "
// wstrzymana", so a new one must fit grammatically there; entry 0 therefore ends with "Zostaje".
// The numbers have gaps, and a missing one leaves the phrase blank without affecting the check.
const std::map<int, const char*>& operations()
{
    // Built once, on the first refusal, and kept until the program ends, so the returned reference
    // stays valid.
    static const std::map<int, const char*> texts = {
        {0, "dostępna wyłącznie dla adminstratora systemu. Zostaje"},
        {1, "otwarcia okna z prawami dostępu"},
        {2, "zmiany uprawnień użytkowników"},
        {3, "przeglądania uprawnień innych użytkowników"},
        {6, "wydruku i podglądu raportów i zestawień"},
        {10, "dopisywania nowego towaru"},
        {11, "blokowania lub odblokowywania towaru"},
        {14, "dopisania nowego kontrahenta"},
        {16, "dostępu do ustawień urządzenia fiskalnego"},
        {18, "eksportu danych do systemu FK lub księgowania danych w księdze PR."},
        {19, "dostępu do danych firmy"},
        {20, "uruchomienia aplikacji 'DOKUMENTY'"},
        {21, "wystawiania, edycji lub zatwierdzania dokumentu sprzedaży"},
        {22, "wystawiania, edycji lub zatwierdzania dokumentu WZ"},
        {23, "wystawiania, edycji lub zatwierdzania dokumentu zwrotu"},
        {24, "wystawiania, edycji lub zatwierdzania dokumentu dostawy, PZ lub PC"},
        {25, "wystawiania, edycji lub zatwierdzania przesunięcia międzymagazynowego"},
        {26, "wystawiania, edycji lub zatwierdzania dokumentu wewnętrznego (PW/RW/KM/PLikw)"},
        {27, "wystawiania, edycji lub zatwierdzania dokumentu"},
        {28, "edycji lub zatwierdzania dokumentu wystawionego przez innego użytkownika"},
        {29, "przekraczania ostatecznego terminu płatności dla kontrahenta"},
        {30, "kasowania dokumentu wystawionego przez innego użytkownika"},
        {31, "kasowania zatwierdzonego dokumentu Spisu z natury"},
        {32, "zmiany ceny sprzedaży na dokumencie"},
        {33, "ponownego wydruku oryginału dokumentu"},
        {34, "poprawiania zatwierdzonego dokumentu sprzedaży"},
        {35, "poprawiania zatwierdzonego dokumentu WZ"},
        {36, "poprawiania zatwierdzonego dokumentu zwrotu"},
        {37, "poprawiania zatwierdzonego dokumentu dostawy, PZ lub PC"},
        {38, "poprawiania zatwierdzonego dokumentu przesunięcia międzymagazynowego"},
        {39, "poprawiania zatwierdzonego dokumentu RW/PW/KM/PLikw"},
        {40, "poprawiania zatwierdzonego dokumentu"},
        {41, "udostępnienia informacji o edytowaniu dokumentu"},
        {42, "utworzenie dokumentu 'bez rezerwacji'"},
        {43, "zmiany opcji automatycznego generowania dokumentów"},
        {44, "blokowania lub odblokowania kontarhenta"},
        {45, "uruchomienia aplikacji 'KONTRAHENCI'"},
        {46, "skasowania kontrahenta"},
        {47, "edycji danych kontrahenta"},
        {48, "edycji najbardziej znaczących danych kontrahenta"},
        {49, "zmiany selekcji kontrahenta"},
        {50, "uruchomienia kartoteki towarowej"},
        {51, "przeceny wybranych towarów"},
        {52, "definiowania filtrów użytkownika"},
        {53, "dodawania kolumn do tabeli"},
        {54, "edycji danych towaru"},
        {55, "skasowania, deaktywacji lub aktywacji towaru lub usługi"},
        {56, "zmiany ceny sprzedaży towaru lub usługi"},
        {57, "zmiany selekcji towaru"},
        {58, "edycji najbardziej istotnych danych towaru"},
        {60, "uruchomienia aplikacji 'SŁOWNIK'"},
        {61, "modyfikacji schematów numeracji dokumentów"},
        {62, "edycji lub dopisania identyfikatora oddziału firmy"},
        {63, "edycji lub dopisania konta dla płatności i należności"},
        {64, "edycji danych słownikowych"},
        {65, "zmiany wartości domyślnej w słowniku"},
        {66, "edycji lub dopisania rodzaju płatności"},
        {67, "edycji lub dopisania jednostki miary"},
        {68, "edycji lub dopisania grupy kontrahentów"},
        {69, "edycji lub dopisania grupy towarów"},
        {70, "edycji lub dopisania środka transportu"},
        {72, "edycji lub dodawania nowych walut"},
        {73, "edycji lub dopisania stanowiska kasowego"},
        {74, "edycji lub dopisania grupy rozliczeniowej"},
        {75, "edycji lub dopisania kategorii wpisów do księgi PR"},
        {76, "edycji lub dopisania grupy księgowania towarów"},
        {77, "edycji lub dopisania rejestru VAT"},
        {83, "dopisania dokumentu potwierdzenia przelewy bankowego (BP/BW)"},
        {84, "uruchomienia aplikacji 'KASA'"},
        {85, "dopisania nowego, gotówkowego dokumentu kasowego"},
        {86, "edycji danych dokumentu kasowego"},
        {87, "skasowania dokumentu kasowego z bazy danych"},
        {88, "udostępniania informacji o edycji dokumentu kasowego"},
        {89, "edycji dokumentu kasowego ze stanowiska innego użytkownika"},
        {90, "korygowania rozliczenia"},
        {91, "zmiany sposobu rozliczania PZ"},
        {92, "uruchomienia aplikacji 'ROZLICZENIA'"},
        {93, "przygotowania nowego rozliczenia dla dostawcy"},
        {94, "uruchomienia aplikacji 'MAGAZYNY'"},
        {95, "edycji danych lub dodawania nowego magazynu"},
        {96, "zmiany selekcji magazynu"},
        {97, "uruchomienia aplikacji 'TABELA RABATÓW'"},
        {98, "zmiany danych w tabeli rabatów"},
        {100, "uruchomienia aplikacji 'NALEŻNOŚCI I ZOBOWIĄZANIA'"},
        {101, "poprawniania należności lub zobowiązania"},
        {102, "dopisania lub kasowania należności lub zobowiązania"},
        {103, "udostępniania informacji o edycji należności/zobowiązania"},
        {110, "ponownej fiskalizacji dokumentu"},
        {111, "poprawiania zatwierdzonego dokumentu zwrotu, RO lub ZO"},
        {112, "wystawiania, edycji lub zatwierdzania dokumentu zwrotu, RO lub ZO"},
        {113, "kasowania dokumentu sprzedaży wystawionego do paragonu"},
        {120, "uruchomienia 'Księgi przychodów i rozchodów'"},
        {121, "edycji wpisów w księdze"},
        {122, "odkięgowania wpisu z księgi"},
        {123, "automatycznego księgowania dokumentów"},
        {124, "otwarcia miesiąca do księgowania"},
        {125, "ręcznej zmiany numeru wpisu"},
        {126, "edycji danych podsumowania miesiąca"},
        {127, "ustalania progów podatkowych"},
    };
    return texts;
}

// An answer of the suite manager that does not count: empty, a failure of the sender
// ("*", "**"), or blanks where a name is expected.
bool failed(const QString& answer, bool name)
{
    // The one-character test covers both "*" and "**", and also rejects any longer answer that
    // begins with an asterisk.
    if (answer.isEmpty() || answer.startsWith(QLatin1Char('*'))) return true;
    // A rights string of blanks passes here, since only names are tested for blanks; a4hasRight
    // then refuses each right because a blank is not a digit.
    return name && answer.trimmed().isEmpty();
}

// The Polish capitals folded to their base letters.
QChar fold(QChar c)
{
    // Only capitals are listed, so callers must upper-case the text first; a lower-case "ł" would
    // pass through unchanged. Each case replaces one character by one, which keeps the fixed
    // lengths of the stored forms.
    switch (c.unicode()) {
        case u'Ą': return QLatin1Char('A');
        case u'Ę': return QLatin1Char('E');
        case u'Ć': return QLatin1Char('C');
        case u'Ł': return QLatin1Char('L');
        case u'Ń': return QLatin1Char('N');
        case u'Ó': return QLatin1Char('O');
        case u'Ś': return QLatin1Char('S');
        case u'Ż':
        case u'Ź': return QLatin1Char('Z');
        default: return c;
    }
}

// Scrambles and unscrambles alike, because XOR with the same constant twice gives the byte back.
// "A" is 0x41, becomes 0xE6 and is kept as the character CP1250 has at that code; a second pass
// returns 0x41. The round trip depends on the two cp1250 conversions being inverse for the bytes
// that occur.
QString xorName(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        out += QChar(cp1250::toChar(static_cast<unsigned char>(cp1250::fromChar(c.unicode()) ^ kNameKey)));
    return out;
}

// The name a stored form is made of: the full name, or the login when the full name is
// shorter than three characters.
QString userName() { return a4User.USERFULLNAME.size() < 3 ? a4User.USERNAME : a4User.USERFULLNAME; }

} // namespace

// Asks for the three items in turn and stores each answer as soon as it is accepted. A failure at
// a later item therefore leaves the earlier fields already replaced, which is why the caller must
// not carry on with the record after a non-zero result.
int a4getUser()
{
    // Ties each question to the field of a4User that receives its answer; isName turns on the
    // stricter test that rejects blanks.
    struct Item {
        const char* name;
        QString* field;
        bool isName;
    } items[] = {
        {"USERNAME", &a4User.USERNAME, true},
        {"USERFULLNAME", &a4User.USERFULLNAME, true},
        {"USERACCESS", &a4User.USERACCESS, false},
    };
    bool ok = true;
    for (const Item& it : items) {
        const QString question = QString::fromLatin1(it.name);
        QString answer = ft7execute(QStringLiteral("Solvshell"), question);
        if (failed(answer, it.isName)) {
            // One failed answer is tolerated: after a pause the same question is put once more,
            // and only a second failure gives up.
            ut7wait(200);
            answer = ft7execute(QStringLiteral("Solvshell"), question);
        }
        if (failed(answer, it.isName)) {
            // The remaining items are not asked for, since one missing item is enough to stop the
            // start-up.
            ok = false;
            break;
        }
        *it.field = answer;
    }
    if (ok) return 0;
    suiteBeep();
    ib7show(16, QStringLiteral("Brak danych użytkownika. Uruchomienie aplikacji wstrzymane."),
            QStringLiteral("Aplikacja nie otrzymała danych identyfikujących aktualnego użytkownika systemu. Bez tych "
                           "danych uruchomienie aplikacji nie jest możliwe. Proszę sprawdzić, czy Zarządca systemu "
                           "SOLVANTA jest uruchomiony, jeżeli nie to należy go najpierw uruchomić."));
    return 1;
}

bool a4hasRight(std::int16_t right)
{
    const QString& access = a4User.USERACCESS;
    // The comparison needs 150 characters that are exactly "1". A shorter string fails, and so
    // does a "2" among them, although that same "2" would grant its single right below.
    if (right <= 0) return access.left(kRights) == QString(kRights, QLatin1Char('1'));
    // Numbers past the end of the received string are refused, which also keeps the index below in
    // range.
    if (right > access.size()) return false;
    // Rights count from 1 and characters from 0: right 20 is read from index 19.
    const QChar c = access[right - 1];
    // isDigit also accepts digits of other scripts, so the limit of 128 narrows the test to "1" to
    // "9".
    return c.isDigit() && c.unicode() < 128 && c != QLatin1Char('0');
}

bool a4checkRight(std::int16_t right)
{
    // A granted right returns at once, with no sound and no box, so the check can stand directly
    // in a condition.
    if (a4hasRight(right)) return true;
    // Only 0 has a phrase for the administrator test; a negative number is tested the same way but
    // finds no entry. The lookup affects the wording alone, as the refusal is already decided.
    auto it = operations().find(right);
    const QString operation = it == operations().end() ? QString() : QString::fromUtf8(it->second);
    const QString crlf = QStringLiteral("\r\n");
    const QString description
        = QStringLiteral("    Każdy użytkownik aplikacji SOLVANTA ma ściśle ustalone prawa do wykonywania różnych "
                         "operacji w aplikacjach. Prawa te mogą być nadawane każdemu użytkownikowi jedynie przez "
                         "zarządcę systemu.")
        + crlf
        + QStringLiteral(
              "    Prawa dostępu nadaje się aby kontrolować ingerencje poszczególnych pracowników firmy oraz "
              "osób niepowołanych w inforamcję przechowywaną w komputerze. Dodatkowo, każda ingerencja w "
              "dokumenty jest zapamiętywana przez system i istnieje później możliwość uzyskania informacji "
              "o tym kto i kiedy ingerował w dokumenty.")
        + crlf + crlf
        + QStringLiteral("    Aby zmienić swoje uprawnienia należy zgłosić się do zarządcy systemu w firmie.") + crlf;
    suiteBeep();
    ib7setNext(0, 1, QStringLiteral("NOACCESS"));
    ib7show(176,
            QStringLiteral("Operacja ") + operation
                + QStringLiteral(" wstrzymana - niewystarczające uprawnienia dostępu dla użytkownika!"),
            description);
    return false;
}

// Replaces the string in memory only, without telling the suite manager. Rights 1 to 150 and the
// administrator test then pass until a4getUser stores a new answer.
void a4setAllRights() { a4User.USERACCESS = QString(kRights, QLatin1Char('1')); }
int a4maxRight() { return kRights; }

// Gives the current user's name in the same form as a4scrambleName gives any other, so the two can
// be compared directly.
QString a4scrambleUser() { return a4scrambleName(userName()); }

QString a4scrambleName(const QString& name)
{
    // Cutting and padding give exactly 15 characters, so equal names yield equal stored texts
    // whatever their case. "Jan Żak" becomes "JAN ZAK" and eight blanks before the XOR; two names
    // that differ only after the fifteenth character come out the same.
    QString t = cp1250::upperText(name.left(15).leftJustified(15, QLatin1Char(' ')));
    for (QChar& c : t) c = fold(c);
    return xorName(t);
}

// Undoes the XOR only: the padding blanks stay, and the original case and Polish letters are not
// restored. A caller that shows the name or compares it with an unpadded one has to allow for
// that.
QString a4unscrambleName(const QString& stored) { return xorName(stored); }

// Packs 11 characters of 5 bits, 55 bits in all, into 7 bytes, plus one more for each byte that is
// 0. Short names are filled with "!", which has a code of its own, so that unpacking can tell
// filler from a real blank.
QString a4packName()
{
    QString t = cp1250::upperText(userName().left(11).leftJustified(11, QLatin1Char('!')));
    QByteArray out;
    // Writes a zero byte as two bytes of 1, so that no character 0 gets into the resulting text.
    auto put = [&out](unsigned b) {
        if (b == 0)
            out.append("\x01\x01", 2);
        else
            out.append(char(b));
    };
    // Bits wait here until a byte is full: new codes enter above the pending ones and bytes leave
    // from the bottom. At most 13 bits are held at a time, far below the 32 available.
    std::uint32_t bits = 0;
    int pending = 0;
    for (QChar c : t) {
        c = fold(c);
        char16_t m = c.unicode();
        // Brings every character into the range 64 to 93, so that subtracting 64 leaves a code
        // from 0 to 29. Blank gives 0, letters 1 to 26, any digit 27, anything else 28 and the
        // filler 29. Digits lose their value here: "JAN7" and "JAN3" pack alike.
        if (m == u' ')
            m = u'@';
        else if (m >= u'0' && m <= u'9')
            m = u'[';
        else if (m == u'!')
            m = u']';
        else if (m < u'A' || m > u'Z')
            m = u'\\';
        // For a name starting "AB" the codes are 1 and 2: 1 + 2 * 32 = 65, so the first byte is 65
        // and the top two bits of the second code wait for the next byte.
        bits |= std::uint32_t(m - 64) << pending;
        pending += 5;
        // Exactly 8 pending bits are left waiting, so between 1 and 8 bits always remain for the
        // write after the loop.
        while (pending > 8) {
            put(bits & 0xFF);
            bits >>= 8;
            pending -= 8;
        }
    }
    if (pending > 0) put(bits & 0xFF);
    return cp1250::toUnicode(out);
}

// Reverses a4packName as far as the codes allow: the name comes back in capitals without Polish
// letters, each digit as "0" and other signs as ".". The input length is not checked, and an empty
// text gives an empty name.
QString a4unpackName(const QString& packed)
{
    const QByteArray bytes = cp1250::fromUnicode(packed);
    QString out;
    std::uint32_t bits = 0;
    int pending = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        unsigned b = static_cast<unsigned char>(bytes[i]);
        // The pair 1, 1 stands for a single zero byte. The bound comes first, so a lone 1 at the
        // very end is taken as an ordinary byte.
        if (b == 1 && i + 1 < bytes.size() && bytes[i + 1] == 1) {
            b = 0;
            // Steps over the second byte of the pair, which would otherwise be decoded as data.
            ++i;
        }
        bits |= std::uint32_t(b) << pending;
        pending += 8;
        // A code is taken only while more than 5 bits are pending, and what is left after the last
        // byte is dropped. Seven bytes hold 56 bits, which gives 11 codes and one unused bit.
        while (pending > 5) {
            const char16_t c = char16_t((bits & 31) + 64);
            bits >>= 5;
            pending -= 5;
            // The filler code 29 matches none of these branches and adds nothing, so a short name
            // comes back without its padding.
            if (c == u'@')
                out += QLatin1Char(' ');
            else if (c == u'[')
                out += QLatin1Char('0');
            else if (c == u'\\')
                out += QLatin1Char('.');
            else if (c != u']')
                out += QChar(c);
        }
    }
    // Blanks at either end of the packed name are lost here, while those between words remain.
    return out.trimmed();
}
