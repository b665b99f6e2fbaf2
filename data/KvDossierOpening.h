#pragma once
// Opening a dossier: the dossier connection is opened under the user's own PostgreSQL role, the
// user's row of UTILISATEURS is read into the session, the group's rights are loaded, an exercise
// is chosen, the user's work session is opened on the server, the operation-type registry is
// reloaded and the change-notification listener started. Disconnect undoes it and keeps the
// dossier's name and path, so the same dossier can be reopened.
//
// What the opening needs of the shell comes through the session's interface (InterfaceSession:
// loading a group's rights, choosing an exercise); the error that stops the program goes to the
// error sink's handler, which logs and shows it.

#include "platform/Guid.h"

#include <QtCore/QString>
#include <cstdint>
#include <functional>

class TInfoUserDossier;
class TKvPgDataBase;

// Opens the session's dossier (AidDossier > 0: that dossier of the parameter database first).
// Admin opens it as the superuser without user context. An error goes to the error sink's
// handler (ErrorSink::Traiter) and stops the program (the session's AbortVelmor, tested by the caller);
// nothing propagates except errors that are not the program's own exceptions.
void FacturationConnect(TInfoUserDossier &ASession, bool Admin, int32_t AidDossier);
// Closes the dossier connection, stops the listener, closes what was registered with
// InscrireFermetureDossier and clears the user context.
void Disconnect(TInfoUserDossier &ASession);
// A unit that keeps connections of its own to the open dossier (workers of a background
// calculation) registers how to close them; each runs, on the main thread, whenever the dossier
// is closed. A failure is logged and does not stop the others.
void InscrireFermetureDossier(const QString &ANom, std::function<void()> AFermer);
// Loads a dossier of the parameter database and opens it as the superuser; false when the
// parameter connection is closed, the code is 0 or the dossier is unknown.
bool InternalFactConnect(TInfoUserDossier &ASession, int32_t AcodeDossier);
// Reads the logged-in user, then the node, the rights, the exercise and the work session; false
// when the connected role has no active user row of that name.
bool ChargerUtilisateurDossier(TInfoUserDossier &ASession);
// (Re)loads the rights of the user's group.
void ChargerDroitsGroupe(TInfoUserDossier &ASession);
// Re-reads the user's group and administrator flag, then the rights.
void RechargerDroits(TInfoUserDossier &ASession);
// Chooses the default exercise (the first visible one that is open and writable, else the first
// visible) and returns how many the user may see; raises when none.
int32_t ChoisirExerciceParDefaut(TInfoUserDossier &ASession);
// Switches read-only mode on the dossier connection (now and at the next connect).
void DefinirLectureSeule(TInfoUserDossier &ASession, bool AValeur);
// Reads the replication node of the dossier; false when the connection is closed or the node
// identity is missing.
bool VerifierIdentiteNoeud(TInfoUserDossier &ASession);
// The dossier has a replication schema.
bool IsSymPresent(TInfoUserDossier &ASession);
// "SymmetricDS", "PowerSync", "SymmetricDS et PowerSync" or ''.
QString SynchronisationsPresentes(TInfoUserDossier &ASession);
// Asks whether the user already connected from another workstation must be ejected.
void DuplicateUser(const QString &AHostInfo, bool &AEjectUser);
// Removes the connected user's event registrations.
void DelRegEvent();

// The replication node code read at the opening ('' when none).
QString NoeudDossier();
