// A sample table window: a grid with headings, a right-aligned money column, the
// current row highlighted and a cell picture, a masked date box and a panel with a
// gauge at 40 %, saved as build/<preset>/screenshots/forms_table.png for a person
// to look at.

#include "platform/forms/grid.h"
#include "platform/forms/maskedit.h"
#include "platform/forms/panel3d.h"
#include "platform/forms/tests/test_forms.h"

#include <QImage>
#include <QPainter>

using namespace forms;
using forms::test::FormsTest;

namespace {

// A red cross on a transparent ground, so the cell's own colour shows around it.
QPixmap deletedMark()
{
    QPixmap p(11, 11);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(200, 0, 0), 2));
    g.drawLine(2, 2, 9, 9);
    g.drawLine(9, 2, 2, 9);
    return p;
}

// A table window filled entirely in its constructor. The grid is worked through a current cell:
// setRow() and setCol() choose it, and setText() and setPicture() then act on it, so the order of
// these calls matters.
class TableWindow : public Form {
public:
    TableWindow() : Form(QStringLiteral("MVTblFrm"))
    {
        setCaption(QStringLiteral("Dokumenty sprzedaży – styczeń 1997"));
        move(0, 0, 9000, 5700);
        panel->move(0, 0, 8880, 4500);
        panel->setBevelOuter(2);
        etData->setCaption(QStringLiteral("&Data wystawienia:"));
        etData->move(4560, 4680, 1500, 255);
        data->move(6120, 4650, 1200, 300);
        // After C++ has read the string, each dot has a backslash before it and stands for itself.
        // The eight digits given next fill the eight # places, and the text reads back as
        // 01.01.1997.
        data->setMask(QStringLiteral("##\\.##\\.####"));
        data->setText(QStringLiteral("01011997"));
        gauge->move(120, 4650, 4200, 300);
        gauge->setBevelOuter(1);
        gauge->setFloodType(1);
        gauge->setFloodPercent(40);

        grid->move(60, 60, 8760, 4380);
        grid->setCols(6);
        grid->setFixedCols(1);
        grid->setColWidth(0, 5); // the record number, hidden
        grid->setColWidth(1, 1200);
        grid->setColWidth(2, 3000);
        grid->setColWidth(3, 1200);
        grid->setColWidth(4, 1700);
        // Wider than the whole grid, so this column fills whatever space is left on the right.
        grid->setColWidth(5, 15000);
        // Leaves just the heading row, row 0, so that the items added later follow it from row 1.
        grid->setRows(1);
        grid->setRow(0);
        const char* heads[] = {"Rec.", "Numer", "Kontrahent", "Data", "Wartość brutto", ""};
        for (int c = 0; c < 6; ++c) {
            grid->setCol(c);
            grid->setText(QString::fromUtf8(heads[c]));
            grid->setFixedAlignment(c, 2);
        }
        grid->setColAlignment(3, 2);
        grid->setColAlignment(4, 1);
        // Tabs part the columns. The first field is the hidden record number, and the sixth column
        // gets no text.
        const char* rows[] = {
            "1\tFV 1/97\tPrzedsiębiorstwo Handlowe „Żuraw”\t02.01.1997\t1 518,51",
            "2\tFV 2/97\tHurtownia Spożywcza Łódź\t02.01.1997\t245,00",
            "3\tPA 17/97\tSprzedaż detaliczna\t03.01.1997\t12,30",
            "4\tFV 3/97\tZakład Usług Ślusarskich\t07.01.1997\t10 400,00",
            "5\tKF 1/97\tGminna Spółdzielnia „Samopomoc Chłopska”\t08.01.1997\t-86,10",
            "6\tFV 4/97\tPiekarnia Źdźbło\t09.01.1997\t1 002,99",
            "7\tFV 5/97\tAuto-Części Gdańsk\t13.01.1997\t3 333,33",
            "8\tPA 18/97\tSprzedaż detaliczna\t14.01.1997\t7,99",
        };
        for (const char* r : rows) grid->addItem(QString::fromUtf8(r));
        // Blank rows below the eight documents: together with the heading the grid has 1 + 8 + 12
        // = 21 rows.
        for (int i = 0; i < 12; ++i) grid->addItem(QString());
        // The fourth document is marked deleted: its cells carry the mark.
        grid->setRow(4);
        // Columns 1 to 4 hold the visible data; the hidden number and the empty last column get no
        // mark.
        for (int c = 1; c < 5; ++c) {
            grid->setCol(c);
            grid->setPicture(deletedMark());
        }
        // The current row, highlighted whole.
        grid->setRow(2);
        grid->setCol(2);
        // Start and end are the same row, and columns 1 to 5 leave out just the hidden one. The
        // highlighted row is the second document.
        grid->setSelStartRow(2);
        grid->setSelEndRow(2);
        grid->setSelStartCol(1);
        grid->setSelEndCol(5);
    }

    // The panel must stand above the grid, since the grid's initializer takes it as container. The
    // gauge, label and date box lie on the form itself.
    Panel3D* panel = add<Panel3D>(QStringLiteral("Panel"), 1);
    Grid* grid = add<Grid>(QStringLiteral("DTable"), 1, panel);
    Panel3D* gauge = add<Panel3D>(QStringLiteral("iFlood"));
    Label* etData = add<Label>(QStringLiteral("EtData"));
    MaskEdBox* data = add<MaskEdBox>(QStringLiteral("Data"));
};

} // namespace

// Saves the window and checks a few pixels of the file, so a blank or half-painted picture does
// not pass.
TEST_F(FormsTest, TableWindowScreenshot)
{
    TableWindow f;
    f.show();
    // Lets the window finish its pending work before the picture is taken.
    forms::testing::settle();
    const QString path = forms::testing::saveScreenshot(f, QStringLiteral("forms_table"));
    ASSERT_FALSE(path.isEmpty());
    std::printf("screenshot: %s\n", qPrintable(path));
    const QImage img(path);
    ASSERT_FALSE(img.isNull());
    // The highlighted row, the gauge's fill and the date box's text are in the picture.
    Grid& g = *f.grid;
    // Column and row positions are in twips inside the grid, so they are turned into pixels, with
    // 1 added for the border. The last 3 and 2 step into the cell's corner, clear of its text.
    const QPoint inRow = g.widget()->mapTo(
        f.window(), QPoint(1 + Screen::toPixelsX(g.colPos(3)) + 3, 1 + Screen::toPixelsY(g.rowPos(2)) + 2));
    EXPECT_EQ(img.pixelColor(inRow), toQColor(sysColor::Highlight));
    // The gauge is 4200 / 15 = 280 pixels wide, so 40 % reaches to about 110, and the point 20
    // from the left is well inside the fill.
    const QPoint inGauge = f.gauge->widget()->mapTo(f.window(), QPoint(20, 10));
    EXPECT_EQ(img.pixelColor(inGauge), QColor(0, 0, 255));
    EXPECT_EQ(f.data->text().toStdString(), "01.01.1997");
}
