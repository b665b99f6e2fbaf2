/*
 * Runs a read-only list from its first initialisation through each reload, then supplies the SQL
 * builders and the window code that such lists rely on. Initialiser fixes the period and rights,
 * fills the filters with their change handlers muted, and ends in Actualiser, which passes
 * RequeteListe to ChargerListe. A load either fills the grid before returning or sends its
 * statement and finishes later in RecevoirChargement; both ways end in TerminerChargement or
 * EchouerChargement. FInitialise, FMiseAJourFiltres and FAttente decide whether a filter change, a
 * reload or a late answer may act at all.
 */
#include "accounting/FrComptaListeBase.h"

#include "accounting/FoComptaOuverture.h"
#include "data/KvPgErreurUtilisateur.h"
#include "data/KvPgSql.h"
#include "framework/DataChgGuard.h"
#include "kit/GridViewState.h"
#include "kit/Kv7PgSqlGridView.h"
#include "kit/Kv7PropertiesStore.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"

#include <QtCore/QTimer>
#include <QtGui/QScreen>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

namespace {

// Repeating Qt timer behind the debounce interface. It goes on firing until stopped, so the
// handler has to call Arreter itself, as MinuterieEchue does first.
class TComptaMinuterieQt : public IComptaMinuterie {
public:
    TComptaMinuterieQt() {
        FTimer.setSingleShot(false);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            if (OnTimer)
                OnTimer();
        });
    }
    void Demarrer(int AMs) override { FTimer.start(AMs); }
    void Arreter() override { FTimer.stop(); }
    bool Active() const override { return FTimer.isActive(); }

private:
    QTimer FTimer;
};

} // namespace

TFrComptaListeBase::TFrComptaListeBase(QWidget *AOwner, TCustomInfoParamsClass AInfoClass)
    : TFrBasekvSqlGrid(AOwner,
                       AInfoClass ? std::move(AInfoClass) : InfoParamsClassOf<TBasekvSqlGridInfoParams>()) {
    // The reload paths use FMinuterie without testing it, so a timer must be in place from
    // construction on.
    DefinirMinuterie(std::make_unique<TComptaMinuterieQt>());
    view()->SetKeyFieldName(QStringLiteral("id"));
    GrilleLectureSeule();
    // The lists sort by their own columns and know no cession sessions.
    for (TBarItem *b :
         {static_cast<TBarItem *>(tridatecreation()), static_cast<TBarItem *>(trierdatemodif())})
        b->SetVisible(ivNever);
    if (btControlCession())
        btControlCession()->setVisible(false);
}

// The timer's callback captures this frame, so it is detached and the timer stopped before the
// members go.
TFrComptaListeBase::~TFrComptaListeBase() {
    if (FMinuterie) {
        FMinuterie->OnTimer = nullptr;
        FMinuterie->Arreter();
    }
}

// Takes ownership of a non-null timer and destroys the previous one. The new timer is stopped
// first, so a count already running on it cannot trigger a reload.
void TFrComptaListeBase::DefinirMinuterie(std::unique_ptr<IComptaMinuterie> AMinuterie) {
    FMinuterie = std::move(AMinuterie);
    FMinuterie->Arreter();
    // The callback runs from the event loop, which exceptions must not cross, so standard
    // exceptions end here.
    FMinuterie->OnTimer = [this] {
        try {
            MinuterieEchue();
        } catch (const std::exception &e) {
            ErrorSink::Traiter(&e);
        }
    };
}

void TFrComptaListeBase::GrilleLectureSeule() {
    TGridOptionsData &d = view()->OptionsData();
    d.Editing = false;
    d.Inserting = false;
    d.Deleting = false;
    d.Appending = false;
    view()->OptionsChanged();
}

void TFrComptaListeBase::AppliquerLectureSeule(bool Value) {
    TFrBasekvSqlGrid::AppliquerLectureSeule(Value);
    // Runs after the base so that whatever it set for Value, even false, the four edit options end
    // up off.
    GrilleLectureSeule();
}

