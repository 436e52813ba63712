#pragma once

#include "storage/Places.h"

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <QVariantList>

// A whole program folder in a temporary place: Data/ with copies of the empty table files the
// build made, and Recoil/. Rows are put into the tables through a connection of its own.
class TestProgramFolder {
public:
    TestProgramFolder();
    ~TestProgramFolder();

    QString path() const { return m_dir.path(); }
    Places places() const { return Places(m_dir.path()); }
    QString dataFile(const QString &fileName) const { return m_dir.path() + QStringLiteral("/Data/") + fileName; }

    // Writes Config.ini as these exact bytes.
    void writeSettings(const QByteArray &bytes) const;

    // Runs one statement with positional values on a table file; returns the new row's key.
    QVariant exec(const QString &tableFile, const QString &statement, const QVariantList &values = {}) const;
    QVariant scalar(const QString &tableFile, const QString &statement, const QVariantList &values = {}) const;

    int addStock(const QString &name, const QString &grup, double kol, double price,
                 const QString &data = QStringLiteral("2004-01-26"), const QString &podgroup = {}, const QString &artikul = {},
                 const QString &firma = {}, const QString &strana = {}) const;
    int addHeader(const QString &chislo, const QString &sender, const QString &recipient, double summa) const;
    int addLine(int sootv, const QString &name, const QString &grup, double kol, double price) const;

private:
    QTemporaryDir m_dir;
};
