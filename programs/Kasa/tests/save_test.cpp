// The cash document save: the check's refusals leave the tables as they were, a new KP is
// numbered and pays its documents, a re-save pays the change; and saves stopped dead in a
// workstation of their own are rolled back by the next start check.
#include "programs/Kasa/KAS_SAVE.h"
#include "programs/Kasa/tests/kasa_fixture.h"

#include "trade/T_NUMKAS.h"
#include "trade/T_TRANS.h"
#include "trade/texts.h"
#include "trade/dokfields.h"

#include "data/CB_LOCKS.h"
#include "data/CB_USER.h"

#include "platform/engine/engine.h"
#include "platform/system/sysclock.h"
#include "platform/testsupport/peer.h"

#include <QFile>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <map>
#include <set>

#include <csignal>
#include <sys/resource.h>

namespace {

using kasatest::KasTable;

Money money(double v) { return Money::fromDouble(v).value_or(Money()); }

using tradetest::fileRecords;

class KasSaveTest : public KasTable {
protected:
    static constexpr int kParty = 10;
    static constexpr int kAccount = 1;

    void SetUp() override
    {
        KasTable::SetUp();
        sysclock::setNow(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
        u4setCounter(hKasa, F_KS_IDKP, QStringLiteral("KASIDKP"));
        contractor(kParty, 501, QStringLiteral("Hurtownia Papieru Sp. z o.o."), QStringLiteral("HURTPAP"), QString());
        for (int i = 0; i < 20; ++i) due(101 + i, 100.0);
    }
    void TearDown() override
    {
        KasTable::TearDown();
        sysclock::useRealTime();
    }
    std::int32_t due(int idf, double gross)
    {
        EXPECT_EQ(z4appendStart(hDokument, 0), 0);
        z4writeStr(branch, hDokument, F_DK_IDLAN);
        z4writeLong(idf, hDokument, F_DK_IDF);
        z4writeLong(kParty, hDokument, F_DK_IDDK2);
        z4writeStr(QStringLiteral("F"), hDokument, F_DK_RDOK);
        z4writeStr(QStringLiteral("FV/%1/2024").arg(idf), hDokument, F_DK_NUMER);
        z4writeStr(QStringLiteral("20240301"), hDokument, F_DK_DATA);
        z4writeDouble(gross, hDokument, F_DK_SBRUTTO);
        z4writeLong(kAccount, hDokument, F_DK_KONTO);
        z4writeStr(QStringLiteral("NG+"), hDokument, F_DK_NALTYP);
        const std::int32_t rec = z4append(hDokument);
        z4flush(hDokument);
        return rec;
    }
    Money paid(int idf)
    {
        z4refresh(hDokument);
        EXPECT_EQ(z4seek(hDokument, QStringLiteral("DokIdf"), dbf4keyDokIDF(branch, idf, QStringLiteral("F"))), 0);
        return money(z4readDouble(hDokument, F_DK_SPLATA));
    }
    KasSave document(const QString& kind, double sum, int lines)
    {
        KasSave s;
        s.branch = branch;
        s.kind = kind;
        s.contractor = kParty;
        s.account = kAccount;
        s.station = station;
        s.date = QStringLiteral("20240315");
        s.sum = money(sum);
        for (int i = 0; i < lines; ++i)
            s.lines.push_back({0, 101 + i, QStringLiteral("F"), QStringLiteral("FV"), money(sum / lines), Money()});
        return s;
    }
    QString boxesShown() const
    {
        QString r;
        for (const ib7seam::Box& b : ib7seam::readLog(boxLog())) r += b.title + QLatin1Char('\n');
        return r;
    }
    QString file(const char* name) const { return dir.path() + "/DANE/" + name; }
    bool sectionFree()
    {
        QString user = QStringLiteral("X"), ws = QStringLiteral("Y");
        std::int16_t minutes = 1;
        if (b4_BeginSet(B4_KASA, minutes, user, ws, QStringLiteral("test")) != 0) return false;
        b4_EndSet(B4_KASA);
        return true;
    }
    // The peer's command re-saving a saved KP of 10 a line at 5 a line.
    static QString resaveCommand(const KasSave& saved)
    {
        QString r = QStringLiteral("save %1 K+N %2 %3 25").arg(saved.headerRec).arg(kParty).arg(kAccount);
        for (const KasSaveLine& l : saved.lines) r += QStringLiteral(" %1=5/%2/10").arg(l.idf).arg(l.rec);
        return r;
    }
    // A save sent to a workstation of its own (STAN1) that stops dead at the kill point.
    void saveKilledAt(const char* point, const QString& command, QStringList env = {})
    {
        testsupport::PeerProcess p;
        env << QStringLiteral("SUITE_KILL_POINT=") + QString::fromLatin1(point);
        ASSERT_TRUE(startPeer(p, env));
        p.send(command);
        EXPECT_TRUE(p.waitLine(QStringLiteral("saved")).isEmpty()) << boxesShown().toStdString();
        p.waitForExit(20000);
        ASSERT_EQ(p.exitStatus(), QProcess::CrashExit);
    }
    // The peer's boxes are answered `answer` and logged into boxes.log.
    bool startPeer(testsupport::PeerProcess& p, QStringList env = {}, const char* answer = "No",
                   const QString& user = QStringLiteral("KOWALSKI"), const QString& ws = QStringLiteral("STAN1"))
    {
        const QString script = dir.path() + "/answers-" + answer + ".txt";
        QFile f(script);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        f.write(QByteArray("default ") + answer + "\n");
        f.close();
        env << QStringLiteral("SUITE_IB7_SCRIPT=") + script << QStringLiteral("SUITE_IB7_LOG=") + boxLog();
        return p.start(QStringLiteral("kasa_peer"), {dir.path(), ws, user}, env)
            && p.readLine().value_or(QString()) == QLatin1String("ready")
            && p.ask(QStringLiteral("open")) == QLatin1String("opened 1");
    }
};

TEST_F(KasSaveTest, RefusalsLeaveTheTablesAndTheSectionAsTheyWere)
{
    struct Case {
        const char* kind;
        double sum;
        int contractor, account;
        const char* number;
        const char* message;
        int focus;
    };
    const Case cases[] = {
        {"K+N", 0, kParty, kAccount, "", "Dokument kasowy na sumę 0 (zero), zapis nie jest możliwy.", 0},
        {"K+N", 10, 0, kAccount, "", "Nie podano kontrahenta. Zapis dokumentu nie jest możliwy.", 31},
        {"K+N", 10, kParty, 0, "", "Nie podano konta. Zapis dokumentu nie jest możliwy.", 21},
        {"K+ ", -10, kParty, kAccount, "W1",
         "Dla podanego typu dokumentu oczekiwana jest dodatnia suma. Dokument nie może zostać zapisany.", 0},
        {"K- ", 10, kParty, kAccount, "W1",
         "Dla podanego typu dokumentu oczekiwana jest ujemna suma. Dokument nie może zostać zapisany.", 0},
        {"K+ ", 10, kParty, kAccount, "",
         "Nie wpisano numeru dokumentu. Ten typ dokumentu kasowego wymaga podania numeru (np. potwierdzenia "
         "przelewu). Zapis zostaje wstrzymany.",
         F_KS_NUMER},
    };
    const auto kasa = fileRecords(file("KASA.DBF")), dok = fileRecords(file("DOKUMENT.DBF"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ib7seam::clearBoxes();
        KasSave s = document(QString::fromLatin1(c.kind), c.sum, 1);
        s.contractor = c.contractor;
        s.account = c.account;
        s.number = QString::fromLatin1(c.number);
        int focus = 0;
        EXPECT_EQ(kas__Save(s, &focus), KAS_REFUSED);
        EXPECT_EQ(focus, c.focus);
        EXPECT_EQ(s.kind, QString::fromLatin1(c.kind));
        ASSERT_FALSE(ib7seam::boxes().empty());
        EXPECT_EQ(ib7seam::boxes().back().title, QString::fromUtf8(c.message));
        EXPECT_EQ(fileRecords(file("KASA.DBF")), kasa);
        EXPECT_EQ(fileRecords(file("DOKUMENT.DBF")), dok);
        EXPECT_TRUE(sectionFree());
    }
}

// A header that has neither a cash document number nor the paid document's id cannot carry
// its lines: the save is refused with a box that says why and rolled back, the tables and the
// section as they were; a second try is refused the same way.
TEST_F(KasSaveTest, AHeaderWithoutANumberOrAPaidDocumentIsRefusedWithItsReason)
{
    const std::int32_t header
        = cash(QStringLiteral("K+N"), kParty, kAccount, 10, QStringLiteral("20240314"), QStringLiteral("KP/9/2024"));
    ASSERT_GT(header, 0);
    // The append took a number from the counter: an older header has none.
    ASSERT_EQ(z4go(hKasa, header), 0);
    z4writeLong(0, hKasa, F_KS_IDKP);
    ASSERT_GE(z4flushRec(hKasa), 0);
    ASSERT_EQ(z4go(hKasa, header), 0);
    ASSERT_EQ(z4readLong(hKasa, F_KS_IDKP), 0);
    const auto kasa = fileRecords(file("KASA.DBF")), dok = fileRecords(file("DOKUMENT.DBF"));
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        ib7seam::clearBoxes();
        KasSave s = document(QStringLiteral("K+N"), 25, 1);
        s.headerRec = header;
        s.number = QStringLiteral("KP/9/2024");
        EXPECT_EQ(kas__Save(s), KAS_FAILED);
        EXPECT_EQ(s.headerRec, header);
        EXPECT_EQ(s.lines[0].rec, 0);
        ASSERT_FALSE(ib7seam::boxes().empty());
        EXPECT_EQ(ib7seam::boxes()[0].title,
                  QString::fromUtf8(
                      "Dokument kasowy nie ma numeru ani dokumentu płaconego: jego pozycji nie można zapisać."));
        EXPECT_EQ(ib7seam::boxes()[0].flags & 16, 16);
        EXPECT_EQ(fileRecords(file("KASA.DBF")), kasa);
        EXPECT_EQ(fileRecords(file("DOKUMENT.DBF")), dok);
        EXPECT_EQ(paid(101), Money());
        EXPECT_FALSE(tr4InJournal());
        EXPECT_TRUE(sectionFree());
    }
}

TEST_F(KasSaveTest, ANewKpIsNumberedAndPaysItsDocumentsAReSavePaysTheChange)
{
    // A blank kind with a negative sum is a KW.
    KasSave kw = document(QString(), -50, 1);
    kw.lines[0].idf = 120;
    ASSERT_EQ(kas__Save(kw), KAS_SAVED);
    EXPECT_EQ(kw.kind, QStringLiteral("K-N"));
    EXPECT_FALSE(kw.number.isEmpty());
    EXPECT_NE(kw.number, QStringLiteral("---"));

    KasSave kp = document(QStringLiteral("K+N"), 200, 2);
    ASSERT_EQ(kas__Save(kp), KAS_SAVED);
    ASSERT_GT(kp.headerRec, 0);
    ASSERT_GT(kp.idkp, 0);
    const QString number = kp.number;
    EXPECT_NE(number, kw.number);
    EXPECT_EQ(paid(120), money(-50.0));
    EXPECT_EQ(paid(101), money(100.0));
    EXPECT_EQ(paid(102), money(100.0));
    ASSERT_EQ(z4go(hKasa, kp.headerRec), 0);
    EXPECT_EQ(z4readStr(hKasa, F_KS_NUMER), number);
    EXPECT_EQ(z4readStr(hKasa, F_KS_TYP), QStringLiteral("K+N"));
    ASSERT_EQ(z4go(hKasa, kp.lines[1].rec), 0);
    EXPECT_EQ(z4readLong(hKasa, F_KS_IDKP), kp.idkp);
    EXPECT_EQ(z4readStr(hKasa, F_KS_TYP), QStringLiteral("P+N"));

    // Lowered from 100 to 60: the document's paid amount falls by 40; the number stays, and
    // so does the numbering counter it was given (the editor brings the number alone).
    ASSERT_EQ(z4go(hKasa, kp.headerRec), 0);
    const QString numwew = z4readStr(hKasa, F_KS_NUMWEW);
    ASSERT_FALSE(numwew.isEmpty());
    kp.numwew.clear();
    for (KasSaveLine& l : kp.lines) l.before = l.payment;
    kp.lines[1].payment = money(60.0);
    kp.sum = money(160.0);
    ASSERT_EQ(kas__Save(kp), KAS_SAVED);
    EXPECT_EQ(kp.number, number);
    EXPECT_EQ(paid(102), money(60.0));
    ASSERT_EQ(z4go(hKasa, kp.headerRec), 0);
    EXPECT_EQ(z4readStr(hKasa, F_KS_NUMWEW), numwew);
    // A line written at 0 takes its payment back.
    for (KasSaveLine& l : kp.lines) l.before = l.payment;
    kp.lines[0].payment = Money();
    kp.sum = money(60.0);
    ASSERT_EQ(kas__Save(kp), KAS_SAVED);
    EXPECT_EQ(paid(101), Money());
    EXPECT_TRUE(sectionFree());
}

// The dates of numbered KPs: a new one dated before the last is moved to its date without a
// word; the last one re-saved before the one numbered before it takes that one's date and
// keeps its number; an older one keeps the date typed.
TEST_F(KasSaveTest, NumberedKpDatesFollowTheLastNumbered)
{
    KasSave first = document(QStringLiteral("K+N"), 10, 1);
    first.date = QStringLiteral("20240312");
    ASSERT_EQ(kas__Save(first), KAS_SAVED);
    KasSave second = document(QStringLiteral("K+N"), 10, 1);
    second.lines[0].idf = 102;
    second.date = QStringLiteral("20240310");
    ASSERT_EQ(kas__Save(second), KAS_SAVED);
    EXPECT_EQ(second.date, QStringLiteral("20240312"));
    ib7seam::clearBoxes();
    for (KasSaveLine& l : second.lines) l.before = l.payment;
    const QString number = second.number;
    second.date = QStringLiteral("20240301");
    ASSERT_EQ(kas__Save(second), KAS_SAVED);
    EXPECT_EQ(second.date, QStringLiteral("20240312"));
    EXPECT_EQ(second.number, number);
    for (KasSaveLine& l : first.lines) l.before = l.payment;
    first.date = QStringLiteral("20240305");
    ASSERT_EQ(kas__Save(first), KAS_SAVED);
    EXPECT_EQ(first.date, QStringLiteral("20240305"));
    ASSERT_EQ(z4go(hKasa, first.headerRec), 0);
    EXPECT_EQ(z4readDate(hKasa, F_KS_CDATA), QStringLiteral("20240305"));
    EXPECT_TRUE(ib7seam::boxes().empty()) << "moved without a word";
}

// The numbering scheme's reset criterion changed since the last numbered KP: asked with its
// box, Yes goes on counting, No starts again at 1.
TEST_F(KasSaveTest, AChangedResetCriterionIsAskedAndAnsweredBothWays)
{
    KasSave first = document(QStringLiteral("K+N"), 10, 1);
    ASSERT_EQ(kas__Save(first), KAS_SAVED);
    ASSERT_EQ(first.numwew, QStringLiteral("000001R"));
    struct Case {
        const char* mask;
        ib7Answer answer;
        const char* numwew;
        const char* number;
    };
    const Case cases[]
        = {{"kp #N/#S/#M", IB7_YES, "000002M", "kp 2/B/03"}, {"kp #N/#S/#D", IB7_NO, "000001D", "kp 1/B/15"}};
    int idf = 102;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        ASSERT_EQ(slow4setText(QString::fromLatin1(c.mask), branch, 30, 20, 7), 0);
        ib7seam::clearBoxes();
        ib7seam::answer(c.answer);
        KasSave s = document(QStringLiteral("K+N"), 10, 1);
        s.lines[0].idf = idf++;
        ASSERT_EQ(kas__Save(s), KAS_SAVED);
        EXPECT_EQ(s.numwew, QString::fromLatin1(c.numwew));
        EXPECT_EQ(s.number, QString::fromLatin1(c.number));
        ASSERT_EQ(ib7seam::boxes().size(), 1u);
        EXPECT_EQ(ib7seam::boxes()[0].title, trtext::kasCriterionChanged);
        EXPECT_EQ(ib7seam::boxes()[0].buttons, QStringList({"Yes", "No"}));
        ASSERT_EQ(z4go(hKasa, s.headerRec), 0);
        EXPECT_EQ(z4readStr(hKasa, F_KS_NUMWEW), QString::fromLatin1(c.numwew));
    }
}

// A save stopped dead at each of its steps: the next start check rolls it back, every record
// found before as it was, every one appended deleted, section 2 free.
TEST_F(KasSaveTest, KilledSavesAreRolledBackByTheNextStart)
{
    // A saved KP of 5 lines to re-save.
    KasSave saved = document(QStringLiteral("K+N"), 50, 5);
    ASSERT_EQ(kas__Save(saved), KAS_SAVED);
    const QString resave = resaveCommand(saved);
    QString fresh = QStringLiteral("save 0 K+N %1 %2 400").arg(kParty).arg(kAccount);
    for (int i = 0; i < 20; ++i) fresh += QStringLiteral(" %1=20").arg(121 + i - 20);
    struct Case {
        const char* point;
        bool resaving;
        const char* rollbackKill = nullptr; // the first roll-back stopped there too
    };
    const Case cases[] = {{"journal-entry:2", false}, {"kasa-header:1", false},
                          {"kasa-line:7", false},     {"kasa-paid:20", false, "rollback-write:3"},
                          {"kasa-commit:1", false},   {"kasa-line:3", true},
                          {"kasa-paid:5", true},      {"kasa-commit:1", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point);
        z4flush(0);
        const auto kasa = fileRecords(file("KASA.DBF")), dok = fileRecords(file("DOKUMENT.DBF"));
        ASSERT_NO_FATAL_FAILURE(saveKilledAt(c.point, c.resaving ? resave : fresh));
        if (c.rollbackKill) {
            testsupport::PeerProcess p;
            ASSERT_TRUE(
                startPeer(p, {QStringLiteral("SUITE_KILL_POINT=") + QString::fromLatin1(c.rollbackKill)}, "OK"));
            p.send(QStringLiteral("check 4"));
            EXPECT_TRUE(p.waitLine(QStringLiteral("checked")).isEmpty());
            p.waitForExit(20000);
            ASSERT_EQ(p.exitStatus(), QProcess::CrashExit);
        }
        {
            testsupport::PeerProcess p;
            ASSERT_TRUE(startPeer(p, {}, "OK"));
            EXPECT_EQ(p.ask(QStringLiteral("check 4")), QStringLiteral("checked 1"));
            p.finish();
        }
        const auto after = fileRecords(file("KASA.DBF"));
        ASSERT_GE(after.size(), kasa.size());
        for (size_t i = 0; i < kasa.size(); ++i) EXPECT_EQ(after[i], kasa[i]) << "KASA record " << i + 1;
        for (size_t i = kasa.size(); i < after.size(); ++i) {
            EXPECT_EQ(after[i].at(0), '*') << "KASA record " << i + 1;
            EXPECT_EQ(after[i].mid(1).trimmed(), QByteArray()) << "KASA record " << i + 1;
        }
        EXPECT_EQ(fileRecords(file("DOKUMENT.DBF")), dok);
        EXPECT_TRUE(sectionFree());
    }
}

// A save stopped dead, then the other workstation at work on the same paid documents (it
// takes section 2 over once past its minutes and saves a KP of its own), and only then the
// stopped one's start: the other's records and number stand, the half save is gone, and
// the roll-back names exactly the records of the stopped journal that the other wrote.
// Stopped once its data reached the files, the other's payment built on the stopped one's
// paid amounts: those documents stay as the other wrote them, less the stopped lines'
// shares, named with them. Every document shows paid what its standing cash lines hold.
TEST_F(KasSaveTest, AnotherWorkstationsSaveAfterAStopStaysAndTheHalfSaveGoes)
{
    slow4addEntry(branch, 12, QStringLiteral("NOWAK"), QStringLiteral("C"), QStringLiteral("Kasa magazynu"), QString(),
                  false, QString(), QString());
    KasSave saved = document(QStringLiteral("K+N"), 50, 5);
    ASSERT_EQ(kas__Save(saved), KAS_SAVED);
    const QString resave = resaveCommand(saved);
    const QString fresh = QStringLiteral("save 0 K+N %1 %2 40 101=10 102=10 103=10 104=10").arg(kParty).arg(kAccount);
    const QString other = QStringLiteral("save 0 K+N %1 %2 9 101=3 103=3 105=3").arg(kParty).arg(kAccount);
    struct Case {
        const char* point;
        bool resaving;
        bool reached; // the stopped save's data reached the files
    };
    const Case cases[] = {{"kasa-line:3", false, false},
                          {"commit-data:1", false, true},
                          {"kasa-paid:4", true, false},
                          {"commit-data:1", true, true}};
    // What the standing cash lines pay the document of id `idf`.
    const auto cashHolds = [&](std::int32_t idf) {
        Money sum;
        z4refresh(hKasa);
        for (std::int16_t r = z4top(hKasa); r == 0; r = z4skip(hKasa, 1))
            if (z4deleted(hKasa) == 0 && z4readLong(hKasa, F_KS_IDKP) > 0 && z4readLong(hKasa, F_KS_IDF) == idf
                && z4readStr(hKasa, F_KS_TYP).startsWith(QLatin1Char('P')))
                sum += money(z4readDouble(hKasa, F_KS_KWOTA));
        return sum;
    };
    // The bytes of a header with its paid amount and version left out.
    const auto withoutPaid = [&](QByteArray b) {
        engine::Table* t = dbData(hDokument);
        for (int n : {F_DK_SPLATA, F_DK_CHECK}) {
            const engine::Field* f = t->field(n);
            b.replace(f->offset(), f->len(), QByteArray(f->len(), ' '));
        }
        return b;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point);
        z4flush(0);
        const auto kasa = fileRecords(file("KASA.DBF")), dok = fileRecords(file("DOKUMENT.DBF"));
        ASSERT_NO_FATAL_FAILURE(saveKilledAt(c.point, c.resaving ? resave : fresh));
        const auto kasaStopped = fileRecords(file("KASA.DBF")), dokStopped = fileRecords(file("DOKUMENT.DBF"));
        const auto journal = fileRecords(dir.path() + "/STAN1/SYSLOG.DBF");
        QString number;
        {
            testsupport::PeerProcess b;
            ASSERT_TRUE(startPeer(b, {}, "OK", QStringLiteral("NOWAK"), QStringLiteral("STAN2")));
            EXPECT_TRUE(b.ask(QStringLiteral("expire %1").arg(B4_KASA)).startsWith(QStringLiteral("expired ")));
            const QString answer = b.ask(other);
            ASSERT_TRUE(answer.startsWith(QStringLiteral("saved 0 "))) << answer.toStdString();
            number = answer.section(QLatin1Char(' '), 3);
            b.finish();
        }
        const std::map<QString, std::vector<QByteArray>> stopped{{"KASA", kasaStopped}, {"DOKUMENT", dokStopped}},
            found{{"KASA", kasa}, {"DOKUMENT", dok}};
        std::map<QString, std::vector<QByteArray>> byOtherImage;
        std::set<tradetest::RecordKey> byOther, expectedNamed;
        for (const auto& [table, was] : stopped) {
            byOtherImage[table] = fileRecords(file(table == "KASA" ? "KASA.DBF" : "DOKUMENT.DBF"));
            const auto& is = byOtherImage[table];
            for (std::size_t i = 0; i < is.size(); ++i)
                if (i >= was.size() || is[i] != was[i]) byOther.insert({table, static_cast<int>(i) + 1});
        }
        // SYSLOG: deletion mark, ST C1, CODE C10, DB C8, REC N9, ...
        for (std::size_t i = 1; i < journal.size(); ++i) {
            const QByteArray code = journal[i].mid(2, 10).trimmed();
            const tradetest::RecordKey key{QString::fromLatin1(journal[i].mid(12, 8).trimmed()),
                                           journal[i].mid(20, 9).trimmed().toInt()};
            if ((code == "NEW" || code == "REC") && byOther.count(key) != 0) expectedNamed.insert(key);
        }
        // Reached, the paid documents the other wrote are named with the shares taken back.
        std::set<tradetest::RecordKey> expectedTaken;
        if (c.reached)
            for (auto k = expectedNamed.begin(); k != expectedNamed.end();)
                k = k->first == "DOKUMENT" ? (expectedTaken.insert(*k), expectedNamed.erase(k)) : std::next(k);
        ASSERT_FALSE(expectedNamed.empty() && expectedTaken.empty())
            << "the other wrote records the stopped save named";
        ASSERT_EQ(expectedTaken.empty(), !c.reached);
        QFile::remove(boxLog());
        {
            testsupport::PeerProcess a;
            ASSERT_TRUE(startPeer(a, {}, "OK"));
            EXPECT_EQ(a.ask(QStringLiteral("check 4")), QStringLiteral("checked 1"));
            a.finish();
        }
        const auto boxes = ib7seam::readLog(boxLog());
        ASSERT_FALSE(boxes.empty());
        EXPECT_TRUE(boxes.back().title.startsWith(trtext::rollbackDone)) << boxes.back().title.toStdString();
        EXPECT_EQ(tradetest::namedInRollback(boxes.back().title), expectedNamed) << boxes.back().title.toStdString();
        std::set<tradetest::RecordKey> taken;
        const qsizetype lead = boxes.back().title.indexOf(trtext::rollbackSharesTaken);
        if (lead >= 0)
            for (const QString& line : boxes.back().title.mid(lead).split(QStringLiteral("\r\n"))) {
                static const QRegularExpression entry(QStringLiteral("\\((\\w+), rekord (\\d+)\\): SPLATA "));
                const QRegularExpressionMatch m = entry.match(line);
                if (m.hasMatch()) taken.insert({m.captured(1), m.captured(2).toInt()});
            }
        EXPECT_EQ(taken, expectedTaken) << boxes.back().title.toStdString();
        for (const auto& [table, seen] : found) {
            const auto now = fileRecords(file(table == "KASA" ? "KASA.DBF" : "DOKUMENT.DBF"));
            for (std::size_t i = 0; i < now.size(); ++i) {
                const std::string at = table.toStdString() + " record " + std::to_string(i + 1);
                if (expectedTaken.count({table, static_cast<int>(i) + 1}) != 0)
                    EXPECT_EQ(withoutPaid(now[i]), withoutPaid(byOtherImage[table][i])) << at;
                else if (byOther.count({table, static_cast<int>(i) + 1}) != 0)
                    EXPECT_EQ(now[i], byOtherImage[table][i]) << at; // the other's stands
                else if (i < seen.size())
                    EXPECT_EQ(now[i], seen[i]) << at; // as it was
                else // removed; a cash record the other numbered on from keeps its number
                    EXPECT_TRUE(now[i].startsWith('*') && (now[i].mid(1).trimmed().isEmpty() || table == "KASA")) << at;
            }
        }
        // The other's KP stands with its number, once among the standing records.
        z4refresh(hKasa);
        int holders = 0;
        for (std::int16_t r = z4top(hKasa); r == 0; r = z4skip(hKasa, 1))
            if (z4readStr(hKasa, F_KS_TYP) == QLatin1String("K+N") && z4readStr(hKasa, F_KS_NUMER) == number) ++holders;
        EXPECT_EQ(holders, 1) << number.toStdString();
        for (int idf = 101; idf <= 120; ++idf) EXPECT_EQ(paid(idf), cashHolds(idf)) << "paid document " << idf;
        EXPECT_TRUE(sectionFree());
        if (HasFailure()) break;
    }
    if (HasFailure()) return;

