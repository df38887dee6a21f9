#pragma once
// The contractor settlement window "Rozliczenie finansowe  kontrahenta": a contractor's
// name, address and block mark, and per settlement account its open documents with due
// dates, amounts and amounts to pay, the account totals, overdue totals and overpayments,
// and the global balance. The payments program keeps it beside its lists and follows the
// current contractor; the documents program shows it modally for the open document's
// contractor. The host answers the window's two button commands: "=SCHOWAJ" with
// Roz_Hide, "=REFRESH" with Roz_Update(-1).

#include "platform/forms/forms.h"

#include <QString>
#include <array>
#include <cstdint>

class PaqFrm : public forms::Form {
public:
    PaqFrm();

    forms::Panel3D* header; // Panel(2)
    forms::Image* lockPic; // LockPic
    forms::Label* osoba; // Osoba
    forms::Label* opis; // Opis
    forms::Panel3D* gridPanel; // Panel(3)
    forms::Grid* grid; // Grid(4)
    std::array<forms::Image*, 2> msgFBut{};
    forms::Panel3D* sumLab; // SumLab
    forms::Image* linePic1; // LinePic(1): horizontal rule
    forms::Image* linePic2; // LinePic(2): thick rule
    forms::Image* linePic10; // LinePic(10): vertical rule
    forms::PictureClip* mag; // Mag(1): the marks of a document row
    forms::Label* recNo; // RecNo: a document chosen in the window (0 none), set by the host
    forms::CommandButton* retKey; // RetKey

    // The window's state.
    bool shown = false;
    std::int32_t contractorRec = 0; // the OSOBY record shown, 0 none
    QString branch;
    int options = 0;
    int savedLeft = 1000, savedTop = 100, savedHeight = 6000;
    bool sumShown = false;
    bool filling = false;

    void fill(std::int32_t contractorId);
    void layout();

private:
    bool laying_ = false;
    void place();
    void cellChanged();
    void hideSum();
};

PaqFrm& paqFrm();
bool paqFrmExists();

void Roz_Show(int options);
void Roz_Update(std::int32_t contractorRec);
void Roz_Hide();
bool Roz_GetVisible();
// The window's place in the program's settings file and section.
void Roz_ReadIni(const QString& iniFile, const QString& section);
void Roz_WriteIni(const QString& iniFile, const QString& section);

void paqFrmResetForTests();
