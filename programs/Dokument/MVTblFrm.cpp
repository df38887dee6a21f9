#include "programs/Dokument/MVTblFrm.h"

#include "ui/MV_FRM.h"
#include "views/MV_G4EV.h"
#include "views/MV_LL7.h"

#include <QPointer>

namespace {
QPointer<MVTblFrm> g_window;
}

MVTblFrm::MVTblFrm() : forms::Form(QStringLiteral("MVTblFrm"))
{
    setCaption(QStringLiteral("Dokumenty"));
    setBorderStyle(forms::borderStyle::Sizable);
    for (int i = 0; i < 2; ++i) Panel[i] = add<forms::Panel3D>(QStringLiteral("Panel"), i);
    Spy = add<forms::Label>(QStringLiteral("Spy"), Panel[0]);
    Spy->move(60, 60, 300, 285);
    IconBox = add<forms::PictureBox>(QStringLiteral("IconBox"));
    IconBox->move(0, 0, 540, 7200);
    FastIcon0 = add<forms::Image>(QStringLiteral("FastIcon"), 0, IconBox);
    FastButton0 = add<forms::Image>(QStringLiteral("FastButton"), 0, Panel[1]);
    RelLine0 = add<forms::Label>(QStringLiteral("RelLine"), 0);
    RelLine0->setVisible(false);
    TUndo = add<forms::Label>(QStringLiteral("TUndo"));
    TUndo->setVisible(false);
    FndSrc = add<forms::TextBox>(QStringLiteral("FndSrc"));
    FndSrc->move(0, -500, 300, 285);
    Panel[1]->move(600, 0, 9000, 7200);
    DTable[0] = nullptr;
    for (int i = 1; i <= 2; ++i) {
        DTable[i] = add<forms::Grid>(QStringLiteral("DTable"), i, Panel[1]);
        DTable[i]->setTag(QStringLiteral("T"));
    }
    Timer1 = add<forms::Timer>(QStringLiteral("Timer1"));
    Timer1->setEnabled(false);
    Timer1->setInterval(500);
    mnuWidok = add<forms::Menu>(QStringLiteral("mnuWidok"));
    mnuWidok->setCaption(QStringLiteral("&Widok"));
    mnu_ShowTow = add<forms::Menu>(QStringLiteral("mnu_ShowTow"), mnuWidok);
    mnu_ShowTow->setCaption(QStringLiteral("Pokazuj &panel towarów"));
    mnuPomoc = add<forms::Menu>(QStringLiteral("mnuPomoc"));
    mnuPomoc->setCaption(QStringLiteral("&Pomoc"));
    mnuO = add<forms::Menu>(QStringLiteral("mnuO"), mnuPomoc);
    mnuO->setCaption(QStringLiteral("O programie ..."));
    for (int n = 0; n <= 2; ++n) ll7addPanel(*this, n);
    fr7setupForm(*this, kMainFormNumber);
    g4evSetupTableWindow(*this);
    fr7wireMainWindow(*this);
}

MVTblFrm& mainWindow() { return *g_window; }
bool mainWindowExists() { return !g_window.isNull(); }

void mainWindowCreate()
{
    if (!g_window) g_window = new MVTblFrm();
}

void mainWindowDestroyForTests()
{
    delete g_window.data();
    g_window = nullptr;
}
