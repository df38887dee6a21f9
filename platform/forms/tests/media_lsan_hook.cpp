// The list of lsan_hook.cpp, and the media backend: FFmpeg's option dictionaries
// that Qt's FFmpeg plugin keeps for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\nleak:libQt6Gui\nleak:libQt6Widgets\nleak:libQt6Core\n"
           "leak:libdbus\nleak:libglib\nleak:libavutil\nleak:libavformat\nleak:libavcodec\n"
           "leak:libffmpegmediaplugin\nleak:libQt6Multimedia\nleak:libpulse\n";
}
