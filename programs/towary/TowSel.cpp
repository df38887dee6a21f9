/*
 * Marks, clears or inverts selection letters on the goods the grid lists, and supplies the
 * routines that build, load and resize small windows. A constructor adds buttons, logo and help
 * labels through them, and the load handler then sizes and places these. tw_Select takes the
 * letter and option from its window, closes it and walks the goods or the picked list, changing
 * SEL through writeSel under a record lock. The hidden KeyCode label carries the answer out of the
 * window: OK there means confirmed.
 */
#include "programs/towary/TowSel.h"

#include "programs/towary/AA_CMD.h"
#include "programs/towary/AA_EVNT.h"
#include "programs/towary/AA_THTMP.h"
#include "programs/towary/AP_INIT.h"

#include "views/MV_G4.h"

#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"

#include "ui/FBmpFrm.h"
#include "ui/MV_CR_KB.h"
#include "ui/MV_FLH1.h"
#include "ui/MV_FRM.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"

#include "platform/forms/screen.h"

#include <QPainter>
#include <algorithm>
#include <memory>

// The four controls come back through the reference parameters. The Enter button's handler holds a
// reference to the form, so the form has to live as long as the button can be clicked.
void tw_AddCloseButtons(forms::Form& f, const QString& okTag, const QString& cancelTag, forms::Image*& ok,
                        forms::Image*& cancel, forms::CommandButton*& ret, forms::Label*& keyCode)
{
    ok = f.add<forms::Image>(QStringLiteral("msgFBut"));
    ok->setTag(okTag);
    cancel = f.add<forms::Image>(QStringLiteral("msgFBut1"));
    cancel->setTag(cancelTag);
    ret = f.add<forms::CommandButton>(QStringLiteral("RetKey"));
    ret->setCaption(QStringLiteral("Ret"));
    ret->setTabStop(false);
    ret->move(-3000, -3000, 600, 300);
    keyCode = f.add<forms::Label>(QStringLiteral("KeyCode"));
    // Callers compare this caption with OK, so the starting text has to be something else.
    keyCode->setCaption(QStringLiteral("Key"));
    keyCode->setVisible(false);
    ret->onClick = [&f] {
        int key = 13, shift = 0;
        fr7keyDown(f, key, shift);
    };
}

forms::Image* tw_AddLogoAndHelp(forms::Form& f, const QPixmap& logo, const QString& stack)
{
    auto* image = f.add<forms::Image>(QStringLiteral("Logo"));
    image->setTag(QStringLiteral("<H 20>"));
    image->setPicture(logo);
    auto* label = f.add<forms::Label>(QStringLiteral("ft7stackCtrl"));
    label->setCaption(stack);
    label->setVisible(false);
    f.add<forms::Label>(QStringLiteral("ft7exeptionCtrl"))->setVisible(false);
    return image;
}

// The order matters: the faces come first because the column takes its width from the first
// button, the window takes its width from the column, and the centring needs the final width. With
// a frame of 90 twips, a panel of 4800, a column of 1200 and 15 twips to a pixel the window
// becomes 90 + 4800 + 1200 - 15 = 6075 wide.
void tw_LoadSmallWindow(forms::Form& f, forms::Control& panel, const std::vector<forms::Image*>& buttons,
                        forms::Image& logo, int logoGap, bool centre, int firstGap)
{
    for (forms::Image* b : buttons) kbfshowButton(*b);
    const int px = forms::Screen::twipsPerPixelX();
    const int column = buttons.empty() ? 0 : buttons.front()->width();
    f.setWidth(f.width() - f.scaleWidth() + panel.width() + column - px);
    const int x = panel.width() - px;
    int y = 60;
    for (forms::Image* b : buttons) {
        b->move(x, y);
        // With buttons 375 twips high and firstGap 200 the tops are 60, then 60 + 375 + 200 = 635,
        // then 635 + 375 + 60 = 1070.
        y += b->height() + (b == buttons.front() ? firstGap : 60);
    }
    logo.move(x + (column - logo.width()) / 2, panel.height() - logo.height() - logoGap);
    if (centre) f.move((forms::Screen::width() - f.width()) / 2, (forms::Screen::height() - f.height()) / 2);
    kb7formLoad(f);
    ft7formLoad(f);
}

