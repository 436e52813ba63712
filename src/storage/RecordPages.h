#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>
#include <list>
#include <memory>

// The rows of a record set read so far, a page of them at a time: a page is read when one of its
// rows is first asked for, and the pages used least recently are dropped once many are kept, so a
// record set over 100,000 rows opens without reading them all and never holds them all.
//
// A failed read starts an episode that lasts until the episode is ended or a page is read anew.
// Meanwhile views, which must not wait for the same lock at every cell they paint, find the rows
// of pages not read yet unavailable.
class RecordPages {
public:
    using Row = QVector<QVariant>;
    // Reads up to `count` rows from the `offset`-th on, in the order shown. A failed read throws
    // a Failure.
    using Reader = std::function<QVector<Row>(int offset, int count)>;

    // The rows a page holds: the first page of a list is its first screen and more.
    static constexpr int pageSize = 256;

    explicit RecordPages(Reader read);

    // The row, read with its page unless that is kept; null when the page holds fewer rows (the
    // table has shrunk since its rows were counted). A read that fails throws its Failure and
    // starts an episode; the rows of pages read before stay readable.
    const Row *row(int row);
    // The row when its page is kept, else null; never reads.
    const Row *keptRow(int row) const;
    bool hasPage(int index) const { return m_pages.contains(index); }
    // Keeps the rows of a page read elsewhere (in the background).
    void insert(int index, QVector<Row> rows);
    // Whether a view may ask for the row: no read has failed in this episode, or its page is kept.
    bool available(int row) const;
    // Drops every page.
    void clear();
    // Ends an episode of failed reads.
    void endFailure();
    // A read behind a view failed: true when it is the first of the episode reported.
    bool reportFailure(const QString &message);

private:
    struct Page {
        QVector<Row> rows;
    };
    const Page &page(int index);

    Reader m_read;
    QHash<int, std::shared_ptr<Page>> m_pages;
    std::list<int> m_pageUse; // most recently used first
    QString m_failure;        // the first failed read of the episode; empty when none
    bool m_failureReported = false;
};
