/*
 * Loads the spreadsheet module when an office is first asked for, keeps the office it gives, and
 * has that office make each application object. A failed load leaves its reason in m_loadFailure,
 * which create adds to the message it throws.
 */
#include "reports/LibreOfficeCalc.h"

#include "storage/Failure.h"

#include <QCoreApplication>
#include <QDir>

LibreOfficeCalc::LibreOfficeCalc(QString moduleFolder, OfficeOptions options)
    : m_moduleFolder(std::move(moduleFolder)), m_options(std::move(options))
{
}

LibreOfficeCalc::~LibreOfficeCalc() = default;

QString LibreOfficeCalc::moduleFileName()
{
    return QStringLiteral("libzarvo_calc.so");
}

QString LibreOfficeCalc::missingMessage()
{
    return QCoreApplication::translate("LibreOfficeCalc", "Не удалось запустить электронную таблицу: LibreOffice Calc не "
                                                          "установлен или программа собрана без поддержки LibreOffice.");
}

CalcOffice *LibreOfficeCalc::office()
{
    // Only success is kept: after a failed load the next call tries again.
    if (m_office)
        return m_office.get();
    m_loader.setFileName(QDir(m_moduleFolder).filePath(moduleFileName()));
    // The cast gives null both when nothing was loaded and when the plugin is not a CalcModule.
    auto *module = qobject_cast<CalcModule *>(m_loader.instance());
    if (!module) {
        m_loadFailure = m_loader.errorString();
        return nullptr;
    }
    m_loadFailure.clear();
    m_office = module->office(m_options);
    return m_office.get();
}

std::unique_ptr<Spreadsheet> LibreOfficeCalc::create()
{
    CalcOffice *calc = office();
    if (!calc)
        throw Failure(withCause(missingMessage(), m_loadFailure));
    return calc->create();
}