void tw_LoadStripWindow(forms::Form& f, forms::Control& panel, const std::vector<forms::Image*>& buttons,
                        forms::Image& logo, int logoGap, bool centre, int firstGap)
{
    // The strip has to be loaded before tw_LoadSmallWindow, which starts by showing the button
    // faces.
    fbm7loadStrip(9, QStringLiteral("tw_buttons.png"), 6, 4);
    tw_LoadSmallWindow(f, panel, buttons, logo, logoGap, centre, firstGap);
}

int tw_FitResizedWindow(forms::Form& f, forms::Control& panel, int column, int minHeight, forms::Image& logo)
{
    const int width = f.width() - f.scaleWidth() + panel.width() + column - forms::Screen::twipsPerPixelX();
    // Set just when it differs, so that a resize raised by this very call finds the width right
    // and changes nothing more.
    if (f.width() != width) f.setWidth(width);
    if (f.height() < minHeight) f.setHeight(minHeight);
    const int inner = f.scaleHeight();
    panel.setHeight(inner);
    logo.move(logo.left(), inner - logo.height() - 150);
    return inner;
}

namespace {

constexpr int kTowSelNumber = 10;

// The logo: a goods card with a letter mark.
QPixmap logoPicture()
{
    QPixmap p(36, 36);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QColor(64, 64, 64));
    g.setBrush(Qt::white);
    g.drawRect(3, 5, 24, 28);
    for (int y = 12; y < 30; y += 6) g.drawLine(7, y, 23, y);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(0, 0, 128));
    g.drawEllipse(QRectF(17, 1, 18, 18));
    g.setPen(Qt::white);
    QFont f = g.font();
    f.setBold(true);
    f.setPixelSize(13);
    g.setFont(f);
    g.drawText(QRectF(17, 1, 18, 18), Qt::AlignCenter, QStringLiteral("S"));
    return p;
}

} // namespace

TowSel::TowSel() : Form(QStringLiteral("TowSel"))
{
    setCaption(QStringLiteral("Zaznaczanie towarów i usług"));
    setBorderStyle(forms::borderStyle::FixedSingle);
    setControlBox(false);
    setKeyPreview(true);
    Panel0 = add<forms::Panel3D>(QStringLiteral("Panel"), 0);
    Panel0->move(0, 0, 3900, 2895);
    Label1[0] = add<forms::Label>(QStringLiteral("Label1"), 0, Panel0);
    Label1[0]->setCaption(QStringLiteral("&Symbol (litera) selekcji:"));
    Label1[0]->move(120, 165, 2400, 255);
    SelSymbol = add<forms::TextBox>(QStringLiteral("SelSymbol"), -1, Panel0);
    SelSymbol->setTag(QStringLiteral("<P 0><H 178>"));
    SelSymbol->setMaxLength(1);
    SelSymbol->move(2580, 120, 420, 315);
    const char* options[3] = {"zaznaczenie pozycji &wyświetlonych w tabeli", "&zdjęcie zaznaczenia z pozycji w tabeli",
                              "&odwrócenie zaznaczenia dla pozycji z tabeli"};
    const char* notes[3]
        = {"(literą podaną powyżej, lub 'S' gdy jej brak)", "(jeżeli podana litera, to zdjęcie tylko tej litery)",
           "(jeżeli podana litera to skasowanie tej litery, a w puste wstawiana litera, gdy jej brak "
           "wstaw.- 'S' )"};
    // The options stand 720 twips apart with their notes 270 below. The third note starts at 810 +
    // 1440 = 2250 and, 640 high, ends at 2890, just inside the panel's 2895.
    for (int i = 0; i < 3; ++i) {
        SelOpt[size_t(i)] = add<forms::OptionButton>(QStringLiteral("SelOpt"), i, Panel0);
        SelOpt[size_t(i)]->setCaption(QString::fromUtf8(options[i]));
        SelOpt[size_t(i)]->setTag(QStringLiteral("<P 0><H 177>"));
        SelOpt[size_t(i)]->move(120, 540 + i * 720, 3700, 270);
        Label1[size_t(i + 1)] = add<forms::Label>(QStringLiteral("Label1"), i + 1, Panel0);
        Label1[size_t(i + 1)]->setCaption(QString::fromUtf8(notes[i]));
        Label1[size_t(i + 1)]->setWordWrap(true);
        Label1[size_t(i + 1)]->move(400, 810 + i * 720, 3420, i == 2 ? 640 : 255);
    }
    tw_AddCloseButtons(*this, QStringLiteral("FB<C=OK><K KEY_RETURN,1><M 9,1><H 175><- 176>"),
                       QStringLiteral("FB<C=CANCEL><K KEY_ESCAPE,0><M 1,1><H 176><-176>"), msgFBut, msgFBut1, RetKey,
                       KeyCode);
    Logo = tw_AddLogoAndHelp(*this, logoPicture(), QStringLiteral("58,176"));
    fr7setupForm(*this, kTowSelNumber);
    move(0, 0, 5100, 2895);
    onLoad = [this] { tw_LoadSmallWindow(*this, *Panel0, {msgFBut, msgFBut1}, *Logo, 120, true); };
    onUnload = [this](int&) { kb7formUnload(*this); };
    reset();
}

