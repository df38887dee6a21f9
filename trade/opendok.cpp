/*
 * Keeps the one open document in the global OpenDok and moves it between the DOKUMENT record, the
 * line arrays and the checks made before editing. dok__New and dok__Load fill it in a fixed order:
 * kind, warehouse and contractor first, then the profile, then the record numbers found from those
 * ids, and the lines last. The table handles are shared, so a function here may leave a table on
 * another record, and dok__Reposition puts the header tables back. Editing needs a grant from
 * dok__LockCheck, which takes the record locks and sets bit 2 or 8 of dokFlags. The window and the
 * linked documents are reached only through registered functions.
 */
#include "trade/opendok.h"

#include "trade/AP_DOKUMENT.h"
#include "trade/AP_UTILS.h"
#include "trade/T3_MAG.h"
#include "trade/T3_VAT.h"
#include "trade/dokkinds.h"
#include "trade/texts.h"
#include "trade/AP_V_TOW.h"
#include "trade/T3_FIRMY.h"
#include "trade/warehouse_services.h"

#include "data/BQ_FMT.h"
#include "data/CB_C4DLL.h"
#include "data/CB_ENGINE.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/T3_DBUTL.h"
#include "data/T3_DEF.h"
#include "data/T_PROJ.h"
#include "data/dictionary.h"
#include "platform/forms/screen.h"
#include "platform/system/sysclock.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_TIMER.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"

#include <algorithm>
#include <vector>

OpenDokRecord OpenDok;
DokSettings dokSettings;
DokProgramState dokProgram;

namespace {

// DOKUMENT
constexpr int F_DK_IDLAN = 1;
constexpr int F_DK_IDF = 2;
constexpr int F_DK_IDF2 = 3;
// For kinds O and Y this field holds the id of the other warehouse: dok__Load reads it into idm2
// and leaves IDDK at 0.
constexpr int F_DK_IDDK = 5;
constexpr int F_DK_IDDK2 = 6;
constexpr int F_DK_IDM = 7;
constexpr int F_DK_RDOK = 8;
constexpr int F_DK_TYP = 9;
constexpr int F_DK_FLAGS = 10;
constexpr int F_DK_NUMER = 11;
constexpr int F_DK_NUMER2 = 12;
constexpr int F_DK_NUMWEW = 13;
constexpr int F_DK_DATA = 14;
constexpr int F_DK_DATA2 = 15;
constexpr int F_DK_ILEPOZ = 18;
constexpr int F_DK_RABAT = 19;
// For kinds P and J dok__Load puts this number into pzParams, for the other kinds into KONTO.
constexpr int F_DK_KONTO = 23;
constexpr int F_DK_KW = 29;
// The save counter stands from the second character on; dok__Load skips the first.
constexpr int F_DK_CHECK = 30;
// OSOBY
constexpr int F_OS_IDDK = 2;
constexpr int F_OS_NAZWA = 4;
constexpr int F_OS_KODMIASTO = 7;
constexpr int F_OS_GRUPA = 11;
constexpr int F_OS_TYP = 18;
// MAGAZYNY
constexpr int F_MG_IDM = 2;
constexpr int F_MG_KONTO = 12;
// TOW_HURT
constexpr int F_TH_GRUPA = 6;

constexpr std::int16_t kRightOthersDocuments = 28;
constexpr int kAccountGroup = 8;
constexpr std::int32_t kFloodHideMs = 5000;

DokWindowHooks g_hooks;
std::function<bool(bool)> g_connLockCheck;
std::function<std::int32_t()> g_findSourceWz;

// Calling an empty std::function throws, so a hook that nobody registered is passed over here.
template <class F, class... A> void call(const F& f, A&&... a)
{
    if (f) f(std::forward<A>(a)...);
}

// True when kind is exactly one character and occurs in letters; an empty or longer kind gives
// false, so a document without a kind matches no list.
bool is(const QString& kind, const char* letters)
{
    return kind.size() == 1 && QString::fromLatin1(letters).contains(kind.at(0));
}

// A value that Money cannot take becomes zero, here and in moneyText, so callers test the result
// for zero and not for failure.
Money toMoney(double v) { return Money::fromDouble(v).value_or(Money()); }
Money moneyText(const QString& text) { return Money::fromText(text.trimmed()).value_or(Money()); }

// Past the end the result is empty, which lets splitTyp take a TYP of any length.
QString at(const QString& s, int i) { return i < s.size() ? s.mid(i, 1) : QString(); }

// Splits TYP into its characters.
void splitTyp()
{
    OpenDokRecord& d = OpenDok;
    // The fields are copies, so this has to run after each change of TYP. A TYP of "ZWP" gives
    // dokState Z, srcKind W, connState P and an empty korMark and rozlCode; a blank first
    // character gives dokState S while TYP itself stays as it was.
    const QString first = at(d.TYP, 0);
    d.dokState = first.trimmed().isEmpty() ? QStringLiteral("S") : first;
    d.srcKind = at(d.TYP, 1);
    d.connState = at(d.TYP, 2);
    d.korMark = at(d.TYP, 3);
    d.rozlCode = d.TYP.mid(4, 3);
}

bool onRecord(dbHndl h, std::int32_t rec)
{
    // The table is moved only when it stands elsewhere, and the number is compared again after the
    // move. A closed table or record 0 gives false, so callers can pass an unset record number.
    return h != 0 && rec > 0 && (z4recNo(h) == rec || z4go(h, rec) == 0) && z4recNo(h) == rec;
}

// The discount percent as a line's text: no leading blanks.
QString percentText(Money percent) { return percent.toText(); }

// Every line repriced: from the card's sale price (or, without one, the line's price
// before its own discount) less the percent, which for a contractor comes from the
// discount table when the contractor has a discount group.
void repriceLines(bool byContractor, Money newPercent)
{
    const OpenDokRecord& d = OpenDok;
    for (std::int32_t row = 1; row <= dokLines.count; ++row) {
        DokLine& line = dokLines[row];
        // A row without goods has no price to work out.
        if (line.IDT == 0) continue;
        Money base;
        std::int32_t goodsGroup = line.GRUPA;
        // The record number remembered in the line is tried first, the index only when that fails.
        // Either way hTowHurt must end on the goods card, because the price and the group below
        // are read from its current record.
        const bool found = hTowHurt != 0
            && (onRecord(hTowHurt, line.goodsRec)
                || z4seek(hTowHurt, QStringLiteral("ThIDT"), dbf4keyThIDT(fl4.branchId, line.IDT)) == 0);
        if (found) {
            base = toMoney(ut4TowCena(d.retailPrices != 0, d.vatFromGross != 0));
            goodsGroup = z4readLong(hTowHurt, F_TH_GRUPA);
        }
        // EXSTR still holds the line's old percent here, so the base must be worked out before
        // EXSTR is overwritten below. A price of 90 with a discount of 10 goes back to 100, and a
        // new 20 percent then makes it 80.
        if (base.isZero()) base = pj4grossUp(moneyText(line.EXSTR), line.price);
        Money percent = newPercent;
        // newPercent is ignored in this mode; a contractor without a discount group gets the
        // document's own RABAT.
        if (byContractor) percent = d.rabatGroup > 0 ? du4discountPct(fl4.branchId, goodsGroup, d.rabatGroup) : d.RABAT;
        line.price = pj4discount2(percent, Money(), base);
        // The percent is kept with the price it produced, since the next repricing without a card
        // price needs the two to agree.
        line.EXSTR = percentText(percent);
    }
}

void loadProfile()
{
    // The profile is chosen by kind and state, so RDOK must be set and TYP split before this is
    // called.
    dok__LoadKindNames();
    dok__LoadFlags(OpenDok.RDOK, OpenDok.dokState);
}

} // namespace

