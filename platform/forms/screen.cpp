/*
 * Converts between twips and pixels by the primary screen's logical dpi, and keeps the active form
 * and the program's mouse pointer in file-level variables. The scale is read from the screen at
 * each call, not stored. The active control is not stored either; it is asked from the active
 * form.
 */
#include "platform/forms/screen.h"

#include "platform/forms/form.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <cmath>

namespace forms {

namespace {
// A QPointer turns null by itself when the form is destroyed.
QPointer<Form> gActiveForm;
int gPointer = mousePointer::Default;

// Rounds to whole twips: 120 dpi gives 12, 110 dpi gives 13. The result is never 0, because
// callers divide by it.
int twipsPerPixel(double dpi)
{
    if (dpi <= 0) return 15;
    const int t = int(std::lround(1440.0 / dpi));
    return t > 0 ? t : 15;
}

QScreen* primary() { return QGuiApplication::primaryScreen(); }

Qt::CursorShape shapeOf(int p)
{
    switch (p) {
        case mousePointer::Cross: return Qt::CrossCursor;
        case mousePointer::IBeam: return Qt::IBeamCursor;
        case mousePointer::SizeAll:
        case mousePointer::SizeAll2: return Qt::SizeAllCursor;
        case mousePointer::SizeNESW: return Qt::SizeBDiagCursor;
        case mousePointer::SizeNS: return Qt::SizeVerCursor;
        case mousePointer::SizeNWSE: return Qt::SizeFDiagCursor;
        case mousePointer::SizeWE: return Qt::SizeHorCursor;
        case mousePointer::UpArrow: return Qt::UpArrowCursor;
        case mousePointer::Hourglass: return Qt::WaitCursor;
        case mousePointer::NoDrop: return Qt::ForbiddenCursor;
        case mousePointer::ArrowHourglass: return Qt::BusyCursor;
        case mousePointer::ArrowQuestion: return Qt::WhatsThisCursor;
        // Also taken for Default, Arrow and numbers without a case.
        default: return Qt::ArrowCursor;
    }
}
} // namespace

int Screen::width()
{
    QScreen* s = primary();
    return s ? toTwipsX(s->geometry().width()) : 0;
}

int Screen::height()
{
    QScreen* s = primary();
    return s ? toTwipsY(s->geometry().height()) : 0;
}

int Screen::twipsPerPixelX()
{
    QScreen* s = primary();
    return twipsPerPixel(s ? s->logicalDotsPerInchX() : 96.0);
}

int Screen::twipsPerPixelY()
{
    QScreen* s = primary();
    return twipsPerPixel(s ? s->logicalDotsPerInchY() : 96.0);
}

// Rounds to the nearest pixel: 1222 twips at 15 per pixel are 81.47, so 81.
int Screen::toPixelsX(int twips) { return int(std::lround(double(twips) / twipsPerPixelX())); }

int Screen::toPixelsY(int twips) { return int(std::lround(double(twips) / twipsPerPixelY())); }

Form* Screen::activeForm() { return gActiveForm.data(); }

Control* Screen::activeControl()
{
    Form* f = gActiveForm.data();
    return f ? f->activeControl() : nullptr;
}

int Screen::mousePointer() { return gPointer; }

void Screen::setMousePointer(int p)
{
    if (p == gPointer) return;
    // Qt stacks override cursors. Popping the old one before pushing the next keeps at most one
    // entry from here on the stack.
    if (gPointer != mousePointer::Default) QApplication::restoreOverrideCursor();
    gPointer = p;
    if (p != mousePointer::Default) QApplication::setOverrideCursor(QCursor(shapeOf(p)));
}

void Screen::setActiveForm(Form* f) { gActiveForm = f; }

void Screen::formGone(Form* f)
{
    if (gActiveForm == f) gActiveForm = nullptr;
}

} // namespace forms
