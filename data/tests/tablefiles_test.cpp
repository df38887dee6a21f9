// Table files on real tables in a temporary data folder: the open worker's passes with
// creation, header fix, structure check and repair and the index rebuild; the message
// boxes are answered through the box's test seam, a second workstation is a real
// process that holds the table open.

#include "data/BQ_FILE.h"
#include "data/CB_ENGINE.h"
#include "data/CB_SHARED.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/killpoint.h"
#include "platform/engine/repairfiles.h"

#include "platform/engine/c4.h"
#include "platform/forms/testing/formtester.h"
#include "platform/testsupport/peer.h"
#include "platform/system/sysclock.h"
#include "platform/text/cp1250.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "ui/T_ACCESS.h"
#include "ui/MV_UTILS.h"

#include <QCoreApplication>
#include <atomic>
#include <thread>
#include <chrono>
#include <functional>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>

namespace {

// A small schema: ID C 6, NAZWA C 20, CENA N 10.2, with two tags.
dbFieldList schema()
{
    dbFieldList f(3);
    fl4defField(f[0], "ID", "C", 6, 0);
    fl4defField(f[1], "NAZWA", "C", 20, 0);
    fl4defField(f[2], "CENA", "N", 10, 2);
    return f;
}

dbTagList tags()
{
    dbTagList t(2);
    fl4defTag(t[0], "ID", "ID", "");
    fl4defTag(t[1], "NAZWA", "UPPER(NAZWA)", "");
    return t;
}

class TableFiles : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString data; // the data folder as the settings give it (ending with a backslash)
    QString dataPath; // the same as a path of this system
    int ends = 0;

    void SetUp() override
    {
        forms::testing::app();
        resetProgramForTests();
        registerProgram([](int16&, int16&, int16&, int16& result) { result = 0; }, [this] { ++ends; });
        ib7seam::enable();
        a4setAllRights(); // the administrator: every repair is allowed
        fl4setProgramFolder(dir.path());
        fl4 = fl4Settings{};
        fl4.mainFolder = dir.path() + "\\";
        data = dir.path() + "\\DANE\\";
        dataPath = dir.path() + "/DANE/";
        fl4.dataFolder = data;
        fl4.indexFolder = data;
        fl4.localFolder = dir.path() + "\\TEMP\\";
        fileOptions = 0;
        dbListReset();
        z4initEngine();
        ASSERT_NE(dbEngine, nullptr);
    }
    void TearDown() override
    {
        fl4closeAll();
        code4initUndo(dbEngine);
        dbEngine = nullptr;
        ib7seam::disable();
        fl4setRightCheck(nullptr);
    }

    dbHndl open(const dbFieldList& f = schema(), int mode = 0)
    {
        return fl4open("TOWARY", data, data, f, tags(), mode);
    }
    // Opens as a program's start-up does: passes until the open gives a handle.
    dbHndl openInPasses(int* passes = nullptr, const dbFieldList& f = schema())
    {
        for (int pass = 1; pass <= 5; ++pass) {
            if (dbHndl h = open(f)) {
                if (passes) *passes = pass;
                return h;
            }
            if (ends) return 0;
        }
        return 0;
    }

    // Writes a table straight through the engine, with the rows given (values by
    // field position), then closes it.
    void writeTable(const QString& name, const std::vector<FIELD4INFO>& fields,
                    const std::vector<std::vector<const char*>>& rows, const std::vector<bool>& deleted = {})
    {
        QDir().mkpath(dataPath);
        std::vector<FIELD4INFO> f = fields;
        f.push_back(FIELD4INFO{nullptr, 0, 0, 0, 0});
        DATA4* d = d4create(dbEngine, QFile::encodeName(dataPath + name + ".DBF").constData(), f.data(), nullptr);
        ASSERT_NE(d, nullptr);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            d4appendStartVB(d, 0);
            d4blank(d);
            for (std::size_t i = 0; i < rows[r].size(); ++i) {
                FIELD4* x = d4fieldJVB(d, static_cast<int>(i) + 1);
                const QByteArray v = cp1250::fromUnicode(QString::fromUtf8(rows[r][i]));
                if (f4type(x) == 'M' || f4type(x) == 'G')
                    f4memoAssign(x, v.constData());
                else if (f4type(x) == 'N')
                    f4assignDouble(x, std::atof(v.constData()));
                else
                    f4assign(x, v.constData());
            }
            if (r < deleted.size() && deleted[r]) d4delete(d);
            ASSERT_EQ(d4append(d), 0);
        }
        d4close(d);
    }
    void writeSample(const std::vector<std::vector<const char*>>& rows)
    {
        writeTable("TOWARY", {{"ID", 'C', 6, 0, 0}, {"NAZWA", 'C', 20, 0, 0}, {"CENA", 'N', 10, 2, 0}}, rows);
    }

    // The field values of every record of a table (trimmed), "*" before deleted ones.
    QStringList rowsOf(const QString& file)
    {
        QStringList out;
        code4accessMode(dbEngine, 0);
        DATA4* d = d4open(dbEngine, QFile::encodeName(dataPath + file).constData());
        if (!d) {
            code4errorCode(dbEngine, 0);
            return {"<nie otwiera się>"};
        }
        for (long r = 1; r <= d4recCountDo(d); ++r) {
            d4go(d, r);
            QStringList v;
            for (int i = 1; i <= d4numFields(d); ++i) {
                FIELD4* x = d4fieldJVB(d, i);
                v << (f4type(x) == 'M' || f4type(x) == 'G'
                          ? cp1250::toUnicode(f4memoPtr(x), f4memoLenVB(x))
                          : cp1250::toUnicode(f4ptr(x), static_cast<std::size_t>(f4len(x))).trimmed());
            }
            out << (d4deleted(d) ? "*" : "") + v.join('|');
        }
        d4close(d);
        return out;
    }
    QByteArray bytesOf(const QString& file)
    {
        QFile f(dataPath + file);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    bool exists(const QString& file) { return QFileInfo::exists(dataPath + file); }

    static bool anyBoxHas(const QString& s)
    {
        for (const auto& b : ib7seam::boxes())
            if (b.title.contains(s) || b.description.contains(s)) return true;
        return false;
    }
    static int modalBoxes()
    {
        int n = 0;
        for (const auto& b : ib7seam::boxes()) n += b.kind == "modal";
        return n;
    }
};

// The line break of the suite's messages.
QString LBs() { return QStringLiteral("\n\r"); }

// A second workstation holding a table open in a child process, synchronised through
// its pipes: it has the table open once it said so, and lets go when its input closes.
class Holder : public testsupport::PeerProcess {
public:
    Holder(const QString& table, int mode) : PeerProcess(QStringLiteral("table_holder"), {table, QString::number(mode)})
    {
        answer_ = readLine().value_or(QString()).trimmed();
    }
    QString answer() const { return answer_; }

private:
    QString answer_;
};

} // namespace

// --- Option word and definitions ---------------------------------------------------------

TEST_F(TableFiles, OptionWordSetClearPutAndTests)
{
    EXPECT_EQ(fl4optSet(6), 0);
    EXPECT_TRUE(fl4optIsSet(6));
    EXPECT_TRUE(fl4optNotSet(8 | 2));
    EXPECT_EQ(fl4optClear(4), 6);
    EXPECT_FALSE(fl4optIsSet(6));
    EXPECT_EQ(fl4optPut(134), 2);
    EXPECT_EQ(fileOptions, 134);

    dbIndexDef x;
    fl4defIndex(x, "tow_dok", 0, 0);
    EXPECT_EQ(x.fileName, "TOW_DOK");
    dbFieldDef f;
    fl4defField(f, "CENA", "Numer", 9, 2);
    EXPECT_EQ(f.type, QChar('N'));
}

// --- Open-or-create -------------------------------------------------------------------------

