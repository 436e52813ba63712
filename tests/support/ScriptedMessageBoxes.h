#pragma once

#include "gui/widgets/MessageBoxes.h"

#include <QList>
#include <QString>

#include <deque>

// Message boxes that record what they were asked to show and answer questions from a script.
class ScriptedMessageBoxes : public MessageBoxes {
public:
    enum class Kind { Plain, Error, Question };
    struct Shown {
        Kind kind;
        QString text;
    };

    void inform(const QString &text) override { shown.append({Kind::Plain, text}); }
    void error(const QString &text) override { shown.append({Kind::Error, text}); }
    bool confirm(const QString &text, Buttons) override
    {
        shown.append({Kind::Question, text});
        if (answers.empty())
            return false; // an unscripted question is declined, so a test never changes data by accident
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }

    QStringList texts() const
    {
        QStringList all;
        for (const Shown &box : shown)
            all << box.text;
        return all;
    }
    QStringList errors() const
    {
        QStringList all;
        for (const Shown &box : shown)
            if (box.kind == Kind::Error)
                all << box.text;
        return all;
    }

    QList<Shown> shown;
    std::deque<bool> answers;
};
