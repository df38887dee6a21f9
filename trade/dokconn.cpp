/*
 * Keeps a trade document in step with the document linked to it: its issue, receipt, invoice,
 * transfer or return. dok__ConnRules decides which partner kind belongs to the open document and
 * whether it is made and approved. dok__PrepareConnNumber needs to run ahead of
 * dok__ConnAfterSave, because the number it leaves in OpenDok is what lets the partner be
 * approved. dok__ConnAfterSave then makes a partner with dok__ConnGen or a goods return with
 * dok__ReturnGen, and dok__ConnUpdate copies the shared data across. They all work on the OpenDok
 * record and on the one current record of hDokument, so the code keeps going back to the record it
 * needs before it reads or writes.
 */
#include "trade/dokconn.h"

#include "trade/AP_DOKUMENT.h"
#include "trade/AP_TOWZAP.h"
#include "trade/AP_ZAPIS.h"
#include "trade/T3_HIST.h"
#include "trade/T3_ROZL.h"
#include "trade/T3_TM.h"
#include "trade/T3_VAT.h"
#include "trade/T_NUMDOK.h"
#include "trade/T_TRANS.h"
#include "trade/dokfields.h"
#include "trade/dokkinds.h"
#include "data/killpoint.h"
#include "trade/opendok.h"
#include "trade/texts.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_COUNT.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/T3_DEF.h"
#include "data/dictionary.h"
#include "platform/text/cp1250.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"

#include <map>

#include <set>
#include <vector>

namespace {

// The key of this tag is branch, id and kind together, so documents of different kinds can share
// one id; a linked pair usually does.
const QString kTagIdf = QStringLiteral("DokIDF");
const QString kTagIdf2 = QStringLiteral("DokIDF2");
const QString kTagLines = QStringLiteral("TDokIdf");
// A partner carries this far-off date from dok__ConnGen until dok__ConnUpdate approves it and
// writes the real one.
const QString kUnapprovedDate = QStringLiteral("20991230");
// The first correction letter follows this code; the last one may be this.
constexpr int kBeforeFirstLetter = 64;
// A mark with code 249 is still followed by 250; once 250 is in use, dok__NextKorMark gives no
// further letter.
constexpr int kLastLetter = 250;
// Switch positions of FLAGS (T3_DEF).
constexpr int kSwVatFromGross = 1, kSwRetailPrices = 2, kSwLocked = 6, kSwCorrected = 7, kSwFromOldVersion = 8,
              kSwNonVat = 9, kSwPosted = 10, kSwKasaAuto = 11, kSwFiscalised = 12, kSwPrinted = 13;
// Dictionary groups of the return's defaults.
constexpr int kPaymentGroup = 2;
constexpr int kTransportGroup = 5;
// Rounds of waiting for a record another station holds for a moment.
constexpr std::int16_t kLockRounds = 3;

QString branch() { return OpenDok.IDLAN.isEmpty() ? fl4.branchId : OpenDok.IDLAN; }
// Counts from 1, while mid() counts from 0: typChar(2) is the second character of TYP, the kind of
// the document on the other side of the link.
QString typChar(int n) { return z4readChars(hDokument, F_DK_TYP).mid(n - 1, 1); }
// A blank or missing first character counts as "S", not approved.
QString stateOf(const QString& typ) { return typ.left(1).trimmed().isEmpty() ? QStringLiteral("S") : typ.left(1); }
// The kind has to be exactly one character, so an empty kind matches no list.
bool is(const QString& kind, const char* letters)
{
    return kind.size() == 1 && QByteArray(letters).contains(kind.at(0).toLatin1());
}
// Moves the current record of hDokument. Callers that must not lose their place keep the state
// first or go back to their own record afterwards.
bool seekDoc(const QString& kind, std::int32_t id)
{
    return z4seek(hDokument, kTagIdf, dbf4keyDokIDF(branch(), id, kind)) == 0;
}
// One of these four switches is enough to close a document; the printed and cash switches do not
// count here.
bool closedFlags(const QString& flags)
{
    docFlags f;
    df4unpackFlags(flags, f);
    return f.sw[kSwLocked] || f.sw[kSwCorrected] || f.sw[kSwPosted] || f.sw[kSwFiscalised];
}
bool bit(std::int32_t b) { return (dokSettings.autoDokument & b) != 0; }

} // namespace

// On entry kind matters only for an open "W", where "R" keeps "R" and anything else becomes "V".
// For a kind without a partner it stays unchanged and both flags are false. Example: "V" with
// autoDokument 3 and connMode 0 gives "W", generate and approve, since bits 1 and 2 are both set.
void dok__ConnRules(QString& kind, bool& generate, bool& approve)
{
    const OpenDokRecord& d = OpenDok;
    const QString k = d.RDOK;
    QString partner;
    generate = approve = false;
    if (k == QLatin1String("V")) {
        partner = QStringLiteral("W");
        generate = bit(1);
        approve = bit(2);
    } else if (k == QLatin1String("R")) {
        partner = QStringLiteral("W");
        generate = bit(4);
        approve = bit(8);
    } else if (k == QLatin1String("G")) {
        partner = QStringLiteral("W");
        generate = approve = true;
    } else if (k == QLatin1String("D")) {
        partner = QStringLiteral("P");
    } else if (k == QLatin1String("W")) {
        partner = kind == QLatin1String("R") ? QStringLiteral("R") : QStringLiteral("V");
        generate = bit(64);
        approve = bit(128);
    } else if (k == QLatin1String("P")) {
        partner = QStringLiteral("D");
        // A settlement code starting with "F" switches off both the making and the approval of the
        // purchase document.
        generate = approve = d.rozlCode.left(1) != QLatin1String("F");
    } else if (k == QLatin1String("O")) {
        partner = QStringLiteral("Y");
        generate = approve = true;
    } else if (k == QLatin1String("A") || k == QLatin1String("C") || k == QLatin1String("B")) {
        partner = QStringLiteral("Z");
        generate = approve = true;
    } else {
        return;
    }
    kind = partner;
    if (partner != QLatin1String("Z")) {
        // A document that already has a link gets no second partner, and a linked partner is
        // approved only while it is still "S". The kind "Z" is left out of this, because a
        // correction is already linked to the document it corrects when its return is due.
        if (d.connMode != 0) generate = false;
        if (d.connMode == 1 && d.connState != QLatin1String("S")) approve = false;
    }
    // Comes last so that it overrides every rule above, the return included.
    if (d.toReceipt || d.archival || d.noStockControl) generate = approve = false;
}

