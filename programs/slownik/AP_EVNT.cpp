/*
 * Supplies the twelve dictionary groups and their rules to the shared dictionary core. slInstall
 * hands the core two callbacks: sl4StartPhase, which does the work of a numbered start phase, and
 * sl4Event, which acts on events of the dictionary table. A typed cell goes through
 * sl4ValidateCell, the row being written through serviceFlagCheck and normalise, and afterWrite
 * then carries a stored change to other records. g_serviceChanged and g_globalEntry keep what was
 * noticed before the write until afterWrite uses it or a failed write clears it.
 */
#include "programs/slownik/AP_EVNT.h"

#include "uiext/MVTblFrm.h"
#include "uiext/MV_START.h"
#include "uiext/dictcore.h"

#include "trade/T3_TM.h"

#include "views/MV_G4.h"
#include "views/fwviews.h"
#include "views/g4editor.h"
#include "views/g4print.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/T3_DBUTL.h"
#include "data/dictionary.h"

#include "ui/LoadForm.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"

#include <cmath>
#include <vector>

const QString kSlSection = QStringLiteral("Słownik");

namespace {

const St7Seam kSeam{"SUITE_SL_FAULT", "SUITE_SL_TRACE"};

// Set by a test that has chosen the user itself; phase 1 then skips a4getUser.
bool g_userGiven = false;
bool g_warned = false; // the first edit's warning shown in this run
bool g_serviceChanged = false; // the row being written changes a goods group's service flag
std::int32_t g_globalEntry = 0; // the numbering scheme whose shared mark was typed (its record)

// Group numbers, not menu positions: the goods groups come first in the menu but are group 7.
constexpr int kGoodsGroups = 7, kContractorGroups = 6, kUnits = 3, kPayments = 2, kCashPoints = 12, kCurrencies = 10,
              kSettlement = 11, kVatRates = 26, kNumbering = 30;

// -1 in a flag word: editable by the administrator alone.
constexpr int A = -1;

// The catalogue in menu order; every definition has the core's default mark (field 4) and
// title (field 6) columns unless a column here replaces them.
const slDefinition kDefinitions[] = {
    {kGoodsGroups,
     "Grupy towarów",
     0,
     0,
     "SLOW_TX1",
     "",
     69,
     {{{6, "Grupy towarów", 2100, 0, 0},
       {7, "Marża %", 700, 1, 0},
       {8, "Symb.num.", 900, 0, 0},
       {5, "Usługa", 570, 2, 0}}}},
    {kContractorGroups, "Grupy kontrahentów", 0, 0, "SLOW_TX1", "", 68, {{{7, "odsetki karne %", 1200, 2, 0}}}},
    {kUnits,
     "Jednostki miary",
     0,
     0,
     "SLOW_NR",
     "",
     67,
     {{{6, "Jednostka", 1200, 0, 0}, {7, "Dokładność", 900, 1, 0}}}},
    {kPayments,
     "Rodzaje płatności",
     0,
     0,
     "SLOW_TX1",
     "",
     66,
     {{{5, "Gotówka", 660, 2, 0},
       {6, "Rodzaje płatności", 2100, 0, 0},
       {7, "Ile dni", 600, 1, 0},
       {8, "Rabat", 600, 0, 0}}}},
    {kCashPoints,
     "Stanowiska kasowe",
     0,
     0,
     "SLOW_TX1",
     "",
     73,
     {{{4, "", 0, 0, 0}, {6, "Stanowisko", 1500, 0, 0}, {7, "Symbol", 660, 0, 0}, {8, "Opis", 1500, 0, 0}}}},
    {8, "Konta dla należności", 0, 0, "SLOW_TX1", "", 63, {}},
    {5, "Środki transportu", 0, 0, "SLOW_TX1", "", 70, {}},
    {kCurrencies,
     "Kursy walut",
     1,
     0,
     "SLOW_NR",
     "",
     72,
     {{{4, "", 0, 0, 0}, {7, "ozn.", 500, 0, 0}, {8, "zł/1 walor", 900, 1, 0}}}},
    {kSettlement, "Grupy rozliczeniowe", 0, 0, "SLOW_NR", "", 74, {}},
    {0, "Nazwy oddziałów", 0, 0, "SLOW_NR", "", 0, {{{7, "ID", 450, 0, 0}}}},
    {kVatRates,
     "Stawki VAT",
     0,
     1,
     "SLOW_NR",
     "",
     0,
     {{{6, "Stawki vat", 2100, 0, 256}, {7, "Symbol", 600, 0, 16}, {8, "Procent", 600, 0, 16}}}},
    {kNumbering,
     "Numeracje dokumentów",
     1,
     1,
     "SLOW_NR",
     "SUBSTR(TEXT3,1,1)>'0'",
     61,
     {{{4, "", 0, 0, 0}, {6, "Dokument", 2100, 0, 16}, {7, "Schemat", 1500, 0, A}, {5, "Global", 510, 2, A}}}},
};

// The rights of editing and adding entries by group (after right 64); the numbering
// schemes' start number column follows the four above.
int groupRight(int group)
{
    // Group 0 never matches, so a definition without a group of its own gives 0, as does one whose
    // right is 0 (VAT rates). The caller then asks for right 64 alone.
    for (const slDefinition& d : kDefinitions)
        if (d.group == group && group > 0) return d.right;
    return 0;
}

dbHndl dict() { return slow4handle(); }

// The fraction is cut off, not rounded, and text after the number is dropped: "14 dni" gives "14".
QString wholeNumber(const QString& text) { return QString::number(std::int64_t(std::trunc(ut7val(text)))); }

// Text that fm4typedNumber yields no value for counts as 0.
double numberOf(const QString& text) { return fm4typedNumber(text).value_or(Money()).toDouble(); }

// A number in its shortest decimal form ("22", "0.15", "7.5").
QString shortest(double v, int decimals)
{
    QString t = QString::number(v, 'f', decimals);
    // Zeros are cut only behind a decimal point, so that "100" without decimals stays "100";
    // "22.0000" becomes "22." and then "22".
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0'))) t.chop(1);
        if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    }
    // A tiny negative value such as -0.00001 at four decimals ends up as "-0", which is given as
    // plain "0".
    return t == QLatin1String("-0") ? QStringLiteral("0") : t;
}