void dok__setHooks(DokWindowHooks hooks) { g_hooks = std::move(hooks); }
const DokWindowHooks& dok__hooks() { return g_hooks; }
void dok__setConnLockCheck(std::function<bool(bool)> check) { g_connLockCheck = std::move(check); }
void dok__setFindSourceWz(std::function<std::int32_t()> find) { g_findSourceWz = std::move(find); }

void dok__resetForTests()
{
    OpenDok = OpenDokRecord{};
    dokSettings = DokSettings{};
    dokProgram = DokProgramState{};
    g_hooks = DokWindowHooks{};
    g_connLockCheck = nullptr;
    g_findSourceWz = nullptr;
    tow__InitArrays();
}

// --- Settings ------------------------------------------------------------------------------
namespace {

// A number of the section (no number: 0), within the range the setting's type holds.
std::int32_t settingNumber(const QString& file, const QString& key, const QString& def, bool small)
{
    // The value is clamped as a double before the cast, because converting a double outside the
    // range of the integer type is undefined. With small set, 40000 becomes 32767; a fraction is
    // cut, so 12.7 gives 12.
    const double v = ut7val(ut7iniGet(dokSettingsSection, key, def, file, false));
    const double lo = small ? -32768.0 : -2147483648.0, hi = small ? 32767.0 : 2147483647.0;
    return std::int32_t(std::clamp(v, lo, hi));
}
// An amount with a decimal comma or point; anything else is 0.
Money settingAmount(const QString& file, const QString& key)
{
    return Money::fromText(ut7iniGet(dokSettingsSection, key, QStringLiteral("0"), file, false)).value_or(Money());
}

} // namespace

DokSettings dok__ReadSettings(const QString& iniFile)
{
    DokSettings e;
    const auto number = [&iniFile](const char* key, std::int32_t def, bool small) {
        // Some keys contain Polish letters, so the literals are read as UTF-8; Latin-1 would give
        // a key that is not in the file.
        return settingNumber(iniFile, QString::fromUtf8(key), QString::number(def), small);
    };
    e.paramRobocze = number("ParamRoboczeDokumentów", 0, false);
    e.paramNowych = number("ParamNowychDokumentów", 0, false);
    e.paramProgramu = number("ParamRoboczeProgramu", 8, false);
    e.paramWydruku = number("ParamWydruku", 201, true);
    e.autoDokument = number("AutoDokument", 4095, true);
    e.kontoZak = number("KontoZak", 1, true);
    e.maxGotowka = settingAmount(iniFile, QStringLiteral("MaxGotówka"));
    e.minFaktura = settingAmount(iniFile, QStringLiteral("MinFaktura"));
    return e;
}

