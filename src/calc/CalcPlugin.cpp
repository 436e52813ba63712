/*
 * Gives the program an office reached over UNO, behind the CalcOffice interface.
 */
#include "calc/CalcPlugin.h"

#include "calc/UnoOffice.h"

std::unique_ptr<CalcOffice> CalcPlugin::office(const OfficeOptions &options)
{
    return std::make_unique<UnoOffice>(options);
}
