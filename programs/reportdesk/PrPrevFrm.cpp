/*
 * Shows a generated report page by page in a modal window with zoom and scroll bars, and carries
 * out the commands given there. Page and zoom changes end in drawPage, which lets the engine paint
 * into an image and puts it on the paper; SetPapierSize lays out the paper and the bars, and
 * scrolled moves the paper by their values. The page size has to be set before Pokaz, because the
 * image is sized from it. The form is a single object that is hidden or unloaded between previews,
 * and unloading it also clears the engine's pages.
 */
#include "programs/reportdesk/PrPrevFrm.h"

#include "programs/reportdesk/AA_EVNT.h"
#include "programs/reportdesk/AA_INIT.h"
#include "programs/reportdesk/Druk.h"
#include "programs/reportdesk/DrukarzFrm.h"
#include "programs/reportdesk/MV_PRNT.h"
#include "programs/reportdesk/RP_DLL.h"

#include "data/BQ_FILE.h"
#include "ui/FBmpFrm.h"
#include "ui/MV_CR_KB.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_FRM.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_ICONS.h"
#include "ui/MV_TIMER.h"
#include "ui/MV_UTILS.h"

#include "platform/forms/commondialog.h"
#include "platform/forms/keys.h"
#include "platform/forms/screen.h"
#include "platform/text/winpath.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <cmath>
#include <new>
#include <optional>

namespace {

// Made by the first prPrevFrm call; nothing here resets it after an unload, so its users ask
// isLoaded as well as testing the pointer.
PrPrevFrm* g_previewFrm = nullptr;

// To drawPage both numbers mean that the image found no room; above 100 percent it answers either
// by going back to 100.
constexpr int kErrOutOfMemory = 7;
constexpr int kErrNoImage = 480;

// A page that could not be drawn: the platform's error number and its text.
struct DrawFailure {
    // 0 when the engine threw something other than bad_alloc; that gets the general message at any
    // zoom.
    int number;
    QString text;
};

// The verb of the running job's text as it was received, its wrapper taken off.
QString receivedVerb()
{
    // A text beginning with '<' is taken as tagged and its R section holds the command. The verb
    // is that command's first item, upper-cased because rp7printAgain compares it with upper-case
    // names.
    QString text = rp7runningText().trimmed();
    if (text.startsWith(QLatin1Char('<'))) text = ut7tagSection(text, QStringLiteral("R")).trimmed();
    return ut7item(text, 1).trimmed().toUpper();
}

void toFile()
{
    RpEngine& e = rp7engine();
    if (e.GetOutput() != 1) {
        suiteBeep();
        ib7msg(QStringLiteral("Opcja dostępna tylko przy raportu w formacie tekstowym."), 64);
        return;
    }
    const QString name = ib7input(QStringLiteral("Podaj nazwę pliku raportu"),
                                  QStringLiteral("Raport zostanie zapisany w pliku tekstowym o podanej nazwie"),
                                  ut7addSlash(fl4.localFolder) + QStringLiteral("RAPORT.TXT"))
                             .trimmed();
    if (name.isEmpty()) return;
    // A relative name is resolved against the local folder, which is itself first resolved against
    // the program folder.
    const QString path = winpath::resolve(name, winpath::resolve(fl4.localFolder, fl4programFolder()));
    e.SetFileOutput(1);
    e.SetOutputFileName(path.toUtf8().constData()); // the engine opens it by its UTF-8 name
    ib7showWait(QStringLiteral("Trwa zapis raportu do pliku..."));
    // While the flag is up rp7previewCommand drops its commands, so a key pressed during the
    // writing does not start other work on the engine.
    rp7setEngineBusy(true);
    try {
        e.PrintReport(nullptr, -1, -1, 1);
    } catch (...) {
    }
    // Reached after an exception too, so that the busy flag, the wait box and the engine's file
    // output do not outlast the writing.
    rp7setEngineBusy(false);
    ib7close();
    e.SetFileOutput(0);
}

// The printer set-up: the report manager's own window over the printers it can print on;
// cancelled it changes nothing.
void printerSetup()
{
    DrukUst box;
    (void)box.Pokaz();
}

} // namespace

PrPrevFrm& prPrevFrm()
{
    if (!g_previewFrm) g_previewFrm = new PrPrevFrm;
    return *g_previewFrm;
}

bool prPrevLoaded() { return g_previewFrm != nullptr && g_previewFrm->isLoaded(); }

