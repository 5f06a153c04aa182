#pragma once
// The date and time the program works with: a new document's dates and its
// number's year, what is overdue, the stamp of a kept copy. Read here, never
// from the system clock directly, so that a test can set the day (a year's
// last second, a leap day) without changing the machine's clock.

#include <QDate>
#include <QDateTime>
#include <functional>

class Clock {
public:
    // The local date and time now.
    static QDateTime now();
    static QDate today() { return now().date(); }

    // Answers `now` instead of the system clock; an empty hook gives it back.
    using Hook = std::function<QDateTime()>;
    static void set_hook(Hook hook);
};
