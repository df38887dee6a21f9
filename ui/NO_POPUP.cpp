// The empty twin of the pop-up menu module: programs without pop-up menus link this.
#include "ui/NO_POPUP.h"

void pm7rowClick(QObject* grid, int16 runFlag)
{
    (void)grid;
    (void)runFlag;
}