// Whatever is typed into a mark column is kept as "x"; blank text clears the mark.
QString mark(const QString& text) { return text.trimmed().isEmpty() ? QString() : QStringLiteral("x"); }

// The current row's cell of a field (the row being edited).
QString currentCell(int field) { return dc7Table > 0 ? g4getCell(dc7Table, field) : QString(); }

int startNumber(const QString& text3)
{
    // The number starts after the two leading characters: "2A250" gives 250. A missing, zero or
    // negative number counts as 1.
    const int n = int(ut7val(text3.mid(2)));
    return n <= 0 ? 1 : n;
}

// The schemes of the shown range whose counter letter is the entry's get its shared mark.
void spreadGlobalMark()
{
    // Cleared before the first return, so that a mark is spread at most once and a later write of
    // another row does not repeat it.
    const std::int32_t rec = g_globalEntry;
    g_globalEntry = 0;
    const dbHndl h = dict();
    if (h == 0 || rec <= 0) return;
    QString letter, flag;
    std::vector<int> others;
    {
        db4KeepState keep(h);
        if (z4go(h, rec) != 0) return;
        letter = z4readStr(h, 8).mid(1, 1);
        flag = z4readStr(h, 5);
        const int own = int(z4readLong(h, 3));
        // The second character of field 8 is the counter. One that is not a letter, such as "-",
        // is not shared between schemes, so there is nothing to spread.
        if (letter.isEmpty() || !letter[0].isLetter()) return;
        const QString branch = z4readStr(h, 1);
        z4setFilterExpr(h, QString());
        QString tag = QStringLiteral("SLOW_NR");
        if (z4setRange(h, 1, tag, slow4keyNr(branch, kNumbering, 1), slow4keyNr(branch, kNumbering, 998)) == 0
            && z4top(h) == 0) {
            do {
                const QString text3 = z4readStr(h, 8);
                const int nr = int(z4readLong(h, 3));
                // Takes the schemes with the same counter letter whose first character is above
                // "0", leaving out the entry itself and those whose mark already agrees. Their
                // numbers are only collected here, so no record changes while the range is being
                // walked.
                if (nr != own && text3.left(1) > QLatin1String("0") && text3.mid(1, 1) == letter
                    && z4readStr(h, 5).trimmed() != flag.trimmed())
                    others.push_back(nr);
            } while (z4skip(h, 1) == 0 && z4eof(h) == 0);
        }
    }
    for (int nr : others) slow4setText(flag, fl4.branchId, kNumbering, nr, 5);
    if (!others.empty() && g4tableDb(dc7Table) != 0) g4refresh(dc7Table);
}

