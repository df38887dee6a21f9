// The report functions: the requests the engine sends while it generates a report, their
// names, arguments, answers and answer types, through the request box as the engine
// writes them and, on the real engine, into the printed page.

#include "rd_fixture.h"

#include "programs/reportdesk/PrintFrm.h"
#include "programs/reportdesk/RP_PARSE.h"
#include "programs/reportdesk/RP_READV.h"

#include "data/BQ_FMT.h"
#include "data/T3_DBF.h"
#include "trade/T3_HIST.h"
#include "data/BQ_DBLIST.h"
#include "data/CB_ENGINE.h"
#include "data/CB_Z4NAV.h"
#include "data/dictionary.h"
#include "trade/T3_VAT.h"
#include "platform/engine/c4.h"

#include "platform/text/ini.h"

#include <QFileInfo>
#include <QProcess>

namespace {

// A second speller of amounts, written from the rules of the words: groups of three digits,
// each followed by its count word.
QString spellGroup(int n)
{
    static const QStringList ones
        = QString::fromUtf8("|jeden|dwa|trzy|cztery|pięć|sześć|siedem|osiem|dziewięć|dziesięć|jedenaście|"
                            "dwanaście|trzynaście|czternaście|piętnaście|szesnaście|siedemnaście|osiemnaście|"
                            "dziewiętnaście")
              .split(QLatin1Char('|'));
    static const QStringList tens = QString::fromUtf8("||dwadzieścia|trzydzieści|czterdzieści|pięćdziesiąt|"
                                                      "sześćdziesiąt|siedemdziesiąt|osiemdziesiąt|dziewięćdziesiąt")
                                        .split(QLatin1Char('|'));
    static const QStringList hundreds = QString::fromUtf8("|sto|dwieście|trzysta|czterysta|pięćset|sześćset|"
                                                          "siedemset|osiemset|dziewięćset")
                                            .split(QLatin1Char('|'));
    QStringList words;
    if (n / 100) words << hundreds[n / 100];
    const int r = n % 100;
    if (r >= 20) {
        words << tens[r / 10];
        if (r % 10) words << ones[r % 10];
    } else if (r) {
        words << ones[r];
    }
    QString out;
    for (const QString& w : words) out += w + QLatin1Char(' ');
    return out;
}

QString countWord(int c, const char* one, const char* few, const char* many)
{
    if (c % 100 >= 12 && c % 100 <= 14) return QString::fromUtf8(many);
    if (c % 10 >= 2 && c % 10 <= 4) return QString::fromUtf8(few);
    if (c >= 5) return QString::fromUtf8(many);
    return c % 10 == 1 ? QString::fromUtf8(one) : QString();
}

QString spellWhole(int a)
{
    if (a == 0) return QStringLiteral("zero ");
    QString out;
    const int m = a / 1000000, t = a / 1000 % 1000, u = a % 1000;
    if (m == 1)
        out += QStringLiteral("milion ");
    else if (m)
        out += spellGroup(m) + countWord(m, "milion ", "miliony ", "milionów ") + QLatin1Char(' ');
    if (t == 1)
        out += QString::fromUtf8("tysiąc ");
    else if (t)
        out += spellGroup(t) + countWord(t, "tysiąc ", "tysiące ", "tysięcy ") + QLatin1Char(' ');
    return out + spellGroup(u);
}

} // namespace

class RdFunctions : public RdTest {
protected:
    void SetUp() override
    {
        RdTest::SetUp();
        fm4initFormats();
        rp4resetForTests();
        setPlainMessageProc([this](const QString& text) { plain << text; });
    }
    void TearDown() override
    {
        setPlainMessageProc({});
        RdTest::TearDown();
    }
    // A new table of root (a path below it) with one field NAZWA and a record per name;
    // `more` works on it before it is closed.
    void makeTable(const QString& relative, const QStringList& names, const std::function<void(DATA4*)>& more = {})
    {
        CODE4* c = d4init_v();
        DATA4* t = c->create((root + relative).toStdString(), {{"NAZWA", 'C', 10, 0}});
        ASSERT_NE(t, nullptr) << relative.toStdString();
        for (const QString& name : names) {
            ASSERT_EQ(0, d4appendStartVB(t, 0));
            d4blank(t);
            f4assign(d4fieldJVB(t, 1), name.toLatin1().constData());
            ASSERT_EQ(0, d4append(t));
        }
        if (more) more(t);
        c->close(t);
        code4initUndo(c);
    }
    QStringList plain;
};

