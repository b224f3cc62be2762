#include "platform/part_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const QStringList sqliteSideFileEndings{QStringLiteral("-wal"), QStringLiteral("-shm"),
                                        QStringLiteral("-journal")};

namespace {

constexpr int nameTries = 100;
const QString nameCharacters =
    QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");

QByteArray nativeName(const QString& name)
{
    return QFile::encodeName(name);
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

QString partName(const QString& target)
{
    QString code;
    for (int i = 0; i < 6; ++i)
        code.append(nameCharacters.at(QRandomGenerator::system()->bounded(int(nameCharacters.size()))));
    return target + QLatin1Char('.') + code + QStringLiteral(".part");
}

// The lock that says a part is being written: an open file description's lock, which stays while
// the part's writers open and close the file by its name (a process's POSIX locks would go with
// the first descriptor closed), and goes with the process that holds it, however it ends. It locks
// one byte far past any content, where neither SQLite's locks nor a write ever reach, so that it
// bars no write where locks are enforced (shares of Windows computers).
constexpr off_t lockedByte = off_t(1) << 62;

bool lockPart(int descriptor)
{
    struct flock lock
    {
    };
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = lockedByte;
    lock.l_len = 1;
    return ::fcntl(descriptor, F_OFD_SETLK, &lock) == 0;
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True while `name` is the file open as `descriptor`.
bool namesDescriptor(const QString& name, int descriptor)
{
    struct stat byName
    {
    };
    struct stat open
    {
    };
    return ::lstat(nativeName(name).constData(), &byName) == 0 && ::fstat(descriptor, &open) == 0 &&
           sameFile(byName, open);
}

// Whether `name` itself (not a link's target) is a plain file the user owns.
bool isOwnFile(const QString& name)
{
    struct stat file
    {
    };
    return ::lstat(nativeName(name).constData(), &file) == 0 && S_ISREG(file.st_mode) &&
           file.st_uid == ::geteuid();
}

void removeOwnFile(const QString& name)
{
    if (isOwnFile(name))
        ::unlink(nativeName(name).constData());
}

// Removes the part `name`, and the logs SQLite kept beside it, when it is a file of ours that no
// process holds: the part of a write that was killed.
void removeIfUnheld(const QString& name)
{
    if (!isOwnFile(name))
        return;
    const int descriptor = ::open(nativeName(name).constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return;
    if (namesDescriptor(name, descriptor) && lockPart(descriptor)) {
        ::unlink(nativeName(name).constData());
        for (const QString& ending : sqliteSideFileEndings)
            removeOwnFile(name + ending);
    }
    ::close(descriptor);
}

// The parts of earlier writes of `target` that were killed before they ended.
void removeUnheldParts(const QString& target)
{
    const QFileInfo info(target);
    const QRegularExpression partPattern(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(info.fileName()) + QStringLiteral("\\.[A-Za-z0-9]{6}\\.part")));
    const QDir folder = info.absoluteDir();
    for (const QString& name : folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System)) {
        if (partPattern.match(name).hasMatch())
            removeIfUnheld(folder.filePath(name));
    }
}

// Makes the folder's entries as they stand now, the new name included, last through a crash;
// false, with errno set, when that fails.
bool syncFolder(const QString& folder)
{
    const int descriptor = ::open(nativeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    // Some file systems cannot sync a folder, and say so with EINVAL: there is nothing more to do.
    const bool synced = ::fsync(descriptor) == 0 || errno == EINVAL;
    const int error = errno;
    ::close(descriptor);
    errno = error;
    return synced;
}

} // namespace

PartFile::PartFile(const QString& target) : m_target(target)
{
    removeUnheldParts(target);
    for (int attempt = 0; attempt < nameTries; ++attempt) {
        const QString name = partName(target);
        // The mode the user's umask gives, as any file of the user's.
        const int descriptor =
            ::open(nativeName(name).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (descriptor < 0) {
            if (errno == EEXIST)
                continue;
            m_error = systemError();
            return;
        }
        // A clean-up elsewhere may have taken the part between its making and its lock: it is
        // left to it. Where the file system has no such locks the part stays unlocked, and no
        // clean-up removes it, since none can lock it either.
        const bool takenElsewhere = !lockPart(descriptor) && (errno == EAGAIN || errno == EACCES);
        if (!takenElsewhere && namesDescriptor(name, descriptor)) {
            m_descriptor = descriptor;
            m_fileName = name;
            return;
        }
        ::close(descriptor);
    }
    m_error = QStringLiteral("No name for a new file could be found beside it.");
}

PartFile::~PartFile()
{
    if (!m_inPlace && !m_fileName.isEmpty())
        ::unlink(nativeName(m_fileName).constData());
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

bool PartFile::putInPlace()
{
    if (::fsync(m_descriptor) != 0 ||
        ::rename(nativeName(m_fileName).constData(), nativeName(m_target).constData()) != 0) {
        m_error = systemError();
        return false;
    }
    m_inPlace = true;
    if (!syncFolder(QFileInfo(m_target).absolutePath())) {
        m_error = systemError();
        return false;
    }
    return true;
}