TEST_F(TableFiles, EmptyDataFolderAsksOnceCreatesAndALaterPassOpens)
{
    ib7seam::answer(IB7_YES);
    EXPECT_EQ(open(), 0);
    ASSERT_EQ(modalBoxes(), 1);
    EXPECT_EQ(ib7seam::boxes()[0].kind, "modal");
    EXPECT_TRUE(ib7seam::boxes()[0].title.contains("NIE MOGĘ OTWORZYĆ BAZY: TOWARY"));
    EXPECT_TRUE(ib7seam::boxes()[0].title.contains("Czy założyć nowe bazy danych ?!"));
    EXPECT_EQ(ib7seam::boxes()[0].buttons.size(), 3); // Yes, No and the end
    EXPECT_TRUE(exists("TOWARY.DBF"));
    EXPECT_TRUE(fl4optIsSet(FL4_NOBOX));

    int passes = 0;
    const dbHndl h = openInPasses(&passes);
    ASSERT_NE(h, 0);
    EXPECT_LE(passes, 2); // the missing index file is built on the way, silently
    EXPECT_EQ(modalBoxes(), 1);
    EXPECT_EQ(dbTableName(h), "TOWARY");
    EXPECT_EQ(dbFldName(h, 3), "CENA");
    EXPECT_NE(dbIndexPtr(h, 1), nullptr);
    EXPECT_NE(d4tag(dbData(h), "NAZWA"), nullptr);
    EXPECT_EQ(ends, 0);

    // A later missing table is created without a box.
    EXPECT_EQ(fl4open("INNA", data, data, schema(), tags(), 0), 0);
    EXPECT_TRUE(exists("INNA.DBF"));
    EXPECT_EQ(modalBoxes(), 1);
}

TEST_F(TableFiles, AnswersNoAndEndToTheCreateQuestionEndTheProgram)
{
    for (ib7Answer a : {IB7_NO, IB7_END}) {
        resetProgramForTests();
        registerProgram(nullptr, [this] { ++ends; });
        ends = 0;
        fileOptions = 0;
        ib7seam::answer(a);
        EXPECT_EQ(open(), 0);
        EXPECT_EQ(ends, 1) << a;
        EXPECT_FALSE(exists("TOWARY.DBF"));
    }
}

TEST_F(TableFiles, Option128CreatesNothing)
{
    fl4optSet(FL4_NOCREATE);
    ib7seam::answer(IB7_YES);
    EXPECT_EQ(open(), 0);
    EXPECT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_FALSE(exists("TOWARY.DBF"));
    EXPECT_FALSE(QFileInfo::exists(dataPath));
    EXPECT_EQ(fl4allocHandle(), 1); // the slot was given back
}

TEST_F(TableFiles, AnExistingTableThatDoesNotOpenIsNeverOfferedForCreation)
{
    // Cases: a file that is not a table, and a table that another program holds for
    // itself alone. Both are reported as existing and end the program; the file stays.
    writeSample({{"1", "Młotek", "12.50"}});
    const QByteArray before = bytesOf("TOWARY.DBF");
    {
        Holder other(dataPath + "TOWARY.DBF", 2);
        ASSERT_EQ(other.answer(), "open");
        ib7seam::answer(IB7_YES);
        EXPECT_EQ(open(), 0);
        EXPECT_EQ(ends, 1);
        ASSERT_EQ(ib7seam::boxes().size(), 1u);
        EXPECT_TRUE(ib7seam::boxes()[0].title.contains("Baza danych istnieje na dysku"));
        EXPECT_FALSE(ib7seam::boxes()[0].title.contains("Czy założyć"));
        EXPECT_EQ(ib7seam::boxes()[0].buttons.size(), 2); // Yes and the end
    }
    EXPECT_EQ(bytesOf("TOWARY.DBF"), before);

    QFile f(dataPath + "TOWARY.DBF");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("to nie jest tabela, tylko zwykły tekst z rozszerzeniem DBF\r\n");
    f.close();
    const QByteArray text = bytesOf("TOWARY.DBF");
    resetProgramForTests();
    registerProgram(nullptr, [this] { ++ends; });
    ends = 0;
    fileOptions = FL4_NOBOX; // even without the box nothing is created over it
    ib7seam::clearBoxes();
    ib7seam::answer(IB7_YES);
    EXPECT_EQ(open(), 0);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_EQ(bytesOf("TOWARY.DBF"), text);

    // With options 2 and 128 the open just fails.
    resetProgramForTests();
    registerProgram(nullptr, [this] { ++ends; });
    ends = 0;
    fileOptions = FL4_NOBOX | FL4_QUIET | FL4_NOCREATE;
    ib7seam::clearBoxes();
    EXPECT_EQ(open(), 0);
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(ib7seam::boxes().empty());
    EXPECT_EQ(bytesOf("TOWARY.DBF"), text);
}

TEST_F(TableFiles, ModeBitsReachTheEngineAndAreRestored)
{
    writeSample({{"1", "Młotek", "12.50"}});
    fl4optSet(FL4_NOINDEX);
    code4accessMode(dbEngine, 1);
    dbHndl h = open(schema(), 2 | 4);
    ASSERT_NE(h, 0);
    EXPECT_EQ(code4accessMode(dbEngine, -5), 1);
    EXPECT_EQ(code4readOnly(dbEngine, -5), 0);
    EXPECT_EQ(dbIndexPtr(h, 1), nullptr); // option 16: no index files
    {
        Holder other(dataPath + "TOWARY.DBF", 0);
        EXPECT_EQ(other.answer(), "fail"); // held for this program alone
    }
    fl4close(h);
    EXPECT_EQ(h, 0);
    dbHndl none = 0;
    fl4close(none);
    EXPECT_EQ(none, 0);
}

// A handle given again to a table of fewer fields keeps nothing of the wider one it held:
// the numbers above its own fields are computed ones, asked of the program.
TEST_F(TableFiles, AHandleReusedByANarrowerTableForgetsTheWiderOnesFields)
{
    writeSample({{"1", "Młotek", "12.50"}});
    writeTable("KROTKA", {{"ID", 'C', 6, 0, 0}}, {{"7"}});
    fl4optSet(FL4_NOINDEX);
    dbHndl wide = open();
    ASSERT_NE(wide, 0);
    const dbHndl was = wide;
    fl4close(wide);
    dbFieldList one(1);
    fl4defField(one[0], "ID", "C", 6, 0);
    dbHndl narrow = fl4open("KROTKA", data, data, one, dbTagList{}, 0);
    ASSERT_EQ(narrow, was);
    ASSERT_EQ(z4go(narrow, 1), 0);
    EXPECT_EQ(z4readText(narrow, 1).trimmed(), QStringLiteral("7"));
    for (int n : {2, 3}) {
        EXPECT_EQ(dbFldPtr(narrow, n), nullptr) << n;
        EXPECT_EQ(z4readText(narrow, n), QString()) << n;
    }
    fl4close(narrow);
}

TEST_F(TableFiles, ADeletedIndexFileIsRebuiltAfterTheQuestion)
{
    writeSample({{"2", "Wkręt", "0.10"}, {"1", "Młotek", "12.50"}});
    fl4optSet(FL4_NOBOX);
    dbHndl h = openInPasses();
    ASSERT_NE(h, 0);
    fl4close(h);
    fileOptions = 0;
    ASSERT_TRUE(QFile::remove(dataPath + "TOWARY.CDX"));
    ib7seam::clearBoxes();

    ib7seam::answer(IB7_YES);
    EXPECT_EQ(open(), 0);
    ASSERT_GE(ib7seam::boxes().size(), 1u);
    EXPECT_TRUE(ib7seam::boxes()[0].title.contains("NIE MOGĘ OTWORZYĆ '" + data + "TOWARY.CDX'"));
    EXPECT_EQ(fl4errCaption, "Zbuduj nowe indeksy");
    EXPECT_TRUE(anyBoxHas("Trwa budowa indeksu TOWARY dla bazy danych TOWARY.DBF."));
    EXPECT_TRUE(exists("TOWARY.CDX"));

    h = open();
    ASSERT_NE(h, 0);
    DATA4* d = dbData(h);
    d4tagSelect(d, d4tag(d, "ID"));
    EXPECT_EQ(d4seek(d, "1"), 0);
    EXPECT_EQ(cp1250::toUnicode(f4ptr(d4fieldJVB(d, 2)), 6), "Młotek");
    EXPECT_EQ(ends, 0);
}

TEST_F(TableFiles, CreateOverAnExistingFileWithoutConfirmationRefuses)
{
    writeSample({{"1", "Młotek", "12.50"}});
    const QByteArray before = bytesOf("TOWARY.DBF");
    ib7seam::answer(IB7_YES);
    EXPECT_EQ(fl4create("TOWARY", data, schema(), false), -1);
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_TRUE(ib7seam::boxes()[0].title.contains("Nie mogę ZNISZCZYĆ istniejących danych!"));
    EXPECT_EQ(bytesOf("TOWARY.DBF"), before);
}

