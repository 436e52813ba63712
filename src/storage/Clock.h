#pragma once

#include <QDate>
#include <QDateTime>

// Today and now; tests put a fixed moment in its place.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const { return QDateTime::currentDateTime(); }
    QDate today() const { return now().date(); }
};
