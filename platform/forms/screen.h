#pragma once
// The classic Screen object: the screen size in twips, twips per pixel, the active
// form and control, and the mouse pointer of the whole program.

namespace forms {

class Form;
class Control;

namespace mousePointer {
constexpr int Default = 0, Arrow = 1, Cross = 2, IBeam = 3, SizeAll = 5, SizeNESW = 6, SizeNS = 7, SizeNWSE = 8,
              SizeWE = 9, UpArrow = 10, Hourglass = 11, NoDrop = 12, ArrowHourglass = 13, ArrowQuestion = 14,
              SizeAll2 = 15;
} // namespace mousePointer

class Screen {
public:
    // Size of the primary screen in twips.
    static int width();
    static int height();
    // 1440 / logical dpi: 15 at 96 dpi.
    static int twipsPerPixelX();
    static int twipsPerPixelY();
    static Form* activeForm();
    static Control* activeControl();
    static int mousePointer();
    static void setMousePointer(int pointer);

    // Twips <-> pixels.
    static int toPixelsX(int twips);
    static int toPixelsY(int twips);
    static int toTwipsX(int pixels) { return pixels * twipsPerPixelX(); }
    static int toTwipsY(int pixels) { return pixels * twipsPerPixelY(); }

private:
    friend class Form;
    static void setActiveForm(Form* f);
    static void formGone(Form* f);
};

// The hourglass pointer for the life of the object; the pointer before it comes back.
class WaitCursor {
public:
    WaitCursor() : saved_(Screen::mousePointer()) { Screen::setMousePointer(mousePointer::Hourglass); }
    ~WaitCursor() { Screen::setMousePointer(saved_); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    int saved_;
};

} // namespace forms
