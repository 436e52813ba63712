#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTest>

// Kills an import process once it says it is held at the point given (ZARVO_IMPORT_TEST_HOLD).
// The wait ends as soon as the process is held, or has ended without being held, which fails the
// test with what it said.
inline void killWhenHeld(QProcess &process, const QString &point)
{
    const QByteArray held = "import held at " + point.toLatin1();
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT((said += process.readAllStandardError()).contains(held) || process.state() == QProcess::NotRunning,
                             30000);
    said += process.readAllStandardError();
    QVERIFY2(said.contains(held), said.isEmpty() ? "the program ended without waiting" : said.constData());
    process.kill();
    QVERIFY(process.waitForFinished());
}
