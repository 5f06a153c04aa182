#pragma once
// The small question a step of a document asks before it is taken: the date
// of delivery of an invoice; the date and amount received of an advance
// invoice; the date, amount and note of a payment; a reminder's new deadline
// and fee; the reason a credit note corrects its invoice. Hands back what was
// typed.

#include <QDate>
#include <QDialog>
#include <QString>

#include <optional>

class QDateEdit;
class QDoubleSpinBox;
class QLineEdit;

struct DocumentStep {
    enum Ask { Delivery, Advance, Payment, Reminder, Correction };
    QDate date;
    double amount = 0;
    QString note; // a payment's note, a credit note's reason
};

class DocumentStepDialog : public QDialog {
    Q_OBJECT
public:
    DocumentStepDialog(QWidget* parent, DocumentStep::Ask ask, const DocumentStep& proposed, const QString& currency);

    DocumentStep value() const;

    QDateEdit* date_edit = nullptr;
    QDoubleSpinBox* amount_spin = nullptr; // none for a delivery date
    QLineEdit* note_edit = nullptr;        // a payment's only
};

// Asks through DialogRunner (tests answer it); nothing when cancelled.
std::optional<DocumentStep> ask_document_step(QWidget* parent, DocumentStep::Ask ask, const DocumentStep& proposed,
                                              const QString& currency = {});
