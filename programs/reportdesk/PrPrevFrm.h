#pragma once
// The preview of a report: a full-screen modal window over the generated pages. The user
// pages and zooms through the report, prints all or some pages through the print window,
// writes text output into a file, asks for the report to be generated again or closes the
// preview, which ends the job. While it is shown its Timer1 is the delayed-action clock.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/picture.h"

#include <QString>
#include <cstdint>

namespace forms {
class CommonDialog;
}

class PrPrevFrm : public forms::Form {
public:
    PrPrevFrm();

    forms::PictureBox* IconBox;
    forms::Image* FastIcon0;
    forms::PictureBox* Ramka; // holds the page and its shadow
    forms::PictureBox* Tlo; // the shadow, 90 twips right of and below the page
    forms::PictureBox* Papier; // the page
    forms::HScrollBar* HScroll;
    forms::VScrollBar* VScroll;
    forms::CommonDialog* Setup;

    // Keeps the count, makes page `page` current and opens the window modally unless it
    // is shown already; returns when the window is hidden or unloaded.
    void Pokaz(int page, int count);
    void SetCurrentPage(int page);
    int GetCurrenctPage() const { return current_; }
    int pageCount() const { return count_; }
    // 0 +20 up to 300, 1 -20 down to 20, 2 100, 3 the same zoom: the page is laid out and
    // drawn again; any other operation sets 100 and does nothing else.
    void SetZoomFactor(int operation);
    int zoom() const { return zoom_; }
    // The page's size in the engine's pixels; 0 keeps the last one.
    void SetPapierSize(long width, long height);
    void SetRaportTitle(const QString& title) { title_ = title; }

private:
    void drawPage(int page);
    void layoutIcons();
    void scrolled();
    void keyDown(int& keyCode, int shift);

    QString base_;
    QString title_;
    std::int16_t count_ = 0;
    std::int16_t current_ = 0;
    std::int16_t zoom_ = 100;
    long pageWidth_ = 0;
    long pageHeight_ = 0;
    bool layingOut_ = false;
};

PrPrevFrm& prPrevFrm();
bool prPrevLoaded();

// The commands of the preview's icons and keys (the queue's own commands and "=EXIT" are
// the hook's); every one is ignored while the engine works.
void rp7previewCommand(QObject* form, const QString& command);
// "=TOPRINTER": the print window, a question when the output kinds differ, the pages.
void rp7printAgain();
// Hides the preview; with rerun the manager state becomes 3 first, so that the job runs
// again.
void rp7hidePreview(bool rerun);
// Closes the preview at once: the main window's timer becomes the clock again, the
// window goes and the pages are freed.
void rp7closePreview();
void rp7previewResetForTests();
