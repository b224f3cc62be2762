#pragma once

#include <QDate>
#include <QTime>

// Every read of today's date or of the time of day goes through the application clock, so tests
// can pin "today".
class Clock
{
public:
    virtual ~Clock();
    virtual QDate today() const = 0;
    virtual QTime now() const = 0;
};

class SystemClock final : public Clock
{
public:
    QDate today() const override;
    QTime now() const override;
};

// The clock in use; a SystemClock unless replaced.
const Clock& appClock();
// Replaces the clock (nullptr restores the system clock). The caller keeps ownership.
void setAppClock(const Clock* clock);
