/*
 * Posts the current month's documents into the ledger in three stages: a scan puts record numbers
 * into tb4PostList, the window flips their signs as the user ticks, and the run posts the positive
 * ones. The list and its key tb4PostListKey are globals shared by the stages, so ticks survive a
 * refill for as long as the key matches. tb4AutoPostCommand sets the order: drop the old key, show
 * the window, check the month, scan again, open the posting, run, then commit or roll back. The
 * settings code at the end fills the option word and the register table that posting and the
 * options window share.
 */
#include "programs/taxbook/AutoKsieguj.h"

#include "programs/taxbook/AP_INIT.h"
#include "programs/taxbook/TbEdit.h"
#include "programs/taxbook/TbTblFrm.h"
#include "programs/taxbook/TbViews.h"

#include "trade/T3_MAG.h"
#include "trade/T3_TAXBOOK.h"
#include "trade/T_TRANS.h"
#include "trade/dokfields.h"

#include "views/g4editor.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DEF.h"
#include "data/T3_DBF.h"
#include "data/T_PROJ.h"

#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"

#include "platform/forms/panel3d.h"
#include "platform/forms/screen.h"
#include "platform/text/ini.h"

#include <QDate>
#include <QFontMetrics>
#include <QWidget>
#include <cstdlib>

const QString kTbCommonSection = QStringLiteral("Księga PR");
tb4Period tb4LastPosted;
std::vector<std::int32_t> tb4PostList;
tb4ScanKey tb4PostListKey;

namespace {

// Measures in twips. The folded height must stay below the 2000 that unfolded() tests, and
// kListTop + kListHeight + 195 must reach it.
constexpr int kFoldedHeight = 1290;
constexpr int kListTop = 1200;
constexpr int kListHeight = 3600;
constexpr int kClientWidth = 7200;
constexpr int kSideLeft = 4440;
constexpr int kSideWidth = 2580;

// Takes the first eight characters, so a value with more text after the date still reads; an
// unreadable one gives an invalid QDate, which storedOf turns into an empty string.
QDate dateOf(const QString& stored) { return QDate::fromString(stored.left(8), QStringLiteral("yyyyMMdd")); }
QString storedOf(const QDate& d) { return d.toString(QStringLiteral("yyyyMMdd")); }

// The kind bit of the list's filter mask; 0 for a kind the posting does not take.
int kindBit(const QString& kind)
{
    // The bits follow the order of the CheckDok boxes, since filterMask sets 1 << i for box i: a
    // new kind or a moved box has to change both. The run also relies on 16 to recognise
    // purchases.
    if (kind == QLatin1String("G")) return 1;
    if (kind == QLatin1String("B")) return 2;
    if (kind == QLatin1String("V") || kind == QLatin1String("R")) return 4;
    if (kind == QLatin1String("A") || kind == QLatin1String("C")) return 8;
    if (kind == QLatin1String("D") || kind == QLatin1String("T")) return 16;
    return 0;
}

// The current month "yyyymm01" and its last day.
QString monthFirst() { return tb4Month.left(6) + QStringLiteral("01"); }
// Dates in this form sort as plain text, so the month's limits can be compared as strings
// throughout.
QString monthLast() { return fm4monthEnd(monthFirst()); }

// The short date of a "yyyymmdd" key, empty for an empty or unreadable one.
QString shortDate(const QString& stored) { return stored.trimmed().isEmpty() ? QString() : fm4dateText(stored); }

QString lastPostedText()
{
    // Half a period is not worth showing: with either end missing the label stays blank.
    if (tb4LastPosted.from.isEmpty() || tb4LastPosted.to.isEmpty()) return QString();
    return QStringLiteral("Ostatnio księgowany okres: ") + shortDate(tb4LastPosted.from) + QStringLiteral(" - ")
        + shortDate(tb4LastPosted.to);
}

void readLastPosted()
{
    const QString file = tb4CommonIni();
    tb4LastPosted.from = ut7iniGet(kTbCommonSection, QStringLiteral("Data_1"), QString(), file, false);
    tb4LastPosted.to = ut7iniGet(kTbCommonSection, QStringLiteral("Data_2"), QString(), file, false);
}

// Before-images of the control rows the run changes: the month's sums row (made when
// missing) and each day's collective retail entry.
bool journalControlRows()
{
    // A row that cannot be had or logged ends the preparation at once, and tb4RunAutoPost then
    // posts nothing.
    const std::int32_t sums = tb4SumsRow(tb4Company, monthFirst(), 0, true);
    if (sums <= 0 || tr4LogRec(hKpir, sums) != 0) return false;
    const QString last = monthLast();
    // Walks the month day by day, 20240201 to 20240229 giving 29 rounds; the test for an empty day
    // ends the loop should the date step yield nothing.
    for (QString day = monthFirst(); !day.isEmpty() && day <= last; day = fm4addDays(day, 1)) {
        // A day without a collective entry returns no positive number and has nothing to log, so
        // it is passed over and is not a failure.
        const std::int32_t daily = tb4DailyRetailEntry(tb4Company, day, false);
        if (daily > 0 && tr4LogRec(hKpir, daily) != 0) return false;
    }
    return true;
}

} // namespace

