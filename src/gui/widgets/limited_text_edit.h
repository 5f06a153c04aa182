#pragma once
// A multi-line plain text field that holds at most a given number of
// characters: a paste or a drop is cut to the room left, typing stops at the
// limit, and either says so once through limit_reached. Laying out tens of
// megabytes would freeze the window for minutes.

#include <QPlainTextEdit>

class LimitedPlainTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    LimitedPlainTextEdit(int max_length, QWidget* parent = nullptr);
    int max_length() const { return limit; }

signals:
    void limit_reached(int max_length);

protected:
    void insertFromMimeData(const QMimeData* source) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Characters that may still be added in place of the selection.
    int room() const;

    int limit;
};
