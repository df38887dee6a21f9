/*
 * Builds and reads two temporary tables in the workstation's local folder: one row per delivery
 * lot that may go back to a supplier, and one row per goods item that has such lots. A preparation
 * walks the supplier's lots, looks up each lot's receipt and receipt line, copies what a return
 * needs, then rebuilds both indexes and opens the tables again. The cell functions afterwards turn
 * the current row, together with the goods card, stock and price, into display text. The table
 * handles and the remembered branch, supplier and warehouse are shared file-wide state. The order
 * is open, add rows, then the matching Clear call, because the tables have no index during the
 * fill.
 */
#include "trade/AP_V_TOW.h"

#include "trade/AP_DOKUMENT.h"
#include "trade/AP_UTILS.h"
#include "trade/T3_TM.h"
#include "trade/opendok.h"
#include "trade/warehouse_services.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_C4DLL.h"
#include "data/CB_ENGINE.h"
#include "data/CB_STATE.h"
#include "data/CB_USER.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/dictionary.h"
#include "platform/engine/engine.h"
#include "platform/forms/screen.h"
#include "platform/text/winpath.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"

#include <QFileInfo>

// Both handles are 0 while their table is not open; the cell functions and the check for an
// existing preparation rely on that.
dbHndl hVTow = 0;
dbHndl hVPz = 0;

