/*
 * Applies the contractor rules to the grid that edits OSOBY, from the check of a single cell to
 * locking, deleting or replacing a record. osHook is the entry for events: it picks a helper by
 * code and source, the helpers take their arguments from the shared evntI, evntL and evntS slots,
 * and the answer goes back in result, with a replacement text in evntS[1]. Cell texts are checked
 * in os_Validate, whole rows in completeRow and rowLeave, and writeField turns computed columns
 * into stored fields. Helpers such as branchOf and typMark read the record OSOBY stands on, so the
 * caller must position the table first. g_state holds what has to outlast one event.
 */
#include "programs/Osoby/AA_EVNT.h"

#include "programs/Osoby/AP_INIT.h"
#include "programs/Osoby/OS_VERSION.h"

#include "uiext/AA_MEMO.h"
#include "uiext/MVTblFrm.h"
#include "uiext/MV_INI.h"
#include "uiext/MV_MENU.h"

#include "trade/PaqFrm.h"
#include "trade/T3_NAL.h"
#include "trade/dokfields.h"
#include "trade/kasfields.h"

#include "views/MV_G4.h"
#include "views/MV_LL7.h"
#include "views/g4editor.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_N4.h"
#include "data/CB_STATE.h"
#include "data/CB_USER.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/T_PROJ.h"
#include "data/dictionary.h"

#include "ui/FBmpFrm.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_PLGUT.h"
#include "ui/MV_SPY.h"
#include "ui/MV_TIMER.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"

#include "platform/forms/grid.h"
#include "platform/forms/menu.h"
#include "platform/forms/screen.h"
#include "platform/system/sysproc.h"

#include <QCoreApplication>

