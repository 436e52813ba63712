/*
 * Starts a LibreOffice process, reaches it over a named pipe and keeps the connection for filling,
 * saving and closing workbooks. Calls that may need a new office go through connect(), which
 * reuses a live connection or starts an office and polls the pipe until it answers or the deadline
 * passes. An office for the user is started detached and left running; any other belongs to this
 * object and ends with it. The desktop, remote context and last workbook are proxies over one
 * connection, so they are dropped together when it is lost.
 */
#include "calc/UnoOffice.h"

#include "calc/UnoSpreadsheet.h"
#include "calc/UnoText.h"
#include "platform/ChildProcesses.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XFrames.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <rtl/bootstrap.hxx>

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>

using namespace css;
using UnoText::toUno;
using UnoText::tr;

namespace {

const QString officeProgramFolder = QStringLiteral(ZARVO_LIBREOFFICE_PROGRAM);

// The exit code with which a new profile asks for the office to be started again.
constexpr int restartRequested = 81;
constexpr int connectPauseMs = 100;
// An office for the user may hand the start to one that already runs and end at once; that one
// then opens the pipe a moment later.
constexpr int handedOverWaitMs = 10'000;

QStringList commonArguments(const OfficeOptions &options)
{
    // The pipe name must be the one tryConnect() resolves, or the office would come up and never
    // be reached.
    return {QStringLiteral("--norestore"), QStringLiteral("--nologo"), QStringLiteral("--nodefault"),
            QStringLiteral("--nolockcheck"), QStringLiteral("--accept=pipe,name=%1;urp;").arg(options.pipeName)};
}

void silence(QProcess &process)
{
    // The office keeps no pipe of ours open: a test runner waits for those to close.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
}

} // namespace

// Prepares only this program's side of UNO; no office is started until connect() runs.
UnoOffice::UnoOffice(OfficeOptions options) : m_options(std::move(options))
{
    try {
        // The types of the office API are read from the office's own type libraries, as its unorc
        // does not name them for a client.
        rtl::Bootstrap::set(rtl::OUString("URE_MORE_TYPES"),
                            UnoText::fileUrl(officeProgramFolder + QStringLiteral("/types/offapi.rdb")));
        // Reads the type library set above, so the variable has to be set before this call.
        m_local =
            cppu::defaultBootstrap_InitialComponentContext(UnoText::fileUrl(officeProgramFolder + QStringLiteral("/unorc")));
    } catch (const uno::Exception &error) {
        throw UnoText::failure(tr("Не удалось подготовить связь с LibreOffice Calc."), error);
    }
}

UnoOffice::~UnoOffice()
{
    // The office is asked to end over the connection, so this comes before the proxies are
    // released and the local context that carries them is disposed.
    if (!m_options.forTheUser)
        endOwnOffice();
    m_lastWorkbook.clear();
    m_desktop.clear();
    m_remote.clear();
    try {
        uno::Reference<lang::XComponent>(m_local, uno::UNO_QUERY_THROW)->dispose();
    } catch (const uno::Exception &) {
        // The program ends its side of the connection; nothing is left to tell.
    }
}

std::unique_ptr<Spreadsheet> UnoOffice::create()
{
    // The spreadsheet returned keeps a reference to this office, which must outlive it.
    connect();
    return std::make_unique<UnoSpreadsheet>(*this);
}

bool UnoOffice::connected()
{
    if (!m_desktop.is())
        return false;
    // A proxy stays non-null after the office has gone, so only a real call tells. Its result is
    // not needed. On failure the stale proxies are cleared, and the next connect() starts afresh.
    try {
        // The office may have been closed since the last export.
        m_desktop->getCurrentComponent();
        return true;
    } catch (const uno::RuntimeException &) {
        m_desktop.clear();
        m_remote.clear();
        m_lastWorkbook.clear();
        return false;
    }
}

