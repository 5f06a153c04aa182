#pragma once
// What a profile needs that a document lacks. An e-invoice is written only
// when nothing is missing: never a file its receiver would refuse, and never
// one for a proforma, which is no tax document.
#include "einvoice/einvoice_profile.h"
#include "invoice/invoice.h"

#include <QString>
#include <QStringList>
#include <vector>

// One thing missing: an interface text key, and the line it concerns (0: none).
struct EinvoiceGap {
    QString key;
    int line = 0;
    bool operator==(const EinvoiceGap& other) const { return key == other.key && line == other.line; }
};

std::vector<EinvoiceGap> einvoice_gaps(
    const Invoice& invoice, const Party& seller, const Party& buyer, EinvoiceProfile profile);

// The gaps as the interface says them, in its language.
QStringList gap_texts(const std::vector<EinvoiceGap>& gaps);
