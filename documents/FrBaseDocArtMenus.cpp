// The commands of the article document editor that act on its lines: the buttons of its bar and
// of the line grid's context menu (adding articles, the article, stock card, price history and
// lot of the current line, deleting, merging and showing duplicates, the quantity unit, filling
// the price or VAT column, recomputing, importing, conditional formats, hiding the header).
// Windows of the stock area open by class name through the window registry; their parameters'
// own fields are written and read by name, so this area includes none of them.

#include "documents/FrBaseDocArt.h"

#include "data/KvCoreTypes.h"
#include "data/KvDomainTypes.h"
#include "data/KvMetadataRegistry.h"
#include "data/KvPgDataSet.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "documents/ModuleListFacture.h"
#include "framework/ChampsLisibles.h"
#include "framework/FrBaseKvSqlGrid.h"
#include "framework/FrameRoutines.h"
#include "framework/GridConditionalRules.h"
#include "framework/documents/CatFactureInfo.h"
#include "framework/documents/FenetresDocuments.h"
#include "framework/documents/ModuleFacture.h"
#include "kit/Kv7PropertiesStore.h"
#include "kit/KvConditionsFormat.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/FormatFloat.h"
#include "platform/bars/Bars.h"
#include "platform/grid/GridDataController.h"
#include "platform/grid/GridDataSetSource.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QKeySequence>
#include <QtWidgets/QTableView>

