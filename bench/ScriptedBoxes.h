#pragma once

#include "gui/widgets/MessageBoxes.h"

#include <cstdio>

// Message boxes for benchmarks: an error is printed, a question declined.
class SilentBoxes : public MessageBoxes {
public:
    void inform(const QString &text) override { std::fprintf(stderr, "box: %s\n", qPrintable(text)); }
    void error(const QString &text) override { std::fprintf(stderr, "error: %s\n", qPrintable(text)); }
    bool confirm(const QString &, Buttons) override { return false; }
};
