#pragma once
// One job of the pass over the written PDF (pdf_mend.h): Qt places every glyph
// with an operator of its own; each run of text becomes one TJ array (a third
// of the size), kerning kept as corrections, and text objects that follow one
// another in the same colour and state share it. Text of a form it does not
// recognise is left as Qt wrote it.

#include "pdf/pdf_objects.h"

namespace pdf {

void compact_text(ObjectTable& table);

} // namespace pdf
