#pragma once
// The text search of goods: the modeless window "Przeszukiwanie kartoteki towarów"
// (SeekTh) finds goods whose name, or one of the optional fields NAZWA2, POLE1 and POLE2,
// holds a typed text anywhere. It walks TOW_HURT record by record, lists the hits twenty
// at a time and can be stopped and continued; moving through the hits queues
// "SEEK_NRT,<number>" for the program's delayed actions, which position its goods grid.
//
//   sk4ReadIni(file, section);   // event 161
//   sk4Show();                    // "=GOODSFIND"
//   sk4WriteIni(file, section);  // event 162

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/grid.h"
#include "platform/forms/panel3d.h"

#include "data/Money.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>

class SeekTh : public forms::Form {
public:
    SeekTh();

    forms::Label* Label1;
    forms::TextBox* Text1;
    std::array<forms::CommandButton*, 4> Key{}; // 1 "&Szukaj", 2 "Następne &20", 3 "&Zamknij (F12)"
    std::array<forms::CheckBox*, 13> SeekCheck{}; // 0..3 the fields, 11 stock, 12 retail prices
    forms::Grid* DTable;
    forms::Panel3D* Panel0;

    bool sizing = false; // the window corrects its own size
    bool following = false; // the row handler is active
};

void sk4Show();
void sk4Close();
void sk4ReadIni(const QString& file, const QString& section);
void sk4WriteIni(const QString& file, const QString& section);
// A scan from the next record: a non-empty text starts a new search, an empty one goes on
// with the last text and options.
void sk4Search(const QString& text, int options);
void sk4ShowHit(int row, Money stock, int options);
void sk4InitGrid();
// The one-price profile hides the retail-price box.
void sk4setOnePrice(bool on);
// The delay of the positioning action (the window preferences' sending delay), in ms.
void sk4setDelaySource(std::function<int()> delay);
// The window once it was shown, else nullptr.
SeekTh* sk4Form();
// The options word and the running word (0 idle, 1 scanning, 2 stop asked).
int sk4Options();
int sk4Running();

namespace sk4seam {
// Called with each record number the scan examines (a test stops the scan on one).
void onRecord(std::function<void(std::int32_t rec)> look);
void resetForTests();
} // namespace sk4seam
