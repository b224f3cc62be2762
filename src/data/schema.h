#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

// The three kinds of data file and their tables, written once as data: file creation builds the
// tables from these definitions and the tests read the files back against them.

// The field types, numbered as the original engine numbered them.
enum class FieldType
{
    Boolean = 1,
    Integer = 3,
    Long = 4,
    Currency = 5,
    DateTime = 8,
    Text = 10
};

struct FieldDef
{
    QString name;
    FieldType type = FieldType::Text;
    int size = 0; // characters, for text fields
    bool autoIncrement = false;
    bool required = false;
    bool allowZeroLength = false;
    QVariant defaultValue; // null when the field has no default

    bool operator==(const FieldDef&) const = default;
};

struct IndexDef
{
    QString name;
    QStringList fields;
    bool primary = false;
    bool unique = false;
};

struct TableDef
{
    QString name;
    std::vector<FieldDef> fields;
    std::vector<IndexDef> indexes;

    const FieldDef* field(const QString& fieldName) const; // case-insensitive; nullptr when absent
    int fieldIndex(const QString& fieldName) const;        // -1 when absent
    // The names of the fields a record is given, in order: all but the automatic number, which the
    // file numbers itself.
    QStringList givenFields() const;
};

// The values of `fileindex`.
enum class DataFileKind : qint16
{
    None = 0,
    Coupon = 1,
    ShoppingList = 2,
    FieldList = 3,
    Other = 4
};

// The File dialogs' filter of the kinds, in the order of DataFileKind, then all files.
extern const QString dataFileFilter;

// From the last four characters of a file name, compared exactly (letter case included).
DataFileKind kindFromFileName(const QString& fileName);
// A name that is not of a known kind but is taken as a shopping list all the same.
bool isShoppingListAlias(const QString& fileName);

const TableDef& couponsTable();
// The coupon's in-use mark, named by the search, the clearing of marks, the purge, the entry form
// and the saving of a coupon.
inline const QString inUseField = QStringLiteral("In Use");
const TableDef& shoppingListTable();
// Brands, Products, Categories, SubCategories, Locations, in that order.
const std::vector<TableDef>& pickListTables();
// The tables a file of the kind holds; none for Other.
std::vector<TableDef> tablesOfKind(DataFileKind kind);

// The statements that create the table and its indexes in an SQLite file.
QStringList createTableStatements(const TableDef& table);

// An object of a file's schema as SQLite lists it (a row of sqlite_schema): its type ("table",
// "index", "trigger", "view"), its name, the table it belongs to and the statement that made it.
struct SchemaObject
{
    QString type;
    QString name;
    QString table;
    QString sql;
    bool operator==(const SchemaObject&) const = default;
};
// The table and its indexes as a file we make lists them.
std::vector<SchemaObject> schemaObjects(const TableDef& table);
// The table in which SQLite keeps the last number each AUTOINCREMENT key gave; SQLite makes it
// beside the first such table of a file.
SchemaObject sequenceTable();

// An SQL condition that holds for a record of the table that breaks a rule its fields keep as a
// CHECK constraint (a text's size, a number's range); empty for a table without such rules.
QString brokenRulesCondition(const TableDef& table);

// The declared column type of a field, and back.
QString declaredType(const FieldDef& field);
void applyDeclaredType(FieldDef& field, const QString& declared);
