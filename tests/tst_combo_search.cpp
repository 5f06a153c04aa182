// Find by typing in the item dialog's product combo and in any long combo.
#include "test_env.h"

#include "invoice/product_catalogue.h"
#include "gui/widgets/combo_search.h"
#include "gui/tabs/invoice_item_dialog.h"
#include "gui/widgets/text_list_model.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QSignalSpy>

namespace {

// The products are picked so that a search can tell name from code: LAP-9 belongs to Kabl, LMP is
// not a run of letters in Lampa, and K1 gives the Chinese name a code with a Latin letter. The
// counts and row numbers in the tests below depend on this list and its order, so a product added
// here can change them.
const QByteArray pricelist = R"([{"code": "LP-1", "name": "Laptop Pro", "description": "15 inch", "price": 999.5},)"
                             R"({"code": "LMP", "name": "Lampa", "description": "stona", "price": 20},)"
                             R"({"code": "LAP-9", "name": "Kabl", "description": "USB", "price": 3},)"
                             R"({"code": "C1", "name": "Čaša za čaj", "price": 4},)"
                             R"({"code": "O1", "name": "Ölfilter", "price": 8},)"
                             R"({"code": "", "name": "", "price": 1},)"
                             R"({"code": "K1", "name": "中文键盘", "price": 30}])";

// shown_rows() holds row numbers of the combo, not positions in the narrowed list, so each one is
// looked up in the combo itself. The texts keep the order in which the search shows them.
QStringList texts_shown(const ComboSearch& search, const QComboBox& combo)
{
    QStringList texts;
    for (const int row : search.shown_rows())
        texts << combo.itemText(row);
    return texts;
}

// The members are built in this order, so env exists before the constructor writes the price list
// and loads it. The dialogs get a pointer to the catalogue, so a test declares Products first and
// the dialog is destroyed before it.
struct Products {
    TestEnv env;
    ProductCatalogue catalogue;
    Products()
    {
        write_bytes(env.work_file("pricelist.json"), pricelist);
        catalogue.load("pricelist.json", nullptr);
    }
};

} // namespace

// Qt Test runs a slot once for each row added by the slot of the same name with _data.
class TestComboSearch : public QObject {
    Q_OBJECT
private slots:
    void typing_narrows_products_data();
    void typing_narrows_products();
    void enter_chooses_as_the_list_does_data();
    void enter_chooses_as_the_list_does();
    void escape_and_no_typing_change_nothing();
    void click_chooses();
    void typing_into_the_open_list();
    void any_combo_by_its_texts();
};

void TestComboSearch::typing_narrows_products_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("shown");

    // lap is in the name Laptop Pro and in the code LAP-9, so Kabl is shown too, after Laptop Pro
    // as in the price list.
    QTest::newRow("name or code") << "lap" << QStringList{"Laptop Pro", "Kabl"};
    QTest::newRow("č typed as c") << "casa" << QStringList{QString::fromUtf8("Čaša za čaj")};
    QTest::newRow("Ö typed as O") << "OLF" << QStringList{QString::fromUtf8("Ölfilter")};
    QTest::newRow("中") << QString::fromUtf8("中") << QStringList{QString::fromUtf8("中文键盘")};
    QTest::newRow("by code alone") << "lmp" << QStringList{"Lampa"};
    QTest::newRow("none") << "qq" << QStringList{};
}

void TestComboSearch::typing_narrows_products()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, shown);
    Products p;
    InvoiceItemDialog dialog(nullptr, &p.catalogue);
    QCOMPARE(dialog.product_combo->count(), 6); // the unnamed product is not offered
    type_text(dialog.product_combo, typed);
    QVERIFY(dialog.product_search->is_open());
    // The key that opens the search must also land in its edit, or the first letter would be
    // missing here.
    QCOMPARE(dialog.product_search->edit()->text(), typed);
    QCOMPARE(texts_shown(*dialog.product_search, *dialog.product_combo), shown);
    QCOMPARE(dialog.product_search->list()->model()->rowCount(), shown.size());
    // Typing alone chooses nothing.
    QCOMPARE(dialog.product_combo->currentText(), QString("Laptop Pro"));
}

void TestComboSearch::enter_chooses_as_the_list_does_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("downs");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("description");
    QTest::addColumn<double>("price");

    QTest::newRow("first match") << "lam" << 0 << "Lampa" << "stona" << 20.0;
    // Kabl is the second row shown for lap but the third row of the combo; taking the shown
    // position for the combo's row would choose Lampa.
    QTest::newRow("second match") << "lap" << 1 << "Kabl" << "USB" << 3.0;
}