void rp7previewResetForTests()
{
    if (g_previewFrm && g_previewFrm->isLoaded()) g_previewFrm->unload();
}

PrPrevFrm::PrPrevFrm() : Form(QStringLiteral("PrPrevFrm"))
{
    base_ = QStringLiteral("Menedżer raportów");
    setCaption(base_);
    setBackColor(0x808080);
    IconBox = add<forms::PictureBox>(QStringLiteral("IconBox"));
    IconBox->setBorderStyle(0);
    FastIcon0 = add<forms::Image>(QStringLiteral("FastIcon"), 0, IconBox);
    FastIcon0->move(15, 15, 540, 420);
    Ramka = add<forms::PictureBox>(QStringLiteral("Ramka"));
    Ramka->setBorderStyle(0);
    Ramka->setBackColor(0x808080);
    Tlo = add<forms::PictureBox>(QStringLiteral("Tlo"), Ramka);
    Tlo->setBorderStyle(0);
    Tlo->setBackColor(0x404040);
    Papier = add<forms::PictureBox>(QStringLiteral("Papier"), Ramka);
    Papier->setBorderStyle(0);
    Papier->setBackColor(0xFFFFFF);
    HScroll = add<forms::HScrollBar>(QStringLiteral("HScroll"));
    VScroll = add<forms::VScrollBar>(QStringLiteral("VScroll"));
    HScroll->move(0, 0, 3000, 255);
    VScroll->move(0, 0, 255, 3000);
    HScroll->setVisible(false);
    VScroll->setVisible(false);
    Setup = add<forms::CommonDialog>(QStringLiteral("Setup"));
    fr7setupForm(*this, 2);
    move(0, 0, forms::Screen::width(), forms::Screen::height());
    setBorderStyle(forms::borderStyle::FixedSingle);

    onLoad = [this] { layoutIcons(); };
    // Both events of a bar lead to the same handler; it works from the bars' present values, so
    // running twice for one movement changes nothing.
    HScroll->onChange = [this] { scrolled(); };
    VScroll->onChange = [this] { scrolled(); };
    HScroll->onScroll = [this] { scrolled(); };
    VScroll->onScroll = [this] { scrolled(); };
    // The handler installed before this one is kept and runs after the arrow handling, unless the
    // key code has been set to 0, which marks the key as used up.
    const auto prior = onKeyDown;
    onKeyDown = [this, prior](int& keyCode, int& shift) {
        keyDown(keyCode, shift);
        if (keyCode != 0 && prior) prior(keyCode, shift);
    };
    onQueryUnload = [](int& cancel, int mode) {
        // The close box does not close at once: the preview goes through the queue.
        if (mode == forms::unloadMode::Code) return;
        cancel = 1;
        tim7putAction(QStringLiteral("UNLOAD_PREVIEW"), 500);
    };
    // The pages go with the window.
    onUnload = [](int&) { rp7engine().ClearPapers(); };
    // Lays the page out again with its known size. The flag keeps a resize that comes during the
    // layout from starting another one, and before a page size is known there is nothing to lay
    // out.
    onResize = [this] {
        if (!layingOut_ && pageWidth_ + pageHeight_ > 0) SetPapierSize(0, 0);
    };
}

void PrPrevFrm::layoutIcons()
{
    // The framework's strips are loaded with the first preview (or the goods picking's
    // window); strip 0 is then the preview's own, whose rows picture its commands. It is
    // set at every preview: the framework's loading puts the table icons back into it.
    if (forms::PictureClip* icons = fbm7form().mag(0); !icons || icons->picture().isNull()) fbm7load();
    fbm7loadStrip(0, QStringLiteral("rd_preview.png"), 12, 4);
    fi7reset(FI7_DOWN);
    // The name after C, with its equals sign, is what rp7previewCommand compares, so a new entry
    // needs a branch there. Some commands stand twice to get a second key: Enter turns the page as
    // KEY_NEXT does, and F12 closes as Escape does.
    fi7addEntries({{"FB<C=PREVPAGE><M 0,7><K KEY_PRIOR><H 11>", true, 15},
                   {"FB<C=NEXTPAGE><M 0,3><K KEY_NEXT> <H 12>", true, 15},
                   {"FB<C=NEXTPAGE><M 0,3><K KEY_RETURN>", false, 0},
                   {"FB<C=FIRSTPAGE><M 0,9><K KEY_PRIOR,2><H 17>", true, 120},
                   {"FB<C=LASTPAGE><M 0,8><K KEY_NEXT,2><H 18>", true, 15},
                   {"FB<C=GOTOPAGE><M 0,10><K S,2><H 19>", true, 120},
                   {"FB<C=DOAGAIN><M 0,2><K N,2><H 13>", true, 300},
                   {"FB<C=TOPRINTER><M 0,6><K D,2><H 14>", true, 120},
                   {"FB<C=SETUP><M 0,4><K U,2><H 15>", true, 15},
                   {"FB<C=TOFILE><M 0,0><K Z,2><H 20>", true, 120},
                   {"FB<C=CLOSE><M 0,5><K KEY_ESCAPE><H 16>", true, 120},
                   {"FB<C=CLOSE2><M 0,5><K KEY_F12>", false, 0},
                   {"FB<C=ZOOM_IN><M 0,3><K KEY_ADD>", false, 0},
                   {"FB<C=ZOOM_OUT><M 0,3><K KEY_SUBTRACT>", false, 0},
                   {"FB<C=ZOOM_100><M 0,3><K KEY_MULTIPLY>", false, 0}});
    fi7build(*this);
    kb7formLoad(*this);
}

