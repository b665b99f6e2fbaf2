/*
 * Lists the dashboards returned by a database function in a read-only grid and runs the commands
 * on the focused row. The frame's constructor lays out the columns and buttons, CreateFrame
 * completes it and starts the first load, and Actualiser does that load and the later ones.
 * Handlers that act on a row take its id from IdSelectionne, stop quietly when it is empty, check
 * rights, then pass the id to the functions that open, share, copy or delete a dashboard. The
 * window class hosts the frame and gives its grid the focus. The free functions at the end open
 * the list or reload those open in the main window.
 */
#include "dashboards/windows/ListeTableauxBord.h"

#include "dashboards/definition/TdbCatalogue.h"
#include "dashboards/windows/FoTableauBord.h"
#include "dashboards/windows/TdbGroupes.h"
#include "data/KvPgErreurUtilisateur.h"
#include "framework/Formes.h"
#include "framework/InterfaceShell.h"
#include "kit/ColonnesListe.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/bars/Bars.h"
#include "platform/grid/GridColumn.h"
#include "platform/prompts/Prompts.h"
#include "shell/ActionsRegistry.h"

#include <QtWidgets/QTableView>
#include <QtWidgets/QToolBar>

namespace {

// The call takes no argument and adds no filter or sort, so which rows appear is decided by the
// database function, not by this list.
const char *const SqlListeTableauxBord =
    "SELECT id, code, titre, description, domaine, modele, groupes, datemodif\r\n"
    "  FROM public.tdb_liste()";
// Required by every command that goes through VerifierDroit, on top of the command's own action
// when it names one. Opening a dashboard to read it does not need it.
const QString DroitConfigurerTdb = QStringLiteral("gestion.tableaux-de-bord-configurer");
const QString DroitOuvrirTdb = QStringLiteral("gestion.tableaux-de-bord-ouvrir");

} // namespace