namespace {

const QString kVtTowName = QStringLiteral("V_TOW");
const QString kVtPzName = QStringLiteral("V_PZ");

// TOW_HURT
enum : int {
    TH_IDLAN = 1,
    TH_IDT = 2,
    TH_NRT = 3,
    TH_NAZWA = 4,
    TH_GRUPA = 6,
    TH_PROD = 14,
    TH_FLAGS = 18,
    TH_NAZWA2 = 28
};
// TOW_PZ
enum : int { PZ_IDF = 2, PZ_POZ = 5, PZ_IDT = 7, PZ_TYP = 10, PZ_ILE = 11, PZ_ILEROZ = 12, PZ_ILESPRZ = 14 };
// OSOBY
constexpr int OS_NAZWASK = 5;
// DOKUMENT and TOW_DOK
enum : int { VD_IDM = 7, VD_TYP = 9, VD_NUMER = 11, VD_DATA = 14, VL_CENA = 9 };
// V_TOW
enum : int { VT_THREC = 1, VT_IDT = 2, VT_NAZWA = 3, VT_NRT = 4 };

// The option "ZD/ZC globalne  tylko do nie rozliczonych PZ/PC" of the documents' working options.
constexpr std::int32_t kVtOnlyUnsettled = 256;

QString g_towName = kVtTowName; // the name the goods list was made under
// These three say what the tables were last filled for. A supplier of -1 means that nothing is
// prepared, so the next vt__PrepareZwrot fills them afresh.
QString g_preparedBranch;
std::int32_t g_preparedSupplier = -1;
std::int32_t g_preparedWarehouse = -1;
VtLists g_lists;
VtListHooks g_listHooks;
bool g_preparing = false; // inside vt__PrepareZwrot
std::function<bool()> g_enlarged;

dbFieldList vtTowFields()
{
    // The order of the fields gives them the numbers VT_THREC to VT_NRT, so a field moved here
    // must be moved there too.
    return {{QStringLiteral("THREC"), QLatin1Char('N'), 7, 0},
            {QStringLiteral("IDT"), QLatin1Char('C'), 7, 0},
            {QStringLiteral("NAZWA"), QLatin1Char('C'), 35, 0},
            {QStringLiteral("NRT"), QLatin1Char('C'), 14, 0}};
}
dbTagList vtTowTags(const QString& name)
{
    // Only the table named V_TOW is searched by name and by number; under another name it gets the
    // id tag alone.
    if (name.compare(kVtTowName, Qt::CaseInsensitive) != 0)
        return {{QStringLiteral("TzIdt"), QStringLiteral("IDT"), {}}};
    return {{QStringLiteral("TzIDT"), QStringLiteral("IDT"), {}},
            {QStringLiteral("TzNazwa"), QStringLiteral("UPPER(NAZWA)"), {}},
            {QStringLiteral("TzNRT"), QStringLiteral("UPPER(NRT)"), {}}};
}

// NUMER is as wide as the document number it copies, so that no long number is cut.
dbFieldList vtPzFields()
{
    // The order must stay in step with the F_VP_ numbers of the header: IDT is field 1, TPZREC
    // field 11.
    return {{QStringLiteral("IDT"), QLatin1Char('C'), 7, 0},     {QStringLiteral("IDF"), QLatin1Char('C'), 7, 0},
            {QStringLiteral("POZ"), QLatin1Char('C'), 4, 0},     {QStringLiteral("NUMER"), QLatin1Char('C'), 22, 0},
            {QStringLiteral("ILE"), QLatin1Char('N'), 10, 3},    {QStringLiteral("ILESPRZ"), QLatin1Char('N'), 10, 3},
            {QStringLiteral("ILEROZ"), QLatin1Char('N'), 10, 3}, {QStringLiteral("CENA"), QLatin1Char('N'), 9, 2},
            {QStringLiteral("DATA"), QLatin1Char('D'), 8, 0},    {QStringLiteral("TYP"), QLatin1Char('C'), 3, 0},
            {QStringLiteral("TPZREC"), QLatin1Char('N'), 8, 0}};
}
// The goods id comes first, so the lots of one goods item stand together, ordered by receipt
// number.
dbTagList vtPzTags() { return {{QStringLiteral("PzNum"), QStringLiteral("IDT+UPPER(NUMER)"), {}}}; }

QString vtLocalFile(const QString& file) { return winpath::resolve(fl4.localFolder + file, fl4programFolder()); }

void vtProgress(const QString& text)
{
    if (dok__hooks().progress) dok__hooks().progress(text);
}

bool vtRepricing() { return gp__Switch(-5) != 0; }

void vtTableProblem(const QString& name, const QString& what)
{
    ib7close();
    ib7show(16,
            QStringLiteral("Problem z dostępem do tymczasowej bazy ") + name
                + QStringLiteral(".DBF w katalogu roboczym."),
            what);
}

// The table's files deleted (its handle removed through the engine when it is open): false
// when a file is still there, held by another program of the workstation.
bool vtRemoveTable(dbHndl& h, const QString& name)
{
    // The handle is 0 afterwards whatever the outcome, so a caller that gets false no longer has a
    // table open.
    if (h != 0) fl4remove(h);
    h = 0;
    bool gone = true;
    for (const QString& ext : {QStringLiteral(".DBF"), QLatin1Char('.') + indexExtension}) {
        const QString path = vtLocalFile(name + ext);
        if (QFileInfo(path).isFile()) engine::removeFile(path.toStdString());
        // Only a .DBF that stays behind counts as a failure; an index file that cannot be deleted
        // does not.
        if (ext == QLatin1String(".DBF") && QFileInfo(path).isFile()) gone = false;
    }
    return gone;
}

// Created and opened in the local folder without its index, which is built once after the
// fill, and the file locked for this program alone: the handle, 0 on failure.
dbHndl vtMakeTable(const QString& name, const dbFieldList& fields, const dbTagList& tags)
{
    // The previous options are kept and put back below on success and failure alike, so that later
    // opens elsewhere do not inherit the closed indexes.
    const std::int32_t before = fl4optSet(FL4_NOBOX | FL4_QUIET | FL4_NOINDEX | FL4_NOCREATE);
    dbHndl h = 0;
    if (fl4create(name, fl4.localFolder, fields, false) == 0)
        h = fl4open(name, fl4.localFolder, fl4.localFolder, fields, tags, 0);
    fl4optPut(before);
    if (h == 0) return 0;
    z4lockFile(h);
    return h;
}

// The filled table closed, its index rebuilt, opened and locked again.
bool vtReopenIndexed(dbHndl& h, const QString& name, const dbFieldList& fields, const dbTagList& tags)
{
    // True means failure, here and in the functions that pass this result on. When the rebuild or
    // the opening fails, h stays 0 and the table counts as not open.
    if (h == 0) return true;
    z4flush(h);
    fl4close(h);
    h = 0;
    const std::int32_t before = fl4optSet(FL4_NOBOX | FL4_QUIET);
    if (fl4reindex(name, fl4.localFolder, fl4.localFolder, tags) == 0)
        h = fl4open(name, fl4.localFolder, fl4.localFolder, fields, tags, 0);
    fl4optPut(before);
    if (h == 0) return true;
    z4lockFile(h);
    return false;
}

void vtDeclarePz()
{
    // Columns 25 to 30 are the ones vt__PzCellText answers. They are declared again after each
    // opening, since the reopened table has a new handle.
    for (int n = 25; n <= 30; ++n) u4setField(hVPz, n, QStringLiteral("VC "), 0, QString());
    if (g_listHooks.declare) g_listHooks.declare(hVPz, false);
}

void vtDeclareTow()
{
    for (int n : {20, 21, 22, 23, 25, 26, 27}) u4setField(hVTow, n, QStringLiteral("VC "), 0, QString());
    // The lookup lists by name and by number need the tags that only V_TOW has, so a table under
    // another name is not offered to the hook.
    if (g_towName.compare(kVtTowName, Qt::CaseInsensitive) != 0) return;
    if (g_listHooks.declare) g_listHooks.declare(hVTow, true);
}

// --- Cell texts ---------------------------------------------------------------------------

// A quantity as the suite writes a plain number ("12,5", "0,25").
QString vtPlain(Money v) { return fm4formatMask(v, {}); }
// A value that cannot be held as Money is shown as 0.
QString vtQty(double v) { return vtPlain(Money::fromDouble(v).value_or(Money())); }

QString vtLotDate()
{
    const QString d = z4readDate(hVPz, F_VP_DATA);
    return d.trimmed().isEmpty() ? QString() : fm4dateText(d);
}

QString vtPriceText()
{
    return fm4money(fmValue(Money::fromDouble(z4readDouble(hVPz, F_VP_CENA)).value_or(Money())))
        + QStringLiteral(" zł");
}

// ILE less the larger of what was sold and what was settled.
Money vtReturnable()
{
    // With 10 delivered, 4 sold and 6 settled the result is 10 - 6 = 4. It goes below zero when
    // either quantity exceeds the delivery.
    const auto m = [](int f) { return Money::fromDouble(z4readDouble(hVPz, f)).value_or(Money()); };
    return m(F_VP_ILE) - std::max(m(F_VP_SOLD), m(F_VP_SETTLED));
}

const QString vtCrlf = QStringLiteral("\r\n");

QString vtPzLines25()
{
    // The stored text is the settlement part of the receipt's TYP, of which the first character is
    // shown, or a space when there is none.
    const QString typ = z4readChars(hVPz, F_VP_TYP);
    const QChar kind = typ.isEmpty() ? QLatin1Char(' ') : typ.at(0);
    return z4readStr(hVPz, F_VP_NUMER) + vtCrlf + vtLotDate() + vtCrlf + QStringLiteral("rozl: ") + kind;
}
QString vtPzLines26()
{
    return QStringLiteral("dost: ") + vtQty(z4readDouble(hVPz, F_VP_ILE)) + vtCrlf + QStringLiteral("sprz: ")
        + vtQty(z4readDouble(hVPz, F_VP_SOLD)) + vtCrlf + QStringLiteral("rozl: ")
        + vtQty(z4readDouble(hVPz, F_VP_SETTLED));
}
QString vtToReturn()
{
    const Money left = vtReturnable();
    // Exactly zero still gives a text. A negative remainder gives an empty one, which tells the
    // callers to leave the whole line out.
    return left >= Money() ? QStringLiteral("do zwr: ") + vtPlain(left) : QString();
}

// The goods record of the current V_TOW row made current in TOW_HURT.
bool vtOnGoods()
{
    if (hTowHurt == 0) return false;
    const std::int32_t rec = z4readLong(hVTow, VT_THREC);
    // This moves TOW_HURT and leaves it there on purpose: the name, service, stock and price
    // functions all read its current record, so they may be called only after this returned true.
    if (rec <= 0) return false;
    return z4recNo(hTowHurt) == rec || z4go(hTowHurt, rec) == 0;
}

bool vtIsService()
{
    // A service is recognised by its goods group: the group's entry in dictionary group 7 has a
    // non-blank field 5. An item without a group is not a service.
    const std::int32_t g = z4readLong(hTowHurt, TH_GRUPA);
    return g > 0 && !slow4getText(z4readStr(hTowHurt, TH_IDLAN), 7, g, 5).trimmed().isEmpty();
}

QString vtProducerName()
{
    // A blank producer field converts to 0 and counts as no producer.
    const std::int32_t prod = z4readStr(hTowHurt, TH_PROD).toInt();
    if (prod == 0 || hOsoby == 0) return QString();
    // The seek below moves OSOBY while a list is merely being drawn; the guard puts the table
    // back, since other code works on the current OSOBY record.
    db4KeepState keep(hOsoby);
    if (z4seek(hOsoby, QStringLiteral("DkIDDK"), dbf4keyDkIDDK(z4readStr(hTowHurt, TH_IDLAN), prod)) != 0)
        return QString();
    return z4readStr(hOsoby, OS_NAZWASK);
}

QString vtNameLines()
{
    // The result is the name on the first line and, on the second, the producer in brackets
    // followed by the second name; without a producer the brackets are left out.
    const QString producer = vtProducerName();
    QString t = z4readStr(hTowHurt, TH_NAZWA) + vtCrlf;
    if (!producer.isEmpty()) t += QLatin1Char('(') + producer + QStringLiteral(") ");
    return t + z4readStr(hTowHurt, TH_NAZWA2);
}

void vtStockOf(Money& available, Money& physical)
{
    const QString branch = z4readStr(hTowHurt, TH_IDLAN);
    const std::int32_t idt = z4readStr(hTowHurt, TH_IDT).toInt();
    // A global re-pricing is not tied to one warehouse, so the stock is then asked for without
    // one; otherwise the open document's warehouse counts.
    if (vtRepricing())
        tm4StanAll(branch, idt, available, physical);
    else
        tm4Stan(branch, OpenDok.IDM, idt, available, physical);
}

QString vtStockText(Money available, Money physical)
{
    // The physical stock comes first and the available one follows only when it differs: 12
    // physical and 10 available give "12 (10)".
    QString t = vtPlain(physical);
    if (available != physical) t += QStringLiteral(" (") + vtPlain(available) + QLatin1Char(')');
    return t;
}

// The row picture of the list being filled: each later rule overrides an earlier one.
void vtRowPicture(int column, Money available, Money physical, bool service)
{
    int cell = -1;
    // Column 20 judges by the available stock, column 22 by the physical one, so the same item can
    // have the picture in one list and not in the other.
    if (!service && (column == 20 ? available : physical) > Money()) cell = 20;
    if (service) cell = 23;
    // For non-negative dokFlags the two tests together let through just 1 and 2; 3 is stopped by
    // the second. The first digit of FLAGS must contain bit 2, as 2, 3, 6 and 7 do.
    if ((OpenDok.dokFlags & 3) != 0 && OpenDok.dokFlags <= 2
        && (z4readStr(hTowHurt, TH_FLAGS).left(1).toInt() & 2) != 0)
        cell = column == 20 ? 32 : 34;
    // Turns 20 into 22 or 23 into 25. It stands before the block rule, whose 32 or 28 is therefore
    // passed on unshifted.
    if (cell >= 0 && g_enlarged && g_enlarged()) cell += 2;
    const QString branch = z4readStr(hTowHurt, TH_IDLAN);
    const std::int32_t idt = z4readStr(hTowHurt, TH_IDT).toInt();
    if (OpenDok.IDM > 0 && tow__IsBlocked(OpenDok.RDOK, tm4Blok(branch, OpenDok.IDM, idt)))
        cell = column == 20 ? 32 : 28;
    // The hook is called for -1 as well, so a row without a picture is reported too.
    if (g_listHooks.rowPicture) g_listHooks.rowPicture(static_cast<std::int16_t>(cell));
}

} // namespace