void PrPrevFrm::keyDown(int& keyCode, int shift)
{
    (void)shift;
    const bool vertical = keyCode == forms::vbKey::Up || keyCode == forms::vbKey::Down;
    const bool horizontal = keyCode == forms::vbKey::Left || keyCode == forms::vbKey::Right;
    if (!vertical && !horizontal) return;
    // The arrows scroll the page: they take the focus to the bar of their direction.
    forms::Control* active = activeControl();
    forms::ScrollBar* bar = vertical ? static_cast<forms::ScrollBar*>(VScroll) : HScroll;
    // A hidden bar means the page fits in that direction, so the focus stays where it is. The key
    // code is not changed, and the earlier handler still receives the arrow.
    if (active != bar && bar->visible()) bar->setFocus();
}

void PrPrevFrm::Pokaz(int page, int count)
{
    count_ = std::int16_t(count);
    // 0 is no page, so SetCurrentPage draws even when the number asked for was the last one shown,
    // whose picture may come from an earlier report.
    current_ = 0;
    load();
    SetCurrentPage(page);
    // A preview already on the screen has just been redrawn in place; a modal show now would start
    // a second wait inside the first.
    if (visible()) return;
    tim7attachForm(*this);
    // The preview comes at the calling program's request: it is brought in front of that
    // program once shown (the window manager would keep it behind the window the user works
    // in), from inside the wait of the modal show.
    QTimer::singleShot(0, window(), [this] { forms::bringToFront(window()); });
    ut7showForm(*this, 1);
}

void PrPrevFrm::SetCurrentPage(int page)
{
    // The upper limit comes first and the lower one after it: of 5 pages, 9 becomes 5, while with
    // no pages 3 becomes 0 and then 1, for which drawPage leaves the paper blank.
    if (page > count_) page = count_;
    // A page before the first is page 1: on page 1 "previous" draws nothing again.
    if (page <= 0) page = 1;
    // The page on show is not drawn again, which is why SetZoomFactor calls drawPage directly.
    if (page == current_) return;
    drawPage(page);
}

