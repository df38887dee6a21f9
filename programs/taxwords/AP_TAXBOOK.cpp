/*
 * Adapts the shared dictionary core to a catalogue of two groups, the VAT registers and the ways
 * of booking purchases. twInstall gives the core two callbacks: tw4StartPhase, which checks the
 * start right, defines the groups and opens the tables phase by phase, and tw4Event, which answers
 * the grid's events. An event's data travels in the shared evntS and evntI arrays, and its answer
 * goes back through result. tw4Event acts only on events that carry the dictionary's open handle,
 * so it depends on the opening done in phase 4.
 */
#include "programs/taxwords/AP_TAXBOOK.h"

#include "uiext/MVTblFrm.h"
#include "uiext/MV_START.h"
#include "uiext/dictcore.h"

#include "views/MV_G4.h"
#include "views/fwviews.h"
#include "views/g4editor.h"
#include "views/g4print.h"

#include "data/BQ_FILE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/dictionary.h"

#include "ui/LoadForm.h"
#include "ui/MV_IBOX.h"
#include "ui/T_ACCESS.h"

const QString kTwSection = QStringLiteral("Słownik Księgi PR");

namespace {

// Makes phase 1 skip a4getUser; right 60 is still checked.
bool g_userGiven = false;
bool g_warned = false; // the first edit's warning shown in this run

// Group numbers, compared with grpCurrent(); the menu positions 1 and 2 are the first argument of
// grpAdd.
constexpr int kRegisters = 17;
constexpr int kBookingWays = 16;

// The text of a field's cell in the grid's current row.
QString currentCell(int field) { return dc7Table > 0 ? g4getCell(dc7Table, field) : QString(); }

} // namespace

namespace twseam {
void giveUser(bool given) { g_userGiven = given; }
void resetForTests()
{
    g_userGiven = false;
    g_warned = false;
}
} // namespace twseam

int tw4StartPhase(int phase)
{
    switch (phase) {
        case 1: {
            const bool stop = (!g_userGiven && a4getUser() != 0) || !a4checkRight(60);
            LoadStart(7);
            return stop ? 1 : 0;
        }
        case 3:
            tw4DefineGroups();
            g4reportMask = 64;
            if (MVTblFrm* w = dc7Window()) w->setProperty("HelpContextID", 850);
            return 0;
        case 4: {
            slow4fillDefaults();
            z4closeAll();
            hTowHurt = hTowMag = 0;
            // The three opens must succeed in the same pass. If the second fails, the third is not
            // tried, the first table is closed again and both handles return to 0, so the next
            // pass starts with nothing half open.
            for (int pass = 0; pass < 20 && !appEndCalled(); ++pass) {
                if (slow4open(0) != 0 && dbf4openTowHurt(hTowHurt, 0) != 0 && dbf4openTowMag(hTowMag, 0) != 0) return 0;
                z4closeAll();
                hTowHurt = hTowMag = 0;
            }
            return 0;
        }
        // Without right 64 the phase answers 4, not 1 as a refused phase 1 does; tw4Event asks the
        // same right again when an edit begins.
        case 6: return a4hasRight(64) ? 0 : 4;
        case 7: LoadEnd(); return 0;
        default: return 0;
    }
}

void tw4DefineGroups()
{
    grpInit(2);
    grpAdd(1, kRegisters, QStringLiteral("Rejestry VAT"), 0, 0, 0);
    grpAddCol(5, QStringLiteral("+(zak)/-(sprz)"), 990, 2, 0, QString(), 0);
    grpAddCol(7, QStringLiteral("Śr.trwałe"), 900, 2, 0, QString(), 0);
    grpSetView(QStringLiteral("SLOW_TX1"), QString());
    // No new ways of booking, but their names may be changed: the column is edited in
    // place (the grid's "not edited in place" flag would refuse every change of a name).
    grpAdd(2, kBookingWays, QStringLiteral("Sposoby księgowania zakupów"), 0, 0, 1);
    grpAddCol(6, QStringLiteral("Sposoby księgowania zakupów"), 2500, 0, 0, QString(), 0);
    grpSetView(QStringLiteral("SLOW_TX1"), QString());
}