// --- Header fix --------------------------------------------------------------------------------

namespace {
// A header count set by hand, and the file cut or lengthened to the given data bytes
// after the header.
void setCountAndData(const QString& path, quint32 count, qint64 dataBytes, char fill)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QByteArray all = f.readAll();
    const int headerLen = static_cast<unsigned char>(all[8]) | static_cast<unsigned char>(all[9]) << 8;
    QByteArray out = all.left(headerLen + dataBytes);
    while (out.size() < headerLen + dataBytes) out += fill;
    out[4] = char(count & 0xFF);
    out[5] = char(count >> 8);
    out[6] = char(count >> 16);
    out[7] = char(count >> 24);
    f.resize(0);
    f.seek(0);
    f.write(out);
}
} // namespace

TEST_F(TableFiles, HeaderFixKeepsEveryWholeRecordBeyondTheCount)
{
    // Record length 37 (1 + 6 + 20 + 10); four records written.
    writeSample({{"1", "A", "1"}, {"2", "B", "2"}, {"3", "C", "3"}, {"4", "D", "4"}});
    const QString path = dataPath + "TOWARY.DBF";
    const int rec = 37;
    struct Case {
        const char* what;
        quint32 count;
        qint64 dataBytes; // after the header
        int result;
        int records; // the count afterwards
    };
    const Case cases[] = {
        {"agrees", 4, 4 * rec + 1, 0, 4},
        {"count behind, end mark there", 2, 4 * rec + 1, 1, 4},
        {"count behind, no end mark", 1, 4 * rec, 1, 4},
        {"count behind, partial record", 2, 3 * rec + 20, 1, 3},
        {"count ahead of the file", 9, 4 * rec + 1, 1, 4},
        {"count ahead, partial record over half", 4, 3 * rec + 30, 1, 3},
    };
    const QByteArray ours = bytesOf("TOWARY.DBF");
    // The same table as a Clipper-family engine lays it out: a 0x00 after the terminator,
    // the header length one byte longer.
    const int headerLen = static_cast<unsigned char>(ours[8]) | static_cast<unsigned char>(ours[9]) << 8;
    QByteArray padded = ours;
    padded.insert(headerLen, '\0');
    padded[8] = char((headerLen + 1) & 0xFF);
    padded[9] = char((headerLen + 1) >> 8);
    for (const QByteArray& original : {ours, padded}) {
        for (const Case& c : cases) {
            const std::string what = std::string(c.what) + (original.size() > ours.size() ? " (padded header)" : "");
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(original);
            f.close();
            setCountAndData(path, c.count, c.dataBytes, '\x1A');
            if (c.result == 1) { EXPECT_EQ(fl4fixHeader(data + "TOWARY.DBF", false), 1) << what; }
            EXPECT_EQ(fl4fixHeader(data + "towary.dbf", true), c.result) << what;
            EXPECT_EQ(fl4fixHeader(data + "TOWARY.DBF", false), 0) << what; // agrees now
            const QStringList rows = rowsOf("TOWARY.DBF");
            EXPECT_EQ(rows.size(), c.records) << what;
            for (int i = 0; i < rows.size() && i < 4; ++i)
                EXPECT_EQ(rows[i], QString("%1|%2|%1.00").arg(i + 1).arg(QChar('A' + i))) << what;
            EXPECT_EQ(bytesOf("TOWARY.DBF").back(), '\x1A') << what;
        }
    }
}

TEST_F(TableFiles, HeaderFixTellsMissingShortAndForeignFiles)
{
    QDir().mkpath(dataPath);
    EXPECT_EQ(fl4fixHeader(data + "BRAK.DBF", true), -1);
    QFile f(dataPath + "KROTKI.DBF");
    f.open(QIODevice::WriteOnly);
    f.write("\x03\x01\x02\x03\x04");
    f.close();
    EXPECT_EQ(fl4fixHeader(data + "KROTKI.DBF", true), -1);
    QFile t(dataPath + "TEKST.DBF");
    t.open(QIODevice::WriteOnly);
    t.write("[Solvanta]\r\nKatalogDanych=C:\\DANE\\\r\n");
    t.close();
    EXPECT_EQ(fl4fixHeader(data + "TEKST.DBF", true), -2);
    // A header length of 32 with its "terminator" at byte 31: no field descriptor at all.
    QByteArray tiny(32 + 2 * 5 + 1, ' ');
    tiny[0] = '\x03';
    tiny[4] = '\x01';
    tiny[5] = tiny[6] = tiny[7] = '\0';
    tiny[8] = char(32);
    tiny[9] = '\0';
    tiny[10] = char(5);
    tiny[11] = '\0';
    tiny[31] = '\x0D';
    tiny[tiny.size() - 1] = '\x1A';
    QFile k(dataPath + "MALY.DBF");
    k.open(QIODevice::WriteOnly);
    k.write(tiny);
    k.close();
    EXPECT_EQ(fl4fixHeader(data + "MALY.DBF", true), -2);
    EXPECT_EQ(bytesOf("MALY.DBF"), tiny);
}

TEST_F(TableFiles, OpenFixesACountAheadOfTheFileWithoutABox)
{
    writeSample({{"1", "A", "1"}, {"2", "B", "2"}, {"3", "C", "3"}});
    setCountAndData(dataPath + "TOWARY.DBF", 7, 3 * 37 + 1, '\x1A');
    fl4optSet(FL4_NOINDEX);
    const dbHndl h = open();
    ASSERT_NE(h, 0);
    EXPECT_EQ(d4recCountDo(dbData(h)), 3);
    EXPECT_TRUE(ib7seam::boxes().empty());
}

// --- Structure check and repair ---------------------------------------------------------------

TEST_F(TableFiles, ATableWithAFieldFewerIsReportedAndRepairedKeepingEveryValue)
{
    writeTable("TOWARY", {{"ID", 'C', 6, 0, 0}, {"NAZWA", 'C', 20, 0, 0}},
               {{"1", "Młotek"}, {"2", "Wkręt"}, {"3", "Usunięty"}}, {false, false, true});
    ib7seam::setDefault(IB7_YES); // repair it, then build its index
    int passes = 0;
    const dbHndl h = openInPasses(&passes);
    ASSERT_NE(h, 0);
    EXPECT_EQ(ends, 0);
    ASSERT_GE(ib7seam::boxes().size(), 1u);
    const auto& report = ib7seam::boxes()[0];
    EXPECT_TRUE(report.title.contains("Wrong structure of 'TOWARY'.DBF"));
    EXPECT_TRUE(report.title.contains("Do you want to repair it?"));
    EXPECT_TRUE(report.title.contains("1.TOWARY has less fields than should have - maybe it is an old version."));
    EXPECT_TRUE(anyBoxHas("TOWARY has been repaired."));
    EXPECT_EQ(dbTables[h].numFields, 3);
    fl4closeAll();
    EXPECT_EQ(rowsOf("TOWARY.DBF"), QStringList({"1|Młotek|", "2|Wkręt|"}));
    EXPECT_EQ(rowsOf("TOWARY.BCK").size(), 3); // the old table as it was
    EXPECT_FALSE(exists("TMP_REP.DBF"));
}

TEST_F(TableFiles, RepairWithOption256KeepsDeletedRecordsAndTheirMark)
{
    writeTable("TOWARY", {{"ID", 'C', 6, 0, 0}, {"NAZWA", 'C', 20, 0, 0}}, {{"1", "A"}, {"2", "B"}}, {false, true});
    fl4optSet(FL4_KEEPDELETED | FL4_NOBOX | FL4_QUIET);
    EXPECT_EQ(fl4repair(0, "TOWARY", schema()), 100);
    EXPECT_EQ(rowsOf("TOWARY.DBF"), QStringList({"1|A|", "*2|B|"}));
}

