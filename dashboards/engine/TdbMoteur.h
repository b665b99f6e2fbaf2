#pragma once
// The dashboard engine: the figures of a dashboard are calls of source functions of the dossier,
// run away from the main thread by three workers, each with a read-only connection of its own.
// A caller on the main thread hands over a source, the parameters and a callback, keeps the
// handle to cancel, and later receives on the main thread either the rows or an error text.
// One engine serves the open dossier and user; it is replaced when that key changes.

#include "dashboards/engine/TdbFile.h"
#include "dashboards/engine/TdbSources.h"
#include "platform/Guid.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TKvPgSql;

// The rows of a source function: column names in result order and, per row, one typed value
// per column. Never changed once made. The cells are kept by column in their own type and become
// a variant only when read, so that a large result costs little more than reading it.
class TTdbResultat {
public:
    // How a column keeps its cells.
    enum TGenre { gVariant, gBooleen, gEntier32, gEntier64, gJson, gReel, gDate, gHorodatage, gUuid, gTexte };
    struct TColonne {
        TGenre Genre = gVariant;
        std::vector<qint64> Entiers;    // gBooleen, gEntier32, gEntier64
        std::vector<double> Reels;      // gReel; gDate and gHorodatage as TDateTime
        std::vector<QString> Textes;    // gJson, gTexte
        std::vector<TGUID> Guids;       // gUuid
        std::vector<QVariant> Variants; // gVariant
        std::vector<bool> Nuls;         // one per row
    };

    // ACellules holds the rows one after the other, Noms().size() values each.
    TTdbResultat(QStringList ANoms, std::vector<QVariant> ACellules);
    // Columns of ALignes cells each.
    TTdbResultat(QStringList ANoms, std::vector<TColonne> AColonnes, int ALignes);

    const QStringList &Noms() const { return FNoms; }
    // Case-insensitive; -1 when absent.
    int IndexColonne(const QString &ANom) const;
    int NombreLignes() const { return FLignes; }
    // Null for an unknown column or a row out of range. A date is a QDate, a time a QDateTime
    // without zone (held in UTC: its date and time are the server's wall clock), a uuid its text
    // in lower case without braces, json its text.
    QVariant Valeur(int ALigne, const QString &ANom) const;
    QVariant Valeur(int ALigne, int AColonne) const;
    // 0 for Null.
    double Nombre(int ALigne, const QString &ANom) const;
    // Empty for Null.
    QString Texte(int ALigne, const QString &ANom) const;
    // By column index, without a variant for texts and numbers (what large results are read by):
    // Null or out of range gives true, 0 and an empty text.
    // Inline: a pivot or a table reads them for every cell.
    bool EstNul(int ALigne, int AColonne) const {
        if (ALigne < 0 || ALigne >= FLignes || AColonne < 0 || AColonne >= int(FColonnes.size()))
            return true;
        const TColonne &c = FColonnes[std::size_t(AColonne)];
        return c.Nuls[std::size_t(ALigne)] ||
               (c.Genre == gVariant && c.Variants[std::size_t(ALigne)].isNull());
    }
    double Nombre(int ALigne, int AColonne) const {
        if (EstNul(ALigne, AColonne))
            return 0.0;
        const TColonne &c = FColonnes[std::size_t(AColonne)];
        switch (c.Genre) {
        case gReel:
            return c.Reels[std::size_t(ALigne)];
        case gBooleen:
        case gEntier32:
        case gEntier64:
            return double(c.Entiers[std::size_t(ALigne)]);
        default:
            return Valeur(ALigne, AColonne).toDouble();
        }
    }
    QString Texte(int ALigne, int AColonne) const {
        if (EstNul(ALigne, AColonne))
            return QString();
        const TColonne &c = FColonnes[std::size_t(AColonne)];
        if (c.Genre == gTexte || c.Genre == gJson)
            return c.Textes[std::size_t(ALigne)];
        return Valeur(ALigne, AColonne).toString();
    }

private:
    QStringList FNoms;
    std::vector<TColonne> FColonnes;
    int FLignes = 0;
};

