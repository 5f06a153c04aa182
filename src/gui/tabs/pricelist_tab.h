#pragma once
// The price list: a paged table of products kept in pricelist.json.

#include "gui/tabs/record_table_tab.h"

class PricelistItemDialog : public RecordDialog {
    Q_OBJECT
public:
    explicit PricelistItemDialog(QWidget* parent, const json::Value* record = nullptr);
};

class PricelistTab : public RecordTableTab {
    Q_OBJECT
public:
    explicit PricelistTab(QWidget* parent = nullptr, Build when = Build::Now);

    bool load_pricelist() { return load_records(); }
    bool save_pricelist() { return save_records(); }
    void add_item() { add_record(); }
    void edit_item() { edit_record(); }
    void delete_item() { delete_record(); }
    void refresh_pricelist() { refresh_records(); }

    void set_currency(const QString& currency) override;

    const json::Value& get_pricelist_data() const { return records(); }
    const QString& currency() const { return currency_code; }

    QLabel* currency_label = nullptr;

protected:
    QLabel* make_lead() override;
    std::unique_ptr<RecordDialog> make_dialog(const json::Value* record) override;
    void begin_drawing() override;
    QString cell_text(const json::Value& record, int column) const override;
    void set_texts() override;

private:
    void show_currency();

    QString currency_code;
    QString currency_text; // the label's, made when it is (or would be) set
    QString locale; // of the stored language, read before each drawing pass
};
