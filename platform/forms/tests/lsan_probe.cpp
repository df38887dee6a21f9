// A program with a deliberate leak inside a timer handler: the test lsan_timer_leak runs
// it and passes only when the leak check reports that leak (its stack runs through Qt's
// event loop, which the suppressions must not hide).
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/testing/formtester.h"

#include <QApplication>
#include <cstdio>

namespace {

char* volatile lost = nullptr;

__attribute__((noinline)) void leakInTimerHandler()
{
    lost = new char[4711];
    lost[0] = 1;
    lost = nullptr; // the only pointer to it is gone
}

} // namespace

int main()
{
    QApplication& app = forms::testing::app();
    forms::Form f(QStringLiteral("Sonda"));
    auto* t = f.add<forms::Timer>(QStringLiteral("Zegar"));
    t->onTimer = [&] {
        t->setEnabled(false);
        leakInTimerHandler();
        app.quit();
    };
    t->setInterval(1);
    app.exec();
    std::puts("timer ran");
    return 0;
}