TEST_F(TableFiles, RepairKeepsMemosAndNumbersInTheirNewPlaces)
{
    // The old version: CENA N 8.2 and a memo; the new one widens the price and keeps
    // the memo.
    writeTable("TOWARY",
               {{"ID", 'C', 6, 0, 0}, {"NAZWA", 'C', 20, 0, 0}, {"CENA", 'N', 8, 2, 0}, {"OPIS", 'M', 10, 0, 0}},
               {{"1", "A", "12.50", "Opis pierwszy"}, {"2", "B", "-3.75", ""}});
    dbFieldList f = schema();
    f.resize(4);
    fl4defField(f[2], "CENA", "N", 12, 3);
    fl4defField(f[3], "OPIS", "M", 10, 0);
    EXPECT_EQ(fl4repair(0, "TOWARY", f), 100);
    EXPECT_EQ(rowsOf("TOWARY.DBF"), QStringList({"1|A|12.500|Opis pierwszy", "2|B|-3.750|"}));
    EXPECT_TRUE(exists("TOWARY.BCT"));
}

// A repair stopped dead at each record it copies and at each step of putting the new
// table in place: the real name holds the old table whole (or, while the old one waits as
// the backup, nothing that opens), and the next start puts the backup back, removes the
// unfinished table with a box, and repairs again to the same result as an unbroken run.
TEST_F(TableFiles, ARepairKilledAtAnyStepLeavesAWholeTableForTheNextStart)
{
    const std::vector<std::vector<const char*>> rows = {{"1", "A", "12.50", "Opis pierwszy"},
                                                        {"2", "B", "-3.75", ""},
                                                        {"3", "C", "1.00", "Trzeci"},
                                                        {"4", "D", "2.00", ""},
                                                        {"5", "E", "3.00", "Piąty"}};
    const QStringList oldRows
        = {"1|A|12.50|Opis pierwszy", "2|B|-3.75|", "3|C|1.00|Trzeci", "4|D|2.00|", "5|E|3.00|Piąty"};
    const QStringList newRows
        = {"1|A|12.500|Opis pierwszy", "2|B|-3.750|", "3|C|1.000|Trzeci", "4|D|2.000|", "5|E|3.000|Piąty"};
    dbFieldList f = schema();
    f.resize(4);
    fl4defField(f[2], "CENA", "N", 12, 3);
    fl4defField(f[3], "OPIS", "M", 10, 0);
    const struct {
        const char* point;
        bool backupPutBack;
    } cases[] = {{"repair-record:1", false},  {"repair-record:3", false},  {"repair-record:5", false},
                 {"repair-exchange:1", true}, {"repair-exchange:2", true}, {"repair-exchange:3", true}};
    sysclock::setNow(QDateTime(QDate(2026, 3, 2), QTime(9, 0))); // the notices' pauses take no time
    for (const auto& x : cases) {
        SCOPED_TRACE(x.point);
        fl4closeAll();
        QDir(dataPath).removeRecursively();
        writeTable("TOWARY",
                   {{"ID", 'C', 6, 0, 0}, {"NAZWA", 'C', 20, 0, 0}, {"CENA", 'N', 8, 2, 0}, {"OPIS", 'M', 10, 0, 0}},
                   rows);
        fileOptions = FL4_NOBOX | FL4_QUIET;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::setenv("SUITE_KILL_POINT", x.point, 1);
            killpoint::reload();
            fl4repair(0, "TOWARY", f);
            ::_exit(3); // the kill point was not reached
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        if (!x.backupPutBack) { EXPECT_EQ(rowsOf("TOWARY.DBF"), oldRows); }
        EXPECT_TRUE(exists("TMP_REP.DBF"));
        // The next start: the worker's passes, every question answered Yes.
        fileOptions = 0;
        ib7seam::clearBoxes();
        ib7seam::setDefault(IB7_YES);
        const dbHndl h = openInPasses(nullptr, f);
        ASSERT_NE(h, 0);
        EXPECT_EQ(ends, 0);
        EXPECT_TRUE(anyBoxHas("Usunąłem niedokończony plik naprawy"));
        EXPECT_EQ(anyBoxHas("Przywróciłem pierwotną bazę z kopii"), x.backupPutBack);
        fl4closeAll();
        EXPECT_EQ(rowsOf("TOWARY.DBF"), newRows);
        EXPECT_EQ(rowsOf("TOWARY.BCK"), oldRows);
        EXPECT_FALSE(exists("TMP_REP.DBF"));
        EXPECT_FALSE(exists("TMP_REP.FPT"));
    }
    sysclock::useRealTime();
}

// Every road of the data layer that decides on a table by its name, each after a repair
// stopped dead at each step of its exchange (the table's file then waits as TOWARY.BCK,
// with the new memo under the real name at the last step): each finds the old table whole
// under its name, with every record and note, and the unfinished new table gone.
TEST_F(TableFiles, EveryRoadThatNamesATableFindsItWholeAfterAnInterruptedRepair)
{
    const std::vector<FIELD4INFO> old
        = {{"ID", 'C', 6, 0, 0}, {"NAZWA", 'C', 20, 0, 0}, {"CENA", 'N', 8, 2, 0}, {"OPIS", 'M', 10, 0, 0}};
    const std::vector<std::vector<const char*>> rows
        = {{"1", "A", "12.50", "Opis pierwszy"}, {"2", "B", "-3.75", ""}, {"3", "C", "1.00", "Trzeci"}};
    const QStringList oldRows = {"1|A|12.50|Opis pierwszy", "2|B|-3.75|", "3|C|1.00|Trzeci"};
    const QStringList newRows = {"1|A|12.500|Opis pierwszy", "2|B|-3.750|", "3|C|1.000|Trzeci"};
    dbFieldList f = schema();
    f.resize(4);
    fl4defField(f[2], "CENA", "N", 12, 3);
    fl4defField(f[3], "OPIS", "M", 10, 0);
    std::vector<FIELD4INFO> info = old;
    info.push_back({});
    const struct {
        const char* road;
        std::function<bool()> run; // true when the road says it found the table
        bool rebuilt; // the road repairs it again
        const char* onDisk = "TOWARY"; // the table's name as its files are named on disk
    } roads[] = {
        {"fl4openTable", [&] { return openInPasses(nullptr, f) != 0; }, true},
        // Files named in small letters: the memo that stays goes under the table's name
        // as it is put back, for the engine finds it by that name.
        {"fl4openTable, files in small letters", [&] { return openInPasses(nullptr, f) != 0; }, true, "towary"},
        {"fl4repair", [&] { return fl4repair(0, "TOWARY", f) == 100; }, true},
        {"fl4reindex", [&] { return fl4reindex("TOWARY", data, data, tags()) == 0 && exists("TOWARY.CDX"); }, false},
        {"fl4tableExists", [&] { return fl4tableExists(data, "TOWARY"); }, false},
        {"c4openShared", [&] { return c4openShared("TOWARY", info.data()) != 0; }, false},
    };
    sysclock::setNow(QDateTime(QDate(2026, 3, 2), QTime(9, 0))); // the notices' pauses take no time
    for (const auto& r : roads)
        for (const char* point : {"repair-exchange:1", "repair-exchange:2", "repair-exchange:3"}) {
            SCOPED_TRACE(std::string(r.road) + " after " + point);
            ends = 0;
            fl4closeAll();
            QDir(dataPath).removeRecursively();
            writeTable(r.onDisk, old, rows);
            fileOptions = FL4_NOBOX | FL4_QUIET;
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ::setenv("SUITE_KILL_POINT", point, 1);
                killpoint::reload();
                fl4repair(0, "TOWARY", f);
                ::_exit(3); // the kill point was not reached
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
            ASSERT_FALSE(exists("TOWARY.DBF"));
            fileOptions = 0;
            ib7seam::clearBoxes();
            ib7seam::setDefault(IB7_YES);
            EXPECT_TRUE(r.run());
            EXPECT_EQ(ends, 0);
            EXPECT_TRUE(anyBoxHas("Przywróciłem pierwotną bazę z kopii"));
            fl4closeAll();
            EXPECT_EQ(rowsOf("TOWARY.DBF"), r.rebuilt ? newRows : oldRows);
            EXPECT_FALSE(exists("TMP_REP.DBF"));
        }
    sysclock::useRealTime();
}