std::int16_t tw4ValidateCell(int field)
{
    if (grpCurrent() != kRegisters) return 0;
    const QString typed = evntS[0];
    if (field == 5) {
        // Blanks are dropped first, so "  +" still counts as "+"; any other text, such as "x",
        // becomes "-".
        QString bare = typed;
        bare.remove(QLatin1Char(' '));
        evntS[1] = bare == QLatin1String("+") ? QStringLiteral("+") : QStringLiteral("-");
        return 2;
    }
    if (field == 7) {
        // The mark depends on the flag in the same row: "x" typed on a "-" register is replaced by
        // an empty text.
        if (currentCell(5).trimmed() != QLatin1String("+")) {
            evntS[1] = QString();
            return 2;
        }
        // An empty text is accepted as it is, so the mark can be removed; "abc" becomes "x".
        if (typed.trimmed().isEmpty()) return 0;
        evntS[1] = QStringLiteral("x");
        return 2;
    }
    return 0;
}

void tw4WriteFields()
{
    const dbHndl h = slow4handle();
    if (grpCurrent() != kRegisters || h == 0 || dc7Table <= 0) return;
    forms::Grid* g = dc7Window() ? dc7Window()->DTable1 : nullptr;
    const int col = g4fieldCol(dc7Table, 5);
    if (!g || col <= 0 || evntI[1] <= 0 || evntI[1] >= g->rows()) return;
    const int r = g->row(), c = g->col();
    // The grid reads and writes its current cell, so the cursor moves to the event's row and is
    // put back afterwards.
    g->setRow(evntI[1]);
    g->setCol(col);
    if (g->text().trimmed().isEmpty()) {
        g->setText(QStringLiteral("-"));
        // The record gets the same "-" as the cell, or the grid would show a flag the table lacks.
        z4writeStr(QStringLiteral("-"), h, 5);
    }
    g->setRow(r);
    g->setCol(c);
}

void tw4Event(int16& code, int16& source, int16& handle, int16& result)
{
    (void)source;
    // A dictionary that is not open has handle 0, so without the first test an event with handle 0
    // would match it.
    const bool dictionary = handle != 0 && handle == slow4handle();
    switch (code) {
        case EVNT_EDIT_BEGIN:
        case EVNT_APPEND_BEGIN: {
            if (!dictionary) break;
            g4holdEditor();
            if (!a4checkRight(64)) {
                result = 1;
                break;
            }
            const int group = grpCurrent();
            // Only the shown group's right is asked, and only after the general right 64; a
            // refusal here gives -1, the general one 1.
            if ((group == kRegisters && !a4checkRight(77)) || (group == kBookingWays && !a4checkRight(76))) {
                result = -1;
                break;
            }
            // Reached only once the rights are granted, so a refused edit does not use up the
            // warning. The flag is set before the box opens, and result stays as it was.
            if (!g_warned) {
                g_warned = true;
                ib7show(48, QStringLiteral("Edycja danych słownika."),
                        QStringLiteral("Uwaga!. Poprawienie istniejących danych słownikowych może doprowadzić do "
                                       "niezgodności pomiędzy wystawionymi dokumentami i zestawieniami, a "
                                       "dokumentami i zestawieniami pamiętanymi przez system (jeżeli poprawiane "
                                       "dane zostały już gdzieś użyte)"));
            }
            break;
        }
        case EVNT_TEXT_CHANGED:
            if (dictionary && evntI[2] == 4) {
                g4holdEditor();
                if (!a4checkRight(65)) result = 1;
            }
            break;
        case EVNT_C7_VALIDATE:
        case EVNT_C7_NODEF:
            if (dictionary) result = tw4ValidateCell(evntI[2]);
            break;
        case EVNT_WRITE_FIELDS:
            if (dictionary) tw4WriteFields();
            break;
        default: break;
    }
}

void twInstall(AppEndProc end)
{
    // The callbacks are set before dc7Install; end is moved there, so nothing after that call may
    // use it.
    dc7setVariant(kTwSection, tw4StartPhase, tw4Event);
    dc7Install(std::move(end));
    st7installTableParts();
}

bool twStart(bool wholeProgram) { return dc7Start(wholeProgram); }

int twMain(int argc, char** argv) { return dc7main(argc, argv, "taxwords", twInstall); }
