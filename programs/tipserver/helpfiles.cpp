// Writes the balloon files the installation brings along, through the tip server's own
// writer: the help folder's Dokument.FLH with the balloons of the documents program's
// fast icons and function pockets, Solvshell.FLH with those of the suite manager's bar
// and reportdesk.FLH with those of the report manager's preview and queue icons (their
// Tags' balloon numbers).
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

struct Balloon {
    int number;
    const char* title;
    int width;
    const char* text;
};

const Balloon kDokument[] = {
    {3, "Zamknij okno (F12)", 2100, "Zamyka okno dokumentów."},
    {4, "Podgląd wydruku (F8)", 2300, "Pokazuje wydruk bieżącego dokumentu na ekranie."},
    {5, "Drukuj (F9)", 1500, "Drukuje bieżący dokument."},
    {6, "Szukaj (F2)", 1600, "Wyszukuje dokument w tabeli."},
    {7, "Usuń pozycję (F5)", 2100, "Usuwa zaznaczoną pozycję dokumentu."},
    {10, "Tabela dokumentów (F3)", 2600, "Pokazuje tabelę dokumentów."},
    {11, "Dodaj towar (Ctrl+O)", 2400, "Dopisuje towar do dokumentu."},
    {12, "Kontrahent (Ctrl+I)", 2300, "Pokazuje dane kontrahenta dokumentu."},
    {13, "Towar (Ctrl+Y)", 1800, "Pokazuje informacje o towarze bieżącej pozycji."},
    // The function pockets: their pictures carry no name.
    {40, "Zakupy (Alt+F1)", 2200, "Faktury zakupu, ich korekty i zamówienia do dostawców."},
    {41, "Sprzedaż (Alt+F2)", 2300, "Faktury VAT, rachunki, paragony, ich korekty i zamówienia klientów."},
    {42, "Przyjęcia magazynowe (Alt+F3)", 3400, "PZ, PC, ZZ, ZO, PW i MP."},
    {43, "Wydania magazynowe (Alt+F4)", 3200, "WZ, ZD, ZC, RW, MR i RO."},
    {44, "Inne dokumenty (Alt+F5)", 2800, "Likwidacje, spisy z natury, korekty magazynowe, przeceny."},
};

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
    FlhTable table;
    for (std::size_t i = 0; i < count; ++i) {
        const Balloon& b = balloons[i];
        if (std::size_t(b.number) >= table.size()) table.resize(std::size_t(b.number) + 1);
        FlhRecord& r = table[std::size_t(b.number)];
        r.number = int16(b.number);
        r.on = true;
        r.title = QString::fromUtf8(b.title);
        r.width = float(b.width);
        r.text = QString::fromUtf8(b.text);
        r.extWidth = 3600;
        r.extHeight = 1500;
        r.buttons = 7;
        r.pointerX = 150;
        r.pointerY = 150;
    }
    QFile out(path);
    const QByteArray bytes = flhEncode(table);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "tipserver_helpfiles: %s: %s\n", qPrintable(path), qPrintable(out.errorString()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "użycie: tipserver_helpfiles <katalog pomocy>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    const bool ok = write(folder + QStringLiteral("/Dokument.FLH"), kDokument, std::size(kDokument))
        && write(folder + QStringLiteral("/Solvshell.FLH"), kSolvshell, std::size(kSolvshell))
        && write(folder + QStringLiteral("/reportdesk.FLH"), kReportdesk, std::size(kReportdesk));
    return ok ? 0 : 1;
}