// 32: the service flag of a goods group changed: asked first.
void serviceFlagCheck(dbHndl h)
{
    const QString cell = dc7rowCell(5);
    // Only blank against filled counts as a change. The record still holds the old flag at this
    // point, which is why the comparison has to come before the row is written.
    g_serviceChanged = cell.trimmed().isEmpty() != z4readStr(h, 5).trimmed().isEmpty();
    if (!g_serviceChanged || grpCurrent() != kGoodsGroups) return;
    const ib7Answer a = ib7show(
        36,
        QStringLiteral("Zmieniony został wskaźnik usługi dla grupy '") + dc7rowCell(6).trimmed()
            + QStringLiteral("'. Czy kontynuować?"),
        QStringLiteral("Zmiana wskaźnika usługi pociąga za sobą konieczność uaktualnienia róznych informacji "
                       "związanych z towarami z danej grupy. Operacja ta może trwać nawet kilka minut, jeżeli do "
                       "grupy przypisanych jest wiele towarów. Podczas uaktualniania informacji zalecane jest "
                       "powstrzymanie się od wystawiania dokumentów, oraz innych czasochłonnych operacji "
                       "obliczenowych."));
    // Anything but Yes takes the change back. As the cell and the record differ in blankness, the
    // opposite of the cell is the old flag: a typed "x" becomes blank again, a cleared cell gets
    // its "x".
    if (a == IB7_YES) return;
    g_serviceChanged = false;
    dc7setRowCell(5, cell.trimmed().isEmpty() ? QStringLiteral("x") : QString());
}

// 35: what is typed, as the group keeps it.
void normalise(dbHndl h)
{
    // Writes the record and the grid's row together, otherwise the grid would go on showing the
    // typed text instead of the stored one.
    auto put = [h](int field, const QString& text) {
        z4writeStr(text, h, field);
        dc7setRowCell(field, text);
    };
    const QString text2 = z4readStr(h, 7).trimmed();
    switch (grpCurrent()) {
        case kPayments: put(7, wholeNumber(text2)); break;
        case kUnits: {
            const double n = std::trunc(ut7val(text2));
            // The precision must lie between 0 and 3; anything else becomes 0, so "5" is stored as
            // "0" and "3" stays.
            put(7, n >= 0 && n <= 3 ? QString::number(int(n)) : QStringLiteral("0"));
            break;
        }
        case kContractorGroups: put(7, sl4RateText(text2)); break;
        case kSettlement:
            if (!text2.isEmpty()) put(7, QStringLiteral("x"));
            break;
        case kCashPoints:
            // An empty symbol is made from the first three characters of the name in capitals; a
            // typed symbol is left as it is.
            if (text2.isEmpty()) put(7, z4readStr(h, 6).trimmed().left(3).toUpper());
            break;
        case kVatRates: {
            const double percent = numberOf(z4readStr(h, 8));
            const QString p = shortest(percent, 4);
            put(8, p);
            // The symbol follows the percentage: 8 gives "8%". It is kept only at 0 percent when
            // it is filled and itself reads as 0, so that different zero rates can have their own
            // symbols. An empty symbol at 0 percent becomes "0%".
            if (!(percent == 0 && !text2.isEmpty() && numberOf(text2) == 0)) put(7, p + QLatin1Char('%'));
            break;
        }
        default: break;
    }
}

// 36: the consequences of a stored change for other records.
void afterWrite(dbHndl h)
{
    if (g_serviceChanged && grpCurrent() == kGoodsGroups) {
        // The flag is cleared before the goods are updated, so one confirmed change starts one
        // update. Number and service flag are read from the stored record, after normalise and the
        // write.
        g_serviceChanged = false;
        std::int16_t nr = 0;
        bool service = false;
        {
            db4KeepState keep(h);
            nr = std::int16_t(z4readLong(h, 3));
            service = !z4readStr(h, 5).trimmed().isEmpty();
        }
        du4updateGroupGoods(nr, service);
    }
    // A flag noticed in another group must not survive to the next write of a goods group.
    g_serviceChanged = false;
    if (g_globalEntry > 0) spreadGlobalMark();
}

void editBegins(int16 code, int16& result)
{
    g4holdEditor();
    // Right 64 is asked first and its lack gives 1; the lack of the group's own right gives -1.
    // With both present result stays as it came.
    if (!a4checkRight(64)) {
        result = 1;
    } else if (const int right = groupRight(grpCurrent()); right > 0 && !a4checkRight(std::int16_t(right))) {
        result = -1;
    }
    // Starting a new entry shows no warning and does not use up the one for the run. g_warned is
    // set before the box opens, so an edit beginning meanwhile does not show it again.
    if (code != EVNT_EDIT_BEGIN || g_warned) return;
    g_warned = true;
    suiteBeep();
    ib7setNext(0, 0, QStringLiteral("TXSTART"));
    ib7show(64, QStringLiteral("Edycja danych słownika."),
            QStringLiteral("Uwaga!. Poprawienie istniejących danych słownikowych może doprowadzić do niezgodności "
                           "pomiędzy wystawionymi dokumentami i zestawieniami, a dokumentami i zestawieniami "
                           "pamiętanymi przez system (jeżeli poprawiane dane zostały już gdzieś użyte)"));
}

} // namespace

