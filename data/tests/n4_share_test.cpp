// The lock-retry protocol against a second workstation in its own process (data_peer),
// driven over pipes: every command is answered before the next one is sent, and the
// protocol's retry observer tells the test when to let the peer release its lock.
// The clock is frozen, so the pauses and the wait box's 500 ms cost no real time.

#include "n4_fixture.h"
#include "data/CB_FTEXT.h"
#include "data/CB_Z4REC.h"
#include "platform/testsupport/peer.h"

#include <QFile>
#include <string>

using namespace datatest;

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

// The data_peer helper, spoken to in std::string; an answer that never came is "<gone>".
class Peer : public testsupport::PeerProcess {
public:
    // `env`: variables set for the peer only (name, value pairs).
    explicit Peer(const std::vector<std::pair<std::string, std::string>>& env = {})
    {
        QStringList vars;
        for (const auto& [name, value] : env) vars << QString::fromStdString(name + "=" + value);
        start(QStringLiteral("data_peer"), {}, vars);
    }
    std::string ask(const std::string& cmd)
    {
        send(cmd);
        return readLine();
    }
    void send(const std::string& line) { PeerProcess::send(QString::fromStdString(line)); }
    std::string readLine()
    {
        const std::optional<QString> line = PeerProcess::readLine();
        return line ? line->toStdString() : std::string("<gone>");
    }
};

const QString waitTitle = u("Dane używane przez innego użytkownika.\nCzekam na zwolnienie danych.");

class LockRetry : public RecordOps {
protected:
    Peer peer;
    std::vector<int> pauses; // ms drawn before each quick retry
    std::vector<int> retryNumbers;
    dbHndl h = 0;

    void SetUp() override
    {
        RecordOps::SetUp();
        h = table("BANKI", 3);
        ASSERT_EQ(peer.ask("open " + path("BANKI").toStdString()), "0");
        ASSERT_EQ(peer.ask("lock 2"), "0");
    }
    // Record 2 edited here while the peer holds its lock.
    void editRecord2()
    {
        ASSERT_EQ(n4go(dbTables[h], 2), 0);
        cb::f4assignNVB(dbFldPtr(h, 2), u("zapis ąę"), 20);
    }
    // Observes the retries; `atRetry` runs before the pause of retry number n (1-based
    // over the whole operation).
    void observe(std::function<void(int n)> atRetry)
    {
        n4setRetryObserver([this, atRetry](int retry, int pause) {
            retryNumbers.push_back(retry);
            pauses.push_back(pause);
            atRetry(int(pauses.size()));
        });
    }
    std::vector<ib7seam::Box> boxesOf(const QString& kind) const
    {
        std::vector<ib7seam::Box> out;
        for (const auto& b : ib7seam::boxes())
            if (b.kind == kind) out.push_back(b);
        return out;
    }
};

} // namespace

TEST_F(LockRetry, AConflictReleasedDuringTheQuickRetriesShowsNoBox)
{
    editRecord2();
    observe([this](int n) {
        if (n == 3) { EXPECT_EQ(peer.ask("unlock"), "0"); }
    });
    const auto before = sysclock::tickMs();
    EXPECT_EQ(n4flushRec(dbTables[h]), 0);
    EXPECT_TRUE(ib7seam::boxes().empty());
    ASSERT_EQ(pauses.size(), 3u);
    EXPECT_EQ(retryNumbers, (std::vector<int>{1, 2, 3}));
    std::int64_t total = 0;
    for (int p : pauses) {
        EXPECT_GE(p, 10);
        EXPECT_LE(p, 1000);
        total += p;
    }
    EXPECT_EQ(sysclock::tickMs() - before, total);
    EXPECT_EQ(peer.ask("read 2 2"), u("zapis ąę").toStdString());
    // The write released the record: the peer takes it at once.
    EXPECT_EQ(peer.ask("lock 2"), "0");
}

TEST_F(LockRetry, ALastingConflictShowsTheWaitBoxEveryCycleUntilCancelThenNo)
{
    editRecord2();
    // Cancel is clicked on the wait box of the fourth cycle; the question is answered No.
    observe([](int n) {
        if (n == 16) {
            ib7seam::answerModeless(IB7_CANCEL);
            ib7seam::answer(IB7_NO);
        }
    });
    const auto before = sysclock::tickMs();
    EXPECT_EQ(n4flushRec(dbTables[h]), 50);
    EXPECT_EQ(pauses.size(), 20u);
    for (std::size_t i = 0; i < retryNumbers.size(); ++i) EXPECT_EQ(retryNumbers[i], int(i % 5) + 1);
    std::int64_t total = 0;
    for (int p : pauses) total += p;
    EXPECT_GE(sysclock::tickMs() - before, total + 4 * 500);

    const auto waits = boxesOf("modeless");
    ASSERT_EQ(waits.size(), 4u);
    for (const auto& b : waits) {
        EXPECT_EQ(b.title, waitTitle);
        EXPECT_EQ(b.description, u("UWAGA!\nNaciśnięcie 'ANULUJ' ZAMYKA PROGRAM!.\nStan:\nn4flushRec\nBaza BANKI"));
        EXPECT_EQ(b.buttons, QStringList{"Cancel"});
    }
    const auto questions = boxesOf("modal");
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].title, u("CZY NA PEWNO ZAMKNĄĆ PROGRAM?"));
    EXPECT_EQ(questions[0].answer, IB7_NO);
    EXPECT_FALSE(ib7form().isLoaded());
    EXPECT_EQ(ended, 0);
    // Nothing was written; the record is still the peer's.
    EXPECT_EQ(peer.ask("read 2 2"), "name 2");
}

