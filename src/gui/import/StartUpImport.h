#pragma once

#include <chrono>

class Clock;
class MessageBoxes;
class Places;
class QWidget;

// The part of start-up that meets the tables of the earlier program, before the database is
// connected. It finishes a replacement of tables that an import left half done, then looks at the
// files where the tables are opened: when any of them is a Paradox table it asks whether to
// convert them. "Да" converts them, with the progress dialog; "Нет" leaves them, and connecting
// fails on them as on any foreign file. A failed or stopped import ends with a Failure whose
// message says why; the tables are then as they were.
void offerParadoxImport(const Places &places, MessageBoxes &boxes, const Clock &clock, QWidget *parent,
                        std::chrono::milliseconds dialogDelay = std::chrono::milliseconds(1000));