bool dok__CompanyPaysVat()
{
    // A data set without its company record has no flag to say otherwise: the engine's
    // default, a VAT payer.
    if (hFirmy <= 0 || firm4Current() <= 0) return true;
    return firm4VatPayer();
}

void dok__LoadSettings(const QString& iniFile)
{
    dokSettings = dok__ReadSettings(iniFile);
    // This has to follow the assignment above, which replaces the whole record and with it sets
    // vatPayer back to its default.
    dokSettings.vatPayer = dok__CompanyPaysVat();
}

// --- FLAGS ---------------------------------------------------------------------------------
QString dok__PackFlags()
{
    const OpenDokRecord& d = OpenDok;
    docFlags f;
    // Only the two low bits hold the connection mode.
    f.word = static_cast<std::int16_t>(d.connMode & 3);
    // The order is the stored format: position 0 is switch 1. It must stay the same as the list in
    // dok__UnpackFlags, or a saved document would come back with its switches exchanged.
    const std::int16_t sw[14]
        = {d.archival,  d.vatFromGross,   d.retailPrices, d.noStockControl, d.toReceipt, d.netSalePrices, d.locked,
           d.corrected, d.fromOldVersion, d.nonVat,       d.posted,         d.kasaAuto,  d.fiscalised,    d.printed};
    std::copy(std::begin(sw), std::end(sw), f.sw.begin());
    return df4packFlags(f);
}

QString dok__PackFlagsOver(const QString& stored)
{
    docFlags f, onDisk;
    // Packing and unpacking again gives the open document's switches in the same form as those on
    // disk. The marks below are only ever added: a record posted meanwhile stays posted although
    // the open document has posted at 0, while the other switches follow the open document.
    df4unpackFlags(dok__PackFlags(), f);
    // A blank (a record never written with flags) or foreign character holds no switch.
    QString digits = stored;
    for (QChar& c : digits)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('G'))))
            c = QLatin1Char('0');
    df4unpackFlags(digits, onDisk);
    // Switches 7 locked, 8 corrected, 11 posted, 13 fiscalised, 14 printed: marks other
    // writers set on the stored document (its correction, its return, the ledger, the
    // fiscal printer), which no save takes back.
    for (const std::size_t sw : {std::size_t{6}, std::size_t{7}, std::size_t{10}, std::size_t{12}, std::size_t{13}})
        if (onDisk.sw[sw] != 0) f.sw[sw] = 1;
    return df4packFlags(f);
}

void dok__UnpackFlags(const QString& flags)
{
    docFlags f;
    df4unpackFlags(flags, f);
    OpenDokRecord& d = OpenDok;
    d.connMode = f.word;
    std::int16_t* sw[14] = {&d.archival,      &d.vatFromGross, &d.retailPrices, &d.noStockControl, &d.toReceipt,
                            &d.netSalePrices, &d.locked,       &d.corrected,    &d.fromOldVersion, &d.nonVat,
                            &d.posted,        &d.kasaAuto,     &d.fiscalised,   &d.printed};
    // A switch that is on is held as -1, so code must test it against 0 and not against 1.
    for (int i = 0; i < 14; ++i) *sw[i] = f.sw[static_cast<std::size_t>(i)] != 0 ? -1 : 0;
}

// --- New and load ------------------------------------------------------------------------
std::int16_t dok__New(const QString& kind, int options)
{
    OpenDokRecord& d = OpenDok;
    // Warehouse 1 is the fallback, both when none has been chosen and when the chosen one is not
    // active in the branch; the program's current warehouse is changed along with the document's.
    if (dokProgram.curMag == 0) dokProgram.curMag = 1;
    if (d.IDLAN.trimmed().isEmpty()) d.IDLAN = fl4.branchId;
    vt__CloseTow();
    // Clears the "none open" bit and any earlier editing grant: the new document counts as open,
    // but dok__LockCheck must still allow its editing.
    d.dokFlags = 0;
    d.recNo = 0;
    d.connRecNo = 0;
    d.IDF = 0;
    d.IDF2 = 0;
    d.idm2 = 0;
    dokProgram.curBranch = d.IDLAN;
    d.IDM = dokProgram.curMag;
    if (!mag4IsActive(d.IDLAN, d.IDM)) {
        d.IDM = 1;
        dokProgram.curMag = 1;
    }
    d.RDOK = kind;
    d.DATA.clear();
    d.dataLoaded.clear();
    d.DATA2.clear();
    d.NUMER.clear();
    d.NUMER2.clear();
    d.NUMWEW.clear();
    d.connNumer.clear();
    d.connData.clear();
    d.connNumwew.clear();
    d.KONTO = 0;
    d.pzParams = 0;
    d.rabatGroup = 0;
    d.sourceWzRecNo = 0;
    d.RABAT = Money();
    d.loadedUnapproved = true;
    d.TYP = dok__DefaultTyp(kind);
    splitTyp();
    d.statePair.clear();
    // Option 1 takes the contractor back from IDDK2, which is why IDDK2 is not cleared with the
    // fields above.
    if ((options & 1) != 0) {
        d.IDDK = d.IDDK2;
    } else {
        dok__SetOsoba(0);
    }
    // An empty text turns all switches off; the non-VAT switch is therefore set only at the end,
    // after this call.
    dok__UnpackFlags(QString());
    dok__LoadKindNames();
    // The profile is loaded for state S, whatever state the default TYP names.
    const std::int16_t result = dok__LoadFlags(kind, QStringLiteral("S"));
    dok__InitModMag();
    // Looks up the records of the warehouse and contractor settled above, so it cannot come
    // earlier.
    dok__LocateRecords();
    if ((options & 2) != 0) {
        d.ILEPOZ = static_cast<std::int16_t>(tow__KeepLines(options));
    } else {
        tow__Clear();
    }
    // A company that pays no VAT gets its documents of kinds V, R and D marked as non-VAT from the
    // start.
    if (!dokSettings.vatPayer && is(kind, "VRD")) d.nonVat = -1;
    return result;
}