TEST_F(LockRetry, CancelAndTwiceYesEndsTheProgramAnyNoGivesUp)
{
    const struct {
        ib7Answer first, second;
        int questions;
        int ends;
    } cases[] = {
        {IB7_YES, IB7_NO, 2, 0},
        {IB7_YES, IB7_YES, 2, 1},
    };
    for (const auto& x : cases) {
        ib7seam::clearBoxes();
        pauses.clear();
        retryNumbers.clear();
        observe([&x](int n) {
            if (n == 5) {
                ib7seam::answerModeless(IB7_CANCEL);
                ib7seam::answer(x.first);
                ib7seam::answer(x.second);
            }
        });
        editRecord2();
        EXPECT_EQ(n4flushRec(dbTables[h]), 50);
        const auto questions = boxesOf("modal");
        ASSERT_EQ(int(questions.size()), x.questions);
        EXPECT_EQ(questions[1].title, u("CHCESZ UTRACIĆ ZAPISYWANY DOKUMENT?"));
        EXPECT_EQ(boxesOf("modeless").size(), 1u);
        EXPECT_EQ(ended, x.ends);
        EXPECT_FALSE(ib7form().isLoaded());
    }
}

TEST_F(LockRetry, AConflictReleasedInTheSecondCycleClosesTheWaitBox)
{
    editRecord2();
    observe([this](int n) {
        if (n == 7) { EXPECT_EQ(peer.ask("unlock"), "0"); }
    });
    EXPECT_EQ(n4flushRec(dbTables[h]), 0);
    EXPECT_EQ(pauses.size(), 7u);
    const auto waits = boxesOf("modeless");
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_TRUE(waits[0].description.endsWith(u("Stan:\nn4flushRec\nBaza BANKI")));
    EXPECT_TRUE(boxesOf("modal").empty());
    EXPECT_FALSE(ib7form().isLoaded());
    EXPECT_EQ(peer.ask("read 2 2"), u("zapis ąę").toStdString());
    EXPECT_EQ(peer.ask("lock 2"), "0");
}

// A step that must first write the changed current record, refused: the peer holds its
// lock through every retry and the user gives up (Cancel, then No), or the engine refuses
// the write (the table opened read-only). The step answers a failure, the table stays on
// the record with its changes, and no write lands in another record.
TEST_F(LockRetry, ARefusedAppendStartOrMoveIsAFailureAndWritesNothingElsewhere)
{
    enum Road { AppendStart, AppendStartWithId, PrepareWriteOf3 };
    const struct {
        Road road;
        bool readOnly;
    } cases[] = {{AppendStart, false}, {AppendStartWithId, false}, {PrepareWriteOf3, false},
                 {AppendStart, true},  {AppendStartWithId, true},  {PrepareWriteOf3, true}};
    // The counter link of a table with an ID field: the next ID is 77.
    z4setCounterLink({[](dbHndl) { return std::int16_t(1); }, [](dbHndl) { return 1; }, [](dbHndl) { return 77; }});
    ib7seam::setDefault(IB7_YES); // the error reports go on working
    for (const auto& x : cases) {
        SCOPED_TRACE(testing::Message() << "road " << x.road << (x.readOnly ? " read-only" : " locked"));
        ib7seam::clearBoxes();
        pauses.clear();
        retryNumbers.clear();
        dbHndl t = h;
        if (x.readOnly) {
            closeSlot(h);
            cb::code4readOnly(c, 1);
            t = openInSlot(c, dir.path(), "BANKI");
            cb::code4readOnly(c, 0);
            ASSERT_NE(t, 0);
            n4setRetryObserver(nullptr);
        } else {
            observe([](int n) {
                if (n == 5) {
                    ib7seam::answerModeless(IB7_CANCEL);
                    ib7seam::answer(IB7_NO);
                }
            });
        }
        ASSERT_EQ(n4go(dbTables[t], 2), 0);
        cb::f4assignNVB(dbFldPtr(t, 2), u("zapis ąę"), 20);
        std::int32_t rec = 3;
        const int r = x.road == AppendStart ? n4AppendStart(dbTables[t], 0)
            : x.road == AppendStartWithId   ? z4appendStart(t, 0)
                                            : z4prepareWrite(t, rec);
        if (x.road == PrepareWriteOf3) {
            EXPECT_NE(r, 0);
        } else {
            EXPECT_LT(r, 0);
        }
        EXPECT_FALSE(ib7seam::boxes().empty());
        // Still the record asked before, with its own changes and ID.
        EXPECT_EQ(cb::d4recNo(dbData(t)), 2);
        EXPECT_EQ(cb::f4ptr(dbFldPtr(t, 1)).trimmed(), "R2");
        EXPECT_EQ(cb::f4ptr(dbFldPtr(t, 2)).trimmed(), u("zapis ąę"));
        if (x.readOnly) {
            cb::d4changedVB(dbData(t), 0);
            closeSlot(t);
            h = openInSlot(c, dir.path(), "BANKI");
        } else {
            // Once the peer lets go, the change goes into record 2 and nowhere else.
            n4setRetryObserver(nullptr);
            EXPECT_EQ(peer.ask("unlock"), "0");
            EXPECT_EQ(n4flushRec(dbTables[t]), 0);
            EXPECT_EQ(peer.ask("read 2 2"), u("zapis ąę").toStdString());
            cb::f4assignNVB(dbFldPtr(t, 2), u("name 2"), 20);
            EXPECT_EQ(n4flushRec(dbTables[t]), 0);
            ASSERT_EQ(peer.ask("lock 2"), "0");
        }
        EXPECT_EQ(peer.ask("read 3 1"), "R3");
        EXPECT_EQ(peer.ask("read 3 2"), "name 3");
        EXPECT_EQ(cb::d4recCountDo(dbData(h)), 3);
    }
    z4setCounterLink({});
}

