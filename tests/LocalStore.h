#pragma once
// The local store on a fresh database, for window tests, which hand it to the windows they make.

#include "TestDb.h"

#include "store/uDMMain.h"

struct LocalStore {
    testdb::TempDatabase db;
    TdmMain dm;

    LocalStore() {
        dm.DataModuleCreate(testdb::programFolder(), {db.path});
    }
    LocalStore(const LocalStore&) = delete;
    LocalStore& operator=(const LocalStore&) = delete;
};
