#pragma once
// The commercial report functions (documents, goods, warehouses, cash, receivables, tax),
// reached through the event hook for the names the generic library does not know. The
// families are chosen by the name's beginning; the retired names still answer with their
// message.

#include <QString>

QString ab4evaluate(const QString& request);