// Another workstation's repair caught between the steps of its exchange (standing still
// there, alive): a workstation that opens or looks for the table then does not take the
// backup for an interrupted repair, but waits for the exchange, which ends with the new
// table whole under its name, every note with it; the repair is done, nothing is left.
TEST_F(TableFiles, ATableNamedWhileAnotherWorkstationExchangesItsFilesWaitsForTheRepair)
{
    const std::vector<FIELD4INFO> old
        = {{"ID", 'C', 6, 0, 0}, {"NAZWA", 'C', 20, 0, 0}, {"CENA", 'N', 8, 2, 0}, {"OPIS", 'M', 10, 0, 0}};
    const std::vector<std::vector<const char*>> rows
        = {{"1", "A", "12.50", "Opis pierwszy"}, {"2", "B", "-3.75", ""}, {"3", "C", "1.00", "Trzeci"}};
    const QStringList newRows = {"1|A|12.500|Opis pierwszy", "2|B|-3.750|", "3|C|1.000|Trzeci"};
    dbFieldList f = schema();
    f.resize(4);
    fl4defField(f[2], "CENA", "N", 12, 3);
    fl4defField(f[3], "OPIS", "M", 10, 0);
    const struct {
        const char* road;
        std::function<bool()> run; // true when the road found the table
    } roads[] = {
        {"fl4openTable", [&] { return openInPasses(nullptr, f) != 0; }},
        {"fl4tableExists", [&] { return fl4tableExists(data, "TOWARY"); }},
        // Another table's look, which takes the unfinished new table for one left behind.
        {"another table",
         [&] {
             writeTable("KONTRAH", old, rows);
             return fl4tableExists(data, "KONTRAH");
         }},
    };
    // A wait for the byte the exchange holds, as the kernel lists it.
    const auto waitingForTheExchange = [] {
        QFile locks("/proc/locks");
        if (!locks.open(QIODevice::ReadOnly)) return false;
        const QByteArray byte = QByteArray::number(qint64(repairfiles::kExchangeByte));
        for (const QByteArray& line : locks.readAll().split('\n'))
            if (line.contains("->") && line.endsWith(' ' + byte + ' ' + byte)) return true;
        return false;
    };
    sysclock::setNow(QDateTime(QDate(2026, 3, 2), QTime(9, 0))); // the notices' pauses take no time
    for (const auto& r : roads)
        for (const char* point : {"repair-exchange:1", "repair-exchange:2", "repair-exchange:3"}) {
            SCOPED_TRACE(std::string(r.road) + " at " + point);
            fl4closeAll();
            QDir(dataPath).removeRecursively();
            writeTable("TOWARY", old, rows);
            fileOptions = FL4_NOBOX | FL4_QUIET;
            ib7seam::clearBoxes();
            ib7seam::setDefault(IB7_YES);
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ::setenv("SUITE_KILL_POINT", point, 1);
                ::setenv("SUITE_KILL_STOP", "1", 1);
                killpoint::reload();
                ::_exit(fl4repair(0, "TOWARY", f) == 100 ? 0 : 4);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
            ASSERT_TRUE(WIFSTOPPED(status)) << status;
            ASSERT_FALSE(exists("TOWARY.DBF"));
            fileOptions = 0;
            // The repairer goes on once this workstation waits for it (at once when it
            // does not wait).
            std::atomic<bool> done{false};
            std::thread letGo([&] {
                while (!done && !waitingForTheExchange()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                ::kill(child, SIGCONT);
            });
            const bool found = r.run();
            done = true;
            letGo.join();
            ::kill(child, SIGCONT);
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_TRUE(found);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status; // the repair was done
            EXPECT_FALSE(anyBoxHas("Przywróciłem pierwotną bazę z kopii"));
            fl4closeAll();
            EXPECT_EQ(rowsOf("TOWARY.DBF"), newRows);
            EXPECT_FALSE(exists("TMP_REP.DBF"));
            EXPECT_FALSE(exists("TMP_REP.FPT"));
        }
    sysclock::useRealTime();
}

TEST_F(TableFiles, MoreDecimalsThanDefinedIsFatal)
{
    writeTable("TOWARY", {{"ID", 'C', 6, 0, 0}, {"NAZWA", 'C', 20, 0, 0}, {"CENA", 'N', 10, 3, 0}},
               {{"1", "A", "1.125"}});
    const QByteArray before = bytesOf("TOWARY.DBF");
    ib7seam::setDefault(IB7_YES);
    EXPECT_EQ(open(), 0);
    EXPECT_EQ(ends, 1);
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_TRUE(ib7seam::boxes()[0].title.contains("This is foregin database!"));
    EXPECT_TRUE(ib7seam::boxes()[0].title.contains("1.Field: CENA has more decimal places. FATAL ERROR"));
    EXPECT_EQ(bytesOf("TOWARY.DBF"), before);
}

TEST_F(TableFiles, ForcedRepairRefusesValuesThatWouldBeCutAndListsThem)
{
    // With option 32 the extra decimals would be repaired: the one value with a third
    // decimal place refuses the repair; the table is used as it is.
    writeTable("TOWARY", {{"ID", 'C', 6, 0, 0}, {"NAZWA", 'C', 20, 0, 0}, {"CENA", 'N', 10, 3, 0}},
               {{"1", "A", "1.250"}, {"2", "B", "1.125"}});
    const QByteArray before = bytesOf("TOWARY.DBF");
    fl4optSet(FL4_FORCEREPAIR | FL4_NOINDEX);
    ib7seam::setDefault(IB7_YES);
    const dbHndl h = open();
    EXPECT_NE(h, 0);
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(anyBoxHas("rek. 2, pole CENA: '1.125'"));
    EXPECT_FALSE(anyBoxHas("rek. 1,"));
    EXPECT_FALSE(exists("TOWARY.BCK"));
    fl4closeAll();
    EXPECT_EQ(bytesOf("TOWARY.DBF"), before);
}

TEST_F(TableFiles, ANarrowerFieldIsRepairedOnlyWhenEveryValueFits)
{
    struct Case {
        const char* name;
        const char* value;
        bool repaired;
    };
    const Case cases[] = {{"fits", "Krótka", true}, {"does not fit", "Nazwa dłuższa niż dziesięć", false}};
    for (const Case& c : cases) {
        QDir(dataPath).removeRecursively();
        ib7seam::clearBoxes();
        writeTable("TOWARY", {{"ID", 'C', 6, 0, 0}, {"NAZWA", 'C', 30, 0, 0}, {"CENA", 'N', 10, 2, 0}},
                   {{"1", c.value, "5"}});
        dbFieldList f = schema();
        fl4defField(f[1], "NAZWA", "C", 10, 0);
        fl4optPut(FL4_NOBOX | FL4_QUIET | FL4_NOINDEX);
        ib7seam::setDefault(IB7_YES);
        const dbHndl h = open(f);
        EXPECT_TRUE(anyBoxHas("1.Field: NAZWA is bigger. FATAL ERROR!!")) << c.name;
        EXPECT_EQ(h == 0, c.repaired) << c.name;
        EXPECT_EQ(exists("TOWARY.BCK"), c.repaired) << c.name;
        fl4closeAll();
    }
}

TEST_F(TableFiles, RepairIsRefusedToUsersWithoutTheRight)
{
    writeTable("TOWARY", {{"ID", 'C', 6, 0, 0}, {"NAZWA", 'C', 20, 0, 0}}, {{"1", "A"}});
    int asked = -1;
    fl4setRightCheck([&](int right) {
        asked = right;
        return false;
    });
    EXPECT_EQ(fl4repair(0, "TOWARY", schema()), 0);
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(exists("TOWARY.BCK"));
}

TEST_F(TableFiles, RepairNeedsTheAdministratorsRightAndSaysSo)
{
    writeTable("TOWARY", {{"ID", 'C', 6, 0, 0}, {"NAZWA", 'C', 20, 0, 0}}, {{"1", "A"}});
    a4User.USERACCESS = QString(149, QLatin1Char('1')) + QLatin1Char('0');
    ib7seam::answer(IB7_OK);
    EXPECT_EQ(fl4repair(0, "TOWARY", schema()), 0);
    EXPECT_FALSE(exists("TOWARY.BCK"));
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_EQ(ib7seam::boxes()[0].title,
              QStringLiteral("Operacja dostępna wyłącznie dla adminstratora systemu. Zostaje wstrzymana - "
                             "niewystarczające uprawnienia dostępu dla użytkownika!"));
}

TEST_F(TableFiles, RepairIsRefusedWhileAnotherProgramHasTheTableOpen)
{
    writeTable("TOWARY", {{"ID", 'C', 6, 0, 0}, {"NAZWA", 'C', 20, 0, 0}}, {{"1", "A"}});
    const QByteArray before = bytesOf("TOWARY.DBF");
    Holder other(dataPath + "TOWARY.DBF", 0);
    ASSERT_EQ(other.answer(), "open");
    ib7seam::setDefault(IB7_YES);
    EXPECT_EQ(open(), 0);
    EXPECT_TRUE(anyBoxHas("baza jest otwarta przez inny program"));
    EXPECT_EQ(bytesOf("TOWARY.DBF"), before);
    EXPECT_FALSE(exists("TMP_REP.DBF"));
    EXPECT_FALSE(exists("TOWARY.BCK"));
}

TEST_F(TableFiles, MemoToFileAndBack)
{
    writeTable("NOTATKI", {{"ID", 'C', 6, 0, 0}, {"OPIS", 'M', 10, 0, 0}}, {{"1", ""}});
    DATA4* d = d4open(dbEngine, QFile::encodeName(dataPath + "NOTATKI.DBF").constData());
    ASSERT_NE(d, nullptr);
    d4go(d, 1);
    FIELD4* m = d4fieldJVB(d, 2);
    const QString file = fl4.localFolder + "memo.bin";
    QDir().mkpath(dir.path() + "/TEMP");
    EXPECT_EQ(fl4memoToFile(m, file), 5); // empty memo
    QByteArray big(70000, '\0');
    for (int i = 0; i < big.size(); ++i) big[i] = char(i * 7);
    QFile f(dir.path() + "/TEMP/memo.bin");
    f.open(QIODevice::WriteOnly);
    f.write(big);
    f.close();
    EXPECT_EQ(fl4fileToMemo(file, m), 0);
    EXPECT_EQ(fl4memoToFile(m, fl4.localFolder + "kopia.bin"), 0);
    QFile k(dir.path() + "/TEMP/kopia.bin");
    k.open(QIODevice::ReadOnly);
    EXPECT_EQ(k.readAll(), big);
    EXPECT_EQ(fl4fileToMemo(QString(), m), 0);
    EXPECT_EQ(f4memoLenVB(m), 0u);
    d4close(d);
}

// --- Index rebuild -------------------------------------------------------------------------------

TEST_F(TableFiles, RebuildTakesTheTagRangeAndRunsQuietWithOptions2And4)
{
    writeSample({{"2", "Wkręt", "0.10"}, {"1", "Młotek", "12.50"}});
    fl4optSet(FL4_NOBOX | FL4_QUIET);
    EXPECT_EQ(fl4rebuildIndex("TOWARY", data, "DRUGI", data, tags(), 2, 0), 0);
    EXPECT_EQ(fl4reindex("TOWARY", data, data, tags()), 0);
    EXPECT_TRUE(ib7seam::boxes().empty());
    DATA4* d = d4open(dbEngine, QFile::encodeName(dataPath + "TOWARY.DBF").constData());
    ASSERT_NE(d, nullptr);
    INDEX4* second = i4open(d, QFile::encodeName(dataPath + "DRUGI.CDX").constData());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(d4tag(d, "ID"), nullptr);
    EXPECT_NE(d4tag(d, "NAZWA"), nullptr);
    INDEX4* all = i4open(d, QFile::encodeName(dataPath + "TOWARY.CDX").constData());
    ASSERT_NE(all, nullptr);
    EXPECT_NE(d4tag(d, "ID"), nullptr);
    d4close(d);
}

TEST_F(TableFiles, RebuildIsRefusedWhileAnotherProgramHasTheTableOpen)
{
    writeSample({{"1", "Młotek", "12.50"}});
    fl4optSet(FL4_NOBOX | FL4_QUIET);
    ASSERT_EQ(fl4reindex("TOWARY", data, data, tags()), 0);
    const QByteArray index = bytesOf("TOWARY.CDX");
    fileOptions = 0;
    Holder other(dataPath + "TOWARY.DBF", 0);
    ASSERT_EQ(other.answer(), "open");
    ib7seam::answer(IB7_YES);
    EXPECT_NE(fl4reindex("TOWARY", data, data, tags()), 0);
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_TRUE(ib7seam::boxes()[0].title.contains("Nie mogę utworzyć indeksu '" + data + "TOWARY.CDX'."));
    EXPECT_TRUE(ib7seam::boxes()[0].title.contains("używaniem indeksu przez innego użytkownika"));
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(bytesOf("TOWARY.CDX"), index);
}

TEST_F(TableFiles, UnderOption512AFailedRebuildOnlyReturnsItsCode)
{
    writeSample({{"1", "Młotek", "12.50"}});
    fl4optSet(FL4_NOBOX | FL4_QUIET);
    ASSERT_EQ(fl4reindex("TOWARY", data, data, tags()), 0);
    const QByteArray index = bytesOf("TOWARY.CDX");
    Holder other(dataPath + "TOWARY.DBF", 0);
    ASSERT_EQ(other.answer(), "open");
    fl4optSet(FL4_SOFTFAIL);
    EXPECT_NE(fl4reindex("TOWARY", data, data, tags()), 0);
    EXPECT_TRUE(ib7seam::boxes().empty());
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(bytesOf("TOWARY.CDX"), index);
    other.finish();
    EXPECT_EQ(fl4reindex("TOWARY", data, data, tags()), 0);
}

TEST_F(TableFiles, HeaderFixWhileAnotherWorkstationAppendsCutsNothing)
{
    writeSample({{"1", "A", "1"}});
    const QString path = dataPath + "TOWARY.DBF";
    testsupport::PeerProcess peer(QStringLiteral("engine_peer"));
    ASSERT_EQ(peer.ask("open " + path + " 0 0"), "0");
    constexpr int kAppends = 8000;
    peer.send(QStringLiteral("append %1 P").arg(kAppends));
    // Checks and corrections side by side with the appends, until they are done.
    int checks = 0;
    std::optional<QString> done;
    while (!(done = peer.readLine(1))) {
        const int r = fl4fixHeader(data + "TOWARY.DBF", true);
        EXPECT_TRUE(r == 0 || r == 1) << r;
        ++checks;
    }
    EXPECT_EQ(*done, "0");
    peer.finish();
    EXPECT_GT(checks, 0);
    EXPECT_EQ(fl4fixHeader(data + "TOWARY.DBF", false), 0);
    const QStringList rows = rowsOf("TOWARY.DBF");
    ASSERT_EQ(rows.size(), kAppends + 1);
    for (int i = 0; i < kAppends; ++i)
        ASSERT_EQ(rows[i + 1].section('|', 1, 1), QString("P%1").arg(i, 6, 10, QChar('0'))) << i;
}

TEST_F(TableFiles, RebuildOfAnOpenTableKeepsItOpenWithItsNewIndex)
{
    writeSample({{"2", "Wkręt", "0.10"}, {"1", "Młotek", "12.50"}});
    fl4optSet(FL4_NOBOX | FL4_QUIET);
    const dbHndl h = openInPasses();
    ASSERT_NE(h, 0);
    EXPECT_EQ(fl4closeIndexes(h, nullptr, true), 0);
    EXPECT_FALSE(exists("TOWARY.CDX"));
    EXPECT_EQ(fl4rebuildOpenIndex(h, "TOWARY", data, tags(), 2, 0), 0);
    EXPECT_TRUE(exists("TOWARY.CDX"));
    EXPECT_NE(dbIndexPtr(h, 1), nullptr);
    EXPECT_EQ(d4tag(dbData(h), "ID"), nullptr); // tags 2 to the last only
    TAG4* byName = d4tag(dbData(h), "NAZWA");
    ASSERT_NE(byName, nullptr);
    d4tagSelect(dbData(h), byName);
    ASSERT_EQ(d4top(dbData(h)), 0);
    EXPECT_EQ(QByteArray(f4ptr(d4fieldJVB(dbData(h), 1)), 6).trimmed(), "1");
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(ib7seam::boxes().empty());
    // The table is unlocked again: another workstation may lock it.
    Holder other(dataPath + "TOWARY.DBF", 0);
    EXPECT_EQ(other.answer(), "open");
}

TEST_F(TableFiles, RebuildOfAnOpenTableIsRefusedWhileAnotherHoldsItsIndex)
{
    writeSample({{"1", "Młotek", "12.50"}});
    fl4optSet(FL4_NOBOX | FL4_QUIET);
    const dbHndl h = openInPasses();
    ASSERT_NE(h, 0);
    // A second workstation (an engine of its own) keeps the index file open.
    CODE4* other = d4init_v();
    code4autoOpen(other, 0);
    DATA4* second = d4open(other, QFile::encodeName(dataPath + "TOWARY.DBF").constData());
    ASSERT_NE(second, nullptr);
    ASSERT_NE(i4open(second, QFile::encodeName(dataPath + "TOWARY.CDX").constData()), nullptr);
    fl4closeIndexes(h, nullptr, true);
    ASSERT_TRUE(exists("TOWARY.CDX"));
    ib7seam::answer(IB7_YES);
    EXPECT_NE(fl4rebuildOpenIndex(h, "TOWARY", data, tags(), 1, 0), 0);
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_TRUE(ib7seam::boxes()[0].title.contains("Nie mogę utworzyć indeksu '" + data + "TOWARY.CDX'."));
    EXPECT_EQ(ends, 1);
    code4initUndo(other);
}

TEST_F(TableFiles, RebuildOfAMissingTableNamesTheDataFolder)
{
    QDir().mkpath(dataPath);
    ib7seam::answer(IB7_YES);
    EXPECT_NE(fl4reindex("BRAK", data, data, tags()), 0);
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_TRUE(
        ib7seam::boxes()[0].title.contains("Nie mogę otworzyć 'BRAK.DBF' z katalogu '" + data + "' do reindeksacji !"));
    EXPECT_EQ(ends, 1);
}

TEST_F(TableFiles, CreateIndexRecordsTheFileInTheTablesSlot)
{
    writeSample({{"1", "Młotek", "12.50"}});
    fl4optSet(FL4_NOINDEX);
    dbHndl h = open();
    ASSERT_NE(h, 0);
    INDEX4* x = fl4createIndex(dbData(h), "Dodatkowy", data, tags());
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(dbIndexPtr(h, 1), x);
    EXPECT_TRUE(exists("DODATKOWY.CDX") || exists("Dodatkowy.CDX"));
    EXPECT_EQ(fl4closeIndexes(h, nullptr, true), 0); // the closed file was on disk
    EXPECT_EQ(dbIndexPtr(h, 1), nullptr);
    EXPECT_FALSE(exists("DODATKOWY.CDX") || exists("Dodatkowy.CDX"));
    EXPECT_EQ(fl4closeIndexes(0, nullptr, true), 1);
}

TEST_F(TableFiles, Option8OpensATableWhoseStructureDiffers)
{
    writeTable("TOWARY", {{"ID", 'C', 6, 0, 0}, {"NAZWA", 'C', 20, 0, 0}}, {{"1", "A"}});
    fl4optSet(FL4_NOCHECK | FL4_NOINDEX);
    const dbHndl h = open();
    ASSERT_NE(h, 0);
    EXPECT_EQ(dbTables[h].numFields, 2);
    EXPECT_TRUE(ib7seam::boxes().empty());
}

TEST_F(TableFiles, ADataFolderThatIsNoFolderStopsTheProgram)
{
    QFile f(dir.path() + "/DANE");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ib7seam::answer(IB7_YES);
    EXPECT_EQ(open(), 0);
    EXPECT_EQ(ends, 1);
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_TRUE(
        ib7seam::boxes()[0].title.contains("Źle zdefiniowana ścieżka dostępu (i/lub dysk) do danych SOLVANTA."));
    EXPECT_TRUE(ib7seam::boxes()[0].title.contains("Katalog danych: " + data));
    EXPECT_EQ(fl4allocHandle(), 1);
}

TEST_F(TableFiles, EachIndexFileOfTheListIsBuiltFromItsOwnTagRange)
{
    writeSample({{"2", "Wkręt", "0.10"}, {"1", "Młotek", "12.50"}});
    dbIndexList files{};
    fl4defIndex(files[0], "towary", 1, 1);
    fl4defIndex(files[1], "TOWARY2", 2, 2);
    fl4optSet(FL4_NOBOX | FL4_QUIET);
    dbHndl h = 0;
    int passes = 0;
    while (!h && passes < 5) {
        h = fl4openIdx("TOWARY", data, data, schema(), tags(), files, 0);
        ++passes;
    }
    ASSERT_NE(h, 0);
    EXPECT_EQ(passes, 3); // one pass builds each missing file
    EXPECT_EQ(dbIndexName(h, 1), "TOWARY");
    EXPECT_EQ(dbIndexName(h, 2), "TOWARY2");
    EXPECT_NE(dbIndexPtr(h, 2), nullptr);
    EXPECT_NE(d4tag(dbData(h), "ID"), nullptr);
    EXPECT_NE(d4tag(dbData(h), "NAZWA"), nullptr);
    fl4closeAll();

    ASSERT_TRUE(QFile::remove(dataPath + "TOWARY2.CDX"));
    EXPECT_EQ(fl4reindexAll("TOWARY", data, data, tags(), files), 0);
    EXPECT_TRUE(exists("TOWARY2.CDX"));
    EXPECT_TRUE(ib7seam::boxes().empty());
}

TEST_F(TableFiles, AMissingTableIsPutInPlaceWholeAndWhatADeadMakerLeftGoes)
{
    // What a workstation that died making the table left (its half-written files under
    // its own names) and an index file of no table.
    QDir().mkpath(dataPath);
    for (const char* f : {"~TOWARY-999999.DBF", "~TOWARY-999999.FPT", "~TOWARY-999999-TOWARY2.CDX"}) {
        QFile x(dataPath + f);
        ASSERT_TRUE(x.open(QIODevice::WriteOnly));
        x.write("\x30\x7e");
    }
    {
        QFile x(dataPath + "TOWARY2.CDX");
        ASSERT_TRUE(x.open(QIODevice::WriteOnly));
        x.write("stale");
    }
    dbFieldList f = schema();
    f.resize(4);
    fl4defField(f[3], "OPIS", "M", 10, 0);
    dbIndexList files{};
    fl4defIndex(files[0], "towary", 1, 1);
    fl4defIndex(files[1], "TOWARY2", 2, 2);
    ib7seam::answer(IB7_YES);
    EXPECT_EQ(fl4openIdx("TOWARY", data, data, f, tags(), files, 0), 0);
    EXPECT_EQ(QDir(dataPath).entryList({"~*"}, QDir::Files), QStringList());
    for (const char* x : {"TOWARY.DBF", "TOWARY.FPT", "TOWARY.CDX", "TOWARY2.CDX"}) EXPECT_TRUE(exists(x)) << x;
    EXPECT_TRUE(anyBoxHas("'TOWARY.DBF' utworzony!"));
    // The next pass opens it with both its index files as they were made: nothing is
    // rebuilt, nothing asked.
    const int asked = modalBoxes();
    const dbHndl h = fl4openIdx("TOWARY", data, data, f, tags(), files, 0);
    ASSERT_NE(h, 0);
    EXPECT_EQ(modalBoxes(), asked);
    EXPECT_FALSE(anyBoxHas("Trwa budowa indeksu"));
    EXPECT_NE(d4tag(dbData(h), "ID"), nullptr);
    EXPECT_NE(d4tag(dbData(h), "NAZWA"), nullptr);
    EXPECT_EQ(dbIndexName(h, 2), "TOWARY2");
    EXPECT_EQ(d4recCountDo(dbData(h)), 0);
    EXPECT_EQ(ends, 0);
}

TEST_F(TableFiles, AMissingIndexOfATableWithoutTagsEndsTheProgram)
{
    writeSample({{"1", "Młotek", "12.50"}});
    ib7seam::answer(IB7_YES);
    EXPECT_EQ(fl4open("TOWARY", data, data, schema(), dbTagList{}, 0), 0);
    EXPECT_EQ(ends, 1);
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_TRUE(ib7seam::boxes()[0].title.contains("NIE MOGĘ OTWORZYĆ '" + data + "TOWARY.CDX'"));
    EXPECT_FALSE(exists("TOWARY.CDX"));
}

TEST_F(TableFiles, AFailedCopyStepIsReportedAndTheOldTableComesBack)
{
    // A file memo (type G) is copied through the scratch file "tmpGen"; a folder of
    // that name makes every record's copy fail.
    writeTable("TOWARY", {{"ID", 'C', 6, 0, 0}, {"NAZWA", 'C', 20, 0, 0}, {"PLIK", 'G', 10, 0, 0}},
               {{"1", "A", ""}, {"2", "B", "zawartość pliku"}});
    const QByteArray before = bytesOf("TOWARY.DBF");
    const QByteArray memoBefore = bytesOf("TOWARY.FPT");
    ASSERT_TRUE(QDir(dataPath).mkdir("tmpGen"));
    dbFieldList f(4);
    fl4defField(f[0], "ID", "C", 6, 0);
    fl4defField(f[1], "NAZWA", "C", 20, 0);
    fl4defField(f[2], "PLIK", "G", 10, 0);
    fl4defField(f[3], "CENA", "N", 10, 2);
    ib7seam::setDefault(IB7_YES);
    EXPECT_EQ(fl4repair(0, "TOWARY", f), 0);
    EXPECT_TRUE(anyBoxHas("nie powiodła się"));
    EXPECT_TRUE(anyBoxHas("rek. 1" + LBs() + "rek. 2"));
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(bytesOf("TOWARY.DBF"), before);
    EXPECT_EQ(bytesOf("TOWARY.FPT"), memoBefore);
    EXPECT_FALSE(exists("TMP_REP.DBF"));
    EXPECT_FALSE(exists("TOWARY.BCK"));

    // Without the obstacle the same repair copies the file memo.
    QDir(dataPath).rmdir("tmpGen");
    resetProgramForTests();
    registerProgram(nullptr, [this] { ++ends; });
    EXPECT_EQ(fl4repair(0, "TOWARY", f), 100);
    EXPECT_EQ(rowsOf("TOWARY.DBF"), QStringList({"1|A||", "2|B|zawartość pliku|"}));
    EXPECT_FALSE(exists("tmpGen"));
}

TEST_F(TableFiles, MoreFieldsThanTheSchemaIsFatalEvenForAForcedRepair)
{
    writeTable("TOWARY",
               {{"ID", 'C', 6, 0, 0}, {"NAZWA", 'C', 20, 0, 0}, {"CENA", 'N', 10, 2, 0}, {"EXTRA", 'C', 4, 0, 0}},
               {{"1", "A", "1", "x"}});
    fl4optSet(FL4_FORCEREPAIR);
    ib7seam::setDefault(IB7_YES);
    EXPECT_EQ(open(), 0);
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(anyBoxHas("0.TOWARY has MORE fields than should have."));
    EXPECT_TRUE(anyBoxHas("This is foregin database!"));
    EXPECT_FALSE(exists("TOWARY.BCK"));
}

TEST_F(TableFiles, ARepairedTableReadsBackInAnOutsideReader)
{
    writeTable("TOWARY", {{"ID", 'C', 6, 0, 0}, {"NAZWA", 'C', 20, 0, 0}}, {{"1", "Młotek"}, {"2", "Żółw"}});
    fl4optSet(FL4_NOBOX | FL4_QUIET);
    ASSERT_EQ(fl4repair(0, "TOWARY", schema()), 100);
    QProcess py;
    py.start("/usr/bin/python3",
             {"-c",
              "import sys, dbfread\n"
              "t = dbfread.DBF(sys.argv[1], encoding='cp1250', char_decode_errors='strict')\n"
              "print(','.join(t.field_names))\n"
              "for r in t: print('%s|%s|%r' % (r['ID'], r['NAZWA'], r['CENA']))\n",
              dataPath + "TOWARY.DBF"});
    ASSERT_TRUE(py.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()), "ID,NAZWA,CENA\n1|Młotek|None\n2|Żółw|None\n")
        << py.readAllStandardError().toStdString();
}

