// Forms: Controls in design order, control arrays, geometry in twips, the key
// preview, focus events, Show/Hide/Unload and their events.

#include "platform/forms/tests/test_forms.h"

#include <QApplication>
#include <QMenuBar>
#include <QTimer>

using namespace forms;
using forms::testing::EventLog;
using forms::testing::EventRecorder;
using forms::testing::FormDriver;
using forms::test::FormsTest;
using forms::test::str;

namespace {

// A form with a known design order: a title label, the array Pole(0..3), a frame
// with a check box, and a button.
class SampleForm : public Form {
public:
  SampleForm() : Form(QStringLiteral("Sample")) {
    for (int i = 0; i < 4; ++i) {
      pole[i] = add<TextBox>(QStringLiteral("Pole"), i);
      pole[i]->move(1500, 300 + 400 * i, 3000, 285);
      pole[i]->setTag(QStringLiteral("CX<C %1,0,0,0,0,0>").arg(i + 1));
    }
    ramka->move(120, 2000, 4000, 900);
    znacznik->move(120, 240, 2000, 255);
    ok->move(120, 3000, 1215, 375);
    ok->setCaption(QStringLiteral("OK"));
  }
  Label* tytul = add<Label>(QStringLiteral("Tytul"));
  TextBox* pole[4] = {};
  Frame* ramka = add<Frame>(QStringLiteral("Ramka"));
  CheckBox* znacznik = add<CheckBox>(QStringLiteral("Znacznik"), ramka);
  CommandButton* ok = add<CommandButton>(QStringLiteral("OK"));
};

} // namespace

TEST_F(FormsTest, ControlsWalkInDesignOrder) {
  SampleForm f;
  QStringList names;
  for (Control* c : f.controls()) names << c->displayName();
  EXPECT_EQ(str(names.join(' ')), "Tytul Ramka Znacznik OK Pole(0) Pole(1) Pole(2) Pole(3)")
      << "members initialised in the class body come before the constructor's";
  ASSERT_EQ(f.controlCount(), 8);
  EXPECT_EQ(f.controls()[0], f.tytul);
  EXPECT_EQ(&f.znacznik->parentForm(), &f);
  EXPECT_EQ(f.znacznik->container(), f.ramka);
}

TEST_F(FormsTest, ControlArrayIsAddressedByIndex) {
  SampleForm f;
  for (int i = 0; i < 4; ++i) {
    Control* c = f.control(QStringLiteral("pole"), i);  // names ignore case
    ASSERT_NE(c, nullptr) << i;
    EXPECT_EQ(c, f.pole[i]);
    EXPECT_EQ(c->index(), i);
    EXPECT_EQ(str(c->tag()), str(QStringLiteral("CX<C %1,0,0,0,0,0>").arg(i + 1)));
  }
  EXPECT_EQ(f.control(QStringLiteral("Pole")), nullptr) << "an array needs an index";
  EXPECT_EQ(f.control(QStringLiteral("Pole"), 4), nullptr);
  EXPECT_EQ(f.tytul->index(), -1);
  const auto arr = f.controlArray(QStringLiteral("POLE"));
  ASSERT_EQ(arr.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(arr[i]->index(), i);
  EXPECT_EQ(f.get<TextBox>(QStringLiteral("Pole"), 2), f.pole[2]);
  EXPECT_EQ(f.get<Label>(QStringLiteral("Pole"), 2), nullptr);
}

TEST_F(FormsTest, DuplicateControlIsAProgrammingError) {
  SampleForm f;
  EXPECT_THROW(f.add<TextBox>(QStringLiteral("Pole"), 1), std::logic_error);
  EXPECT_THROW(f.add<TextBox>(QStringLiteral("tytul")), std::logic_error);
  EXPECT_THROW(f.add<TextBox>(QStringLiteral("Tytul"), 0), std::logic_error);
  EXPECT_EQ(f.controlCount(), 8);
}

TEST_F(FormsTest, RunTimeElementCopiesTheLowestElement) {
  SampleForm f;
  f.pole[0]->setMaxLength(7);
  f.pole[0]->setText(QStringLiteral("abc"));
  Control* c = f.loadElement(QStringLiteral("Pole"), 4);
  ASSERT_NE(c, nullptr);
  auto* t = dynamic_cast<TextBox*>(c);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->index(), 4);
  EXPECT_FALSE(t->visible()) << "a loaded element starts hidden";
  EXPECT_EQ(t->maxLength(), 7);
  EXPECT_EQ(str(t->tag()), "CX<C 1,0,0,0,0,0>");
  EXPECT_EQ(t->left(), 1500);
  EXPECT_EQ(t->width(), 3000);
  EXPECT_EQ(f.controls().back(), c);
  EXPECT_EQ(f.loadElement(QStringLiteral("Pole"), 4), nullptr) << "index taken";
  EXPECT_EQ(f.loadElement(QStringLiteral("Tytul"), 1), nullptr) << "not an array";
  EXPECT_FALSE(f.unloadElement(QStringLiteral("Pole"), 0)) << "design-time element";
  EXPECT_TRUE(f.unloadElement(QStringLiteral("Pole"), 4));
  EXPECT_EQ(f.control(QStringLiteral("Pole"), 4), nullptr);
  EXPECT_EQ(f.controlCount(), 8);
}

