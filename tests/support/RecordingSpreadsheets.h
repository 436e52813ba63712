#pragma once

#include "spreadsheet/Spreadsheet.h"
#include "storage/Failure.h"

#include <QMap>
#include <QPair>
#include <QStringList>
#include <QThread>

#include <functional>
#include <memory>

// A spreadsheet application that records what the exports ask of it, call by call, and fails
// where a test says. Every application object it creates writes into the same record.
class RecordingSpreadsheets : public SpreadsheetApplications {
public:
    // Every call in order: "EnableEvents false", "Visible false", "Workbooks.Add <path>",
    // "Worksheet 1", "Cells 6 1 text Обувь", "Cells 6 8 money 12345", "DisplayAlerts false",
    // "Visible true"; and whatever a test adds to the same list (the boxes shown, say).
    QStringList calls;
    // The last value written to each cell, by row and column.
    QMap<QPair<int, int>, CellValue> cells;
    int created = 0;
    // Creating the application fails, as where no spreadsheet application is installed.
    bool missing = false;
    // A call that fails: the first one whose record begins with this text.
    QString failingCall;
    // Writing one cell takes this long, for exports that last.
    int cellDelayMs = 0;

    static QString missingMessage() { return QStringLiteral("Приложение электронных таблиц не установлено."); }
    static QString failureMessage() { return QStringLiteral("Вызов не удался."); }

    std::unique_ptr<Spreadsheet> create() override
    {
        if (missing)
            throw Failure(missingMessage());
        ++created;
        return std::make_unique<Application>(*this);
    }

    // The calls other than cell writes, in order.
    QStringList frameCalls() const
    {
        QStringList frame;
        for (const QString &call : calls)
            if (!call.startsWith(QLatin1String("Cells ")))
                frame << call;
        return frame;
    }
    QString text(int row, int column) const { return cells.value({row, column}).text; }
    // The rows that hold a cell.
    QList<int> rows() const
    {
        QList<int> found;
        for (auto place = cells.keyBegin(); place != cells.keyEnd(); ++place)
            if (!found.contains(place->first))
                found << place->first;
        return found;
    }

private:
    class Application : public Spreadsheet {
    public:
        explicit Application(RecordingSpreadsheets &log) : m_log(log) {}
        void setEnableEvents(bool on) override { record(QStringLiteral("EnableEvents ") + flag(on)); }
        void setVisible(bool on) override { record(QStringLiteral("Visible ") + flag(on)); }
        void addWorkbook(const QString &templatePath) override { record(QStringLiteral("Workbooks.Add ") + templatePath); }
        void selectFirstWorksheet() override { record(QStringLiteral("Worksheet 1")); }
        void setCell(int row, int column, const CellValue &value) override
        {
            if (m_log.cellDelayMs > 0)
                QThread::msleep(m_log.cellDelayMs);
            const QString shown = value.kind == CellValue::Kind::Text ? QStringLiteral("text ") + value.text
                                                                      : QStringLiteral("money %1").arg(value.money);
            record(QStringLiteral("Cells %1 %2 ").arg(row).arg(column) + shown);
            m_log.cells[{row, column}] = value;
        }
        void setDisplayAlerts(bool on) override { record(QStringLiteral("DisplayAlerts ") + flag(on)); }

    private:
        static QString flag(bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); }
        void record(const QString &call)
        {
            if (!m_log.failingCall.isEmpty() && call.startsWith(m_log.failingCall)) {
                m_log.failingCall.clear();
                m_log.calls << call + QStringLiteral(" failed");
                throw Failure(failureMessage());
            }
            m_log.calls << call;
        }
        RecordingSpreadsheets &m_log;
    };
};
