#include "support/test_environment.h"

#include <QCoreApplication>
#include <QLocale>
#include <QSettings>
#include <QTest>

namespace {

void pinLocale()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

} // namespace

TestEnvironment::TestEnvironment()
{
    pinLocale();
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

void addLocaleRows()
{
    QTest::addColumn<QString>("locale");
    for (const char* name : {"en_US", "en_GB", "de_DE", "ja_JP"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

DefaultLocale::DefaultLocale(const QString& name)
{
    QLocale::setDefault(QLocale(name));
}

DefaultLocale::~DefaultLocale()
{
    pinLocale();
}