// Finds the partner's record number once and keeps it in connRecNo; with reset it is looked up
// again. When the partner is not found connRecNo stays 0, which dok__ConnUpdate takes as no
// partner.
void dok__LocateConn(bool reset)
{
    OpenDokRecord& d = OpenDok;
    if (reset) d.connRecNo = 0;
    if (d.connMode != 1 || d.connRecNo != 0 || hDokument == 0) return;
    // Most pairs share one IDF, as dok__ConnGen writes it. For transfers, corrections, returns and
    // documents to a receipt the other side has its own id, which the open document holds in IDF2.
    const bool bySecond
        = d.RDOK == QLatin1String("O") || d.RDOK == QLatin1String("Y") || d.isCorrection || d.isReturn || d.toReceipt;
    const db4KeepState keep(hDokument);
    if (seekDoc(d.srcKind, bySecond ? d.IDF2 : d.IDF)) d.connRecNo = z4recNo(hDokument);
}

// True when the partner is closed, so that the open document should not be changed. Only the pairs
// listed here are checked; another link, or none, answers false. The message appears only with
// show.
bool dok__ConnLockCheck(bool show)
{
    const OpenDokRecord& d = OpenDok;
    if (d.connMode != 1 || hDokument == 0) return false;
    const QString k = d.RDOK, s = d.srcKind;
    const auto in = is;
    const bool pair = (in(k, "GVR") && s == QLatin1String("W")) || (k == QLatin1String("W") && in(s, "GVR"))
        || (k == QLatin1String("D") && in(s, "PJ")) || (in(k, "PJ") && s == QLatin1String("D"));
    if (!pair) return false;
    // Starts as false, so a partner that cannot be found counts as open. The inner block ends the
    // kept state before the message box is shown.
    bool closed = false;
    {
        const db4KeepState keep(hDokument);
        closed = seekDoc(s, d.IDF) && closedFlags(z4readChars(hDokument, F_DK_FLAGS));
    }
    if (closed && show) ib7msg(trtext::connClosed.arg(df4kindText(s, 2)), 16);
    return closed;
}

// Follows the chain of corrections back to the first document that is of another kind than the
// open one, and from there to its goods issue, which has the same IDF. Example: an open "C" points
// to C 20, that one to V 10, and V 10 has "W" as its second TYP character, so the result is the
// record of W 10. The answer is 0 when a link is missing.
std::int32_t dok__FindSourceWz()
{
    const OpenDokRecord& d = OpenDok;
    if (hDokument == 0) return 0;
    const db4KeepState keep(hDokument);
    std::set<std::int32_t> seen;
    bool found = seekDoc(d.srcKind, d.IDF2);
    // A chain that comes back to a document already passed ends with none.
    while (found && seen.insert(z4recNo(hDokument)).second) {
        if (z4readStr(hDokument, F_DK_RDOK) != d.RDOK) {
            if (typChar(2) != QLatin1String("W")) return 0;
            if (!seekDoc(QStringLiteral("W"), z4readLong(hDokument, F_DK_IDF))) return 0;
            // Only an approved issue is returned, since goods can come back only from one that has
            // been carried out.
            return stateOf(z4readChars(hDokument, F_DK_TYP)) == QLatin1String("Z") ? z4recNo(hDokument) : 0;
        }
        found = seekDoc(typChar(2), z4readLong(hDokument, F_DK_IDF2));
    }
    return 0;
}

// Sets korMark to the letter after the highest one used by corrections of the same document, and
// returns true when no letter is left. Example: no corrections gives 64 + 1, "A"; with "A" and "C"
// in use the next is "D", because gaps are not filled. A blank mark has code 32 and so never
// raises the start value.
bool dok__NextKorMark()
{
    OpenDokRecord& d = OpenDok;
    int highest = kBeforeFirstLetter;
    if (hDokument != 0 && d.IDF2 > 0) {
        const db4KeepState keep(hDokument);
        // A filter left on the table could hide a correction, and its letter would then be given
        // twice.
        z4setFilterExpr(hDokument, QString());
        z4hideDeleted(hDokument, 1);
        QString tag = kTagIdf2;
        // The tag is searched by the id alone, padded to seven digits: 42 becomes "0000042".
        const QString key = QStringLiteral("%1").arg(d.IDF2, 7, 10, QLatin1Char('0'));
        for (std::int16_t r = z4setRange(hDokument, RANGE_KEYS, tag, key, key); r == 0; r = z4skip(hDokument, 1)) {
            const QString c = z4readChars(hDokument, F_DK_TYP).mid(3, 1);
            // Codes are compared in the Windows-1250 code page, not in Unicode, so that adding 1
            // gives the next character of that page.
            const int code = c.isEmpty() ? ' ' : cp1250::fromChar(c.at(0).unicode());
            highest = std::max(highest, code);
        }
    }
    if (highest >= kLastLetter) {
        d.korMark.clear();
        return true;
    }
    d.korMark = QString(QChar(cp1250::toChar(static_cast<unsigned char>(highest + 1))));
    return false;
}

// Hands the two checks over as callbacks, so that their users need not call this code directly.
void dok__ConnInstall()
{
    dok__setConnLockCheck([](bool show) { return dok__ConnLockCheck(show); });
    dok__setFindSourceWz([] { return dok__FindSourceWz(); });
}

const Fw7Module fw7LinkedDocuments{"DOKCONN", &dok__ConnInstall};

