/*
 * Asks the one question a document's step needs, with a single dialog that shows different rows
 * for different steps. The constructor picks the title, labels and fields from the Ask value and
 * fills them from the proposed step. ask_document_step runs the dialog and turns OK into a
 * DocumentStep and anything else into nullopt. Fields that a step does not use are left null or
 * hidden, and value() copes with both.
 */
#include "gui/tabs/document_step_dialog.h"

#include "gui/widgets/modal_seams.h"
#include "gui/widgets/number_box.h"
#include "invoice/invoice_totals.h"
#include "locale/date_display.h"
#include "locale/i18n.h"
#include "locale/simple_translator.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>

#include <algorithm>

namespace {
// Not tr: inside the dialog that name is QObject's, which translates nothing.
QString text_of(const char* key) { return translator().tr(QString::fromLatin1(key)); }
} // namespace

DocumentStepDialog::DocumentStepDialog(QWidget* parent, DocumentStep::Ask ask, const DocumentStep& proposed,
                                       const QString& currency)
    : QDialog(parent)
{
    // Indexed by the Ask value, so the order must follow the enum: Correction is 4 and takes the
    // fifth title. A new step needs its title here.
    const char* titles[] = {"dlg.delivery_title", "dlg.advance_title", "dlg.payment_title", "dlg.reminder_title",
                            "dlg.correction_title"};
    setWindowTitle(text_of(titles[ask]));
    auto* form = new QFormLayout(this);
    // Made for every step, even where it is hidden, because value() reads it without a null check.
    // A correction therefore hands back the proposed date unchanged.
    date_edit = new QDateEdit(proposed.date, this);
    date_edit->setCalendarPopup(true);
    date_edit->setDisplayFormat(date_display_format(QString::fromStdString(i18n().current_lang())));
    const char* date_label = ask == DocumentStep::Delivery ? "dlg.delivery_date"
                             : ask == DocumentStep::Reminder ? "dlg.reminder_deadline"
                                                             : "dlg.payment_date";
    // A credit note is dated the day it is made: asked only why.
    if (ask == DocumentStep::Correction)
        date_edit->hide();
    else
        form->addRow(text_of(date_label), date_edit);
    if (ask != DocumentStep::Delivery && ask != DocumentStep::Correction) {
        // At most two decimals, fewer where the currency has fewer: money_places of 0 gives whole
        // amounts, 3 is held to 2.
        amount_spin = new NumberBox(this, number_box_locale(), std::min(2, money_places(currency)), 0, 999999999.99);
        amount_spin->setSuffix(QLatin1Char(' ') + currency);
        amount_spin->setValue(proposed.amount);
        const char* amount_label = ask == DocumentStep::Advance    ? "dlg.advance_amount"
                                   : ask == DocumentStep::Reminder ? "dlg.reminder_fee"
                                                                   : "dlg.payment_amount";
        form->addRow(text_of(amount_label), amount_spin);
    }
    if (ask == DocumentStep::Payment || ask == DocumentStep::Correction) {
        note_edit = new QLineEdit(proposed.note, this);
        note_edit->setMaxLength(ask == DocumentStep::Payment ? 200 : 500);
        form->addRow(text_of(ask == DocumentStep::Payment ? "dlg.payment_note" : "dlg.correction_reason"), note_edit);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

DocumentStep DocumentStepDialog::value() const
{
    // A step without an amount or note box gives 0 and an empty text, whatever was proposed for
    // them.
    return {date_edit->date(), amount_spin ? amount_spin->value() : 0, note_edit ? note_edit->text().trimmed() : QString()};
}

std::optional<DocumentStep> ask_document_step(QWidget* parent, DocumentStep::Ask ask, const DocumentStep& proposed,
                                              const QString& currency)
{
    DocumentStepDialog dialog(parent, ask, proposed, currency);
    if (DialogRunner::exec(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.value();
}