    // Stopped once its data reached the files, the other saves the stopped KP again (its last
    // line raised 10 -> 15, the others as they stand): the KP stays whole as the other saved
    // it, each paid document paid what its lines hold.
    z4flush(0);
    const std::size_t header = fileRecords(file("KASA.DBF")).size() + 1;
    ASSERT_NO_FATAL_FAILURE(saveKilledAt("commit-data:1", fresh));
    QString again = QStringLiteral("save %1 K+N %2 %3 45").arg(header).arg(kParty).arg(kAccount);
    for (std::size_t i = 0; i < 4; ++i)
        again += QStringLiteral(" %1=%2/%3/10").arg(101 + i).arg(i == 3 ? 15 : 10).arg(header + 1 + i);
    {
        testsupport::PeerProcess b;
        ASSERT_TRUE(startPeer(b, {}, "OK", QStringLiteral("NOWAK"), QStringLiteral("STAN2")));
        EXPECT_TRUE(b.ask(QStringLiteral("expire %1").arg(B4_KASA)).startsWith(QStringLiteral("expired ")));
        const QString answer = b.ask(again);
        ASSERT_TRUE(answer.startsWith(QStringLiteral("saved 0 "))) << answer.toStdString();
        b.finish();
    }
    const auto byOther = fileRecords(file("KASA.DBF"));
    QFile::remove(boxLog());
    {
        testsupport::PeerProcess a;
        ASSERT_TRUE(startPeer(a, {}, "OK"));
        EXPECT_EQ(a.ask(QStringLiteral("check 4")), QStringLiteral("checked 1"));
        a.finish();
    }
    const auto boxes = ib7seam::readLog(boxLog());
    ASSERT_FALSE(boxes.empty());
    EXPECT_TRUE(boxes.back().title.contains(QStringLiteral("(KASA, rekord %1)").arg(header)))
        << boxes.back().title.toStdString();
    const auto now = fileRecords(file("KASA.DBF"));
    ASSERT_EQ(now.size(), byOther.size());
    for (std::size_t i = header - 1; i < now.size(); ++i) EXPECT_EQ(now[i], byOther[i]) << "KASA record " << i + 1;
    for (int idf = 101; idf <= 120; ++idf) EXPECT_EQ(paid(idf), cashHolds(idf)) << "paid document " << idf;
    EXPECT_TRUE(sectionFree());
    if (HasFailure()) return;