VtLists& vt__Lists() { return g_lists; }

void vt__setListHooks(VtListHooks hooks) { g_listHooks = std::move(hooks); }

void vt__setEnlargedProbe(std::function<bool()> probe) { g_enlarged = std::move(probe); }

// --- The tables ------------------------------------------------------------------------------

bool vt__OpenTow(const QString& nameIn)
{
    const QString name = nameIn.isEmpty() ? kVtTowName : nameIn.toUpper();
    // Two names can be involved: going from V_TOW to INW_TOW deletes the old table first, then any
    // leftover files under the new name. The first call has already set hVTow to 0, so the second
    // only deletes files.
    if (!vtRemoveTable(hVTow, g_towName) || (name != g_towName && !vtRemoveTable(hVTow, name))) {
        vtTableProblem(name, QStringLiteral("Bez dostępu do tej bazy przygotowanie dokumentu nie jest możliwe."));
        return true;
    }
    // Set only once the old files are gone; the later rebuild and removal find the table and
    // choose its tags by this name.
    g_towName = name;
    // A goods list made for anything else than a preparation leaves nothing prepared.
    if (!g_preparing) g_preparedSupplier = -1;
    hVTow = vtMakeTable(name, vtTowFields(), vtTowTags(name));
    if (hVTow == 0) {
        vtTableProblem(name, QStringLiteral("Bez dostępu do tej bazy przygotowanie dokumentu nie jest możliwe."));
        return true;
    }
    vtDeclareTow();
    return false;
}