void TFrComptaListeBase::Initialisation() {
    // The base's filters, rules and period choice wait for the period this frame works on.
    if (FInitialise)
        TFrBasekvSqlGrid::Initialisation();
}

bool ExecuterActionCompta(const std::function<void()> &AAction) {
    try {
        AAction();
        return true;
    } catch (const Exception &e) {
        ErrorSink::Journaliser(e, QStringLiteral("Action comptable"));
        Prompts::ShowError(MessageUtilisateur(e));
        return false;
    }
}

// The period and rights come first because InitialiserListe may depend on them; a refusal from
// either leaves before FInitialise is raised.
void TFrComptaListeBase::Initialiser(const TGUID &APeriode, const QString &AVue) {
    FVue = AVue;
    if (ResoudPeriode())
        FPeriode = ComptaSession::ResoudrePeriode(APeriode, *InfoParams());
    RelireDroits();
    FInitialise = true;
    try {
        MettreAJourFiltres([this] {
            // The qualified call goes straight to the base and skips this class's override, which
            // is only a gate for calls made too early.
            TFrBasekvSqlGrid::Initialisation();
            InitialiserListe();
        });
    } catch (...) {
        // Lowered again so that after a failed initialisation Actualiser and the filter handlers
        // do nothing.
        FInitialise = false;
        throw;
    }
    AppliquerDroitsActions();
    // Filter changes made during the initialisation were ignored, so this one call loads the list
    // with the final filter values.
    Actualiser(TGUID::Empty());
}

void TFrComptaListeBase::RelireDroits() {
    switch (DroitsDemandes()) {
    case TDroitsDemandes::Aucun:
        break;
    case TDroitsDemandes::GenererValider:
        FDroits = ComptaSession::LireDroits(false);
        break;
    case TDroitsDemandes::Lettrer:
        FDroits = ComptaSession::LireDroits(true);
        break;
    }
}

QLabel *TFrComptaListeBase::TitreSurExercice(const QString &ATitre, int &APosition,
                                             TLayoutGroup *&ALigneExercice) {
    TLayoutGroup *root = GrpRoot();
    APosition = 0;
    while (APosition < root->Count() && root->Child(APosition)->Name() != QLatin1String("grpFiltres"))
        ++APosition;
    TLayoutGroup *ligne =
        APosition < root->Count() ? dynamic_cast<TLayoutGroup *>(root->Child(APosition)) : nullptr;
    // Null when the root has no grpFiltres or when that child is not a layout group; the date
    // items are then left alone.
    ALigneExercice = ligne;
    if (ligne)
        for (int i = 0; i < ligne->Count(); ++i)
            if (ligne->Child(i)->Name() == QLatin1String("itmDateDeb") ||
                ligne->Child(i)->Name() == QLatin1String("ItmDateFin"))
                ligne->Child(i)->SetVisible(false);
    for (int i = 0; i < Container()->Count(); ++i)
        if (Container()->Child(i)->Name() == QLatin1String("itmControlCession"))
            Container()->Child(i)->SetVisible(false);

    auto *titre = new QLabel(ATitre, this);
    titre->setObjectName(QStringLiteral("lbTitre"));
    QFont police = titre->font();
    police.setBold(true);
    titre->setFont(police);
    root->AddItem(QStringLiteral("itmTitre"), titre, {}, 0)->SetShowCaption(false);
    ++APosition;
    return titre;
}

void TFrComptaListeBase::MettreAJourFiltres(const std::function<void()> &AFiltres) {
    // Restoring the earlier value rather than false lets calls nest: an inner call that ends
    // inside an outer one leaves the flag raised until the outer one is done.
    const bool avant = FMiseAJourFiltres;
    FMiseAJourFiltres = true;
    try {
        AFiltres();
    } catch (...) {
        FMiseAJourFiltres = avant;
        throw;
    }
    FMiseAJourFiltres = avant;
}

// The id is ignored: the whole list is read again whichever row is meant.
void TFrComptaListeBase::Actualiser(const TGUID &) {
    if (!FInitialise)
        return;
    ChargerListe(RequeteListe());
}

