/*
 * Defines the tables of each kind of data file and derives from those definitions the SQL that
 * creates them, the schema entries they should show and a condition that finds records breaking
 * their rules. fieldRules() feeds both the CHECK constraints and that condition, so the two cannot
 * drift apart. createTableStatements() puts the table first and its indexes after it in order,
 * which schemaObjects() relies on when it pairs statements with names. declaredType() and
 * applyDeclaredType() translate field types to column types and back.
 */
#include "data/schema.h"

#include "data/sqlite_handles.h"

namespace {

// Like text() and typed(), this fills FieldDef by position (size, autoIncrement, required,
// allowZeroLength, default), so reordering the flags in the struct would change their meaning here
// without a compile error.
FieldDef autoNumber(const QString& name)
{
    return {name, FieldType::Long, 0, true, false, false, {}};
}

FieldDef text(const QString& name, int size, bool required, bool allowZeroLength)
{
    return {name, FieldType::Text, size, false, required, allowZeroLength, {}};
}

FieldDef typed(const QString& name, FieldType type, bool required, QVariant defaultValue = {})
{
    return {name, type, 0, false, required, false, std::move(defaultValue)};
}

// The value column compares without case and has a unique index, so "Soap" and "soap" cannot both
// be stored in one list.
TableDef pickList(const QString& table, const QString& valueField, const QString& index)
{
    return {table,
            {autoNumber(QStringLiteral("ID")), text(valueField, 50, true, false)},
            {{index, {valueField}, true, true}}};
}

// Writes a default value as SQL. A Bool is handled first because QVariant would turn it into the
// word "true" or "false", while the column's rule is written for 0 and 1. Quotes in text are
// doubled: O'Brien becomes 'O''Brien'.
QString sqlLiteral(const QVariant& value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (value.typeId() == QMetaType::QString) {
        QString s = value.toString();
        s.replace(QLatin1Char('\''), QLatin1String("''"));
        return QLatin1Char('\'') + s + QLatin1Char('\'');
    }
    return value.toString();
}

// A rule of a field kept as a CHECK constraint named "<field>:<rule>", by which a failure names it.
struct FieldRule
{
    QString rule;
    QString expression;
};

// SQLite does not enforce declared sizes or number ranges itself: a SMALLINT column would accept
// 40000 without the range rule. Null passes each of these rules, so a required field depends on
// NOT NULL in columnDefinition().
std::vector<FieldRule> fieldRules(const FieldDef& f)
{
    if (f.autoIncrement)
        return {};
    const QString name = quotedIdentifier(f.name);
    switch (f.type) {
    case FieldType::Text:
        // Brand, 40 characters with no empty text allowed, gets both rules: length at most 40 and
        // length above 0. Where empty text is allowed, the size rule stands alone.
        if (f.allowZeroLength)
            return {{QStringLiteral("size"), QStringLiteral("length(%1) <= %2").arg(name).arg(f.size)}};
        return {{QStringLiteral("size"), QStringLiteral("length(%1) <= %2").arg(name).arg(f.size)},
                {QStringLiteral("nonempty"), QStringLiteral("length(%1) > 0").arg(name)}};
    case FieldType::Integer:
        return {{QStringLiteral("range"), QStringLiteral("%1 BETWEEN -32768 AND 32767").arg(name)}};
    case FieldType::Long:
        return {{QStringLiteral("range"), QStringLiteral("%1 BETWEEN -2147483648 AND 2147483647").arg(name)}};
    case FieldType::Boolean:
        return {{QStringLiteral("range"), QStringLiteral("%1 IN (0, 1)").arg(name)}};
    case FieldType::Currency:
    case FieldType::DateTime:
        break;
    }
    return {};
}

// Quantity, for example, becomes SMALLINT NOT NULL DEFAULT 1 with a constraint named
// Quantity:range, its identifiers quoted.
QString columnDefinition(const FieldDef& f)
{
    const QString name = quotedIdentifier(f.name);
    QString sql = name + QLatin1Char(' ') + declaredType(f);
    // SQLite accepts AUTOINCREMENT only on a column declared exactly INTEGER PRIMARY KEY, so this
    // depends on declaredType() giving INTEGER for Long. The column is then the row key itself.
    if (f.autoIncrement)
        return sql + QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
    // Comparisons and indexes on the column take this collation over; NOCASE folds the ASCII
    // letters only.
    if (f.type == FieldType::Text)
        sql += QStringLiteral(" COLLATE NOCASE");
    if (f.required)
        sql += QStringLiteral(" NOT NULL");
    // A default of false is not null, so In Use still gets DEFAULT 0.
    if (!f.defaultValue.isNull())
        sql += QStringLiteral(" DEFAULT ") + sqlLiteral(f.defaultValue);
    for (const FieldRule& rule : fieldRules(f))
        sql += QStringLiteral(" CONSTRAINT %1 CHECK(%2)")
                   .arg(quotedIdentifier(f.name + QLatin1Char(':') + rule.rule), rule.expression);
    return sql;
}

} // namespace

