/*
 * Gives the current time from an installed hook, or from the system clock while none is set.
 */
#include "core/clock.h"

#include <utility>

namespace {
Clock::Hook& hook()
{
    static Clock::Hook installed;
    return installed;
}
} // namespace

QDateTime Clock::now()
{
    return hook() ? hook()() : QDateTime::currentDateTime();
}

void Clock::set_hook(Hook replacement)
{
    hook() = std::move(replacement);
}
