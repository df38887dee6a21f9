#pragma once
// The document list and the document search of the documents program. The main window
// shows either the open document or, in the same place, the finder list: a lookup list
// over DOKUMENT whose tag, range and filter decide which documents it shows. The search
// window FindFind (form 6) sets that range and filter or opens one document at once, by
// its number or from the viewed list: the last 30 documents saved, loaded or remembered,
// kept in the program's INI section for the data folder they belong to.

#include "platform/forms/controls.h"
#include "platform/forms/datepicker.h"
#include "platform/forms/form.h"
#include "platform/forms/panel3d.h"
#include "platform/forms/picture.h"

#include <QString>
#include <array>
#include <cstdint>

// --- The viewed list ----------------------------------------------------------------------

struct fndHistEntry {
    std::int32_t rec = 0; // DOKUMENT record; 0 an empty slot
    QString text;
    friend bool operator==(const fndHistEntry&, const fndHistEntry&) = default;
};
constexpr int kHistEntries = 30;
// Entries 1 to 30, oldest first, the used ones together at the front (entry 0 unused).
extern std::array<fndHistEntry, kHistEntries + 1> fnd__Hist;

void fnd__HistAdd(std::int32_t rec, const QString& text);
void fnd__HistRemoveDok(std::int32_t rec);
// Entry n out, the later ones moving up; n of 0 or less empties the list.
void fnd__HistRemove(int n);
// The INI form, in the program's own section of the settings file.
void fnd__HistRead();
void fnd__HistWrite();
// The list box of the search window and its two buttons (which non-zero: the selected line).
void fnd__HistFill();
void fnd__HistClear(int which);

// --- The finder list ----------------------------------------------------------------------

// The list's handle (0 until declared).
std::int16_t fnd__ListHandle();
void fnd__ListInit();
// The display texts of the virtual fields 45 and 70 to 76 of DOKUMENT's current record.
QString fnd__CellText(int field);
// The save time of an unapproved document (its GE field) as the lists show it: "23:00".
QString fnd__SaveTimeText(const QString& ge);
void fnd__ShowList();
void fnd__ShowDokPanel();
bool fnd__IsListShown();
// The document the user points at: the list's current row while the list is shown,
// otherwise the open document's record (0 when it has none).
std::int32_t fnd__PointedRec();
// The list's choice: false when a document was loaded.
bool fnd__OpenChosen(std::int32_t rec);
void fnd__ListClosed();
void fnd__LayoutColumns(forms::Form& form);
void fnd__ShowButtons(bool show);
void fnd__ClearFilterText();
// What the list shows, for the print panel and the window's caption.
QString fnd__ListTitle();
void fnd__SetListTitle(const QString& title);
// The search result stays on the list at the next return to it.
void fnd__KeepFilter();
bool fnd__SearchResult();
void fnd__ClearSearchResult();

// The document form's (form 1) control of a DOKUMENT field, when the form shows it.
bool dokFormHas(int field);
void dokFormWrite(const QString& text, int field);
QString dokFormRead(int field);

// --- The search -----------------------------------------------------------------------------

// The conditions of a search and the tag, bounds and filter they give.
struct fndConditions {
    QString branch;
    QString kind; // empty: every kind
    QString from, to; // "yyyymmdd"; both empty without a period
    std::int32_t warehouse = 0; // 0: no warehouse condition
    std::int32_t contractor = 0; // 0: no contractor condition
    bool period() const { return !from.isEmpty() || !to.isEmpty(); }
};
struct fndPlan {
    QString tag, lower, upper, filter;
    friend bool operator==(const fndPlan&, const fndPlan&) = default;
};
fndPlan fnd__Plan(const fndConditions& c);

class FindFind : public forms::Form {
public:
    FindFind();
    ~FindFind() override;
    forms::Panel3D* Panel;
    forms::CheckBox* DokCheck[5];
    forms::TextBox* DokText[5]; // 0, 1 and 4
    forms::ListBox* LastDoks;
    forms::CommandButton* HistClear[2];
    forms::Label* TypLabel;
    forms::ComboBox* DokTyp;
    forms::Label* DoLabel;
    forms::DatePicker* DokData[3]; // 1 and 2
    forms::Image* msgFBut[2];
    forms::Label* KeyCode;
    forms::Label* LastDoksRefs;
    bool confirmed() const { return KeyCode->caption() == QLatin1String("OK"); }
    // "=OK" / "=ANULUJ" of its buttons.
    bool command(const QString& command);
    // The box of that index checked or unchecked by the rules of the window.
    void checkChanged(int index);

private:
    bool inRules_ = false;
};
constexpr int kFindFindNumber = 6;
FindFind* findFindShown();

// The command "FIND" with no document open: the window, then the document or the list.
void fnd__Search();

// The names the command dispatcher calls them by.
inline void fnd__ClearFilter() { fnd__ClearFilterText(); }
inline void fnd__ShowSearch() { fnd__Search(); }
inline bool fnd__ShowsSearchResult() { return fnd__SearchResult(); }

void fnd__ResetForTests();
