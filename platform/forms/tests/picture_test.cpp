// Picture boxes keep what is drawn on them; images show pictures.

#include "platform/forms/tests/test_forms.h"

#include <QLabel>
#include <QPainter>

using namespace forms;
using forms::test::FormsTest;
using forms::test::str;

namespace {
// Counts the pixels in r that differ from the background, so blurred edges of letters count too.
// QRect's bottom and right are the last rows and columns inside it, hence <=. The rectangle must
// lie within the image.
int inkPixels(const QImage& img, const QRect& r, const QColor& bg)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (img.pixelColor(x, y) != bg) ++n;
    return n;
}
} // namespace

// Draws in twips and checks in pixels, at 15 twips to a pixel. The current point is checked along
// with the picture, because print() starts from it.
TEST_F(FormsTest, PictureBoxDrawsLinesBoxesAndText)
{
    Form f(QStringLiteral("F"));
    auto* p = f.add<PictureBox>(QStringLiteral("Wykres"));
    p->move(0, 0, 3000, 1500);
    p->setBackColor(rgb(255, 255, 255));
    // Without a border the inner size equals the outer one, so 3000 x 1500 twips give an image of
    // exactly 200 x 100 pixels.
    p->setBorderStyle(0);
    EXPECT_EQ(p->scaleWidth(), 3000);
    EXPECT_EQ(p->scaleHeight(), 1500);
    // In pixels the box runs from 10, 10 to 50, 40, so the probe at 20, 20 is inside it. The
    // current point moves to the end of the line.
    p->line(150, 150, 750, 600, rgb(255, 0, 0), PictureBox::LineKind::FilledBox);
    EXPECT_EQ(p->currentX(), 750);
    EXPECT_EQ(p->currentY(), 600);
    // 1200 / 15 puts this line on pixel row 80.
    p->line(0, 1200, 2985, 1200, rgb(0, 0, 255));
    QImage img = p->image();
    EXPECT_EQ(img.size(), QSize(200, 100));
    EXPECT_EQ(img.pixelColor(20, 20), QColor(255, 0, 0));
    EXPECT_EQ(img.pixelColor(100, 80), QColor(0, 0, 255));
    EXPECT_EQ(img.pixelColor(150, 20), QColor(255, 255, 255));
    // Text at CurrentX/CurrentY, then one line down.
    p->setCurrentX(1500);
    p->setCurrentY(0);
    p->print(QStringLiteral("Zażółć"));
    // print() ends the line: back to the left edge and down by one text height. With false as
    // second argument, below, it stays behind the last letter.
    EXPECT_EQ(p->currentX(), 0);
    EXPECT_EQ(p->currentY(), p->textHeight());
    EXPECT_GT(p->textWidth(QStringLiteral("Zażółć")), p->textWidth(QStringLiteral("Za")));
    img = p->image();
    // The text began at 1500 / 15 = 100 pixels. Its exact shape depends on the font, so the check
    // asks for a minimum of ink.
    EXPECT_GT(inkPixels(img, QRect(100, 0, 90, Screen::toPixelsY(p->textHeight())), Qt::white), 20);
    p->print(QStringLiteral("a"), false);
    EXPECT_EQ(p->currentX(), p->textWidth(QStringLiteral("a")));
    // Cls clears the drawing.
    p->cls();
    // Clearing also takes the current point back to the top.
    EXPECT_EQ(p->currentY(), 0);
    img = p->image();
    EXPECT_EQ(inkPixels(img, img.rect(), Qt::white), 0);
}

