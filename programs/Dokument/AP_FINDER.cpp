/*
 * Keeps the list of recently viewed documents, fills and runs the finder list in the main window,
 * and shows the FindFind search window. The parts share the state g, the array fnd__Hist and the
 * pointer g_find, which the window's constructor sets and its destructor clears. A search goes
 * from the window's controls into fndConditions, through fnd__Plan into an index tag, a key range
 * and a filter, and from there onto DOKUMENT and the list. fnd__ListInit has to run before the
 * list can open, since it registers the list and the event hooks; while g.list is 0 the list calls
 * are skipped.
 */
#include "programs/Dokument/DOK_SAVE.h"
#include "programs/Dokument/AP_FINDER.h"

#include "programs/Dokument/AA_INIT.h"
#include "programs/Dokument/AP_EVENT.h"
#include "programs/Dokument/DOK_FORM.h"
#include "programs/Dokument/DOK_KIND.h"
#include "programs/Dokument/DOK_TOWP.h"
#include "programs/Dokument/DokSmall.h"
#include "programs/Dokument/MVTblFrm.h"
#include "programs/Dokument/SetDruk.h"
#include "programs/Dokument/settings.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/T3_DEF.h"
#include "trade/dokkinds.h"
#include "trade/opendok.h"
#include "ui/MV_CR_KB.h"
#include "ui/MV_FLH1.h"
#include "ui/MV_FRM.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"
#include "views/MV_C7.h"
#include "views/MV_LL7.h"

#include "platform/forms/grid.h"
#include "platform/forms/panel3d.h"
#include "platform/forms/screen.h"

#include <QPointer>

// Slots 1 to kHistEntries hold the entries, oldest first. Slot 0 stays unused, because the number
// 0 means "all" in fnd__HistRemove and "no entry" in entryOfLine. A rec of 0 marks a free slot.
std::array<fndHistEntry, kHistEntries + 1> fnd__Hist{};

namespace {

// DOKUMENT, MAGAZYNY and OSOBY fields read here.
enum : int {
    F_DOK_IDLAN = 1,
    F_DOK_IDDK = 5,
    F_DOK_IDM = 7,
    F_DOK_RDOK = 8,
    F_DOK_TYP = 9,
    F_DOK_FLAGS = 10,
    F_DOK_NUMER = 11,
    F_DOK_DATA = 14,
    F_DOK_SNETTO = 16,
    F_DOK_SBRUTTO = 17,
    F_DOK_CDATAP = 21,
    F_DOK_CDE = 27,
    F_DOK_GE = 31,
};
enum : int { F_MG_IDM = 2, F_MG_INDEKS = 3, F_MG_NAZWA = 4, F_MG_KODMIASTO = 6 };
enum : int { F_OS_IDDK = 2, F_OS_NAZWA = 4 };

// What the finder remembers between calls. There is one copy, g, so the cell texts, the list and
// the search all see the same values.
struct FinderState {
    // The list handle from ll7addDef; 0 until fnd__ListInit has run.
    std::int16_t list = 0;
    QString title;
    bool searchResult = false;
    // Works once: the next fnd__ShowList leaves the present filter and range alone and resets this
    // flag.
    bool keepFilter = false;
    QString keptFilter;
    // Set once the panel and the grid have been given their place, so later shows don't move them
    // again.
    bool placed = false;
    // The row whose column 2 was computed last.
    QString rowKind, rowTyp;
};
FinderState g;
// A QPointer turns null when the window is destroyed, so the functions that fill and clear the
// viewed list can test it and do nothing without a window.
QPointer<FindFind> g_find;

DokTblFrm* mainWin() { return mainWindowExists() ? &mainWindow() : nullptr; }

// Gives null both without a main window and for a control that isn't there; callers have to test
// the result.
forms::Control* ctl(const QString& name, int index)
{
    DokTblFrm* w = mainWin();
    return w ? w->control(name, index) : nullptr;
}

QString lines(const QString& a, const QString& b) { return a + QStringLiteral("\r\n") + b; }

QString moneyText(dbHndl h, int field) { return fm4money(fmValue(z4readDouble(h, field))); }

// The display date of a date field or of a five-digit day number.
QString dateOf(dbHndl h, int field) { return fm4dateText(z4readDate(h, field)); }

// An id of 0 or less, a closed table and an unknown warehouse give an empty name, and then town is
// left as the caller had it. The seek moves the current row of MAGAZYNY, hence the keep object
// created before it.
QString warehouseName(const QString& branch, std::int32_t idm, QString* town = nullptr)
{
    if (hMagazyny == 0 || idm <= 0) return QString();
    db4KeepState keep(hMagazyny);
    if (z4seek(hMagazyny, QStringLiteral("MgIDM"), dbf4keyMgIDM(branch, idm)) != 0) return QString();
    if (town) *town = z4readStr(hMagazyny, F_MG_KODMIASTO);
    return z4readStr(hMagazyny, F_MG_NAZWA);
}

void setDokRange(const QString& tag, std::int16_t mode, const QString& from, const QString& to)
{
    if (hDokument == 0) return;
    QString t = tag;
    z4setRange(hDokument, mode, t, from, to);
}

} // namespace

// --- The viewed list ----------------------------------------------------------------------

void fnd__HistRemove(int n)
{
    // Zero or a negative number empties the whole list, so a caller that means one entry must rule
    // out 0 first, as fnd__HistClear does.
    if (n <= 0) {
        fnd__Hist.fill(fndHistEntry{});
        return;
    }
    if (n > kHistEntries) return;
    // The later entries move down one slot, which keeps the order and leaves no gap. The last slot
    // is then cleared, as it would otherwise hold a copy of its neighbour.
    for (int i = n; i < kHistEntries; ++i) fnd__Hist[size_t(i)] = fnd__Hist[size_t(i + 1)];
    fnd__Hist[kHistEntries] = fndHistEntry{};
}

void fnd__HistRemoveDok(std::int32_t rec)
{
    // This guard also keeps the loop finite: a rec of 0 would match a free slot, and removing that
    // only shifts another free slot into the same place.
    if (rec <= 0) return;
    // After a removal the index stays, because the next entry has moved into this slot. With the
    // same rec in slots 2 and 3, the second one is found when slot 2 is looked at again.
    for (int i = 1; i <= kHistEntries;)
        if (fnd__Hist[size_t(i)].rec == rec)
            fnd__HistRemove(i);
        else
            ++i;
}