void PrPrevFrm::drawPage(int page)
{
    RpEngine& e = rp7engine();
    // A failure is only noted here and reported after the block below, when the wait cursor is
    // gone and the window is being updated again.
    std::optional<DrawFailure> failure;
    {
        forms::WaitCursor wait;
        window()->setUpdatesEnabled(false);
        Tlo->setVisible(false);
        Papier->setVisible(false);
        // Setting a bar can raise its change event; the flag holds scrolled back until both bars
        // are at 0, so the paper moves once, in the call that follows.
        layingOut_ = true;
        HScroll->setValue(0);
        VScroll->setValue(0);
        layingOut_ = false;
        scrolled();
        e.SetZoom(zoom_);
        Papier->cls();
        Papier->setPicture(QPixmap());
        if (count_ > 0) {
            try {
                // The page size is in pixels at 100 percent: a width of 800 at zoom 120 gives 960.
                // The lower limit of 1 also keeps the division by h below valid.
                const long w = std::max(1L, pageWidth_ * zoom_ / 100), h = std::max(1L, pageHeight_ * zoom_ / 100);
                // Beyond this the drawing image is not made at all.
                constexpr long kMaxPixels = 100L * 1000 * 1000;
                QImage image;
                // Dividing the limit avoids the product w * h, which could overflow a 32-bit long;
                // with h = 4000 the widest image allowed is 25000. A larger one stays null and is
                // handled like an image that Qt could not allocate.
                if (w <= kMaxPixels / h) image = QImage(int(w), int(h), QImage::Format_RGB32);
                if (image.isNull()) {
                    failure = DrawFailure{kErrNoImage, QStringLiteral("Nie można utworzyć obrazu strony")};
                } else {
                    image.fill(Qt::white);
                    {
                        // The painter has a block of its own so that painting has ended before the
                        // image is turned into a pixmap. The engine counts pages from 0, the
                        // window from 1.
                        QPainter p(&image);
                        e.PrintPage(&p, page - 1);
                    }
                    Papier->setPicture(QPixmap::fromImage(image));
                }
            } catch (const std::bad_alloc&) {
                failure = DrawFailure{kErrOutOfMemory, QStringLiteral("Za mało pamięci")};
            } catch (const std::exception& ex) {
                failure = DrawFailure{0, QString::fromLocal8Bit(ex.what())};
            }
        }
        Papier->setVisible(true);
        Tlo->setVisible(true);
        window()->setUpdatesEnabled(true);
    }
    // Set after a failed drawing as well: SetZoomFactor redraws only when current_ is above 0, and
    // the retry at 100 percent must draw this same page.
    current_ = std::int16_t(page);
    setCaption(base_ + QStringLiteral("  (strona ") + QString::number(page) + QStringLiteral(" z ")
               + QString::number(count_) + QStringLiteral(", ") + QString::number(zoom_) + QStringLiteral("%)   ")
               + title_);
    if (!failure) return;
    suiteBeep();
    if ((failure->number == kErrOutOfMemory || failure->number == kErrNoImage) && zoom_ > 100) {
        ib7msg(QStringLiteral("Ilość pamięci nie jest wystarczająca aby przeprowadzić operację powiększania "
                              "raportu..."),
               16);
        // This draws the page again through drawPage. The recursion stops there, since at zoom 100
        // a second failure no longer meets the condition and gets the general message.
        SetZoomFactor(2);
        return;
    }
    ib7msg(QStringLiteral("Wystąpił błąd (") + failure->text
               + QStringLiteral("). Wynik przeprowadzanej operacji może być niepoprawny. "),
           16);
}

void PrPrevFrm::SetZoomFactor(int operation)
{
    // Operation 0 enlarges and 1 reduces by 20 points within 20 to 300, 2 returns to 100 and 3
    // keeps the zoom and only lays out again. At a limit, as with 300 + 20, it beeps and the zoom
    // stays.
    switch (operation) {
        case 0:
            if (zoom_ + 20 > 300)
                suiteBeep();
            else
                zoom_ = std::int16_t(zoom_ + 20);
            break;
        case 1:
            if (zoom_ - 20 < 20)
                suiteBeep();
            else
                zoom_ = std::int16_t(zoom_ - 20);
            break;
        case 2: zoom_ = 100; break;
        case 3: break;
        default: zoom_ = 100; return;
    }
    forms::WaitCursor wait;
    // Zeros keep the stored page size. The layout gives the bars their new ranges first; drawPage
    // then puts both at 0, so a page whose zoom changed is shown from its top left corner.
    SetPapierSize(0, 0);
    if (current_ > 0) drawPage(current_);
}

