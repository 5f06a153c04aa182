/*
 * Typing a character into the combo, or into its open list, reaches eventFilter, which calls start
 * to bring the index up to date and open the popup under the combo. From then on each change of
 * the popup's line runs narrow, which puts the matching rows into `shown` and has the subset model
 * show them. choose or close ends the search and empties `shown`. Rows are numbers in the combo's
 * model, so the index is valid only while that model stays unchanged; watch_model must therefore
 * run before the index is used.
 */
#include "gui/widgets/combo_search.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

// The rows of another model that a search kept, made only for the rows a view shows.
class RowSubsetModel : public QAbstractListModel {
public:
    RowSubsetModel(const std::vector<int>& rows, QObject* parent) : QAbstractListModel(parent), rows(rows) {}

    // Must follow each change of `rows`, which this model only refers to: the reset is what makes
    // the view read them again. A null model leaves the list empty, whatever `rows` holds.
    void show(QAbstractItemModel* model, int model_column)
    {
        beginResetModel();
        source = model;
        column = model_column;
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() || !source ? 0 : static_cast<int>(rows.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || !source)
            return {};
        // The role passes through unchanged, so an entry looks as its source draws it. With rows
        // {4, 9}, row 1 here shows row 9 of the source.
        return source->data(source->index(rows[static_cast<size_t>(index.row())], column), role);
    }

private:
    const std::vector<int>& rows;
    QAbstractItemModel* source = nullptr;
    int column = 0;
};

namespace {

// A key that types a character, as opposed to a shortcut or a move. Ctrl and
// Alt together are AltGr on Windows, which types.
bool types_text(const QKeyEvent& key)
{
    const QString text = key.text();
    if (text.isEmpty() || !text.at(0).isPrint())
        return false;
    const Qt::KeyboardModifiers mods = key.modifiers();
    if (mods & Qt::MetaModifier)
        return false;
    // True when both are held or neither is: AltGr+E types, while Ctrl+E or Alt+E alone stays a
    // shortcut.
    return bool(mods & Qt::ControlModifier) == bool(mods & Qt::AltModifier);
}

// The height of the list in rows, however many entries are found, so the popup keeps its size
// while the text narrows.
constexpr int shown_lines = 12;

} // namespace

ComboSearch::ComboSearch(QComboBox* combo, Indexer indexer)
    : QObject(combo), combo(combo), indexer(std::move(indexer))
{
    // Both are watched because keys go to the view while the combo's own list is open, and to the
    // combo otherwise.
    combo->installEventFilter(this);
    combo->view()->installEventFilter(this);
    // Text composed with an input method (Chinese, Japanese) starts a search too.
    combo->setAttribute(Qt::WA_InputMethodEnabled);
}

bool ComboSearch::is_open() const { return popup && popup->isVisible(); }

void ComboSearch::watch_model()
{
    // Compared at every start, since the combo may have been given another model in the meantime.
    // The old model's signals are cut off, or its changes would still close a search in the new
    // one.
    QAbstractItemModel* model = combo->model();
    if (model == watched)
        return;
    if (watched)
        disconnect(watched, nullptr, this, nullptr);
    watched = model;
    index_stale = true;
    // Rows shown from a list that changed would be other entries.
    const auto stale = [this] {
        index_stale = true;
        if (is_open())
            close();
    };
    connect(model, &QAbstractItemModel::modelReset, this, stale);
    connect(model, &QAbstractItemModel::rowsInserted, this, stale);
    connect(model, &QAbstractItemModel::rowsRemoved, this, stale);
    connect(model, &QAbstractItemModel::rowsMoved, this, stale);
    connect(model, &QAbstractItemModel::dataChanged, this, stale);
    connect(model, &QAbstractItemModel::layoutChanged, this, stale);
    // The pointer must be forgotten here: the next watch_model would otherwise disconnect from a
    // deleted object, or take a new model at the same address for the old one.
    connect(model, &QObject::destroyed, this, [this] {
        watched = nullptr;
        index_stale = true;
    });
}

