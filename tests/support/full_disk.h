#pragma once

// A disk that fills up on demand, for the process it is installed in: while full, no data file
// can grow, as when the disk fills while a file is open. Its log still has room, unless the log
// is full too: then SQLite fails as soon as the log must grow.
namespace fullDisk {

// Makes the stand-in SQLite's default file system for this process; once is enough.
void install();
void setFull(bool full, bool logToo = false);

} // namespace fullDisk