bool vt__AddTow(std::int32_t goodsRec)
{
    if (hVTow == 0 || hTowHurt == 0 || goodsRec <= 0) return true;
    // TOW_HURT is left on the added goods record. Duplicates are not looked for, so the caller
    // must offer each goods item once.
    if (z4recNo(hTowHurt) != goodsRec && z4go(hTowHurt, goodsRec) != 0) return true;
    if (z4appendStart(hVTow, 0) != 0) return true;
    z4blank(hVTow);
    z4writeLong(goodsRec, hVTow, VT_THREC);
    z4writeChars(z4readChars(hTowHurt, TH_IDT), hVTow, VT_IDT);
    // Cut to the 35 characters of the NAZWA field.
    z4writeChars(z4readChars(hTowHurt, TH_NAZWA).left(35), hVTow, VT_NAZWA);
    z4writeChars(z4readChars(hTowHurt, TH_NRT), hVTow, VT_NRT);
    return z4append(hVTow) <= 0;
}

bool vt__ClearTow()
{
    // Removes no rows despite its name: it ends the fill by rebuilding the index over the rows
    // added since vt__OpenTow.
    if (vtReopenIndexed(hVTow, g_towName, vtTowFields(), vtTowTags(g_towName))) return true;
    vtDeclareTow();
    return false;
}

