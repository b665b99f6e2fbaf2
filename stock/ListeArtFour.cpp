/*
 * Shows the links between articles and suppliers in a grid that can be filtered by either side,
 * opens the records behind a link and imports links from CSV. The filter state lives in the
 * frame's TListeArtfourInfoParams: the combo and the two choosers write typeaff, codecli and
 * codeart there and then call Actualiser. Actualiser rebuilds the SQL from these fields, and the
 * NeedParameter callback of the view binds the matching values, so both have to apply the same
 * tests. CreateFrame gives the choosers their database before it shows the current filters in
 * them. The CSV import takes its constants from the same fields.
 */
#include "stock/ListeArtFour.h"

#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "framework/Formes.h"
#include "framework/FrameRoutines.h"
#include "kit/Kv7ComboGrid.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "platform/messenger/Messenger.h"
#include "platform/prompts/Prompts.h"
#include "shell/actions/ImporterCsvChamps.h"
#include "shell/actions/ServicesCommandes.h"
#include "stock/FicheArticle.h"

#include <QtWidgets/QMenu>

namespace {

// Works unchanged as a query: the markers are SQL comments, left in place when a filter is not
// set. CODEART and CODECLI stand at the end of a join condition, so what replaces them must begin
// with AND. The supplier's own reference and designation are renamed reffour and desfour, because
// the article brings columns with the same names.
const char *const SqlModele =
    "SELECT AF.id, AF.codeart_id, AF.codecli_id, A.codearticle, A.designation, A.reference, C.codeclient, "
    "C.raisonsociale, C.adresse, AF.reference AS reffour, AF.designation AS desfour, AF.delai, AF.puachat, "
    "AF.datepuachat FROM artfour AF JOIN article A ON A.id = AF.codeart_id /*CODEART*/ JOIN client C ON C.id "
    "= "
    "AF.codecli_id /*CODECLI*/ WHERE AF.datesuppression IS NULL ORDER BY /*ORDRE*/ A.codearticle, "
    "C.codeclient";

// The category is inner joined with the type test in the join condition, so a client without a
// category is left out just like one of another type.
const char *const SqlFournisseurs =
    "SELECT C.id, C.codeclient, C.raisonsociale, C.adresse, C.ville FROM client C JOIN catclient CA ON CA.id "
    "= "
    "C.codecat_id AND CA.typex IN (2, 3) WHERE C.datesuppression IS NULL ORDER BY C.raisonsociale";

const char *const SqlArticles =
    "SELECT A.id, A.codearticle, A.reference, A.designation, A.unite FROM article A JOIN catarticle CA ON "
    "CA.id = "
    "A.codecat_id AND CA.typex IN (2, 4, 8) WHERE A.datesuppression IS NULL ORDER BY A.designation";

const QString Table = QStringLiteral("artfour");

struct TColonne {
    const char *Champ;
    const char *Titre;
    const char *Bulle;
    bool Visible;
};

// Sets up one chooser through a reference to its own properties. The key is the id column, so ASql
// has to select one; the user sees AEditField instead. The database is not set here but in
// CreateFrame.
void ConfigurerChoix(Tkv7ComboGrid *AChoix, const char *AEditField, const char *AStoringName,
                     const char *ASql, std::initializer_list<TColonne> AColonnes) {
    Tkv7CustomComboGridProperties &p = AChoix->Properties();
    p.KeyField = QStringLiteral("id");
    p.EditField = QLatin1String(AEditField);
    p.StoringName = QLatin1String(AStoringName);
    p.SetButtonClear(false);
    p.SQL = QStringList{QLatin1String(ASql)};
    for (const TColonne &c : AColonnes) {
        TGridColItem &i = p.GridCols.Add();
        i.Name = QLatin1String(c.Champ);
        i.Title = QString::fromUtf8(c.Titre);
        i.Visible = c.Visible;
    }
}

// Reduces a selection to the id of its first record. An empty selection gives the empty GUID,
// which ChoisirFournisseur and ChoisirArticle take as no filter.
TGUID CleChoisie(TKv7PgSqlGridView *AView, const TSelectedRecords &ARecords) {
    if (ARecords.empty())
        return TGUID::Empty();
    return AView->GetGuidByColName(QStringLiteral("id"), ARecords.front());
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Parameters

void TListeArtfourInfoParams::assign(const TCustomInfoParams &info) {
    TBasekvSqlGridInfoParams::assign(info);
    if (const auto *p = dynamic_cast<const TListeArtfourInfoParams *>(&info)) {
        codecli = p->codecli;
        codeart = p->codeart;
        typeaff = p->typeaff;
    }
}

// Equal means the same display mode and the same two filters. The base is not asked, so its fields
// play no part, and an object that is not a TListeArtfourInfoParams is never equal.
bool TListeArtfourInfoParams::Compare(const TCustomInfoParams &info) const {
    const auto *p = dynamic_cast<const TListeArtfourInfoParams *>(&info);
    return p && p->typeaff == typeaff && p->codecli == codecli && p->codeart == codeart;
}

// Names are matched without case and unknown ones go to the base. For typeaff a number other than
// TA_FOURART becomes TA_ARTFOUR, so a stray value cannot leave the enumeration.
void TListeArtfourInfoParams::SetChamp(const QString &ANom, const QVariant &AValeur) {
    if (ANom.compare(QStringLiteral("codecli"), Qt::CaseInsensitive) == 0)
        codecli = VarVersGuid(AValeur);
    else if (ANom.compare(QStringLiteral("codeart"), Qt::CaseInsensitive) == 0)
        codeart = VarVersGuid(AValeur);
    else if (ANom.compare(QStringLiteral("typeaff"), Qt::CaseInsensitive) == 0)
        typeaff = AValeur.toInt() == TA_FOURART ? TA_FOURART : TA_ARTFOUR;
    else
        TBasekvSqlGridInfoParams::SetChamp(ANom, AValeur);
}

// Builds the query for one state of the filters. With TA_FOURART and ACodeCli alone, the rows come
// sorted by supplier code, then article code, and the client join reads C.id = AF.codecli_id AND
// C.id = :CODECLI, while the CODEART marker stays a comment and the query has one parameter.
QString ConstruireSqlArtFour(TTypeAffichage ATypeAff, bool ACodeArt, bool ACodeCli) {
    QString sql = QString::fromLatin1(SqlModele);
    // The search text has to match SqlModele to the letter, spaces included; if the template
    // changes and this does not, replace finds nothing and the order by article stays.
    if (ATypeAff == TA_FOURART)
        sql.replace(QStringLiteral("/*ORDRE*/ A.codearticle, C.codeclient"),
                    QStringLiteral("C.codeclient, A.codearticle"));
    if (ACodeArt)
        RemplacerMarqueurSql(sql, QStringLiteral("CODEART"), QStringLiteral("AND A.id = :CODEART"));
    if (ACodeCli)
        RemplacerMarqueurSql(sql, QStringLiteral("CODECLI"), QStringLiteral("AND C.id = :CODECLI"));
    return sql;
}

TDefinitionImporterCsv DefinitionImportArtFour(const TListeArtfourInfoParams &AParams) {
    TDefinitionImporterCsv d;
    // codeart_id and codecli_id carry Upd_Key: together they identify a link, while the other
    // fields are just written to it.
    const TUpdateKInds insUpd = UpdKinds({Upd_InsUpd});
    const TUpdateKInds cle = UpdKinds({Upd_InsUpd, Upd_Key});
    d.Ajouter(Table, QStringLiteral("codeart_id"), cle, QStringLiteral("CODEART"), QStringLiteral("article"),
              QStringLiteral("codearticle"));
    d.Ajouter(Table, QStringLiteral("codemark_id"), insUpd, QStringLiteral("CODEMARK"),
              QStringLiteral("marque"), QStringLiteral("nom"));
    d.Ajouter(Table, QStringLiteral("codecli_id"), cle, QStringLiteral("CODECLI"), QStringLiteral("client"),
              QStringLiteral("codeclient"));
    for (const char *champ : {"reference", "designation", "delai", "puachat", "datepuachat"})
        d.Ajouter(Table, QLatin1String(champ), insUpd, QString::fromLatin1(champ).toUpper());
    for (TChampImporterCsv &c : d.Champs)
        c.visible = false;
    const TUpdateKInds cleSeule = UpdKinds({Upd_Key});
    // A filter set in the list becomes a constant key of the import: with an article chosen, its
    // id is supplied here as codeart_id. With no filter no constant is added.
    if (!AParams.codeart.IsEmpty())
        d.AddConstante(Table, QStringLiteral("codeart_id"), QStringLiteral("Codeart"), QString(), QString(),
                       cleSeule, QVariant::fromValue(AParams.codeart));
    if (!AParams.codecli.IsEmpty())
        d.AddConstante(Table, QStringLiteral("codecli_id"), QStringLiteral("Codecli"), QString(), QString(),
                       cleSeule, QVariant::fromValue(AParams.codecli));
    return d;
}

// ---------------------------------------------------------------------------------------------
// Frame

TfrKvListeArtfour::TfrKvListeArtfour(QWidget *aOwner)
    : TFrBasekvSqlGrid(aOwner, InfoParamsClassOf<TListeArtfourInfoParams>()) {
    TKv7PgSqlGridView *v = view();
    v->SetKeyFieldName(QStringLiteral("id"));
    // The grid column is named after the view and the query field together, so AChamp has to match
    // a column or alias of SqlModele, such as reffour.
    auto colonne = [v](const char *AChamp, const char *ATitre, const char *ABulle, bool AVisible) {
        TGridColumn *c = v->CreateColumn();
        c->SetName(v->objectName() + QLatin1String(AChamp));
        c->SetCaption(QString::fromUtf8(ATitre));
        c->SetHeaderHint(QString::fromUtf8(ABulle));
        c->SetVisible(AVisible);
        return c;
    };
    FitemKey = colonne("id", "", "", false);
    FitemKey->SetVisibleForCustomization(false);
    colonne("codearticle", "Code Art", "Code de l'aricle", true);
    colonne("designation", "Désignation", "Désignation originale de l'article", true);
    colonne("reference", "Référence", "Référence originale de l'article", true);
    colonne("codeclient", "Code Four", "Code fournisseur", true);
    colonne("raisonsociale", "Raison sociale", "Raison sociale fournisseur", true);
    colonne("adresse", "Adresse", "Adresse Fournisseur", false);
    colonne("reffour", "Réf. fournisseur", "Référence fournisseur", true);
    colonne("desfour", "Dés. fournisseur", "Désignation fournisseur", true);
    colonne("delai", "Delai", "Délai de livraison", false);
    colonne("puachat", "Pu achat", "Dernier prix achat", true)->SetDisplayFormat(QStringLiteral("#,0.00"));
    colonne("datepuachat", "Date Pua", "Dernière date achat", false)
        ->SetDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    // GuidFocus reads these two by name to open the article or the supplier of a row, so they are
    // needed although they stay hidden.
    for (const char *cle : {"codeart_id", "codecli_id"})
        colonne(cle, "", "", false)->SetVisibleForCustomization(false);
    // Reads the current parameters, not those at construction. The tests have to be those
    // Actualiser passes to ConstruireSqlArtFour: a parameter is in the text of the query only when
    // its filter is set.
    v->NeedParameter = [this](QObject *, TKvPgParams &AParams) {
        const TListeArtfourInfoParams *p = InfoParams();
        if (!p->codeart.IsEmpty())
            AParams.ParamByName(QStringLiteral("CODEART"))->SetAsGuid(p->codeart);
        if (!p->codecli.IsEmpty())
            AParams.ParamByName(QStringLiteral("CODECLI"))->SetAsGuid(p->codecli);
    };

    if (TLayoutItem *grille = LayoutBase()->FindItem(QStringLiteral("Grid")))
        grille->SetAlignVert(avClient);

    // The filters above the grid.
    TLayoutGroup *filtres = LayoutBase()->FindGroup(QStringLiteral("grpFiltres"));
    FchoixAffichage = new TKvComboBox(this);
    FchoixAffichage->setObjectName(QStringLiteral("choixAffichage"));
    // The order of the items matters: Initialisation uses typeaff as the item index, and
    // choixAffichageChange reads index 1 as TA_FOURART.
    FchoixAffichage->AddItem(QStringLiteral("1. Articles -> Fournisseurs"));
    FchoixAffichage->AddItem(QStringLiteral("2. Fournisseurs -> Articles"));
    filtres->AddItem(QStringLiteral("itmAffichage"), FchoixAffichage, QStringLiteral("Affichage"));
    FchoixAffichage->OnEditValueChanged = [this](QObject *) {
        try {
            choixAffichageChange();
        } catch (const std::exception &e) {
            ErrorSink::Traiter(&e);
        }
    };

    FchoixFournisseurs = new Tkv7ComboGrid(this);
    FchoixFournisseurs->setObjectName(QStringLiteral("choixFournisseurs"));
    ConfigurerChoix(FchoixFournisseurs, "RAISONSOCIALE", "choixFournisseursRAISONSOCIALE", SqlFournisseurs,
                    {{"CODECLIENT", "Code", "", true},
                     {"RAISONSOCIALE", "Raison sociale", "", true},
                     {"ADRESSE", "Adresse", "", false},
                     {"VILLE", "Ville", "", false}});
    FchoixFournisseurs->Properties().OnSelectRecord = [this](TKv7PgSqlGridView *AView,
                                                             const TSelectedRecords &ARecords) {
        try {
            ChoisirFournisseur(CleChoisie(AView, ARecords));
        } catch (const std::exception &e) {
            ErrorSink::Traiter(&e);
        }
    };
    filtres->AddItem(QStringLiteral("itmFournisseurs"), FchoixFournisseurs, QStringLiteral("Fournisseurs"));

    Fchoixarticles = new Tkv7ComboGrid(this);
    Fchoixarticles->setObjectName(QStringLiteral("choixarticles"));
    ConfigurerChoix(Fchoixarticles, "DESIGNATION", "choixarticlesDESIGNATION", SqlArticles,
                    {{"CODEARTICLE", "Code", "", true},
                     {"DESIGNATION", "Désignation", "", true},
                     {"UNITE", "U", "", true},
                     {"REFERENCE", "Référence", "", false}});
    Fchoixarticles->Properties().OnSelectRecord = [this](TKv7PgSqlGridView *AView,
                                                         const TSelectedRecords &ARecords) {
        try {
            ChoisirArticle(CleChoisie(AView, ARecords));
        } catch (const std::exception &e) {
            ErrorSink::Traiter(&e);
        }
    };
    filtres->AddItem(QStringLiteral("itmArticles"), Fchoixarticles, QStringLiteral("Articles"));

    // The commands of a link.
    auto bouton = [this](const char *AName, const char *ACaption, bool ANouveauGroupe,
                         void (TfrKvListeArtfour::*AHandler)()) {
        auto *b = new TBarButton(dxBarManager(), QLatin1String(AName));
        b->SetCaption(QString::fromUtf8(ACaption));
        mainbar()->AddItem(b, ANouveauGroupe);
        // AHandler is captured by value because the click comes long after bouton has returned.
        // The catch here covers the commands made by bouton, so their methods may throw.
        b->OnClick = [this, AHandler](QObject *) {
            try {
                (this->*AHandler)();
            } catch (const std::exception &e) {
                ErrorSink::Traiter(&e);
            }
        };
        return b;
    };
    FbtEditerArticle =
        bouton("btEditerArticle", "Editer article", true, &TfrKvListeArtfour::EditerArticleClick);
    FbtEditerFournisseur = bouton("btEditerFournisseur", "Editer Fournisseur", false,
                                  &TfrKvListeArtfour::EditerFournisseurClick);
    FbtImporterCsv = bouton("btImporterCsv", "Importer csv", true, &TfrKvListeArtfour::ImporterCsvClick);
    FbtImporterCsv->SetHint(QStringLiteral("Importer à partir d'un fichier csv"));
    // The list has no dates to sort on and no conditional colours of its own.
    for (TBarItem *b : {static_cast<TBarItem *>(tridatecreation()), static_cast<TBarItem *>(trierdatemodif()),
                        static_cast<TBarItem *>(btShowRuleManager())})
        b->SetVisible(ivNever);

    // The entries go above the first one already in the menu, in the order of the loop, with a
    // separator after them. In an empty menu premiere is null: insertAction then appends and no
    // separator is added.
    QMenu *menu = PopupMenu();
    QAction *premiere = menu->actions().isEmpty() ? nullptr : menu->actions().first();
    for (TBarButton *b : {FbtEditerArticle, FbtEditerFournisseur}) {
        auto *a = new QAction(b->Caption(), menu);
        connect(a, &QAction::triggered, this, [b] { b->Click(); });
        menu->insertAction(premiere, a);
    }
    if (premiere)
        menu->insertSeparator(premiere);
}

void TfrKvListeArtfour::CreateFrame() {
    TFrBasekvSqlGrid::CreateFrame();
    FchoixFournisseurs->Properties().SetDatabase(GetFactDatabase());
    Fchoixarticles->Properties().SetDatabase(GetFactDatabase());
    // Set before the load because the Apres step of Actualiser tests it to decide on fitting the
    // columns.
    FPremiereActualisation = true;
    Actualiser(InfoParams()->Id());
    const TListeArtfourInfoParams *p = InfoParams();
    // Shows a filter that came with the parameters or was restored. Should the chooser report this
    // as a selection, ChoisirFournisseur sees the same id and does not load again.
    if (!p->codecli.IsEmpty())
        FchoixFournisseurs->SetKeyFieldValue(GUIDToString(p->codecli));
    if (!p->codeart.IsEmpty())
        Fchoixarticles->SetKeyFieldValue(GUIDToString(p->codeart));
    // A chooser colours itself when it shows a value it was given; the filter's highlight comes
    // after that.
    Messenger()->Post(WM_SURLIGNER_FILTRES);
}

bool TfrKvListeArtfour::TraiterMessage(int AMsg, qintptr AWParam, qintptr ALParam) {
    if (AMsg != WM_SURLIGNER_FILTRES)
        return TFrBasekvSqlGrid::TraiterMessage(AMsg, AWParam, ALParam);
    SurlignerFiltres();
    return true;
}

// The highlight follows the parameters, not the text in the choosers. Actualiser asks for it at
// each load, and the message posted by CreateFrame once more.
void TfrKvListeArtfour::SurlignerFiltres() {
    SurlignerFiltre(FchoixFournisseurs, !InfoParams()->codecli.IsEmpty());
    SurlignerFiltre(Fchoixarticles, !InfoParams()->codeart.IsEmpty());
}

void TfrKvListeArtfour::Initialisation() {
    TFrBasekvSqlGrid::Initialisation();
    // Setting the item index can fire the change event; choixAffichageChange tests flgDataChg()
    // and returns, so the list is not loaded from here.
    AvecDataChg([this] {
        Container()->SetVisible(false);
        if (TLayoutItem *i = LayoutBase()->FindItem(QStringLiteral("itmDateDeb")))
            i->SetVisible(false);
        if (TLayoutItem *i = LayoutBase()->FindItem(QStringLiteral("ItmDateFin")))
            i->SetVisible(false);
        FchoixAffichage->SetItemIndex(int(InfoParams()->typeaff));
    });
}

void TfrKvListeArtfour::StockerFiltres(bool ARestore) {
    TFrBasekvSqlGrid::StockerFiltres(ARestore);
    TListeArtfourInfoParams *p = InfoParams();
    // The same two calls save and restore, as ARestore says, and their result goes back into the
    // parameter both ways. typeaff is not kept here.
    p->codecli = FiltreListeGuid(QStringLiteral("codecli"), p->codecli, ARestore);
    p->codeart = FiltreListeGuid(QStringLiteral("codeart"), p->codeart, ARestore);
}

void TfrKvListeArtfour::Actualiser(const TGUID &AId) {
    const TListeArtfourInfoParams *p = InfoParams();
    TEtapesRemplissage etapes;
    // Avant captures p by reference, so RemplirGrille has to run it before this method returns.
    etapes.Avant = [&] {
        SetTitleForm(p->typeaff == TA_ARTFOUR ? QStringLiteral("Liste des liaisons articles-fournisseurs")
                                              : QStringLiteral("Liste des liaisons fournisseurs-articles"));
        view()->SetSQL(
            QStringList{ConstruireSqlArtFour(p->typeaff, !p->codeart.IsEmpty(), !p->codecli.IsEmpty())});
        SurlignerFiltres();
    };
    etapes.Apres = [this] {
        ++FChargements;
        // Without a saved layout the columns are fitted to the first rows.
        if (FPremiereActualisation && FxmlDocViewState().isNull())
            view()->ApplyBestFit();
    };
    etapes.ColonneId = QStringLiteral("id");
    RemplirGrille(AId, QStringLiteral("TfrKvListeArtfour"), etapes);
}

void TfrKvListeArtfour::choixAffichageChange() {
    if (flgDataChg())
        return;
    // Any index but 1, including -1 for no selection, gives the article order.
    InfoParams()->typeaff = FchoixAffichage->ItemIndex() == 1 ? TA_FOURART : TA_ARTFOUR;
    Actualiser(TGUID::Empty());
}

// An unchanged id ends here without a reload. An empty one lifts the filter, and the next query
// drops the condition with its parameter.
void TfrKvListeArtfour::ChoisirFournisseur(const TGUID &AId) {
    if (AId == InfoParams()->codecli)
        return;
    InfoParams()->codecli = AId;
    Actualiser(TGUID::Empty());
}

// Independent of the supplier filter: with both set, the query carries both conditions and shows
// the links of that one pair.
void TfrKvListeArtfour::ChoisirArticle(const TGUID &AId) {
    if (AId == InfoParams()->codeart)
        return;
    InfoParams()->codeart = AId;
    Actualiser(TGUID::Empty());
}

// Empty when no row has the focus, which the two edit commands take as nothing to do. i starts at
// -1 so that a call that leaves it unset is caught too.
TGUID TfrKvListeArtfour::GuidFocus(const QString &AColonne) {
    int i = -1;
    if (!GetIndexFocus(i) || i < 0)
        return TGUID::Empty();
    return view()->GetGuidByColName(AColonne, i);
}

void TfrKvListeArtfour::EditerArticleClick() {
    const TGUID article = GuidFocus(QStringLiteral("codeart_id"));
    if (!article.IsEmpty())
        FicheArticleEdit(article);
}

void TfrKvListeArtfour::EditerFournisseurClick() {
    const TGUID tiers = GuidFocus(QStringLiteral("codecli_id"));
    if (tiers.IsEmpty())
        return;
    // The third-party record belongs to another area: it is reached through the window registry,
    // with the category it needs to open.
    const QString classe = QStringLiteral("TFoKvFicheClient");
    TFormeItem *fiche = Formes().ActionByClassName(classe);
    if (!fiche) {
        Prompts::ShowInformation(TexteFonctionnaliteEnMigration(FbtEditerFournisseur));
        return;
    }
    auto q = TKvPgSql::CreateRead(QStringLiteral("SELECT codecat_id FROM client WHERE id = :id"), true);
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(tiers);
    q->Execute();
    // A client row that is not found gives an empty category, and the window is opened all the
    // same.
    const TGUID cat = q->Eof() ? TGUID::Empty() : q->AsUuid(0);
    fiche->execute(
        [tiers, cat](TCustomInfoParams &p) {
            p.SetId(tiers);
            p.SetCodeCat(cat);
        },
        {}, false);
}

void TfrKvListeArtfour::ImporterCsvClick() {
    const TDefinitionImporterCsv definition = DefinitionImportArtFour(*InfoParams());
    if (const auto &importer = ServicesCommandes().ImporterCsvChamps) {
        importer(GetFactDatabase(), definition);
        Actualiser(TGUID::Empty());
    } else {
        Prompts::ShowInformation(TexteFonctionnaliteEnMigration(QStringLiteral("Import de fichiers CSV")));
    }
}

// ---------------------------------------------------------------------------------------------
// Window

TFoKvListeArtFour::TFoKvListeArtFour(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QStringLiteral("Liste articles fournisseurs"));
}

TFrBaseFicheClass TFoKvListeArtFour::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TfrKvListeArtfour>();
}

namespace {
// The parameter class named here has to be the one the frame's constructor passes to its base,
// since InfoParams() is read as that class throughout the frame.
const TInscription gInscription([] {
    InscrireFenetre("{AA2FBEC5-B08E-4BF3-A817-584C39F13D46}", FormeClasseOf<TFoKvListeArtFour>(),
                    InfoParamsClassOf<TListeArtfourInfoParams>());
});
} // namespace