TFrKvListeTableauxBord::TFrKvListeTableauxBord(QWidget *aOwner)
    : TFrBasekvSqlGrid(aOwner, InfoParamsClassOf<TListeTableauxBordInfoParams>()) {
    // Dashboards belong to no exercise nor period.
    FSansPeriode = true;
    TKv7PgSqlGridView *v = view();
    v->SetKeyFieldName(QStringLiteral("id"));
    v->SetSQL({QString::fromLatin1(SqlListeTableauxBord)});
    using enum TColonneListe::TVue;
    // ID is declared although it is never shown: IdSelectionne reads the focused row's id through
    // this column, and every command on a row depends on it. TITRE and MODELE are read back by
    // name too, so renaming one here means changing its reader.
    CreerColonnesListe(v, {
                              {"TITRE", "Tableau de bord", Montree, TGridEditorKind::Text, 220},
                              {"DOMAINE", "Domaine", Montree, TGridEditorKind::Text, 110},
                              {"DESCRIPTION", "Description", Montree, TGridEditorKind::Text, 360},
                              {"GROUPES", "Groupes autorisés", Montree, TGridEditorKind::Text, 200},
                              {"MODELE", "Modèle", Montree, TGridEditorKind::CheckBox, 70},
                              {"CODE", "Code", Montree, TGridEditorKind::Text, 110},
                              {"ID", "Identifiant", Jamais, TGridEditorKind::Text, 100},
                          });
    for (int i = 0; i < v->ColumnCount(); ++i)
        v->Columns(i)->SetHeaderAlignment(TGridAlign::Center);
    v->ColByName(QStringLiteral("GROUPES"))
        ->SetHeaderHint(
            QStringLiteral("Groupes qui voient le tableau ; le groupe ADMIN voit tous les tableaux"));
    TGridColumn *modele = v->ColByName(QStringLiteral("MODELE"));
    modele->SetHeaderHint(QStringLiteral("Modèle livré avec VELMOR7 : il se partage mais ne se modifie pas"));
    modele->Properties().ReadOnly = true;
    // Must follow CreerColonnesListe, since the column is looked up by name among those just
    // created.
    FitemKey = v->ColByName(QStringLiteral("ID"));
    GrilleEnLecture(v);

    // The list's own buttons come first on the main bar, before the list frame's.
    FbtOuvrir = NouveauBouton("btOuvrir", "Ouvrir le tableau", "Ouvre le tableau de bord sélectionné",
                              [this] { btOuvrirClick(); });
    FbtGroupes = NouveauBouton("btGroupes", "Groupes autorisés",
                               "Choisit les groupes d'utilisateurs qui voient le tableau de bord sélectionné",
                               [this] { btGroupesClick(); });
    FbtNouveau = NouveauBouton("btNouveau", "Nouveau tableau",
                               "Crée un tableau de bord vide et l'ouvre en configuration",
                               [this] { btNouveauClick(); });
    FbtDupliquer = NouveauBouton(
        "btDupliquer", "Dupliquer",
        "Crée une copie du tableau sélectionné (modèle livré compris) et l'ouvre en configuration",
        [this] { btDupliquerClick(); });
    FbtModifier =
        NouveauBouton("btModifier", "Modifier le tableau", "Ouvre le tableau sélectionné en configuration",
                      [this] { btModifierClick(); });
    FbtSupprimer = NouveauBouton("btSupprimer", "Supprimer le tableau",
                                 "Supprime le tableau sélectionné (un modèle livré ne se supprime pas)",
                                 [this] { btSupprimerClick(); });
    // The catalogue's executors of their actions open the objectives and the custom sources.
    FbtObjectifs = NouveauBouton(
        "btObjectifs", "Objectifs",
        "Saisit les objectifs par mois, magasin et commercial comparés dans les tableaux de bord", {});
    FbtSources = NouveauBouton("btSources", "Sources personnalisées",
                               "Adapte une source livrée (CA, nombre de jours, filtres) pour la proposer "
                               "dans l'assistant des tableaux",
                               {});
    // These two buttons got an empty handler. Clearing OnClick leaves no click code of the list on
    // them, so that only the catalogue's executors answer.
    FbtObjectifs->OnClick = nullptr;
    FbtSources->OnClick = nullptr;
    TBar *bar = mainbar();
    // Taken before the loop below inserts anything: afterwards Item(0) would be FbtOuvrir and the
    // last separator would land in front of the list's own buttons. Null when the bar starts
    // empty.
    TBarItem *premierHerite = bar->ItemCount() > 0 ? bar->Item(0) : nullptr;
    int rang = 0;
    // The rank grows with each insertion, so the eight buttons take ranks 0 (FbtOuvrir) to 7
    // (FbtSources) in this order, and an inherited item that was at 0 ends at 8.
    for (TBarButton *b : {FbtOuvrir, FbtGroupes, FbtNouveau, FbtDupliquer, FbtModifier, FbtSupprimer,
                          FbtObjectifs, FbtSources})
        bar->InsertItem(rang++, b);
    // Qt puts a separator before the action it is given, which yields four groups: open and
    // groups, then new to delete, then objectives and sources, then the inherited items. Without
    // an inherited item the last separator is left out.
    if (QToolBar *tb = bar->ToolBar()) {
        tb->insertSeparator(FbtNouveau->QtAction());
        tb->insertSeparator(FbtObjectifs->QtAction());
        if (premierHerite)
            tb->insertSeparator(premierHerite->QtAction());
    }
    TBarManager *bm = dxBarManager();
    // The items are hidden, not removed, and a name the bar manager does not know is skipped.
    for (const char *n : {"tridatecreation", "trierdatemodif"})
        if (TBarItem *b = bm->ItemByName(QLatin1String(n)))
            b->SetVisible(ivNever);
}

// The inherited creation runs inside the lambda given to GarderTextesBoutons, so it must not be
// called a second time outside it. The first load comes after it, once the frame is complete.
void TFrKvListeTableauxBord::CreateFrame() {
    // Binding the buttons to the catalogue gives them the actions' short labels; the list keeps
    // its own captions and hints, which say what each button does here.
    GarderTextesBoutons({FbtOuvrir, FbtGroupes, FbtNouveau, FbtDupliquer, FbtModifier, FbtSupprimer,
                         FbtObjectifs, FbtSources},
                        [this] { TFrBasekvSqlGrid::CreateFrame(); });
    // Raised before Actualiser so that the first load already runs with it.
    FPremiereActualisation = true;
    Actualiser(InfoParams()->Id());
}

void TFrKvListeTableauxBord::Actualiser(const TGUID &AId) {
    // Parameters marked in error stop everything here: neither the title nor the grid is touched.
    if (InfoParams()->flgError)
        return;
    TEtapesRemplissage etapes;
    // The title is handed over as a step of the filling instead of being set at once, so
    // RemplirGrille controls when it is applied.
    etapes.Avant = [this] { SetTitleForm(QStringLiteral("Tableaux de bord")); };
    RemplirGrille(AId, QStringLiteral("TFrKvListeTableauxBord"), etapes);
}

// Ignores which mouse button was used and returns true even when btOuvrirClick stops for lack of a
// row or of the right.
bool TFrKvListeTableauxBord::OuvrirEnregistrement(int) {
    TraiterAction([this] { btOuvrirClick(); });
    return true;
}

