#pragma once

#include "spreadsheet/Spreadsheet.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

// How the LibreOffice that the exports use is started.
struct OfficeOptions {
    // The program's own: the office is started as the user's LibreOffice, with the user's profile,
    // and stays open with the exported workbooks after this program ends. Otherwise it belongs to
    // this process, runs headless with its own profile, and is ended with its CalcOffice.
    bool forTheUser = true;
    // The profile folder of an office that belongs to this process.
    QString profileFolder;
    // The name of the pipe the office accepts this program's connection on.
    QString pipeName = QStringLiteral("zarvo_calc");
    // How long starting the office and connecting to it may take.
    int startTimeoutMs = 60'000;
};

// One LibreOffice, started when the first application object is asked for and connected to over
// its pipe; an application object is a new workbook in it.
class CalcOffice : public SpreadsheetApplications {
public:
    // For checks, of the workbook made last: a copy stored as an Excel 97 workbook; the workbook
    // itself stays as it is, untitled and unsaved.
    virtual void storeCopyOfLastWorkbook(const QString &path) = 0;
    // For checks: the office's windows, workbooks and start windows alike.
    virtual int windowCount() = 0;
    // For checks: closes every workbook of the office without storing it.
    virtual void closeAllWorkbooks() = 0;
    // The floor an export is measured against: a new workbook from the template, the rows sent in
    // one call from the upper left cell given, money cells in the currency format, shown.
    virtual void writeInOneCall(const QString &templatePath, int top, int left, const QList<QList<CellValue>> &rows) = 0;
};

// The LibreOffice module, loaded at run time so that the program runs where LibreOffice is absent.
class CalcModule {
public:
    virtual ~CalcModule() = default;
    virtual std::unique_ptr<CalcOffice> office(const OfficeOptions &options) = 0;
};

#define CalcModule_iid "org.zarvo.CalcModule/1"
Q_DECLARE_INTERFACE(CalcModule, CalcModule_iid)
