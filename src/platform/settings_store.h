#pragma once

#include <QString>

// Per-user settings addressed by application name, section and key; every value is text.
// Backed by QSettings in its native format (the registry on Windows, ~/.config elsewhere). A store
// that cannot be read or parsed reads as empty: every read gives its default. Writing to a
// damaged file replaces it with a well-formed one holding what could be read and what is written.
class SettingsStore
{
public:
    QString read(const QString& appName, const QString& section, const QString& key,
                 const QString& defaultValue) const;
    void write(const QString& appName, const QString& section, const QString& key, const QString& value);
};
