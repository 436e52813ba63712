#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class DataGrid;
class IniFile;
class LayoutBlock;

// The layout storage of a window: the width of panels and the column widths of grids, kept as
// the layout block under the keys "Line0", "Line1", ... of one section of the settings file.
class LayoutStorage {
public:
    LayoutStorage(QString windowName, QString section);

    // The path of a component of the main window in the block, through the containers it lies in
    // ("PageControl1.TabSheet1.SecretPanel1"); a component the main window does not list lies
    // right under the window.
    static QString mainWindowPath(const QString &objectName);

    // A panel whose width is kept: the width it has in a splitter, or its own.
    void addPanel(QWidget &panel);
    // A grid whose column widths are kept, by field name.
    void addGrid(DataGrid &grid);

    // Reads the block and applies the widths it holds for the components added. A block that is
    // missing or cannot be read changes nothing.
    void restore(const IniFile &ini) const;
    // Writes the block under "Line0" onwards and removes the "Line" keys of an earlier, longer
    // block that follow it.
    void save(IniFile &ini) const;

    // The block's lines as the section holds them, from "Line0" to the first number missing.
    QStringList storedLines(const IniFile &ini) const;

private:
    LayoutBlock block() const;

    QString m_windowName;
    QString m_section;
    QList<QPointer<QWidget>> m_panels;
    QList<QPointer<DataGrid>> m_grids;
};