void vt__CloseTow()
{
    if (hVTow != 0) vtRemoveTable(hVTow, g_towName);
    // With the handle at 0 the next vt__PrepareZwrot fills the tables again, even for the same
    // supplier.
    hVTow = 0;
}

bool vt__OpenPz()
{
    // The two tables stand or fall together: a failure of either one leaves the goods list closed
    // as well.
    if (vt__OpenTow(kVtTowName)) {
        vt__CloseTow();
        return true;
    }
    // When the old lot table cannot be deleted, hVPz is already 0, so this case and a failed
    // creation both end in the check below.
    if (vtRemoveTable(hVPz, kVtPzName)) hVPz = vtMakeTable(kVtPzName, vtPzFields(), vtPzTags());
    if (hVPz == 0) {
        vtTableProblem(kVtPzName, QStringLiteral("Bez dostępu do tej bazy przygotowanie zwrotu nie jest możliwe."));
        vt__CloseTow();
        return true;
    }
    vtDeclarePz();
    return false;
}

bool vt__ClearPz()
{
    if (vtReopenIndexed(hVPz, kVtPzName, vtPzFields(), vtPzTags())) return true;
    vtDeclarePz();
    return false;
}

void vt__ClosePz()
{
    // Unlike the goods list, the lot table is only closed here; its files stay until the next
    // vt__OpenPz deletes them.
    if (hVPz != 0) fl4close(hVPz);
    hVPz = 0;
}

QString vt__PzKey(std::int32_t goods, const QString& receiptNumber)
{
    // Goods 123 with receipt "PZ/5" gives "0000123PZ/5". The text is appended as it is, while the
    // PzNum tag holds the number in upper case.
    return QStringLiteral("%1").arg(goods, 7, 10, QLatin1Char('0')) + receiptNumber;
}

QString vt__IdKey(std::int32_t id) { return vt__PzKey(id, QString()); }

// --- The preparation ---------------------------------------------------------------------------

