// The cash document save: the check, the section, the numbering, and the journaled writes
// of the header, its lines and the paid documents.
#include "programs/Kasa/KAS_SAVE.h"

#include "trade/T3_NAL.h"
#include "trade/T_NUMKAS.h"
#include "trade/AP_ZAPIS.h"
#include "trade/T_TRANS.h"
#include "trade/dokfields.h"
#include "trade/kasfields.h"
#include "data/killpoint.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_COUNT.h"
#include "data/CB_LOCKS.h"
#include "data/CB_STATE.h"
#include "data/CB_USER.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "trade/dokconn.h"
#include "data/T3_DEF.h"
#include "data/dictionary.h"

#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"

namespace {

QString saveText(const char* s) { return QString::fromUtf8(s); }

constexpr int kDeskGroup = 12;
constexpr int kSymbolField = 7; // TEXT2 of a station entry: its symbol for "#S"

bool cashKind(const QString& kind) { return kind.mid(2, 1) == QLatin1String("N"); }
QString signOf(const QString& kind) { return kind.mid(1, 1); }

// KP, KW, BP or BW.
QString kindText(const QString& kind)
{
    return QString(cashKind(kind) ? QLatin1Char('K') : QLatin1Char('B'))
        + (signOf(kind) == QLatin1String("-") ? QLatin1Char('W') : QLatin1Char('P'));
}

std::int16_t refuse(int* focus, int field)
{
    if (focus) *focus = field;
    return KAS_REFUSED;
}

// Takes the cash save section, asking again while another workstation holds it: false when
// the user gave up.
bool takeSection(const KasSave& s)
{
    return zap4TakeSection(
        B4_KASA, 1, saveText("Zapis dokumentu ") + kindText(s.kind) + QLatin1Char(' ') + s.number,
        {QStringLiteral("PRAPPLOCK"),
         saveText("Chwilowo zablokowana możliwość zapisu dokumentu kasowego, czy spróbować jeszcze raz?"),
         saveText("Zapis dokumentu kasowego w tej chwili jest niemożliwy, gdyż ktoś inny ("),
         saveText(") właśnie zapisuje jakiś dokument kasowy. Proszę chwilę poczekać i ponowić próbę.")});
}

// The paid document of a line under DokIdf, DOKUMENT's state kept by the caller: its
// record number, 0 none.
std::int32_t findPaid(const QString& branch, std::int32_t idf, const QString& rdok)
{
    if (z4seek(hDokument, QStringLiteral("DokIdf"), dbf4keyDokIDF(branch, idf, rdok)) != 0) return 0;
    return z4recNo(hDokument);
}

// The header record in the buffer of KASA (appended or rewritten by the caller).
void writeHeader(const KasSave& s)
{
    z4writeStr(s.branch, hKasa, F_KS_IDLAN);
    z4writeLong(s.contractor, hKasa, F_KS_IDDK);
    z4writeDate(s.date, hKasa, F_KS_CDATA);
    z4writeStr(s.number, hKasa, F_KS_NUMER);
    // The numbering counter comes with a number the save gave; a re-saved KP or KW keeps
    // the one it was numbered with (the next number is counted from it).
    if (cashKind(s.kind) && !s.numwew.isEmpty()) z4writeStr(s.numwew, hKasa, F_KS_NUMWEW);
    z4writeStr(s.kind, hKasa, F_KS_TYP);
    z4writeLong(s.account, hKasa, F_KS_KONTO);
    z4writeLong(s.station, hKasa, F_KS_STKAS);
    z4writeDouble(s.sum.toDouble(), hKasa, F_KS_KWOTA);
    z4writeStr(s.flags, hKasa, F_KS_FLAGS);
    z4writeStr(a4scrambleUser(), hKasa, F_KS_KW);
    z4writeDate(fm4today(), hKasa, F_KS_CDATAW);
}

// A line of the document: what the line write of the grid puts into a new line.
void writeLine(const KasSave& s, const KasSaveLine& l, bool fresh)
{
    if (fresh) {
        z4writeStr(s.branch, hKasa, F_KS_IDLAN);
        z4writeLong(s.idkp, hKasa, F_KS_IDKP);
        z4writeLong(s.contractor, hKasa, F_KS_IDDK);
        z4writeLong(s.account, hKasa, F_KS_KONTO);
        z4writeLong(s.station, hKasa, F_KS_STKAS);
        z4writeStr(s.number, hKasa, F_KS_NUMER);
        // A line of a numbered document is a "P" line of its kind; an older payment's line
        // keeps the payment's own kind, by which it is found with the paid document's IDF.
        z4writeStr(s.idkp > 0 ? QStringLiteral("P") + s.kind.mid(1, 2) : s.kind, hKasa, F_KS_TYP);
        z4writeLong(l.idf, hKasa, F_KS_IDF);
        z4writeStr(l.rdok, hKasa, F_KS_RDOK);
        z4writeStr(l.opis.left(25), hKasa, F_KS_OPIS);
        z4writeDate(s.date, hKasa, F_KS_CDATA);
        z4writeStr(a4scrambleUser(), hKasa, F_KS_KW);
        z4writeDate(fm4today(), hKasa, F_KS_CDATAW);
    }
    z4writeDouble(l.payment.toDouble(), hKasa, F_KS_KWOTA);
}

// The writes of an accepted save inside its journal: false at the first that fails.
bool writeAll(KasSave& s)
{
    // The header: appended with its cash document number from the counter, or rewritten.
    if (s.headerRec <= 0) {
        if (z4appendStart(hKasa, 0) != 0) return false;
        writeHeader(s);
        const std::int32_t rec = tr4Append(hKasa);
        if (rec <= 0) return false;
        s.headerRec = rec;
    } else {
        if (tr4LogRec(hKasa, s.headerRec) != 0 || z4go(hKasa, s.headerRec) != 0) return false;
        writeHeader(s);
        if (z4flushRec(hKasa) < 0) return false;
        // The cash record a document made for itself is the document's: a copy of it
        // loaded before this is not saved over it.
        if (z4readLong(hKasa, F_KS_IDKP) <= 0 && z4readLong(hKasa, F_KS_IDF) > 0
            && !dok__RaiseVersions(z4readStr(hKasa, F_KS_IDLAN), z4readLong(hKasa, F_KS_IDF)))
            return false;
        if (z4go(hKasa, s.headerRec) != 0) return false;
    }
    s.idkp = z4readLong(hKasa, F_KS_IDKP);
    // An older payment that the documents program made for a document paid at once has no
    // cash document number (nothing numbers it anew) but the paid document's IDF: its lines
    // are found by that IDF and keep their kind. Any other header without a number cannot
    // carry lines.
    if (s.idkp <= 0 && z4readLong(hKasa, F_KS_IDF) <= 0) {
        suiteBeep();
        ib7msg(saveText("Dokument kasowy nie ma numeru ani dokumentu płaconego: jego pozycji nie można zapisać."), 16);
        return false;
    }
    killpoint::reached("kasa-header");
    // The lines carry the header's number: the counter stays off meanwhile.
    const std::int16_t mode = c4checkMode(hKasa, -10);
    c4checkMode(hKasa, 0);
    bool ok = true;
    int n = 0;
    for (KasSaveLine& l : s.lines) {
        ++n;
        // A line never saved that pays nothing is not written.
        if (l.rec <= 0 && l.payment == Money()) continue;
        if (l.rec <= 0) {
            if (z4appendStart(hKasa, 0) != 0) {
                ok = false;
                break;
            }
            writeLine(s, l, true);
            l.rec = tr4Append(hKasa);
            if (l.rec <= 0) {
                ok = false;
                break;
            }
        } else {
            if (tr4LogRec(hKasa, l.rec) != 0 || z4go(hKasa, l.rec) != 0) {
                ok = false;
                break;
            }
            writeLine(s, l, false);
            if (z4flushRec(hKasa) < 0) {
                ok = false;
                break;
            }
        }
        killpoint::reached("kasa-line", n);
        const std::int16_t paid = kas__UpdatePaid(s.branch, l.idf, l.payment - l.before, l.rdok, l.rec);
        if (paid == 1 || paid == -10) {
            // The line stands; what it paid reaches no document.
            suiteBeep();
            ib7msg(saveText("Probelmy z rozliczeniem wpłaty, Kas rec=") + QString::number(l.rec), 0);
        } else if (paid != 0) {
            ok = false;
            break;
        }
        killpoint::reached("kasa-paid", n);
    }
    c4checkMode(hKasa, mode);
    if (ok) killpoint::reached("kasa-commit");
    return ok;
}

} // namespace