QString tb4CommonIni() { return fl4.dataFolder + QStringLiteral("Common.ini"); }

// --- The window ---------------------------------------------------------------------------

AutoKsiegujFrm::AutoKsiegujFrm()
    : SettingsForm(QStringLiteral("AutoKsieguj"), QString(), kAutoPostForm,
                   "FB <C OK> <H 50> <M 1,0> <K KEY_RETURN,1><- 51>",
                   "FB<C ANULUJ> <H 51> <M 1,1> <K KEY_ESCAPE,0> <- 51> ", kClientWidth, kFoldedHeight)
{
    setControlBox(false);
    setKeyPreview(true);
    // Panel[0] fills the window and becomes the parent of Panel[1], the part that folds, so it has
    // to be made first.
    for (int i = 0; i < 2; ++i) {
        Panel[i] = add<forms::Panel3D>(QStringLiteral("Panel"), i, i == 0 ? nullptr : Panel[0]);
        Panel[i]->setCaption(QString());
        Panel[i]->setBevelOuter(i == 0 ? 0 : 1);
    }
    Panel[0]->move(0, 0, kClientWidth, kFoldedHeight);
    Label1 = add<forms::Label>(QStringLiteral("Label1"), -1, Panel[0]);
    // placePickers searches this text for " od" and for the last "do" and measures the blanks
    // between them; a new wording must keep both words.
    Label1->setCaption(QStringLiteral("&Księguj dokumenty od                          do"));
    Label1->move(120, 195, 5000, 255);
    LabelDo = add<forms::Label>(QStringLiteral("LabelDo"), -1, Panel[0]);
    LabelDo->setCaption(QStringLiteral("do"));
    DataOd = add<forms::DatePicker>(QStringLiteral("DataOd"), -1, Panel[0]);
    DataDo = add<forms::DatePicker>(QStringLiteral("DataDo"), -1, Panel[0]);
    placePickers();
    LastKs = add<forms::Label>(QStringLiteral("LastKs"), -1, Panel[0]);
    LastKs->move(120, 600, kClientWidth - 240, 255);
    DokButton = add<forms::CommandButton>(QStringLiteral("DokButton"), -1, Panel[0]);
    DokButton->move(120, 870, 2400, 330);
    DokButton->onClick = [this] { fold(!unfolded()); };

    Panel[1]->move(60, kListTop, kClientWidth - 120, kListHeight);
    DokList = add<forms::ListBox>(QStringLiteral("DokList"), -1, Panel[1]);
    DokList->setStyle(1);
    DokList->move(60, 60, 4260, kListHeight - 120);
    // A tick is kept in two places, the sign in tb4PostList and the sign in the line's item data,
    // and both are changed here. Fills and mass ticking raise suppress_ so that they do not pass
    // through this handler.
    DokList->onItemCheck = [this](int item) {
        if (suppress_ || item < 0) return;
        tb4ListMark(std::abs(DokList->itemData(item)), DokList->selected(item));
        DokList->setItemData(
            item, DokList->selected(item) ? std::abs(DokList->itemData(item)) : -std::abs(DokList->itemData(item)));
    };
    Label2 = add<forms::Label>(QStringLiteral("Label2"), -1, Panel[1]);
    Label2->setCaption(QStringLiteral("Pokazuj w liście:"));
    Label2->move(kSideLeft, 60, kSideWidth, 255);
    const char* kinds[5] = {"Paragony", "Korekty paragonów", "Faktury i Rachunki", "Korekty faktur i rachunków",
                            "Dowody i korekty zakupów"};
    for (int i = 0; i < 5; ++i) {
        CheckDok[i] = add<forms::CheckBox>(QStringLiteral("CheckDok"), i, Panel[1]);
        CheckDok[i]->setCaption(QString::fromUtf8(kinds[i]));
        CheckDok[i]->move(kSideLeft, 330 + i * 300, kSideWidth, 285);
        // Receipts start out hidden and the other four kinds shown. The value is set before
        // onClick is attached, so no refresh follows from it.
        CheckDok[i]->setValue(i == 0 ? 0 : 1);
        CheckDok[i]->onClick = [this] {
            if (!suppress_) RefreshList();
        };
    }
    const char* options[3] = {"&Wszystkie dokumenty", "Tylko &zaznaczone", "Tylko &niezaznaczone"};
    for (int i = 0; i < 3; ++i) {
        OptionDok[i] = add<forms::OptionButton>(QStringLiteral("OptionDok"), i, Panel[1]);
        OptionDok[i]->setCaption(QString::fromUtf8(options[i]));
        OptionDok[i]->move(kSideLeft, 1920 + i * 300, kSideWidth, 285);
        OptionDok[i]->onClick = [this] {
            if (!suppress_) RefreshList();
        };
    }
    // The handler is attached by now, but Panel[0] still has its folded height, so a RefreshList
    // started from here returns at once.
    OptionDok[0]->setValue(true);
    const char* sel[2] = {"Zaznacz wszystko", "Odznacz wszystko"};
    for (int i = 0; i < 2; ++i) {
        SelButton[i] = add<forms::CommandButton>(QStringLiteral("SelButton"), i, Panel[1]);
        SelButton[i]->setCaption(QString::fromUtf8(sel[i]));
        SelButton[i]->move(kSideLeft, 2880 + i * 360, 2100, 330);
        SelButton[i]->onClick = [this, i] { selectAll(i == 0); };
    }
    // The hidden default button: Enter confirms the window.
    RetKey = add<forms::CommandButton>(QStringLiteral("RetKey"));
    RetKey->setCaption(QStringLiteral("Ret"));
    RetKey->setTabStop(false);
    RetKey->move(-3000, -3000, 600, 300);
    RetKey->onClick = [this] { close(true); };
    tb4EnterConfirms(*this, [this] { RetKey->click(); });
    DataOd->onChange = [this] { dateChanged(true); };
    DataDo->onChange = [this] { dateChanged(false); };
    // Keeps whatever load handler the base class has set and runs it first. Pickers and height are
    // then worked out again, because both are measured from the label's font and the window frame
    // as they stand at that moment.
    auto base = onLoad;
    onLoad = [this, base] {
        if (base) base();
        placePickers();
        fitHeight();
    };
    fold(false);
}

