/*
 * Selects goods by up to 17 criteria ticked in a modal window and leaves them as a sorted list in
 * the table THTMP. sel4ChooseTow runs the whole selection: it shows the window, sets the counters
 * up, applies the ticked criteria in slot order, then fills and sorts the list. The criteria work
 * as a sieve over one byte counter per goods id. sel4DbAddTow raises a counter from the previous
 * criterion's number to the current one, so goods that missed one criterion fall behind for good.
 * The window, the criteria and the sorting share one SelState, whose warehouse and period must be
 * taken from the window before the first criterion runs.
 */
#include "trade/T3_SELTH.h"

#include "trade/T3_HIST.h"
#include "trade/T3_MAG.h"
#include "trade/T3_TM.h"

#include "views/MV_LL7.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_ENGINE.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/Money.h"
#include "data/T3_DBF.h"
#include "data/T3_DEF.h"
#include "data/dictionary.h"

#include "ui/FBmpFrm.h"
#include "ui/MV_CR_KB.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_FLH1.h"
#include "ui/MV_FRM.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"

#include "platform/forms/grid.h"
#include "platform/forms/screen.h"
#include "platform/text/cp1250.h"
#include "platform/text/winpath.h"

#include <QDate>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <memory>
#include <vector>

namespace selth {

constexpr int kSelFormNumber = 4;
constexpr std::int32_t kCounterLimit = 300000;

// An empty caption means that the criterion is not offered: its row is hidden and the run skips
// it. The code selects the handler in applyCriterion. The mask has one character per slot, and a
// "0" at a position disables the slot of that position while this criterion is ticked.
struct Criterion {
    QString caption, code;
    int help = 0;
    QString mask;
};

struct Order {
    const char* code;
    const char* caption;
};

// The combo of the window is filled in this sequence and its list index picks the code from this
// table, so the position ties a caption to its code. The index is clamped to 0..7, which has to
// follow the number of entries here.
const Order kOrders[8] = {
    {"NAZ", "wg  nazw towarów"},
    {"NUM", "wg  numerów towarów"},
    {"LOK", "wg  lokalizacji w magazynie"},
    {"STAN", "wg  bieżącego stanu w magazynie"},
    {"OBRILE", "wg  wielkości sprzedaży (ilości)"},
    {"OBRWART", "wg  wartości sprzedaży (w cenach zakupu netto)"},
    {"OBRWARTS", "wg  wartości sprzedaży (w cenach sprzedaży netto)"},
    {"OBRZYSK", "wg  zysku netto ze sprzedaży"},
};

// The state of one run and what stays between runs.
struct SelState {
    std::vector<Criterion> criteria; // 17 slots
    QString description; // accumulated fragments, each beginning with ", "
    QString orderDescription;
    // Also the number that a goods item's counter must reach to stay in the list. One criterion
    // can take several numbers, since critStock raises it again for each further pair of its text.
    int applied = 0; // criteria applied so far in this run
    // A cell holds the number of the last criterion the goods item met without a gap. After
    // criteria 1, 2 and 3 a cell of 3 met them all, while a cell of 1 failed the second and was
    // not looked at again. Cell 0 belongs to no goods item.
    std::vector<std::uint8_t> counters; // one per goods id, 1.. size-1
    bool waitOn = false;
    // Set by sel4DbAddTow. The walks test it at each step and stop, and sel4ChooseTow then gives
    // up before a list is written.
    bool broken = false; // an id beyond the counters: the program is ending
    int spin = 0;
    bool expiryDates = false;
    Sel4Layout layout = Sel4Layout::Goods;
    bool listsDeclared = false;
    std::int16_t listShort = 0, listIndex = 0, listGroups = 0;
    // The descriptions stored with the previous list, read at the start of a run and shown in the
    // window beside the button that takes that list again.
    QString lastDesc, lastOrder;
    std::int32_t lastFlags = 0;
    std::function<void()> onApplied;
    // The run's warehouse (its id, 0 all) and its number as shown; the period.
    std::int32_t idm = 0, magNumber = 0;
    QString first, last; // "yyyymmdd"
};

SelState& st()
{
    static SelState s;
    return s;
}

QPointer<SelForm> g_form;

QString settingsFile() { return fl4programFolder() + QStringLiteral("Solvshell.ini"); }

// Answers 0 for a table that is not open, so field numbers may be looked up before the handle is
// tested.
int fieldOf(dbHndl h, const char* name) { return h ? z4fieldNumber(h, QString::fromLatin1(name)) : 0; }

// Zero-padded to seven digits: 42 becomes "0000042".
QString digits7(std::int32_t n) { return QStringLiteral("%1").arg(n, 7, 10, QLatin1Char('0')); }

QString upper(const QString& t) { return cp1250::upperText(t); }

// --- The catalogues ------------------------------------------------------------------

void sel4DefCriteria()
{
    // The catalogue is rebuilt at the start of a run, because two captions depend on settings:
    // slot 7 needs the extra field NAZWA2 and slot 10 the expiry dates switch. Either gets an
    // empty caption when its setting is missing, which hides the row but keeps the slot numbers of
    // the others.
    auto& c = st().criteria;
    c.assign(SelForm::kSlots, Criterion());
    // Sixteen ones and a zero: an ordinary criterion goes with the other ordinary ones but
    // disables slot 17. Slot 17 has the reverse mask and disables the first sixteen, since "all
    // goods" combined with a condition would add nothing.
    const QString all = QStringLiteral("11111111111111110");
    auto put = [&](int slot, const char* code, const QString& caption, int help) {
        Criterion& k = c[size_t(slot - 1)];
        k.code = QString::fromLatin1(code);
        k.caption = caption;
        k.help = help;
        k.mask = slot == 17 ? QStringLiteral("00000000000000001") : all;
    };
    put(1, "GRUPA", QStringLiteral("z grupy towarowej"), 75);
    put(2, "PROD", QStringLiteral("od producenta (nazwa/numer)"), 76);
    put(3, "DOST", QStringLiteral("od dostawcy (nazwa/numer)"), 77);
    put(4, "PZROZ", QStringLiteral("rozliczane z PZ/PC wg G,F i/lub P"), 78);
    put(5, "LOK", QStringLiteral("o lokalizacji w magazynie"), 79);
    put(6, "NAZ", QStringLiteral("z elementem nazwy"), 81);
    QString caption2;
    if (const int n = fl4extraFind(QStringLiteral("NAZWA2"))) {
        std::int16_t len = 0, index = 0;
        fl4extraField(n, caption2, len, index);
    }
    put(7, "NAZ2", caption2.isEmpty() ? QString() : QStringLiteral("z tekstem w polu '") + caption2 + QLatin1Char('\''),
        80);
    put(8, "ILEM", QStringLiteral("o ilości w podanym mag.  (<>=) >"), 82);
    put(9, "STANMIN", QStringLiteral("o ilości poniżej minimalnej w mag."), 83);
    put(10, "DATAW", st().expiryDates ? QStringLiteral("o dacie ważności   (<>) <") : QString(), 84);
    put(11, "SEL", QStringLiteral("towary z selekcją    (jeden znak)"), 89);
    put(12, "SPRZILE", QStringLiteral("o sprzedaży w zad. okresie (<>=) >"), 85);
    put(13, "SPRZ", QStringLiteral("o wart.sprzed. w zad.okresie (<>) >"), 86);
    put(14, "SPRZZYSK", QStringLiteral("o zysku netto w zad.okresie (<>) >"), 87);
    put(15, "DOKUM", QStringLiteral("z dokumentów (z okresu i mag.)"), 91);
    put(16, "KODPAS", QStringLiteral("z kodem kresk. o długości (<>=) ="), 88);
    put(17, "ALL", QStringLiteral("wszystkie towary z kartoteki tow."), 90);
}

QString nazwa2Caption()
{
    QString caption;
    if (const int n = fl4extraFind(QStringLiteral("NAZWA2"))) {
        std::int16_t len = 0, index = 0;
        fl4extraField(n, caption, len, index);
    }
    return caption;
}

// --- The wait box --------------------------------------------------------------------

void sel4ShowWait()
{
    // Does nothing until the run has switched the box on, so the walks can call it without knowing
    // whether a box is wanted. The spinner's position is kept between calls, and a new call shows
    // the next of the four signs.
    SelState& s = st();
    if (!s.waitOn) return;
    static const char spinner[] = "|/-\\";
    const QChar sign = QLatin1Char(spinner[s.spin++ % 4]);
    ib7showWait(QStringLiteral("Trwa przygotowywanie danych.\r\n\r\n") + sign,
                QStringLiteral("Czas przygotowywania danych zależy od komplikacji zadanego kryterium wyboru "
                               "towarów..."));
}

// Redraws the wait box at multiples of the step: with a step of 500 at records 500, 1000 and so
// on.
void refreshEvery(int n, int every)
{
    if (every > 0 && n % every == 0) sel4ShowWait();
}

// --- Comparisons ---------------------------------------------------------------------

struct Condition {
    QChar op; // the operator as typed, or the criterion's default
    Money value;
    QString valueText; // as typed, after the operator
};

// Splits a typed condition into operator and value. A first character that is no digit is taken as
// the operator: "< 20" gives "<" and 20, while "20" gives the default operator and 20. A value
// that cannot be read as a number counts as zero.
Condition readCondition(const QString& text, QChar defaultOp)
{
    Condition c;
    const QString t = text.trimmed();
    if (!t.isEmpty() && !t.at(0).isDigit()) {
        c.op = t.at(0);
        c.valueText = t.mid(1).trimmed();
    } else {
        c.op = defaultOp;
        c.valueText = t;
    }
    c.value = fm4typedNumber(c.valueText).value_or(Money());
    return c;
}

// ">" greater, "<" less, "=" equal; another operator takes the default's branch.
bool compare(QChar op, QChar defaultOp, Money a, Money b)
{
    // An operator outside the three known ones is replaced before comparing, so a mistyped sign
    // behaves as if none had been typed.
    if (op != QLatin1Char('>') && op != QLatin1Char('<') && op != QLatin1Char('=')) op = defaultOp;
    if (op == QLatin1Char('>')) return a > b;
    if (op == QLatin1Char('<')) return a < b;
    return a == b;
}

// A warehouse number turned into the warehouse's id: 0 none, a number not found the first.
std::int32_t sel4MagByIndex(std::int32_t number)
{
    // Warehouse 0 stands for the sum over all warehouses in the callers, so a number of 0 or less
    // is passed on as that, while an unknown number falls back to id 1.
    if (number <= 0) return 0;
    std::int32_t idm = 0, nr = number;
    QString name;
    if (mag4Find(fl4.branchId, idm, nr, name) != 0 || idm <= 0) return 1;
    return idm;
}

// The warehouse of a parameter: its number, or the run's when empty. The number shown
// in the descriptions comes back in `number`.
std::int32_t paramWarehouse(const QString& item, std::int32_t& number)
{
    // An empty parameter and a typed "0" differ: empty takes the warehouse chosen in the combo,
    // "0" asks for all warehouses even when the combo names one.
    const QString t = item.trimmed();
    if (t.isEmpty()) {
        number = st().magNumber;
        return st().idm;
    }
    number = std::int32_t(ut7val(t));
    return sel4MagByIndex(number);
}

QString dayText(const QString& stored) { return fm4dateText(stored); }

// --- Walks ---------------------------------------------------------------------------

// `old`: the goods table's field OLD, looked up once a walk.
bool activeGoods(dbHndl h, int old) { return z4deleted(h) == 0 && z4readStr(h, old).isEmpty(); }

// Every record of the table in the tag's key range (from..to; an empty from: the whole
// tag), in key order; the callback is given the running count.
template <class F> void walk(dbHndl h, const QString& tagName, const QString& from, const QString& to, F&& f)
{
    // The filter and range are set on the shared table handle and stay there afterwards, so later
    // code that seeks in the table has to set its own range. The step to the next record starts
    // from the current one: a callback that moves this table must put it back before it returns.
    if (h == 0) return;
    QString tag = tagName;
    z4setFilterExpr(h, QString());
    z4setRange(h, from.isEmpty() ? RANGE_NONE : RANGE_KEYS, tag, from, to);
    int n = 0;
    for (std::int16_t rc = z4top(h); rc == 0 && z4eof(h) == 0 && !st().broken; rc = z4skip(h, 1)) f(++n);
}

// The goods still in the running (their counter holds the previous criterion's number),
// or, when none was applied before, every active goods record: the callback gets the id.
template <class F> void candidates(F&& f)
{
    // From the second criterion on no table is read: the counters themselves name the survivors.
    // With applied at 3 the goods whose cell holds 2 are visited. Raising a cell to 3 inside the
    // callback does not disturb the loop, which has already passed it.
    SelState& s = st();
    const int c = s.applied;
    const dbHndl h = hTowHurt;
    if (c > 1) {
        int n = 0;
        for (std::int32_t id = 1; id < std::int32_t(s.counters.size()) && !s.broken; ++id)
            if (s.counters[size_t(id)] == std::uint8_t(c - 1)) f(id, ++n);
        return;
    }
    const int idt = fieldOf(h, "IDT"), old = fieldOf(h, "OLD");
    walk(h, QStringLiteral("ThIDT"), QString(), QString(), [&](int n) {
        if (activeGoods(h, old)) f(z4readLong(h, idt), n);
    });
}

// Tests the active goods of the whole table, including those already dropped; sel4DbAddTow ignores
// the latter because their counter is behind. The test runs with the goods record current and must
// leave it so, since the id is read from that record afterwards.
void allActive(int every, const std::function<bool()>& test)
{
    const dbHndl h = hTowHurt;
    const int idt = fieldOf(h, "IDT"), old = fieldOf(h, "OLD");
    walk(h, QStringLiteral("ThIDT"), QString(), QString(), [&](int n) {
        refreshEvery(n, every);
        if (activeGoods(h, old) && test()) sel4DbAddTow(z4readLong(h, idt));
    });
}

// --- The criteria --------------------------------------------------------------------

void critGroup(const QString& text)
{
    const QString b = fl4.branchId;
    const int group = slow4findNrPrefix(b, 7, text.trimmed(), 6);
    // Returning without marking anything does not mean that the criterion is ignored. Its number
    // has already been counted in applied, so no goods item can catch up with it and the list ends
    // empty. The other criteria behave the same when their parameter finds nothing.
    if (group <= 0) return;
    st().description += QStringLiteral(", z grupy '") + slow4getText(b, 7, group, 6).trimmed() + QLatin1Char('\'');
    const dbHndl h = hTowHurt;
    const int idt = fieldOf(h, "IDT");
    const QString key = dbf4keyThGRUPA(b, group);
    walk(h, QStringLiteral("ThGRUPA"), key, key, [&](int n) {
        refreshEvery(n, 500);
        if (z4deleted(h) == 0) sel4DbAddTow(z4readLong(h, idt));
    });
}

// The contractor by short name (case-insensitive, whole) or by index number: its IDDK,
// 0 when none; its short name and index.
bool contractorByShortName(const QString& text)
{
    const dbHndl o = hOsoby;
    if (o == 0 || text.isEmpty()) return false;
    if (z4seek(o, QStringLiteral("DkNAZWASK"), upper(text)) != 0) return false;
    // The seek alone is not enough: the found name is compared whole, so that a longer name
    // beginning with the typed text is not accepted.
    return upper(z4readStr(o, fieldOf(o, "NAZWASK"))) == upper(text);
}

// Requires a leading digit, so a name is not read as a number. On success the contractor's record
// is left current, and the callers read its id and names from there.
bool contractorByIndex(const QString& text)
{
    const dbHndl o = hOsoby;
    if (o == 0 || text.isEmpty() || !text.at(0).isDigit()) return false;
    const std::int32_t index = std::int32_t(ut7val(text));
    if (z4seek(o, QStringLiteral("DkIndeks"), dbf4keyDkINDEKS(fl4.branchId, index)) != 0) return false;
    return z4readLong(o, fieldOf(o, "INDEKS")) == index;
}

// Tries the index number before the short name; critSupplier tries them the other way round. The
// difference shows for a short name made of digits: "123" means index 123 here, but there the
// contractor whose short name is 123, if one exists.
void critProducer(const QString& text)
{
    const QString t = text.trimmed();
    const dbHndl o = hOsoby;
    if (o == 0) return;
    db4KeepState keep(o);
    if (!contractorByIndex(t) && !contractorByShortName(t)) return;
    const std::int32_t iddk = z4readLong(o, fieldOf(o, "IDDK"));
    st().description += QStringLiteral(", od producenta ") + z4readStr(o, fieldOf(o, "NAZWASK"));
    const dbHndl h = hTowHurt;
    const int idt = fieldOf(h, "IDT");
    const QString key = dbf4keyThPROD(fl4.branchId, iddk, QString()).toString();
    walk(h, QStringLiteral("ThPROD"), key, key, [&](int n) {
        refreshEvery(n, 500);
        if (z4deleted(h) == 0) sel4DbAddTow(z4readLong(h, idt));
    });
}

// Finds the goods through the lots bought from the supplier, not through the goods table. An item
// with several lots is passed several times, which does no harm: its counter is raised at the
// first lot and no longer matches at the next.
void critSupplier(const QString& text)
{
    const QString t = text.trimmed();
    const dbHndl o = hOsoby;
    if (o == 0) return;
    db4KeepState keep(o);
    if (!contractorByShortName(t) && !contractorByIndex(t)) return;
    const std::int32_t iddk = z4readLong(o, fieldOf(o, "IDDK"));
    st().description += QStringLiteral(", od dostawcy (") + z4readStr(o, fieldOf(o, "INDEKS")) + QStringLiteral(") ")
        + z4readStr(o, fieldOf(o, "NAZWASK"));
    const dbHndl p = hTowPz;
    const int idt = fieldOf(p, "IDT");
    const QString key = dbf4keyTPzIDDT(fl4.branchId, iddk, 0);
    walk(p, QStringLiteral("TPzIDDT"), key, key, [&](int n) {
        refreshEvery(n, 500);
        sel4DbAddTow(z4readLong(p, idt));
    });
}

// Goods qualify by a single lot whose settlement letter is among the typed ones: "GF" takes an
// item with one G lot even if its other lots are P. Case does not matter.
void critLotKinds(const QString& text)
{
    const QString kinds = upper(text.trimmed());
    st().description += QStringLiteral(", rozliczane wg '") + text.trimmed() + QLatin1Char('\'');
    const dbHndl p = hTowPz;
    const int idt = fieldOf(p, "IDT"), typ = fieldOf(p, "TYP");
    walk(p, QStringLiteral("TPzIDTR"), QString(), QString(), [&](int n) {
        refreshEvery(n, 500);
        const QString kind = upper(z4readStr(p, typ).left(1));
        // The test for an empty letter is needed because a string contains the empty string:
        // without it lots with a blank TYP would match any input.
        if (!kind.isEmpty() && kinds.contains(kind)) sel4DbAddTow(z4readLong(p, idt));
    });
}

// A location belongs to one warehouse, so a run over all warehouses looks in the warehouse with id
// 1 and names its number in the description. The location is put into the key in upper case behind
// the warehouse.
void critLocation(const QString& text)
{
    SelState& s = st();
    std::int32_t idm = s.idm, number = s.magNumber;
    if (idm <= 0) {
        idm = 1;
        std::int32_t n = 0;
        QString name;
        number = mag4Find(fl4.branchId, idm, n, name) == 0 ? n : 1;
    }
    const QString t = text.trimmed();
    s.description
        += QStringLiteral(", o lokalizacji '") + t + QStringLiteral("' w magazynie ") + QString::number(number);
    const dbHndl m = hTowMag;
    const int idt = fieldOf(m, "IDT");
    const QString key = dbf4keyTmIDM(fl4.branchId, idm) + upper(t);
    walk(m, QStringLiteral("TmLOC"), key, key, [&](int n) {
        refreshEvery(n, 250);
        sel4DbAddTow(z4readLong(m, idt));
    });
}

// Looks for the text anywhere in the field, with both sides in upper case. No index helps with
// that, so the whole goods table is read. When the table lacks the field nothing is marked and the
// list ends empty.
void critNameText(const QString& text, const char* field, const QString& fieldCaption)
{
    const QString t = upper(text.trimmed());
    if (fieldCaption.isEmpty())
        st().description += QStringLiteral(", z elementem nazwy '") + t + QLatin1Char('\'');
    else
        st().description
            += QStringLiteral(", z tekstem '") + t + QStringLiteral("' w polu '") + fieldCaption + QLatin1Char('\'');
    const dbHndl h = hTowHurt;
    const int f = fieldOf(h, field), idt = fieldOf(h, "IDT");
    if (f <= 0) return;
    walk(h, QStringLiteral("ThIDT"), QString(), QString(), [&](int n) {
        refreshEvery(n, 1000);
        if (z4deleted(h) == 0 && upper(z4readStr(h, f)).contains(t)) sel4DbAddTow(z4readLong(h, idt));
    });
}

// The physical stock of a stock-kept goods item in a warehouse (0: summed over all).
bool physicalStock(std::int32_t idm, std::int32_t goods, Money& physical)
{
    Money available;
    const std::int16_t r = idm > 0 ? tm4Stan(fl4.branchId, idm, goods, available, physical)
                                   : tm4StanAll(fl4.branchId, goods, available, physical);
    return r == 0;
}

// One pair of the quantity criterion.
void stockPair(const QString& condition, const QString& warehouse)
{
    SelState& s = st();
    // The condition and the warehouse come as one pair of the criterion's text. Goods for which
    // the stock lookup reports a failure do not pass, whatever the operator.
    const Condition c = readCondition(condition, QLatin1Char('>'));
    std::int32_t number = 0;
    const std::int32_t idm = paramWarehouse(warehouse, number);
    auto test = [&](std::int32_t id) {
        Money physical;
        return physicalStock(idm, id, physical) && compare(c.op, QLatin1Char('>'), physical, c.value);
    };
    if (idm <= 0) {
        s.description
            += QStringLiteral(", o ilości ") + c.op + c.valueText + QStringLiteral(" we wszystkich magazynach");
    } else {
        s.description += QStringLiteral(", o ilości ") + c.op + c.valueText + QStringLiteral(" w magazynie ")
            + QString::number(number);
    }
    // After an earlier criterion the stock is looked up just for the goods still in the running.
    // The walks over tables below serve the first criterion.
    if (s.applied > 1) {
        candidates([&](std::int32_t id, int n) {
            refreshEvery(n, 500);
            if (test(id)) sel4DbAddTow(id);
        });
        return;
    }
    // Choosing the table to walk: stock records reach fewer goods, but goods without a record in
    // that warehouse would be missed there. So "<5" and "=0" go over the goods table, while ">5"
    // or "=3" in a named warehouse go over TOW_MAG. A sum over all warehouses also uses the goods
    // table.
    const bool fromStock = idm > 0 && c.op != QLatin1Char('<') && !(c.op == QLatin1Char('=') && c.value.isZero());
    if (!fromStock) {
        const dbHndl h = hTowHurt;
        const int idt = fieldOf(h, "IDT");
        allActive(500, [&] { return test(z4readLong(h, idt)); });
        return;
    }
    const dbHndl m = hTowMag;
    const int idt = fieldOf(m, "IDT");
    const QString key = dbf4keyTmIDM(fl4.branchId, idm);
    walk(m, QStringLiteral("TmIDM"), key, key, [&](int n) {
        refreshEvery(n, 500);
        const std::int32_t id = z4readLong(m, idt);
        // Holds the place in TOW_MAG while the test looks up the stock, because the walk goes on
        // from the table's current record.
        db4KeepState keep(m);
        if (test(id)) sel4DbAddTow(id);
    });
}

// The text is a list of pairs "condition,warehouse". In ">5,1,<20,2" the goods must have more than
// 5 in warehouse 1 and fewer than 20 in warehouse 2. An empty condition ends the list, and at most
// 20 pairs are read.
void critStock(const QString& text)
{
    const QStringList items = text.split(QLatin1Char(','));
    auto item = [&](int i) { return i < items.size() ? items[i].trimmed() : QString(); };
    stockPair(item(0), item(1));
    for (int i = 2; i + 1 <= 40 && !item(i).isEmpty(); i += 2) {
        // A further pair counts as a criterion of its own. With the same number it would find the
        // survivors of the first pair already marked, and the second condition would have no
        // effect.
        ++st().applied;
        stockPair(item(i), item(i + 1));
        if (st().onApplied) st().onApplied();
    }
}

// The text is a warehouse number and may be empty, which takes the run's warehouse; this is one of
// the two criteria that run without a parameter.
void critBelowMinimum(const QString& text)
{
    std::int32_t number = 0;
    const std::int32_t idm = paramWarehouse(text, number);
    st().description += idm > 0
        ? QStringLiteral(", o stanie poniżej stanu minimalnego w mag. ") + QString::number(number)
        : QStringLiteral(", o stanie poniżej stanu minimalnego");
    const dbHndl h = hTowHurt;
    const int idt = fieldOf(h, "IDT");
    allActive(300, [&] {
        const std::int32_t id = z4readLong(h, idt);
        Money physical;
        if (!physicalStock(idm, id, physical)) return false;
        // With a minimum of 10 a stock of 4 passes, while 10 and -2 do not. A minimum of 0 selects
        // nothing, since a stock below it would be negative.
        return physical < tm4StanMin(fl4.branchId, idm, id) && !physical.isNegative();
    });
}

// Goods qualify by one lot with a fitting expiry day. The bound is strict on both sides: for "<"
// and a given day a lot expiring on that very day is not taken.
void critExpiry(const QString& text)
{
    const Condition c = readCondition(text, QLatin1Char('<'));
    const QString stored = dbf4normDate(c.valueText);
    const std::int32_t day = fm4dateValue(stored);
    st().description += QStringLiteral(", z datą ważności ") + c.op + dayText(stored);
    const dbHndl p = hTowPz;
    const int idt = fieldOf(p, "IDT"), cdataw = fieldOf(p, "CDATAW");
    walk(p, QStringLiteral("TPzDATW"), QString(), QString(), [&](int n) {
        refreshEvery(n, 500);
        const std::int32_t d = z4readLong(p, cdataw);
        // Lots whose day number lies outside 1 to 99998 are passed over, otherwise a lot with 0
        // would count as earlier than any typed day.
        if (d < 1 || d > 99998) return;
        if (c.op == QLatin1Char('>') ? d > day : d < day) sel4DbAddTow(z4readLong(p, idt));
    });
}

// Takes the first character of the text alone, in upper case, although the description shows the
// text as typed. The letter of the record is compared again after the range on the tag.
void critSelection(const QString& text)
{
    const QString letter = upper(text.trimmed().left(1));
    st().description += QStringLiteral(", z selekcją '") + upper(text.trimmed()) + QLatin1Char('\'');
    const dbHndl h = hTowHurt;
    const int idt = fieldOf(h, "IDT"), sel = fieldOf(h, "SEL");
    walk(h, QStringLiteral("ThSEL"), letter, letter, [&](int n) {
        refreshEvery(n, 500);
        if (z4deleted(h) == 0 && upper(z4readStr(h, sel)) == letter) sel4DbAddTow(z4readLong(h, idt));
    });
}

// Sales of the period: 0 the sold quantity, 1 the sales value, 2 the profit.
void critSales(const QString& text, int figure)
{
    // The text is "condition,warehouse" with the warehouse optional, read as in paramWarehouse.
    // The two figures besides the quantity come out of the same call as net sums at purchase and
    // at sales prices: 70 and 100 give a profit of 30, which passes ">25" for figure 2.
    SelState& s = st();
    const QStringList items = text.split(QLatin1Char(','));
    const Condition c = readCondition(items.value(0), QLatin1Char('>'));
    std::int32_t number = 0;
    const QString w = items.value(1).trimmed();
    std::int32_t idm = 0;
    if (w.isEmpty()) {
        idm = s.idm;
        number = s.magNumber;
    } else {
        number = std::int32_t(ut7val(w));
        idm = sel4MagByIndex(number);
    }
    const char* head[3] = {", o sprzedaży ", ", o wartości sprzedaży netto (w cenach sprzedaży) ", ", o zysku netto "};
    s.description += QString::fromUtf8(head[figure]) + c.op + c.valueText + QStringLiteral(" od ") + dayText(s.first)
        + QStringLiteral(" do ") + dayText(s.last)
        + (idm > 0 ? QStringLiteral(", w magazynie ") + QString::number(number)
                   : QStringLiteral(", we wszystkich magazynach"));
    const std::int32_t firstDay = fm4dateValue(s.first), lastDay = fm4dateValue(s.last);
    // The sales sum is worked out per goods item, so the candidates are used instead of a table
    // walk: after an earlier criterion the dropped goods cost nothing.
    candidates([&](std::int32_t id, int n) {
        refreshEvery(n, 200);
        Money purchase, sales;
        const Money qty = his4SprzSum(fl4.branchId, idm, id, firstDay, lastDay, purchase, sales);
        const Money v = figure == 0 ? qty : figure == 1 ? sales : sales - purchase;
        if (compare(c.op, QLatin1Char('>'), v, c.value)) sel4DbAddTow(id);
    });
}

// Selects the goods on the lines of documents of the typed kinds in the run's period and
// warehouse. The kinds are separated by commas and the first item that gives no letter ends the
// list. Goods need to appear in one of the kinds, not in each.
void critDocuments(const QString& text)
{
    SelState& s = st();
    QStringList kinds;
    for (const QString& item : text.split(QLatin1Char(','))) {
        const QString kind = df4kindLetter(item);
        if (kind.isEmpty()) break;
        kinds << kind;
    }
    s.description += QStringLiteral(", z ");
    for (const QString& k : kinds) s.description += df4kindText(k, 3) + QStringLiteral(", ");
    const dbHndl d = hDokument, t = hTowDok;
    if (d && t) {
        z4setFilterExpr(d, QString());
        z4setFilterExpr(t, QString());
        const int idf = fieldOf(d, "IDF"), lineIdt = fieldOf(t, "IDT");
        int lines = 0;
        for (const QString& k : kinds) {
            // The ends of the range differ just in the date, so one walk covers one kind from the
            // first to the last day. With a warehouse chosen, the tag that also holds the
            // warehouse is used with keys to match; tag and keys must be changed together.
            const QString from
                = s.idm > 0 ? dbf4keyDokMTyp(fl4.branchId, s.idm, k, s.first) : dbf4keyDokTyp(fl4.branchId, k, s.first);
            const QString to
                = s.idm > 0 ? dbf4keyDokMTyp(fl4.branchId, s.idm, k, s.last) : dbf4keyDokTyp(fl4.branchId, k, s.last);
            walk(d, s.idm > 0 ? QStringLiteral("DokMTyp") : QStringLiteral("DokTyp"), from, to, [&](int) {
                const QString key = dbf4keyTDokIdf(fl4.branchId, z4readLong(d, idf), 0, QString());
                // Keeps the document current while its lines are walked, as the outer walk steps
                // on from it.
                db4KeepState keep(d);
                walk(t, QStringLiteral("TDokIdf"), key, key, [&](int) {
                    refreshEvery(++lines, 200);
                    sel4DbAddTow(z4readLong(t, lineIdt));
                });
            });
        }
    }
    if (!kinds.isEmpty()) {
        s.description
            += (s.idm > 0 ? QStringLiteral("z mag. nr ") + QString::number(s.magNumber) + QLatin1Char(' ') : QString())
            + QStringLiteral("z okresu od ") + dayText(s.first) + QStringLiteral(" do ") + dayText(s.last);
    }
}

// Compares the length of the bar code, not its content. "13" or "=13" takes codes of exactly 13
// characters, ">8" the longer ones, and "0" the goods without a code, for which the description
// has its own wording.
void critBarCode(const QString& text)
{
    const Condition c = readCondition(text, QLatin1Char('='));
    const int length = int(ut7val(c.valueText));
    if (c.op != QLatin1Char('>') && c.op != QLatin1Char('<') && length == 0)
        st().description += QStringLiteral(", bez kodów kreskowych");
    else
        st().description += QStringLiteral(", o kodach kreskowych długości ") + c.op + c.valueText;
    const dbHndl h = hTowHurt;
    const int kod = fieldOf(h, "KODPAS");
    allActive(500, [&] {
        const int n = int(z4readStr(h, kod).trimmed().size());
        if (c.op == QLatin1Char('>')) return n > length;
        if (c.op == QLatin1Char('<')) return n < length;
        return n == length;
    });
}

// The mask of slot 17 keeps this criterion alone, so the list holds the goods that are neither
// deleted nor marked in OLD.
void critAll()
{
    st().description += QStringLiteral(", wszystkie towary");
    allActive(300, [] { return true; });
}

// The codes must match those of sel4DefCriteria. A code without a branch would mark nothing, and
// since its number is already counted the list would end empty.
void applyCriterion(const QString& code, const QString& text)
{
    if (code == QLatin1String("GRUPA"))
        critGroup(text);
    else if (code == QLatin1String("PROD"))
        critProducer(text);
    else if (code == QLatin1String("DOST"))
        critSupplier(text);
    else if (code == QLatin1String("PZROZ"))
        critLotKinds(text);
    else if (code == QLatin1String("LOK"))
        critLocation(text);
    else if (code == QLatin1String("NAZ"))
        critNameText(text, "NAZWA", QString());
    else if (code == QLatin1String("NAZ2"))
        critNameText(text, "NAZWA2", nazwa2Caption());
    else if (code == QLatin1String("ILEM"))
        critStock(text);
    else if (code == QLatin1String("STANMIN"))
        critBelowMinimum(text);
    else if (code == QLatin1String("DATAW"))
        critExpiry(text);
    else if (code == QLatin1String("SEL"))
        critSelection(text);
    else if (code == QLatin1String("SPRZILE"))
        critSales(text, 0);
    else if (code == QLatin1String("SPRZ"))
        critSales(text, 1);
    else if (code == QLatin1String("SPRZZYSK"))
        critSales(text, 2);
    else if (code == QLatin1String("DOKUM"))
        critDocuments(text);
    else if (code == QLatin1String("KODPAS"))
        critBarCode(text);
    else if (code == QLatin1String("ALL"))
        critAll();
}

// --- Counting ------------------------------------------------------------------------

bool sel4PrepareMemory()
{
    // Reserves one byte per goods id up to the last id of the tag ThIDT plus 99. Called before the
    // first criterion, since the counters start from zero here; the order of the criteria then
    // does the rest.
    SelState& s = st();
    s.counters.clear();
    const dbHndl h = hTowHurt;
    if (h == 0) return false;
    z4hideDeleted(h, 1);
    z4setFilterExpr(h, QString());
    QString tag = QStringLiteral("ThIDT");
    z4setRange(h, RANGE_NONE, tag, QString(), QString());
    std::int32_t lastId = 0;
    if (z4bottom(h) == 0 && z4eof(h) == 0) lastId = z4readLong(h, fieldOf(h, "IDT"));
    // Added in 64 bits, so an id near the top of the 32-bit range cannot overflow into a small
    // size. A last id of 299900 gives 300000 cells and is accepted, 299901 is refused. An empty
    // goods table still gets 100 cells.
    const std::int64_t size = std::int64_t(lastId) + 100;
    if (size > kCounterLimit) return false;
    try {
        s.counters.assign(size_t(size), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// --- The list ------------------------------------------------------------------------

void sel4MemToList()
{
    // Works on a freshly created list alone: one that already has records is left as it is, so
    // goods are not entered twice. The indexes are closed first because the sort key is not known
    // yet; sel4SortList builds the index at the end.
    SelState& s = st();
    const dbHndl t = hThTmp;
    if (t == 0 || s.applied == 0 || z4recCount(t) != 0) return;
    fl4closeIndexes(t, nullptr, true);
    // Each append is written without being brought to the disk; the one sync at the end.
    const bool deferred = z4syncsDeferred();
    z4deferSyncs(true);
    const int fIdt = fieldOf(t, "IDT");
    int n = 0;
    for (std::int32_t id = 1; id < std::int32_t(s.counters.size()); ++id) {
        // The cell must equal the number of the last criterion, which proves that the goods item
        // met the earlier ones too. The list comes out in ascending order of ids.
        if (s.counters[size_t(id)] != std::uint8_t(s.applied)) continue;
        // A failed append ends the filling, but the flush and the restoring of the sync setting
        // below still run.
        if (z4appendStart(t, 0) != 0) break;
        z4writeStr(digits7(id), t, fIdt);
        if (z4append(t) <= 0) break;
        refreshEvery(++n, 1000);
    }
    z4flush(t);
    z4syncDeferred();
    // Puts back what was found at the start, in case the caller was deferring its syncs already.
    z4deferSyncs(deferred);
}

// The index sorts text upwards, so the figure is taken from the top value to bring the largest
// first. With a top of 999999999.999 a figure of 5 gives "999999994.999" and 120 gives
// "999999879.999", which sorts before it. The order relies on figures between 0 and the top, where
// the text keeps its 13 characters.
QString sortKey(double figure, double top)
{
    return QStringLiteral("%1").arg(top - figure, 13, 'f', 3, QLatin1Char('0'));
}

// Writes the sort key of the chosen order into the list's field NAZWA, whatever the order is, so
// that one tag on NAZWA serves them all. Answers 0 for the three orders by text and -1 for those
// by a figure, which also fill ILOSC; the caller stores this with the descriptions.
std::int32_t sel4SortList(const QString& code)
{
    SelState& s = st();
    const dbHndl t = hThTmp, h = hTowHurt;
    const QString number = QString::number(s.magNumber);
    const QString period = QStringLiteral(", od ") + dayText(s.first) + QStringLiteral(" do ") + dayText(s.last);
    const QString during = QStringLiteral(" w okresie od ") + dayText(s.first) + QStringLiteral(" do ")
        + dayText(s.last) + QLatin1Char(')');
    const bool one = s.idm > 0;
    QString wait;
    std::int32_t flags = -1;
    if (code == QLatin1String("NAZ")) {
        s.orderDescription = QStringLiteral("Alfabetycznie wg nazw");
        wait = QStringLiteral("(alfabetycznie wg nazw)");
        flags = 0;
    } else if (code == QLatin1String("NUM")) {
        s.orderDescription = QStringLiteral("Alfabetycznie wg numerów");
        wait = QStringLiteral("(alfabetycznie wg numerów)");
        flags = 0;
    } else if (code == QLatin1String("LOK")) {
        s.orderDescription = QStringLiteral("Wg lokalizacji magazynie ") + number;
        wait = QStringLiteral("(wg lokalizacji magazynie ") + number + QLatin1Char(')');
        flags = 0;
    } else if (code == QLatin1String("STAN")) {
        s.orderDescription
            = one ? QStringLiteral("Wg stanów w magazynie ") + number : QStringLiteral("Wg stanów w globalnych");
        wait = one ? QStringLiteral("(wg stanów w magazynie ") + number + QLatin1Char(')')
                   : QStringLiteral("(wg stanów globalnych)");
    } else if (code == QLatin1String("OBRILE")) {
        s.orderDescription = (one ? QStringLiteral("Wg wielkości sprzedaży w mag. ") + number
                                  : QStringLiteral("Wg globalnej wielkości sprzedaży"))
            + period;
        wait = (one ? QStringLiteral("(wg wielkości sprzedaży w magazynie ") + number
                    : QStringLiteral("(wg globalnej wielkości sprzedaży"))
            + during;
    } else if (code == QLatin1String("OBRWART")) {
        s.orderDescription = (one ? QStringLiteral("Wg sprzedaży w cen.zakupu netto, w mag. ") + number
                                  : QStringLiteral("Wg globalnej sprzedaży w cen.zakupu netto"))
            + period;
        wait = (one ? QStringLiteral("(wg sprzedaży w cen.zakupu netto, w magazynie ") + number
                    : QStringLiteral("(wg globalnej sprzedaży w cen.zakupu netto,"))
            + during;
    } else if (code == QLatin1String("OBRWARTS")) {
        s.orderDescription = (one ? QStringLiteral("Wg sprzedaży netto, w mag. ") + number
                                  : QStringLiteral("Wg globalnej sprzedaży netto"))
            + period;
        wait = (one ? QStringLiteral("(wg sprzedaży netto, w magazynie ") + number
                    : QStringLiteral("(wg globalnej sprzedaży netto,"))
            + during;
    } else {
        s.orderDescription = (one ? QStringLiteral("Wg zysku netto ze sprzedaży w mag. ") + number
                                  : QStringLiteral("Wg globalnego zysku netto ze sprzedaży"))
            + period;
        wait = (one ? QStringLiteral("(wg zysku netto ze sprzedaży w magazynie ") + number
                    : QStringLiteral("(wg globalnego zysku netto ze sprzedaży"))
            + during;
    }
    if (t == 0 || h == 0) return flags;
    fl4closeIndexes(t, nullptr, true);
    const std::int32_t count = z4recCount(t);
    const QString title = QStringLiteral("Trwa przygotowywanie danych do sortowania...\r\n") + wait;
    const QString desc
        = QStringLiteral("Kryterium spełnione przez ") + QString::number(count) + QStringLiteral(" pozycji.");
    // At most about fifty redraws: 1234 rows give a step of 24. The lower bound of 1 keeps the
    // remainder below from dividing by zero for lists under 50 rows.
    const std::int32_t step = std::max<std::int32_t>(1, count / 50);
    ib7progress(112, title, desc, 0);
    const int fIdt = fieldOf(t, "IDT"), fRec = fieldOf(t, "THREC"), fKey = fieldOf(t, "NAZWA"),
              fQty = fieldOf(t, "ILOSC");
    const int gName = fieldOf(h, "NAZWA"), gNrt = fieldOf(h, "NRT");
    const dbHndl m = hTowMag;
    const int mLok = fieldOf(m, "LOKAL");
    const std::int32_t locWarehouse = s.idm > 0 ? s.idm : 1;
    const std::int32_t firstDay = fm4dateValue(s.first), lastDay = fm4dateValue(s.last);
    QString byId = QStringLiteral("ThIDT");
    // A criterion may have left a key range on the goods table; without lifting it the seeks by id
    // could be confined to one group or producer.
    z4setRange(h, RANGE_NONE, byId, QString(), QString());
    for (std::int32_t rec = 1; rec <= count; ++rec) {
        if (z4go(t, rec) != 0) continue;
        if (rec % step == 0) ib7progress(112, title, desc, int(std::int64_t(rec) * 100 / count));
        const std::int32_t id = z4readLong(t, fIdt);
        const bool found = z4seek(h, byId, dbf4keyThIDT(fl4.branchId, id)) == 0;
        if (!found) {
            // A goods item gone meanwhile is no list row.
            if (code == QLatin1String("NAZ")) z4delete(t);
            continue;
        }
        // The record number in the goods table is kept beside the id, so a reader of the list can
        // go to the goods record without a seek.
        z4writeLong(z4recNo(h), t, fRec);
        if (code == QLatin1String("NAZ")) {
            z4writeStr(z4readStr(h, gName), t, fKey);
        } else if (code == QLatin1String("NUM")) {
            z4writeStr(z4readStr(h, gNrt), t, fKey);
        } else if (code == QLatin1String("LOK")) {
            db4KeepState keep(m);
            if (m && z4seek(m, QStringLiteral("TmIDT"), dbf4keyTmIDT(fl4.branchId, id, locWarehouse)) == 0)
                z4writeStr(z4readStr(m, mLok), t, fKey);
        } else if (code == QLatin1String("STAN")) {
            Money physical;
            if (physicalStock(s.idm, id, physical)) {
                z4writeStr(sortKey(physical.toDouble(), 999999999.999), t, fKey);
                z4writeDouble(physical.toDouble(), t, fQty);
            } else {
                // The same text that a stock of zero gives, so goods without a readable stock
                // stand at the end together with the empty ones.
                z4writeStr(QStringLiteral("999999999.999"), t, fKey);
            }
        } else {
            Money purchase, sales;
            const Money qty = his4SprzSum(fl4.branchId, s.idm, id, firstDay, lastDay, purchase, sales);
            // Negative sums, such as more returns than sales in the period, count as zero, which
            // keeps the key within its 13 characters. ILOSC receives the sold quantity also when
            // the order is by value or profit.
            const double sold = std::max(0.0, qty.toDouble());
            double figure = sold;
            double top = 999999999.99;
            if (code == QLatin1String("OBRILE"))
                top = 999999999.999;
            else if (code == QLatin1String("OBRWART"))
                figure = std::max(0.0, purchase.toDouble());
            else if (code == QLatin1String("OBRWARTS"))
                figure = std::max(0.0, sales.toDouble());
            else
                figure = std::max(0.0, (sales - purchase).toDouble());
            z4writeStr(sortKey(figure, top), t, fKey);
            z4writeDouble(sold, t, fQty);
        }
    }
    z4flush(t);
    ib7progress(112, QStringLiteral("Trwa budowanie indeksu..."), desc, 100);
    // The list is closed before its index is built, because fl4reindex takes the table by name
    // from the folder. The cleared handle tells the clean-up in sel4ChooseTow that nothing is left
    // to close.
    fl4close(hThTmp);
    hThTmp = 0;
    dbTagList tags;
    dbTagDef tag;
    fl4defTag(tag, QStringLiteral("TTNAZ"), QStringLiteral("UPPER(NAZWA)"), QStringLiteral(".NOT. DELETED()"));
    tags.push_back(tag);
    fl4reindex(QStringLiteral("THTMP"), fl4.localFolder, fl4.localFolder, tags);
    return flags;
}

// --- The window ----------------------------------------------------------------------

void declareLists()
{
    SelState& s = st();
    // A program declares its lookup lists at its start (ll7init); without them the window
    // works without lists.
    if (s.listsDeclared || ll7Def.empty()) return;
    // Set once the definitions can be added, so later windows do not add them again. While ll7Def
    // is still empty the flag stays off and the next window tries anew.
    s.listsDeclared = true;
    const dbHndl o = hOsoby;
    if (o) {
        s.listShort = ll7addDef(o, QStringLiteral("DkNAZWASk"), 2, 2500, 590);
        s.listIndex = ll7addDef(o, QStringLiteral("DkIndeks"), 1, 2500, 590);
        if (s.listShort > 0) {
            ll7setLook(s.listShort, 5, 0, 1, 0xC0C0C0, 0);
            ll7addCols(s.listShort, std::int16_t(fieldOf(o, "INDEKS")), 500, std::int16_t(fieldOf(o, "NAZWASK")), 2700);
        }
        if (s.listIndex > 0) {
            ll7setLook(s.listIndex, 5, 0, 1, 0xC0C0C0, 0);
            ll7addCols(s.listIndex, std::int16_t(fieldOf(o, "INDEKS")), 500, std::int16_t(fieldOf(o, "NAZWA")), 2700);
        }
    }
    if (const dbHndl d = slow4handle()) {
        s.listGroups = ll7addDef(d, QStringLiteral("SLOW_TX1"), 1, 2500, 590);
        if (s.listGroups > 0) {
            ll7setLook(s.listGroups, 4, 0, 1, 0xC0C0C0, 0);
            ll7setPrefix(s.listGroups, slow4keyText(fl4.branchId, 7, QString()));
            ll7addCols(s.listGroups, 6, 1700, 7, 1);
        }
    }
}

// List number 0 stands for a list that was not declared, and the number is checked against the
// size of ll7Def before it is used as an index.
bool listOpen(std::int16_t l) { return l > 0 && size_t(l) < ll7Def.size() && ll7Def[size_t(l)].isOpen != 0; }

// The list of a criterion's text box: groups for GRUPA, producers and suppliers by
// index when the text begins with a digit, else by short name; 0 for the others.
std::int16_t listFor(int k, const QString& text)
{
    const QString code = st().criteria[size_t(k)].code;
    if (code == QLatin1String("GRUPA")) return st().listGroups;
    if (code != QLatin1String("PROD") && code != QLatin1String("DOST")) return 0;
    return !text.isEmpty() && text.at(0).isDigit() ? st().listIndex : st().listShort;
}

void closeLists(forms::Control& box)
{
    for (std::int16_t l : {st().listShort, st().listIndex, st().listGroups})
        if (listOpen(l)) ll7boxClose(l, box);
}

bool anyListOpen()
{
    for (std::int16_t l : {st().listShort, st().listIndex, st().listGroups})
        if (listOpen(l)) return true;
    return false;
}

// Opens list l under the box, or moves it there when it is open.
void openList(std::int16_t l, forms::TextBox& box)
{
    const QString text = box.text();
    // Must be asked before the definition is touched: moving an open list to the box keeps its row
    // and its key, while a list that opens starts from a cleared state.
    const bool opening = !listOpen(l);
    if (opening) {
        // A list opening on this box starts from it: a text it refuses goes back to what
        // the box held, never to a text typed into another box or an earlier window.
        ll7DefRec& d = ll7Def[size_t(l)];
        d.lastText.clear();
        d.lastLen = 0;
        d.uniqueMatch = 0;
        d.caret = 0;
        d.curRow = -1;
        d.firstKey.clear();
        d.attached = 0;
        // When typing opens the list, the box already holds the new character, so the text without
        // its last one is what stood there before: "AB" gives "A". For an empty text the length of
        // -1 leaves it empty.
        ll7setEntryText(text.left(text.size() - 1));
    }
    // A list opening is attached to this box (the one it served before may be gone).
    ll7boxOpen(l, box, opening ? 1 : 0);
}

// Lets one lookup list at most stay open when the box or the kind of its text changes, for example
// from a name to a number.
void closeListsBut(std::int16_t keep, forms::Control& box)
{
    for (std::int16_t other : {st().listShort, st().listIndex, st().listGroups})
        if (other != keep && listOpen(other)) ll7boxClose(other, box);
}

// The report manager's rule: producers and suppliers typed as a number keep only the list
// by numbers (which Insert opens) and open nothing; by name the list by short names; the
// lots' document criteria close any list.
void followListReports(SelForm& f, int k, bool always)
{
    forms::TextBox* box = f.selText[size_t(k)];
    const QString text = box->text();
    const QString code = st().criteria[size_t(k)].code;
    std::int16_t l = 0;
    if (code == QLatin1String("DOST") || code == QLatin1String("PROD") || code == QLatin1String("DOSTROZ")) {
        if (!text.isEmpty() && text.at(0).isDigit()) {
            closeListsBut(st().listIndex, *box);
            if (!always) return;
            l = st().listIndex;
        } else {
            l = st().listShort;
        }
    } else if (code == QLatin1String("GRUPA")) {
        l = st().listGroups;
    } else if (code == QLatin1String("PZNR") || code == QLatin1String("PZOD")) {
        closeLists(*box);
        return;
    } else {
        return;
    }
    closeListsBut(l, *box);
    if (l > 0 && (always || !text.isEmpty())) openList(l, *box);
}

// Called at each change of a criterion's text, and with `always` set when Insert asks for the
// list. The list depends on the first character for producers and suppliers, so the one that no
// longer fits is closed before the other opens.
void followList(SelForm& f, int k, bool always)
{
    if (f.forReports) {
        followListReports(f, k, always);
        return;
    }
    forms::TextBox* box = f.selText[size_t(k)];
    const QString text = box->text();
    const std::int16_t l = listFor(k, text);
    if (l <= 0) return;
    if (text.isEmpty() && !always) {
        // An erased box has no list to follow.
        closeLists(*box);
        return;
    }
    closeListsBut(l, *box);
    if (always || !text.isEmpty()) openList(l, *box);
}

// The masks of the ticked criteria: one whose mask has "0" for a criterion disables it.
void applyMasks(SelForm& f)
{
    const auto& c = st().criteria;
    // Slots start as allowed and a ticked criterion can just take permission away, so the result
    // does not depend on the order in which the ticks are read.
    std::vector<bool> allowed(SelForm::kSlots, true);
    bool any = false;
    for (int k = 0; k < SelForm::kSlots; ++k) {
        if (c[size_t(k)].caption.isEmpty() || f.selCheck[size_t(k)]->value() != 1) continue;
        any = true;
        for (int j = 0; j < SelForm::kSlots; ++j)
            if (c[size_t(k)].mask.mid(j, 1) == QLatin1String("0")) allowed[size_t(j)] = false;
    }
    // Unticking a box can raise its click handler, which would call this function again in the
    // middle of the loop; the flag makes the handlers return at once.
    f.reentry = true;
    for (int j = 0; j < SelForm::kSlots; ++j) {
        const bool on = !any || allowed[size_t(j)];
        if (!on) { f.selCheck[size_t(j)]->setValue(0); }
        f.selCheck[size_t(j)]->setEnabled(on);
        f.selText[size_t(j)]->setEnabled(on);
    }
    f.reentry = false;
}

// Builds a new window for the run, after sel4DefCriteria has filled the catalogue. A window left
// from an earlier run is unloaded and deleted first, and the guarded pointer g_form then tells
// whether the present one still exists.
void sel4InitForm()
{
    SelState& s = st();
    if (g_form) {
        g_form->unload();
        delete g_form.data();
    }
    auto* f = new SelForm();
    g_form = f;
    f->load();
    int n = 0;
    for (int k = 0; k < SelForm::kSlots; ++k) {
        const Criterion& c = s.criteria[size_t(k)];
        forms::CheckBox* box = f->selCheck[size_t(k)];
        forms::TextBox* text = f->selText[size_t(k)];
        f->reentry = true;
        box->setValue(0);
        text->setText(QString());
        f->reentry = false;
        // A criterion without a caption takes no row: the counter n moves on for visible rows
        // alone, so the following ones close the gap.
        if (c.caption.isEmpty()) {
            box->setVisible(false);
            text->setVisible(false);
            box->setCaption(QString());
            continue;
        }
        box->move(105, 180 + 300 * n, 2800, 225);
        text->move(2895, 180 + 300 * n, 1500, 270);
        box->setCaption(c.caption);
        box->setVisible(true);
        text->setVisible(true);
        text->setTag(QStringLiteral("CX <P 1><C %1,%2,%3,0,0><A ").arg(k + 2).arg(k + 1).arg(k + 3) + c.code
                     + QStringLiteral("><H %1>").arg(c.help));
        ++n;
    }
    f->SortCombo->clear();
    for (const Order& o : kOrders) f->SortCombo->addItem(QString::fromUtf8(o.caption));
    f->SortCombo->setListIndex(0);
    // The height follows the visible rows: 15 rows give 990 + 285 x 15 = 5265, all 17 give 5835,
    // and the lower bound applies to short catalogues.
    const int height = std::max(f->forReports ? 5265 : 4600, 990 + 285 * n);
    f->setHeight(height);
    f->Panel1->setHeight(f->scaleHeight());
    f->move((forms::Screen::width() - f->width()) / 2, forms::Screen::height() / 3 - height / 3);
    f->LastDesc->setText(s.lastDesc + QStringLiteral("\r\n") + s.lastOrder);
    const QString file = settingsFile();
    const QString today = fm4today();
    // The period offered is the one stored by the last run, or the last seven days up to today
    // when none is stored.
    const QString from = ut7iniGet(QStringLiteral("Raporty"), QStringLiteral("DATA_OD"), fm4addDays(today, -7), file);
    const QString to = ut7iniGet(QStringLiteral("Raporty"), QStringLiteral("DATA_DO"), today, file);
    auto asDate = [](const QString& stored) {
        const QString d = dbf4normDate(stored);
        return QDate(d.left(4).toInt(), d.mid(4, 2).toInt(), d.mid(6, 2).toInt());
    };
    // Without the flag, setting the first date could pull the second one along, or the second the
    // first, before both stored dates are in place.
    f->reentry = true;
    f->SelData[0]->setValue(asDate(from));
    f->SelData[1]->setValue(asDate(to));
    f->reentry = false;
    kb7formLoad(*f);
    cr7formLoad(*f);
    ft7formLoad(*f);
    declareLists();
    f->arrange();
}

// Gives the date in the stored form, or an empty text when the picker holds no valid date.
QString pickerDate(const forms::DatePicker& p)
{
    const QDate d = p.value();
    return d.isValid() ? fm4dbfDate(d.year(), d.month(), d.day()) : QString();
}

// The run's warehouse from the combo: 0 for entry 0 or none.
void takeWarehouse(SelForm& f)
{
    SelState& s = st();
    s.idm = 0;
    s.magNumber = 0;
    // Entry 0 is the line for all warehouses and -1 means that nothing is chosen; both leave id
    // and number at 0. Otherwise the number is read from the entry's text before the first full
    // stop, so the text made by mag4NextText must begin with it.
    if (f.MagCombo->listIndex() <= 0) return;
    const QString text = f.MagCombo->text();
    s.magNumber = std::int32_t(ut7val(text.section(QLatin1Char('.'), 0, 0)));
    s.idm = sel4MagByIndex(s.magNumber);
}

// Stored for the next window, which reads the two dates back as its defaults. Also called when the
// counters could not be prepared, so the period typed is not lost.
void writePeriod()
{
    const QString file = settingsFile();
    const SelState& s = st();
    ut7iniPut(QStringLiteral("Raporty"), QStringLiteral("DATA_OD"), s.first, file);
    ut7iniPut(QStringLiteral("Raporty"), QStringLiteral("DATA_DO"), s.last, file);
    ut7iniPut(QStringLiteral("Raporty"), QStringLiteral("MAGAZYN"), QString::number(s.magNumber), file);
}

} // namespace selth

// =====================================================================================

SelForm::SelForm() : Form(QStringLiteral("SelForm"))
{
    using namespace selth;
    // Read once here: a layout set later takes effect with the next window, not with this one.
    forReports = st().layout == Sel4Layout::Reports;
    setCaption(QStringLiteral("Kryteria wyboru towarów"));
    setBorderStyle(forms::borderStyle::FixedSingle);
    setKeyPreview(true);
    Panel1 = add<forms::Panel3D>(QStringLiteral("Panel"), 1);
    Panel1->move(0, 0, 9045, 5265);
    for (int k = 0; k < kSlots; ++k) {
        selCheck[size_t(k)] = add<forms::CheckBox>(QStringLiteral("selCheck"), k, Panel1);
        selText[size_t(k)] = add<forms::TextBox>(QStringLiteral("selText"), k, Panel1);
        selCheck[size_t(k)]->move(105, 180 + 300 * k, 2800, 225);
        selText[size_t(k)]->move(2895, 180 + 300 * k, 1500, 270);
    }
    const int x = 4560, w = 4335;
    MagLabel = add<forms::Label>(QStringLiteral("Label1"), 0, Panel1);
    MagLabel->setCaption(QStringLiteral("&Magazyn dla wybieranego kryterium"));
    MagLabel->move(x, 180, w, 255);
    MagCombo = add<forms::ComboBox>(QStringLiteral("MagCombo"), -1, Panel1);
    MagCombo->setStyle(2);
    MagCombo->setTag(QStringLiteral("<C 1,0,2,2,0,0>"));
    MagCombo->move(x, 435, w, 315);
    DataLabel = add<forms::Label>(QStringLiteral("Label1"), 1, Panel1);
    DataLabel->setCaption(QStringLiteral("&Okres od:"));
    DataLabel->move(x, 945, 900, 255);
    SelData[0] = add<forms::DatePicker>(QStringLiteral("SelData"), 0, Panel1);
    SelData[0]->move(x + 900, 900, 1500, 315);
    DataLabel1 = add<forms::Label>(QStringLiteral("Label1"), 2, Panel1);
    DataLabel1->setCaption(QStringLiteral("do:"));
    DataLabel1->move(x + 2520, 945, 360, 255);
    SelData[1] = add<forms::DatePicker>(QStringLiteral("SelData"), 1, Panel1);
    SelData[1]->move(x + 2880, 900, 1455, 315);
    for (auto* d : SelData) d->setTag(QStringLiteral("<P 1><H 74>"));
    SortLabel = add<forms::Label>(QStringLiteral("Label1"), 3, Panel1);
    SortLabel->setCaption(QStringLiteral("Sposób u&porządkowania wybranych towarów"));
    SortLabel->move(x, 1410, w, 255);
    SortCombo = add<forms::ComboBox>(QStringLiteral("SortCombo"), -1, Panel1);
    SortCombo->setStyle(2);
    SortCombo->move(x, 1665, w, 315);
    LastLabel = add<forms::Label>(QStringLiteral("Label1"), 4, Panel1);
    LastLabel->setCaption(QStringLiteral("Opis poprzedniego kryterium:              (przycisk CTR+P)"));
    LastDesc = add<forms::TextBox>(QStringLiteral("LastDesc"), -1, Panel1);
    LastDesc->setMultiLine(true);
    LastDesc->setLocked(true);
    LastDesc->setScrollBars(2);
    LastDesc->setTag(QStringLiteral("<P 1><H 73>"));
    const char* tags[3]
        = {"FB<C=SEL_DRUKUJ><K KEY_RETURN,1><M 1,0><H 70><- 71><P 1>",
           "FB<C=SEL_ANULUJ><K KEY_ESCAPE,0><M 1,1><H 71><- 71><P 1>", "FB<C=SEL_PREV><H 72><- 71><K P,2><M 9,2><P 1>"};
    for (int i = 0; i < 3; ++i) {
        msgFBut[size_t(i)] = add<forms::Image>(QStringLiteral("msgFBut"), i, Panel1);
        msgFBut[size_t(i)]->setTag(QString::fromLatin1(tags[i]));
    }
    KeyCode = add<forms::Label>(QStringLiteral("KeyCode"));
    KeyCode->setCaption(QStringLiteral("Key"));
    KeyCode->setVisible(false);
    ll7addPanel(*this, 0);
    fr7setupForm(*this, kSelFormNumber);
    move(0, 0, 9045, 5265);

    for (int k = 0; k < kSlots; ++k) {
        forms::TextBox* t = selText[size_t(k)];
        forms::CheckBox* c = selCheck[size_t(k)];
        t->onChange = [this, k, t, c] {
            if (reentry) return;
            reentry = true;
            // Typing ticks the criterion and erasing unticks it, so a user need not touch the box.
            // The flag keeps the click handler quiet, and the masks are applied once, after the
            // tick is in place.
            c->setValue(t->text().isEmpty() ? 0 : 1);
            reentry = false;
            applyMasks(*this);
            followList(*this, k, false);
        };
        t->onGotFocus = [this, t] {
            if (forReports) {
                // The framework's focus moves of its own are let pass once.
                if (fr7skipFocus > 0) {
                    fr7skipFocus = 0;
                    return;
                }
                ll7setFocusCtrl(t);
            }
            t->setSelStart(0);
            t->setSelLength(int(t->text().size()));
        };
        t->onLostFocus = [t] {
            t->setSelStart(0);
            t->setSelLength(0);
        };
        // The handler installed before is kept and called for the other keys. Insert is consumed
        // by setting the key to 0.
        auto keyDown = t->onKeyDown;
        t->onKeyDown = [this, k, keyDown](int& key, int& shift) {
            if (key == 45 && shift == 0) { // Insert: the box's list even for an empty text
                followList(*this, k, true);
                key = 0;
                return;
            }
            if (keyDown) keyDown(key, shift);
        };
        c->onClick = [this] {
            if (reentry) return;
            applyMasks(*this);
        };
    }
    // The two pickers push each other so that the first day is not after the last: choosing a
    // later first day moves the last day to it, and an earlier last day moves the first.
    SelData[0]->onChange = [this] {
        if (reentry) return;
        if (SelData[0]->value() > SelData[1]->value()) {
            reentry = true;
            SelData[1]->setValue(SelData[0]->value());
            reentry = false;
        }
    };
    SelData[1]->onChange = [this] {
        if (reentry) return;
        if (SelData[1]->value() < SelData[0]->value()) {
            reentry = true;
            SelData[0]->setValue(SelData[1]->value());
            reentry = false;
        }
    };
    {
        auto old = onKeyDown;
        onKeyDown = [this, old](int& key, int& shift) {
            // F12 leaves the window in one step even with a list open, unlike the cancel button,
            // which then closes the list alone. The caption has to be set before hiding, as
            // sel4ChooseTow reads it when the modal show returns.
            if (key == 123 && shift == 0) { // F12
                if (forms::Control* a = activeControl()) closeLists(*a);
                KeyCode->setCaption(QStringLiteral("NO"));
                hide();
                key = 0;
                return;
            }
            // Without this, choosing a row in the list with Enter would also press the accept
            // button and start the run.
            if (key == 13 && anyListOpen()) return; // Enter belongs to the open list
            if (old) old(key, shift);
        };
    }
    onLoad = [this] {
        MagCombo->clear();
        if (hMagazyny) {
            MagCombo->addItem(QStringLiteral("(dla wszystkich magazynów)"));
            mag4SetOrder(true);
            int cursor = 1;
            for (QString text = mag4NextText(cursor, 2); !text.isEmpty(); text = mag4NextText(cursor, 2))
                MagCombo->addItem(text);
            // The first warehouse is preselected, not the line for all of them. The combo stays
            // empty when the table of warehouses is not open.
            if (MagCombo->listCount() > 1) MagCombo->setListIndex(1);
        }
        if (auto* list = get<forms::Grid>(QStringLiteral("LibList"), 0)) list->setColWidth(0, 1);
        // The report manager loads the framework's button strips with its first window
        // that has such buttons.
        static bool stripsLoaded = false;
        if (forReports && !stripsLoaded) {
            stripsLoaded = true;
            fbm7load();
        }
        // The previous-list button's face: row 2 of strip 9 (the filter builder's strip).
        fbm7loadStrip(9, QStringLiteral("filter_add.png"), 3, 4);
        for (auto* b : msgFBut) kbfshowButton(*b);
    };
    auto activated = onActivate;
    onActivate = [this, activated] {
        if (activated) activated();
        // The offer to take the previous list depends on its file being there, and is checked at
        // each activation.
        const bool previous
            = QFileInfo::exists(winpath::resolve(fl4.localFolder + QStringLiteral("THTMP.DBF"), fl4programFolder()));
        LastLabel->setVisible(previous);
        LastDesc->setVisible(previous);
        msgFBut[2]->setVisible(previous);
        // The focus goes to the first criterion that can be typed into; hidden and disabled ones
        // are passed over.
        for (int k = 0; k < kSlots; ++k)
            if (selText[size_t(k)]->visible() && selText[size_t(k)]->enabled()) {
                selText[size_t(k)]->setFocus();
                break;
            }
    };
    onResize = [this] { arrange(); };
    onUnload = [this](int&) {
        kb7formUnload(*this);
        cr7formUnload(*this);
    };
    if (forReports) placeForReports();
}

void SelForm::placeForReports()
{
    Panel1->move(0, 0, 8760, 3960);
    selCheck[0]->setTag(QStringLiteral("<H 74>"));
    selCheck[0]->setCaption(QStringLiteral("Kryterium"));
    for (auto* c : selCheck) c->setTag(QStringLiteral("<H 74>"));
    MagLabel->move(4650, 165, 3960, 255);
    MagCombo->move(4620, 420, 3990, 315);
    DataLabel->setCaption(QStringLiteral("&Okres od:                                   do:"));
    DataLabel->move(4665, 990, 3900, 255);
    DataLabel1->setVisible(false);
    SelData[0]->move(5520, 930, 1320, 330);
    SelData[1]->move(7290, 930, 1320, 330);
    for (auto* d : SelData) d->setTag(QStringLiteral("<P 1><H 99>"));
    SortLabel->move(4650, 1425, 3960, 255);
    SortLabel->setTag(QStringLiteral("<P 1><H 98>"));
    SortCombo->move(4620, 1695, 3990, 315);
    LastLabel->move(4650, 1995, 3960, 240);
    LastDesc->move(4680, 2100, 3915, 1155);
    LastDesc->setBackColor(0xC0FFFF);
    msgFBut[0]->move(7575, 3315, 1005, 495);
    msgFBut[1]->move(4665, 3315, 1005, 495);
    msgFBut[2]->move(5745, 3315, 1005, 495);
    if (auto* p = get<forms::Frame>(QStringLiteral("LibPanel"), 0)) p->move(4695, 4275, 1665, 945);
    move(0, 0, 9045, 5265);
}

// Fits the panel, the buttons and the description box to the window's current size. Called at the
// end of sel4InitForm, once the height is known, and again at each resize. A minimised window is
// left alone, as it has no usable size.
void SelForm::arrange()
{
    using namespace selth;
    if (windowState() == 1) return;
    if (forReports) {
        // The window as wide as its panel, the panel as high as the window; the buttons
        // 150 twips above its bottom, the previous description over them.
        setWidth(Panel1->width() + width() - scaleWidth());
        Panel1->setHeight(scaleHeight());
        const int top = Panel1->height() - 150 - msgFBut[0]->height();
        for (auto* b : msgFBut) b->move(b->left(), top);
        const int descTop = LastDesc->top();
        LastDesc->setHeight(std::max(300, top - 90 - descTop));
        LastLabel->move(LastLabel->left(), descTop - 240);
        return;
    }
    Panel1->setHeight(scaleHeight());
    const int bottom = Panel1->height() - 150;
    // Starts at -60 because the loop adds a gap after each button, one more than there are gaps
    // between them: three buttons of 1005 make 3 x 1065 - 60 = 3135.
    int total = -60;
    for (auto* b : msgFBut) total += b->width() + 60;
    // The row starts at the left edge of the right-hand column, or further left when the buttons
    // would otherwise run past the panel.
    int x = std::min(4560, Panel1->width() - total - 90);
    int buttonTop = bottom;
    for (auto* b : msgFBut) {
        // The buttons are aligned at their bottom edges, so the highest one sets how far down the
        // description box may reach.
        buttonTop = std::min(buttonTop, bottom - b->height());
        b->move(x, bottom - b->height());
        x += b->width() + 60;
    }
    const int descTop = 2205;
    LastDesc->move(4560, descTop, 4335, std::max(600, buttonTop - 90 - descTop));
    LastLabel->move(4560, descTop - 240, 4335, 240);
}

// =====================================================================================

std::int16_t sel4ChooseTow()
{
    using namespace selth;
    // Answers 1 when the window was cancelled, when no criterion could be applied or when the run
    // broke. Answers 0 when the new list was made and also when the previous list is to be used
    // again, so a caller reads the list from THTMP in both cases.
    SelState& s = st();
    dbf4readThCriteria(s.lastDesc, s.lastOrder, s.lastFlags);
    const std::int16_t keepSuppress = evntSuppress;
    // Events are let through while the window is up, even if the caller had them suppressed;
    // Restore puts the caller's value back.
    evntSuppress = 0;
    // Runs on each way out, including the early returns, so that no path leaves the wait box, the
    // list's table or the counters behind. It is declared before the other guards and therefore
    // acts after them.
    struct Restore {
        std::int16_t suppress;
        ~Restore()
        {
            ib7close();
            evntSuppress = suppress;
            if (hThTmp) {
                fl4close(hThTmp);
                hThTmp = 0;
            }
            st().waitOn = false;
            st().counters.clear();
            // The window's buttons were the last senders: nothing may reach them now.
            evntO[0] = nullptr;
            evntF[0] = nullptr;
        }
    } restore{keepSuppress};
    {
        forms::WaitCursor hourglass;
        sel4DefCriteria();
        sel4InitForm();
        s.applied = 0;
    }
    SelForm* f = g_form;
    if (!f) return 1;
    for (;;) {
        f->KeyCode->setCaption(QStringLiteral("Key"));
        ut7showForm(*f, 1);
        // The window may have been destroyed while it was shown; f would then point to nothing, so
        // the guarded pointer is asked before f is used again.
        if (!g_form) return 1;
        const QString answer = f->KeyCode->caption();
        // Three answers come back through the hidden label: "OK" accepts, "ok" takes the previous
        // list, and anything else cancels, including the initial "Key" that stays when the window
        // is closed in another way.
        if (answer.toUpper() != QLatin1String("OK")) return 1;
        bool ticked = false;
        for (int k = 0; k < SelForm::kSlots; ++k)
            if (!s.criteria[size_t(k)].caption.isEmpty() && f->selCheck[size_t(k)]->value() == 1) ticked = true;
        // Returns before dbf4createThTmp, which leaves the previous list untouched. Accepting
        // without a ticked criterion means the same as asking for the previous list.
        if (answer == QLatin1String("ok") || !ticked) return 0;
        // A result of 0 shows the window again with its entries; any other value goes on with the
        // run.
        if (dbf4createThTmp(QStringLiteral("THTMP")) != 0) break;
    }
    forms::WaitCursor hourglass;
    s.waitOn = true;
    sel4ShowWait();
    s.description.clear();
    s.orderDescription.clear();
    s.applied = 0;
    s.broken = false;
    takeWarehouse(*f);
    // From here on the criteria and the sorting read the period and warehouse from the shared
    // state, not from the window.
    s.first = pickerDate(*f->SelData[0]);
    s.last = pickerDate(*f->SelData[1]);
    const dbHndl h = hTowHurt;
    // The criteria and the sorting move the goods table about; the caller's place in it is held
    // for the length of the run.
    db4KeepState keepGoods(h);
    std::int32_t flags = 0;
    if (!sel4PrepareMemory()) {
        ib7close();
        ib7msg(QStringLiteral("Kartoteka towarowa jest zbyt duża. Przygotowanie kryterium bezpośrednio w DB niestety "
                              "jeszcze nie działa..."),
               0);
        writePeriod();
        return 0;
    }
    for (int k = 0; k < SelForm::kSlots; ++k) {
        const Criterion& c = s.criteria[size_t(k)];
        if (c.caption.isEmpty() || f->selCheck[size_t(k)]->value() != 1) continue;
        const QString text = f->selText[size_t(k)]->text();
        const bool always = c.code == QLatin1String("ALL") || c.code == QLatin1String("STANMIN");
        // Must come before the number is raised: a ticked criterion without a text is left out,
        // whereas counting it would empty the list, since nothing could be marked for it.
        if (text.trimmed().isEmpty() && !always) continue;
        // Raised before the criterion runs, because sel4DbAddTow and candidates compare the
        // counters with this number less one.
        ++s.applied;
        applyCriterion(c.code, text);
        if (s.onApplied) s.onApplied();
        if (s.broken) return 1;
    }
    if (s.applied > 0) {
        sel4MemToList();
        // A combo without a selection gives -1, which the clamp turns into the first order, by
        // name.
        flags = sel4SortList(QString::fromLatin1(kOrders[std::clamp(f->SortCombo->listIndex(), 0, 7)].code));
    }
    // The fragments begin with ", ", so dropping one character leaves the space: ", z grupy 'X'"
    // becomes "Kryterium wyboru towarów: z grupy 'X'".
    s.description = QStringLiteral("Kryterium wyboru towarów:") + s.description.mid(1);
    std::int16_t result = 0;
    if (s.applied > 0) {
        dbf4writeThCriteria(s.description, s.orderDescription, flags);
    } else {
        suiteBeep();
        // Reached when the ticked criteria had no text. The list has been created anew by then, so
        // the stored descriptions of the former list are cleared along with it.
        dbf4writeThCriteria(QString(), QString(), 0);
        result = 1;
    }
    writePeriod();
    return result;
}

// Which 0 asks for the selection, any other value for the order. The texts stay after the run,
// until the next one clears them.
QString sel4GetDescr(int which)
{
    using namespace selth;
    if (which == 0) return st().description;
    return st().orderDescription;
}

// The one place where the criteria mark a goods item. With applied at 3 a cell of 2 becomes 3; a
// cell of 3 stays, so repeated calls for one item are harmless; a cell of 1 stays behind. Ids
// below 1 are ignored.
void sel4DbAddTow(std::int32_t id)
{
    using namespace selth;
    SelState& s = st();
    if (id < 1) return;
    // An id outside the counters ends the program instead of being dropped in silence. The
    // counters are empty outside a run, so a call made then ends here as well. The flag is set
    // before the message, which makes further calls return without a second box.
    if (id >= std::int32_t(s.counters.size())) {
        suiteBeep();
        suiteBeep();
        if (s.broken) return;
        s.broken = true;
        ib7msg(QStringLiteral("Błąd przygotwania raportu. Błędnie przyjęty sposób wyliczania kryterium... "
                              "Przepraszamy."),
               0);
        appEnd();
        return;
    }
    const int c = s.applied;
    // A cell is one byte, so numbers above 255 could not be told apart from small ones.
    if (c < 1 || c > 255) return;
    std::uint8_t& cell = s.counters[size_t(id)];
    if (cell == std::uint8_t(c - 1)) cell = std::uint8_t(c);
}

// Handles the three button commands of the window and answers true for them, also without a form;
// other commands are left to the caller. The answer goes into the hidden label before the window
// is hidden, because hiding ends the modal show in sel4ChooseTow.
bool sel4Command(const QString& command, forms::Form* form)
{
    using namespace selth;
    const bool prev = command == QLatin1String("=SEL_PREV");
    const bool accept = command == QLatin1String("=SEL_DRUKUJ");
    if (!prev && !accept && command != QLatin1String("=SEL_ANULUJ")) return false;
    if (!form) return true;
    forms::Control* active = form->activeControl();
    const bool open = anyListOpen();
    if (open && active) closeLists(*active);
    // Cancelling with a list open closes the list alone.
    if (!prev && !accept && open) return true;
    if (auto* k = form->get<forms::Label>(QStringLiteral("KeyCode")))
        k->setCaption(accept ? QStringLiteral("OK") : prev ? QStringLiteral("ok") : QStringLiteral("NO"));
    form->hide();
    return true;
}

// Takes effect with the next run, when the catalogue is built again.
void sel4setExpiryDates(bool on) { selth::st().expiryDates = on; }

void sel4setLayout(Sel4Layout layout) { selth::st().layout = layout; }

SelForm* sel4Form() { return selth::g_form; }

namespace sel4seam {
// The callback is called after a criterion has been applied, while the counters still exist; it
// stays set until it is replaced or reset.
void onApplied(std::function<void()> look) { selth::st().onApplied = std::move(look); }
std::int32_t counterSize() { return std::int32_t(selth::st().counters.size()); }
// Forgets the list numbers as well, so that the next window declares its lookup lists again. The
// expiry dates switch and the layout are left as they were set.
void resetForTests()
{
    using namespace selth;
    SelState& s = st();
    s.onApplied = nullptr;
    s.listsDeclared = false;
    s.listShort = s.listIndex = s.listGroups = 0;
    s.description.clear();
    s.orderDescription.clear();
    if (g_form) {
        g_form->unload();
        delete g_form.data();
    }
}
} // namespace sel4seam
