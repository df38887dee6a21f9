#pragma once
// The suite manager's settings steps and timed actions: the data sets and bar options of
// its settings, the first run, the delayed start of the report manager and the daily
// index rebuild.
//
//   sh4ArmReportDesk();                   // after the start, a login, a data-set switch
//   sh4ArmReindex(sh4.reindexTime);       // after the start and when the options are saved

#include <QString>
#include <QStringList>
#include <cstdint>

// The suite manager's run state.
struct sh4State {
    QString dataSets[11]; // 1 ... 10 (name, data folder, index folder)
    std::int32_t balloonDelay = 0;
    int reportDelay = 5; // seconds, 0 ... 60, 0 never
    QString reindexTime; // "HH:MM" or empty
    bool menuShown = true;
    bool iconsShown = true;
    bool fullWidth = true;
    bool iconPanelOpen = false;
    int firstIcon = 0; // the first application icon not on the bar
    int iconCount = 10;
    bool alwaysOnTop = false;
    bool shutDown = false; // kept and written; the end never shuts the machine down
    bool firstRun = false;
    bool reindexDone = false;
    QString baseCaption;
};
extern sh4State sh4;

// The first data set text written when the key is missing.
extern const char* const kSh4FirstDataSetHint;
// The environment hint a started program reads for its first window state.
inline constexpr const char* kSh4WindowHint = "SUITE_START_WINDOW";

void sh4ReadSettings();
void sh4ReadBarOptions();
void sh4WriteBarOptions(const QString& path);
void sh4FirstRun();
// Platform step without a counterpart here: nothing is changed on the machine.
void sh4SetLocale();
QString sh4DataSetName();

void sh4ArmReportDesk();
// The delayed start taken back: an end or a change of user is announced, and a report manager
// started inside its wait would serve the next login with the previous one's folders.
void sh4DisarmReportDesk();
void sh4ArmReindex(const QString& time);
// The rebuild timer's tick for the set hour and minute.
void sh4ReindexTick(int hour, int minute);
// Event 120's first stage: "LOAD_RDESK" and "REINDEX_TIME,h,m".
void sh4TimedAction(const QString& action);

// Starts a program of the program folder detached, with the window hint in its environment
// ("normal", "normal-nofocus", "minimised-nofocus"); false when it is missing or did not start.
bool sh4startProgram(const QString& name, const QStringList& args, const QString& hint, qint64* pid = nullptr);

void sh4resetForTests();