bool UnoOffice::tryConnect()
{
    try {
        const auto resolver = bridge::UnoUrlResolver::create(m_local);
        const auto remote = resolver->resolve(rtl::OUString("uno:pipe,name=") + toUno(m_options.pipeName)
                                              + rtl::OUString(";urp;StarOffice.ComponentContext"));
        uno::Reference<uno::XComponentContext> context(remote, uno::UNO_QUERY_THROW);
        // Both members are set only once the calls that can throw have succeeded, so a failed
        // attempt leaves them as they were.
        m_desktop = frame::Desktop::create(context);
        m_remote = context;
        return true;
    } catch (const uno::Exception &) {
        // Not accepting yet, or still starting up.
        return false;
    }
}

void UnoOffice::connect()
{
    if (connected())
        return;
    const QDeadlineTimer deadline(m_options.startTimeoutMs);
    if (m_options.forTheUser) {
        // An office this program started earlier may still be open.
        if (tryConnect())
            return;
        startForTheUser(deadline);
    } else {
        startOwn(deadline);
    }
}

void UnoOffice::startForTheUser(QDeadlineTimer deadline)
{
    QProcess starter;
    starter.setProgram(officeProgramFolder + QStringLiteral("/soffice"));
    starter.setArguments(commonArguments(m_options));
    silence(starter);
    qint64 pid = 0;
    // Detached, the office outlives this program, and only its process id is left to watch.
    if (!starter.startDetached(&pid))
        throw Failure(tr("Не удалось запустить LibreOffice Calc (%1).").arg(starter.program()));
    bool gone = false;
    while (!tryConnect()) {
        // The deadline is shortened once, when the started process is first seen to have ended;
        // doing it on each pass would only repeat the check. With 60 s allowed, an end at 3 s
        // moves the deadline to 13 s, while an end at 55 s leaves it at 60 s.
        if (!gone && ChildProcesses::hasEnded(pid)) {
            gone = true;
            deadline = std::min(deadline, QDeadlineTimer(handedOverWaitMs));
        }
        if (deadline.hasExpired())
            throw Failure(tr("LibreOffice Calc не ответил вовремя."));
        QThread::msleep(connectPauseMs);
    }
}

void UnoOffice::startOwnProcess()
{
    m_process = std::make_unique<QProcess>();
    // This is the office process itself rather than its launcher, so the state and exit code read
    // in startOwn() are the office's own. The separate profile keeps it from handing its start to
    // an office the user has open.
    m_process->setProgram(officeProgramFolder + QStringLiteral("/soffice.bin"));
    m_process->setArguments(
        QStringList{QStringLiteral("-env:UserInstallation=") + UnoText::fromUno(UnoText::fileUrl(m_options.profileFolder)),
                    QStringLiteral("--headless")}
        + commonArguments(m_options));
    silence(*m_process);
    // The office is ended with this process however it ends, and all it started with it.
    ChildProcesses::startTied(*m_process);
    if (!m_process->waitForStarted(m_options.startTimeoutMs))
        throw Failure(tr("Не удалось запустить LibreOffice Calc (%1).").arg(m_process->program()));
}

void UnoOffice::startOwn(QDeadlineTimer deadline)
{
    // Reached only without a connection, so a process still running here cannot be used and would
    // hold the profile the new one needs.
    if (m_process && m_process->state() != QProcess::NotRunning)
        endOwnOffice();
    startOwnProcess();
    while (!tryConnect()) {
        // A normal exit with code 81 starts the office again under the same deadline; a crash or
        // another code, 0 included, is a failure at once.
        if (m_process->state() == QProcess::NotRunning) {
            if (m_process->exitStatus() != QProcess::NormalExit || m_process->exitCode() != restartRequested)
                throw Failure(tr("LibreOffice Calc завершился при запуске (код %1).").arg(m_process->exitCode()));
            startOwnProcess();
        }
        if (deadline.hasExpired()) {
            endOwnOffice();
            throw Failure(tr("LibreOffice Calc не ответил вовремя."));
        }
        // Waits like a pause but returns as soon as the process ends, and lets QProcess notice the
        // end without an event loop.
        m_process->waitForFinished(connectPauseMs);
    }
}

