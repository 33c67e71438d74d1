#pragma once
// The local store on a fresh database, for window tests: dmMain points at it while it lives.

#include "TestDb.h"

#include "store/uDMMain.h"

struct LocalStore {
    testdb::TempDatabase db;
    TdmMain dm;

    LocalStore() {
        dm.DataModuleCreate(testdb::programFolder(), {db.path});
        dmMain = &dm;
    }
    ~LocalStore() { dmMain = nullptr; }
    LocalStore(const LocalStore&) = delete;
    LocalStore& operator=(const LocalStore&) = delete;
};