bool kas__PrintAsked(const QString& kind, bool wasNew) { return wasNew && cashKind(kind); }

std::int16_t kas__CheckSave(KasSave& s, int* focus)
{
    const QString kindBefore = s.kind;
    const QString dateBefore = s.date;
    if (s.station == 0) {
        suiteBeep();
        ib7msgSized(
            saveText("Bieżący użytkownik nia ma przypisanego stanowiska kasowego. Zapis dokumentu nie jest możliwy."),
            16, 0, 1600);
        return KAS_REFUSED;
    }
    if (s.date.trimmed().isEmpty()) {
        suiteBeep();
        ib7setNext(0, 1, QStringLiteral("NOPERSON"));
        if (ib7ask(saveText("Nie podano daty wystawienia dokumentu. Czy wpisać dzisiejszą datę?"), 4 + 32) != IB7_YES)
            return refuse(focus, F_KS_CDATA + 16);
        s.date = fm4today();
    }
    if (s.contractor <= 0) {
        suiteBeep();
        ib7setNext(0, 1, QStringLiteral("NOPERSON"));
        ib7msg(saveText("Nie podano kontrahenta. Zapis dokumentu nie jest możliwy."), 16);
        return refuse(focus, 31);
    }
    if (s.account <= 0) {
        suiteBeep();
        ib7setNext(0, 1, QStringLiteral("NOPERSON"));
        ib7msg(saveText("Nie podano konta. Zapis dokumentu nie jest możliwy."), 16);
        return refuse(focus, 21);
    }
    if (s.sum == Money()) {
        suiteBeep();
        ib7setNext(0, 1, QStringLiteral("NOAMOUNT"));
        ib7msg(saveText("Dokument kasowy na sumę 0 (zero), zapis nie jest możliwy."), 16);
        return KAS_REFUSED;
    }
    if (s.kind.trimmed().isEmpty()) s.kind = s.sum.isNegative() ? QStringLiteral("K-N") : QStringLiteral("K+N");
    s.kind = s.kind.leftJustified(3, QLatin1Char(' '), true);
    const auto refuseKind = [&](const char* text, int field) {
        suiteBeep();
        if (text) ib7msg(saveText(text), 16);
        s.kind = kindBefore;
        return refuse(focus, field);
    };
    if (signOf(s.kind) == QLatin1String("-") && !s.sum.isNegative())
        return refuseKind("Dla podanego typu dokumentu oczekiwana jest ujemna suma. Dokument nie może zostać zapisany.",
                          0);
    if (signOf(s.kind) == QLatin1String("+") && s.sum.isNegative())
        return refuseKind("Dla podanego typu dokumentu oczekiwana jest dodatnia suma. Dokument nie może zostać "
                          "zapisany.",
                          0);
    if (!cashKind(s.kind) && s.number.trimmed().isEmpty()) {
        ib7setNext(0, 1, QStringLiteral("NODOKNUM"));
        return refuseKind("Nie wpisano numeru dokumentu. Ten typ dokumentu kasowego wymaga podania numeru (np. "
                          "potwierdzenia przelewu). Zapis zostaje wstrzymany.",
                          F_KS_NUMER);
    }
    // The journal first, then the section it names.
    if (tr4Begin(4, saveText("Zapis dokumentu ") + kindText(s.kind) + QLatin1Char(' ') + s.number) != 0) {
        // Another program of the workstation is in its save (its note is shown), or an
        // unfinished journal waits for its start check.
        s.kind = kindBefore;
        return KAS_REFUSED;
    }
    if (!takeSection(s)) {
        // Nothing written: the journal ends as it began.
        if (tr4InJournal()) tr4Commit();
        s.kind = kindBefore;
        z4unlock(hOsoby);
        return KAS_REFUSED;
    }
    if (cashKind(s.kind)) {
        const QString sign = signOf(s.kind);
        // The date check runs on the record being edited (a new one: none).
        if (s.headerRec > 0) z4go(hKasa, s.headerRec);
        QString date = s.date;
        if (!Num_ChangeKasDate(s.branch, sign, date, QString::number(s.headerRec)) && !date.isEmpty()) s.date = date;
        if (s.number.trimmed().isEmpty()) {
            const QString symbol = slow4getText(s.branch, kDeskGroup, s.station, kSymbolField);
            s.number = Num_NewKasNumber(s.branch, sign, symbol, s.date, s.numwew);
            if (s.number.isEmpty()) {
                // The last number cannot be told (its message shown): nothing was written,
                // the journal ends as it began and the section is let go.
                if (tr4InJournal()) tr4Commit();
                b4_EndSet(B4_KASA);
                s.kind = kindBefore;
                s.date = dateBefore;
                s.numwew.clear();
                return KAS_REFUSED;
            }
        }
    }
    return 0;
}

