#pragma once
// Talk-back to the program whose job ran: the command is executed on its "PlugT" topic,
// item TalkMaster. Every failure gives "".

#include <QString>

QString rp7talkBack(const QString& program, const QString& command);
