/*
 * Sets process-wide state for tests: the environment installs locale, settings path and clock, and
 * its end withdraws only the clock.
 */
#include "support/test_environment.h"

#include <QCoreApplication>
#include <QLocale>
#include <QSettings>
#include <QTest>

namespace {

const QLocale testLocale(QLocale::English, QLocale::UnitedStates);

} // namespace

TestEnvironment::TestEnvironment()
{
    QLocale::setDefault(testLocale);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    setAppClock(&clock);
}

TestEnvironment::~TestEnvironment()
{
    // The clock member is destroyed after this body, so its pointer must go first.
    setAppClock(nullptr);
}

LocaleScope::LocaleScope(const QString& name)
{
    QLocale::setDefault(QLocale(name));
}

LocaleScope::~LocaleScope()
{
    // Ending a nested scope therefore drops the outer scope's locale too.
    QLocale::setDefault(testLocale);
}

void settle()
{
    // The second pass runs work that handlers in the first may queue.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

void addLocaleRows()
{
    QTest::addColumn<QString>("locale");
    for (const char* name : {"en_US", "en_GB", "de_DE", "ja_JP"})
        QTest::newRow(name) << QString::fromLatin1(name);
}