std::int16_t dok__Load(std::int32_t rec)
{
    OpenDokRecord& d = OpenDok;
    const dbHndl h = hDokument;
    if (h == 0) return -1;
    // The record is reached before anything in OpenDok changes, so a failed move leaves the
    // previous document as it was.
    const std::int16_t r = z4go(h, rec);
    if (r != 0) return r;
    vt__CloseTow();
    d.dokFlags = 0;
    d.connRecNo = 0;
    d.magRecNo = 0;
    d.partyRecNo = 0;
    d.recNo = rec;
    d.IDLAN = z4readChars(h, F_DK_IDLAN);
    d.IDF = z4readLong(h, F_DK_IDF);
    d.IDF2 = z4readLong(h, F_DK_IDF2);
    d.IDM = z4readLong(h, F_DK_IDM);
    // The program's current warehouse follows the loaded document, and a document made next with
    // dok__New starts in it.
    dokProgram.curMag = d.IDM;
    d.RDOK = z4readStr(h, F_DK_RDOK);
    d.DATA = z4readDate(h, F_DK_DATA);
    d.dataLoaded = d.DATA;
    d.DATA2 = z4readDate(h, F_DK_DATA2);
    d.NUMER = z4readStr(h, F_DK_NUMER);
    d.NUMER2 = z4readStr(h, F_DK_NUMER2);
    d.NUMWEW = z4readStr(h, F_DK_NUMWEW);
    d.RABAT = Money::fromDouble(ut7val(z4readStr(h, F_DK_RABAT))).value_or(Money());
    // dok__LockCheck compares this number with the one on disk to notice a save made since the
    // loading. One leading character followed by 12 gives 12.
    d.saveCount = static_cast<std::int16_t>(ut7val(z4readChars(h, F_DK_CHECK).mid(1)));
    d.ILEPOZ = static_cast<std::int16_t>(z4readLong(h, F_DK_ILEPOZ));
    d.TYP = z4readChars(h, F_DK_TYP);
    splitTyp();
    d.statePair = d.dokState + d.connState;
    // Remembers the state at loading; dokState may change later while the document is open.
    d.loadedUnapproved = d.dokState == QLatin1String("S");
    d.connNumer.clear();
    d.connData.clear();
    d.connNumwew.clear();
    d.rabatGroup = 0;
    d.sourceWzRecNo = 0;
    const std::int32_t konto = z4readLong(h, F_DK_KONTO);
    if (is(d.RDOK, "PJ")) {
        d.pzParams = konto;
    } else {
        d.KONTO = konto;
    }
    if (is(d.RDOK, "OY")) {
        d.IDDK = 0;
        d.IDDK2 = 0;
        d.idm2 = z4readLong(h, F_DK_IDDK);
    } else {
        d.IDDK = z4readLong(h, F_DK_IDDK);
        d.IDDK2 = z4readLong(h, F_DK_IDDK2);
        d.idm2 = 0;
    }
    dok__UnpackFlags(z4readChars(h, F_DK_FLAGS));
    loadProfile();
    dok__InitModMag();
    dok__LocateRecords();
    // IDDK is tested as well because partyRecNo can be a record of MAGAZYNY when the other party
    // is a warehouse; read in OSOBY, that number would name an unrelated contractor.
    if (d.partyRecNo > 0 && d.IDDK > 0 && onRecord(hOsoby, d.partyRecNo)) d.rabatGroup = z4readLong(hOsoby, F_OS_GRUPA);

    tow__Reset(d.ILEPOZ);
    // The source document's lines are found by IDF2 with the source kind and correction mark from
    // TYP, so the header must be complete by now.
    if (d.prof.sourceLines == 1) tow__LoadLines(d.IDF2, d.srcKind, d.korMark);
    std::int32_t added = 0;
    const bool frozen = slow4freeze(true); // no dictionary check while the lines are read
    // Kept for the comparison after the loop, which shows whether reading the lines raised this
    // number.
    const std::int16_t runningStart = d.prof.renumberConnLines;
    if (hTowDok != 0) {
        QString tag = QStringLiteral("TDokIdf");
        // The document number is padded with zeros to seven digits after the branch, so IDF 123
        // gives 0000123. Using the same key as both ends limits the range to this document's
        // lines.
        const QString key = d.IDLAN + QStringLiteral("%1").arg(d.IDF, 7, 10, QLatin1Char('0'));
        for (std::int16_t s = z4setRange(hTowDok, RANGE_KEYS, tag, key, key); s == 0; s = z4skip(hTowDok, 1)) {
            if (!z4readStr(hTowDok, 15).isEmpty()) continue; // a sub-position belongs to its line
            const std::int32_t lineRec = z4recNo(hTowDok);
            if (tow__ReadLine(hTowDok, 0, 0, 0) == 0) ++added;
            // tow__ReadLine may leave the table on another record; the skip goes on from the
            // current one, so without the return lines could be left out or read twice.
            if (z4recNo(hTowDok) != lineRec) z4go(hTowDok, lineRec);
        }
        // The range is lifted again, as the handle is shared and others would see only this
        // document's lines.
        z4setRange(hTowDok, RANGE_NONE, tag, QString(), QString());
    }
    slow4freeze(frozen);
    // With this true and no line added, a document of kind W, P or Z gets its own message and
    // keeps ILEPOZ. Otherwise a differing count is corrected: a header saying 5 with 4 lines read
    // gets ILEPOZ 4.
    const bool readByConnection = d.prof.renumberConnLines > runningStart;
    if (is(d.RDOK, "WPZ") && added == 0 && readByConnection) {
        ib7msg(trtext::sourceOnlyServices, 64);
    } else if (added != d.ILEPOZ) {
        d.ILEPOZ = static_cast<std::int16_t>(added);
        showPlainMessage(QStringLiteral("ilePoz ?"));
    }
    // Needs both the source lines and the document's own lines, so it comes after the two have
    // been read.
    dok__MatchCorrLines();
    dok__AdjustFlags();
    return 0;
}