void fnd__HistAdd(std::int32_t rec, const QString& text)
{
    if (rec <= 0) return;
    // A document seen again loses its old place and goes to the end, so it's listed once and
    // counts as the newest.
    fnd__HistRemoveDok(rec);
    int slot = 1;
    while (slot <= kHistEntries && fnd__Hist[size_t(slot)].rec != 0) ++slot;
    // With no free slot the oldest entry, in slot 1, is dropped; the rest move down and the last
    // slot becomes free for the new one.
    if (slot > kHistEntries) {
        fnd__HistRemove(1);
        slot = kHistEntries;
    }
    fnd__Hist[size_t(slot)] = fndHistEntry{rec, text};
}

namespace {
// Two digits with a leading zero: entry 3 is stored under "Hist03".
QString histKey(int n) { return QStringLiteral("Hist%1").arg(n, 2, 10, QLatin1Char('0')); }
} // namespace

void fnd__HistWrite()
{
    const QString file = app_iniFile();
    // Free slots are written too, as "0,", so that entries removed since the last write don't come
    // back from the file.
    for (int n = 1; n <= kHistEntries; ++n) {
        const fndHistEntry& e = fnd__Hist[size_t(n)];
        ut7iniPut(kDokSection, histKey(n), QString::number(e.rec) + QLatin1Char(',') + e.text, file);
    }
    // Record numbers mean something only within one set of tables, so the data folder is stored
    // with them and fnd__HistRead compares it.
    ut7iniPut(kDokSection, QStringLiteral("HistDir"), fl4.dataFolder, file);
}

void fnd__HistRead()
{
    const QString file = app_iniFile();
    // A list saved for another data folder is not read, since its record numbers would point at
    // unrelated documents. The list in memory is then left as it is.
    if (ut7iniGet(kDokSection, QStringLiteral("HistDir"), QString(), file) != fl4.dataFolder.trimmed()) return;
    for (int n = 1; n <= kHistEntries; ++n) {
        const QStringList items = ut7iniGet(kDokSection, histKey(n), QString(), file).split(QLatin1Char(','));
        fndHistEntry& e = fnd__Hist[size_t(n)];
        // A missing key splits into one empty item, which gives rec 0, a free slot.
        e.rec = std::int32_t(ut7val(items.value(0)));
        e.text = items.value(1).trimmed();
    }
}

void fnd__HistFill()
{
    FindFind* f = g_find;
    if (!f) return;
    f->LastDoks->clear();
    QString refs;
    if (hDokument != 0) {
        // z4go below moves the current row of DOKUMENT, which the finder list uses as well, so the
        // table's state is kept for the length of the loop.
        db4KeepState keep(hDokument);
        for (int n = 1; n <= kHistEntries; ++n) {
            const fndHistEntry& e = fnd__Hist[size_t(n)];
            // Free slots and records that can't be reached are left out of the window but stay in
            // fnd__Hist. A line number therefore doesn't tell the slot number.
            if (e.rec <= 0 || z4go(hDokument, e.rec) != 0) continue;
            const QString number = z4readStr(hDokument, F_DOK_TYP).startsWith(QLatin1Char('S'))
                ? QStringLiteral("(bez zatw.)")
                : z4readStr(hDokument, F_DOK_NUMER);
            f->LastDoks->addItem(df4kindText(z4readStr(hDokument, F_DOK_RDOK), 1) + QStringLiteral("  ") + number
                                     + QLatin1Char('\t') + e.text,
                                 0);
            refs.prepend(QString::number(n) + QLatin1Char(','));
        }
    }
    f->LastDoksRefs->setCaption(refs);
    if (f->LastDoks->listCount() > 0) f->LastDoks->setListIndex(0);
}

namespace {
// The viewed-list entry of a line of LastDoks.
int entryOfLine(const FindFind& f, int line)
{
    if (line < 0) return 0;
    // A line beyond the end, or the empty piece after the last comma, gives 0, which callers take
    // as no entry.
    return f.LastDoksRefs->caption().split(QLatin1Char(',')).value(line).toInt();
}
} // namespace

void fnd__HistClear(int which)
{
    // A nonzero argument removes the chosen line, 0 removes all after a question. The window is
    // filled anew each time, because a removal renumbers the slots behind it.
    FindFind* f = g_find;
    if (!f) return;
    if (which != 0) {
        const int line = f->LastDoks->listIndex();
        const int n = entryOfLine(*f, line);
        if (n <= 0) return;
        fnd__HistRemove(n);
        fnd__HistFill();
        const int count = f->LastDoks->listCount();
        // The choice stays on the same line number, which now holds the next older document, or
        // moves to the last line when the end was removed.
        if (count > 0) f->LastDoks->setListIndex(std::min(line, count - 1));
    } else {
        if (ib7ask(QStringLiteral("Czy potwierdzasz usunięcie wszystkich dokumentów z listy?"), 36) != IB7_YES) return;
        fnd__HistRemove(0);
        fnd__HistFill();
    }
    // With nothing left to choose, the "viewed list" condition is unticked and locked, so OK can't
    // pick an entry that is gone.
    if (f->LastDoks->listCount() == 0) {
        f->DokCheck[3]->setValue(0);
        f->DokCheck[3]->setEnabled(false);
    }
}

// --- The finder list ----------------------------------------------------------------------

std::int16_t fnd__ListHandle() { return g.list; }
QString fnd__ListTitle() { return g.title; }
void fnd__SetListTitle(const QString& title) { g.title = title; }
void fnd__KeepFilter() { g.keepFilter = true; }
bool fnd__SearchResult() { return g.searchResult; }
void fnd__ClearSearchResult() { g.searchResult = false; }
void fnd__ClearFilterText() { g.keptFilter.clear(); }

