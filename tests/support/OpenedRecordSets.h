#pragma once

#include "EngineTables.h"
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

// The same on either engine: the tables, filled by the test, on the folder's files or on a
// database of the test's server, with the program's connection and record sets over them.
struct OpenedEngineRecordSets {
    OpenedEngineRecordSets(Engine engine, PostgresServer *server, const std::function<void(const EngineTables &)> &fill)
        : tables(engine, server)
    {
        fill(tables);
        tables.connect(database);
        sets.openAtStartUp();
    }
    ~OpenedEngineRecordSets() { sets.closeAll(); }

    EngineTables tables;
    Database database;
    ProgramLists sets{database};
};