    // The roll-back stopped once it took the shares back from a document the other paid
    // too; a third workstation pays that document once more before the roll-back runs again:
    // the shares are not taken back twice.
    ASSERT_NO_FATAL_FAILURE(saveKilledAt("commit-data:1", fresh));
    const auto dokStopped = fileRecords(file("DOKUMENT.DBF"));
    const auto journal = fileRecords(dir.path() + "/STAN1/SYSLOG.DBF");
    const auto pays = [&](const QString& command, const QString& station) {
        testsupport::PeerProcess b;
        ASSERT_TRUE(startPeer(b, {}, "OK", QStringLiteral("NOWAK"), station));
        EXPECT_TRUE(b.ask(QStringLiteral("expire %1").arg(B4_KASA)).startsWith(QStringLiteral("expired ")));
        EXPECT_TRUE(b.ask(command).startsWith(QStringLiteral("saved 0 "))) << command.toStdString();
        b.finish();
    };
    ASSERT_NO_FATAL_FAILURE(pays(other, QStringLiteral("STAN2")));
    // The entry of a paid document the other wrote.
    const auto dokByOther = fileRecords(file("DOKUMENT.DBF"));
    int entry = 0, rec = 0;
    for (std::size_t i = 1; i < journal.size() && entry == 0; ++i) {
        rec = journal[i].mid(20, 9).trimmed().toInt();
        if (journal[i].mid(2, 10).trimmed() == "REC" && journal[i].mid(12, 8).trimmed() == "DOKUMENT" && rec > 0
            && dokByOther.at(rec - 1) != dokStopped.at(rec - 1))
            entry = static_cast<int>(i) + 1;
    }
    ASSERT_GT(entry, 0);
    {
        testsupport::PeerProcess a;
        ASSERT_TRUE(startPeer(a, {QStringLiteral("SUITE_KILL_POINT=rollback-write:%1").arg(entry)}, "OK"));
        a.send(QStringLiteral("check 4"));
        EXPECT_TRUE(a.waitLine(QStringLiteral("checked")).isEmpty());
        a.waitForExit(20000);
        ASSERT_EQ(a.exitStatus(), QProcess::CrashExit);
    }
    z4refresh(hDokument);
    ASSERT_EQ(z4go(hDokument, rec), 0);
    const std::int32_t idf = z4readLong(hDokument, F_DK_IDF);
    ASSERT_NO_FATAL_FAILURE(
        pays(QStringLiteral("save 0 K+N %1 %2 2 %3=2").arg(kParty).arg(kAccount).arg(idf), QStringLiteral("STAN3")));
    {
        testsupport::PeerProcess a;
        ASSERT_TRUE(startPeer(a, {}, "OK"));
        EXPECT_EQ(a.ask(QStringLiteral("check 4")), QStringLiteral("checked 1"));
        a.finish();
    }
    for (int i = 101; i <= 120; ++i) EXPECT_EQ(paid(i), cashHolds(i)) << "paid document " << i;
    EXPECT_TRUE(sectionFree());
}