TEST_F(TableFiles, ATableOfTheLocalFolderIsRepairedWhereItLives)
{
    const QString localPath = dir.path() + "/TEMP/";
    QDir().mkpath(localPath);
    std::vector<FIELD4INFO> old = {{"ID", 'C', 6, 0, 0}, {"NAZWA", 'C', 20, 0, 0}, {nullptr, 0, 0, 0, 0}};
    DATA4* d = d4create(dbEngine, QFile::encodeName(localPath + "ROBOCZA.DBF").constData(), old.data(), nullptr);
    ASSERT_NE(d, nullptr);
    d4appendStartVB(d, 0);
    d4blank(d);
    f4assign(d4fieldJVB(d, 1), "7");
    d4append(d);
    d4close(d);
    fl4optSet(FL4_NOBOX | FL4_QUIET);
    ib7seam::setDefault(IB7_YES);
    dbHndl h = 0;
    for (int pass = 0; pass < 4 && !h; ++pass)
        h = fl4open("ROBOCZA", fl4.localFolder, fl4.localFolder, schema(), tags(), 0);
    ASSERT_NE(h, 0);
    EXPECT_EQ(dbTables[h].numFields, 3);
    EXPECT_TRUE(QFileInfo::exists(localPath + "ROBOCZA.BCK"));
    EXPECT_FALSE(QFileInfo::exists(dataPath));
    EXPECT_EQ(ends, 0);
}

