#pragma once
// The base of every accounting list frame. It is inert until Initialiser has run on a period:
// the period is resolved on the server (the empty id being the session's), the group's rights
// read, then the list's own initialisation runs and the list loads. Lists are read-only (every
// change goes through a server function), their rows built by one of the two statement forms
// over the JSON answers of the accounting functions, with md5 row ids that stay the same at every
// reload. Free search texts reload after 600 ms of quiet (ComptaMinuterie), combos at once. The
// window closes without a question.

#include "accounting/ComptaSession.h"
#include "framework/FrBaseKvSqlGrid.h"

#include <QtCore/QStringList>
#include <functional>
#include <memory>

// The debounce timer of the search texts; tests give a timer they fire by hand.
class IComptaMinuterie {
public:
    virtual ~IComptaMinuterie() = default;
    virtual void Demarrer(int AMs) = 0;
    virtual void Arreter() = 0;
    virtual bool Active() const = 0;
    std::function<void()> OnTimer;
};

// The handler of an accounting action: an error of the ordinary exception family shows in an
// error box (the server's refusal as its sentence) and the action stops; any other passes on.
// True when the action ran to its end.
bool ExecuterActionCompta(const std::function<void()> &AAction);

class Exception;
class QLabel;
class TcxTableGridViewStateStorage;
class TLayoutGroup;

class TFrComptaListeBase : public TFrBasekvSqlGrid {
    Q_OBJECT
public:
    static constexpr int DelaiRechercheMs = 600;
    // Which rights the frame reads when it is initialised.
    enum class TDroitsDemandes { Aucun, GenererValider, Lettrer };

    explicit TFrComptaListeBase(QWidget *AOwner, TCustomInfoParamsClass AInfoClass = {});
    ~TFrComptaListeBase() override;

    // Resolves the period (when ResoudPeriode), reads the rights, runs the base initialisation,
    // the frame's own (InitialiserListe, filters raised as being updated) and loads the list. Raises
    // the refusals of the period and of the rights; the frame then stays uninitialised.
    virtual void Initialiser(const TGUID &APeriode, const QString &AVue = {});

    bool Initialise() const { return FInitialise; }
    bool MiseAJourFiltres() const { return FMiseAJourFiltres; }
    bool PremierChargement() const { return FPremierChargement; }
    bool PeutGenerer() const { return FDroits.Generer; }
    bool PeutValider() const { return FDroits.Valider; }
    bool PeutLettrer() const { return FDroits.Lettrer; }
    const TComptaDroits &Droits() const { return FDroits; }
    const TComptaPeriode &Periode() const { return FPeriode; }
    const QString &Vue() const { return FVue; }

    // A search text changed: restarts the debounce timer, unless the frame is not initialised
    // or fills its own filters.
    void RechercheModifiee();
    // A combo filter changed: reloads at once (same conditions).
    void FiltreModifie();
    // Replaces the debounce timer (the frame owns it).
    void DefinirMinuterie(std::unique_ptr<IComptaMinuterie> AMinuterie);
    IComptaMinuterie &Minuterie() const { return *FMinuterie; }
    // The trimmed search texts the last load used.
    const QStringList &DerniersTextesRecherche() const { return FDerniersTextes; }

    // Loads the list with ASql: stops the timer, shows the loading text, sets the SQL and fills; the
    // first successful fill restores the saved view state once; then ApresChargement. On an error of
    // the ordinary exception family the SQL is emptied (ViderSqlSurErreur) or only the statement
    // closed, the message goes to the status line and to an error box; false.
    bool ChargerListe(const QString &ASql);
    // True while a list that loads in the background waits for the server (or while the base's
    // own fill on the answer waits).
    bool EnChargement() const { return FAttente || TFrBasekvSqlGrid::EnChargement(); }
    // Stops the load under way in the background: its statement is cancelled on the server, the
    // list stays empty and the status line says so. Nothing when no load waits.
    void AnnulerChargement();
    // Runs the event loop until the load in the background is over (what needs every row, and
    // the tests, wait with it). At once when none waits.
    void AttendreChargement();

    // The statement over a function that answers one document: its array ATableau ("lignes") one row
    // per element, in the server's order (x.l the element, x.n its ordinal, ACte.a the document).
    static QString SqlListeDocument(const QString &AAppel, const QString &AColonnes,
                                    const QString &ATableau = QStringLiteral("lignes"),
                                    const QString &ACte = QStringLiteral("res"));
    // The statement over a function that returns a set of documents (x.p each one, x.n its ordinal).
    static QString SqlListeEnsemble(const QString &AAppel, const QString &AColonnes);
    // A row id built from a prefix and the row's key: md5('<prefix>-' || key)::uuid.
    static QString IdSynthetique(const QString &APrefixe, const QString &ACle);
    // A row id built from a key of several parts: md5(jsonb_build_array(parts)::text)::uuid.
    static QString IdSynthetiqueParties(const QStringList &AParties);

