#pragma once

#include <QString>

class Database;
class RecordSet;

// The posting id of the server mode, kept in a small file beside the working table while a posting
// is on its way to the server. The transaction stores the same id on the server (ZarvoPostings), so
// a posting whose end this workstation never saw (the program was killed, the connection broke
// while the server committed) is settled later by asking the server: a posting the server holds is
// never sent again. The file describes the lines of the working table; it goes when they go.
// Nothing here shows a box: settle() says what it found.
class InterruptedPosting {
public:
    // The server connection, the pending record set on the working table (Query14), and the file
    // (Places::postingIdFile()).
    InterruptedPosting(Database &database, RecordSet &pending, QString file);

    enum class Settled {
        Nothing,   // no posting was left unsettled
        Posted,    // the server holds it: its lines are cleared from the working table
        NotPosted, // the server never stored it: the lines stay, to be posted again
    };
    // Settles a posting left unsettled and removes its file. A server that cannot be reached, or a
    // file that cannot be read or removed, ends with a Failure, and the file stays.
    Settled settle();

    // Before the transaction: a new posting id, written to the file under a temporary name, on the
    // disk and renamed into place before it is returned. A Failure names the file.
    QString begin();
    // After the commit: the posted lines are cleared from the working table, then the file removed.
    // A Failure leaves the file for the next settling.
    void finish();
    // The posting never reached the server, or its lines were discarded: the file goes. A file
    // that cannot be removed is settled later, as not posted.
    void abandon() noexcept;

    const QString &file() const { return m_file; }

private:
    // The id the file holds; empty for a file that holds none (written by something else).
    QString readId() const;
    void removeFile() const;

    Database &m_database;
    RecordSet &m_pending;
    QString m_file;
};