// --- A workstation killed inside a change ------------------------------------------------------

// A second workstation appends and changes records of the table without end and is killed
// at a random moment; the next open through the data layer sees any damage it left (the
// header's count, an unfinished change of the index) and repairs and rebuilds, so no
// table opens without a word yet fails the check. KILL_ROUNDS sets the rounds (50).
TEST_F(TableFiles, AWorkstationKilledInAChangeLeavesNoTableThatOpensSilentlyWrong)
{
    std::vector<std::vector<const char*>> rows;
    for (int i = 0; i < 30; ++i) rows.push_back({"S", "start", "1"});
    writeSample(rows);
    fl4optSet(FL4_NOBOX);
    dbHndl h = openInPasses();
    ASSERT_NE(h, 0);
    fl4close(h);
    fileOptions = 0;
    const QString table = dataPath + "TOWARY.DBF";
    const char* env = std::getenv("KILL_ROUNDS");
    const int rounds = env ? std::max(1, std::atoi(env)) : 50;
    std::mt19937 rnd(12345);
    int silentWrong = 0, reported = 0;
    for (int round = 0; round < rounds; ++round) {
        QProcess peer;
        peer.start(QCoreApplication::applicationDirPath() + "/engine_peer", {});
        ASSERT_TRUE(peer.waitForStarted());
        peer.write(("open " + table + " 0 0\nindex " + dataPath + "TOWARY.CDX\nchurn\n").toLocal8Bit());
        int answers = 0;
        while (answers < 3 && peer.waitForReadyRead(30000))
            while (peer.canReadLine()) answers += peer.readLine().trimmed() == "0";
        ASSERT_EQ(answers, 3) << round;
        // A random moment within the next few hundred changes.
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(rnd() % 20000);
        while (std::chrono::steady_clock::now() < until) { }
        ::kill(static_cast<pid_t>(peer.processId()), SIGKILL);
        peer.waitForFinished(30000);
        // The engine alone: a table that opens with its index must pass the check.
        code4errorCode(dbEngine, 0);
        code4autoOpen(dbEngine, 0);
        if (DATA4* d = d4open(dbEngine, QFile::encodeName(table).constData())) {
            if (i4open(d, QFile::encodeName(dataPath + "TOWARY.CDX").constData())) {
                if (d4check(d) != 0) ++silentWrong;
            } else {
                ++reported;
            }
            d4close(d);
        } else {
            ++reported;
        }
        code4errorCode(dbEngine, 0);
        // The data layer's open repairs and rebuilds what was reported.
        ib7seam::clearBoxes();
        ib7seam::setDefault(IB7_YES);
        h = openInPasses();
        ASSERT_NE(h, 0) << round;
        EXPECT_EQ(d4check(dbData(h)), 0) << round;
        fl4close(h);
        fileOptions = 0;
        ASSERT_EQ(ends, 0) << round;
    }
    EXPECT_EQ(silentWrong, 0);
    std::printf("kill loop: %d rounds, %d reported and repaired, %d opened silently wrong\n", rounds, reported,
                silentWrong);
}
