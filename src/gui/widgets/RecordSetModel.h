#pragma once

#include "storage/TextForms.h"

#include "storage/RecordSet.h"

#include <QAbstractTableModel>
#include <QHash>

// A grid model over a record set. It reports the rows the record set shows and asks for the
// values of the rows a view paints, which the record set reads a page at a time. Over a
// progressive record set it never waits: rows come as they are counted, and the cells of a page
// still being read stay empty until it comes.
class RecordSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using Form = TextForms::Form;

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
    // The side a cell of the form keeps its text to: numbers and money to the right.
    static Qt::Alignment alignment(Form form);

    // The rows whose cell of one of the fields shows the text, as filters for RecordSet::findRow:
    // a text cell that contains it (letter case as asked); a number cell whose number it is; a money
    // cell that shows that amount in kopecks; a date cell of that day; a date-and-time cell of that
    // moment, or of that day when no time is typed. A text that reads as no number or date looks
    // in the text cells alone.
    QList<Filter> cellsShowing(const QStringList &fields, const QString &text, Qt::CaseSensitivity sensitivity) const;

private:
    QVariant cellData(const QModelIndex &index, int role) const;
    // Rows shown as the record set shows them now: added or taken away, never reset.
    void followShownRows();

    RecordSet &m_recordSet;
    int m_shownRows = 0;
    QHash<QString, Form> m_forms; // keyed by upper-cased field name
};
