#pragma once
// The process-wide connection accessor through which statements find their connection without
// being handed one: true gives the dossier database, false the parameter database. The
// application data module installs it at start-up; it is empty until then. Worker threads never
// use it: they make their own connection and pass it to the statement.

#include <functional>

class TKvPgDataBase;

using TKvDatabaseAccessor = std::function<TKvPgDataBase *(bool AFact)>;

extern TKvDatabaseAccessor DatabaseAccessor;

// The dossier database, or nullptr while no accessor is installed.
TKvPgDataBase *GetFactDatabase();
