#pragma once
// The program's DDE endpoint: the hidden form PlugFrm serves the topic "PlugT" under the
// program's application name (its file name). Its labels are the topic's items:
//   Plug        presence test (as a client: the test of another program, MV_PLGUT)
//   HotLine     notify link to the suite manager's HotLine (its broadcast "THEEND");
//               in the suite manager itself the source of that broadcast; in a service
//               program (plugSetServiceProgram) linked to the suite manager's ServiceLine
//   ServiceLine in the suite manager the broadcast to the service programs (the report
//               manager, the tip server), made once the user's programs have ended
//   TalkMaster  the answer of the last command carried out
//   TalkSlave   client link for commands sent to another program's TalkMaster
//   FlyHLine    texts other programs poke are carried out as commands
//   flhTalk     client link to the tip server's FlyHLine (MV_FLH1)
//   TeachON     lesson pause: while it reads "2" outgoing commands wait
//   TeachTalk, DDEREL01  no role
// Commands executed on the topic go to EvntLinkExecute: the endpoint carries out its own
// catalogue ("ACTIVATE", "TERMINATE", ...) and hands every other text to the program's
// hook as EVNT_DDE_COMMAND (evntS[0] the command; when the hook answers 0, evntS[1]
// becomes the answer in TalkMaster).
//
//   plugLoad();            // at start-up, before the user is fetched from the suite manager

#include "ui/MV_EVENT.h"

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

#include <QPointer>
#include <QString>
#include <functional>

namespace dde {
class ServerTopic;
}

// What every endpoint form is made of (the tip server's own endpoint too): a topic item,
// a hidden label with its caption as designed; and the topic served: the form's caption
// made the program's application name, `execute` taking the commands executed on it, the
// topic "PlugT" served. Answers the serving topic, or nullptr when it cannot be served
// (the reason on the standard error after `who`).
forms::Label* plugItem(forms::Form& f, const char* name, const char* design);
dde::ServerTopic* plugServe(forms::Form& f, const char* who,
                            std::function<void(const QString& command, int& cancel)> execute);

class PlugFrm : public forms::Form {
    Q_OBJECT
public:
    PlugFrm();

    forms::Label* Plug;
    forms::Label* HotLine;
    forms::Label* ServiceLine;
    forms::Label* TalkMaster;
    forms::Label* TalkSlave;
    forms::Label* FlyHLine;
    forms::Label* flhTalk;
    forms::Label* TeachON;
    forms::Label* TeachTalk;
    forms::Label* DDEREL01;

    // The command interpreter (also for texts poked into FlyHLine); cancel stays 0.
    void EvntLinkExecute(const QString& command, int16& cancel);
    // Whether the hot link to the suite manager's HotLine was made at load and holds.
    bool hotLineLinked() const { return hotLineLinked_; }
    // Whether the topic is served.
    bool serving() const;

private:
    void formLoad();
    void linkExecute(const QString& command, int& cancel);
    void poked(const QString& item, const QString& value);
    void hotLineNotify();
    void hotLineClosed();
    void linkError(int error);

    bool hotLineLinked_ = false;
    bool inHotLine_ = false;
    QString pendingString_;
    QString pendingRow_;
};

// The endpoint (created on first use, never destroyed).
PlugFrm& plugFrm();
// Loads the endpoint: serves its topic and links HotLine to the suite manager.
void plugLoad();
// Marks this program as one of the suite's service programs, before plugLoad: its HotLine
// follows the suite manager's ServiceLine, which announces the end only once the user's
// programs have ended (a print one of them asks for at its end is still served). A close
// the program refuses at that broadcast, or when the suite manager goes, is not told to
// the suite manager as kept: the program finishes its work and ends by itself.
void plugSetServiceProgram(bool service);
// In a service program: the suite manager announced the end to the user's programs
// ("ENDING" on its ServiceLine) and has not yet ended the service programs; what they ask
// for now they ask for at their end.
bool plugSuiteEnding();
// The suite manager's item a program's HotLine follows: "ServiceLine" for a service
// program, else "HotLine".
QString plugSuiteLineItem();
// Whether this program is the suite manager (its file name or title is "SOLVSHELL").
bool plugIsSuiteManager();
// Whether the suite ends for this program: the suite manager's "THEEND" was heard (an end
// of the suite or a change of user) or the suite manager went away. From then on nothing
// is saved: the user logged in may no longer be the one who made the edit.
bool plugSuiteEnds();
// Tells the suite manager that this program's user cancelled the end it announced
// (executes "ENDKEPT,<this program>" on its topic).
void plugTellEndKept();
void plugSuiteEndsResetForTests();

// "SAY_CAPTION" answers the caption of the program's main table window; the table
// windows register where it comes from.
void plugSetCaptionSource(std::function<QString()> source);