void PrPrevFrm::SetPapierSize(long width, long height)
{
    if (width > 0) pageWidth_ = width;
    if (height > 0) pageHeight_ = height;
    const int tpx = forms::Screen::twipsPerPixelX(), tpy = forms::Screen::twipsPerPixelY();
    // Pixels become twips at the current zoom: 1000 pixels at 15 twips each and 120 percent make
    // 18000. A size not yet known is taken as 70 percent of the screen.
    long h = pageHeight_ > 0 ? pageHeight_ * tpy * zoom_ / 100 : forms::Screen::height() * 7 / 10;
    long w = pageWidth_ > 0 ? pageWidth_ * tpx * zoom_ / 100 : forms::Screen::width() * 7 / 10;
    // A text report's paper is made 3 percent wider, 10000 twips becoming 10300; the image drawn
    // by drawPage keeps the plain width.
    if (rp7engine().GetOutput() == 1) w = w * 103 / 100;
    layingOut_ = true;
    const int iconsWidth = 600;
    IconBox->move(0, 0, iconsWidth, scaleHeight());
    const int frameLeft = iconsWidth;
    // Room for a bar is taken off whether or not the bar is shown, so a bar appearing in one
    // direction cannot change the decision in the other.
    const long freeW = scaleWidth() - frameLeft - 300 - VScroll->width();
    const long freeH = scaleHeight() - 300 - HScroll->height();
    // One direction: a page larger than the free room gets its bar (the excess in pixels,
    // a tenth of it a small step, 90 percent of the room a large one) and stands at 90;
    // a smaller one is centred and its bar hidden.
    const auto fit = [](forms::ScrollBar* bar, long size, long room, int twipsPerPixel, long* edge) {
        // A size equal to the room still fits. With room 9000 and size 6000 the edge is 90 + 1500
        // = 1590.
        if (size <= room) {
            *edge = 90 + (room - size) / 2;
            return false;
        }
        // With size 12000, room 9000 and 15 twips a pixel the range is 200, the small step 20 and
        // the large one 540. The minimum of 1 keeps the steps from becoming 0 when the excess is
        // under 10 pixels.
        const int excess = int((size - room) / twipsPerPixel);
        bar->setMax(excess);
        bar->setSmallChange(std::max(1, excess / 10));
        bar->setLargeChange(std::max(1, int(room * 9 / 10 / twipsPerPixel)));
        *edge = 90;
        return true;
    };
    long left = 90, top = 90;
    const bool hbar = fit(HScroll, w, freeW, tpx, &left);
    const bool vbar = fit(VScroll, h, freeH, tpy, &top);
    HScroll->setVisible(hbar);
    VScroll->setVisible(vbar);
    Papier->move(int(left), int(top), int(w), int(h));
    // The darker Tlo has the paper's size and stands 90 twips right of it and below it, as its
    // shadow; scrolled keeps the same distance.
    Tlo->move(int(left) + 90, int(top) + 90, int(w), int(h));
    // The frame gives up only the room of bars really shown; the limits of 0 below keep a very
    // small window from producing negative sizes.
    const int frameW = scaleWidth() - frameLeft - (vbar ? VScroll->width() : 0);
    const int frameH = scaleHeight() - (hbar ? HScroll->height() : 0);
    Ramka->move(frameLeft, 0, std::max(0, frameW), std::max(0, frameH));
    HScroll->move(frameLeft, frameH, std::max(0, frameW), HScroll->height());
    VScroll->move(frameLeft + frameW, 0, VScroll->width(), std::max(0, frameH));
    // Cleared before the call, which would otherwise return at once. The call moves a paper that
    // has bars from the edge set above to the place their present values ask for.
    layingOut_ = false;
    scrolled();
}

void PrPrevFrm::scrolled()
{
    if (layingOut_) return;
    const int tpx = forms::Screen::twipsPerPixelX(), tpy = forms::Screen::twipsPerPixelY();
    // A hidden bar's value is ignored, so a page that fits stays centred. At 15 twips a pixel,
    // value 0 gives the layout's edge of 90 and value 20 gives (6 - 20) * 15 = -210.
    if (HScroll->visible()) {
        Papier->setLeft((6 - HScroll->value()) * tpx);
        Tlo->setLeft(Papier->left() + 90);
    }
    if (VScroll->visible()) {
        Papier->setTop((6 - VScroll->value()) * tpy);
        Tlo->setTop(Papier->top() + 90);
    }
}

// ---------------------------------------------------------------------------------
// The commands
// ---------------------------------------------------------------------------------

void rp7hidePreview(bool rerun)
{
    // The state is set before the window goes, so code that resumes after the hiding finds it.
    // Hiding, unlike unloading, leaves the engine's pages in place.
    if (rerun) rp7setState(3);
    if (g_previewFrm && g_previewFrm->visible()) g_previewFrm->hide();
}

void rp7closePreview()
{
    // Pokaz attached the timer handling to the preview, so it is handed to the manager's Timer1
    // before the preview is unloaded.
    if (drukarzLoaded() && drukarz().Timer1) tim7setTimer(*drukarz().Timer1);
    if (g_previewFrm && g_previewFrm->isLoaded()) g_previewFrm->unload();
}