using TTdbResultatPtr = std::shared_ptr<const TTdbResultat>;

// The texts of one column of a result, read as a list without copying them: a screen keeps the
// keys and labels of the rows it shows (a hundred thousand for a cross table) and copying each
// text cost more than the visual's own filling. Unknown columns read as empty texts.
class TTdbColonneTextes {
public:
    TTdbColonneTextes() = default;
    TTdbColonneTextes(TTdbResultatPtr AResultat, int AColonne)
        : FResultat(std::move(AResultat)), FColonne(AColonne) {}
    qsizetype size() const { return FResultat ? FResultat->NombreLignes() : 0; }
    bool isEmpty() const { return size() == 0; }
    QString at(qsizetype i) const { return FResultat->Texte(int(i), FColonne); }
    QString operator[](qsizetype i) const { return at(i); }
    // Empty out of range.
    QString value(qsizetype i) const { return i >= 0 && i < size() ? at(i) : QString(); }
    void clear() {
        FResultat.reset();
        FColonne = -1;
    }
    QStringList Liste() const;
    bool operator==(const QStringList &AListe) const { return Liste() == AListe; }

private:
    TTdbResultatPtr FResultat;
    int FColonne = -1;
};

// The rows of an executed statement, each cell typed by its column's type.
TTdbResultatPtr ResultatDepuisRequete(TKvPgSql &ARequete);

// The handle of one started calculation. Cancelling never stops a running statement: it keeps a
// queued request from running and a finished one from being delivered.
class ITdbCalcul {
public:
    virtual ~ITdbCalcul() = default;
    virtual void Annuler() = 0;
    virtual bool Annule() const = 0;
};
using ITdbCalculPtr = std::shared_ptr<ITdbCalcul>;

class TTdbCalcul final : public ITdbCalcul {
public:
    void Annuler() override { FAnnule.exchange(1); }
    bool Annule() const override { return FAnnule.load() == 1; }

private:
    std::atomic<int> FAnnule{0};
};

// Called on the main thread with the rows (null on failure) and the error text (empty on success).
using TTdbFinCalcul = std::function<void(TTdbResultatPtr AResultat, const QString &AErreur)>;

struct TTdbDemande {
    QString Fonction;
    QString Json;
    bool AvecObjectif = false;
    TTdbFinCalcul Fin;
    ITdbCalculPtr Calcul;
};

// How outcomes reach the main thread. The program's queues the call on the application object,
// so it runs after the engine that made it may be gone; tests run the calls by hand.
class ITdbRepartiteur {
public:
    virtual ~ITdbRepartiteur() = default;
    // Any thread; must not wait for AProc to run.
    virtual void Poster(std::function<void()> AProc) = 0;
};
ITdbRepartiteur &RepartiteurApplicationTdb();

// The connection a worker computes on. Calculer and Fermer run on the worker's thread;
// AnnulerRequete on the main thread, while Calculer may be running.
class ITdbConnexionCalcul {
public:
    virtual ~ITdbConnexionCalcul() = default;
    // Raises on any failure; a connection found lost is closed for the next call to reopen.
    virtual TTdbResultatPtr Calculer(const QString &AFonction, const QString &AJson, bool AAvecObjectif) = 0;
    // Asks the server to stop the statement running, if any, and refuses the statements asked
    // afterwards (the engine is ending); its outcome is not awaited.
    virtual void AnnulerRequete() = 0;
    virtual void Fermer() = 0;
};
using TTdbFabriqueConnexion = std::function<std::unique_ptr<ITdbConnexionCalcul>()>;

// Connections to a dossier path as the session's user (read on the main thread when the factory
// is made), named for the server's activity list, read-only, statements stopped after
// ADelaiRequete.
TTdbFabriqueConnexion FabriqueConnexionTdb(const QString &AUrl, std::chrono::seconds ADelaiRequete);
// The statement a source is called with; the function name must already be checked.
QString SqlCalculTdb(const QString &AFonction, bool AAvecObjectif);
// Whether a name is that of a source function ("tdb_" then lower-case letters, digits, "_").
bool NomFonctionTdbValide(const QString &AFonction);

