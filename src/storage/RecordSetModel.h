#pragma once

#include <QAbstractTableModel>
#include <QHash>

class RecordSet;

// A grid model over a record set. It reports the record set's row count and asks for the
// values of the rows a view paints, which the record set reads a page at a time.
class RecordSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class Form { Text, Number, Money, Date, DateTime };

    explicit RecordSetModel(RecordSet &recordSet, QObject *parent = nullptr);

    RecordSet &recordSet() const { return m_recordSet; }
    // How a field's values are shown; texts by default.
    void setForm(const QString &field, Form form);
    Form form(const QString &field) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The text a cell shows for a stored value of the given form.
    static QString display(const QVariant &value, Form form);

private:
    QVariant cellData(const QModelIndex &index, int role) const;

    RecordSet &m_recordSet;
    QHash<QString, Form> m_forms;   // keyed by upper-cased field name
};
