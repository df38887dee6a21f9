// The cash document save: the check's refusals leave the tables as they were, a new KP is
// numbered and pays its documents, a re-save pays the change; and saves stopped dead in a
// workstation of their own are rolled back by the next start check.
#include "programs/Kasa/KAS_SAVE.h"
#include "programs/Kasa/tests/kasa_fixture.h"

#include "trade/T_TRANS.h"
#include "trade/texts.h"
#include "trade/dokfields.h"

#include "data/CB_LOCKS.h"
#include "data/CB_USER.h"

#include "platform/system/sysclock.h"
#include "platform/testsupport/peer.h"

#include <QFile>

#include <set>

namespace {

using kasatest::KasTable;

Money money(double v) { return Money::fromDouble(v).value_or(Money()); }

// The records of a table file, raw.
std::vector<QByteArray> fileRecords(const QString& path)
{
    std::vector<QByteArray> r;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return r;
    const QByteArray b = f.readAll();
    if (b.size() < 32) return r;
    const auto le = [&](int at, int n) {
        int v = 0;
        for (int i = n - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
        return v;
    };
    const int count = le(4, 4), head = le(8, 2), width = le(10, 2);
    for (int i = 0; i < count && head + (i + 1) * width <= b.size(); ++i) r.push_back(b.mid(head + i * width, width));
    return r;
}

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
    QString boxLog() const { return dir.path() + "/boxes.log"; }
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

    // Lowered from 100 to 60: the document's paid amount falls by 40; the number stays.
    for (KasSaveLine& l : kp.lines) l.before = l.payment;
    kp.lines[1].payment = money(60.0);
    kp.sum = money(160.0);
    ASSERT_EQ(kas__Save(kp), KAS_SAVED);
    EXPECT_EQ(kp.number, number);
    EXPECT_EQ(paid(102), money(60.0));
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

// A save stopped dead at each of its steps: the next start check rolls it back, every record
// found before as it was, every one appended deleted, section 2 free.
TEST_F(KasSaveTest, KilledSavesAreRolledBackByTheNextStart)
{
    // A saved KP of 5 lines to re-save.
    KasSave saved = document(QStringLiteral("K+N"), 50, 5);
    ASSERT_EQ(kas__Save(saved), KAS_SAVED);
    QString resave = QStringLiteral("save %1 K+N %2 %3 25").arg(saved.headerRec).arg(kParty).arg(kAccount);
    for (const KasSaveLine& l : saved.lines) resave += QStringLiteral(" %1=5/%2/10").arg(l.idf).arg(l.rec);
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
        {
            testsupport::PeerProcess p;
            ASSERT_TRUE(startPeer(p, {QStringLiteral("SUITE_KILL_POINT=") + QString::fromLatin1(c.point)}));
            p.send(c.resaving ? resave : fresh);
            EXPECT_TRUE(p.waitLine(QStringLiteral("saved")).isEmpty()) << boxesShown().toStdString();
            p.waitForExit(20000);
            ASSERT_EQ(p.exitStatus(), QProcess::CrashExit);
        }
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
    constexpr int kEach = 200;
    testsupport::PeerProcess a, b;
    ASSERT_TRUE(startPeer(a, {}, "Yes"));
    ASSERT_TRUE(startPeer(b, {}, "Yes", QStringLiteral("NOWAK"), QStringLiteral("STAN2")));
    const QString many = QStringLiteral("many %1 %2 %3 101 0.25").arg(kEach).arg(kParty).arg(kAccount);
    a.send(many);
    b.send(many);
    EXPECT_EQ(a.waitLine(QStringLiteral("many"), 600000), QStringLiteral("many 0"));
    EXPECT_EQ(b.waitLine(QStringLiteral("many"), 600000), QStringLiteral("many 0"));
    a.finish();
    b.finish();
    z4refresh(hKasa);
    std::set<QString> numbers;
    std::set<int> counters;
    for (std::int16_t r = z4top(hKasa); r == 0; r = z4skip(hKasa, 1))
        if (z4readStr(hKasa, F_KS_TYP) == QLatin1String("K+N")) {
            numbers.insert(z4readStr(hKasa, F_KS_NUMER));
            counters.insert(z4readStr(hKasa, F_KS_NUMWEW).left(6).toInt());
        }
    EXPECT_EQ(numbers.size(), size_t(2 * kEach));
    ASSERT_EQ(counters.size(), size_t(2 * kEach));
    EXPECT_EQ(*counters.rbegin() - *counters.begin(), 2 * kEach - 1);
    EXPECT_EQ(paid(101), money(0.25 * 2 * kEach));
    EXPECT_TRUE(sectionFree());
}

} // namespace
