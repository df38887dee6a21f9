#pragma once
// The cash document editor of the payments program: a KP or KW (cash), BP or BW (bank) of
// one contractor on one account, split over that contractor's open receivables and
// liabilities in the receivables grid of the window KasEdit (form 3). A new document asks
// its kind in DokAsk (form 5) when the user may enter bank documents; a saved one is
// loaded with its lines. Booked and anonymous documents, and those of another cash
// station without right 89, open read-only.
//
// While the editor is open some field declarations of KASA are switched to the editor's
// (the contractor's index number and the remaining amount editable, the due date shown
// only); they are put back when it closes, whichever way it closes.
//
// Both windows are modal: in tests the modal-window seam (ui/formseam.h) shows them and plays
// its steps on them.

#include "data/BQ_DBLIST.h"
#include "data/Money.h"
#include "ui/MV_EVENT.h"
#include "views/MV_G4.h"

#include <QString>
#include <cstdint>
#include <vector>

class KasEditFrm;

constexpr int kKasEditForm = 3;
constexpr int kDokAskForm = 5;

// The open cash document.
struct KasDoc {
    std::int32_t headerRec = 0; // 0 while never saved
    QString branch;
    std::int32_t idkp = 0; // cash document number, 0 for a new one
    std::int32_t contractor = 0;
    std::int32_t account = 0; // entry of dictionary group 8
    std::int32_t station = 0; // entry of dictionary group 12
    QString flags = QStringLiteral("0");
    QString kind; // 3 characters; blank: a KP or KW by the sign of the sum
    QString kindBefore; // put back when a save is abandoned
    QString number;
    std::int32_t counter = 0;
    QString date; // "yyyymmdd", set by the save check
    Money sum; // the payments of the grid as last totalled
    bool saved = false;
    bool sumLock = false;
    bool readOnly = false;
};
extern KasDoc kasDoc;

// The contractor, account and kind the receivables grid was last filled for.
struct KasDueCache {
    bool valid = false;
    std::int32_t contractor = 0;
    std::int32_t account = 0;
    QString kind;
    bool busy = false; // the edit check is running
};
extern KasDueCache kasDueCache;

// The receivables grid (column set 2 on DTable(2) of the editor), 0 while it is closed.
extern g4tHandle kasDueTable;

// --- The distribution of an amount over rows ----------------------------------------------
// One row of the receivables grid: `data` when its type cell is filled.
struct KasSplitRow {
    bool data = false;
    Money due; // column 39
    Money payment; // column 12
    Money remaining; // column 40
};
// Distributes `total` over the data rows from row `start` + 1 on (rows up to `start` keep
// their payments and lower the total; rows are numbered from 1); what is left goes onto
// the last row touched (the row above when that is `start`). The amount distributed.
Money kas__Split(std::vector<KasSplitRow>& rows, Money total, int start);

// Whether a DOKUMENT record of type `naltyp` with signed gross and paid amounts belongs in
// the receivables of a document of kind `kind` (trimmed: "K+" BP, "K-" BW, else cash).
bool kas__DueTaken(const QString& kind, const QString& naltyp, Money gross, Money paid);

// The user's cash station: the group-12 entry named by the login exactly, 0 none.
std::int32_t kas__UserStation();
// Whether the open document is read-only for the current user (the rule of its kind).
bool kas__ReadOnlyRule(const KasDoc& d);

// --- The editor's operations --------------------------------------------------------------
void kas__NewDoc();
void kas__EditDoc(std::int32_t rec);
// False when the user cancelled; `kind` the answer (blank KP/KW, "K+" BP, "K-" BW).
bool kas__AskType(QString& kind);
void kas__SetDocType(const QString& kind);
// 0, or the code of a failed range of lines (99: the document names none).
std::int16_t kas__LoadDoc(std::int32_t rec);
void kas__LoadDues(const QString& branch, std::int32_t contractor, std::int32_t account, const QString& kind);
// Fills grid row `row` from the current DOKUMENT record.
void kas__FillDueRow(int row);
Money kas__SplitAmount(Money total, int startRow);
void kas__ShowSums();
// The field rules of events 15 and 17 (text in evntS[0], answer in evntS[1]): 0 accept,
// 1 refuse, 2 replace the text with the answer.
std::int16_t kas__FieldChange(dbHndl h, int field, int source);
// The edit check of event 6, raised by the form or the grid as it begins an edit: non-zero
// refuses (and the records of KASA, DOKUMENT and OSOBY held here are let go).
std::int16_t kas__EditBegin(int source);
void kas__EditorCommand(const QString& command);
void kas__CloseEditor();
// The receivables list opened under the description cell of an empty row.
void kas__DueListOpen();
// The OSOBY (DOKUMENT) record chosen in a contractor list (the receivables list), 0 none;
// a text typed anew forgets the contractor's. A contractor chosen for field 31 or 32 of
// the editor is taken when its box is left.
void kas__ListChosen(bool dues, std::int32_t rec, int field = 0);
void kas__ListClosed(bool contractors);
// A row change in the receivables grid: the row's declarations by its type.
void kas__DueRowChanged();

// The program's own strip of image buttons (strip 2: the editor's and the kind question's).
void kas__LoadStrips();

// The editor window while it is open, nullptr otherwise.
KasEditFrm* kasEditor();
bool kasEditorOpen();

// A command of DokAsk: the answer, and the question closes.
void kas__AskAnswer(const QString& command);

void kasEditorResetForTests();
