#pragma once
// The tip server's own DDE endpoint: the hidden form serving the topic "PlugT" under the
// program's name. A text poked into FlyHLine, and any text executed on the topic, go to
// the command handler as event 130 (the framework endpoint's catalogue of commands does
// not apply here). HotLine follows the suite manager's ServiceLine (its broadcast to the
// service programs, once the user's programs have ended): "THEEND", or a suite manager
// gone, ends the tip server with its settings.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace tips {

class PlugFrm : public forms::Form {
public:
    PlugFrm();

    forms::Label* Plug;
    forms::Label* flhTalk;
    forms::Label* HotLine;
    forms::Label* TalkMaster;
    forms::Label* TalkSlave;
    forms::Label* TeachTalk;
    forms::Label* FlyHLine;

    bool serving() const;
    bool hotLineLinked() const { return hotLineLinked_; }

private:
    void formLoad();
    void command(const QString& text);
    void hotLineNotify();
    void hotLineClosed();

    bool hotLineLinked_ = false;
    bool ended_ = false;
};

PlugFrm& plugFrm();

} // namespace tips
