#pragma once
// The commercial report functions of goods and warehouses: the goods family ("#TOW..."
// names) and the warehouse family ("#MAG..." names). The arithmetic is the stock
// engine's; these functions choose the records, call it and hand the figures on.

#include <QString>

// A name of the goods family: its answer ("" for a name no function has).
QString ab4tow(const QString& name, const QString& request);
// A name of the warehouse family: true with its answer; false for a name no function has.
bool ab4mag(const QString& name, const QString& request, QString* answer);