// Draws before the form is shown, then hides, shows and enlarges the box; the drawing must survive
// each step.
TEST_F(FormsTest, PictureBoxDrawingPersistsThroughHideAndGrowth)
{
    Form f(QStringLiteral("F"));
    auto* p = f.add<PictureBox>(QStringLiteral("Obraz"));
    p->setBorderStyle(0);
    p->move(0, 0, 1500, 1500);
    p->setBackColor(rgb(255, 255, 255));
    p->pset(300, 300, rgb(0, 128, 0));
    p->line(0, 0, 1485, 0, rgb(0, 0, 0));
    f.show();
    p->setVisible(false);
    p->setVisible(true);
    // The box grows from 100 x 100 to 200 x 200 pixels, and the old drawing has to keep its place
    // from the top left corner.
    p->move(0, 0, 3000, 3000);
    forms::testing::processEvents();
    const QImage img = p->image();
    EXPECT_EQ(img.size(), QSize(200, 200));
    EXPECT_EQ(img.pixelColor(20, 20), QColor(0, 128, 0));
    EXPECT_EQ(img.pixelColor(50, 0), QColor(0, 0, 0));
    // And what the window shows is the same.
    const QImage shown = p->widget()->grab().toImage();
    EXPECT_EQ(shown.pixelColor(20, 20), QColor(0, 128, 0));
}

// Tells the picture of the box, which clearing keeps, from a picture painted on it, which clearing
// removes. Both have the same colour, so the position decides which one a probe meets.
TEST_F(FormsTest, PictureBoxPicturesAndChildren)
{
    Form f(QStringLiteral("F"));
    auto* p = f.add<PictureBox>(QStringLiteral("Panel"));
    p->setBorderStyle(0);
    p->move(0, 0, 3000, 1500);
    QPixmap pic(20, 10);
    pic.fill(QColor(10, 200, 30));
    p->setPicture(pic);
    // Painted at twice its size, it covers pixels 100 to 139 across and 50 to 69 down: 130, 60 is
    // inside and 145, 75 outside.
    p->paintPicture(pic, 1500, 750, 600, 300);
    QImage img = p->image();
    EXPECT_EQ(img.pixelColor(5, 5), QColor(10, 200, 30)) << "the picture";
    EXPECT_EQ(img.pixelColor(130, 60), QColor(10, 200, 30)) << "drawn 40 x 20 at 100,50";
    EXPECT_NE(img.pixelColor(145, 75), QColor(10, 200, 30));
    p->cls();
    img = p->image();
    EXPECT_EQ(img.pixelColor(5, 5), QColor(10, 200, 30)) << "Cls keeps the picture";
    EXPECT_NE(img.pixelColor(130, 60), QColor(10, 200, 30));
    // A picture box contains controls.
    auto* t = f.add<TextBox>(QStringLiteral("Wewnatrz"), p);
    t->move(150, 150, 1500, 285);
    EXPECT_EQ(t->widget()->parentWidget(), p->widget());
    EXPECT_EQ(t->container(), p);
    EXPECT_FALSE(p->loadPicture(QStringLiteral("/nie/ma/takiego.bmp")));
    // The failed load leaves the earlier picture in place.
    EXPECT_EQ(p->picture().size(), QSize(20, 10));
}

// Without stretching the control follows its picture: 32 pixels * 15 = 480 twips wide. With
// stretching it keeps the size it is given and the picture is scaled.
TEST_F(FormsTest, ImageShowsItsPicture)
{
    Form f(QStringLiteral("F"));
    auto* im = f.add<Image>(QStringLiteral("Ikona"));
    QPixmap pic(32, 16);
    pic.fill(Qt::red);
    im->setPicture(pic);
    EXPECT_EQ(im->width(), 32 * 15) << "without Stretch the image takes the picture's size";
    EXPECT_EQ(im->height(), 16 * 15);
    im->setStretch(true);
    im->move(0, 0, 1500, 1500);
    EXPECT_EQ(im->width(), 1500);
    // The cast is unchecked and relies on the image control being built on a QLabel.
    auto* label = static_cast<QLabel*>(im->widget());
    EXPECT_TRUE(label->hasScaledContents());
    EXPECT_FALSE(im->canTakeFocus());
}
