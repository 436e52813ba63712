#include "settings/LayoutBlock.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

const QString objectWord = QStringLiteral("object ");
const QString endWord = QStringLiteral("end");
const QString columnPrefix = QStringLiteral("Columns.");
const QString widthSuffix = QStringLiteral(".Width");
constexpr qsizetype maxNesting = 32; // the window and the containers down to a component

QString indent(qsizetype depth)
{
    return QString(depth * 2, QLatin1Char(' '));
}

// No dot may occur in a name, because dots join the names into a path and toLines() splits the
// path at them again.
bool isComponentName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return pattern.match(name).hasMatch();
}

// "<name> = <width>": the name and the width, none when the line is not of that form.
std::optional<std::pair<QString, int>> assignment(const QString &line)
{
    // In "Width = 120" the sign with its blanks is found at 5, and the number starts at 5 + 3.
    const qsizetype equals = line.indexOf(QLatin1String(" = "));
    if (equals <= 0)
        return std::nullopt;
    bool ok = false;
    const int width = line.mid(equals + 3).toInt(&ok);
    // toInt() refuses trailing letters and numbers too large for an int; zero, negative widths and
    // those above maxWidth are refused here.
    if (!ok || width < 1 || width > LayoutBlock::maxWidth)
        return std::nullopt;
    return std::pair{line.left(equals), width};
}

} // namespace

LayoutBlock::Component &LayoutBlock::component(const QString &path)
{
    if (const auto at = m_componentPlaces.constFind(path); at != m_componentPlaces.cend())
        return m_components[*at];
    m_componentPlaces.insert(path, m_components.size());
    m_components.append({path, std::nullopt, {}, {}});
    return m_components.back();
}

const LayoutBlock::Component *LayoutBlock::findComponent(const QString &path) const
{
    const auto at = m_componentPlaces.constFind(path);
    return at != m_componentPlaces.cend() ? &m_components.at(*at) : nullptr;
}

void LayoutBlock::setPanelWidth(const QString &path, int width)
{
    component(path).width = width;
}

void LayoutBlock::setColumnWidth(const QString &gridPath, const QString &field, int width)
{
    Component &grid = component(gridPath);
    if (const auto at = grid.columnPlaces.constFind(field); at != grid.columnPlaces.cend()) {
        grid.columns[*at].second = width;
        return;
    }
    grid.columnPlaces.insert(field, grid.columns.size());
    grid.columns.append({field, width});
}

// None means either an unknown path or a component that has only column widths.
std::optional<int> LayoutBlock::panelWidth(const QString &path) const
{
    const Component *found = findComponent(path);
    return found ? found->width : std::nullopt;
}

LayoutBlock::ColumnWidths LayoutBlock::columnWidths(const QString &gridPath) const
{
    const Component *found = findComponent(gridPath);
    return found ? found->columns : ColumnWidths();
}

QStringList LayoutBlock::toLines(const QString &windowName) const
{
    QStringList lines{objectWord + windowName};
    QStringList open; // the path of the component whose part is being written
    const auto closeTo = [&](qsizetype depth) {
        while (open.size() > depth) {
            // Removed before the indent is computed, so that "end" stands under its "object": with
            // two names open the inner one was written at depth 2, and 1 + 1 gives 2 again.
            open.removeLast();
            lines << indent(open.size() + 1) + endWord;
        }
    };
    // A component's part holds the parts of the components under it, so each path is written
    // together with those that share its beginning, in the order they were first given.
    QList<const Component *> pending;
    for (const Component &each : m_components)
        pending << &each;
    while (!pending.isEmpty()) {
        const Component *next = pending.takeFirst();
        const QStringList names = next->path.split(QLatin1Char('.'));
        // Counts the leading names already open. After "A.B", the path "A.C" shares one: B is
        // closed, A stays open and only C is opened.
        qsizetype shared = 0;
        while (shared < open.size() && shared < names.size() && open.at(shared) == names.at(shared))
            ++shared;
        closeTo(shared);
        for (qsizetype i = shared; i < names.size(); ++i) {
            lines << indent(open.size() + 1) + objectWord + names.at(i);
            open << names.at(i);
        }
        const QString inner = indent(open.size() + 1);
        if (next->width)
            lines << inner + QStringLiteral("Width = %1").arg(*next->width);
        for (const auto &[field, width] : next->columns)
            lines << inner + columnPrefix + field + widthSuffix + QStringLiteral(" = %1").arg(width);
        // Those under this one come next, before any other.
        const QString under = next->path + QLatin1Char('.');
        // For the paths "A", "C", "A.B" this brings "A.B" forward, so that it is written while A
        // is still open. The partition is stable and keeps the given order within both groups. The
        // dot at the end of the prefix keeps a sibling such as "AB" from passing as a part of "A".
        std::stable_partition(pending.begin(), pending.end(),
                              [&under](const Component *component) { return component->path.startsWith(under); });
    }
    closeTo(0);
    lines << endWord;
    return lines;
}

std::optional<LayoutBlock> LayoutBlock::fromLines(const QStringList &lines)
{
    LayoutBlock block;
    QStringList open; // the window's name, then the containers down to the present component
    bool closed = false;
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        if (closed)
            return std::nullopt; // nothing after the window's part
        if (line.startsWith(objectWord)) {
            const QString name = line.mid(objectWord.size()).trimmed();
            // This program nests its components a few levels deep; a block nested far deeper is
            // none it wrote, and every line of it would name a path as long as the nesting.
            if (!isComponentName(name) || open.size() >= maxNesting)
                return std::nullopt;
            open << name;
            continue;
        }
        if (open.isEmpty())
            return std::nullopt;
        if (line == endWord) {
            open.removeLast();
            closed = open.isEmpty();
            continue;
        }
        const std::optional<std::pair<QString, int>> value = assignment(line);
        if (!value || open.size() < 2)
            return std::nullopt;
        const QString path = open.mid(1).join(QLatin1Char('.'));
        const QString &name = value->first;
        if (name == QLatin1String("Width")) {
            block.setPanelWidth(path, value->second);
        } else if (name.startsWith(columnPrefix) && name.endsWith(widthSuffix)
                   && name.size() > columnPrefix.size() + widthSuffix.size()) {
            const QString field = name.mid(columnPrefix.size(), name.size() - columnPrefix.size() - widthSuffix.size());
            block.setColumnWidth(path, field, value->second);
        } else {
            return std::nullopt;
        }
    }
    if (!closed)
        return std::nullopt;
    return block;
}
