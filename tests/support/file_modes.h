#pragma once

#include <QFile>
#include <QString>
#include <sys/stat.h>

// The umask of the process while the scope lives, as a user's shell would set it.
class UmaskScope
{
public:
    explicit UmaskScope(mode_t mask) : m_before(::umask(mask)) {}
    ~UmaskScope() { ::umask(m_before); }
    UmaskScope(const UmaskScope&) = delete;
    UmaskScope& operator=(const UmaskScope&) = delete;

private:
    mode_t m_before;
};

// The permission bits of the file, as ls -l shows them; -1 when it is not there.
inline int fileMode(const QString& path)
{
    struct stat file
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &file) != 0)
        return -1;
    return static_cast<int>(file.st_mode & 07777);
}