TEST_F(RdFunctions, RequestsAnswerByTheirNamesArgumentsAndTypes)
{
    struct Case {
        const char* request;
        const char* answer;
        int type;
    };
    const Case cases[] = {
        {"#dzisiaj", "02.03.2026", 0},
        {"#CZAS=1", "?(#CZAS=1)", 0},
        {"#XYZ(1)", "?(#XYZ)", 0},
        {"#MAGXYZ(1)", "?(#MAGXYZ)", 0},
        {"#DOKXYZ(1)", "", 0},
        {"#SLOWNIE(0)", "zero ", 0},
        {"#SLOWNIE(-1.5)", "minus dwa ", 0},
        {"#SLOWNIE(1000)", "tysiąc ", 0},
        {"#SLOWNIE(12000)", "dwanaście tysięcy  ", 0},
        {"#SLOWNIE(22000)", "dwadzieścia dwa tysiące  ", 0},
        {"#SŁOWNIE(2500000)", "dwa miliony  pięćset tysięcy  ", 0},
        {"#SLOWNIE(95)", "dziewięćdziesiąt pięć ", 0},
        {"#SLOWNIEZL(1)", "jeden złoty", 0},
        {"#SLOWNIEZL(1001)", "jeden tysiąc  jeden złotych", 0},
        {"#SLOWNIEZL(112)", "sto dwanaście złotych", 0},
        {"#SLOWNIEZL(2.01)", "dwa złote, jeden grosz", 0},
        {"#SLOWNIEZL(1234.56)", "jeden tysiąc  dwieście trzydzieści cztery złote, pięćdziesiąt sześć groszy", 0},
        {"#SLOWNIEZL(1000)", "jeden tysiąc  złotych", 0},
        {"#SLOWNIEZL(0.05)", " pięć groszy", 0},
        {"#SLOWNIEZL(1000000)", "jeden milion  złotych", 0},
        // Below a zloty the sign stays; a billion and more is spelled whole (no box).
        {"#SLOWNIEZL(-0.5)", "minus pięćdziesiąt groszy", 0},
        {"#SLOWNIEZL(-1.01)", "minus jeden złoty, jeden grosz", 0},
        {"#SLOWNIEZL(1234567890.12)",
         "jeden miliard  dwieście trzydzieści cztery miliony  pięćset sześćdziesiąt siedem tysięcy  osiemset "
         "dziewięćdziesiąt złotych, dwanaście groszy",
         0},
        {"#SLOWNIEZL(5000000000)", "pięć miliardów  złotych", 0},
        {"#SLOWNIE(1000000000)", "miliard ", 0},
        {"#SLOWNIE(3200000000)", "trzy miliardy  dwieście milionów  ", 0},
        {"#SLOWNIE(1000000000000)", "", 0}, // beyond what is spelled: nothing
        {"#RZYMSKA(399)", "CCCXCIX", 0},
        {"#RZYMSKA(400)", "400", 0},
        {"#RZYMSKA(-3.5)", "IV", 0},
        {"#RZYMSKA(0)", "0", 0},
        {"#FSTR(abc,5,P)", "  abc", 0},
        {"#FSTR(abcdef,3,L)", "abc", 0},
        {"#FSTR(abcdef,3,P)", "abcdef", 0},
        {"#DB_MMDD(7)", "07", 0},
        {"#DB_MMDD(123)", "123", 0},
        {"#DB_MMDD()", "00", 0},
        {"#DB_MMDD( 12.5x)", "12,5", 0},
        {"#DB_MMDD(abc)", "00", 0},
        // The decimal text without the double's error digits; beyond the double's range a
        // failed conversion.
        {"#DB_MMDD(12345678.91)", "12345678,91", 0},
        {"#DB_MMDD(524288.01)", "524288,01", 0},
        {"#DB_MMDD(0.1)", "0,1", 0},
        {"#DB_MMDD(0.000000000049)", "00", 0},
        {"#DB_MMDD(1e400)", "01", 0},
        {"#FNUM(12345678.91,12)", " 12345678,91", 0},
        {"#FNUM(1234567.89,11)", " 1234567,89", 0},
        {"#NUMTOCB(1.9)", "18991231", 0},
        {"#NUMTOWIN(1.9)", "31.12.1899", 0},
        {"#NAZWAMIESIACA(13)", "", 0},
        {"#NAZWAMIESIACA(2.5)", "luty", 0}, // halves go to the even neighbour
        {"#NAZWAMIESIACA(3.5)", "kwiecień", 0},
        {"#NAZWAMIESIACA(32768)", "", 0}, // beyond 16 bits: the step is skipped
        {"#MOD(7,0)", "", 0},
        {"#AND(12,abc)", "0", 0},
        {"#AND(12,10)", "8", 0},
        {"#CHR(65)", "A", 0},
        {"#NL", "\r\n", 0},
        {"#ROK(15.07.2025)", "2025", 0},
        {"#MIESIĄC(15.07.2025)", "07", 0},
        {"#DZIEŃ(15.07.2025)", "15", 0},
        {"#LASTDAY(20240210)", "20240229", 0},
        {"#PIERWSZYDZIEN", "20260301", 0},
        {"#WINDATE(20250715)", "15.07.2025", 0},
        {"#WINDATE(2025071)", "", 0},
        {"#DB_DATA(15.07.2025)", "20250715", 0},
        {"#MOVEDATA(28.02.2026,2)", "02.03.2026", 0},
        {"#FNUM0(7.6,4)", "0008", 0},
        {"#FNUM(12.5,6)", "  12,5", 0},
        {"#STR2NUM(1)", " 1", 3},
        {"#RECNO(BRAK)", "", 3},
        {"#RECCOUNT(BRAK)", "", 0},
        {"#ISTXT", "0", 3},
        {"#S4GO(BRAK,3)", "(none)", -1},
        {"#NAST_STRONA(4)", "(none)", -1},
        {"#STRONA", "4", 0},
        {"#FAK_OSOBA", "", 0},
        {"#MAG_LIFOFIFO(lifo)", "LIFO", 0},
        {"#MAG_LIFOFIFO(x)", "FIFO", 0},
        {"#NAL_ZAL", "", 0}, // the receivables answer nothing while the documents are not borrowed
    };
    for (const Case& c : cases) {
        const QString request = QString::fromUtf8(c.request);
        const QString answer = vq4evaluate(request);
        const std::int16_t type = rp4setResultType(0);
        const QString got = type == -1 ? QStringLiteral("(none)") : answer;
        EXPECT_EQ(QString::fromUtf8(c.answer), got) << c.request;
        EXPECT_EQ(c.type, type) << c.request;
    }
    // A number beyond the double's range is a failed conversion, not "inf".
    EXPECT_EQ(vq4evaluate(QStringLiteral("#DB_MMDD(%1)").arg(QString(400, QLatin1Char('9')))), QString());
    EXPECT_EQ(vq4evaluate(QStringLiteral("#FNUM(%1,5)").arg(QString(400, QLatin1Char('9')))), QString());
    // The generic number kind (5) for the number functions.
    EXPECT_EQ(vq4evaluate(QStringLiteral("#FRC(12.345,2)")), fm4number(fmValue(34), 5));
    EXPECT_EQ(vq4evaluate(QStringLiteral("#ABS(-2.5)")), fm4number(fmValue(2.5), 5));
    // The retired names' messages; the strip shows the page.
    EXPECT_TRUE(plain.contains(QString::fromUtf8("#FAK_OSOBA już nie działa")));
    EXPECT_TRUE(plain.contains(QStringLiteral("Nie działa:")));
    EXPECT_EQ(printFrm().Strona->caption(), QStringLiteral("4"));
    // A request that is no function is shown and echoed.
    plain.clear();
    EXPECT_EQ(vq4evaluate(QStringLiteral(" #DZISIAJ")), QStringLiteral(" #DZISIAJ"));
    EXPECT_EQ(plain, QStringList{QStringLiteral("vq4evaluate:  #DZISIAJ")});
    // A value of sl4l beyond three digits: its message, the last two digits spelled.
    plain.clear();
    EXPECT_EQ(sl4l(1234), QString::fromUtf8("trzydzieści cztery "));
    EXPECT_EQ(plain, QStringList{QString::fromUtf8("sl4l: Nie mogę zamienić na napis:  1234")});
}