void fnd__ListInit()
{
    if (auto* grid = dynamic_cast<forms::Grid*>(ctl(QStringLiteral("LibList"), 2))) {
        grid->setColWidth(0, 2);
        grid->setColAlignment(4, 2);
    }
    // The definition is bound to hDokument, so the table has to be open before this call. The
    // returned handle goes into g.list, on which the later opening and closing of the list depend.
    g.list = ll7addDef(hDokument, QStringLiteral("DokTyp"), 1, 6945, 1001224);
    ll7setLook(g.list, 9, 0, 2, 0xFFFFFF, 0);
    ll7setPanel(g.list, 2);
    const struct {
        int field, width;
    } cols[] = {{73, 1}, {70, 1600}, {71, 2500}, {74, 1100}, {72, 1675}};
    // Fields 70 to 74 are answered by fnd__CellText. Their order matters: field 70 stands before
    // 71, 74 and 72, which use the kind and type that it stores.
    for (int i = 0; i < 5; ++i) ll7addCol(g.list, std::int16_t(i + 1), cols[i].field, cols[i].width, {}, {});
    dokEventLists.finder = g.list;
    // fnd__OpenChosen answers true when no document was opened, so the hook gives -1 in that case
    // and 0 once a document has been taken.
    dokEventCalls().finderChosen = [](std::int32_t rec) -> std::int16_t { return fnd__OpenChosen(rec) ? -1 : 0; };
    dokEventCalls().finderClosed = [] { fnd__ListClosed(); };
    dokEventCalls().searchPanelShown = [] { return fnd__IsListShown(); };
}

QString fnd__CellText(int field)
{
    const dbHndl h = hDokument;
    if (h == 0) return QString();
    switch (field) {
        case 45: {
            const QString n = z4readStr(h, F_DOK_NUMER);
            return n.isEmpty() ? QStringLiteral("(niezatwierdzony)") : n;
        }
        // Also stores the row's kind and type in g. Fields 71, 72 and 74 read them from there and
        // not from the table, so 70 must be worked out first for each row; otherwise they would
        // describe the row before.
        case 70: {
            g.rowKind = z4readStr(h, F_DOK_RDOK);
            g.rowTyp = z4readChars(h, F_DOK_TYP);
            QString t = df4kindText(g.rowKind, 0);
            // For kind K the third character of the type tells the variant: a type "ZK+" adds " +"
            // to the name.
            if (g.rowKind == QLatin1String("K")) t += QLatin1Char(' ') + g.rowTyp.mid(2, 1);
            if (g.rowKind == QLatin1String("$")) return t;
            // A type beginning with Z marks an approved document, which shows its number; the
            // others show "(bez zatw.)" in its place.
            const QString second = g.rowTyp.startsWith(QLatin1Char('Z')) ? QLatin1Char(' ') + z4readStr(h, F_DOK_NUMER)
                                                                         : QStringLiteral(" (bez zatw.)");
            return lines(t, second);
        }
        case 71: {
            const QString branch = z4readChars(h, F_DOK_IDLAN);
            const std::int32_t idm = z4readLong(h, F_DOK_IDM);
            const std::int32_t iddk = z4readLong(h, F_DOK_IDDK);
            // For kinds O and Y the IDDK field holds a second warehouse, not a contractor, so both
            // lines are looked up in MAGAZYNY. The picture number, 0 for O and 1 for Y, tells the
            // two kinds apart.
            if (g.rowKind == QLatin1String("O") || g.rowKind == QLatin1String("Y")) {
                const QString a = warehouseName(branch, idm).left(23);
                ll7setRowPic(3, 11, 0, g.rowKind == QLatin1String("O") ? 0 : 1);
                return lines(a, warehouseName(branch, iddk));
            }
            if (g.rowKind == QLatin1String("K")) {
                QString town;
                const QString name = warehouseName(branch, idm, &town);
                return lines(QStringLiteral("mag:  ") + name, town);
            }
            // For the remaining kinds IDDK is a contractor. If it is 0 or isn't found, the name
            // line stays empty and the warehouse is still shown, except for kind $, which has the
            // name alone.
            QString t;
            if (iddk != 0 && hOsoby != 0) {
                db4KeepState keep(hOsoby);
                if (z4seek(hOsoby, QStringLiteral("DkIDDK"), dbf4keyDkIDDK(branch, iddk)) == 0)
                    t = z4readStr(hOsoby, F_OS_NAZWA);
            }
            if (g.rowKind == QLatin1String("$")) return t;
            return lines(t, QStringLiteral(" (mag:  ") + warehouseName(branch, idm) + QLatin1Char(')'));
        }
        case 72: {
            const QString k = g.rowKind;
            // The length test is needed because contains() is true for an empty text; a row
            // without a kind would otherwise be shown as "(nd)".
            if (k.size() == 1 && QStringLiteral("IUQX").contains(k)) return QStringLiteral(" (nd)");
            if (k.size() == 1 && QStringLiteral("OEHZL9YM").contains(k)) return QString();
            // A document of kind K shows amounts only when the third character of its type is "+".
            if (k == QLatin1String("K") && g.rowTyp.mid(2, 1) != QLatin1String("+")) return QString();
            if (k == QLatin1String("$"))
                return lines(QStringLiteral("do zapłaty:"), QStringLiteral("  ") + moneyText(h, F_DOK_SBRUTTO));
            return lines(QStringLiteral("Netto:  ") + moneyText(h, F_DOK_SNETTO),
                         QStringLiteral("Brutto: ") + moneyText(h, F_DOK_SBRUTTO));
        }
        case 73: return QString::number(z4recNo(h));
        case 74: {
            if (g.rowKind == QLatin1String("$")) return lines(QStringLiteral("data płatn."), dateOf(h, F_DOK_CDATAP));
            QString first;
            if (!g.rowTyp.startsWith(QLatin1Char('Z'))) {
                // An unapproved document shows when it was saved.
                const QString ge = z4readStr(h, F_DOK_GE);
                first = QLatin1Char('(') + fnd__SaveTimeText(ge) + QLatin1Char(')');
            } else {
                first = dateOf(h, F_DOK_DATA);
            }
            // Only the first character of the flags counts, read as a digit, and its lowest bit
            // marks an archived document: "3" gives "archiwum", "2" gives the CDE date. Anything
            // that isn't a digit reads as 0.
            const int flags = z4readChars(h, F_DOK_FLAGS).left(1).toInt();
            const QString other = (flags & 1) != 0 ? QStringLiteral("archiwum") : dateOf(h, F_DOK_CDE);
            // The second line is left out when it would repeat the first, that is, when both dates
            // of an approved document are equal. The save time of an unapproved one stands in
            // brackets and so differs from the date below it.
            return other != first ? lines(first, QLatin1Char('(') + other + QLatin1Char(')')) : first;
        }
        case 75: {
            const QString n = z4readStr(h, F_DOK_NUMER);
            // A document without a number is dated by CDE, one with a number by DATA.
            return n.isEmpty() ? dateOf(h, F_DOK_CDE) : dateOf(h, F_DOK_DATA);
        }
        case 76: return df4kindText(z4readStr(h, F_DOK_RDOK), 1);
        default: return QString();
    }
}

