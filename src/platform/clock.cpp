/*
 * Serves the date and time through one replaceable pointer; only the address is stored, so a
 * replacement must outlive its use.
 */
#include "platform/clock.h"

namespace {
const SystemClock systemClock;
const Clock* currentClock = &systemClock;
} // namespace

Clock::~Clock() = default;

QDate SystemClock::today() const
{
    return QDate::currentDate();
}

QTime SystemClock::now() const
{
    return QTime::currentTime();
}

const Clock& appClock()
{
    return *currentClock;
}

void setAppClock(const Clock* clock)
{
    currentClock = clock ? clock : &systemClock;
}
