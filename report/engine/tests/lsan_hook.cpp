// Qt's font database keeps fontconfig's caches for the life of the process; the leak
// check at exit is told so (the list of cmake/lsan.supp, built into the test binary).
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\nleak:libQt6Gui\nleak:libQt6Widgets\nleak:libQt6Core\n"
           "leak:libdbus\nleak:libglib\n";
}
