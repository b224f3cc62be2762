#include "data/backup.h"

#include "data/database.h"
#include "data/engine_error.h"
#include "data/sqlite_handles.h"
#include "platform/part_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <sqlite3.h>
#include <system_error>

namespace {

std::filesystem::path nativePath(const QString& name)
{
    return std::filesystem::path(name.toStdU16String());
}

// The absolute name with the folder's links resolved, and the file's too when it exists.
QString canonicalName(const QString& name)
{
    const QFileInfo file(name);
    const QString canonical = file.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? file.absoluteFilePath() : QDir(folder).filePath(file.fileName());
}

bool sameFile(const QString& a, const QString& b)
{
    std::error_code error;
    return std::filesystem::equivalent(nativePath(a), nativePath(b), error) ||
           canonicalName(a) == canonicalName(b);
}

void refuseTarget(const QString& sourceFileName, const QString& targetFileName)
{
    const QString target = QDir::toNativeSeparators(targetFileName);
    if (namesDataFileOrSideFile(targetFileName, sourceFileName))
        throw EngineError(EngineError::FileLocked,
                          QStringLiteral("%1 is the file being read or belongs to it.").arg(target));
    // Replacing a data file whose log stays beside it would join that log to the new file.
    for (const QString& ending : sqliteSideFileEndings) {
        if (QFileInfo::exists(targetFileName + ending))
            throw EngineError(EngineError::FileLocked,
                              QStringLiteral("%1 has a log file beside it: another program may have it open. "
                                             "Close it there, or choose another name.")
                                  .arg(target));
    }
}

// Copies every page in one step, so the copy is the file as it stood at one moment: a read of the
// live file, log included, that writers in this program or others do not disturb.
void copyPages(const QString& sourceFileName, const QString& copyFileName)
{
    ConnectionHandle source = openConnection(sourceFileName, SQLITE_OPEN_READONLY);
    sqlite3_db_config(source.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // The copy starts empty, so its journal holds no page; the pages bring the source's journal
    // mode with them. (Our connections' defensive mode keeps every journal on.)
    ConnectionHandle copy = openConnection(copyFileName, SQLITE_OPEN_READWRITE);
    sqlite3_backup* backup = sqlite3_backup_init(copy.get(), "main", source.get(), "main");
    if (!backup)
        throw sqliteError(copy.get(), sqlite3_errcode(copy.get()));
    const int step = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (step != SQLITE_DONE)
        throw sqliteError(copy.get(), step);
}

// Opening the new file as Open does checks it; closing it takes in and removes the log that
// opening made, leaving one self-contained file.
void checkNewFile(const QString& newFileName)
{
    Database::open(newFileName);
    for (const QString& ending : sqliteSideFileEndings) {
        if (QFileInfo::exists(newFileName + ending))
            throw EngineError(EngineError::DiskError,
                              QStringLiteral("The new file could not be closed completely."));
    }
}

// The logs SQLite may have left beside a new file that is not put in place.
void removeSideFiles(const QString& fileName)
{
    for (const QString& ending : sqliteSideFileEndings)
        QFile::remove(fileName + ending);
}

} // namespace

bool namesDataFileOrSideFile(const QString& name, const QString& dataFileName)
{
    const QString dataFile = canonicalName(dataFileName);
    if (sameFile(name, dataFile))
        return true;
    for (const QString& ending : sqliteSideFileEndings) {
        if (sameFile(name, dataFile + ending))
            return true;
    }
    return false;
}

void saveCopy(const Database& database, const QString& targetFileName)
{
    writeDataFileInPlace(database.fileName(), targetFileName, [&database](const QString& copyFileName) {
        // No one may read the copy who may not read the source, nor more than the umask lets read
        // the new file; its owner must be able to open it.
        const QFile::Permissions permissions =
            QFileInfo(database.fileName()).permissions() & QFileInfo(copyFileName).permissions();
        copyPages(database.fileName(), copyFileName);
        QFile::setPermissions(copyFileName, permissions | QFile::ReadOwner | QFile::WriteOwner);
        return true;
    });
}

bool writeDataFileInPlace(const QString& sourceFileName, const QString& targetFileName,
                          const std::function<bool(const QString& newFileName)>& write)
{
    refuseTarget(sourceFileName, targetFileName);
    PartFile part(targetFileName);
    if (part.fileName().isEmpty())
        throw EngineError(
            EngineError::CannotOpen,
            QStringLiteral("The folder %1 cannot be written to (%2).")
                .arg(QDir::toNativeSeparators(QFileInfo(targetFileName).absolutePath()), part.error()));
    try {
        if (!write(part.fileName())) {
            removeSideFiles(part.fileName());
            return false;
        }
        checkNewFile(part.fileName());
        if (!part.putInPlace())
            throw EngineError(EngineError::CannotOpen,
                              QStringLiteral("The new file could not be saved as %1 (%2).")
                                  .arg(QDir::toNativeSeparators(targetFileName), part.error()));
    } catch (...) {
        removeSideFiles(part.fileName());
        throw;
    }
    return true;
}
