// Prints the suite clock's date and time as a freshly started program sees it.
#include "platform/system/sysclock.h"

#include <cstdio>

int main()
{
    std::printf("%s\n", sysclock::now().toString(Qt::ISODate).toLatin1().constData());
    return 0;
}
