#pragma once
// Base of test fixtures that work through the process-wide connection accessor: the suite's fresh
// dossier database (PgDatabaseTest), one connection to it per test as the suite's test user (a
// provisioned login role, no superuser) in `db`, installed
// as the accessor's dossier database (there is no parameter database), so that statements and
// windows made without a connection find it. The accessor in place before is put back after the
// test; the connection lives as long as the fixture. A fixture that derives from it calls
// PgDossierTest::SetUp first and returns when that skipped or failed.

#include "data/KvPgConnectionAccessor.h"
#include "tests/support/PgTest.h"

#include <memory>

class PgDossierTest : public PgDatabaseTest {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<TKvPgDataBase> db;

private:
    bool FInstalle = false;
    TKvDatabaseAccessor FPrecedent;
};