TEST_F(RdFunctions, AmountWordsMatchASecondSpeller)
{
    // Every value below 2000, then a stride through the rest up to 2 999 999 with the
    // group edges of each million.
    std::vector<int> values;
    for (int a = 0; a < 2000; ++a) values.push_back(a);
    for (int a = 2000; a <= 2999999; a += 997) values.push_back(a);
    for (int m : {0, 1, 2})
        for (int t : {0, 1, 2, 5, 11, 12, 14, 21, 22, 112, 999})
            for (int u : {0, 1, 12, 99, 999}) values.push_back(m * 1000000 + t * 1000 + u);
    values.push_back(2999999);
    for (int a : values) {
        const QString got = rp4amountWords(QString::number(a));
        // The words of the millions and thousands (not of "milion" and "tysiąc" alone)
        // are followed by a second blank.
        ASSERT_EQ(spellWhole(a), got) << a;
    }
}

TEST_F(RdFunctions, SettingsOfTheReportsSectionAreReadAndWrittenSafely)
{
    const QString file = root + QStringLiteral("Solvshell.ini");
    writeFile(file, QByteArray("[Raporty]\r\nPusty=\r\n"));
    EXPECT_EQ(vq4evaluate(QStringLiteral("#LOADINI(Klucz,abc)")), QStringLiteral("abc"));
    EXPECT_EQ(vq4evaluate(QStringLiteral("#LOADINI(Pusty,abc)")), QStringLiteral("abc"));
    EXPECT_EQ(vq4evaluate(QStringLiteral("#SAVEINI(Klucz,wartość)")), QString());
    EXPECT_EQ(rp4setResultType(0), -1);
    EXPECT_EQ(vq4evaluate(QStringLiteral("#LOADINI(Klucz,abc)")), QString::fromUtf8("wartość"));
    // A key or value that would add lines or a section leaves the file as it was.
    const QByteArray before = bytesOf(file);
    for (const QString& r : {QStringLiteral("#SAVEINI(Klucz,x\r\n[MIRVA])"), QStringLiteral("#SAVEINI(A=B,x)"),
                             QStringLiteral("#SAVEINI([MIRVA],x)"), QStringLiteral("#SAVEINI(K\nL,x)")})
        vq4evaluate(r);
    EXPECT_EQ(bytesOf(file), before);
}