    void Actualiser(const TGUID &AId) override;
    void Initialisation() override;
    void Cancel(TCloseAction &Action) override;
    void AppliquerLectureSeule(bool Value) override;

protected:
    // The rights this frame reads.
    virtual TDroitsDemandes DroitsDemandes() const { return TDroitsDemandes::GenererValider; }
    // Whether the frame resolves its period when initialised.
    virtual bool ResoudPeriode() const { return true; }
    // The frame's own initialisation (filters, columns), run with the filters-being-updated flag.
    virtual void InitialiserListe() {}
    // The list's statement; an empty text empties the list. (Not "SqlListe": the unity batches make
    // that name file-local, which would hide the virtual from a later file of the batch.)
    virtual QString RequeteListe() { return {}; }
    // The current search texts, trimmed.
    virtual QStringList TextesRecherche() const { return {}; }
    // True while a reload on the timer must wait (the timer is armed again).
    virtual bool RechercheEnAttente() const { return false; }
    // Whether a failed load empties the SQL text too (pieces list, batch validation, closing).
    virtual bool ViderSqlSurErreur() const { return false; }
    // Whether a failed load keeps the rows of the last one (the statement then stays open).
    virtual bool GarderLignesSurErreur() const { return false; }
    // The status line of the frame, when it has one.
    virtual void AfficherStatut(const QString &ATexte) {}
    // The text shown while the list loads (none by default).
    virtual QString TexteChargement() const { return {}; }
    // Before the statement runs, inside the load's error handling: the frame checks its filters
    // and takes what the load uses; what it raises ends the load as a failed fill does.
    virtual void PreparerChargement() {}
    // After a successful fill: the row count and totals in the status line.
    virtual void ApresChargement() {}
    // Enables the buttons of the actions by the rights.
    virtual void AppliquerDroitsActions() {}
    // Whether the list loads in the background: its statement is sent and the window stays alive
    // while the server works (the wait cursor over the frame, the loading text, the cancel
    // button shown); the grid fills once the answer is in. A new load drops the one waiting.
    virtual bool ChargementEnFond() const { return false; }
    // The button that cancels a load in the background, enabled only while one waits.
    virtual QWidget *BoutonAnnulerChargement() const { return nullptr; }

    // Shows or hides what a load in the background shows (the wait cursor over the frame, the
    // cancel button enabled, the grid's loading text).
    void MontrerAttente(bool AAttente);
    // Drops the load waiting, if any (its statement closed, cancelled on the server, the grid
    // emptied); true when one waited.
    bool AbandonnerAttente();
    // True while a load sent in the background waits for its answer.
    bool EnAttente() const { return FAttente; }
    // Takes the answer of the load that waited into the grid, then runs AEnsuite; a failure of
    // either goes to AEchec. Nothing when no load waits; nothing escapes into the event loop.
    void RecueillirAttente(const std::function<void()> &AEnsuite,
                           const std::function<void(const Exception &)> &AEchec);

    // Runs AFiltres with the filters-being-updated flag raised.
    void MettreAJourFiltres(const std::function<void()> &AFiltres);
    // For a frame that works on the whole exercise: the exercise choice stays alone in its row (the
    // base's date range and cession choice hidden) and a bold title goes above it. Answers the
    // title; APosition is where the frame's own rows go, after the exercise row (ALigneExercice,
    // nullptr when the base has none).
    QLabel *TitreSurExercice(const QString &ATitre, int &APosition, TLayoutGroup *&ALigneExercice);
    // Reads the rights again (the pieces list does it at every reload).
    void RelireDroits();

private:
    void MinuterieEchue();
    void GrilleLectureSeule();
    // The end of a load, every row in: the saved view state, then ApresChargement.
    void TerminerChargement(TcxTableGridViewStateStorage &AEtat, bool AAvaitLignes);
    // A failed load: the SQL emptied or the statement closed, the message in the status line and
    // in an error box.
    void EchouerChargement(const Exception &AErreur);
    // The answer of the load sent in the background is in.
    void RecevoirChargement(const std::shared_ptr<TcxTableGridViewStateStorage> &AEtat, bool AAvaitLignes);

    bool FAttente = false;
    QString FTexteSansDonnees; // the grid's empty text, while a load waits

    bool FInitialise = false;
    bool FMiseAJourFiltres = false;
    bool FPremierChargement = true;
    TComptaDroits FDroits;
    TComptaPeriode FPeriode;
    QString FVue;
    QStringList FDerniersTextes;
    std::unique_ptr<IComptaMinuterie> FMinuterie;
};
