#pragma once

#include <QString>

// The pieces of statements that differ between the two engines the tables live in: SQLite table
// files of a folder, or a PostgreSQL server. Every other statement of the program is plain SQL
// that both take as it is.
class SqlDialect {
public:
    enum class Engine { Folder, Server };

    SqlDialect() = default;
    // textCollation: on a server, the collation that orders and folds Russian texts (an ICU one
    // such as "ru-x-icu"); empty where the server has none, and its own rules are used.
    SqlDialect(Engine engine, QString textCollation) : m_engine(engine), m_textCollation(std::move(textCollation)) {}

    Engine engine() const { return m_engine; }
    bool isServer() const { return m_engine == Engine::Server; }
    const QString &textCollation() const { return m_textCollation; }

    // A column name in a statement. The server keeps the tables' plain names in lower case.
    QString quoteIdentifier(const QString &name) const;
    // The column name a result reports, spelled as the tables' description spells it ("kol" of
    // the server reads as "Kol"); other names stay as they are.
    static QString canonicalField(const QString &name);
    // One term of an ORDER BY: texts in Russian dictionary order, and no value before every value
    // whatever the engine's own habit.
    QString orderTerm(const QString &expression, bool text, bool descending) const;
    // One term of the order a table keeps its rows in, for a server, which keeps none of its own:
    // texts by their characters' codes, as a table file orders a grouped list.
    QString storedOrderTerm(const QString &expression, bool text) const;
    // Whether a text holds another, letter case ignored (Cyrillic as Latin) or as written.
    QString containsCondition(const QString &text, const QString &part, bool ignoreCase) const;
    static QString pageClause(const QString &limitParameter, const QString &offsetParameter);
    // An INSERT that hands back the key the table gave the new row, read by Statement::insertedKey.
    QString insertReturningKey(const QString &insert, const QString &keyField) const;
    // The clause that ends a selection whose rows are locked against other workstations' writes
    // until the transaction ends; none for the table files, whose writing transaction locks them whole.
    QString forUpdate() const { return isServer() ? QStringLiteral(" FOR UPDATE") : QString(); }

private:
    Engine m_engine = Engine::Folder;
    QString m_textCollation;
};
