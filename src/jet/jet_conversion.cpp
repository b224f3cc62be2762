/*
 * Offers to convert a Jet database into a new data file of the same kind and carries it out. offer
 * checks the name, the format and the tables before it asks the user, then passes the open reader
 * and the name from chooseNewFile to convert. convert creates the tables, copies the records under
 * a progress display, lets acceptRefusals settle what happens to refused ones, and calls m_open
 * once the file is written. An EngineError from the table check or the writing ends in a message.
 */
#include "jet/jet_conversion.h"

#include "data/backup.h"
#include "data/data_sources.h"
#include "data/database.h"
#include "data/engine_error.h"
#include "jet/jet_reader.h"
#include "jet/jet_records.h"
#include "platform/counted_text.h"
#include "platform/dialogs.h"
#include "state/refused_records.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString title = QStringLiteral("Convert File");

// The kind of file a name of `kind` is converted into; empty for a name of no kind.
std::optional<DataFileKind> convertedKind(const QString& fileName, DataFileKind kind)
{
    // The alias is tried only for a name of no known kind. Kinds other than the three below have
    // no conversion.
    if (kind == DataFileKind::Other && isShoppingListAlias(fileName))
        return DataFileKind::ShoppingList;
    if (kind == DataFileKind::Coupon || kind == DataFileKind::ShoppingList || kind == DataFileKind::FieldList)
        return kind;
    return std::nullopt;
}

// The kind a name would be of with its ending in lower case: a coupon file for "COUPONS.CPN".
std::optional<DataFileKind> kindInLowerCase(const QString& fileName)
{
    const QString lower = fileName.toLower();
    return convertedKind(lower, kindFromFileName(lower));
}

// The name of the file with its ending in lower case, as its kind is known by: "COUPONS.cpn".
QString withLowerCaseEnding(const QString& fileName)
{
    const QFileInfo file(fileName);
    // Only the part after the last dot changes: "MY.LIST.CPN" becomes "MY.LIST.cpn". The folder is
    // left out, since the result is shown to the user.
    return QStringLiteral("%1.%2").arg(file.completeBaseName(), file.suffix().toLower());
}

bool isNameOfKind(const QString& fileName, DataFileKind kind)
{
    return convertedKind(fileName, kindFromFileName(fileName)) == kind;
}

// The File dialog's filter of the kind, "Coupon File (*.cpn)|*.cpn" for example.
FileFilter kindFilter(DataFileKind kind)
{
    // A kind's number less one is its place in dataFileFilter, so the enum and that text must keep
    // the same order.
    return parseFileFilter(dataFileFilter).at(static_cast<int>(kind) - 1);
}

// Beside the Jet file, named after it: "coupons (converted).cpn".
QString proposedName(const QString& fileName)
{
    const QFileInfo file(fileName);
    return file.dir().filePath(
        QStringLiteral("%1 (converted).%2").arg(file.completeBaseName(), file.suffix()));
}

QString shownName(const QString& fileName)
{
    return QFileInfo(fileName).fileName();
}

QString formatName(JetFormat format)
{
    return format == JetFormat::Jet3 ? QStringLiteral("Jet 3") : QStringLiteral("Jet 4");
}

// "coupons.cpn is a coupon file in the Jet 4 format of earlier versions."
QString whatItIs(const QString& fileName, DataFileKind kind, JetFormat format)
{
    return QStringLiteral("%1 is a %2 in the %3 format of earlier versions.")
        .arg(shownName(fileName), kindName(kind), formatName(format));
}

QString counted(qint64 count, DataFileKind kind)
{
    switch (kind) {
    case DataFileKind::Coupon:
        return countedText(count, "%n coupon", "%n coupons");
    case DataFileKind::ShoppingList:
        return countedText(count, "%n list item", "%n list items");
    // Field lists: convertedKind lets no other kind get this far.
    default:
        return countedText(count, "%n pick-list value", "%n pick-list values");
    }
}

} // namespace

JetConversion::JetConversion(Dialogs& dialogs, const DataSources& data, Opener open)
    : m_dialogs(dialogs), m_data(data), m_open(std::move(open))
{
}

// False means that no dialog was shown here: the name is of no convertible kind, the file is
// already open as a data file, or it has no Jet format. True means the user was told or asked
// something, whether or not a new file came of it.
bool JetConversion::offer(const QString& fileName, DataFileKind kind)
{
    const std::optional<DataFileKind> named = convertedKind(fileName, kind);
    // A name whose ending is a kind's in capitals is of no kind, but the file is still told as what it is.
    const std::optional<DataFileKind> converted = named ? named : kindInLowerCase(fileName);
    if (!converted || m_data.holdsFile(fileName))
        return false;
    const std::optional<JetFormat> format = jetFormatOfFile(fileName);
    if (!format)
        return false;
    // Declared outside the try because convert goes on reading from it.
    std::unique_ptr<JetReader> reader;
    try {
        reader = std::make_unique<JetReader>(fileName);
        // The tables are checked before anything is asked, so the user is not invited to rename or
        // convert a file that would then be refused.
        checkJetTables(*reader, *converted);
    } catch (const EngineError& error) {
        m_dialogs.message(QStringLiteral("%1 is a database of the %2 format, but it cannot be converted.\r%3")
                              .arg(shownName(fileName), formatName(*format), error.description()),
                          title, Dialogs::Icon::Warning);
        return true;
    }
    // The kind was found only by lowering the name's case. The user is told to rename the file,
    // "COUPONS.CPN" to "COUPONS.cpn", and nothing is converted yet.
    if (!named) {
        m_dialogs.message(whatItIs(fileName, *converted, *format) +
                              QStringLiteral("\rA %1's name ends in .%2, in lower case: rename it %3 "
                                             "and open it again to convert it.")
                                  .arg(kindName(*converted), QFileInfo(fileName).suffix().toLower(),
                                       withLowerCaseEnding(fileName)),
                          title, Dialogs::Icon::Warning);
        return true;
    }
    if (!m_dialogs.askYesNo(
            whatItIs(fileName, *converted, *format) +
                QStringLiteral("\rConvert it into a new file? The file itself stays as it is."),
            title))
        return true;
    if (const std::optional<QString> newFileName = chooseNewFile(fileName, *converted))
        convert(*reader, fileName, *newFileName, *converted);
    return true;
}