void TFrComptaListeBase::RechercheModifiee() {
    if (!FInitialise || FMiseAJourFiltres)
        return;
    // Stopping and starting again makes the delay count from the last change. With changes at 0,
    // 200 and 500 ms, the timer falls due at 1100 ms, once.
    FMinuterie->Arreter();
    FMinuterie->Demarrer(DelaiRechercheMs);
}

void TFrComptaListeBase::FiltreModifie() {
    if (!FInitialise || FMiseAJourFiltres)
        return;
    Actualiser(TGUID::Empty());
}

void TFrComptaListeBase::MinuterieEchue() {
    FMinuterie->Arreter();
    if (RechercheEnAttente()) {
        FMinuterie->Demarrer(DelaiRechercheMs);
        return;
    }
    // A text typed and then undone within the delay equals the one last loaded, so no statement is
    // sent.
    if (TextesRecherche() != FDerniersTextes)
        Actualiser(TGUID::Empty());
}

bool TFrComptaListeBase::ChargerListe(const QString &ASql) {
    // A pending debounce is dropped because this load already reads the current texts, and a load
    // still waiting is dropped before its answer can reach the grid.
    FMinuterie->Arreter();
    AbandonnerAttente();
    const QString chargement = TexteChargement();
    if (!chargement.isEmpty())
        AfficherStatut(chargement);
    // Recorded before the statement runs, so a failed load also counts: the timer does not retry
    // the same texts, whereas Actualiser does.
    FDerniersTextes = TextesRecherche();
    TKv7PgSqlGridView *v = view();
    if (GarderLignesSurErreur()) {
        // Only a list read whole can keep its rows when the statement fails.
        v->SetRemplissageProgressif(false);
        v->SetGarderLignesSurEchec(true);
    }
    try {
        PreparerChargement();
        // Shared because a background load keeps the saved state in its callback after this method
        // has returned.
        auto etat = std::make_shared<TcxTableGridViewStateStorage>();
        etat->SetItemKey(FitemKey ? FitemKey : v->KeyFieldCol());
        // Read before the SQL is closed or replaced, since afterwards the count no longer
        // describes the rows whose state was saved.
        const bool avaitLignes = v->DataController()->RecordCount() > 0;
        if (avaitLignes)
            etat->SaveState(v, true);
        // An empty statement has no answer to wait for, and Exploration parameters also take the
        // direct path below.
        if (ChargementEnFond() && !ASql.isEmpty() && !InfoParams()->Exploration) {
            // The rows shown belong to the filters of the last load: they go while the new ones come.
            v->CloseSql();
            v->SetSQL(ASql.split(u'\n'));
            v->EnvoyerAvance();
            MontrerAttente(true);
            v->SQLQuery()->WhenReceived(this,
                                        [this, etat, avaitLignes] { RecevoirChargement(etat, avaitLignes); });
            // Here true means only that the statement was sent; a failure on the server is
            // reported later, through EchouerChargement.
            return true;
        }
        {
            // The inner block ends the guard before TerminerChargement, so restoring the view
            // state and ApresChargement run outside it.
            const TDataChgGuard garde(CompteurDataChg());
            v->SetSQL(ASql.isEmpty() ? QStringList() : ASql.split(u'\n'));
            v->FillGrid(true);
            v->TerminerRemplissage();
        }
        TerminerChargement(*etat, avaitLignes);
        return true;
    } catch (const Exception &e) {
        EchouerChargement(e);
        return false;
    }
}

void TFrComptaListeBase::TerminerChargement(TcxTableGridViewStateStorage &AEtat, bool AAvaitLignes) {
    TKv7PgSqlGridView *v = view();
    if (FPremierChargement) {
        // Lowered before the restore, so the stored state is tried once even if applying it fails.
        // Later loads use the state taken just before them, and only if the grid had rows.
        FPremierChargement = false;
        JournaliserEchec(QStringLiteral("Comptabilité : état de la grille"),
                         [&] { AEtat.LoadStateFromXmlDoc(v, AEtat.ItemKey(), FxmlDocViewState()); });
    } else if (AAvaitLignes) {
        JournaliserEchec(QStringLiteral("Comptabilité : état de la grille"),
                         [&] { AEtat.LoadState(v, true); });
    }
    ApresChargement();
}

