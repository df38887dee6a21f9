// The dictionary on a real SLOWNIK in a temporary data folder: its control record and
// change counter, reading from the table and from the cache, the cache kept in step
// with another workstation (a process of its own) on the settable clock, writing, and
// the default content of a fresh data set, also with two workstations starting at once.

#include "schema_fixture.h"

#include "data/CB_Z4FLD.h"
#include "data/CB_Z4REC.h"
#include "data/dictionary.h"
#include "platform/engine/c4.h"
#include "platform/system/sysclock.h"
#include "platform/testsupport/peer.h"

#include <QCoreApplication>
#include <functional>
#include <map>

using namespace schematest;

namespace {

class Dictionary : public SchemaFixture {
protected:
    void SetUp() override
    {
        SchemaFixture::SetUp();
        slow4resetForTests();
        sysclock::setNow(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
    }
    void TearDown() override
    {
        slow4resetForTests();
        sysclock::useRealTime();
        SchemaFixture::TearDown();
    }
    dbHndl open()
    {
        return openInPasses([] { return slow4open(0); });
    }
    // The control records of the table: "counter|text2" each.
    QStringList controlRecords()
    {
        QStringList out;
        DATA4* d = dbData(slow4handle());
        for (long r = 1; r <= d4recCountDo(d); ++r) {
            d4go(d, r);
            if (QByteArray(f4ptr(d4fieldJVB(d, 1)), 1) != "X") continue;
            out << QString::fromLatin1(QByteArray(f4ptr(d4fieldJVB(d, 6)), 50).trimmed()) + "|"
                    + cp1250::toUnicode(QByteArray(f4ptr(d4fieldJVB(d, 7)), 20).trimmed());
        }
        return out;
    }
    // Every entry of the table by group: "number:TEXT1" in number order.
    std::map<int, QStringList> entries()
    {
        std::map<int, QStringList> out;
        const dbHndl h = slow4handle();
        QString tag = "SLOW_NR";
        z4setRange(h, 0, tag, "", "");
        for (std::int16_t r = z4top(h); r == 0; r = z4skip(h, 1)) {
            if (z4readStr(h, 1) != "B") continue;
            out[z4readLong(h, 2)] << QString::number(z4readLong(h, 3)) + ":" + z4readStr(h, 6);
        }
        return out;
    }
    QString runPeer(const QStringList& args)
    {
        QProcess p;
        p.start(QCoreApplication::applicationDirPath() + "/dict_peer", QStringList{dataPath.chopped(1)} + args);
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
    }
};

TEST_F(Dictionary, NewTableGetsTheControlRecordAndFieldsAndTags)
{
    ASSERT_NE(open(), 0);
    EXPECT_EQ(controlRecords(), QStringList({"1|Dane kontrolne"}));
    EXPECT_EQ(slow4counter(), 1);
    fl4closeAll();
    const QStringList read = sortedTags(perlRead(dataPath + "SLOWNIK.DBF", dataPath + "SLOWNIK.CDX"));
    EXPECT_EQ(read,
              expectedLines({{"IDLAN", 'C', 1, 0},
                             {"GRUPA", 'N', 3, 0},
                             {"NR", 'N', 3, 0},
                             {"DEF", 'C', 1, 0},
                             {"FLAG", 'C', 1, 0},
                             {"TEXT1", 'C', 50, 0},
                             {"TEXT2", 'C', 20, 0},
                             {"TEXT3", 'C', 20, 0},
                             {"TEXT4", 'C', 20, 0},
                             {"TEXT5", 'C', 20, 0}},
                            {{"SLOW_NR", "IDLAN + STR(GRUPA,3,0) + STR(NR,3,0)", ""},
                             {"SLOW_TX1", "IDLAN + STR(GRUPA,3,0) + UPPER(TEXT1)", ""},
                             {"SLOW_TX2", "IDLAN + STR(GRUPA,3,0) + UPPER(TEXT2)", ""}}));
    // Reopened, the existing record is taken, not a second one made.
    slow4resetForTests();
    code4initUndo(dbEngine);
    dbEngine = nullptr;
    z4initEngine();
    ASSERT_NE(open(), 0);
    EXPECT_EQ(controlRecords(), QStringList({"1|Dane kontrolne"}));
    EXPECT_EQ(slow4reindex("SLOWNIK"), 0);
    EXPECT_EQ(slow4reindex("slownik"), -1);
    EXPECT_EQ(slow4seekNr("X", 0, 1), 0);
}

TEST_F(Dictionary, TouchMovesTheCounterAndWrapsAfter999999)
{
    ASSERT_NE(open(), 0);
    EXPECT_EQ(slow4touch(), 0);
    EXPECT_EQ(controlRecords(), QStringList({"2|Dane kontrolne"}));
    ASSERT_EQ(slow4seekNr("X", 0, 1), 0);
    z4writeStr("999999", slow4handle(), 6);
    z4flush(slow4handle());
    EXPECT_EQ(slow4touch(), 0);
    EXPECT_EQ(controlRecords(), QStringList({"1|Dane kontrolne"}));
}

TEST_F(Dictionary, ReadingFromTheTableAndFromTheCache)
{
    ASSERT_NE(open(), 0);
    const QString B = "B";
    EXPECT_EQ(slow4addEntry(B, 7, "usługa", "0", "", "x", false, "", ""), 1);
    EXPECT_EQ(slow4addEntry(B, 7, "towar", "25", "", "", true, "t4", "t5"), 2);
    EXPECT_EQ(slow4addEntry(B, 7, "materiał", "5", "", "", false, "", ""), 3);
    // The group as the table answers it, then as the cache does.
    for (bool cached : {false, true}) {
        SCOPED_TRACE(cached ? "cache" : "table");
        if (cached) {
            ASSERT_EQ(slow4cacheGroup(B, 7), 0);
            slow4reload();
            EXPECT_NE(slow4findGroup(B, 7), 0);
        }
        EXPECT_EQ(slow4getText(B, 7, 2, 6), "towar");
        EXPECT_EQ(slow4getText(B, 7, 2, 4), "x");
        EXPECT_EQ(slow4getText(B, 7, 1, 5), "x");
        EXPECT_EQ(slow4getText(B, 7, 2, 9), "t4");
        EXPECT_EQ(slow4getText(B, 7, 7, 6), "?7");
        EXPECT_EQ(slow4getText(B, 7, 7, 8), cached ? "" : "?7");
        EXPECT_EQ(slow4groupSize(B, 7), 3);
        EXPECT_EQ(slow4defaultNr(B, 7, 0), 2);
        EXPECT_EQ(slow4defaultNr(B, 7, 3), -1);
        EXPECT_EQ(slow4defaultText(B, 7, 0, 7), "25");
        EXPECT_EQ(slow4findNrPrefix(B, 7, " MAT", 6), 3);
        EXPECT_EQ(slow4findNrPrefix(B, 7, "", 6), -1);
        EXPECT_EQ(slow4findNr(B, 7, "towa", 6), -1);
        EXPECT_EQ(slow4findNr(B, 7, "Towar", 6), 2);
    }
    // An unregistered group: "?" + number in every field; no marked entry, start 0: 1.
    EXPECT_EQ(slow4getText(B, 5, 7, 6), "?7");
    EXPECT_EQ(slow4getText(B, 5, 7, 8), "?7");
    EXPECT_EQ(slow4defaultNr(B, 5, 0), 1);
    EXPECT_EQ(slow4defaultNr(B, 5, 2), -1);
    EXPECT_EQ(slow4groupSize(B, 5), 0);
    EXPECT_EQ(slow4seekText(B, 7, "TOW", 6), 0); // a key's beginning is found
    EXPECT_EQ(slow4seekText(B, 7, "S", 6), 2); // only a following key
    EXPECT_EQ(slow4seekText(B, 7, "towar", 6), 0);
    EXPECT_EQ(slow4seekText(B, 7, "25", 7), 0);
    EXPECT_EQ(slow4seekText(B, 7, "", 6), 3);
    EXPECT_EQ(slow4seekText(B, 7, "x", 8), 3);
    EXPECT_EQ(slow4seekTextExact(B, 7, "materiał", 6), 0);
    EXPECT_EQ(z4readLong(slow4handle(), 3), 3);
    // Ten groups at most.
    for (int g = 100; g < 109; ++g) EXPECT_EQ(slow4cacheGroup(B, g), 0);
    EXPECT_EQ(slow4cacheGroup(B, 200), -1);
    slow4uncacheGroup(B, 100);
    EXPECT_EQ(slow4cacheGroup(B, 200), 0);
}

TEST_F(Dictionary, NewNumbersFollowTheHighest)
{
    ASSERT_NE(open(), 0);
    const QString B = "B";
    EXPECT_EQ(slow4addEntry(B, 4, "a", "", "", "", false, "", ""), 1);
    EXPECT_EQ(slow4addEntry(B, 4, "b", "", "", "", false, "", ""), 2);
    EXPECT_EQ(slow4putEntry(B, 4, 5, "e", "", "", "", false), 3); // a missing entry is appended next
    ASSERT_EQ(slow4seekNr(B, 4, 3), 0);
    z4writeLong(5, slow4handle(), 3);
    z4flush(slow4handle());
    EXPECT_EQ(slow4addEntry(B, 4, "f", "", "", "", false, "", ""), 6);
    // putEntry: another name overwrites TEXT1-TEXT3; the same name fills only empty ones.
    EXPECT_EQ(slow4putEntry(B, 4, 1, "a", "dwa", "", "", false), 0);
    EXPECT_EQ(slow4putEntry(B, 4, 1, "a", "inne", "trzy", "", false), 0);
    EXPECT_EQ(slow4getText(B, 4, 1, 7), "dwa");
    EXPECT_EQ(slow4getText(B, 4, 1, 8), "trzy");
    EXPECT_EQ(slow4putEntry("", 4, 1, "A2", "", "", "", false), 0);
    EXPECT_EQ(slow4getText(B, 4, 1, 6), "A2");
    EXPECT_EQ(slow4getText(B, 4, 1, 7), "");
    EXPECT_EQ(slow4setText("zmiana", B, 4, 2, 10), 0);
    EXPECT_EQ(slow4getText(B, 4, 2, 10), "zmiana");
    EXPECT_EQ(slow4setText("x", B, 4, 9, 10), 1);
    EXPECT_EQ(slow4setDefault(B, 4, 2, 0), 0);
    EXPECT_EQ(slow4defaultNr(B, 4, 0), 2);
    EXPECT_EQ(slow4setDefault(B, 4, 6, 2), 0); // the others keep their marks
    EXPECT_EQ(slow4defaultNr(B, 4, 0), 2);
    EXPECT_EQ(slow4getText(B, 4, 6, 4), "x");
    EXPECT_EQ(slow4setDefault(B, 4, 6, 0), 0);
    EXPECT_EQ(slow4defaultNr(B, 4, 0), 6);
    // Every change moved the counter.
    ASSERT_EQ(controlRecords().size(), 1);
    EXPECT_GE(controlRecords()[0].section('|', 0, 0).toInt(), 10);
}

TEST_F(Dictionary, AnotherWorkstationsChangeReachesTheCache)
{
    ASSERT_NE(open(), 0);
    const QString B = "B";
    ASSERT_EQ(slow4addEntry(B, 3, "szt.", "0", "", "", true, "", ""), 1);
    ASSERT_EQ(slow4cacheGroup(B, 3), 0);
    slow4refresh(B, 3, -1); // our own change: the counter moved, the group is loaded
    EXPECT_EQ(slow4getText(B, 3, 1, 6), "szt.");
    EXPECT_EQ(runPeer({"set", "3", "1", "sztuka"}), "done");
    sysclock::advanceMs(9999);
    EXPECT_EQ(slow4getText(B, 3, 1, 6), "szt."); // not compared yet
    sysclock::advanceMs(1);
    EXPECT_EQ(slow4getText(B, 3, 1, 6), "sztuka");
    // Forced, it shows at once; frozen, not at all.
    EXPECT_EQ(runPeer({"set", "3", "1", "opak."}), "done");
    EXPECT_EQ(slow4getText(B, 3, 1, 6), "sztuka");
    slow4refresh(B, 3, -1);
    EXPECT_EQ(slow4getText(B, 3, 1, 6), "opak.");
    EXPECT_FALSE(slow4freeze(true));
    EXPECT_EQ(runPeer({"set", "3", "1", "kg."}), "done");
    sysclock::advanceMs(20000);
    slow4refresh(B, 3, -1);
    EXPECT_EQ(slow4getText(B, 3, 1, 6), "opak.");
    EXPECT_TRUE(slow4freeze(false));
    slow4refresh(B, 3, -1);
    EXPECT_EQ(slow4getText(B, 3, 1, 6), "kg.");
}

// Another workstation's program that moves the change counter before it writes the entry:
// a comparison made between the two takes the moved counter with the old text, so only a
// forced refresh, reading the table whatever the counter says, brings the new text. Both
// roads that force one: the refresh itself and the freeze that begins with it.
TEST_F(Dictionary, AForcedRefreshReadsTheTableWhateverTheCounterSays)
{
    ASSERT_NE(open(), 0);
    const QString B = "B";
    ASSERT_EQ(slow4addEntry(B, 3, "szt.", "0", "", "", true, "", ""), 1);
    ASSERT_EQ(slow4cacheGroup(B, 3), 0);
    slow4refresh(B, 3, -1);
    const struct {
        const char* road;
        std::function<void()> force;
        QString text;
    } roads[] = {
        {"refresh", [&] { slow4refresh(B, 3, -1); }, "sztuka"},
        {"freeze",
         [&] {
             EXPECT_FALSE(slow4freeze(true));
             EXPECT_TRUE(slow4freeze(false));
         },
         "opak."},
    };
    for (const auto& r : roads) {
        SCOPED_TRACE(r.road);
        testsupport::PeerProcess peer;
        ASSERT_TRUE(peer.start(QStringLiteral("dict_peer"), {dataPath.chopped(1), "set-late", "3", "1", r.text}));
        ASSERT_EQ(peer.readLine().value_or("(none)"), "moved");
        slow4refresh(B, 3, -1); // the moved counter, the old text
        EXPECT_NE(slow4getText(B, 3, 1, 6), r.text);
        peer.send("write");
        ASSERT_EQ(peer.readLine().value_or("(none)"), "done");
        const std::int32_t shown = slow4generation(); // what a window shows is this old
        r.force();
        EXPECT_EQ(slow4getText(B, 3, 1, 6), r.text);
        EXPECT_NE(slow4generation(), shown);
        // A forced look that brings nothing new gives a window nothing to show again.
        const std::int32_t now = slow4generation();
        slow4refresh(B, 3, -1);
        EXPECT_EQ(slow4generation(), now);
    }
}

// Another workstation compares the change counter between every two record writes of
// a change made here (its looks run inside this engine's writes): whatever moment it
// looks at, the change reaches it once it looks after the change.
TEST_F(Dictionary, AChangeReachesAWorkstationThatLooksBetweenItsWrites)
{
    ASSERT_NE(open(), 0);
    const QString B = "B";
    ASSERT_EQ(slow4addEntry(B, 3, "szt.", "0", "", "", true, "", ""), 1);
    z4flush(slow4handle());
    testsupport::PeerProcess peer;
    ASSERT_TRUE(peer.start(QStringLiteral("dict_peer"), {dataPath.chopped(1), "watch", "3"}));
    ASSERT_EQ(peer.readLine().value_or("(none)"), "ready");
    struct Watch {
        testsupport::PeerProcess* peer;
        QString look;
        QStringList seen;
    } watch{&peer, {}, {}};
    code4writeObserver(
        dbEngine,
        [](void* context, engine::Table&, long, const char*, bool) {
            auto* w = static_cast<Watch*>(context);
            w->peer->send(w->look);
            w->seen << w->peer->readLine().value_or("(none)");
            return 0;
        },
        &watch);
    const struct {
        const char* road;
        std::function<void()> change;
        int number;
        QString text;
    } roads[] = {
        {"setText", [&] { ASSERT_EQ(slow4setText("sztuka", B, 3, 1, 6), 0); }, 1, "sztuka"},
        {"putEntry", [&] { ASSERT_EQ(slow4putEntry(B, 3, 1, "opak.", "0", "", "", true), 0); }, 1, "opak."},
        {"addEntry", [&] { ASSERT_EQ(slow4addEntry(B, 3, "kg.", "0", "", "", false, "", ""), 2); }, 2, "kg."},
    };
    for (const auto& r : roads) {
        SCOPED_TRACE(r.road);
        watch.look = QStringLiteral("look %1").arg(r.number);
        watch.seen.clear();
        r.change();
        EXPECT_GE(watch.seen.size(), 2) << watch.seen.join(',').toStdString();
        peer.send(watch.look);
        EXPECT_EQ(peer.readLine().value_or("(none)"), r.text);
    }
    code4writeObserver(dbEngine, nullptr, nullptr);
}

// --- Default content ------------------------------------------------------------------------

const std::vector<int> kGroups = {29, 2, 3, 5, 12, 10, 6, 7, 9, 15, 16, 11, 8, 17, 30, 26, 99, 13};

TEST_F(Dictionary, FreshDataSetGetsEveryGroupOnce)
{
    ASSERT_NE(open(), 0);
    slow4fillDefaults();
    const auto all = entries();
    for (int g : kGroups) EXPECT_TRUE(all.count(g)) << g;
    EXPECT_EQ(all.size(), kGroups.size());
    EXPECT_EQ(all.at(29), QStringList({"1:My"}));
    EXPECT_EQ(slow4getText("B", 29, 1, 7), "B");
    EXPECT_EQ(all.at(2), QStringList({"1:Gotówka", "2:Przelew", "3:Przelew 7 dni"}));
    EXPECT_EQ(all.at(30).size(), 28);
    EXPECT_EQ(all.at(30)[23], "24:---");
    EXPECT_EQ(all.at(99).size(), 6);
    EXPECT_EQ(slow4getText("B", 30, 18, 7), "Likw #N/#R");
    EXPECT_EQ(slow4getText("B", 30, 18, 5), "x");
    EXPECT_EQ(slow4getText("B", 17, 3, 7), "x");
    EXPECT_EQ(slow4getText("B", 10, 1, 8), "1.00");
    EXPECT_EQ(slow4defaultNr("B", 30, 1), -1); // no default in the numbering schemes
    EXPECT_EQ(slow4defaultNr("B", 3, 0), 1); // "szt."
    EXPECT_EQ(slow4defaultNr("B", 26, 0), 2); // "Stawka pełna"
    EXPECT_EQ(slow4defaultNr("B", 8, 0), 2);
    // The box: from group 2 on, the percentages in order, then the end.
    std::vector<int> percents;
    QString last;
    for (const ib7seam::Box& b : ib7seam::boxes()) {
        if (b.kind == "modal") ADD_FAILURE() << b.title.toStdString();
        percents.push_back(b.percent);
        last = b.description;
        EXPECT_EQ(b.title, "Uzupełnianie słownika...");
    }
    EXPECT_EQ(percents, std::vector<int>({1, 5, 10, 15, 20, 25, 30, 35, 40, 45, 48, 50, 60, 70, 93, 98, 98, 100}));
    EXPECT_EQ(last, "Zakończone pomyślnie ...");
    // A second start changes nothing and shows no box.
    ib7seam::clearBoxes();
    const QStringList counter = controlRecords();
    slow4fillDefaults();
    EXPECT_TRUE(ib7seam::boxes().empty());
    EXPECT_EQ(entries(), all);
    EXPECT_EQ(controlRecords(), counter);
}

TEST_F(Dictionary, PublisherProfileMarksItsOwnDefaults)
{
    fl4.publisherProfile = true;
    ASSERT_NE(open(), 0);
    slow4fillDefaults();
    EXPECT_EQ(slow4defaultNr("B", 3, 0), 2);
    EXPECT_EQ(slow4getText("B", 3, 2, 6), "egz.");
    EXPECT_EQ(slow4getText("B", 3, 1, 4), "");
    EXPECT_EQ(slow4defaultNr("B", 26, 0), 4);
    EXPECT_EQ(slow4getText("B", 26, 4, 6), "Stawka zerowa");
}

// The group key (a negative number) is the prefix a lookup list sets on any tag of the table:
// over the number tag and over both text tags it takes in exactly the group's entries.
TEST_F(Dictionary, TheGroupKeyTakesInTheWholeGroupOnEveryTag)
{
    ASSERT_NE(open(), 0);
    slow4fillDefaults();
    EXPECT_EQ(slow4keyNr("B", 2, -1), "B  2");
    EXPECT_EQ(slow4keyNr("B", 2, 3), "B  2  3");
    EXPECT_EQ(slow4keyNr("B", 30, 24), "B 30 24");
    const auto all = entries();
    const dbHndl h = slow4handle();
    for (const char* name : {"SLOW_NR", "SLOW_TX1", "SLOW_TX2"})
        for (int group : {2, 3, 7, 9, 30}) {
            QString tag = QString::fromLatin1(name);
            z4setRange(h, 3, tag, slow4keyNr("B", group, -1), slow4keyNr("B", group, -1));
            QStringList seen;
            for (std::int16_t r = z4top(h); r == 0; r = z4skip(h, 1))
                seen << QString::number(z4readLong(h, 3)) + ":" + z4readStr(h, 6);
            z4setRange(h, 0, tag, "", "");
            QStringList expected = all.at(group);
            seen.sort();
            expected.sort();
            EXPECT_EQ(seen, expected) << name << " group " << group;
        }
}

TEST_F(Dictionary, EmptiedGroupIsFilledAgain)
{
    ASSERT_NE(open(), 0);
    slow4fillDefaults();
    const dbHndl h = slow4handle();
    // Group 5 emptied, group 6 left with one entry.
    for (auto [group, keep] : {std::pair{5, 0}, std::pair{6, 1}}) {
        QString tag = "SLOW_NR";
        z4setRange(h, RANGE_KEYS, tag, slow4keyNr("B", group, 0), slow4keyNr("B", group, 998));
        int n = 0;
        for (std::int16_t r = z4top(h); r == 0; r = z4skip(h, 1))
            if (++n > keep) {
                z4lockCurrent(h);
                z4delete(h);
                z4flush(h);
            }
        z4setRange(h, 0, tag, "", "");
    }
    ib7seam::clearBoxes();
    slow4fillDefaults();
    const auto all = entries();
    EXPECT_EQ(all.at(5), QStringList({"1:własny", "2:klienta", "3:dostawcy", "4:zlecony"}));
    EXPECT_EQ(all.at(6), QStringList({"1:normal"}));
    ASSERT_FALSE(ib7seam::boxes().empty());
    EXPECT_EQ(ib7seam::boxes().front().percent, 10);
    EXPECT_EQ(ib7seam::boxes().back().description, "Zakończone pomyślnie ...");
}

TEST_F(Dictionary, TwoWorkstationsStartingAtOnceFillEachGroupOnce)
{
    // An existing, empty table: no control record yet.
    dbFieldList fields;
    slow4defFields(fields);
    ASSERT_EQ(fl4create("SLOWNIK", data, fields, false), 0);
    QProcess a, b;
    for (QProcess* p : {&a, &b}) {
        p->start(QCoreApplication::applicationDirPath() + "/dict_peer", {dataPath.chopped(1), "wait-fill"});
        ASSERT_TRUE(p->waitForStarted());
    }
    // Both go at once.
    a.write("\n");
    b.write("\n");
    a.closeWriteChannel();
    b.closeWriteChannel();
    for (QProcess* p : {&a, &b}) {
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }
    ASSERT_NE(open(), 0);
    EXPECT_EQ(controlRecords().size(), 1);
    const auto all = entries();
    EXPECT_EQ(all.size(), kGroups.size());
    EXPECT_EQ(all.at(2), QStringList({"1:Gotówka", "2:Przelew", "3:Przelew 7 dni"}));
    EXPECT_EQ(all.at(30).size(), 28);
    EXPECT_EQ(all.at(29).size(), 1);
    EXPECT_EQ(all.at(13).size(), 1);
}

} // namespace
