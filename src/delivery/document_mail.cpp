/*
 * Composes the message as plain text and flattens it into an argument list; nothing here starts a
 * program. The body is collected line by line and joined at the end, and which payment lines it
 * holds follows from the document's kind, what is still due and whether the seller has an account.
 */
#include "delivery/document_mail.h"

#include "invoice/document_kind.h"
#include "invoice/document_money.h"
#include "locale/currency_helpers.h"
#include "locale/date_display.h"
#include "locale/simple_translator.h"

#include <QRegularExpression>

namespace {

// The person a greeting names: the client record's name as saved, else the
// part of the client display text ("name - company") before its company.
QString contact_name(const Invoice& document)
{
    for (const auto& [key, value] : document.buyer_record)
        if (key == QLatin1String("name") && !value.trimmed().isEmpty())
            return value.trimmed();
    // Cut at the first separator, so "A - B - C" gives "A"; without one, the whole text is the
    // name.
    const int dash = document.client.indexOf(QLatin1String(" - "));
    return (dash < 0 ? document.client : document.client.left(dash)).trimmed();
}

// A register's field may hold several addresses, separated as mail programs do.
QStringList addresses(const QString& field)
{
    // A part without an @ is dropped, so a field holding only remarks gives an empty list and the
    // message has no recipient.
    QStringList found;
    for (const QString& part : field.split(QRegularExpression(QStringLiteral("[,;]")), Qt::SkipEmptyParts))
        if (part.contains('@'))
            found << part.trimmed();
    return found;
}

} // namespace

MailMessage document_mail(const Invoice& document, const Party& seller, const Party& buyer,
                          const proforma::Translate& tr, const QString& language, const QStringList& attachments)
{
    const auto t = [&tr](const char* key) { return proforma::text_of_key(tr, key); };
    const QString locale = page_locale(language, seller.country_code);
    const DocumentMoney money = document_money(document);
    const auto amount = [&](long long minor) {
        return format_decimal_text(money.money(minor).fixed(), locale) + ' ' + document.currency;
    };
    const auto date = [&](const QDate& d) { return document_date(d, language, seller.country_code); };
    // The key's bytes are a temporary that lives only until this statement ends, so the pointer
    // must not be kept.
    const QString kind = t(("kind." + kind_key(document.kind)).toUtf8().constData());
    const QString named = kind + ' ' + document.number;

    MailMessage message;
    message.to = addresses(buyer.email);
    message.subject = fill(t("mail.subject"), {named, seller.name.trimmed()}).trimmed();
    message.attachments = attachments;

    QStringList body;
    const QString contact = contact_name(document);
    // The empty string after a paragraph becomes a blank line when the body is joined.
    body << (contact.isEmpty() ? t("mail.greeting_plain") : fill(t("mail.greeting"), {contact})) << QString();
    body << t("mail.attached") << QString();
    body << fill(t("pdf.number_of_date"), {named, date(document.invoice_date)});
    body << proforma::label_and_value(t("common.total_colon"), amount(money.totals.total));
    // A quote offers until a day; a credit note owes the buyer.
    if (document.kind == DocumentKind::Quote && document.due_date.isValid())
        body << proforma::label_and_value(t("pdf.valid_until"), date(document.due_date));
    // An invoice settled in full by its advances has nothing due, so it shows its total and no due
    // date or account.
    const bool asks = document.kind != DocumentKind::CreditNote && document.kind != DocumentKind::Quote && money.due > 0;
    if (asks) {
        // With a total of 120 and 20 still due both amounts are shown; with 120 still due the line
        // would only repeat the total.
        if (money.due != money.totals.total)
            body << proforma::label_and_value(t("pdf.amount_due"), amount(money.due));
        if (document.due_date.isValid())
            body << proforma::label_and_value(t("pdf.due_date"), date(document.due_date));
        if (!seller.bank_account.trimmed().isEmpty()) {
            body << proforma::label_and_value(t("company.bank_account"), seller.bank_account.trimmed());
            body << t("pdf.payment_reference");
        }
    }
    body << QString() << t("mail.closing") << seller.name.trimmed();
    message.body = body.join('\n');
    return message;
}

QStringList xdg_email_arguments(const MailMessage& message)
{
    // Every argument after --utf8 is read as UTF-8, whatever the locale.
    QStringList args{QStringLiteral("--utf8"), QStringLiteral("--subject"), message.subject,
                     QStringLiteral("--body"), message.body};
    for (const QString& file : message.attachments)
        args << QStringLiteral("--attach") << file;
    // The addresses come last, after the options, each an argument of its own.
    return args + message.to;
}
