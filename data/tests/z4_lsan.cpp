// Qt and the font libraries below it keep caches for the life of the process once a
// window has been shown; they are not leaks of ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\nleak:libQt6Gui\nleak:libQt6Widgets\nleak:libQt6Core\nleak:libdbus\nleak:libglib\n";
}