// --- Inside the save --------------------------------------------------------------------------
namespace {

// A value that Money cannot hold becomes zero instead of stopping the save.
Money toMoney(double v) { return Money::fromDouble(v).value_or(Money()); }
// Pads with zeros on the left and never cuts: pad(7, 3) is "007", while pad(1234, 3) stays "1234".
QString pad(std::int32_t v, int w) { return QStringLiteral("%1").arg(v, w, 10, QLatin1Char('0')); }
QString dayOf(const QString& date) { return fm4dayNumber(fm4dateValue(date)); }
bool isP(const QString& kind) { return is(kind, "PJ"); }

// A record of the pair that cannot be written fails the whole save.
std::int16_t failed(const QString& kind)
{
    ib7msg(trtext::connWriteFailed.arg(df4kindText(kind, 0)), 16);
    zap4SaveFailed();
    return -1;
}

// Makes the open document's record current again. False when it has no record yet or cannot be
// reached.
bool onOwnRecord() { return OpenDok.recNo > 0 && z4go(hDokument, OpenDok.recNo) == 0; }

// The switches of a stored FLAGS text.
docFlags flagsOf(dbHndl h)
{
    docFlags f;
    df4unpackFlags(z4readChars(h, F_DK_FLAGS), f);
    return f;
}

// Locks the current DOKUMENT record (waiting as the data layer does), journals it and
// turns the switches on: false when it could not.
bool markRecord(std::int32_t rec, std::initializer_list<int> switches)
{
    const dbHndl h = hDokument;
    if (z4go(h, rec) != 0) return false;
    docFlags f = flagsOf(h);
    bool all = true;
    for (int sw : switches) all = all && f.sw[size_t(sw)] != 0;
    // Nothing to change means no lock, no journal entry and no raised version.
    if (all) return true;
    std::int32_t locked = rec;
    // The lock is asked for only when the test answers 0.
    if (z4lockTest(h, locked) == 0 && z4lock(h, rec) != 0) return false;
    if (tr4LogRec(h, rec) != 0 || z4go(h, rec) != 0) return false;
    // The switches are read again, because another station may have changed them while this one
    // waited for the lock.
    f = flagsOf(h);
    for (int sw : switches) f.sw[size_t(sw)] = 1;
    z4writeStr(df4packFlags(f), h, F_DK_FLAGS);
    // A copy of the document loaded before this is not saved over it.
    dbf4raiseDokVersion(h);
    return z4flushRec(h) >= 0;
}

// The save counter of the current record raised as a save raises it.
std::int16_t nextCounter() { return dbf4nextDokVersion(dbf4dokVersion(hDokument)); }
// Builds the text of the CHECK field, such as "U007" while writing and "X007" when finished.
QString check(QChar phase, std::int16_t counter) { return QString(phase) + pad(counter, 3); }

// The open document's TYP characters from 5 on (settlement and receipt parameters), or
// for a goods receipt partner its own start "G0".
QString tail(const QString& partner) { return isP(partner) ? QStringLiteral("G0") : OpenDok.rozlCode; }

// Changes the stock of the goods item in the warehouse by two deltas, the stock record
// journaled first (made, and journaled as new, when missing).
bool changeStock(std::int32_t warehouse, std::int32_t goods, Money available, Money physical,
                 std::set<std::int32_t>& journaled)
{
    // Without a change no stock record is made for goods that have none.
    if (available.isZero() && physical.isZero()) return true;
    if (hTowMag == 0) return false;
    std::int32_t rec = 0;
    if (tm4Seek(branch(), warehouse, goods) == 0) {
        rec = z4recNo(hTowMag);
    } else {
        rec = tm4Append(branch(), warehouse, goods, QString());
        if (rec <= 0 || tr4LogNew(hTowMag, rec) != 0) return false;
        // Put in the set at once, so that the next change of this new record in the same run does
        // not journal it again.
        journaled.insert(rec);
    }
    if (journaled.insert(rec).second && tr4LogRec(hTowMag, rec) != 0) return false;
    if (z4go(hTowMag, rec) != 0) return false;
    // This call takes the physical delta before the available one, the reverse of this function's
    // own order.
    return tm4ChangeStan(branch(), warehouse, 0, physical, available) == 0;
}

// Gives -1, 0 or 1 for one position of a stock effect: 0 is the available stock, 1 the physical.
// Any other character, "#" included, means no change.
int effectSign(const QString& effect, int i)
{
    const QString c = effect.mid(i, 1);
    return c == QLatin1String("-") ? -1 : (c == QLatin1String("+") ? 1 : 0);
}

} // namespace

// True when a position that moved stock before now holds "#". Example: "+-" followed by "#-" is
// true because of the first position, while "#-" followed by "+-" is false.
bool dok__EffectTakenBack(const QString& before, const QString& after)
{
    bool back = false;
    for (int i = 0; i < 2; ++i) {
        const QString b = before.mid(i, 1), a = after.mid(i, 1);
        if ((b == QLatin1String("+") || b == QLatin1String("-")) && a == QLatin1String("#")) back = true;
    }
    if (back) ib7note(trtext::effectTakenBack + before.left(2) + QStringLiteral(" -> ") + after.left(2));
    return back;
}

