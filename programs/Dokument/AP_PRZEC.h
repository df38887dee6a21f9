#pragma once
// The global re-pricing: goods that lie in several warehouses are returned to their
// supplier (a ZD, kind "S", or to the head office, "F") and taken in again at new prices
// (a PZ "P" or a PC "J"). The user prepares the return, approves it, and gets the receipt
// of the same goods (one line per goods item) to enter the new prices into. Approving the
// receipt writes everything inside one undo journal (mask 1) and the documents section:
//
//   first half   transfer pairs MR ("O") + MP ("Y") bringing the goods from the other
//                warehouses into the return's one, then the return saved (gp__Save)
//   second half  the receipt saved by the ordinary save, which then calls gp__SecondPhase:
//                the pairs taking the goods back to where they came from, the commit
//
// A phase flag keeps the second half from running after a failed first half; a failure
// anywhere rolls the whole journal back. After the commit Przecena.LOG (local folder)
// lists the generated documents and the window PrintDokPrzec asks which kinds to print.
//
//   gp__Switch(-1);                  // menu "PRZECENA" (trade/warehouse_services.h)
//   gp__PrepareReceipt();            // "ZATWIERDZ" on the return
//   if (gp__Save() == 0) ... the receipt's save, which calls gp__SecondPhase()
//   gp__LogAndPrint();

#include "uiext/settingsform.h"

#include "data/Money.h"

#include <QString>
#include <cstdint>
#include <vector>

// One generated document, in the order of generation.
struct GpDoc {
    QString kind;
    std::int32_t rec = 0;
    std::int32_t idf = 0;
    QString number;
};

// The question that starts a re-pricing (its answer).
std::int16_t gp__AskStart();
// The approved return turned into the receipt in the document window.
void gp__PrepareReceipt();
// The first half: 0 the receipt's save may go on; otherwise the failure (the journal
// rolled back and the user told).
std::int16_t gp__Save();
// The second half, inside the receipt's save after the receipt is written: 0 committed,
// -9 without a completed first half, else the failure (the save then rolls back).
std::int16_t gp__SecondPhase();
void gp__LogAndPrint();
void gp__ClearDokList();
void gp__AddDoc(const QString& kind, std::int32_t rec, std::int32_t idf, const QString& number);

// The phase flag: 0 none or failed, 1 first half done, 2 second half begun.
int gp__Phase();
const std::vector<GpDoc>& gp__Docs();
// The log's file name, and its text for the documents generated so far.
QString gp__LogPath();
QByteArray gp__LogText();

// "Wydruk dokumentów globalnej przeceny" (form 18): which of the generated documents to
// print, by class, with the count the ticks select.
constexpr int kPrintDokPrzecForm = 18;

class PrintDokPrzec : public SettingsForm {
public:
    PrintDokPrzec();
    forms::CheckBox* CheckPrint[4];
    forms::Label* Razem;
    // The number of MR (and MP) documents in the captions and the count.
    void setTransfers(int count);
    int selected() const;
    // The window's Enter.
    void pdp__PressEnter();

private:
    void showCount();
    int transfers_ = 0;
};

void gp__ResetForTests();
