#pragma once
// A list of texts made only for the rows a view shows: a combo over a price list
// of 100,000 products or a register of 20,000 clients opens without a copy of
// every text. Give the combo uniform item sizes and a size policy that does not
// scan the entries, or it visits every row anyway.

#include <QAbstractListModel>
#include <QString>

#include <functional>
#include <utility>

class TextListModel : public QAbstractListModel {
public:
    TextListModel(std::function<int()> count, std::function<QString(int row)> text, QObject* parent)
        : QAbstractListModel(parent), count(std::move(count)), text(std::move(text))
    {
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : count(); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        return text(index.row());
    }

    // Runs `change`, which replaces what the texts come from, as one reset of the model.
    template <class Change>
    void replace(Change&& change)
    {
        beginResetModel();
        change();
        endResetModel();
    }

private:
    std::function<int()> count;
    std::function<QString(int row)> text;
};
