#pragma once
// A turn of the mouse wheel over a combo box, a spin box or a date field that
// does not have the keyboard focus scrolls the page instead of changing the
// value: scrolling the Invoice tab must never choose another client or date.

class QCoreApplication;

// Installs the guard for every widget of the application; once is enough.
void install_wheel_guard(QCoreApplication* app);