QString fnd__SaveTimeText(const QString& ge)
{
    // The hour and the minute packed one character each: 23:00, 9:05.
    return QString::number(ut7unpackNum(ge.left(1))) + QLatin1Char(':')
        + QStringLiteral("%1").arg(ut7unpackNum(ge.mid(1)), 2, 10, QLatin1Char('0'));
}

void fnd__LayoutColumns(forms::Form& form)
{
    auto* grid = form.get<forms::Grid>(QStringLiteral("LibList"), 2);
    if (!grid) return;
    const int gw = grid->width();
    // Column 2 gets 23 percent of the grid and column 3 what remains after column 2 and the 2845
    // kept for the others. A grid 10000 wide gives 2300 and 10000 - 2845 - 2300 = 4855. A narrow
    // grid would make this negative, hence the lower limit of 1.
    const int c2 = gw * 23 / 100;
    grid->setColWidth(2, c2);
    grid->setColWidth(3, std::max(1, gw - 2845 - c2));
    const int px = forms::Screen::twipsPerPixelX();
    const int gl = grid->left();
    // The pictures follow the columns: number 2 starts at the grid's left edge, number 0 where
    // column 3 begins and number 1 where column 4 begins. The widths must therefore be set before
    // this point.
    if (auto* i2 = form.get<forms::Image>(QStringLiteral("LibImage"), 2)) i2->setLeft(gl);
    if (auto* i0 = form.get<forms::Image>(QStringLiteral("LibImage"), 0))
        i0->setLeft(gl + grid->colWidth(0) + grid->colWidth(1) + c2 + 2 * px);
    if (auto* i1 = form.get<forms::Image>(QStringLiteral("LibImage"), 1))
        i1->setLeft(gl + grid->colWidth(0) + grid->colWidth(1) + c2 + grid->colWidth(3) + px);
    if (auto* tlo = form.get<forms::Label>(QStringLiteral("Tlo3"))) tlo->setWidth(gw);
}

void fnd__ShowButtons(bool show)
{
    app_HideProgress();
    DokTblFrm* w = mainWin();
    if (!w) return;
    // Button 1 is left out on purpose of this loop and keeps its state.
    for (int i : {0, 2, 3, 4, 5}) {
        w->InfoButton[i]->setVisible(show);
        w->InfoButton[i]->setEnabled(show);
    }
}

bool fnd__IsListShown()
{
    forms::Control* p = ctl(QStringLiteral("LibPanel"), 2);
    return p && p->visible();
}

std::int32_t fnd__PointedRec()
{
    if (fnd__IsListShown()) {
        auto* grid = qobject_cast<forms::Grid*>(ctl(QStringLiteral("LibList"), 2));
        // A row above fixedRows() is a heading and has no record, so the answer is 0.
        if (!grid || grid->row() < grid->fixedRows()) return 0;
        return ll7rowRecord(*grid, grid->row());
    }
    return OpenDok.recNo;
}

void fnd__ShowList()
{
    DokTblFrm* w = mainWin();
    if (!w) return;
    forms::WaitCursor wait;
    // The open document is emptied before anything else, and this has already happened if the
    // function returns below for want of the panel or the grid.
    dok__SetEmpty();
    app_SetDokMode(-1);
    forms::Control* panel = ctl(QStringLiteral("LibPanel"), 2);
    forms::Control* grid = ctl(QStringLiteral("LibList"), 2);
    forms::Control* doc = w->Panel[1];
    if (!panel || !grid) return;
    if (!g.placed) {
        g.placed = true;
        // The list lies on the form; the document panel inside the main area.
        panel->move(doc->left() + w->Panel[0]->left(), doc->top() + w->Panel[0]->top(), doc->width(), doc->height());
        forms::Control* img = ctl(QStringLiteral("LibImage"), 1);
        const int top = img ? img->height() : 0;
        if (forms::Control* frame = ctl(QStringLiteral("LibFrame"), 2))
            frame->move(45, top, std::max(0, panel->width() - 120), std::max(0, panel->height() - 345));
        grid->move(60, top + 15, std::max(0, panel->width() - 150), std::max(0, panel->height() - 375));
    }
    panel->setVisible(true);
    // fnd__OpenChosen disables this box when it opens a document, so it has to be enabled again
    // before it can take the focus.
    w->FndSrc->setEnabled(true);
    if (w->FndSrc->visible()) w->FndSrc->setFocus();
    w->FndSrc->setText(QString());
    w->setCaption(QStringLiteral("Dokumenty - SOLVANTA"));
    // fnd__KeepFilter asks for one show with the filter and range untouched. Otherwise the kept
    // filter is set, and a range that was in force is marked RANGE_BACK_IN; a mode of 0 means
    // there is none to bring back.
    if (g.keepFilter) {
        g.keepFilter = false;
    } else if (hDokument != 0) {
        z4setFilterExpr(hDokument, g.keptFilter);
        dbRange& r = dbRanges[size_t(hDokument)];
        if (r.mode != 0) r.mode = RANGE_BACK_IN;
        if (g.list != 0) ll7resetTag(g.list);
    }
    if (hMagazyny != 0) z4setFilterExpr(hMagazyny, QString());
    fnd__ShowButtons(false);
    // Opened only after the filter and the range mode are settled, so that the rows read on
    // opening already obey them.
    if (g.list != 0) ll7boxOpen(g.list, *w->FndSrc, -1);
    c7clearRecord(1, hDokument);
    fnd__LayoutColumns(*w);
    panel->setEnabled(true);
    // The document panel is hidden last, when the list panel already stands in its place.
    doc->setVisible(false);
}

