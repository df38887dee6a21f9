// Writes the balloon files the installation brings along, through the tip server's own
// writer: the help folder's Dokument.FLH with the balloons of the documents program's
// controls, Kasa.FLH with those of the payments program, Solvshell.FLH with those of
// the suite manager's bar and reportdesk.FLH with those of the report manager's preview and
// queue icons (their Tags' balloon numbers).
//
//   tipserver_helpfiles <help folder>

#include "programs/tipserver/FlyHelp.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstdio>
#include <iterator>

namespace {

// One row of a balloon table: just the parts that differ from balloon to balloon. write turns a
// row into a full FlhRecord and gives the remaining record fields the same value in every balloon,
// so a setting that must vary between balloons needs a new field here and in the rows.
struct Balloon {
    // The balloon's place in its file, used by write as the table index. It must be zero or
    // greater, because it is cast to an unsigned index, and must fit the record's int16. Numbering
    // is separate in each file: 5 is "Drukuj (F9)" among the documents balloons and "Lista
    // podpowiedzi" among the payments ones. The server's own test expects balloon 0 not to show,
    // so rows start from 1.
    int number;
    // UTF-8, as write decodes it with QString::fromUtf8. A key in brackets is plain title text
    // that nothing here parses, so a changed shortcut has to be corrected in the row by hand.
    const char* title;
    // Chosen by hand to suit the title, not the longer text: "Faks" gets 900, "Rodzaj dokumentu
    // (Ctrl+F3)" gets 2900. Nothing here measures the title, so a reworded one needs its width
    // looked at again.
    int width;
    // The explanation under the title, UTF-8 as well. It has no size of its own in the row; write
    // gives every balloon the same extended size, so a long text has to fit that.
    const char* text;
};

// Rows may stand in any order and leave gaps, since write places each by its number and not by its
// position. If two rows carried the same number, the later one would replace the earlier without a
// message. Renumbering a row breaks its link with the control that carries the number. The highest
// number, 421, makes the table at least 422 records long.
const Balloon kDokument[] = {
    {1, "Okno dokumentów", 2000, "Dokumenty handlowe i magazynowe firmy."},
    {2, "Edycja pozycji", 1800, "Wpisz wartość pozycji dokumentu; Enter przyjmuje, Esc przywraca."},
    {3, "Zamknij okno (F12)", 2100, "Zamyka okno dokumentów."},
    {4, "Podgląd wydruku (F8)", 2300, "Pokazuje wydruk bieżącego dokumentu na ekranie."},
    {5, "Drukuj (F9)", 1500, "Drukuje bieżący dokument."},
    {6, "Szukaj (F2)", 1600, "Wyszukuje dokument w tabeli."},
    {7, "Usuń pozycję (F5)", 2100, "Usuwa zaznaczoną pozycję dokumentu."},
    {10, "Tabela dokumentów (F3)", 2600, "Pokazuje tabelę dokumentów."},
    {11, "Dodaj towar (Ctrl+O)", 2400, "Dopisuje towar do dokumentu."},
    {12, "Kontrahent (Ctrl+I)", 2300, "Pokazuje dane kontrahenta dokumentu."},
    {13, "Towar (Ctrl+Y)", 1800, "Pokazuje informacje o towarze bieżącej pozycji."},
    {15, "Zdjęcie towaru", 1800, "Kliknij, aby zobaczyć zdjęcie towaru w powiększeniu."},
    {17, "Edycja towaru", 1800, "Otwiera kartę towaru bieżącej pozycji do poprawienia."},
    {18, "Informacja o towarze", 2300, "Nazwa, stan i ceny towaru bieżącej pozycji."},
    {19, "Dane towaru", 1600, "Dodatkowe dane towaru bieżącej pozycji."},
    {20, "Przyjmij (Enter)", 1800, "Przyjmuje wpisaną wartość."},
    {30, "Poprzedni dokument", 2200, "Pokazuje poprzedni dokument tego rodzaju."},
    {31, "Następny dokument", 2100, "Pokazuje następny dokument tego rodzaju."},
    {32, "Ostatni dokument", 2000, "Pokazuje ostatni dokument tego rodzaju."},
    {33, "Informacja o dokumencie", 2600, "Dane techniczne dokumentu i operacje serwisowe."},
    {34, "Notatka", 1300, "Otwiera notatkę dokumentu do edycji."},
    // The function pockets: their pictures carry no name.
    {40, "Zakupy (Alt+F1)", 2200, "Faktury zakupu, ich korekty i zamówienia do dostawców."},
    {41, "Sprzedaż (Alt+F2)", 2300, "Faktury VAT, rachunki, paragony, ich korekty i zamówienia klientów."},
    {42, "Przyjęcia magazynowe (Alt+F3)", 3400, "PZ, PC, ZZ, ZO, PW i MP."},
    {43, "Wydania magazynowe (Alt+F4)", 3200, "WZ, ZD, ZC, RW, MR i RO."},
    {44, "Inne dokumenty (Alt+F5)", 2800, "Likwidacje, spisy z natury, korekty magazynowe, przeceny."},
    {45, "Panel towarów (Ctrl+T)", 2500, "Pokazuje lub ukrywa panel towarów obok dokumentu."},
    // The header.
    {50, "Numer dokumentu", 1900, "Numer nadany dokumentowi przy zatwierdzeniu."},
    {51, "Data dokumentu", 1800, "Data wystawienia dokumentu (np. 15.03.2026)."},
    {52, "Numer dokumentu dostawcy", 2800, "Numer, pod którym dostawca wystawił swój dokument."},
    {53, "Data wystawienia", 2000, "Data wystawienia dokumentu dostawcy."},
    {54, "Nazwa kontrahenta", 2100, "Pełna nazwa kontrahenta; wpisz początek, aby wybrać z listy."},
    {55, "Skrót kontrahenta", 2100, "Krótka nazwa kontrahenta; wpisz początek, aby wybrać z listy."},
    {56, "Grupa kontrahenta", 2100, "Grupa, do której należy kontrahent."},
    {57, "Ulica", 1000, "Ulica i numer domu kontrahenta."},
    {58, "Miasto", 1000, "Kod pocztowy i miejscowość kontrahenta."},
    {59, "Telefon", 1100, "Telefon kontrahenta."},
    {60, "Faks", 900, "Faks kontrahenta."},
    {61, "NIP", 800, "Numer identyfikacji podatkowej kontrahenta."},
    {62, "Numer kontrahenta", 2100, "Numer kontrahenta w kartotece."},
    {63, "Forma płatności", 1900, "Gotówka, przelew, karta... wpisz początek, aby wybrać z listy."},
    {64, "Termin płatności", 2000, "Dzień, do którego dokument ma być zapłacony."},
    {65, "Środek transportu", 2100, "Czym towar zostanie przewieziony."},
    {66, "Rabat", 900, "Rabat od cen netto dla całego dokumentu, w procentach."},
    {70, "Stan dokumentu", 1900, "Czy dokument jest zapisany, zatwierdzony, zapłacony."},
    {71, "Magazyn", 1100, "Magazyn dokumentu; wpisz początek nazwy, aby wybrać z listy."},
    {72, "Notatka", 1000, "Krótki opis dokumentu."},
    // Set by the program itself: the warehouse field in place of the contractor, the
    // number of the outside document of the kinds other than sales.
    {74, "Magazyn docelowy", 2000, "Magazyn, do którego idzie towar; wpisz początek nazwy, aby wybrać z listy."},
    {75, "Numer dokumentu źródłowego", 3000,
     "Numer dokumentu, na podstawie którego powstaje ten dokument, np. faktury dostawcy."},
    // The kind tabs (each tab's number is set with its kind when its pocket opens).
    {101, "Dokumenty zakupu", 1900, "Przełącza okno na dokumenty tego rodzaju."},
    {103, "Korekty zakupów", 1800, "Przełącza okno na dokumenty tego rodzaju."},
    {105, "Zamówienia dla dostawców", 2700, "Przełącza okno na dokumenty tego rodzaju."},
    {106, "Protokoły likwidacji", 2300, "Przełącza okno na dokumenty tego rodzaju."},
    {107, "Spisy z natury", 1700, "Przełącza okno na dokumenty tego rodzaju."},
    {108, "Korekty magazynu", 1900, "Przełącza okno na dokumenty tego rodzaju."},
    {109, "Informacje o przecenach", 2600, "Przełącza okno na dokumenty tego rodzaju."},
    {110, "Rodzaje dokumentów", 2300, "Zakładki rodzajów dokumentów otwartej szuflady."},
    {111, "Rodzaj dokumentu (Ctrl+F1, Ctrl+F2)", 3700, "Przełącza okno na dokumenty tego rodzaju."},
    {112, "Rodzaj dokumentu (Ctrl+F3)", 2900, "Przełącza okno na dokumenty tego rodzaju."},
    {113, "Rodzaj dokumentu (Ctrl+F4)", 2900, "Przełącza okno na dokumenty tego rodzaju."},
    {114, "Rodzaj dokumentu (Ctrl+F5)", 2900, "Przełącza okno na dokumenty tego rodzaju."},
    {115, "Rodzaj dokumentu (Ctrl+F6)", 2900, "Przełącza okno na dokumenty tego rodzaju."},
    {116, "Korekty paragonów", 2000, "Przełącza okno na dokumenty tego rodzaju."},
    {117, "Zamówienia od klientów", 2500, "Przełącza okno na dokumenty tego rodzaju."},
    {121, "Dokumenty PZ", 1500, "Przełącza okno na dokumenty tego rodzaju."},
    {122, "Dokumenty PC", 1500, "Przełącza okno na dokumenty tego rodzaju."},
    {123, "Zwroty ZZ", 1500, "Przełącza okno na dokumenty tego rodzaju."},
    {124, "Zwroty ZO", 1500, "Przełącza okno na dokumenty tego rodzaju."},
    {125, "Dokumenty PW", 1500, "Przełącza okno na dokumenty tego rodzaju."},
    {126, "Dokumenty MP", 1500, "Przełącza okno na dokumenty tego rodzaju."},
    {131, "Dokumenty WZ", 1500, "Przełącza okno na dokumenty tego rodzaju."},
    {132, "Zwroty do dostawców", 2200, "Przełącza okno na dokumenty tego rodzaju."},
    {133, "Zwroty do centrali", 2100, "Przełącza okno na dokumenty tego rodzaju."},
    {134, "Dokumenty RW", 1500, "Przełącza okno na dokumenty tego rodzaju."},
    {135, "Dokumenty MR", 1500, "Przełącza okno na dokumenty tego rodzaju."},
    {136, "Dokumenty RO", 1500, "Przełącza okno na dokumenty tego rodzaju."},
    // The settings windows and the small windows.
    {160, "Zapisz ustawienia (Enter)", 2700, "Zapisuje opcje pracy z dokumentami."},
    {161, "Anuluj (Esc)", 1500, "Zamyka okno bez zmiany ustawień."},
    {170, "Zapisz ustawienia (Enter)", 2700, "Zapisuje ustawienia programu."},
    {171, "Anuluj (Esc)", 1500, "Zamyka okno bez zmiany ustawień."},
    {180, "Anuluj (Esc)", 1500, "Zamyka okno bez zmiany ustawień."},
    {181, "Zapisz ustawienia (Enter)", 2700, "Zapisuje opcje tworzenia dokumentów."},
    {190, "Zapisz ustawienia (Enter)", 2700, "Zapisuje ustawienia wydruków."},
    {191, "Anuluj (Esc)", 1500, "Zamyka okno bez zmiany ustawień."},
    {200, "OK (Enter)", 1200, "Przyjmuje wpisane dane."},
    {201, "Anuluj (Esc)", 1500, "Zamyka okno bez zmian."},
    {203, "Zapłata", 1100, "Kwota zapłacona przy dokumencie."},
    {204, "Opcje dokumentu", 1900, "Zaznacz opcje i przyjmij je klawiszem Enter."},
    {205, "Faktura VAT (F)", 1900, "Sprzedaż na fakturę VAT."},
    {206, "Rachunek (R)", 1700, "Sprzedaż na rachunek."},
    {207, "Anuluj (Esc)", 1500, "Zamyka okno bez zmian."},
    {210, "Zapisz towar (Enter)", 2300, "Dopisuje nowy towar do kartoteki."},
    {211, "Anuluj (Esc)", 1500, "Zamyka okno bez dopisania towaru."},
    {214, "Funkcje drukarki fiskalnej", 3000, "Raporty i operacje specjalne drukarki fiskalnej."},
    {220, "OK (Enter)", 1200, "Przyjmuje wpisane dane."},
    {221, "Anuluj (Esc)", 1500, "Zamyka okno bez zmian."},
    {230, "Szukaj (Enter)", 1600, "Wyszukuje dokumenty według podanych warunków."},
    {231, "Anuluj (Esc)", 1500, "Zamyka okno bez szukania."},
    // The lines.
    {250, "Pozycje dokumentu", 2100, "Towary i usługi dokumentu; Enter zaczyna edycję komórki."},
    {320, "Pozycje dokumentu korygowanego", 3300, "Pozycje dokumentu, którego dotyczy korekta."},
    // The command buttons.
    {400, "Zapisz (Ctrl+Enter)", 2100, "Zapisuje dokument bez zatwierdzania."},
    {401, "Nowy (Ctrl+N)", 1600, "Zaczyna nowy dokument bieżącego rodzaju."},
    {402, "Drukuj (Ctrl+D)", 1700, "Drukuje bieżący dokument."},
    {403, "Zatwierdź (Ctrl+Z)", 2000, "Zatwierdza dokument: nadaje numer i zmienia stany magazynu."},
    {404, "Skasuj (Ctrl+Del)", 1900, "Kasuje bieżący dokument."},
    {405, "Wydanie WZ (Ctrl+W)", 2200, "Tworzy wydanie zewnętrzne WZ do dokumentu."},
    {406, "Korekta (Ctrl+K)", 1900, "Tworzy korektę bieżącego dokumentu."},
    {407, "Przyjęcie PZ (Ctrl+P)", 2300, "Tworzy przyjęcie zewnętrzne PZ do dokumentu."},
    {408, "Przecena", 1100, "Przecenia towary dokumentu."},
    {409, "Dokument główny (Ctrl+E)", 2700, "Pokazuje dokument, z którego powstał bieżący."},
    {410, "Zwrot (Ctrl+R)", 1700, "Tworzy zwrot towarów z dokumentu."},
    {411, "Kto korygował", 1700, "Pokazuje korekty bieżącego dokumentu."},
    {412, "Przesunięcie MP", 2000, "Tworzy przesunięcie międzymagazynowe (przyjęcie)."},
    {413, "Przesunięcie MR", 2000, "Tworzy przesunięcie międzymagazynowe (rozchód)."},
    {416, "Korekta", 1000, "Tworzy korektę bieżącego dokumentu."},
    {417, "Wydanie (Ctrl+Q)", 1900, "Tworzy dokument wydania do bieżącego."},
    {418, "Faktura (Ctrl+F)", 1900, "Tworzy fakturę do bieżącego dokumentu."},
    {419, "Zamówienie", 1400, "Tworzy zamówienie z bieżącego dokumentu."},
    {420, "Karta gwarancyjna", 2100, "Drukuje kartę gwarancyjną towarów dokumentu."},
    {421, "Korekta zwrotu", 1900, "Tworzy korektę zwrotu towarów."},
};

// The payments program: its window's icons and menu, the cash document, the cash state and
// its correction, the options.
const Balloon kKasa[] = {
    {5, "Lista podpowiedzi", 2000, "Wybierz wiersz klawiszem Enter lub kliknięciem."},
    {25, "Odśwież tabelkę (F11)", 2400, "Czyta tabelę dokumentów kasowych na nowo."},
    {26, "Podręczne ikony", 1900, "Pokazuje lub ukrywa pasek ikon."},
    {27, "Belka statusu", 1700, "Pokazuje lub ukrywa belkę statusu."},
    {28, "Drobna czcionka", 1800, "Mniejsza czcionka w tabeli."},
    {29, "Skasowane wiersze", 2100, "Pokazuje także skasowane dokumenty."},
    {35, "Popraw dokument (Ctrl+P)", 2600, "Otwiera wskazany dokument kasowy do poprawienia."},
    {36, "Nowy dokument (Ctrl+N)", 2400, "Wystawia nowy dokument kasowy lub bankowy."},
    {37, "Opcje wpisywania", 2000, "Ustawienia wpisywania nowych dokumentów."},
    {39, "Kto edytował", 1600, "Kto i kiedy zmieniał wskazany dokument."},
    {40, "Szukaj (F2)", 1600, "Wyszukuje dokument w tabeli."},
    {41, "Porządkuj (F3)", 1800, "Zmienia kolejność wierszy tabeli."},
    {42, "Filtr (F7)", 1300, "Pokazuje tylko dokumenty spełniające warunek."},
    {45, "Skasuj (F5)", 1500, "Kasuje wskazaną korektę kasy."},
    {46, "Pokaż raport (F8)", 2100, "Pokazuje raport na ekranie."},
    {47, "Drukuj raport (F9)", 2100, "Drukuje raport."},
    {48, "Zamknij (F12)", 1600, "Zamyka program."},
    {49, "Kontrahent (Ctrl+I)", 2300, "Dane kontrahenta wskazanego dokumentu."},
    {50, "OK (Enter)", 1200, "Przyjmuje ustawienia."},
    {51, "Anuluj (Esc)", 1500, "Zamyka okno bez zmian."},
    {54, "Konto domyślne", 1800, "Konto wstawiane na nowe dokumenty."},
    {55, "Pytaj o typ dokumentu", 2400, "Przy każdym nowym dokumencie pytaj o jego typ."},
    {56, "Typ nowego dokumentu", 2400, "Typ, który dostaje nowy dokument."},
    {60, "Zamknij (Esc)", 1500, "Zamyka okno stanu kasy."},
    {61, "Drukuj raport kasowy (D)", 2600, "Drukuje raport kasowy za podane dni."},
    {62, "Pokaż raport kasowy (P)", 2600, "Pokazuje raport kasowy na ekranie."},
    {63, "Koryguj stan kasy (K)", 2400, "Wpisuje korektę stanu kasy."},
    {64, "Data", 900, "Dzień, na który liczony jest stan kasy."},
    {65, "Stan kasy", 1200, "Gotówka w kasie na podany dzień."},
    {70, "OK (Enter)", 1200, "Zapisuje korektę stanu kasy."},
    {71, "Anuluj (Esc)", 1500, "Zamyka okno bez korekty."},
    {72, "Kwota korekty", 1600, "O ile zmienia się stan kasy (minus zmniejsza)."},
    {73, "Opis korekty", 1500, "Powód korekty stanu kasy."},
    {80, "Rozliczane dokumenty", 2300, "Dokumenty, które płatność rozlicza, z kwotami."},
    {139, "Zamknij (Esc)", 1500, "Zamyka okno opcji."},
    {150, "Zapisz (Ctrl+Z)", 1800, "Zapisuje dokument kasowy."},
    {151, "Anuluj (F12)", 1500, "Zamyka dokument bez zapisu."},
    {152, "Salda (Ctrl+K)", 1700, "Pokazuje należności i zobowiązania kontrahenta."},
    {159, "Numer dokumentu", 1900, "Numer dokumentu kasowego."},
    {160, "Data dokumentu", 1800, "Dzień wystawienia dokumentu."},
    {161, "Nazwa kontrahenta", 2100, "Wpisz początek nazwy, aby wybrać z listy."},
    {162, "Numer kontrahenta", 2100, "Numer kontrahenta w kartotece."},
    {163, "Skrót kontrahenta", 2100, "Wpisz początek skrótu, aby wybrać z listy."},
    {164, "Konto", 900, "Konto, na które księgowana jest płatność."},
    {165, "Opis", 800, "Tytuł płatności."},
    {166, "Suma", 900, "Kwota dokumentu."},
    {167, "Blokada sumy", 1600, "Suma nie zmienia się z rozliczanymi dokumentami."},
    {168, "Konta", 1000, "Zakładki kont dokumentów."},
    {169, "Stanowisko kasowe", 2000, "Kasa, w której wystawiono dokument."},
    {170, "Dokument zablokowany", 2400, "Dokument jest zmieniany na innym stanowisku."},
    {185, "KP / KW (K)", 1400, "Dowód wpłaty lub wypłaty gotówki."},
    {186, "Bank przyjmie (P)", 1900, "Wpłata na rachunek bankowy."},
    {187, "Bank wyda (W)", 1700, "Wypłata z rachunku bankowego."},
    {188, "Anuluj (Esc)", 1500, "Zamyka okno bez nowego dokumentu."},
};

// The digit in a title is the key to press and has nothing to do with the balloon's number:
// "Dokumenty (1)" is balloon 10, "Rozliczenia (5)" is 17 and "Kontrahenci (6)" is 15. Change the
// one without touching the other.
const Balloon kSolvshell[] = {
    {3, "Koniec pracy (Ctrl+X)", 2500, "Kończy pracę systemu i wszystkich jego programów."},
    {4, "Pomoc (F1)", 1500, "Otwiera podręcznik użytkownika."},
    {7, "Archiwizacja danych (-)", 2900, "Zapisuje kopię danych w archiwum."},
    {8, "Panel ikon (+)", 2000, "Pokazuje ikony programów, które nie mieszczą się na pasku."},
    {9, "Ustawienia (/)", 1800, "Ustawienia systemu i bieżącego stanowiska."},
    {10, "Dokumenty (1)", 1800, "Faktury, rachunki, paragony i dokumenty magazynowe."},
    {11, "Towary i usługi (2)", 2500, "Kartoteka towarów i usług, ceny i stany."},
    {12, "Należności (3)", 2000, "Należności i zobowiązania."},
    {13, "Płatności (4)", 1900, "Kasa i dokumenty płatności."},
    {14, "Rabaty", 1500, "Tabela rabatów dla grup towarów i kontrahentów."},
    {15, "Kontrahenci (6)", 2100, "Kartoteka kontrahentów."},
    {16, "Magazyny (7)", 1900, "Magazyny firmy."},
    {17, "Rozliczenia (5)", 2100, "Rozliczenia należności i zobowiązań."},
    {18, "Słownik", 1500, "Słownik systemu: grupy, formy płatności, jednostki."},
    {19, "Księga przychodów (8)", 2800, "Podatkowa księga przychodów i rozchodów."},
    {28, "Układ paska", 1700, "Przełącza pełny i skrócony układ paska."},
    {29, "Diagnostyka baz danych (*)", 3200, "Sprawdza poprawność tabel danych."},
};

// The goods program: the icons of its column set.
const Balloon kTowary[] = {
    {49, "Wstaw kolumnę (Ctrl+W)", 2500, "Wstawia kolumnę do widoku tabeli."},
    {50, "Usuń kolumnę (Ctrl+U)", 2400,
     "Usuwa bieżącą kolumnę z widoku tabeli, bez pytania; F6 przywraca zestaw kolumn."},
};

// Two windows share this file and so share one run of numbers: the preview uses 11 to 20, the
// queue 121 to 124. The hundred slots from 21 to 120 are still written, as records that write
// leaves at their defaults. A new icon must take a number that neither window uses.
const Balloon kReportdesk[] = {
    // The preview's icons.
    {11, "Poprzednia strona (PgUp)", 2600, "Pokazuje poprzednią stronę raportu."},
    {12, "Następna strona (PgDn)", 2500, "Pokazuje następną stronę raportu."},
    {13, "Przygotuj ponownie (Ctrl+N)", 2900, "Przygotowuje raport ponownie, z bieżącymi danymi."},
    {14, "Drukuj (Ctrl+D)", 1800, "Drukuje wybrane strony raportu."},
    {15, "Ustawienia drukarki (Ctrl+U)", 3000, "Wybór drukarki i jej ustawień."},
    {16, "Zamknij podgląd (Esc)", 2400, "Zamyka podgląd raportu."},
    {17, "Pierwsza strona (Ctrl+PgUp)", 2900, "Pokazuje pierwszą stronę raportu."},
    {18, "Ostatnia strona (Ctrl+PgDn)", 2900, "Pokazuje ostatnią stronę raportu."},
    {19, "Idź do strony (Ctrl+S)", 2400, "Pokazuje stronę o podanym numerze."},
    {20, "Do pliku (Ctrl+Z)", 2000, "Zapisuje raport tekstowy do pliku."},
    // The queue's icons.
    {121, "Usuń zadanie (Del)", 2200, "Usuwa zaznaczone zadanie z kolejki."},
    {122, "Wstrzymaj (Pause)", 2000, "Wstrzymuje lub wznawia zaznaczone zadanie."},
    {123, "W górę (Ctrl+Up)", 1900, "Przesuwa zadanie o jedno miejsce w górę kolejki."},
    {124, "W dół (Ctrl+Down)", 1900, "Przesuwa zadanie o jedno miejsce w dół kolejki."},
};

// Writes one balloon file; false after a failure (said on the error output).
bool write(const QString& path, const Balloon* balloons, std::size_t count)
{
    // Built from the rows alone; a file already at the path is not read. Running the program over
    // a help folder in use therefore replaces what the tip server has saved there, such as
    // balloons the user switched off, and turns them on again.
    FlhTable table;
    // With a count of zero the loop is skipped and a file of the untouched table is still written.
    for (std::size_t i = 0; i < count; ++i) {
        const Balloon& b = balloons[i];
        // The table has to reach one past the number, because slot 0 counts too: number 421 needs
        // 422 slots. It grows only when it is too short, so a lower number coming after a higher
        // one does not cut it. A table holding slots 0 to 7 that meets number 10 grows to 11, and
        // slots 8 and 9 stay default records.
        if (std::size_t(b.number) >= table.size()) table.resize(std::size_t(b.number) + 1);
        // Bound after the resize on purpose: growing the table may move its records, and a
        // reference taken earlier would then point at freed memory.
        FlhRecord& r = table[std::size_t(b.number)];
        // The record carries its number besides standing at that index, so the two must agree. The
        // cast narrows to int16, which is why row numbers have to stay at 32767 or below.
        r.number = int16(b.number);
        // Whether a balloon that is off can appear depends on the server's which setting: at 1 it
        // stays hidden, at 2 it shows all the same. Starting with true makes the new balloons
        // visible under both, as long as the server is active.
        r.on = true;
        // The Polish letters come out right only while this source is saved as UTF-8 and compiled
        // with UTF-8 string literals; in another encoding fromUtf8 would put replacement
        // characters in their place.
        r.title = QString::fromUtf8(b.title);
        // The record keeps its width as a float; the whole numbers in the rows are small enough to
        // convert exactly.
        r.width = float(b.width);
        r.text = QString::fromUtf8(b.text);
        // From here on the values are the same for every balloon. The extended form is one size
        // whatever the text; at the 15 twips to a pixel of the placement test, 3600 by 1500 comes
        // to 240 by 100 pixels.
        r.extWidth = 3600;
        r.extHeight = 1500;
        r.buttons = 7;
        // The placement test passes the same 150 and 150 to flhPlace, where they draw the balloon
        // back over the control's corner: a control at 1000 that is 600 wide puts the balloon's
        // left at 1000 + 600 - 150 = 1450, not at 1600.
        r.pointerX = 150;
        r.pointerY = 150;
    }
    // This only names the file; nothing on disk is touched until open.
    QFile out(path);
    // Encoded in full before the file is opened, so the old contents are cut off only once the new
    // ones are ready, and the length is known for the check below.
    const QByteArray bytes = flhEncode(table);
    // The order matters: if open fails, the || stops there and write is not tried on a closed
    // file. write returns the number of bytes taken, or -1 on an error, so comparing with the full
    // length catches both a short write and a failed one. Truncate keeps the tail of a longer old
    // file from staying behind the new data; it also means that a write failing after the open has
    // already lost the old contents.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size()) {
        // The reason is read from the same QFile, which keeps the text of its last error, so this
        // has to come before out goes away. The path is printed too, because main writes several
        // files and adds no message of its own.
        std::fprintf(stderr, "tipserver_helpfiles: %s: %s\n", qPrintable(path), qPrintable(out.errorString()));
        return false;
    }
    return true;
}

} // namespace

