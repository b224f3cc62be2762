/*
 * Keeps only the case folds of the values; take() tells a new value by the set growing.
 */
#include "data/once_in_any_case.h"

OnceInAnyCase::OnceInAnyCase(const QStringList& held)
{
    for (const QString& value : held)
        m_folded.insert(value.toCaseFolded());
}

bool OnceInAnyCase::take(const QString& value)
{
    const qsizetype before = m_folded.size();
    m_folded.insert(value.toCaseFolded());
    return m_folded.size() > before;
}
