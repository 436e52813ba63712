/*
 * Builds a tool button whose single hint text serves as both tooltip and accessible name; a
 * parent, when given, owns it.
 */
#include "gui/widgets/HintButton.h"

#include <QToolButton>

QToolButton *makeHintButton(const QString &name, const QString &hint, const QIcon &icon, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIcon(icon);
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}
