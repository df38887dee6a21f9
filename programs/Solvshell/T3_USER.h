#pragma once
// The running-key scrambler of the suite manager's two binary files, the users file and
// the settings file (ACC_SUB.h). Texts go through it byte by byte in CP1250; one key
// character and the previous scrambled byte are added to each byte, so the state runs on
// across every item of a file: a reader decodes each scrambled piece in file order,
// including those it skips.
//
//   a4scrReset(QString());                 // once per file, before its first scrambled byte
//   QByteArray raw = a4scrEncode(bytes);   // a4scrDecode(raw) on reading
//
// The key is a setting ([Solvanta] KluczUżytkowników of the settings file, read by
// a4scrKeyFromSettings); without it the built-in key applies. Files written with one key
// are read only with the same key, so every workstation of a data folder uses one.

#include <QByteArray>
#include <QString>

// The key an empty setting stands for: 19 printable ASCII characters.
QString a4scrBuiltInKey();

// Previous byte and key position back to 0; when no key has been set yet, a4scrSetKey(key).
void a4scrReset(const QString& key);
// The key: the text, or the built-in key when the text is empty.
void a4scrSetKey(const QString& key);
QString a4scrKey();
// Reads the key setting from the settings file and makes it the key (the built-in key
// when the setting is missing or empty).
void a4scrKeyFromSettings(const QString& settingsFile);

// Scrambled bytes of the same length; both advance the shared state.
QByteArray a4scrEncode(const QByteArray& plain);
QByteArray a4scrDecode(const QByteArray& scrambled);
