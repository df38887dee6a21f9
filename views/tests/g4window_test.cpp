// A table window over 10 000 documents: what a user sees (screenshot), and a change
// made by another workstation shown after a refresh.
#include "views/tests/views_fixture.h"

#include <QFile>

namespace {

using viewstest::docNumber;
using viewstest::Peer;
using viewstest::TableWindow;
using viewstest::ViewsTest;

class WindowTest : public ViewsTest { };

TEST_F(WindowTest, TenThousandDocumentsScreenshot)
{
    // The second argument marks record 4 deleted, which is why row 4 has a picture below and row 5
    // has none.
    const dbHndl h = makeDocs(10000, true);
    declareDocs(h, 1, 1);
    u4addRange(h, 1, QStringLiteral("Wszystkie dokumenty"), QString(), 0, QString(), 0, QString(), QString());
    u4addFilter(h, 1, QStringLiteral("Bez filtra"), QString());
    TableWindow& w = showWindow();
    st7init(w.status, 0, 1, 2, -1, -1, -1);
    int l = -1, tp = -1, wd = -1, ht = -1;
    st7move(l, tp, wd, ht);
    // An end column below the start column leaves the status grid with nothing selected.
    w.status->setSelStartCol(1);
    w.status->setSelEndCol(0);
    spy7setLabel(w.sign);
    std::int16_t def = 1;
    const g4tHandle t = u4paintTable(h, w.grid[0], def, 1);
    ASSERT_EQ(t, 1);
    g4syncSkipBar(t, w.skip[0]);
    {
        G4Suppress s(1);
        w.grid[0]->setRow(3);
    }
    // The cursor was moved under G4Suppress, so the row is highlighted by an explicit call.
    g4selectRow(t);
    forms::testing::processEvents();
    EXPECT_EQ(cell(4, 0), QStringLiteral("4"));
    EXPECT_TRUE(hasPicture(4, 1));
    EXPECT_FALSE(hasPicture(5, 1));
    EXPECT_EQ(w.sign->caption(), spy7::kIdle);
    const QString png = forms::testing::saveScreenshot(w, QStringLiteral("views_table_window"));
    // An empty path means that no picture was saved, so the test stops before looking for the
    // file.
    ASSERT_FALSE(png.isEmpty());
    EXPECT_TRUE(QFile::exists(png));
}

TEST_F(WindowTest, AChangeFlushedByAnotherWorkstationShowsAfterRefresh)
{
    const dbHndl h = makeDocs(50);
    declareDocs(h);
    const g4tHandle t = paintDocs(h);
    ASSERT_EQ(cell(5, 1), docNumber(5));
    Peer peer;
    ASSERT_EQ(peer.ask("open " + tables.folder() + "/DOCS"), QStringLiteral("1"));
    // The other workstation writes field 2 of record 5.
    ASSERT_EQ(peer.ask(QStringLiteral("put 5 2 Nowy Kontrahent")), QStringLiteral("0"));
    // The grid still shows the text it was painted with. This check proves that the new name below
    // comes from g4refresh and not from the write itself.
    EXPECT_NE(cell(5, 2), QStringLiteral("Nowy Kontrahent"));
    g4refresh(t);
    EXPECT_EQ(cell(5, 2), QStringLiteral("Nowy Kontrahent"));
    // A row whose record did not change reads the same after the refresh.
    EXPECT_EQ(cell(1, 1), docNumber(1));
}

} // namespace
