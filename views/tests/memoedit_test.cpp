// The memo editor: Enter starts a new line and keeps the window, Shift, Ctrl or Alt with
// Enter accepts, Esc cancels; a smaller size snaps back, and there is no minimise or
// maximise button; the caret after a single typed character stays, a longer text starts
// at the top.
#include "views/MemoEdit.h"

#include "platform/forms/testing/formtester.h"
#include "ui/MV_FRM.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"
#include "ui/formseam.h"

#include <gtest/gtest.h>

namespace {

class MemoEditWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        forms::testing::app();
        fr7resetForTests();
        ib7seam::enable();
    }
    void TearDown() override
    {
        memoEditResetForTests();
        fr7seam::disable();
        ib7seam::disable();
    }
};

TEST_F(MemoEditWindow, Keys)
{
    struct Case {
        Qt::KeyboardModifiers mods;
        Qt::Key key;
        int answer; // -1: still open
    };
    const Case cases[] = {
        {Qt::NoModifier, Qt::Key_Return, -1},     {Qt::ShiftModifier, Qt::Key_Return, 1},
        {Qt::ControlModifier, Qt::Key_Return, 1}, {Qt::AltModifier, Qt::Key_Return, 1},
        {Qt::NoModifier, Qt::Key_Escape, 0},
    };
    for (const Case& c : cases) {
        MemoEdit& w = memoEdit();
        w.eText->setText(QStringLiteral("ab"));
        w.show();
        forms::testing::processEvents();
        w.eText->setSelStart(2);
        g4fastEditAnswer = -1;
        forms::testing::FormDriver driver(w);
        driver.key(QStringLiteral("EText"), 0, c.key, c.mods);
        EXPECT_EQ(g4fastEditAnswer, c.answer) << int(c.mods);
        EXPECT_EQ(w.visible(), c.answer == -1);
        if (c.answer == -1) { EXPECT_EQ(w.eText->text(), QStringLiteral("ab\r\n")); }
        w.hide();
    }
}

TEST_F(MemoEditWindow, SizeSnapsAndCaret)
{
    MemoEdit& w = memoEdit();
    w.show();
    forms::testing::processEvents();
    // Sizable, without minimise and maximise buttons.
    EXPECT_FALSE(w.window()->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(w.window()->windowFlags() & Qt::WindowMaximizeButtonHint);
    w.move(0, 0, 1500, 1200);
    forms::testing::processEvents();
    const int px = forms::Screen::twipsPerPixelX();
    EXPECT_NEAR(w.width(), MemoEdit::minWidth, px);
    EXPECT_NEAR(w.height(), MemoEdit::minHeight, px);
    EXPECT_NEAR(w.eText->width(), w.panel->width() - 11 * px, px);
    w.hide();
    // One typed character keeps its caret; a longer text starts at the top.
    w.eText->setText(QStringLiteral("x"));
    w.eText->setSelStart(1);
    w.show();
    forms::testing::processEvents();
    EXPECT_EQ(w.eText->selStart(), 1);
    w.hide();
    w.eText->setText(QStringLiteral("Długa notatka"));
    w.eText->setSelStart(5);
    w.show();
    forms::testing::processEvents();
    EXPECT_EQ(w.eText->selStart(), 0);
    w.hide();
}

TEST_F(MemoEditWindow, ShownModallyAsItsCallersShowIt)
{
    fr7seam::enable();
    MemoEdit& w = memoEdit();
    w.setCaption(QStringLiteral("Notatka"));
    w.eText->setText(QStringLiteral("Dostawa do magazynu"));
    w.move(600, 600, 5505, 2610);
    fr7seam::onShown([](forms::Form& f) {
        forms::testing::FormDriver(f).type(QStringLiteral("EText"), 0, QStringLiteral("Pilne: "));
        EXPECT_FALSE(forms::testing::saveScreenshot(f, QStringLiteral("memoedit")).isEmpty());
    });
    fr7seam::step(QStringLiteral("MemoEdit key EText(0) KEY_RETURN"));
    fr7seam::step(QStringLiteral("MemoEdit type EText(0) po 12"));
    fr7seam::step(QStringLiteral("MemoEdit key EText(0) KEY_RETURN,2"));
    g4fastEditAnswer = 0;
    ut7showForm(w, 1);
    EXPECT_EQ(g4fastEditAnswer, 1);
    EXPECT_FALSE(w.visible());
    EXPECT_EQ(w.eText->text(), QStringLiteral("Pilne: \r\npo 12Dostawa do magazynu"));

    // The accept is the input window's Enter: without an H number on ESCLabel it beeps
    // and the window stays.
    w.escLabel->setTag(QStringLiteral("FE <H 0><-15>"));
    w.show();
    forms::testing::processEvents();
    g4fastEditAnswer = -1;
    forms::testing::FormDriver(w).key(QStringLiteral("EText"), 0, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(g4fastEditAnswer, -1);
    EXPECT_TRUE(w.visible());
    w.hide();
}

} // namespace
