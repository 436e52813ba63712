/*
 * Carries the widths of panels and grid columns between the live widgets and numbered text lines
 * in one settings section. Saving gathers the widths into a LayoutBlock and writes its lines,
 * quoted; restoring parses the stored lines and applies the widths found for the components added.
 * Both directions name a component through mainWindowPath, so a width is found again only while
 * the object name stays the same. Components have to be added before either call, and one
 * destroyed since is passed over because the lists hold QPointers.
 */
#include "gui/settings/LayoutStorage.h"

#include "gui/widgets/DataGrid.h"
#include "settings/IniFile.h"
#include "settings/LayoutBlock.h"

#include <QHash>
#include <QSplitter>

#include <utility>

namespace {

const QString linePrefix = QStringLiteral("Line");

// Outside a splitter the panel is simply resized. Inside one the total stays the same: with sizes
// 200, 300, 500 and a width of 400 for the first, 600 is left for parts that had 800, so they
// become 225 and 375.
void setPanelWidth(QWidget &panel, int width)
{
    auto *splitter = qobject_cast<QSplitter *>(panel.parentWidget());
    const int index = splitter ? splitter->indexOf(&panel) : -1;
    if (index < 0) {
        panel.resize(width, panel.height());
        return;
    }
    // The other parts of the splitter share what the panel leaves, as they shared it before.
    QList<int> sizes = splitter->sizes();
    int total = 0;
    int others = 0;
    for (int i = 0; i < sizes.size(); ++i) {
        total += sizes.at(i);
        if (i != index)
            others += sizes.at(i);
    }
    // The upper limit is raised to the minimum width because qBound needs its limits in order; a
    // splitter whose sizes are still all zero therefore gives the panel its minimum.
    const int width0 = qBound(panel.minimumWidth(), width, qMax(panel.minimumWidth(), total));
    const int left = qMax(0, total - width0);
    for (int i = 0; i < sizes.size(); ++i) {
        // Where the other parts are all at zero there is no proportion to keep, and they share the
        // rest equally. The product is taken in 64 bits so that it cannot overflow before the
        // division.
        if (i == index)
            sizes[i] = width0;
        else
            sizes[i] = others > 0 ? int(qint64(sizes.at(i)) * left / others) : left / qMax(1, int(sizes.size()) - 1);
    }
    splitter->setSizes(sizes);
}

int panelWidth(const QWidget &panel)
{
    if (auto *splitter = qobject_cast<QSplitter *>(panel.parentWidget())) {
        if (const int index = splitter->indexOf(const_cast<QWidget *>(&panel)); index >= 0)
            return splitter->sizes().at(index);
    }
    return panel.width();
}

} // namespace

LayoutStorage::LayoutStorage(QString windowName, QString section)
    : m_windowName(std::move(windowName)), m_section(std::move(section))
{
}

QString LayoutStorage::mainWindowPath(const QString &objectName)
{
    static const QHash<QString, QString> paths{
        {QStringLiteral("SecretPanel1"), QStringLiteral("PageControl1.TabSheet1.SecretPanel1")},
        {QStringLiteral("DBGridEh7"), QStringLiteral("PageControl1.TabSheet1.SecretPanel1.DBGridEh7")},
        {QStringLiteral("DBGridEh1"), QStringLiteral("PageControl1.TabSheet1.SecretPanel2.DBGridEh1")},
        {QStringLiteral("DBGridEh9"), QStringLiteral("PageControl1.TabSheet10.SecretPanel3.DBGridEh9")},
        {QStringLiteral("DBGridEh10"), QStringLiteral("PageControl1.TabSheet10.SecretPanel4.DBGridEh10")},
        {QStringLiteral("DBGridEh8"), QStringLiteral("PageControl1.TabSheet2.DBGridEh8")},
    };
    // A name without an entry is its own path, which places it right under the window.
    return paths.value(objectName, objectName);
}

void LayoutStorage::addPanel(QWidget &panel)
{
    m_panels << &panel;
}

void LayoutStorage::addGrid(DataGrid &grid)
{
    m_grids << &grid;
}

LayoutBlock LayoutStorage::block() const
{
    LayoutBlock block;
    for (const QPointer<QWidget> &panel : m_panels) {
        // A panel collapsed in its splitter reports 0 and is stored as 1.
        if (panel)
            block.setPanelWidth(mainWindowPath(panel->objectName()), qBound(1, panelWidth(*panel), LayoutBlock::maxWidth));
    }
    for (const QPointer<DataGrid> &grid : m_grids) {
        if (!grid)
            continue;
        const QString path = mainWindowPath(grid->objectName());
        for (int column = 0; column < grid->columnCount(); ++column) {
            const QString &field = grid->columnSpec(column).field;
            block.setColumnWidth(path, field, qBound(1, grid->givenColumnWidth(field), LayoutBlock::maxWidth));
        }
    }
    return block;
}

QStringList LayoutStorage::storedLines(const IniFile &ini) const
{
    return ini.numberedStrings(m_section, linePrefix);
}

void LayoutStorage::restore(const IniFile &ini) const
{
    const std::optional<LayoutBlock> stored = LayoutBlock::fromLines(storedLines(ini));
    if (!stored)
        return;
    for (const QPointer<QWidget> &panel : m_panels) {
        if (!panel)
            continue;
        if (const std::optional<int> width = stored->panelWidth(mainWindowPath(panel->objectName())))
            setPanelWidth(*panel, *width);
    }
    for (const QPointer<DataGrid> &grid : m_grids) {
        if (!grid)
            continue;
        for (const auto &[field, width] : stored->columnWidths(mainWindowPath(grid->objectName()))) {
            // A column that is no longer there keeps nothing; another one never takes its width.
            if (grid->columnByName(field))
                grid->setColumnWidth(field, width);
        }
    }
}

void LayoutStorage::save(IniFile &ini) const
{
    // Each line in single quotes, so that its leading blanks survive; the lines left from a
    // longer block go.
    QStringList quoted;
    for (const QString &line : block().toLines(m_windowName))
        quoted << QLatin1Char('\'') + line + QLatin1Char('\'');
    ini.setNumberedValues(m_section, linePrefix, quoted);
}