void vt__PrepareZwrot(const QString& branch, std::int32_t supplier, std::int32_t warehouse)
{
    const bool toHeadOffice = OpenDok.RDOK == QLatin1String("F");
    if ((!toHeadOffice && OpenDok.RDOK != QLatin1String("S")) || supplier == 0) return;
    // Choosing the same supplier again costs nothing as long as both tables are still open.
    if (hVTow != 0 && hVPz != 0 && branch == g_preparedBranch && supplier == g_preparedSupplier
        && warehouse == g_preparedWarehouse)
        return;
    g_preparedBranch = branch;
    g_preparedSupplier = supplier;
    g_preparedWarehouse = warehouse;
    const bool global = vtRepricing();
    const QString text = global ? QStringLiteral("Przygotowuję dane towarów do zwrotu i przeceny...  ")
                                : QStringLiteral("Przygotowuję dane towarów do zwrotu  ");
    forms::WaitCursor busy;
    vtProgress(text);
    // vt__OpenPz calls vt__OpenTow, which would otherwise reset g_preparedSupplier to -1 and make
    // every later call repeat the whole fill.
    g_preparing = true;
    const bool failed = vt__OpenPz();
    g_preparing = false;
    if (failed) {
        // The supplier was noted before the tables were opened, so it has to be withdrawn here.
        g_preparedSupplier = -1;
        vtProgress(QString());
        return;
    }
    if (hTowPz != 0 && hDokument != 0 && hTowDok != 0 && hTowHurt != 0) {
        db4KeepState keepLots(hTowPz), keepDok(hDokument), keepLines(hTowDok);
        // The flush setting is remembered, set to 0 for the many appends and restored after the
        // indexing; an exit added in between would have to restore it too.
        const int flushing = cb::code4fileFlush(dbEngine, -1);
        cb::code4fileFlush(dbEngine, 0);
        const bool onlyUnsettled = (dokSettings.paramRobocze & kVtOnlyUnsettled) != 0;
        // A return to the head office is matched with receipts of kind J, one to a supplier with
        // kind P.
        const QString receiptKind = toHeadOffice ? QStringLiteral("J") : QStringLiteral("P");
        QString lotTag = QStringLiteral("TPzIDDT");
        // The goods id is passed as 0 and the same key serves as both ends of the range, which is
        // to take in the supplier's lots of all goods.
        const QString key = dbf4keyTPzIDDT(branch, supplier, 0);
        QString lastGoods;
        int walked = 0;
        // A filter left on either table could hide the receipt or the line sought below, and the
        // lot would be dropped.
        z4setFilterExpr(hDokument, QString());
        z4setFilterExpr(hTowDok, QString());
        for (std::int16_t r = z4setRange(hTowPz, RANGE_KEYS, lotTag, key, key); r == 0; r = z4skip(hTowPz, 1)) {
            if (++walked % 50 == 0) vtProgress(text + ut7spinner() + QStringLiteral("  "));
            const double ile = z4readDouble(hTowPz, PZ_ILE);
            const double roz = z4readDouble(hTowPz, PZ_ILEROZ);
            const double sold = z4readDouble(hTowPz, PZ_ILESPRZ);
            if (ile <= 0) continue;
            // With 10 delivered, 4 settled and 10 sold, a lot whose TYP begins with G is dropped
            // here, while one of another type is kept; 10 settled drops either.
            if (onlyUnsettled
                && (ile == roz || (z4readChars(hTowPz, PZ_TYP).startsWith(QLatin1Char('G')) && ile == sold)))
                continue;
            const QString idf = z4readChars(hTowPz, PZ_IDF);
            // The kind is part of the key, so a lot that came in on another kind of document is
            // passed over here.
            if (z4seek(hDokument, QStringLiteral("DokIDF"), idf + branch + receiptKind) != 0) continue;
            if (!global && z4readStr(hDokument, VD_IDM).toInt() != warehouse) continue;
            const QString poz = z4readChars(hTowPz, PZ_POZ);
            if (z4seek(hTowDok, QStringLiteral("TDokIdf"), branch + idf + poz) != 0) continue;
            if (z4appendStart(hVPz, 0) != 0) continue;
            const QString goods = z4readChars(hTowPz, PZ_IDT);
            z4blank(hVPz);
            // The record number leads from the row back to its lot in TOW_PZ.
            z4writeLong(z4recNo(hTowPz), hVPz, F_VP_LOT);
            z4writeChars(idf, hVPz, F_VP_IDF);
            z4writeChars(poz, hVPz, F_VP_POZ);
            z4writeChars(goods, hVPz, F_VP_IDT);
            z4writeDouble(ile, hVPz, F_VP_ILE);
            z4writeDouble(roz, hVPz, F_VP_SETTLED);
            z4writeDouble(sold, hVPz, F_VP_SOLD);
            z4writeChars(z4readChars(hDokument, VD_NUMER), hVPz, F_VP_NUMER);
            // TYP is four characters followed by the settlement code, so characters 5 to 7 are
            // that code.
            z4writeChars(z4readChars(hDokument, VD_TYP).mid(4, 3), hVPz, F_VP_TYP);
            z4writeDate(z4readDate(hDokument, VD_DATA), hVPz, F_VP_DATA);
            // The price comes from the receipt's line, which is why a lot without one was skipped
            // above.
            z4writeDouble(z4readDouble(hTowDok, VL_CENA), hVPz, F_VP_CENA);
            if (z4append(hVPz) <= 0) continue;
            // The lots come in goods order: each goods item is listed once.
            if (goods != lastGoods) {
                // Reached only after the lot was appended, so V_TOW lists no goods without a lot.
                // It is noted before the seek, so goods missing from TOW_HURT are not sought again
                // for each further lot.
                lastGoods = goods;
                if (z4seek(hTowHurt, QStringLiteral("ThIDT"), branch + goods) == 0) vt__AddTow(z4recNo(hTowHurt));
            }
        }
        QString none;
        // The range is taken off again, or later users of TOW_PZ would see only this supplier's
        // lots.
        z4setRange(hTowPz, RANGE_NONE, none, QString(), QString());
        vtProgress(text + QStringLiteral("(indeksowanie wyliczonych danych) "));
        vt__ClearPz();
        vt__ClearTow();
        cb::code4fileFlush(dbEngine, flushing);
    } else {
        // Without the source tables both lists are still indexed and opened, just empty.
        vt__ClearPz();
        vt__ClearTow();
    }
    vtProgress(QString());
}

