#pragma once

#include "storage/Places.h"

#include <QString>
#include <QTemporaryDir>
#include <QVector>

// A program folder in a temporary place with copies of the empty table files, and generated rows
// for it: stock records of distinct goods and pending lines taken from them.
class BenchProgramFolder {
public:
    BenchProgramFolder();

    QString path() const { return m_dir.path(); }
    Places places() const { return Places(m_dir.path()); }
    QString dataFile(const QString &fileName) const { return m_dir.path() + QStringLiteral("/Data/") + fileName; }

    // Adds count stock records, each of its own goods, with this quantity; one transaction.
    // Returns their IDs in the order of insertion.
    QVector<int> addStock(int count, double kol, quint32 seed = 1) const;
    // Fills the working table with one line for each of these stock records (their IDs and texts),
    // with this quantity and the stock price. The working table is emptied first.
    void addPendingLines(const QVector<int> &stockIds, double kol) const;

private:
    QTemporaryDir m_dir;
};

// count different IDs out of ids, chosen by a fixed seed.
QVector<int> sampleIds(const QVector<int> &ids, int count, quint32 seed = 7);
