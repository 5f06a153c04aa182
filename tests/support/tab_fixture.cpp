/*
 * Supplies a test with two small JSON sources on disk and a scripted user for the item dialog. The
 * sources go into the work folder of a live TestEnv. A queued answer waits in the UiSpy until a
 * dialog opens, so it has to be queued before the action that opens it.
 */
#include "tab_fixture.h"

#include "gui/tabs/invoice_item_dialog.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSpinBox>

const QByteArray pricelist = R"([{"name": "Tea", "description": "Green tea", "price": 10, "id": 1},)"
                             R"({"name": "Quarter", "description": "q", "price": 0.25, "id": 2},)"
                             R"({"name": "Tea", "description": "second", "price": 99, "id": 3},)"
                             R"({"name": "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZabcdefgh", "price": 1, "id": 4}])";
const QByteArray clients = R"([{"name": "Ann", "company": "Acme", "swift": "ANNSWIFT", "pib": "123", "id": 1},)"
                           R"({"name": "Bob", "swift": "", "id": 2}])";

void write_sources(const TestEnv& env)
{
    write_bytes(env.work_file("pricelist.json"), pricelist);
    write_bytes(env.work_file("clients.json"), clients);
}

void queue_item(int entry, int quantity, double discount, double tax, QString* shown_total)
{
    ui().queue_dialog(answer_dialog<InvoiceItemDialog>([=](InvoiceItemDialog& d) {
        d.product_combo->setCurrentIndex(entry);
        d.quantity_spin->setValue(quantity);
        d.discount_spin->setValue(discount);
        d.tax_spin->setValue(tax);
        // Read after the boxes are set, so the total is that of these values; the caller's string
        // must still exist when the dialog runs.
        if (shown_total)
            *shown_total = d.total_label->text();
        return QDialog::Accepted;
    }));
}
