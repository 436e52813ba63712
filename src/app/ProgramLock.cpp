#include "app/ProgramLock.h"

#include "storage/Places.h"

#include <QDir>
#include <QObject>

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
    default: m_refusal = QObject::tr("Не удалось занять папку программы «%1».").arg(m_folder); break;
    }
    return false;
}
