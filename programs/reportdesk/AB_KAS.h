#pragma once
// The commercial report functions of cash, receivables and tax: the cash family ("#KAS..."
// names), the receivables family ("#NAL..." names, only while DOKUMENT is borrowed) and
// the tax family ("#TAXBOOK..." names).

#include <QString>

// A name of the cash or the tax family: its answer ("" for a name no function has).
QString ab4kas(const QString& name, const QString& request);
QString ab4taxbook(const QString& name, const QString& request);
// A name of the receivables family: true with its answer; false for a name no function has.
bool ab4nal(const QString& name, const QString& request, QString* answer);
