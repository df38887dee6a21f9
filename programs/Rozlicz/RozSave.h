#pragma once
// Saving a settlement, which approves it: the numbered header in ROZLICZ, a line per
// prepared lot in TOW_ROZ and the settled quantities added to the lots in TOW_PZ, all
// inside one undo journal of mask 8 under the settlements section (B4_ROZL), so that a
// save stopped half way is rolled back by the next start and a failure at once.
//
// The section serialises the saves of all workstations and the numbering: the supplier's
// OSOBY record is locked too, but the table is open read-only and its lock is shared, so
// it only keeps a writable opener of the supplier out. The supplier's latest settlement
// (its highest IDR) must still be the one remembered at preparation.
//
// The window's save runs inside the form's write (c7writeRow): event 33 checks and begins
// (roz__SaveBegin) and arms the journal for the form's blank append, event 35 fills the
// header and writes the lines (roz__SaveHeader, roz__WriteLines), the framework then
// writes the header and event 36 ends the journal (roz__SaveEnd). Tests, benchmarks and
// the demo data fill a RozSave and call roz__Save, which takes the same steps without a
// window:
//
//   RozSave s = roz__SaveFromLots(fl4.branchId, supplier, group, "20260315");
//   roz__Save(s);   // 0 saved: s.rec, s.idr, s.number filled
//
// Kill points (test builds): "roz-begin" (the journal and the section taken), "roz-header-new"
// (the header's NEW entry), "roz-line" n, "roz-lot" n, "roz-header" (the header written),
// "roz-commit" (before the journal's end).

#include "data/BQ_DBLIST.h"
#include "data/Money.h"

#include <QChar>
#include <QString>
#include <cstdint>
#include <vector>

// The settlement tables the save writes: the handles of the program that links the save (the
// settlements program's own, or those of the demo data's builder).
extern dbHndl hRozlicz, hTowRoz;

struct RozSaveLine {
    std::int32_t idt = 0, idf = 0, poz = 0, vat = 0;
    QString status; // the lot's kind text
    Money cena, ileroz, ilesprz, iledost; // iledost: delivered less returned
    Money qty; // settled now (a correction: the difference)
};

struct RozSave {
    QString branch;
    QString date; // "yyyymmdd"
    std::int32_t supplier = 0, group = 0, plat = 0;
    std::int32_t correctedId = 0;
    QChar status = QChar(31);
    bool correction = false;
    bool nonZeroOnly = false; // only lines with a quantity (bit 0 of the settlement options)
    Money sumBF, sumNF, sumBKW;
    QString note; // written into OPIS when not empty
    bool notePending = false;
    // The supplier's latest settlement remembered at preparation (its record, 0 none).
    std::int32_t lastSettlement = 0;
    std::vector<RozSaveLine> lines;
    // Filled by the save.
    std::int32_t rec = 0, idr = 0;
    QString number, numwew;
};

enum : std::int16_t { ROZ_SAVED = 0, ROZ_REFUSED = 1, ROZ_FAILED = -1 };

// A correction takes the corrected settlement's lines 1 to this.
constexpr std::int32_t ROZ_CORRECTION_LINES = 998;

// Everything up to the header: the journal, the section (asking again while another
// workstation holds it), the supplier found and locked, no settlement of the supplier
// saved meanwhile. 0 begun; ROZ_REFUSED said why and holds nothing.
std::int16_t roz__SaveBegin(RozSave& s);
// The header's fields and its number into the current record of ROZLICZ (the append
// made), with the lines and the lots: 0, or ROZ_FAILED (said why; the caller ends).
std::int16_t roz__SaveHeader(RozSave& s);
std::int16_t roz__WriteLines(RozSave& s);
// The journal ended (committed, or rolled back when !ok), the section ended, every table
// flushed and every lock released.
std::int16_t roz__SaveEnd(bool ok);
// The whole save without a window.
std::int16_t roz__Save(RozSave& s);
// Whether a save has begun and not ended.
bool roz__Saving();

// What the save shares with the other journaled writes of the program (the supplier's
// document): the settlements section taken, asking again while another workstation holds
// it (false: given up); a lot's field (ILEROZ, ILEFAK) raised by q with the lot locked
// (waiting), read again and journaled: 0, 1 no such lot, -2 held past the retries, -1 a
// write failed; the box of a lot held; the journal committed (or rolled back when !ok),
// the section ended, every table flushed and every lock released.
bool roz__TakeSection();
// A record of h locked (waiting), read again as it stands now and journaled, h left on
// it: 0, -2 held past the retries, -1 a read or the journal failed.
std::int16_t roz__HoldRecord(dbHndl h, std::int32_t rec);
std::int16_t roz__RaiseLot(const QString& branch, std::int32_t idf, std::int32_t poz, int field, Money q);
void roz__LotHeldBox();
std::int16_t roz__JournalEnd(bool ok);

// The supplier's document of the ROZLICZ record rec (RozDost.h) without its window: the
// number, the dates "yyyymmdd". ROZ_SAVED, ROZ_REFUSED (said why, nothing written) or
// ROZ_FAILED (rolled back, said why).
std::int16_t roz__WriteSupplierDoc(std::int32_t rec, const QString& number, const QString& issued, const QString& due);
// Whether a settlement's STATUS says its supplier's document has been made (its second
// character "x"), and the box text that refuses a second one.
bool roz__SupplierDocMade(const QString& status);
QString roz__SupplierDocDoneText();
// Whether settlement idr has a line of kind F with a positive quantity.
bool roz__InvoicedLinesExist(const QString& branch, std::int32_t idr);
// The net value of a settlement's line (roz4LineNet: quantity x price to the hundredth,
// an exact half to the even one), of which every figure of a settlement is the sum.
Money roz__LineNet(Money qty, Money price);

// The supplier's latest settlement: the record of its highest IDR, 0 none.
std::int32_t roz__LatestOf(std::int32_t supplier);
// True when the supplier's latest settlement is not the one remembered.
bool roz__LastChanged(std::int32_t supplier, std::int32_t remembered);

// A settlement of every F and P lot of the supplier's group, each with what was sold
// since it was settled (the working list's proposal), without a window.
RozSave roz__SaveFromLots(const QString& branch, std::int32_t supplier, std::int32_t group, const QString& date);
// A correction of settlement idr dated `date`, without a window, as the correction's
// working list begins it: the supplier, group and payment form of the corrected one, its
// note, its lines 1 to 998 each with no difference yet (the caller sets qty) and settled
// before by what the corrected line left, the supplier's latest settlement remembered now.
// No lines when the settlement is missing.
RozSave roz__CorrectionOf(const QString& branch, std::int32_t idr, const QString& date);