// Reduces the ID cell to a GUID whatever form it arrives in. No focused row, a null cell, blank
// text and unreadable text all give the empty GUID, which the handlers take as "nothing to do".
TGUID TFrKvListeTableauxBord::IdSelectionne() const {
    TKv7PgSqlGridView *v = view();
    const int r = v->FocusedRecordIndex();
    if (r < 0)
        return TGUID::Empty();
    const QVariant valeur = v->GetValueByColName(QStringLiteral("ID"), r);
    if (!valeur.isValid() || valeur.isNull())
        return TGUID::Empty();
    // The cell may hold a TGUID or plain text; both become text so that a single parse below
    // serves the two cases.
    QString texte = valeur.metaType() == QMetaType::fromType<TGUID>() ? GUIDToString(valeur.value<TGUID>())
                                                                      : valeur.toString().trimmed();
    if (texte.isEmpty())
        return TGUID::Empty();
    // Adds the braces when the text lacks them: 0a1b2c3d-0000-0000-0000-000000000001 becomes
    // {0a1b2c3d-0000-0000-0000-000000000001}, while text that already starts with a brace is left
    // as it is.
    if (!texte.startsWith(QLatin1Char('{')))
        texte = QLatin1Char('{') + texte + QLatin1Char('}');
    TGUID id;
    return TryTextToGuid(texte, id) ? id : TGUID::Empty();
}

// Reads the flag from the loaded row, without a new query. False also means "no row" or "null
// flag", so callers test IdSelectionne first.
bool TFrKvListeTableauxBord::EstModele() const {
    TKv7PgSqlGridView *v = view();
    const int r = v->FocusedRecordIndex();
    if (r < 0)
        return false;
    const QVariant valeur = v->GetValueByColName(QStringLiteral("MODELE"), r);
    return valeur.isValid() && !valeur.isNull() && valeur.toBool();
}

QString TFrKvListeTableauxBord::TitreSelectionne() const {
    TKv7PgSqlGridView *v = view();
    const int r = v->FocusedRecordIndex();
    return r < 0 ? QString() : v->GetValueByColName(QStringLiteral("TITRE"), r).toString();
}

// An empty AAction means the configuration right is enough, as for the groups button. APhrase ends
// the sentence of the warning: "créer des tableaux de bord" gives "Votre groupe d'utilisateurs n'a
// pas le droit de créer des tableaux de bord." The warning is shown here, so a caller just returns
// on false.
bool TFrKvListeTableauxBord::VerifierDroit(const QString &AAction, const QString &APhrase) const {
    const TVelmorRegistreActions &registre = RegistreActions();
    if (registre.Autorisee(DroitConfigurerTdb) && (AAction.isEmpty() || registre.Autorisee(AAction)))
        return true;
    Prompts::ShowWarning(QStringLiteral("Votre groupe d'utilisateurs n'a pas le droit de ") + APhrase +
                         QLatin1Char('.'));
    return false;
}

void TFrKvListeTableauxBord::btOuvrirClick() {
    const TGUID id = IdSelectionne();
    if (id.IsEmpty())
        return;
    // A double click reaches here without the button, whose action the catalogue checks.
    const QString refus = InterfaceShell().RefusActionFenetre(DroitOuvrirTdb);
    // An empty text means the action is allowed; otherwise the text is itself the message to show.
    if (!refus.isEmpty()) {
        Prompts::ShowWarning(refus);
        return;
    }
    // False opens the dashboard for use; btModifierClick passes true to open it in configuration.
    OuvrirTableauBord(id, false);
}

void TFrKvListeTableauxBord::btGroupesClick() {
    const TGUID id = IdSelectionne();
    // The id is tested first, so a click without a focused row stays silent instead of warning
    // about rights. Delivered models are accepted here, since they can be shared.
    if (id.IsEmpty() || !VerifierDroit(QString(), QStringLiteral("configurer les tableaux de bord")))
        return;
    // Reloads only when the choice of groups reports true, as the GROUPES column may then have
    // changed.
    if (ChoisirGroupesTableauBord(id, TitreSelectionne()))
        Actualiser(TGUID::Empty());
}

// Needs no focused row, and does not reload the list itself.
void TFrKvListeTableauxBord::btNouveauClick() {
    if (VerifierDroit(QStringLiteral("gestion.tableaux-de-bord-nouveau"),
                      QStringLiteral("créer des tableaux de bord")))
        NouveauTableauBord();
}

