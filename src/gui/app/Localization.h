#pragma once

class QCoreApplication;

// Russian text forms and Qt's own Russian translation for the standard buttons and dialogs.
// Returns whether the translation was found.
bool installRussian(QCoreApplication &app);
