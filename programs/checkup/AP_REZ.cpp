/*
 * Adds up what unapproved documents reserve per goods item and warehouse, sets the available
 * quantity of the stock records to match, and writes two text reports. rez4Check drives the run:
 * it empties the shared table g_table, opens both reports, lets rez4Collect fill the table through
 * rez4Add, has rez4Compare read it through rez4Reserved, and writes out the entries last. The
 * order matters, since rez4Compare takes a pair missing from the table as unreserved and writes
 * its corrections into a report that must already be open.
 */
#include "programs/checkup/AP_REZ.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"

#include "platform/system/sysclock.h"
#include "platform/text/cp1250.h"
#include "platform/text/winpath.h"

#include <QFile>
#include <algorithm>
#include <vector>

namespace {

// One reservation: the summed quantity of goods idt in warehouse idm, with place naming the
// documents it came from, joined by commas.
struct Entry {
    std::int32_t idt = 0, idm = 0;
    Money quantity;
    QString place;
};

// The vector is sized ahead of need, so only its first g_used slots hold entries and size() does
// not tell how many reservations there are.
std::vector<Entry> g_table;
std::size_t g_used = 0;
int g_refuseFrom = -1;

int fieldNo(dbHndl h, const char* name) { return z4fieldNumber(h, QString::fromLatin1(name)); }
Money amountOf(dbHndl h, const char* name)
{
    // A number that Money cannot take counts as zero.
    return Money::fromDouble(z4readDouble(h, fieldNo(h, name))).value_or(Money());
}
// A blank or non-numeric field gives 0, which rez4Compare treats as no valid number.
std::int32_t id(dbHndl h, const char* name) { return z4readChars(h, fieldNo(h, name)).trimmed().toInt(); }

// Both helpers pad to at least w characters and never cut, so a longer value pushes the columns
// after it to the right.
QString right(const QString& t, int w) { return t.rightJustified(w); }
QString left(const QString& t, int w) { return t.leftJustified(w); }
QString qty(Money v) { return v.toText(); }

// A report of the data folder, written anew in CP1250 with CR LF.
class Report {
public:
    void open(const QString& name)
    {
        file_.setFileName(winpath::resolve(fl4.dataFolder + name, fl4programFolder()));
        QFile::remove(file_.fileName());
        file_.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    void line(const QString& text) { file_.write(cp1250::fromUnicode(text + QStringLiteral("\r\n"))); }
    void close() { file_.close(); }

private:
    QFile file_;
};
Report g_list, g_updates;

QString created()
{
    return QStringLiteral("Data utworzenia ") + fm4todayText() + QStringLiteral(", godz.")
        + sysclock::time().toString(QStringLiteral("hh:mm"));
}

// The goods item's NRT and the first 30 characters of its name; false when TOW_HURT has
// no such item.
bool goodsText(std::int32_t idt, QString& nrt, QString& name)
{
    // The seek moves the current record of hTowHurt. On a miss nrt and name stay as the caller set
    // them.
    if (z4seek(hTowHurt, QStringLiteral("ThIDT"), dbf4keyThIDT(fl4.branchId, idt)) != 0) return false;
    nrt = z4readStr(hTowHurt, fieldNo(hTowHurt, "NRT"));
    name = z4readStr(hTowHurt, fieldNo(hTowHurt, "NAZWA")).left(30);
    return true;
}

const QString kCollecting = QStringLiteral(" Przeglądane są dokumenty nie wchodzące w skład pakietów dokumentów "
                                           "wiązanych z kontrahentami.\r\n\r\n");

void writeList()
{
    ib7showWait(QStringLiteral("Tworzony jest plik z listą towarów zarezerwowanych..."),
                QStringLiteral("Plik: ") + fl4.dataFolder + QStringLiteral("RES_LIST.LOG"));
    // Entries come in the order in which they were first met, not sorted by goods or warehouse.
    // Sums are printed as collected, so a negative one shows here although rez4Compare counts it
    // as zero.
    for (std::size_t i = 0; i < g_used; ++i) {
        const Entry& e = g_table[i];
        QString nrt, name;
        // For an item that is not found both texts stay empty, and the line is still written with
        // blank columns.
        goodsText(e.idt, nrt, name);
        g_list.line(right(QString::number(i + 1), 4) + QStringLiteral(" | ") + left(QString::number(e.idm), 3)
                    + QStringLiteral(" | ") + left(QString::number(e.idt), 6) + QStringLiteral("| ") + left(nrt, 8)
                    + QStringLiteral("  ") + left(name, 30) + QLatin1Char('|') + right(qty(e.quantity), 6)
                    + QStringLiteral(" | ") + e.place);
    }
    ib7close();
}

} // namespace

QString rez4KindName(const QString& kind)
{
    static const std::pair<const char*, const char*> names[] = {
        {"Q", "Info o przec."},
        {"X", "Zadanie zwrotu"},
        {"V", "Faktura"},
        {"R", "Rach."},
        {"A", "Kor.Fak."},
        {"C", "Kor.Rach."},
        {"G", "Paragon"},
        {"B", "Kor.Par."},
        {"D", "Dok.dostawy"},
        {"U", "Zam.dostawy"},
        {"P", "PZ"},
        {"W", "WZ"},
        {"Y", "MP"},
        {"O", "MR"},
        {"N", "PW"},
        {"E", "RW"},
        {"Z", "Zwrot ZZ"},
        {"I", "Zam.klienta"},
        {"T", "Kor.dostawy"},
        {"S", "Zwrot ZD"},
        {"H", "Rozchod RO"},
        {"J", "PC"},
        {"F", "Zwrot ZC"},
        {"K", "KM"},
        {"L", "Prot.Lik."},
    };
    for (const auto& [k, n] : names)
        if (kind == QLatin1String(k)) return QString::fromUtf8(n);
    return QString();
}

// The length check is needed: contains() is true for an empty string, and a longer text such as
// "VR" would match as a run of letters.
bool rez4IsReserving(const QString& kind) { return kind.size() == 1 && QStringLiteral("VRGOEHWKSF").contains(kind); }

int tab_AddElem()
{
    // With a limit of 2, entries 0 and 1 are granted and the third request gets -1.
    if (g_refuseFrom >= 0 && g_used >= static_cast<std::size_t>(g_refuseFrom)) return -1;
    if (g_table.size() < 1000) g_table.resize(1000);
    // Grows before the last slot is handed out: with 1000 slots, the call that finds g_used at 999
    // enlarges the table to 1500 and then returns 999. Growth may move the entries, so a pointer
    // into the table must not be kept across this call.
    if (g_used + 1 >= g_table.size()) g_table.resize(g_table.size() + 500);
    // The slot may still hold an entry of an earlier run, because rez4Check resets only the
    // counter.
    g_table[g_used] = Entry{};
    return static_cast<int>(g_used++);
}

// Lines of the same goods and warehouse share one entry: 2 from one line and 3 from another give
// 5. The label is appended for each line, so a document with two such lines is named twice in
// place. When no new entry can be had, a message appears and the line's quantity stays out of the
// comparison.
void rez4Add(std::int32_t idt, std::int32_t idm, const QString& label, Money quantity)
{
    // The search stops at g_used, since the slots beyond are blank or left from an earlier run; a
    // blank one would match a line whose two numbers are both 0.
    auto it = std::find_if(g_table.begin(), g_table.begin() + static_cast<std::ptrdiff_t>(g_used),
                           [&](const Entry& e) { return e.idt == idt && e.idm == idm; });
    Entry* e = it != g_table.begin() + static_cast<std::ptrdiff_t>(g_used) ? &*it : nullptr;
    if (!e) {
        const int i = tab_AddElem();
        if (i < 0) {
            showPlainMessage(QStringLiteral("tab_AddElem() < 0 - wymagana interwencja autorów, wyniki testu nie będą "
                                            "do końca poprawne..."));
            return;
        }
        e = &g_table[static_cast<std::size_t>(i)];
        e->idt = idt;
        e->idm = idm;
    }
    e->quantity += quantity;
    if (!e->place.isEmpty()) e->place += QStringLiteral(", ");
    e->place += label;
}

// A pair without an entry gives zero, so a stock record that no collected line touches is compared
// with nothing reserved.
Money rez4Reserved(std::int32_t idt, std::int32_t idm)
{
    for (std::size_t i = 0; i < g_used; ++i)
        if (g_table[i].idt == idt && g_table[i].idm == idm) return g_table[i].quantity;
    return Money();
}

// Adds to whatever the table already holds, so g_used must be 0 beforehand or quantities count
// twice. The result counts the reserving documents, even those without lines; other kinds are
// passed over, and a range that cannot be set gives 0.
std::int32_t rez4Collect()
{
    z4setFilterExpr(hTowDok, QString());
    z4setFilterExpr(hDokument, QString());
    QString tag = QStringLiteral("DokCzas");
    const QString title = QStringLiteral("Trwa zbieranie informacji o towarch z dokumentów niezatwierdzonych");
    ib7showWait(title, kCollecting);
    std::int32_t read = 0;
    // The unapproved documents carry the last date of the order: walked back from the end
    // until the first approved one.
    std::int16_t rc = z4setRange(hDokument, RANGE_KEYS, tag, QString(), QStringLiteral("9999"));
    if (rc == 0) rc = z4bottom(hDokument);
    for (; rc == 0; rc = z4skip(hDokument, -1)) {
        if (!z4readChars(hDokument, fieldNo(hDokument, "TYP")).startsWith(QLatin1Char('S'))) break;
        const QString kind = z4readStr(hDokument, fieldNo(hDokument, "RDOK"));
        if (!rez4IsReserving(kind)) continue;
        const std::int32_t idm = id(hDokument, "IDM");
        const QString label = QStringLiteral("niezatw. ") + rez4KindName(kind);
        const QString key
            = z4readChars(hDokument, fieldNo(hDokument, "IDLAN")) + z4readChars(hDokument, fieldNo(hDokument, "IDF"));
        // The key joins branch and document number, and the walk ends at the first index key that
        // no longer begins with it, where another document's lines start.
        for (std::int16_t r = z4seek(hTowDok, QStringLiteral("TDokIdf"), key);
             r == 0 && z4keyValue(hTowDok).startsWith(key); r = z4skip(hTowDok, 1))
            rez4Add(id(hTowDok, "IDT"), idm, label, amountOf(hTowDok, "ILOSC"));
        if (++read % 5 == 0)
            ib7showWait(title, kCollecting + QStringLiteral("Przeglądniętych dokumentów: ") + QString::number(read));
    }
    ib7close();
    return read;
}

// Goes through the stock by record number. With ILOSC 10 and DYSP 8 the record keeps 2 reserved;
// if 3 were collected, DYSP becomes 10 - 3 = 7 and the report shows 2, 3 and -1. With `correct`
// false such a difference is still reported and counted, but DYSP is not written.
std::int32_t rez4Compare(bool correct)
{
    const QString title = QStringLiteral("Trwa uaktualnianie rezerwacji na podstawie danych pobranych z dokumentów.");
    ib7progress(112, title, QStringLiteral("..."), 0);
    const std::int32_t total = z4recCount(hTowMag);
    // Progress is refreshed about once per percent: 250 records give a step of 2. Below 100
    // records the division gives 0, and the lower bound of 1 keeps rec % step from dividing by
    // zero.
    const std::int32_t step = std::max<std::int32_t>(total / 100, 1);
    std::int32_t corrections = 0;
    for (std::int32_t rec = 1; rec <= total; ++rec) {
        // Going by record number also reaches deleted records, so they are passed over by their
        // mark.
        if (z4go(hTowMag, rec) == 0 && z4deleted(hTowMag) == 0) {
            const std::int32_t idm = id(hTowMag, "IDM"), idt = id(hTowMag, "IDT");
            const Money physical = amountOf(hTowMag, "ILOSC"), available = amountOf(hTowMag, "DYSP");
            // A negative sum of reserving lines reserves nothing: taken as it stands, it would
            // raise the available stock above the physical, which the next run takes back.
            const Money stored = physical - available, computed = std::max(rez4Reserved(idt, idm), Money());
            std::optional<Money> dysp;
            if (stored != computed)
                dysp = physical - computed;
            else if (physical < available)
                dysp = physical;
            if (dysp) {
                ++corrections;
                QString nrt, name;
                const QString number = right(QString::number(corrections), 4);
                if (!goodsText(idt, nrt, name)) {
                    // An item that cannot be found changes only the report line; the correction
                    // still counts and DYSP is still written below.
                    g_updates.line(number + QStringLiteral(" | (problem z wyszukaniem w TH)"));
                } else {
                    g_updates.line(number + QStringLiteral(" | ") + left(QString::number(idm), 3)
                                   + QStringLiteral(" | ") + left(QString::number(idt), 6) + QStringLiteral("| ")
                                   + left(nrt, 8) + QStringLiteral("  ") + left(name, 30) + QLatin1Char('|')
                                   + right(qty(stored), 7) + QStringLiteral(" |") + right(qty(computed), 7)
                                   + QStringLiteral(" |") + right(qty(stored - computed), 6) + QStringLiteral(" |"));
                }
                z4go(hTowMag, rec);
                if (correct) z4writeDouble(dysp->toDouble(), hTowMag, fieldNo(hTowMag, "DYSP"));
            }
            // Applies to live records whether or not they were corrected, and whatever `correct`
            // says.
            if (idm <= 0 || idt <= 0) z4delete(hTowMag);
            z4flushRec(hTowMag);
        }
        // The percentage is computed in 64 bits, because rec * 100 would overflow 32 bits from
        // about 21.5 million records on.
        if (rec % step == 0)
            ib7progress(112, QString(), QStringLiteral("Ilość wykonanych korekt: ") + QString::number(corrections),
                        static_cast<int>(qint64(rec) * 100 / std::max<std::int32_t>(total, 1)));
    }
    z4flush(hTowMag);
    ib7close();
    return corrections;
}

// Both guards return before the reports are opened, so a stopped test leaves the files of the
// previous run as they were.
void rez4Check()
{
    for (dbHndl h : {hDokument, hTowDok, hTowMag, hOsoby, hMagazyny, hTowHurt}) {
        if (h == 0) {
            showPlainMessage(QStringLiteral("Test rezerwacji:  Nie wszystkie potrzebne bazy danych zostały otwarte, "
                                            "test wstrzymany..."));
            return;
        }
    }
    for (dbHndl h : {hDokument, hTowDok, hTowMag, hOsoby, hMagazyny, hTowHurt}) z4hideDeleted(h, 1);
    g_used = 0;
    QString tag = QStringLiteral("MgIDM");
    // The test goes on only if a warehouse record can be reached for the current branch.
    if (z4setRange(hMagazyny, RANGE_KEYS, tag, fl4.branchId, fl4.branchId) != 0 || z4bottom(hMagazyny) != 0) {
        showPlainMessage(QStringLiteral("Test rezerwacji: błąd przy inicjowaniu danych, test wstrzymany..."));
        return;
    }
    g_list.open(QStringLiteral("RES_LIST.LOG"));
    g_list.line(QStringLiteral("Lista towarow zarezerwowanych"));
    g_list.line(created());
    g_list.line(QString());
    const QString listDashes(100, QLatin1Char('-')), updDashes(86, QLatin1Char('-'));
    g_list.line(listDashes);
    g_list.line(
        QStringLiteral("  Lp | Mag | IDT  | Nr tow | Nazwa towaru                  |Ile rez| Miejsce rezerwacji "));
    g_list.line(listDashes);
    // Opened before the comparison, since rez4Compare writes its lines straight into g_updates.
    g_updates.open(QStringLiteral("RES_UPD.LOG"));
    g_updates.line(QStringLiteral("Lista towarow z niepoprawna rezerwacja"));
    g_updates.line(created());
    g_updates.line(QStringLiteral("Rezerwacje zostały skorygowane!"));
    g_updates.line(QString());
    g_updates.line(QString());
    g_updates.line(updDashes);
    g_updates.line(
        QStringLiteral("  Lp | Mag | IDT  | Nr tow | Nazwa towaru                  |Rez z TM|Rez licz|TM-licz| "));
    g_updates.line(updDashes);
    rez4Collect();
    const std::int32_t corrected = rez4Compare(true);
    writeList();
    g_list.close();
    g_updates.close();
    suiteBeep();
    const QString d = fl4.dataFolder;
    ib7showWait(QStringLiteral("Testowanie i korekta rezerwacji została zakończona pomyślnie!"),
                (corrected == 0 ? QStringLiteral("Żaden towar nie wymagał korekty - wszystkie rezerwacje są poprawne!")
                                : QString::number(corrected) + QStringLiteral(" rezerwacji zostało skorygowanych."))
                    + QStringLiteral("\r\n\r\nLista rezerwacji w pliku: ") + d
                    + QStringLiteral("RES_LIST.LOG\r\n Lista "
                                     "korekt w pliku: ")
                    + d + QStringLiteral("RES_UPD.LOG"));
    // The notice asks for no answer: it stays for five seconds and then closes.
    sysclock::sleepMs(5000);
    ib7close();
}

void rez4refuseGrowthFrom(int entries) { g_refuseFrom = entries; }
void rez4resetForTests()
{
    // The size drops to 0 as well; the next tab_AddElem brings it back to 1000 slots.
    g_table.clear();
    g_used = 0;
    g_refuseFrom = -1;
}
