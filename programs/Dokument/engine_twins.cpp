#include "programs/Dokument/engine_twins.h"

#include "data/BQ_DBLIST.h"
#include "data/BQ_FILE.h"
#include "data/CB_COUNT.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"

bool FifoLifo = false;
QString RozlOrder;

namespace {

const QString kFifoTitle = QStringLiteral("Czy sprzedaż ma być realizowana wg schematu FIFO ('NIE' oznacza LIFO)");
const QString kFifoText = QStringLiteral(
    "Uwaga! Wybranie schematu sprzedaży możliwe jest tylko raz przy rozpoczynaniu pracy z Solvanta. Ustawienia nie "
    "będzie można już później zmienić. Przycisk 'TAK' oznacza wybór schematu FIFO (najczęściej spotykany, oznacza "
    "kolejność sprzedaży z najstarszych przyjęć), przycisk 'NIE' wybiera schemat LIFO (sprzedaż z najświeższych "
    "przyjęć w pierwszej kolejności).");
const QString kFifoConfirm = QStringLiteral("Wybrany został schemat FIFO. Czy potwierdzasz wybór ?");
const QString kFifoConfirmText = QStringLiteral(
    "Schemat sprzedaży FIFO (z ang.: first in, first out) oznacza, że rozchody z magazynu będą pobierane z "
    "najwcześniejszych przychodów do tego magazynu, z których towar jeszcze znajduje się na stanie. Kolejność ta ma "
    "kluczowe znaczenie przy liczeniu wartości rozchodów w cenach zakupu.");
const QString kLifoConfirm = QStringLiteral("Wybrany został schemat LIFO. Czy potwierdzasz wybór ?");
const QString kLifoConfirmText = QStringLiteral(
    "Schemat sprzedaży LIFO (z ang.: last in, first out) oznacza, że rozchody z magazynu będą pobierane z "
    "najpóźniejszych przychodów do tego magazynu. Kolejność ta ma kluczowe znaczenie przy liczeniu wartości "
    "rozchodów w cenach zakupu.");

int fld(dbHndl h, const char* name) { return z4fieldNumber(h, QString::fromLatin1(name)); }

// The control record of branch `branch`, document 0 and line 0 under the tag: true
// when the table is positioned on it.
bool seekControl(dbHndl h, const QString& tag, const QString& branch)
{
    if (z4recCount(h) <= 0) return false;
    if (z4seek(h, tag, dbf4keyTDokIdf(branch, 0, 0, QString())) != 0) return false;
    // A successful seek is not enough: the record's own fields must hold the branch, 0 and 0, so
    // an ordinary document line is never taken for the control record.
    return z4readStr(h, fld(h, "IDLAN")) == branch && z4readLong(h, fld(h, "IDF")) == 0
        && z4readLong(h, fld(h, "POZ")) == 0;
}

// Appends a control record through `fill`; false when it could not be appended.
template <class Fill> bool appendControl(dbHndl h, const QString& branch, Fill fill)
{
    if (z4appendStart(h, 0) != 0) return false;
    z4writeStr(branch, h, fld(h, "IDLAN"));
    z4writeLong(0, h, fld(h, "IDF"));
    z4writeLong(0, h, fld(h, "POZ"));
    // The caller's fields are written between the start of the append and z4append, which stores
    // the record as a whole.
    fill();
    return z4append(h) > 0;
}

} // namespace

void his4LoadFifoLifo()
{
    FifoLifo = false;
    const dbHndl h = hTowDok;
    if (h == 0 || !dbData(h)) return;
    db4KeepState keep(h);
    const QString branch = QStringLiteral("X");
    const QString tag = QStringLiteral("TDokIdf");
    if (seekControl(h, tag, branch)) {
        // Only the number 1 means LIFO. Empty or non-numeric text converts to 0 and so gives FIFO.
        FifoLifo = z4readStr(h, fld(h, "FLAGS")).trimmed().toInt() == 1;
        return;
    }
    // Made once: under the table's lock the record is looked for again, so of two
    // workstations that found it missing at once only the first one asks and appends.
    if (c4lockRetry(h, QStringLiteral("Ustalanie schematu sprzedaży"), [h] { return z4lockAll(h); }) != 0) return;
    if (seekControl(h, tag, branch)) {
        FifoLifo = z4readStr(h, fld(h, "FLAGS")).trimmed().toInt() == 1;
        z4flush(h);
        return;
    }
    // The question is asked only while the table has no records. With records but no control
    // record FifoLifo is still false here, so FIFO is recorded without asking.
    if (z4recCount(h) == 0) {
        const ib7Answer a = ib7show(51, kFifoTitle, kFifoText);
        // Stays false for any answer other than yes or no, so closing the first question counts as
        // not confirming.
        bool confirmed = false;
        if (a == IB7_YES) {
            FifoLifo = false;
            confirmed = ib7show(36, kFifoConfirm, kFifoConfirmText) == IB7_YES;
        } else if (a == IB7_NO) {
            FifoLifo = true;
            confirmed = ib7show(36, kLifoConfirm, kLifoConfirmText) == IB7_YES;
        }
        // Nothing is appended on this path, so the next start asks again as long as the table is
        // empty.
        if (!confirmed) {
            z4flush(h);
            appEnd();
            return;
        }
    }
    appendControl(h, branch, [h] {
        z4writeLong(0, h, fld(h, "IDT"));
        z4writeLong(0, h, fld(h, "IDM"));
        z4writeStr(QStringLiteral("SET"), h, fld(h, "CDATA"));
        z4writeStr(QStringLiteral("FifoLifo"), h, fld(h, "EXSTR"));
        // Mirrors the reading above: "1" comes back as LIFO, and the empty text converts to 0,
        // which is FIFO.
        z4writeStr(FifoLifo ? QStringLiteral("1") : QString(), h, fld(h, "FLAGS"));
    });
    z4flush(h);
}

void nal4Init() { }
void Roz_ReadIni() { }
void Roz_WriteIni() { }

void engineTwinsResetForTests()
{
    FifoLifo = false;
    RozlOrder.clear();
}
