#pragma once
// The desktop's mail program, reached through xdg-email (Debian xdg-utils),
// which opens the user's own program with a message ready to send.

#include <QObject>
#include <QStringList>

#include <functional>

// Starts xdg-email with `arguments`. `unanswered` runs (on the window's
// thread, while `context` lives) when no mail program took the message:
// xdg-email is missing or cannot start, or it ends with a failure, as it does
// where no mail program is set up. A mail program that stays open is an answer.
void hand_to_mail_program(const QStringList& arguments, QObject* context, std::function<void()> unanswered);