void fnd__ShowDokPanel()
{
    DokTblFrm* w = mainWin();
    if (!w) return;
    // The document panel is made visible before the list closes, so the main area isn't left empty
    // in between.
    if (!w->Panel[1]->visible()) w->Panel[1]->setVisible(true);
    if (fnd__IsListShown() && g.list != 0) ll7boxClose(g.list, *w->FndSrc);
}

// Opens the row chosen in the list; a rec below 1 asks for a new document of the current kind.
// Returns false once a document has been taken and true when nothing was opened. The search box is
// disabled together with each false.
bool fnd__OpenChosen(std::int32_t rec)
{
    DokTblFrm* w = mainWin();
    ut7lockUpdate(w);
    bool result = true;
    // A function and not a stored value, because app_NewDok and app_LoadDok may change OpenDok
    // between the tests. A clear lowest bit of dokFlags counts as an open document.
    auto documentOpen = [] { return (OpenDok.dokFlags & 1) == 0; };
    if (rec < 1) {
        // The right to create is looked up for a type made of "S" and the kind, the letter of a
        // document not yet approved.
        if (dok__ParseFlags(dok__FlagsOf(QStringLiteral("S") + dokKind.kind)).canNew != 0) {
            app_NewDok(dokKind.kind, 0, -1);
            // app_NewDok may end without a document, so success is read from OpenDok; otherwise
            // the result stays true.
            if (documentOpen()) {
                result = false;
                if (w) w->FndSrc->setEnabled(false);
            }
        }
    } else {
        dokFormWrite(QStringLiteral("0"), 2);
        if (hDokument != 0 && z4go(hDokument, rec) == 0) {
            // Kind $ rows appear in the list but can't be opened here: the user gets a message and
            // the result stays true.
            if (z4readStr(hDokument, F_DOK_RDOK) != QLatin1String("$")) {
                app_LoadDok(rec);
                result = false;
                if (w) w->FndSrc->setEnabled(false);
            } else {
                suiteBeep();
                ib7msg(QStringLiteral("Należności mogą być przeglądane i edytowane w aplikacji NALEŻNOŚCI..."), 16);
            }
        }
    }
    if (w && documentOpen() && !w->Panel[1]->visible()) w->Panel[1]->setVisible(true);
    ut7unlockUpdate(w);
    return result;
}

void fnd__ListClosed()
{
    c7setFocus(1, hDokument, 46);
    if (hDokument != 0) z4setFilterExpr(hDokument, QString());
    fnd__ShowButtons(true);
}

// --- The search -----------------------------------------------------------------------------

fndPlan fnd__Plan(const fndConditions& c)
{
    // Turns the conditions into an index tag, the two ends of a key range and a filter for what
    // the key can't express. The key covers as much as possible, since a range narrows the rows
    // through the index, while a filter has to test each row it meets.
    fndPlan p;
    const bool kind = !c.kind.isEmpty(), period = c.period();
    QStringList parts;
    auto warehousePart = [&] {
        if (c.warehouse != 0) parts << QStringLiteral(" .AND. val(DOK.IDM)=") + QString::number(c.warehouse);
    };
    auto periodPart = [&] {
        if (!c.from.isEmpty()) parts << QStringLiteral(" .AND. DOK.DATA>=STOD('") + c.from + QStringLiteral("')");
        if (!c.to.isEmpty()) parts << QStringLiteral(" .AND. DOK.DATA<=STOD('") + c.to + QStringLiteral("')");
    };
    if (c.contractor != 0) {
        p.tag = QStringLiteral("DokIddk");
        // The key runs branch, contractor, kind, date, so dates can bound the range only when the
        // kind is known.
        if (kind) {
            p.lower = dbf4keyDokIddk(c.branch, c.contractor, c.kind, c.from);
            p.upper = dbf4keyDokIddk(c.branch, c.contractor, c.kind, c.to);
            warehousePart();
        } else {
            // Without a kind both ends are the same key of branch and contractor, and the period
            // has to go into the filter.
            p.lower = p.upper = dbf4keyDokIddk(c.branch, c.contractor, QString(), QString());
            warehousePart();
            periodPart();
        }
    } else if (c.warehouse != 0) {
        if (kind) {
            p.tag = QStringLiteral("DokMTyp");
            p.lower = dbf4keyDokMTyp(c.branch, c.warehouse, c.kind, c.from);
            p.upper = dbf4keyDokMTyp(c.branch, c.warehouse, c.kind, c.to);
        } else if (!period) {
            p.tag = QStringLiteral("DokMTyp");
            p.lower = p.upper = dbf4keyDokMTyp(c.branch, c.warehouse, QString(), QString());
        } else {
            // A warehouse and a period without a kind: the date index bounds the period and the
            // warehouse is filtered, because in DokMTyp the kind stands ahead of the date.
            p.tag = QStringLiteral("DokCzas");
            p.lower = c.from;
            p.upper = c.to;
            warehousePart();
        }
    } else if (!period) {
        p.tag = QStringLiteral("DokTyp");
        // With the kind empty too, the key holds just the branch, which takes all kinds of
        // documents in it.
        p.lower = p.upper = dbf4keyDokTyp(c.branch, c.kind, QString());
    } else if (kind) {
        p.tag = QStringLiteral("DokTyp");
        p.lower = dbf4keyDokTyp(c.branch, c.kind, c.from);
        p.upper = dbf4keyDokTyp(c.branch, c.kind, c.to);
    } else {
        p.tag = QStringLiteral("DokCzas");
        p.lower = c.from;
        p.upper = c.to;
    }
    p.filter = parts.join(QString());
    // Each part begins with the 7 characters " .AND. ", and the first one must lose them to give a
    // valid expression: warehouse 3 alone turns " .AND. val(DOK.IDM)=3" into "val(DOK.IDM)=3".
    if (p.filter.size() >= 7) p.filter.remove(0, 7);
    return p;
}

FindFind* findFindShown() { return g_find; }

bool dokFormHas(int field)
{
    const c7Binding* b = c7binding(1, hDokument);
    // A field counts as present when the binding of the form maps it to something other than 0.
    // The bounds are tested before the map is read, as the field number comes from the caller.
    return hDokument != 0 && b && field > 0 && field < int(b->fieldMap.size()) && b->fieldMap[size_t(field)] != 0;
}

