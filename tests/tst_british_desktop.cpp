// Under a British desktop (LANG=en_GB.UTF-8, set for this test alone) the
// English screen writes dates day first, and the Invoice tab's date fields
// open a calendar.
#include "gui/tabs/invoice_tab.h"
#include "locale/date_display.h"
#include "test_env.h"

#include <QDateEdit>

class TestBritishDesktop : public QObject {
    Q_OBJECT
private slots:
    void dates_day_first()
    {
        QCOMPARE(QLocale::system().name(), QString("en_GB"));
        QCOMPARE(date_display_format("en"), QString("dd/MM/yyyy"));
        // The other languages keep their own order.
        QCOMPARE(date_display_format("de"), QString("dd.MM.yyyy"));
        QCOMPARE(date_display_format("zh"), QString("yyyy/MM/dd"));
        TestEnv env;
        StdoutCapture out;
        InvoiceTab tab;
        tab.invoice_date->setDate(QDate(2027, 1, 4));
        QCOMPARE(tab.invoice_date->text(), QString("04/01/2027"));
        for (QDateEdit* date : {tab.invoice_date, tab.transaction_date, tab.due_date})
            QVERIFY(date->calendarPopup());
    }
};

TILLORY_TEST_MAIN(TestBritishDesktop)
#include "tst_british_desktop.moc"
