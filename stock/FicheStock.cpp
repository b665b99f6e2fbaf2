/*
 * Shows the stock movements of one article in a read-only grid, computed by an SQL function that
 * receives all the filters in one JSON parameter. TMvtStockInfoParams holds the filter state: a
 * filter handler changes it and asks for a refresh, Actualiser adapts the panel and the SQL, and
 * LoadParams turns the state into JSON for the query. Initialisation fills the combos that
 * CreateFrame then relies on for its first refresh. Changes made to the controls by code run under
 * a TDataChgGuard, which the handlers test before acting. The bar commands open related documents
 * or recalculate the stock.
 */
#include "stock/FicheStock.h"

#include "data/KvNotifications.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/DataChgGuard.h"
#include "framework/Formes.h"
#include "framework/documents/DocInfoParams.h"
#include "framework/documents/Docs.h"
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
#include "platform/prompts/Prompts.h"
#include "shell/ActionsRegistry.h"
#include "stock/FicheArticle.h"

#include <QtCore/QRegularExpression>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

namespace {

// The function runs once per stock category the group may see (rights bit 8), the chosen one
// only when one is chosen; its own "id" is unique inside one category only, hence "ligne_id".
const char *const SqlStockTexte =
    "WITH params AS (SELECT :param::jsonb AS value),\r\n"
    "categories AS (\r\n"
    "  SELECT c.id, c.categorie, p.value\r\n"
    "  FROM catstock c CROSS JOIN params p\r\n"
    "  WHERE (NULLIF(p.value->>'catstock', '')::uuid IS NULL\r\n"
    "    OR c.id = NULLIF(p.value->>'catstock', '')::uuid)\r\n"
    "    AND (velmor_runtime.dra_attrib('dra_catstock', c.id) & 8) = 8\r\n"
    ")\r\n"
    "SELECT c.id AS catstock_id, c.categorie AS catstock,\r\n"
    "  md5(concat_ws(':', c.id::text, r.id::text))::uuid AS ligne_id, r.*\r\n"
    "FROM categories c\r\n"
    "CROSS JOIN LATERAL CALMVTSTOCK(c.value || jsonb_build_object('catstock', c.id)) r";

// A SELECT run for the effect of the function it calls. DISTINCT reduces the movements to one row
// per ledger key: ten movements of the same period, category, article, brand and lot cause one
// recalculation, not ten.
const char *const SqlMajStockTexte =
    "SELECT recalculate_stock_ledger(s.codeperiode_id, s.catstock_id, s.codeart_id, s.codemark_id, "
    "s.lot_id)\r\n"
    "FROM (SELECT DISTINCT codeperiode_id, catstock_id, codeart_id, codemark_id, lot_id\r\n"
    "      FROM stockmvt WHERE codeperiode_id = :periode AND codeart_id = :codeart) s";

const char *const SqlArticle = "SELECT codecat_id, codearticle, reference, designation, unite, qutcarton, "
                               "qutsachet, qutpalette FROM article WHERE id = :codeart";
// Lots that carry a datesuppression are not offered in the combo.
const char *const SqlLots =
    "SELECT id, nom FROM LOT WHERE codeart_id = :codeart AND datesuppression IS NULL ORDER BY nom";

// Three optional decimals for quantities, two fixed ones for amounts: 1234.5 shows as 1,234.5 and
// as 1,234.50, with the separators of the locale. The column tables keep pointers to these
// strings, so they must live at namespace scope.
const QString FormatQuantite = QStringLiteral("#,0.###");
const QString FormatMontant = QStringLiteral("#,0.00");
// The tag of the columns a group that hides purchase prices never sees.
constexpr int TagAchat = 1;

// Keeps "not set" apart from 0: a null or invalid value gives no value. Text that is not a number
// gives 0, as QVariant::toInt does.
TOptionalInt EntierOpt(const QVariant &AValeur) {
    if (!AValeur.isValid() || AValeur.isNull())
        return std::nullopt;
    return AValeur.toInt();
}

// Tests whether a value is present, not whether it is nonzero, so a stored 0 comes out as 0.
std::optional<int> VersOpt(const TOptionalInt &v) {
    return v ? std::optional<int>(*v) : std::nullopt;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Parameters

TMvtStockInfoParams::TMvtStockInfoParams(IInfoParamsFrame *aFrame) : TBasekvSqlGridInfoParams(aFrame) {
    FCompoType = TCT_ARTICLE;
    FindexAccList = TSTRL_MVT;
}

// Copies the fields of this class only when the source is of this class too; a plainer source
// leaves them as they were. A new field must be added here or it is lost when parameters are
// copied.
void TMvtStockInfoParams::assign(const TCustomInfoParams &info) {
    TBasekvSqlGridInfoParams::assign(info);
    if (const auto *p = dynamic_cast<const TMvtStockInfoParams *>(&info)) {
        codeart = p->codeart;
        codemark = p->codemark;
        codelot = p->codelot;
        flgCarton = p->flgCarton;
        expand = p->expand;
        codearticle = p->codearticle;
        reference = p->reference;
        designation = p->designation;
        unite = p->unite;
        qutcarton = p->qutcarton;
        qutsachet = p->qutsachet;
        qutpalette = p->qutpalette;
    }
}

// Category, article and brand decide whether two sets of parameters are the same. Lot, unit, dates
// and store are not compared, so two sets that differ only by lot are equal. Another type of
// parameters is never equal.
bool TMvtStockInfoParams::Compare(const TCustomInfoParams &info) const {
    const auto *p = dynamic_cast<const TMvtStockInfoParams *>(&info);
    return p && p->CatStock() == CatStock() && p->codeart == codeart && p->codemark == codemark;
}

// Sets a field by name, in any letter case, for callers that know only the base class. A name not
// handled here goes on to the base class with its original spelling.
void TMvtStockInfoParams::SetChamp(const QString &ANom, const QVariant &AValeur) {
    const QString nom = ANom.toLower();
    if (nom == QLatin1String("codeart"))
        codeart = VarVersGuid(AValeur);
    else if (nom == QLatin1String("codemark"))
        codemark = VarVersGuid(AValeur);
    else if (nom == QLatin1String("codelot"))
        codelot = VarVersGuid(AValeur);
    else if (nom == QLatin1String("flgcarton"))
        flgCarton = EntierOpt(AValeur);
    else if (nom == QLatin1String("expand"))
        expand = EntierOpt(AValeur);
    else
        TBasekvSqlGridInfoParams::SetChamp(ANom, AValeur);
}

IKvPgJsonParamsPtr ParametreMvtStock(const TMvtStockInfoParams &p, const TInfoCatStocks &ACategories) {
    // Stays false when the category is not in the list, so the brand is then not sent.
    bool parMarque = false;
    for (const TInfoCatStock &c : ACategories)
        if (c.catstock == p.CatStock())
            parMarque = c.flgMark;
    IKvPgJsonParamsPtr j = TKvPgJsonParams::New();
    // The query overwrites "catstock" for each category it visits, since the right side of the
    // jsonb || operator wins. The value given here only limits which categories are visited, and
    // an absent or empty text lets through every one the group may see. The brand is sent as the
    // empty GUID when the category does not manage brands, while p.codemark itself is kept.
    j->Add(QStringLiteral("catstock"), kjtGuid, p.CatStock())
        .Add(QStringLiteral("mag"), kjtGuid, p.mag())
        .Add(QStringLiteral("codeart"), kjtGuid, p.codeart)
        .Add(QStringLiteral("datedeb"), kjtDateTime, double(p.Datedeb))
        .Add(QStringLiteral("datefin"), kjtDateTime, double(p.DateFin))
        .Add(QStringLiteral("carton"), kjtInteger, int32_t(p.flgCarton.value_or(0)))
        .Add(QStringLiteral("marque"), kjtGuid, parMarque ? p.codemark : TGUID::Empty())
        .Add(QStringLiteral("lot"), kjtGuid, p.codelot)
        .Add(QStringLiteral("codeperiode"), kjtGuid, p.CodePeriode())
        .Add(QStringLiteral("idcess"), kjtGuid, p.IdCession())
        .Add(QStringLiteral("iduser"), kjtGuid, p.IdUser());
    return j;
}

QString SqlMvtStock() {
    return QString::fromUtf8(SqlStockTexte);
}

// Chooses the function the query calls, whichever form ASql already has. The name is first brought
// back to CALMVTSTOCK, then changed to CALMVTSTOCKMAG if a store is wanted. A text holding
// CALMVTSTOCKMAG( thus returns to CALMVTSTOCK( when AMag is false. The parenthesis in the second
// pattern keeps it from matching the longer name.
QString SqlMvtStockPour(const QString &ASql, bool AMag) {
    QString sql = ASql;
    sql.replace(
        QRegularExpression(QStringLiteral("\\bCALMVTSTOCKMAG\\("), QRegularExpression::CaseInsensitiveOption),
        QStringLiteral("CALMVTSTOCK("));
    if (AMag)
        sql.replace(QRegularExpression(QStringLiteral("\\bCALMVTSTOCK\\("),
                                       QRegularExpression::CaseInsensitiveOption),
                    QStringLiteral("CALMVTSTOCKMAG("));
    return sql;
}

QString SqlMajStock() {
    return QString::fromUtf8(SqlMajStockTexte);
}

// ---------------------------------------------------------------------------------------------
// Construction

TFrKvMvtStock::TFrKvMvtStock(QWidget *aOwner)
    : TFrBasekvSqlGrid(aOwner, InfoParamsClassOf<TMvtStockInfoParams>()) {
    TKv7PgSqlGridView *v = view();
    v->SetKeyFieldName(QStringLiteral("LIGNE_ID"));
    // The view takes its SQL as a list of lines. CreateFrame joins them with the same CR LF, so
    // both separators must stay alike.
    v->SetSQL(SqlMvtStock().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
    // The columns come first, since later steps look them up by field name; the filters and the
    // bar follow.
    ConstruireColonnes();
    ConstruireFiltres();
    ConstruireBarre();
}

void TFrKvMvtStock::ConstruireColonnes() {
    TKv7PgSqlGridView *v = view();
    // Name, caption, shown at first, offered for customisation (keys are not), format, tag.
    struct TCol {
        const char *Champ, *Titre;
        bool Visible = false, Offert = true;
        const QString *Format = nullptr;
        bool Achat = false;
        const char *Bulle = nullptr;
    };
    // Omitted values take the defaults of TCol: MAGASIN starts hidden but can be added by the
    // user, whereas ID, with two false, is neither shown nor offered. The field names must match
    // those the query returns, in any order.
    const TCol colonnes[] = {
        {"CATSTOCK_ID", "", false, false},
        {"CATSTOCK", "Catégorie stock", true},
        {"LIGNE_ID", "", false, false},
        {"ID", "CODE", false, false},
        {"DATEFACT", "Date", true},
        {"NUMFACT", "No Doc", true},
        {"CODEFACT_ID", "", false, false},
        {"NATURE", "Nature", true, true, nullptr, false, "Nature de l'opération"},
        {"CODELISTFACT_ID", "", false, false},
        {"ABSMAG_ID", "", false, false},
        {"MAGASIN", "Magasin"},
        {"MARQUE", "MARQUE"},
        {"LOT", "LOT"},
        {"QUANTITE", "Qt", false, true, &FormatQuantite},
        {"MONTANTHT", "Montant", false, true, &FormatMontant, true},
        {"MONTANTCHARGE", "Charge", false, true, &FormatMontant, true},
        {"STINIT", "St Init", true, true, &FormatQuantite},
        {"STENTREE", "St Entrée", true, true, &FormatQuantite},
        {"STSORTIE", "St Sortie", true, true, &FormatQuantite},
        {"STFINAL", "St Final", true, true, &FormatQuantite},
        {"QTRESERV", "Qt réservée", false, true, &FormatQuantite},
        {"QTRESERVSOM", "Qt réservée cum", false, true, &FormatQuantite, false, "Quantité réservée cumulée"},
        {"STFINALAR", "St final AR", false, true, &FormatQuantite, false, "Stock final aprés réservation"},
        {"STPREVISION", "St prévisionnel", false, true, &FormatQuantite, false, "Stock previsionnel"},
        {"VALINIT", "Val Init", false, true, &FormatMontant, true},
        {"VALENTREE", "Val Entrée", false, true, &FormatMontant, true},
        {"VALSORTIE", "Val Sortie", false, true, &FormatMontant, true},
        {"VALFINAL", "Val Finale", false, true, &FormatMontant, true},
        {"PUACHAT", "Pu Achat", false, true, &FormatMontant, true},
        {"PUADEVISE", "Pua €", false, true, &FormatMontant, true},
        {"CUACHAT", "Cu Achat", false, true, &FormatMontant, true},
        {"CUMP", "Cump", false, true, &FormatMontant, true},
        {"VENTE", "Ca Ht", false, true, &FormatMontant},
        {"MARGE", "Marge", false, true, &FormatMontant, true},
        {"MARGEP", "Marge %", false, true, nullptr, true},
        {"QUTCARTON", "Qt/cartons", false, true, &FormatQuantite},
        {"QUTSACHET", "Qt/Sachet", false, true, &FormatQuantite},
        {"QUTPALETTE", "Qt/Palette", false, true, &FormatQuantite},
        {"ORDRE", "Ordre", true},
        {"STNEG", "St Neg"},
        {"NOCESSION", "Session"},
        {"IDUSER", "Utilisateur"},
        {"NOEUD", "Noeud"},
        {"TYPEDOC", "TYPEDOC"},
        {"QTCOMMCLI", "Qt cmd cli", false, true, &FormatQuantite, false, "Quantité commandée client"},
        {"QTCOMMCLISOM", "Qt cmd cli cum", false, true, &FormatQuantite, false,
         "Quantité commandée client cumulée"},
        {"QTCOMMFOU", "Qt cmd fou", false, true, &FormatQuantite, false, "Quantité commandée fournisseur"},
        {"QTCOMMFOUSOM", "Qt cmd four cum", false, true, &FormatQuantite, false,
         "Quantité commandée fournisseur cumulée"},
        {"FLGZERO", "FlgZéro", false, true, nullptr, false,
         "flg zéro pour annulation quantité réservée après expiration"},
        {"DATEEXPIRATION", "Date Expiration", false, true, nullptr, false,
         "Date expiration bon de réservation"},
        {"CODEMARK_ID", "", false, false},
        {"LOT_ID", "", false, false},
        {"CODECAT_ID", "", false, false},
    };
    for (const TCol &c : colonnes) {
        TGridColumn *g = v->CreateColumn();
        // The name is prefixed with that of the view, while the lookups below pass the bare field
        // name.
        g->SetName(v->objectName() + QLatin1String(c.Champ));
        g->SetCaption(QString::fromUtf8(c.Titre));
        g->SetVisible(c.Visible);
        g->SetVisibleForCustomization(c.Offert);
        // A format from the table also means a number, hence the right alignment. MARGEP has none
        // in the table and gets both further down.
        if (c.Format) {
            g->SetDisplayFormat(*c.Format);
            g->SetAlignment(TGridAlign::Right);
        }
        // MasquerAchat finds the columns to hide by this tag, so a new column that reveals a
        // purchase price must set Achat.
        if (c.Achat)
            g->SetTag(TagAchat);
        if (c.Bulle)
            g->SetHeaderHint(QString::fromUtf8(c.Bulle));
    }
    FitemKey = v->ColByName(QStringLiteral("LIGNE_ID"));
    // Widths that show a whole date, document number and nature, and the labelled footer sums.
    for (const auto &[champ, largeur] :
         {std::pair{"CATSTOCK", 180}, std::pair{"DATEFACT", 105}, std::pair{"NUMFACT", 110},
          std::pair{"NATURE", 160}, std::pair{"MAGASIN", 150}, std::pair{"STINIT", 90},
          std::pair{"STENTREE", 140}, std::pair{"STSORTIE", 140}, std::pair{"STFINAL", 90},
          std::pair{"VALENTREE", 160}, std::pair{"VALSORTIE", 160}, std::pair{"VENTE", 150},
          std::pair{"ORDRE", 70}})
        v->ColByName(QLatin1String(champ))->SetWidth(largeur);
    // The percentage format is specific to this column, so it is set here rather than in the
    // table.
    TGridColumn *margep = v->ColByName(QStringLiteral("MARGEP"));
    margep->SetDisplayFormat(QStringLiteral("#,0.##%"));
    margep->SetAlignment(TGridAlign::Right);
    TGridColumn *stneg = v->ColByName(QStringLiteral("STNEG"));
    // The values "1" and "0" are shown as a ticked and an unticked box.
    stneg->SetEditorKind(TGridEditorKind::CheckBox);
    stneg->Properties().ValueChecked = QStringLiteral("1");
    stneg->Properties().ValueUnchecked = QStringLiteral("0");

    // Must follow the creation of the columns, which it looks up by name.
    AppliquerSommes();

    TGridOptionsData &d = v->OptionsData();
    // The rows are results computed by the database function, not records that could be written
    // back, so all four kinds of change are turned off.
    d.Editing = false;
    d.Inserting = false;
    d.Deleting = false;
    d.Appending = false;
    v->OptionsView().Footer = true;
    // The options were changed through references, so the view has to be told.
    v->OptionsChanged();
}

void TFrKvMvtStock::AppliquerSommes() {
    // Footer sums (with their label where they have one), and the sums of each group's footer. The
    // view gives a number column the bare format of its values when it binds the result, hence
    // this again after each fill.
    TKv7PgSqlGridView *v = view();
    // Field, label or null, whether the group footers show the sum too, and format. STFINAL, for
    // example, is summed in the footer of the view but not in those of the groups.
    const std::tuple<const char *, const char *, bool, const QString *> sommes[] = {
        {"MONTANTCHARGE", nullptr, true, &FormatMontant},
        {"STENTREE", "Somme Entree", true, &FormatQuantite},
        {"STSORTIE", "Somme Sortie", true, &FormatQuantite},
        {"STFINAL", nullptr, false, &FormatQuantite},
        {"QTRESERVSOM", nullptr, false, &FormatQuantite},
        {"STPREVISION", nullptr, false, &FormatQuantite},
        {"VALENTREE", "Somme Val Entrée", true, &FormatMontant},
        {"VALSORTIE", "Somme Val Sortie", true, &FormatMontant},
        {"VENTE", "Somme Caht", true, &FormatMontant},
        {"MARGE", nullptr, true, &FormatMontant},
        {"QTCOMMCLI", nullptr, false, &FormatQuantite},
        {"QTCOMMFOU", nullptr, false, &FormatQuantite},
        {"QTCOMMFOUSOM", nullptr, false, &FormatQuantite},
    };
    for (const auto &[champ, titre, groupe, format] : sommes) {
        TGridColumn *c = v->ColByName(QLatin1String(champ));
        // The label goes between quotes so that the format takes it as plain text: with 'Somme
        // Entree '#,0.### a total of 1234.5 reads "Somme Entree 1,234.5". The group footers
        // receive the bare format.
        c->SetFooterSummary(TGridSummaryKind::Sum, titre ? QLatin1Char('\'') + QString::fromUtf8(titre) +
                                                               QStringLiteral(" '") + *format
                                                         : *format);
        if (groupe)
            c->SetGroupFooterSummary(TGridSummaryKind::Sum, *format);
    }
}

// Builds the filter panel, then connects the handlers once every control exists. No combo is
// filled here; Initialisation does that.
void TFrKvMvtStock::ConstruireFiltres() {
    TLayoutGroup *root = GrpRoot();
    FPanneau = root->AddGroup(QStringLiteral("Grp"), QStringLiteral("Panneau de filtrage"), 1);
    FPanneau->SetDirection(ldHorizontal);
    FPanneau->SetButtonsVisible(true);
    auto groupe = [this](const char *AName, const char *ACaption) {
        TLayoutGroup *g = FPanneau->AddGroup(QLatin1String(AName), QString::fromUtf8(ACaption));
        g->SetDirection(ldVertical);
        return g;
    };
    TLayoutGroup *periode = groupe("grpPeriode", "Période");
    TLayoutGroup *article = groupe("grpInfoArticle", "Info article");
    TLayoutGroup *format = groupe("grpFormat", "Format");
    FGrpLot = groupe("grpLot", "Lot");
    TLayoutControl *lc = LayoutBase();
    // The date editors already exist in the layout, and their items are moved into the period
    // group instead of being created again. An item that is not found is skipped.
    for (const char *n : {"itmDateDeb", "ItmDateFin"})
        if (TLayoutItem *i = lc->FindItem(QLatin1String(n)))
            i->Parent()->MoveTo(i, periode);

    auto combo = [this](const char *AName, const char *ATextHint, const char *AHint) {
        auto *c = new TKvComboBox(this);
        c->setObjectName(QLatin1String(AName));
        c->SetTextHint(QString::fromUtf8(ATextHint));
        c->setToolTip(QString::fromUtf8(AHint));
        return c;
    };
    FCatMag = combo("CatMag", "Magasin", "Choisir un magasin pour voir les mouvents de cession");
    FItmCatMag = periode->AddItem(QStringLiteral("itmCatMag"), FCatMag, QStringLiteral("Mag"));

    // AItem returns the layout item for a label that must be hidden later together with its
    // caption; only the reference needs it.
    auto label = [this, article](const char *AName, const char *ACaption, TLayoutItem **AItem = nullptr) {
        auto *l = new QLabel(this);
        l->setObjectName(QLatin1String(AName));
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        TLayoutItem *i =
            article->AddItem(QStringLiteral("itm") + QLatin1String(AName), l, QString::fromUtf8(ACaption));
        if (AItem)
            *AItem = i;
        return l;
    };
    FlbCodearticle = label("lbCodearticle", "Code");
    FlbReference = label("lbReference", "Réf", &FItmReference);
    Flbdesignation = label("lbdesignation", "Dés");
    FCatstock = combo("Catstock", "Catégorie des stocks",
                      "Choisir la catégorie des stocks pour voir le mouvement dans celle ci");
    article->AddItem(QStringLiteral("itmCatstock"), FCatstock, QStringLiteral("Stk"));
    // Has no caption at this point: MontrerUnite passes the button to BasculerUniteQuantite along
    // with the current unit.
    FQtCarton = new QPushButton(this);
    FQtCarton->setObjectName(QStringLiteral("QtCarton"));
    article->AddItem(QStringLiteral("itmQtCarton"), FQtCarton)->SetShowCaption(false);

    FEclater_formats = new TKvCheckBox(this);
    FEclater_formats->setObjectName(QStringLiteral("Eclater_formats"));
    FEclater_formats->setText(QStringLiteral("Rendre visible  les formats / marques"));
    FItmEclater = format->AddItem(QStringLiteral("itmEclater_formats"), FEclater_formats);
    FItmEclater->SetShowCaption(false);
    FMarque = combo("Marque", "Formats / Marques", "Chosir des formats ou marques pour filtrer le mouvement");
    FItmMarque = format->AddItem(QStringLiteral("itmMarque"), FMarque);
    FItmMarque->SetShowCaption(false);

    Fchoixlot = combo("choixlot", "Choisir un lot pour le filtrage", "Filtrer les mouvements par lot");
    FGrpLot->AddItem(QStringLiteral("itmchoixlot"), Fchoixlot)->SetShowCaption(false);

    // A selection made by code can raise these events as well, so each handler first tests
    // flgDataChg(); a new filter needs the same test.
    FCatstock->OnEditValueChanged = [this](QObject *) { TraiterAction([this] { CatstockClick(); }); };
    FCatMag->OnEditValueChanged = [this](QObject *) { TraiterAction([this] { CatMagClick(); }); };
    FMarque->OnEditValueChanged = [this](QObject *) { TraiterAction([this] { MarqueClick(); }); };
    Fchoixlot->OnEditValueChanged = [this](QObject *) {
        TraiterAction([this] { choixlotPropertiesChange(); });
    };
    FEclater_formats->OnEditValueChanged = [this](QObject *) {
        TraiterAction([this] { Eclater_formatsClick(); });
    };
    connect(FQtCarton, &QPushButton::clicked, this,
            [this] { TraiterAction([this] { BtQutCartonClick(); }); });
}

void TFrKvMvtStock::ConstruireBarre() {
    TBarManager *bm = dxBarManager();
    auto bouton = [&](const char *AName, const char *ACaption, const char *AHint,
                      void (TFrKvMvtStock::*AHandler)()) {
        auto *b = new TBarButton(bm, QLatin1String(AName));
        b->SetCaption(QString::fromUtf8(ACaption));
        b->SetHint(QString::fromUtf8(AHint));
        // OnClick lives on after this method has returned, so it captures the handler by value.
        // Only bouton itself, which is used just here, may capture by reference.
        b->OnClick = [this, AHandler](QObject *) {
            TraiterAction([this, AHandler] { (this->*AHandler)(); });
        };
        mainbar()->AddItem(b, b->Name() == QLatin1String("BtFicheArticle"));
        return b;
    };
    FBtFicheArticle =
        bouton("BtFicheArticle", "Article", "Editer la fiche article", &TFrKvMvtStock::BtFicheArticleClick);
    FBtStockInitial = bouton("BtStockInitial", "Stock initial", "Editer le stock initial",
                             &TFrKvMvtStock::BtStockInitialClick);
    Fbtmajstock = bouton("btmajstock", "Maj stock", "recallcul le stock de cet article",
                         &TFrKvMvtStock::btmajstockClick);
    Fbtfact =
        bouton("btfact", "Document", "Editer le ou les duments sélectionnés", &TFrKvMvtStock::BtDocFactClick);

    QMenu *menu = PopupMenu();
    // The commands go above what the menu already holds. Each is inserted before the same first
    // action, so they keep the order of the list: Article, Stock initial, Document. In an empty
    // menu the null pointer makes insertAction append, and no separator is added.
    QAction *premiere = menu->actions().isEmpty() ? nullptr : menu->actions().first();
    for (TBarButton *b : {FBtFicheArticle, FBtStockInitial, Fbtfact}) {
        auto *a = new QAction(b->Caption(), menu);
        // Goes through the button, so the menu and the bar run the same handler.
        connect(a, &QAction::triggered, this, [b] { b->Click(); });
        menu->insertAction(premiere, a);
    }
    if (premiere)
        menu->insertSeparator(premiere);
}

// ---------------------------------------------------------------------------------------------
// Creation

void TFrKvMvtStock::Initialisation() {
    TFrBasekvSqlGrid::Initialisation();
    // Filling the combos also selects entries; without the guard each selection could start a
    // refresh before the page is ready.
    const TDataChgGuard garde(CompteurDataChg());
    TMvtStockInfoParams *p = InfoParams();
    // The selection that results from the filling is written back to the parameters, so the combo
    // and the query agree. The position in slot 3 serves as default and is the one StockerFiltres
    // saved; the store does the same with slot 7.
    p->SetCatStock(infostock.remplissage_catstock(
        FCatstock, DefautFiltreListe(kvSt()->idx(3), QStringLiteral("catstock")), p->CatStock(), true));
    // Passes -1 because no position is saved for the brand, unlike the category and the store.
    p->codemark = infostock.remplissage_Marques(FMarque, -1, p->codemark, true);
    p->Setmag(infostock.remplissage_Magasin(FCatMag, DefautFiltreListe(kvSt()->idx(7), QStringLiteral("mag")),
                                            p->mag(), true));
    InfosArticles();
    RemplirLots();
}

// Reads the article once and keeps its data both in the parameters and in the labels. If the
// article does not exist, parameters, labels and title stay as they were.
void TFrKvMvtStock::InfosArticles() {
    TMvtStockInfoParams *p = InfoParams();
    auto q = TKvPgSql::CreateRead(QString::fromLatin1(SqlArticle), true);
    q->ParamByName(QStringLiteral("codeart"))->SetAsGuid(p->codeart);
    q->Execute();
    if (q->Eof())
        return;
    // BtFicheArticleClick needs this category to open the article.
    p->SetCodeCat(q->AsUuid(QStringLiteral("codecat_id")));
    p->codearticle = q->AsString(QStringLiteral("codearticle"));
    p->reference = q->AsString(QStringLiteral("reference"));
    p->designation = q->AsString(QStringLiteral("designation"));
    p->unite = q->AsString(QStringLiteral("unite"));
    p->qutcarton = q->AsDouble(QStringLiteral("qutcarton"));
    p->qutsachet = q->AsDouble(QStringLiteral("qutsachet"));
    p->qutpalette = q->AsDouble(QStringLiteral("qutpalette"));
    FlbCodearticle->setText(p->codearticle);
    FlbReference->setText(p->reference);
    // An empty reference hides the whole item, caption included.
    FItmReference->SetVisible(!p->reference.isEmpty());
    Flbdesignation->setText(p->designation);
    SetTitleForm(p->codearticle);
}

void TFrKvMvtStock::RemplirLots() {
    const TDataChgGuard garde(CompteurDataChg());
    TMvtStockInfoParams *p = InfoParams();
    Fchoixlot->BeginUpdate();
    // The destructor calls EndUpdate on every way out: the early return without lots, the normal
    // end, and an exception from the query.
    struct TFin {
        TKvComboBox *c;
        ~TFin() { c->EndUpdate(); }
    } fin{Fchoixlot};
    Fchoixlot->ClearItems();
    if (!infostock.TestLot())
        return;
    // Carries no GUID, unlike the lots added below, and stands for no filter by lot.
    Fchoixlot->AddItem(QStringLiteral("Tous"));
    // "Tous" takes index 0, so the lots start at 1: if the second lot read is the one in codelot,
    // the index is 2. With no lot chosen, or none that matches, -1 leaves the combo without a
    // selection rather than on "Tous".
    int index = -1;
    auto q = TKvPgSql::CreateRead(QString::fromLatin1(SqlLots), true);
    q->ParamByName(QStringLiteral("codeart"))->SetAsGuid(p->codeart);
    for (q->Execute(); !q->Eof(); q->Next()) {
        const TGUID id = q->AsUuid(QStringLiteral("id"));
        const int i = Fchoixlot->AddItem(q->AsString(QStringLiteral("nom")), TGUIDItem(id));
        if (!p->codelot.IsEmpty() && id == p->codelot)
            index = i;
    }
    Fchoixlot->SetItemIndex(index);
}

void TFrKvMvtStock::CreateFrame() {
    TFrBasekvSqlGrid::CreateFrame();
    TMvtStockInfoParams *p = InfoParams();
    // Kept as the model from which Actualiser derives the query at each refresh. It is read after
    // the base class has created the frame, so it holds the SQL the view has by then.
    FsqlStock = view()->GetSQL().join(QStringLiteral("\r\n"));
    // The expression names the column by its caption, "St Final", not by its field STFINAL, so
    // both places must change together.
    AddConditinalFormatting(QStringLiteral("[St Final]<0"), QStringLiteral("red"));
    {
        const TDataChgGuard garde(CompteurDataChg());
        // Initialisation may leave no category selected. The first one is then taken; if there is
        // none, the empty GUID sets no limit.
        if (FCatstock->ItemIndex() < 0) {
            if (FCatstock->ItemCount() > 0) {
                FCatstock->SetItemIndex(0);
                // Set by hand, because the guard keeps CatstockClick from doing it.
                p->SetCatStock(GetComboItemGuid(FCatstock, 0));
            } else {
                p->SetCatStock(TGUID::Empty());
            }
        }
        FEclater_formats->setChecked(p->expand.value_or(0) == 1);
        // False shows the current unit without moving to the next one.
        MontrerUnite(false);
    }
    // Runs once the guard is released and the parameters are complete, so one fill covers all the
    // settings above.
    Actualiser(p->Id());
}

// Shows the unit of quantities on the button, moving to the next one when AAvancer is true. A unit
// that was not set counts as 0, and the value returned is written back, so flgCarton is set after
// the first call.
void TFrKvMvtStock::MontrerUnite(bool AAvancer) {
    TInfoUniteCarton u;
    u.flgCarton = InfoParams()->flgCarton.value_or(0);
    u.button = FQtCarton;
    InfoParams()->flgCarton = BasculerUniteQuantite(AAvancer, u);
}

// ---------------------------------------------------------------------------------------------
// Refresh

bool TFrKvMvtStock::MarqueGeree() const {
    // The first entry with the chosen category decides. A category missing from the list gives
    // false, as in ParametreMvtStock.
    for (const TInfoCatStock &c : infostock.InfoCatstock)
        if (c.catstock == InfoParams()->CatStock())
            return c.flgMark;
    return false;
}

// Prepares the steps around a fill and hands them to RemplirGrille. Avant captures the local p by
// reference, so it has to run before this method returns.
void TFrKvMvtStock::Actualiser(const TGUID &AId) {
    TMvtStockInfoParams *p = InfoParams();
    TEtapesRemplissage etapes;
    etapes.Avant = [&] {
        FItmCatMag->SetVisible(infostock.flgMag);
        // Two conditions are needed: brands are in use at all, and the chosen category manages
        // them.
        const bool formats = infostock.TestMarque() && MarqueGeree();
        FItmEclater->SetVisible(formats);
        if (formats) {
            FItmMarque->SetVisible(p->expand.value_or(0) == 1);
        } else {
            FItmMarque->SetVisible(false);
            // The box is unticked along with the value, so moving to a category without brands and
            // back leaves the brand combo hidden. The guard stops Eclater_formatsClick from
            // starting a second refresh inside this one.
            p->expand = 0;
            const TDataChgGuard garde(CompteurDataChg());
            FEclater_formats->setChecked(false);
        }
        FGrpLot->SetVisible(infostock.TestLot());
        // Must come after the visibility changes above, because they decide which groups are left
        // with nothing to show.
        MasquerGroupesVides(FPanneau);

        // Derived from the kept model each time, not from the query in the view: with a store
        // chosen it calls CALMVTSTOCKMAG, and with the store cleared CALMVTSTOCK again.
        const QString sql =
            SqlMvtStockPour(FsqlStock.isEmpty() ? SqlMvtStock() : FsqlStock, !p->mag().IsEmpty());
        view()->SetSQL(sql.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));

        // Marks the filters in force; a date counts as set when it is above 0.
        SurlignerFiltre(Datedeb(), p->Datedeb > 0);
        SurlignerFiltre(DateFin(), p->DateFin > 0);
        SurlignerFiltre(FCatstock, !p->CatStock().IsEmpty());
        SurlignerFiltre(FCatMag, !p->mag().IsEmpty());
        SurlignerFiltre(FMarque, !p->codemark.IsEmpty());
    };
    etapes.Apres = [this] {
        AppliquerSommes();
        AppliquerDroitsBarre(view()->ColByName(QStringLiteral("CODECAT_ID"))->Index());
    };
    // The id given to a refresh is that of a document, so it is sought in CODEFACT_ID and not in
    // the grid key LIGNE_ID.
    etapes.ColonneId = QStringLiteral("CODEFACT_ID");
    RemplirGrille(AId, QStringLiteral("TFrKvMvtStock"), etapes);
}

// The JSON is built inside the callback from the parameters of that moment, so it takes in the
// latest filter choices. "param" must match the :param of the query.
void TFrKvMvtStock::LoadParams() {
    view()->NeedParam([this](TKvPgSql &q) {
        ParametreMvtStock(*InfoParams(), infostock.InfoCatstock)->ApplyTo(&q, QStringLiteral("param"));
    });
}

// Subscribes for the article the parameters hold at this moment; codeart must therefore be set
// before.
void TFrKvMvtStock::InscrireNotifications() {
    SubscribeEvents(this, THookRefreshWindow(this, &TFrBaseFiche::RecevoirEvenements), 0,
                    InfoParams()->codeart, {17});
}

// Hides the tagged columns and also withdraws them from customisation, so the user cannot bring
// them back. The margins are tagged as well: sales of 100 with a margin of 30 would give away a
// cost of 70.
void TFrKvMvtStock::MasquerAchat() {
    TKv7PgSqlGridView *v = view();
    for (int i = 0; i < v->ColumnCount(); ++i) {
        TGridColumn *c = v->Columns(i);
        if (c->Tag() == TagAchat) {
            c->SetVisible(false);
            c->SetVisibleForCustomization(false);
        }
    }
}

int TFrKvMvtStock::IndexColonneDate() {
    return view()->ColByName(QStringLiteral("DATEFACT"))->Index();
}

// Opening a row amounts to pressing the document button, so a button that is hidden or disabled
// also blocks this way in. True means the click was passed on, not that a document was opened: the
// row may have none.
bool TFrKvMvtStock::OuvrirEnregistrement(int) {
    if (Fbtfact->Visible() == ivNever || !Fbtfact->Enabled())
        return false;
    Fbtfact->Click();
    return true;
}

// Works in both directions: the same calls restore the filters when ARestore is true and save them
// otherwise, which keeps the names alike on both sides.
void TFrKvMvtStock::StockerFiltres(bool ARestore) {
    TFrBasekvSqlGrid::StockerFiltres(ARestore);
    TMvtStockInfoParams *p = InfoParams();
    p->codeart = FiltreListeGuid(QStringLiteral("codeart"), p->codeart, ARestore);
    p->codemark = FiltreListeGuid(QStringLiteral("codemark"), p->codemark, ARestore);
    p->codelot = FiltreListeGuid(QStringLiteral("codelot"), p->codelot, ARestore);
    auto entier = [&](const char *ANom, TOptionalInt &AValeur, int ASlot) {
        // The stored slot serves as default only when restoring; when saving, -1 is passed
        // instead. A result without a value leaves the parameter untouched.
        const std::optional<int> r =
            FiltreListeEntierOpt(QLatin1String(ANom), VersOpt(AValeur), ARestore,
                                 ARestore ? DefautFiltreListe(kvSt()->idx(ASlot), QString()) : -1);
        if (r)
            AValeur = *r;
    };
    entier("expand", p->expand, 5);
    entier("flgCarton", p->flgCarton, 6);
    if (!ARestore) {
        // The positions of the combos and the modes, defaults of the next opening.
        kvSt()->Setidx(3, FCatstock->ItemIndex());
        // Slots 5 and 6 are read back by the calls above, 3 and 7 by Initialisation, so the
        // numbers must agree. A mode that was not set is saved as 0.
        kvSt()->Setidx(5, p->expand.value_or(0));
        kvSt()->Setidx(6, p->flgCarton.value_or(0));
        kvSt()->Setidx(7, FCatMag->ItemIndex());
    }
}

// ---------------------------------------------------------------------------------------------
// Filters

void TFrKvMvtStock::CatstockClick() {
    if (flgDataChg() || FCatstock->ItemIndex() < 0)
        return;
    const TGUID g = GetComboGuid(FCatstock);
    // Choosing the category already in force does not run the query again.
    if (g == InfoParams()->CatStock())
        return;
    InfoParams()->SetCatStock(g);
    TFrBaseFiche::Actualiser();
}

void TFrKvMvtStock::CatMagClick() {
    if (flgDataChg() || FCatMag->ItemIndex() < 0)
        return;
    // The parameter is set before the refresh, which uses it both to choose the SQL function and
    // to fill the JSON.
    InfoParams()->Setmag(GetComboGuid(FCatMag));
    TFrBaseFiche::Actualiser();
}

void TFrKvMvtStock::MarqueClick() {
    if (flgDataChg() || FMarque->ItemIndex() < 0)
        return;
    InfoParams()->codemark = GetComboGuid(FMarque);
    TFrBaseFiche::Actualiser();
}

// A combo without a selection is not turned away here, unlike in the handlers above; comparing
// with the current lot is what avoids a needless refresh.
void TFrKvMvtStock::choixlotPropertiesChange() {
    if (flgDataChg())
        return;
    const TGUID g = GetComboGuid(Fchoixlot);
    if (g == InfoParams()->codelot)
        return;
    InfoParams()->codelot = g;
    TFrBaseFiche::Actualiser();
}

void TFrKvMvtStock::Eclater_formatsClick() {
    if (flgDataChg())
        return;
    // Only the combo follows: a brand chosen before stays in force while it is hidden.
    InfoParams()->expand = FEclater_formats->isChecked() ? 1 : 0;
    TFrBaseFiche::Actualiser();
}

void TFrKvMvtStock::BtQutCartonClick() {
    if (flgDataChg())
        return;
    // The unit travels in the JSON as "carton", so the quantities have to be computed again after
    // each change.
    MontrerUnite(true);
    TFrBaseFiche::Actualiser();
}

// ---------------------------------------------------------------------------------------------
// Commands

void TFrKvMvtStock::BtDocFactClick() {
    // Works on the focused row. A row without a document, with a null or an empty GUID, makes the
    // command do nothing.
    const QVariant v = GetValeurFocus(view()->ColByName(QStringLiteral("CODEFACT_ID")));
    if (!v.isValid() || v.isNull())
        return;
    const TGUID doc = VarVersGuid(v);
    if (doc.IsEmpty())
        return;
    // Copied so that the callback depends neither on this page nor on its parameters when it runs.
    const TGUID art = InfoParams()->codeart;
    GetDocument(doc, [art](TDocInfoParams &d) { d.SetCodeart(art); });
}

void TFrKvMvtStock::BtFicheArticleClick() {
    FicheArticleEdit(InfoParams()->codeart, InfoParams()->CodeCat());
}

// Opens the document list for the current period and article. Both values are copied into the
// callback, which is handed to other code and must not refer to locals of this method.
void TFrKvMvtStock::BtStockInitialClick() {
    const TGUID periode = InfoParams()->CodePeriode();
    const TGUID art = InfoParams()->codeart;
    const TFillInfoParamsProc remplir = [periode, art](TCustomInfoParams &c) {
        if (c.CodePeriode() != periode)
            c.SetCodePeriode(periode);
        c.SetTypeOper(8);
        // The field is set by name because the callback sees only the base type of the parameters.
        c.SetChamp(QStringLiteral("codeart"), QVariant::fromValue(art));
    };
    // The registered action is preferred, and receives the state of the Ctrl key; without one the
    // window is opened directly. Both ways use the same callback, so the list gets the same
    // settings.
    if (TFormeItem *item = Formes().ActionByClassName(QStringLiteral("TFoKvListeFactures")))
        item->execute(remplir, {}, ToucheCtrlEnfoncee());
    else
        OuvrirFenetreDocument(QStringLiteral("TFoKvListeFactures"), QStringLiteral("Liste documents"),
                              remplir);
}

void TFrKvMvtStock::btmajstockClick() {
    if (Prompts::Confirm(QStringLiteral("Recalcul des mouvements stock\rConfirmer s.v.p ..."), pbYesNo) !=
        TPromptResult::Yes)
        return;
    // Created as a write query although the text is a SELECT, because the function it calls
    // recalculates the ledger. It covers the whole article in the current period, whatever
    // category, brand or lot the filters show.
    auto q = TKvPgSql::CreateWrite(SqlMajStock(), true);
    q->ParamByName(QStringLiteral("periode"))->SetAsGuid(InfoParams()->CodePeriode());
    q->ParamByName(QStringLiteral("codeart"))->SetAsGuid(InfoParams()->codeart);
    q->Execute();
    // Comes after Execute so that the grid reads the recalculated stock.
    TFrBaseFiche::Actualiser();
    // The recalculation changes nothing visible when the stock was right: the user is told it ran.
    Prompts::ShowInformation(QStringLiteral("Recalcul du stock de l'article terminé."));
}

// ---------------------------------------------------------------------------------------------
// Window

TFoKvMvtStock::TFoKvMvtStock(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QStringLiteral("Mvt-Stk"));
}

TFrBaseFicheClass TFoKvMvtStock::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvMvtStock>();
}

namespace {
const TInscription gInscription([] {
    // The parameter class must be the one the frame passes to its base constructor, since the page
    // works with InfoParams() as a TMvtStockInfoParams.
    InscrireFenetre("{3B6495A0-484D-43C3-9F4C-1D7DA9C82FB4}", FormeClasseOf<TFoKvMvtStock>(),
                    InfoParamsClassOf<TMvtStockInfoParams>(), true);
});
} // namespace
