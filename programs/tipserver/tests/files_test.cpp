// The balloon-text files: reading the cases an older or a damaged file holds, writing
// only what is not a default, the file switch of a request, and the writes that must
// not reach outside the help folder or lose the old file.

#include "programs/tipserver/tests/flh_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <set>
#include <utility>
#include <sys/resource.h>
#include <csignal>

namespace {

QString golden(const char* name) { return QStringLiteral(FLH_GOLDEN "/") + QLatin1String(name); }

FlhRecord titled(const QString& title, float width)
{
    FlhRecord r;
    r.title = title;
    r.width = width;
    return r;
}

// The records 3 and 5 that make_golden.py writes.
void expectGoldenRecords(const FlhTable& t, int r3, int r5)
{
    const FlhRecord& a = t[std::size_t(r3)];
    EXPECT_EQ(a.title, QStringLiteral("Kontrahent"));
    EXPECT_EQ(a.text, QStringLiteral("Wybór kontrahenta z kartoteki."));
    EXPECT_TRUE(a.on);
    EXPECT_EQ(a.width, 1500);
    EXPECT_EQ(a.extWidth, 4000);
    EXPECT_EQ(a.extHeight, 2000);
    EXPECT_EQ(a.colourSet, 1);
    EXPECT_EQ(a.buttons, 7);
    EXPECT_EQ(a.placement, 8);
    const FlhRecord& b = t[std::size_t(r5)];
    EXPECT_EQ(b.title, QStringLiteral("Zapisz dokument"));
    EXPECT_FALSE(b.on);
    EXPECT_EQ(b.colourSet, 5);
    EXPECT_EQ(b.placement, 1);
    EXPECT_EQ(b.pointerX, 90);
    EXPECT_EQ(b.pointerY, 120);
}

// The balloon files the installation ships hold a text of their own (not the default "Opis "
// and the number) for every balloon number that the documents and payments programs' Tags
// name.
TEST(FlhShipped, EveryBalloonOfTheDocumentsAndPaymentsProgramsHasItsText)
{
    const QRegularExpression tagNumber(QStringLiteral("<H *([0-9]+)>"));
    const QRegularExpression tabRow(
        QStringLiteral("\\{[1-5], [0-9]+, \"[^\"]*\", \"[^\"]*\", ([0-9]+), (true|false)\\}"));
    for (const char* program : {"Dokument", "Kasa"}) {
        SCOPED_TRACE(program);
        FlhTable table;
        ASSERT_TRUE(flhDecode(bytesOf(QStringLiteral(FLH_SHIPPED "/%1.FLH").arg(QLatin1String(program))), table));
        const QDir source(QStringLiteral(PROGRAMS_SOURCE "/") + QLatin1String(program));
        std::set<int> numbers;
        for (const QString& f : source.entryList({QStringLiteral("*.cpp")}, QDir::Files)) {
            const QString text = QString::fromUtf8(bytesOf(source.filePath(f)));
            for (auto m = tagNumber.globalMatch(text); m.hasNext();) numbers.insert(m.next().captured(1).toInt());
            // The kind tabs get their numbers with their kinds: {pocket, tab, kind, caption, number, ...}.
            for (auto m = tabRow.globalMatch(text); m.hasNext();) numbers.insert(m.next().captured(1).toInt());
        }
        ASSERT_GT(numbers.size(), 40u);
        for (int n : numbers) {
            ASSERT_LT(std::size_t(n), table.size()) << n;
            const FlhRecord& r = table[std::size_t(n)];
            EXPECT_GE(r.width, 100) << n;
            EXPECT_FALSE(r.title.isEmpty() || r.title == QStringLiteral("Opis %1").arg(n)) << n;
            EXPECT_FALSE(r.text.isEmpty() || r.text == QStringLiteral("...")) << n;
        }
    }
    // The goods program's icons of its column set: each its own balloon.
    FlhTable goods;
    ASSERT_TRUE(flhDecode(bytesOf(QStringLiteral(FLH_SHIPPED "/towary.FLH")), goods));
    for (const auto& [n, title] : {std::pair{49, "Wstaw kolumnę (Ctrl+W)"}, std::pair{50, "Usuń kolumnę (Ctrl+U)"}}) {
        ASSERT_LT(std::size_t(n), goods.size()) << n;
        EXPECT_EQ(goods[std::size_t(n)].title, QString::fromUtf8(title)) << n;
    }
}

} // namespace

