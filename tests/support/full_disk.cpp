/*
 * Wraps SQLite's default file system so that it can run out of room on demand. install registers a
 * copy whose xOpen puts a File in front of the real file object; SQLite then calls the functions
 * in `methods`, which pass reads, locks and the like on to the real file. Two process-wide flags,
 * set by setFull, make xWrite and xFileControl answer SQLITE_FULL. The flags are read at each
 * call, so they also affect files already open, but a connection opened before install keeps the
 * real file system.
 */
#include "support/full_disk.h"

#include <sqlite3.h>

namespace fullDisk {

namespace {

bool g_full = false;
bool g_logFull = false;
sqlite3_vfs* g_real = nullptr;

// SQLite allocates szOsFile bytes per open file: this struct, then the real file system's own
// object, which real() finds right behind it.
struct File
{
    // Must stay first: SQLite holds a sqlite3_file*, which self casts back to File*.
    sqlite3_file base;
    bool dataFile;
    bool log;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

File* self(sqlite3_file* f)
{
    return reinterpret_cast<File*>(f);
}

int xClose(sqlite3_file* f)
{
    return self(f)->real()->pMethods->xClose(self(f)->real());
}
int xRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset)
{
    return self(f)->real()->pMethods->xRead(self(f)->real(), buffer, amount, offset);
}
// Refuses only writes that end past the current size; overwriting existing pages still works. With
// 8192 bytes in the file, 4096 bytes at offset 4096 end at 8192 and go through, while the same
// amount at 8192 would end at 12288 and gets SQLITE_FULL.
int xWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset)
{
    sqlite3_file* real = self(f)->real();
    sqlite3_int64 size = 0;
    const bool full = self(f)->dataFile ? g_full : self(f)->log && g_logFull;
    if (full && real->pMethods->xFileSize(real, &size) == SQLITE_OK && offset + amount > size)
        return SQLITE_FULL;
    return real->pMethods->xWrite(real, buffer, amount, offset);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    return self(f)->real()->pMethods->xTruncate(self(f)->real(), size);
}
int xSync(sqlite3_file* f, int flags)
{
    return self(f)->real()->pMethods->xSync(self(f)->real(), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size)
{
    return self(f)->real()->pMethods->xFileSize(self(f)->real(), size);
}
int xLock(sqlite3_file* f, int lock)
{
    return self(f)->real()->pMethods->xLock(self(f)->real(), lock);
}
int xUnlock(sqlite3_file* f, int lock)
{
    return self(f)->real()->pMethods->xUnlock(self(f)->real(), lock);
}
int xCheckReservedLock(sqlite3_file* f, int* result)
{
    return self(f)->real()->pMethods->xCheckReservedLock(self(f)->real(), result);
}
int xFileControl(sqlite3_file* f, int op, void* argument)
{
    // Growing the file ahead of need would let the later writes past the full disk.
    if (g_full && self(f)->dataFile && op == SQLITE_FCNTL_SIZE_HINT)
        return SQLITE_FULL;
    return self(f)->real()->pMethods->xFileControl(self(f)->real(), op, argument);
}
int xSectorSize(sqlite3_file* f)
{
    return self(f)->real()->pMethods->xSectorSize(self(f)->real());
}
int xDeviceCharacteristics(sqlite3_file* f)
{
    return self(f)->real()->pMethods->xDeviceCharacteristics(self(f)->real());
}
int xShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** memory)
{
    return self(f)->real()->pMethods->xShmMap(self(f)->real(), region, size, extend, memory);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    return self(f)->real()->pMethods->xShmLock(self(f)->real(), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f)
{
    self(f)->real()->pMethods->xShmBarrier(self(f)->real());
}
int xShmUnmap(sqlite3_file* f, int deleteFlag)
{
    return self(f)->real()->pMethods->xShmUnmap(self(f)->real(), deleteFlag);
}
// A null pointer with SQLITE_OK makes SQLite fall back to xRead, which leaves xUnfetch nothing to
// release.
int xFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** pointer)
{
    *pointer = nullptr; // no memory mapping: every write goes through xWrite
    (void)f, (void)offset, (void)amount;
    return SQLITE_OK;
}
int xUnfetch(sqlite3_file*, sqlite3_int64, void*)
{
    return SQLITE_OK;
}

// Version 3 tells SQLite that the shared-memory functions and xFetch are present; the entries must
// keep the order of sqlite3_io_methods.
const sqlite3_io_methods methods = {3,
                                    xClose,
                                    xRead,
                                    xWrite,
                                    xTruncate,
                                    xSync,
                                    xFileSize,
                                    xLock,
                                    xUnlock,
                                    xCheckReservedLock,
                                    xFileControl,
                                    xSectorSize,
                                    xDeviceCharacteristics,
                                    xShmMap,
                                    xShmLock,
                                    xShmBarrier,
                                    xShmUnmap,
                                    xFetch,
                                    xUnfetch};

int xOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags)
{
    File* file = self(f);
    // SQLite calls xClose only on a file whose methods are set, so they stay null until the real
    // open succeeds.
    file->base.pMethods = nullptr;
    const int rc = g_real->xOpen(g_real, name, file->real(), flags, outFlags);
    if (rc != SQLITE_OK)
        return rc;
    // A rollback journal or temporary file has neither flag, so its writes go through even while
    // the disk is full.
    file->dataFile = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    file->log = (flags & SQLITE_OPEN_WAL) != 0;
    file->base.pMethods = &methods;
    return SQLITE_OK;
}

sqlite3_vfs vfs;

} // namespace

void install()
{
    // A second call would find this wrapper as the default and make it wrap itself.
    if (g_real)
        return;
    g_real = sqlite3_vfs_find(nullptr);
    vfs = *g_real;
    vfs.zName = "full-disk";
    vfs.szOsFile = static_cast<int>(sizeof(File)) + g_real->szOsFile;
    vfs.pAppData = nullptr;
    vfs.xOpen = xOpen;
    sqlite3_vfs_register(&vfs, 1);
}

// `logToo` counts only together with `full`, so setFull(false, true) frees both.
void setFull(bool full, bool logToo)
{
    g_full = full;
    g_logFull = full && logToo;
}

} // namespace fullDisk