void AutoKsiegujFrm::placePickers()
{
    // The caption's blanks between "od" and "do" make room for the first picker; fonts
    // narrower than the picker leave too little, so the caption shows up to its blanks
    // and its "do" stands again, in a label of its own, between the two pickers.
    QString caption = Label1->caption();
    // The ampersand marks the access key and is not drawn as a character, so it must not count in
    // the measured width.
    caption.remove(QLatin1Char('&'));
    // The last "do" is wanted, as "dokumenty" begins with the same two letters.
    const int to = caption.lastIndexOf(QStringLiteral("do"));
    const QString head = caption.left(caption.indexOf(QStringLiteral(" od")) + 3);
    const QFontMetrics fm(Label1->widget()->font());
    const int left = Label1->left();
    // Left edge of the first picker: the label's left plus the width of the text up to and
    // including "od" and one blank.
    const int odEnd = left + forms::Screen::toTwipsX(fm.horizontalAdvance(head + QLatin1Char(' ')));
    const int gapEnd = left + forms::Screen::toTwipsX(fm.horizontalAdvance(caption.left(to)));
    const int doWidth = forms::Screen::toTwipsX(fm.horizontalAdvance(QStringLiteral("do ")));
    DataOd->move(odEnd, 135, 1500, 315);
    // The second "do" stands where the caption has it, or 60 twips after the first picker if that
    // is further right. With odEnd 1500 the picker ends at 3000, so a gapEnd of 2800 gives 3060
    // while 3300 stays 3300. The 1500 here must equal the width given to DataOd.
    const int doLeft = std::max(gapEnd, odEnd + 1500 + 60);
    Label1->setWidth(doLeft - left);
    LabelDo->move(doLeft, Label1->top(), doWidth + 30, Label1->height());
    DataDo->move(doLeft + doWidth + 30, 135, 1500, 315);
}

