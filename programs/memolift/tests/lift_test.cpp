// memolift as the upgrader starts it: no arguments, the folder from the hand-over file of
// the user's settings folder, the side tables and the lifted tables read back through the
// engine, a second run from the kept copies, the current version's folder refused.

#include "programs/memolift/lift.h"
#include "programs/memolift/notes.h"

#include "platform/engine/c4.h"
#include "platform/text/ini.h"
#include "platform/text/winpath.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace memolift;

namespace {

void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A previous version's table of three fields (NAZWA C 8, OPIS M 10, ILE N 3) with its memo
// file: a note (or none) a record, the second record deleted.
void table(const QString& folder, const QString& name, const std::vector<QByteArray>& notes)
{
    QByteArray memo(kBlock, '\0');
    QByteArray dbf = dbfHead(char(0x83), QDate(2001, 5, 4), std::uint32_t(notes.size()),
                             {{"NAZWA", 'C', 8}, {"OPIS", 'M', 10}, {"ILE", 'N', 3}});
    for (std::size_t i = 0; i < notes.size(); ++i) {
        QByteArray block = "0";
        if (!notes[i].isEmpty()) {
            block = QByteArray::number(memo.size() / kBlock);
            QByteArray b = notes[i] + "\x1a\x1a";
            memo += b + QByteArray((kBlock - b.size() % kBlock) % kBlock, ' ');
        }
        dbf += QByteArray(i == 1 ? "*" : " ")
            + QByteArray("rek").append(QByteArray::number(int(i + 1))).leftJustified(8) + block.rightJustified(10)
            + QByteArray("  7");
    }
    put(folder + name.toLower() + ".dbf", dbf + '\x1a');
    put(folder + name.toLower() + ".dbt", memo);
}

struct Station {
    QTemporaryDir home, data;
    Station() { QDir().mkpath(home.path() + "/solvanta"); }
    QString folder() const { return data.path() + '/'; }
    QString handOver() const { return home.path() + "/solvanta/MIRVA.INI"; }
    int run()
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", home.path());
        p.setProcessEnvironment(env);
        p.start(MEMOLIFT_EXE, {});
        EXPECT_TRUE(p.waitForFinished(60000));
        return p.exitCode();
    }
    QString status() const { return ini::readString(handOver(), "Konwerter", "Status"); }
};

// The records of a table file through the engine, without an index: each field's text (the
// test's texts are written in UTF-8).
std::vector<QStringList> records(const QString& path)
{
    std::vector<QStringList> rows;
    CODE4* c = d4init_v();
    code4autoOpen(c, 0);
    if (DATA4* d = d4open(c, QFile::encodeName(path).constData())) {
        for (long r = 1; r <= d4recCountDo(d); ++r) {
            d4go(d, r);
            QStringList row{d4deleted(d) ? "*" : " "};
            for (int n = 1; n <= d4numFields(d); ++n)
                row << QString::fromUtf8(f4ptr(d4fieldJVB(d, n)), int(f4len(d4fieldJVB(d, n)))).trimmed();
            rows.push_back(row);
        }
    }
    code4initUndo(c);
    return rows;
}

TEST(MemoLiftProgram, LiftsTheFoldersNotesAndRunsAgainFromTheKeptTables)
{
    Station s;
    const QByteArray longNote = QByteArray(620, 'x');
    table(s.folder(), "Faktury", {"Zapłacono gotówką", "notatka usuniętego", ""});
    table(s.folder(), "Rozlicz", {"", ""});
    table(s.folder(), "Tow_hurt", {longNote});
    // No contractors table in this folder: it is passed over.
    const QByteArray keptFaktury = bytesOf(s.folder() + "faktury.dbf");
    ini::writeString(s.handOver(), "Solvanta", "KatalogDanych", QDir::toNativeSeparators(s.folder()));
    ini::writeString(s.handOver(), "Konwerter", "Status", "0");
    for (int pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE(pass);
        ASSERT_EQ(s.run(), 0);
        EXPECT_EQ(s.status(), "1");
        struct Side {
            const char* file;
            std::vector<QStringList> rows; // deletion mark, REC, M1, M2, M3
        };
        const Side sides[] = {
            {"FAKTURYM.DBF", {{" ", "1", "Zapłacono gotówką", "", ""}, {" ", "2", "notatka usuniętego", "", ""}}},
            {"ROZLICZM.DBF", {}},
            {"TOW_HURM.DBF", {{" ", "1", QString(200, 'x'), QString(200, 'x'), QString(200, 'x')}}},
        };
        for (const Side& side : sides) {
            SCOPED_TRACE(side.file);
            EXPECT_EQ(records(s.folder() + side.file), side.rows);
        }
        EXPECT_FALSE(QFile::exists(s.folder() + "OSOBYM.DBF"));
        // The lifted table: every record in its place, the deleted one still deleted, the
        // memo field a blank character field.
        EXPECT_EQ(records(s.folder() + "faktury.dbf"),
                  (std::vector<QStringList>{{" ", "rek1", "", "7"}, {"*", "rek2", "", "7"}, {" ", "rek3", "", "7"}}));
        EXPECT_EQ(bytesOf(s.folder() + "faktury.V2"), keptFaktury);
        // What a later stage did to the table is undone by the next run.
        put(s.folder() + "faktury.dbf", "zepsuta tabela");
    }
}