// Asks once: a cancelled dialog and a refused name both give no name, and a refused one is
// explained first.
std::optional<QString> JetConversion::chooseNewFile(const QString& fileName, DataFileKind kind)
{
    const FileFilter filter = kindFilter(kind);
    const std::optional<QString> newFileName = m_dialogs.saveFileName(
        filter.description + QLatin1Char('|') + filter.patterns, proposedName(fileName));
    if (!newFileName)
        return std::nullopt;
    // The dialog's filter does not guarantee the ending of a typed name, so it is checked again.
    if (!isNameOfKind(*newFileName, kind)) {
        m_dialogs.message(QStringLiteral("%1 is no name of a %2: it must end in %3.")
                              .arg(shownName(*newFileName), kindName(kind), filter.patterns.mid(1)),
                          title, Dialogs::Icon::Warning);
        return std::nullopt;
    }
    // Writing over a file the program has open would replace it beneath its users.
    if (m_data.holdsFile(*newFileName)) {
        m_dialogs.message(QStringLiteral("%1 is an open data file.\rChoose another name for the new file.")
                              .arg(QDir::toNativeSeparators(*newFileName)),
                          title, Dialogs::Icon::Warning);
        return std::nullopt;
    }
    return newFileName;
}

void JetConversion::convert(const JetReader& reader, const QString& fileName, const QString& newFileName,
                            DataFileKind kind)
{
    // Set inside the lambda and read again for the closing message, so it lives outside the try.
    std::optional<JetRecordsCopied> copied;
    try {
        qint64 records = 0;
        // The total over the kind's tables is the progress display's full length.
        for (const TableDef& table : tablesOfKind(kind))
            records += reader.recordCount(table.name);
        const bool written = writeDataFileInPlace(fileName, newFileName, [&](const QString& writtenFileName) {
            {
                // The inner block lets go of the progress display and this database handle before
                // acceptRefusals may show its dialog.
                const std::shared_ptr<Database> database = Database::create(writtenFileName);
                for (const TableDef& table : tablesOfKind(kind))
                    database->createTable(table);
                const std::unique_ptr<Progress> progress = m_dialogs.showProgress(
                    QStringLiteral("Converting %1...").arg(shownName(fileName)), title, records);
                // The callback passes the answer of setValue back to the copying. A copy without a
                // result leaves `copied` empty.
                copied = copyJetRecords(reader, kind, database,
                                        [&progress](qint64 read) { return progress->setValue(read); });
            }
            // Without a result nothing is asked and the answer is false. True is returned only
            // with `copied` set, which the closing message relies on.
            return copied && acceptRefusals(fileName, kind, copied->stored, copied->refusals);
        });
        if (!written)
            return;
    } catch (const EngineError& error) {
        m_dialogs.message(QStringLiteral("%1 could not be converted; no file was written.\r%2")
                              .arg(shownName(fileName), error.description()),
                          title, Dialogs::Icon::Warning);
        return;
    }
    m_dialogs.message(QStringLiteral("%1 converted into %2: %3.")
                          .arg(shownName(fileName), shownName(newFileName), counted(copied->stored, kind)),
                      title);
    // Called outside the try: the new file is written by now, so an error while opening it must
    // not be told as "no file was written".
    m_open(newFileName, kind);
}

// Lists the records left out; true when the user chooses to write the file without them.
bool JetConversion::acceptRefusals(const QString& fileName, DataFileKind kind, qint64 stored,
                                   const QStringList& refusals)
{
    if (refusals.isEmpty())
        return true;
    const QString refused = countedText(refusals.size(), "%n record is", "%n records are");
    // With nothing stored there is no choice to offer, so the refusals are only listed. A source
    // without any records has no refusals either and has already returned true above.
    if (stored == 0) {
        showAllRefused(
            m_dialogs,
            QStringLiteral("No record of %1 can be converted; %2 refused:").arg(shownName(fileName), refused),
            title, refusals);
        return false;
    }
    // With 40 coupons stored and 2 refused: "40 coupons of coupons.cpn can be converted. 2 records
    // are refused and will not be in the new file:". The verb is part of the counted text, so that
    // it agrees with the number.
    const QString text =
        QStringLiteral("%1 of %2 can be converted. %3 refused and will not be in the new file:")
            .arg(counted(stored, kind), shownName(fileName), refused);
    return askToGoOnWithout(m_dialogs, text, title, QStringLiteral("Convert %1").arg(counted(stored, kind)),
                            refusals);
}