void rp7printAgain()
{
    PrPrevFrm& f = prPrevFrm();
    int first = -1, last = -1, copies = 1;
    {
        Druk d;
        if (d.Pokaz(f.pageCount(), f.GetCurrenctPage(), &first, &last, &copies) != 0) return;
    }
    RpEngine& e = rp7engine();
    const QString verb = receivedVerb();
    // The settings choose graphic (0) or text (1) printing, but a job received with one of the two
    // view verbs overrides them.
    int kind = rp7set.printText ? 1 : 0;
    if (verb == QLatin1String("RP7GVIEW"))
        kind = 0;
    else if (verb == QLatin1String("RP7CRTVIEW"))
        kind = 1;
    bool generated = false;
    // Asked only when bit 256 allows the printout to differ from the preview and the modes do
    // differ, as with a graphic preview (0) and text printing (1). Any answer but yes prints the
    // pages as they were made for the preview.
    if ((rp7set.bits & 256) && e.GetOutput() != kind) {
        const QString question = kind == 1
            ? QStringLiteral("Podgląd zrealizowany został w trybie graficznym. Czy przygotować raport "
                             "ponownie do wydruku tekstowego ? (NIE oznacza wydruk graficzny)")
            : QStringLiteral("Podgląd zrealizowany został w trybie tesktowym. Czy przygotować raport "
                             "ponownie do wydruku graficznego ? (NIE oznacza wydruk tekstowy)");
        if (ib7ask(question, 36) == IB7_YES) {
            rp7hidePreview(true);
            e.SetOutput(kind);
            generated = rp7generatePreview(QString(), 0, QString());
            if (!generated) rp7setState(0);
        }
    }
    rp7printPages(first, last, copies);
    if (!f.visible()) tim7putAction(QStringLiteral("ACTIVATE_MASTER"), 30);
    // Pages generated anew served this printout, so the hidden preview is unloaded afterwards by a
    // delayed action.
    if (generated) tim7putAction(QStringLiteral("UNLOAD_PREVIEW"), 200);
}

void rp7previewCommand(QObject* form, const QString& command)
{
    (void)form;
    if (rp7engineBusy()) return;
    PrPrevFrm& f = prPrevFrm();
    const QString cmd = command.trimmed().toUpper();
    RpEngine& e = rp7engine();
    if (cmd == QLatin1String("=NEXTPAGE")) {
        // The ends are left to SetCurrentPage: on page 5 of 5 the 6 becomes 5, which is already
        // shown, and nothing is drawn.
        f.SetCurrentPage(f.GetCurrenctPage() + 1);
    } else if (cmd == QLatin1String("=PREVPAGE")) {
        f.SetCurrentPage(f.GetCurrenctPage() - 1);
    } else if (cmd == QLatin1String("=FIRSTPAGE")) {
        f.SetCurrentPage(1);
    } else if (cmd == QLatin1String("=LASTPAGE")) {
        f.SetCurrentPage(e.GetPagesNo());
    } else if (cmd == QLatin1String("=GOTOPAGE")) {
        const QString answer = ib7input(QStringLiteral("Podaj numer strony."),
                                        QStringLiteral("Proszę wpisać numer strony, która ma zostać pokazana"),
                                        QString::number(f.GetCurrenctPage()));
        const double value = ut7val(answer);
        // The limits are tested on the double, before the conversion, so a huge number cannot
        // overflow the int. Of 5 pages, 3.7 gives 3, 99 gives 5, and 0.5 or a negative number
        // stays at 1.
        int page = 1;
        if (value > f.pageCount())
            page = f.pageCount();
        else if (value >= 1)
            page = int(std::floor(value));
        f.SetCurrentPage(page);
    } else if (cmd == QLatin1String("=ZOOM_IN")) {
        f.SetZoomFactor(0);
    } else if (cmd == QLatin1String("=ZOOM_OUT")) {
        f.SetZoomFactor(1);
    } else if (cmd == QLatin1String("=ZOOM_100")) {
        f.SetZoomFactor(2);
    } else if (cmd == QLatin1String("=ZOOM_FIT")) {
        f.SetZoomFactor(3);
    } else if (cmd == QLatin1String("=CLOSE") || cmd == QLatin1String("=CLOSE2") || cmd == QLatin1String("=ANULUJ")) {
        rp7closePreview();
    } else if (cmd == QLatin1String("=SETUP")) {
        printerSetup();
    } else if (cmd == QLatin1String("=TOFILE")) {
        toFile();
    } else if (cmd == QLatin1String("=DOAGAIN")) {
        rp7hidePreview(true);
        // The running job is the first in the queue. Its command is issued again as a delayed
        // action while the job keeps its place; with an empty queue the preview is only hidden.
        const std::vector<RpJob>& jobs = rp7jobs();
        if (!jobs.empty()) tim7putAction(jobs.front().command, 300);
    } else if (cmd == QLatin1String("=TOPRINTER")) {
        rp7printAgain();
    }
}