std::int16_t kas__Save(KasSave& s, int* focus)
{
    const KasSave before = s;
    if (kas__CheckSave(s, focus) != 0) return KAS_REFUSED;
    const bool ok = writeAll(s) && tr4Commit() == 0;
    if (!ok) {
        tr4RollBack();
        if (tr4InJournal()) tr4Commit();
    }
    b4_EndSet(B4_KASA);
    z4flush(0);
    if (!ok) {
        s = before;
        return KAS_FAILED;
    }
    return KAS_SAVED;
}

std::int16_t kas__UpdatePaid(const QString& branch, std::int32_t idf, Money amount, const QString& rdok,
                             std::int32_t line)
{
    if (idf <= 0) return -10;
    db4KeepState keep(hDokument);
    const std::int32_t rec = findPaid(branch, idf, rdok);
    if (rec <= 0) return 1;
    if (amount == Money()) return 0;
    // Locked and read again: a payment or a document save of another workstation that
    // came in between is kept.
    std::int32_t r = rec;
    if (z4lockWait(hDokument, r, 2) != 0) return -2;
    if (tr4LogRec(hDokument, rec) != 0 || z4go(hDokument, rec) != 0) {
        z4unlock(hDokument);
        return -1;
    }
    const Money stored = Money::fromDouble(z4readDouble(hDokument, F_DK_SBRUTTO)).value_or(Money());
    const Money paid = Money::fromDouble(z4readDouble(hDokument, F_DK_SPLATA)).value_or(Money());
    const Money next = stored != nal4Kwota() ? paid - amount : paid + amount;
    if (tr4LogShare(hDokument, rec, QStringLiteral("SPLATA"), next - paid, hKasa, line) != 0) {
        z4unlock(hDokument);
        return -1;
    }
    z4writeDouble(next.toDouble(), hDokument, F_DK_SPLATA);
    // A copy of the document loaded before the payment is not saved over it.
    dbf4raiseDokVersion(hDokument);
    const bool written = z4flushRec(hDokument) >= 0;
    z4unlock(hDokument);
    return written ? 0 : -1;
}
