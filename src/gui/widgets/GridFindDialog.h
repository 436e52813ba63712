#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The grid's small modeless "find text" dialog. It only asks; the grid searches.
class GridFindDialog : public QDialog {
    Q_OBJECT

public:
    explicit GridFindDialog(QWidget *parent = nullptr);

    QString text() const;
    Qt::CaseSensitivity caseSensitivity() const;
    // Show or clear the "text not found" message.
    void setNotFound(bool notFound);
    // Bring the dialog up with the text selected, ready for typing.
    void present();

signals:
    void findNextRequested(const QString &text, Qt::CaseSensitivity sensitivity);

private:
    QLineEdit *m_text;
    QCheckBox *m_matchCase;
    QLabel *m_message;
    QPushButton *m_findNext;
};