// KeyCode is put back as well as the fields: tw_Select reads OK there as consent, so an answer
// left over from an earlier showing would confirm this one.
void TowSel::reset()
{
    SelSymbol->setText(QStringLiteral("S"));
    SelOpt[0]->setValue(true);
    KeyCode->setCaption(QStringLiteral("Key"));
}

int TowSel::option() const
{
    for (int i = 0; i < 3; ++i)
        if (SelOpt[size_t(i)]->value()) return i;
    return 0;
}

namespace {

// Writes the letter into SEL of the current goods record under its lock; false when the
// record stays locked by another workstation.
bool writeSel(dbHndl h, const QString& letter)
{
    std::int32_t rec = z4recNo(h);
    // A record that cannot be locked keeps its letter, and tw_Select goes on with the next one.
    if (z4lockWait(h, rec, 0) != 0) return false;
    z4writeStr(letter, h, F_SEL);
    // Flushed before the unlock, so that a workstation that gets the lock next finds the new
    // letter.
    z4flush(h);
    z4unlock(h);
    return true;
}

} // namespace

void tw_Select()
{
    if (g4flushRow(twGoodsTable) & 4) return;
    if (!a4checkRight(57)) return;
    auto f = std::make_unique<TowSel>();
    f->load();
    f->reset();
    ut7showForm(*f, 1);
    const bool ok = f->KeyCode->caption() == QLatin1String("OK");
    QString letter = f->SelSymbol->text().trimmed().toUpper();
    const int mode = f->option();
    tw_CloseModal(f);
    if (!ok) return;
    const dbHndl h = hTowHurt;
    if (h == 0) return;
    QString text;
    if (mode == 0) {
        // Marking needs a letter, so an empty one becomes S. In the other modes empty has its own
        // meaning: clear whatever letter is there, or swap between empty and S.
        if (letter.isEmpty()) letter = QStringLiteral("S");
        text = QStringLiteral("Trwa selekcja towarów (znak ") + letter + QStringLiteral(")...");
    } else if (mode == 1) {
        text = letter.isEmpty()
            ? QStringLiteral("Trwa usuwanie selekcji z towarów...")
            : QStringLiteral("Trwa usuwanie selekcji z towarów (znak ") + letter + QStringLiteral(")...");
    } else {
        text = QStringLiteral("Trwa „odwracanie” selekcji z towarów ...\r\n")
            + (letter.isEmpty() ? QStringLiteral("(pusta)->'S', reszta->(pusta)")
                                : QStringLiteral("(pusta)->'") + letter + QStringLiteral("', '") + letter
                       + QStringLiteral("'->(pusta)"));
    }
    // On a picked list the list's rows are walked and each row's goods record changes.
    const bool list = tw_PickedListShown();
    const dbHndl table = list ? hThTmp : h;
    // Gives the letter a record is to have from the one it has. Inverting with A turns empty into
    // A and A into empty but leaves B; inverting without a letter turns empty into S and B into
    // empty. Clearing can answer empty straight away because the range set below already limits
    // the walk to the letters concerned.
    const auto changed = [&](const QString& sel) {
        if (mode == 0) return letter;
        if (mode == 1) return QString();
        if (letter.isEmpty()) return sel.isEmpty() ? QStringLiteral("S") : QString();
        if (sel == letter) return QString();
        return sel.isEmpty() ? letter : sel;
    };
    {
        forms::WaitCursor hourglass;
        db4KeepState keep(table);
        // On a picked list tw_PickedGoods moves the goods table too, so it needs its own keeper;
        // otherwise h is the table kept above.
        db4KeepState keepGoods(list ? h : 0);
        if (list && mode == 1) {
            // The list's records by number, under a progress box.
            const std::int32_t count = z4recCount(table);
            // At least 1, because the step is a divisor below: 40 records give 40 / 100 = 0, while
            // 250 give 2.
            const std::int32_t step = std::max<std::int32_t>(1, count / 100);
            ib7progress(112, text, QString(), 0);
            for (std::int32_t r = 1; r <= count; ++r) {
                if (z4go(table, r) == 0 && tw_PickedGoods()) {
                    const QString sel = z4readStr(h, F_SEL).toUpper();
                    if (!sel.isEmpty() && (letter.isEmpty() || sel == letter)) writeSel(h, QString());
                }
                // The product is taken in 64 bits, since r * 100 would overflow 32 bits from
                // record 21474837 on.
                if (r % step == 0) ib7progress(112, text, QString(), int(qint64(r) * 100 / count));
            }
            ib7progress(112, text, QString(), 100);
        } else {
            if (mode == 1) {
                // Only the marked goods: the letter's range of the selection tag (every
                // letter from "!" on without one).
                QString tag = QStringLiteral("ThSel");
                const QString from = letter.isEmpty() ? QString(QChar(33)) : letter;
                const QString to = letter.isEmpty() ? QString(QChar(0x0107)) : letter; // byte 230 of CP1250
                z4setRange(h, 1, tag, from, to);
            }
            int n = 0;
            for (std::int16_t rc = z4top(table); rc == 0 && z4eof(table) == 0;) {
                // The next record is taken before this one changes: a new letter moves the
                // record in an order by letters and an emptied one leaves it.
                const std::int32_t rec = z4recNo(table);
                // Stays 0 when nothing follows, and the loop then ends after this record has been
                // dealt with.
                std::int32_t next = 0;
                if (z4skip(table, 1) == 0 && z4eof(table) == 0) next = z4recNo(table);
                z4go(table, rec);
                if (++n % 50 == 0) ib7showWait(text + QStringLiteral("\r\n\r\n") + ut7spinner());
                if (!list || tw_PickedGoods()) {
                    const QString sel = z4readStr(h, F_SEL).toUpper();
                    const QString now = changed(sel);
                    // An unchanged letter costs no lock and no write. The comparison uses upper
                    // case, so a stored small s counts as S and is left as it is when S is to be
                    // set.
                    if (now != sel) writeSel(h, now);
                }
                if (next == 0) break;
                // Reached by record number, so it does not matter where the change has moved the
                // previous record in the order.
                rc = z4go(table, next);
            }
        }
        z4flush(h);
    }
    tw_RefreshGrid();
    ib7close();
}

void tw_ForgetSenders()
{
    // These pointers may still refer to controls of the window tw_CloseModal has just destroyed;
    // cleared, they cannot be followed into freed memory.
    evntO[0] = nullptr;
    evntF[0] = nullptr;
}
