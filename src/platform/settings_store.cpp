#include "platform/settings_store.h"

#include <QSettings>

namespace {
QString settingsKey(const QString& section, const QString& key)
{
    return section + QLatin1Char('/') + key;
}
} // namespace

QString SettingsStore::read(const QString& appName, const QString& section, const QString& key,
                            const QString& defaultValue) const
{
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope, appName, appName);
    // A store that cannot be read, or is damaged, holds nothing to go by.
    if (settings.status() != QSettings::NoError)
        return defaultValue;
    return settings.value(settingsKey(section, key), defaultValue).toString();
}

void SettingsStore::write(const QString& appName, const QString& section, const QString& key,
                          const QString& value)
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, appName, appName);
    settings.setValue(settingsKey(section, key), value);
}
