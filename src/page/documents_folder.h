#pragma once
// The user's Documents folder, as the desktop names it in the user's language.
#include <QString>

// The desktop's own Documents folder (XDG DOCUMENTS: ~/Dokumente on a German
// desktop; My Documents on Windows), or ~/Documents when the desktop names none,
// or names the home folder itself (its way of switching the folder off). The
// menu entry's command applies the same rule to start the program in
// <Documents>/Tillory. Creates nothing.
QString documents_folder();

// Where Print PDF proposes to write the invoice: <Documents>/invoice_<stem>.pdf,
// the stem made safe as for saved invoices (invoice_file_stem).
QString documents_pdf_path(const QString& number);
