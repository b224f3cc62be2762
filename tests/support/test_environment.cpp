#include "support/test_environment.h"

#include <QCoreApplication>
#include <QLocale>
#include <QSettings>

TestEnvironment::TestEnvironment()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    setAppClock(&clock);
}

TestEnvironment::~TestEnvironment()
{
    setAppClock(nullptr);
}

void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}
