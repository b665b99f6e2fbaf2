#pragma once
// The registry of the dossier's set-up wizards: the one place that knows the five of them, what
// each is called and how it is described, how the state of its business domain is audited and how
// it is launched. The wizard centre lists the rows, runs every audit to score the dossier and
// launches a wizard through LancerAssistant, which refuses users who are not administrators of
// the dossier. Rows are value records: callers get copies. Main thread only.
//
// Each scored audit runs one SQL function of the dossier ("…_assistant_etat") and turns its JSON
// answer into a score from 0 to 100, a status word and a one-line summary. Audits never raise: a
// failing domain answers "Indisponible" and the message in its summary.

#include <QtCore/QString>
#include <cstdint>
#include <functional>
#include <vector>

class QWidget;

// The result of one audit. Score -1: no score (no dossier, audit failed, answer unreadable, or
// a row that has none).
struct TAssistantEtat {
    bool Disponible = false;
    int32_t Score = -1;
    QString Niveau;
    QString Resume;
};

// One wizard.
struct TAssistantDescripteur {
    // Key of the wizard, compared without regard to case.
    QString Id;
    // Display rank 1-5: the registry is sorted on it, the centre shows it as the step number.
    int32_t Ordre = 0;
    // Begins with its rank, a point and a blank (the centre strips them).
    QString Titre;
    QString SousTitre;
    QString Description;
    QString LibelleModule;
    // Help page, relative to the help folder.
    QString PageAide;
    // The wizard writes into the dossier (false for the HR guide).
    bool EcritureBase = false;
    std::function<TAssistantEtat()> Auditer;
    // Opens the wizard; true when it applied its set-up (the dossier changed).
    std::function<bool(QWidget *AOwner)> Executer;
};

// Fills the registry once per process with the five rows, sorted by Ordre.
void AssurerEnregistrement();
// Appends a copy of a row.
void EnregistrerAssistant(const TAssistantDescripteur &ADescripteur);
// A copy of every row, in Ordre order.
std::vector<TAssistantDescripteur> ListeAssistants();
// The first row whose Id equals AId without regard to case; false and a cleared record when none.
bool TrouverAssistant(const QString &AId, TAssistantDescripteur &ADescripteur);
// Refuses a user who is not an administrator of the dossier (a warning), then runs the row's
// Executer; false for an unknown id or a row without one.
bool LancerAssistant(const QString &AId, QWidget *AOwner);

// The audits of the five rows.
TAssistantEtat AuditerCommercial();
TAssistantEtat AuditerProduction();
TAssistantEtat AuditerComptabilite();
TAssistantEtat AuditerPaie();
TAssistantEtat AuditerRh();

// Whether a dossier is open: the dossier connection is there and connected.
bool DossierOuvert();

// ANumerateur / ADenominateur rounded to the nearest integer, ties to the even one (ADenominateur
// above 0).
int32_t DiviserArrondiPair(int64_t ANumerateur, int64_t ADenominateur);
// A title without its leading rank: when ". " stands at position 2 or 3 (from 1) and what comes
// before is a positive integer, everything up to it is dropped; the text is trimmed either way.
QString TitreSansRang(const QString &ATitre);