TEST_F(RdFunctions, TextSectionsAreReadFromTheDataFolderOnly)
{
    // A line across the block edge at byte 1024, a heading in other case, a blank line
    // dropped, the next "[" ending the section.
    QByteArray text = "[inne]\r\nnie to\r\n[Stopka]\r\n";
    text += QByteArray(1020 - text.size(), 'a') + "\r\n";
    text += "\r\n" + cp1250::fromUnicode(QStringLiteral("Dziękujemy, że jesteś")) + "\r\nkoniec [x]\r\nnie\r\n";
    writeFile(root + QStringLiteral("DANE/opis.txt"), text);
    const QString got = vq4evaluate(QStringLiteral("#LOADTEXT(opis.txt,STOPKA)"));
    EXPECT_EQ(got, QString(QByteArray(1020 - 26, 'a')) + QStringLiteral("\r\nDziękujemy, że jesteś"));
    // A NUL ends its read and drops the rest of its block.
    writeFile(root + QStringLiteral("DANE/nul.txt"),
              QByteArray("[A]\r\nraz\r\ndw", 12) + QByteArray(1, 0) + QByteArray("a\r\ntrzy\r\n"));
    EXPECT_EQ(vq4evaluate(QStringLiteral("#LOADTEXT(nul.txt,A)")), QStringLiteral("raz\r\ndw"));
    // A last line without its line end stays whole.
    writeFile(root + QStringLiteral("DANE/end.txt"), QByteArray("[A]\r\njeden\r\ndwa"));
    EXPECT_EQ(vq4evaluate(QStringLiteral("#LOADTEXT(end.txt,a)")), QStringLiteral("jeden\r\ndwa"));
    // LF line ends: one-letter lines kept, the blank one left out, the last line whole.
    writeFile(root + QStringLiteral("DANE/lf.txt"), QByteArray("[A]\nx\n\nyz\nq\n[B]\n"));
    EXPECT_EQ(vq4evaluate(QStringLiteral("#LOADTEXT(lf.txt,A)")), QStringLiteral("x\nyz\nq"));
    // Names that leave the data folder give "".
    writeFile(root + QStringLiteral("TEMP/poza.txt"), QByteArray("[A]\r\ntajne\r\n"));
    for (const char* name : {"../TEMP/poza.txt", "..\\TEMP\\poza.txt", "/etc/passwd", ""})
        EXPECT_EQ(vq4evaluate(QStringLiteral("#LOADTEXT(%1,A)").arg(QString::fromUtf8(name))), QString()) << name;
    EXPECT_EQ(vq4evaluate(QStringLiteral("#LOADTEXT(brak.txt,A)")), QString());
}

