/*
 * Changes a copy of the widget's font or palette and sets it back, so the other attributes and
 * colour roles keep their values.
 */
#include "gui/widgets/Looks.h"

#include <QWidget>

namespace Looks {

void bold(QWidget *widget)
{
    QFont font = widget->font();
    font.setBold(true);
    widget->setFont(font);
}

void boldColoured(QWidget *widget, const QColor &colour, QPalette::ColorRole role)
{
    bold(widget);
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

} // namespace Looks
