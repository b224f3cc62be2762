#pragma once

// What a data file's folder lies on, as far as the journal the file keeps depends on it.

#include <QString>
#include <functional>

namespace fileSystem {

// The type the system gives the file system that holds `path` (statfs's f_type); 0 where it
// cannot be told.
using TypeOf = std::function<qint64(const QString& path)>;

// Whether `folder` lies on a file system that programs reach over a network: SQLite's log needs
// an index in memory that every program with the file open shares, which such a file system does
// not give between hosts. NFS, SMB/CIFS, 9P, AFS, Ceph, Coda and shared-disk cluster file systems
// count, and so do file systems in user space (FUSE), which cover sshfs and the desktop's mounts
// of network shares and cannot be told apart from the rest by their type.
bool isNetworked(const QString& folder);

// Puts `typeOf` in place of the system's answer, for tests; an empty function puts it back.
void setTypeOf(TypeOf typeOf);

} // namespace fileSystem