namespace slseam {
void giveUser(bool given) { g_userGiven = given; }
void resetForTests()
{
    g_userGiven = false;
    g_warned = false;
    g_serviceChanged = false;
    g_globalEntry = 0;
}
} // namespace slseam

const slDefinition* sl4definitions(int& count)
{
    count = int(std::size(kDefinitions));
    return kDefinitions;
}

QString sl4NumberingMask(const QString& typed)
{
    // "FV" becomes "#N/FV" and then "#N/FV #R", while "#N/#M" already has both parts and stays.
    // The test for the second part accepts any one of #R, #M and #D.
    QString m = typed.trimmed();
    if (m.isEmpty()) return QStringLiteral("#N/#M.#R");
    if (!m.contains(QLatin1String("#N"))) m.prepend(QStringLiteral("#N/"));
    if (!m.contains(QLatin1String("#R")) && !m.contains(QLatin1String("#M")) && !m.contains(QLatin1String("#D")))
        m += QStringLiteral(" #R");
    return m;
}

QString sl4RateText(const QString& typed)
{
    // Rounded to four decimals, and a negative rate becomes 0: "-2" gives "0%".
    const double v = std::round(numberOf(typed) * 10000) / 10000;
    return shortest(v < 0 ? 0 : v, 4) + QLatin1Char('%');
}

void sl4DefineGroups()
{
    // Stands in for the -1 flag of a column: 0 leaves it editable, 256 locks it for users without
    // right 0.
    const int administrator = a4hasRight(0) ? 0 : 256;
    grpInit(int(std::size(kDefinitions)));
    int n = 0;
    for (const slDefinition& d : kDefinitions) {
        // The first argument is the menu position, counted separately from the group number.
        // grpAddCol and grpSetView name no group, so they have to follow the grpAdd of their
        // definition.
        grpAdd(++n, d.group, QString::fromUtf8(d.title), d.fixedExtra, 0, d.options);
        for (const slColumn& c : d.columns)
            if (c.field > 0)
                grpAddCol(c.field, QString::fromUtf8(c.title), c.width, c.align, 0, QString(),
                          c.flags == A ? administrator : c.flags);
        // Column 11 is not stored by itself: sl4Event computes it from field 8, and
        // sl4ValidateCell puts a typed number back there.
        if (d.group == kNumbering) grpAddCol(11, QStringLiteral("Num.startowy"), 1200, 1, 0, QString(), administrator);
        grpSetView(QString::fromUtf8(d.tag), QString::fromUtf8(d.filter));
    }
}

int sl4StartPhase(int phase)
{
    switch (phase) {
        case 1: {
            // A nonzero answer from a4getUser or a missing right 60 ends the phase with 1, before
            // the load form appears.
            if ((!g_userGiven && a4getUser() != 0) || !a4checkRight(60)) return 1;
            g4reportMask = 64;
            LoadStart(7);
            return 0;
        }
        case 3:
            sl4DefineGroups();
            if (MVTblFrm* w = dc7Window()) w->setProperty("HelpContextID", 900);
            return 0;
        case 4: {
            slow4fillDefaults();
            z4closeAll();
            // After z4closeAll the old handles refer to no open table, so they are zeroed before
            // opening again.
            hTowHurt = hTowMag = 0;
            // The three tables are needed together. If one fails to open, the rest are closed too
            // and the whole set is tried again, up to twenty times or until the program's end has
            // been called.
            for (int pass = 0; pass < 20 && !appEndCalled(); ++pass) {
                const bool open
                    = slow4open(0) != 0 && dbf4openTowHurt(hTowHurt, 0) != 0 && dbf4openTowMag(hTowMag, 0) != 0;
                kSeam.note(QStringLiteral("open SLOWNIK %1 TOW_HURT %2 TOW_MAG %3")
                               .arg(slow4handle())
                               .arg(hTowHurt)
                               .arg(hTowMag));
                if (open) {
                    if (kSeam.fault("engine-error")) z4errorCode(-70);
                    if (dc7engineErrorEnds()) kSeam.note(QStringLiteral("tables error"));
                    return 0;
                }
                z4closeAll();
                hTowHurt = hTowMag = 0;
            }
            return 0;
        }
        case 6: return a4hasRight(64) ? 0 : 4;
        case 7:
            LoadEnd();
            kSeam.note(QStringLiteral("running"));
            return 0;
        default: return 0;
    }
}