namespace {

// The stored fields of OSOBY.
enum : int {
    // The values count up from 1 to 28 by position, so a name put in the middle would renumber the
    // fields after it.
    OS_IDLAN = 1,
    OS_IDDK,
    OS_INDEKS,
    OS_NAZWA,
    OS_NAZWASK,
    OS_ULNR,
    OS_KODMIASTO,
    OS_TEL,
    OS_FAX,
    OS_NIP,
    OS_GRUPA,
    OS_PODPIS,
    OS_BANK,
    OS_KONTO,
    OS_PLAT,
    OS_MAXPLAT,
    OS_SEL,
    OS_TYP,
    OS_OLD,
    OS_FLAGS,
    OS_OPIS,
    OS_IDFPS,
    OS_IDFPZ,
    OS_RABAT1,
    OS_RABAT2,
    OS_MARZA,
    OS_KOD,
    OS_EMAIL
};
// The computed columns.
enum : int {
    // These start above the last stored field, 28, so one int can name either kind and the
    // switches on a field number never confuse the two.
    V_PROD = 31,
    V_SUPPLIER = 32,
    V_CLIENT = 33,
    V_GROUP = 35,
    V_RATE = 36,
    V_INTEREST = 37,
    V_SETTLEMENT = 38,
    V_SETTLED = 39,
    V_PAYMENT = 40,
    V_OVERDUE = 41,
    V_BANK = 42,
    V_ADDRESS = 43,
    V_STATE = 44
};
// BANKI's fields, the two texts of a dictionary entry and the dictionary groups.
constexpr int BK_IDLAN = 1, BK_IDBK = 2, BK_NAZWA = 3;
// What the texts hold depends on the group: for kGroups the first is the group's name and the
// second its penalty rate, for kPayments the first is the method's name and the second is copied
// into OS_MAXPLAT.
constexpr int kText1 = 6, kText2 = 7;
// Group numbers for the slow4 calls; the size of kAccounts sets how many accounts overdueOf walks.
constexpr int kPayments = 2, kGroups = 6, kAccounts = 8;
// Cells of the row states' strip.
enum : int { PIC_BLOCKED = 10, PIC_SUCCESSOR = 14, PIC_BOTH = 15, PIC_OVERDUE = 16, PIC_SUPERSEDED = 31 };

// First item of the delayed timer action: rowChanged adds a comma and the contractor's name, and
// the timer case of osHook recognises its own action by this item.
const QString kAnnounce = QStringLiteral("SEND_IDK");

// What the handlers remember between events; osEventResetForTests puts back exactly these
// defaults.
struct HookState {
    // Equals no mode os_EditMode can store, so its first call never takes the early return and
    // does set the field flags.
    int editMode = -100;
    bool overduePictures = false;
    // Height of the heading row as first met, 0 until colsetBefore has measured it.
    int normalHeading = 0;
    int columnSet = 1;
    QString lastSent;
    // Key and result of the last settlement lookup; a record of 0 under a key means that the
    // lookup was made and found none.
    QString settlementKey;
    std::int32_t settlementRec = 0;
    // True while newVersion is at work; rowLeave then lets the row go without asking its question
    // a second time.
    bool versioning = false;
};
HookState g_state;

QString utf8(const char* s) { return QString::fromUtf8(s); }

// Fetched anew on each call, and null without a live table. Callers ask again after a message box
// instead of keeping the old pointer.
LiveTbl* grid() { return osTable > 0 && g4tableDb(osTable) != 0 ? g4tbl(osTable) : nullptr; }
forms::Grid* gridControl()
{
    LiveTbl* l = grid();
    return l ? l->grid.data() : nullptr;
}

bool rowPending()
{
    const LiveTbl* l = grid();
    return l && l->editState > 0;
}

// A column set may leave a field out. Its cell then says nothing about the record, so the row
// rules ask this before they trust an empty cell.
bool shown(int field) { return osTable > 0 && g4fieldCol(osTable, field) > 0; }

// The grid's current record (OSOBY stands on it), 0 when the row holds none.
std::int32_t currentRecord()
{
    if (!grid()) return 0;
    const std::int32_t rec = g4rowRecNo(osTable, 0);
    // The move is a wanted side effect: callers such as lockCommand and os_Announce read OSOBY's
    // fields straight after this call.
    if (rec <= 0 || z4go(hOsoby, rec) != 0) return 0;
    return rec;
}

// Only the first character of the field counts as the branch, and it is read from the record OSOBY
// stands on.
QString branchOf() { return z4readChars(hOsoby, OS_IDLAN).left(1); }
// The branch of the grid's current row: its record's, the program's for a new row.
QString rowBranch()
{
    const std::int32_t rec = g4rowRecNo(osTable, 0);
    if (rec <= 0) return fl4.branchId;
    // Validation can run in the middle of an edit, so the look at another record is wrapped in a
    // db4KeepState.
    db4KeepState keep(hOsoby);
    if (z4go(hOsoby, rec) != 0) return fl4.branchId;
    const QString b = branchOf().trimmed();
    return b.isEmpty() ? fl4.branchId : b;
}

// On text that is no number, or one too large for an int, toInt leaves 0 in value. Callers that
// ignore the result, such as rowId, count on that 0.
bool number(const QString& text, std::int32_t& value)
{
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok;
}

QString moneyText(Money m) { return fm4money(fmValue(m)); }
Money readMoney(dbHndl h, int field) { return Money::fromDouble(z4readDouble(h, field)).value_or(Money()); }

// Called ahead of a message box: it holds the cell editor and hands the box its identifier. A null
// identifier skips the second step.
void beforeBox(const char* identifier)
{
    g4holdEditor();
    if (identifier) ib7setNext(0, 1, QString::fromLatin1(identifier));
}

// --- Edit mode ----------------------------------------------------------------------------------

void applyEditMode(bool newRow)
{
    const dbHndl h = hOsoby;
    // Two levels of access: `edit` needs right 47, `key` needs 47 and 48, and a new row needs
    // neither. With 47 alone the telephone gets 0 while the name gets 256 + 128 = 384.
    const std::int16_t edit = newRow || a4hasRight(47) ? 0 : 256;
    const std::int16_t key = newRow || (a4hasRight(47) && a4hasRight(48)) ? 0 : 256;
    // The stored fields that get the extra 128 in this function are the ones os_Validate has a
    // case for: number, both names, NIP, code and margin. A new check on a stored field has to be
    // added in both places.
    for (int f : {OS_INDEKS, OS_NAZWA, OS_NIP, OS_KOD})
        u4setField(h, f, f == OS_INDEKS ? QStringLiteral("N  ") : QStringLiteral("C  "), std::int16_t(key + 128),
                   QString());
    for (int f : {OS_ULNR, OS_KODMIASTO, OS_KONTO}) u4setField(h, f, QStringLiteral("C  "), key, QString());
    for (int f : {V_BANK, V_PAYMENT}) u4setField(h, f, QStringLiteral("VC "), key, QString());
    u4setField(h, OS_MAXPLAT, QStringLiteral("CN "), key, QString());
    u4setField(h, OS_NAZWASK, QStringLiteral("C  "), std::int16_t(edit + 128), QString());
    for (int f : {OS_TEL, OS_FAX, OS_PODPIS}) u4setField(h, f, QStringLiteral("C  "), edit, QString());
    // The margin is checked by the program whatever the mode.
    u4setField(h, OS_MARZA, QStringLiteral("N  "), std::int16_t(edit + 128), QString());
    for (int f : {OS_RABAT1, OS_RABAT2}) u4setField(h, f, QStringLiteral("N  "), edit, QString());
    u4setField(h, OS_OPIS, QStringLiteral("M  "), edit, QString());
    u4setField(h, V_GROUP, QStringLiteral("VC "), edit, QString());
    for (int f : {V_SUPPLIER, V_CLIENT, V_PROD}) u4setField(h, f, QStringLiteral("VA "), edit, QString());
}

// --- Lookups ----------------------------------------------------------------------------------

// Whether the contractor (branch, id) stands on a document: a record of DOKUMENT or KASA
// under his key.
bool onDocuments(const QString& branch, std::int32_t id)
{
    // The same key serves as both ends of the range, which leaves just this contractor's records;
    // z4top returning 0 then means that there is at least one.
    const QString key = dbf4keyDkIDDK(branch, id);
    for (const auto& [h, name] : {std::pair<dbHndl, const char*>{hDokument, "DokIddk"}, {hKasa, "KasIddk"}}) {
        // A table that is not open has the handle 0 and is passed over, so it counts as holding no
        // documents.
        if (h == 0) continue;
        db4KeepState keep(h);
        QString tag = QString::fromLatin1(name);
        if (z4setRange(h, RANGE_KEYS, tag, key, key) >= 0 && z4top(h) == 0) return true;
    }
    return false;
}

// Another contractor under a tag whose field equals the typed text: the seek by the tag
// among every contractor, whatever filter or range the user set, the row's own contractor
// skipped. Its name, or an empty text when there is none.
QString another(const QString& tag, const QString& key, int field, const QString& typed, std::int32_t ownId, bool upper)
{
    db4SeeAll every(hOsoby);
    if (z4seek(hOsoby, tag, key) != 0) return QString();
    // The seek may land on the row being edited. One step on reaches the next contractor in tag
    // order, who is then compared like a direct hit; running off the end means there is no other.
    if (ownId > 0 && z4readLong(hOsoby, OS_IDDK) == ownId && z4skip(hOsoby, 1) != 0) return QString();
    // The number is compared as its plain digits, so the caller has to pass it in that form: "7",
    // not "007".
    const QString stored
        = field == OS_INDEKS ? QString::number(z4readLong(hOsoby, OS_INDEKS)) : z4readStr(hOsoby, field);
    const QString wanted = typed.trimmed();
    const bool same = upper ? stored.toUpper() == wanted.toUpper() : stored == wanted;
    // The comparison is needed even after a successful seek, because the step past the own row may
    // have reached a contractor with a different value.
    if (!same || (ownId > 0 && z4readLong(hOsoby, OS_IDDK) == ownId)) return QString();
    const QString name = z4readStr(hOsoby, OS_NAZWA);
    return name.isEmpty() ? z4readStr(hOsoby, OS_NAZWASK) : name;
}

// The id in the current row's hidden id cell (0 for a new row).
std::int32_t rowId()
{
    // Taken from the cell, not from OSOBY, whose position may belong to another record. An empty
    // cell leaves 0, and another() then skips nobody.
    std::int32_t id = 0;
    number(g4getCell(osTable, OS_IDDK), id);
    return id;
}

// The rate text of a new group: the shortest decimal form and "%", a negative value 0.
QString rateText(const QString& answer)
{
    // Text that is no number ends as "0%". newGroup has refused such an answer before it comes
    // here.
    Money m = fm4typedNumber(answer).value_or(Money());
    if (m.isNegative()) m = Money();
    std::int64_t units = m.units();
    QString digits = QString::number(units / Money::Scale);
    std::int64_t frac = units % Money::Scale;
    if (frac != 0) {
        // The zeros in front must be put back before those at the end are cut. With a Scale of
        // 10000 the rate 0.05 has the fraction 500, which becomes "0500", then "05", and gives
        // "0.05%"; without the padding it would read 0.5.
        QString f = QString::number(frac).rightJustified(4, QLatin1Char('0'));
        while (f.endsWith(QLatin1Char('0'))) f.chop(1);
        digits += QLatin1Char('.') + f;
    }
    return digits + QLatin1Char('%');
}

// --- Computed columns ------------------------------------------------------------------------

// "x" when character `position` of the left-trimmed TYP sorts at or after "A".
QString typMark(int position)
{
    QString typ = z4readChars(hOsoby, OS_TYP);
    while (typ.startsWith(QLatin1Char(' '))) typ.remove(0, 1);
    // Positions count from 1, and one past the end reads as a blank. For "K-P-" positions 1 and 3
    // give the mark, while "-" sorts before "A" and leaves position 2 empty.
    const QChar c = position <= typ.size() ? typ.at(position - 1) : QLatin1Char(' ');
    return c >= QLatin1Char('A') ? QStringLiteral("x") : QString();
}

QString bankName(const QString& branch, std::int32_t bank)
{
    // No bank gives an empty text. A number without a record in BANKI gives for example "(? 7)",
    // so the broken link is visible in the cell.
    if (bank <= 0 || hBanki == 0) return QString();
    db4KeepState keep(hBanki);
    if (z4seek(hBanki, QStringLiteral("BkIDBK"), dbf4keyBkIDBK(branch, bank)) == 0
        && z4readLong(hBanki, BK_IDBK) == bank)
        return z4readStr(hBanki, BK_NAZWA);
    return QStringLiteral("(? ") + QString::number(bank) + QLatin1Char(')');
}

// The contractor's last settlement with a supplier, looked up again only for another key.
std::int32_t lastSettlement(const QString& branch, std::int32_t id)
{
    if (hRozlicz == 0) return 0;
    const QString key = dbf4keyDkIDDK(branch, id);
    if (key == g_state.settlementKey) return g_state.settlementRec;
    g_state.settlementKey = key;
    // Cleared before the search, so a contractor without settlements is remembered as 0 and not
    // searched for again on the next cell.
    g_state.settlementRec = 0;
    db4KeepState keep(hRozlicz);
    QString tag = QStringLiteral("RzIDD");
    // The range holds one contractor's settlements, and its bottom is the last of them in the
    // order of the RzIDD tag.
    if (z4setRange(hRozlicz, RANGE_KEYS, tag, key, key) >= 0 && z4bottom(hRozlicz) == 0)
        g_state.settlementRec = z4recNo(hRozlicz);
    return g_state.settlementRec;
}

QString settlementText(bool date)
{
    // Two columns use this for the same row, the date and the number with its sums. The remembered
    // lookup makes the second one cheap.
    const std::int32_t rec = lastSettlement(branchOf(), z4readLong(hOsoby, OS_IDDK));
    if (rec <= 0) return QString();
    db4KeepState keep(hRozlicz);
    if (z4go(hRozlicz, rec) != 0) return QString();
    const dbHndl r = hRozlicz;
    // The fields of this table are found by name, unlike OSOBY's, which go by the fixed numbers
    // above.
    if (date) return z4readDateText(r, z4fieldNumber(r, QStringLiteral("DATA")));
    const auto sum
        = [r](const char* name) { return moneyText(readMoney(r, z4fieldNumber(r, QString::fromLatin1(name)))); };
    return z4readStr(r, z4fieldNumber(r, QStringLiteral("NUMER"))) + QStringLiteral("  (Fak n.=") + sum("SUMNF")
        + QStringLiteral(" Fak b.=") + sum("SUMBF") + QStringLiteral(" KW=") + sum("SUMBKW");
}

// --- Pictures and overdue figures --------------------------------------------------------------

QPixmap stateCell(int cell)
{
    // Cell 0, or a missing picture strip, gives an empty pixmap, which rowShown passes on for a
    // contractor without any special state.
    forms::PictureClip* clip = fbm7form().mag(10);
    return clip && cell > 0 ? clip->graphicCell(cell) : QPixmap();
}

void setRowCell(forms::Grid* g, int row, int field, const QString* text, const QPixmap* picture)
{
    // Callers pass either a text or a picture and null for the other. The table handle comes from
    // the event as long as osTable is not set.
    g4setRowCell(g, osTable > 0 ? osTable : evntI[0], row, field, text, picture);
}

// When only lateness was asked for, sum and interest stay zero even though late is true.
struct Overdue {
    bool late = false;
    Money sum, interest;
};

// The group's rate is a rate per day of delay, as its question names it ("za każdy dzień
// zwłoki"); the interest routine takes a yearly one: the daily rate times 365.
QString yearlyOfDaily(const QString& rate)
{
    // The percent sign and what follows it are cut before the number is read. A daily rate of
    // "0.15%" gives 0.15 * 365 = 54.75 a year; a text that is no number counts as 0.
    QString r = rate;
    if (const qsizetype pct = r.indexOf(QLatin1Char('%')); pct >= 0) r.truncate(pct);
    Money daily = fm4typedNumber(r).value_or(Money());
    daily *= 365;
    return daily.toText() + QLatin1Char('%');
}

// The contractor's unpaid receivables that were due before today, account by account:
// the walk ends at the first such one unless the sums are wanted.
Overdue overdueOf(const QString& branch, std::int32_t id, const QString& rate, bool sums)
{
    Overdue o;
    if (hDokument == 0) return o;
    const QString today = fm4today();
    // Accounts are numbered from 1 to the size of the dictionary group, and each has its own key,
    // hence one range per account.
    const int accounts = slow4groupSize(fl4.branchId, kAccounts);
    db4KeepState keep(hDokument);
    for (int account = 1; account <= accounts; ++account) {
        const QString key = dbf4keyDokIddkNal(branch, id, account, QString(), QString());
        QString tag = QStringLiteral("DokIddkZal");
        // An account whose range cannot be set is left out, and the others are still counted.
        if (z4setRange(hDokument, RANGE_KEYS, tag, key, key) < 0) continue;
        for (std::int16_t r = z4top(hDokument); r == 0; r = z4skip(hDokument, 1)) {
            const QString due = z4readDate(hDokument, F_DK_CDATAP);
            // The dates are compared as text, which works because both put the year first. A
            // document due today is not late, and one without a due date never is.
            if (due.isEmpty() || due >= today) continue;
            o.late = true;
            if (!sums) return o;
            // The open part as the receivables module counts it: the paid part is stored
            // with the sign of the gross amount.
            const Money amount = nal4Kwota() - nal4Splata();
            // With 1000 gross and 400 paid, 600 is open. An open amount below zero lowers the sum
            // but earns no interest, so the sum can be zero while the interest is not.
            o.sum += amount;
            if (amount > Money()) o.interest += pj4interest(due, today, amount, yearlyOfDaily(rate));
        }
    }
    return o;
}

void rowShown(forms::Grid* g, int row)
{
    // Without the state column nothing is worked out, and that includes the overdue sum and
    // interest further down.
    if (!shown(V_STATE)) return;
    int cell = 0;
    const bool sums = shown(V_OVERDUE);
    // The order of the tests is the priority of the pictures: superseded wins over blocked, and
    // blocked over overdue and successor. The first two skip the walk through the documents.
    if (!z4readStr(hOsoby, OS_OLD).isEmpty()) {
        cell = PIC_SUPERSEDED;
    } else if ((db4fieldDigit(hOsoby, OS_FLAGS, 1) & 1) != 0) {
        cell = PIC_BLOCKED;
    } else {
        // Either of the two link fields being set is enough for the successor picture.
        const bool successor = z4readLong(hOsoby, OS_IDFPS) > 0 || z4readLong(hOsoby, OS_IDFPZ) > 0;
        bool late = false;
        // overdueOf reads documents for each painted row, so it runs only when the user switched
        // the pictures on or the overdue column is shown.
        if (g_state.overduePictures || sums) {
            const QString branch = branchOf();
            const QString rate = slow4getText(branch, kGroups, z4readLong(hOsoby, OS_GRUPA), kText2);
            const Overdue o = overdueOf(branch, z4readLong(hOsoby, OS_IDDK), rate, sums);
            late = o.late;
            if (sums) {
                // A zero sum is written as an empty text and not skipped, so that the cell does
                // not keep what an earlier row left in it.
                const QString sum = o.sum.isZero() ? QString() : moneyText(o.sum);
                setRowCell(g, row, V_OVERDUE, &sum, nullptr);
                const QString interest = o.interest > Money() ? moneyText(o.interest) : QString();
                setRowCell(g, row, V_INTEREST, &interest, nullptr);
            }
        }
        // The two conditions combine: both give PIC_BOTH, one alone gives its own picture, neither
        // gives 0 and so an empty cell.
        cell = successor && late ? PIC_BOTH : late ? PIC_OVERDUE : successor ? PIC_SUCCESSOR : 0;
    }
    const QPixmap picture = stateCell(cell);
    setRowCell(g, row, V_STATE, nullptr, &picture);
}

// --- Validation --------------------------------------------------------------------------------

int16 uniqueAsk(const char* tag, const QString& key, int field, const QString& typed, const char* lead, bool askOnly)
{
    // Returns -1 when nobody else has the value, which callers must turn into a code of their own;
    // otherwise 0 when the user accepts the duplicate and 5 when it is refused. Only NIP is
    // compared with regard to case.
    const QString name = another(QString::fromLatin1(tag), key, field, typed, rowId(), field != OS_NIP);
    if (name.isEmpty()) return -1;
    suiteBeep();
    beforeBox("NIPNOTUNIQUE");
    // With askOnly set the user gets no choice: the box merely informs and the text is refused.
    if (askOnly) {
        ib7msg(utf8(lead) + name + QStringLiteral("'!"), 16);
        return 5;
    }
    return ib7ask(utf8(lead) + name + utf8("'! Czy kontynuować przypisanie?"), 36) == IB7_YES ? 0 : 5;
}

int16 newGroup(const QString& branch, const QString& text)
{
    // The group is added only after a yes, right 68 and a usable rate, in that order. Giving up at
    // any of these steps returns 5, with nothing written to the dictionary.
    beforeBox("P_ADDGROS");
    if (ib7ask(utf8("Czy dopisać nową grupę kontrahentów: '") + text + QStringLiteral("' ?"), 100) != IB7_YES) return 5;
    if (!a4checkRight(68)) return 5;
    beforeBox("P_ADDGROS%");
    const QString answer
        = ib7input(utf8("Podaj wysokość dosetek karnych dla grupy kontrahentów ") + text + QStringLiteral(":"),
                   utf8("Wpisz wysokość odsetek karnych naliczanych od zaległości za każdy dzień "
                        "zwłoki z płatnością."),
                   QStringLiteral("0.15%"));
    // An empty answer counts as giving up, not as a rate of zero; a group without penalty interest
    // needs a typed 0.
    if (answer.trimmed().isEmpty()) return 5;
    // A rate that is no number is refused with its box, and no group is added.
    if (!fm4typedNumber(answer)) {
        z4refuseNumberText(answer, QStringLiteral("Odsetki karne"));
        return 5;
    }
    if (slow4addEntry(branch, kGroups, text, rateText(answer), QString(), QString(), false, QString(), QString()) <= 0)
        return 5;
    // The row's write looks the new group up in the cached groups.
    slow4reload();
    // The typed name becomes the cell's text, and the 2 returned with it says that evntS[1] holds
    // the replacement.
    evntS[1] = text;
    return 2;
}

} // namespace

