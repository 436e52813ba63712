#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// The layout block of the settings file: the widths of panels and of grid columns, each under the
// path of its component through the window's containers ("PageControl1.TabSheet1.SecretPanel1").
// Column widths go by the column's field name, so a change of a grid's columns never gives a
// width to another column.
//
// As text it is a nested description of the components along the paths, one line each, each
// component's part closed by a line "end":
//     object TForm1
//       object PageControl1
//         object TabSheet1
//           object SecretPanel1
//             Width = 411
//             object DBGridEh7
//               Columns.Name.Width = 94
//             end
//           end
//         end
//       end
//     end
class LayoutBlock {
public:
    using ColumnWidths = QList<std::pair<QString, int>>; // field name, width

    // Widths the block holds are at least 1 and at most this.
    static constexpr int maxWidth = 65535;

    void setPanelWidth(const QString &path, int width);
    void setColumnWidth(const QString &gridPath, const QString &field, int width);
    std::optional<int> panelWidth(const QString &path) const;
    ColumnWidths columnWidths(const QString &gridPath) const;
    bool isEmpty() const { return m_components.isEmpty(); }

    // The lines under the window's name, components in the order they were first given.
    QStringList toLines(const QString &windowName) const;
    // None when the lines are no block this program wrote: anything unknown, out of range or
    // unbalanced makes the whole block unreadable.
    static std::optional<LayoutBlock> fromLines(const QStringList &lines);

private:
    struct Component {
        QString path;
        std::optional<int> width;
        ColumnWidths columns;
        QHash<QString, qsizetype> columnPlaces; // by field name, the place in columns
    };
    Component &component(const QString &path);
    const Component *findComponent(const QString &path) const;

    QList<Component> m_components;
    QHash<QString, qsizetype> m_componentPlaces; // by path, the place in m_components
};