bool dok__IsLoaded() { return (OpenDok.dokFlags & 1) == 0; }
// Overwrites all bits, so an editing grant goes too; the other fields and any record locks stay as
// they are.
void dok__SetEmpty() { OpenDok.dokFlags = 1; }

void dok__Reposition()
{
    if (hDokument != 0 && OpenDok.recNo > 0) z4go(hDokument, OpenDok.recNo);
    // With IDDK at 0 partyRecNo may belong to MAGAZYNY, so OSOBY is left where it stands.
    if (hOsoby != 0 && OpenDok.partyRecNo > 0 && OpenDok.IDDK > 0) z4go(hOsoby, OpenDok.partyRecNo);
    if (hMagazyny != 0 && OpenDok.magRecNo > 0) z4go(hMagazyny, OpenDok.magRecNo);
}

void dok__LocateRecords()
{
    OpenDokRecord& d = OpenDok;
    d.magRecNo = 0;
    d.partyRecNo = 0;
    const QString branch = d.IDLAN.isEmpty() ? fl4.branchId : d.IDLAN;
    if (hMagazyny != 0) {
        // A filter left on the table could hide the document's warehouse from the seek.
        z4setFilterExpr(hMagazyny, QString());
        if (d.IDM != 0 && z4seek(hMagazyny, QStringLiteral("MgIDM"), dbf4keyMgIDM(branch, d.IDM)) == 0)
            d.magRecNo = z4recNo(hMagazyny);
    }
    // partyRecNo has two meanings: a record of OSOBY when IDDK is set, otherwise a record of
    // MAGAZYNY for idm2. When the seek fails it stays 0, which the callers read as no party.
    if (d.IDDK > 0) {
        if (hOsoby != 0 && z4seek(hOsoby, QStringLiteral("DkIDDK"), dbf4keyDkIDDK(branch, d.IDDK)) == 0)
            d.partyRecNo = z4recNo(hOsoby);
    } else if (d.idm2 > 0 && hMagazyny != 0) {
        if (z4seek(hMagazyny, QStringLiteral("MgIDM"), dbf4keyMgIDM(branch, d.idm2)) == 0)
            d.partyRecNo = z4recNo(hMagazyny);
    }
}

// --- Contractor, warehouse, discount, account ---------------------------------------------
std::int16_t dok__SetOsoba(std::int32_t id, std::int32_t rec, bool reprice)
{
    OpenDokRecord& d = OpenDok;
    if (id == 0 && rec == 0) {
        d.partyRecNo = 0;
        d.IDDK = 0;
        d.IDDK2 = 0;
        d.rabatGroup = 0;
    } else {
        const dbHndl h = hOsoby;
        if (h == 0) return -1;
        std::int16_t r = 0;
        if (rec > 0) {
            r = z4go(h, rec);
        } else {
            const QString branch = d.IDLAN.isEmpty() ? fl4.branchId : d.IDLAN;
            r = z4seek(h, QStringLiteral("DkIDDK"), dbf4keyDkIDDK(branch, id));
        }
        // A contractor that is not found leaves the document's present one in place.
        if (r != 0) return r;
        d.partyRecNo = z4recNo(h);
        d.IDDK = z4readLong(h, F_OS_IDDK);
        d.IDDK2 = d.IDDK;
        d.rabatGroup = z4readLong(h, F_OS_GRUPA);
    }
    // Repricing needs all three: the caller's request, a kind whose discountMode is 1 and bit 2 of
    // paramRobocze. The zero percent passed here is not used, as each line's percent is looked up.
    if (reprice && d.prof.discountMode == 1 && (dokSettings.paramRobocze & 2) != 0) repriceLines(true, Money());
    return 0;
}