// Fills connNumer, connData and connNumwew for a partner that this save will approve. False only
// when a number was needed and could not be made; every case that needs none answers true.
bool dok__PrepareConnNumber(const QString& salesKind)
{
    OpenDokRecord& d = OpenDok;
    QString kind = salesKind.isEmpty() ? d.srcKind : salesKind;
    bool generate = false, approve = false;
    dok__ConnRules(kind, generate, approve);
    // A goods issue names the sales kind it makes (V unless R was asked).
    if (d.RDOK == QLatin1String("W") && generate) d.srcKind = kind;
    // A return draws its own number in dok__ReturnGen. A number already held is kept, so a
    // repeated call does not draw a second one.
    if (!approve || kind == QLatin1String("Z") || !d.connNumer.isEmpty()) return true;
    if (dok__KindInfo(kind) == nullptr || kind == d.RDOK) return true;
    ib7setNext(0, 1, QStringLiteral("DOKCHECK"));
    if (kind == QLatin1String("D")) {
        // The purchase document takes the supplier's number and date; without the
        // supplier's date it is dated as the receipt (never approved without a date).
        d.connNumer = d.NUMER2;
        d.connData = d.DATA2.isEmpty() ? d.DATA : d.DATA2;
        d.connNumwew.clear();
        return true;
    }
    // The partner is numbered in its own warehouse (a transfer in in the target one) for
    // the date it will be stored with, which may not lie before the last numbered
    // document of its numbering.
    const std::int32_t warehouse = kind == QLatin1String("Y") ? d.idm2 : d.IDM;
    QString date = d.DATA;
    QString allowed = date;
    // The date goes in through allowed and may come back changed. Only a refusal that brings a
    // date leads to the change below.
    if (!Num_ChangeDokDate(d.IDLAN, warehouse, kind, allowed, QString()) && !allowed.isEmpty()) {
        if (is(d.RDOK, "GOACB")) {
            // Partners always made with the kind take the allowed date without a question.
            date = allowed;
        } else {
            suiteBeep();
            ib7setNext(0, 1, QStringLiteral("NEWDATASK"));
            const ib7Answer a = ib7show(36, trtext::connDateTitle.arg(df4kindText(kind, 0), fm4dateText(allowed)),
                                        trtext::connDateText.arg(fm4dateText(d.DATA), fm4dateText(allowed)));
            // Refusing the other date does not stop the save. The partner is left without a
            // number, and dok__ConnUpdate then keeps it unapproved and says so.
            if (a != IB7_YES) return true;
            date = allowed;
        }
    }
    d.connNumer = Num_NewDokNumber(d.IDLAN, warehouse, kind, date, d.connNumwew);
    d.connData = d.connNumer.isEmpty() ? QString() : date;
    // A number that could not be made (told by the numbering) fails the whole save: the
    // document is not approved without its partner.
    return !d.connNumer.isEmpty();
}

// Raises the version of every live document of the branch with this id, whatever its kind, apart
// from the record given in except. No table or no id counts as success; false means a record could
// not be locked, journaled or written.
bool dok__RaiseVersions(const QString& branch, std::int32_t idf, std::int32_t except)
{
    const dbHndl h = hDokument;
    if (h == 0 || idf <= 0) return true;
    db4KeepState keep(h);
    const QString prefix = dbf4keyDokIDF(branch, idf, QString());
    std::vector<std::int32_t> records;
    // The key is searched without its kind, so the seek may stop after the prefix (2) rather than
    // on an exact match (0). The prefix test inside the loop then decides whether the record
    // belongs to the group.
    for (std::int16_t r = z4seek(h, kTagIdf, prefix); r == 0 || r == 2; r = z4skip(h, 1)) {
        if (!z4keyValue(h).startsWith(prefix)) break;
        const std::int32_t rec = z4recNo(h);
        if (rec != except && z4deleted(h) == 0) records.push_back(rec);
        if (z4eof(h) != 0) break;
    }
    // Locking and writing start only after the walk through the index has ended.
    for (std::int32_t rec : records) {
        std::int32_t locked = rec;
        // Waits a limited number of rounds and then gives up, so a record held for long by another
        // station ends in false.
        if (z4lockTest(h, locked) == 0 && z4lockWait(h, locked, kLockRounds) != 0) return false;
        if ((tr4InJournal() && tr4LogRec(h, rec) != 0) || z4go(h, rec) != 0) return false;
        // The open document, current until this program's own write, stays current.
        const bool current = rec == OpenDok.recNo && dbf4dokVersion(h) == OpenDok.saveCount;
        const std::int16_t version = dbf4raiseDokVersion(h);
        // Without this the open document would look changed by someone else after this program's
        // own write.
        if (current) OpenDok.saveCount = version;
        if (z4flushRec(h) < 0) return false;
    }
    return true;
}

// Adds a bare partner record: state "S", the far-off date and the link. Warehouse, party, totals
// and number come from dok__ConnUpdate, which has to follow. The link fields of OpenDok are set
// only after the record has been added.
std::int16_t dok__ConnGen(const QString& kind)
{
    OpenDokRecord& d = OpenDok;
    const dbHndl h = hDokument;
    d.connRecNo = 0;
    dok__Reposition();
    const std::int16_t mode = c4checkMode(h, -10);
    c4checkMode(h, 0); // the partner's id is given
    const std::int16_t start = z4appendStart(h, 0);
    // The former id mode is put back before the result is tested, so that it is restored on
    // failure too.
    c4checkMode(h, mode);
    if (start != 0) {
        ib7msg(trtext::connGenAppendStart, 128);
        return -1;
    }
    z4blank(h);
    z4writeStr(d.IDLAN, h, F_DK_IDLAN);
    z4writeStr(kind, h, F_DK_RDOK);
    // The characters are the partner's state, the open document's kind and state, a blank for the
    // correction letter, then the settlement part. An approved "V" thus starts its issue with "SVZ
    // ".
    z4writeStr(QStringLiteral("S") + d.RDOK + d.dokState + QLatin1Char(' ') + tail(kind), h, F_DK_TYP);
    z4writeDate(kUnapprovedDate, h, F_DK_DATA);
    if (kind == QLatin1String("Y")) {
        // The transfer in takes the id one below: with IDF 120 it gets 119 and points to 120, and
        // the open document's IDF2 becomes 119 further down.
        z4writeLong(d.IDF - 1, h, F_DK_IDF);
        z4writeLong(d.IDF, h, F_DK_IDF2);
    } else {
        z4writeLong(d.IDF, h, F_DK_IDF);
        z4writeLong(0, h, F_DK_IDF2);
    }
    if (kind == QLatin1String("D")) {
        d.KONTO = dokSettings.kontoZak;
        z4writeLong(d.KONTO, h, F_DK_KONTO);
    }
    dok__StampTime();
    const QString stored = a4scrambleUser();
    z4writeStr(stored, h, F_DK_KW);
    z4writeStr(stored, h, F_DK_KM);
    const std::int32_t rec = tr4Append(h);
    if (rec <= 0) {
        ib7msg(trtext::connGenAppend, 128);
        return -1;
    }
    killpoint::reached("conn-gen");
    if (kind == QLatin1String("Y")) d.IDF2 = d.IDF - 1;
    d.connRecNo = rec;
    d.srcKind = kind;
    d.connState = QStringLiteral("S");
    return 0;
}

