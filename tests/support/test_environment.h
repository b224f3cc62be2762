#pragma once

#include "platform/clock.h"

#include <QTemporaryDir>

// A clock that reads a fixed day and time.
class FixedClock final : public Clock
{
public:
    QDate day{2026, 12, 20};
    QTime time{10, 30};
    QDate today() const override { return day; }
    QTime now() const override { return time; }
};

// Pins what tests must not take from the machine: the locale (en_US), today's date, and the
// settings store, which goes to a temporary folder.
class TestEnvironment
{
public:
    TestEnvironment();
    ~TestEnvironment();
    TestEnvironment(const TestEnvironment&) = delete;
    TestEnvironment& operator=(const TestEnvironment&) = delete;

    FixedClock clock;

private:
    QTemporaryDir m_settingsDir;
};

// Makes a locale the default while it lives, then the tests' own (en_US) again.
class LocaleScope
{
public:
    explicit LocaleScope(const QString& name);
    ~LocaleScope();
    LocaleScope(const LocaleScope&) = delete;
    LocaleScope& operator=(const LocaleScope&) = delete;
};

// Lets queued work (the data sources' redisplay) run, as the event loop would between commands.
void settle();

// The locales that what reads or writes dates and amounts is tested in: a column "locale" of
// their names, a row each.
void addLocaleRows();