// Checks one cell's text. 0 accepts it as typed, 2 accepts it with the replacement left in
// evntS[1], and 5 refuses it.
int16 os_Validate(int field, const QString& text)
{
    const QString branch = rowBranch();
    const QString typed = text.trimmed();
    switch (field) {
        case OS_INDEKS: {
            // An empty number is let through here, and completeRow later gives the row the next
            // free one.
            if (typed.isEmpty()) return 0;
            std::int32_t n = 0;
            number(fm4numText(typed), n);
            // A text that is no number leaves n at 0, so this one test refuses letters, zero and
            // negative values alike.
            if (n <= 0) {
                suiteBeep();
                beforeBox("NAMENOTNUM");
                ib7msg(utf8("Numer kontrahenta musi być liczbą większą od zera!"), 16);
                return 5;
            }
            // The number goes on in plain digits, since another() compares it as text: a typed
            // "007" is looked up and compared as "7".
            const int16 r = uniqueAsk("DkINDEKS", dbf4keyDkINDEKS(branch, n), OS_INDEKS, QString::number(n),
                                      "Podany dla numer kontrahenta jest już przypisany kontrahentowi '", false);
            if (r >= 0) return r;
            evntS[1] = QString::number(n);
            return 2;
        }
        case OS_NAZWA:
        case OS_NAZWASK: {
            if (typed.isEmpty()) return 0;
            const bool full = field == OS_NAZWA;
            // The long name is sought by its first 35 characters in capitals, as restoreRule does
            // too. The whole typed text is passed beside the key, so another() does not take a
            // shared beginning for a duplicate.
            const QString key = full ? typed.toUpper().left(35) : typed.toUpper();
            const int16 r = uniqueAsk(full ? "DkNAZWA" : "DkNAZWASK", key, field, typed,
                                      "Podana nazwa (skrót) jest już przypisany kontrahentowi '", false);
            return r < 0 ? 0 : r;
        }
        case OS_NIP: {
            if (typed.isEmpty()) return 0;
            const int16 r = uniqueAsk("DkNIP", typed, OS_NIP, typed,
                                      "Podany numer NIP jest już przypisany kontrahentowi '", false);
            return r < 0 ? 0 : r;
        }
        case OS_KOD: {
            if (typed.isEmpty()) return 0;
            // The last argument makes this stricter than for the names and NIP: a code in use by
            // another contractor is refused without a question.
            const int16 r = uniqueAsk("DkKOD", typed.toUpper(), OS_KOD, typed,
                                      "Podany kod jest już przypisany kontrahentowi '", true);
            return r < 0 ? 0 : r;
        }
        case OS_MARZA: {
            const QString n = fm4numText(text);
            const double v = n.toDouble();
            // From 100 upwards the margin is replaced by 99 with a beep, so 100 and 250 both
            // become 99, while 99.5 stays as it is.
            if (v >= 100.0) {
                suiteBeep();
                evntS[1] = QStringLiteral("99");
            } else {
                evntS[1] = n;
            }
            return 2;
        }
        case V_GROUP: {
            // Clearing the group does not leave the contractor without one: the cell takes the
            // branch's default group.
            if (typed.isEmpty()) {
                evntS[1] = slow4defaultText(branch, kGroups, 0, kText1);
                return 2;
            }
            // The beginning of a group's name is enough, and the cell then gets the full name.
            // Only a text that fits no group leads to the question about adding one.
            const int n = slow4findNrPrefix(branch, kGroups, typed, kText1);
            if (n > 0) {
                evntS[1] = slow4getText(branch, kGroups, n, kText1);
                return 2;
            }
            return newGroup(branch, typed);
        }
        case V_PAYMENT: {
            if (typed.isEmpty()) return 0;
            const int n = slow4findNrPrefix(branch, kPayments, typed, kText1);
            // A known payment method also fills the neighbouring OS_MAXPLAT cell. An unknown one
            // is accepted here; writeField deals with it when the row is stored.
            if (n > 0) g4setCell(slow4getText(branch, kPayments, n, kText2), osTable, OS_MAXPLAT);
            return 0;
        }
        default: return 0;
    }
}

