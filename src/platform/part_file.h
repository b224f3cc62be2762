#pragma once

#include <QString>
#include <QStringList>

// A file written under a name of its own beside the file it is to become (`NAME.XXXXXX.part`), and
// put in that file's place only once it is complete and on the disk: a failure or a Cancel on the
// way leaves no half-written file, and an earlier file of that name as it was. A part never put in
// place is removed with this object. Its lock, held while this object lives, tells a part being
// written from one that a killed process left; those are removed when the next part of the same
// name is made. The part gets the mode the user's umask gives.
// The endings of the side files SQLite may keep beside a file it writes: the log, the log's index
// and the rollback journal.
extern const QStringList sqliteSideFileEndings;

class PartFile
{
public:
    // Makes the empty part beside `target`, once the unheld parts of `target` are removed; error()
    // tells when that failed.
    explicit PartFile(const QString& target);
    ~PartFile();
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    // The name to write the part under; empty when it could not be made.
    const QString& fileName() const { return m_fileName; }
    // Why the part could not be made, or put in place.
    const QString& error() const { return m_error; }
    // Replaces the target with the part in one step, the part's contents on the disk before and the
    // folder's new entry after; false, with error() set, when that fails.
    bool putInPlace();

private:
    QString m_target;
    QString m_fileName;
    QString m_error;
    int m_descriptor = -1; // holds the lock
    bool m_inPlace = false;
};