void dokFormWrite(const QString& text, int field)
{
    if (dokFormHas(field)) c7writeJ(text, 1, hDokument, field);
}

QString dokFormRead(int field) { return dokFormHas(field) ? c7readJ(1, hDokument, field) : QString(); }

FindFind::FindFind() : forms::Form(QStringLiteral("FindFind"))
{
    g_find = this;
    setCaption(QStringLiteral("Wyszukiwanie dokumentów"));
    setBorderStyle(forms::borderStyle::FixedDialog);
    Panel = add<forms::Panel3D>(QStringLiteral("Panel"), 0);
    Panel->move(0, 0, 6720, 5400);
    // Only texts 0, 1 and 4 and dates 1 and 2 are created below; the other places stay null and
    // must not be used.
    for (auto*& t : DokText) t = nullptr;
    for (auto*& d : DokData) d = nullptr;
    // The index of a check box fixes its meaning throughout the window and in fnd__Search: 0
    // number, 1 contractor, 2 period, 3 viewed list, 4 warehouse. The text boxes share the index
    // of their check.
    const char* checks[5] = {"Pokaż dokument o &numerze:", "dla &kontrahenta:", "z &okresu od dnia:",
                             "Pokaż dokument z &listy przeglądanych (zapamiętanych)", "z &magazynu:"};
    const int checkTop[5] = {150, 3690, 4080, 540, 4470};
    for (int i = 0; i < 5; ++i) {
        DokCheck[i] = add<forms::CheckBox>(QStringLiteral("DokCheck"), i, Panel);
        DokCheck[i]->setCaption(QString::fromUtf8(checks[i]));
        DokCheck[i]->move(i == 0 || i == 3 ? 120 : 360, checkTop[i], i == 3 ? 6480 : (i == 0 ? 2880 : 2040), 285);
    }
    const struct {
        int index;
        const char* field;
        int left, top, width;
    } texts[] = {{0, "045,DOKUMENT", 3060, 120, 3540},
                 {1, "NAZWA,OSOBY", 2460, 3660, 4140},
                 {4, "NAZWA,MAGAZYNY", 2460, 4440, 4140}};
    for (const auto& t : texts) {
        DokText[t.index] = add<forms::TextBox>(QStringLiteral("DokText"), t.index, Panel);
        forms::TextBox* box = DokText[t.index];
        box->setDataField(QString::fromLatin1(t.field));
        box->setTag(QStringLiteral("C7<C 0, 0, 0, 0, 0, 0><P 0,0>"));
        box->move(t.left, t.top, t.width, 300);
        const int index = t.index;
        box->onChange = [this, box, index] {
            c7change(*box);
            // Typing ticks the matching condition and clearing the text unticks it. While the
            // rules themselves change the texts, inRules_ stops this, or they would set off one
            // another.
            if (inRules_) return;
            DokCheck[index]->setValue(box->text().trimmed().isEmpty() ? 0 : 1);
        };
        box->onGotFocus = [box] { c7gotFocus(*box); };
        box->onLostFocus = [box] { c7lostFocus(*box); };
    }
    LastDoks = add<forms::ListBox>(QStringLiteral("LastDoks"), Panel);
    LastDoks->move(360, 870, 6240, 1620);
    LastDoks->onClick = [this] {
        if (LastDoks->listIndex() >= 0 && DokCheck[3]->enabled()) DokCheck[3]->setValue(1);
    };
    LastDoks->onDblClick = [this] {
        if (!DokCheck[3]->enabled()) return;
        DokCheck[3]->setValue(1);
        command(QStringLiteral("=OK"));
    };
    const char* clear[2] = {"Usuń z listy wszystkie...", "Usuń z listy wskazany dokument"};
    for (int i = 0; i < 2; ++i) {
        HistClear[i] = add<forms::CommandButton>(QStringLiteral("HistClear"), i, Panel);
        HistClear[i]->setCaption(QString::fromUtf8(clear[i]));
        HistClear[i]->move(i == 1 ? 360 : 3540, 2550, 3060, 330);
        // The button index is the argument: 0 removes all entries, 1 the chosen one.
        HistClear[i]->onClick = [i] { fnd__HistClear(i); };
    }
    TypLabel = add<forms::Label>(QStringLiteral("TypLabel"), Panel);
    TypLabel->setCaption(QStringLiteral("&Wyszukaj dokumenty:"));
    TypLabel->move(120, 3180, 2040, 255);
    DokTyp = add<forms::ComboBox>(QStringLiteral("DokTyp"), Panel);
    DokTyp->addItem(QStringLiteral("Dokumenty wg zakładki"));
    DokTyp->addItem(QStringLiteral("Wszystkie dokumenty"));
    DokTyp->move(2460, 3120, 4140, 315);
    DokData[1] = add<forms::DatePicker>(QStringLiteral("DokData"), 1, Panel);
    DokData[1]->move(2460, 4050, 1560, 315);
    DoLabel = add<forms::Label>(QStringLiteral("DoLabel"), Panel);
    DoLabel->setCaption(QStringLiteral("&do dnia:"));
    DoLabel->move(4140, 4095, 840, 255);
    DokData[2] = add<forms::DatePicker>(QStringLiteral("DokData"), 2, Panel);
    DokData[2]->move(5040, 4050, 1560, 315);
    for (int i : {1, 2})
        DokData[i]->onChange = [this] {
            if (!inRules_) DokCheck[2]->setValue(1);
        };
    const char* tags[2] = {"FB<C=OK><K KEY_RETURN,1><M 3,0><H 230>", "FB<C=ANULUJ><K KEY_ESCAPE,0><M 3,1><H 231>"};
    for (int i = 0; i < 2; ++i) {
        msgFBut[i] = add<forms::Image>(QStringLiteral("msgFBut"), i);
        msgFBut[i]->setTag(QString::fromLatin1(tags[i]));
        kbfshowButton(*msgFBut[i]);
    }
    LastDoksRefs = add<forms::Label>(QStringLiteral("LastDoksRefs"));
    LastDoksRefs->setVisible(false);
    ll7addPanel(*this, 0);
    fr7setupForm(*this, kFindFindNumber);
    // Looked up after fr7setupForm, since the label isn't created in this constructor; command()
    // writes the answer of the window into it.
    KeyCode = get<forms::Label>(QStringLiteral("KeyCode"));
    for (int i = 0; i < 5; ++i) {
        DokCheck[i]->onClick = [this, i] { checkChanged(i); };
        if (i == 0 || i == 1 || i == 4)
            DokCheck[i]->onKeyPress = [this, i](int& a) {
                // A printable character typed on a check box goes into its text box as the first
                // character, with the caret behind it, and setting it to 0 stops the box from
                // handling it again. Space (32) and control keys pass on, so Space can still tick
                // the box.
                if (a <= 32) return;
                forms::TextBox* box = DokText[i];
                box->setFocus();
                box->setText(QString(QChar(a)));
                box->setSelStart(1);
                a = 0;
            };
    }
    // The handler present so far is kept and called for all other keys; replacing it outright
    // would lose what was attached before.
    auto keys = onKeyDown;
    onKeyDown = [keys](int& k, int& s) {
        // Ctrl+X: the contractor text search.
        if (k == 'X' && s == 2) {
            k = 0;
            if (dokEventCalls().menuCommand) dokEventCalls().menuCommand(QStringLiteral("PARTYFIND"));
            return;
        }
        if (keys) keys(k, s);
    };
    onLoad = [this, loaded = onLoad] {
        if (loaded) loaded();
        kb7formLoad(*this);
        cr7formLoad(*this);
        ft7formLoad(*this);
        c7formLoad(*this);
        if (auto* grid = get<forms::Grid>(QStringLiteral("LibList"), 0)) grid->setColWidth(0, 1);
        const int frameW = width() - scaleWidth();
        const int frameH = height() - scaleHeight();
        const int bw = msgFBut[0]->width();
        setWidth(frameW + Panel->width() + bw + 120);
        setHeight(Panel->height() + frameH);
        int top = 120;
        for (forms::Image* b : msgFBut) {
            b->move(Panel->width() + 60, top);
            b->setVisible(true);
            top += b->height() + 60;
        }
        if (DokTblFrm* m = mainWin())
            move(m->left() + m->Panel[1]->left() + 1000, m->top() + (m->height() - m->scaleHeight()) + 750);
        // The preset values below would otherwise tick conditions through the change handlers, so
        // the rules are off until they are in.
        inRules_ = true;
        if (hMagazyny != 0 && OpenDok.IDM > 0
            && z4seek(hMagazyny, QStringLiteral("MgIDM"), dbf4keyMgIDM(fl4.branchId, OpenDok.IDM)) == 0) {
            DokText[4]->setText(z4readStr(hMagazyny, F_MG_NAZWA));
            DokCheck[4]->setValue(1);
        }
        DokCheck[2]->setValue(0);
        DokTyp->setListIndex(0);
        const QDate today = fm4dateValue(fm4today()) > 0 ? QDate::fromString(fm4today(), QStringLiteral("yyyyMMdd"))
                                                         : QDate::currentDate();
        // A period of the last seven days up to today is only offered: its check box stays
        // unticked, and changing a date ticks it.
        DokData[1]->setValue(today.addDays(-7));
        DokData[2]->setValue(today);
        inRules_ = false;
        // The warehouse name put in above opens its drop-down list; the window opens without it.
        dokCloseOpenList(*this);
        KeyCode->setCaption(QString());
    };
    onActivate = [this, act = onActivate] {
        if (act) act();
        LastDoks->setFocus();
    };
    onUnload = [this, unloading = onUnload](int& cancel) {
        if (unloading) unloading(cancel);
        c7clearConnections(kFindFindNumber);
        c7formUnload(*this);
        kb7formUnload(*this);
        cr7formUnload(*this);
    };
}

