// demosound: runs every test of the diagnostics program (the document totals, the stock
// history, the duplicates, the lots, the reservations, the kits and blocks, the contractor
// versions and the settlement sums) on a copy of a data set, and tells every record the run
// changed. A sound data set is one the diagnostics leave as it is.
//
//   demosound <program folder>      0: nothing to correct; 1: the run changed the records told
//
// The program folder holds Solvshell.ini, which names the data and index folders. The set
// itself is never written: its tables and indexes are copied into a temporary folder first.

#include "programs/checkup/AA_EVNT.h"
#include "programs/checkup/AP_INIT.h"

#include "trade/T3_HIST.h"
#include "trade/T3_ROZL.h"
#include "trade/T3_VAT.h"

#include "data/BQ_FILE.h"
#include "data/CB_ENGINE.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "platform/system/sysclock.h"
#include "platform/text/cp1250.h"
#include "platform/text/winpath.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"
#include "ui/fwstart.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <vector>

namespace {

QString posixFolder(const QString& settingsFolder)
{
    return winpath::toPosix(ut7cutSlash(settingsFolder), fl4programFolder());
}

// The names and places of a table's fields, from its header.
struct Layout {
    int headerLength = 0, recordLength = 0;
    std::int32_t records = 0;
    std::vector<std::pair<QString, std::pair<int, int>>> fields; // name, offset in the record, length
};

Layout layoutOf(const QByteArray& dbf)
{
    Layout l;
    if (dbf.size() < 32) return l;
    const auto u16 = [&](int at) { return int(quint8(dbf[at])) | int(quint8(dbf[at + 1])) << 8; };
    l.records = std::int32_t(u16(4) | u16(6) << 16);
    l.headerLength = u16(8);
    l.recordLength = u16(10);
    int offset = 1;
    if (l.headerLength > dbf.size() || l.recordLength <= 0) return Layout{};
    for (int at = 32; at + 32 <= l.headerLength && dbf[at] != '\r'; at += 32) {
        const int length = quint8(dbf[at + 16]);
        l.fields.push_back({QString::fromLatin1(dbf.mid(at, 11).constData()), {offset, length}});
        offset += length;
    }
    return l;
}

// What the run changed in one table: a line for the table, and one for each of the first
// changed records with the fields that changed.
QStringList changes(const QString& name, const QByteArray& before, const QByteArray& after)
{
    QStringList told;
    const Layout a = layoutOf(before), b = layoutOf(after);
    if (a.recordLength == 0 || a.headerLength != b.headerLength || a.recordLength != b.recordLength) {
        if (before != after) told << QStringLiteral("%1: zmieniony nagłówek tabeli").arg(name);
        return told;
    }
    std::int32_t changed = 0;
    QStringList first;
    // (The header's date of the last change does not count.)
    if (before.mid(a.headerLength) == after.mid(b.headerLength)) return told;
    for (std::int32_t r = 0; r < std::max(a.records, b.records); ++r) {
        const qsizetype at = a.headerLength + qsizetype(r) * a.recordLength;
        const QByteArray x = before.mid(at, a.recordLength), y = after.mid(at, a.recordLength);
        if (x == y) continue;
        ++changed;
        if (first.size() >= 5) continue;
        QStringList fields;
        if (x.size() != y.size()) {
            fields << QStringLiteral("nowy rekord");
            for (const auto& [field, place] : a.fields)
                if (const QString v = cp1250::toUnicode(y.mid(place.first, place.second)).trimmed(); !v.isEmpty())
                    fields << QStringLiteral("%1 \"%2\"").arg(field, v);
        } else {
            if (x[0] != y[0]) fields << QStringLiteral("(znak usunięcia)");
            for (const auto& [field, place] : a.fields)
                if (x.mid(place.first, place.second) != y.mid(place.first, place.second))
                    fields << QStringLiteral("%1 \"%2\" -> \"%3\"")
                                  .arg(field, cp1250::toUnicode(x.mid(place.first, place.second)).trimmed(),
                                       cp1250::toUnicode(y.mid(place.first, place.second)).trimmed());
        }
        first << QStringLiteral("  rekord %1: %2").arg(r + 1).arg(fields.join(QStringLiteral(", ")));
    }
    if (changed > 0) told << QStringLiteral("%1: %2 zmienionych rekordów").arg(name).arg(changed) << first;
    return told;
}

std::map<QString, QByteArray> tables(const QString& folder)
{
    std::map<QString, QByteArray> bytes;
    const QDir d(folder);
    for (const QString& f : d.entryList(
             {QStringLiteral("*.DBF"), QStringLiteral("*.dbf"), QStringLiteral("*.FPT"), QStringLiteral("*.fpt")},
             QDir::Files)) {
        QFile file(d.filePath(f));
        if (file.open(QIODevice::ReadOnly)) bytes[f.toUpper()] = file.readAll();
    }
    return bytes;
}

bool copyFiles(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    for (const QString& f : QDir(from).entryList(QDir::Files))
        if (!QFile::copy(from + QLatin1Char('/') + f, to + QLatin1Char('/') + f)) return false;
    return true;
}

int fail(const QString& why)
{
    std::fprintf(stderr, "demosound: %s\n", qPrintable(why));
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) return fail(QStringLiteral("użycie: demosound <folder programu>"));
    registerProgram([](int16&, int16&, int16&, int16& result) { result = 0; }, [] {});
    fl4setRightCheck([](int right) { return right == 0; });
    ib7seam::enable();
    ib7seam::setDefault(IB7_OK);
    a4setAllRights();
    fl4setProgramFolder(QDir(args[1]).absolutePath());
    fl4readIni();
    const QString data = posixFolder(fl4.dataFolder), indexes = posixFolder(fl4.indexFolder);
    if (!QFile::exists(data + QStringLiteral("/DOKUMENT.DBF")))
        return fail(QStringLiteral("folder danych %1 nie zawiera tabel").arg(data));

