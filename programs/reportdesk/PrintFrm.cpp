/*
 * Shows the status strip of a report job and answers the values the report engine asks for while
 * it generates. rp7requestSink notes the asking engine in g_asking and writes the request into
 * TextEvent; the box's change handler evaluates it and hands the result to the noted engine, all
 * inside that one call. The handler also adds to the totals that rp7requestTotal reports.
 */
#include "programs/reportdesk/PrintFrm.h"

#include "programs/reportdesk/RP_DLL.h"
#include "programs/reportdesk/RP_PARSE.h"

#include "ui/FBmpFrm.h"
#include "ui/MV_UTILS.h"
#include "ui/formseam.h"

#include "platform/forms/screen.h"
#include "platform/text/cp1250.h"

#include <QDir>
#include <QElapsedTimer>
#include <QWidget>
#include <algorithm>

PrintFrm::PrintFrm() : Form(QStringLiteral("PrintFrm"))
{
    setBorderStyle(forms::borderStyle::None);
    setShowInTaskbar(false);
    Opis = add<forms::Label>(QStringLiteral("Opis"));
    Strona = add<forms::Label>(QStringLiteral("Strona"));
    // The two pictures side by side in one file of 16 x 16 pixel cells.
    const QPixmap pictures = forms::loadPixmap(QDir(fbm7pictureFolder()).filePath(QStringLiteral("rd_status.png")));
    const int tpx = forms::Screen::twipsPerPixelX(), tpy = forms::Screen::twipsPerPixelY();
    for (int i = 0; i < 2; ++i) {
        Obraz[i] = add<forms::Image>(QStringLiteral("Obraz"), i);
        if (!pictures.isNull()) Obraz[i]->setPicture(pictures.copy(i * 16, 0, 16, 16));
        Obraz[i]->move(45, 30, 16 * tpx, 16 * tpy);
        Obraz[i]->setVisible(false);
    }
    Opis->move(60 + 16 * tpx, 45, 4000, 240);
    TextEvent = add<forms::TextBox>(QStringLiteral("TextEvent"));
    TextEvent->setText(QStringLiteral("?"));
    TextEvent->setVisible(false);
    TextEvent->onChange = [] { TextEvent_Change(); };
    // With an inner width of 6750 and 15 twips per pixel, Strona starts at 5850 and Opis, 5535
    // wide from 300, ends 15 twips before it. The minimums keep both usable as numbers when the
    // strip is very narrow.
    onResize = [this] {
        Strona->move(std::max(60, scaleWidth() - 900), 45, 840, 240);
        Opis->setWidth(std::max(15, scaleWidth() - Opis->left() - 15 - 900));
    };
}

void PrintFrm::pokaz(int bits, const QString& title)
{
    const int tpx = forms::Screen::twipsPerPixelX();
    // Half the screen is the upper limit: on a screen 800 pixels wide the 450 becomes 400.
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
    Obraz[0]->setVisible(state == 1);
    Obraz[1]->setVisible(state == 2);
    // repaint() paints at once, so the new picture shows even while the caller stays busy and does
    // not return to the event loop.
    if (QWidget* w = window(); w && w->isVisible()) w->repaint();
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

namespace {
CReportEngine* g_asking = nullptr; // the engine whose request is being answered
bool g_inRequest = false;
std::int64_t g_requests = 0, g_requestNs = 0;
} // namespace

void rp7requestSink(CReportEngine& engine, const char* request)
{
    // The outermost call puts back the null it found, so g_asking names an engine only during a
    // request.
    CReportEngine* outer = g_asking;
    g_asking = &engine;
    printFrm().TextEvent->setText(cp1250::toUnicode(QByteArray(request)));
    g_asking = outer;
}

void TextEvent_Change()
{
    // The box's own reset to "?" is no request.
    if (g_inRequest) return;
    g_inRequest = true;
    QElapsedTimer spent;
    spent.start();
    PrintFrm& f = printFrm();
    // The text is copied before the reset below overwrites it.
    const QString request = f.TextEvent->text();
    f.TextEvent->setText(QStringLiteral("?"));
    CReportEngine* engine = g_asking;
    // The first call of a generation switches the data layer to the report engine's tables, before
    // the evaluation can read them; later calls return at once.
    rp7borrowEngine();
    const QString value = vq4evaluate(request);
    const std::int16_t type = rp4setResultType(RP4_TEXT);
    // With RP4_NONE or no noted engine no value goes back, yet the request is still counted.
    if (type != RP4_NONE && engine) engine->ReturnSpecValue(cp1250::fromUnicode(value).constData(), type);
    ++g_requests;
    g_requestNs += spent.nsecsElapsed();
    g_inRequest = false;
}

void rp7requestTotal(std::int64_t* count, std::int64_t* nanoseconds)
{
    if (count) *count = g_requests;
    if (nanoseconds) *nanoseconds = g_requestNs;
}
