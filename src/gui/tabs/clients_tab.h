#pragma once
// The client register: a paged table of clients kept in clients.json.

#include "gui/tabs/record_table_tab.h"

class ClientDialog : public RecordDialog {
    Q_OBJECT
public:
    explicit ClientDialog(QWidget* parent, const json::Value* record = nullptr);
};

class ClientsTab : public RecordTableTab {
    Q_OBJECT
public:
    explicit ClientsTab(QWidget* parent = nullptr, Build when = Build::Now);

    bool load_clients() { return load_records(); }
    bool save_clients() { return save_records(); }
    void add_client() { add_record(); }
    void edit_client() { edit_record(); }
    void delete_client() { delete_record(); }
    void refresh_clients() { refresh_records(); }

    const json::Value& get_clients_data() const { return records(); }

    QLabel* title_label = nullptr;

protected:
    QLabel* make_lead() override;
    std::unique_ptr<RecordDialog> make_dialog(const json::Value* record) override;
    void set_texts() override;

private:
    QString title_text; // the label's, made when it is (or would be) set
};
