#include "storage/TableFileCopy.h"

#include "platform/FileSync.h"
#include "storage/Failure.h"
#include "storage/FailureCauses.h"

#include <QFile>
#include <QFileInfo>
#include <QObject>

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

// The cause of an engine error in the words of the program's messages.
QString causeOf(int code, sqlite3 *connection)
{
    if (QString cause = FailureCauses::ofEngine(code, connection ? sqlite3_system_errno(connection) : 0); !cause.isEmpty())
        return cause;
    const char *text = connection ? sqlite3_errmsg(connection) : sqlite3_errstr(code);
    return QObject::tr("ошибка чтения или записи (%1)").arg(QString::fromUtf8(text));
}

std::filesystem::path filePath(const QString &path)
{
    return std::filesystem::path(path.toStdU16String());
}

} // namespace

TableFileCopy::TableFileCopy(QString source, std::chrono::milliseconds busyTimeout) : m_source(std::move(source))
{
    if (!QFileInfo(m_source).isFile())
        throw Failure(QObject::tr("Не найден файл таблицы «%1».").arg(m_source));
    int code = sqlite3_open_v2(m_source.toUtf8().constData(), &m_connection, SQLITE_OPEN_READONLY, nullptr);
    if (code == SQLITE_OK)
        code = sqlite3_busy_timeout(m_connection, int(busyTimeout.count()));
    // A read of the file within a transaction takes the read lock the copy keeps.
    if (code == SQLITE_OK)
        code = sqlite3_exec(m_connection, "BEGIN; SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) {
        const QString cause = causeOf(code, m_connection);
        sqlite3_close(m_connection);
        m_connection = nullptr;
        throw Failure(QObject::tr("Не удалось прочитать таблицу «%1»: %2.").arg(m_source, cause));
    }
    // In write-ahead-log mode the newest pages may stand in the log beside the file.
    sqlite3_stmt *mode = nullptr;
    if (sqlite3_prepare_v2(m_connection, "PRAGMA journal_mode", -1, &mode, nullptr) == SQLITE_OK
        && sqlite3_step(mode) == SQLITE_ROW)
        m_pagesInLog = qstricmp(reinterpret_cast<const char *>(sqlite3_column_text(mode, 0)), "wal") == 0;
    sqlite3_finalize(mode);
    m_modified = QFileInfo(m_source).lastModified();
}

TableFileCopy::~TableFileCopy()
{
    // Ending the read transaction releases the lock; nothing was written.
    sqlite3_exec(m_connection, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(m_connection);
}

QString TableFileCopy::temporaryName(const QString &target)
{
    return target + QStringLiteral(".part");
}

void TableFileCopy::putInPlace(const QString &temporary, const QString &target)
{
    // The system's rename replaces whatever entry has the name, a link included, and never writes
    // into what a link points to.
    std::error_code renamed;
    std::filesystem::rename(filePath(temporary), filePath(target), renamed);
    if (renamed) {
        removeTemporary(temporary);
        throw writeFailure(target, QObject::tr("файл не удалось заменить"));
    }
}

void TableFileCopy::removeTemporary(const QString &temporary)
{
    QFile::remove(temporary);
    QFile::remove(temporary + QStringLiteral("-journal"));
}

Failure TableFileCopy::writeFailure(const QString &target, const QString &cause)
{
    return Failure(QObject::tr("Не удалось записать резервную копию «%1»: %2.").arg(target, cause));
}

void TableFileCopy::writeTo(const QString &target) const
{
    if (m_pagesInLog)
        writeThroughEngine(target);
    else
        writeBytes(target);
}

void TableFileCopy::writeBytes(const QString &target) const
{
    // The bytes are read through the engine's own handle of the file: opening and closing another
    // handle would drop the locks this process holds on it.
    sqlite3_file *file = nullptr;
    sqlite3_int64 size = 0;
    if (sqlite3_file_control(m_connection, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods
        || file->pMethods->xFileSize(file, &size) != SQLITE_OK)
        throw Failure(QObject::tr("Не удалось прочитать таблицу «%1».").arg(m_source));
    const QString temporary = temporaryName(target);
    removeTemporary(temporary); // what an interrupted copy left
    // A new file, or none: an entry still in the way, a link even, is not opened.
    QFile copy(temporary);
    if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
        throw writeFailure(target, FailureCauses::ofWrite(copy));
    const auto discard = [&] {
        copy.close();
        removeTemporary(temporary);
    };
    constexpr sqlite3_int64 chunkSize = 1 << 20;
    QByteArray chunk(int(std::min(size, chunkSize)), Qt::Uninitialized);
    for (sqlite3_int64 offset = 0; offset < size; offset += chunkSize) {
        const int length = int(std::min(size - offset, chunkSize));
        if (const int read = file->pMethods->xRead(file, chunk.data(), length, offset); read != SQLITE_OK) {
            discard();
            throw Failure(QObject::tr("Не удалось прочитать таблицу «%1»: %2.").arg(m_source, causeOf(read, nullptr)));
        }
        if (copy.write(chunk.constData(), length) != length) {
            // A write that stops short without an error is a disk that filled up.
            const QString cause = copy.error() == QFileDevice::NoError ? FailureCauses::noRoom() : FailureCauses::ofWrite(copy);
            discard();
            throw writeFailure(target, cause);
        }
    }
    // On the disk whole before it takes the name.
    if (const QString systemCause = FileSync::flushOpenFile(copy); !systemCause.isEmpty()) {
        const QString cause = QObject::tr("ошибка записи (%1)").arg(systemCause);
        discard();
        throw writeFailure(target, cause);
    }
    copy.close();
    putInPlace(temporary, target);
}

void TableFileCopy::writeThroughEngine(const QString &target) const
{
    const QString temporary = temporaryName(target);
    removeTemporary(temporary); // what an interrupted copy left
    sqlite3 *copy = nullptr;
    int code = sqlite3_open_v2(temporary.toUtf8().constData(), &copy,
                               SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
    // The temporary file is thrown away on any failure, so it needs no journal of its own.
    if (code == SQLITE_OK)
        code = sqlite3_exec(copy, "PRAGMA journal_mode=OFF", nullptr, nullptr, nullptr);
    if (code == SQLITE_OK) {
        sqlite3_backup *backup = sqlite3_backup_init(copy, "main", m_connection, "main");
        if (!backup) {
            code = sqlite3_errcode(copy);
        } else {
            code = sqlite3_backup_step(backup, -1);
            const int finished = sqlite3_backup_finish(backup);
            code = code == SQLITE_DONE ? finished : code;
        }
    }
    // The copy is a table file like the others, with a rollback journal.
    if (code == SQLITE_OK)
        code = sqlite3_exec(copy, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    QString cause = code == SQLITE_OK ? QString() : causeOf(code, copy);
    // Closing writes out what is left and syncs the file.
    if (const int closed = sqlite3_close(copy); cause.isEmpty() && closed != SQLITE_OK)
        cause = causeOf(closed, nullptr);
    if (!cause.isEmpty()) {
        removeTemporary(temporary);
        throw writeFailure(target, cause);
    }
    putInPlace(temporary, target);
}
