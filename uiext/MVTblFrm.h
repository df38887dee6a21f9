#pragma once
// The main table window that the register and finance programs share: one grid over a
// live table (DTable(1) with its cell editor, skip bar and first/last buttons in
// Panel(1)), the fast-icon bar on the left, the status line and activity sign under the
// grid, the fast-list, print and lookup-list panels, the hidden DDE labels and the eight
// run-time menu titles. The program fills the icons, menus and table at start; the window
// holds none of its logic: every control event goes to the framework (fr7*, g4ev*, dm7*).
// Its own code restores its place and preferences at load, lays its controls out on
// every resize, and lets the user scroll the icon bar by dragging an icon with the right
// or middle button.
//
//   auto* w = new MVTblFrm();          // form 1; fl4 and ini7prefs() read before
//   fl4setMainWindow(w);
//   w->load();                         // place, preferences, caption
//   ... fi7build(*w); dm7Build(*w); u4paintTable(h, w->DTable1, def, 1); ...
//   w->show(0);

#include "data/BQ_DBLIST.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/grid.h"
#include "platform/forms/maskedit.h"
#include "platform/forms/panel3d.h"
#include "platform/forms/picture.h"

#include "uiext/icondrag.h"

#include <functional>

class MVTblFrm : public forms::Form {
public:
    MVTblFrm();

    forms::Panel3D* Panel1;
    forms::Grid* DTable1;
    forms::Control* TEdit1 = nullptr; // the grid layer's cell editor
    forms::Control* TEdBack1 = nullptr;
    forms::ScrollBar* SSkip1 = nullptr;
    forms::Image* BTop1;
    forms::Image* BBottom1;
    forms::Panel3D* IconBox;
    forms::Image* FastIcon0;
    forms::Panel3D* FSTPanel;
    forms::ListBox* FastList;
    forms::Panel3D* PrintPanel;
    forms::Label* PrintCaption;
    forms::ListBox* PrintList;
    forms::ListBox* PrintFileList;
    forms::CheckBox* PreviewCheck;
    forms::Grid* StatusLine;
    forms::Label* Spy;
    forms::Frame* LibPanel0;
    forms::Grid* LibList0;
    forms::Frame* DDEVar;
    forms::Label *PrintLine, *RelLine0, *PrivatLine, *HotLine, *actID;
    forms::Label* TblHndl1 = nullptr;
    forms::Timer* Timer1 = nullptr;
    forms::CommandButton* ESCBut;
    forms::CommandButton* RetBut;
    forms::Label* ft7stackCtrl;
    forms::Label* TUndo = nullptr;
    forms::Image* funSel0;
    forms::PictureBox* MouseTrap;
    forms::Label* Reklama;

    // The layout of Resize (also run by the program after it changes what is shown).
    void arrange();
    // A program whose window holds more than the one grid panel lays it out itself: once
    // set, every resize and minimise after the skipped first one goes to the hook in place
    // of the window's own layout.
    void setLayoutHook(std::function<void()> hook) { layoutHook_ = std::move(hook); }
    // Whether the first resize after loading is still to be skipped.
    bool skipNextResize() const { return skipResize_; }
    FastIconDrag& iconDrag() { return drag_; }

private:
    void loadSteps();
    void layout(int minWidth);
    void stateChanged();

    // Tells the window of a minimise (which changes no size, so raises no resize).
    class StateWatch : public QObject {
    public:
        explicit StateWatch(MVTblFrm* owner) : QObject(owner), owner_(owner) { }
        bool eventFilter(QObject* watched, QEvent* e) override;

    private:
        MVTblFrm* owner_;
    };
    StateWatch* stateWatch_ = nullptr;
    std::function<void()> layoutHook_;
    bool skipResize_ = false;
    bool resizing_ = false;
    bool shownOnce_ = false;
    FastIconDrag drag_{15};
};

// The end of a program whose main window this is, in its two halves. mvtRowsStayPending
// writes the pending row of every live table: true when one stays pending (the program
// goes on). mvtCloseProgram releases the modal windows, ends the program's critical
// sections, closes every table and the engine (when it was started) and writes the window
// preferences.
bool mvtRowsStayPending();
void mvtCloseProgram();

// What a peer's "APP_STATE" is answered with: "1100 0111" is the icon bar and the status
// line shown, deleted rows not shown, the small table font off, a blank, the window's
// state (0 normal, 1 minimised, 2 maximised), the current order of table `main`, the
// column set (1 when none was chosen) and whether the grid's current row holds a record.
QString mvtAppState(MVTblFrm& w, dbHndl main, int columnSet, bool recordCurrent);
// A peer's "SHOWICON": the first of the fast icons 0 to 16 whose Tag carries `help` in its
// help section; the icon bar scrolls to it when its index is 15 or less.
void mvtShowIcon(MVTblFrm& w, std::int32_t help);
