#pragma once
// Mends the PDF that QPdfWriter writes, in three jobs over its object table,
// each of which can be left out:
// - subset names: a subsetted font is named with its subset tag (ABCDEF+Name)
//   on the font objects too, not only on its descriptor, as PDF readers expect;
// - text maps (pdf_text_maps.h): each glyph's text is the text drawn with it;
// - compact text (pdf_compact_text.h): each run of text becomes one TJ array.
// Objects of a form a job does not recognise are left as Qt wrote them.

#include "pdf/pdf_compact_text.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_text_maps.h"
#include "core/status.h"

#include <QByteArray>

#include <vector>

namespace pdf {

struct MendJobs {
    bool subset_names = true;
    bool text_maps = true;
    bool compact_text = true;
};

void tag_subset_names(ObjectTable& table);

// Runs the chosen jobs; fails, leaving `pdf` as it was, when it cannot be read.
Status mend_pdf(QByteArray& pdf, const std::vector<FaceUse>& uses, const MendJobs& jobs = {});

} // namespace pdf
