// Writes the balloon files the installation brings along, through the tip server's own
// writer: the help folder's Dokument.FLH with the balloons of the documents program's
// fast icons (their Tags' balloon numbers).
//
//   tipserver_helpfiles <help folder>

#include "programs/tipserver/FlyHelp.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstdio>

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
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "użycie: tipserver_helpfiles <katalog pomocy>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    FlhTable table;
    for (const Balloon& b : kDokument) {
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
    QFile out(folder + QStringLiteral("/Dokument.FLH"));
    const QByteArray bytes = flhEncode(table);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "tipserver_helpfiles: %s\n", qPrintable(out.errorString()));
        return 1;
    }
    return 0;
}