// Has no EstModele test: copying a delivered model is the way to adapt it, as btModifierClick
// tells the user.
void TFrKvListeTableauxBord::btDupliquerClick() {
    const TGUID id = IdSelectionne();
    if (id.IsEmpty() || !VerifierDroit(QStringLiteral("gestion.tableaux-de-bord-dupliquer"),
                                       QStringLiteral("dupliquer les tableaux de bord")))
        return;
    DupliquerTableauBord(id);
}

void TFrKvListeTableauxBord::btModifierClick() {
    const TGUID id = IdSelectionne();
    if (id.IsEmpty())
        return;
    // Comes before the rights check, so a delivered model gets the advice to duplicate it even
    // when the group may not modify dashboards.
    if (EstModele()) {
        Prompts::ShowInformation(QStringLiteral("« ") + TitreSelectionne() +
                                 QStringLiteral(" » est un modèle livré avec VELMOR7 : il ne se modifie pas. "
                                                "Dupliquez-le pour l'adapter."));
        return;
    }
    if (VerifierDroit(QStringLiteral("gestion.tableaux-de-bord-modifier"),
                      QStringLiteral("modifier les tableaux de bord")))
        OuvrirTableauBord(id, true);
}

void TFrKvListeTableauxBord::btSupprimerClick() {
    const TGUID id = IdSelectionne();
    if (id.IsEmpty())
        return;
    // Read once, before any dialog, so the refusal and the confirmation name the same row as id.
    const QString titre = TitreSelectionne();
    if (EstModele()) {
        Prompts::ShowInformation(
            QStringLiteral("« ") + titre +
            QStringLiteral(" » est un modèle livré avec VELMOR7 : il ne se supprime pas."));
        return;
    }
    if (!VerifierDroit(QStringLiteral("gestion.tableaux-de-bord-supprimer"),
                       QStringLiteral("supprimer les tableaux de bord")))
        return;
    // Any answer other than Yes leaves the dashboard untouched.
    if (Prompts::Confirm(QStringLiteral("Supprimer le tableau de bord « ") + titre +
                         QStringLiteral(" » ? Il ne sera plus proposé à aucun groupe.")) !=
        TPromptResult::Yes)
        return;
    // A failed deletion returns from the catch, so the dashboard's window and the list stay as
    // they were.
    try {
        SupprimerTableau(id);
    } catch (const Exception &e) {
        Prompts::ShowWarning(QStringLiteral("Le tableau de bord n'est pas supprimé :\r\n") +
                             MessageUtilisateur(e));
        return;
    }
    // Reached only once the deletion has succeeded: the window of a dashboard that no longer
    // exists is closed, then the list is read again.
    FermerTableauBord(id);
    Actualiser(TGUID::Empty());
}

// ---- the window

TFoKvListeTableauxBord::TFoKvListeTableauxBord(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QStringLiteral("Tableaux de bord"));
    resize(1100, 560);
}

TFrBaseFicheClass TFoKvListeTableauxBord::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvListeTableauxBord>();
}

// Null while there is no frame or when it is of another class; callers must test it.
TFrKvListeTableauxBord *TFoKvListeTableauxBord::FrameListe() const {
    return dynamic_cast<TFrKvListeTableauxBord *>(FFrame);
}

// The inherited work runs first, so that the focus given to the grid is the last one set.
void TFoKvListeTableauxBord::FormShow() {
    TFoBase::FormShow();
    if (TFrKvListeTableauxBord *f = FrameListe())
        f->view()->Table()->setFocus();
}

// Returns null when the window obtained is not a TFoKvListeTableauxBord.
TFoKvListeTableauxBord *OuvrirListeTableauxBord() {
    return dynamic_cast<TFoKvListeTableauxBord *>(Formes().execute(FormeClasseOf<TFoKvListeTableauxBord>()));
}

// Walks the MDI windows of the main form and skips those of other classes. Without a main form
// there is nothing to refresh and it returns at once.
void RafraichirListesTableauxBord() {
    QWidget *principale = FormesMainForm();
    if (!principale)
        return;
    for (TFoBase *w : FenetresMdi(principale))
        if (auto *liste = dynamic_cast<TFoKvListeTableauxBord *>(w))
            if (TFrKvListeTableauxBord *f = liste->FrameListe())
                f->Actualiser(TGUID::Empty());
}

namespace {
// A namespace-scope object, so the window is registered without an explicit call from elsewhere.
// It ties the GUID to the window class and to the parameter class whose Compare treats all lists
// of dashboards as the same one.
const TInscription gInscriptionListeTdb([] {
    InscrireFenetre("{20D4E614-9D39-40F8-8457-2743C58370FE}", FormeClasseOf<TFoKvListeTableauxBord>(),
                    InfoParamsClassOf<TListeTableauxBordInfoParams>());
});
} // namespace
