// The import between workstations, each a process of its own on the test's data folder:
// an import stopped dead in its second part, before its IMPORT record or before its
// commit, then another workstation's save, then the next start's roll-back, after which
// the file imports once; and a workstation saving invoices on the same goods all through
// an import.

#include "import_fixture.h"

#include "trade/tests/save_scenes.h"

#include "platform/testsupport/peer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QThread>

namespace {

using namespace importtest;
using testsupport::PeerProcess;

class ImpStations : public ImportFixture {
protected:
    bool withImportTable() const override { return true; }
    QString file, boxScript, saverScript, removedScript, formScript;

    void SetUp() override
    {
        ImportFixture::SetUp();
        // The sender of the file, its id from the contractors' counter (the workstations
        // check the counter against the table).
        const std::int32_t sender = c4NextCounter(hOsoby, 1);
        ASSERT_GT(sender, 0);
        addSender(sender);
        mag4InitTable();
        ib7seam::answer(IB7_YES); // the valuation's question of the data set's first start, and its confirmation
        ib7seam::answer(IB7_YES);
        his4LoadFifoLifo();
        // The tables are the workstations' from here on.
        b4_EndSet(-1);
        fl4closeAll();
        // A purchase invoice of six lines (its two goods at the data set's rate), D chosen and
        // the first warehouse.
        file = writeFile(QStringLiteral("faktura.txp"), variant(5, 101, 6));
        boxScript = writeFile(QStringLiteral("boxes.txt"), "default OK\n");
        // The saving workstation tries again while the section is held (or is told that a
        // stopped workstation's section was removed).
        saverScript = writeFile(QStringLiteral("retry.txt"), "default Yes\n");
        removedScript = writeFile(QStringLiteral("removed.txt"), "default OK\n");
        QByteArray forms;
        for (int i = 0; i < 20; ++i) forms += "ImMagFrm key magazyny KEY_RETURN\n";
        formScript = writeFile(QStringLiteral("forms.txt"), forms);
    }
    bool startImporter(PeerProcess& p, const QString& killPoint = QString(), QStringList env = {})
    {
        if (env.isEmpty()) env << QStringLiteral("SUITE_IB7_SCRIPT=") + boxScript;
        env << QStringLiteral("SUITE_FORM_SCRIPT=") + formScript;
        if (!killPoint.isEmpty()) env << QStringLiteral("SUITE_KILL_POINT=") + killPoint;
        if (!p.start(QStringLiteral("import_peer"), {dir.path(), QStringLiteral("STAN1"), QStringLiteral("Demo")}, env))
            return false;
        return p.readLine().value_or(QString()) == QLatin1String("ready")
            && p.ask(QStringLiteral("open")) == QLatin1String("opened 1");
    }
    bool startSaver(PeerProcess& p)
    {
        return p.start(QStringLiteral("save_peer"), {dir.path(), QStringLiteral("STAN2"), QStringLiteral("Ewa")},
                       {QStringLiteral("SUITE_IB7_SCRIPT=") + removedScript})
            && p.readLine().value_or(QString()) == QLatin1String("ready")
            && p.ask(QStringLiteral("open")) == QLatin1String("opened 1");
    }
    // What the data folder holds of the file: the live documents made of it, their lines
    // and its IMPORT records.
    struct Held {
        int documents = 0, lines = 0, records = 0;
    };
    Held held()
    {
        Held h;
        EXPECT_TRUE(tradetest::openTablesWith({[] { return dbf4openImport(hImport, 0); }}));
        std::vector<std::int32_t> ids;
        for (std::int32_t r = 1; r <= z4recCount(hDokument); ++r) {
            z4go(hDokument, r);
            if (z4deleted(hDokument) != 0) continue;
            if (z4readStr(hDokument, z4fieldNumber(hDokument, QStringLiteral("NUMER2")))
                != QLatin1String("FVat FV/1/99"))
                continue;
            ++h.documents;
            ids.push_back(z4readLong(hDokument, z4fieldNumber(hDokument, QStringLiteral("IDF"))));
        }
        for (std::int32_t r = 1; r <= z4recCount(hTowDok); ++r) {
            z4go(hTowDok, r);
            const std::int32_t idf = z4readLong(hTowDok, z4fieldNumber(hTowDok, QStringLiteral("IDF")));
            if (z4deleted(hTowDok) == 0 && std::find(ids.begin(), ids.end(), idf) != ids.end()) ++h.lines;
        }
        for (std::int32_t r = 1; r <= z4recCount(hImport); ++r) {
            z4go(hImport, r);
            if (z4deleted(hImport) == 0 && z4readLong(hImport, z4fieldNumber(hImport, QStringLiteral("ID"))) == 101)
                ++h.records;
        }
        fl4closeAll();
        return h;
    }
};

TEST_F(ImpStations, AnImportStoppedDeadIsTakenBackAfterTheOtherWorkstationsSave)
{
    // Six lines by two: three parts; stopped after the first line of the second part,
    // before the IMPORT record and before the commit.
    for (const char* point : {"import-line:3", "import-record:1", "import-commit:1"}) {
        SCOPED_TRACE(point);
        {
            PeerProcess importer;
            ASSERT_TRUE(startImporter(importer, QString::fromLatin1(point)));
            EXPECT_EQ(importer.ask(QStringLiteral("import ") + file + QStringLiteral(" 2")), QString());
            importer.waitForExit(20000);
            EXPECT_EQ(importer.exitStatus(), QProcess::CrashExit);
        }
        // The other workstation saves once the stopped one's section has run out.
        {
            PeerProcess saver;
            ASSERT_TRUE(startSaver(saver));
            EXPECT_TRUE(saver.ask(QStringLiteral("expire 1")).startsWith(QStringLiteral("expired ")));
            EXPECT_TRUE(saver.ask(QStringLiteral("invoice 2 2")).startsWith(QStringLiteral("saved 0 ")));
        }
        // The next start takes the import back: nothing of the file is left; then it imports once.
        PeerProcess importer;
        ASSERT_TRUE(startImporter(importer));
        EXPECT_EQ(importer.ask(QStringLiteral("check")), QStringLiteral("checked 1"));
        importer.finish();
        const Held back = held();
        EXPECT_EQ(back.documents, 0);
        EXPECT_EQ(back.lines, 0);
        EXPECT_EQ(back.records, 0);
        ASSERT_TRUE(startImporter(importer));
        EXPECT_EQ(importer.ask(QStringLiteral("import ") + file + QStringLiteral(" 2")), QStringLiteral("imported 1"));
        EXPECT_EQ(importer.ask(QStringLiteral("import ") + file + QStringLiteral(" 2")), QStringLiteral("imported 0"));
        importer.finish();
        const Held once = held();
        EXPECT_EQ(once.documents, 3);
        EXPECT_EQ(once.lines, 6);
        EXPECT_EQ(once.records, 1);
        // For the next point the file's record and documents go (as a person deletes them).
        ASSERT_TRUE(tradetest::openTablesWith({[] { return dbf4openImport(hImport, 0); }}));
        for (dbHndl h : {hImport, hDokument})
            for (std::int32_t r = 1; r <= z4recCount(h); ++r) {
                z4go(h, r);
                const bool ours = h == hImport
                    ? z4readLong(h, z4fieldNumber(h, QStringLiteral("ID"))) == 101
                    : z4readStr(h, z4fieldNumber(h, QStringLiteral("NUMER2"))) == QLatin1String("FVat FV/1/99");
                if (ours && z4deleted(h) == 0) {
                    z4delete(h);
                    z4flush(h);
                }
            }
        fl4closeAll();
    }
}

TEST_F(ImpStations, WhileAnotherWorkstationSavesTheBoxNamesItNoWritesNothingAndYesAfterItsEndImports)
{
    // This process stands for a workstation in the middle of a save: it holds the
    // documents section.
    b4_resetForTests();
    b4_Enable(1);
    ASSERT_GT(b4_Open(), 0);
    QString user = QStringLiteral("Ewa Nowak"), station = QStringLiteral("STAN2");
    std::int16_t minutes = 4;
    ASSERT_EQ(b4_BeginSet(B4_DOK, minutes, user, station, QStringLiteral("FV 12/2024")), 0);
    const QString script = writeFile(QStringLiteral("no.txt"), "No\ndefault OK\n"),
                  log = dir.path() + QStringLiteral("/box.log");
    PeerProcess importer;
    ASSERT_TRUE(startImporter(importer, QString(),
                              {QStringLiteral("SUITE_IB7_SCRIPT=") + script, QStringLiteral("SUITE_IB7_LOG=") + log}));
    EXPECT_EQ(importer.ask(QStringLiteral("import ") + file + QStringLiteral(" 2")), QStringLiteral("imported 0"));
    bool named = false;
    for (const ib7seam::Box& box : ib7seam::readLog(log))
        if (box.title == QStringLiteral("Chwilowo zablokowana możliwość zapisu dokumentu, czy spróbować jeszcze raz?"))
            named = box.description
                == QStringLiteral("Zapis dokumentu w tej chwili jest niemożliwy, gdyś ktoś inny (Ewa Nowak, stanowisko "
                                  "STAN2) właśnie zapisuje jakiś dokument. Proszę chwilę poczekać i ponowić próbę.");
    EXPECT_TRUE(named);
    // Tried again, the box answered Yes while the save goes on; the save over, the next Yes
    // imports, once: the refused one wrote nothing.
    const auto retries = [&] {
        int n = 0;
        for (const ib7seam::Box& box : ib7seam::readLog(log))
            n += box.title.startsWith(QStringLiteral("Chwilowo zablokowana")) ? 1 : 0;
        return n;
    };
    EXPECT_EQ(importer.ask(QStringLiteral("yes")), QStringLiteral("yes"));
    importer.send(QStringLiteral("import ") + file + QStringLiteral(" 2"));
    QDeadlineTimer until(testsupport::kAnswerMs);
    while (retries() < 3 && !until.hasExpired()) QThread::msleep(20);
    ASSERT_GE(retries(), 3) << "the box asked again while the section is held";
    b4_EndSet(B4_DOK);
    EXPECT_EQ(importer.readLine().value_or(QString()), QStringLiteral("imported 1"));
    importer.finish();
    EXPECT_EQ(held().documents, 3);
}

TEST_F(ImpStations, AWorkstationSavingAllThroughTheImportKeepsTheStockOfBoth)
{
    // A sales settlement made an invoice V (first in the list) on goods A and B, while the
    // other workstation saves invoices of the same goods; then the same work one after the
    // other in a copy of the folder, the reference.
    QByteArray b;
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        b = f.readAll();
    }
    b.replace("|TGMX|2|5  |", "|TGMX|2|2  |");
    writeFile(QStringLiteral("faktura.txp"), b);
    QTemporaryDir reference;
    QDir().mkpath(reference.path() + QStringLiteral("/DANE"));
    for (const QString& name : QDir(dir.path() + QStringLiteral("/DANE")).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(dir.path() + QStringLiteral("/DANE/") + name,
                                reference.path() + QStringLiteral("/DANE/") + name));
    const QString work = dir.path();
    const auto run = [&](const QString& folder, bool atOnce) {
        PeerProcess importer, saver;
        const auto start
            = [&](PeerProcess& p, const char* program, const char* station, const QString& script, QStringList env) {
                  env << QStringLiteral("SUITE_IB7_SCRIPT=") + script;
                  ASSERT_TRUE(p.start(QString::fromLatin1(program),
                                      {folder, QString::fromLatin1(station), QStringLiteral("Demo")}, env));
                  ASSERT_EQ(p.readLine().value_or(QString()), QStringLiteral("ready"));
                  ASSERT_EQ(p.ask(QStringLiteral("open")), QStringLiteral("opened 1"));
              };
        start(importer, "import_peer", "STAN1", boxScript, {QStringLiteral("SUITE_FORM_SCRIPT=") + formScript});
        EXPECT_EQ(importer.ask(QStringLiteral("yes")), QStringLiteral("yes"));
        start(saver, "save_peer", "STAN2", saverScript, {});
        saver.send(QStringLiteral("invoices 15"));
        if (!atOnce) EXPECT_EQ(saver.waitLine(QStringLiteral("invoices")), QStringLiteral("invoices 0"));
        EXPECT_EQ(importer.ask(QStringLiteral("import ") + file + QStringLiteral(" 2")), QStringLiteral("imported 1"));
        if (atOnce) EXPECT_EQ(saver.waitLine(QStringLiteral("invoices")), QStringLiteral("invoices 0"));
    };
    run(work, true);
    run(reference.path(), false);
    const auto stock = [](const QString& folder) {
        tradetest::closeWorkstation();
        tradetest::startWorkstation(folder, QStringLiteral("STAN1"));
        EXPECT_TRUE(tradetest::openTables());
        QStringList s;
        for (const std::int32_t goods : {tradetest::ids::goodsA, tradetest::ids::goodsB}) {
            const auto st = savescene::stockOf(goods, tradetest::ids::magMain);
            s << st.available.toText() + QLatin1Char('/') + st.physical.toText();
        }
        return s;
    };
    const QStringList together = stock(work), apart = stock(reference.path());
    EXPECT_EQ(together, apart);
    // Both saved: the invoices (15 of A, 30 of B) and the import's lines (3 x 12.5 of A,
    // 3 x 3 of B) took from the available stock; the physical stock moves with the goods
    // issues, which neither made.
    EXPECT_EQ(together, QStringList({QStringLiteral("47.5/100"), QStringLiteral("21/60")}));
}

} // namespace
