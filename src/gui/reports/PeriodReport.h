#pragma once

#include "gui/widgets/MessageBoxes.h"
#include "reports/PeriodSelection.h"

#include <functional>

// Runs a period report or export: every failure in it, from reading the dates to showing the
// result, ends in the one error box of periodFailureMessage().
inline void runPeriodReport(MessageBoxes &boxes, const std::function<void()> &report)
{
    try {
        report();
    } catch (...) {
        // A date that is no date, a failed read, a failed layout or export: one message for all.
        boxes.error(periodFailureMessage());
    }
}
