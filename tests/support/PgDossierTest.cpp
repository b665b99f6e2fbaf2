/*
 * Swaps the process-wide accessor for the test's own connection; FInstalle records the swap
 * because GoogleTest calls TearDown even after SetUp skipped or failed.
 */
#include "tests/support/PgDossierTest.h"

#include "data/KvPgDataBase.h"

void PgDossierTest::SetUp() {
    PgDatabaseTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    db = Connect();
    FPrecedent = DatabaseAccessor;
    DatabaseAccessor = [this](bool AFact) { return AFact ? db.get() : nullptr; };
    FInstalle = true;
}

void PgDossierTest::TearDown() {
    if (FInstalle) {
        DatabaseAccessor = FPrecedent;
        FPrecedent = nullptr;
        FInstalle = false;
    }
}
