#include "invoices/InterruptedPosting.h"

#include "invoices/PendingInvoice.h"
#include "platform/FileSync.h"
#include "storage/Failure.h"
#include "storage/FailureCauses.h"
#include "storage/Statement.h"

#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QUuid>

#include <filesystem>
#include <system_error>

namespace {

// The file holds the id as text and a line feed; a few bytes more than that are no id of ours.
constexpr qint64 largestFile = 128;

Failure writeFailure(const QString &file, const QString &cause)
{
    return Failure(QObject::tr("Не удалось записать файл «%1»: %2.").arg(file, cause));
}

bool present(const QString &file)
{
    const QFileInfo info(file);
    return info.exists() || info.isSymLink();
}

} // namespace

InterruptedPosting::InterruptedPosting(Database &database, RecordSet &pending, QString file)
    : m_database(database), m_pending(pending), m_file(std::move(file))
{
}

InterruptedPosting::Settled InterruptedPosting::settle()
{
    if (!present(m_file))
        return Settled::Nothing;
    const QString id = readId();
    bool posted = false;
    if (!id.isEmpty()) {
        Statement stored(m_database, QStringLiteral("SELECT Id FROM ZarvoPostings WHERE Id=:TId"));
        stored.bind(QStringLiteral("TId"), id);
        posted = stored.run();
        stored.finish();
    }
    // The lines the server holds are cleared before the file goes: a stop in between leaves the
    // file, and the next settling clears nothing more.
    if (posted)
        PendingInvoice::clear(m_pending);
    removeFile();
    return posted ? Settled::Posted : Settled::NotPosted;
}

QString InterruptedPosting::begin()
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString temporary = m_file + QStringLiteral(".part");
    QFile::remove(temporary); // what a stop in the middle of an earlier write left
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw writeFailure(m_file, FailureCauses::ofWrite(file));
    const auto discard = [&](const QString &cause) {
        file.close();
        QFile::remove(temporary);
        return writeFailure(m_file, cause);
    };
    const QByteArray bytes = id.toLatin1() + '\n';
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw discard(file.error() == QFileDevice::NoError ? FailureCauses::noRoom() : FailureCauses::ofWrite(file));
    // On the disk whole before it takes its name, and before the posting goes to the server.
    if (const QString cause = FileSync::flushOpenFile(file); !cause.isEmpty())
        throw discard(QObject::tr("ошибка записи (%1)").arg(cause));
    file.close();
    std::error_code renamed;
    std::filesystem::rename(std::filesystem::path(temporary.toStdU16String()), std::filesystem::path(m_file.toStdU16String()),
                            renamed);
    if (renamed) {
        QFile::remove(temporary);
        throw writeFailure(m_file, QObject::tr("файл не удалось переименовать"));
    }
    // The new name on the disk too, where the file system can say so: a folder that cannot be
    // written out only loses the guard against a power cut, which the rest of the posting has not.
    FileSync::flushToDisk(QFileInfo(m_file).absolutePath());
    return id;
}

void InterruptedPosting::finish()
{
    PendingInvoice::clear(m_pending);
    removeFile();
}

void InterruptedPosting::abandon() noexcept
{
    // A file that stays names no posting on the server, and the next settling removes it.
    QFile::remove(m_file);
}

QString InterruptedPosting::readId() const
{
    QFile file(m_file);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(QObject::tr("Не удалось прочитать файл «%1»: %2.").arg(m_file, file.errorString()));
    const QByteArray bytes = file.read(largestFile + 1);
    if (file.error() != QFileDevice::NoError)
        throw Failure(QObject::tr("Не удалось прочитать файл «%1»: %2.").arg(m_file, file.errorString()));
    if (bytes.size() > largestFile)
        return {};
    const QUuid id = QUuid::fromString(QString::fromLatin1(bytes.trimmed()));
    return id.isNull() ? QString() : id.toString(QUuid::WithoutBraces);
}

void InterruptedPosting::removeFile() const
{
    QFile file(m_file);
    if (!file.remove() && present(m_file))
        throw Failure(QObject::tr("Не удалось удалить файл «%1»: %2.").arg(m_file, file.errorString()));
}
