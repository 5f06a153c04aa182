#pragma once
// Which pattern numbers each kind of document. A pattern stored in Settings
// numbers its kind; without one, a series already begun goes on as it was
// numbered (the former defaults, or a language's), and only a new series takes
// the document language's usage: a German Rechnung RE-, its Rechnungskorrektur
// RK-; a Spanish factura F- and its rectificativas in a series of their own,
// R- (art. 6.1 RD 1619/2012); a Serbian faktura 001/2027. A series a user
// numbers in is never started again by a change of language or of defaults.

#include "invoice/invoice.h"
#include "invoice/saved_invoice.h"

#include <QString>
#include <vector>

// The usage of `language` for a new series of `kind`; the former default
// (default_number_pattern) where the language has none of its own.
QString language_number_pattern(DocumentKind kind, const QString& language);

// The pattern `kind` is numbered by: `stored` when it is not blank; else the
// one the newest saved document of the kind in `saved` that fits any default
// was numbered by; else the usage of `language`.
QString series_pattern(DocumentKind kind, const QString& stored, const QString& language,
                       const std::vector<SavedInvoice>& saved);
