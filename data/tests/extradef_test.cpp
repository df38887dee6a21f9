// The optional goods fields read from "Tow_Hurt.def" in the data folder: the order of
// the defined sections, the values kept when a key is missing, and the limits that keep
// a damaged file from making the goods table uncreatable.

#include "data/BQ_FILE.h"

#include "platform/text/cp1250.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Every test gets its own temporary program folder and fresh global settings, so a definition file
// written by one test is not found by the next.
class ExtraDef : public ::testing::Test {
protected:
    QTemporaryDir dir;
    void SetUp() override
    {
        fl4setProgramFolder(dir.path());
        fl4 = fl4Settings{};
        // The setting uses backslashes while the folder itself is made with forward slashes, so
        // the reader has to resolve the Windows form of the path.
        fl4.dataFolder = dir.path() + "\\DANE\\";
        QDir().mkpath(dir.path() + "/DANE");
        fl4extraClear();
    }
    // Opening for writing truncates, so a second call replaces the whole file. The text goes out
    // in code page 1250, because keys such as "Długość" would be other bytes in UTF-8.
    void write(const char* text)
    {
        QFile f(dir.path() + "/DANE/tow_hurt.DEF"); // found whatever the case
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(cp1250::fromUnicode(QString::fromUtf8(text)));
    }
    // The order of this list gives the entries their numbers, whatever their order in the file.
    void readAll()
    {
        fl4extraClear();
        for (const char* s : {"Num2", "Nazwa2", "Pole1", "Pole2", "Pole3", "Pole4", "Pole5"})
            fl4readExtraDef("Tow_Hurt.def", s);
    }
    struct Entry {
        QString caption;
        // A value the reader is not expected to give, so an output left untouched can be told from
        // a 0.
        std::int16_t len = -9, index = -9;
    };
    static Entry entry(int n)
    {
        Entry e;
        fl4extraField(n, e.caption, e.len, e.index);
        return e;
    }
};

TEST_F(ExtraDef, DefinedSectionsStandWithoutGaps)
{
    write("[Num2]\nNazwa= Numer katalogowy \nDługość=15 znaków\nIndeks=15\nZakres= A-Z \nSzukanie=tak\n"
          "[Nazwa2]\nDługość=40\n"
          "[Pole2]\nNazwa=Kolor\nDługość=10\nIndeks=4\n");
    readAll();
    // Of three sections two count: Nazwa2 has a length but no "Nazwa" key and is left out. Pole2
    // therefore moves up to number 2, although it is read fourth.
    EXPECT_EQ(fl4extraCount(), 2);
    EXPECT_EQ(fl4extraName(1), "NUM2");
    EXPECT_EQ(fl4extraName(2), "POLE2");
    EXPECT_EQ(fl4extraFind("nazwa2"), 0);
    EXPECT_EQ(fl4extraFind("pole2"), 2);
    EXPECT_EQ(fl4extraFind("POLE3"), 0);
    const Entry first = entry(1);
    EXPECT_EQ(first.caption, "Numer katalogowy");
    EXPECT_EQ(first.len, 15);
    EXPECT_EQ(first.index, 15);
    EXPECT_EQ(fl4extraRange(1), "A-Z");
    EXPECT_EQ(fl4extraSearch(1), "tak");
    const Entry second = entry(2);
    EXPECT_EQ(second.len, 10);
    EXPECT_EQ(second.index, 4);
    // Outside the list the outputs stay and the texts are empty.
    EXPECT_EQ(entry(0).len, -9);
    EXPECT_EQ(entry(8).index, -9);
    EXPECT_EQ(fl4extraName(8), "");
    EXPECT_EQ(fl4extraRange(0), "");
    fl4extraClear();
    EXPECT_EQ(fl4extraCount(), 0);
    EXPECT_EQ(fl4extraFind("NUM2"), 0);
}

TEST_F(ExtraDef, NoFileDefinesNothing)
{
    readAll();
    EXPECT_EQ(fl4extraCount(), 0);
}

TEST_F(ExtraDef, LengthsAndIndexesStayWithinWhatATableHolds)
{
    // The two limits work differently. A length outside 1 to 254 becomes 1, so 255 gives 1 and not
    // 254, while an index is cut to the nearest end of -1 to 240: 300 gives 240 and -3 gives -1.
    // Text that is no number gives length 1 and index 0.
    struct Case {
        const char* len;
        const char* index;
        int wantLen;
        int wantIndex;
    } cases[] = {
        {"254", "240", 254, 240}, {"255", "5", 1, 5}, {"300", "300", 1, 240}, {"0", "0", 1, 0},
        {"-4", "-3", 1, -1},      {"abc", "x", 1, 0}, {"1", "1", 1, 1},       {"20", "999999", 20, 240},
    };
    for (const Case& c : cases) {
        write((QStringLiteral("[Pole1]\nNazwa=P\nDługość=%1\nIndeks=%2\n").arg(c.len, c.index)).toUtf8().constData());
        readAll();
        const Entry e = entry(1);
        EXPECT_EQ(e.len, c.wantLen) << c.len;
        EXPECT_EQ(e.index, c.wantIndex) << c.index;
    }
}

TEST_F(ExtraDef, MissingKeysKeepWhatTheEntryHeld)
{
    write("[Pole1]\nNazwa=P\nDługość=12\nIndeks=3\nZakres=z\n");
    readAll();
    // This file has no length, index or range, yet 12, 3 and "z" are still there afterwards,
    // although readAll clears the list first. Clearing therefore resets the count and leaves the
    // stored values in place.
    write("[Pole1]\nNazwa=Q\n");
    readAll();
    const Entry e = entry(1);
    EXPECT_EQ(e.caption, "Q");
    EXPECT_EQ(e.len, 12);
    EXPECT_EQ(e.index, 3);
    EXPECT_EQ(fl4extraRange(1), "z");
}

} // namespace
