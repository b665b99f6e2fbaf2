/*
 * Lists the custom dashboard sources in a read-only grid and lets the user create, modify or
 * delete them. The constructor lays out columns and bar, then CreateFrame sets the query and
 * starts the first load. Each command checks three rights through Autorise, works on the database
 * through the catalogue or the source editor, and calls Actualiser when the grid has to be read
 * again. Modify and delete start from the focused row's id and do nothing without one. The window
 * class hosts the frame, either as an MDI child or as a modal window.
 */
#include "dashboards/windows/ListeTdbSources.h"

#include "dashboards/definition/TdbCatalogue.h"
#include "dashboards/editors/TdbSource.h"
#include "dashboards/render/TdbIndicateur.h"
#include "data/KvPgErreurUtilisateur.h"
#include "framework/Formes.h"
#include "kit/ColonnesListe.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/ErrorSink.h"
#include "platform/Inscription.h"
#include "platform/bars/Bars.h"
#include "platform/grid/GridColumn.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "shell/ActionsRegistry.h"

namespace {

const char *const ListeSrcSql = "SELECT id, code, source, source_titre, titre, domaine, domaine_effectif, "
                                "description, parametres, resume, datemodif FROM public.tdb_variantes()";
// Shared by the window's constructor and by Actualiser, so the caption is the same before and
// after the first load.
const QString ListeSrcTitre = QStringLiteral("Sources personnalisées des tableaux de bord");

} // namespace

TFrKvListeTdbSources::TFrKvListeTdbSources(QWidget *aOwner) : TFrBasekvSqlGrid(aOwner) {
    // Custom sources belong to no exercise nor period.
    FSansPeriode = true;
    TKv7PgSqlGridView *v = view();
    v->SetKeyFieldName(QStringLiteral("id"));
    using enum TColonneListe::TVue;
    using K = TGridEditorKind;
    // ID is never shown, but SourceSelectionnee reads the focused row's id from it, so it has to
    // stay. The domain displayed is domaine_effectif, not the raw domaine that the query also
    // returns.
    CreerColonnesListe(v, {
                              {"TITRE", "Source personnalisée", Montree, K::Text, 220},
                              {"SOURCE_TITRE", "Source adaptée", Montree, K::Text, 180},
                              {"DOMAINE_EFFECTIF", "Domaine", Montree, K::Text, 110},
                              {"RESUME", "Réglages et filtres figés", Montree, K::Text, 320},
                              {"DESCRIPTION", "Description", Montree, K::Text, 240},
                              {"CODE", "Code", Montree, K::Text, 120},
                              {"ID", "Identifiant", Jamais, K::Text, 100},
                          });
    v->ColByName(QStringLiteral("RESUME"))
        ->SetHeaderHint(
            QStringLiteral("CA, nombre de jours et filtres que la source applique à chaque calcul"));
    v->ColByName(QStringLiteral("CODE"))
        ->SetHeaderHint(QStringLiteral("Code du catalogue : perso. suivi de ce code"));
    FitemKey = v->ColByName(QStringLiteral("ID"));
    GrilleEnLecture(v);

    TBarManager *bm = dxBarManager();
    TBar *bar = mainbar();
    FbtNouvelle = NouveauBouton("btNouvelle", "Nouvelle source",
                                "Crée une source personnalisée : une source livrée avec un CA, un nombre de "
                                "jours ou des filtres figés",
                                [this] { btNouvelleClick(); });
    FbtModifier =
        NouveauBouton("btModifier", "Modifier la source", "Modifie la source personnalisée sélectionnée",
                      [this] { btModifierClick(); });
    FbtSupprimer =
        NouveauBouton("btSupprimer", "Supprimer la source", "Supprime la source personnalisée sélectionnée",
                      [this] { btSupprimerClick(); });
    bar->AddItem(FbtNouvelle);
    bar->AddItem(FbtModifier);
    bar->AddItem(FbtSupprimer);
    // Adds the inherited items after the three buttons, in this order, skipping a name that is not
    // found. qstrcmp returns 0 on equality, so the second argument is true for bActualiser alone,
    // the first of them.
    for (const char *n : {"bActualiser", "ResertManager", "btFullScreen"})
        if (TBarItem *item = bm->ItemByName(QLatin1String(n)))
            bar->AddItem(item, qstrcmp(n, "bActualiser") == 0);
    // The bar holds the three buttons and the list's refresh, layout reset and full screen.
    for (const char *n : {"tridatecreation", "trierdatemodif", "btShowRuleManager", "PrintView", "ExportCsv",
                          "ExportToExcel"})
        if (TBarItem *b = bm->ItemByName(QLatin1String(n)))
            b->SetVisible(ivNever);
}