struct TTdbReglagesMoteur {
    int Profondeur = 256;
    std::chrono::milliseconds AttenteRetrait{250};
    // The main thread never waits longer for room in the queue.
    std::chrono::milliseconds AttenteAjout{2000};
    std::chrono::seconds DelaiRequete{60};
    int Travailleurs = 3;
};

class TTdbMoteur;

class TTdbTravailleur {
public:
    TTdbTravailleur(TTdbMoteur &AMoteur, std::unique_ptr<ITdbConnexionCalcul> AConnexion);
    ~TTdbTravailleur();
    void Demarrer();
    void Terminer() { FTermine.store(true); }
    void AnnulerRequete();
    // Whether the worker's thread ended within ADelai (true when it never started).
    bool AttendreFin(std::chrono::milliseconds ADelai);
    void Attendre();

private:
    void Execute();
    void Traiter(TTdbDemande &ADemande);

    TTdbMoteur &FMoteur;
    std::unique_ptr<ITdbConnexionCalcul> FConnexion;
    std::atomic<bool> FTermine{false};
    std::mutex FFinVerrou;
    std::condition_variable FFinSignal;
    bool FFini = false; // under FFinVerrou
    std::thread FThread;
};

class TTdbMoteur {
public:
    // Workers on connections to AUrl; outcomes through ARepartiteur, which outlives the engine.
    TTdbMoteur(const QString &AUrl, const QString &ACle, ITdbRepartiteur &ARepartiteur,
               const TTdbReglagesMoteur &AReglages = {});
    TTdbMoteur(TTdbFabriqueConnexion AFabrique, const QString &ACle, ITdbRepartiteur &ARepartiteur,
               const TTdbReglagesMoteur &AReglages = {});
    // Drops the queued requests, cancels the running statements and waits for the workers.
    ~TTdbMoteur();
    TTdbMoteur(const TTdbMoteur &) = delete;
    TTdbMoteur &operator=(const TTdbMoteur &) = delete;

    const QString &Cle() const { return FCle; }
    // Main thread. Raises "Tableau de bord : trop de calculs en attente" when the queue stays
    // full for the set wait; the request is then dropped.
    void Ajouter(std::unique_ptr<TTdbDemande> ADemande);
    std::size_t EnAttente() const { return FFile.Taille(); }

private:
    friend class TTdbTravailleur;
    void Construire(const TTdbFabriqueConnexion &AFabrique);

    const QString FCle;
    ITdbRepartiteur &FRepartiteur;
    const TTdbReglagesMoteur FReglages;
    TTdbFile<TTdbDemande> FFile;
    std::vector<std::unique_ptr<TTdbTravailleur>> FTravailleurs;
};

// Hands an outcome to the main thread: the callback runs there unless the calculation was
// cancelled; it owns the rows from then on. A callback that raises is logged, never shown.
void Livrer(ITdbRepartiteur &ARepartiteur, TTdbResultatPtr AResultat, const QString &AErreur,
            TTdbFinCalcul AFin, ITdbCalculPtr ACalcul);

// Starts a calculation on the engine of the open dossier and user (made, or replaced when the key
// changed). Main thread only. Raises "Source de tableau de bord invalide : <code>" for a source
// whose function name is not that of a source function.
ITdbCalculPtr LancerCalcul(const TTdbSource &ASource, const TTdbParametres &AParams, TTdbFinCalcul AFin);
// The current engine, null before the first calculation.
TTdbMoteur *MoteurCourantTdb();
// Destroys the current engine (the program's end, a test).
void LibererMoteurTdb();
// The dispatcher and settings of the engines LancerCalcul makes (null: the program's); answers
// the one replaced.
ITdbRepartiteur *InstallerRepartiteurTdb(ITdbRepartiteur *ARepartiteur);
void ReglerMoteursTdb(const TTdbReglagesMoteur &AReglages);
