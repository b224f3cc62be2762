#pragma once

#include <QString>
#include <exception>

// A failure of the database engine: a number that callers and users rely on, and a description
// in our own words.
class EngineError : public std::exception
{
public:
    enum Number : int
    {
        Generic = 3000,
        DuplicateKey = 3022,
        FileNotFound = 3024,
        DiskFull = 3026,
        NoTransaction = 3034,
        DiskError = 3043,
        FileDamaged = 3049,
        CannotOpen = 3051,
        UpdateWithoutEdit = 3020,
        NoCurrentRecord = 3021,
        TableNotFound = 3078,
        TextTooLong = 3163,
        NumbersUsedUp = 3180,
        ChangedByOthers = 3197,
        RecordDeleted = 3167,
        FileLocked = 3260,
        FieldNotFound = 3265,
        RequiredFieldEmpty = 3314,
        ZeroLengthNotAllowed = 3315,
        ConversionFailed = 3421,
        NotOurDatabase = 3343,
        ObjectClosed = 3420,
    };

    EngineError(int number, QString description);

    // The errors raised in more than one place of the engine layer.
    static EngineError duplicateKey(const QString& field);
    static EngineError notOurDatabase();
    static EngineError numbersUsedUp(const QString& table);
    static EngineError fileDamaged();
    static EngineError fieldNotFound(const QString& field, const QString& table);
    static EngineError recordDeletedByOthers();
    static EngineError requiredFieldEmpty(const QString& field);
    static EngineError zeroLengthNotAllowed(const QString& field);

    int number() const { return m_number; }
    const QString& description() const { return m_description; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    int m_number;
    QString m_description;
    QByteArray m_what;
};
