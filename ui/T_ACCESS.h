#pragma once
// The current user of the program and his rights, received from the suite manager at
// start-up (a4getUser), and the stored forms of a user's name: the 15-character
// scrambled form in which records name who created or changed them, and the packed
// 5-bit form of the previous version's data.
//
//   if (a4getUser() != 0) std::_Exit(1);     // the box was shown; nothing is open yet
//   if (!a4checkRight(20)) ...               // refused: the refusal box was shown

#include <QString>
#include <cstdint>

struct a4UserRecord {
    QString USERNAME; // login name
    QString USERFULLNAME; // full name
    QString USERACCESS; // 150 characters "0" or "1": right n is character n
};
extern a4UserRecord a4User;

// 0 when the three items came; otherwise the box "Brak danych użytkownika. ..." was
// shown and the result is non-zero (the caller ends at once, without appEnd).
int a4getUser();
// Right n >= 1: character n is a digit other than "0"; n <= 0: the first 150
// characters are all "1" (the administrator).
bool a4hasRight(std::int16_t right);
// The same test; a refusal shows the refusal box ("NOACCESS") and returns false.
bool a4checkRight(std::int16_t right);
void a4setAllRights();
int a4maxRight();

// The stored operator name: 15 characters, upper case, Polish capitals folded, each
// character's CP1250 code XOR-ed with the suite's constant.
QString a4scrambleUser();
QString a4scrambleName(const QString& name);
QString a4unscrambleName(const QString& stored);
// The packed name of the previous version: 5-bit codes, least significant bits first;
// the bytes are characters of the result (CP1250), a byte 0 written as 1, 1.
QString a4packName();
QString a4unpackName(const QString& packed);
