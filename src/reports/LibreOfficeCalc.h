#pragma once

#include "spreadsheet/CalcModule.h"

#include <QPluginLoader>
#include <QString>

#include <memory>

// The spreadsheet application of the exports: LibreOffice Calc, driven by the module that lies in
// the folder given, loaded when an export first asks for an application object. Where the module
// or LibreOffice is missing, no application object can be created and the export says so.
class LibreOfficeCalc : public SpreadsheetApplications {
public:
    explicit LibreOfficeCalc(QString moduleFolder, OfficeOptions options = {});
    ~LibreOfficeCalc() override;
    LibreOfficeCalc(const LibreOfficeCalc &) = delete;
    LibreOfficeCalc &operator=(const LibreOfficeCalc &) = delete;

    std::unique_ptr<Spreadsheet> create() override;

    // The office of the module, not started before its first application object; null when the
    // module cannot be loaded.
    CalcOffice *office();
    // Why the module could not be loaded; empty when it could.
    const QString &loadFailure() const { return m_loadFailure; }

    static QString moduleFileName();
    static QString missingMessage();

private:
    QString m_moduleFolder;
    OfficeOptions m_options;
    QPluginLoader m_loader;
    QString m_loadFailure;
    // Goes before the module that made it.
    std::unique_ptr<CalcOffice> m_office;
};