namespace {

// --- Completion and writes ---------------------------------------------------------------------

int16 completeRow(bool isNew)
{
    // Makes a row fit to be stored. It returns 0 when the row may go on, with its gaps filled, 1
    // when it was repainted from the record or cleared, and 4 when the user goes back to a new row
    // that has no name.
    LiveTbl* l = grid();
    if (!l || !l->grid) return 0;
    forms::Grid* g = l->grid;
    const int row = evntI[1];
    const std::int32_t rec = evntL[0];
    const int keptRow = g->row();
    {
        // g4getCell and g4setCell take no row, so the row the event is about has to become the
        // current one first, under G4Suppress because the user did not move.
        G4Suppress s(1);
        g->setRow(row);
    }
    const g4tHandle t = osTable;
    int16 result = 0;
    const QString name = g4getCell(t, OS_NAZWA).trimmed();
    const QString shortName = g4getCell(t, OS_NAZWASK).trimmed();
    // Empty name cells prove a missing name only if at least one of the two columns is shown; in a
    // set without them the record may well have one.
    if (name.isEmpty() && shortName.isEmpty() && (shown(OS_NAZWA) || shown(OS_NAZWASK))) {
        suiteBeep();
        if (!isNew) {
            // An existing contractor whose names were wiped is shown again as stored, with no
            // question asked.
            g4paintRow(t, rec, row);
            result = 1;
        } else {
            beforeBox("NONAME");
            if (ib7ask(utf8("Nie podano nazwy kontrahenta, zapis nie jest możliwy, czy skasować wpis ?"), 36)
                == IB7_YES) {
                g4clearRow(t, row);
                result = 1;
            } else {
                // The user keeps the new row: it is marked as pending again and the cursor goes to
                // the name. The early return also skips restoring the earlier row below, so the
                // grid stays on this one.
                l->editState = G4E_NEW;
                if (const int col = g4fieldCol(t, OS_NAZWA); col > 0) {
                    G4Suppress s(1);
                    g->setCol(col);
                }
                spy7work(g, spy7::kGrid);
                return 4;
            }
        }
    } else {
        QString branch = fl4.branchId;
        if (rec > 0) {
            db4KeepState keep(hOsoby);
            // An existing record may belong to a branch other than the program's, and the default
            // group and next number must come from its own.
            if (z4go(hOsoby, rec) == 0 && !branchOf().trimmed().isEmpty()) branch = branchOf();
        }
        // Works one way only: a missing long name is taken from the short one, never the reverse.
        if (name.isEmpty() && shown(OS_NAZWA)) g4setCell(shortName, t, OS_NAZWA);
        if (shown(V_GROUP) && g4getCell(t, V_GROUP).trimmed().isEmpty())
            g4setCell(slow4defaultText(branch, kGroups, 0, kText1), t, V_GROUP);
        std::int32_t n = 0;
        // A 0 counts as missing, just like an empty cell or text that is no number.
        if (shown(OS_INDEKS) && (!number(g4getCell(t, OS_INDEKS), n) || n == 0)) {
            // The highest number of the branch among every contractor, the filtered too.
            db4SeeAll every(hOsoby);
            QString tag = QStringLiteral("DkINDEKS");
            QString next = QStringLiteral("1");
            // The branch alone is both ends of the range, so the bottom is the branch's highest
            // number: after 41 the row gets 42, and a branch without contractors starts at 1.
            if (z4setRange(hOsoby, RANGE_KEYS, tag, branch, branch) >= 0 && z4bottom(hOsoby) == 0)
                next = QString::number(z4readLong(hOsoby, OS_INDEKS) + 1);
            g4setCell(next, t, OS_INDEKS);
        }
    }
    // The grid is asked for again because a message box may have run in between, and the earlier
    // row is restored only if it still exists.
    if ((l = grid()) && l->grid && keptRow < l->grid->rows()) {
        G4Suppress s(1);
        l->grid->setRow(keptRow);
    }
    return result;
}

void bankWrite(const QString& text)
{
    // Links the contractor to a bank by its typed name. An empty name removes the link, a name the
    // branch already has gives that bank's id, and a contractor without a bank gets a new entry.
    // Only a changed name on an existing link needs a question.
    const dbHndl h = hOsoby;
    QString branch = branchOf().trimmed();
    if (branch.isEmpty()) branch = fl4.branchId;
    const QString name = text.trimmed();
    const std::int32_t current = z4readLong(h, OS_BANK);
    auto flushBanks = [] {
        if (hBanki) z4flush(hBanki);
    };
    if (name.isEmpty()) {
        z4writeLong(0, h, OS_BANK);
        flushBanks();
        return;
    }
    {
        db4KeepState keep(hBanki);
        // A hit by the tag is confirmed by comparing both the name and the branch, so that a bank
        // with a similar key or from another branch is not linked.
        if (z4seek(hBanki, QStringLiteral("BkNAZWA"), branch + name.toUpper()) == 0
            && z4readStr(hBanki, BK_NAZWA).toUpper() == name.toUpper()
            && z4readChars(hBanki, BK_IDLAN).left(1) == branch) {
            z4writeLong(z4readLong(hBanki, BK_IDBK), h, OS_BANK);
            flushBanks();
            return;
        }
    }
    auto appendBank = [&] {
        std::int32_t id = 0;
        {
            db4KeepState keep(hBanki);
            if (z4appendStart(hBanki, 0) == 0) {
                z4writeStr(branch, hBanki, BK_IDLAN);
                z4writeStr(name, hBanki, BK_NAZWA);
                // The bank's id is not written here but read back after the append; 0 stands for
                // an append that failed.
                if (z4append(hBanki) > 0) id = z4readLong(hBanki, BK_IDBK);
            }
        }
        if (id > 0) {
            z4writeLong(id, h, OS_BANK);
        } else {
            // If the bank cannot be added the account goes too, in the record and in the cells,
            // because an account without its bank is not kept.
            suiteBeep();
            z4writeLong(0, h, OS_BANK);
            z4writeStr(QString(), h, OS_KONTO);
            g4setCell(QString(), osTable, V_BANK);
            g4setCell(QString(), osTable, OS_KONTO);
        }
    };
    if (current <= 0) {
        appendBank();
        flushBanks();
        return;
    }
    beforeBox("BANKASK");
    // A changed name can mean another bank or a corrected spelling, and the text alone cannot tell
    // which.
    const ib7Answer a = ib7show(
        99 | IB7_DESC, utf8("Czy traktować edycję nazwy banku jako wpis nowego banku (") + name + QStringLiteral(") ?"),
        utf8("Dane banku przypisanego kontrahentowi zostały zmienione. Jeżeli nowe dane mają być zapamietane jako nowy "
             "bank naciśnij 'TAK'. Jeżeli była to poprawka nazwy wprowadzonego banku nacisnij 'NIE' - jeżeli ktoś "
             "inny ma przypisany ten sam bank u niego również poprawka się pojawi.")
            + QStringLiteral("\r\n")
            + utf8("Jeżeli wycofujesz się ze zmiany naciśnij 'ANULUJ', bank przy kontrahencie zostanie bez zmian."));
    if (a == IB7_YES) {
        appendBank();
    } else if (a == IB7_NO) {
        // The answer no renames the shared BANKI record, so the new name appears for every
        // contractor linked to that id. The link itself stays, and if the record cannot be locked
        // the old name stays too.
        db4KeepState keep(hBanki);
        if (z4seek(hBanki, QStringLiteral("BkIDBK"), dbf4keyBkIDBK(branch, current)) == 0
            && z4readLong(hBanki, BK_IDBK) == current) {
            const std::int32_t rec = z4recNo(hBanki);
            if (z4lock(hBanki, rec) == 0) z4writeStr(name, hBanki, BK_NAZWA);
        }
    } else {
        // Cancel writes nothing: the cell gets back the name of the bank that is still linked.
        g4setCell(bankName(branch, current), osTable, V_BANK);
    }
    flushBanks();
}

// Stores a computed column in the OSOBY field behind it. The record must already be the current
// one; columns without a case here are display only.
void writeField(int field, const QString& text)
{
    const dbHndl h = hOsoby;
    QString branch = branchOf().trimmed();
    if (branch.isEmpty()) branch = fl4.branchId;
    switch (field) {
        case V_GROUP: z4writeLong(slow4nrOrDefault(branch, kGroups, text), h, OS_GRUPA); break;
        case V_CLIENT:
        case V_SUPPLIER:
        case V_PROD: {
            // The roles into TYP: each shown role column gives its letter, a role whose
            // column the set does not show keeps its stored letter. The write of any of
            // the three composes it, so that a set without the client column stores its
            // other roles too.
            const QString old = z4readChars(h, OS_TYP);
            // The role being written takes its text from the event, the others from their cells.
            // Say the old TYP is "KDP-", the client is marked, the supplier cell is empty and the
            // producer column is hidden: the parts are K, "-" and the stored P, giving "K-P-" and
            // the fifth character.
            const auto mark = [&](int role, int position, QChar letter) {
                const QString cell = role == field ? text : g4getCell(osTable, role);
                if (!shown(role) && role != field) return old.size() > position ? old.at(position) : QLatin1Char('-');
                return cell.trimmed().isEmpty() ? QLatin1Char('-') : letter;
            };
            QString typ;
            typ += mark(V_CLIENT, 0, QLatin1Char('K'));
            typ += mark(V_SUPPLIER, 1, QLatin1Char('D'));
            typ += mark(V_PROD, 2, QLatin1Char('P'));
            typ += QLatin1Char('-');
            // The fifth character belongs to none of the three roles and is carried over, or set
            // to a blank where the old text was shorter.
            typ += old.size() >= 5 ? old.at(4) : QLatin1Char(' ');
            z4writeChars(typ, h, OS_TYP);
            break;
        }
        case V_PAYMENT: {
            const QString typed = text.trimmed();
            int n = 0;
            if (!typed.isEmpty()) {
                n = slow4findNrPrefix(branch, kPayments, typed, kText1);
                // Empty text is stored as 0 and an unknown method as -1. Both clear the cell
                // below, and os_FieldText shows a name only for numbers above 0.
                if (n <= 0) n = -1;
            }
            z4writeLong(n, h, OS_PLAT);
            if (n < 1) g4setCell(QString(), osTable, V_PAYMENT);
            break;
        }
        case V_BANK: bankWrite(text); break;
        default: break;
    }
}

// --- Row rules ------------------------------------------------------------------------------------

int16 editBegin()
{
    // OS_OLD is filled only in a superseded version, which must stay as the documents know it. The
    // refusal releases the record's lock before it returns 1.
    if (z4readStr(hOsoby, OS_OLD).isEmpty()) return 0;
    beforeBox("NOCHANGEPER");
    ib7msg(utf8("Dany kontrahent został już uaktualniony. Starych danych nie można edytować."), 48);
    z4unlock(hOsoby);
    return 1;
}

int16 deleteRule()
{
    if (!a4checkRight(46)) return 1;
    // A superseded version stays: the documents made before its new version name it.
    const bool superseded = !z4readStr(hOsoby, OS_OLD).trimmed().isEmpty();
    // The one way to a deletion: the current version of a contractor who is on no document.
    // Everything after it refuses with 1.
    if (!superseded && !onDocuments(branchOf(), z4readLong(hOsoby, OS_IDDK))) return 0;
    beforeBox("NODELPER");
    ib7show(16 | IB7_DESC, utf8("Skasowanie tego kontrahenta nie jest możliwe."),
            utf8("Dany kontrahent figuruje już na jakimś dokumencie i nie można zmieniać jego danych ani też skasować "
                 "go z bazy danych."));
    z4unlock(hOsoby);
    return 1;
}

int16 restoreRule()
{
    // Remembered before the search moves OSOBY, so that the loop can tell the record being
    // restored from its namesakes.
    const std::int32_t own = z4recNo(hOsoby);
    const QString name = z4readStr(hOsoby, OS_NAZWA);
    // A nameless record can have no namesake and is restored without a search.
    if (name.isEmpty()) return 0;
    // Every contractor counts, the deleted ones and those the user's filter hides too.
    db4SeeAll every(hOsoby, true);
    bool twin = false;
    const QString key = name.toUpper().left(35);
    if (z4seek(hOsoby, QStringLiteral("DkNAZWA"), key) == 0) {
        for (std::int16_t r = 0; r == 0; r = z4skip(hOsoby, 1)) {
            // Records with equal keys stand next to each other in the tag, so the first different
            // key ends the walk.
            if (z4readStr(hOsoby, OS_NAZWA).toUpper().left(35) != key) break;
            if (z4recNo(hOsoby) == own) continue;
            // The key covers only 35 characters in capitals, so the full name decides, with regard
            // to case: two names that differ in character 36 are no twins.
            if (z4readStr(hOsoby, OS_NAZWA) == name) {
                twin = true;
                break;
            }
        }
    }
    return twin ? 1 : 0;
}

// Returns 2 when evntS[1] holds a key to seek by, 4 when OSOBY was moved to the match here, and 0
// when nothing was found or the order has no rule.
int16 quickSearch(int order, const QString& text)
{
    const QString typed = text.trimmed();
    const QString branch = fl4.branchId;
    if (order == 3) {
        std::int32_t n = 0;
        number(typed, n);
        evntS[1] = dbf4keyDkINDEKS(branch, n);
        return 2;
    }
    if (order != 1 && order != 2 && order != 8) return 0;
    std::int32_t found = 0;
    {
        db4KeepState keep(hOsoby);
        std::int32_t n = 0;
        // The stored number must read exactly as typed, so "7" finds number 7 but "007" does not
        // and is tried as a short name instead.
        if (number(typed, n) && n > 0 && z4seek(hOsoby, QStringLiteral("DkINDEKS"), dbf4keyDkINDEKS(branch, n)) == 0
            && QString::number(z4readLong(hOsoby, OS_INDEKS)) == typed)
            found = z4recNo(hOsoby);
        if (found == 0 && !typed.isEmpty() && z4seek(hOsoby, QStringLiteral("DkNAZWASK"), typed.toUpper()) == 0
            && z4readStr(hOsoby, OS_NAZWASK).toUpper() == typed.toUpper())
            found = z4recNo(hOsoby);
    }
    if (found == 0) return 0;
    // Done after the block above, once its db4KeepState has ended, so that the move is not undone.
    z4go(hOsoby, found);
    return 4;
}

// --- The new version ---------------------------------------------------------------------------

// A new version not made: the notice closed, the row shown as the contractor is stored
// (as Cancel leaves it).
void versionNotMade(std::int32_t oldRec, int row)
{
    ib7close();
    forms::Screen::setMousePointer(forms::mousePointer::Default);
    // Must be cleared on this path too, or rowLeave would stop checking rows from then on.
    g_state.versioning = false;
    if (LiveTbl* l = grid(); l && l->grid) {
        G4Suppress s(1);
        l->grid->setRow(row);
        g4paintRow(osTable, oldRec, row);
    }
    spy7idle();
}

int16 newVersion(std::int32_t oldRec, int row)
{
    // Set before the wait notice and the copying, so that a row-leave event raised meanwhile
    // passes straight through rowLeave.
    g_state.versioning = true;
    ib7showWait(utf8("Trwa przepisywanie informacji finansowych i informacji o wystawionych dokumentach na 'nową "
                     "wersję' kontrahenta..."));
    forms::Screen::setMousePointer(forms::mousePointer::Hourglass);
    OsVersion v;
    const std::int16_t r = os_NewVersion(oldRec, v);
    if (r != 0) {
        // -1: another program of the workstation is in its save (its note was shown), or
        // an unfinished journal waits for its start check. -2: it failed and was rolled
        // back, which the user is told.
        versionNotMade(oldRec, row);
        if (r == -2) {
            suiteBeep();
            ib7msg(utf8("Utworzenie nowej wersji kontrahenta nie powiodło się, wprowadzone zmiany zostały wycofane. "
                        "Proszę spróbować za chwilę."),
                   48);
        }
        return 2;
    }
    g_state.versioning = false;
    // The pending row is written into the successor.
    if (LiveTbl* l = grid(); l && l->grid) {
        forms::Grid* g = l->grid;
        G4Suppress s(1);
        const int keptRow = g->row(), keptCol = g->col();
        g->setRow(row);
        g->setCol(0);
        // Column 0 holds the row's record number. With the new number there, the edit still
        // waiting in the row goes to the successor, and the old record keeps its data.
        g->setText(QString::number(v.newRec));
        // The hidden id cell has to follow, since rowId reads it to tell the contractor's own
        // record from a duplicate.
        g4setCell(QString::number(v.newId), osTable, OS_IDDK);
        g->setCol(keptCol);
        g->setRow(keptRow);
    }
    z4go(hOsoby, v.newRec);
    ib7close();
    forms::Screen::setMousePointer(forms::mousePointer::Default);
    osseam::note(QStringLiteral("version %1 %2").arg(v.oldId).arg(v.newId));
    return 0;
}

int16 rowLeave()
{
    const std::int32_t rec = evntL[0];
    // A row without a record has no earlier data to protect, and newVersion has already asked its
    // question.
    if (rec <= 0 || g_state.versioning) return 0;
    LiveTbl* l = grid();
    if (!l || !l->grid) return 0;
    forms::Grid* g = l->grid;
    const int row = evntI[3] > 0 ? evntI[3] : g->row();
    const g4tHandle t = osTable;
    const int keptRow = g->row();
    // Puts the grid back on its earlier row at whichever return is taken. It runs after newVersion
    // has finished, because the return value is worked out first.
    struct Back {
        forms::Grid* g;
        int row;
        ~Back()
        {
            if (g && row < g->rows()) {
                G4Suppress s(1);
                g->setRow(row);
            }
        }
    } back{g, keptRow};
    {
        G4Suppress s(1);
        g->setRow(row);
    }
    // 1. An account without its bank is no account.
    if (shown(OS_KONTO) && shown(V_BANK) && g4getCell(t, V_BANK).trimmed().isEmpty()) g4setCell(QString(), t, OS_KONTO);
    if (z4go(hOsoby, rec) != 0) return 0;
    // 2. - 3. Only a contractor on documents whose identifying data change.
    if (!onDocuments(branchOf(), z4readLong(hOsoby, OS_IDDK))) return 0;
    bool changed = false;
    // Only these five fields identify the contractor on his documents; a change of telephone or
    // discount needs no new version. Columns not shown cannot have been edited and are skipped.
    for (int f : {OS_NAZWA, OS_INDEKS, OS_ULNR, OS_KODMIASTO, OS_NIP}) {
        if (!shown(f)) continue;
        const QString cell = g4getCell(t, f).trimmed();
        if (f == OS_INDEKS) {
            std::int32_t n = 0;
            number(fm4numText(cell), n);
            // Compared as numbers, so a different spelling such as "007" for 7 is not taken for a
            // change.
            changed = changed || n != z4readLong(hOsoby, OS_INDEKS);
        } else {
            changed = changed || cell != z4readStr(hOsoby, f);
        }
    }
    if (!changed) return 0;
    // 4.
    suiteBeep();
    beforeBox("PERSONDUP");
    const ib7Answer a = ib7show(
        99 | IB7_DESC,
        utf8("Edytowany kontrahent figuruje już na jakimś dokumencie. Czy traktować edycję jako nowy wpis ?"),
        utf8(" Edytowany kontrahent znajduje się już na jednym z dokumentów i nie powinno się zmieniać jego danych. "
             "Potraktowanie edycji jako nowy wpis pozwala zachować poprzednie dane. Program zapewni przeniesienie "
             "wszystkich odnośników (rozliczenia, finanse itp) z starego na nowego kotrahenta. Odpowiedź NIE "
             "spowoduje wprowadzenie zmian do danych istniejącego kontrahenta, w miejsce danych dotychczasowych."));
    if (MVTblFrm* w = osWindow()) w->DTable1->refresh();
    // The answer no is a decision to overwrite: the row goes on to be stored in the existing
    // record.
    if (a == IB7_NO) return 0;
    // Anything else but yes is a cancel: the stored data are painted back, the lock is released
    // and 2 is returned.
    if (a != IB7_YES) {
        g4paintRow(t, rec, row);
        z4unlock(hOsoby);
        spy7idle();
        ib7close();
        return 2;
    }
    return newVersion(rec, row);
}

// --- Commands -------------------------------------------------------------------------------------

void lockCommand()
{
    const std::int32_t rec = currentRecord();
    if (rec == 0) {
        suiteBeep();
        return;
    }
    if (!a4checkRight(44)) return;
    // The block is the lowest bit of the first flag digit, the same bit rowShown tests for its
    // picture.
    const bool blocked = (db4fieldDigit(hOsoby, OS_FLAGS, 1) & 1) != 0;
    beforeBox(nullptr);
    const QString question = blocked ? utf8("Czy potwierdzasz odblokowanie kontrahenta?")
                                     : utf8("Czy potwierdzasz zablokowanie kontrahenta?");
    if (ib7ask(question, 36) != IB7_YES) return;
    LiveTbl* l = grid();
    if (!l || !l->grid) return;
    const int row = l->grid->row();
    // The row is put into edit before the flag changes; a negative result means that this failed,
    // and nothing is written.
    if (g4startRowEdit(osTable, row) < 0) return;
    // Read again now that the row is in edit: the record may have been superseded while the
    // question was open. The lock and edit state are then given back.
    if (z4go(hOsoby, rec) != 0 || !z4readStr(hOsoby, OS_OLD).isEmpty()) {
        z4unlock(hOsoby);
        if ((l = grid())) l->editState = 0;
        return;
    }
    // The digit is taken afresh and only its lowest bit flips, so 2 becomes 3 and 3 becomes 2. The
    // other flags are carried over unchanged.
    const std::int16_t digit = std::int16_t(db4fieldDigit(hOsoby, OS_FLAGS, 1) ^ 1);
    const QString flags = z4readChars(hOsoby, OS_FLAGS);
    z4writeChars(db4digitChar(digit) + flags.mid(1), hOsoby, OS_FLAGS);
    // The flush comes before the painting, so the row is shown from the record as it was stored.
    g4flushRow(osTable);
    g4paintRow(osTable, rec, row);
}

void partyFind()
{
    const QString folder = fl4programFolder();
    // A missing program only gives a beep; the message box is for one that is there but does not
    // start.
    if (!sysproc::programExists(folder, QStringLiteral("partyfind.exe"))) {
        suiteBeep();
        return;
    }
    if (!sysproc::startProgram(folder, QStringLiteral("partyfind.exe"), {})) {
        beforeBox(nullptr);
        ib7msg(utf8("Problemy z uruchomieniem aplikacji, proszę spróbować zamknąć nieużywane aplikacje i ponowić "
                    "próbę."),
               16);
        return;
    }
    QCoreApplication::processEvents();
}

void personInfo()
{
    Roz_Show(0);
    const std::int32_t rec = currentRecord();
    if (rec > 0) Roz_Update(rec);
}

void showKasa()
{
    // Switches the overdue pictures, ticks the menu entry to match and repaints, because rowShown
    // looks at the switch only while it paints a row.
    g_state.overduePictures = !g_state.overduePictures;
    if (MVTblFrm* w = osWindow()) {
        if (forms::Menu* m = dm7find(*w, QStringLiteral("SHOWKASA"))) m->setChecked(g_state.overduePictures);
    }
    if (grid()) g4refresh(osTable);
}

// --- Peers ----------------------------------------------------------------------------------------

void sendToPeers(const QString& text)
{
    for (const char* peer : {"DUESBOOK", "KASA"}) {
        osseam::note(QStringLiteral("sent %1 %2").arg(QLatin1String(peer), text));
        pl7sendCommand(QString::fromLatin1(peer), text);
    }
}

void rowChanged()
{
    osseam::note(QStringLiteral("row %1").arg(g4rowRecNo(osTable, 0)));
    // The earlier announcement is dropped first, so running quickly through the rows leaves only
    // the last contractor to be sent. A delay of 0 in the preferences turns the sending off.
    tim7delAction(kAnnounce);
    const QString name = g4getCell(osTable, OS_NAZWA).trimmed();
    const int delay = ini7prefs().sendDelay;
    if (!name.isEmpty() && delay > 0) tim7putDelayed(kAnnounce + QLatin1Char(',') + name, delay);
    // A row without a record gets -1, which os_EditMode treats like a new row.
    os_EditMode(g4rowRecNo(osTable, 0) > 0 ? 0 : -1);
}

void dkFind(const QString& branch, std::int32_t id)
{
    LiveTbl* l = grid();
    // A request from outside must not move the grid away from a row that is still being edited.
    if (!l || !l->grid || rowPending()) return;
    {
        const std::int32_t rec = g4rowRecNo(osTable, 0);
        db4KeepState keep(hOsoby);
        // Already on the wanted contractor: nothing is repainted and the user's place in the grid
        // is kept.
        if (rec > 0 && z4go(hOsoby, rec) == 0 && z4readLong(hOsoby, OS_IDDK) == id && branchOf() == branch) return;
    }
    std::int32_t found = 0;
    {
        db4KeepState keep(hOsoby);
        const QString filter = z4getFilterExpr(hOsoby);
        // The user's filter is lifted for the seek, so a contractor it hides can still be found,
        // and set again whatever the result.
        z4setFilterExpr(hOsoby, QString());
        if (z4seek(hOsoby, QStringLiteral("DkIDDK"), dbf4keyDkIDDK(branch, id)) == 0
            && z4readLong(hOsoby, OS_IDDK) == id)
            found = z4recNo(hOsoby);
        z4setFilterExpr(hOsoby, filter);
    }
    if (found == 0) return;
    z4go(hOsoby, found);
    forms::Grid* g = l->grid;
    // The found record is painted as the first data row, right below heading row 0, with its
    // successors under it.
    g4paintRows(osTable, 1, g->rows() - 1);
    g->setRow(1);
    g4selectRow(osTable);
    Roz_Update(found);
}

void colsetBefore(int set)
{
    forms::Grid* g = gridControl();
    if (!g) return;
    // Measured only once, before any change. Taken again while set 3 is shown, the height would
    // already be tripled: 300 would become 900 and then 2700.
    if (g_state.normalHeading <= 0) g_state.normalHeading = g->rowHeight(0);
    g->setRowHeight(0, set == 3 ? g_state.normalHeading * 3 : g_state.normalHeading);
    g_state.columnSet = set;
}

} // namespace

