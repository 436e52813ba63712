#pragma once

#include "spreadsheet/CalcModule.h"

#include <QObject>

// The entry of the LibreOffice module: the program finds it by its interface once it has loaded
// the module.
class CalcPlugin : public QObject, public CalcModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID CalcModule_iid)
    Q_INTERFACES(CalcModule)
public:
    std::unique_ptr<CalcOffice> office(const OfficeOptions &options) override;
};