TEST_F(FormsTest, GeometryInTwips) {
  SampleForm f;
  EXPECT_EQ(Screen::twipsPerPixelX(), 15);
  EXPECT_EQ(Screen::twipsPerPixelY(), 15);
  f.tytul->move(1500, 300, 3000, 255);
  const QRect g = f.tytul->widget()->geometry();
  EXPECT_EQ(g.x(), 100);
  EXPECT_EQ(g.y(), 20);
  EXPECT_EQ(g.width(), 200);
  EXPECT_EQ(g.height(), 17);
  EXPECT_EQ(f.tytul->left(), 1500);
  EXPECT_EQ(f.tytul->top(), 300);
  EXPECT_EQ(f.tytul->width(), 3000);
  EXPECT_EQ(f.tytul->height(), 255);
  f.tytul->setLeft(3000);
  EXPECT_EQ(f.tytul->widget()->x(), 200);
  EXPECT_EQ(f.tytul->top(), 300);
  // Inside a frame the coordinates are the frame's.
  EXPECT_EQ(f.znacznik->left(), 120);
  EXPECT_EQ(f.znacznik->widget()->mapTo(f.ramka->widget(), QPoint(0, 0)), QPoint(8, 16));
  // The form's size.
  f.move(1500, 1500, 6000, 4500);
  f.show();
  EXPECT_EQ(f.width(), 6000);
  EXPECT_EQ(f.height(), 4500);
  EXPECT_EQ(f.scaleWidth(), Screen::toTwipsX(f.client()->width()));
  EXPECT_EQ(f.scaleHeight(), Screen::toTwipsY(f.client()->height()));
  EXPECT_LT(f.scaleWidth(), 6000) << "the border is outside the scale area";
  EXPECT_EQ(f.left(), 1500);
  // A menu bar takes its height from the scale area.
  const int before = f.scaleHeight();
  f.add<Menu>(QStringLiteral("mnuPlik"))->setCaption(QStringLiteral("&Plik"));
  f.move(f.left(), f.top(), f.width(), f.height());
  EXPECT_EQ(f.height(), 4500);
  EXPECT_EQ(f.scaleHeight(), before - Screen::toTwipsY(f.menuBar()->height()));
  EXPECT_EQ(Screen::width(), QApplication::primaryScreen()->geometry().width() * 15);
}

TEST_F(FormsTest, ShowRaisesLoadResizeActivateThenGotFocus) {
  SampleForm f;
  EventLog log;
  EventRecorder rec(f, log);
  f.show();
  ASSERT_GE(log.entries().size(), 4) << str(log.joined());
  EXPECT_EQ(str(log.entries().mid(0, 4).join(" | ")),
            "Sample.Load | Sample.Resize | Sample.Activate | Znacznik.GotFocus")
      << str(log.joined());
  EXPECT_EQ(Screen::activeForm(), &f);
  EXPECT_EQ(f.activeControl(), f.znacznik) << "the first in TabIndex order";
  EXPECT_EQ(Screen::activeControl(), f.znacznik);
  log.clear();
  forms::testing::processEvents(50);
  EXPECT_EQ(log.entries().size(), 0) << "nothing arrives later: " << str(log.joined());
}
