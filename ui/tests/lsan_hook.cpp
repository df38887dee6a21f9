// System libraries keep some allocations for the life of the process (fontconfig's
// caches behind Qt's font database). The same list as cmake/lsan.supp, built in so
// that it holds however the test is started.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\nleak:libQt6Gui\nleak:libQt6Widgets\nleak:libQt6Core\n"
           "leak:libdbus\nleak:libglib\n";
}
