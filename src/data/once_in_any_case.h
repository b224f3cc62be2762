#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// The rule of a list (the shopping list, each pick list): a value stands in it once, in any letter
// case, so "Milk" and "MILK" are the same item.
class OnceInAnyCase
{
public:
    // What a value that is there already is refused with.
    static inline const QString repeatRefusal = QStringLiteral("Duplicate Entry!");

    explicit OnceInAnyCase(const QStringList& held = {});

    // Keeps `value` and returns true when it is not there yet in any letter case.
    bool take(const QString& value);

private:
    QSet<QString> m_folded;
};