// Makes the folder, then writes the files one after another through write. The exit code tells a
// calling script what happened: 0 when every file was written, 1 when one failed, 2 when the
// folder argument is missing. No QCoreApplication is created, as the file and string classes used
// here work without an event loop.
int main(int argc, char** argv)
{
    // Checked before argv[1] is read. Arguments after the folder are ignored.
    if (argc < 2) {
        std::fprintf(stderr, "użycie: tipserver_helpfiles <katalog pomocy>\n");
        return 2;
    }
    // The argument arrives in the system's local encoding, unlike the UTF-8 strings of the tables,
    // so it needs its own conversion for folder names with Polish letters.
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // Creates missing parent folders as well and does nothing when the folder is already there. If
    // it cannot be made, opening Dokument.FLH fails next and write reports that.
    QDir().mkpath(folder);
    // The && chain stops at the first failure. If Kasa.FLH cannot be written, Dokument.FLH is
    // already new while Solvshell.FLH and the rest are left as they were; running again starts
    // from the beginning. std::size takes the row count from the array itself, so adding a row
    // needs no change here, but a new table needs its own link in the chain.
    const bool ok = write(folder + QStringLiteral("/Dokument.FLH"), kDokument, std::size(kDokument))
        && write(folder + QStringLiteral("/Kasa.FLH"), kKasa, std::size(kKasa))
        && write(folder + QStringLiteral("/Solvshell.FLH"), kSolvshell, std::size(kSolvshell))
        && write(folder + QStringLiteral("/towary.FLH"), kTowary, std::size(kTowary))
        && write(folder + QStringLiteral("/reportdesk.FLH"), kReportdesk, std::size(kReportdesk));
    // write has already printed the reason for a failure, so only the code is left to give.
    return ok ? 0 : 1;
}
