#pragma once

#include "data/schema.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class Database;
class JetReader;

// "coupon file", "shopping list" or "field list".
QString kindName(DataFileKind kind);

// Refuses, with EngineError 3343, a Jet file that does not hold exactly the tables of a data file of
// `kind`, each with the fields of ours (the automatic number may be missing) and their types.
void checkJetTables(const JetReader& reader, DataFileKind kind);

// What copying the records of a Jet file came to.
struct JetRecordsCopied
{
    qint64 stored = 0;
    QStringList refusals; // "Coupons, record 4: reason", in the order of the tables and records
};

// Stores the records of the kind's tables from the Jet file into `database`, which holds those
// tables and nothing yet; each table's records in one transaction. A record that breaks the file's
// rules or the coupon form's checks, or repeats a value of its table in another letter case, is not
// stored: it is listed with its table, its place in the table and the reason. `progress` is told
// how many records were read; when it returns false the copy stops and nothing is returned.
// Throws EngineError, the reader's or the engine's.
std::optional<JetRecordsCopied> copyJetRecords(const JetReader& reader, DataFileKind kind,
                                               const std::shared_ptr<Database>& database,
                                               const std::function<bool(qint64 read)>& progress);