// The two choices are independent: ViderSqlSurErreur drops the SQL text, GarderLignesSurErreur
// prevents the close. With neither, the statement is closed but its text stays in the view.
void TFrComptaListeBase::EchouerChargement(const Exception &AErreur) {
    TKv7PgSqlGridView *v = view();
    if (ViderSqlSurErreur())
        v->SetSQL({});
    if (!GarderLignesSurErreur())
        v->CloseSql();
    ErrorSink::Journaliser(AErreur, Kv7Store::ClassNameOf(this) + QStringLiteral(".ChargerListe"));
    const QString message = MessageUtilisateur(AErreur);
    AfficherStatut(message);
    Prompts::ShowError(message);
}

void TFrComptaListeBase::RecevoirChargement(const std::shared_ptr<TcxTableGridViewStateStorage> &AEtat,
                                            bool AAvaitLignes) {
    RecueillirAttente([&] { TerminerChargement(*AEtat, AAvaitLignes); },
                      [this](const Exception &e) { EchouerChargement(e); });
}

void TFrComptaListeBase::RecueillirAttente(const std::function<void()> &AEnsuite,
                                           const std::function<void(const Exception &)> &AEchec) {
    // A load cancelled in the meantime has lowered FAttente, so a late answer is ignored.
    if (!FAttente)
        return;
    // The waiting state ends before the fill, so AEnsuite or AEchec finds no load pending and may
    // start another.
    MontrerAttente(false);
    TKv7PgSqlGridView *v = view();
    try {
        {
            const TDataChgGuard garde(CompteurDataChg());
            v->FillGrid(true); // collects the answer the server sent
            v->TerminerRemplissage();
        }
        AEnsuite();
    } catch (const Exception &e) {
        AEchec(e);
    } catch (const std::exception &e) {
        ErrorSink::Traiter(&e); // from the event loop: nothing escapes into it
    }
}

void TFrComptaListeBase::MontrerAttente(bool AAttente) {
    // Without this test a second call with true would save the loading text as the grid's own
    // empty text, and that text would stay after the load.
    if (AAttente == FAttente)
        return;
    FAttente = AAttente;
    if (AAttente)
        setCursor(Qt::WaitCursor); // this window only: the others stay as they are
    else
        unsetCursor();
    if (QWidget *annuler = BoutonAnnulerChargement()) {
        annuler->setEnabled(AAttente);
        // A child widget inherits its parent's cursor, so the button needs its own arrow to look
        // clickable during the wait.
        annuler->setCursor(Qt::ArrowCursor);
    }
    QString &vide = view()->OptionsView().NoDataToDisplayInfoText;
    if (AAttente) {
        FTexteSansDonnees = std::exchange(vide, QStringLiteral("Chargement en cours…"));
    } else {
        vide = FTexteSansDonnees;
    }
    view()->Table()->viewport()->update();
}

bool TFrComptaListeBase::AbandonnerAttente() {
    if (!FAttente)
        return false;
    MontrerAttente(false);
    view()->CloseSql(); // the statement sent is cancelled on the server
    return true;
}

