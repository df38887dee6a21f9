#pragma once
// The goods information window "Informacja o towarze": a small floating window that
// follows the current goods item of its host program and shows on one of ten pages its
// stock per warehouse, its latest warehouse documents in the active warehouse, its
// picture, sound or animation, or its latest supplier settlements. An options panel
// over the pages chooses the page, the active warehouse, the fit to content, the
// documents count, the look-back days and the warehouse list of the stock pages.
//
// One instance per host program. The host hands it the settings file and its own
// section, its main table window (the focus goes back there), the repaint of a goods
// row of its main grid and, when it has them, the two settlement tables:
//
//   TInfo_SetHost({fl4.iniPath, kDokSection, [] { return mainForm(); }});
//   TInfo_ReadIni();                      // at start
//   TInfo_Show(true, false); TInfo_Update(idt, false, 0);
//   TInfo_WriteIni();                     // at the end
//
// The window never takes the focus by itself: every show and every update for a goods
// item raises it without activating it. It asks its host to open a document through
// event 351 on TOW_DOK (evntL[0] the line's record, evntL[1] the goods record).

#include "trade/warehouse_services.h"

#include "data/BQ_DBLIST.h"
#include "data/Money.h"
#include "platform/forms/forms.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace forms {
class MediaControl;
}

constexpr std::int16_t EVNT_GOODSINFO_DOC = 351;

struct TInfoHost {
    QString iniFile; // Solvshell.ini
    QString section; // the host's own section
    std::function<forms::Form*()> mainWindow; // the host's main table window
    std::function<void(std::int32_t goodsRec)> repaintGoodsRow; // after a media change
    dbHndl rozlicz = 0, towRoz = 0; // the settlement tables (page 10 needs both)
};

// One slot of the warehouse list of the stock pages.
struct TInfoSlot {
    std::int32_t id = 0; // IDM, 0 a free slot
    std::int32_t number = 0; // INDEKS
    std::int16_t visibility = 0; // -1 never, 0 stock above zero, 1 always, 2 moved lately
    std::int16_t height = 0; // 0 or 1 normal, 2 to 4 times
    QString name;
};

struct TInfoColumn {
    QString title;
    int width = 0; // twips
    int align = 0; // 0 left, 1 right, 2 centre
    int code = 0; // the content code
};

struct TInfoPage {
    QString name; // empty: the page does not exist in this host
    int kind = 0; // 0 stock, 1 to 5 documents, -1 pictures, 10 settlements
    std::vector<TInfoColumn> cols;
};

constexpr int kTInfoSlots = 1000;
constexpr int kTInfoPages = 10;

struct TInfoState {
    bool open = false;
    bool busy = false;
    std::int32_t goods = 0;
    std::int32_t goodsRec = 0;
    QString branch;
    QString unitName;
    int unitDecimals = 0;
    int page = 1;
    int pageBefore = 0;
    std::int32_t activeMag = 1;
    bool fit = true;
    int docCount = 30;
    int days = 60;
    bool optionsEdited = false;
    int left = 0, top = 200, width = 0, height = 0; // twips
    bool stretch = true;
    int stretchRead = -1; // TiStretch as read, written back while the window was never shown
    bool shownOnce = false; // the window was shown this run (its stretch is then written)
    bool pagesDefined = false;
    int markedRow = 1;
    std::array<TInfoSlot, kTInfoSlots + 1> mags{}; // 1-based
    std::array<TInfoPage, kTInfoPages + 1> pages{}; // 1-based
};

// Hides the add and delete buttons of the pictures page (no host sets it).
extern bool Ti_NoEditMedia;

void TInfo_SetHost(const TInfoHost& host);
void TInfo_ReadIni();
void TInfo_WriteIni();
void TInfo_Show(bool activate, bool hideTable);
// TInfo_Update (trade/warehouse_services.h) reaches the window once a host is set.
void tinfo4update(std::int32_t idt, bool refresh, int showPic);
void TInfo_Hide();
void TInfo_Minimize();
void TInfo_Maximize();

class TowInfoFrm : public forms::Form {
public:
    TowInfoFrm();

    forms::Panel3D* panel0; // Panel(0): the page panel
    forms::Label* nazwa; // Nazwa
    forms::Grid* table; // Table
    forms::Image* towPic; // TowPic
    forms::PictureBox* mciPic; // MCIPic
    forms::MediaControl* mci = nullptr; // MCI
    forms::Label* noData; // NoData
    std::array<forms::CommandButton*, 14> key{}; // Key(1)..Key(6), Key(10)..Key(13)
    forms::Panel3D* panel1; // Panel(1): the options panel
    forms::ComboBox* tabList; // TabList
    forms::Grid* parTable; // ParTable
    forms::CheckBox* optFit; // OptFit
    forms::TextBox* ileDok; // IleDok
    forms::TextBox* ileDni; // IleDni
    std::array<forms::Image*, 4> pic{}; // Pic(0)..Pic(3)
    forms::CommonDialog* fileBox;

    bool resizing = false;

    void layout();
    void openOptions();
    void applyOptions();
    void fillParTable(int current);
    void fit();
    // True when the host handled the request (its event answered 0).
    bool requestDocument();
    void showMedia();
    void addMedia();
    void deleteMedia();
    void playMedia();

private:
    void parKey(int& keyCode);
    void cycleParCell(int row, int col);
    void moveSlot(int delta);
    void reloadSorted(bool byNumber, bool keep);
};

// What the window holds, for its hosts' tests and the benchmark.
TInfoState& tinfo4state();
TowInfoFrm* tinfo4form(); // nullptr before the first show
// The page table as the window builds it (the settlement page only with both tables).
void tinfo4definePages(bool settlements);
// The fill of the page grid for the current page, as TInfo_Update runs it.
void tinfo4fill(std::int32_t idt);
// Goes to a page and lays the page grid out for it (the options panel's choice).
void tinfo4setPage(int page);
// Start of a test: the window gone, the state at its defaults, no host.
void tinfo4resetForTests();
