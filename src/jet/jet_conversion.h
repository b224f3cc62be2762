#pragma once

#include "data/schema.h"

#include <QString>
#include <functional>
#include <optional>

class Dialogs;
class JetReader;
struct DataSources;

// Opening a coupon file, shopping list or field list kept in the Jet format of earlier versions:
// says what the file is and offers to convert it. The conversion asks for the name of the new file,
// copies every record into a new data file of the same kind, listing the records that break the
// file's rules and asking before it leaves them out, and opens the new file as Open does. The Jet
// file is only read; the new file is written under a temporary name and put in place once it is
// complete, so a failure or a Cancel leaves nothing behind.
class JetConversion
{
public:
    using Opener = std::function<void(const QString& fileName, DataFileKind kind)>;

    // `open` opens the new file as File > Open does.
    JetConversion(Dialogs& dialogs, const DataSources& data, Opener open);

    // When `fileName`, of `kind` by its name, is a Jet file, offers its conversion and returns
    // true, whatever the user then chooses; false for any other file. A file the data sources hold
    // open is never read here.
    bool offer(const QString& fileName, DataFileKind kind);

private:
    std::optional<QString> chooseNewFile(const QString& fileName, DataFileKind kind);
    void convert(const JetReader& reader, const QString& fileName, const QString& newFileName,
                 DataFileKind kind);
    bool acceptRefusals(const QString& fileName, DataFileKind kind, qint64 stored,
                        const QStringList& refusals);

    Dialogs& m_dialogs;
    const DataSources& m_data;
    Opener m_open;
};
