/*
 * Shows the stock state of the articles of one stock category, with period, store, article and
 * brand filters, and opens the article or stock movement window of the focused row. The parameters
 * object is the shared state: filter handlers write into it and ask for a refresh, Actualiser then
 * picks the form of the statement, and LoadParams turns the same object into the JSON parameter of
 * the query. Initialisation must have settled the filters before CreateFrame runs the first
 * refresh. Code that moves a combo itself holds a TDataChgGuard, because the handlers give up
 * while flgDataChg is set. StockerFiltres saves the filters and restores them at a later opening.
 */
#include "stock/ListeStock.h"

#include "data/KvNotifications.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/DataChgGuard.h"
#include "framework/Formes.h"
#include "framework/FrameRoutines.h"
#include "framework/KindFilterCombos.h"
#include "framework/documents/FenetresDocuments.h"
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
#include "stock/FicheArticle.h"

#include <QtCore/QRegularExpression>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

namespace {

// The stock categories the group may not see (access without the value 8) give no row.
const char *const SqlStockTexte =
    "WITH params AS (SELECT CAST(:param AS jsonb) AS value),\r\n"
    "categories AS (\r\n"
    "  SELECT c.id, c.categorie, p.value FROM params p\r\n"
    "  JOIN catstock c ON c.id = CAST(nullif(p.value ->> 'catstock', '') AS uuid)\r\n"
    "  WHERE (velmor_runtime.dra_attrib('dra_catstock', c.id) & 8) = 8)\r\n"
    "SELECT c.id AS catstock_id, c.categorie AS catstock,\r\n"
    "       md5(concat_ws(':', c.id::text, r.codeart_id::text, r.codemark_id::text, r.lot_id::text))::uuid "
    "AS ligne_id,\r\n"
    "       r.*\r\n"
    "FROM categories c\r\n"
    "CROSS JOIN LATERAL CALETATSTOCK(c.value || jsonb_build_object('catstock', c.id)) r\r\n";

// Decimals are optional in quantities and fixed in amounts: 12 shows no decimals as a quantity and
// two as an amount, while 12.5 shows one and two.
const QString FormatQuantite = QStringLiteral("#,0.###");
const QString FormatMontant = QStringLiteral("#,0.00");

// The position in this table is the value kept in filtre and sent to the database, so the order is
// a contract with the stock function: inserting a line in the middle would shift the meaning of
// saved filters. Position 0 means no filter.
const char *const FiltresArticles[] = {"Tous les articles",
                                       "Stock non nul",
                                       "Mouvementés",
                                       "Mouvementés dans la période",
                                       "Non mouvementés dans la période",
                                       "Cimetière (non utilisés)"};

// Null and invalid values stay "not set", which the callers tell apart from 0: an unset value can
// still take a saved default, a 0 is a choice. Text that is not a number becomes 0, as toInt
// gives.
TOptionalInt EntierOpt(const QVariant &AValeur) {
    if (!AValeur.isValid() || AValeur.isNull())
        return std::nullopt;
    return AValeur.toInt();
}

// Bridges to the std::optional taken by the FiltreListe functions; an unset value stays unset
// rather than becoming 0.
std::optional<int> VersOpt(const TOptionalInt &v) {
    return v ? std::optional<int>(*v) : std::nullopt;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Parameters

TListeStockInfoParams::TListeStockInfoParams(IInfoParamsFrame *aFrame) : TBasekvSqlGridInfoParams(aFrame) {
    FCompoType = TCT_ARTICLE;
    FindexAccList = TSTRL_ETAT;
}

// The fields of this class are copied when the source is also a stock list; from another kind of
// parameters the base fields alone are taken and these keep their values. A field added to the
// class must be added here too, or it is lost when parameters are handed over.
void TListeStockInfoParams::assign(const TCustomInfoParams &info) {
    TBasekvSqlGridInfoParams::assign(info);
    if (const auto *p = dynamic_cast<const TListeStockInfoParams *>(&info)) {
        codecat = p->codecat;
        codemark = p->codemark;
        codelot = p->codelot;
        filtre = p->filtre;
        flgCarton = p->flgCarton;
        Fexpand = p->Fexpand;
        Compacter = p->Compacter;
    }
}

// The stock category alone decides: two sets of parameters with different periods, stores or
// article filters count as equal when their category is the same.
bool TListeStockInfoParams::Compare(const TCustomInfoParams &info) const {
    return info.CatStock() == CatStock();
}

// Names are matched without regard to case by lowering the incoming one, so the literals below
// must be written in lower case or they would never match. A name not found here goes to the base
// class with its original spelling.
void TListeStockInfoParams::SetChamp(const QString &ANom, const QVariant &AValeur) {
    const QString nom = ANom.toLower();
    if (nom == QLatin1String("codecat"))
        codecat = VarVersGuid(AValeur);
    else if (nom == QLatin1String("codemark"))
        codemark = VarVersGuid(AValeur);
    else if (nom == QLatin1String("codelot"))
        codelot = VarVersGuid(AValeur);
    else if (nom == QLatin1String("filtre"))
        filtre = EntierOpt(AValeur);
    else if (nom == QLatin1String("flgcarton"))
        flgCarton = EntierOpt(AValeur);
    else if (nom == QLatin1String("compacter"))
        Compacter = EntierOpt(AValeur);
    else if (nom == QLatin1String("expand"))
        Fexpand = EntierOpt(AValeur);
    else
        TBasekvSqlGridInfoParams::SetChamp(ANom, AValeur);
}

// Builds the one JSON document that the statement reads through :param. Its keys are read by name
// on the database side, so renaming one here silently drops that filter. Optional integers that
// are not set are sent as 0, which is the same as choosing no filter.
IKvPgJsonParamsPtr ParametreEtatStock(const TListeStockInfoParams &p) {
    IKvPgJsonParamsPtr j = TKvPgJsonParams::New();
    // The statement joins catstock on this key and turns an empty text into null, which matches no
    // category; a category is therefore needed to get rows.
    j->Add(QStringLiteral("catstock"), kjtGuid, p.CatStock())
        .Add(QStringLiteral("mag"), kjtGuid, p.mag())
        .Add(QStringLiteral("typeoper"), kjtInteger, int32_t(p.ParamTypeOper()))
        .Add(QStringLiteral("datedeb"), kjtDateTime, double(p.Datedeb))
        .Add(QStringLiteral("datefin"), kjtDateTime, double(p.DateFin))
        .Add(QStringLiteral("catart"), kjtGuid, p.codecat)
        .Add(QStringLiteral("carton"), kjtInteger, int32_t(p.flgCarton.value_or(0)))
        .Add(QStringLiteral("marque"), kjtGuid, p.codemark)
        .Add(QStringLiteral("lot"), kjtGuid, p.codelot)
        .Add(QStringLiteral("codeperiode"), kjtGuid, p.CodePeriode())
        .Add(QStringLiteral("filtre"), kjtInteger, int32_t(p.filtre.value_or(0)));
    return j;
}

// The lines are joined by CR LF, the separator on which the constructor and Actualiser split the
// text before giving it to the view.
QString SqlEtatStock() {
    return QString::fromUtf8(SqlStockTexte);
}

// Derives the statement to run by switching the function name. With a store and compact mode,
// CALETATSTOCK( becomes CALETATSTOCKMAG( and then CALETATSTOCKMAG_COMPACT(; with neither it stays
// as it is. The store form is not turned back here, so the caller must pass the starting statement
// each time and not the result of an earlier call.
QString SqlEtatStockPour(const QString &ASql, bool AMag, bool ACompact) {
    QString sql = ASql;
    if (AMag)
        sql.replace(QRegularExpression(QStringLiteral("\\bCALETATSTOCK\\("),
                                       QRegularExpression::CaseInsensitiveOption),
                    QStringLiteral("CALETATSTOCKMAG("));
    // An existing _COMPACT suffix is removed first. Without this step, a statement already in
    // compact form could not return to the detailed one when ACompact is false.
    const QRegularExpression compact(QStringLiteral("\\b(CALETATSTOCK|CALETATSTOCKMAG)_COMPACT\\("),
                                     QRegularExpression::CaseInsensitiveOption);
    sql.replace(compact, QStringLiteral("\\1("));
    // This runs after the store step, so it meets either name. The opening bracket in the pattern
    // keeps the shorter name from matching inside the longer one, and \1 puts back the name that
    // was found.
    if (ACompact)
        sql.replace(QRegularExpression(QStringLiteral("\\b(CALETATSTOCK|CALETATSTOCKMAG)\\("),
                                       QRegularExpression::CaseInsensitiveOption),
                    QStringLiteral("\\1_COMPACT("));
    return sql;
}

// ---------------------------------------------------------------------------------------------
// Construction

TFrKvListeStock::TFrKvListeStock(QWidget *aOwner)
    : TFrBasekvSqlGrid(aOwner, InfoParamsClassOf<TListeStockInfoParams>()) {
    TKv7PgSqlGridView *v = view();
    // An article can come back on several rows, one per brand or lot, so its id cannot be the key.
    // LIGNE_ID is a hash of the category, article, brand and lot ids, hence the same row has the
    // same key after a refresh.
    v->SetKeyFieldName(QStringLiteral("LIGNE_ID"));
    // CreateFrame reads this statement back from the view once the base creation is done, and
    // keeps it as the starting point of the refreshes.
    v->SetSQL(SqlEtatStock().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
    ConstruireColonnes();
    ConstruireFiltres();
    ConstruireBarre();
    // The handler already in place is copied into the lambda before being replaced, and is called
    // first. Assigning without this chaining would cut off the base class from focus changes.
    v->OnFocusedRecordChanged = [this, liste = v->OnFocusedRecordChanged](TGridTableView *s, int prev,
                                                                          int rec) {
        if (liste)
            liste(s, prev, rec);
        FocusChange();
    };
}

// Creates the columns first, then their totals, because the totals look the columns up by field
// name. The texts are UTF-8 literals, hence the fromUtf8 on captions and hints.
void TFrKvListeStock::ConstruireColonnes() {
    TKv7PgSqlGridView *v = view();
    // AVisible sets the initial display and AOffert says whether the user may bring the column in
    // through customization. With both false a column is purely technical.
    auto colonne = [v](const char *AChamp, const char *ATitre, bool AVisible, bool AOffert = true) {
        TGridColumn *c = v->CreateColumn();
        c->SetName(v->objectName() + QLatin1String(AChamp));
        c->SetCaption(QString::fromUtf8(ATitre));
        c->SetVisible(AVisible);
        c->SetVisibleForCustomization(AOffert);
        return c;
    };
    // A width of 0 means that the default width is kept.
    auto nombre = [](TGridColumn *c, const QString &AFormat, int ALargeur = 0) {
        c->SetDisplayFormat(AFormat);
        c->SetAlignment(TGridAlign::Right);
        if (ALargeur)
            c->SetWidth(ALargeur);
        return c;
    };
    // The technical columns are hidden and not offered, but the code reads them: FicheStock takes
    // the category, article and brand ids from the focused row, and Actualiser needs the position
    // of CODECAT_ID. Removing one because it is never displayed would break those calls.
    FitemKey = colonne("LIGNE_ID", "", false, false);
    for (const auto &[f, t] :
         {std::pair{"CATSTOCK_ID", ""}, std::pair{"CODEART_ID", ""}, std::pair{"CODEMARK_ID", ""},
          std::pair{"TYPEX", "TYPEX"}, std::pair{"CODECAT_ID", "CODECAT"}, std::pair{"LOT_ID", "LOT"},
          std::pair{"ABSMAG", "ABSMAG"}})
        colonne(f, t, false, false);
    colonne("CODEARTICLE", "Code", true)->SetWidth(108);
    colonne("DESIGNATION", "Désignation", true)->SetWidth(380);
    colonne("UNITE", "Unité", true);
    colonne("TYPEART", "Type", false)->SetHeaderHint(QStringLiteral("Type de l'article"));
    colonne("CATEGORIE", "Cat. Article", false);
    colonne("REFERENCE", "Référence", false);
    // Brand and lot are kept in fields because their visibility follows the expand option, not
    // just the user's choice.
    FColMarque = colonne("MARQUE", "Marque", false);
    FColLot = colonne("LOT", "Lot", false);
    for (const auto &[f, t] : {std::pair{"QUTCARTON", "Qt/carton"}, std::pair{"QUTSACHET", "Qt/sachet"},
                               std::pair{"QUTPALETTE", "Qt/palette"}})
        nombre(colonne(f, t, false), FormatQuantite);
    for (const auto &[f, t] : {std::pair{"STINIT", "St Init"}, std::pair{"ENTREE", "Entrée"}})
        nombre(colonne(f, t, true), FormatQuantite, 100);
    nombre(colonne("CESENTREE", "Ces Entrée", false), FormatQuantite);
    nombre(colonne("SORTIE", "Sortie", true), FormatQuantite, 100);
    nombre(colonne("CESSORTIE", "Ces Sortie", false), FormatQuantite);
    nombre(colonne("STFINAL", "St Final", true), FormatQuantite, 100);
    for (const auto &[f, t, h] :
         {std::tuple{"QTRESERVSOM", "Qt réservée", "Quantité réservée cumulée"},
          std::tuple{"STFINALAR", "St final AR", "Stock final après réservation"},
          std::tuple{"QTCOMMCLISOM", "Qt cmd cli cum", "Quantité commandée client cumulée"},
          std::tuple{"QTCOMMFOUSOM", "Qt cmd four cum", "Quantité commandée fournisseur cumulée"},
          std::tuple{"STPREVISION", "St prévisionnel", ""}}) {
        TGridColumn *c = nombre(colonne(f, t, false), FormatQuantite);
        // Tests the first character: an empty text in the table means that no hint is set.
        if (*h)
            c->SetHeaderHint(QString::fromUtf8(h));
    }
    struct TMontant {
        const char *Champ, *Titre, *Bulle;
        bool Achat, Visible;
    };
    // Achat marks the columns that reveal purchase prices or margins. CAHT, the turnover, is the
    // one line here without it, so it stays visible to users from whom purchase values are hidden.
    for (const TMontant &m :
         {TMontant{"VALINIT", "Val Init", "", true, false},
          TMontant{"VALENTREE", "Val Entrée", "", true, false},
          TMontant{"CESVALENTREE", "Ces Val entrée", "", true, false},
          TMontant{"VALSORTIE", "Val Sortie", "", true, false},
          TMontant{"CESVALSORTIE", "Ces Val Sortie", "", true, false},
          TMontant{"VALFINAL", "Val Final", "", true, true}, TMontant{"CUMP", "Cump", "", true, false},
          TMontant{"CAHT", "Vente", "Chiffre d'affaire de l'article", false, false},
          TMontant{"MARGE", "Marge", "Marge en valeur", true, false},
          TMontant{"ECART_VALORISATION", "Ecart de valorisation", "", true, false},
          TMontant{"VALEURSORTIE_CORRIGE", "Valeur sortie corrigée", "", true, false},
          TMontant{"MARGE_CORRIGEE", "Marge corrigée", "", true, false},
          TMontant{"PUACHAT", "Pu achat", "", true, false},
          TMontant{"CUACHAT", "Coùt U achat", "Coùt unitaire achat", true, false},
          TMontant{"PUADEVISE", "Pu A €", "", true, false}}) {
        TGridColumn *c = nombre(colonne(m.Champ, m.Titre, m.Visible), FormatMontant);
        if (*m.Bulle)
            c->SetHeaderHint(QString::fromUtf8(m.Bulle));
        // Tag 1 is how MasquerAchat recognises these columns. A new purchase or margin column
        // needs the tag too, otherwise it would remain on screen after the others are hidden.
        if (m.Achat)
            c->SetTag(1);
        if (QLatin1String(m.Champ) == QLatin1String("VALFINAL"))
            c->SetWidth(120);
    }
    // The percentage is tagged like the amounts since it also reveals the margin. It gets no total
    // below, as adding percentages of different articles has no meaning.
    TGridColumn *margep = nombre(colonne("MARGEP", "Marge %", false), QStringLiteral("#,0.00%"));
    margep->SetHeaderHint(QStringLiteral("Marge en %"));
    margep->SetTag(1);
    TGridColumn *stneg = colonne("STNEG", "St Nég", false);
    // The check box compares with the texts "1" and "0", the two values declared here as checked
    // and unchecked.
    stneg->SetEditorKind(TGridEditorKind::CheckBox);
    stneg->Properties().ValueChecked = QStringLiteral("1");
    stneg->Properties().ValueUnchecked = QStringLiteral("0");
    stneg->SetHeaderHint(QStringLiteral("Si stock negatif apparakit en rouge"));
    for (const auto &[f, t] : {std::pair{"ORDREMIN", "Ordre min"}, std::pair{"ORDREMAX", "Ordre max"}})
        nombre(colonne(f, t, false), QStringLiteral("#,0"));
    colonne("CATSTOCK", "Catégorie stock", true)->SetWidth(180);

    // The names must be those of columns created above, because the column found is used at once.
    for (const char *f : {"STINIT", "ENTREE", "CESENTREE", "SORTIE", "CESSORTIE", "STFINAL", "STFINALAR",
                          "QTCOMMCLISOM", "QTCOMMFOUSOM", "STPREVISION"}) {
        TGridColumn *c = v->ColByName(QLatin1String(f));
        c->SetFooterSummary(TGridSummaryKind::Sum, FormatQuantite);
        const QLatin1String n(f);
        // The cumulated orders and the forecast are summed in the grid footer but not in the group
        // footers, unlike the other quantities of this list.
        if (n != QLatin1String("QTCOMMCLISOM") && n != QLatin1String("QTCOMMFOUSOM") &&
            n != QLatin1String("STPREVISION"))
            c->SetGroupFooterSummary(TGridSummaryKind::Sum, FormatQuantite);
    }
    for (const char *f : {"VALINIT", "VALENTREE", "CESVALENTREE", "VALSORTIE", "CESVALSORTIE", "VALFINAL",
                          "CUMP", "CAHT", "MARGE"}) {
        TGridColumn *c = v->ColByName(QLatin1String(f));
        c->SetFooterSummary(TGridSummaryKind::Sum, FormatMontant);
        c->SetGroupFooterSummary(TGridSummaryKind::Sum, FormatMontant);
    }
    // The maximum of a 0/1 flag tells whether at least one row is negative: rows 0, 0 and 1 give
    // 1, rows 0 and 0 give 0. A sum would count the rows instead.
    stneg->SetFooterSummary(TGridSummaryKind::Max, QString());
    stneg->SetGroupFooterSummary(TGridSummaryKind::Max, QString());

    TGridOptionsData &d = v->OptionsData();
    // The rows are computed by a database function and not read from an editable table, so the
    // four ways of changing data are closed. The options are changed through references, hence the
    // call to OptionsChanged at the end to let the view take them into account.
    d.Editing = false;
    d.Inserting = false;
    d.Deleting = false;
    d.Appending = false;
    v->OptionsView().Footer = true;
    v->OptionsChanged();
}

// Builds the filter panel, then connects the handlers at the very end, so that adding the fixed
// lines of the article filter cannot start a refresh on a half-built frame.
void TFrKvListeStock::ConstruireFiltres() {
    TLayoutGroup *root = GrpRoot();
    FPanneau = root->AddGroup(QStringLiteral("grpFiltrage"), QStringLiteral("Panneau de filtrage"), 1);
    FPanneau->SetDirection(ldHorizontal);
    FPanneau->SetButtonsVisible(true);
    auto groupe = [this](const char *AName, const char *ACaption) {
        TLayoutGroup *g = FPanneau->AddGroup(QLatin1String(AName), QString::fromUtf8(ACaption));
        g->SetDirection(ldVertical);
        return g;
    };
    TLayoutGroup *periode = groupe("grpPeriode", "Période");
    TLayoutGroup *stock = groupe("grpStock", "Stock");
    TLayoutGroup *article = groupe("grpFiltreArticle", "Filtre article");
    TLayoutGroup *formats = groupe("grpFormats", "Format/Marque");
    TLayoutControl *lc = LayoutBase();
    // The two date editors already exist in the layout; they are moved beside the other filters,
    // not created again. A name that is not found is passed over.
    for (const char *n : {"itmDateDeb", "ItmDateFin"})
        if (TLayoutItem *i = lc->FindItem(QLatin1String(n)))
            i->Parent()->MoveTo(i, periode);

    auto combo = [this](const char *AName) {
        auto *c = new TKvComboBox(this);
        c->setObjectName(QLatin1String(AName));
        return c;
    };
    FCatstock = combo("Catstock");
    FItmCatstock = stock->AddItem(QStringLiteral("itmCatstock"), FCatstock, QStringLiteral("Stk"));
    FMagasin = combo("Magasin");
    stock->AddItem(QStringLiteral("itmMagasin"), FMagasin, QStringLiteral("Magasins"));
    Fartdepot = combo("artdepot");
    stock->AddItem(QStringLiteral("itmartdepot"), Fartdepot, QStringLiteral("Dépot"));

    FType_article = combo("Type_article");
    article->AddItem(QStringLiteral("itmType_article"), FType_article, QStringLiteral("Type"));
    FQtCarton = new QPushButton(this);
    FQtCarton->setObjectName(QStringLiteral("QtCarton"));
    article->AddItem(QStringLiteral("itmQtCarton"), FQtCarton)->SetShowCaption(false);
    Fcatarticle = combo("catarticle");
    article->AddItem(QStringLiteral("itmcatarticle"), Fcatarticle, QStringLiteral("Cat. article"));
    FFiltre_articles = combo("Filtre_articles");
    // Lines are added in table order, so the index of the combo can be used directly as the value
    // of filtre.
    for (const char *f : FiltresArticles)
        FFiltre_articles->AddItem(QString::fromUtf8(f));
    FFiltre_articles->setToolTip(QStringLiteral("Filtrer les articles par rapport au mouvent de stock"));
    article->AddItem(QStringLiteral("itmFiltre_articles"), FFiltre_articles, QStringLiteral("Filtre"));

    FEclater_formats = new TKvCheckBox(this);
    FEclater_formats->setObjectName(QStringLiteral("Eclater_formats"));
    FEclater_formats->setText(QStringLiteral("Rendre visible  les formats / marques"));
    FItmEclater = formats->AddItem(QStringLiteral("itmEclater_formats"), FEclater_formats);
    FItmEclater->SetShowCaption(false);
    FMarque = combo("Marque");
    FItmMarque = formats->AddItem(QStringLiteral("itmMarque"), FMarque, QStringLiteral("Marques"));

    // From here on, any change of a combo's value reaches its handler, including one made by code.
    // Code that fills or moves these controls must hold a TDataChgGuard for its handler to ignore
    // the change.
    FCatstock->OnEditValueChanged = [this](QObject *) { TraiterAction([this] { CatstockChange(); }); };
    FMagasin->OnEditValueChanged = [this](QObject *) { TraiterAction([this] { MagasinChange(); }); };
    Fartdepot->OnEditValueChanged = [this](QObject *) { TraiterAction([this] { artdepotChange(); }); };
    FType_article->OnEditValueChanged = [this](QObject *) {
        TraiterAction([this] { Type_articleChange(); });
    };
    Fcatarticle->OnEditValueChanged = [this](QObject *) { TraiterAction([this] { catarticleChange(); }); };
    FFiltre_articles->OnEditValueChanged = [this](QObject *) {
        TraiterAction([this] { Filtre_articlesChange(); });
    };
    FEclater_formats->OnEditValueChanged = [this](QObject *) {
        TraiterAction([this] { Eclater_formatsChange(); });
    };
    FMarque->OnEditValueChanged = [this](QObject *) { TraiterAction([this] { MarqueChange(); }); };
    connect(FQtCarton, &QPushButton::clicked, this, [this] { TraiterAction([this] { QtCartonClick(); }); });
}

void TFrKvListeStock::ConstruireBarre() {
    TBarManager *bm = dxBarManager();
    // Takes the handler as a member function pointer and wraps it in TraiterAction. A button whose
    // action needs an argument passes nullptr and must have its OnClick replaced right after
    // creation, as the two stock buttons do.
    auto bouton = [&](const char *AName, const char *ACaption, QKeyCombination AShortCut, bool AGroupe,
                      void (TFrKvListeStock::*AHandler)()) {
        auto *b = new TBarButton(bm, QLatin1String(AName));
        b->SetCaption(QString::fromUtf8(ACaption));
        b->SetShortCut(AShortCut.toCombined());
        b->OnClick = [this, AHandler](QObject *) {
            TraiterAction([this, AHandler] { (this->*AHandler)(); });
        };
        mainbar()->AddItem(b, AGroupe);
        return b;
    };
    const auto ctrlAlt = Qt::CTRL | Qt::ALT;
    FBtFicheArticle =
        bouton("BtFicheArticle", "Article", ctrlAlt | Qt::Key_A, true, &TFrKvListeStock::BtFicheArticleClick);
    FbtCompacter =
        bouton("btCompacter", "Compacter", ctrlAlt | Qt::Key_G, true, &TFrKvListeStock::btCompacterClick);
    // As a checked button it carries its own state, which btCompacterClick reads through Down().
    FbtCompacter->SetButtonStyle(bsChecked);
    FbtCompacter->SetHint(QStringLiteral("Grouper les articles par lots ou marques"));
    FBtFicheStock = bouton("BtFicheStock", "Stock", ctrlAlt | Qt::Key_S, true, nullptr);
    // The two stock buttons share one method: false opens the movements without a store, true with
    // the store chosen in the filter.
    FBtFicheStock->OnClick = [this](QObject *) { TraiterAction([this] { FicheStock(false); }); };
    FBtStockMag = bouton("BtStockMag", "Stock mag", ctrlAlt | Qt::Key_M, false, nullptr);
    FBtStockMag->OnClick = [this](QObject *) { TraiterAction([this] { FicheStock(true); }); };

    // The entry that is first now is remembered before anything is inserted. The four new entries
    // each go in front of it, so they end up above the existing menu in the order of the bar. With
    // an empty menu the pointer is null, insertAction appends, and no separator is needed.
    QMenu *menu = PopupMenu();
    QAction *premiere = menu->actions().isEmpty() ? nullptr : menu->actions().first();
    for (TBarButton *b : {FBtFicheArticle, FbtCompacter, FBtFicheStock, FBtStockMag}) {
        auto *a = new QAction(b->Caption(), menu);
        // The menu entry clicks the bar button instead of calling the handler, so both ways share
        // the same wrapping and the same button state.
        connect(a, &QAction::triggered, this, [b] { b->Click(); });
        menu->insertAction(premiere, a);
    }
    if (premiere)
        menu->insertSeparator(premiere);
}

// ---------------------------------------------------------------------------------------------
// Creation

void TFrKvListeStock::Initialisation() {
    TListeStockInfoParams *p = InfoParams();
    // An operation type that is missing or 0 is replaced by 207. This comes before the base
    // initialisation and the filling of the combos, which depends on the type.
    if (p->TypeOper() && *p->TypeOper() == 0)
        p->SetTypeOper(207);
    else if (!p->TypeOper())
        p->SetTypeOper(207);
    TFrBasekvSqlGrid::Initialisation();
    // Held to the end of the method: each combo filled below changes value, and without the guard
    // each change would run its handler and ask for a refresh.
    const TDataChgGuard garde(CompteurDataChg());
    const int typeOper = p->TypeOper().value_or(207);
    // The type asked for is turned into a line of the combo, then read back from that line, so the
    // parameters hold the type that is really shown.
    const int index = RemplirComboTypesArticles(FType_article, p->TypeX().value_or(0), typeOper);
    p->SetTypeX(TypexCombo(FType_article, index));
    // With six lines in the combo, the values 1 to 5 select their own line; unset, 0, negative or
    // larger values select the first one.
    if (p->filtre.value_or(0) > 0 && *p->filtre < FFiltre_articles->ItemCount())
        FFiltre_articles->SetItemIndex(*p->filtre);
    else
        FFiltre_articles->SetItemIndex(0);
    // Gives the position saved at an earlier closing as a default. The slot numbers must be those
    // written by StockerFiltres: 3 for the category, 8 for the article category, 9 for the depot
    // and 0xB for the store.
    auto defaut = [this](int ASlot, const char *AName) {
        return DefautFiltreListe(kvSt()->idx(ASlot), QLatin1String(AName));
    };
    p->codecat =
        infostock.remplissage_CatArticle(Fcatarticle, defaut(8, "codecat"), p->codecat, typeOper, true);
    // Passes -1 because no position is saved for brands; the current codemark alone guides the
    // choice.
    p->codemark = infostock.remplissage_Marques(FMarque, -1, p->codemark, true);
    p->SetCatStock(infostock.remplissage_catstock(FCatstock, defaut(3, "catstock"), p->CatStock(), false));
    // The query needs a category, so when neither the parameters nor the saved position select
    // one, the first line is taken and written back to the parameters. If the combo is empty,
    // nothing is chosen.
    if (FCatstock->ItemIndex() < 0 && FCatstock->ItemCount() > 0) {
        FCatstock->SetItemIndex(0);
        p->SetCatStock(GetComboItemGuid(FCatstock, 0));
    }
    p->Setmag(infostock.remplissage_Magasin(FMagasin, defaut(0xB, "mag"), p->mag(), true));
    p->SetArtDepot(infostock.remplissage_Depots(Fartdepot, defaut(9, "artdepot"), p->ArtDepot(), true));
    // The unit is kept up to 3 and goes back to 0 above: 3 stays, 4 becomes 0. This protects the
    // list from an out-of-range value in saved filters.
    if (p->flgCarton.value_or(0) > 3)
        p->flgCarton = 0;
}

void TFrKvListeStock::CreateFrame() {
    TFrBasekvSqlGrid::CreateFrame();
    TListeStockInfoParams *p = InfoParams();
    // The condition names the column by its caption, so changing the caption "St Nég" in
    // ConstruireColonnes means changing this text as well.
    AddConditinalFormatting(QStringLiteral("[St Nég]<>0"), QStringLiteral("red"));
    // Read after the base creation, so that a statement replaced during it is the one kept.
    // Actualiser derives the store and compact forms from this copy and never writes to it.
    FsqlStock = view()->GetSQL().join(QStringLiteral("\r\n"));
    {
        const TDataChgGuard garde(CompteurDataChg());
        // Compact mode groups lots or brands. Where neither is in use, the parameter is forced to
        // 0 as well as the button hidden; otherwise a saved 1 would keep calling the compact
        // function with no visible way to leave it.
        if (infostock.TestLot() || infostock.TestMarque()) {
            FbtCompacter->SetDown(p->Compacter.value_or(0) == 1);
        } else {
            p->Compacter = 0;
            FbtCompacter->SetVisible(ivNever);
        }
        FEclater_formats->setChecked(p->expand());
        MontrerUnite();
    }
    FPremiereActualisation = true;
    Actualiser(p->Id());
}

// Brings the unit button in line with the current parameter. The first argument is false and the
// result is dropped, so the unit is not changed here; QtCartonClick passes true and stores the
// result.
void TFrKvListeStock::MontrerUnite() {
    TInfoUniteCarton u;
    u.flgCarton = InfoParams()->flgCarton.value_or(0);
    u.button = FQtCarton;
    BasculerUniteQuantite(false, u);
}

// ---------------------------------------------------------------------------------------------
// Refresh

void TFrKvListeStock::AppliquerVisibiliteFiltres() {
    TListeStockInfoParams *p = InfoParams();
    // A category combo with a single line offers no choice and is disabled.
    if (FItmCatstock->Visible())
        FCatstock->setEnabled(FCatstock->ItemCount() > 1);
    FBtStockMag->SetVisible(infostock.flgMag ? ivAlways : ivNever);
    // Brand filters need brands to be in use at all, and then the flag of the chosen category
    // decides. A category absent from the list leaves the general answer, true, in place.
    bool formats = infostock.TestMarque();
    if (formats)
        for (const TInfoCatStock &c : infostock.InfoCatstock)
            if (c.catstock == p->CatStock())
                formats = c.flgMark;
    FItmEclater->SetVisible(formats);
    FItmMarque->SetVisible(formats && p->expand());
    // When the brand controls are hidden, the expand option is dropped too; otherwise a check box
    // out of sight would keep the brand and lot columns displayed. The guard stops the unchecking
    // from starting another refresh in the middle of this one.
    if (!formats) {
        p->Fexpand = 0;
        const TDataChgGuard garde(CompteurDataChg());
        FEclater_formats->setChecked(false);
    }
    // This only hides. With expand on, the columns are left as they are, so one that the user has
    // removed does not come back at each refresh; showing them is the work of
    // Eclater_formatsChange.
    if (!p->expand())
        for (TGridColumn *col : {FColMarque, FColLot})
            col->SetVisible(false);
    // Comes last because the items' visibility, on which an empty group depends, has just been set
    // above.
    MasquerGroupesVides(FPanneau);
}

void TFrKvListeStock::SurlignerFiltres() {
    const TListeStockInfoParams *p = InfoParams();
    SurlignerFiltre(Datedeb(), p->Datedeb > 0);
    SurlignerFiltre(DateFin(), p->DateFin > 0);
    SurlignerFiltre(FCatstock, !p->CatStock().IsEmpty());
    SurlignerFiltre(Fcatarticle, !p->codecat.IsEmpty());
    SurlignerFiltre(FMagasin, !p->mag().IsEmpty());
    SurlignerFiltre(Fartdepot, !p->ArtDepot().IsEmpty());
    SurlignerFiltre(FType_article, p->TypeX().value_or(0) > 0);
    SurlignerFiltre(FFiltre_articles, p->filtre.value_or(0) > 0);
    SurlignerFiltre(FMarque, FMarque->ItemIndex() > 0);
}

// Hands RemplirGrille a step to run before the query and one to run after it. The first captures
// local variables by reference, so these steps are valid only for the duration of this call.
void TFrKvListeStock::Actualiser(const TGUID &AId) {
    const TListeStockInfoParams *p = InfoParams();
    TEtapesRemplissage etapes;
    etapes.Avant = [&] {
        AppliquerVisibiliteFiltres();
        // Starts from the kept statement, not from the one in the view. After a store has been
        // chosen and then cleared, this is what brings CALETATSTOCK back in place of
        // CALETATSTOCKMAG. The built-in statement serves while no copy has been kept.
        const QString sql = SqlEtatStockPour(FsqlStock.isEmpty() ? SqlEtatStock() : FsqlStock,
                                             !p->mag().IsEmpty(), p->Compacter.value_or(0) == 1);
        view()->SetSQL(sql.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
        SurlignerFiltres();
    };
    etapes.Apres = [this] { AppliquerDroitsBarre(view()->ColByName(QStringLiteral("CODECAT_ID"))->Index()); };
    // AId is an article id while the key of the view is LIGNE_ID, so the column in which to look
    // for it must be named. FocusChange stores the same kind of id.
    etapes.ColonneId = QStringLiteral("CODEART_ID");
    RemplirGrille(AId, QStringLiteral("TFrKvListeStock"), etapes);
}

// The callback reads the parameters when it is called and not when it is registered, so a filter
// changed later is taken into account. The name "param" must match :param in the statement.
void TFrKvListeStock::LoadParams() {
    view()->NeedParam(
        [this](TKvPgSql &q) { ParametreEtatStock(*InfoParams())->ApplyTo(&q, QStringLiteral("param")); });
}

void TFrKvListeStock::InscrireNotifications() {
    SubscribeEvents(this, THookRefreshWindow(this, &TFrBaseFiche::RecevoirEvenements),
                    InfoParams()->TypeOper().value_or(0), TGUID::Empty(), {0, 9});
}

// Works on the tag set in ConstruireColonnes. Hiding alone would not be enough: the column is also
// withdrawn from customization, or the user could bring it back.
void TFrKvListeStock::MasquerAchat() {
    TKv7PgSqlGridView *v = view();
    for (int i = 0; i < v->ColumnCount(); ++i) {
        TGridColumn *c = v->Columns(i);
        if (c->Tag() == 1) {
            c->SetVisible(false);
            c->SetVisibleForCustomization(false);
        }
    }
}

// Moves the combo without touching the parameters or refreshing: the guard silences MagasinChange.
// An id that is not among the lines leaves the selection unchanged, and a call made before the
// combo exists does nothing.
void TFrKvListeStock::SetMag(const TGUID &AMag) {
    if (!FMagasin)
        return;
    const TDataChgGuard garde(CompteurDataChg());
    for (int i = 0; i < FMagasin->ItemCount(); ++i)
        if (GetComboItemGuid(FMagasin, i) == AMag) {
            FMagasin->SetItemIndex(i);
            break;
        }
}

// One method for both directions: ARestore true reads the saved filters into the parameters, false
// writes them. The same calls name each filter once, so the saved and restored names cannot drift
// apart.
void TFrKvListeStock::StockerFiltres(bool ARestore) {
    TFrBasekvSqlGrid::StockerFiltres(ARestore);
    TListeStockInfoParams *p = InfoParams();
    // On restoring, -1 stands for "no value" and the position saved in slot 5 is the default. The
    // result is taken only if it is not negative and the option is still unset, so a window opened
    // with an explicit expand keeps it.
    const int expand = FiltreListeEntier(QStringLiteral("expand"), ARestore ? -1 : (p->expand() ? 1 : 0),
                                         ARestore, DefautFiltreListe(kvSt()->idx(5), QString()));
    if (ARestore && !p->Fexpand && expand >= 0)
        p->Fexpand = expand ? 1 : 0;
    const std::optional<int> typex =
        FiltreListeEntierOpt(QStringLiteral("TypeX"), VersOpt(p->TypeX()), ARestore, -1);
    // The setter is called only when the value really differs, or when none was set.
    if (typex && (!p->TypeX() || *p->TypeX() != *typex))
        p->SetTypeX(*typex);
    p->codecat = FiltreListeGuid(QStringLiteral("codecat"), p->codecat, ARestore);
    p->codemark = FiltreListeGuid(QStringLiteral("codemark"), p->codemark, ARestore);
    p->codelot = FiltreListeGuid(QStringLiteral("codelot"), p->codelot, ARestore);
    // The slot default is used when restoring; when saving, -1 is passed. An empty result leaves
    // the parameter as it was, so "not set" is not turned into 0.
    auto entier = [&](const char *ANom, TOptionalInt &AValeur, int ASlot) {
        const std::optional<int> r =
            FiltreListeEntierOpt(QLatin1String(ANom), VersOpt(AValeur), ARestore,
                                 ARestore ? DefautFiltreListe(kvSt()->idx(ASlot), QString()) : -1);
        if (r)
            AValeur = *r;
    };
    // Slots 4, 6 and 0xC must stay the ones written below for the same three filters.
    entier("filtre", p->filtre, 4);
    entier("flgCarton", p->flgCarton, 6);
    entier("Compacter", p->Compacter, 0xC);
    if (!ARestore) {
        // The positions of the combos, defaults of the next opening while the filters hold none.
        kvSt()->Setidx(3, FCatstock->ItemIndex());
        // Slots 4, 5, 6 and 0xC hold the value itself, not the line of a combo, and are read back
        // as such at the top of this method.
        kvSt()->Setidx(4, p->filtre.value_or(0));
        kvSt()->Setidx(5, p->expand() ? 1 : 0);
        kvSt()->Setidx(6, p->flgCarton.value_or(0));
        kvSt()->Setidx(8, Fcatarticle->ItemIndex());
        kvSt()->Setidx(9, Fartdepot->ItemIndex());
        kvSt()->Setidx(0xA, FType_article->ItemIndex());
        kvSt()->Setidx(0xB, FMagasin->ItemIndex());
        kvSt()->Setidx(0xC, p->Compacter.value_or(0));
    }
}

// ---------------------------------------------------------------------------------------------
// Filters

void TFrKvListeStock::CatstockChange() {
    // Returns early while code is moving the combos. An empty category is refused because the
    // query needs one, and choosing the current category again does not run the query a second
    // time.
    if (flgDataChg())
        return;
    const int i = FCatstock->ItemIndex();
    if (i < 0)
        return;
    const TGUID g = GetComboItemGuid(FCatstock, i);
    if (g.IsEmpty() || g == InfoParams()->CatStock())
        return;
    InfoParams()->SetCatStock(g);
    // The class name is required: the Actualiser taking an id, declared in this class, hides the
    // version of the base without arguments.
    TFrBaseFiche::Actualiser();
}

void TFrKvListeStock::MagasinChange() {
    if (flgDataChg())
        return;
    // An empty id here is a real choice, no store: it makes the next refresh use the function
    // without stores.
    InfoParams()->Setmag(GetComboGuid(FMagasin));
    TFrBaseFiche::Actualiser();
}

void TFrKvListeStock::artdepotChange() {
    if (flgDataChg())
        return;
    InfoParams()->SetArtDepot(GetComboGuid(Fartdepot));
    TFrBaseFiche::Actualiser();
}

void TFrKvListeStock::Type_articleChange() {
    if (flgDataChg())
        return;
    TListeStockInfoParams *p = InfoParams();
    // The type is set before ParamTypeOper is read, so that the article categories are refilled
    // for the new type.
    p->SetTypeX(TypexCombo(FType_article, FType_article->ItemIndex()));
    {
        // Refilling the category combo changes its value. The guard keeps catarticleChange quiet,
        // so there is one refresh, at the end, with type and category both up to date.
        const TDataChgGuard garde(CompteurDataChg());
        const int code = p->ParamTypeOper();
        p->codecat = infostock.remplissage_CatArticle(Fcatarticle, -1, p->codecat, code, true);
    }
    TFrBaseFiche::Actualiser();
}

void TFrKvListeStock::QtCartonClick() {
    // No test of flgDataChg here, since this comes from a click on the button and not from a
    // change of value made by code.
    TInfoUniteCarton u;
    u.flgCarton = InfoParams()->flgCarton.value_or(0);
    u.button = FQtCarton;
    InfoParams()->flgCarton = BasculerUniteQuantite(true, u);
    TFrBaseFiche::Actualiser();
}

void TFrKvListeStock::catarticleChange() {
    if (flgDataChg())
        return;
    InfoParams()->codecat = GetComboGuid(Fcatarticle);
    TFrBaseFiche::Actualiser();
}

void TFrKvListeStock::Filtre_articlesChange() {
    if (flgDataChg())
        return;
    // No selection gives -1, which is stored as 0, the line without a filter.
    InfoParams()->filtre = FFiltre_articles->ItemIndex() < 0 ? 0 : FFiltre_articles->ItemIndex();
    TFrBaseFiche::Actualiser();
}

void TFrKvListeStock::Eclater_formatsChange() {
    if (flgDataChg())
        return;
    InfoParams()->Setexpand(FEclater_formats->isChecked());
    // Unlike the refresh, this sets the columns in both directions: checking the box shows brand
    // and lot, unchecking hides them.
    for (TGridColumn *col : {FColMarque, FColLot})
        col->SetVisible(InfoParams()->expand());
    TFrBaseFiche::Actualiser();
}

void TFrKvListeStock::MarqueChange() {
    if (flgDataChg())
        return;
    InfoParams()->codemark = GetComboGuid(FMarque);
    TFrBaseFiche::Actualiser();
}

void TFrKvListeStock::btCompacterClick() {
    // CreateFrame sets the button under a guard; this test keeps that from being taken for a
    // user's choice.
    if (flgDataChg())
        return;
    InfoParams()->Compacter = FbtCompacter->Down() ? 1 : 0;
    TFrBaseFiche::Actualiser();
}

// ---------------------------------------------------------------------------------------------
// Records

TGUID TFrKvListeStock::GuidFocus(const QString &AColonne) const {
    // Without a focused row the answer is an empty id, which the callers can treat like a row
    // without a value.
    const int r = view()->FocusedRecordIndex();
    return r < 0 ? TGUID::Empty() : view()->GetGuidByColName(AColonne, r);
}

void TFrKvListeStock::FocusChange() {
    // While code is changing the data the remembered article is left alone; otherwise passing
    // focus changes could replace the one to return to.
    if (flgDataChg())
        return;
    InfoParams()->SetId(GuidFocus(QStringLiteral("CODEART_ID")));
}

void TFrKvListeStock::BtFicheArticleClick() {
    const TGUID art = GuidFocus(QStringLiteral("CODEART_ID"));
    if (!art.IsEmpty())
        FicheArticleEdit(art);
}

// Opens the movements of the focused row's article, with the period, dates and display options of
// the list. Nothing happens without a focused row or an article id.
void TFrKvListeStock::FicheStock(bool AAvecMagasin) {
    const int r = view()->FocusedRecordIndex();
    if (r < 0)
        return;
    const TGUID art = view()->GetGuidByColName(QStringLiteral("CODEART_ID"), r);
    if (art.IsEmpty())
        return;
    // The category is read as text to tell an empty cell from a malformed one. An empty cell gives
    // an empty category and the window still opens; text that is not blank but yields no id raises
    // EConvertError instead of opening on the wrong scope.
    const QString texteCat = view()->GetValueByColName(QStringLiteral("CATSTOCK_ID"), r).toString();
    const TGUID cat = VarVersGuid(texteCat);
    if (cat.IsEmpty() && !texteCat.trimmed().isEmpty())
        throw EConvertError(QStringLiteral("'%1' n'est pas un GUID valide").arg(texteCat));
    const TGUID marque = view()->GetGuidByColName(QStringLiteral("CODEMARK_ID"), r);
    const TListeStockInfoParams *p = InfoParams();
    const TGUID mag = AAvecMagasin ? p->mag() : TGUID::Empty();
    OuvrirFenetreDocument(QStringLiteral("TFoKvMvtStock"), QStringLiteral("Fiche de stock"),
                          [=](TCustomInfoParams &c) {
                              if (c.CodePeriode() != p->CodePeriode())
                                  c.SetCodePeriode(p->CodePeriode());
                              c.SetCatStock(cat);
                              c.Setmag(mag);
                              // The article and brand are passed by field name because the
                              // concrete parameters class of that window is not known here.
                              c.SetChamp(QStringLiteral("codeart"), QVariant::fromValue(art));
                              c.SetChamp(QStringLiteral("codemark"), QVariant::fromValue(marque));
                              // The dates belong to the grid parameters and not to the general
                              // ones, so they are passed only when the target has them.
                              if (auto *l = dynamic_cast<TBasekvSqlGridInfoParams *>(&c)) {
                                  l->Datedeb = p->Datedeb;
                                  l->DateFin = p->DateFin;
                              }
                              c.SetChamp(QStringLiteral("expand"), p->expand() ? 1 : 0);
                              c.SetChamp(QStringLiteral("flgCarton"), p->flgCarton.value_or(0));
                          });
}

bool TFrKvListeStock::OuvrirEnregistrement(int AButton) {
    // Follows the visibility of the stock button, so a double click cannot open what the bar does
    // not offer. False tells the caller that nothing was handled here.
    if (AButton != Qt::LeftButton || FBtFicheStock->Visible() == ivNever)
        return false;
    FicheStock(true);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Window

TFoTaListeStock::TFoTaListeStock(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QStringLiteral("Etat des stocks"));
}

TFrBaseFicheClass TFoTaListeStock::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvListeStock>();
}

namespace {
// The registration runs while static objects are built, before the program's own start, and ties
// the identifier to the window class and its parameters class.
const TInscription gInscription([] {
    InscrireFenetre("{E15754E9-E142-42BC-B93C-A57DDD4323C4}", FormeClasseOf<TFoTaListeStock>(),
                    InfoParamsClassOf<TListeStockInfoParams>());
});
} // namespace
