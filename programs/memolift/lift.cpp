#include "programs/memolift/lift.h"

#include "programs/memolift/notes.h"

#include "platform/engine/repairfiles.h"

#include "platform/system/sysclock.h"
#include "platform/text/ini.h"
#include "platform/text/winpath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace memolift {

namespace {

struct Table {
    const char* name; // as the previous version names it
    const char* side; // its side table
};
// The goods table's own name is what the side table rule would give it; its notes go to
// TOW_HURM, as the second stage expects.
const Table kTables[]
    = {{"Faktury", "FAKTURYM"}, {"Rozlicz", "ROZLICZM"}, {"Osoby", "OSOBYM"}, {"Tow_hurt", "TOW_HURM"}};

// The memo files of the suite's tables, which a rebuild of the upgrader moves with them.
constexpr const char* kMemoExtension = "FPT";

// A table of the folder whose rebuild (the upgrader's, after this program) was stopped
// between its steps waits as its backup: it is put back before anything decides on the
// table by its name, so a table that is there is never passed over as missing.
void mendInterruptedRepair(const QString& folder, const QString& name, QStringList& lines)
{
    const repairfiles::Mended m = repairfiles::mend(folder, name, QLatin1String(kMemoExtension));
    if (m.restored)
        lines << name + QStringLiteral(": naprawa bazy została przerwana, przywróciłem pierwotną bazę z kopii ")
                + QFileInfo(m.backup).fileName();
    if (m.removedUnfinished)
        lines << QStringLiteral("Usunąłem niedokończony plik naprawy ") + QFileInfo(m.unfinished).fileName();
}

// The entry of the folder of that name in any letter case, or the name as written.
QString entry(const QString& folder, const QString& name)
{
    const QString found = winpath::findInFolder(folder, name);
    return found.isEmpty() ? folder + name : found;
}

bool readAll(const QString& path, QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    bytes = f.readAll();
    return f.error() == QFileDevice::NoError;
}

// Writes the file whole under a temporary name, brings it to the disk and only then puts
// it in place: a process stopped at any moment leaves the old file or the new one.
bool writeWhole(const QString& path, const QByteArray& bytes)
{
    const QString tmp = path + QStringLiteral(".tmp");
    {
        QFile f(tmp);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        if (f.write(bytes) != bytes.size() || !f.flush() || ::fsync(f.handle()) != 0) {
            f.close();
            QFile::remove(tmp);
            return false;
        }
    }
    if (::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(tmp);
        return false;
    }
    const int dir = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

// The table as the engine reads it: a plain dBASE III table whose memo fields are blank
// character fields of the same width (their block numbers mean nothing without the memo
// file), every record kept in its place with its deletion mark.
QByteArray plainTable(const QByteArray& original, const Layout& layout)
{
    QByteArray t = original;
    t[0] = '\x03';
    for (std::size_t i = 0; i < layout.fields.size(); ++i) {
        const Field& f = layout.fields[i];
        if (f.type != 'M') continue;
        t[qsizetype(32 + 32 * i + 11)] = 'C';
        for (std::int64_t rec = 0; rec < layout.records; ++rec)
            t.replace(layout.headerLength + qsizetype(rec) * layout.recordLength + f.offset, f.length,
                      QByteArray(f.length, ' '));
    }
    return t;
}

bool liftTable(const QString& folder, const Table& table, QStringList& lines)
{
    const QString name = QString::fromLatin1(table.name);
    mendInterruptedRepair(folder, name, lines);
    const QString dbf = winpath::findInFolder(folder, name + QStringLiteral(".dbf"));
    if (dbf.isEmpty()) {
        lines << name + QStringLiteral(": brak tabeli, pominięta");
        return true;
    }
    const QFileInfo info(dbf);
    const QString base = info.completeBaseName();
    const QString kept = entry(folder, base + QStringLiteral(".V2"));
    QByteArray original;
    const bool keptBefore = QFileInfo::exists(kept);
    if (!readAll(keptBefore ? kept : dbf, original)) {
        lines << name + QStringLiteral(": nie mogę odczytać tabeli ") + QFileInfo(keptBefore ? kept : dbf).fileName();
        return false;
    }
    // Only a dBASE III table (with or without its memo file) is the previous version's: a
    // table of the current format keeps its notes in a memo file this program does not read.
    if (original.isEmpty() || (original[0] != '\x83' && original[0] != '\x03')) {
        lines << name + QStringLiteral(": to nie jest tabela dBASE III poprzedniej wersji");
        return false;
    }
    if (!keptBefore && !writeWhole(kept, original)) {
        lines << name + QStringLiteral(": nie mogę zachować kopii tabeli");
        return false;
    }
    const std::optional<Layout> layout = dbfLayout(original);
    QByteArray memo;
    const QString dbt = winpath::findInFolder(folder, base + QStringLiteral(".dbt"));
    if (!dbt.isEmpty() && !readAll(dbt, memo)) {
        lines << name + QStringLiteral(": nie mogę odczytać pliku notatek");
        return false;
    }
    const std::optional<std::vector<Note>> notes = tableNotes(original, memo, "OPIS");
    if (!layout || !notes) {
        lines << name + QStringLiteral(": to nie jest tabela z notatkami OPIS");
        return false;
    }
    for (const Note& n : *notes)
        if (n.text.size() > kNoteRoom)
            lines << name
                    + QStringLiteral(": notatka rekordu %1 ma %2 znaków, przeniesione pierwsze %3")
                          .arg(n.rec)
                          .arg(n.text.size())
                          .arg(kNoteRoom);
    const QString side = entry(folder, QString::fromLatin1(table.side) + QStringLiteral(".DBF"));
    if (!writeWhole(side, sideTable(*notes, sysclock::today())) || !writeWhole(dbf, plainTable(original, *layout))) {
        lines << name + QStringLiteral(": błąd zapisu");
        return false;
    }
    lines << name + QStringLiteral(": %1 rekordów, %2 notatek").arg(layout->records).arg(notes->size());
    return true;
}

} // namespace

Outcome liftFolder(const QString& folderText)
{
    Outcome r;
    const QString folder = QDir::cleanPath(winpath::resolve(folderText)) + QLatin1Char('/');
    if (folderText.trimmed().isEmpty() || !QFileInfo(folder).isDir()) {
        r.lines << QStringLiteral("Brak katalogu danych: ") + folderText;
        return r;
    }
    // The current version's data would be damaged by a conversion meant for the previous one
    // (its documents table too when a repair of it was stopped midway).
    QStringList mended;
    mendInterruptedRepair(folder, QStringLiteral("DOKUMENT"), mended);
    r.lines << mended;
    if (!winpath::findInFolder(folder, QStringLiteral("DOKUMENT.DBF")).isEmpty()) {
        r.lines << QStringLiteral("Katalog ") + folderText
                + QStringLiteral(" zawiera dane bieżącej wersji (DOKUMENT.DBF): nic nie zmieniono");
        return r;
    }
    r.ok = true;
    for (const Table& t : kTables) r.ok = liftTable(folder, t, r.lines) && r.ok;
    return r;
}

int run(const QString& handOverFile)
{
    // The folder is read before anything else: the upgrader puts its own data folder back
    // into the same key once the wait for this program is over.
    const QString folder = ini::readString(handOverFile, QStringLiteral("Solvanta"), QStringLiteral("KatalogDanych"));
    const Outcome r = liftFolder(folder);
    for (const QString& line : r.lines) std::fprintf(stderr, "memolift: %s\n", line.toLocal8Bit().constData());
    if (!r.ok) return 1;
    ini::writeString(handOverFile, QStringLiteral("Konwerter"), QStringLiteral("Status"), QStringLiteral("1"));
    return 0;
}

} // namespace memolift
