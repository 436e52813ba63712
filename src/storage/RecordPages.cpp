/*
 * Serves rows by number from a small cache, calling the reader when a row's page is absent.
 * m_pages and m_pageUse list the same page indexes and must change together. Failure state is
 * separate from both.
 */
#include "storage/RecordPages.h"

#include "storage/Failure.h"

#include <utility>

namespace {

// Sixteen pages are 4,096 rows: several screens about each place the user looks at, a few MB.
constexpr int maxPagesKept = 16;

} // namespace

RecordPages::RecordPages(Reader read) : m_read(std::move(read)) {}

void RecordPages::insert(int index, QVector<Row> rows)
{
    auto loaded = std::make_shared<Page>();
    loaded->rows = std::move(rows);
    // A page inserted again gives up its old place first, so its index is never listed twice and
    // no other page is dropped for it.
    m_pageUse.remove(index);
    while (int(m_pageUse.size()) >= maxPagesKept) {
        m_pages.remove(m_pageUse.back());
        m_pageUse.pop_back();
    }
    m_pages.insert(index, loaded);
    m_pageUse.push_front(index);
}

const RecordPages::Row *RecordPages::keptRow(int row) const
{
    // Row 300 is place 44 of page 1. Looking here leaves the order of use unchanged.
    const auto found = m_pages.constFind(row / pageSize);
    if (found == m_pages.cend())
        return nullptr;
    const int inPage = row % pageSize;
    return inPage < found.value()->rows.size() ? &found.value()->rows.at(inPage) : nullptr;
}

const RecordPages::Page &RecordPages::page(int index)
{
    if (auto found = m_pages.find(index); found != m_pages.end()) {
        m_pageUse.remove(index);
        m_pageUse.push_front(index);
        return *found.value();
    }
    auto loaded = std::make_shared<Page>();
    // When the reader throws, the kept pages and the episode stay as they were.
    insert(index, m_read(index * pageSize, pageSize));
    // Views stop reading after a failure; a page a handler reads afterwards shows the file readable again.
    endFailure();
    return *m_pages.value(index);
}

const RecordPages::Row *RecordPages::row(int row)
{
    const Page *rows = nullptr;
    try {
        rows = &page(row / pageSize);
    } catch (const Failure &failure) {
        if (m_failure.isEmpty())
            m_failure = failure.message();
        throw;
    }
    const int inPage = row % pageSize;
    if (inPage >= rows->rows.size())
        return nullptr;
    // Points into the kept page, so it dangles once that page is dropped or replaced.
    return &rows->rows.at(inPage);
}

bool RecordPages::available(int row) const
{
    return m_failure.isEmpty() || m_pages.contains(row / pageSize);
}

void RecordPages::clear()
{
    m_pages.clear();
    m_pageUse.clear();
}

void RecordPages::endFailure()
{
    m_failure.clear();
    m_failureReported = false;
}

bool RecordPages::reportFailure(const QString &message)
{
    if (m_failure.isEmpty())
        m_failure = message;
    // A failure recorded by row() is still unreported here, hence the separate flag.
    if (m_failureReported)
        return false;
    m_failureReported = true;
    return true;
}
