/*
 * Pasted or dropped text and typed keys are both measured against room() before they reach the
 * base class, which then does the ordinary editing.
 */
#include "gui/widgets/limited_text_edit.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>

LimitedPlainTextEdit::LimitedPlainTextEdit(int max_length, QWidget* parent) : QPlainTextEdit(parent), limit(max_length)
{
}

int LimitedPlainTextEdit::room() const
{
    const QTextCursor cursor = textCursor();
    const int held = document()->characterCount() - 1; // the document's own closing paragraph mark
    // Selected text counts as free because the insertion replaces it: with a limit of 100, 98 held
    // and 5 selected, 7 fit.
    return limit - held + (cursor.selectionEnd() - cursor.selectionStart());
}

void LimitedPlainTextEdit::insertFromMimeData(const QMimeData* source)
{
    if (!source || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    QString text = source->text();
    const int left = std::max(0, room());
    if (text.size() > left) {
        text.truncate(left);
        // A cut between the two halves of a surrogate pair would leave half a character.
        if (!text.isEmpty() && text.at(text.size() - 1).isHighSurrogate())
            text.chop(1);
        textCursor().insertText(text);
        ensureCursorVisible();
        emit limit_reached(limit);
        return;
    }
    QPlainTextEdit::insertFromMimeData(source);
}

void LimitedPlainTextEdit::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    // Backspace, Delete and the arrows add nothing, so they still work in a full field.
    const bool adds = !typed.isEmpty() && (typed.at(0).isPrint() || event->key() == Qt::Key_Return
                                           || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Tab);
    if (adds && room() < typed.size()) {
        event->accept();
        emit limit_reached(limit);
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}