// Station A stopped dead in its save while it re-saves a KW as a KP: the record's keys
// already stand among the KPs, its data still say KW. A new KP of the payments program and
// the cash document of an invoice paid in cash are refused with a message (the last KP
// number cannot be told), nothing written, until A has started again and rolled back; then
// the next KP follows the last one held: each KP's number once, and no gap.
TEST_F(KasSaveTest, NoKpNumberIsGivenTwiceWhileAStationLiesDeadMidCommit)
{
    seedForDocuments();
    // The workstations' clocks start at the test's day, the day the KPs are dated.
    const QStringList clock = {QStringLiteral("SUITE_CLOCK=2024-03-15T10:00:00")};
    const QString kp = QStringLiteral("save 0 K+N %1 %2 10 102=10").arg(kParty).arg(kAccount);
    // The KW's counter is never below the last KP's: its keys moved in come last among them.
    KasSave last = document(QStringLiteral("K+N"), 10, 1);
    ASSERT_EQ(kas__Save(last), KAS_SAVED);
    std::int32_t held = last.numwew.left(6).toInt();
    int idf = 102;
    for (const char* point : {"kasa-header:1", "kasa-commit:1"}) {
        SCOPED_TRACE(point);
        z4refresh(hKasa);
        z4refresh(hDokument);
        KasSave kw = document(QString(), -10, 1);
        kw.lines[0].idf = idf++;
        ASSERT_EQ(kas__Save(kw), KAS_SAVED);
        z4flush(0);
        ASSERT_NO_FATAL_FAILURE(saveKilledAt(
            point, QStringLiteral("save %1 K+N %2 %3 10").arg(kw.headerRec).arg(kParty).arg(kAccount), clock));
        const auto kasa = fileRecords(file("KASA.DBF")), dok = fileRecords(file("DOKUMENT.DBF"));
        const auto unchanged = [&](const char* name, const std::vector<QByteArray>& was) {
            // Records the refused save appended are removed again.
            const auto now = fileRecords(file(name));
            ASSERT_GE(now.size(), was.size()) << name;
            for (std::size_t i = 0; i < was.size(); ++i) EXPECT_EQ(now[i], was[i]) << name << " " << i + 1;
            for (std::size_t i = was.size(); i < now.size(); ++i)
                EXPECT_TRUE(now[i].startsWith('*') && now[i].mid(1).trimmed().isEmpty()) << name << " " << i + 1;
        };
        const auto refusedWithTheMessage = [&] {
            bool shown = false;
            for (const ib7seam::Box& b : ib7seam::readLog(boxLog()))
                shown = shown || b.title == trtext::numberingUndecided;
            return shown;
        };
        {
            QFile::remove(boxLog());
            testsupport::PeerProcess b;
            ASSERT_TRUE(startPeer(b, clock, "OK", QStringLiteral("KOWALSKI"), QStringLiteral("STAN2")));
            EXPECT_TRUE(b.ask(QStringLiteral("expire %1").arg(B4_KASA)).startsWith(QStringLiteral("expired ")));
            EXPECT_EQ(b.ask(kp), QStringLiteral("saved 1 0 "));
            b.finish();
            EXPECT_TRUE(refusedWithTheMessage()) << boxesShown().toStdString();
            unchanged("KASA.DBF", kasa);
            unchanged("DOKUMENT.DBF", dok);
        }
        {
            QFile::remove(boxLog());
            testsupport::PeerProcess c;
            ASSERT_TRUE(startDocumentsPeer(c, QStringLiteral("STAN3"), "OK", clock));
            EXPECT_TRUE(c.ask(QStringLiteral("expire 3")).startsWith(QStringLiteral("expired ")));
            const QString invoice = c.ask(QStringLiteral("invoice 2 1"));
            EXPECT_TRUE(invoice.startsWith(QStringLiteral("saved ")) && !invoice.startsWith(QStringLiteral("saved 0 ")))
                << invoice.toStdString();
            c.finish();
            EXPECT_TRUE(refusedWithTheMessage()) << boxesShown().toStdString();
            unchanged("KASA.DBF", kasa);
            unchanged("DOKUMENT.DBF", dok);
        }
        {
            testsupport::PeerProcess a;
            ASSERT_TRUE(startPeer(a, clock, "OK"));
            EXPECT_EQ(a.ask(QStringLiteral("check 4")), QStringLiteral("checked 1"));
            a.finish();
        }
        testsupport::PeerProcess b;
        ASSERT_TRUE(startPeer(b, clock, "OK", QStringLiteral("KOWALSKI"), QStringLiteral("STAN2")));
        const QString saved = b.ask(kp);
        b.finish();
        ASSERT_TRUE(saved.startsWith(QStringLiteral("saved 0 "))) << saved.toStdString();
        // The next number after the last one held, and each KP's number once.
        EXPECT_EQ(saved.section(QLatin1Char(' '), 3),
                  Num_KasFormat(Num_KasMask(QStringLiteral("+")), ++held, last.date, QStringLiteral("B")));
        z4refresh(hKasa);
        std::set<QString> numbers;
        int kps = 0;
        for (std::int16_t r = z4top(hKasa); r == 0; r = z4skip(hKasa, 1)) {
            if (z4recNo(hKasa) == kw.headerRec) EXPECT_EQ(z4readStr(hKasa, F_KS_TYP), QStringLiteral("K-N"));
            if (z4readStr(hKasa, F_KS_TYP) != QLatin1String("K+N") || z4readStr(hKasa, F_KS_NUMER).isEmpty()) continue;
            ++kps;
            EXPECT_TRUE(numbers.insert(z4readStr(hKasa, F_KS_NUMER)).second)
                << z4readStr(hKasa, F_KS_NUMER).toStdString();
        }
        EXPECT_TRUE(numbers.count(saved.section(QLatin1Char(' '), 3)) == 1) << saved.toStdString();
        EXPECT_EQ(static_cast<std::size_t>(kps), numbers.size());
        if (HasFailure()) break;
    }
}

