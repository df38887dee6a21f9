#pragma once
// Changing how a lot is settled while a settlement is prepared ("=GRPCHANGE"): TowParams
// shows the lot's settlement kind (G, F or P) and group with its receipt's supplier
// document number, date and note; what the user confirms goes straight into the lot
// (TOW_PZ) and its receipt (DOKUMENT), whether or not the settlement is saved later.
//
// The lot and the receipt are locked (waiting), read again and written as one unit of the
// undo journal (mask 8), so a sale saved meanwhile on another workstation keeps its sold
// quantity and a stop half way is rolled back by the next start. The receipt's note (a
// memo, not journaled) is written after the unit.

#include "uiext/settingsform.h"

#include "platform/forms/maskedit.h"

#include <QString>
#include <cstdint>

// "Parametry przyjęcia i rozliczania towaru" (form 10).
class TowParams : public SettingsForm {
public:
    TowParams();
    forms::Label* KindLabel;
    forms::OptionButton* DokOpt[3]; // 0 G, 1 P, 2 F (shown G, F, P from the top)
    forms::Label* GroupLabel;
    forms::ListBox* Grupy;
    forms::Label* NumberLabel;
    forms::TextBox* PzNumer;
    forms::Label* DateLabel;
    forms::MaskEdBox* PzData;
    forms::Label* NoteLabel;
    forms::TextBox* PzOpis;
};
TowParams* rozTowParams();

// The window for a lot: true when closed with OK, the values then replaced by the chosen
// ones (the kind text's first character the kind letter, the group 0 for G).
bool roz__AskLotParams(QString& kind, std::int32_t& group, QString& number, QString& date, QString& note);
// The command, on the lot of the current line of the preparation (mode 2).
void roz__ChangeMethod();
// The change without the window: the lot idf/poz of the branch gets the kind text and the
// group (ILEFAK 0 for F, ILE for G and P) when changeLot, its receipt the number, date
// ("yyyymmdd") and note. 0 written, -2 a record held past the retries, -1 a write failed
// (rolled back either way, said why).
std::int16_t roz__WriteLotParams(const QString& branch, std::int32_t idf, std::int32_t poz, bool changeLot,
                                 const QString& kind, std::int32_t group, const QString& number, const QString& date,
                                 const QString& note);
