// A table window in a host built as the goods program is: neither pockets, bound forms nor
// memory grids installed (their prefixes and hooks left empty). A pocket's Tag does nothing
// when clicked, and a memory table's refill from the quick-choice list reads nothing: the
// grid stays as it was.

#include "views/fwviews.h"
#include "views/g4fastlist.h"
#include "views/t2commands.h"
#include "views/tabledefs.h"
#include "views/tests/g4ev_fixture.h"

#include "ui/fwstart.h"

namespace {

using namespace viewstest;

class GoodsHost : public EventsTest {
protected:
    void SetUp() override
    {
        firstGrid = 1;
        EventsTest::SetUp();
        t2resetForTests();
        g4fastListResetForTests();
        // The fixture's stand-in for the memory grids goes: this host has none.
        g4hooks().g7beginRowEdit = nullptr;
        fw7install({fw7NoPockets, fw7Grids, fw7CellEditor, fw7TableCommands, fw7FollowSteps});
    }
    QStringList rows()
    {
        QStringList all;
        for (int r = 1; r < g()->rows(); ++r) {
            QStringList line;
            for (int c = 0; c < g()->cols(); ++c) line << cell(r, c);
            all << line.join(QLatin1Char('|'));
        }
        return all;
    }
};

} // namespace

TEST_F(GoodsHost, PocketTagsDoNothingAndMemoryTablesRefillNothing)
{
    EXPECT_FALSE(fw7installed("G7MEMORY"));
    EXPECT_FALSE(g4hooks().g7readTable);
    TableWindow& w = showWindow();
    auto* pocket = w.add<forms::Image>(QStringLiteral("Pocket"));
    pocket->setTag(QStringLiteral("FP<C 1><H 5>"));
    pocket->move(3000, 5280, 600, 300);
    pocket->setVisible(true);
    auto* filters = w.add<forms::Image>(QStringLiteral("Filtry"));
    filters->setTag(QStringLiteral("F<C=FILTER>"));
    filters->move(3700, 5280, 600, 300);
    filters->setVisible(true);
    fr7wireControl(*pocket);
    fr7wireControl(*filters);
    open(12, kMemory);
    st7init(window->status, 0, 1, 2, -1, -1, -1);
    u4addFilter(h, 1, QStringLiteral("Duże"), QStringLiteral("AMT > 100"));
    fillMemory(6);
    const QStringList before = rows();
    ASSERT_EQ(before.first().section(QLatin1Char('|'), 1, 1), docNumber(1));

    // The pocket: no event, no window, nothing changed.
    events.clear();
    driver->clickAt(driver->placeOf(QStringLiteral("Pocket")));
    EXPECT_EQ(events.size(), 0u);
    EXPECT_EQ(rows(), before);

    // The filter chosen from the list: the program agrees (event 109), the memory table's
    // rows are not read again, the grid keeps them.
    driver->clickAt(driver->placeOf(QStringLiteral("Filtry")));
    auto* list = window->get<forms::ListBox>(QStringLiteral("FastList"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->listCount(), 1);
    driver->clickItem(QStringLiteral("FastList"), -1, 0);
    forms::testing::settle();
    EXPECT_EQ(count(EVNT_FILTER_APPLY), 1);
    EXPECT_EQ(count(EVNT_G7_LOAD_BEGIN), 0);
    EXPECT_EQ(rows(), before);
}
