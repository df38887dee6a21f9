#pragma once
// The cash state of the user's cash station for one day: the window KasState ("Stan
// stanowiska kasowego", form 6) with the day's KP and KW sums and counts, the corrections
// of both directions and the resulting state; from it the cash report (the template
// "rap_kasd.vqr" of the reports folder) printed or previewed by the report manager, and a
// correction of the cash state asked in KasKorekta ("Wprowadzenie korekty stanu kasy",
// form 4) and appended to KASA as a "G+" or "G-" record.
//
// Both windows are modal: in tests the modal-window seam (ui/formseam.h) shows them and
// plays its steps on them.

#include "data/Money.h"

#include "platform/forms/controls.h"
#include "platform/forms/datepicker.h"
#include "platform/forms/form.h"
#include "platform/forms/panel3d.h"
#include "platform/forms/picture.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>

constexpr int kKasStateForm = 6;
constexpr int kKasKorektaForm = 4;

// The sums of one station's day. KW and "G-" amounts are stored negative.
struct KasDaySums {
    Money plus; // corrections "G+"
    Money minus; // corrections "G-"
    Money kp; // "K+N"
    Money kw; // "K-N"
    int kpCount = 0;
    int kwCount = 0;
    Money operations() const { return kp + kw; }
    Money state() const { return kp + kw + plus + minus; }
};

// The records of tag "KasData" for branch, station and day ("yyyymmdd"); KASA's state kept.
KasDaySums kas__SumDay(const QString& branch, std::int32_t station, const QString& day);
// The five value lines of the window, one per line.
QString kas__StateLines(const KasDaySums& sums);

// Opens the window for the user's station and today (the command "KASSTATE").
void kas__ShowState();
// Keeps the day ("yyyymmdd") and shows it in the date picker; sums the day and fills the values.
void kas__StateSetDate(const QString& day);
void kas__StateCount();
// The window's buttons: 0 print the cash report, 1 preview it, 2 enter a correction.
void kas__StateKey(int button);
// Asks a correction of the station's day and appends it: 0 when a record was appended.
int kas__Correction(const QString& day, std::int32_t station);
// Appends the correction record and flushes KASA: 0 done, 1 the append failed.
int kas__AppendCorrection(const QString& day, std::int32_t station, Money amount, const QString& description);
// Asks the amount of a correction in KasKorekta; `description` in: the default, out: the text
// typed. The amount, 0 when nothing is to be written.
Money kas__AskCorrection(const QString& day, std::int32_t station, QString& description);
// A command of either window (form 6 or the correction's form 4).
void kas__StateCommand(const QString& command, forms::Form* form);

class KasStateFrm : public forms::Form {
public:
    KasStateFrm();
    forms::Panel3D* Panel0 = nullptr;
    forms::Label* DataLabel = nullptr;
    forms::DatePicker* DataEdit = nullptr;
    std::array<forms::Label*, 2> Status{};
    std::array<forms::CommandButton*, 3> Key{};
    forms::Image* msgFBut0 = nullptr;
    void place();
};

class KasKorektaFrm : public forms::Form {
public:
    KasKorektaFrm();
    forms::Label* KorCaption = nullptr;
    forms::Label* KwotaLabel = nullptr;
    forms::TextBox* KorKwota = nullptr;
    forms::Label* OpisLabel = nullptr;
    forms::TextBox* KorOpis = nullptr;
    std::array<forms::Image*, 2> msgFBut{};
    QString answer; // "OK" or "ANULUJ"
    void place();
};

// Wires a small window's load to `loaded`, then to the registration of its keys (and of its
// focus movement with `focus`), and its unload to letting them go; what was wired before runs
// first.
void kas__WireKeys(forms::Form& form, std::function<void()> loaded, bool focus);

// The windows while they are open, nullptr otherwise.
KasStateFrm* kasStateWindow();
KasKorektaFrm* kasKorektaWindow();
