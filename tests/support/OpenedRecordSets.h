#pragma once

#include "ProgramLists.h"
#include "TestProgramFolder.h"
#include "storage/Database.h"

#include <functional>

// A test program folder, filled by the test, with the program's connection and record sets over
// it opened as at start-up.
struct OpenedRecordSets {
    explicit OpenedRecordSets(const std::function<void(TestProgramFolder &)> &fill)
    {
        fill(folder);
        database.connect(folder.places());
        sets.openAtStartUp();
    }
    ~OpenedRecordSets() { sets.closeAll(); }

    TestProgramFolder folder;
    Database database;
    ProgramLists sets{database};
};