void dok__MarkOsobaTyp()
{
    const OpenDokRecord& d = OpenDok;
    if (!onRecord(hOsoby, d.partyRecNo)) return;
    const QString typ = z4readStr(hOsoby, F_OS_TYP);
    QString marked = typ;
    // The first character marks a customer of sales documents with K, the second a supplier with
    // D, and each branch keeps the other's mark. A purchase turns an empty type into "-D" and "K"
    // into "KD"; a sale turns "-D" into "KD".
    if (d.prof.kindClass == 1) {
        if (!typ.startsWith(QLatin1Char('K'))) marked = QStringLiteral("K") + typ.mid(1);
    } else if (d.prof.kindClass == 2 || is(d.RDOK, "PJ")) {
        marked = typ.isEmpty() ? QStringLiteral("-") : typ;
        if (marked.size() < 2) marked += QStringLiteral("-");
        if (marked.at(1) != QLatin1Char('D')) marked[1] = QLatin1Char('D');
    }
    // Writes only when the mark is new, so repeated documents do not touch the contractor's
    // record.
    if (marked != typ) z4writeStr(marked, hOsoby, F_OS_TYP);
}

void dok__AssignClient(std::int32_t rec)
{
    if (OpenDok.RDOK != QLatin1String("G")) return;
    dok__SetOsoba(0, rec, true);
    call(g_hooks.grid, true);
    call(g_hooks.totals);
    QString note = trtext::clientUnassigned;
    if (rec > 0 && onRecord(hOsoby, rec))
        note = trtext::clientAssigned + z4readStr(hOsoby, F_OS_NAZWA) + QStringLiteral(" (")
            + z4readStr(hOsoby, F_OS_KODMIASTO) + QStringLiteral(")");
    call(g_hooks.progress, note);
    // The earlier action is removed first, so a second assignment within the five seconds starts
    // the time again and its note is not hidden too soon.
    tim7delAction(QStringLiteral("FLOODHIDE"));
    tim7putAction(QStringLiteral("FLOODHIDE"), kFloodHideMs);
}

std::int16_t dok__SetMag(std::int32_t id, std::int32_t rec)
{
    OpenDokRecord& d = OpenDok;
    if (id == 0 && rec == 0) {
        // Having no warehouse applies to the document alone; the program's current warehouse and
        // the lines' stock records stay.
        d.magRecNo = 0;
        d.IDM = 0;
        return 0;
    }
    const dbHndl h = hMagazyny;
    if (h == 0) return -1;
    const std::int16_t r = rec > 0
        ? z4go(h, rec)
        : z4seek(h, QStringLiteral("MgIDM"), dbf4keyMgIDM(d.IDLAN.isEmpty() ? fl4.branchId : d.IDLAN, id));
    // As in dok__SetOsoba, nothing has been changed yet when the warehouse is not found.
    if (r != 0) return r;
    d.magRecNo = z4recNo(h);
    d.IDM = z4readLong(h, F_MG_IDM);
    dokProgram.curMag = d.IDM;
    tow__FindMagRec(d.IDM, 0);
    return 0;
}

void dok__SetRabat(Money percent)
{
    OpenDokRecord& d = OpenDok;
    if (percent == d.RABAT) return;
    const int pointer = forms::Screen::mousePointer();
    forms::Screen::setMousePointer(forms::mousePointer::Hourglass);
    // At 100 percent a price would be zero, and the price before the discount could not be worked
    // out from it again. 100 and 150 both become 99, while 98 stays.
    if (percent >= Money::fromWhole(100)) percent = Money::fromWhole(99);
    d.RABAT = percent;
    // A correction not saved yet has its lines copied anew by tow__CopyLines; in the other cases
    // the existing lines are repriced in place.
    if (d.recNo > 0 || !d.isCorrection) {
        repriceLines(false, percent);
    } else {
        tow__CopyLines(1);
    }
    forms::Screen::setMousePointer(pointer);
}

void dok__SetKonto()
{
    OpenDokRecord& d = OpenDok;
    // An account already set, by the record or by the user, is kept.
    if (d.KONTO != 0) return;
    if (d.prof.kindClass == 1 || d.RDOK == QLatin1String("W")) {
        const dbHndl h = hMagazyny;
        // Reads the record MAGAZYNY stands on, so the table must be on the document's warehouse
        // before the call. The bounds keep out a position before the first or past the last
        // record, where there is no account to read.
        if (h != 0 && z4recNo(h) >= 1 && z4recNo(h) <= z4recCount(h)) d.KONTO = z4readLong(h, F_MG_KONTO);
        if (d.KONTO == 0) d.KONTO = slow4defaultNr(fl4.branchId, kAccountGroup, 0);
    } else if (d.prof.kindClass == 2) {
        d.KONTO = dokSettings.kontoZak;
    }
}