void ComboSearch::start(const QString& typed)
{
    watch_model();
    if (index_stale) {
        index.clear();
        if (indexer) {
            indexer(index);
        } else {
            const int rows = watched->rowCount();
            index.reserve(static_cast<size_t>(rows), static_cast<size_t>(rows) * 24);
            for (int row = 0; row < rows; ++row)
                index.append(watched->data(watched->index(row, combo->modelColumn())).toString());
        }
        index_stale = false;
        // Rows kept from the old index may mean other entries now, so the next narrow has to
        // search the whole index.
        narrowing = false;
    }
    if (!popup) {
        popup = new QFrame(combo, Qt::Popup);
        popup->setFrameShape(QFrame::StyledPanel);
        auto* layout = new QVBoxLayout(popup);
        layout->setContentsMargins(2, 2, 2, 2);
        layout->setSpacing(2);
        line = new QLineEdit(popup);
        view = new QListView(popup);
        view->setUniformItemSizes(true);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setFocusPolicy(Qt::NoFocus);
        // Bound to `shown` itself and not to a copy, so `shown` is swapped and emptied in place.
        subset = new RowSubsetModel(shown, this);
        view->setModel(subset);
        layout->addWidget(line);
        layout->addWidget(view);
        line->installEventFilter(this);
        connect(line, &QLineEdit::textChanged, this, &ComboSearch::narrow);
        connect(view, &QListView::clicked, this, [this](const QModelIndex& index) { choose(index.row()); });
    }
    subset->show(watched, combo->modelColumn());
    // setText emits textChanged only for a different text. When the same letter starts a second
    // search, narrow has to be called by hand, or the list would stay empty after close.
    const bool same = line->text() == typed;
    line->setText(typed); // which narrows, when the text changes
    if (same)
        narrow(typed);
    place_popup();
    popup->show();
    popup->raise();
    popup->activateWindow();
    // The following keys must land after the first letter, so the line takes the focus with its
    // cursor at the end.
    line->setFocus();
    line->end(false);
}

void ComboSearch::place_popup()
{
    const int row_height = std::max(view->sizeHintForRow(0), combo->fontMetrics().height() + 4);
    const int width = std::max(combo->width(), 320);
    const int height = line->sizeHint().height() + shown_lines * row_height + 2 * view->frameWidth() + 8;
    QPoint at = combo->mapToGlobal(QPoint(0, combo->height()));
    if (const QScreen* screen = combo->screen()) {
        const QRect room = screen->availableGeometry();
        if (at.y() + height > room.bottom() && at.y() - combo->height() - height >= room.top())
            at.setY(at.y() - combo->height() - height); // above the combo when there is no room below
        // The left edge wins when the screen is narrower than the popup, so the start of the line
        // stays visible.
        at.setX(std::max(room.left(), std::min(at.x(), room.right() - width)));
    }
    popup->setGeometry(QRect(at, QSize(width, height)));
}

void ComboSearch::narrow(const QString& typed)
{
    // A longer text looks only among the rows kept for the shorter one.
    std::vector<int> found = narrowing && search_narrows(typed, shown_for) ? index.find_among(typed, shown)
                                                                            : index.find(typed);
    const int rows = watched ? watched->rowCount() : 0;
    // An indexer that gave more entries than the model has rows shows only rows that exist.
    found.erase(std::remove_if(found.begin(), found.end(), [rows](int row) { return row >= rows; }), found.end());
    shown.swap(found);
    shown_for = typed;
    narrowing = true;
    // Resets the view, which loses its current row; the first match is then made current so that
    // Enter can choose it at once.
    subset->show(watched, combo->modelColumn());
    if (!shown.empty())
        view->setCurrentIndex(subset->index(0));
}

void ComboSearch::choose(int row)
{
    if (row < 0 || row >= static_cast<int>(shown.size()))
        return;
    // Taken before close, which empties `shown`. The combo gets its new index before the signals
    // go out, so their receivers already find the chosen entry; they are told even when it was the
    // current one.
    const int chosen = shown[static_cast<size_t>(row)];
    close();
    combo->setCurrentIndex(chosen);
    // What a choice from the combo's own list emits.
    emit combo->activated(chosen);
    emit combo->textActivated(combo->itemText(chosen));
}

void ComboSearch::close()
{
    if (!popup)
        return;
    popup->hide();
    // Swapping with an empty vector frees the memory, which clear() would keep. `narrowing` must
    // fall with it, or the next search would look among no rows at all.
    std::vector<int>().swap(shown);
    narrowing = false;
    subset->show(nullptr, 0);
    combo->setFocus();
}

bool ComboSearch::eventFilter(QObject* watched_object, QEvent* event)
{
    // The line keeps the focus throughout, so keys that move in the list are handed on to the view
    // and the rest edit the text. Enter with no match gives row -1, which choose ignores.
    if (watched_object == line) {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: QApplication::sendEvent(view, key); return true;
        case Qt::Key_Return:
        case Qt::Key_Enter: choose(view->currentIndex().row()); return true;
        case Qt::Key_Escape: close(); return true;
        default: return false;
        }
    }
    if (event->type() == QEvent::InputMethod) {
        if (is_open()) {
            QApplication::sendEvent(line, event);
            return true;
        }
        // Text still being composed has no commit string yet and is left to the combo; only
        // committed text starts a search.
        const QString committed = static_cast<QInputMethodEvent*>(event)->commitString();
        if (committed.isEmpty())
            return false;
        if (watched_object == combo->view())
            combo->hidePopup();
        start(committed);
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (is_open()) {
        // While the list is open its line takes the keys.
        QApplication::sendEvent(line, key);
        return true;
    }
    // A space opens the combo's own list, as before; an empty combo has nothing to find.
    if (!types_text(*key) || key->text().at(0).isSpace() || combo->count() == 0)
        return false;
    if (watched_object == combo->view())
        combo->hidePopup();
    start(key->text());
    return true;
}
