#pragma once
class QVBoxLayout;

// A frameless scroll area added to `outer`, holding a column without margins.
// What is added to the returned layout scrolls; what `outer` takes after it
// stays in sight below.
QVBoxLayout* add_scroll_column(QVBoxLayout* outer);
