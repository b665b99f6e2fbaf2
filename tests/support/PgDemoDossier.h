#pragma once
// The demo dossier for tests: the stand-in schema with every demo script, as
// `sql/load dossier NAME --demo` makes it. Loading it costs half a minute; it is loaded once into
// a template database, and each test gets a copy of it (a few tenths of a second).
//
// The template is named by VELMOR_DEMO_TEMPLATE_DB, or else by VELMOR_TEMPLATE_DB followed by
// "_demo", and lives as long as the cluster (scripts/test's throw-away one, or a developer's). It
// is built when missing, and built again when it was loaded from other scripts than this
// checkout's: its comment holds a fingerprint of sql/. One process at a time checks, builds and
// copies it, under an advisory lock. Without either variable, the process builds a template of its
// own and drops it once its tests have run.

#include <QtCore/QString>

namespace VelmorTest {

// A new database holding the demo dossier and the default test user (EnsureTestUser, reached by
// UserConnection); the caller drops it. Raises Exception with the load's messages when the demo
// does not load.
QString CreateDemoDossierDatabase(const QString &stem);

// The name of the demo template that CreateDemoDossierDatabase copies, built when needed.
QString DemoTemplateDatabase();

// What the database-level settings and rights of a template would lose in a plain copy
// (CREATE DATABASE … TEMPLATE copies neither): applied from `source` to `target`.
void CopyDatabaseSettings(const QString &source, const QString &target);

} // namespace VelmorTest