FindFind::~FindFind()
{
    // Cleared only if it still points here, so that a window made later isn't forgotten when an
    // older one goes.
    if (g_find == this) g_find = nullptr;
}

void FindFind::checkChanged(int index)
{
    if (inRules_) return;
    const int value = DokCheck[index]->value();
    // A refused change is turned back with inRules_ set, because setting the value would otherwise
    // call this function again.
    if (!ft7canCheck(*DokCheck[index], value)) {
        inRules_ = true;
        DokCheck[index]->setValue(value == 1 ? 0 : 1);
        inRules_ = false;
        return;
    }
    inRules_ = true;
    if (value == 1) {
        auto uncheck = [this](std::initializer_list<int> which) {
            for (int i : which) DokCheck[i]->setValue(0);
        };
        // Number (0) and viewed list (3) each name a single document, so they exclude every other
        // condition. Contractor, period and warehouse may be combined and exclude just those two.
        if (index == 0) {
            LastDoks->setListIndex(-1);
            uncheck({1, 2, 3, 4});
        } else if (index == 3) {
            uncheck({0, 1, 2, 4});
            DokText[0]->setText(QString());
        } else {
            LastDoks->setListIndex(-1);
            uncheck({0, 3});
            DokText[0]->setText(QString());
        }
    }
    // A condition on the viewed list needs a chosen line, as fnd__Search drops it without one; the
    // first line is taken.
    if (index == 3 && LastDoks->listIndex() < 0 && LastDoks->listCount() > 0) LastDoks->setListIndex(0);
    inRules_ = false;
}

bool FindFind::command(const QString& command)
{
    QString c = command.startsWith(QLatin1Char('=')) ? command.mid(1) : command;
    c = c.toUpper();
    auto closeList = [this] { return dokCloseOpenList(*this); };
    if (c == QLatin1String("OK")) {
        closeList();
        KeyCode->setCaption(QStringLiteral("OK"));
        // The window is hidden and not unloaded, because fnd__Search still reads its controls
        // afterwards.
        hide();
        return true;
    }
    if (c == QLatin1String("ANULUJ")) {
        // The first cancel only closes an open drop-down list; the window goes when there was none
        // to close.
        if (!closeList()) {
            KeyCode->setCaption(QStringLiteral("NO"));
            hide();
        }
        return true;
    }
    return false;
}