// Here rec is the partner's record and target the state it should reach. Errors that must undo the
// save go through failed(); a plain -1 only says there was no partner to update. On success the
// open document's own record is current again.
std::int16_t dok__ConnUpdate(std::int32_t rec, const QString& target)
{
    OpenDokRecord& d = OpenDok;
    const dbHndl h = hDokument;
    if (h == 0) return -1;
    // 1. The order or receipt the document was made from points back to it.
    if (is(d.RDOK, "VRD") && d.IDF2 > 0) {
        // The kinds are tried in this order and only the first live document is linked, then the
        // loop ends.
        for (const char* k : {"G", "I", "U"}) {
            const QString kind = QString::fromLatin1(k);
            if (!seekDoc(kind, d.IDF2) || z4deleted(h) != 0) continue;
            const std::int32_t src = z4recNo(h);
            if (tr4LogRec(h, src) != 0 || z4go(h, src) != 0) return failed(kind);
            docFlags f = flagsOf(h);
            f.word = 1;
            // An order or receipt of kind "G" is also closed for changes; "I" and "U" only get the
            // link.
            if (kind == QLatin1String("G")) f.sw[kSwLocked] = 1;
            z4writeStr(df4packFlags(f), h, F_DK_FLAGS);
            z4writeLong(d.IDF, h, F_DK_IDF2);
            dbf4raiseDokVersion(h);
            if (z4flushRec(h) < 0) return failed(kind);
            break;
        }
    }
    // 2. What the partner takes from the open document's record.
    dok__Reposition();
    // Tested after step 1 on purpose: a document without a partner still has its source pointing
    // back to it.
    if (rec <= 0) return -1;
    if (!onOwnRecord()) return failed(d.RDOK);
    // These values are copied out now, because moving to the partner replaces the current record.
    const std::int32_t platnosc = z4readLong(h, F_DK_PLATNOSC);
    const QString cdatap = z4readChars(h, F_DK_CDATAP);
    const std::int32_t transport = z4readLong(h, F_DK_TRANSPORT);
    const Money brutto = toMoney(z4readDouble(h, F_DK_SBRUTTO));
    const Money netto = toMoney(z4readDouble(h, F_DK_SNETTO));
    // 3. The partner.
    if (z4go(h, rec) != 0) return failed(d.srcKind);
    if (z4deleted(h) != 0) return -1; // gone: nothing to keep in step
    const QString partner = z4readStr(h, F_DK_RDOK);
    // 4. The document a correction or a return refers to is closed by it: locked first
    // and only then journaled, so that a roll-back never waits for another station.
    if (d.isCorrection || d.isReturn) {
        // A corrected document is marked as locked and corrected, a returned one only as locked.
        // Nothing else in it changes, so the steps below are skipped.
        const bool ok = d.isCorrection ? markRecord(rec, {kSwLocked, kSwCorrected}) : markRecord(rec, {kSwLocked});
        if (!ok) return failed(partner);
        return onOwnRecord() ? std::int16_t(0) : failed(d.RDOK);
    }
    if (tr4LogRec(h, rec) != 0 || z4go(h, rec) != 0) return failed(partner);
    // 5. The partner's save counter, "U" while it is being updated.
    const std::int16_t counter = nextCounter();
    z4writeStr(check(QLatin1Char('U'), counter), h, F_DK_CHECK);
    if (z4flushRec(h) < 0) return failed(partner);
    killpoint::reached("conn-update", 1);
    // 6. Its state, and whether it is approved now.
    const QString ownTyp = z4readChars(h, F_DK_TYP);
    const QString state = stateOf(ownTyp);
    // Approval happens only on the step from "S" to another state; a partner already approved
    // keeps its number and date.
    bool approving = state == QLatin1String("S") && target != state && !target.trimmed().isEmpty();
    if (approving && d.connNumer.isEmpty()) {
        showPlainMessage(trtext::connNoNumber);
        approving = false;
    }
    // 7.
    z4writeLong(platnosc, h, F_DK_PLATNOSC);
    z4writeStr(cdatap, h, F_DK_CDATAP);
    z4writeLong(transport, h, F_DK_TRANSPORT);
    dok__StampTime();
    const QString stored = a4scrambleUser();
    // KM is written on every update, KW only when the partner is made or approved.
    z4writeStr(stored, h, F_DK_KM);
    // 8. The switches: the open document's, connected.
    const docFlags own = flagsOf(h);
    docFlags f;
    df4unpackFlags(dok__PackFlags(), f);
    f.word = 1;
    if (partner == QLatin1String("Y")) f.sw[kSwLocked] = 1;
    if (is(partner, "RD") && !dokSettings.vatPayer) f.sw[kSwNonVat] = 1;
    // 9. The second number.
    if (!is(partner, "DPJ")) {
        z4writeStr(d.NUMER, h, F_DK_NUMER2);
        z4writeDate(d.DATA, h, F_DK_DATA2);
    } else {
        // These kinds keep the supplier's number and date, the same ones the open document holds,
        // instead of pointing to its own number.
        z4writeStr(d.NUMER2, h, F_DK_NUMER2);
        z4writeDate(d.DATA2, h, F_DK_DATA2);
        if (partner == QLatin1String("D"))
            d.KONTO = z4readLong(h, F_DK_KONTO);
        else
            d.pzParams = z4readLong(h, F_DK_KONTO);
    }
    // 10. Warehouse and party.
    if (!is(partner, "OY")) {
        z4writeLong(d.IDM, h, F_DK_IDM);
        z4writeLong(d.IDDK, h, F_DK_IDDK);
        z4writeLong(d.IDDK2, h, F_DK_IDDK2);
    } else {
        // The two warehouses change sides. A transfer out of warehouse 1 into 2 gives a partner in
        // warehouse 2 whose party field holds 1.
        z4writeLong(d.idm2, h, F_DK_IDM);
        z4writeLong(d.IDM, h, F_DK_IDDK);
        z4writeLong(0, h, F_DK_IDDK2);
    }
    // 11. Number and state.
    if (approving) {
        z4writeStr(d.connNumer, h, F_DK_NUMER);
        z4writeStr(d.connNumwew, h, F_DK_NUMWEW);
        z4writeDate(d.connData, h, F_DK_DATA);
        const QString kor = ownTyp.mid(3, 1).isEmpty() ? QStringLiteral(" ") : ownTyp.mid(3, 1);
        // The correction letter comes from the partner's own TYP, so approval does not lose it.
        // "SVZ " becomes "ZVZ " followed by the settlement part.
        z4writeStr(target + d.RDOK + d.dokState + kor + tail(partner), h, F_DK_TYP);
        z4writeStr(stored, h, F_DK_KW);
    } else {
        // Only the second and third characters are refreshed from the open document; the state and
        // everything from the fourth on stay the partner's.
        z4writeStr(state + d.RDOK + d.dokState + ownTyp.mid(3), h, F_DK_TYP);
    }
    // 12. Line count and totals.
    if (!is(partner, "WPJ")) {
        const bool none = partner == QLatin1String("Y");
        z4writeLong(d.ILEPOZ, h, F_DK_ILEPOZ);
        z4writeDouble(none ? 0.0 : brutto.toDouble(), h, F_DK_SBRUTTO);
        z4writeDouble(none ? 0.0 : netto.toDouble(), h, F_DK_SNETTO);
    } else {
        // These kinds do not take over the totals. Their line count comes from dok__SumVat, and
        // their gross (1011) and net (1012) sums are read after it.
        const std::int32_t count = dok__SumVat(true, false);
        z4writeLong(count, h, F_DK_ILEPOZ);
        z4writeDouble(vat4Sum(1011, 0, Money()).toDouble(), h, F_DK_SBRUTTO);
        z4writeDouble(vat4Sum(1012, 0, Money()).toDouble(), h, F_DK_SNETTO);
    }
    // 13. The receivable and the cash document of a partner that carries the money.
    bool kasaAuto = own.sw[kSwKasaAuto] != 0;
    if ((approving || state != QLatin1String("S")) && is(partner, "DVR")) {
        const std::int16_t duesMode = d.prof.duesMode, payMode = d.prof.payMode;
        // The open document's profile is lent to the partner here, with dues mode 2 for a purchase
        // and 1 for a sale, and gets its own modes back once dok__KasaGen has run.
        d.prof.payMode = 1;
        d.prof.duesMode = partner == QLatin1String("D") ? 2 : 1;
        const Money gross = toMoney(z4readDouble(h, F_DK_SBRUTTO));
        dok__SetNalTyp(gross, d.KONTO);
        if (z4flushRec(h) < 0) return failed(partner);
        Money amount = gross;
        const std::int16_t kasa = dok__KasaGen(amount, d.KONTO);
        d.prof.duesMode = duesMode;
        d.prof.payMode = payMode;
        // The cash document may have moved the current record, so the partner is made current
        // again before its paid sum is written.
        if (zap4HasFailed() || z4go(h, rec) != 0) return failed(partner);
        kasaAuto = kasa == 1;
        // Added to what was paid before: 50.00 on top of a stored 20.00 gives 70.00.
        z4writeDouble((toMoney(z4readDouble(h, F_DK_SPLATA)) + amount).toDouble(), h, F_DK_SPLATA);
    }
    // 14. The partner's own marks stay.
    for (int sw : {kSwLocked, kSwCorrected, kSwFromOldVersion, kSwPosted, kSwFiscalised, kSwPrinted})
        if (own.sw[size_t(sw)] != 0) f.sw[size_t(sw)] = 1;
    // Set from the cash document just made, or else from the partner's earlier switch, never from
    // the open document's.
    f.sw[kSwKasaAuto] = kasaAuto ? 1 : 0;
    z4writeStr(df4packFlags(f), h, F_DK_FLAGS);
    z4writeStr(check(QLatin1Char('X'), counter), h, F_DK_CHECK);
    if (z4flushRec(h) < 0) return failed(partner);
    killpoint::reached("conn-update", 2);
    // 15.
    if (!onOwnRecord()) return failed(d.RDOK);
    z4writeLong(d.IDF2, h, F_DK_IDF2);
    // 16.
    if (approving) {
        if (!is(d.RDOK, "DPJ")) {
            d.NUMER2 = d.connNumer;
            d.DATA2 = d.connData;
        }
        // A number left here would be taken for the next partner, since dok__PrepareConnNumber
        // keeps a number it finds.
        d.connNumer.clear();
        d.connData.clear();
        d.connNumwew.clear();
        // With the state no longer "S", dok__ConnRules will not ask for a second approval.
        d.connState = target;
    }
    return 0;
}

