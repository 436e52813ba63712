#pragma once

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QValidator>

class MessageBoxes;
class QAction;
class QCompleter;
class RecordSet;

// Accepts only what the tables can hold: at most 255 characters, each one representable in
// Windows-1251. An edit that breaks either rule is refused whole, so the text before it stays.
class StoredTextValidator : public QValidator {
    Q_OBJECT
public:
    enum class Refusal { None, TooLong, Unrepresentable };

    explicit StoredTextValidator(QObject *parent = nullptr) : QValidator(parent) {}
    State validate(QString &input, int &position) const override;

    // Why the last refused text was refused, and the first character that cannot be stored.
    Refusal lastRefusal() const { return m_refusal; }
    const QString &refusedCharacter() const { return m_character; }

    // The message that explains a refusal to the user.
    static QString message(Refusal refusal, const QString &character);
    // The first character (a whole code point) that Windows-1251 cannot represent; empty when none.
    static QString firstUnrepresentable(const QString &text);

private:
    mutable Refusal m_refusal = Refusal::None;
    mutable QString m_character;
};

// A one-line text editor for a text column of the tables. Its modified flag (QLineEdit's own) is
// set when the user changes the text and cleared whenever the program sets it with setText().
// A typed or pasted text the tables cannot hold is refused and explained in a plain message box.
class TextEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TextEdit(MessageBoxes *boxes = nullptr, QWidget *parent = nullptr);

    // Where refusals are explained; without boxes they are refused silently.
    void setMessageBoxes(MessageBoxes *boxes) { m_boxes = boxes; }

private:
    void explainRefusal();

    MessageBoxes *m_boxes; // not owned; outlives the editor
    StoredTextValidator *m_validator;
    bool m_explanationPending = false;
};

// A text editor with a drop-down list of the values a column already holds. Any text may be
// typed; the list only offers values. While typing, the list shows the values that contain the
// typed text (letter case ignored); the drop-down button, Alt+Down or F4 shows all of them.
class ComboTextEdit : public TextEdit {
    Q_OBJECT
public:
    explicit ComboTextEdit(MessageBoxes *boxes = nullptr, QWidget *parent = nullptr);

    // The list: the column of a grid model whose field name (GridRoles::FieldNameRole) is field.
    // The model is not owned.
    void setList(QAbstractItemModel *model, const QString &field);
    // The list: a field of a record set, through a model the editor owns.
    void setList(RecordSet &recordSet, const QString &field);

    QAction *dropDownAction() const { return m_dropDown; }

public slots:
    void showList();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void findListColumn();

    QCompleter *m_completer;
    QAction *m_dropDown;
    // Cleared when the model goes, which may be while this editor is being destroyed (a model the
    // editor owns is one of its children): no handler of this editor runs then.
    QPointer<QAbstractItemModel> m_model;
    QString m_field;
};