// A paid document another workstation holds past the retries: the save fails and is rolled
// back at once, the header and the lines written before it gone, section 2 free.
TEST_F(KasSaveTest, APaidDocumentHeldElsewhereRollsTheSaveBack)
{
    z4flush(0);
    const auto kasa = fileRecords(file("KASA.DBF")), dok = fileRecords(file("DOKUMENT.DBF"));
    testsupport::PeerProcess p;
    ASSERT_TRUE(startPeer(p, {}, "OK", QStringLiteral("NOWAK"), QStringLiteral("STAN2")));
    ASSERT_EQ(p.ask(QStringLiteral("hold 103")), QStringLiteral("held 1"));
    KasSave s = document(QStringLiteral("K+N"), 30, 3);
    EXPECT_EQ(kas__Save(s), KAS_FAILED);
    EXPECT_EQ(s.headerRec, 0);
    p.finish();
    z4flush(0);
    const auto after = fileRecords(file("KASA.DBF"));
    ASSERT_GE(after.size(), kasa.size());
    for (size_t i = 0; i < kasa.size(); ++i) EXPECT_EQ(after[i], kasa[i]);
    for (size_t i = kasa.size(); i < after.size(); ++i) EXPECT_EQ(after[i].at(0), '*') << "KASA record " << i + 1;
    EXPECT_EQ(fileRecords(file("DOKUMENT.DBF")), dok);
    EXPECT_TRUE(sectionFree());
    EXPECT_FALSE(tr4InJournal());
}

