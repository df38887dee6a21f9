/*
 * Sends one command to another program over the link of the TalkSlave label and returns the
 * caption that label then holds.
 */
#include "programs/reportdesk/RP_DDE.h"

#include "ui/PlugFrm.h"

#include "platform/forms/links.h"
#include "platform/forms/screen.h"

QString rp7talkBack(const QString& program, const QString& command)
{
    if (program.trimmed().isEmpty()) return QString();
    // Restored after the catch, so a refused or throwing link also leaves the pointer as it was.
    const int pointer = forms::Screen::mousePointer();
    forms::Screen::setMousePointer(forms::mousePointer::Arrow);
    QString answer;
    try {
        forms::Label& slave = *plugFrm().TalkSlave;
        forms::ControlLink& l = forms::link(slave);
        (void)l.setLinkMode(0);
        l.setLinkTopic(program.trimmed() + QStringLiteral("|PlugT"));
        (void)l.setLinkItem(QStringLiteral("TalkMaster"));
        // The caption is read only when both mode changes and the command succeed.
        if (l.setLinkMode(2) && l.setLinkMode(1) && l.linkExecute(command)) answer = slave.caption();
        (void)l.setLinkMode(0);
    } catch (...) {
        answer.clear();
    }
    forms::Screen::setMousePointer(pointer);
    return answer;
}