// Makes an approved return for the quantities a correction lowers and books its stock at once. The
// answer is 0 when there is nothing to return and -1 on failure, which dok__ConnAfterSave turns
// into a failed save.
std::int16_t dok__ReturnGen()
{
    OpenDokRecord& d = OpenDok;
    const dbHndl h = hDokument;
    // 1. Only a correction that lowers a quantity returns goods.
    const auto decrease = [](const DokLine& line) {
        if (!tow__IsLive(line) || !tow__ValidOrigRow(line.srcLine)) return Money();
        // Source 10 and corrected 7 give 3 to return; 7 raised to 10 gives zero.
        const Money less = dokSrcLines[line.srcLine].qty - line.qty;
        return less > Money() ? less : Money();
    };
    bool any = false;
    for (std::int32_t row = 1; row <= dokLines.count && !any; ++row) any = decrease(dokLines[row]) > Money();
    if (!any || h == 0 || hTowDok == 0) return 0;
    const db4KeepState keepDok(h), keepLines(hTowDok);
    // 2. The goods issue at the start of the chain, approved.
    if (d.sourceWzRecNo == 0) d.sourceWzRecNo = dok__FindSourceWz();
    if (d.sourceWzRecNo <= 0 || z4go(h, d.sourceWzRecNo) != 0) {
        ib7note(trtext::returnNoWz);
        return -1;
    }
    if (stateOf(z4readChars(h, F_DK_TYP)) != QLatin1String("Z")) {
        ib7msg(trtext::returnWzNotApproved, 16);
        return -1;
    }
    // 3. The goods issue is closed by the return.
    if (!markRecord(d.sourceWzRecNo, {kSwLocked})) return failed(QStringLiteral("W"));
    z4go(h, d.sourceWzRecNo);
    // Read before the new header is started, because that replaces the current record.
    const std::int32_t wzId = z4readLong(h, F_DK_IDF);
    const QString wzNumber = z4readStr(h, F_DK_NUMER);
    const QString wzDate = z4readDate(h, F_DK_DATA);
    docFlags flags = flagsOf(h);
    // 4. Each source line's lot reference and purchase price from its line of the issue.
    std::map<std::int32_t, std::pair<QString, Money>> lots;
    {
        QString tag = kTagLines;
        const QString key = branch() + pad(wzId, 7);
        for (std::int16_t r = z4setRange(hTowDok, RANGE_KEYS, tag, key, key); r == 0; r = z4skip(hTowDok, 1)) {
            const std::int32_t goods = z4readLong(hTowDok, F_TD_IDT);
            const QString ref
                = ut7packNum(wzId, 4) + ut7packNum(z4readLong(hTowDok, F_TD_POZ), 3) + z4readChars(hTowDok, F_TD_EXPOZ);
            // Matched by goods item, not by position. When the issue holds an item on two lines,
            // the later one overwrites the reference and price of the first.
            for (std::int32_t src = 1; src <= dokSrcLines.count; ++src)
                if (dokSrcLines[src].IDT == goods) lots[src] = {ref, toMoney(z4readDouble(hTowDok, F_TD_EXVAL))};
        }
        z4setRange(hTowDok, RANGE_NONE, tag, QString(), QString());
    }
    // 5. Number and date.
    QString numwew;
    const QString number = Num_NewDokNumber(d.IDLAN, d.IDM, QStringLiteral("Z"), d.DATA, numwew);
    // A number that could not be made (told by the numbering) fails the whole save: no
    // return is stored without one.
    if (number.isEmpty()) {
        zap4SaveFailed();
        return -1;
    }
    // 6. The header, its id from the counter.
    c4checkMode(h, -1);
    if (z4appendStart(h, 0) != 0) {
        ib7msg(trtext::returnHeaderStart, 16);
        zap4SaveFailed();
        return -1;
    }
    // Blanking the record would wipe the id just given, so it is saved here and written back.
    const QString id = z4readChars(h, F_DK_IDF);
    z4blank(h);
    z4writeChars(id, h, F_DK_IDF);
    z4writeStr(d.IDLAN, h, F_DK_IDLAN);
    z4writeLong(d.IDM, h, F_DK_IDM);
    z4writeLong(d.IDDK2, h, F_DK_IDDK);
    z4writeLong(d.IDDK2, h, F_DK_IDDK2);
    // For a correction of kind "C" this is "ZCZ-": approved, made from "C", which is approved too,
    // with "-" in place of a correction letter.
    z4writeStr(QStringLiteral("Z") + d.RDOK + QStringLiteral("Z-"), h, F_DK_TYP);
    z4writeStr(QStringLiteral("Z"), h, F_DK_RDOK);
    z4writeLong(wzId, h, F_DK_IDF2);
    dok__StampTime();
    const QString stored = a4scrambleUser();
    z4writeStr(stored, h, F_DK_KW);
    z4writeStr(stored, h, F_DK_KM);
    z4writeLong(slow4defaultNr(d.IDLAN, kTransportGroup, 0), h, F_DK_TRANSPORT);
    z4writeLong(slow4defaultNr(d.IDLAN, kPaymentGroup, 0), h, F_DK_PLATNOSC);
    z4writeStr(wzNumber, h, F_DK_NUMER2);
    z4writeDate(wzDate, h, F_DK_DATA2);
    z4writeStr(numwew, h, F_DK_NUMWEW);
    z4writeStr(number, h, F_DK_NUMER);
    z4writeDate(d.DATA, h, F_DK_DATA);
    z4writeStr(dayOf(d.DATA), h, F_DK_CDATAP);
    flags.word = 1;
    // The return is valued at the purchase prices of the issue, so the switches for gross and
    // retail prices are not taken over from it.
    flags.sw[kSwVatFromGross] = 0;
    flags.sw[kSwRetailPrices] = 0;
    z4writeStr(df4packFlags(flags), h, F_DK_FLAGS);
    const std::int32_t ret = tr4Append(h);
    if (ret <= 0) {
        ib7msg(trtext::returnHeaderWrite, 16);
        zap4SaveFailed();
        return -1;
    }
    killpoint::reached("return-gen", 1);
    const std::int32_t retId = (z4go(h, ret), z4readLong(h, F_DK_IDF));
    // 7. The lines' mark from the effect of an approved return.
    vat4Sum(1002, 0, Money());
    const QString effect = dok__LoadModMag(QStringLiteral("Z"), QStringLiteral("ZZ"));
    const QString physical = effect.mid(1, 1);
    // Only a physical movement marks the lines: "+" gives "+H", anything without a sign an empty
    // mark.
    const QString pm = physical == QLatin1String("+") || physical == QLatin1String("-") ? physical + "H" : QString();
    // 8. One line per lowered quantity, its stock effect applied at once.
    std::set<std::int32_t> journaled;
    std::int16_t written = 0;
    for (std::int32_t row = 1; row <= dokLines.count; ++row) {
        const DokLine& line = dokLines[row];
        const Money less = decrease(line);
        const auto lot = lots.find(line.srcLine);
        // Goods that do not occur on the issue have no lot to go back to and get no line.
        if (less <= Money() || lot == lots.end()) continue;
        if (z4appendStart(hTowDok, 0) != 0) {
            ib7msg(trtext::returnLineStart, 64);
            zap4SaveFailed();
            return -1;
        }
        z4blank(hTowDok);
        z4writeStr(d.IDLAN, hTowDok, F_TD_IDLAN);
        z4writeStr(QStringLiteral("Z"), hTowDok, F_TD_RDOK);
        z4writeStr(pm, hTowDok, F_TD_PM);
        // Numbered by lines written, not by rows, so skipped rows leave no gaps.
        z4writeLong(written + 1, hTowDok, F_TD_POZ);
        z4writeLong(line.IDT, hTowDok, F_TD_IDT);
        z4writeLong(line.VAT, hTowDok, F_TD_VAT);
        z4writeLong(retId, hTowDok, F_TD_IDF);
        z4writeLong(d.IDM, hTowDok, F_TD_IDM);
        z4writeDouble(less.toDouble(), hTowDok, F_TD_ILOSC);
        z4writeDouble(lot->second.second.toDouble(), hTowDok, F_TD_CENA);
        z4writeStr(dayOf(d.DATA), hTowDok, F_TD_CDATA);
        z4writeStr(lot->second.first, hTowDok, F_TD_EXSTR);
        const std::int32_t lineRec = tr4Append(hTowDok);
        if (lineRec <= 0) {
            ib7msg(trtext::returnLineWrite, 64);
            zap4SaveFailed();
            return -1;
        }
        ++written;
        // Collects the net value at the purchase price, for example 3 pieces at 12.50 as 37.50;
        // the header totals are read from these sums at the end.
        vat4Sum(1003, line.VAT, lot->second.second * less);
        // The sign comes from the effect: 3 returned pieces give 3 for "+", -3 for "-" and 0 for
        // other characters.
        const Money avail = less * static_cast<std::int64_t>(effectSign(effect, 0));
        const Money phys = less * static_cast<std::int64_t>(effectSign(effect, 1));
        if (!changeStock(d.IDM, line.IDT, avail, phys, journaled)) return failed(QStringLiteral("Z"));
        if (!phys.isZero()) {
            // The history update takes no record number, so the new line has to be current first,
            // and again after a recalculation.
            z4go(hTowDok, lineRec);
            his4UpdateLine(phys);
            if (his4NeedsRecalc(d.IDLAN, d.IDM, line.IDT, d.DATA) == -1)
                his4Recalculate(d.IDLAN, d.IDM, line.IDT, d.DATA);
            z4go(hTowDok, lineRec);
            if (kw4UpdateTowRec(0, line.IDT, phys, d.IDDK2, 0, QString()) < 0) return failed(QStringLiteral("Z"));
        }
        killpoint::reached("return-line");
    }
    // 9. Totals and the finished mark; the correction is closed too.
    if (z4go(h, ret) != 0) return failed(QStringLiteral("Z"));
    z4writeDouble(vat4Sum(1012, 0, Money()).toDouble(), h, F_DK_SNETTO);
    z4writeDouble(vat4Sum(1011, 0, Money()).toDouble(), h, F_DK_SBRUTTO);
    z4writeStr(QStringLiteral("X001"), h, F_DK_CHECK);
    // The count of lines written, which can be lower than the correction's number of rows.
    z4writeLong(written, h, F_DK_ILEPOZ);
    z4writeText(trtext::returnMemo + d.NUMER, h, F_DK_OPIS);
    if (z4flushRec(h) < 0 || z4flush(hTowDok) < 0) return failed(QStringLiteral("Z"));
    killpoint::reached("return-gen", 2);
    d.locked = -1;
    return 0;
}