const FieldDef* TableDef::field(const QString& fieldName) const
{
    const int i = fieldIndex(fieldName);
    // Points into the fields of this definition, so it is good only while that vector is left
    // unchanged.
    return i < 0 ? nullptr : &fields[static_cast<size_t>(i)];
}

int TableDef::fieldIndex(const QString& fieldName) const
{
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

QStringList TableDef::givenFields() const
{
    QStringList names;
    for (const FieldDef& field : fields) {
        if (!field.autoIncrement)
            names.append(field.name);
    }
    return names;
}

const QString dataFileFilter = QStringLiteral(
    "Coupon File (*.cpn)|*.cpn|Shopping List (*.shl)|*.shl|Field List (*.fld)|*.fld|All files (*.*)|*.*");

DataFileKind kindFromFileName(const QString& fileName)
{
    // A name shorter than four characters is compared whole. "LIST.CPN" gives Other, since case
    // counts.
    const QString ending = fileName.right(4);
    if (ending == QLatin1String(".cpn"))
        return DataFileKind::Coupon;
    if (ending == QLatin1String(".shl"))
        return DataFileKind::ShoppingList;
    if (ending == QLatin1String(".fld"))
        return DataFileKind::FieldList;
    return DataFileKind::Other;
}

bool isShoppingListAlias(const QString& fileName)
{
    // kindFromFileName() gives Other for this ending, so a caller has to ask here as well.
    return fileName.right(4) == QLatin1String(".lst");
}

const TableDef& couponsTable()
{
    // Brand, Product and Category must be given and not empty; Sub-Category, Location and Comments
    // may be null or empty. The index is not unique, so several coupons can share a brand and
    // product.
    static const TableDef table{
        QStringLiteral("Coupons"),
        {autoNumber(QStringLiteral("ID")), text(QStringLiteral("Brand"), 40, true, false),
         text(QStringLiteral("Product"), 40, true, false), text(QStringLiteral("Category"), 30, true, false),
         text(QStringLiteral("Sub-Category"), 20, false, true),
         typed(QStringLiteral("Value"), FieldType::Currency, true),
         typed(QStringLiteral("Expiration"), FieldType::DateTime, true),
         typed(QStringLiteral("Quantity"), FieldType::Integer, true, 1),
         text(QStringLiteral("Location"), 20, false, true), text(QStringLiteral("Comments"), 75, false, true),
         typed(inUseField, FieldType::Boolean, false, false)},
        {{QStringLiteral("Coupon Index"),
          {QStringLiteral("Brand"), QStringLiteral("Product")},
          false,
          false}}};
    return table;
}

const TableDef& shoppingListTable()
{
    // The unique index refuses an item already listed, even when its letter case differs.
    static const TableDef table{
        QStringLiteral("Shopping List"),
        {autoNumber(QStringLiteral("Item#")), text(QStringLiteral("Item"), 50, true, false)},
        {{QStringLiteral("Shopping Index"), {QStringLiteral("Item")}, true, true}}};
    return table;
}

const std::vector<TableDef>& pickListTables()
{
    static const std::vector<TableDef> tables{
        pickList(QStringLiteral("Brands"), QStringLiteral("Brand"), QStringLiteral("BRAND_IDX")),
        pickList(QStringLiteral("Products"), QStringLiteral("Product"), QStringLiteral("PRODUCT_IDX")),
        pickList(QStringLiteral("Categories"), QStringLiteral("Category"), QStringLiteral("CATEGORY_IDX")),
        pickList(QStringLiteral("SubCategories"), QStringLiteral("SubCategory"),
                 QStringLiteral("SUBCATEGORY_IDX")),
        pickList(QStringLiteral("Locations"), QStringLiteral("Location"), QStringLiteral("LOCATION_IDX"))};
    return tables;
}

std::vector<TableDef> tablesOfKind(DataFileKind kind)
{
    switch (kind) {
    case DataFileKind::Coupon:
        return {couponsTable()};
    case DataFileKind::ShoppingList:
        return {shoppingListTable()};
    case DataFileKind::FieldList:
        return pickListTables();
    case DataFileKind::None:
    case DataFileKind::Other:
        break;
    }
    return {};
}

// The statements must run in the order given, since an index needs its table. Names such as
// "Shopping List" and "Item#" are valid in SQL only when quoted.
QStringList createTableStatements(const TableDef& table)
{
    QStringList columns;
    for (const FieldDef& f : table.fields)
        columns.append(columnDefinition(f));
    QStringList statements{QStringLiteral("CREATE TABLE %1 (%2)")
                               .arg(quotedIdentifier(table.name), columns.join(QStringLiteral(", ")))};
    for (const IndexDef& index : table.indexes) {
        QStringList fields;
        for (const QString& f : index.fields)
            fields.append(quotedIdentifier(f));
        // Passing all the strings to one arg() call fills the places in a single pass, so a
        // percent sign within a name is not taken for a place marker.
        statements.append(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                              .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(),
                                   quotedIdentifier(index.name), quotedIdentifier(table.name),
                                   fields.join(QStringLiteral(", "))));
    }
    return statements;
}