// On the real engine: a printed job whose cells ask for the report functions. The running
// job's own text answers "#GETMESSAGE" even after the next command came in.
TEST_F(RdFunctions, AJobsRequestsAreAnsweredIntoItsPages)
{
    ReportBuilder b;
    b.title("Faktura");
    const int band = b.band(1, 3000);
    b.cell(band, 0, 0, 15000, 500, "Słownie: {#SLOWNIEZL(1234.56)}");
    b.cell(band, 0, 600, 15000, 500, "Egzemplarz: {#GETMESSAGE(X,1)}");
    b.cell(band, 0, 1200, 15000, 500, "Rzymska {#RZYMSKA(14)} strona {#NAST_STRONA(1)}{#STRONA}");
    b.cell(band, 0, 1800, 15000, 500, "{#MSG(Strona)}");
    b.cell(band, 0, 2400, 15000, 500, "Kwota [{#FNUM(12345678.91,12)}] [{#FNUM(1048576.37,10)}]");
    // Names with an inch mark, an apostrophe and an unclosed "(", each a request's argument.
    addDocuments(3, {QStringLiteral("24\" LCD"), QStringLiteral("O'Brien"), QStringLiteral("Kabel (5m")});
    b.table("DOKUMENT", "DOKUMENT.DBF");
    b.cell(b.band(3, 500, "DOKUMENT"), 0, 0, 15000, 400, "Nazwa [{#FSTR(NAZWA,10,P)}]");
    ASSERT_TRUE(b.save((root + QStringLiteral("RAPORTY/F.vqr")).toStdString()));
    // While the page's message is on screen: the window's caption and the job's page.
    DrukarzFrm& f = drukarz();
    f.setWindowState(0);
    f.show();
    QString caption, state;
    ib7seam::answer(IB7_OK);
    ib7seam::onShown([&](InfoBoxFrm&) {
        caption = f.caption();
        f.TaskGrid->setRow(1);
        f.TaskGrid->setCol(0);
        state = f.TaskGrid->text();
        forms::testing::FormDriver d(f);
        forms::testing::settle();
        d.screenshot(QStringLiteral("reportdesk_caption_page"));
    });
    std::vector<int> seen;
    registerProgram(
        [&](int16& code, int16& source, int16& handle, int16& result) {
            seen.push_back(code);
            rp7hookAB(code, source, handle, result);
            rp7hook(code, source, handle, result);
        },
        [this] { ++ends; });
    PrCommand_Change(QStringLiteral("<R RP7GPRINT,F.vqr , , 0,Dokument,0> <X ORYGINAŁ>"));
    PrCommand_Change(QStringLiteral("<R RP7GPRINT,F.vqr , , 0,Dokument,0> <X KOPIA>"));
    runFirstJob();
    QString text;
    ASSERT_TRUE(printedText(text));
    EXPECT_TRUE(text.contains(
        QStringLiteral("Słownie: jeden tysiąc dwieście trzydzieści cztery złote, pięćdziesiąt sześć groszy")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Egzemplarz: ORYGINAŁ"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Rzymska XIV strona 1"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Kwota [ 12345678,91] [1048576,37]"))) << text.toStdString();
    for (const char* name : {"Nazwa [ 24\" LCD]", "Nazwa [ O'Brien]", "Nazwa [ Kabel (5m]"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(name))) << name << "\n" << text.toStdString();
    EXPECT_EQ(printFrm().TextEvent->text(), QStringLiteral("?"));
    ib7seam::onShown({});
    EXPECT_EQ(caption, QStringLiteral("Trwa przesyłanie raportu do drukarki..."));
    EXPECT_EQ(state, QStringLiteral("1str."));
    // The job's end gives the window its own caption again.
    EXPECT_EQ(f.caption(), QStringLiteral("Menedżer raportów"));
    // The end of the generation released the engine, then the job's end: 1052 twice.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), EVNT_RP_JOBEND), 2);
    EXPECT_EQ(rp7engineCell, nullptr);
}

// The engine's tables are taken at a generation's first request, once, and
// forgotten at its end: the next generation takes them again into an empty list.
TEST_F(RdFunctions, TheEnginesTablesAreBorrowedOncePerGeneration)
{
    addDocuments(3);
    ReportBuilder b;
    b.title("Dokumenty");
    b.table("DOKUMENT", "DOKUMENT.DBF");
    b.cell(b.band(3, 500, "DOKUMENT"), 0, 0, 9000, 400,
           "Rekord {#RECNO(DOKUMENT)} z {#RECCOUNT(DOKUMENT)}[{#NAL_ZAL}]");
    ASSERT_TRUE(b.save((root + QStringLiteral("RAPORTY/D.vqr")).toStdString()));
    int borrowed = 0;
    QStringList aliases;
    registerProgram(
        [&](int16& code, int16& source, int16& handle, int16& result) {
            rp7hookAB(code, source, handle, result);
            rp7hook(code, source, handle, result);
            if (code != EVNT_RP_BORROWED) return;
            ++borrowed;
            for (dbHndl h = 1; h <= maxDatabases; ++h)
                if (dbTables[h].data) aliases << dbTables[h].alias;
        },
        [this] { ++ends; });
    for (int job = 1; job <= 2; ++job) {
        PrCommand_Change(QStringLiteral("<R RP7GPRINT,D.vqr , , 0,Dokument,0>"));
        runFirstJob();
        EXPECT_EQ(borrowed, job);
        QString text;
        ASSERT_TRUE(printedText(text));
        for (int r = 1; r <= 3; ++r)
            EXPECT_TRUE(text.contains(QStringLiteral("Rekord %1 z 3[]").arg(r))) << text.toStdString();
        // Released: the list holds none of the engine's tables.
        EXPECT_EQ(rp7handle(QStringLiteral("DOKUMENT")), 0);
        for (dbHndl h = 1; h <= maxDatabases; ++h) EXPECT_EQ(dbTables[h].data, nullptr) << h;
        runActions();
    }
    EXPECT_EQ(aliases.join(QLatin1Char(',')), QStringLiteral("DOKUMENT,DOKUMENT"));
    // A retired receivables name answers with its message while the documents are borrowed.
    EXPECT_EQ(plain.count(QStringLiteral("Nie działa: #NAL_ZAL")), 6);
}

// "#ADDINDEX" builds its index with a notice above 10 000 records and answers an id of its
// own, which alone "#CLOSEINDEX" closes.
TEST_F(RdFunctions, ATemporaryIndexIsBuiltAndClosedByItsOwnId)
{
    addDocuments(10000);
    ReportBuilder b;
    b.title("Indeks");
    b.table("DOKUMENT", "DOKUMENT.DBF");
    b.cell(b.band(1, 500), 0, 0, 9000, 400, "Indeks {#ADDINDEX(DOKUMENT,TNAZWA,NAZWA,)}{#CLOSEINDEX(12345)}");
    ASSERT_TRUE(b.save((root + QStringLiteral("RAPORTY/I.vqr")).toStdString()));
    const QString notice = QStringLiteral("Trwa przygotowywanie pomocniczego indeksu. Proszę czekać...");
    auto noticed = [&] {
        for (const auto& box : ib7seam::boxes())
            if (box.title == notice) return true;
        return false;
    };
    for (int records : {10000, 10001}) {
        if (records == 10001) addDocuments(1);
        ib7seam::clearBoxes();
        PrCommand_Change(QStringLiteral("<R RP7GPRINT,I.vqr ,DOKUMENT, 1,Dokument,0>"));
        runFirstJob();
        EXPECT_EQ(noticed(), records > 10000) << records;
        QString text;
        ASSERT_TRUE(printedText(text));
        EXPECT_TRUE(text.contains(QStringLiteral("Indeks ") + QString::number(records == 10000 ? 1 : 2)))
            << text.toStdString();
        EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("TEMP/TmpIdx.cdx"))
                    || QFileInfo::exists(root + QStringLiteral("TEMP/TmpIdx.CDX")));
        runActions();
    }
}

