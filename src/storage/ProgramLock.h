#pragma once

#include <QLockFile>
#include <QString>

class Places;

// One running program per program folder: the working table Data/Temp.db holds the pending
// invoice of one workstation, and a second copy would empty it or post its lines. The lock is a
// file beside the executable; one left behind by a copy that ended without releasing it (a crash,
// a power cut) is taken over, because the process named in it is no longer running.
class ProgramLock {
public:
    explicit ProgramLock(const Places &places);
    ProgramLock(const ProgramLock &) = delete;
    ProgramLock &operator=(const ProgramLock &) = delete;

    // Takes the lock for as long as this object lives; false when another copy holds it or the
    // lock file cannot be written, and then refusal() says so (with the cause, such as a full disk,
    // on a line below).
    bool acquire();
    QString refusal() const { return m_refusal; }

private:
    QString m_folder;
    QLockFile m_lock;
    QString m_refusal;
};