// --- The edit check ---------------------------------------------------------------------------
std::int16_t dok__LockCheck(int options)
{
    OpenDokRecord& d = OpenDok;
    if ((d.dokFlags & 1) != 0 || d.locked != 0) {
        // With no document open or a locked one, only the grant of bit 2 is withdrawn; the other
        // bits are returned as they are.
        d.dokFlags = static_cast<std::int16_t>(d.dokFlags & ~2);
        return d.dokFlags;
    }
    // A grant given earlier stands, so repeated calls neither lock nor ask again.
    if ((d.dokFlags & (2 | 8)) != 0) return d.dokFlags;
    if (d.dokState == QLatin1String("Z") && !dok__RightEditApproved()) return d.dokFlags;
    if (!dok__RightEdit()) return d.dokFlags;
    std::int16_t grant = 2;
    // Bit 1 of options chooses what a closed connected document means: with it the check shows no
    // message and editing is granted as 8; without it the document is marked locked and the window
    // set up anew.
    if (g_connLockCheck && g_connLockCheck((options & 1) == 0)) {
        if ((options & 1) != 0) {
            grant = 8;
        } else {
            d.locked = -1;
            call(g_hooks.setUp);
            return d.dokFlags;
        }
    }
    // The locks this check takes are let go again when a later step refuses.
    bool partyLocked = false;
    const auto releaseParty = [&] {
        if (partyLocked) z4unlock(hOsoby);
    };
    if (d.prof.partyMode == 1 && d.partyRecNo > 0 && hOsoby != 0) {
        std::int32_t party = d.partyRecNo;
        std::int32_t held = party;
        // A lock this station held before the check is not released on refusal, because whoever
        // took it still relies on it.
        const bool ownAlready = z4lockTest(hOsoby, held) != 0;
        if (!ownAlready && z4lock(hOsoby, party) != 0) {
            ib7msg(trtext::contractorLocked, 48);
            return d.dokFlags;
        }
        partyLocked = !ownAlready;
    }
    if (d.recNo > 0 && hDokument != 0) {
        if (z4lock(hDokument, d.recNo) != 0) {
            releaseParty();
            ib7msg(trtext::documentLocked, 48);
            return d.dokFlags;
        }
        z4go(hDokument, d.recNo);
        // The counter is compared only after the lock is held, so no other station can save
        // between the comparison and the grant. A difference means that the loaded copy is out of
        // date: the locks are let go and the window is told to load it again.
        if (dbf4dokVersion(hDokument) != d.saveCount) {
            z4unlock(hDokument);
            releaseParty();
            ib7msg(trtext::documentChanged, 64);
            call(g_hooks.reload);
            return d.dokFlags;
        }
    }
    call(g_hooks.editState);
    const QTime now = sysclock::now().time();
    d.editStart = fm4todayText() + QStringLiteral("  ") + now.toString(QStringLiteral("hh:mm"));
    call(g_hooks.caption,
         QStringLiteral(" (") + (d.recNo <= 0 ? QStringLiteral("nowy, ") : QString()) + QStringLiteral("edycja)"));
    if (dokSrcLines.count > 0) {
        call(g_hooks.progress, trtext::preparingGoods);
        // The flush setting is read with -1, set to 0 while the goods rows are added and then put
        // back, so the change does not reach later writes.
        const int flush = cb::code4fileFlush(dbEngine, -1);
        cb::code4fileFlush(dbEngine, 0);
        if (!vt__OpenTow(QString())) {
            for (std::int32_t row = 1; row <= dokSrcLines.count; ++row) vt__AddTow(dokSrcLines[row].goodsRec);
            call(g_hooks.progress, trtext::preparingGoodsIndex);
            vt__ClearTow();
        }
        cb::code4fileFlush(dbEngine, flush);
        call(g_hooks.progress, QString());
    }
    if (d.isCorrection && d.prof.kindClass == 1 && g_findSourceWz) d.sourceWzRecNo = g_findSourceWz();
    // The grant comes last, so each refusal above returns without it. From here the locks stay
    // held; this function does not release them on success.
    d.dokFlags = static_cast<std::int16_t>(d.dokFlags | grant);
    return d.dokFlags;
}

bool dok__RightEdit()
{
    // A document not saved yet is the user's own, also when it carries the id of the
    // document it is made from (a receipt made from an approved purchase document).
    if (OpenDok.IDF <= 0 || OpenDok.recNo <= 0) return true;
    const dbHndl h = hDokument;
    // When the record cannot be reached the issuer is unknown, and right 28 decides.
    if (onRecord(h, OpenDok.recNo)) {
        const QString issuer = z4readChars(h, F_DK_KW).toUpper();
        const QString user = a4scrambleUser().trimmed().toUpper();
        const qsizetype n = std::min(issuer.size(), user.size());
        if (issuer.left(n) == user.left(n)) return true;
    }
    return a4checkRight(kRightOthersDocuments);
}

bool dok__HasKasa()
{
    const OpenDokRecord& d = OpenDok;
    if (d.IDF <= 0 || d.recNo <= 0 || hKasa == 0) return false;
    const QString key = d.IDLAN + QStringLiteral("%1").arg(d.IDF, 7, 10, QLatin1Char('0'));
    QString tag = QStringLiteral("KasIdf");
    const bool found = z4setRange(hKasa, RANGE_KEYS, tag, key, key) == 0;
    // The answer is kept in found before the range is lifted; lifting it at once leaves KASA whole
    // for its other users, whether or not an entry was found.
    z4setRange(hKasa, RANGE_NONE, tag, QString(), QString());
    return found;
}

