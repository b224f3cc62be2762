/*
 * Builds the engine's exceptions: the constructor joins a number and a description into the text
 * that what() returns, and the named functions pair a number with its wording, so an error raised
 * in several places reads the same from each.
 */
#include "data/engine_error.h"

// m_what is made from m_description, not from the moved-out parameter, so m_description must stay
// declared before m_what in the class.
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

EngineError EngineError::numbersUsedUp(const QString& table)
{
    return {NumbersUsedUp,
            QStringLiteral("The file cannot number another record of the table '%1': its record numbers "
                           "are used up.")
                .arg(table)};
}

EngineError EngineError::fileDamaged()
{
    return {FileDamaged, QStringLiteral("The file is damaged.")};
}

// Both names go in with a single arg() call, so a field name that itself holds "%2" is shown as it
// is.
EngineError EngineError::fieldNotFound(const QString& field, const QString& table)
{
    return {FieldNotFound,
            QStringLiteral("The field '%1' does not exist in the table '%2'.").arg(field, table)};
}

EngineError EngineError::recordDeletedByOthers()
{
    return {RecordDeleted, QStringLiteral("The record has been deleted by another program.")};
}

EngineError EngineError::requiredFieldEmpty(const QString& field)
{
    return {RequiredFieldEmpty, QStringLiteral("The field '%1' must have a value.").arg(field)};
}

EngineError EngineError::zeroLengthNotAllowed(const QString& field)
{
    return {ZeroLengthNotAllowed, QStringLiteral("The field '%1' cannot be left empty.").arg(field)};
}
