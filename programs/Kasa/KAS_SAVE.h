#pragma once
// The save of a cash document: the check, the cash save section (2), the numbering of a
// KP or KW, the header and its lines in KASA and the payments added to each paid
// document's SPLATA, all inside one journal of mask 4, so that a save stopped half way is
// rolled back by the next start and a failure at once. The editor fills a KasSave from the
// open document and its receivables grid; tests, benchmarks and the demo data fill one
// directly and save without a window.
//
//   KasSave s;
//   s.branch = fl4.branchId; s.kind = "K+N"; s.contractor = 12; s.account = 1;
//   s.station = desk; s.date = "20260315"; s.sum = Money::fromWhole(100);
//   s.lines.push_back({0, 4711, "F", "FV 1/2026", Money::fromWhole(100), Money()});
//   kas__Save(s);   // 0 saved: s.headerRec, s.idkp, s.number filled

#include "data/Money.h"

#include <QString>
#include <cstdint>
#include <vector>

// One line: a payment of the paid document `idf` (kind letter `rdok`); `rec` its KASA
// record once saved, `before` the payment it held then.
struct KasSaveLine {
    std::int32_t rec = 0;
    std::int32_t idf = 0;
    QString rdok;
    QString opis; // the receivable's description
    Money payment;
    Money before;
};

struct KasSave {
    std::int32_t headerRec = 0; // 0 for a new document
    std::int32_t idkp = 0; // its cash document number once saved
    QString branch;
    QString kind; // 3 characters; blank: a KP or KW by the sign of the sum
    std::int32_t contractor = 0;
    std::int32_t account = 0;
    std::int32_t station = 0;
    QString date; // "yyyymmdd"
    QString number; // empty: a KP or KW gets the next number
    QString numwew;
    QString flags = QStringLiteral("0");
    Money sum;
    std::vector<KasSaveLine> lines;
};

enum : std::int16_t { KAS_SAVED = 0, KAS_REFUSED = 1, KAS_FAILED = -1 };

// The check (its refusals beep and say why; the field to go back to in `focus`), then the
// save. KAS_SAVED, KAS_REFUSED (nothing written, the kind as it was) or KAS_FAILED (what
// was written rolled back). Section 2 is free again whichever way it ends.
std::int16_t kas__Save(KasSave& s, int* focus = nullptr);
// The check alone, up to the section and the numbering: 0 accepts with the journal of mask 4
// begun and section 2 held (named in it), 1 refuses with neither.
std::int16_t kas__CheckSave(KasSave& s, int* focus = nullptr);
// Adds `amount` to the paid document's SPLATA (in the sign of its stored gross), the
// document locked and read again first: 0, -10 for an id of 0 or less, 1 missing, -2 held
// by another workstation past the retries, -1 a write failed. The share is journaled for
// the cash line `line` (KASA), so that a roll-back taking the line back takes it back too.
std::int16_t kas__UpdatePaid(const QString& branch, std::int32_t idf, Money amount, const QString& rdok,
                             std::int32_t line);
// Whether a saved document of this kind asks to be printed (a KP or KW).
bool kas__PrintAsked(const QString& kind, bool wasNew);