// The panel's height is itself the state, with no separate flag: 1290 when folded, 1200 + 3600 +
// 195 = 4995 when folded out.
bool AutoKsiegujFrm::unfolded() const { return Panel[0]->height() >= 2000; }
QString AutoKsiegujFrm::from() const { return storedOf(DataOd->value()); }
QString AutoKsiegujFrm::to() const { return storedOf(DataDo->value()); }

void AutoKsiegujFrm::SetDate(const QString& month)
{
    // The day part of the argument is ignored, so any date of the month will do.
    const QDate first = dateOf(month.left(6) + QStringLiteral("01"));
    // Stepping a month on and a day back gives the right last day for each month length: 20240201
    // leads to 1 March and then to 29 February.
    const QDate last = first.addMonths(1).addDays(-1);
    setCaption(QStringLiteral(" Automatyczne księgowanie dokumentów (") + pj4monthName(first.month()) + QLatin1Char(' ')
               + QString::number(first.year()) + QLatin1Char(')'));
    // Without this the changes below would run dateChanged, which narrows the very limits being
    // set.
    suppress_ = true;
    // Widened to the whole calendar first, so that any month's limits can be set in either
    // order; then the month itself.
    for (forms::DatePicker* p : {DataOd, DataDo}) {
        p->setMinDate(QDate(1753, 1, 1));
        p->setMaxDate(QDate(9999, 12, 31));
    }
    DataOd->setValue(first);
    DataDo->setValue(last);
    for (forms::DatePicker* p : {DataOd, DataDo}) {
        p->setMinDate(first);
        p->setMaxDate(last);
    }
    suppress_ = false;
    fold(false);
}

void AutoKsiegujFrm::fitHeight()
{
    // The frame and title bar, height() - scaleHeight(), come on top of the panel, with two pixels
    // to spare.
    setHeight(Panel[0]->height() + forms::Screen::toTwipsY(2) + (height() - scaleHeight()));
}

void AutoKsiegujFrm::fold(bool out)
{
    if (out) {
        // The height has to be set before RefreshList is called, since that method does nothing
        // until unfolded() is true.
        Panel[0]->setHeight(kListTop + kListHeight + 195);
        DokButton->setCaption(QStringLiteral("Schowaj &dokumenty ..."));
        Panel[1]->setVisible(true);
        DokList->setVisible(true);
        fitHeight();
        RefreshList();
    } else {
        Panel[0]->setHeight(kFoldedHeight);
        DokButton->setCaption(QStringLiteral("Pokaż &dokumenty ..."));
        DokList->setVisible(false);
        // Hidden and not just cut off: the panel starts at 1200, inside the folded height of 1290,
        // so its upper edge would otherwise show.
        Panel[1]->setVisible(false);
        fitHeight();
    }
}

