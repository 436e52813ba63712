#pragma once

#include <QTabWidget>

// A tab control with its tabs in a column at its left, each caption written across its tab as on
// a tab at the top, so that a column of short captions fits in the height where captions written
// along the column would need scroll arrows. Up and Down walk the column, as Left and Right do;
// Ctrl+Tab switches the pages as in any tab control.
class SideTabWidget : public QTabWidget {
    Q_OBJECT
public:
    explicit SideTabWidget(QWidget *parent = nullptr);
};
