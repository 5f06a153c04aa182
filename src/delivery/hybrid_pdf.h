#pragma once
// An issued document's printed page with its e-invoice inside: Factur-X /
// ZUGFeRD, the page as it always prints, made a PDF/A-3b that carries the CII
// the same document gives as `tillory cii`.
#include "core/status.h"
#include "invoice/invoice.h"
#include "page/proforma_blocks.h"

#include <QString>
#include <QStringList>

// Writes `document` (its buyer printed as `buyer`) to `path` as Factur-X of
// `level` ("en16931" or "xrechnung"). When the document cannot be an e-invoice
// in that profile (a proforma never is), nothing is written and `missing`
// lists why; the page's own failure is the status's.
Status write_hybrid_pdf(const Invoice& document, const Party& seller, const Party& buyer, const QString& path,
                        const proforma::Translate& tr, const QString& language, const QString& level,
                        QStringList* missing);
