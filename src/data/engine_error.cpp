#include "data/engine_error.h"

EngineError::EngineError(int number, QString description)
    : m_number(number), m_description(std::move(description)),
      m_what(QStringLiteral("%1 %2").arg(number).arg(m_description).toUtf8())
{
}

EngineError EngineError::duplicateKey(const QString& field)
{
    return {
        DuplicateKey,
        QStringLiteral("The value of the field '%1' is already stored; it may stand in the table only once.")
            .arg(field)};
}

EngineError EngineError::notOurDatabase()
{
    return {NotOurDatabase, QStringLiteral("The file is not a Snipkeeper data file, or it is damaged.")};
}

EngineError EngineError::fileDamaged()
{
    return {FileDamaged, QStringLiteral("The file is damaged.")};
}