TEST_F(FlhTest, TheWriterWritesOnlyTitledRecordsWithTheHighestNumberAsCount)
{
    FlhTable t(6);
    t[3] = FlhRecord{3,
                     true,
                     QStringLiteral("Kontrahent"),
                     1500,
                     QStringLiteral("Wybór kontrahenta z kartoteki."),
                     4000,
                     2000,
                     1,
                     7,
                     8,
                     150,
                     150};
    t[4] = titled(QStringLiteral("Opis 4"), 3000);
    t[5] = FlhRecord{0,
                     false,
                     QStringLiteral("Zapisz dokument"),
                     2000,
                     QStringLiteral("Zapisuje dokument i jego pozycje."),
                     3000,
                     3000,
                     5,
                     3,
                     1,
                     90,
                     120};
    EXPECT_EQ(flhEncode(t), bytesOf(golden("two_records.flh")));

    FlhTable back;
    ASSERT_TRUE(flhDecode(flhEncode(t), back));
    ASSERT_EQ(back.size(), 6u);
    expectGoldenRecords(back, 3, 5);
    for (int i : {0, 1, 2, 4}) EXPECT_TRUE(back[std::size_t(i)].empty()) << i;
}

TEST_F(FlhTest, DefaultTitlesAreNotWrittenAtTheirOwnPositionOnly)
{
    struct Case {
        int position;
        const char* title;
        bool written;
    };
    const Case cases[] = {
        {7, "Temat 7", false}, {8, "Temat 7", true}, {7, "Opis 7", false},  {7, "Opis 70", true},
        {7, "", false},        {0, "Opis 0", false}, {7, "Temat 7 ", true},
    };
    for (const Case& c : cases) {
        FlhTable t(std::size_t(c.position) + 1);
        t[std::size_t(c.position)] = titled(QString::fromUtf8(c.title), 1000);
        FlhTable back;
        ASSERT_TRUE(flhDecode(flhEncode(t), back));
        EXPECT_EQ(!back[std::size_t(c.position)].empty(), c.written) << c.position << " '" << c.title << "'";
    }
}