// Keeps the start no later than the end by moving the other picker's value and limit. Choosing the
// 10th as start makes the 10th the earliest end; choosing the 20th as end then makes the 20th the
// latest start. suppress_ stops the adjustment from calling this method again for the other
// picker.
void AutoKsiegujFrm::dateChanged(bool fromPicker)
{
    if (suppress_) return;
    suppress_ = true;
    if (fromPicker) {
        if (DataDo->value() < DataOd->value()) DataDo->setValue(DataOd->value());
        DataDo->setMinDate(DataOd->value());
    } else {
        if (DataOd->value() > DataDo->value()) DataOd->setValue(DataDo->value());
        DataOd->setMaxDate(DataDo->value());
    }
    suppress_ = false;
    RefreshList();
}

int AutoKsiegujFrm::filterMask() const
{
    // Builds the mask tb4FillPostList reads. With the starting boxes (all but receipts) it is 2 +
    // 4 + 8 + 16 = 30, and "Tylko zaznaczone" makes it 62; "Wszystkie dokumenty" adds no bit.
    int mask = 0;
    for (int i = 0; i < 5; ++i)
        if (CheckDok[i]->value() == 1) mask |= 1 << i;
    if (OptionDok[1]->value()) mask |= 32;
    if (OptionDok[2]->value()) mask |= 64;
    return mask;
}

void AutoKsiegujFrm::RefreshList()
{
    if (!unfolded()) return;
    // A changed filter leaves the key as it was, so the scan returns at once and the ticks stay. A
    // changed period builds a new list with everything ticked again.
    tb4ScanDocuments(from(), to(), 0);
    suppress_ = true;
    tb4FillPostList(*DokList, filterMask());
    suppress_ = false;
}

void AutoKsiegujFrm::selectAll(bool ticked)
{
    // The lines shown only: a document the filters hide keeps its sign.
    suppress_ = true;
    for (int i = 0; i < DokList->listCount(); ++i) {
        const std::int32_t rec = std::abs(DokList->itemData(i));
        // With suppress_ raised the check handler does nothing, so the item's sign and the entry
        // in tb4PostList are both set by hand.
        DokList->setSelected(i, ticked);
        DokList->setItemData(i, ticked ? rec : -rec);
        tb4ListMark(rec, ticked);
    }
    suppress_ = false;
}

void tb4EnterConfirms(SettingsForm& form, const std::function<void()>& confirm)
{
    // The earlier handler runs first and gets the key by reference, so it can use up Enter by
    // changing the code. Afterwards the code is zeroed before confirm runs, marking the key as
    // handled.
    auto before = form.onKeyDown;
    form.onKeyDown = [before, confirm](int& keyCode, int& shift) {
        if (before) before(keyCode, shift);
        if (keyCode != 13 || shift != 0) return;
        keyCode = 0;
        confirm();
    };
}

// --- The list ---------------------------------------------------------------------------

void tb4ListAdd(std::int32_t rec)
{
    // Room grows by 1000 entries at a time. A new entry is positive, which means ticked.
    if (tb4PostList.size() == tb4PostList.capacity()) tb4PostList.reserve(tb4PostList.capacity() + 1000);
    tb4PostList.push_back(rec);
}

void tb4ListMark(std::int32_t rec, bool chosen)
{
    // A plain search through the list; rec must be positive, as it is compared with absolute
    // values. A number that is not in the list changes nothing.
    for (std::int32_t& n : tb4PostList) {
        if (std::abs(n) != rec) continue;
        n = chosen ? rec : -rec;
        return;
    }
}

