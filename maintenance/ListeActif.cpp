/*
 * Lists clients or articles with their activity for one period, and activates or deactivates the
 * selected rows. An element is active unless a row of the nonactif table names it for that period,
 * so activating deletes rows and deactivating inserts them. One base frame does the work for both
 * lists, and a constant description supplies the statements, names and captions that differ.
 * Filter changes go into the parameters first, and a refresh then turns those parameters into the
 * JSON the query reads. While the frame fills its own combos, a change guard keeps their handlers
 * from starting further refreshes.
 */
#include "maintenance/ListeActif.h"

#include "data/KvCoreTypes.h"
#include "data/KvNotifications.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgJsonParams.h"
#include "data/KvPgSql.h"
#include "framework/DataChgGuard.h"
#include "framework/Formes.h"
#include "framework/FrameRoutines.h"
#include "framework/KindFilterCombos.h"
#include "framework/documents/ServicesDocuments.h"
#include "kit/Kv7PgSqlGridView.h"
#include "kit/Kv7PropertiesStore.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "shell/actions/ServicesCommandes.h"

#include <QtWidgets/QTableView>

#include <typeinfo>

namespace {

// The list query computes actif in an inner SELECT because a WHERE clause cannot use an alias of
// its own level. The outer filter lets everything through for 'A' or a missing value, and
// otherwise keeps the rows whose letter matches. The joins are inner ones, so a client whose
// category kind is not tied to the requested typeoper does not appear.
const TDescriptionListeActif &DescriptionActifClients() {
    // Built on the first call and kept until the program ends, so the reference returned stays
    // valid for the frames. The values go by position and must follow the field order of
    // TDescriptionListeActif.
    static const TDescriptionListeActif d{
        false,
        "SELECT * FROM (\r\n"
        "  SELECT c.id, c.codecat_id, c.codeclient, c.raisonsociale, c.adresse, c.ville, c.tel,\r\n"
        "         cc.categorie AS catclient, tyc.categorie AS typeclient, p.nom,\r\n"
        "         CASE WHEN EXISTS (SELECT 1 FROM nonactifclient aa WHERE aa.codeperiode_id = p.id\r\n"
        "                           AND aa.codecli_id = c.id AND aa.datesuppression IS NULL)\r\n"
        "              THEN 'N' ELSE 'O' END::varchar(1) AS actif\r\n"
        "  FROM client c\r\n"
        "  JOIN catclient cc ON cc.id = c.codecat_id\r\n"
        "  JOIN typeopercli tyc ON tyc.typex = cc.typex\r\n"
        "   AND tyc.typeoper = COALESCE((:param::jsonb->>'typeoper')::integer, 300)\r\n"
        "  JOIN periodeclotures p ON p.id = COALESCE(NULLIF(:param::jsonb->>'codeperiode', '')::uuid, "
        "public.get_current_period_id())\r\n"
        "  WHERE c.datesuppression IS NULL\r\n"
        "    AND (NULLIF(:param::jsonb->>'catcli', '') IS NULL OR cc.id = "
        "(:param::jsonb->>'catcli')::uuid)\r\n"
        ") t\r\n"
        "WHERE COALESCE(NULLIF(:param::jsonb->>'actif', ''), 'A') = 'A' OR t.actif = "
        "(:param::jsonb->>'actif')\r\n"
        "ORDER BY t.codeclient",
        "DELETE FROM nonactifclient aa\r\n"
        "WHERE aa.codeperiode_id = COALESCE(:codeperiode::uuid, public.get_current_period_id())\r\n"
        "  AND aa.codecli_id = ANY (string_to_array(:ids::text, ',')::uuid[])",
        "WITH prm AS (\r\n"
        "  SELECT COALESCE(:codeperiode::uuid, public.get_current_period_id()) AS codeperiode_id,\r\n"
        "         COALESCE(:iduser::uuid, public.get_current_user_id()) AS iduser_id)\r\n"
        "INSERT INTO nonactifclient (iduser_id, codeperiode_id, codecli_id)\r\n"
        "SELECT prm.iduser_id, prm.codeperiode_id, x.id\r\n"
        "FROM prm CROSS JOIN unnest(string_to_array(:ids::text, ',')::uuid[]) AS x(id)\r\n"
        "WHERE NOT EXISTS (SELECT 1 FROM nonactifclient aa WHERE aa.codeperiode_id = prm.codeperiode_id\r\n"
        "                  AND aa.codecli_id = x.id AND aa.datesuppression IS NULL)",
        "catcli",
        "Activer / désactiver les Clients",
        "TypeTiers",
        "Type des Clients supportés",
        "Tout les types Clients",
        "catClient",
        "Choix des catégorie de Clients",
        "Catégorie des Clients",
        {"1.-Clients Actifs", "2.-Clients Non Actifs", "3.-Tous les Clients"},
        "Choisir les Clients actifs",
        "btEditerClient",
        "Editer un fiche Client",
        "btactiveClient",
        {3, 10}};
    return d;
}

// Same logic as for clients, on nonactifarticle and codeart_id. The JSON key "catart" is written
// both in the query and as the category key further down; the two must stay equal or the category
// filter is ignored. The INSERT skips identifiers that already have a live row for the period, so
// deactivating an inactive article again adds nothing. The DELETE does not look at datesuppression
// and removes live and logically deleted rows alike.
const TDescriptionListeActif &DescriptionActifArticles() {
    static const TDescriptionListeActif d{
        true,
        "SELECT * FROM (\r\n"
        "  SELECT a.id, a.codecat_id, a.codearticle, a.designation, a.reference, a.unite,\r\n"
        "         ca.categorie AS catarticle, tya.categorie AS typearticle, p.nom,\r\n"
        "         CASE WHEN EXISTS (SELECT 1 FROM nonactifarticle aa WHERE aa.codeperiode_id = p.id\r\n"
        "                           AND aa.codeart_id = a.id AND aa.datesuppression IS NULL)\r\n"
        "              THEN 'N' ELSE 'O' END::varchar(1) AS actif\r\n"
        "  FROM article a\r\n"
        "  JOIN catarticle ca ON ca.id = a.codecat_id\r\n"
        "  JOIN typeoperart tya ON tya.typex = ca.typex\r\n"
        "   AND tya.typeoper = COALESCE((:param::jsonb->>'typeoper')::integer, 200)\r\n"
        "  JOIN periodeclotures p ON p.id = COALESCE(NULLIF(:param::jsonb->>'codeperiode', '')::uuid, "
        "public.get_current_period_id())\r\n"
        "  WHERE a.datesuppression IS NULL\r\n"
        "    AND (NULLIF(:param::jsonb->>'catart', '') IS NULL OR ca.id = "
        "(:param::jsonb->>'catart')::uuid)\r\n"
        ") t\r\n"
        "WHERE COALESCE(NULLIF(:param::jsonb->>'actif', ''), 'A') = 'A' OR t.actif = "
        "(:param::jsonb->>'actif')\r\n"
        "ORDER BY t.codearticle",
        "DELETE FROM nonactifarticle aa\r\n"
        "WHERE aa.codeperiode_id = COALESCE(:codeperiode::uuid, public.get_current_period_id())\r\n"
        "  AND aa.codeart_id = ANY (string_to_array(:ids::text, ',')::uuid[])",
        "WITH prm AS (\r\n"
        "  SELECT COALESCE(:codeperiode::uuid, public.get_current_period_id()) AS codeperiode_id,\r\n"
        "         COALESCE(:iduser::uuid, public.get_current_user_id()) AS iduser_id)\r\n"
        "INSERT INTO nonactifarticle (iduser_id, codeperiode_id, codeart_id)\r\n"
        "SELECT prm.iduser_id, prm.codeperiode_id, x.id\r\n"
        "FROM prm CROSS JOIN unnest(string_to_array(:ids::text, ',')::uuid[]) AS x(id)\r\n"
        "WHERE NOT EXISTS (SELECT 1 FROM nonactifarticle aa WHERE aa.codeperiode_id = prm.codeperiode_id\r\n"
        "                  AND aa.codeart_id = x.id AND aa.datesuppression IS NULL)",
        "catart",
        "Activer / désactiver les articles",
        "Type_article",
        "Type des articles supportés",
        "Tout les types articles",
        "catarticle",
        "Choix des catégorie de articles",
        "Catégorie des articles",
        {"1.-Articles Actifs", "2.-Articles Non Actifs", "3.-Tous les articles"},
        "Choisir les articles actifs",
        "btEditerArticle",
        "Editer un fiche article",
        "btactiveArticle",
        {0, 9}};
    return d;
}

// Slots of the settings store that keep the kind and the category index.
constexpr int SlotActifTypeX = 3;
constexpr int SlotActifCategorie = 4;

// Comes back empty: the states are added in ConstruireFiltres, while kinds and categories depend
// on the parameters and wait for Initialisation.
TKvComboBox *ComboActif(QWidget *AOwner, const char *AName, const char *AHint, const char *ATextHint) {
    auto *c = new TKvComboBox(AOwner);
    c->setObjectName(QLatin1String(AName));
    c->setToolTip(QString::fromUtf8(AHint));
    if (ATextHint)
        c->SetTextHint(QString::fromUtf8(ATextHint));
    return c;
}

// AShown decides whether the column is visible at first, and AOffered whether the user may bring
// it in through customisation. A width of 0 keeps the column's own default.
TGridColumn *ColonneActif(TKv7PgSqlGridView *AView, const char *AField, const char *ACaption, bool AShown,
                          bool AOffered = true, int AWidth = 0) {
    TGridColumn *c = AView->CreateColumn();
    c->SetName(AView->objectName() + QLatin1String(AField));
    c->SetCaption(QString::fromUtf8(ACaption));
    c->SetVisible(AShown);
    c->SetVisibleForCustomization(AOffered);
    if (AWidth > 0)
        c->SetWidth(AWidth);
    return c;
}

// Brings the state into 1 to 3, where 1 is active, 2 inactive and 3 all. An unset value becomes 0
// and so gives 3, 2 stays 2, and 7 gives 3. Thus a stored value out of range shows the whole list
// instead of selecting a row the combo does not have.
int ActifEffectif(const TOptionalInt &AActif) {
    const int a = AActif.value_or(0);
    return a < 1 || a > 3 ? 3 : a;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Parameters

TListeActifInfoParams::TListeActifInfoParams(IInfoParamsFrame *aFrame) : TBasekvSqlGridInfoParams(aFrame) {}

void TListeActifInfoParams::assign(const TCustomInfoParams &info) {
    TBasekvSqlGridInfoParams::assign(info);
    // The exact type is required, so client parameters never take their state from article
    // parameters, although both derive from this class. The cast is sound only because of that
    // test.
    if (typeid(info) == typeid(*this))
        Actif = static_cast<const TListeActifInfoParams &>(info).Actif;
}

bool TListeActifInfoParams::Compare(const TCustomInfoParams &info) const {
    // Two sets match on class and operation type alone. A different state, category or period does
    // not make them different.
    return typeid(info) == typeid(*this) && info.TypeOper() == TypeOper();
}

TListeActifClientsInfoParams::TListeActifClientsInfoParams(IInfoParamsFrame *aFrame)
    : TListeActifInfoParams(aFrame) {
    FCompoType = TCT_CLIENT;
    FindexAccList = TSTRL_LIST;
}

TListeActifArticlesInfoParams::TListeActifArticlesInfoParams(IInfoParamsFrame *aFrame)
    : TListeActifInfoParams(aFrame) {
    FCompoType = TCT_ARTICLE;
    FindexAccList = TSTRL_LIST;
}

// Builds the :param value of the list query. The key names must be those the SQL reads with ->>,
// and the category key comes from the description because it differs between the two lists.
QString ParametreListeActif(const TListeActifInfoParams &p, const TDescriptionListeActif &d) {
    const int kind = p.TypeX().value_or(0);
    const int actif = ActifEffectif(p.Actif);
    IKvPgJsonParamsPtr j = TKvPgJsonParams::New();
    // A chosen kind replaces the general operation type: with kind 0 and operation type 300 the
    // query gets 300, and with kind 301 it gets 301.
    j->Add(QStringLiteral("codeperiode"), kjtGuid, p.CodePeriode())
        .Add(QStringLiteral("typeoper"), kjtInteger, int32_t(kind > 0 ? kind : p.TypeOper().value_or(0)))
        .Add(QLatin1String(d.CleCategorie), kjtGuid, p.CodeCat())
        .Add(QStringLiteral("actif"), kjtString,
             actif == 1   ? QStringLiteral("O")
             : actif == 2 ? QStringLiteral("N")
                          : QStringLiteral("A"));
    return j->ToJson();
}

// Joins the identifiers with commas for string_to_array in the two write statements. Empty entries
// are dropped because an empty text cannot be cast to uuid: "{a}", " " and "b" give "a,b". An
// empty result means there is nothing to write, which Marquer tests.
QString IdsListeActif(const QStringList &AIds) {
    QStringList ids;
    for (const QString &id : AIds) {
        QString t = id;
        // Blanks and braces around, in any order ("{ id }", " {id}").
        int debut = 0, fin = int(t.size());
        // Both loops stop when the two bounds meet, so a text made only of blanks and braces ends
        // up empty without reading outside it.
        while (debut < fin && (t[debut].isSpace() || t[debut] == u'{' || t[debut] == u'}'))
            ++debut;
        while (fin > debut && (t[fin - 1].isSpace() || t[fin - 1] == u'{' || t[fin - 1] == u'}'))
            --fin;
        t = t.mid(debut, fin - debut);
        if (!t.isEmpty())
            ids << t;
    }
    return ids.join(u',');
}

// ---------------------------------------------------------------------------------------------
// Construction

TFrKvListeActifBase::TFrKvListeActifBase(QWidget *aOwner, const TDescriptionListeActif &ADescription,
                                         TCustomInfoParamsClass AInfoClass)
    : TFrBasekvSqlGrid(aOwner, std::move(AInfoClass)), FDescription(ADescription) {
    // Columns, filters and buttons take their names from FDescription, so it is set in the
    // initialiser list before any of the three builders runs.
    TKv7PgSqlGridView *v = view();
    v->SetKeyFieldName(QStringLiteral("ID"));
    v->SetSQL({QString::fromUtf8(FDescription.Sql)});
    ConstruireColonnes();
    ConstruireFiltres();
    ConstruireBarre();
    // The previous handler is copied into the capture before being replaced, then called first.
    // Without that copy the list would lose its own reaction to a focus change.
    v->OnFocusedRecordChanged = [this, liste = v->OnFocusedRecordChanged](TGridTableView *s, int prev,
                                                                          int rec) {
        if (liste)
            liste(s, prev, rec);
        TraiterAction([this] { ViewFocusedRecordChanged(); });
    };
    // The kind chosen goes into the settings store with the list's own values.
    kvSt()->OnSaveValues = [this, liste = kvSt()->OnSaveValues](QObject *s) {
        if (liste)
            liste(s);
        // The two slots differ in nature: the first keeps the kind's value, the second a position
        // in the category combo.
        kvSt()->Setidx(SlotActifTypeX, GetInfoParams()->TypeX().value_or(0));
        kvSt()->Setidx(SlotActifCategorie, FCategorie->ItemIndex());
    };
}

void TFrKvListeActifBase::ConstruireColonnes() {
    TKv7PgSqlGridView *v = view();
    const bool art = FDescription.Articles;
    ColonneActif(v, "NOM", "Période", false);
    ColonneActif(v, art ? "TYPEARTICLE" : "TYPEClient", art ? "Type article" : "Type Client", false);
    ColonneActif(v, art ? "CATARTICLE" : "CATClient", art ? "Cat article" : "Cat Client", false);
    // Hidden and not offered to the user, yet required: GuidFocus and Marquer find the identifier
    // through this column's name. CODECAT_ID just below is needed in the same way to apply rights
    // and to open a record.
    FitemKey = ColonneActif(v, "ID", "ID", false, false);
    ColonneActif(v, "CODECAT_ID", "", false, false);
    if (art) {
        ColonneActif(v, "CODEARTICLE", "Code", true, true, 120);
        ColonneActif(v, "DESIGNATION", "Désignation", true, true, 320);
        ColonneActif(v, "UNITE", "Unité", true, true, 80);
        ColonneActif(v, "REFERENCE", "Référence", false);
    } else {
        ColonneActif(v, "CODEClient", "Code", true, true, 110);
        ColonneActif(v, "RAISONSOCIALE", "Raison Sociale", true, true, 280);
        ColonneActif(v, "ADRESSE", "Adresse", true, true, 300);
        ColonneActif(v, "VILLE", "Ville", false);
        ColonneActif(v, "TEL", "Tél", false);
    }
    TGridColumn *actif = ColonneActif(v, "ACTIF", "Actif ?", true, true, 70);
    actif->SetEditorKind(TGridEditorKind::CheckBox);
    // The letters are those produced by the CASE of the list query, so the check box and the SQL
    // have to change together.
    actif->Properties().ValueChecked = QStringLiteral("O");
    actif->Properties().ValueUnchecked = QStringLiteral("N");
    actif->SetAlignment(TGridAlign::Center);

    TGridOptionsData &o = v->OptionsData();
    // The check box only displays the state. A change goes through Marquer, which writes to the
    // nonactif table, so the grid itself accepts no editing.
    o.Editing = false;
    o.Inserting = false;
    o.Deleting = false;
    o.Appending = false;
    // The flags above are set through a reference, so the view is told once they are all in place.
    v->OptionsChanged();
}

void TFrKvListeActifBase::ConstruireFiltres() {
    // Below the period, above the grid.
    TLayoutGroup *filtres = GrpRoot()->AddGroup(QStringLiteral("grpFiltresActif"), QString(), 1);
    filtres->SetDirection(ldHorizontal);
    filtres->SetShowBorder(false);
    const TDescriptionListeActif &d = FDescription;
    FType = ComboActif(this, d.NomType, d.BulleType, d.TexteType);
    filtres->AddItem(QStringLiteral("itm") + QLatin1String(d.NomType), FType, QStringLiteral("Type"));
    FCategorie = ComboActif(this, d.NomCategorie, d.BulleCategorie, d.TexteCategorie);
    filtres->AddItem(QStringLiteral("itm") + QLatin1String(d.NomCategorie), FCategorie,
                     QStringLiteral("Catégorie"));
    FActifArt = ComboActif(this, "ActifArt", d.BulleActif, nullptr);
    // The order of these texts carries meaning: the row index plus 1 is the value of Actif, so the
    // first is active, the second inactive and the third all.
    for (const char *t : d.EtatsActif)
        FActifArt->AddItem(QString::fromUtf8(t));
    filtres->AddItem(QStringLiteral("itmActifArt"), FActifArt, QStringLiteral("Actif ?"));
    // The three handlers are attached during construction, before the combos get their values.
    // They rely on the flgDataChg test to ignore changes made by the frame itself.
    FType->OnEditValueChanged = [this](QObject *) { TraiterAction([this] { TypeChange(); }); };
    FCategorie->OnEditValueChanged = [this](QObject *) { TraiterAction([this] { CategorieChange(); }); };
    FActifArt->OnEditValueChanged = [this](QObject *) {
        TraiterAction([this] { ActifArtPropertiesEditValueChanged(); });
    };
}

void TFrKvListeActifBase::ConstruireBarre() {
    TBarManager *bm = dxBarManager();
    TBar *bar = mainbar();
    // The click is passed as a member pointer so that all three buttons share one wrapper, and
    // their actions go through TraiterAction in the same way.
    auto bouton = [&](const char *ANom, const char *ALegende, const char *ABulle,
                      void (TFrKvListeActifBase::*AClic)()) {
        auto *b = new TBarButton(bm, QLatin1String(ANom));
        b->SetCaption(QString::fromUtf8(ALegende));
        b->SetHint(QString::fromUtf8(ABulle));
        b->OnClick = [this, AClic](QObject *) { TraiterAction([this, AClic] { (this->*AClic)(); }); };
        bar->AddItem(b);
        return b;
    };
    FbtEditer = bouton(FDescription.NomEditer, "Editer", FDescription.BulleEditer,
                       &TFrKvListeActifBase::btEditerClick);
    FbtEditer->SetShortCut((Qt::CTRL | Qt::Key_E).toCombined());
    FbtActiver = bouton(FDescription.NomActiver, "Activer", "Activer", &TFrKvListeActifBase::btActiverClick);
    FbtDesactiver =
        bouton("btDesactiver", "Désactiver", "Désactiver", &TFrKvListeActifBase::btDesactiverClick);
    // These items are looked up by name in the bar manager, and a name that is not found is
    // skipped. The second argument of AddItem is true for bActualiser alone.
    for (const char *n : {"bActualiser", "ResertManager", "btFullScreen"})
        if (TBarItem *item = bm->ItemByName(QLatin1String(n)))
            bar->AddItem(item, qstrcmp(n, "bActualiser") == 0);
    for (const char *n : {"tridatecreation", "trierdatemodif", "btShowRuleManager", "PrintView", "ExportCsv",
                          "ExportToExcel"})
        if (TBarItem *b = bm->ItemByName(QLatin1String(n)))
            b->SetVisible(ivNever);

    FPopupGrille = new TBarPopupMenu(bm, QStringLiteral("PopupGrille"));
    // The menu receives the same item objects as the bar, so a caption, shortcut or click handler
    // is defined in one place.
    for (TBarItem *b : {static_cast<TBarItem *>(FbtEditer), static_cast<TBarItem *>(FbtActiver),
                        static_cast<TBarItem *>(FbtDesactiver)})
        FPopupGrille->AddItem(b);
    for (const char *n : {"PrintView", "ExportCsv", "ExportToExcel", "bActualiser", "ResertManager"})
        if (TBarItem *item = bm->ItemByName(QLatin1String(n)))
            FPopupGrille->AddItem(item, qstrcmp(n, "PrintView") == 0);
    QTableView *table = view()->Table();
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in viewport coordinates for a scroll area such as QTableView, hence the
    // mapping through the viewport and not through the table.
    connect(table, &QWidget::customContextMenuRequested, this,
            [this, table](const QPoint &p) { FPopupGrille->Popup(table->viewport()->mapToGlobal(p)); });
}

// ---------------------------------------------------------------------------------------------
// Operations of the list

void TFrKvListeActifBase::InscrireNotifications() {
    SubscribeEvents(this, THookRefreshWindow(this, &TFrBaseFiche::RecevoirEvenements),
                    GetInfoParams()->TypeOper().value_or(0), TGUID::Empty(), FDescription.Notifications);
}

void TFrKvListeActifBase::CreateFrame() {
    TFrBasekvSqlGrid::CreateFrame();
    {
        // Setting the combo from the parameters must not count as a user's choice. Under the guard
        // ActifArtPropertiesEditValueChanged returns at once, and the single refresh comes after
        // the block.
        const TDataChgGuard garde(CompteurDataChg());
        TListeActifInfoParams *p = GetInfoParams();
        p->Actif = ActifEffectif(p->Actif);
        // Actif has just been brought into 1 to 3, so the optional holds a value and the index
        // lies between 0 and 2.
        FActifArt->SetItemIndex(*p->Actif - 1);
        FPremiereActualisation = true;
    }
    Actualiser(GetInfoParams()->Id());
}

bool TFrKvListeActifBase::OuvrirEnregistrement(int AButton) {
    // Opening is tied to the edit button: if that button is hidden, a click on a row does not open
    // the record either. False tells the caller that nothing was handled.
    if (AButton != Qt::LeftButton || FbtEditer->Visible() != ivAlways)
        return false;
    btEditerClick();
    return true;
}

void TFrKvListeActifBase::RemplirCategories() {
    TListeActifInfoParams *p = GetInfoParams();
    const int kind = p->TypeX().value_or(0);
    // Same rule as in ParametreListeActif, so the categories offered belong to the family the list
    // query will ask for.
    const int famille = kind > 0 ? kind : p->TypeOper().value_or(0);
    const int saved = DefautFiltreListe(kvSt()->idx(SlotActifCategorie), QStringLiteral("Codecat"));
    // The fill function answers with the category actually retained, and it goes back into the
    // parameters so that the combo and the next query agree.
    p->SetCodeCat(FDescription.Articles
                      ? infostock.remplissage_CatArticle(FCategorie, saved, p->CodeCat(), famille, true)
                      : infostock.remplissage_CatCli(FCategorie, saved, p->CodeCat(), famille, true));
}

void TFrKvListeActifBase::Initialisation() {
    TFrBasekvSqlGrid::Initialisation();
    // Covers the filling of both combos, during which TypeChange and CategorieChange must not
    // refresh the list.
    const TDataChgGuard garde(CompteurDataChg());
    // Activity is per exercise: the list has no date filter.
    for (const char *n : {"itmDateDeb", "ItmDateFin"})
        if (TLayoutItem *i = LayoutBase()->FindItem(QLatin1String(n)))
            i->SetVisible(false);
    TListeActifInfoParams *p = GetInfoParams();
    const int typex = p->TypeX().value_or(0), famille = p->TypeOper().value_or(0);
    const int index = FDescription.Articles ? RemplirComboTypesArticles(FType, typex, famille)
                                            : RemplirComboTypesTiers(FType, typex, famille);
    // The kind is stored before the categories are filled, since RemplirCategories reads it from
    // the parameters. In the other order it would offer the categories of the previous kind.
    p->SetTypeX(TypexCombo(FType, index));
    RemplirCategories();
}

// Works in both directions: each helper is given the current value and the direction, and its
// answer goes back into the parameters.
void TFrKvListeActifBase::StockerFiltres(bool ARestore) {
    TFrBasekvSqlGrid::StockerFiltres(ARestore);
    TListeActifInfoParams *p = GetInfoParams();
    p->SetCodeCat(FiltreListeGuid(QStringLiteral("Codecat"), p->CodeCat(), ARestore));
    const std::optional<int> actif = FiltreListeEntierOpt(QStringLiteral("Actif"), p->Actif, ARestore, -1);
    // Without a value the parameter stays as it was, and CreateFrame later brings it into range.
    if (actif)
        p->Actif = *actif;
    // On restoring, the default is derived from the kind kept in the settings store; on saving it
    // is just -1.
    const std::optional<int> typex = FiltreListeEntierOpt(
        QStringLiteral("typeX"), p->TypeX() ? std::optional<int>(*p->TypeX()) : std::nullopt, ARestore,
        ARestore ? DefautFiltreListe(kvSt()->idx(SlotActifTypeX), QStringLiteral("typeX")) : -1);
    // SetTypeX is called only for a real change, so an identical kind is not set again.
    if (typex && (!p->TypeX() || *p->TypeX() != *typex))
        p->SetTypeX(*typex);
}

void TFrKvListeActifBase::LoadParams() {
    // The JSON is built inside the callback, from the parameters as they stand when the query asks
    // for them. One binding is enough, although :param occurs several times in the statement.
    view()->NeedParam([this](TKvPgSql &q) {
        q.ParamByName(QStringLiteral("param"))
            ->SetAsString(ParametreListeActif(*GetInfoParams(), FDescription));
    });
}

void TFrKvListeActifBase::Actualiser(const TGUID &AId) {
    const TListeActifInfoParams *p = GetInfoParams();
    TEtapesRemplissage etapes;
    // Captures the local p by reference, so RemplirGrille has to run this step before it returns.
    etapes.Avant = [&] {
        SetTitleForm(QString::fromUtf8(FDescription.Titre));
        SurlignerFiltre(FType, p->TypeX().value_or(0) > 0);
        SurlignerFiltre(FCategorie, !p->CodeCat().IsEmpty());
        // State 3 shows everything and so does not count as a filter, just as kind 0 and an empty
        // category do not.
        SurlignerFiltre(FActifArt, ActifEffectif(p->Actif) != 3);
    };
    // Runs after filling because the rights depend on the category of the rows. The column is
    // found by name, so it must keep existing even though it is hidden.
    etapes.Apres = [this] { AppliquerDroitsBarre(view()->ColByName(QStringLiteral("CODECAT_ID"))->Index()); };
    RemplirGrille(
        AId, QString::fromLatin1(FDescription.Articles ? "TFrKvListeActifArticle" : "TFrKvListeActifClient"),
        etapes);
}

// ---------------------------------------------------------------------------------------------
// Handlers

void TFrKvListeActifBase::ViewFocusedRecordChanged() {
    // Focus moves caused while the frame changes its own data are ignored, so the identifier in
    // the parameters remains the one the user was on.
    if (flgDataChg())
        return;
    GetInfoParams()->SetId(GuidFocus("ID"));
}

void TFrKvListeActifBase::TypeChange() {
    if (flgDataChg() || FType->ItemIndex() < 0)
        return;
    TListeActifInfoParams *p = GetInfoParams();
    {
        // Refilling the categories changes FCategorie. The guard keeps CategorieChange silent, so
        // one change of kind leads to one refresh, made after the block.
        const TDataChgGuard garde(CompteurDataChg());
        const int kind = TypexCombo(FType, FType->ItemIndex());
        p->SetTypeX(kind);
        kvSt()->Setidx(SlotActifTypeX, kind);
        RemplirCategories();
    }
    // The qualified call picks the overload without an argument in TFrBaseFiche.
    TFrBaseFiche::Actualiser();
}

void TFrKvListeActifBase::CategorieChange() {
    if (flgDataChg() || FCategorie->ItemIndex() < 0)
        return;
    GetInfoParams()->SetCodeCat(GetComboItemGuid(FCategorie, FCategorie->ItemIndex()));
    // The position is saved next to the GUID because RemplirCategories reads it from this slot at
    // the next filling.
    kvSt()->Setidx(SlotActifCategorie, FCategorie->ItemIndex());
    TFrBaseFiche::Actualiser();
}

void TFrKvListeActifBase::ActifArtPropertiesEditValueChanged() {
    if (flgDataChg() || FActifArt->ItemIndex() < 0)
        return;
    // Index 0 becomes state 1. The test above excludes -1, which would give 0.
    GetInfoParams()->Actif = FActifArt->ItemIndex() + 1;
    TFrBaseFiche::Actualiser();
}

void TFrKvListeActifBase::btEditerClick() {
    const TGUID id = GuidFocus("ID");
    // Without a focused row the identifier is empty and nothing opens.
    if (!id.IsEmpty())
        OuvrirFiche(id, GuidFocus("CODECAT_ID"));
}

void TFrKvListeActifBase::btActiverClick() {
    Marquer(true);
}

void TFrKvListeActifBase::btDesactiverClick() {
    Marquer(false);
}

// Common path of both buttons: collect the identifiers of the selection, run one statement for all
// of them, then reload the list. The grid is not changed by hand; the new state comes from the
// query.
void TFrKvListeActifBase::Marquer(bool AActiver) {
    TKv7PgSqlGridView *v = view();
    QStringList lus;
    ParcourirSelection(
        v,
        [v, &lus](TGridDataController *, int, int ARecord, bool &) {
            lus << v->GetValueByColName(QStringLiteral("ID"), ARecord).toString();
        },
        true);
    const QString ids = IdsListeActif(lus);
    // Stops before a write statement is created when no usable identifier was selected.
    if (ids.isEmpty())
        return;
    // Read before the write and the reload, so that the same record can be focused again
    // afterwards.
    const TGUID focus = GuidFocus("ID");
    auto q = TKvPgSql::CreateWrite(
        QString::fromUtf8(AActiver ? FDescription.SqlActiver : FDescription.SqlDesactiver), true);
    const TGUID periode = GetInfoParams()->CodePeriode();
    // Null makes the statement fall back on the current period through COALESCE, as the list query
    // does for a missing period. The rows written therefore belong to the period on display.
    if (periode.IsEmpty())
        q->ParamByName(QStringLiteral("codeperiode"))->SetNull();
    else
        q->ParamByName(QStringLiteral("codeperiode"))->SetAsGuid(periode);
    // The session's user is the dossier's user of the connected role, which the server knows.
    if (!AActiver)
        q->ParamByName(QStringLiteral("iduser"))->SetNull();
    // All the identifiers travel as one text that the server splits again, so the selection is
    // handled in one statement whatever its size.
    q->ParamByName(QStringLiteral("ids"))->SetAsString(ids);
    q->Execute();
    // Reached only if Execute did not throw; after a failure the selection is still there for
    // another try. Under a filter on active elements, rows just deactivated leave the list at the
    // reload.
    v->DataController()->ClearSelection();
    Actualiser(focus);
}

void TFrKvListeActifBase::OuvrirFiche(const TGUID &AId, const TGUID &) {
    // The record windows are reached through service tables whose entries may be empty. An empty
    // entry leads to an information message instead of a call.
    if (FDescription.Articles) {
        if (const auto &fiche = ServicesCommandes().FicheArticleEdit)
            fiche(AId);
        else
            Prompts::ShowInformation(TexteFonctionnaliteEnMigration(QStringLiteral("Fiche article")));
    } else if (const auto &fiche = ServicesDocuments().FicheClientEdit) {
        fiche(AId);
    } else {
        Prompts::ShowInformation(TexteFonctionnaliteEnMigration(QStringLiteral("Fiche tiers")));
    }
}

// The description and the parameters class must concern the same kind of element: the first
// decides which JSON key and tables are used, the second supplies the values.
TFrKvListeActifClient::TFrKvListeActifClient(QWidget *aOwner)
    : TFrKvListeActifBase(aOwner, DescriptionActifClients(),
                          InfoParamsClassOf<TListeActifClientsInfoParams>()) {}

TFrKvListeActifArticle::TFrKvListeActifArticle(QWidget *aOwner)
    : TFrKvListeActifBase(aOwner, DescriptionActifArticles(),
                          InfoParamsClassOf<TListeActifArticlesInfoParams>()) {}

// ---------------------------------------------------------------------------------------------
// Windows

TFoKvListeActifClient::TFoKvListeActifClient(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QStringLiteral("Liste des Clients actifs"));
    resize(980, 600);
}

TFrBaseFicheClass TFoKvListeActifClient::GetFrameClass(const TCustomInfoParams *) {
    // The window brings only its title and size; columns, filters and actions come from the frame
    // class named here.
    return FrameClassOf<TFrKvListeActifClient>();
}

TFoKvListeActifArticle::TFoKvListeActifArticle(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QStringLiteral("Liste des articles actifs"));
    resize(980, 600);
}

TFrBaseFicheClass TFoKvListeActifArticle::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvListeActifArticle>();
}

namespace {
// Each window is registered under its own GUID with the parameters class that its frame is built
// with. Keep the pairs matched, since TListeActifInfoParams::assign ignores the state of
// parameters of another class.
const TInscription gInscription([] {
    InscrireFenetre("{94C415F7-DD48-464B-A83E-FB60D1FE83B2}", FormeClasseOf<TFoKvListeActifClient>(),
                    InfoParamsClassOf<TListeActifClientsInfoParams>(), true);
    InscrireFenetre("{02A6CD8B-6D82-4B44-8F84-1B49137A87A2}", FormeClasseOf<TFoKvListeActifArticle>(),
                    InfoParamsClassOf<TListeActifArticlesInfoParams>(), true);
});
} // namespace
