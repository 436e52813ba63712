#pragma once

#include "settings/StartUpSettings.h"

// The three housekeeping settings of the tab "Настройки", as the shutdown and start-up read them:
// whether each runs and its age in whole days.
struct RetentionSettings {
    bool invoicesOn = true; // "Максимальный возраст накладной"
    int invoiceAge = invoiceAgeRange.initial;
    bool stockOn = true; // "Максимальный возраст товара с кол-ом = 0"
    int stockAge = stockAgeRange.initial;
    bool backupOn = true; // "Максимальный возраст резервной базы"
    int backupAge = backupAgeRange.initial;

    friend bool operator==(const RetentionSettings &, const RetentionSettings &) = default;
};
