/*
 * Saves a combo box's text just before its list model changes and puts it back afterwards, through
 * paired connections that share one stored string.
 */
#include "gui/widgets/ListText.h"

#include <QAbstractItemModel>
#include <QComboBox>

#include <memory>

void keepTextWhileListChanges(QComboBox &combo)
{
    const QString watchName = QStringLiteral("listTextWatch");
    // A repeated call replaces the earlier watch: deleting it drops its connections, so the text
    // is no longer tied to a former model.
    delete combo.findChild<QObject *>(watchName, Qt::FindDirectChildrenOnly);
    QAbstractItemModel *model = combo.model();
    if (!model)
        return;
    // Connected after the combo box, so these run after its own slots.
    auto *watch = new QObject(&combo);
    watch->setObjectName(watchName);
    // Both lambdas hold it, so it lives as long as the connections.
    auto kept = std::make_shared<QString>();
    QComboBox *box = &combo;
    const auto keep = [box, kept] { *kept = box->currentText(); };
    const auto restore = [box, kept] {
        // Setting an unchanged text again would still clear the undo history.
        if (box->currentText() != *kept)
            box->setEditText(*kept);
    };
    QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, watch, keep);
    QObject::connect(model, &QAbstractItemModel::rowsAboutToBeInserted, watch, keep);
    QObject::connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, watch, keep);
    QObject::connect(model, &QAbstractItemModel::layoutAboutToBeChanged, watch, keep);
    QObject::connect(model, &QAbstractItemModel::modelReset, watch, restore);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, watch, restore);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, watch, restore);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, watch, restore);
}