TEST_F(FlhTest, TheReaderTakesOlderDamagedAndOddFilesAsTheyCome)
{
    struct Case {
        const char* file;
        std::size_t size; // of the table read
        std::function<void(const FlhTable&)> check;
    };
    const Case cases[] = {
        {"two_records.flh", 6, [](const FlhTable& t) { expectGoldenRecords(t, 3, 5); }},
        // The magic is not compared.
        {"other_magic.flh", 6, [](const FlhTable& t) { expectGoldenRecords(t, 3, 5); }},
        // Format 1: by order.
        {"format1.flh", 3,
         [](const FlhTable& t) {
             expectGoldenRecords(t, 1, 0);
             EXPECT_EQ(t[2].title, QStringLiteral("Trzeci"));
         }},
        // A record cut short ends the reading; the one before it stays.
        {"cut.flh", 4,
         [](const FlhTable& t) {
             EXPECT_EQ(t[1].title, QStringLiteral("Kontrahent"));
             EXPECT_TRUE(t[2].empty());
         }},
        // Past the count: the table grows to it; a negative number is dropped.
        {"past_count.flh", 8,
         [](const FlhTable& t) {
             EXPECT_EQ(t[1].title, QStringLiteral("Kontrahent"));
             EXPECT_EQ(t[7].title, QStringLiteral("Zapisz dokument"));
             EXPECT_EQ(t[7].number, 7);
         }},
        // A head cut short is a failure: records 0 to 10.
        {"short.flh", 11, [](const FlhTable& t) { EXPECT_TRUE(t[0].empty()); }},
        {"missing.flh", 11, [](const FlhTable& t) { EXPECT_TRUE(t[10].empty()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        FlhState& s = flh();
        s.override = 6;
        s.which = 1;
        s.colours[0].back = 0;
        s.changed = true;
        flh7readFile(golden(c.file));
        ASSERT_EQ(s.table.size(), c.size);
        c.check(s.table);
        EXPECT_FALSE(s.changed);
        EXPECT_EQ(s.path, golden(c.file));
        const bool failed = c.size == 11;
        EXPECT_EQ(s.override, failed ? 0 : 6) << "a failure restores the default options";
        EXPECT_EQ(s.which, failed ? 2 : 1);
        EXPECT_EQ(s.colours[0].back == forms::rgb(255, 255, 192), failed);
    }
}

TEST_F(FlhTest, ARequestSwitchesFilesAndMakesDefaultRecords)
{
    // A program without a file: records 0 to 40 and a default balloon 40.
    ASSERT_TRUE(flhSwitchFile(flhParseRequest(QStringLiteral("MAG,40,0,0,100,100"))));
    FlhState& s = flh();
    ASSERT_EQ(s.table.size(), 41u);
    const FlhRecord& r = s.table[40];
    EXPECT_EQ(r.title, QStringLiteral("Opis 40"));
    EXPECT_EQ(r.width, 3000);
    EXPECT_EQ(r.text, QStringLiteral("..."));
    EXPECT_EQ(r.extWidth, 3000);
    EXPECT_EQ(r.buttons, 7);
    EXPECT_EQ(r.pointerX, 150);
    EXPECT_EQ(s.path, help(QStringLiteral("MAG.FLH")));

    // The executable's name finds the file whatever the case of its name.
    writeFile(help(QStringLiteral("DOKUMENT.flh")), bytesOf(golden("two_records.flh")));
    s.changed = true;
    ASSERT_TRUE(flhSwitchFile(flhParseRequest(QStringLiteral("Dokument,3,0,0,100,100"))));
    EXPECT_EQ(QFileInfo(s.path).fileName(), QStringLiteral("DOKUMENT.flh"));
    expectGoldenRecords(s.table, 3, 5);
    EXPECT_FALSE(QFileInfo::exists(help(QStringLiteral("MAG.FLH")))) << "the old file did not exist: not written";

    // Writing after a read with no edit writes nothing.
    writeFile(s.path, "kept");
    flh7saveFile(s.path);
    EXPECT_EQ(bytesOf(s.path), QByteArray("kept"));
}

TEST_F(FlhTest, NamesThatLeaveTheHelpFolderAreRefused)
{
    FlhState& s = flh();
    ASSERT_TRUE(flhSwitchFile(flhParseRequest(QStringLiteral("MAG,3,0,0,100,100"))));
    writeFile(s.path, bytesOf(golden("two_records.flh")));
    s.changed = true;
    const char* requests[] = {
        "..,3,0,0,1,1",  "../Solvshell,3,0,0,1,1", "a/b,3,0,0,1,1",      "/x,3,0,0,1,1",       "a\\b,3,0,0,1,1",
        "C:x,3,0,0,1,1", "MAG,3,0,0,1,1,../x",     "MAG,3,0,0,1,1,/etc", "MAG,3,0,0,1,1,a/..", ",3,0,0,1,1",
    };
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const char* r : requests) {
        EXPECT_FALSE(flhSwitchFile(flhParseRequest(QString::fromUtf8(r)))) << r;
        flh7popup(QString::fromUtf8(r));
        EXPECT_EQ(s.program, QStringLiteral("MAG")) << r;
    }
    EXPECT_TRUE(s.changed) << "nothing was written";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    EXPECT_EQ(QDir(dir.path() + QStringLiteral("/FHELP")).entryList(QDir::Files), QStringList({"MAG.FLH"}));
    EXPECT_FALSE(shown());
}

TEST_F(FlhTest, AFailedWriteKeepsTheOldFile)
{
    FlhState& s = flh();
    ASSERT_TRUE(flhSwitchFile(flhParseRequest(QStringLiteral("MAG,3,0,0,100,100"))));
    const QByteArray old = bytesOf(golden("two_records.flh"));
    writeFile(s.path, old);
    s.table[3].title = QStringLiteral("Nowy tytuł, dłuższy niż pozwala granica pliku");
    s.changed = true;
    // The file size limit stands for a full disk: the new file cannot be written.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 40;
    setrlimit(RLIMIT_FSIZE, &small);
    flh7saveFile(s.path);
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(bytesOf(s.path), old);
    // The program's own box says so (a plain message the tip server's install shows).
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_TRUE(boxes()[0].startsWith(s.path + QStringLiteral("\r\n"))) << boxes()[0].toStdString();
    EXPECT_TRUE(s.changed) << "the edit is still to be written";
    EXPECT_EQ(QDir(dir.path() + QStringLiteral("/FHELP")).entryList(QDir::Files), QStringList({"MAG.FLH"}));
    flh7saveFile(s.path);
    FlhTable back;
    ASSERT_TRUE(flhDecode(bytesOf(s.path), back));
    EXPECT_EQ(back[3].title, s.table[3].title);
}
