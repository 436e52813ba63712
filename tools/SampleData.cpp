#include "SampleData.h"

#include "SampleCatalogue.h"

#include "storage/Failure.h"
#include "storage/Places.h"
#include "storage/Values.h"

#include <QObject>
#include <QSqlQuery>
#include <QStringList>

namespace {

// The tables the sample goes into, and the working table: its pending lines name stock records
// by their keys, so they would name sample goods.
QList<std::pair<QString, QString>> tablesAndFiles(const Places &places)
{
    return {{QStringLiteral("ZarvoBase"), places.inDatabaseFolder(QStringLiteral("ZarvoBase.DB"))},
            {QStringLiteral("Invoice1"), places.inDatabaseFolder(QStringLiteral("Invoice1.DB"))},
            {QStringLiteral("Invoice2"), places.inDatabaseFolder(QStringLiteral("Invoice2.DB"))},
            {QStringLiteral("Temp"), places.workingTablePath()}};
}

bool holdsRecords(const Database &database, const QString &table)
{
    QSqlQuery query = database.prepare(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1)").arg(table));
    Database::exec(query);
    const bool holds = query.next() && query.value(0).toBool();
    Database::checkRowsRead(query);
    return holds;
}

QString refusal(const QStringList &files)
{
    QStringList quoted;
    for (const QString &file : files)
        quoted << QStringLiteral("«%1»").arg(file);
    const QString where = files.size() == 1
                              ? QObject::tr("В таблице %1 уже есть записи.").arg(quoted.first())
                              : QObject::tr("В таблицах %1 уже есть записи.").arg(quoted.join(QStringLiteral(", ")));
    return where + QLatin1Char(' ')
           + QObject::tr("Образец данных записывается только в пустые таблицы, чтобы не смешаться с данными "
                         "склада.");
}

void checkSize(const SampleSize &size)
{
    for (const int count : {size.stockRecords, size.headers, size.lines}) {
        if (count < 0 || count > SampleSize::maximum)
            throw Failure(QObject::tr("Число записей должно быть от 0 до %1.").arg(SampleSize::maximum));
    }
    if (size.lines > 0 && size.headers == 0)
        throw Failure(QObject::tr("Строкам накладных нужны накладные: укажите число накладных больше нуля."));
    if (size.lines < size.headers)
        throw Failure(QObject::tr("В каждой накладной есть хотя бы одна строка: строк накладных нужно не меньше, "
                                  "чем накладных."));
    if (size.lines > 0 && size.stockRecords == 0)
        throw Failure(QObject::tr("Строки накладных берут товары со склада: укажите число товаров больше нуля."));
}

// The catalogue goes into temporary tables of the connection, one bound row at a time, so that
// the rows of the tables are then made inside the engine, whatever their number.
void loadCatalogue(SampleTables &tables)
{
    using namespace SampleCatalogue;
    tables.run(QStringLiteral("CREATE TEMP TABLE sample_goods "
                              "(g INTEGER PRIMARY KEY, category TEXT, prefix TEXT, section TEXT, name TEXT, price REAL)"));
    tables.run(QStringLiteral("CREATE TEMP TABLE sample_makers "
                              "(category TEXT, m INTEGER, firma TEXT, strana TEXT, PRIMARY KEY (category, m))"));
    tables.run(QStringLiteral("CREATE TEMP TABLE sample_partners (role TEXT, p INTEGER, name TEXT, PRIMARY KEY (role, p))"));
    int g = 0;
    for (const Category &category : categories()) {
        const QString name = QString::fromUtf8(category.name);
        for (int m = 0; m < makersPerCategory; ++m) {
            tables.run(QStringLiteral("INSERT INTO sample_makers VALUES (:category, :m, :firma, :strana)"),
                       {{QStringLiteral("category"), name},
                        {QStringLiteral("m"), m},
                        {QStringLiteral("firma"), QString::fromUtf8(category.makers[m].firma)},
                        {QStringLiteral("strana"), QString::fromUtf8(category.makers[m].strana)}});
        }
        for (const Goods &goods : category.goods) {
            const QStringList variants = QString::fromUtf8(goods.variants).split(QLatin1Char('|'));
            for (int v = 0; v < variants.size(); ++v) {
                tables.run(QStringLiteral("INSERT INTO sample_goods VALUES (:g, :category, :prefix, :section, :name, :price)"),
                           {{QStringLiteral("g"), g++},
                            {QStringLiteral("category"), name},
                            {QStringLiteral("prefix"), QString::fromUtf8(category.articlePrefix)},
                            {QStringLiteral("section"), QString::fromUtf8(goods.section)},
                            {QStringLiteral("name"), QString::fromUtf8(goods.name) + QStringLiteral(", ") + variants.at(v)},
                            {QStringLiteral("price"), goods.price * (1 + 0.4 * v)}});
            }
        }
    }
    const std::pair<const char *, std::span<const char *const>> partners[] = {
        {"supplier", suppliers()}, {"customer", customers()}, {"store", stores()}};
    for (const auto &[role, names] : partners) {
        for (int p = 0; p < int(names.size()); ++p) {
            tables.run(QStringLiteral("INSERT INTO sample_partners VALUES (:role, :p, :name)"),
                       {{QStringLiteral("role"), QString::fromLatin1(role)},
                        {QStringLiteral("p"), p},
                        {QStringLiteral("name"), QString::fromUtf8(names[p])}});
        }
    }
}

void addStock(SampleTables &tables, int count, const QDate &today)
{
    tables.run(
        QStringLiteral("WITH RECURSIVE "
                       "p(count, today, goods, makers) AS (SELECT :count, :today, (SELECT COUNT(*) FROM sample_goods), :makers), "
                       "n(i) AS (SELECT 0 FROM p WHERE count > 0 UNION ALL SELECT i + 1 FROM n, p WHERE i + 1 < count), "
                       // The goods of the catalogue in turn, from one maker after another; past the last maker
                       // the goods come again as further models, with articles and prices of their own.
                       "r(i, g, m, lap, soldOut, today) AS "
                       "(SELECT i, i % goods, i / goods % makers, i / (goods * makers), i % 11 = 5, today FROM n, p) "
                       "INSERT INTO ZarvoBase (Name, Grup, Podgroup, Artikul, Firma, Strana, Kol, Price, Data) "
                       "SELECT g.category, g.name, g.section, "
                       "printf('%s-%03d%d', g.prefix, g.g + 1, r.m + 1) || CASE WHEN r.lap > 0 THEN '/' || r.lap ELSE '' END, "
                       "k.firma, k.strana, CASE WHEN r.soldOut THEN 0 ELSE 1 + r.i * 37 % 120 END, "
                       "ROUND(g.price * (0.85 + 0.1 * r.m) * (1 + 0.04 * r.lap), 2), "
                       // Sold-out goods were received lately: the program purges older ones at closing.
                       "date(r.today, '-' || CASE WHEN r.soldOut THEN r.i % 30 ELSE r.i * 53 % 180 END || ' days') "
                       "FROM r JOIN sample_goods g ON g.g = r.g JOIN sample_makers k ON k.category = g.category AND k.m = r.m "
                       "ORDER BY r.i"),
        {{QStringLiteral("count"), count},
         {QStringLiteral("today"), Values::dateToStored(today)},
         {QStringLiteral("makers"), SampleCatalogue::makersPerCategory}});
}

// The journal covers the days before today, well inside the age after which the program purges
// invoices at closing.
constexpr int journalDays = 45;

void addHeaders(SampleTables &tables, int count, const QDate &today)
{
    tables.run(
        QStringLiteral(
            "WITH RECURSIVE "
            "p(count, firstDay, days, suppliers, customers, stores) AS (SELECT :count, :firstDay, :days, "
            "(SELECT COUNT(*) FROM sample_partners WHERE role = 'supplier'), "
            "(SELECT COUNT(*) FROM sample_partners WHERE role = 'customer'), "
            "(SELECT COUNT(*) FROM sample_partners WHERE role = 'store')), "
            "n(h) AS (SELECT 0 FROM p WHERE count > 0 UNION ALL SELECT h + 1 FROM n, p WHERE h + 1 < count), "
            // Spread evenly over the working hours (9 to 19) of the days, in the order of their
            // numbers, as posting makes them; every third invoice is a receipt.
            "t(h, second, receipt, supplier, customer, store) AS (SELECT h, h * days * 36000 / count, h % 3 = 0, "
            "h * 5 % suppliers, h * 7 % customers, h / 3 % stores FROM n, p) "
            "INSERT INTO Invoice1 (Chislo, Sender, Recipien, Summa) "
            "SELECT datetime(p.firstDay, '+' || (t.second / 36000) || ' days', '+' || (32400 + t.second % 36000) || ' seconds'), "
            "CASE WHEN t.receipt THEN s.name ELSE w.name END, CASE WHEN t.receipt THEN w.name ELSE c.name END, 0 "
            "FROM t CROSS JOIN p "
            "JOIN sample_partners s ON s.role = 'supplier' AND s.p = t.supplier "
            "JOIN sample_partners c ON c.role = 'customer' AND c.p = t.customer "
            "JOIN sample_partners w ON w.role = 'store' AND w.p = t.store "
            "ORDER BY t.h"),
        {{QStringLiteral("count"), count},
         {QStringLiteral("firstDay"), Values::dateToStored(today.addDays(-journalDays))},
         {QStringLiteral("days"), journalDays}});
}

// The lines are goods of the stock. The keys of the headers and stock records are read from the
// tables, which hold only the sample's rows: keys of deleted rows are not handed out again.
void addLines(SampleTables &tables, int count)
{
    tables.run(
        QStringLiteral(
            "WITH RECURSIVE "
            "p(extra, stock, firstId) AS (SELECT :count - (SELECT COUNT(*) FROM Invoice1), "
            "(SELECT COUNT(*) FROM ZarvoBase), (SELECT MIN(ID) FROM ZarvoBase)), "
            // Every invoice has one line and a share of the rest by a weight of 1 to 11.
            "w(code, weight) AS (SELECT Code, 1 + Code * 7919 % 11 FROM Invoice1), "
            "c(code, weight, upto, total) AS "
            "(SELECT code, weight, SUM(weight) OVER (ORDER BY code), SUM(weight) OVER () FROM w), "
            "sized(code, lines) AS (SELECT code, 1 + extra * upto / total - extra * (upto - weight) / total FROM c, p), "
            "l(code, k, lines) AS (SELECT code, 1, lines FROM sized UNION ALL SELECT code, k + 1, lines FROM l WHERE k < lines) "
            "INSERT INTO Invoice2 (Sootv, Name, Grup, Podgroup, Artikul, Firma, Strana, Kol, Price) "
            "SELECT l.code, s.Name, s.Grup, s.Podgroup, s.Artikul, s.Firma, s.Strana, 1 + (l.code * 3 + l.k * 7) % 12, s.Price "
            "FROM l CROSS JOIN p JOIN ZarvoBase s ON s.ID = p.firstId + (l.code * 7 + l.k * 131) % p.stock "
            "ORDER BY l.code, l.k"),
        {{QStringLiteral("count"), count}});
    // The journal shows what posting stores: the total of the lines, in the currency's precision.
    tables.run(QStringLiteral("UPDATE Invoice1 SET Summa = (SELECT ROUND(COALESCE(SUM(%1), 0), 4) FROM Invoice2 "
                              "WHERE Invoice2.Sootv = Invoice1.Code)")
                   .arg(Values::summaExpression()));
}

} // namespace

SampleTables::SampleTables(const QString &programFolder) : m_database(QStringLiteral("sample-data"))
{
    const Places places(programFolder);
    m_database.connect(places);
    // Under the write lock, so no workstation adds a record between the look and the writing.
    m_transaction = std::make_unique<WriteTransaction>(m_database);
    QStringList holding;
    for (const auto &[table, file] : tablesAndFiles(places)) {
        if (holdsRecords(m_database, table))
            holding << file;
    }
    if (!holding.isEmpty())
        throw Failure(refusal(holding));
}

void SampleTables::run(const QString &statement, const Bindings &values)
{
    QSqlQuery query = m_database.prepare(statement);
    for (const auto &[name, value] : values)
        query.bindValue(QLatin1Char(':') + name, value);
    Database::exec(query);
    query.finish();
}

void SampleTables::commit()
{
    m_transaction->commit();
}

void fillWithSampleData(const QString &programFolder, const SampleSize &size, const QDate &today)
{
    checkSize(size);
    SampleTables tables(programFolder);
    loadCatalogue(tables);
    addStock(tables, size.stockRecords, today);
    addHeaders(tables, size.headers, today);
    if (size.lines > 0)
        addLines(tables, size.lines);
    tables.commit();
}