void TFrKvListeTdbSources::CreateFrame() {
    // Binding the buttons to the catalogue gives them the actions' short labels; the list keeps
    // its own captions and hints, which say what each button does here.
    GarderTextesBoutons({FbtNouvelle, FbtModifier, FbtSupprimer},
                        [this] { TFrBasekvSqlGrid::CreateFrame(); });
    TKv7PgSqlGridView *v = view();
    // The key, FitemKey and the query are set once the inherited creation is over and before
    // Actualiser, which needs the query to fill the grid.
    v->SetKeyFieldName(QStringLiteral("id"));
    FitemKey = v->ColByName(QStringLiteral("ID"));
    v->SetSQL({QString::fromLatin1(ListeSrcSql)});
    FPremiereActualisation = true;
    Actualiser(TGUID::Empty());
}

void TFrKvListeTdbSources::Actualiser(const TGUID &AId) {
    if (InfoParams()->flgError)
        return;
    SetTitleForm(ListeSrcTitre);
    RemplirGrilleAuRetour(AId.IsEmpty() ? SourceSelectionnee() : AId, QStringLiteral("TFrKvListeTdbSources"));
}

TGUID TFrKvListeTdbSources::SourceSelectionnee() const {
    // GuidFocus reads braces or none; a null or unreadable value gives the empty GUID.
    return GuidFocus(QStringLiteral("ID"));
}

// Tests the two general rights, then the button's own, and stops at the first one missing, so the
// user sees a single warning whatever the number of missing rights. AOperation is read as UTF-8
// because it carries accents and ends the sentence shown: "créer des sources personnalisées"
// follows "n'a pas le droit de".
bool TFrKvListeTdbSources::Autorise(const char *AAction, const char *AOperation) {
    const TVelmorRegistreActions &r = RegistreActions();
    for (const char *a : {"gestion.tableaux-de-bord-configurer", "gestion.tableaux-de-bord-sources", AAction})
        if (!r.Autorisee(QLatin1String(a))) {
            Prompts::ShowWarning(QStringLiteral("Votre groupe d'utilisateurs n'a pas le droit de ") +
                                 QString::fromUtf8(AOperation) + QStringLiteral("."));
            return false;
        }
    return true;
}

void TFrKvListeTdbSources::btNouvelleClick() {
    if (!Autorise("gestion.tableaux-de-bord-sources-nouvelle", "créer des sources personnalisées"))
        return;
    // The editor starts from a blank variant. The Id is read only after it returns true, so that
    // the reload asks for the source just edited; a cancelled edit leaves the list alone.
    TTdbVariante v;
    if (EditerSourcePersonnalisee(v))
        Actualiser(v.Id);
}

// Edits what the database holds now, not what the grid shows, because the row may have been
// changed or deleted since the list was loaded.
void TFrKvListeTdbSources::btModifierClick() {
    const TGUID id = SourceSelectionnee();
    if (id.IsEmpty())
        return;
    if (!Autorise("gestion.tableaux-de-bord-sources-modifier", "modifier les sources personnalisées"))
        return;
    TTdbVariante v;
    bool existe = false;
    try {
        // There are two ways to fail: an exception means the read went wrong, while false means
        // the source no longer exists. They get different messages, and only the second reloads
        // the list.
        existe = LireVariante(id, v);
    } catch (const std::exception &e) {
        // The log receives the exception itself; the user gets only the text that
        // MessageUtilisateur draws from it.
        ErrorSink::Journaliser(e, QStringLiteral("TFrKvListeTdbSources.btModifierClick"));
        Prompts::ShowWarning(QStringLiteral("La source personnalisée ne peut pas être lue :\n") +
                             MessageUtilisateur(e));
        return;
    }
    if (!existe) {
        Prompts::ShowInformation(
            QStringLiteral("Cette source personnalisée n'existe plus (supprimée entre-temps ?)."));
        // The row on screen is stale, so the list is read again before leaving.
        Actualiser(TGUID::Empty());
        return;
    }
    if (EditerSourcePersonnalisee(v))
        Actualiser(v.Id);
}

