#pragma once
// The launcher and the suite manager's side of the DDE traffic: pgplRun starts a program
// of the program folder or brings a running one forward ("ACTIVATE" on its TalkMaster);
// the user questions and the bar state are answered to other programs; sh4Broadcast
// announces the end of the suite on the HotLine item.
//
//   pgplRun("KASA", PGPL_START | PGPL_REPORT);   // the launcher command "RUN,KASA"
//   sh4Broadcast();                              // "" then "THEEND" on HotLine
//   sh4WaitForPrograms(0);                       // until no program holds HotLine, then the
//                                                // service programs end (30 s at most each)
//   sh4runningPrograms();                        // {"ROZLICZ"}: the programs that still run

#include <QString>
#include <QStringList>
#include <cstdint>

// Launcher flags.
enum : std::int16_t { PGPL_START = 2, PGPL_REPORT = 8, PGPL_QUIET = 16 };

void pgplRun(const QString& program, std::int16_t flags);

// Event 130, first stage: "USERNAME", "USERFULLNAME", "USERACCESS" (exact case) answered in
// evntS(1).
void sh4UserItem();
// Event 130, second stage: "APP_STATE" answered in evntS(1); always 0.
int sh4AppState();

// Sets ServiceLine to "" and then "ENDING" (the service programs told that the end is
// announced), HotLine to "" and then "THEEND"; pending events run. The program that kept
// running against the previous broadcast is forgotten.
void sh4Broadcast();
// After a broadcast: waits, events running, until no program holds a hot link on HotLine or
// a program said that its user kept it running ("ENDKEPT"), at least minMs and at most 30 s
// from the call; then, none left, ends the service programs (sh4EndServices) and waits for
// them, at most 30 s more. Whether none holds a link on either item any more and none was
// kept.
bool sh4WaitForPrograms(int minMs);
// Sets ServiceLine to "ENDING" (through "" unless it reads so): the service programs take
// what they are asked for from now on as asked at the suite's end, and print it before
// they end.
void sh4AnnounceEndToServices();
// The announced end given up (a program kept, the user did not wait, the timed rebuild
// put off): ServiceLine "" again when it read "ENDING".
void sh4EndAnnouncedGivenUp();
// Sets ServiceLine to "" and then "THEEND": the service programs (the report manager, the
// tip server) end, once they have done what they were given.
void sh4EndServices();
// The service programs holding a hot link on ServiceLine now.
int sh4linkedServices();
// "ENDKEPT,<program>" executed by a program whose user cancelled its end after a
// broadcast: the program is noted (event 130, second stage; result 0).
int sh4EndKeptCommand();
// The program (its application name) whose user kept it running since the last broadcast;
// empty when none did.
QString sh4endKeptBy();
// The programs holding a hot link on HotLine now.
int sh4linkedPrograms();
// The names (upper case, as the launcher's "RUN,<name>" has them) of the suite's programs
// running now: the servers of a "<name>|PlugT" topic but the suite manager's own.
QStringList sh4runningPrograms();
// The broadcasts made so far.
int sh4broadcastCount();