void TestComboSearch::enter_chooses_as_the_list_does()
{
    QFETCH(QString, typed);
    QFETCH(int, downs);
    QFETCH(QString, chosen);
    QFETCH(QString, description);
    QFETCH(double, price);
    Products p;
    InvoiceItemDialog dialog(nullptr, &p.catalogue);
    // The spies start after the dialog is built, so no signal sent while it fills itself is
    // counted.
    QSignalSpy texts(dialog.product_combo, &QComboBox::currentTextChanged);
    // QComboBox sends activated when the user picks an item, not when code sets the index, so a
    // choice made through the search has to send it as well.
    QSignalSpy activated(dialog.product_combo, QOverload<int>::of(&QComboBox::activated));
    type_text(dialog.product_combo, typed);
    for (int i = 0; i < downs; ++i)
        QTest::keyClick(dialog.product_combo, Qt::Key_Down);
    QTest::keyClick(dialog.product_combo, Qt::Key_Return);
    QVERIFY(!dialog.product_search->is_open());
    QCOMPARE(dialog.product_combo->currentText(), chosen);
    // One choice gives one change: stepping through the matches with Down must not change the
    // combo on the way.
    QCOMPARE(texts.count(), 1);
    QCOMPARE(texts.takeFirst().at(0).toString(), chosen);
    QCOMPARE(activated.count(), 1);
    QCOMPARE(dialog.description_edit->toPlainText(), description);
    QCOMPARE(dialog.price_spin->value(), price);
    QCOMPARE(json::string_member(dialog.get_data(), "name"), chosen.toStdString());
}

void TestComboSearch::escape_and_no_typing_change_nothing()
{
    Products p;
    InvoiceItemDialog dialog(nullptr, &p.catalogue);
    QCOMPARE(dialog.product_combo->currentText(), QString("Laptop Pro"));
    QCOMPARE(dialog.description_edit->toPlainText(), QString("15 inch"));
    QVERIFY(!dialog.product_combo->isEditable());
    QSignalSpy texts(dialog.product_combo, &QComboBox::currentTextChanged);
    QTest::keyClicks(dialog.product_combo, "kab");
    QTest::keyClick(dialog.product_combo, Qt::Key_Escape);
    QVERIFY(!dialog.product_search->is_open());
    QCOMPARE(dialog.product_combo->currentText(), QString("Laptop Pro"));
    QCOMPARE(texts.count(), 0);
    // No match: Enter chooses nothing and the list stays open.
    QTest::keyClicks(dialog.product_combo, "qq");
    QTest::keyClick(dialog.product_combo, Qt::Key_Return);
    QVERIFY(dialog.product_search->is_open());
    QCOMPARE(texts.count(), 0);
}

void TestComboSearch::click_chooses()
{
    Products p;
    InvoiceItemDialog dialog(nullptr, &p.catalogue);
    QTest::keyClicks(dialog.product_combo, "a");
    QListView* list = dialog.product_search->list();
    QCOMPARE(list->model()->rowCount(), 4); // Laptop Pro, Lampa, Kabl, Čaša za čaj
    // visualRect gives viewport coordinates, so the click goes to the viewport and not to the list
    // itself. Row 2 of the four matches is Kabl.
    const QRect third = list->visualRect(list->model()->index(2, 0));
    QVERIFY(third.isValid());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, third.center());
    QVERIFY(!dialog.product_search->is_open());
    QCOMPARE(dialog.product_combo->currentText(), QString("Kabl"));
}

void TestComboSearch::typing_into_the_open_list()
{
    Products p;
    InvoiceItemDialog dialog(nullptr, &p.catalogue);
    dialog.show();
    dialog.product_combo->showPopup();
    QVERIFY(dialog.product_combo->view()->isVisible());
    QTest::keyClick(dialog.product_combo->view(), 'k');
    QVERIFY(!dialog.product_combo->view()->isVisible());
    QVERIFY(dialog.product_search->is_open());
    QCOMPARE(texts_shown(*dialog.product_search, *dialog.product_combo),
             QStringList({"Kabl", QString::fromUtf8("中文键盘")})); // the second by its code K1
}

void TestComboSearch::any_combo_by_its_texts()
{
    TestEnv env;
    // Declared before the combo because the model reads this list through lambdas that capture it
    // by reference, so the list has to outlive both.
    QStringList clients{"Ana - ", QString::fromUtf8("Đorđe Đurić - Mlekara"), "Zoran - Zec"};
    QComboBox combo;
    auto* model = new TextListModel([&] { return clients.size(); }, [&](int row) { return clients[row]; }, &combo);
    combo.setModel(model);
    auto* search = new ComboSearch(&combo);
    // Unlike Č, the letter Đ has no decomposition in Unicode, so dropping accents alone would not
    // match dur with Đurić.
    QTest::keyClicks(&combo, "dur");
    QCOMPARE(texts_shown(*search, combo), QStringList({QString::fromUtf8("Đorđe Đurić - Mlekara")}));
    QTest::keyClick(&combo, Qt::Key_Escape);
    // A reloaded list is searched afresh.
    model->replace([&] { clients << QString::fromUtf8("Dušan - Dunav"); });
    QTest::keyClicks(&combo, "du");
    QCOMPARE(texts_shown(*search, combo),
             QStringList({QString::fromUtf8("Đorđe Đurić - Mlekara"), QString::fromUtf8("Dušan - Dunav")}));
    QTest::keyClick(&combo, Qt::Key_Return);
    // Enter takes the first match, and that client is row 1 of the combo though row 0 of the two
    // matches.
    QCOMPARE(combo.currentIndex(), 1);
    // A space still opens the combo's own list, which types nothing.
    combo.show();
    QTest::keyClick(&combo, Qt::Key_Space);
    QVERIFY(!search->is_open());
    QVERIFY(combo.view()->isVisible());
    combo.hidePopup();
}

TILLORY_TEST_MAIN(TestComboSearch)
#include "tst_combo_search.moc"
