/*
 * Builds a disposable program folder on disk and edits its SQLite table files directly, beside the
 * program under test. The constructor lays out the directories and copies the empty tables. The
 * row helpers go through exec(), and exec() and scalar() both go through run(), which opens a
 * connection for one statement and closes it again, so nothing stays open on a file between calls.
 */
#include "TestProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <stdexcept>

TestProgramFolder::TestProgramFolder()
{
    QDir root(m_dir.path());
    // QFile::copy() creates no directories, so Data has to exist before the loop.
    root.mkpath(QStringLiteral("Data"));
    root.mkpath(QStringLiteral("Recoil"));
    for (const char *name : {"ZarvoBase.DB", "Invoice1.DB", "Invoice2.DB", "Temp.db"}) {
        const QString file = QString::fromLatin1(name);
        if (!QFile::copy(QStringLiteral(ZARVO_EMPTY_TABLES_DIR "/") + file, dataFile(file)))
            throw std::runtime_error("cannot copy the empty table files");
        // QFile::copy() carries the source's permissions over; a copy of a read-only original
        // could not take inserts.
        QFile(dataFile(file)).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

TestProgramFolder::~TestProgramFolder() = default;

void TestProgramFolder::writeSettings(const QByteArray &bytes) const
{
    // Opened without the Text flag, so line ends are written unchanged; an earlier Config.ini is
    // replaced whole.
    QFile file(m_dir.path() + QStringLiteral("/Config.ini"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write Config.ini");
    file.write(bytes);
}

namespace {
QVariant run(const QString &path, const QString &statement, const QVariantList &values, bool wantScalar)
{
    // addDatabase() replaces a connection of the same name, so each call takes a fresh one.
    const QString name = QUuid::createUuid().toString();
    QVariant result;
    {
        // The handle and the query live in this inner block because removeDatabase() below needs
        // them gone first.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open())
            throw std::runtime_error(db.lastError().text().toStdString());
        QSqlQuery query(db);
        if (!query.prepare(statement))
            throw std::runtime_error(query.lastError().text().toStdString());
        for (const QVariant &value : values)
            query.addBindValue(value);
        if (!query.exec())
            throw std::runtime_error(query.lastError().text().toStdString());
        // A scalar is the first column of the first row, or an invalid QVariant when no row
        // matches.
        if (wantScalar)
            result = query.next() ? query.value(0) : QVariant();
        else
            result = query.lastInsertId();
        // Only one row was read, so a SELECT may still be active; finishing it frees its lock
        // before the close.
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}
} // namespace

QVariant TestProgramFolder::exec(const QString &tableFile, const QString &statement, const QVariantList &values) const
{
    return run(dataFile(tableFile), statement, values, false);
}

QVariant TestProgramFolder::scalar(const QString &tableFile, const QString &statement, const QVariantList &values) const
{
    return run(dataFile(tableFile), statement, values, true);
}

int TestProgramFolder::addStock(const QString &name, const QString &grup, double kol, double price, const QString &data,
                                const QString &podgroup, const QString &artikul, const QString &firma,
                                const QString &strana) const
{
    // The values follow the column list, not the parameters: kol, price and data come last.
    return exec(QStringLiteral("ZarvoBase.DB"),
                QStringLiteral("INSERT INTO ZarvoBase (Name, Grup, Podgroup, Artikul, Firma, Strana, Kol, Price, Data) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {name, grup, podgroup, artikul, firma, strana, kol, price, data})
        .toInt();
}

int TestProgramFolder::addHeader(const QString &chislo, const QString &sender, const QString &recipient, double summa) const
{
    // summa is stored as given, without regard to any lines.
    return exec(QStringLiteral("Invoice1.DB"),
                QStringLiteral("INSERT INTO Invoice1 (Chislo, Sender, Recipien, Summa) VALUES (?, ?, ?, ?)"),
                {chislo, sender, recipient, summa})
        .toInt();
}

int TestProgramFolder::addLine(int sootv, const QString &name, const QString &grup, double kol, double price) const
{
    // sootv is a header's key as addHeader() returns it; its existence is not checked here.
    return exec(QStringLiteral("Invoice2.DB"),
                QStringLiteral("INSERT INTO Invoice2 (Sootv, Name, Grup, Podgroup, Artikul, Firma, Strana, Kol, Price) "
                               "VALUES (?, ?, ?, '', '', '', '', ?, ?)"),
                {sootv, name, grup, kol, price})
        .toInt();
}
