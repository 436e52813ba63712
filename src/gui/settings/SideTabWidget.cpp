#include "gui/settings/SideTabWidget.h"

#include <QKeyEvent>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>

namespace {

class SideTabBar : public QTabBar {
public:
    explicit SideTabBar(QWidget *parent) : QTabBar(parent)
    {
        // A caption written across its tab is never cut short for the column's sake.
        setElideMode(Qt::ElideNone);
    }

protected:
    // The size of a tab at the left, caption along it, turned: the caption's width across.
    QSize tabSizeHint(int index) const override { return QTabBar::tabSizeHint(index).transposed(); }

    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        for (int index = 0; index < count(); ++index) {
            QStyleOptionTab tab;
            initStyleOption(&tab, index);
            painter.drawControl(QStyle::CE_TabBarTabShape, tab);
            // The caption as on a tab at the top, whole.
            tab.shape = QTabBar::RoundedNorth;
            tab.text = tabText(index);
            painter.drawControl(QStyle::CE_TabBarTabLabel, tab);
        }
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        const int step = event->key() == Qt::Key_Up ? -1 : event->key() == Qt::Key_Down ? 1 : 0;
        if (step == 0) {
            QTabBar::keyPressEvent(event);
            return;
        }
        for (int index = currentIndex() + step; index >= 0 && index < count(); index += step) {
            if (isTabEnabled(index) && isTabVisible(index)) {
                setCurrentIndex(index);
                break;
            }
        }
    }
};

} // namespace

SideTabWidget::SideTabWidget(QWidget *parent) : QTabWidget(parent)
{
    setTabBar(new SideTabBar(this));
    setTabPosition(QTabWidget::West);
}