// SQLite keeps the text of the CREATE statements, so a change of wording, spacing or field order
// in createTableStatements() makes these entries differ from those of files created before.
std::vector<SchemaObject> schemaObjects(const TableDef& table)
{
    const QStringList statements = createTableStatements(table);
    std::vector<SchemaObject> objects{{QStringLiteral("table"), table.name, table.name, statements.front()}};
    // Index i belongs to statement i + 1, as statement 0 creates the table.
    for (size_t i = 0; i < table.indexes.size(); ++i)
        objects.push_back({QStringLiteral("index"), table.indexes[i].name, table.name,
                           statements[static_cast<qsizetype>(i) + 1]});
    return objects;
}

SchemaObject sequenceTable()
{
    return {QStringLiteral("table"), QStringLiteral("sqlite_sequence"), QStringLiteral("sqlite_sequence"),
            QStringLiteral("CREATE TABLE sqlite_sequence(name,seq)")};
}

// The shopping list gives two terms joined by OR: Item longer than 50 characters, or Item empty. A
// null in a required field is not found by this, as NOT NULL is not among the rules.
QString brokenRulesCondition(const TableDef& table)
{
    // A CHECK constraint fails where its expression is false, not where it is NULL: so does NOT.
    QStringList broken;
    for (const FieldDef& f : table.fields) {
        for (const FieldRule& rule : fieldRules(f))
            broken.append(QStringLiteral("NOT (%1)").arg(rule.expression));
    }
    return broken.join(QStringLiteral(" OR "));
}

QString declaredType(const FieldDef& field)
{
    switch (field.type) {
    case FieldType::Boolean:
        return QStringLiteral("BOOLEAN");
    case FieldType::Integer:
        return QStringLiteral("SMALLINT");
    case FieldType::Long:
        return QStringLiteral("INTEGER");
    case FieldType::Currency:
        return QStringLiteral("CURRENCY");
    case FieldType::DateTime:
        return QStringLiteral("DATETIME");
    case FieldType::Text:
        break;
    }
    // Text alone carries its size in the type, as in TEXT(40), so that applyDeclaredType() can
    // read it back.
    return QStringLiteral("TEXT(%1)").arg(field.size);
}

// Sets the type and size and leaves the other members of the field alone. Letter case and outer
// spaces in the declaration do not matter.
void applyDeclaredType(FieldDef& field, const QString& declared)
{
    const QString type = declared.trimmed().toUpper();
    field.size = 0;
    if (type == QLatin1String("BOOLEAN"))
        field.type = FieldType::Boolean;
    else if (type == QLatin1String("SMALLINT"))
        field.type = FieldType::Integer;
    else if (type == QLatin1String("INTEGER"))
        field.type = FieldType::Long;
    else if (type == QLatin1String("CURRENCY"))
        field.type = FieldType::Currency;
    else if (type == QLatin1String("DATETIME"))
        field.type = FieldType::DateTime;
    else {
        // Any type not named above counts as text. For "TEXT(40)" the bracket is at 4, the rest is
        // "40)", and dropping its last character leaves 40; a plain "TEXT" keeps size 0.
        field.type = FieldType::Text;
        const qsizetype open = type.indexOf(QLatin1Char('('));
        if (open >= 0)
            field.size = type.mid(open + 1).chopped(1).toInt();
    }
}