void fnd__Search()
{
    if (hDokument == 0) return;
    // The search window needs DOKUMENT without filter and range, so the present state is saved
    // here and put back once the window has been answered, whether confirmed or not.
    const std::int16_t state = db4StateSave(hDokument);
    auto f = std::make_unique<FindFind>();
    f->load();
    // Needs the window to exist already, because fnd__HistFill reaches it through g_find.
    fnd__HistFill();
    const bool any = f->LastDoks->listCount() > 0;
    f->DokCheck[3]->setEnabled(any);
    if (!any) f->DokCheck[3]->setValue(0);
    z4setFilterExpr(hDokument, QString());
    setDokRange(QStringLiteral("DokTyp"), RANGE_NONE, QString(), QString());
    g.title.clear();
    f->DokCheck[0]->setValue(0);
    forms::Screen::setMousePointer(forms::mousePointer::Default);
    ut7showForm(*f, 1);
    z4setFilterExpr(hDokument, QString());
    db4StateLoad(state);
    if (!f->confirmed()) {
        f->unload();
        return;
    }
    forms::WaitCursor wait;
    // A ticked condition without a value is dropped, so it neither narrows the search nor leads to
    // a seek with an empty text.
    if (f->DokText[0]->text().trimmed().isEmpty()) f->DokCheck[0]->setValue(0);
    if (f->DokText[4]->text().trimmed().isEmpty()) f->DokCheck[4]->setValue(0);
    if (f->LastDoks->listIndex() < 0) f->DokCheck[3]->setValue(0);

    if (f->DokCheck[0]->value() == 1) {
        // The text is copied before unload(), after which the controls are not read any more.
        const QString text = f->DokText[0]->text().trimmed();
        f->unload();
        if (z4seek(hDokument, QStringLiteral("DokNumer"), text.toUpper()) != 0) {
            suiteBeep();
            ib7note(QStringLiteral("W kartotece nie figuruje dokument o numerze ") + text);
            return;
        }
        // The record number is taken at once, before the panel calls get a chance to move the
        // table.
        const std::int32_t rec = z4recNo(hDokument);
        fnd__ShowDokPanel();
        app_LoadDok(rec);
        return;
    }
    if (f->DokCheck[3]->value() == 1) {
        const int n = entryOfLine(*f, f->LastDoks->listIndex());
        f->unload();
        if (n < 1 || n > kHistEntries) return;
        fnd__ShowDokPanel();
        app_LoadDok(fnd__Hist[size_t(n)].rec);
        return;
    }

    fndConditions c;
    c.branch = fl4.branchId;
    if (f->DokTyp->listIndex() != 1) c.kind = dokKind.kind;
    QString title;
    if (f->DokCheck[2]->value() == 1) {
        c.from = fm4dateFromText(fm4dateShort(fmValue(f->DokData[1]->value())));
        c.to = fm4dateFromText(fm4dateShort(fmValue(f->DokData[2]->value())));
        title += QStringLiteral(", z okresu od ") + fm4dateText(c.from) + QStringLiteral(" do ") + fm4dateText(c.to);
    }
    // A warehouse name that isn't found adds no condition and no title text. One that is found
    // also sets the branch, as warehouse ids are looked up together with it.
    if (f->DokCheck[4]->value() == 1 && hMagazyny != 0) {
        const QString name = f->DokText[4]->text().trimmed();
        if (z4seek(hMagazyny, QStringLiteral("MgNAZWA"), name.toUpper()) == 0) {
            c.warehouse = z4readLong(hMagazyny, F_MG_IDM);
            c.branch = z4readChars(hMagazyny, 1);
            title += QStringLiteral(", z magazynu ") + QString::number(z4readLong(hMagazyny, F_MG_INDEKS));
        }
    }
    const QString who = f->DokText[1]->text().trimmed();
    if (f->DokCheck[1]->value() == 1 && !who.isEmpty() && hOsoby != 0) {
        // First a row whose name agrees with the text is sought. Failing that, the row where the
        // plain seek leaves the table is taken unless it is the end of the file, so an incomplete
        // name can still lead to a contractor. Its branch replaces the one set by the warehouse.
        if (z4seekField(hOsoby, QStringLiteral("DkNAZWA"), who.toUpper(), F_OS_NAZWA, who) != 0)
            z4seek(hOsoby, QStringLiteral("DkNAZWA"), who.toUpper());
        if (z4eof(hOsoby) == 0) {
            c.contractor = z4readLong(hOsoby, F_OS_IDDK);
            c.branch = z4readChars(hOsoby, 1);
            title += QStringLiteral(", dla kontrahenta '") + z4readStr(hOsoby, F_OS_NAZWA) + QLatin1Char('\'');
        }
    }
    f->unload();
    f.reset();
    const fndPlan p = fnd__Plan(c);
    g.title = (c.kind.isEmpty() ? QStringLiteral("Wszytskie dokumenty ") : df4kindText(c.kind, 4)) + title;
    DokTblFrm* w = mainWin();
    if (w) {
        w->FndSrc->setText(QString());
        if (w->FndSrc->enabled() && w->FndSrc->visible()) w->FndSrc->setFocus();
    }
    z4setFilterExpr(hDokument, p.filter);
    if (!p.lower.isEmpty() || !p.upper.isEmpty()) {
        setDokRange(p.tag, RANGE_KEYS, p.lower, p.upper);
        // Set after the range call, which was given RANGE_KEYS, so that it isn't overwritten.
        dbRanges[size_t(hDokument)].mode = RANGE_KEEP;
    } else {
        setDokRange(p.tag, RANGE_NONE, QString(), QString());
    }
    g.searchResult = true;
    forms::Control* panel = ctl(QStringLiteral("LibPanel"), 2);
    // The panel is hidden while the list changes its index and reads the new rows, and shown again
    // when it's ready.
    if (panel) panel->setVisible(false);
    if (g.list != 0) {
        ll7setTag(g.list, p.tag);
        if (w) ll7boxOpen(g.list, *w->FndSrc, 0);
    }
    if (panel) panel->setVisible(true);
}

void fnd__ResetForTests()
{
    // Puts back the viewed list and the finder state, including the list handle, so fnd__ListInit
    // has to run again before the list can be opened.
    fnd__Hist.fill(fndHistEntry{});
    g = FinderState{};
}