TEST(MemoLiftProgram, RefusesTheCurrentVersionsFolderAndAMissingOne)
{
    Station s;
    table(s.folder(), "Osoby", {"notatka"});
    put(s.folder() + "Dokument.DBF", dbfHead('\x03', QDate(2024, 1, 1), 0, {{"IDF", 'N', 7}}) + '\x1a');
    const QByteArray before = bytesOf(s.folder() + "osoby.dbf");
    for (const QString& folder : {s.folder(), QString(), s.folder() + "nie_ma/"}) {
        SCOPED_TRACE(folder.toStdString());
        ini::writeString(s.handOver(), "Solvanta", "KatalogDanych", folder);
        ini::writeString(s.handOver(), "Konwerter", "Status", "0");
        EXPECT_EQ(s.run(), 1);
        EXPECT_EQ(s.status(), "0");
    }
    EXPECT_EQ(bytesOf(s.folder() + "osoby.dbf"), before);
    EXPECT_FALSE(QFile::exists(s.folder() + "OSOBYM.DBF"));
    EXPECT_FALSE(QFile::exists(s.folder() + "osoby.V2"));
    // A table of the current format (its notes in a memo file of another kind) is left as it is.
    QFile::remove(s.folder() + "Dokument.DBF");
    QByteArray current = before;
    current[0] = '\xf5';
    put(s.folder() + "osoby.dbf", current);
    ini::writeString(s.handOver(), "Solvanta", "KatalogDanych", s.folder());
    EXPECT_EQ(s.run(), 1);
    EXPECT_EQ(bytesOf(s.folder() + "osoby.dbf"), current);
    EXPECT_FALSE(QFile::exists(s.folder() + "osoby.V2"));
}

} // namespace

namespace {

// A later stage's rebuild of the table stopped between the steps of its exchange: the
// lifted table renamed to its backup beside the unfinished new one (TMP_REP), and at the
// last step the new memo under the table's name.
void stopRebuildAt(const QString& folder, const QString& table, int step)
{
    const QString file = winpath::findInFolder(folder, table + ".DBF");
    ASSERT_FALSE(file.isEmpty());
    put(folder + "TMP_REP.DBF", bytesOf(file).left(200));
    put(folder + "TMP_REP.FPT", QByteArray(512, '\0'));
    ASSERT_TRUE(QFile::rename(file, folder + table + ".BCK"));
    if (step == 3) ASSERT_TRUE(QFile::rename(folder + "TMP_REP.FPT", folder + table + ".FPT"));
}

} // namespace

// The tables memolift decides on by their names, each found waiting as the backup of a
// rebuild stopped at each step of its exchange: the documents table is lifted again from
// its kept copy with every note (not passed over as missing), and a current version's
// documents table that waits so still keeps the folder from being touched.
TEST(MemoLiftProgram, ATableWaitingAsTheBackupOfAStoppedRebuildIsTakenForTheTable)
{
    for (const int step : {1, 2, 3}) {
        SCOPED_TRACE(step);
        {
            Station s;
            table(s.folder(), "Faktury", {"Zapłacono gotówką", "notatka usuniętego", "trzecia"});
            ASSERT_TRUE(liftFolder(s.folder()).ok);
            QFile::remove(s.folder() + "FAKTURYM.DBF");
            stopRebuildAt(s.folder(), "Faktury", step);
            const Outcome r = liftFolder(s.folder());
            EXPECT_TRUE(r.ok);
            EXPECT_TRUE(r.lines.filter("Faktury: brak tabeli").isEmpty()) << r.lines.join('|').toStdString();
            EXPECT_EQ(r.lines.filter("Faktury: naprawa bazy została przerwana").size(), 1);
            EXPECT_EQ(records(s.folder() + "FAKTURYM.DBF"),
                      (std::vector<QStringList>{{" ", "1", "Zapłacono gotówką", "", ""},
                                                {" ", "2", "notatka usuniętego", "", ""},
                                                {" ", "3", "trzecia", "", ""}}));
            EXPECT_EQ(
                records(winpath::findInFolder(s.folder(), "Faktury.DBF")),
                (std::vector<QStringList>{{" ", "rek1", "", "7"}, {"*", "rek2", "", "7"}, {" ", "rek3", "", "7"}}));
            for (const char* left : {"TMP_REP.DBF", "TMP_REP.FPT", "Faktury.BCK", "Faktury.FPT"})
                EXPECT_TRUE(winpath::findInFolder(s.folder(), left).isEmpty()) << left;
        }
        {
            Station s;
            table(s.folder(), "Osoby", {"notatka"});
            put(s.folder() + "Dokument.DBF", dbfHead('\x03', QDate(2024, 1, 1), 0, {{"IDF", 'N', 7}}) + '\x1a');
            const QByteArray before = bytesOf(s.folder() + "osoby.dbf");
            stopRebuildAt(s.folder(), "DOKUMENT", step);
            EXPECT_FALSE(liftFolder(s.folder()).ok);
            EXPECT_EQ(bytesOf(s.folder() + "osoby.dbf"), before);
            EXPECT_FALSE(QFile::exists(s.folder() + "OSOBYM.DBF"));
        }
    }
}