// A line whose append fails (the cash table can grow no further, as on a full disk: the
// file size limit of the process, once the header and two lines are in): the save fails and
// is rolled back whole at once, section 2 free.
TEST_F(KasSaveTest, AFailingLineAppendRollsTheWholeSaveBack)
{
    // A cash table larger than anything else the save makes grow.
    for (int i = 0; i < 120; ++i)
        cash(QStringLiteral("B+ "), kParty, kAccount, 1.0, QStringLiteral("20240301"), QStringLiteral("W%1").arg(i));
    z4flush(0);
    const auto kasa = fileRecords(file("KASA.DBF")), dok = fileRecords(file("DOKUMENT.DBF"));
    const qint64 size = QFileInfo(file("KASA.DBF")).size();
    ASSERT_FALSE(kasa.empty());
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = static_cast<rlim_t>(size + 3 * kasa.front().size());
    // The engine's disk-full box and its report of the failed append answered to go on.
    ib7seam::clearBoxes();
    ib7seam::answer(IB7_YES);
    ib7seam::answer(IB7_YES);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    KasSave s = document(QStringLiteral("K+N"), 50, 5);
    const std::int16_t result = kas__Save(s);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
    EXPECT_EQ(result, KAS_FAILED);
    EXPECT_EQ(s.headerRec, 0);
    ASSERT_FALSE(ib7seam::boxes().empty());
    EXPECT_TRUE(ib7seam::boxes().front().title.contains(QStringLiteral("Brak wolnego miejsca na dysku!")));
    z4flush(0);
    const auto after = fileRecords(file("KASA.DBF"));
    EXPECT_EQ(after.size(), kasa.size() + 3) << "the header and two lines were appended";
    for (size_t i = 0; i < kasa.size(); ++i) EXPECT_EQ(after[i], kasa[i]);
    for (size_t i = kasa.size(); i < after.size(); ++i) {
        EXPECT_EQ(after[i].at(0), '*') << "KASA record " << i + 1;
        EXPECT_EQ(after[i].mid(1).trimmed(), QByteArray()) << "KASA record " << i + 1;
    }
    EXPECT_EQ(fileRecords(file("DOKUMENT.DBF")), dok);
    EXPECT_EQ(paid(101), Money());
    EXPECT_TRUE(sectionFree());
    EXPECT_FALSE(tr4InJournal());
}