// Runs after the open document has been written, since its record is read back here. The partner
// is made first if one is due, then updated. Any result other than 0 marks the whole save as
// failed.
std::int16_t dok__ConnAfterSave()
{
    OpenDokRecord& d = OpenDok;
    QString kind = d.srcKind;
    bool generate = false, approve = false;
    dok__ConnRules(kind, generate, approve);
    const bool approved = d.dokState != QLatin1String("S");
    std::int16_t result = 0;
    if (d.connMode == 1) {
        // A correction returns its goods once, on the save that approves it.
        if (kind == QLatin1String("Z") && approved && d.isCorrection && generate
            && d.statePair.left(1) != QLatin1String("Z"))
            result = dok__ReturnGen();
        if (result == 0) dok__LocateConn(false);
    } else if (approved && generate && kind != QLatin1String("Z")) {
        result = dok__ConnGen(kind);
        // Set only after the partner exists; dok__ConnGen has already stored its record number, so
        // no search is needed.
        if (result == 0) d.connMode = 1;
    } else if (d.IDF2 > 0) {
        // Unless connMode is 1 this leaves connRecNo as it is. When that is 0, dok__ConnUpdate
        // only links the source document in its first step.
        dok__LocateConn(false);
    } else {
        return onOwnRecord() ? std::int16_t(0) : std::int16_t(-1);
    }
    // The result is not looked at, because a missing partner is no error here. Real failures have
    // set the save's failed mark, which is tested next.
    if (result == 0) dok__ConnUpdate(d.connRecNo, approve ? QStringLiteral("Z") : QStringLiteral("S"));
    if (result == 0 && zap4HasFailed()) result = -1;
    // The caller gets the open document's record as the current one, or a failed save.
    if (result == 0 && !onOwnRecord()) result = -1;
    if (result != 0) zap4SaveFailed();
    return result;
}
