#pragma once

#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>

// Picks a value from a drop-down list as a user does: F4 opens the list, a click on the item that
// shows the text picks it. Returns false when the list did not open or shows no such item.
inline bool pickFromList(QComboBox *combo, const QString &text)
{
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_F4);
    QAbstractItemView *list = combo->view();
    if (!list->isVisible())
        return false;
    const QAbstractItemModel *model = combo->model();
    for (int row = 0; row < model->rowCount(combo->rootModelIndex()); ++row) {
        const QModelIndex item = model->index(row, combo->modelColumn(), combo->rootModelIndex());
        if (item.data(Qt::DisplayRole).toString() != text)
            continue;
        list->scrollTo(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
        return !list->isVisible();
    }
    combo->hidePopup();
    return false;
}
