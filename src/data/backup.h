#pragma once

// Copies of open data files, taken with SQLite's online backup while the program keeps the file
// open and goes on writing it, and new data files put in place of a file in one step.

#include <QString>
#include <functional>

class Database;

// Whether `name` names the data file `dataFileName` or one of the files SQLite keeps beside it
// while it is open (its log, its shared-memory index, its rollback journal). Other spellings of
// the same path, symbolic links and hard links count as the same file.
bool namesDataFileOrSideFile(const QString& name, const QString& dataFileName);

// Writes a copy of the data file `database` has open to `targetFileName`: every record stored
// before the copy begins, by this program or by another, and nothing that is being written and not
// yet stored. The copy is a data file of ours in the same journal mode, self-contained: no log
// stays beside it. It is written under a temporary name in the target's folder, opened and checked
// as Open checks a file, and only then renamed to `targetFileName`, replacing a file of that name
// in one step; on any failure the target stays as it was and no temporary file remains.
// EngineError 3260 when the target is the file being copied, or has a log beside it (another
// program may have it open); 3051 when its folder cannot be written to; the engine's error when
// the copy cannot be written (3026 for a full disk).
void saveCopy(const Database& database, const QString& targetFileName);

// Writes a data file in place of `targetFileName` in one step: `write` makes it under the name it
// is given, a new empty file in the target's folder, and closes it; the file is then opened and
// checked as Open checks a file, and only then renamed to `targetFileName`, replacing a file of
// that name. When `write` returns false, or on any failure, the target stays as it was and no
// temporary file remains; returns whether the file was put in place. EngineError 3260 when the
// target is `sourceFileName`, the file the new one is made from, or belongs to it, or has a log
// beside it (another program may have it open); 3051 when its folder cannot be written to.
bool writeDataFileInPlace(const QString& sourceFileName, const QString& targetFileName,
                          const std::function<bool(const QString& newFileName)>& write);