void tb4ScanDocuments(const QString& from, const QString& to, std::int32_t warehouse)
{
    // An equal key means the list is kept with the user's ticks; tb4AutoPostCommand counts on this
    // when it scans again after the window closes.
    if (tb4PostListKey.valid && tb4PostListKey.from == from && tb4PostListKey.to == to
        && tb4PostListKey.warehouse == warehouse)
        return;
    tb4PostList.clear();
    tb4PostList.reserve(1000);
    // Text comparison clamps the period to the month: for February 2024, 20240120 to 20240310
    // becomes 20240201 to 20240229.
    const QString first = std::max(from, monthFirst());
    const QString last = std::min(to, monthLast());
    const int pointer = forms::Screen::mousePointer();
    forms::Screen::setMousePointer(forms::mousePointer::Hourglass);
    const QString waitText = QStringLiteral("Trwa przeglądanie dokumentów do zaksięgowania.");
    ib7showWait(waitText);
    if (hDokument != 0) {
        db4KeepState keep(hDokument);
        z4setFilterExpr(hDokument, QString());
        z4hideDeleted(hDokument, 1);
        int read = 0;
        // Both 0 and 2 let the walk begin, so a period whose first day has no document still
        // works. The index key starts with the date, which allows stopping at the first key past
        // the last day.
        for (std::int16_t r = z4seek(hDokument, QStringLiteral("DokCzas"), first);
             (r == 0 || r == 2) && z4keyValue(hDokument).left(8) <= last; r = z4skip(hDokument, 1)) {
            if (++read % 100 == 0) ib7showWait(ut7spinner() + QStringLiteral("\n\n") + waitText);
            if (warehouse != 0 && z4readLong(hDokument, F_DK_IDM) != warehouse) continue;
            // The cheap field tests come first, so that flags are unpacked just for documents of a
            // kind and type that can be posted.
            if (kindBit(z4readStr(hDokument, F_DK_RDOK)) == 0) continue;
            if (!z4readStr(hDokument, F_DK_TYP).startsWith(QLatin1Char('Z'))) continue;
            docFlags flags;
            df4unpackFlags(z4readStr(hDokument, F_DK_FLAGS), flags);
            // Either of these two flags being set keeps the document off the list.
            if (flags.sw[4] != 0 || flags.sw[10] != 0) continue;
            tb4ListAdd(z4recNo(hDokument));
        }
    }
    ib7close();
    forms::Screen::setMousePointer(pointer);
    // The key holds the period as asked for, before clamping, and does not hold the month. A
    // caller that may have changed month must therefore clear valid first, as the command does.
    tb4PostListKey = {from, to, warehouse, true};
}

QString tb4PostLine()
{
    // Reads whatever record DOKUMENT stands on, so the caller has to go to it first. Tabs part the
    // columns: kind, number padded to 16, date.
    QString line = df4kindText(z4readStr(hDokument, F_DK_RDOK), 1) + QLatin1Char('\t')
        + z4readStr(hDokument, F_DK_NUMER).leftJustified(16) + QLatin1Char('\t')
        + fm4dateText(z4readDate(hDokument, F_DK_DATA)) + QStringLiteral("      ");
    std::int32_t idm = z4readLong(hDokument, F_DK_IDM), number = 0;
    QString name;
    if (mag4State() == 0) mag4SetOrder(true);
    // A warehouse that is found with a positive number is added after the date, number 3 as "3m.";
    // otherwise the line ends with the date and its blanks.
    if (idm > 0 && mag4Find(fl4.branchId, idm, number, name) == 0 && number > 0)
        line += QString::number(number) + QStringLiteral("m.");
    return line;
}

void tb4FillPostList(forms::ListBox& list, int mask)
{
    list.clear();
    // With no kind chosen the list stays empty, which the clear() above has already seen to.
    if ((mask & 31) == 0 || hDokument == 0) return;
    const int pointer = forms::Screen::mousePointer();
    forms::Screen::setMousePointer(forms::mousePointer::Hourglass);
    const bool wait = tb4PostList.size() > 500;
    if (wait) ib7showWait(QStringLiteral("Trwa wypełnianie listy, proszę czekać..."));
    // Hidden while lines are added, so that a long list is not redrawn for each one.
    list.setVisible(false);
    mag4SetOrder(true);
    {
        db4KeepState keep(hDokument);
        for (const std::int32_t n : tb4PostList) {
            if ((mask & 32) != 0 && n < 0) continue;
            if ((mask & 64) != 0 && n > 0) continue;
            // A record that cannot be reached is not shown but stays in tb4PostList; if still
            // ticked, the run counts it as a failure.
            if (z4go(hDokument, std::abs(n)) != 0) continue;
            if ((kindBit(z4readStr(hDokument, F_DK_RDOK)) & mask) == 0) continue;
            list.addItem(tb4PostLine());
            const int item = list.newIndex();
            // Number and tick are set from the same sign, so the line agrees with tb4PostList from
            // the start.
            list.setItemData(item, n);
            list.setSelected(item, n > 0);
        }
    }
    list.setVisible(true);
    if (wait) ib7close();
    forms::Screen::setMousePointer(pointer);
}

