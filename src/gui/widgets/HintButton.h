#pragma once

#include <QIcon>
#include <QString>

class QToolButton;
class QWidget;

// A flat button that shows an icon and says what it does by its hint, which also names it for
// assistive technology; a click and the keyboard both give it the focus.
QToolButton *makeHintButton(const QString &name, const QString &hint, const QIcon &icon, QWidget *parent);
