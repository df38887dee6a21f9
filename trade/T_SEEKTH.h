#pragma once
// The text search of a register: the modeless window "Przeszukiwanie kartoteki towarów"
// (SeekTh) finds goods whose name, or one of the optional fields NAZWA2, POLE1 and POLE2,
// holds a typed text anywhere. It walks the table record by record (physical order, no
// index), lists the hits twenty at a time and can be stopped and continued; in the goods
// program moving through the hits queues "SEEK_NRT,<number>" for the program's delayed
// actions, which position its goods grid.
//
//   sk4ReadIni(file, section);   // event 161
//   sk4Show();                    // "=GOODSFIND"
//   sk4WriteIni(file, section);  // event 162
//
// The same search is the whole of the two search programs: a profile chosen before the
// window is made says which table, fields, captions, columns and rules it works with
// (sk4goodsProgram, sk4partyProgram).

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/grid.h"
#include "platform/forms/panel3d.h"

#include "data/BQ_DBLIST.h"
#include "data/Money.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>

// What one text search works with. The default is the goods program's own window.
struct SeekProfile {
    QString formName = QStringLiteral("SeekTh");
    QString caption = QStringLiteral("Przeszukiwanie kartoteki towarów");
    dbHndl* table = nullptr; // the table variable; nullptr: hTowHurt
    // The fields of the boxes of bits 1, 2, 4 and 8.
    std::array<const char*, 4> fields{"NAZWA", "NAZWA2", "POLE1", "POLE2"};
    // Fixed box captions; an empty one is "Szukaj w &polu '" + the optional goods field's
    // caption, the box hidden when the field is not defined.
    std::array<QString, 4> boxes{QStringLiteral("Szukaj w &nazwach towarów"), QString(), QString(), QString()};
    bool goods = true; // stock and price boxes and columns, NAZWA2 column, the stock test
    QString nextCaption = QStringLiteral("Następne &"); // followed by the batch size
    QString closeCaption = QStringLiteral("&Zamknij (F12)");
    QString retailCaption = QStringLiteral("Ceny detaliczne");
    std::array<QString, 5> heads{QStringLiteral("Lp"), QStringLiteral("Numer"), QStringLiteral("Nazwa"), QString(),
                                 QStringLiteral("Cena brutto")}; // an empty head 3: NAZWA2's caption
    int firstWidth = 420; // the "Lp" column
    bool compact = false; // laid out for a narrow window
    int minWidth = 4905;
    int gridLess = 1700; // the grid's height is the client height less this
    bool splitNameAddress = false; // the width left is shared by columns 2 and 4
    int stepDivisor = 100;
    bool stepRounded = false;
    int yieldEvery = 10;
    bool skipOld = false; // a record whose OLD is not blank takes no part
    bool follow = true; // the current hit row positions the goods program's grid
    bool nextOffAtEnd = true; // "Następne" is disabled once the end of the table is reached
    bool pastEndNothing = false; // a continuation from beyond the last record does nothing
    bool emptyTableEnds = false; // an empty table: the bar at 100 and a beep
    bool beepAtEnd = false; // a beep also when the end of the table is reached
    bool unlockAfter = false; // the table's locks are released after each batch
    int hitColumn = 2; // the grid's current column after a scan
    bool f12OnRelease = false;
    // The programs' end: the close button and F12 (kept true: the boxes become the options
    // word first) and the window's close box (false). Unset: the window is hidden.
    std::function<void(bool keep)> end;
};

// The profiles of the two search programs; end is their appEnd.
SeekProfile sk4goodsProgram(std::function<void(bool)> end);
SeekProfile sk4partyProgram(std::function<void(bool)> end);
// Chooses the profile of the window made next (the form is made anew).
void sk4setProfile(const SeekProfile& profile);
const SeekProfile& sk4profile();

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
// A search program's window once its table is open: the grid, the field boxes from the
// options word, the caption with the record count, the text box emptied and focused.
void sk4Ready();
void sk4ReadIni(const QString& file, const QString& section);
void sk4WriteIni(const QString& file, const QString& section);
// The search programs keep only the options word, "StOpcje" (default 1).
void sk4ReadOptions(const QString& file, const QString& section);
void sk4WriteOptions(const QString& file, const QString& section);
// The options word from the window's six boxes.
void sk4KeepBoxes();
// A scan from the next record: a non-empty text starts a new search, an empty one goes on
// with the last text and options.
void sk4Search(const QString& text, int options);
void sk4ShowHit(int row, Money stock, int options);
void sk4InitGrid();
// The one-price profile hides the retail-price box.
void sk4setOnePrice(bool on);
// The delay of the positioning action (the window preferences' sending delay), in ms.
void sk4setDelaySource(std::function<int()> delay);
// The window once it was made, else nullptr.
SeekTh* sk4Form();
// The options word and the running word (0 idle, 1 scanning, 2 stop asked).
int sk4Options();
int sk4Running();
// The record the next continuation starts with.
std::int32_t sk4Resume();

namespace sk4seam {
// Called with each record number the scan examines (a test stops the scan on one).
void onRecord(std::function<void(std::int32_t rec)> look);
void resetForTests();
} // namespace sk4seam
