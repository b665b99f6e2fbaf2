#pragma once
// The card of an account number: over a grid cell or a node of the account editors' trees that
// shows an account number, its number and label, class, parent, nature and flags, inactive state
// and documentation. The cards come from a client-side cache of the chart of accounts, read again
// at most every two minutes (or after Invalider), and never while the dossier connection is busy
// or in a failed transaction. When the area loads, it serves the hint of grid columns
// (IndiceCompte) and of the account trees (KvHintComptes), which lower areas ask for without
// knowing this one.

#include <QtCore/QList>
#include <QtCore/QString>
#include <cstdint>
#include <functional>

class TGridColumn;

// One cached account.
struct TInfoCompte {
    QString Numero; // the cache key (trimmed number)
    QString Libelle;
    int Classe = 0;
    QString Nature; // A, P, C, R, T or any other code
    QString Parent; // the parent's number, empty when none
    bool Actif = false;
    bool Auxiliaire = false;
    bool Lettrable = false;
    bool Rapprochable = false;
    bool Analytique = false;
    QString Documentation;
};

// Class-level operations only; the cache and its clock are shared by the whole program.
class TComptaHintComptes {
public:
    TComptaHintComptes() = delete;

    // Attaches the card to each column's cells (null columns skipped) and switches cell hints on
    // in their grid views.
    static void Brancher(const QList<TGridColumn *> &AColonnes);
    // The card of an account number (empty for a blank number).
    static QString Texte(const QString &ANumero);
    // The next card reads the chart again; nothing once the accounts were given by DefinirComptes.
    static void Invalider();
    // Replaces the cache by these accounts (a later duplicate number wins); the cache is then
    // never read from the database again.
    static void DefinirComptes(const QList<TInfoCompte> &AComptes);

    // The tick count in milliseconds the two-minute delay is measured on (a monotonic clock by
    // default); null restores it. Tests drive time through it.
    static void DefinirHorloge(std::function<int64_t()> AHorloge);
    // Back to an empty cache that loads from the database (tests).
    static void Reinitialiser();

    // A long text cut into lines of at most 70 characters, at the last space when there is one.
    static QString Envelopper(const QString &ATexte);
    // The card of one cached account, as Texte builds it.
    static QString Carte(const TInfoCompte &ACompte);

    static constexpr int64_t DelaiRechargementMs = 120000;
};
