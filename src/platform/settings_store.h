#pragma once

#include <QString>
#include <map>
#include <memory>

class QSettings;

// Per-user settings addressed by application name, section and key; every value is text.
// Backed by QSettings in its native format (the registry on Windows, ~/.config elsewhere). Each
// application's store is opened once, at its first use: one that cannot then be read or parsed
// reads as empty, every read giving its default, and the first write replaces a damaged file with
// a well-formed one. Each write reaches the store at once.
class SettingsStore
{
public:
    SettingsStore();
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    QString read(const QString& appName, const QString& section, const QString& key,
                 const QString& defaultValue) const;
    void write(const QString& appName, const QString& section, const QString& key, const QString& value);

private:
    struct Opened
    {
        std::unique_ptr<QSettings> settings;
        bool readable;
    };
    Opened& opened(const QString& appName) const;

    mutable std::map<QString, Opened> m_opened;
};
