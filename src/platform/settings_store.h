#pragma once

#include <QString>

// Per-user settings addressed by application name, section and key; every value is text.
// Backed by QSettings in its native format (the registry on Windows, ~/.config elsewhere).
class SettingsStore
{
public:
    QString read(const QString& appName, const QString& section, const QString& key,
                 const QString& defaultValue) const;
    void write(const QString& appName, const QString& section, const QString& key, const QString& value);
};
