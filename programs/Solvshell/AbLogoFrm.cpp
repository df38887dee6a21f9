#include "programs/Solvshell/AbLogoFrm.h"

#include "ui/MV_FRM.h"

#include "platform/forms/colors.h"
#include "platform/forms/screen.h"

#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace {
QPointer<AbLogoFrm> g_logo;
constexpr int kWidth = 7980, kHeight = 5220, kTwips = 15;
} // namespace

AbLogoFrm::AbLogoFrm() : Form(QStringLiteral("AbLogoFrm"))
{
    setCaption(QString());
    setBorderStyle(forms::borderStyle::FixedSingle);
    setControlBox(false);
    setBackColor(forms::rgb(0, 0, 0));
    move(0, 0, kWidth, kHeight);
    Picture1 = add<forms::Image>(QStringLiteral("Picture1"));
    // The client area drawn once: black, the blue frame line and the logo in its middle.
    const int w = std::max(1, scaleWidth() / kTwips), h = std::max(1, scaleHeight() / kTwips);
    QPixmap face(w, h);
    face.fill(Qt::black);
    {
        QPainter p(&face);
        p.setPen(QPen(QColor(0, 0, 255), 5));
        p.drawRect(QRectF(12.5, 12.5, w - 25, h - 25));
        // The logo's mark and name, drawn at the splash's own size (light on black).
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF mark(w / 2.0 - 60, h / 2.0 - 110, 120, 120);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 80, 200));
        p.drawEllipse(mark);
        p.setBrush(QColor(255, 200, 0));
        p.drawEllipse(mark.adjusted(36, 36, -36, -36));
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(44);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRectF(0, h / 2.0 + 20, w, 60), Qt::AlignCenter, QStringLiteral("SOLVANTA"));
    }
    Picture1->move(0, 0);
    Picture1->setPicture(face);
    // Disabled for the user (no clicks, no focus), while the picture keeps its colours.
    window()->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A window with neither caption nor control box has no title bar: on the desktop it is a
    // splash window (_NET_WM_WINDOW_TYPE_SPLASH), which the window manager shows unframed.
    window()->setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    place();
}

void AbLogoFrm::place()
{
    const int sw = forms::Screen::width(), sh = forms::Screen::height();
    move(std::max(0, (sw - width()) / 2), std::max(0, (sh - height()) / 6));
}

AbLogoFrm& abLogoFrm()
{
    if (!g_logo) g_logo = new AbLogoFrm();
    return *g_logo;
}

bool abLogoShown() { return g_logo && g_logo->visible(); }

void abLogoUnload()
{
    if (!g_logo) return;
    g_logo->unload();
    g_logo->deleteLater();
    g_logo = nullptr;
}
