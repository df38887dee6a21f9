#pragma once
// The supplier's document of a settlement ("=GENDOST"): the supplier's invoice for the
// goods settled "after the sale" registered as a purchase document of kind "D" (approved,
// with a liability towards the supplier), one line without stock effect per F line of the
// settlement with a positive quantity, the invoiced quantities added to the lots (ILEFAK)
// and the settlement marked ("x", the second character of STATUS) so that it gets one
// document only. AskDokDost asks for the document's number, issue date and payment date.
//
// The writes are one unit of the undo journal (mask 8) under the settlements section: a
// run stopped half way is rolled back by the next start, a failed write at once. The mark
// is tested again once the section is held, on the settlement read again, so two
// workstations on one settlement make one document. The note's line ("Otrzymano dok.
// dostawcy nr. ...") is written after the unit (notes are not journaled).
//
// Kill points (test builds): "dost-header" (the document appended), "dost-line" n,
// "dost-lot" n, "dost-mark" (the settlement marked), "dost-commit" (before the journal's end).

#include "uiext/settingsform.h"

#include <QString>
#include <cstdint>

// "Dane rejestrowanego dokumentu dostawcy" (form 9).
class AskDokDost : public SettingsForm {
public:
    AskDokDost();
    forms::Label* DDLabel[3];
    forms::TextBox* DDText[3];
};
AskDokDost* rozAskDokDost();
// The check of "=OK" on AskDokDost: the number, then the issue date and the payment date;
// the first that fails gets a beep and the focus (false).
bool askDD_Check(AskDokDost& w);

// The command: the settlement shown in view mode.
void roz__GenSupplierDoc();
// The writes after the window: roz__WriteSupplierDoc (RozSave.h).