// --- Public -------------------------------------------------------------------------------------

void os_EditMode(int mode)
{
    // Calling it again with the same mode costs nothing. A mode below -1 skips this test and sets
    // mode 0 afresh, which serves to apply changed rights.
    if (mode >= -1 && mode == g_state.editMode) return;
    if (mode < -1) mode = 0;
    g_state.editMode = mode;
    // A row without a record is a new one: its fields take the new row's flags.
    applyEditMode(mode != 0);
}

int os_CurrentEditMode() { return g_state.editMode; }
bool os_OverduePictures() { return g_state.overduePictures; }

// Computes a column's text from the record OSOBY stands on. The state, overdue and interest
// columns have no case because rowShown writes them straight into the row.
QString os_FieldText(int field)
{
    const dbHndl h = hOsoby;
    const QString branch = branchOf();
    switch (field) {
        case V_PROD: return typMark(3);
        case V_SUPPLIER: return typMark(2);
        case V_CLIENT: return typMark(1);
        case V_GROUP: return slow4getText(branch, kGroups, z4readLong(h, OS_GRUPA), kText1);
        case V_RATE: return slow4getText(branch, kGroups, z4readLong(h, OS_GRUPA), kText2);
        case V_PAYMENT: {
            const int n = z4readLong(h, OS_PLAT);
            return n > 0 ? slow4getText(branch, kPayments, n, kText1) : QString();
        }
        case V_BANK: return bankName(branch, z4readLong(h, OS_BANK));
        case V_ADDRESS: {
            QString text = z4readStr(h, OS_KODMIASTO) + QLatin1Char(' ') + z4readStr(h, OS_ULNR);
            const QString tel = z4readStr(h, OS_TEL);
            if (!tel.isEmpty()) text += QStringLiteral(" tel.") + tel;
            return text;
        }
        case V_SETTLEMENT: return settlementText(false);
        case V_SETTLED: return settlementText(true);
        default: return QString();
    }
}

