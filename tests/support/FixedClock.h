#pragma once

#include "storage/Clock.h"

// A clock that stands still at a moment the test chooses.
class FixedClock : public Clock {
public:
    explicit FixedClock(QDateTime moment = QDateTime(QDate(2004, 1, 26), QTime(12, 0, 0))) : moment(std::move(moment)) {}
    QDateTime now() const override { return moment; }
    QDateTime moment;
};
