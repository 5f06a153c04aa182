#pragma once
// What a payment reminder's page says in place of lines and totals, below the
// details that name its invoice: the invoice's due date, what it asked, what was received and what
// is still due, the fee, what to pay in all by the new deadline, and a text by
// its level (a friendly first reminder, firmer ones after, a last one that
// names the consequences of default).

#include "page/page_sheet.h"

namespace proforma {

// The title of a reminder of `level`: the first is a reminder, later ones a
// dunning notice where the language tells them apart (Zahlungserinnerung,
// then Mahnung).
QString reminder_title(const Translate& tr, int level);

void reminder_block(const Sheet& s);

} // namespace proforma
