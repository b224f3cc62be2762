#pragma once

#include <QString>
#include <optional>

// A file written under a name of its own beside the file it is to become, and put in that file's
// place only once it is complete: a failure or a Cancel on the way leaves no half-written file, and
// an earlier file of that name as it was. A part never put in place is removed with this object.
class PartFile
{
public:
    // Makes the empty part beside `target`; error() tells when that failed.
    explicit PartFile(const QString& target);
    ~PartFile();
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    // The name to write the part under; empty when it could not be made.
    const QString& fileName() const { return m_fileName; }
    // Why the part could not be made, or put in place.
    const QString& error() const { return m_error; }
    // Replaces the target with the part in one step; false, with error() set, when that fails.
    bool putInPlace();

private:
    QString m_target;
    QString m_fileName;
    QString m_error;
    bool m_inPlace = false;
};
