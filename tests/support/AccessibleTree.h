#pragma once

#include <QAccessible>
#include <QList>
#include <QString>
#include <QWidget>

// What a screen reader finds of a widget and its parts.
struct AccessibleNode {
    QAccessible::Role role;
    QString name;
    QString description;
    QObject *object;
};

// The accessibility tree under a widget, walked from each node to its children, level by level.
inline QList<AccessibleNode> accessibleTreeUnder(QWidget *widget)
{
    QList<AccessibleNode> nodes;
    QList<QAccessibleInterface *> pending{QAccessible::queryAccessibleInterface(widget)};
    while (!pending.isEmpty()) {
        QAccessibleInterface *node = pending.takeFirst();
        if (!node || !node->isValid())
            continue;
        nodes << AccessibleNode{node->role(), node->text(QAccessible::Name), node->text(QAccessible::Description),
                                node->object()};
        for (int i = 0; i < node->childCount(); ++i)
            pending << node->child(i);
    }
    return nodes;
}

// Whether walking up the accessibility tree from the object's node reaches the widget's node.
inline bool accessibleParentsReach(QObject *object, QWidget *widget)
{
    const QAccessibleInterface *top = QAccessible::queryAccessibleInterface(widget);
    for (QAccessibleInterface *node = QAccessible::queryAccessibleInterface(object); node; node = node->parent()) {
        if (node == top)
            return true;
    }
    return false;
}