void TFrKvListeTdbSources::btSupprimerClick() {
    // The empty id is tested before the rights, so a click without a focused row shows no warning.
    const TGUID id = SourceSelectionnee();
    if (id.IsEmpty())
        return;
    if (!Autorise("gestion.tableaux-de-bord-sources-supprimer", "supprimer les sources personnalisées"))
        return;
    TKv7PgSqlGridView *v = view();
    // Read before the confirmation, which quotes it. The id found above means a row is focused, so
    // the index designates a record.
    const QString titre = v->GetValueByColName(QStringLiteral("TITRE"), v->FocusedRecordIndex()).toString();
    // Only Yes goes on; closing the question in another way deletes nothing.
    if (Prompts::Confirm(QStringLiteral("Supprimer la source personnalisée « ") + titre +
                         QStringLiteral(" » ? Elle ne sera plus proposée et les éléments ") +
                         QStringLiteral("des tableaux de bord qui l'utilisent ne seront plus affichés.")) !=
        TPromptResult::Yes)
        return;
    try {
        SupprimerVariante(id);
    } catch (const std::exception &e) {
        ErrorSink::Journaliser(e, QStringLiteral("TFrKvListeTdbSources.btSupprimerClick"));
        QString court, detail;
        // Splits the message and shows only its short part; the detail is not displayed, but the
        // exception has already been logged.
        SeparerMessageErreur(MessageUtilisateur(e), court, detail);
        Prompts::ShowWarning(QStringLiteral("La source personnalisée n'est pas supprimée :\n") + court);
        return;
    }
    // Reached only after a successful deletion, as the catch returns.
    Actualiser(TGUID::Empty());
}

// Only the left button opens the editor, with the same rights check and fresh read as the button
// on the bar. The result is true for the other buttons too.
bool TFrKvListeTdbSources::OuvrirEnregistrement(int AButton) {
    if (AButton == Qt::LeftButton)
        btModifierClick();
    return true;
}

// Ignores the requested state: the grid stays read-only even when false is passed, since sources
// are changed only through the editor.
void TFrKvListeTdbSources::AppliquerLectureSeule(bool) {
    GrilleEnLecture(view());
}

// A modal window is just hidden and its data stay open; otherwise the window is freed, and its
// data are closed first.
void TFrKvListeTdbSources::BoutonCancel(TCloseAction &Action) {
    Action = FlgModale ? caHide : caFree;
    if (Action == caFree)
        FermerDonnees();
}

TFoKvListeTdbSources::TFoKvListeTdbSources(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(ListeSrcTitre);
    resize(1100, 600);
    SetFormStyle(fsMDIChild);
}

TFrBaseFicheClass TFoKvListeTdbSources::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvListeTdbSources>();
}

// Runs after the inherited creation and leaves the validation item visible only when the window is
// modal.
void TFoKvListeTdbSources::FormCreate() {
    TFoBase::FormCreate();
    ItmValider()->SetVisible(IsModal());
}

void OuvrirListeTdbSources() {
    Formes().execute(FormeClasseOf<TFoKvListeTdbSources>());
}

namespace {
// Registers the window from a namespace-scope object, without an explicit call. This list has no
// parameter class of its own and uses the general one of the SQL grids.
const TInscription gInscriptionListeTdbSources([] {
    InscrireFenetre("{C327BC8D-8814-4142-8C69-4626471A589C}", FormeClasseOf<TFoKvListeTdbSources>(),
                    InfoParamsClassOf<TBasekvSqlGridInfoParams>());
});
} // namespace
