#pragma once
// Find by typing in a long combo (100,000 products, 20,000 clients): a letter
// typed into the combo, closed or open, opens a small list under it that keeps
// only the entries containing the typed text anywhere, whatever its case and
// accents (text_search); Enter or a click chooses, Esc leaves the choice as it
// was. The combo itself stays as it is: not editable, its current entry always
// one of its entries, and a choice made here emits what a choice from its own
// list emits. Without typing, nothing changes.

#include "locale/text_search.h"

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QAbstractItemModel;
class QComboBox;
class QFrame;
class QLineEdit;
class QListView;
class RowSubsetModel;

class ComboSearch : public QObject {
    Q_OBJECT
public:
    // Fills the index with one entry per row of the combo's model, in row order
    // (parts of an entry joined by "\n"). Run when typing first needs it, and
    // again after the model changed.
    using Indexer = std::function<void(SearchIndex& index)>;

    // Without an indexer, the combo's texts are searched.
    explicit ComboSearch(QComboBox* combo, Indexer indexer = {});

    // Opens the narrowed list with `typed` as the text, as typing it does.
    void start(const QString& typed);
    // Chooses the entry at `row` of the narrowed list.
    void choose(int row);
    void close();

    // The rows of the combo's model that the list shows now, in order.
    const std::vector<int>& shown_rows() const { return shown; }
    bool is_open() const;
    QLineEdit* edit() const { return line; }
    QListView* list() const { return view; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void narrow(const QString& typed);
    void watch_model();
    void place_popup();

    QComboBox* combo;
    Indexer indexer;
    QAbstractItemModel* watched = nullptr;
    SearchIndex index;
    bool index_stale = true;
    std::vector<int> shown;
    QString shown_for; // the text `shown` was found for
    bool narrowing = false; // whether `shown` holds the rows found for `shown_for`
    QFrame* popup = nullptr;
    QLineEdit* line = nullptr;
    QListView* view = nullptr;
    RowSubsetModel* subset = nullptr;
};