// --- The run ------------------------------------------------------------------------------

std::int32_t tb4RunAutoPost(std::int32_t& failures, bool& broken)
{
    failures = 0;
    broken = false;
    // The before-images have to be taken ahead of the recalculation and the postings below, which
    // change those rows.
    if (hKpir == 0 || hDokument == 0 || !journalControlRows()) return 0;
    std::int32_t count = 0;
    for (const std::int32_t n : tb4PostList)
        if (n > 0) ++count;
    // Progress is redrawn about fifty times at most for long lists: 1000 entries give a step of
    // 20, and lists under 300 use the minimum of 5.
    const int step = std::max(5, static_cast<int>(tb4PostList.size() / 50));
    const QString title
        = QStringLiteral("Trwa księgowanie dokumentów (") + pj4monthName(tb4Month.mid(4, 2).toInt()) + QLatin1Char(')');
    ib7progress(112, title, QString(), 0);
    tb4RecalcDailyRetail(tb4Company, QString());
    const QString first = monthFirst(), last = monthLast();
    std::int32_t posted = 0;
    int i = 0;
    for (const std::int32_t n : tb4PostList) {
        // Un-ticked entries are passed over before i is raised, so i runs up to count and the
        // percentage can reach 100.
        if (n <= 0) continue;
        ++i;
        if (z4go(hDokument, n) != 0) {
            ++failures;
            continue;
        }
        const QString kind = z4readStr(hDokument, F_DK_RDOK);
        // With this option receipts are not posted singly: the collective entry of their day is
        // recalculated instead. The window hides receipts then, but the scan still lists them as
        // ticked, so they do arrive here.
        if (kind == QLatin1String("G") && (tb4Options & 64) != 0) {
            posted += tb4RecalcDailyRetail(tb4Company, z4readDate(hDokument, F_DK_DATA));
        } else {
            // A purchase goes into the book on its entry date: one outside this month would
            // change a closed or blocked month and take that month's numbers.
            const QString entryDate = kindBit(kind) == 16 ? z4readDate(hDokument, F_DK_DATA2) : first;
            // Other kinds were given the month's first day and pass this test. For February 2024,
            // a purchase with entry date 20240302 gets -1 without being posted and is counted
            // among the failures.
            const std::int16_t r
                = entryDate < first || entryDate > last ? std::int16_t(-1) : tb4PostDocument(tb4Company, n);
            // Going on would be wasted work, as the caller undoes the whole run; an ordinary
            // refusal merely raises the failure count and the loop continues.
            if (r == TB4_FAILED) {
                broken = true;
                break;
            }
            if (r == 0)
                ++posted;
            else
                ++failures;
        }
        if (i % step == 0) ib7progress(112, title, QString(), i * 100 / std::max<std::int32_t>(count, 1));
    }
    ib7close();
    return posted;
}

// --- The command and the settings ------------------------------------------------------