// --- Sums -------------------------------------------------------------------------------------
std::int32_t dok__SumVat(bool onlyOwn, bool secondPrice)
{
    const OpenDokRecord& d = OpenDok;
    vat4Sum(1002, 0, Money());
    // The totals are started afresh above, then each line is added under the code that fits prices
    // with or without VAT in them.
    const std::int16_t code = d.vatFromGross != 0 ? 1004 : 1003;
    std::int32_t summed = 0;
    for (std::int32_t row = 1; row <= dokLines.count; ++row) {
        const DokLine& line = dokLines[row];
        if (!tow__IsLive(line)) continue;
        // The line's own flag (a service, which a warehouse document does not carry), not
        // the FLAGS the last save stored (their rounding bits change with every save).
        if (onlyOwn && (line.bits & 1) != 0) continue;
        // Each value rounded to the grosz once, as its line shows it; a correction's line
        // adds the difference of its rounded value and its source's, as the printout, the
        // check-up and the ledger count it.
        Money value = vat4Round((secondPrice ? line.price2 : line.price) * line.qty);
        // A corrected line of 2 pieces at 10 against a source of 3 at 10 adds 20 - 30 = -10. A
        // line without a valid source row, such as goods added by the correction, adds its full
        // value.
        if (d.isCorrection && tow__ValidOrigRow(line.srcLine)) {
            const DokLine& src = dokSrcLines[line.srcLine];
            value -= vat4Round((secondPrice ? src.price2 : src.price) * src.qty);
        }
        vat4Sum(code, line.VAT, value);
        ++summed;
    }
    return summed;
}

Money dok__SumWaga()
{
    Money total;
    for (std::int32_t row = 1; row <= dokLines.count; ++row) {
        const DokLine& line = dokLines[row];
        // The weight is summed without rounding each line, and a correction counts its full
        // quantities, not the differences.
        if (tow__IsLive(line)) total += line.qty * line.WAGA;
    }
    return total;
}

void dok__MatchCorrLines()
{
    const OpenDokRecord& d = OpenDok;
    const bool ret = is(d.RDOK, "SF") && d.prof.sourceLines == 1;
    // For other documents the links in srcLine are left untouched.
    if (!ret && !d.isCorrection) return;
    const bool approved = d.dokState == QLatin1String("Z");
    // Each line is linked to the source line it was made from, one to one: a return's line
    // names its source row in its reference (the source document's id and the row), a
    // correction's line stands at the corrected line's position. A line whose link says
    // nothing usable takes the first source line of its goods that no line has taken.
    std::vector<bool> taken(static_cast<std::size_t>(dokSrcLines.count) + 1, false);
    std::vector<bool> linked(static_cast<std::size_t>(dokLines.count) + 1, false);
    const auto link = [&](std::int32_t row, std::int32_t src) {
        dokLines[row].srcLine = static_cast<std::int16_t>(src);
        taken[static_cast<std::size_t>(src)] = true;
        linked[static_cast<std::size_t>(row)] = true;
    };
    for (std::int32_t row = 1; row <= dokLines.count; ++row) {
        DokLine& line = dokLines[row];
        // Old links are cleared first, so running the match again does not keep a link to a row
        // that has changed.
        line.srcLine = 0;
        if (line.IDT == 0) continue;
        std::int32_t src = 0;
        if (ret) {
            if (line.srcDok == d.IDF2 && tow__ValidReference(line.storedEXSTR))
                src = static_cast<std::int32_t>(ut7unpackNum(line.storedEXSTR.mid(4, 3)));
        } else {
            for (std::int32_t s = 1; s <= dokSrcLines.count && src == 0; ++s)
                if (dokSrcLines[s].POZ == line.storedPOZ) src = s;
        }
        // A link is taken only when the row exists, is still free and holds the same goods;
        // otherwise the line waits for the second pass.
        if (src >= 1 && src <= dokSrcLines.count && !taken[static_cast<std::size_t>(src)]
            && dokSrcLines[src].IDT == line.IDT)
            link(row, src);
    }
    // The second pass starts only when all direct links are made, so a line with a weak link
    // cannot take the source row that another line names. With the same goods in source rows 1 and
    // 2 and only row 2 taken, a line left over gets row 1.
    for (std::int32_t src = 1; src <= dokSrcLines.count; ++src) {
        if (taken[static_cast<std::size_t>(src)]) continue;
        for (std::int32_t row = 1; row <= dokLines.count; ++row) {
            if (linked[static_cast<std::size_t>(row)] || dokLines[row].IDT == 0
                || dokLines[row].IDT != dokSrcLines[src].IDT)
                continue;
            link(row, src);
            break;
        }
    }
    // An approved return's lines have taken their quantity from their source lines already:
    // what each line may take is its source line's rest and its own quantity.
    if (ret && approved)
        for (std::int32_t row = 1; row <= dokLines.count; ++row)
            if (linked[static_cast<std::size_t>(row)]) dokSrcLines[dokLines[row].srcLine].qty += dokLines[row].qty;
}