    // The copy: a program folder of its own whose settings name the copied folders.
    QTemporaryDir dir;
    const QString copy = dir.path();
    if (!copyFiles(data, copy + QStringLiteral("/DANE")) || !copyFiles(indexes, copy + QStringLiteral("/INDEKSY")))
        return fail(QStringLiteral("nie można skopiować zbioru danych do %1").arg(copy));
    QDir().mkpath(copy + QStringLiteral("/program"));
    QDir().mkpath(copy + QStringLiteral("/TEMP"));
    {
        QFile ini(copy + QStringLiteral("/program/Solvshell.ini"));
        const QString text = QStringLiteral("[Solvanta]\r\nKatalogDanych=%1/DANE\\\r\nKatalogIndeksów=%1/INDEKSY\\\r\n"
                                            "KatalogLokalny=%1/TEMP\\\r\nStanowisko=DIAGN\r\n")
                                 .arg(copy);
        if (!ini.open(QIODevice::WriteOnly) || ini.write(cp1250::fromUnicode(text)) < 0)
            return fail(QStringLiteral("nie można zapisać ustawień kopii"));
    }
    const std::map<QString, QByteArray> before = tables(copy + QStringLiteral("/DANE"));

    // The diagnostics' own start of its tables, and one run of every test from the first day.
    // The clock stands, so that the boxes' pauses take no time.
    sysclock::setNow(sysclock::now());
    fl4setProgramFolder(copy + QStringLiteral("/program"));
    fl4readIni();
    fileOptions = FL4_NOBOX | FL4_QUIET;
    z4initEngine();
    chkResetForTests();
    for (int tries = 0; chk4OpenTables(); ++tries)
        if (tries >= 20) return fail(QStringLiteral("nie można otworzyć tabel kopii"));
    his4LoadFifoLifo(); // the order the set chose
    vat4Load();
    roz4LoadOrder();
    chkMask = 255 | 512 | 1024;
    chkStockControl = -1;
    ib7seam::answer(IB7_YES);
    if (chk4Run(QString()) != 1) return fail(QStringLiteral("diagnostyka nie została uruchomiona"));
    z4flush(0);
    z4unlockAll();
    z4closeAll();

    QStringList told;
    const std::map<QString, QByteArray> after = tables(copy + QStringLiteral("/DANE"));
    for (const auto& [name, bytes] : after) {
        const auto was = before.find(name);
        if (was == before.end())
            told << QStringLiteral("%1: nowa tabela").arg(name);
        else if (name.endsWith(QLatin1String(".DBF")))
            told << changes(name, was->second, bytes);
        else if (was->second != bytes)
            told << QStringLiteral("%1: zmienione notatki").arg(name);
    }
    for (const QString& line : told) std::fprintf(stderr, "demosound: %s\n", qPrintable(line));
    if (!told.isEmpty()) return 1;
    std::printf("demosound: diagnostyka nie znalazła nic do poprawienia\n");
    return 0;
}