// Takes a comma-separated command from another program. Only APP_STATE has an answer; the others
// act and return an empty text, as does an unknown command.
QString os_DdeCommand(const QString& text)
{
    const QString command = ut7item(text, 1).trimmed().toUpper();
    osseam::note(QStringLiteral("dde ") + text);
    std::int32_t n = 0;
    if (command == QLatin1String("APP_STATE")) {
        MVTblFrm* w = osWindow();
        return w ? mvtAppState(*w, hOsoby, g_state.columnSet, currentRecord() != 0) : QString();
    }
    if (command == QLatin1String("SHOWICON")) {
        if (MVTblFrm* w = osWindow(); w && number(ut7item(text, 2), n)) mvtShowIcon(*w, n);
    } else if (command == QLatin1String("MOVE")) {
        if (MVTblFrm* w = osWindow()) ut7placeWindow(*w, ut7item(text, 2).trimmed());
    } else if (command == QLatin1String("DKFIND")) {
        const QString branch = ut7item(text, 2).trimmed();
        // The branch has to be exactly one character, the form branchOf yields, and the id a
        // number; otherwise the request is ignored.
        if (branch.size() == 1 && number(ut7item(text, 3), n)) dkFind(branch, n);
    }
    return QString();
}

void os_Announce(const QString& action)
{
    const qsizetype comma = action.indexOf(QLatin1Char(','));
    const QString name = comma < 0 ? QString() : action.mid(comma + 1);
    // currentRecord also places OSOBY on the row, which the branch and id in the message below
    // depend on.
    const std::int32_t rec = currentRecord();
    if (rec > 0) Roz_Update(rec);
    // Names are compared as they are written.
    if (name == g_state.lastSent) return;
    g_state.lastSent = name;
    if (rec == 0) return;
    // Gives for example "DKFIND,A,17", the same form that os_DdeCommand takes apart when such a
    // request comes in.
    sendToPeers(QStringLiteral("DKFIND,%1,%2").arg(branchOf()).arg(z4readLong(hOsoby, OS_IDDK)));
}

