#include "platform/file_system.h"

#include <QFile>
#include <algorithm>
#include <array>

#ifdef Q_OS_LINUX
#include <sys/vfs.h>
#endif

namespace fileSystem {

namespace {

// f_type of the file systems that isNetworked() counts, from the kernel's magic numbers.
constexpr std::array<qint64, 14> networkedTypes{
    0x6969,     // NFS
    0x517B,     // SMB
    0xFF534D42, // CIFS
    0xFE534D42, // SMB2
    0x01021997, // 9P (shared folders of virtual machines and WSL)
    0x5346414F, // AFS
    0x6B414653, // kAFS
    0x00C36400, // Ceph
    0x73757245, // Coda
    0x564C,     // NCP
    0x0BD00BD0, // Lustre
    0x01161970, // GFS2
    0x7461636F, // OCFS2
    0x65735546, // FUSE
};

qint64 systemTypeOf(const QString& path)
{
#ifdef Q_OS_LINUX
    struct statfs info
    {
    };
    if (::statfs(QFile::encodeName(path).constData(), &info) == 0)
        return static_cast<qint64>(static_cast<unsigned long>(info.f_type) & 0xFFFFFFFFUL);
#else
    Q_UNUSED(path);
#endif
    return 0;
}

TypeOf& replacedTypeOf()
{
    static TypeOf typeOf;
    return typeOf;
}

} // namespace

bool isNetworked(const QString& folder)
{
    const qint64 type = replacedTypeOf() ? replacedTypeOf()(folder) : systemTypeOf(folder);
    return std::find(networkedTypes.begin(), networkedTypes.end(), type) != networkedTypes.end();
}

void setTypeOf(TypeOf typeOf)
{
    replacedTypeOf() = std::move(typeOf);
}

} // namespace fileSystem