// One local folder: the documents program's save in its journal makes the cash save busy
// (nothing written, nothing undone, section 2 free), and the same start check leaves the
// living journal alone; once it commits, the cash save goes through.
TEST_F(KasSaveTest, AnotherProgramsJournalOfTheFolderMakesTheSaveBusy)
{
    const std::int32_t doc = due(200, 10.0);
    ASSERT_EQ(tr4Begin(1, QStringLiteral("Zapis dokumentu FV 200/2024")), 0);
    ASSERT_EQ(tr4LogRec(hDokument, doc), 0);
    const auto kasa = fileRecords(file("KASA.DBF"));
    testsupport::PeerProcess p;
    ASSERT_TRUE(startPeer(p, {}, "OK", QStringLiteral("KOWALSKI"), QStringLiteral("TEMP")));
    EXPECT_EQ(p.ask(QStringLiteral("check 4")), QStringLiteral("checked 0"));
    const QString save = QStringLiteral("save 0 K+N %1 %2 10 101=10").arg(kParty).arg(kAccount);
    EXPECT_EQ(p.ask(save), QStringLiteral("saved 1 0 "));
    const auto boxes = ib7seam::readLog(boxLog());
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().title, trtext::journalBusy);
    EXPECT_EQ(fileRecords(file("KASA.DBF")), kasa);
    EXPECT_TRUE(sectionFree());
    ASSERT_EQ(tr4Commit(), 0);
    EXPECT_TRUE(p.ask(save).startsWith(QStringLiteral("saved 0 ")));
    p.finish();
    EXPECT_EQ(paid(101), money(10.0));
}

