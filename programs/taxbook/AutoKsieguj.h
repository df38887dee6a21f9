#pragma once
// The automatic posting of a period's documents: "KSIĘGUJ" shows the window AutoKsieguj
// (the period within the current month, the folded list of the approved, unposted
// documents found, each ticked for posting), then posts the ticked ones in one posting
// operation under a progress box and reports the counts. Also the ledger's keys of
// Common.ini (the last period, the VAT register of each document class) and the option
// word read from the program's settings.
//
//   tb4ReadSettings(file);            // the settings event: Parametry of the program's section
//   tb4ReadPostingKeys();             // once the data folder is known: Common.ini [Księga PR]
//   tb4AutoPostCommand();             // the menu's "&Automatyczne księgowanie..."
//
// A listed purchase whose entry date (DATA2) lies outside the current month is not
// posted: it counts as failed. A write failing mid-run rolls the whole run back.

#include "uiext/settingsform.h"

#include "platform/forms/datepicker.h"
#include "platform/forms/panel3d.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

constexpr int kAutoPostForm = 2;

// The section of Common.ini that holds the ledger's keys, and the file itself.
extern const QString kTbCommonSection;
QString tb4CommonIni();

// The period of the last confirmed run ("yyyymmdd" each; empty when never run).
struct tb4Period {
    QString from, to;
};
extern tb4Period tb4LastPosted;

// The documents found by the last scan: DOKUMENT record numbers in date order, positive
// when chosen for posting, negative when the user un-ticked them.
extern std::vector<std::int32_t> tb4PostList;
struct tb4ScanKey {
    QString from, to;
    std::int32_t warehouse = 0;
    bool valid = false;
};
extern tb4ScanKey tb4PostListKey;

class AutoKsiegujFrm : public SettingsForm {
public:
    AutoKsiegujFrm();

    forms::Panel3D* Panel[2];
    forms::Label* Label1;
    forms::Label* LabelDo;
    forms::DatePicker* DataOd;
    forms::DatePicker* DataDo;
    forms::Label* LastKs;
    forms::CommandButton* DokButton;
    forms::ListBox* DokList;
    forms::Label* Label2;
    forms::CheckBox* CheckDok[5];
    forms::OptionButton* OptionDok[3];
    forms::CommandButton* SelButton[2];
    forms::CommandButton* RetKey;

    // Prepares the window for the month ("yyyymm01"): caption, the pickers on its first
    // and last day within the month, the list folded in.
    void SetDate(const QString& month);
    // Rescans the pickers' period and refills the list (only while it is folded out).
    void RefreshList();
    bool unfolded() const;
    // The pickers' period as "yyyymmdd".
    QString from() const;
    QString to() const;

private:
    void fold(bool out);
    void placePickers();
    void fitHeight();
    void dateChanged(bool fromPicker);
    void selectAll(bool ticked);
    int filterMask() const;
    bool suppress_ = false;
};

// Enter on the window (with no Shift, whatever control has the focus) runs `confirm`.
void tb4EnterConfirms(SettingsForm& form, const std::function<void()>& confirm);

void tb4ReadSettings(const QString& file);
void tb4ReadPostingKeys();
void tb4ListAdd(std::int32_t rec);
void tb4ListMark(std::int32_t rec, bool chosen);
// Rebuilds the list for the period (clamped to the current month) and the warehouse
// (0 all) unless the last scan had the same key.
void tb4ScanDocuments(const QString& from, const QString& to, std::int32_t warehouse);
// Fills the list box from tb4PostList: bits 1 receipts, 2 their corrections, 4 invoices
// and bills, 8 their corrections, 16 purchases; 32 only the chosen, 64 only the others.
void tb4FillPostList(forms::ListBox& list, int mask);
// The line of the current DOKUMENT record.
QString tb4PostLine();
// Posts the chosen documents inside the posting operation begun: the number posted, the
// failures in `failures`; `broken` when a write failed after rows changed (the operation
// must be rolled back).
std::int32_t tb4RunAutoPost(std::int32_t& failures, bool& broken);
void tb4AutoPostCommand();

void tb4AutoPostResetForTests();
