#pragma once

#include <QStringList>

#include <memory>

class PrintedGrid;

// The printers of the system and the one preview window of the reports. Tests put a version in
// its place that writes each report to a PDF file instead of showing it.
class Printers {
public:
    virtual ~Printers() = default;

    // The names of the installed printers; empty when there is none.
    virtual QStringList installedPrinters() const = 0;

    // Lays out the report's pages and shows them in the preview window without waiting for the
    // user, replacing the report it showed before. A failure of the layout throws a Failure and
    // leaves no report shown.
    virtual void showPreview(std::shared_ptr<const PrintedGrid> report) = 0;
};
