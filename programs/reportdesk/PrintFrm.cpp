#include "programs/reportdesk/PrintFrm.h"

#include "ui/MV_UTILS.h"
#include "ui/formseam.h"

#include "platform/forms/screen.h"

#include <algorithm>

PrintFrm::PrintFrm() : Form(QStringLiteral("PrintFrm"))
{
    setBorderStyle(forms::borderStyle::None);
    setShowInTaskbar(false);
    Opis = add<forms::Label>(QStringLiteral("Opis"));
    Strona = add<forms::Label>(QStringLiteral("Strona"));
    Opis->move(60, 45, 4000, 240);
    onResize = [this] {
        Strona->move(std::max(60, scaleWidth() - 900), 45, 840, 240);
        Opis->setWidth(std::max(15, scaleWidth() - Opis->left() - 15 - 900));
    };
}

void PrintFrm::pokaz(int bits, const QString& title)
{
    const int tpx = forms::Screen::twipsPerPixelX();
    const int pixels = std::min((bits & 2) ? 60 : 450, forms::Screen::width() / tpx / 2);
    const int w = pixels * tpx, h = 315;
    const int left = forms::Screen::width() - 600 - w;
    const int top = (bits & 1) ? forms::Screen::height() - h : 0;
    move(left, top, w, h);
    Opis->setCaption(title);
    Strona->setCaption(QString());
    load();
    setTopmost((bits & 4) != 0);
    showNoActivate();
    if (bits & 4) ut7topmostQuiet(*this);
}

void PrintFrm::setStrona(int page) { Strona->setCaption(QString::number(page)); }

void PrintFrm::setAction(int state)
{
    forms::Screen::setMousePointer(state == 1 || state == 2 ? forms::mousePointer::Hourglass
                                                            : forms::mousePointer::Default);
}

void PrintFrm::schowaj()
{
    if (visible()) hide();
    Opis->setCaption(QString());
    Strona->setCaption(QString());
}

PrintFrm& printFrm()
{
    static PrintFrm* f = nullptr;
    if (!f) {
        f = new PrintFrm;
        fr7seam::watchPlaces(*f); // a test from outside sees the strip come and go
    }
    return *f;
}
