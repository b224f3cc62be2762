/*
 * Turns a key's description into a usable value: read fetches the stored text under the program's
 * name, and the number overloads convert it and check its range, so a caller gets the key's
 * default for whatever does not fit. GridKeys builds its column and row keys on demand.
 */
#include "app/settings_keys.h"

#include "platform/settings_store.h"

#include <limits>

namespace settings {

NumberKey GridKeys::column(int column) const
{
    return {section, QStringLiteral("Column") + QString::number(column), defaultColumnWidth, 1,
            std::numeric_limits<qint16>::max()};
}

NumberKey GridKeys::rowHeight() const
{
    return {section, QStringLiteral("RowH"), defaultRowHeight, 1, std::numeric_limits<qint16>::max()};
}

QString read(const SettingsStore& store, const TextKey& key)
{
    return store.read(appName, key.section, key.key, key.defaultValue);
}

qint16 read(const SettingsStore& store, const NumberKey& key)
{
    bool converts = false;
    // The empty fallback does not convert, so a missing value and an unreadable one both end at
    // the default. For PMode (0 to 2), " 2 " gives 2 and "3" gives 0.
    const qint16 value = store.read(appName, key.section, key.key, QString()).trimmed().toShort(&converts);
    return converts && value >= key.minimum && value <= key.maximum ? value : key.defaultValue;
}

qint32 read(const SettingsStore& store, const LengthKey& key)
{
    bool converts = false;
    const qint32 value = store.read(appName, key.section, key.key, QString()).trimmed().toInt(&converts);
    return converts && value > 0 ? value : key.defaultValue;
}

} // namespace settings