namespace {

// The name is the key that ties everything together: the action table, the bar, the context menu
// and the list of hidden commands all look the button up by it. Renaming a command means changing
// it in each of them.
struct TCommandeLigne {
    const char *nom, *caption, *hint;
    QKeyCombination raccourci;
    bool coche; // a check button
};

// Stands for "no shortcut" in the table. ConstruireCommandes compares with it and then sets none,
// so Key_unknown itself does not reach a button.
constexpr QKeyCombination Aucun = QKeyCombination(Qt::Key_unknown);

// The commands as the user finds them: name, caption, hint, shortcut. Their texts are the ones
// users of the program know, spellings included.
const TCommandeLigne CommandesLignes[] = {
    {"btAddArticle", "Ajouter articles", "Inserer de nouveaux articles dans document", Qt::Key_F5, false},
    {"btEditArticle", "Ficher article", "Editer la fiche de cet article", Qt::Key_F4, false},
    {"btmvtStock", "Mouvment de stocks", "Mouvment de stocks", Qt::Key_F7, false},
    {"btMvtStkcession", "Mouvemnt stock cession", "Mouvemnt stock cession", Qt::CTRL | Qt::Key_F7, false},
    {"btHistoPrix", "Historique des prix", "Historique des prix", Qt::CTRL | Qt::Key_F8, false},
    {"btAddLot", "Ajout lot", "Ajout lot", Qt::Key_F9, false},
    {"btDelart", "Eff Article", "Effaccer les articles sélectionnés du document", Qt::CTRL | Qt::Key_Delete,
     false},
    {"btaffartduplic", "Articles dupliqués", "Affchiher le articles dupliques", Aucun, true},
    {"btCompacter", "Compacter", "Compacter les articles en double", Qt::CTRL | Qt::ALT | Qt::Key_C, false},
    {"btUnite", "Unité", "Unité article pour le stock", Qt::CTRL | Qt::ALT | Qt::Key_U, false},
    {"btExpandHeader", "Grille", "Agrandir la grille en masquant l'entete", Aucun, true},
    {"btCondition", "Condition", "appliquer un style de couleurs au conditions spefiés", Aucun, false},
    {"btRemplirColCump", "Remplir par le cump", "Remplir la colonne prix par le cump", Qt::ALT | Qt::Key_U,
     false},
    {"btremplircolpuachat", "Remplir  par le prix achat", "Remplir la colonne prix par le prix achat",
     Qt::ALT | Qt::Key_A, false},
    {"btremplircolvaleur", "Remplir par une valeur", "Remplir la colonne prix par une valeur",
     Qt::ALT | Qt::Key_V, false},
    {"btremplirtva", "Remplir tva par une valeur", "Remplir la colonne tva par une valeur",
     Qt::CTRL | Qt::ALT | Qt::Key_V, false},
    // Never shown here; editors derived from this one give them an action.
    {"btAddComposArt", "Articles composés", "Articles composés", Qt::CTRL | Qt::Key_F5, false},
    {"btTaxesAux", "Editer les taxes auxilliaires", "Editer les taxes auxilliaires", Qt::ALT | Qt::Key_T,
     false},
    {"btAvoir", "Liste des doc liés  à l'avoir", "Liste des doc liés  à l'avoir", Qt::ALT | Qt::Key_R, false},
    {"btConvQutCarton", "Convertir Qauntite en cartons", "Convertir Qauntite en cartons", Qt::ALT | Qt::Key_C,
     false},
    {"btInvsigneQut", "Inverser le signes des quantités", "Inverser le signes des quantités",
     Qt::ALT | Qt::Key_I, false},
};

// Each name here must also be in CommandesLignes: ConstruireCommandes hides these buttons without
// testing that they exist.
const char *const CommandesCachees[] = {"btAddComposArt", "btTaxesAux", "btAvoir", "btConvQutCarton",
                                        "btInvsigneQut"};

// The context menu of the lines: item, and whether a separator comes before it.
const std::pair<const char *, bool> ElementsMenuLignes[] = {
    {"btDelart", false},         {"btEditArticle", false},       {"btAddArticle", false},
    {"btUnite", true},           {"btCompacter", false},         {"btAddComposArt", false},
    {"btHistoPrix", true},       {"btmvtStock", true},           {"btMvtStkcession", false},
    {"btTaxesAux", true},        {"btConvQutCarton", false},     {"btInvsigneQut", false},
    {"btRemplirColCump", false}, {"btremplircolpuachat", false}, {"btremplircolvaleur", false},
    {"btremplirtva", false},     {"btFullScreen", true},         {"bActualiser", false},
    {"ResertManager", false},    {"btExpandHeader", false},
};

// Without an open session the user is the empty identifier. The colour rules are then restored and
// stored under that key rather than failing.
TGUID UtilisateurSession() {
    TInfoUserDossier *s = InfoUserDossierExistant();
    return s ? s->IDUser() : TGUID::Empty();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Buttons and context menu

void TFrBaseDocArt::ConstruireCommandes() {
    // The order of the steps counts: the buttons are created first, because hiding them, giving
    // them an action and placing them on the bar or in the menu all find them by name.
    for (const TCommandeLigne &c : CommandesLignes) {
        auto *b = new TBarButton(BarMan(), QLatin1String(c.nom));
        b->SetCaption(QString::fromUtf8(c.caption));
        b->SetHint(QString::fromUtf8(c.hint));
        if (c.raccourci != Aucun)
            b->SetShortCut(c.raccourci.toCombined());
        // A check button keeps a pressed state, which btaffartduplicClick reads and
        // btExpandHeaderClick sets.
        if (c.coche)
            b->SetButtonStyle(bsChecked);
    }
    for (const char *n : CommandesCachees)
        BarItem(QLatin1String(n))->SetVisible(ivNever);

    // btRecalculer and btImporter are not in CommandesLignes: they must come from elsewhere and
    // exist already to receive their action. A name that is not found is skipped by the loop
    // below.
    const std::pair<const char *, std::function<void(QObject *)>> actions[] = {
        {"btAddArticle", [this](QObject *) { btAddArticleClick(); }},
        {"btEditArticle", [this](QObject *) { btEditArticleClick(); }},
        {"btmvtStock", [this](QObject *) { btmvtStockClick(); }},
        {"btMvtStkcession", [this](QObject *) { btMvtStkcessionClick(); }},
        {"btHistoPrix", [this](QObject *) { btHistoPrixClick(); }},
        {"btAddLot", [this](QObject *) { btAddLotClick(); }},
        {"btDelart", [this](QObject *) { btDelartClick(); }},
        {"btaffartduplic", [this](QObject *) { btaffartduplicClick(); }},
        {"btCompacter", [this](QObject *) { btCompacterClick(); }},
        {"btUnite", [this](QObject *ASender) { btUniteClick(ASender); }},
        {"btExpandHeader", [this](QObject *) { btExpandHeaderClick(); }},
        {"btCondition", [this](QObject *) { btConditionClick(); }},
        {"btRemplirColCump", [this](QObject *) { btRemplirColCumpClick(); }},
        {"btremplircolpuachat", [this](QObject *) { btremplircolpuachatClick(); }},
        {"btremplircolvaleur", [this](QObject *) { btremplircolvaleurClick(); }},
        {"btremplirtva", [this](QObject *) { btremplirtvaClick(); }},
        {"btRecalculer", [this](QObject *) { btRecalculerClick(); }},
        {"btImporter", [this](QObject *) { btImporterClick(); }},
    };
    // The table of actions is local to this method, so each handler keeps its own copy of the
    // function. The sender is passed on because btUniteClick tells a click from a call in code by
    // it.
    for (const auto &[nom, action] : actions)
        if (TBarItem *b = BarItem(QLatin1String(nom)))
            b->OnClick = [action](QObject *ASender) { TraiterAction([&] { action(ASender); }); };

    // The line commands of the editor's bar, after the document's own.
    bool groupe = true;
    // The flag is true for the first item alone, so a single separator comes before btRecalculer
    // and the seven commands form one group.
    for (const char *n : {"btRecalculer", "btImporter", "btAddLot", "btCompacter", "btUnite",
                          "btExpandHeader", "btCondition"}) {
        mainBar()->AddItem(BarItem(QLatin1String(n)), groupe);
        groupe = false;
    }

    // One menu serves every grid passed to LierMenuLignes. Hidden commands are added as well, so a
    // derived editor that shows one has no menu to rebuild.
    FMenuLignes = new TBarPopupMenu(BarMan(), QStringLiteral("PopupMenuLignes"));
    for (const auto &[nom, groupe] : ElementsMenuLignes)
        if (TBarItem *b = BarItem(QLatin1String(nom)))
            FMenuLignes->AddItem(b, groupe);
}

void TFrBaseDocArt::LierMenuLignes(Tkv7ListfactureView *AView) {
    QTableView *table = AView->Table();
    // With this policy Qt shows no menu of its own and emits the signal connected below.
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(table, &QWidget::customContextMenuRequested, this, [this, table](const QPoint &p) {
        // Editors with several line grids send the commands to the focused one.
        table->setFocus(Qt::MouseFocusReason);
        // For a scrolling widget such as a table, Qt gives the position in the coordinates of the
        // viewport, not of the table. Mapping from the table would shift the menu by the size of
        // the headers.
        FMenuLignes->Popup(table->viewport()->mapToGlobal(p));
    });
}

void TFrBaseDocArt::LierCommandesVue() {
    LierMenuLignes(Fview);

    // The user's colour rules paint over the grid's own drawing.
    FReglesLignes = std::make_unique<TGridConditionalRules>(Fview);
    FConditionFormatStore = new TKv7ConditionFormatStore(this);
    FConditionFormatStore->setObjectName(QStringLiteral("KvConditionFormatStore"));
    // The store is given the rules object before RestoreFrom, so that what it loads goes into the
    // object that the drawing handler uses.
    FConditionFormatStore->SetConditionalFormatting(FReglesLignes.get());
    // The key is the user, 0 and the class name of the editor. btConditionClick saves with the
    // same three values, and changing one side alone would leave the saved rules unfound. Each
    // derived editor class has its own set.
    JournaliserEchec(QStringLiteral("Règles de couleurs des lignes"), [this] {
        FConditionFormatStore->RestoreFrom(UtilisateurSession(), 0, Kv7Store::ClassNameOf(this));
    });
    // The handler already on the view is copied before it is replaced. Reading it from the view
    // inside the new one would make the new handler call itself.
    auto dessin = Fview->OnCustomDrawCell;
    Fview->OnCustomDrawCell = [this, dessin](TGridTableView *AView, TGridCellDrawInfo &AInfo) {
        if (dessin)
            dessin(AView, AInfo);
        // A negative index does not designate a record, so the rules have nothing to evaluate.
        if (AInfo.RecordIndex >= 0)
            FReglesLignes->Appliquer(AInfo);
    };
    // The three stock callbacks open the same card and differ in the third argument: none here,
    // then the module's Fmag, then its FmagDest.
    Fview->OnStockclick = [this](Tkv7ListfactureView *, const TGUID &AArt, const TGUID &AMark) {
        FicheStock(AArt, AMark, TGUID());
    };
    Fview->OnStockclickMag = [this](Tkv7ListfactureView *, const TGUID &AArt, const TGUID &AMark) {
        FicheStock(AArt, AMark, FmodListfact->Fmag);
    };
    Fview->OnStockclickMagDest = [this](Tkv7ListfactureView *, const TGUID &AArt, const TGUID &AMark) {
        FicheStock(AArt, AMark, FmodListfact->FmagDest);
    };
    Fview->OnAddArticle = [this](Tkv7ListfactureView *AView, const TSearchArticleInfo &ASearch) {
        ChoixArticle(FmodListfact.get(), AView, ASearch);
    };
    // Only the first entry has work to do: it marks the document as modified and updates the
    // display of the save state. The following ones stop at the test, as do entries in a read-only
    // document.
    Fview->OnSaisie = [this] {
        if (readonly() || ModifiedByUser())
            return;
        SetModifiedByUser(true);
        AfficherEtatSauvegarde();
    };
    // The lot popup's add button creates a lot for the line's article and brand.
    Fview->OnEditLot = [this](QObject *) { FicheLotLigne(true); };
}

// ---------------------------------------------------------------------------------------------
// Articles

void TFrBaseDocArt::ChoixArticle(TKvModuleListFacture *AModule, Tkv7ListfactureView *AView,
                                 const TSearchArticleInfo &ASearch) {
    // The module and the view are parameters so that an editor with several line grids can add to
    // the one concerned. The document's depot, stock category and date set up the article list;
    // ASearch carries what was typed in the line and is empty when the button is used.
    TDocInfoParams *p = InfoParams();
    const int typeOper = GetRegistry()->GetOperTypeDocArt(AModule->TypeListfact());
    const TDateTime date = ModFact()->Facture()->FieldByName(QStringLiteral("DATEFACT"))->AsDateTime();
    const TCategorieFacture *cat = CatInfo();
    QList<TInfoArticle> choisis;
    // This tells a validated window from a closed one, which the list of articles alone could not
    // do.
    bool choix = false;
    OuvrirFenetreDocument(
        QStringLiteral("TFoKvListeArticle"), QStringLiteral("Liste des articles"),
        [&](TCustomInfoParams &l) {
            l.SetTypeOper(typeOper);
            l.Setmag(p->mag());
            l.SetCatStock(p->CatStock());
            // The list is limited to the document's date where its parameters have a period.
            // Parameters of another type are left without that limit.
            if (auto *g = dynamic_cast<TBasekvSqlGridInfoParams *>(&l))
                g->DateFin = date;
            // An invalid QVariant stands for "no value" and so remains distinct from a real 0.
            l.SetChamp(QStringLiteral("flgCarton"),
                       p->Flgcarton().HasValue() ? QVariant(int(p->Flgcarton())) : QVariant());
            l.SetChamp(QStringLiteral("codearticle"), ASearch.FCodearticle);
            l.SetChamp(QStringLiteral("ref"), ASearch.FReference);
            l.SetChamp(QStringLiteral("des"), ASearch.FDesignation);
            l.SetChamp(QStringLiteral("flgNoStock"), cat && cat->FlgNoSTock());
        },
        [&](TCustomInfoParams &l) {
            // If the field holds something other than a list of articles, value() gives an empty
            // list and not an error.
            choisis += LireChamp(l, QStringLiteral("CodeArts")).value<QList<TInfoArticle>>();
            choix = true;
        });
    if (!choix)
        return;
    // The same steps as in AjouterArticlesInfoArts, and in the same order: flag the change, make
    // sure a line is being inserted, then let the view add the articles. A line already being
    // inserted receives them without a new Append.
    AView->TableArtChange = true;
    TKvPgDataSet *ds = AModule->listfacture();
    if (ds->State() != dsInsert)
        ds->Append();
    AView->AddArticlesFromInfoArts(choisis);
}

void TFrBaseDocArt::EditerArticleLigne(TKvModuleListFacture *AModule) {
    TKvPgDataSet *ds = AModule->listfacture();
    if (!ds->Active())
        return;
    const TGUID article = ds->FieldByName(QStringLiteral("codeart_id"))->AsGuid();
    if (article.IsEmpty())
        return;
    // The card needs the article's category, which is read from the database because the line is
    // not asked for it. If the article is not found, the category stays empty and the window still
    // opens.
    TGUID categorie;
    auto q = TKvPgSql::CreateRead(QStringLiteral("select codecat_id from article where id = :id"), true);
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(article);
    q->Execute();
    if (!q->Eof())
        categorie = q->AsUuid(0);
    bool enregistre = false;
    OuvrirFenetreDocument(
        QStringLiteral("TFoTaFicheArticle"), QStringLiteral("Fiche article"),
        [&](TCustomInfoParams &f) {
            f.SetId(article);
            f.SetCodeCat(categorie);
        },
        [&](TCustomInfoParams &) { enregistre = true; });
    // The article's card can be opened and saved from a read-only document; what stops here is
    // carrying the changes over to the line.
    if (!enregistre || readonly())
        return;
    // Brand and lot are read from the line once the window has been validated, so the article is
    // refreshed under the brand and lot the line has at that moment.
    AModule->InsertOrUpdateArt(article, ds->FieldByName(QStringLiteral("codemark_id"))->AsGuid(),
                               ds->FieldByName(QStringLiteral("lot_id"))->AsGuid(), 0, false, true);
    ActualiseMontantsLater();
}

void TFrBaseDocArt::btAddArticleClick() {
    ChoixArticle(FmodListfact.get(), Fview, TSearchArticleInfo());
}

void TFrBaseDocArt::btEditArticleClick() {
    EditerArticleLigne(FmodListfact.get());
}

// ---------------------------------------------------------------------------------------------
// Stock card, price history, lot

TGUID TFrBaseDocArt::ChampLigne(const char *AChamp) const {
    // A line being inserted is counted apart from RecordCount. In an empty document whose first
    // line is being typed, 0 + 1 is above 0 and the field is read; with no line at all, or a
    // closed dataset, the result is an empty identifier.
    TKvPgDataSet *ds = FmodListfact->listfacture();
    return ds->Active() && ds->RecordCount() + (ds->State() == dsInsert ? 1 : 0) > 0
               ? ds->FieldByName(QLatin1String(AChamp))->AsGuid()
               : TGUID();
}

void TFrBaseDocArt::FicheStock(const TGUID &ACodeArt, const TGUID &ACodeMark, const TGUID &AMag) {
    TDocInfoParams *p = InfoParams();
    OuvrirFenetreDocument(QStringLiteral("TFoKvMvtStock"), QStringLiteral("Fiche de stock"),
                          [&](TCustomInfoParams &s) {
                              s.SetChamp(QStringLiteral("FId"), GuidToText(p->Id()));
                              s.SetCatStock(p->CatStock());
                              s.Setmag(AMag);
                              s.SetChamp(QStringLiteral("codeart"), GuidToText(ACodeArt));
                              s.SetChamp(QStringLiteral("codemark"), GuidToText(ACodeMark));
                              // No period: the whole history of the article.
                              if (auto *l = dynamic_cast<TBasekvSqlGridInfoParams *>(&s)) {
                                  l->Datedeb = 0;
                                  l->DateFin = 0;
                              } else {
                                  // Parameters that do not derive from TBasekvSqlGridInfoParams
                                  // have no such members known here, so the same two zeros are
                                  // written by field name.
                                  s.SetChamp(QStringLiteral("Datedeb"), 0.0);
                                  s.SetChamp(QStringLiteral("DateFin"), 0.0);
                              }
                          });
}

void TFrBaseDocArt::btmvtStockClick() {
    FicheStock(ChampLigne("codeart_id"), ChampLigne("codemark_id"), TGUID());
}

void TFrBaseDocArt::btMvtStkcessionClick() {
    FicheStock(ChampLigne("codeart_id"), ChampLigne("codemark_id"), FmodListfact->Fmag);
}

// Gives the type of price history for a document kind: 26 gives 1, 30 gives 2, and a kind in
// neither list, such as 6, gives 0. btHistoPrixClick opens nothing for 0.
int TFrBaseDocArt::GenrePrix(int ATypeX) {
    if (KindIn(ATypeX, {1, 2, 21, 22, 26, 29}))
        return 1;
    if (KindIn(ATypeX, {3, 4, 5, 30}))
        return 2;
    return 0;
}

void TFrBaseDocArt::btHistoPrixClick() {
    const int genre = GenrePrix(InfoParams()->TypeX().value_or(0));
    const TGUID article = ChampLigne("codeart_id");
    if (genre == 0 || article.IsEmpty())
        return;
    TDocInfoParams *p = InfoParams();
    double prix = 0;
    bool choisi = false;
    OuvrirFenetreDocument(
        QStringLiteral("TFoKvListePrix"), QStringLiteral("Historique des prix"),
        [&](TCustomInfoParams &h) {
            h.SetChamp(QStringLiteral("atype"), genre);
            h.SetChamp(QStringLiteral("codecli"), GuidToText(p->CodeCli()));
            h.SetChamp(QStringLiteral("codeart"), GuidToText(article));
            h.SetCodeCat(p->CodeCat());
        },
        [&](TCustomInfoParams &h) {
            prix = LireChamp(h, QStringLiteral("Prix")).toDouble();
            choisi = true;
        });
    const TCategorieFacture *cat = CatInfo();
    // The history can be consulted in any case; these conditions concern the copying of the chosen
    // price into the line. It takes a category that handles tariffs, the right to change them and
    // an editable document.
    if (!choisi || !cat || !cat->SupportTarif() || !cat->Autorisation().Modiftarif || readonly())
        return;
    TKvPgDataSet *ds = FmodListfact->listfacture();
    // A line already being inserted or edited keeps its state, and its other entries with it.
    // Nothing is posted here, so the new price stays part of the line being edited.
    if (ds->State() == dsBrowse)
        ds->Edit();
    // The price goes through the category's rounding, unlike the column filling further down,
    // which writes values as they are.
    ds->FieldByName(QStringLiteral("prixuht"))->SetAsFloat(cat->GetPrixArrondi(prix));
    ActualiseMontantsLater();
}

void TFrBaseDocArt::btAddLotClick() {
    FicheLotLigne(false);
}

void TFrBaseDocArt::FicheLotLigne(bool ANouveau) {
    // Pending events are handled before the line is read, so that the article, brand and lot are
    // those of the line as it stands afterwards.
    QCoreApplication::processEvents();
    const TGUID article = ChampLigne("codeart_id");
    if (article.IsEmpty())
        return;
    // An empty lot identifier asks the window for a new lot. It is passed on purpose when ANouveau
    // is true, and it also results from a line that has no lot yet.
    const TGUID marque = ChampLigne("codemark_id"), lot = ANouveau ? TGUID() : ChampLigne("lot_id");
    bool enregistre = false;
    OuvrirFenetreDocument(
        QStringLiteral("TFoKvFicheLot"), QStringLiteral("Fiche lot"),
        [&](TCustomInfoParams &l) {
            l.SetChamp(QStringLiteral("codeart"), GuidToText(article));
            l.SetChamp(QStringLiteral("codemark"), GuidToText(marque));
            l.SetId(lot);
        },
        [&](TCustomInfoParams &) { enregistre = true; });
    // The lots are refreshed only if the window was validated; closing it changes nothing.
    if (enregistre)
        ActualiseDoc(MVC_LOT, 0);
}

// ---------------------------------------------------------------------------------------------
// Lines as a whole

void TFrBaseDocArt::btDelartClick() {
    SupprimerLignesSelectionnees();
}

void TFrBaseDocArt::btaffartduplicClick() {
    QCoreApplication::processEvents();
    // The two states are opposites: a pressed button shows the duplicates, so compacting is turned
    // off, and a released one turns it on again.
    Fview->SetCompactLignes(!static_cast<TBarButton *>(BarItem(QStringLiteral("btaffartduplic")))->Down());
}

// The document is marked as modified and its amounts are recomputed whether or not duplicates were
// found.
void TFrBaseDocArt::btCompacterClick() {
    FmodListfact->RemoveDupArticles();
    SetModifiedByUser(true);
    ActualiseMontantsLater();
}

// A null sender means a call made by code rather than a click, and BasculerUniteQuantite is told
// which it is. The structure starts from the current unit and is read back after the call, so the
// new unit is in unite.flgCarton.
void TFrBaseDocArt::btUniteClick(QObject *ASender) {
    TDocInfoParams *p = InfoParams();
    TInfoUniteCarton unite =
        TInfoUniteCarton::Create(int(p->Flgcarton()), BarItem(QStringLiteral("btUnite")), 0, 0, 0);
    BasculerUniteQuantite(ASender != nullptr, unite);
    // The new unit is stored before the stock and delivery columns are recomputed, so the
    // parameters already agree with the display when those calculations run.
    p->SetFlgcarton(TIntegerKvor(unite.flgCarton));
    FmodListfact->calculStocksVert();
    FmodListfact->calculComLivraisonVert();
    ActualiseMontantsLater();
}

void TFrBaseDocArt::btExpandHeaderClick() {
    TLayoutGroup *entete = grpheader();
    entete->SetExpanded(!entete->Expanded());
    // The button follows the header and not its own click: pressed means that the header is
    // folded. The two therefore agree even if the header was folded by other means before the
    // click.
    static_cast<TBarButton *>(BarItem(QStringLiteral("btExpandHeader")))->SetDown(!entete->Expanded());
}

// Held in a static function object so that the dialog can be replaced. It applies to all editors
// of this class at once. An empty function is allowed, in which case btConditionClick goes
// straight to repainting and saving.
std::function<bool(QWidget *, TGridConditionalRules &)> TFrBaseDocArt::GestionnaireRegles =
    [](QWidget *AParent, TGridConditionalRules &ARules) { return GererReglesDialogue(AParent, ARules); };

void TFrBaseDocArt::btConditionClick() {
    // The result of the dialog is not used: the grid is repainted and the rules are saved even if
    // nothing was changed.
    if (GestionnaireRegles)
        GestionnaireRegles(this, *FReglesLignes);
    Fview->update();
    // The rules stay applied for this session even when they cannot be kept.
    JournaliserEchec(QStringLiteral("Règles de couleurs des lignes"), [this] {
        FConditionFormatStore->SetConditionalFormatting(FReglesLignes.get());
        FConditionFormatStore->Storeto(UtilisateurSession(), 0, Kv7Store::ClassNameOf(this));
    });
}

void TFrBaseDocArt::btRecalculerClick() {
    SetModifiedByUser(true);
    ActualiseMontantsLater();
}

void TFrBaseDocArt::btImporterClick() {
    QCoreApplication::processEvents();
    GetListDocForImport(100);
    // The lines are brought in, and the document marked as modified, only if ImporterDoc accepts.
    // The stock, delivery and amounts below are recomputed either way.
    if (ModFact()->ImporterDoc()) {
        ImporterLignesDocs();
        SetModifiedByUser(true);
    }
    FmodListfact->calculStocksVert();
    FmodListfact->calculComLivraisonVert();
    ActualiseMontantsLater();
}

// ---------------------------------------------------------------------------------------------
// Filling a column of many lines

void TFrBaseDocArt::AppliquerAuxLignes(const QString &ATitre, const std::function<void()> &AProc) {
    // The common path of all column fillings. AProc changes the current line and nothing else;
    // this method asks for confirmation, chooses the lines, moves through them and triggers the
    // new totals. If the user declines, it returns before any line is touched.
    if (readonly())
        throw Exception(QStringLiteral("Document en lecture seul"));
    TKvPgDataSet *ds = FmodListfact->listfacture();
    // A first line still being typed is not in RecordCount, so the insert state is tested as well;
    // without that test it would pass for an empty document.
    if (!ds->Active() || (ds->RecordCount() == 0 && ds->State() != dsInsert))
        return;
    TGridDataController *dc = Fview->DataController();
    // A single selected line is enough to limit the change to the selection. With 3 lines selected
    // out of 40, the question mentions "3 articles" and 3 lines change; with none selected, the
    // other branch takes all 40.
    const int n = dc->SelectedRecordCount();
    if (n >= 1) {
        const QString question = ATitre + QStringLiteral("\rAttention vous êtes sur le point de modifer ") +
                                 QString::number(n) + QStringLiteral(" article") +
                                 (n >= 2 ? QStringLiteral("s") : QString()) +
                                 QStringLiteral(" dans document\rConfirmer s.v.p !");
        if (Prompts::Ask(TPromptKind::Warning, question, pbYesNo) != TPromptResult::Yes)
            return;
        // The grid's selection is turned into dataset rows before anything is posted. The loop
        // then depends neither on the selection nor on the order of the grid while the lines are
        // changing.
        QList<int> lignes;
        for (int i = 0; i < n; ++i)
            lignes << Fview->Source()->RowOfRecord(dc->SelectedRecordIndex(i));
        // A line still open is posted first, so that its entries are kept and the moves below
        // start from a dataset at rest.
        if (ds->State() != dsBrowse)
            ds->Post();
        ds->DisableControls();
        try {
            for (const int ligne : lignes) {
                // A selected record may have no matching row, or one beyond the end; it is skipped
                // and the others are still processed.
                if (ligne < 0 || ligne >= ds->RecordCount())
                    continue;
                // Rows count from 0 and record numbers from 1, so row 0 is record 1.
                ds->SetRecNo(ligne + 1);
                ds->Edit();
                AProc();
                ds->Post();
            }
        } catch (...) {
            // The grid is connected again before the error goes on, otherwise it would stay
            // frozen. Lines posted before the failure keep their new value.
            ds->EnableControls();
            throw;
        }
        ds->EnableControls();
    } else {
        const QString question =
            ATitre + QStringLiteral("\rAttention vous êtes sur le point de modifier tous les aricles dans "
                                    "document\rConfirmer s.v.p !");
        if (Prompts::Ask(TPromptKind::Warning, question, pbYesNo) != TPromptResult::Yes)
            return;
        if (ds->State() != dsBrowse)
            ds->Post();
        // The loop above surrounds AProc with Edit and Post itself; here the walk through the
        // lines is left to ScanRecords.
        ds->ScanRecords(true, AProc);
    }
    SetModifiedByUser(true);
    ActualiseMontantsLater();
}

void TFrBaseDocArt::RemplirPrixDepuis(const QString &ATitre, const char *AChamp) {
    TKvPgDataSet *ds = FmodListfact->listfacture();
    // Each line receives the value of its own source column, copied without rounding. Inside the
    // callback, ds is on the line being processed, so both fields belong to the same record.
    AppliquerAuxLignes(ATitre, [ds, AChamp] {
        ds->FieldByName(QStringLiteral("prixuht"))
            ->SetAsFloat(ds->FieldByName(QLatin1String(AChamp))->AsFloat());
    });
}

void TFrBaseDocArt::btRemplirColCumpClick() {
    RemplirPrixDepuis(QStringLiteral("Modif les prix ht par le cump"), "cump");
}

void TFrBaseDocArt::btremplircolpuachatClick() {
    RemplirPrixDepuis(QStringLiteral("Modif les prix ht par le prix achat"), "puachat");
}

// Three outcomes: a number, nothing when the user cancels, and an exception when the text is not a
// number. Callers must test the optional and not the value, since 0 is a valid entry.
std::optional<double> TFrBaseDocArt::SaisirValeur(const QString &ACaption, const QString &APrompt) {
    // AppliquerAuxLignes makes the same check, but later. Making it here spares the user from
    // typing a value that would then be refused.
    if (readonly())
        throw Exception(QStringLiteral("Document en lecture seul"));
    QString texte;
    if (!Prompts::InputText(ACaption, APrompt, texte))
        return std::nullopt;
    double valeur = 0;
    if (!TryStrToFloat(texte.trimmed(), valeur))
        throw Exception(QStringLiteral("Valeur incorrecte"));
    return valeur;
}

void TFrBaseDocArt::btremplircolvaleurClick() {
    const std::optional<double> valeur =
        SaisirValeur(QStringLiteral("Modification de prix uht "), QStringLiteral("Entrer la valeur "));
    if (!valeur)
        return;
    TKvPgDataSet *ds = FmodListfact->listfacture();
    const double v = *valeur;
    AppliquerAuxLignes(QStringLiteral("Modifier le prix par une valeur donnée"),
                       [ds, v] { ds->FieldByName(QStringLiteral("prixuht"))->SetAsFloat(v); });
}

void TFrBaseDocArt::btremplirtvaClick() {
    const std::optional<double> valeur =
        SaisirValeur(QStringLiteral("Modification la tva "), QStringLiteral("Entrer la valeur "));
    if (!valeur)
        return;
    TGUID code;
    double taux = 0;
    // The rate must belong to an existing category, and this is settled before the confirmation,
    // so an unknown rate changes no line. Typing 19 when no category has that rate stops with the
    // message below.
    if (!TrouverCatTva(FmodListfact->CatTva(), TGUID(), *valeur, code, taux))
        throw Exception(
            QStringLiteral("Aucune catégorie TVA pour le taux %1 %").arg(FloatToStr(*valeur)) +
            QStringLiteral(" Créer la catégorie dans Catégories TVA ou saisir un taux existant."));
    TKvModuleListFacture *m = FmodListfact.get();
    // Category and rate are those found together by TrouverCatTva and are set in a single call, so
    // a line does not end up with the code of one category and the rate of another.
    AppliquerAuxLignes(QStringLiteral("Modifier la tva par une valeur donnée"),
                       [m, code, taux] { m->SetLigneTva(code, taux); });
}
