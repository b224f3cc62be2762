#pragma once

// A disk that fills up on demand, for the process it is installed in: while full, no data file
// can grow (its log still has room), as when the disk fills while a file is open.
namespace fullDisk {

// Makes the stand-in SQLite's default file system for this process; once is enough.
void install();
void setFull(bool full);

} // namespace fullDisk