// A generation's list on a report of all twenty tables and one more: the twentieth slot is
// the last, so the one more has no handle and its requests answer ""; the engine's alias
// loses one trailing character below 33; an index kept in the local folder is found there;
// the dictionary and the VAT rates read the engine's SLOWNIK.
TEST_F(RdFunctions, TheGenerationsListHoldsTwentyTablesWithTheirIndexesAndTheDictionary)
{
    // The dictionary with its default content and the goods' history with its valuation
    // order, made by the data layer.
    dbEngine = d4init_v();
    z4initIndexFormat();
    dbListReset();
    auto made = [](const std::function<dbHndl()>& open) {
        dbHndl h = 0;
        for (int pass = 0; pass < 5 && h == 0; ++pass) {
            ib7seam::answer(IB7_YES); // a missing table made, then opened
            h = open();
        }
        return h;
    };
    dbHndl dict = made([] { return slow4open(0); });
    ASSERT_NE(dict, 0);
    slow4fillDefaults();
    ASSERT_NE(made([] { return dbf4openTowDok(hTowDok, 0); }), 0);
    ib7seam::answer(IB7_YES); // FIFO
    ib7seam::answer(IB7_YES); // confirmed
    his4LoadFifoLifo();
    fl4closeAll();
    hTowDok = 0;
    slow4resetForTests();
    code4initUndo(dbEngine);
    dbEngine = nullptr;
    ib7seam::clearBoxes();
    // The other tables blank; DOKUMENT's index only in the local folder, THTMP and NALTMP
    // tables of the local folder.
    QStringList names = {QStringLiteral("ZAPAS")};
    for (const char* n : {"DOKUMENT", "OSOBY", "TOW_HURT", "TOW_MAG", "TOW_KPL", "MAGAZYNY", "RABATY", "KASA", "BANKI",
                          "ROZLICZ", "TOW_ROZ", "TOW_PZ", "TOW_SYS", "KPIR", "FIRMY", "NADPLATY", "THTMP", "NALTMP"})
        names << QLatin1String(n);
    for (const QString& n : names) {
        const QString folder = n.endsWith(QLatin1String("TMP")) ? QStringLiteral("TEMP/") : QStringLiteral("DANE/");
        makeTable(folder + n + QStringLiteral(".DBF"), {}, [&](DATA4* t) {
            if (n != QLatin1String("DOKUMENT")) return;
            const TAG4INFO tags[] = {{"TNAZWA", "NAZWA", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
            EXPECT_NE(i4create(t, (root + QStringLiteral("TEMP/DOKUMENT.cdx")).toUtf8().constData(), tags), nullptr);
        });
    }
    ReportBuilder b;
    b.title("Tabele");
    b.table("SLOWNIK", "SLOWNIK.DBF");
    b.table("TOW_DOK", "TOW_DOK.DBF");
    for (const QString& n : names)
        b.table(n.toLatin1().constData(), (n + QStringLiteral(".DBF")).toLatin1().constData());
    b.cell(b.band(1, 500), 0, 0, 9000, 400, "Z[{#RECCOUNT(ZAPAS)}] K[{#RECCOUNT(KASA)}]");
    ASSERT_TRUE(b.save((root + QStringLiteral("RAPORTY/T.vqr")).toStdString()));

    QStringList aliases, cut;
    QString vat, indexFile;
    dbHndl extra = -1;
    bool indexed = false;
    registerProgram(
        [&](int16& code, int16& source, int16& handle, int16& result) {
            rp7hookAB(code, source, handle, result);
            rp7hook(code, source, handle, result);
            if (code != EVNT_RP_BORROWED) return;
            for (dbHndl h = 1; h <= maxDatabases; ++h) aliases << dbTables[h].alias;
            vat = vat4RateText(true, 2) + QLatin1Char('/') + vat4DefaultName();
            const dbHndl dok = rp7handle(QStringLiteral("DOKUMENT"));
            indexed = dok && dbTables[dok].indexes[0].index && z4tagExists(dok, QStringLiteral("TNAZWA"));
            indexFile = dok ? dbTables[dok].indexes[0].fileName : QString();
            // Taken as a fill takes them, the two lists fill the list: a 21st gets no slot.
            EXPECT_NE(rp7openEngineTables(QStringLiteral("THTMP")), 0);
            EXPECT_NE(rp7openEngineTables(QStringLiteral("NALTMP")), 0);
            extra = rp7openEngineTables(QStringLiteral("ZAPAS"));
            // The engine's answer with other tails, the list taken again for each.
            for (const char* tail : {"  ", "\x01", "!"}) {
                engine->aliasTail = tail;
                rp7tablesBorrowed();
                cut << dbTables[rp7handle(QStringLiteral("KASA"))].alias;
            }
            engine->aliasTail = " ";
            rp7tablesBorrowed();
        },
        [this] { ++ends; });
    engine->aliasTail = " ";
    PrCommand_Change(QStringLiteral("<R RP7GPRINT,T.vqr , , 0,Dokument,0>"));
    runFirstJob();
    // THTMP and NALTMP, which the run has not opened, are left alone.
    QStringList order;
    for (const char* n :
         {"DOKUMENT", "OSOBY",   "TOW_DOK", "TOW_HURT", "SLOWNIK", "TOW_MAG", "TOW_KPL", "MAGAZYNY", "RABATY", "KASA",
          "BANKI",    "ROZLICZ", "TOW_ROZ", "TOW_PZ",   "TOW_SYS", "KPIR",    "FIRMY",   "NADPLATY", "",       ""})
        order << QLatin1String(n);
    EXPECT_EQ(aliases, order);
    EXPECT_EQ(cut, QStringList({QStringLiteral("KASA "), QStringLiteral("KASA"), QStringLiteral("KASA!")}));
    EXPECT_EQ(extra, 0);
    EXPECT_TRUE(indexed);
    EXPECT_EQ(indexFile, QStringLiteral("DOKUMENT"));
    EXPECT_EQ(vat, QStringLiteral("22%/22%"));
    // No box on the way (a missing tag would ask to end the program); released, the
    // dictionary reads no table.
    EXPECT_TRUE(ib7seam::boxes().empty()) << ib7seam::boxes().front().title.toStdString();
    EXPECT_EQ(slow4handle(), 0);
    QString text;
    ASSERT_TRUE(printedText(text));
    EXPECT_TRUE(text.contains(QStringLiteral("Z[] K[0]"))) << text.toStdString();
}

// "#S4GO" and "#S4SEEK" on a table the report only looks records up in move it for the
// cells after the request; the table the walk is on keeps its place, so a request moving
// it neither skips nor repeats a record.
TEST_F(RdFunctions, ARequestMovesALookedUpTableButNotTheWalk)
{
    addDocuments(3);
    makeTable(QStringLiteral("DANE/OSOBY.DBF"),
              {QStringLiteral("Adam"), QStringLiteral("Beata"), QStringLiteral("Celina")});
    ReportBuilder b;
    b.title("Osoby");
    b.table("DOKUMENT", "DOKUMENT.DBF");
    b.table("OSOBY", "OSOBY.DBF");
    const int band = b.band(3, 1000, "DOKUMENT");
    b.cell(band, 0, 0, 9000, 400, "Rekord {#RECNO(DOKUMENT)}{#S4GO(OSOBY,3)}{#S4GO(DOKUMENT,1)}");
    b.cell(band, 0, 500, 9000, 400, "osoba {OSOBY.NAZWA} w {#RECNO(DOKUMENT)}");
    ASSERT_TRUE(b.save((root + QStringLiteral("RAPORTY/O.vqr")).toStdString()));
    PrCommand_Change(QStringLiteral("<R RP7GPRINT,O.vqr , , 0,Dokument,0>"));
    runFirstJob();
    QString text;
    ASSERT_TRUE(printedText(text));
    text = text.simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("Rekord 1 osoba Celina w 1 Rekord 2 osoba Celina w 2 Rekord 3 osoba "
                                             "Celina w 3")))
        << text.toStdString();
}
