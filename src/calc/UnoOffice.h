#pragma once

#include "spreadsheet/CalcModule.h"

#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <QDeadlineTimer>
#include <QProcess>

#include <memory>

// A LibreOffice reached over UNO through a pipe of this program's own. The office is started
// by this program (never through cppu::bootstrap, which waits without end when the office does not
// come up) and connected to within a deadline.
class UnoOffice : public CalcOffice {
public:
    explicit UnoOffice(OfficeOptions options);
    ~UnoOffice() override;
    UnoOffice(const UnoOffice &) = delete;
    UnoOffice &operator=(const UnoOffice &) = delete;

    std::unique_ptr<Spreadsheet> create() override;
    void storeCopyOfLastWorkbook(const QString &path) override;
    int windowCount() override;
    void closeAllWorkbooks() override;
    void writeInOneCall(const QString &templatePath, int top, int left, const QList<QList<CellValue>> &rows) override;

    const css::uno::Reference<css::uno::XComponentContext> &context() const { return m_remote; }
    const css::uno::Reference<css::frame::XDesktop2> &desktop() const { return m_desktop; }
    // The workbook an application object of this office has just made.
    void noteWorkbook(const css::uno::Reference<css::frame::XModel> &workbook) { m_lastWorkbook = workbook; }

private:
    // Makes sure the office runs and this program is connected to it.
    void connect();
    bool connected();
    bool tryConnect();
    void startForTheUser(QDeadlineTimer deadline);
    void startOwn(QDeadlineTimer deadline);
    void startOwnProcess();
    void endOwnOffice();

    OfficeOptions m_options;
    css::uno::Reference<css::uno::XComponentContext> m_local;
    css::uno::Reference<css::uno::XComponentContext> m_remote;
    css::uno::Reference<css::frame::XDesktop2> m_desktop;
    css::uno::Reference<css::frame::XModel> m_lastWorkbook;
    // The office of this process; an office for the user runs on its own.
    std::unique_ptr<QProcess> m_process;
};
