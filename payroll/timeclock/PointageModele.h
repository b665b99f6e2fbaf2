#pragma once
// The month of time clocking without its window: the employees under contract in the month, the
// absence reasons, the text of each day cell with its grammar (hours "8", hours and overtime
// "8+2", or a reason's code "CP"), which days may be entered, the five totals of a row, and the
// month read from and written to the dossier's `pointage` table. Only the days changed since the
// last save are written, so two users clocking different days of one month never overwrite each
// other.

#include "platform/DateTime.h"
#include "platform/Guid.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <vector>

// One employee of the month, one grid row.
struct TSalariePointage {
    TGUID Id;
    QString Matricule;
    QString Nom;
    // Daily hours of the latest contract of the month, else of its staff category, else 8.
    double Heures = 8;
    // First entry and last exit of the contracts that overlap the month (31/12/9999: open).
    TDateTime Debut = 0;
    TDateTime Fin = 0;
    // The month is locked by payroll for the employee's employer.
    bool Verrouille = false;
};

struct TMotifAbsence {
    TGUID Id;
    QString Code; // upper case
    QString Libelle;
    bool Conge = false; // counts as paid leave
};

// A cell's text read by the grammar.
struct TCellulePointage {
    bool Valide = false;
    double Heures = 0;
    double Sup = 0;
    const TMotifAbsence *Motif = nullptr; // nullptr: a day worked, or blank
    QString Texte;                        // normalised; empty for a blank day
};

struct TTotauxPointage {
    double Jours = 0;
    double Heures = 0;
    double Sup = 0;
    double Absences = 0;
    double Conges = 0;
};

// What setting a cell did.
enum class TChangementPointage { NonEditable, Inchange, Modifie };

class TPointageModele {
public:
    // The grid's columns before the first day column (identifier, matricule, name).
    static constexpr int ColJour1 = 3;

    // Reads the absence reasons (code order).
    void ChargerMotifs();
    // Reasons given by the caller (tests of the grammar, which need no dossier).
    void SetMotifs(std::vector<TMotifAbsence> AMotifs) { FMotifs = std::move(AMotifs); }
    const std::vector<TMotifAbsence> &Motifs() const { return FMotifs; }
    // The first reason whose code equals the text, case ignored; nullptr when none.
    const TMotifAbsence *MotifParCode(const QString &ACode) const;
    const TMotifAbsence *MotifParId(const TGUID &AId) const;

    // A number of hours from 0 to 24, a comma or a point as decimal separator.
    static bool LireHeures(const QString &ATexte, double &AValeur);
    // The cell grammar.
    TCellulePointage Analyser(const QString &ATexte) const;
    // Hours written "0.##" with the regional decimal separator.
    static QString FormaterHeures(double AHeures);

    // The day a grid column shows, 0 for any other column.
    int JourDeColonne(int AColonne) const;
    bool JourEditable(int ARow, int AJour) const;

    // Reads the employees under contract in the month of AMois (any day of it), optionally of one
    // employer and one staff category, and their clocked days; pending changes are dropped.
    void ChargerMois(TDateTime AMois, const TGUID &AEmployeur, const TGUID &ACategorie);
    // Rows of a month as the frame or a test builds it, without the dossier.
    void DefinirMois(TDateTime AMois, std::vector<TSalariePointage> ASalaries);

    TTotauxPointage Totaux(int ARow) const;
    // The stored text of a day (empty when blank).
    QString Texte(int ARow, int AJour) const;
    // Stores the text of an editable day; a text that differs from the stored one becomes a
    // change to save. The text is stored as given (the caller normalises typed texts).
    TChangementPointage SetCellule(int ARow, int AJour, const QString &ATexte);

    // Writes the pending changes in one transaction of the dossier connection: a cleared day is
    // soft-deleted, a valid text upserted, a text that no longer parses (its reason was deleted)
    // skipped. On success the changes are cleared; on failure everything is rolled back, the
    // changes are kept and the error is raised.
    void Enregistrer();

    const std::vector<TSalariePointage> &Salaries() const { return FSalaries; }
    TDateTime Debut() const { return FDebut; }
    int NbJours() const { return FNbJours; }
    int NbModifs() const { return int(FModifs.size()); }
    int NbVerrouilles() const;
    TDateTime DateDuJour(int AJour) const { return FDebut + AJour - 1; }
    // Friday or Saturday, the rest days.
    bool JourDeRepos(int AJour) const;

    static qint64 Cle(int ARow, int AJour) { return qint64(ARow) * 100 + AJour; }
    // The two statements that read a month (employees, then days), both bound to ":param": what a
    // benchmark runs bare beside the loading.
    static QString SqlSalaries();
    static QString SqlJours();

private:
    std::vector<TSalariePointage> FSalaries;
    std::vector<TMotifAbsence> FMotifs;
    TDateTime FDebut = 0;
    int FNbJours = 0;
    // The text of each day by its key, held densely (32 slots a row): a month is read and shown
    // whole, and every cell of it is looked up when the grid is filled.
    std::vector<QString> FValeurs;
    QSet<qint64> FModifs;
    QString *Valeur(int ARow, int AJour);
    const QString *Valeur(int ARow, int AJour) const;
};

// The month's first day and its number of days.
TDateTime PointagePremierJour(TDateTime AJour);
int PointageNbJours(TDateTime AMois);
