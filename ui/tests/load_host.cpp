// Shows the splash, clicks its panel and reports what follows: the process must end at
// once, printing neither "AFTER" nor "APPEND".

#include <QWidget>

#include "ui/LoadForm.h"
#include "ui/MV_EVENT.h"

#include "platform/forms/testing/formtester.h"

#include <cstdio>

namespace {

void say(const char* line)
{
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int main()
{
    forms::testing::app();
    registerProgram([](int16&, int16&, int16&, int16& result) { result = 0; }, [] { say("APPEND"); });
    LoadStart(1);
    forms::testing::processEvents();
    say("SHOWN");
    forms::testing::FormDriver(loadForm()).click(QStringLiteral("Panel"), 0);
    say("AFTER");
    appEnd();
    return 3;
}
