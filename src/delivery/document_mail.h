#pragma once
// The e-mail that sends a saved document to its buyer, as the desktop's mail
// program is handed it (xdg-email): the buyer's address, a subject and a body
// in the document's language, the document's files attached. The program sends
// nothing itself: the user reads, changes and sends the message there.

#include "invoice/invoice.h"
#include "page/proforma_blocks.h"

#include <QString>
#include <QStringList>

struct MailMessage {
    QStringList to; // the buyer's addresses; none when the register has none
    QString subject;
    QString body;
    QStringList attachments; // absolute paths
};

// The message for `document` from `seller` to `buyer`, in the texts of `tr`
// (the document's `language`): the kind, number and date; the total; what is
// still due, by when and to which account when the document asks for
// payment; the seller's name to close.
MailMessage document_mail(const Invoice& document, const Party& seller, const Party& buyer,
                          const proforma::Translate& tr, const QString& language, const QStringList& attachments);

// The command line of xdg-email for `message` (after the program's name).
QStringList xdg_email_arguments(const MailMessage& message);