// --- Cell texts -----------------------------------------------------------------------------------

QString vt__PzCellText(int field)
{
    if (hVPz == 0) return QString();
    switch (field) {
        case 25: return vtPzLines25();
        case 26: return vtPzLines26();
        case 27: {
            QString t = vtPriceText();
            const QString left = vtToReturn();
            // The empty line in between puts the remaining quantity on the third line of the cell.
            if (!left.isEmpty()) t += vtCrlf + vtCrlf + left;
            return t;
        }
        case 28: {
            QString t = vtPzLines26();
            const QString left = vtToReturn();
            if (!left.isEmpty()) t += vtCrlf + left;
            return t;
        }
        case 29: return vtPriceText() + vtCrlf + QStringLiteral("rozl: ") + vtQty(z4readDouble(hVPz, F_VP_SETTLED));
        case 30: return vtPzLines25() + vtCrlf + QStringLiteral("cena ") + vtPriceText();
        default: return QString();
    }
}

QString vt__TowCellText(int field)
{
    if (hVTow == 0) return QString();
    switch (field) {
        case 26: {
            const QString nrt = z4readStr(hVTow, VT_NRT);
            // A number longer than six characters is broken over two lines: "ABCDEFGHIJ" becomes
            // "ABCDEF" and "GHIJ".
            return nrt.size() > 6 ? nrt.left(6) + vtCrlf + nrt.mid(6) : nrt;
        }
        case 27: return z4readStr(hVTow, VT_NRT);
        // These three need the goods card and go on below; columns 26 and 27 are answered from
        // V_TOW alone.
        case 20:
        case 21:
        case 22: break;
        default: return QString();
    }
    if (!vtOnGoods()) return QString();
    // Returns before the stock is read, so column 21 sets no row picture.
    if (field == 21) return vtNameLines();
    const bool service = vtIsService();
    Money available, physical;
    // A service has no stock to ask for; both quantities stay zero and the texts below say
    // "(usługa)" instead.
    if (!service) vtStockOf(available, physical);
    vtRowPicture(field, available, physical, service);
    if (field == 22)
        return service ? QStringLiteral("(usługa)") : QStringLiteral("ilość: \n\r") + vtStockText(available, physical);
    // ut4TowCena prices the current goods card, which vtOnGoods has set to this row's item.
    const double price = ut4TowCena(OpenDok.retailPrices != 0, OpenDok.vatFromGross != 0);
    return vtNameLines() + vtCrlf + fm4money(fmValue(price)) + QStringLiteral(" zł ,")
        + (service ? QStringLiteral("(usługa)") : QStringLiteral(" ilość: ") + vtStockText(available, physical));
}

void vt__ResetForTests()
{
    // The handles are only forgotten, not closed, so a test must have closed its tables itself.
    hVTow = 0;
    hVPz = 0;
    g_towName = kVtTowName;
    g_preparedBranch.clear();
    g_preparedSupplier = g_preparedWarehouse = -1;
    g_lists = {};
    g_listHooks = {};
    g_enlarged = nullptr;
}