// The same protocol in a program started by the test: the peer runs the write, this
// process holds the record, and the peer's boxes are answered by its script.
TEST_F(RecordOps, AStartedProgramWaitsForARecordAndGivesUpByItsScript)
{
    const dbHndl h = table("BANKI", 3);
    ASSERT_EQ(cb::d4lock(dbData(h), 2), 0);
    const QString script = path("answers.txt");
    const QString log = path("boxes.log");
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("# the wait box is cancelled, the question answered No\nmodeless Cancel\nNo\n");
    }
    Peer peer({{"SUITE_IB7_SCRIPT", script.toStdString()}, {"SUITE_IB7_LOG", log.toStdString()}});
    ASSERT_EQ(peer.ask("freeze"), "0");
    peer.send("n4flushrec " + path("BANKI").toStdString() + " 2 2 z innego stanowiska");
    int retries = 0;
    std::string line;
    while ((line = peer.readLine()).rfind("retry ", 0) == 0) {
        ++retries;
        peer.send("go");
    }
    EXPECT_EQ(line, "= 50");
    EXPECT_EQ(retries, 5);
    const auto boxes = ib7seam::readLog(log);
    QStringList kinds;
    for (const auto& b : boxes) kinds << b.kind + ":" + ib7seam::answerName(b.answer);
    EXPECT_EQ(kinds, (QStringList{"modeless:", "click:Cancel", "modal:No"}));
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].title, waitTitle);
    EXPECT_EQ(boxes[2].title, u("CZY NA PEWNO ZAMKNĄĆ PROGRAM?"));
    ASSERT_EQ(cb::d4go(dbData(h), 2), 0);
    EXPECT_EQ(cb::f4ptr(dbFldPtr(h, 2)).trimmed(), "name 2");
}

TEST_F(RecordOps, AStartedProgramWritesOnceTheRecordIsFreedDuringItsQuickRetries)
{
    const dbHndl h = table("BANKI", 3);
    ASSERT_EQ(cb::d4lock(dbData(h), 2), 0);
    const QString log = path("boxes.log");
    Peer peer({{"SUITE_IB7_LOG", log.toStdString()}});
    ASSERT_EQ(peer.ask("freeze"), "0");
    peer.send("n4flushrec " + path("BANKI").toStdString() + " 2 2 z innego stanowiska");
    int retries = 0;
    std::string line;
    while ((line = peer.readLine()).rfind("retry ", 0) == 0) {
        if (++retries == 2) { ASSERT_EQ(cb::d4unlock(dbData(h)), 0); }
        peer.send("go");
    }
    EXPECT_EQ(line, "= 0");
    EXPECT_EQ(retries, 2);
    EXPECT_TRUE(ib7seam::readLog(log).empty());
    ASSERT_EQ(cb::d4go(dbData(h), 2), 0);
    EXPECT_EQ(cb::f4ptr(dbFldPtr(h, 2)).trimmed(), "z innego stanowiska");
}
