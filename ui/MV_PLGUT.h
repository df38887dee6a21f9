#pragma once
// Reaching another program's DDE endpoint: test that it runs (and start it), link a
// label of this program's endpoint to one of its items, send it a command, poke a value
// through a linked label. The other program is named by its program name, its DDE
// application; its topic is "PlugT" (the report manager's print topic "DDETalk").
// Nothing here shows a message: callers decide what a failure means.

#include <QString>
#include <cstdint>

namespace forms {
class Label;
}

// The program folder, where the programs of the suite stand (by default the folder of
// the running executable).
void pl7setProgramFolder(const QString& folder);
QString pl7programFolder();

// Tests the presence of program's endpoint. Flags: 0 or less one attempt; 2 start the
// program file of the program folder once when the attempt fails, then try again; 4
// after a start the next failure ends the attempts. Without 4 the repetitions are
// bounded (10 attempts 100 ms apart).
void pl7connect(const QString& program, std::int16_t flags);
// Whether the last pl7connect found the program.
bool pl7connected();
QString pl7connectedProgram();
// Links label to item of the tested program's topic "PlugT" ("DDETalk") in notify mode;
// false when not connected or on any error.
bool pl7linkItem(forms::Label& label, const QString& item);
bool pl7linkTalk(forms::Label& label, const QString& item);
// Executes command on program's topic "PlugT"; the answer arrives in the endpoint's
// TalkSlave. Silent: any failure only shows the idle sign.
void pl7sendCommand(const QString& program, const QString& command);
// Pokes text through an already linked label; false when not connected, when text is
// blank, and on any error.
bool pl7poke(forms::Label& label, const QString& text);

// Waits up to ms (suite clock, events processed) for application|topic to answer.
bool pl7waitForServer(const QString& application, const QString& topic, int ms);

void pl7resetForTests();