void tb4AutoPostCommand()
{
    // Forces a fresh scan: the month or the documents may have changed since the last run, and the
    // key would not show it.
    tb4PostListKey.valid = false;
    if (!a4checkRight(123)) return;
    AutoKsiegujFrm form;
    form.SetDate(tb4Month);
    const bool retail = (tb4Options & 64) != 0;
    form.CheckDok[0]->setEnabled(!retail);
    if (retail) form.CheckDok[0]->setValue(0);
    readLastPosted();
    form.LastKs->setCaption(lastPostedText());
    // The month is checked after the user confirms, before the period is saved or anything is
    // posted. Leaving here drops the key, so ticks from an abandoned window are not taken up
    // later.
    if (!showSettingsForm(form) || tb4CheckMonthEditable() != 0) {
        tb4PostListKey.valid = false;
        return;
    }
    // The period is read while the form still exists, since the pickers go with unload(), and it
    // is saved even when no document turns up.
    tb4LastPosted = {form.from(), form.to()};
    const QString file = tb4CommonIni();
    ini::writeString(file, kTbCommonSection, QStringLiteral("Data_1"), tb4LastPosted.from);
    ini::writeString(file, kTbCommonSection, QStringLiteral("Data_2"), tb4LastPosted.to);
    // If the list was folded out for this same period, the key matches and the user's ticks hold.
    // If it was never opened, or the dates were changed while it was folded, this scan builds the
    // list and everything in it is posted.
    tb4ScanDocuments(tb4LastPosted.from, tb4LastPosted.to, 0);
    form.unload();
    TbTblFrm* w = tbWindow();
    if (tb4PostList.empty()) {
        suiteBeep();
        g4holdEditor();
        ib7msg(QStringLiteral("Brak dokumentów do zaksięgowania ..."), 64);
        return;
    }
    if (tb4OpenForPosting(true, true) != 0) return;
    std::int32_t failures = 0;
    bool broken = false;
    const std::int32_t posted = tb4RunAutoPost(failures, broken);
    // A failed write, or a commit that did not go through, rolls this run back whole.
    const bool rolledBack = tb4EndPosting(!broken) != 0;
    // The list no longer describes what is left to post, so it must not be reused.
    tb4PostListKey.valid = false;
    tb4ShowMonth(tb4Month);
    g4holdEditor();
    suiteBeep();
    // Rollback is tested first because the counts mean nothing after it. A run with nothing posted
    // and nothing failed shows no message.
    if (rolledBack) {
        ib7msg(QStringLiteral("Uwaga: księgowanie NIE przebiegło poprawnie. Automatycznie został przywrócony stan "
                              "danych sprzed księgowania..."),
               48);
    } else if (failures > 0) {
        ib7msg(QStringLiteral("Księgowanie zakończone. Zaksięgowanych zostało %1 dokumentów. Księgowanie dla %2 "
                              "dokumentów nie powiodło się. Proszę sprawdzić dane.")
                   .arg(posted)
                   .arg(failures),
               48);
    } else if (posted > 0) {
        ib7msg(QStringLiteral("Księgowanie zakończone. Zaksięgowanych zostało %1 dokumentów.").arg(posted), 64);
    }
    if (w && w->DTable1) w->DTable1->setFocus();
}

void tb4ReadSettings(const QString& file)
{
    const QString own = fl4.ownSection.isEmpty() ? kTbSection : fl4.ownSection;
    bool ok = false;
    const int v = ut7iniGet(own, QStringLiteral("Parametry"), QStringLiteral("0"), file, false).toInt(&ok);
    // Text that is not a whole number counts as no options set.
    tb4Options = ok ? v : 0;
}

void tb4ReadPostingKeys()
{
    const QString file = tb4CommonIni();
    // Numbers 1 to 4 fall back to register 1, and 5 and 6, the purchase classes, to register 2.
    // The same default serves a missing key and one that is not a number. Index 0 of the table is
    // not filled here.
    for (int n = 1; n <= 6; ++n) {
        const QString def = n <= 4 ? QStringLiteral("1") : QStringLiteral("2");
        bool ok = false;
        const int reg = ut7iniGet(kTbCommonSection, QStringLiteral("REJ_DOK_%1").arg(n), def, file, false).toInt(&ok);
        tb4KindRegister[static_cast<std::size_t>(n)] = ok ? reg : def.toInt();
    }
}

void tb4AutoPostResetForTests()
{
    tb4LastPosted = {};
    tb4PostList.clear();
    tb4PostListKey = {};
}
