/*
 * Runs the save-a-copy command from choice to message: openFiles gathers what can be copied,
 * chooseFile settles on one, the save dialog names the target, refuseOpenDataFile vets it and
 * saveCopy writes it. Cancelling either dialog, or a refused target, ends the command before
 * anything is written. The kind numbers 0 to 2 tie the list of sources to the entries of
 * dataFileFilter, so both must keep the same order.
 */
#include "app/copy_commands.h"

#include "data/backup.h"
#include "data/data_sources.h"
#include "data/database.h"
#include "data/engine_error.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "state/app_state.h"
#include "state/error_report.h"

#include <QDir>
#include <QFileInfo>
#include <array>

namespace {

// The File dialog's filter of the kind: 0 coupon file, 1 shopping list, 2 field list.
FileFilter kindFilter(int kind)
{
    return parseFileFilter(dataFileFilter).at(kind);
}

// Beside the file, named after it and today's date, so that copies taken on different days do not
// replace one another.
QString proposedName(const QString& fileName)
{
    // completeBaseName cuts at the last dot only: trip.old.shl gives "trip.old", a space, the ISO
    // date and ".shl". The three values go into one arg call, so a %1 inside a file name is not
    // replaced in turn.
    const QFileInfo file(fileName);
    return file.dir().filePath(
        QStringLiteral("%1 %2.%3")
            .arg(file.completeBaseName(), appClock().today().toString(Qt::ISODate), file.suffix()));
}

QString nativeName(const QString& fileName)
{
    return QDir::toNativeSeparators(fileName);
}

} // namespace

CopyCommands::CopyCommands(const AppState& state, Dialogs& dialogs, DataSources& data)
    : m_state(state), m_dialogs(dialogs), m_data(data)
{
}

std::vector<CopyCommands::OpenFile> CopyCommands::openFiles() const
{
    // The position in this array is the kind passed to kindFilter; moving an entry would give a
    // file another kind's caption and filter.
    const std::array<std::pair<bool, const DataSource*>, 3> kinds{{{m_state.GotCFile, &m_data.datcoupons},
                                                                   {m_state.GotSFile, &m_data.datShopping},
                                                                   {m_state.GotFields, &m_data.datBrand}}};
    std::vector<OpenFile> files;
    for (size_t kind = 0; kind < kinds.size(); ++kind) {
        const auto [open, source] = kinds[kind];
        // The flag alone is not enough, as the recordset is dereferenced below to reach its
        // database.
        if (!open || !source->recordset())
            continue;
        const FileFilter filter = kindFilter(static_cast<int>(kind));
        // The caption is the description up to its first " (", so "Lists (*.x)" would show as
        // "Lists"; the filter is put together again as description, bar, patterns.
        files.push_back({filter.description.section(QStringLiteral(" ("), 0, 0),
                         filter.description + QLatin1Char('|') + filter.patterns,
                         source->recordset()->database()});
    }
    return files;
}

std::optional<CopyCommands::OpenFile> CopyCommands::chooseFile() const
{
    const std::vector<OpenFile> files = openFiles();
    // With no file open the result is empty, and with just one it is taken without asking.
    if (files.size() <= 1)
        return files.empty() ? std::nullopt : std::optional<OpenFile>(files.front());
    QStringList captions;
    QStringList lines{QStringLiteral("Save a copy of which open file?")};
    for (const OpenFile& file : files) {
        captions.append(file.caption);
        lines.append(QStringLiteral("%1: %2").arg(file.caption, nativeName(file.database->fileName())));
    }
    // The answer indexes captions, which are filled in the order of files, so it picks the
    // matching entry.
    const std::optional<int> chosen =
        m_dialogs.askChoice(lines.join(QLatin1Char('\r')), QStringLiteral("Save a Copy"), captions);
    return chosen ? std::optional<OpenFile>(files[static_cast<size_t>(*chosen)]) : std::nullopt;
}

bool CopyCommands::refuseOpenDataFile(const QString& target) const
{
    // Covers the lookup sources as well as the three that can be copied; a source without a
    // recordset is passed over.
    for (const DataSource* source :
         {&m_data.datcoupons, &m_data.datShopping, &m_data.datBrand, &m_data.datProduct, &m_data.datCategory,
          &m_data.datSubCategory, &m_data.datLocation}) {
        if (!source->recordset())
            continue;
        const Database& database = *source->recordset()->database();
        if (namesDataFileOrSideFile(target, database.fileName())) {
            m_dialogs.message(QStringLiteral("Unable to save a copy.\r%1 is in use by the open data file %2. "
                                             "Choose another name for the copy.")
                                  .arg(nativeName(target), nativeName(database.fileName())));
            return true;
        }
    }
    return false;
}

void CopyCommands::mnuFileSaveCopy_Click()
{
    // The chosen entry shares ownership of its database, which therefore stays alive while the
    // save dialog is up.
    const std::optional<OpenFile> file = chooseFile();
    if (!file)
        return;
    const QString source = file->database->fileName();
    // The save form asks before it replaces a file; the copy then replaces it in one step.
    const std::optional<QString> target = m_dialogs.saveFileName(file->filter, proposedName(source));
    // The empty check comes first, since a cancelled dialog leaves no target to dereference.
    if (!target || refuseOpenDataFile(*target))
        return;
    // Only engine errors are reported here; any other exception passes on to the caller.
    try {
        saveCopy(*file->database, *target);
    } catch (const EngineError& error) {
        showErrorReport(m_dialogs, QStringLiteral("Error saving a copy:"), error);
        return;
    }
    m_dialogs.message(QStringLiteral("Copy saved.\r%1 is copied to %2.")
                          .arg(QFileInfo(source).fileName(), nativeName(*target)));
}
