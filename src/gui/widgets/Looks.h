#pragma once

#include <QColor>
#include <QPalette>

class QWidget;

// The few text looks the program's controls share.
namespace Looks {

void bold(QWidget *widget);
// Bold text in a colour: labels and check boxes colour their WindowText, editors their Text.
void boldColoured(QWidget *widget, const QColor &colour, QPalette::ColorRole role = QPalette::WindowText);

} // namespace Looks