// Returns once FAttente falls, whether the load succeeded, failed or was cancelled. User events
// are handled meanwhile, so the caller must expect filters or rows to have changed.
void TFrComptaListeBase::AttendreChargement() {
    while (FAttente)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void TFrComptaListeBase::AnnulerChargement() {
    if (AbandonnerAttente())
        AfficherStatut(QStringLiteral("Chargement annulé : actualisez pour relancer la consultation."));
}

// A modal window is only hidden because its opener still owns it, as ExecuterFenetreModaleCompta
// does through its unique_ptr; any other window frees itself.
void TFrComptaListeBase::Cancel(TCloseAction &Action) {
    // Nothing is ever entered in a list: it closes without a question.
    Action = FlgModale ? caHide : caFree;
    FInfo->flgError = false;
}

// With the call f(1) and the defaults, the source is res AS MATERIALIZED (SELECT f(1) AS a),
// expanded from res.a->'lignes'. MATERIALIZED has the function evaluated once even when the
// columns also read res.a, and the ordinal n keeps the array's order.
QString TFrComptaListeBase::SqlListeDocument(const QString &AAppel, const QString &AColonnes,
                                             const QString &ATableau, const QString &ACte) {
    return QStringLiteral("WITH %1 AS MATERIALIZED (SELECT %2 AS a)\nSELECT %3\nFROM %1 CROSS JOIN LATERAL "
                          "jsonb_array_elements(%1.a->'%4') WITH ORDINALITY x(l, n)\nORDER BY n")
        .arg(ACte, AAppel, AColonnes, ATableau);
}

QString TFrComptaListeBase::SqlListeEnsemble(const QString &AAppel, const QString &AColonnes) {
    return QStringLiteral("SELECT %1\nFROM %2 WITH ORDINALITY x(p, n)\nORDER BY n").arg(AColonnes, AAppel);
}

// APrefixe is plain text placed inside quotes, while ACle is an SQL expression. Prefix L with key
// x.n gives, for the third row, the md5 of 'L-3', whose 32 hex digits cast to a uuid. A null key
// gives a null id.
QString TFrComptaListeBase::IdSynthetique(const QString &APrefixe, const QString &ACle) {
    return QStringLiteral("md5('%1-' || (%2)::text)::uuid").arg(APrefixe, ACle);
}

// The JSON array keeps the parts apart: ('a', 'bc') and ('ab', 'c') give different ids, where
// plain concatenation would merge them. A null part becomes a JSON null, so the id is still not
// null.
QString TFrComptaListeBase::IdSynthetiqueParties(const QStringList &AParties) {
    return QStringLiteral("md5(jsonb_build_array(%1)::text)::uuid").arg(AParties.join(QStringLiteral(", ")));
}

// ---------------------------------------------------------------------------------------------
// Opening

TFillInfoParamsProc RemplirParametresCompta(const TGUID &APeriode, const QString &AVue) {
    // Both values are captured by copy because the filler runs after this function has returned.
    return [APeriode, AVue](TCustomInfoParams &p) {
        if (p.CodePeriode() != APeriode)
            p.SetCodePeriode(APeriode);
        if (!AVue.isEmpty())
            if (auto *liste = dynamic_cast<TBasekvSqlGridInfoParams *>(&p))
                liste->SetNoeud(AVue);
    };
}

TFoComptaBase::TFoComptaBase(QWidget *AOwner) : TFoBase(AOwner) {}

TFrComptaListeBase *TFoComptaBase::Cadre() const {
    return dynamic_cast<TFrComptaListeBase *>(FFrame);
}

void TFoComptaBase::TenirDansEcran() {
    if (QScreen *ecran = screen()) {
        const QRect zone = ecran->availableGeometry();
        // Resized before moving, since the centring uses the new size. On a free area of 1280 x
        // 720, a 1400 x 900 window becomes 1280 x 720, and an 800 x 600 one keeps its size and is
        // only centred.
        resize(std::min(width(), zone.width()), std::min(height(), zone.height()));
        move(zone.center() - QPoint(width() / 2, height() / 2));
    }
}

void TFoComptaBase::FormCreate() {
    // A modal window is skipped here because its opener initialises it with its own arguments
    // after creation. Otherwise an exception from Initialiser leaves before the base's FormCreate
    // runs.
    if (!IsModal()) {
        if (TFrComptaListeBase *cadre = Cadre()) {
            TBasekvSqlGridInfoParams *liste = cadre->InfoParams();
            cadre->Initialiser(liste->CodePeriode(), AvecVue() ? liste->Noeud() : QString());
        }
    }
    TFoBase::FormCreate();
    ItmValider()->SetVisible(false);
}
