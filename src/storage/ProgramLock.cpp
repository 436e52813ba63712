#include "storage/ProgramLock.h"

#include "storage/Failure.h"
#include "storage/FailureCauses.h"
#include "storage/Places.h"

#include <QDir>
#include <QObject>
#include <QTemporaryFile>

namespace {

// Why the folder takes no lock file, found by writing a file of the lock's size there (the lock
// says only that it failed); empty when that file can be written.
QString writeCauseIn(const QString &folder)
{
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("Zarvo.lock.XXXXXX")));
    if (!probe.open())
        return FailureCauses::ofWrite(probe);
    const QByteArray content(64, '0');
    if (probe.write(content) != content.size() || !probe.flush())
        return FailureCauses::ofWrite(probe);
    return {};
}

// A cause in the words of the program's messages, as a sentence of its own.
QString sentence(const QString &cause)
{
    return cause.isEmpty() ? cause : cause.front().toUpper() + cause.mid(1) + QLatin1Char('.');
}

} // namespace

ProgramLock::ProgramLock(const Places &places)
    : m_folder(QDir::toNativeSeparators(places.programFolder())), m_lock(places.programLockFile())
{
    // Never stale by age: a copy left running for weeks still holds its folder. A lock whose
    // process has ended is stale whatever its age.
    m_lock.setStaleLockTime(0);
}

bool ProgramLock::acquire()
{
    if (m_lock.isLocked() || m_lock.tryLock(0)) {
        m_refusal.clear();
        return true;
    }
    switch (m_lock.error()) {
    case QLockFile::LockFailedError:
        m_refusal =
            QObject::tr("Программа уже запущена из папки «%1».\nЗакройте её, прежде чем запускать ещё раз.").arg(m_folder);
        break;
    case QLockFile::PermissionError:
        m_refusal = QObject::tr("Нет права записи в папку программы «%1»: программу нельзя запустить.").arg(m_folder);
        break;
    default:
        m_refusal =
            withCause(QObject::tr("Не удалось занять папку программы «%1».").arg(m_folder), sentence(writeCauseIn(m_folder)));
        break;
    }
    return false;
}
