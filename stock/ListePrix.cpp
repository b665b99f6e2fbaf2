/*
 * Shows the price history of articles across sales and purchase documents and hands the discounted
 * price of the focused row back to the caller. The filter widgets write into one shared parameters
 * object; each fill turns that object into a single JSON argument for a database function, and the
 * type in it also narrows what the category, third-party and article combos offer. CreateFrame
 * sets the widgets from the parameters under a change guard, then runs the first fill; from then
 * on a user's choice updates the parameters and refreshes. Double-click and "Editer" both open the
 * row's document through EditDocClick.
 */
#include "stock/ListePrix.h"

#include "data/KvNotifications.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/DataChgGuard.h"
#include "framework/Formes.h"
#include "framework/FrameRoutines.h"
#include "framework/TailleFenetre.h"
#include "framework/documents/Docs.h"
#include "kit/Kv7ComboGrid.h"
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

#include <QtWidgets/QMenu>

namespace {

// The function takes one jsonb argument, which ParametreHistoriquePrix builds; a new filter
// therefore needs a new JSON key and not a change to this text.
const char *const SqlListe = "SELECT * FROM HISTORIQUEPRIX(CAST(:param AS jsonb))\r\n";

// The type narrows the categories: 1 keeps TYPEX 1, 2 keeps TYPEX 3 and 5, and anything else, 0 or
// null included, falls to the else branch and keeps all three.
const char *const SqlCategories =
    "select C.id, C.categorie\r\nfrom CATFACTURE C\r\nwhere C.TYPEX::integer = any (case CAST(:atype AS "
    "integer) "
    "when 1 then array[1] when 2 then array[3, 5] else array[1, 3, 5] end)\r\norder by C.categorie\r\n";

// Same scheme as the categories, but the sets overlap: TYPEX 2 and 8 are offered for both types,
// while 4 is left out for type 1. The inner join also leaves out an article whose category row
// does not exist.
const char *const SqlArticles =
    "select A.id, CA.CATEGORIE, A.codearticle, A.reference, A.designation, A.unite\r\nfrom ARTICLE A\r\njoin "
    "CATARTICLE CA on CA.id = A.codecat_id\r\nwhere A.TYPEX::integer = any (case CAST(:atype AS integer) "
    "when 1 "
    "then array[1, 2, 3, 8, 9, 10] when 2 then array[2, 4, 8] else array[1, 2, 3, 4, 8, 9, 10] end)\r\nAND "
    "A.datesuppression IS NULL\r\norder by A.designation\r\n";

// TYPEX 3 belongs to both sets, so such a third party stays on offer whichever type is chosen; 1
// appears only with type 1 or with every history, 2 only with type 2 or with every history.
const char *const SqlTiers =
    "select C.id, CC.CATEGORIE, C.CODECLIENT, C.RAISONSOCIALE, C.ADRESSE, C.VILLE\r\nfrom CLIENT C\r\njoin "
    "CATCLIENT CC on CC.id = C.codecat_id\r\nwhere C.TYPEX::integer = any (case CAST(:atype AS integer) when "
    "1 "
    "then array[1, 3] when 2 then array[2, 3] else array[1, 2, 3] end)\r\nAND C.datesuppression IS "
    "NULL\r\norder "
    "by C.raisonsociale\r\n";

QStringList Lignes(const char *ASql) {
    return QString::fromUtf8(ASql).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// Builds a filter combo keyed on "id", with a clear button and no add button. It has no database
// yet and its :atype is unbound: CreateFrame supplies the first and LoadParams the second. The
// widget belongs to AOwner. The third value of each column tuple is its visibility.
Tkv7ComboGrid *Choix(QWidget *AOwner, const char *AName, const char *AEditField, const char *AHint,
                     const char *ATextHint, const char *ASql,
                     std::initializer_list<std::tuple<const char *, const char *, bool>> AColonnes) {
    auto *c = new Tkv7ComboGrid(AOwner);
    c->setObjectName(QLatin1String(AName));
    c->setToolTip(QString::fromUtf8(AHint));
    c->SetTextHint(QString::fromUtf8(ATextHint));
    Tkv7CustomComboGridProperties &p = c->Properties();
    p.KeyField = QStringLiteral("id");
    p.EditField = QLatin1String(AEditField);
    // The storing name joins both texts, for example "Clients" and "RAISONSOCIALE" give
    // "ClientsRAISONSOCIALE"; renaming the widget or its edit field therefore changes the name
    // used for storing.
    p.StoringName = QLatin1String(AName) + QLatin1String(AEditField);
    p.SetButtonClear(true);
    p.SetButtonAddElem(false);
    p.SQL = Lignes(ASql);
    for (const auto &[name, title, visible] : AColonnes) {
        TGridColItem &col = p.GridCols.Add();
        col.Name = QLatin1String(name);
        col.Title = QString::fromUtf8(title);
        col.Visible = visible;
    }
    return c;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Parameters

void TListePrixInfoParams::assign(const TCustomInfoParams &info) {
    TBasekvSqlGridInfoParams::assign(info);
    // Parameters of another class bring only the base part; the type, third party and article then
    // keep their present values.
    if (const auto *p = dynamic_cast<const TListePrixInfoParams *>(&info)) {
        atype = p->atype;
        codecli = p->codecli;
        codeart = p->codeart;
    }
}

bool TListePrixInfoParams::Compare(const TCustomInfoParams &info) const {
    const auto *p = dynamic_cast<const TListePrixInfoParams *>(&info);
    return !p || (p->atype == atype && p->codeart == codeart);
}

// Names are matched without regard to case, and those not known here go on to the base class.
void TListePrixInfoParams::SetChamp(const QString &ANom, const QVariant &AValeur) {
    const QString nom = ANom.toLower();
    if (nom == QLatin1String("atype")) {
        // A null value means "not chosen", which is distinct from 0, "every history":
        // StockerFiltres fills in a remembered type only while this is unset.
        if (!AValeur.isValid() || AValeur.isNull())
            atype.reset();
        else
            atype = AValeur.toInt();
    } else if (nom == QLatin1String("codecli")) {
        codecli = VarVersGuid(AValeur);
    } else if (nom == QLatin1String("codeart")) {
        codeart = VarVersGuid(AValeur);
    } else if (nom == QLatin1String("prix")) {
        Prix = AValeur.toDouble();
    } else {
        TBasekvSqlGridInfoParams::SetChamp(ANom, AValeur);
    }
}

// The price is the one field that can be read back by name; asking for another raises, even for
// those SetChamp accepts.
QVariant TListePrixInfoParams::Champ(const QString &ANom) const {
    if (ANom.compare(QLatin1String("prix"), Qt::CaseInsensitive) == 0)
        return Prix;
    throw Exception(
        QStringLiteral("Erreur interne : les paramètres de la fenêtre n'ont pas de champ « %1 »").arg(ANom));
}

// Gathers every filter of the list into the JSON argument of the statement. An unset type goes out
// as 0, the same as "every history", and the period is sent both as its two dates and as its
// period code.
IKvPgJsonParamsPtr ParametreHistoriquePrix(const TListePrixInfoParams &p) {
    IKvPgJsonParamsPtr j = TKvPgJsonParams::New();
    j->Add(QStringLiteral("type"), kjtInteger, int32_t(p.atype.value_or(0)))
        .Add(QStringLiteral("codeart"), kjtGuid, p.codeart)
        .Add(QStringLiteral("codecli"), kjtGuid, p.codecli)
        .Add(QStringLiteral("catfact"), kjtGuid, p.CodeCat())
        .Add(QStringLiteral("datedeb"), kjtDateTime, double(p.Datedeb))
        .Add(QStringLiteral("datefin"), kjtDateTime, double(p.DateFin))
        .Add(QStringLiteral("codeperiode"), kjtGuid, p.CodePeriode());
    return j;
}

// ---------------------------------------------------------------------------------------------
// Frame

TFrKvListePrix::TFrKvListePrix(QWidget *aOwner)
    : TFrBasekvSqlGrid(aOwner, InfoParamsClassOf<TListePrixInfoParams>()) {
    TKv7PgSqlGridView *v = view();
    v->SetKeyFieldName(QStringLiteral("id"));
    v->SetSQL(Lignes(SqlListe));
    // ABulle must point to a string, because its first character is tested: pass "" for no hint,
    // never a null pointer. AFormat may be null; when given, it also aligns the column to the
    // right, as suits amounts and quantities.
    auto colonne = [v](const char *AChamp, const char *ATitre, bool AVisible, const char *ABulle,
                       const char *AFormat = nullptr) {
        TGridColumn *c = v->CreateColumn();
        c->SetName(v->objectName() + QLatin1String(AChamp));
        c->SetCaption(QString::fromUtf8(ATitre));
        c->SetVisible(AVisible);
        c->SetHeaderAlignment(TGridAlign::Center);
        if (*ABulle)
            c->SetHeaderHint(QString::fromUtf8(ABulle));
        if (AFormat) {
            c->SetDisplayFormat(QLatin1String(AFormat));
            c->SetAlignment(TGridAlign::Right);
        }
        return c;
    };
    FitemKey = colonne("id", "CODE", false, "");
    FitemKey->SetVisibleForCustomization(false);
    // Nobody sees these two columns, but EditDocClick takes the document and the article to open
    // from them.
    for (const char *cle : {"CODEFACT_ID", "CODEART_ID"})
        colonne(cle, "", false, "")->SetVisibleForCustomization(false);
    colonne("CODECLIENT", "Code tièrs", false, "Code du client ou fournissseurs");
    colonne("RAISONSOCIALE", "Raison sociale", true, "Nom du tièrs")->SetWidth(240);
    colonne("ADRESSE", "Adresse", false, "");
    colonne("NUMFACT", "No pièce", true, "Numéro de la facture")->SetWidth(110);
    TGridColumn *date = colonne("DATEFACT", "Date", true, "Date de la facture");
    date->SetEditorKind(TGridEditorKind::Date);
    date->SetWidth(100);
    colonne("REMISE", "Remise doc", true, "Remise globale sur la facture", "#,0.00");
    colonne("MONTANTHT", "Tht Fact", false, "Montant ht de la facture", "#,0.00");
    colonne("QUANTITE", "Quantité", true, "Quantité facturée", "#,0.###");
    colonne("PRIXUHT", "Prix", true, "", "#,0.00");
    colonne("QUANTGRATUITE", "Qt gratuite", true, "", "#,0.###");
    // Read by this pointer: "Prix" is also the caption of PRIXUHT.
    FColPrix = colonne("PRIX", "Prix remise", true, "Prix remisé", "#,0.00");
    for (TGridColumn *c :
         {v->ColByName(QStringLiteral("REMISE")), v->ColByName(QStringLiteral("QUANTITE")),
          v->ColByName(QStringLiteral("PRIXUHT")), v->ColByName(QStringLiteral("QUANTGRATUITE")), FColPrix})
        c->SetWidth(100);
    for (const auto &[f, fmt] : {std::pair{"PRIX", "#,0.00"}, std::pair{"REMISE", "#,0.00"},
                                 std::pair{"MONTANTHT", "#,0.00"}, std::pair{"PRIXUHT", "#,0.00"},
                                 std::pair{"QUANTITE", "#,0.###"}, std::pair{"QUANTGRATUITE", "#,0.###"}}) {
        TGridColumn *c =
            QLatin1String(f) == QLatin1String("PRIX") ? FColPrix : v->ColByName(QLatin1String(f));
        // Each of the six figures is summed twice, once for the whole list and once per group, in
        // the same format as its cells.
        c->SetFooterSummary(TGridSummaryKind::Sum, QLatin1String(fmt));
        c->SetGroupFooterSummary(TGridSummaryKind::Sum, QLatin1String(fmt));
    }
    TGridOptionsData &d = v->OptionsData();
    d.Editing = false;
    d.Inserting = false;
    d.Deleting = false;
    d.Appending = false;
    // The totals set above need the footer band, which is switched on before OptionsChanged
    // applies the options.
    v->OptionsView().Footer = true;
    v->OptionsChanged();

    // Filters.
    FPanneau = GrpRoot()->AddGroup(QStringLiteral("grpFiltrage"), QStringLiteral("Panneau de filtrage"), 1);
    FPanneau->SetDirection(ldHorizontal);
    FPanneau->SetButtonsVisible(true);
    TLayoutControl *lc = LayoutBase();
    // The date items are made by the list frame; they are moved and not rebuilt, so they keep
    // their editors. Coming first, they lead the panel. A layout without them is accepted and
    // simply skipped.
    if (TLayoutItem *deb = lc->FindItem(QStringLiteral("itmDateDeb"))) {
        deb->Parent()->MoveTo(deb, FPanneau);
        deb->SetCaption(QStringLiteral("Période"));
    }
    if (TLayoutItem *fin = lc->FindItem(QStringLiteral("ItmDateFin")))
        fin->Parent()->MoveTo(fin, FPanneau);
    FTypefactCombo = new TKvComboBox(this);
    FTypefactCombo->setObjectName(QStringLiteral("TypefactCombo"));
    FTypefactCombo->setToolTip(QStringLiteral("Type de document achat / vente"));
    FTypefactCombo->SetTextHint(QStringLiteral("Type document"));
    // The position stands for the type, position 0 being type 1 and position 1 type 2.
    // CreateFrame, StockerFiltres and TypefactComboClick all count on this order, so an entry
    // inserted here shifts their meaning. The third entry is added by CreateFrame.
    FTypefactCombo->AddItem(QStringLiteral("1. Historique vente"));
    FTypefactCombo->AddItem(QStringLiteral("2. Historique achat"));
    FPanneau->AddItem(QStringLiteral("itmTypefact"), FTypefactCombo, QStringLiteral("Type"));
    FCatfactcombo =
        Choix(this, "Catfactcombo", "CATEGORIE", "Choisir une catégorie des documents achats ventes",
              "Catégorie document", SqlCategories, {{"CATEGORIE", "Catégorie", true}});
    FPanneau->AddItem(QStringLiteral("itmCatfact"), FCatfactcombo, QStringLiteral("Document"));
    FClients = Choix(this, "Clients", "RAISONSOCIALE", "Choisir un tièrs pour voir ces documents ",
                     "Choix d'un tièrs", SqlTiers,
                     {{"RAISONSOCIALE", "Tiers", true},
                      {"CATEGORIE", "Catégorie", false},
                      {"CODECLIENT", "Code", false},
                      {"ADRESSE", "Adresse", false},
                      {"VILLE", "Ville", false}});
    FPanneau->AddItem(QStringLiteral("itmClients"), FClients, QStringLiteral("Tiers"));
    FArticles = Choix(this, "Articles", "DESIGNATION",
                      "Choisir un article pour voir les documents qui le contiennent", "Choix d'un article",
                      SqlArticles,
                      {{"CODEARTICLE", "Code", true},
                       {"DESIGNATION", "Désignation", true},
                       {"UNITE", "U", true},
                       {"CATEGORIE", "Catégorie", false},
                       {"REFERENCE", "Référence", false}});
    FPanneau->AddItem(QStringLiteral("itmArticles"), FArticles, QStringLiteral("Articles"));

    FTypefactCombo->OnEditValueChanged = [this](QObject *) {
        TraiterAction([this] { TypefactComboClick(); });
    };
    SurChoix(FCatfactcombo, [this](bool e) { CatfactcomboPropertiesSelectRecord(e); });
    SurChoix(FClients, [this](bool e) { ClientsPropertiesSelectRecord(e); });
    SurChoix(FArticles, [this](bool e) { ArticlesPropertiesSelectRecord(e); });

    // Bar: "Editer" first; the list frame's export, print and detail buttons are not offered here.
    FEditDoc = new TBarButton(dxBarManager(), QStringLiteral("EditDoc"));
    FEditDoc->SetCaption(QStringLiteral("Editer"));
    FEditDoc->SetHint(QStringLiteral("Editer le document de la ligne"));
    FEditDoc->OnClick = [this](QObject *) { TraiterAction([this] { EditDocClick(); }); };
    mainbar()->AddItem(FEditDoc, true);
    for (const char *n : {"PrintView", "ExportCsv", "ExportToExcel"})
        if (TBarItem *b = dxBarManager()->ItemByName(QLatin1String(n)))
            b->SetVisible(ivNever);
    QMenu *menu = PopupMenu();
    // The menu entry copies the button's caption, so the caption has to be set first. It clicks
    // the button instead of calling the handler, which leaves a single path for both.
    auto *editer = new QAction(FEditDoc->Caption(), menu);
    connect(editer, &QAction::triggered, this, [this] { FEditDoc->Click(); });
    // A null position makes Qt append the action, which covers an empty menu; otherwise the entry
    // goes to the top.
    menu->insertAction(menu->actions().isEmpty() ? nullptr : menu->actions().first(), editer);
}

void TFrKvListePrix::LoadParams() {
    // Shared by the three combos and read at each run, so their lists follow the type chosen at
    // that time; an unset type is bound as 0 and offers everything.
    auto atype = [this](TKvPgSql &q) {
        q.ParamByName(QStringLiteral("atype"))->SetAsInteger(InfoParams()->atype.value_or(0));
    };
    for (Tkv7ComboGrid *c : {FCatfactcombo, FClients, FArticles}) {
        c->Properties().ProcSqlParametres = atype;
        // Answers that the parameters have changed at every check, so rows loaded for one type are
        // not taken as valid for another.
        c->Properties().ProcCheckParamsChanged = [] { return true; };
    }
    view()->NeedParam([this](TKvPgSql &q) {
        ParametreHistoriquePrix(*InfoParams())->ApplyTo(&q, QStringLiteral("param"));
    });
}

void TFrKvListePrix::CreateFrame() {
    TFrBasekvSqlGrid::CreateFrame();
    {
        // Setting the widgets below changes their values, and TypefactComboClick gives up while a
        // data change is flagged. The braces end the guard before the first fill.
        const TDataChgGuard garde(CompteurDataChg());
        for (Tkv7ComboGrid *c : {FCatfactcombo, FClients, FArticles}) {
            c->Properties().SetDatabase(GetFactDatabase());
            c->Properties().SetKvPropStore(kvSt());
        }
        TListePrixInfoParams *p = InfoParams();
        // From here on the type is set, which the dereferences below rely on; a type chosen by the
        // caller or already restored is left alone.
        if (!p->atype)
            p->atype = 0;
        // The count is tested so that running CreateFrame again does not add the entry twice.
        if (FTypefactCombo->ItemCount() == 2)
            FTypefactCombo->AddItem(QStringLiteral("Tous les historiques"));
        // Turns the type into a position: 0 gives 2, 1 gives 0 and 2 gives 1. TypefactComboClick
        // does the reverse.
        FTypefactCombo->SetItemIndex(*p->atype == 0 ? 2 : *p->atype - 1);
        const std::tuple<Tkv7ComboGrid *, const char *, TGUID> presets[] = {
            {FClients, "itmClients", p->codecli},
            {FArticles, "itmArticles", p->codeart},
            {FCatfactcombo, "itmCatfact", p->CodeCat()}};
        for (const auto &[c, item, g] : presets) {
            TLayoutItem *it = LayoutBase()->FindItem(QLatin1String(item));
            // A hidden filter is not preset, but its value stays in the parameters and so still
            // goes into the JSON argument.
            if (it && it->Visible() && !g.IsEmpty())
                c->SetKeyFieldValue(GUIDToString(g));
        }
        FPremiereActualisation = true;
    }
    Actualiser(InfoParams()->Id());
}

// Refills the grid through the base's common steps. The preparation step sets the title, tidies
// the panel and highlights the filters in use; a type of 0 or unset counts as no filter.
void TFrKvListePrix::Actualiser(const TGUID &AId) {
    const TListePrixInfoParams *p = InfoParams();
    TEtapesRemplissage etapes;
    // The lambda holds references to locals of this method, so it may be called only until
    // RemplirGrille returns and must not be kept beyond that.
    etapes.Avant = [&] {
        SetTitleForm(QStringLiteral("Historique des prix"));
        MasquerGroupesVides(FPanneau);
        SurlignerFiltre(FTypefactCombo, p->atype.value_or(0) > 0);
        SurlignerFiltre(Datedeb(), p->Datedeb > 0);
        SurlignerFiltre(DateFin(), p->DateFin > 0);
        SurlignerFiltre(FCatfactcombo, !p->CodeCat().IsEmpty());
    };
    etapes.ColonneId = QStringLiteral("id");
    RemplirGrille(AId, QStringLiteral("TFrKvListePrix"), etapes);
}

void TFrKvListePrix::BoutonOk() {
    const int r = view()->FocusedRecordIndex();
    if (r >= 0) {
        const QVariant prix = view()->GetValueAtRecordIndex(FColPrix, r);
        bool ok = false;
        // The text is read with a point as decimal separator: "12.5" gives 12.5. A null, empty or
        // unreadable cell leaves ok false, so Prix keeps its former value instead of becoming 0.
        const double valeur = prix.isNull() ? 0 : prix.toString().trimmed().toDouble(&ok);
        if (ok)
            InfoParams()->Prix = valeur;
    }
    TFrBasekvSqlGrid::BoutonOk();
}

// Answers -1 when the date column is missing, so a caller must not use the result as an index
// unchecked.
int TFrKvListePrix::IndexColonneDate() {
    TGridColumn *c = view()->ColByName(QStringLiteral("DATEFACT"));
    return c ? c->Index() : -1;
}

// Saves the filters, or restores them when ARestore is true, after the base has dealt with its
// own. The type is remembered as the combo's position and not as its value, hence the conversion
// on the way back.
void TFrKvListePrix::StockerFiltres(bool ARestore) {
    TFrBasekvSqlGrid::StockerFiltres(ARestore);
    TListePrixInfoParams *p = InfoParams();
    p->codeart = FiltreListeGuid(QStringLiteral("codeart"), p->codeart, ARestore);
    p->codecli = FiltreListeGuid(QStringLiteral("codecli"), p->codecli, ARestore);
    int defaut = -1;
    if (ARestore) {
        // The combo's remembered position: item 2 is "every history".
        const int position = DefautFiltreListe(kvSt()->idx(3), QString());
        // Position 2 becomes type 0 and the others move up by one: 0 gives 1, 1 gives 2. With no
        // remembered position the default stays -1.
        if (position >= 0)
            defaut = position == 2 ? 0 : position + 1;
    } else {
        kvSt()->Setidx(3, FTypefactCombo->ItemIndex());
    }
    const std::optional<int> t = FiltreListeEntierOpt(
        QStringLiteral("atype"), p->atype ? std::optional<int>(*p->atype) : std::nullopt, ARestore, defaut);
    // Only an unset type is filled in, so one given by the caller wins over the remembered one.
    if (t && !p->atype)
        p->atype = *t;
}

void TFrKvListePrix::InscrireNotifications() {
    SubscribeEvents(this, THookRefreshWindow(this, &TFrBaseFiche::RecevoirEvenements),
                    InfoParams()->TypeOper().value_or(0), TGUID::Empty(), {6});
}

void TFrKvListePrix::TypefactComboClick() {
    if (flgDataChg())
        return;
    const int i = FTypefactCombo->ItemIndex();
    // No selection and the third entry both mean type 0; otherwise the type is the position plus
    // one.
    const int type = (i < 0 || i == 2) ? 0 : i + 1;
    TListePrixInfoParams *p = InfoParams();
    // Choosing the current type again stops here and spares a new query. An unset type is never
    // taken as equal, not even to 0.
    if (p->atype && *p->atype == type)
        return;
    p->atype = type;
    // The qualified name picks the base's form without argument; an unqualified call would look
    // first in this class, whose own override takes a GUID.
    TFrBaseFiche::Actualiser();
}

void TFrKvListePrix::ArticlesPropertiesSelectRecord(bool AEffacement) {
    // The member pointer tells the common routine which field of the parameters the choice goes
    // to, so the article and third-party filters share one path.
    ChoixGuid(FArticles, &TListePrixInfoParams::codeart, AEffacement);
}

void TFrKvListePrix::ClientsPropertiesSelectRecord(bool AEffacement) {
    ChoixGuid(FClients, &TListePrixInfoParams::codecli, AEffacement);
}

void TFrKvListePrix::CatfactcomboPropertiesSelectRecord(bool AEffacement) {
    ChoixCategorie(FCatfactcombo, AEffacement);
}

void TFrKvListePrix::EditDocClick() {
    const int r = view()->FocusedRecordIndex();
    if (r < 0)
        return;
    // A row without a document, such as one whose identifier is empty, opens nothing and raises no
    // message. The article is passed along with the document.
    const TGUID doc = view()->GetGuidByColName(QStringLiteral("CODEFACT_ID"), r);
    if (doc.IsEmpty())
        return;
    OpenDocument(doc, view()->GetGuidByColName(QStringLiteral("CODEART_ID"), r));
}

// Only the left button is handled. True is then returned even if EditDocClick found nothing to
// open, so the answer says that the click was taken, not that a document was opened.
bool TFrKvListePrix::OuvrirEnregistrement(int AButton) {
    if (AButton != Qt::LeftButton)
        return false;
    EditDocClick();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Window

TFoKvListePrix::TFoKvListePrix(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QStringLiteral("Liste des documents achats ventes"));
    // The wanted size passes through TailleDansEcran, so the window is fitted to the screen in use
    // and not forced to 1063 by 638.
    resize(TailleDansEcran(QSize(1063, 638)));
}

TFrBaseFicheClass TFoKvListePrix::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvListePrix>();
}

namespace {
// Binds the window and its parameters class to this GUID; callers that open the list by it depend
// on the value staying unchanged.
const TInscription gInscription([] {
    InscrireFenetre("{1D7F2CBC-2696-418A-9766-12F298BFE210}", FormeClasseOf<TFoKvListePrix>(),
                    InfoParamsClassOf<TListePrixInfoParams>(), true);
});
} // namespace