std::int16_t sl4ValidateCell(int field)
{
    const QString typed = evntS[0];
    switch (grpCurrent()) {
        case kPayments:
            if (field == 7)
                evntS[1] = wholeNumber(typed);
            else if (field == 8)
                evntS[1] = fm4numText(typed) + QLatin1Char('%');
            else if (field == 5)
                evntS[1] = mark(typed);
            else
                return 0;
            return 2;
        case kGoodsGroups:
            if (field == 8)
                evntS[1] = typed.left(3);
            else if (field == 5)
                evntS[1] = mark(typed);
            else
                return 0;
            return 2;
        case kCurrencies:
            if (field != 8) return 0;
            evntS[1] = fm4money(fmValue(typed));
            return 2;
        case kNumbering: {
            if (field == 7) {
                evntS[1] = sl4NumberingMask(typed);
                return 2;
            }
            if (field == 5) {
                const QString text3 = currentCell(8);
                // Characters sorting before "A", such as "-", mean the scheme has no counter to
                // share. The typed mark is replaced by blank and the user is told why.
                if (text3.mid(1, 1) < QLatin1String("A")) {
                    evntS[1] = QString();
                    suiteBeep();
                    g4holdEditor();
                    ib7msg(QStringLiteral("Dla danego typu dokumentu ustawienie numeracji globalnej nie jest możliwe!"),
                           16);
                    return 2;
                }
                evntS[1] = mark(typed);
                // Only the record number is remembered here. The other schemes are changed after
                // this row has been stored, and a failed write forgets it.
                if (forms::Grid* g = dc7Window() ? dc7Window()->DTable1 : nullptr)
                    g_globalEntry = g4rowRecNo(dc7Table, g->row());
                return 2;
            }
            if (field == 11) {
                int n = int(ut7val(typed));
                if (n <= 0) n = 1;
                evntS[1] = QString::number(n);
                // Keeps the two leading characters and replaces the number behind them: "2A1" with
                // 250 typed becomes "2A250". Shorter text is padded with "-", so that the number
                // still begins at the third character, where startNumber reads it.
                g4setCell(currentCell(8).left(2).leftJustified(2, QLatin1Char('-')) + QString::number(n), dc7Table, 8);
                return 2;
            }
            return 0;
        }
        default: return 0;
    }
}

void sl4Event(int16& code, int16& source, int16& handle, int16& result)
{
    (void)source;
    const dbHndl h = handle;
    // Zero is ruled out separately, because the dictionary's own handle is 0 while it is not open.
    const bool dictionary = h != 0 && h == dict();
    if (!dictionary) return;
    switch (code) {
        case EVNT_EDIT_BEGIN:
        case EVNT_APPEND_BEGIN: editBegins(code, result); break;
        case EVNT_TEXT_CHANGED:
            // Field 4 is the default mark, which has right 65 to itself.
            if (evntI[2] == 4) {
                g4holdEditor();
                if (!a4checkRight(65)) result = 1;
            }
            break;
        case EVNT_C7_VALIDATE:
        case EVNT_C7_NODEF:
        case EVNT_FLD_NODEF: result = sl4ValidateCell(evntI[2]); break;
        case EVNT_WRITE_EDITED: serviceFlagCheck(h); break;
        case EVNT_WRITE_FIELDS: normalise(h); break;
        case EVNT_WRITE_DONE: afterWrite(h); break;
        case EVNT_WRITE_FAILED:
            // Nothing was stored, so the pending consequences are dropped; otherwise the next
            // successful write would carry them out.
            g_serviceChanged = false;
            g_globalEntry = 0;
            break;
        case EVNT_VFIELD_READ:
            if (evntI[2] == 11)
                evntS[1] = grpCurrent() == kNumbering ? QString::number(startNumber(z4readStr(h, 8))) : QString();
            break;
        default: break;
    }
}

void slInstall(AppEndProc end)
{
    // Both callbacks are registered before dc7Install sets up the core.
    dc7setVariant(kSlSection, sl4StartPhase, sl4Event);
    dc7Install(std::move(end));
    // A goods group's service flag reaches its goods' stock records through the stock engine.
    tm4RegisterFlagsWriter();
    st7installTableParts();
}

bool slStart(bool wholeProgram) { return dc7Start(wholeProgram); }

int slMain(int argc, char** argv) { return dc7main(argc, argv, "slownik", slInstall); }
