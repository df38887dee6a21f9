/*
 * Shows the small "loading" window of a starting program: a captioned panel with a picture, placed
 * by program number. LoadStart fills, sizes and paints it, LoadRefresh swaps the picture while
 * loading goes on, and LoadEnd unloads it and restores the mouse pointer. All three share one
 * form, made on first use. A click on the panel runs the registered end function or, without one,
 * ends the process.
 */
#include "ui/LoadForm.h"

#include "ui/FBmpFrm.h"
#include "ui/MV_FRM.h"

#include "platform/forms/screen.h"

#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace {

LoadForm* g_form = nullptr; // never destroyed (a form must not outlive the application)
std::function<void()> g_endProc;

struct Program {
    const char* text;
    int width; // twips
};
// Indexed by program number less one, so the order of the rows is fixed by the numbers callers
// pass.
const Program kPrograms[] = {
    {"DOKUMENTY", 2400},
    {"Kartotekę towarów i usług", 3100},
    {"Kartotekę kontrahentów", 3300},
    {"ROZLICZENIA", 2200},
    {"RABATY", 2100},
    {"MAGAZYNY", 2200},
    {"SŁOWNIK", 2200},
    {"NALEŻNOŚCI", 2400},
    {"PŁATNOŚCI", 2300},
    {"Import dokumentów", 2700},
    {"Program obsługi kas fiskalnych", 4000},
    {"Księgę Przychodów i Rozchodów", 3720},
};

void endNow()
{
    // _Exit runs no exit handlers or destructors, so the C output streams are flushed by hand
    // first.
    std::fflush(nullptr);
    std::_Exit(0);
}

} // namespace

LoadForm::LoadForm() : Form(QStringLiteral("LoadForm"))
{
    setCaption(QStringLiteral("Wczytywanie aplikacji..."));
    setBackColor(forms::rgb(255, 255, 255));
    setBorderStyle(forms::borderStyle::None);
    setControlBox(false);
    // The regular face: the panel widths leave no room for bold text.
    Panel->setFont(forms::Font{});
    Panel->setAlignment(7);
    Panel->move(0, 0, 1900 + 270, 420);
    Image1->move(60, 90);
    // Hidden stores: Image1 is the picture on view and takes its content from one of these.
    for (forms::Image* p : {Pics0, Pics1, Pics100}) p->setVisible(false);
    fr7setupForm(*this, -8);
    onResize = [this] { arrange(); };
    Panel->onClick = [] {
        if (g_endProc)
            g_endProc();
        else
            endNow();
    };
}

void LoadForm::loadPictures()
{
    Pics0->setPicture(fbm7picture(QStringLiteral("Pics(0)")));
    Pics1->setPicture(fbm7picture(QStringLiteral("Pics(1)")));
    Pics100->setPicture(fbm7picture(QStringLiteral("Pics(100)")));
    Image1->setPicture(Pics0->picture());
}

// The form takes the size of its panel, which stands at 0, 0.
void LoadForm::arrange()
{
    // The move below can raise a resize, which would call this again from within itself.
    if (arranging_) return;
    arranging_ = true;
    Panel->move(0, 0);
    // The difference between outer and inner size is the border: with width 2230 and scale width
    // 2200, a panel of 2670 gives a form of 2700.
    const int borderW = width() - scaleWidth(), borderH = height() - scaleHeight();
    move(left(), top(), Panel->width() + borderW, Panel->height() + borderH);
    arranging_ = false;
}

LoadForm& loadForm()
{
    if (!g_form) g_form = new LoadForm;
    return *g_form;
}

void LoadStart(int program)
{
    QString text = QStringLiteral("???");
    int width = 1900;
    if (program >= 1 && program <= int(std::size(kPrograms))) {
        text = QString::fromUtf8(kPrograms[program - 1].text);
        width = kPrograms[program - 1].width;
    } else {
        program = 1;
    }
    LoadForm& f = loadForm();
    f.loadPictures();
    f.Panel->setCaption(QStringLiteral("     Wczytuję  ") + text + QStringLiteral(" ..."));
    f.Panel->setWidth(width + 270);
    f.move((forms::Screen::width() - width) / 2, forms::Screen::height() / 4 + (program - 1) * 300);
    forms::Screen::setMousePointer(forms::mousePointer::Hourglass);
    f.show(0);
    // Called directly so that the form fits its panel even if showing it raised no resize.
    f.onResize();
    // Paints at once, as the loading that follows may not return to the event loop for a while.
    f.window()->repaint();
}

void LoadRefresh(int n)
{
    LoadForm& f = loadForm();
    auto* pic = f.get<forms::Image>(QStringLiteral("Pics"), n);
    if (!pic) return;
    f.Image1->setPicture(pic->picture());
    if (f.visible()) f.window()->repaint();
}

void LoadEnd()
{
    // Tests the pointer instead of calling loadForm, which would create a form just to unload it.
    if (g_form) g_form->unload();
    forms::Screen::setMousePointer(forms::mousePointer::Default);
}

// An empty function brings back the default, ending the process.
void loadSetEndProc(std::function<void()> proc) { g_endProc = std::move(proc); }