// One local folder: a cash save in its journal makes the documents program's save busy
// (the note shown, nothing written, the cash journal left alone) and that program runs
// on; once the cash save ends, the document save goes through.
TEST_F(KasSaveTest, AnOpenCashJournalMakesADocumentSaveOfTheFolderBusy)
{
    seedForDocuments();
    KasSave s = document(QStringLiteral("K+N"), 10, 1);
    ASSERT_EQ(kas__CheckSave(s), 0);
    ASSERT_TRUE(tr4InJournal());
    const auto dok = fileRecords(file("DOKUMENT.DBF")), kasa = fileRecords(file("KASA.DBF")),
               journal = fileRecords(dir.path() + "/TEMP/SYSLOG.DBF");
    testsupport::PeerProcess p;
    ASSERT_TRUE(startDocumentsPeer(p, QStringLiteral("TEMP"), "OK"));
    EXPECT_EQ(p.ask(QStringLiteral("check 1")), QStringLiteral("checked 0"));
    const QString busy = p.ask(QStringLiteral("invoice 2 2"));
    EXPECT_TRUE(busy.startsWith(QStringLiteral("saved ")) && !busy.startsWith(QStringLiteral("saved 0 ")))
        << busy.toStdString();
    const auto boxes = ib7seam::readLog(boxLog());
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().title, trtext::journalBusy);
    EXPECT_TRUE(p.running());
    EXPECT_EQ(fileRecords(file("DOKUMENT.DBF")), dok);
    EXPECT_EQ(fileRecords(file("KASA.DBF")), kasa);
    EXPECT_EQ(fileRecords(dir.path() + "/TEMP/SYSLOG.DBF"), journal);
    ASSERT_TRUE(tr4InJournal());
    // The cash save goes on to its end.
    ASSERT_EQ(tr4Commit(), 0);
    b4_EndSet(B4_KASA);
    const QString saved = p.ask(QStringLiteral("invoice 2 2"));
    EXPECT_TRUE(saved.startsWith(QStringLiteral("saved 0 "))) << saved.toStdString();
    p.finish();
}

// Two workstations saving at once: every KP its own number, one after another, and every
// payment in its document; a save meeting the other's section asks with its holder.
TEST_F(KasSaveTest, TwoWorkstationsSaveAtOnce)
{
    slow4addEntry(branch, 12, QStringLiteral("NOWAK"), QStringLiteral("C"), QStringLiteral("Kasa magazynu"), QString(),
                  false, QString(), QString());
    z4flush(0);
    {
        // Held by this process: the peer is asked, and answered No it saves nothing.
        QString user = QStringLiteral("Anna Nowak"), ws = QStringLiteral("STAN9");
        std::int16_t minutes = 1;
        ASSERT_EQ(b4_BeginSet(B4_KASA, minutes, user, ws, QStringLiteral("Zapis dokumentu KP")), 0);
        testsupport::PeerProcess p;
        ASSERT_TRUE(startPeer(p));
        EXPECT_EQ(p.ask(QStringLiteral("save 0 K+N %1 %2 10 101=10").arg(kParty).arg(kAccount)),
                  QStringLiteral("saved 1 0 "));
        p.finish();
        b4_EndSet(B4_KASA);
        const auto boxes = ib7seam::readLog(boxLog());
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(
            boxes.back().title,
            QString::fromUtf8("Chwilowo zablokowana możliwość zapisu dokumentu kasowego, czy spróbować jeszcze raz?"));
        EXPECT_TRUE(boxes.back().description.contains(QString::fromUtf8("(Anna Nowak, stanowisko STAN9)")));
    }
    // Meanwhile a cash sale of the documents program on a third workstation.
    seedForDocuments();
    constexpr int kEach = 200;
    testsupport::PeerProcess a, b, sale;
    ASSERT_TRUE(startPeer(a, {}, "Yes"));
    ASSERT_TRUE(startPeer(b, {}, "Yes", QStringLiteral("NOWAK"), QStringLiteral("STAN2")));
    ASSERT_TRUE(startDocumentsPeer(sale, QStringLiteral("STAN3"), "Yes"));
    const QString many = QStringLiteral("many %1 %2 %3 101 0.25").arg(kEach).arg(kParty).arg(kAccount);
    a.send(many);
    b.send(many);
    // Sold once the two are well under way.
    for (QDeadlineTimer until(60000); !until.hasExpired();) {
        z4refresh(hKasa);
        if (z4recCount(hKasa) > 100) break;
        QThread::msleep(5);
    }
    const QString sold = sale.ask(QStringLiteral("invoice 2 1"), 600000); // paid in cash (form 1)
    EXPECT_TRUE(sold.startsWith(QStringLiteral("saved 0 "))) << sold.toStdString();
    EXPECT_EQ(a.waitLine(QStringLiteral("many"), 600000), QStringLiteral("many 0"));
    EXPECT_EQ(b.waitLine(QStringLiteral("many"), 600000), QStringLiteral("many 0"));
    a.finish();
    b.finish();
    sale.finish();
    z4refresh(hKasa);
    std::set<QString> numbers;
    std::set<int> counters;
    for (std::int16_t r = z4top(hKasa); r == 0; r = z4skip(hKasa, 1))
        if (z4readStr(hKasa, F_KS_TYP) == QLatin1String("K+N")) {
            numbers.insert(z4readStr(hKasa, F_KS_NUMER));
            counters.insert(z4readStr(hKasa, F_KS_NUMWEW).left(6).toInt());
        }
    EXPECT_EQ(numbers.size(), size_t(2 * kEach + 1));
    ASSERT_EQ(counters.size(), size_t(2 * kEach + 1));
    EXPECT_EQ(*counters.rbegin() - *counters.begin(), 2 * kEach);
    EXPECT_EQ(paid(101), money(0.25 * 2 * kEach));
    EXPECT_TRUE(sectionFree());
}

} // namespace