void UnoOffice::endOwnOffice()
{
    if (!m_process)
        return;
    if (m_desktop.is()) {
        try {
            closeAllWorkbooks();
            m_desktop->terminate();
        } catch (const uno::Exception &) {
            // The office went while it was asked to end; the process is waited for below.
        } catch (const Failure &) {
        }
    }
    m_desktop.clear();
    m_remote.clear();
    m_lastWorkbook.clear();
    // The office gets 10 s to leave by itself before it is killed, then 5 s for the kill to take
    // effect.
    if (m_process->state() != QProcess::NotRunning && !m_process->waitForFinished(10'000)) {
        ChildProcesses::killTied(*m_process);
        m_process->waitForFinished(5'000);
    }
    m_process.reset();
}

void UnoOffice::storeCopyOfLastWorkbook(const QString &path)
{
    if (!m_lastWorkbook.is())
        throw Failure(tr("В LibreOffice Calc нет книги, созданной программой."));
    try {
        // storeToURL writes a copy in the binary Excel format and leaves the open workbook's own
        // location unchanged. An existing file at the path is replaced.
        uno::Sequence<beans::PropertyValue> arguments(2);
        arguments.getArray()[0].Name = rtl::OUString("FilterName");
        arguments.getArray()[0].Value <<= rtl::OUString("MS Excel 97");
        arguments.getArray()[1].Name = rtl::OUString("Overwrite");
        arguments.getArray()[1].Value <<= true;
        uno::Reference<frame::XStorable>(m_lastWorkbook, uno::UNO_QUERY_THROW)->storeToURL(UnoText::fileUrl(path), arguments);
    } catch (const uno::Exception &error) {
        throw UnoText::failure(tr("Не удалось сохранить копию книги «%1».").arg(path), error);
    }
}

int UnoOffice::windowCount()
{
    // Counting may itself start an office when none is connected.
    connect();
    try {
        return uno::Reference<container::XIndexAccess>(m_desktop->getFrames(), uno::UNO_QUERY_THROW)->getCount();
    } catch (const uno::Exception &error) {
        throw UnoText::failure(tr("Не удалось узнать окна LibreOffice Calc."), error);
    }
}

void UnoOffice::closeAllWorkbooks()
{
    // Only checks the connection, so no office is started just to have its workbooks closed.
    if (!connected())
        return;
    try {
        const auto documents = m_desktop->getComponents()->createEnumeration();
        while (documents->hasMoreElements()) {
            const uno::Reference<util::XCloseable> document(documents->nextElement(), uno::UNO_QUERY);
            if (document.is())
                document->close(true);
        }
        // What is left are windows without a workbook, such as the start window.
        const uno::Reference<container::XIndexAccess> frames(m_desktop->getFrames(), uno::UNO_QUERY_THROW);
        // Closing a frame takes it out of the collection, so the count runs downwards: with three
        // frames, 2, 1, 0. Upwards, closing 0 would move the next frame into its place and it
        // would be skipped.
        for (sal_Int32 index = frames->getCount() - 1; index >= 0; --index) {
            const uno::Reference<util::XCloseable> frame(frames->getByIndex(index), uno::UNO_QUERY);
            if (frame.is())
                frame->close(true);
        }
        m_lastWorkbook.clear();
    } catch (const uno::Exception &error) {
        throw UnoText::failure(tr("Не удалось закрыть книги LibreOffice Calc."), error);
    }
}

void UnoOffice::writeInOneCall(const QString &templatePath, int top, int left, const QList<QList<CellValue>> &rows)
{
    connect();
    UnoSpreadsheet sheet(*this);
    // Hidden before the workbook is made, so the template is loaded without a window.
    sheet.setVisible(false);
    sheet.addWorkbook(templatePath);
    sheet.selectFirstWorksheet();
    CellBlock block;
    const int columns = rows.isEmpty() ? 0 : int(rows.first().size());
    // Rows and columns count from 1 and both ends are included: 3 rows of 4 cells at top 2, left 1
    // give rows 2 to 4, columns 1 to 4. The width comes from the first row, so the rows must be
    // equally long. Without rows the bottom falls above the top, and the block is not sent.
    block.range = {top, left, top + int(rows.size()) - 1, left + columns - 1};
    for (const QList<CellValue> &row : rows)
        block.cells.append(row);
    if (!rows.isEmpty())
        sheet.send(block);
    sheet.setVisible(true);
}
