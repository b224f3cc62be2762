/*
 * Reads and writes text settings through one QSettings per application name, opened on first use
 * and kept in a map. Reads and writes both go through opened(), which records once whether the
 * store could be read.
 */
#include "platform/settings_store.h"

#include <QSettings>

namespace {
// QSettings takes the slash as the mark between group and key, so the section becomes a group.
QString settingsKey(const QString& section, const QString& key)
{
    return section + QLatin1Char('/') + key;
}
} // namespace

// Defined here, where QSettings is a complete type, which unique_ptr needs to delete it.
SettingsStore::SettingsStore() = default;
SettingsStore::~SettingsStore() = default;

// The status is known only at opening: a later QSettings on an unchanged file reuses the parse and
// reports no error.
SettingsStore::Opened& SettingsStore::opened(const QString& appName) const
{
    auto found = m_opened.find(appName);
    if (found == m_opened.end()) {
        auto settings =
            std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, appName, appName);
        const bool readable = settings->status() == QSettings::NoError;
        found = m_opened.emplace(appName, Opened{std::move(settings), readable}).first;
    }
    // The reference outlasts later openings, since a std::map does not move its elements.
    return found->second;
}

QString SettingsStore::read(const QString& appName, const QString& section, const QString& key,
                            const QString& defaultValue) const
{
    const Opened& store = opened(appName);
    if (!store.readable)
        return defaultValue;
    return store.settings->value(settingsKey(section, key), defaultValue).toString();
}

void SettingsStore::write(const QString& appName, const QString& section, const QString& key,
                          const QString& value)
{
    // Written even when the store was not readable.
    QSettings& settings = *opened(appName).settings;
    settings.setValue(settingsKey(section, key), value);
    settings.sync();
}
