// The activity sign: which control becomes the sign, the colours of each state, and
// a program without a sign running unchanged.

#include <QApplication>
#include <QWidget>

#include "ui/MV_SPY.h"

#include "platform/forms/colors.h"
#include "platform/forms/controls.h"
#include "platform/forms/fonts.h"
#include "platform/forms/testing/formtester.h"

#include <gtest/gtest.h>

namespace {

using forms::rgb;

// With no sign set, the calls must do nothing and must not fail, since programs call them whether
// or not they have a sign.
TEST(Spy, WithoutALabelEveryOperationIsIgnored)
{
    forms::testing::app();
    spy7setLabel(nullptr);
    spy7busy(spy7::kRead);
    spy7work(nullptr, spy7::kWrite);
    spy7idle();
    EXPECT_EQ(spy7label(), nullptr);

    // Only a label can be the sign. A text box is refused and the sign stays unset.
    forms::Form f(QStringLiteral("Okno"));
    auto* text = f.add<forms::TextBox>(QStringLiteral("Text1"));
    spy7setLabel(text);
    EXPECT_EQ(spy7label(), nullptr);
}

TEST(Spy, StatesShowTheirSymbolAndColours)
{
    forms::testing::app();
    // The form is held by a pointer so that the test can destroy it, and the label with it, before
    // the test ends.
    auto f = std::make_unique<forms::Form>(QStringLiteral("Okno"));
    auto* sign = f->add<forms::Label>(QStringLiteral("Spy"));
    sign->move(60, 60, 360, 300);
    spy7setLabel(sign);
    EXPECT_EQ(spy7label(), sign);
    // Choosing the label also sets its font, which turns the caption characters below into
    // pictures.
    EXPECT_EQ(sign->font().name, QStringLiteral("Wingdings"));

    struct Case {
        std::function<void()> run;
        QString caption;
        forms::Color back, fore;
    };
    const Case cases[] = {
        {[] { spy7busy(spy7::kDde); }, QStringLiteral("ę"), rgb(255, 255, 128), rgb(0, 0, 255)},
        {[] { spy7work(nullptr, spy7::kGrid); }, QStringLiteral("<"), rgb(255, 255, 255), rgb(128, 128, 128)},
        {[] { spy7idle(); }, QStringLiteral("8"), rgb(192, 192, 192), rgb(0, 0, 0)},
    };
    // Every state sets caption and both colours itself, so nothing of the previous state may
    // remain after a call.
    for (const Case& c : cases) {
        c.run();
        EXPECT_EQ(sign->caption(), c.caption);
        EXPECT_EQ(sign->backColor(), c.back);
        EXPECT_EQ(sign->foreColor(), c.fore);
        EXPECT_EQ(sign->backStyle(), 1);
    }
    // Every sign the framework passes is drawn as a picture, not as its letter.
    for (const QString& s : {spy7::kIdle, spy7::kRead, spy7::kWrite, spy7::kDde, spy7::kGrid})
        EXPECT_NE(forms::symbolText(s), s) << s.toStdString();

    // A label that goes away leaves no dangling sign.
    f.reset();
    EXPECT_EQ(spy7label(), nullptr);
    // A call after the label is gone has to be ignored, as it is when no label was ever set.
    spy7busy(spy7::kRead);
}

TEST(Spy, Screenshot)
{
    forms::testing::app();
    forms::Form f(QStringLiteral("Znak pracy"));
    f.move(0, 0, 3000, 1200);
    // The four states stand side by side. A label keeps its last look when the sign moves to the
    // next one, which is why one picture can show them all.
    const QString symbols[] = {spy7::kIdle, spy7::kRead, spy7::kDde, spy7::kGrid};
    std::vector<forms::Label*> signs;
    for (int i = 0; i < 4; ++i) {
        auto* l = f.add<forms::Label>(QStringLiteral("Spy"), i);
        // The left edges are 120, 720, 1320 and 1920; with a width of 360 this leaves a gap of 240
        // between signs.
        l->move(120 + i * 600, 240, 360, 360);
        l->setFontSize(14);
        l->setAlignment(2);
        signs.push_back(l);
    }
    f.show();
    for (int i = 0; i < 4; ++i) {
        spy7setLabel(signs[i]);
        // Index 0 goes through spy7idle, index 3 through spy7work and the two between through
        // spy7busy, so all three entry points are drawn.
        if (i == 0)
            spy7idle();
        else if (i == 3)
            spy7work(nullptr, symbols[i]);
        else
            spy7busy(symbols[i]);
    }
    forms::testing::processEvents();
    EXPECT_FALSE(forms::testing::saveScreenshot(f, QStringLiteral("spy_states")).isEmpty());
}

} // namespace