// Menu entries and commands arrive here in the same text form, compared in capitals; an unknown
// one is noted and otherwise ignored.
void os_Command(const QString& text)
{
    const QString command = text.trimmed().toUpper();
    osseam::note(QStringLiteral("command ") + command);
    if (command == QLatin1String("=PERSONINFO"))
        personInfo();
    else if (command == QLatin1String("=LOCK"))
        lockCommand();
    else if (command == QLatin1String("=SHOWKASA"))
        showKasa();
    else if (command == QLatin1String("=PARTYFIND"))
        partyFind();
    else if (command == QLatin1String("=SCHOWAJ")) {
        if (paqFrmExists()) paqFrm().recNo->setCaption(QStringLiteral("0"));
        Roz_Hide();
    } else if (command == QLatin1String("=REFRESH"))
        Roz_Update(-1);
}

// Hands each event to its rule. `own` limits table events to OSOBY, and result stays 0, meaning no
// objection, unless a rule sets it.
void osHook(int16& code, int16& source, int16& handle, int16& result)
{
    result = 0;
    const bool own = hOsoby != 0 && handle == hOsoby;
    switch (code) {
        case EVNT_ROW_SHOWN:
            if (source == EVSRC_GRID && own && evntL[0] > 0) {
                const g4tHandle saved = osTable;
                // While the start paints the grid first its handle is not known yet.
                if (osTable <= 0) osTable = evntI[0];
                rowShown(qobject_cast<forms::Grid*>(evntO[1]), evntI[1]);
                osTable = saved;
                memo7ReadRow(hOsoby, source);
            }
            break;
        case EVNT_EDIT_BEGIN:
            if (source == EVSRC_GRID && own) result = editBegin();
            break;
        case EVNT_APPEND_BEGIN:
            if (source == EVSRC_GRID && own) {
                // Set first, so that the new row's cells open for entry even to a user who may not
                // edit existing contractors.
                os_EditMode(1);
                if (!a4checkRight(14))
                    result = 1;
                else
                    memo7ClearBuf(hOsoby, source);
            }
            break;
        case EVNT_ROW_CHANGED:
            if (osTable > 0 && evntI[0] == osTable) rowChanged();
            break;
        case EVNT_ROW_HEADER:
            if (own && evntI[5] >= 1) {
                // The height given to one row is applied to the whole table, as long as that row
                // still exists.
                if (forms::Grid* g = gridControl(); g && evntI[5] < g->rows())
                    g4setRowHeight(osTable, g->rowHeight(evntI[5]));
            }
            break;
        case EVNT_TEXT_CHANGED:
            if (own && source == EVSRC_GRID) {
                // The memo handling comes first, and a result from it ends the case.
                result = memo7EditCell(hOsoby, source);
                if (result != 0) break;
                const int field = evntI[2];
                if (field == V_GROUP || field == V_BANK || field == V_PAYMENT) {
                    // Keeps the cell's drop-down list to the entries of the row's branch: banks by
                    // the branch alone, groups and payment methods by the branch with their
                    // dictionary group.
                    const std::int16_t list = ll7fieldHndl(hOsoby, std::int16_t(field));
                    const QString branch = rowBranch();
                    if (list > 0)
                        ll7setPrefix(list,
                                     field == V_BANK
                                         ? branch
                                         : slow4keyText(branch, field == V_GROUP ? kGroups : kPayments, QString()));
                }
            }
            break;
        case EVNT_C7_VALIDATE:
        case EVNT_C7_NODEF:
            if (source == EVSRC_GRID && own) result = os_Validate(evntI[2], QString(evntS[0]));
            break;
        case EVNT_ROW_DELETE:
            if (own) result = deleteRule();
            break;
        case EVNT_ROW_UNDELETE:
            if (own) result = restoreRule();
            break;
        case EVNT_WRITE_EDITED:
        case EVNT_WRITE_NEW:
            if (source == EVSRC_GRID && own) result = completeRow(code == EVNT_WRITE_NEW);
            break;
        case EVNT_WRITE_FIELDS:
            if (source == EVSRC_GRID && own) {
                memo7WriteRow(hOsoby, source);
                // Once stored, the row is no longer new, so the flags for existing contractors
                // apply again.
                os_EditMode(0);
            }
            break;
        case EVNT_ROW_LEAVE:
            if (source == EVSRC_GRID && own) result = rowLeave();
            break;
        case EVNT_VFIELD_READ:
            if (own) evntS[1] = os_FieldText(evntI[2]);
            break;
        case EVNT_VFIELD_WRITE:
            if (own) writeField(evntI[2], QString(evntS[0]));
            break;
        case EVNT_PRINT_PANEL:
            if (!a4checkRight(6)) result = -1;
            break;
        case EVNT_COMMAND:
        case EVNT_MENU: os_Command(QString(evntS[0])); break;
        case EVNT_SEEK:
            if (osTable > 0 && evntI[1] == osTable) result = quickSearch(evntI[0], QString(evntS[0]));
            break;
        case EVNT_COLSET_BEFORE: colsetBefore(evntI[1]); break;
        case EVNT_COLSET_DONE:
            if (osTable > 0 && evntI[0] == osTable) g_state.columnSet = evntI[1];
            break;
        case EVNT_TIMER:
            if (ut7item(evntS[0], 1) == kAnnounce) os_Announce(QString(evntS[0]));
            break;
        case EVNT_DDE_COMMAND: {
            const QString answer = os_DdeCommand(QString(evntS[0]));
            // evntS[1] is left untouched for commands without an answer.
            if (!answer.isEmpty()) evntS[1] = answer;
            break;
        }
        case EVNT_INI_PATH: {
            // An event without a path means the program's own settings file; saving below follows
            // the same rule.
            const QString file = evntS[0].isEmpty() ? fl4.iniPath : QString(evntS[0]);
            Roz_ReadIni(file, kOsSection);
            break;
        }
        case EVNT_INI_SAVE: {
            const QString file = evntS[0].isEmpty() ? fl4.iniPath : QString(evntS[0]);
            Roz_WriteIni(file, kOsSection);
            break;
        }
        default: break;
    }
}

void osEventResetForTests() { g_state = HookState(); }
