/*
 * Shows the trade documents of one family in a grid, fed by the server function DOCLIGHT with a
 * single JSON parameter built from the filters. The parameter object is the shared state: filter
 * controls write to it, a refresh reads it back to build the query, the highlights and the title,
 * and the focused row sets its current id. The constructor builds the columns, filter panel and
 * bar; CreateFrame then connects the choosers to the database and starts the first refresh. To
 * shorten opening, the window sends the setup queries before the frame exists and hands over their
 * answers afterwards.
 */
#include "treasury/ListeFactures.h"

#include "data/KvCoreTypes.h"
#include "data/KvMetadataRegistry.h"
#include "data/KvNotifications.h"
#include "data/KvOperationKinds.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgJsonParams.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/DataChgGuard.h"
#include "framework/Formes.h"
#include "framework/FrameRoutines.h"
#include "framework/KindFilterCombos.h"
#include "framework/RemplirGrilleCode.h"
#include "kit/GridViewState.h"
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
#include "platform/prompts/Prompts.h"
#include "treasury/ActionsDocuments.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTableView>
#include <QtWidgets/QToolBar>

namespace {

// The one bound parameter is the JSON object made by ParametreDocLight and applied in LoadParams.
// A new filter therefore changes that object and leaves this text alone.
const char *const SqlListe = "SELECT * FROM DOCLIGHT(:param)";

// The CATSTOCK marker stands after the JOIN condition and the query has no WHERE, which is why the
// text Actualiser puts in its place starts with AND: it extends the ON clause. That text also
// brings in a second parameter, :STOCK, which ParametresCategories fills when it is present.
const char *const SqlCategoriesTexte =
    "SELECT C.id AS CODE, C.CATEGORIE, td.CATEGORIE AS TYPEDOC\r\n"
    "FROM CATFACTURE C\r\n"
    "JOIN TYPEOPERDOC td ON td.TYPEX = C.TYPEX AND td.TYPEOPER = :typeoper\r\n"
    "/*CATSTOCK*/\r\n"
    "ORDER BY C.CATEGORIE\r\n";

// Offers the third parties that appear as representative on at least one document, since the join
// on liaisonrep is an inner one. UNION leaves distinct representative/customer pairs before the
// count, so three documents for the same customer add one link to COUNT, not three.
const char *const SqlRepresentants =
    "WITH liaisonrep AS (\r\n"
    "  SELECT DISTINCT f.coderep_id AS coderep, f.codecli_id AS codecli FROM facture f\r\n"
    "  WHERE f.coderep_id IS NOT NULL AND f.codecli_id IS NOT NULL AND f.coderep_id <> f.codecli_id\r\n"
    "  UNION\r\n"
    "  SELECT DISTINCT f.coderep_id, f.codecli_id FROM facture f\r\n"
    "  WHERE f.coderep_id IS NOT NULL AND f.codecli_id IS NOT NULL)\r\n"
    "SELECT C.id AS CODE, C.codecat_id AS CODECAT, CC.CATEGORIE, C.CODECLIENT, C.RAISONSOCIALE, "
    "C.ADRESSE,\r\n"
    "       C.VILLE, count(lr.codecli) AS COUNT\r\n"
    "FROM CLIENT C\r\n"
    "JOIN CATCLIENT CC ON CC.id = C.codecat_id\r\n"
    "/*PARAMCLI*/\r\n"
    "JOIN TYPEOPERCLI T ON T.TYPEX = CC.TYPEX AND T.TYPEOPER = :typeoper\r\n"
    "JOIN liaisonrep lr ON lr.coderep = C.id\r\n"
    "WHERE C.datesuppression IS NULL\r\n"
    "GROUP BY C.id, C.codecat_id, CC.CATEGORIE, C.CODECLIENT, C.RAISONSOCIALE, C.ADRESSE, C.VILLE\r\n"
    "ORDER BY C.RAISONSOCIALE\r\n";

const char *const SqlArticles =
    "SELECT A.id AS CODE, CA.CATEGORIE, A.codecat_id AS CODECAT, A.CODEARTICLE,\r\n"
    "       A.REFERENCE, A.DESIGNATION, A.UNITE\r\n"
    "FROM ARTICLE A\r\n"
    "JOIN CATARTICLE CA ON CA.id = A.codecat_id\r\n"
    "JOIN TYPEOPERART T ON T.TYPEX = CA.TYPEX AND T.TYPEOPER = :typeoper\r\n"
    "/*DEPOT*/\r\n"
    "WHERE A.datesuppression IS NULL\r\n"
    "ORDER BY A.DESIGNATION\r\n";

// The family's code does not go in as it stands: CreateFrame binds :typeoper to the third-party
// operation code that the metadata registry gives for the family. Third parties with a deletion
// date are left out.
const char *const SqlTiers = "SELECT C.id AS CODE, C.codecat_id AS CODECAT, CC.CATEGORIE, C.CODECLIENT,\r\n"
                             "       C.RAISONSOCIALE, C.ADRESSE, C.VILLE\r\n"
                             "FROM CLIENT C\r\n"
                             "JOIN CATCLIENT CC ON CC.id = C.codecat_id\r\n"
                             "JOIN TYPEOPERCLI T ON T.TYPEX = CC.TYPEX AND T.TYPEOPER = :typeoper\r\n"
                             "WHERE C.datesuppression IS NULL\r\n"
                             "ORDER BY C.RAISONSOCIALE\r\n";

// Takes no parameter, so CreateFrame gives this chooser no parameter callback. ORDER BY 3 means
// the third selected column, RAISONSOCIALE; a column inserted before it would change the sort.
const char *const SqlCommerciaux = "SELECT C.id AS CODE, C.CODECLIENT, C.RAISONSOCIALE, C.OBSERVATION\r\n"
                                   "FROM CLIENT C\r\n"
                                   "WHERE C.TYPEX = 7 AND C.ISCOMMERCIAL IS TRUE\r\n"
                                   "AND C.datesuppression IS NULL\r\n"
                                   "ORDER BY 3\r\n";

const QString FormatMontant = QStringLiteral("#,0.00");

// Splits on CR LF, the break used throughout the constants above. SkipEmptyParts drops the empty
// piece after the last break, so joining the list again with CR LF gives the same text without its
// final break. CreateFrame and Actualiser rely on this round trip.
QStringList Lignes(const char *ASql) {
    return QString::fromUtf8(ASql).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// One column of a list view: name the view's plus the result field.
TGridColumn *Colonne(TKv7PgSqlGridView *AView, const QString &AField, const QString &ACaption, bool AShown,
                     bool AOffered = true) {
    // AShown is the starting visibility and AOffered tells whether the user may bring the column
    // in through customization. Columns made with both false, such as ID and CODECAT_ID, are there
    // for the code, which reads their values row by row.
    TGridColumn *c = AView->CreateColumn();
    c->SetName(AView->objectName() + AField);
    c->SetCaption(ACaption);
    c->SetVisible(AShown);
    c->SetVisibleForCustomization(AOffered);
    return c;
}

// Sets up an amount column. With ASommes left at true the total appears in the footer, the group
// footer and the group row, in the same format as the cells.
void Montant(TGridColumn *c, bool ASommes = true) {
    c->SetWidth(120);
    c->SetDisplayFormat(FormatMontant);
    c->Properties().EditFormat = FormatMontant;
    c->SetAlignment(TGridAlign::Right);
    if (ASommes) {
        c->SetFooterSummary(TGridSummaryKind::Sum, FormatMontant);
        c->SetGroupFooterSummary(TGridSummaryKind::Sum, FormatMontant);
        c->SetGroupSummary(TGridSummaryKind::Sum, FormatMontant);
    }
}

// For fields that hold the letters O and N instead of a boolean. VERROU does not go through here
// and keeps the check box's own checked and unchecked values.
void CaseON(TGridColumn *c) {
    c->SetEditorKind(TGridEditorKind::CheckBox);
    c->Properties().ValueChecked = QStringLiteral("O");
    c->Properties().ValueUnchecked = QStringLiteral("N");
}

// Shares its name with the grid helper above; the type of the first argument picks the overload.
// It makes a bare vertical group, used as one column of the filter panel.
TLayoutGroup *Colonne(TLayoutGroup *APanneau, const QString &AName) {
    TLayoutGroup *g = APanneau->AddGroup(AName);
    g->SetDirection(ldVertical);
    g->SetShowBorder(false);
    g->SetShowCaption(false);
    return g;
}

// A chooser of the panel: key CODE, the columns given (name, title, visible).
Tkv7ComboGrid *Choix(QWidget *AOwner, const QString &AName, const QString &AEditField,
                     const QString &AStoring,
                     std::initializer_list<std::tuple<const char *, const char *, bool>> AColonnes) {
    // CODE is the key of the choosers, so the queries given to them must each return a column of
    // that name. Presets and choices travel as this key, while AEditField is the field shown to
    // the user.
    auto *c = new Tkv7ComboGrid(AOwner);
    c->setObjectName(AName);
    Tkv7CustomComboGridProperties &p = c->Properties();
    p.KeyField = QStringLiteral("CODE");
    p.EditField = AEditField;
    p.StoringName = AStoring;
    p.SetButtonClear(true);
    for (const auto &[name, title, visible] : AColonnes) {
        TGridColItem &col = p.GridCols.Add();
        // Field names are plain ASCII, but titles hold accented letters and have to be decoded as
        // UTF-8, or "Catégorie" would show garbled.
        col.Name = QLatin1String(name);
        col.Title = QString::fromUtf8(title);
        col.Visible = visible;
    }
    return c;
}

TKvComboBox *Combo(QWidget *AOwner, const QString &AName, const QString &AHint, const QString &ATextHint) {
    auto *c = new TKvComboBox(AOwner);
    c->setObjectName(AName);
    c->setToolTip(AHint);
    c->SetTextHint(ATextHint);
    return c;
}

// Reads an acknowledgement flag whatever form it arrives in. A null or invalid value is false, a
// boolean counts as it is, and anything else is compared as text: "O", "o", "TRUE" and the integer
// 1 (text "1") are true, while "N" or 2 is false.
bool AccuseRecept(const QVariant &v) {
    if (!v.isValid() || v.isNull())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    const QString t = v.toString();
    return t.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0 ||
           t.compare(QStringLiteral("O"), Qt::CaseInsensitive) == 0 || t == QStringLiteral("1");
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Parameters

TListeFacturesInfoParams::TListeFacturesInfoParams(IInfoParamsFrame *aFrame)
    : TBasekvSqlGridInfoParams(aFrame) {
    FCompoType = TCT_DOCUMENT;
    FindexAccList = TSTRL_LIST;
}

// Copies the base part in any case, and the fields below when the source is of this type too.
// Another parameter class leaves them as they were. A field added to the class must be added here
// as well, or it is lost when parameters are copied.
void TListeFacturesInfoParams::assign(const TCustomInfoParams &info) {
    TBasekvSqlGridInfoParams::assign(info);
    if (const auto *p = dynamic_cast<const TListeFacturesInfoParams *>(&info)) {
        codecli = p->codecli;
        coderep = p->coderep;
        codechauf = p->codechauf;
        codeart = p->codeart;
        codemark = p->codemark;
        commercial = p->commercial;
        typecli = p->typecli;
        catcli = p->catcli;
        magdest = p->magdest;
        codereglement = p->codereglement;
        catpayrem = p->catpayrem;
        Numfact = p->Numfact;
        ExplorationTdb = p->ExplorationTdb;
    }
}

// Sets a field by name without regard to case. The GUID fields share one path through a pointer to
// member; typecli, numfact and explorationtdb have their own conversions; other names go to the
// base class in their original spelling.
void TListeFacturesInfoParams::SetChamp(const QString &ANom, const QVariant &AValeur) {
    const QString nom = ANom.toLower();
    TGUID TListeFacturesInfoParams::*guid = nullptr;
    if (nom == QLatin1String("codecli"))
        guid = &TListeFacturesInfoParams::codecli;
    else if (nom == QLatin1String("coderep"))
        guid = &TListeFacturesInfoParams::coderep;
    else if (nom == QLatin1String("codechauf"))
        guid = &TListeFacturesInfoParams::codechauf;
    else if (nom == QLatin1String("codeart"))
        guid = &TListeFacturesInfoParams::codeart;
    else if (nom == QLatin1String("codemark"))
        guid = &TListeFacturesInfoParams::codemark;
    else if (nom == QLatin1String("commercial"))
        guid = &TListeFacturesInfoParams::commercial;
    else if (nom == QLatin1String("catcli"))
        guid = &TListeFacturesInfoParams::catcli;
    else if (nom == QLatin1String("magdest"))
        guid = &TListeFacturesInfoParams::magdest;
    else if (nom == QLatin1String("codereglement"))
        guid = &TListeFacturesInfoParams::codereglement;
    else if (nom == QLatin1String("catpayrem"))
        guid = &TListeFacturesInfoParams::catpayrem;
    // Not null means that one of the GUID names matched. The assignment then goes through the
    // pointer, so the conversion by VarVersGuid is written once for the whole group.
    if (guid) {
        this->*guid = VarVersGuid(AValeur);
        return;
    }
    // A null value makes the optional empty, which differs from 0 in this object. The difference
    // ends in ParametreDocLight, which sends an empty typecli as 0.
    if (nom == QLatin1String("typecli")) {
        if (!AValeur.isValid() || AValeur.isNull())
            typecli.reset();
        else
            typecli = AValeur.toInt();
        return;
    }
    if (nom == QLatin1String("numfact")) {
        Numfact = AValeur.toString();
        return;
    }
    if (nom == QLatin1String("explorationtdb")) {
        ExplorationTdb = AValeur.toString();
        return;
    }
    TBasekvSqlGridInfoParams::SetChamp(ANom, AValeur);
}

// Builds the JSON object from the parameters as they stand at the call. The key names are a
// contract with DOCLIGHT and do not match the field names: codecli goes out as "codeclis", mag()
// as "magexps", CodeCat() as "catfacts". Dates are sent as their numeric value, and "tarifs" is
// sent as null because the list has no such filter.
IKvPgJsonParamsPtr ParametreDocLight(const TListeFacturesInfoParams &p) {
    IKvPgJsonParamsPtr j = TKvPgJsonParams::New();
    j->Add(QStringLiteral("typeoper"), kjtInteger, int32_t(p.ParamTypeOper()))
        .Add(QStringLiteral("datedeb"), kjtDateTime, double(p.Datedeb))
        .Add(QStringLiteral("datefin"), kjtDateTime, double(p.DateFin))
        .Add(QStringLiteral("catfacts"), kjtGuid, p.CodeCat())
        .Add(QStringLiteral("typeclis"), kjtInteger, int32_t(p.typecli.value_or(0)))
        .Add(QStringLiteral("catclis"), kjtGuid, p.catcli)
        .Add(QStringLiteral("codeclis"), kjtGuid, p.codecli)
        .Add(QStringLiteral("codereps"), kjtGuid, p.coderep)
        .Add(QStringLiteral("commercials"), kjtGuid, p.commercial)
        .Add(QStringLiteral("coderegs"), kjtGuid, p.codereglement)
        .AddNull(QStringLiteral("tarifs"))
        .Add(QStringLiteral("catpayrems"), kjtGuid, p.catpayrem)
        .Add(QStringLiteral("magexps"), kjtGuid, p.mag())
        .Add(QStringLiteral("magdests"), kjtGuid, p.magdest)
        .Add(QStringLiteral("codeperiode"), kjtGuid, p.CodePeriode())
        .Add(QStringLiteral("idcess"), kjtGuid, p.IdCession())
        .Add(QStringLiteral("iduser"), kjtGuid, p.IdUser())
        .Add(QStringLiteral("codeart"), kjtGuid, p.codeart)
        .Add(QStringLiteral("catstock"), kjtGuid, p.CatStock())
        .Add(QStringLiteral("tridate"), kjtInteger, int32_t(p.TriDate()));
    // The key is left out altogether when there is no exploration text, instead of being sent
    // empty.
    if (!p.ExplorationTdb.isEmpty())
        j->Add(QStringLiteral("tdb"), p.ExplorationTdb);
    return j;
}

// ---------------------------------------------------------------------------------------------
// Construction

TFrKvListeFactures::TFrKvListeFactures(QWidget *aOwner)
    : TFrBasekvSqlGrid(aOwner, InfoParamsClassOf<TListeFacturesInfoParams>()) {
    TKv7PgSqlGridView *v = view();
    v->SetKeyFieldName(QStringLiteral("id"));
    v->SetSQL({QString::fromLatin1(SqlListe)});
    // Its rows come in a total order (the document's key last): the first page is read apart,
    // down the index of that order, while the server orders the rest.
    v->SetPremierePageAPart(true);
    // The order matters. ConstruireBarre puts the commercial chooser on the tool bar, and
    // ConstruireFiltres is what creates it; the cell drawing handler set further down uses
    // FColAccuse, which ConstruireColonnes fills in.
    ConstruireColonnes();
    ConstruireFiltres();
    ConstruireBarre();
    FLignes = std::make_unique<TPanneauLignesDocument>(this, GrpRoot());

    // Each family or kind keeps its own layout, filters and view state.
    kvSt()->OnGetCategoprie = [this](Tkv7PropertiesStore *, TGUID &cat) {
        // The chosen document category identifies the stored settings. Without one, the family
        // code is placed in the D1 part of an otherwise empty GUID, so family 33 gives D1 = 0x21
        // and families do not share their settings.
        if (!GetInfoParams()->CodeCat().IsEmpty()) {
            cat = GetInfoParams()->CodeCat();
            return;
        }
        cat = TGUID::Empty();
        cat.D1 = uint32_t(TypeOperEffectif());
    };
    v->OnCustomDrawCell = [this](TGridTableView *, TGridCellDrawInfo &cell) {
        // The common colouring runs first, so the blue text of an acknowledged document wins over
        // the text colour it chose. The index test keeps out cells that belong to no record, for
        // which there is no value to read.
        viewCustomDrawCell(cell);
        if (cell.RecordIndex >= 0 &&
            AccuseRecept(view()->GetValueAtRecordIndex(FColAccuse, cell.RecordIndex)))
            cell.TextColor = QColor(0, 0, 221);
    };
    // The list frame's own handler first, then the lines panel.
    v->OnFocusedRecordChanged = [this, liste = v->OnFocusedRecordChanged](TGridTableView *s, int prev,
                                                                          int rec) {
        if (liste)
            liste(s, prev, rec);
        TraiterAction([this] { ViewFocusedRecordChanged(); });
    };
}

// The handlers cleared here capture this frame. The grid belongs to the base part, which is
// destroyed after this body, and a focus change or repaint during that time would otherwise call
// into an object already half gone.
TFrKvListeFactures::~TFrKvListeFactures() {
    if (view())
        view()->OnFocusedRecordChanged = nullptr;
    // VueFaite can answer null, so it is tested before its drawing handler is cleared.
    if (FLignes && FLignes->VueFaite())
        FLignes->VueFaite()->OnCustomDrawCell = nullptr;
}

void TFrKvListeFactures::ConstruireColonnes() {
    TKv7PgSqlGridView *v = view();
    // The grid lays its columns out once, when they are all made, rather than after each setting
    // of each column (a model reset and every header measured again each time).
    v->BeginUpdate();
    // Kept in a field because FinirActualisation uses this column as the row key when it restores
    // the view state.
    FitemKey = Colonne(v, QStringLiteral("ID"), QStringLiteral("CodeInt"), false, false);
    // Hidden and not offered, yet the totals depend on it: the summary sign set at the end of this
    // method is taken from this column's value. An invoice of 1000 and a credit note displayed as
    // 200 give a total of 800, not 1200.
    TGridColumn *typex = Colonne(v, QStringLiteral("TYPEX"), QStringLiteral("Type Doc"), false, false);
    typex->SetHeaderHint(QStringLiteral("Type du doc (vente, avoir vente, achat, avoir achat, dossisier "
                                        "importation etc..) "));
    // Turns the numeric kind into its title while painting. The title also depends on the family
    // of the current parameters, read at that moment. A value that is not a number keeps the text
    // the grid proposed.
    typex->SetOnGetDisplayText(
        [this](TGridColumn *ACol, int record, QString &text) {
            bool ok = false;
            const int kind = view()->GetValueAtRecordIndex(ACol, record).toInt(&ok);
            if (ok)
                text = TMetadataRegistry::GetInstance()->GetDocTitleType(
                    kind, GetInfoParams()->TypeOper().value_or(0));
        },
        this);
    Colonne(v, QStringLiteral("CODECAT_ID"), QString(), false, false);
    Colonne(v, QStringLiteral("TYPEDOC"), QStringLiteral("Type doc"), false)
        ->SetHeaderHint(QStringLiteral("Type du document"));
    Colonne(v, QStringLiteral("CATEGORIE"), QStringLiteral("Document"), false)
        ->SetHeaderHint(QStringLiteral("Catégorie du document"));
    Colonne(v, QStringLiteral("CODECLI_ID"), QString(), false, false);
    Colonne(v, QStringLiteral("CODEREP_ID"), QString(), false, false);
    Colonne(v, QStringLiteral("CODECLIENT"), QStringLiteral("Code tièrs"), true)->SetWidth(90);
    Colonne(v, QStringLiteral("RAISONSOCIALE"), QStringLiteral("Raison Sociale"), true)->SetWidth(240);
    for (const auto &[f, c] :
         {std::pair{"ADRESSE", "Adresse"}, std::pair{"VILLE", "Ville"}, std::pair{"COMMUNE", "Commune"},
          std::pair{"REGCOM", "Reg. commerce"}, std::pair{"MATFISCAL", "Mat. Fiscal"},
          std::pair{"ARTIMPOS", "Art. Imposition"}, std::pair{"R1", "R1"}, std::pair{"R2", "R2"}})
        Colonne(v, QLatin1String(f), QString::fromUtf8(c), false);
    Colonne(v, QStringLiteral("NUMFACT"), QStringLiteral("Pièce N°"), true)->SetWidth(110);
    Colonne(v, QStringLiteral("NUMFACTCOMPTEUR"), QStringLiteral("Numéro"), false);
    TGridColumn *date = Colonne(v, QStringLiteral("DATEFACT"), QStringLiteral("Pièce Date"), true);
    date->SetEditorKind(TGridEditorKind::Date);
    date->SetWidth(150);
    date->Properties().ShowTime = true;
    Colonne(v, QStringLiteral("DESIGNATION"), QStringLiteral("Désignation"), false);
    Colonne(v, QStringLiteral("CATREGLEMENT"), QStringLiteral("Règlement"), false);
    Colonne(v, QStringLiteral("MODEREGLEMENT"), QStringLiteral("Règlement Libellé"), true)->SetWidth(140);
    Colonne(v, QStringLiteral("DATEFOURNIS"), QStringLiteral("Date fournis"), false)
        ->SetEditorKind(TGridEditorKind::Date);
    // A document without a store shows a dash. The callback changes the displayed text and leaves
    // the field's value alone.
    for (const auto &[f, c] : {std::pair{"MAG", "Mag"}, std::pair{"MAGDEST", "Mag Dest"}})
        Colonne(v, QLatin1String(f), QString::fromUtf8(c), false)
            ->SetOnGetDisplayText(
                [](TGridColumn *, int, QString &text) {
                    if (text.isEmpty())
                        text = QStringLiteral("-");
                },
                this);
    Colonne(v, QStringLiteral("TARIF"), QStringLiteral("Tarif"), false);
    for (const auto &[f, c, shown] :
         {std::tuple{"REMISE", "Remise", false}, std::tuple{"MONTANTHT", "Montant HT", true},
          std::tuple{"TVA", "Montant Tva", true}, std::tuple{"TAXE", "Montant Taxe", false},
          std::tuple{"TIMBRE", "Montant timbre", false}, std::tuple{"TTC", "Montant TTC", true},
          std::tuple{"MONTANTPAYE", "Montant Payé", false}})
        Montant(Colonne(v, QLatin1String(f), QString::fromUtf8(c), shown));
    Colonne(v, QStringLiteral("VERROU"), QStringLiteral("Verrouillé"), false)
        ->SetEditorKind(TGridEditorKind::CheckBox);
    CaseON(Colonne(v, QStringLiteral("TAIC"), QStringLiteral("TAP"), false));
    for (const auto &[f, c] :
         {std::pair{"REF1", "Rèf 1"}, std::pair{"REF2", "Réf 2"}, std::pair{"REF3", "Réf 3"},
          std::pair{"REF4", "Réf 4"}, std::pair{"REF5", "Réf 5"}, std::pair{"NOMGEN", "Client divers"}})
        Colonne(v, QLatin1String(f), QString::fromUtf8(c), false);
    // The drawing handler reads this column for the cells of record rows, so the pointer is kept
    // instead of looking the column up by name each time.
    FColAccuse = Colonne(v, QStringLiteral("ACCUSERECEPT"), QStringLiteral("Accusé"), false);
    CaseON(FColAccuse);
    for (const auto &[f, c] : {std::pair{"REPRESENTANT", "Représentant"}, std::pair{"NOMCOMM", "Commercial"},
                               std::pair{"TRANSPORTEUR", "Transporteur"}})
        Colonne(v, QLatin1String(f), QString::fromUtf8(c), false);
    Colonne(v, QStringLiteral("NOCESSION"), QStringLiteral("Cession"), false)
        ->SetHeaderHint(QStringLiteral("Le Numéro de cession de control de la vailidité"));
    for (const auto &[f, c] : {std::pair{"IDUSER", "Utilisateur"}, std::pair{"DATECREATION", "Date création"},
                               std::pair{"DATEMODIF", "Date Modif"}, std::pair{"NOEUD", "Noeud"}})
        Colonne(v, QLatin1String(f), QString::fromUtf8(c), false);
    CaseON(Colonne(v, QStringLiteral("ANNULRESERV"), QStringLiteral("Annul réserv"), false));
    Colonne(v, QStringLiteral("BONDECOMMANDE"), QStringLiteral("Bon de commande"), false);
    Colonne(v, QStringLiteral("DATED3"), QStringLiteral("Date D10"), false)
        ->SetEditorKind(TGridEditorKind::Date);
    TGridColumn *com =
        Colonne(v, QStringLiteral("COMMERCIAL_ID"), QStringLiteral("COMMERCIAL"), false, false);
    com->SetDisplayFormat(QStringLiteral("#,0"));
    Colonne(v, QStringLiteral("STATUT"), QStringLiteral("Statut"), false)
        ->SetHeaderHint(QStringLiteral("Statut de l'ordre de fabrication"));
    // Credit notes show their amounts as they stand but count negative in the sums.
    v->DataController()->SetSummarySign(
        typex, [](double AKind) { return double(OperationKinds::DocKindListSign(int(AKind))); });
    // Closes the BeginUpdate at the top of the method; the two must stay paired or the grid would
    // not lay out its columns.
    v->EndUpdate();
    // The list shows and checks rows; nothing is edited in it.
    GrilleEnConsultation(v);
}

// Builds four columns of filters, moves the period editors of the base frame into the first one,
// then gives the choosers their SQL and connects the events. The connections come last, so
// building the controls triggers no filtering.
void TFrKvListeFactures::ConstruireFiltres() {
    TLayoutGroup *root = GrpRoot();
    FPanneau = root->AddGroup(QStringLiteral("grpFiltrage"), QStringLiteral("Panneau de filtrage"), 1);
    FPanneau->SetDirection(ldHorizontal);
    FPanneau->SetButtonsVisible(true);
    TLayoutGroup *c1 = Colonne(FPanneau, QStringLiteral("grpFiltre1"));
    TLayoutGroup *c2 = Colonne(FPanneau, QStringLiteral("grpFiltre2"));
    TLayoutGroup *c3 = Colonne(FPanneau, QStringLiteral("grpFiltre3"));
    TLayoutGroup *c4 = Colonne(FPanneau, QStringLiteral("grpFiltre4"));

    // The period of the list frame goes in the first column, as "Période".
    TLayoutControl *lc = LayoutBase();
    // The item was created by the base frame and is found by its name. If it does not exist the
    // step is skipped, and the rest of the panel is still built.
    if (TLayoutItem *deb = lc->FindItem(QStringLiteral("itmDateDeb"))) {
        deb->Parent()->MoveTo(deb, c1);
        deb->SetCaption(QStringLiteral("Période"));
    }
    if (TLayoutItem *fin = lc->FindItem(QStringLiteral("ItmDateFin")))
        fin->Parent()->MoveTo(fin, c1);

    FTypefactCombo = Combo(this, QStringLiteral("TypefactCombo"),
                           QStringLiteral("Type de document achat / vente"), QStringLiteral("Type document"));
    c1->AddItem(QStringLiteral("itmTypefact"), FTypefactCombo, QStringLiteral("Type"));
    FCatfactcombo = Choix(this, QStringLiteral("Catfactcombo"), QStringLiteral("CATEGORIE"),
                          QStringLiteral("CATFACTCOMBOCATEGORIE"),
                          {{"CATEGORIE", "Catégorie", true}, {"TYPEDOC", "type", false}});
    FCatfactcombo->setToolTip(QStringLiteral("Choisir une catégorie des documents achats ventes"));
    FCatfactcombo->SetTextHint(QStringLiteral("Catégorie document"));
    c1->AddItem(QStringLiteral("itmCatfact"), FCatfactcombo, QStringLiteral("Document"));

    FStock = Combo(this, QStringLiteral("Stock"),
                   QStringLiteral("Choisir les documents qui mouvementent  cette catégorie stock"),
                   QStringLiteral("Documents du stock"));
    c2->AddItem(QStringLiteral("itmStock"), FStock, QStringLiteral("Stock"));
    FMagExp =
        Combo(this, QStringLiteral("MagExp"), QStringLiteral("Choisir les documents du magasin expéditeur"),
              QStringLiteral("Magasin expéditeur"));
    c2->AddItem(QStringLiteral("itmMagExp"), FMagExp, QStringLiteral("Mag exp"));
    FMagDest = Combo(this, QStringLiteral("MagDest"),
                     QStringLiteral("Choisir les documents du magasin déstinataire"),
                     QStringLiteral("Magasin destinataire"));
    // The item is kept because AppliquerVisibilites shows this filter for some families and hides
    // it for others.
    FItmMagDest = c2->AddItem(QStringLiteral("itmMagDest"), FMagDest, QStringLiteral("Mag dest"));

    FCatClient = Combo(this, QStringLiteral("CatClient"), QStringLiteral("Choix d'une catégorie de tièrs"),
                       QStringLiteral("Cat tièrs"));
    c3->AddItem(QStringLiteral("itmCatClient"), FCatClient, QStringLiteral("Cat Tièrs"));
    FClients = Choix(this, QStringLiteral("Clients"), QStringLiteral("RAISONSOCIALE"),
                     QStringLiteral("ClientsRAISONSOCIALE"),
                     {{"RAISONSOCIALE", "Tiers", true},
                      {"CATEGORIE", "Catégorie", false},
                      {"CODECLIENT", "Code", false},
                      {"ADRESSE", "Adresse", false},
                      {"VILLE", "Ville", false}});
    FClients->setToolTip(QStringLiteral("Choisir un tièrs pour voir ces documents "));
    FClients->SetTextHint(QStringLiteral("Choix d'un tièrs"));
    c3->AddItem(QStringLiteral("itmClients"), FClients, QStringLiteral("Tiers"));
    FRepresentant = Choix(this, QStringLiteral("Representant"), QStringLiteral("RAISONSOCIALE"),
                          QStringLiteral("RepresentantRAISONSOCIALE"),
                          {{"RAISONSOCIALE", "Tièrs", true},
                           {"CATEGORIE", "Catégorie", false},
                           {"CODECLIENT", "Code", false},
                           {"ADRESSE", "Adresse", false},
                           {"VILLE", "Ville", false},
                           {"COUNT", "Nbre", false}});
    FRepresentant->setToolTip(QStringLiteral(
        "Choisir un représentant pour voir ces documents et les documents des ces sous clients"));
    FRepresentant->SetTextHint(QStringLiteral("Choix d'un représentant"));
    c3->AddItem(QStringLiteral("itmRepresentant"), FRepresentant, QStringLiteral("Représentant"));
    ViderParCtrlD(FRepresentant);

    FCodeReglement = Combo(this, QStringLiteral("CodeReglement"),
                           QStringLiteral("Choiir un mode de règlement comme filtre"),
                           QStringLiteral("Mode de Règlement"));
    c4->AddItem(QStringLiteral("itmCodeReglement"), FCodeReglement, QStringLiteral("Mode règl"));
    Fcatpayrem =
        Combo(this, QStringLiteral("catpayrem"),
              QStringLiteral("Catégories des modalités de paiements remises articles/clients"), QString());
    c4->AddItem(QStringLiteral("itmcatpayrem"), Fcatpayrem, QStringLiteral("Cat remise"));
    FArticles = Choix(this, QStringLiteral("Articles"), QStringLiteral("DESIGNATION"),
                      QStringLiteral("ARTICLESDESIGNATION"),
                      {{"CODEARTICLE", "Code", true},
                       {"DESIGNATION", "Désignation", true},
                       {"UNITE", "U", true},
                       {"CATEGORIE", "Catégorie", false},
                       {"REFERENCE", "Référence", false}});
    FArticles->setToolTip(QStringLiteral("Choisir un article pour voir les documents qui le contiennent"));
    FArticles->SetTextHint(QStringLiteral("Choix d'un article"));
    c4->AddItem(QStringLiteral("itmArticles"), FArticles, QStringLiteral("Articles"));

    // Created here with the other choosers but not placed in the panel: ConstruireBarre puts it on
    // the tool bar. For that reason it is also missing from the layout items that CreateFrame
    // checks before applying presets.
    FCommerciale = Choix(this, QStringLiteral("Commerciale"), QStringLiteral("RAISONSOCIALE"),
                         QStringLiteral("CommercialeRAISONSOCIALE"),
                         {{"RAISONSOCIALE", "Nom ", true},
                          {"CODECLIENT", "Code employe", false},
                          {"OBSERVATION", "Observation", false}});
    FCommerciale->setToolTip(QStringLiteral("Choisir un commercial associé aux clients"));
    FCommerciale->SetTextHint(QStringLiteral("Choisir un commercial"));
    FCommerciale->setMinimumWidth(200);

    // A starting text for this chooser: Actualiser rewrites it at each refresh according to the
    // stock filter. The other four choosers keep the SQL set here.
    FCatfactcombo->Properties().SQL = Lignes(SqlCategoriesTexte);
    FRepresentant->Properties().SQL = Lignes(SqlRepresentants);
    FArticles->Properties().SQL = Lignes(SqlArticles);
    FClients->Properties().SQL = Lignes(SqlTiers);
    FCommerciale->Properties().SQL = Lignes(SqlCommerciaux);

    // Combos report a changed value and choosers a picked record. The boolean passed on by the
    // choosers tells a cleared choice from a new one.
    SurChangement(FTypefactCombo->OnEditValueChanged, [this] { TypefactComboClick(); });
    SurChangement(FStock->OnEditValueChanged, [this] { StockClick(); });
    SurChangement(FMagExp->OnEditValueChanged, [this] { MagExpClick(); });
    SurChangement(FMagDest->OnEditValueChanged, [this] { MagDestClick(); });
    SurChangement(FCatClient->OnEditValueChanged, [this] { CatClientPropertiesEditValueChanged(); });
    SurChangement(FCodeReglement->OnEditValueChanged, [this] { CodeReglementClick(); });
    SurChangement(Fcatpayrem->OnEditValueChanged, [this] { catpayremPropertiesEditValueChanged(); });
    SurChoix(FCatfactcombo, [this](bool e) { CatfactcomboPropertiesSelectRecord(e); });
    SurChoix(FClients, [this](bool e) { ClientsPropertiesSelectRecord(e); });
    SurChoix(FRepresentant, [this](bool e) { RepresentantPropertiesSelectRecord(e); });
    SurChoix(FArticles, [this](bool e) { ArticlesPropertiesSelectRecord(e); });
    SurChoix(FCommerciale, [this](bool e) { CommercialePropertiesSelectRecord(e); });
}

// Creates the bar items and then reuses the same objects in the grid's context menu. Several
// buttons are not kept in fields; code that needs them later finds them by name through Bouton, so
// renaming one breaks that lookup without a compile error.
void TFrKvListeFactures::ConstruireBarre() {
    TBarManager *bm = dxBarManager();
    TBar *bar = mainbar();
    FbtAjouter = new TBarSubItem(bm, QStringLiteral("btAjouter"));
    FbtAjouter->SetCaption(QStringLiteral("Nouveau"));
    FbtAjouter->SetHint(QStringLiteral("Ajouter un nouveau document achat ou vente"));
    bar->AddItem(FbtAjouter, true);
    TBarButton *edit = AjouterBouton(
        "EditDoc", "Editer", "Editer", 0, [this] { EditDocClick(); }, false);
    FbtTransfer = new TBarSubItem(bm, QStringLiteral("btTransfer"));
    FbtTransfer->SetCaption(QStringLiteral("Transférer"));
    FbtTransfer->SetHint(QStringLiteral("Copier les documents sélectionés dans un nouveau document  "));
    bar->AddItem(FbtTransfer, true);
    // The entries follow the rows checked when the menu opens.
    connect(FbtTransfer->Menu(), &QMenu::aboutToShow, this,
            [this] { TraiterAction([this] { btTransferPopup(); }); });
    // The shortcut is passed as one integer, the key and its modifier merged by toCombined.
    TBarButton *exp = AjouterBouton(
        "btExporter", "Exporter",
        "Exporter des documents  vers un autre dossier ou vers un fichier ou vers un serveur distant",
        (Qt::CTRL | Qt::Key_E).toCombined(), [this] { btExporterClick(); }, true);
    TBarButton *imp = AjouterBouton(
        "btImprimer", "Impimer", "Imprimer un ou pluisieurs documents à la fois",
        (Qt::CTRL | Qt::Key_I).toCombined(), [this] { btImprimerClick(); }, false);
    TBarButton *regl = AjouterBouton(
        "btAddReglTiers", "Ajouter Réglement", "Ajout un règlement associer au document sélectioné", 0,
        [this] { btAddReglTiersClick(); }, true);
    TBarButton *detail = AjouterBouton(
        "btDetail", "Détail", "Voir le détail des articles contenus dans les documents",
        (Qt::CTRL | Qt::Key_D).toCombined(), [this] { btDetailClick(); }, false);
    // The name is used again in grpblfactClick, which looks this button up to see whether the
    // action is offered.
    AjouterBouton(
        "grpblfact", "Maj liaisons", "Construction des groupes BL-FACT & BC-LIivraisons", 0,
        [this] { grpblfactClick(); }, true);
    TBarButton *blnf = AjouterBouton(
        "updblnf", "BL-NF", "Mise à jour affichage en rouge des bl non facturés", 0,
        [this] { updblnfClick(); }, false);
    // A capped invoice has no behaviour: the entry exists for the rights editor only.
    auto *plafond = new TBarButton(bm, QStringLiteral("factureplafond"));
    plafond->SetCaption(QStringLiteral("Facture Plafonnée"));
    plafond->SetVisible(ivNever);

    // addWidget returns the action that wraps the chooser. In a QToolBar the visibility of such a
    // widget is driven by its action, so the action is what AppliquerVisibilites later shows or
    // hides.
    FItemCommerciale = bar->ToolBar()->addWidget(FCommerciale);
    FItemCommerciale->setToolTip(QStringLiteral("Chosir un commerciale"));

    FPopupGrille = new TBarPopupMenu(bm, QStringLiteral("PopupGrille"));
    FPopupGrille->AddItem(FbtAjouter);
    FPopupGrille->AddItem(edit);
    FPopupGrille->AddItem(FbtTransfer);
    FPopupGrille->AddItem(exp);
    FPopupGrille->AddItem(imp);
    FPopupGrille->AddItem(plafond);
    FPopupGrille->AddItem(detail);
    FPopupGrille->AddItem(regl);
    FPopupGrille->AddItem(blnf);
    // These commands are made outside this method and looked up by name. One that is not found is
    // passed over, leaving a shorter menu.
    for (const char *n : {"tridatecreation", "trierdatemodif", "bActualiser", "ResertManager", "PrintView",
                          "ExportCsv", "ExportToExcel"})
        if (TBarItem *item = bm->ItemByName(QLatin1String(n)))
            FPopupGrille->AddItem(item, QLatin1String(n) == QLatin1String("tridatecreation"));
    MenuContextuelGrille(this, view(), FPopupGrille);
}

// Answers null when no item has the name, and also when the item is not a plain button, such as
// the sub-menu "btAjouter". BoutonActif accepts that null.
TBarButton *TFrKvListeFactures::Bouton(const QString &AName) const {
    return qobject_cast<TBarButton *>(dxBarManager()->ItemByName(AName));
}

QString TFrKvListeFactures::SqlCategories() {
    return QString::fromUtf8(SqlCategoriesTexte);
}

QStringList TFrKvListeFactures::SqlChoixTiers() {
    return Lignes(SqlTiers);
}

QStringList TFrKvListeFactures::SqlChoixArticles() {
    return Lignes(SqlArticles);
}

QString TFrKvListeFactures::SqlLignes() {
    return TPanneauLignesDocument::SqlLignes();
}

// The SQL the chooser holds now, with the stock condition when that filter is set. SqlCategories,
// by contrast, gives the text with its marker still in place.
const QStringList &TFrKvListeFactures::SqlChoixCategories() const {
    return FCatfactcombo->Properties().SQL;
}

int TFrKvListeFactures::TypeOperEffectif() const {
    return GetInfoParams()->ParamTypeOper();
}

// ---------------------------------------------------------------------------------------------
// Creation

void TFrKvListeFactures::InitComponent() {
    TFrBasekvSqlGrid::InitComponent();
    // Compositions and manufacturing orders have no third party and pay nothing: by default they
    // show what they make (their designation) and an order its status instead of the sales
    // columns. This runs before the saved layout is restored, so a user's choice still wins.
    const int code = TypeOperEffectif();
    // Other families keep the default columns set in ConstruireColonnes.
    if (code != 11 && code != 33)
        return;
    TKv7PgSqlGridView *v = view();
    for (const char *f : {"CODECLIENT", "RAISONSOCIALE", "MODEREGLEMENT", "MONTANTHT", "TVA", "TTC"})
        if (TGridColumn *c = v->ColByName(QLatin1String(f)))
            c->SetVisible(false);
    if (TGridColumn *c = v->ColByName(QStringLiteral("DESIGNATION"))) {
        c->SetVisible(true);
        c->SetWidth(300);
    }
    // The status column is shown for code 33 alone; code 11 gets the designation but not this one.
    if (TGridColumn *c = v->ColByName(QStringLiteral("STATUT")); c && code == 33) {
        c->SetVisible(true);
        c->SetWidth(120);
    }
}

// Connects the choosers to the database and the settings store, installs their parameter
// callbacks, applies the presets carried by the parameters, and then fills the list. The base call
// comes first.
void TFrKvListeFactures::CreateFrame() {
    TFrBasekvSqlGrid::CreateFrame();
    {
        // While the guard lives, handlers that test flgDataChg return at once, so setting a preset
        // below is not taken for a choice by the user. The inner block ends it before the refresh,
        // because GetDetail would otherwise return without loading the lines.
        const TDataChgGuard garde(CompteurDataChg());
        TKvPgDataBase *db = GetFactDatabase();
        FLignes->SetDatabase(db);
        for (Tkv7ComboGrid *c : {FCatfactcombo, FClients, FRepresentant, FArticles, FCommerciale}) {
            c->Properties().SetDatabase(db);
            c->Properties().SetKvPropStore(kvSt());
        }
        // Keeps the category SQL with its marker intact. Actualiser starts from this copy every
        // time; working on the chooser's current text would find no marker after the first
        // replacement, and a changed or lifted stock filter would have no effect.
        FSqlCategoriesInitial = FCatfactcombo->Properties().SQL.join(QStringLiteral("\r\n"));
        FLignes->MemoriserSql();

        FCatfactcombo->Properties().ProcSqlParametres = [this](TKvPgSql &q) { ParametresCategories(q); };
        // Reports the parameters as changed at every check, since the stock and the family they
        // come from live in the parameter object, outside the chooser.
        FCatfactcombo->Properties().ProcCheckParamsChanged = [] { return true; };
        // The family is looked up when the chooser runs its query, not when the callback is
        // installed. The representative chooser shares the callback because it filters on the same
        // third-party code.
        auto typeOperCli = [this](TKvPgSql &q) {
            q.ParamByName(QStringLiteral("TYPEOPER"))
                ->SetAsInteger(TMetadataRegistry::GetInstance()->GetOperTypeDocCli(TypeOperEffectif()));
        };
        FClients->Properties().ProcSqlParametres = typeOperCli;
        FRepresentant->Properties().ProcSqlParametres = typeOperCli;
        FArticles->Properties().ProcSqlParametres = [this](TKvPgSql &q) {
            q.ParamByName(QStringLiteral("TYPEOPER"))
                ->SetAsInteger(TMetadataRegistry::GetInstance()->GetOperTypeDocArt(TypeOperEffectif()));
        };

        const TListeFacturesInfoParams *p = GetInfoParams();
        auto texte = [](const TGUID &g) { return GUIDToString(g); };
        // The commercial is preset without the visibility test used below, as its chooser sits on
        // the tool bar and has no layout item.
        if (!p->commercial.IsEmpty())
            FCommerciale->SetKeyFieldValue(texte(p->commercial));
        const std::tuple<Tkv7ComboGrid *, const char *, TGUID> presets[] = {
            {FClients, "itmClients", p->codecli},
            {FRepresentant, "itmRepresentant", p->coderep},
            {FArticles, "itmArticles", p->codeart},
            {FCatfactcombo, "itmCatfact", p->CodeCat()}};
        // A preset goes into a chooser when its layout item exists, is visible and the GUID is not
        // empty. The parameter itself is not touched, so a value behind a hidden item still takes
        // part in the query.
        for (const auto &[c, item, g] : presets) {
            TLayoutItem *it = LayoutBase()->FindItem(QLatin1String(item));
            if (it && it->Visible() && !g.IsEmpty())
                c->SetKeyFieldValue(texte(g));
        }
        // Must be set before the call to Actualiser: it selects the first-page path and the
        // restoring of the view state. FinirActualisation clears it.
        FPremiereActualisation = true;
    }
    Actualiser(GetInfoParams()->Id());
}

// Walks the parameters the query really has, because :STOCK exists only once the marker has been
// replaced. Without a stock filter just TYPEOPER is found and set. An unknown name raises an
// exception here, before the query is sent with an unassigned parameter.
void TFrKvListeFactures::ParametresCategories(TKvPgSql &q) {
    TKvPgParams &ps = q.Params();
    for (int i = 0; i < ps.Count(); ++i) {
        TKvPgParam *prm = ps[i];
        if (prm->Name().compare(QStringLiteral("STOCK"), Qt::CaseInsensitive) == 0)
            prm->SetAsGuid(GetInfoParams()->CatStock());
        else if (prm->Name().compare(QStringLiteral("TYPEOPER"), Qt::CaseInsensitive) == 0)
            prm->SetAsInteger(TypeOperEffectif());
        else
            throw Exception(QStringLiteral("Paramètre ") + prm->Name() + QStringLiteral(" non assigné"));
    }
}

// What the filter combos, the "Nouveau" menu and the commercial chooser read when the list is
// set up, sent together: one round trip in place of one each.
struct TFrKvListeFactures::TLecturesFiltres {
    // These queries are created ready with the structure, but CatCli and Categories depend on the
    // family and stay null until RequetesFiltres sets them. Toutes must not be used before that,
    // as its list would hold null pointers.
    std::unique_ptr<TKvPgSql> Magasins = TInfoStock::RequeteMagasins();
    std::unique_ptr<TKvPgSql> Remises = TInfoStock::RequeteRemises();
    std::unique_ptr<TKvPgSql> Reglements = TInfoStock::RequeteModesReglement();
    std::unique_ptr<TKvPgSql> Stocks = TInfoStock::RequeteCatStock();
    std::unique_ptr<TKvPgSql> CatCli;
    std::unique_ptr<TKvPgSql> Categories;
    std::unique_ptr<TKvPgSql> Commercial = TInfoStock::RequeteCommercial();
    TLignesListe LesMagasins;
    // The document family they were read for (client categories, "Nouveau" menu).
    int TypeOperCli = 0, TypeOper = 0;
    // The queries to send or execute as one batch. A query added to the structure must be listed
    // here too, or its result is read without having been run.
    std::vector<TKvPgSql *> Toutes() const {
        return {Magasins.get(), Remises.get(),    Reglements.get(), Stocks.get(),
                CatCli.get(),   Categories.get(), Commercial.get()};
    }
};

// Prepares the queries without running them. It works from the parameters it is given, not from a
// frame, so that Anticiper can use it before the frame exists.
std::unique_ptr<TFrKvListeFactures::TLecturesFiltres>
TFrKvListeFactures::RequetesFiltres(const TListeFacturesInfoParams &AInfo) {
    auto l = std::make_unique<TLecturesFiltres>();
    // The two codes are recorded with the queries so that LireFiltres can later tell whether the
    // answers still match the family on show.
    l->TypeOperCli = TMetadataRegistry::GetInstance()->GetOperTypeDocCli(AInfo.ParamTypeOper());
    l->TypeOper = AInfo.TypeOper().value_or(0);
    l->CatCli = TInfoStock::RequeteCatCli(l->TypeOperCli);
    l->Categories = RequeteCategoriesDocuments(l->TypeOper);
    return l;
}

// Has three outcomes: the answers read ahead, a batch read now, or null, after which
// Initialisation lets each combo read on its own. The answers read ahead are moved out of the
// field at the first call, so they serve once, and they are dropped if the family has changed
// since.
std::unique_ptr<TFrKvListeFactures::TLecturesFiltres> TFrKvListeFactures::LireFiltres() {
    // Read ahead for the family the list still shows.
    if (std::unique_ptr<TLecturesFiltres> a = std::move(FFiltresAnticipes);
        a && a->TypeOperCli == TMetadataRegistry::GetInstance()->GetOperTypeDocCli(TypeOperEffectif()) &&
        a->TypeOper == GetInfoParams()->TypeOper().value_or(0))
        return a;
    // Outside a transaction and on an idle connection only: a failure then aborts nothing, and
    // each combo reads, and reports, on its own as usual.
    TKvPgDataBase *db = GetFactDatabase();
    if (!db || !db->Connected() || !db->Idle() || db->TransactionLevel() != 0)
        return nullptr;
    try {
        std::unique_ptr<TLecturesFiltres> l = RequetesFiltres(*GetInfoParams());
        TKvPgSql::ExecuteTogether(l->Toutes());
        // Both store combos list the same rows.
        l->LesMagasins = TInfoStock::MagasinsDe(*l->Magasins);
        return l;
    } catch (const std::exception &) {
        return nullptr;
    }
}

// Holds the queries between sending and reading. The window keeps this object alive while the
// frame is being built, since the answers are collected through these same query objects.
struct TFrKvListeFactures::TAnticipation {
    TFrBasekvSqlGrid::TRequetesAvance Liste;
    std::unique_ptr<TLecturesFiltres> Filtres;
};

// Sends the list's own queries and those of the filters without waiting for the answers;
// SetAnticipation collects them. A null result means nothing was sent ahead, or that sending
// failed, and the frame then reads everything in its usual places.
std::unique_ptr<TFrKvListeFactures::TAnticipation>
TFrKvListeFactures::Anticiper(const TListeFacturesInfoParams &AInfo) {
    TKvPgDataBase *db = GetFactDatabase();
    // Inside a transaction a failure sent ahead would abort it for whatever command comes next.
    if (!db || !db->Connected() || !db->Idle() || db->TransactionLevel() != 0)
        return nullptr;
    try {
        auto a = std::make_unique<TAnticipation>();
        // No frame exists yet to say which class the stored settings belong to, so the class name
        // is given explicitly.
        a->Liste = RequetesAvance(AInfo, Kv7Store::ClassNameOf(typeid(TFrKvListeFactures)), true);
        a->Filtres = RequetesFiltres(AInfo);
        // List queries first, then filter queries; SetAnticipation goes through them in the same
        // order.
        std::vector<TKvPgSql *> toutes = a->Liste.Toutes();
        for (TKvPgSql *q : a->Filtres->Toutes())
            toutes.push_back(q);
        TKvPgSql::SendTogether(toutes);
        return a;
    } catch (const std::exception &) {
        return nullptr;
    }
}

void TFrKvListeFactures::SetAnticipation(std::unique_ptr<TAnticipation> AAnticipation) {
    if (!AAnticipation)
        return;
    // The answers came while the frame was built. A failure leaves all of it to be read again
    // where the frame reads it, and reported there.
    try {
        for (TKvPgSql *q : AAnticipation->Liste.Toutes())
            q->Execute();
        for (TKvPgSql *q : AAnticipation->Filtres->Toutes())
            q->Execute();
        // Both results are worked out before either is handed to the frame. If an answer fails or
        // cannot be converted, the exception leaves before that point and the frame holds neither.
        TLecturesListe lues = AAnticipation->Liste.Lues();
        AAnticipation->Filtres->LesMagasins = TInfoStock::MagasinsDe(*AAnticipation->Filtres->Magasins);
        SetLecturesAvance(std::move(lues));
        FFiltresAnticipes = std::move(AAnticipation->Filtres);
    } catch (const std::exception &) {
    }
}

// Fills the filter combos and the "Nouveau" menu, then writes back into the parameters what each
// combo ended up selecting. This keeps the query in step with what the user sees.
void TFrKvListeFactures::Initialisation() {
    TFrBasekvSqlGrid::Initialisation();
    // Filling a combo changes its value, so the guard keeps the change handlers from starting a
    // refresh for each one.
    const TDataChgGuard garde(CompteurDataChg());
    TListeFacturesInfoParams *p = GetInfoParams();
    // Each combo: the parameter's value when set, else the remembered entry while the saved
    // filters hold none, else the entry for all.
    auto defaut = [this](int ASlot, const char *AName) {
        // The slot numbers are those the filter handlers write through Setidx, for example 7 for
        // the sending store in MagExpClick. A slot changed on one side must be changed on the
        // other, or the remembered entry of another filter would be picked up.
        return DefautFiltreListe(kvSt()->idx(ASlot), QLatin1String(AName));
    };
    const std::unique_ptr<TLecturesFiltres> l = LireFiltres();
    // The two branches do the same work, from rows already read or through one query per combo. A
    // filter added to one has to be added to the other.
    if (l) {
        // The return value replaces the parameter: when it held nothing and a remembered or saved
        // entry was selected, that entry takes effect in the query.
        p->Setmag(infostock.remplissage_Magasin(FMagExp, defaut(7, "Mag"), p->mag(), true, l->LesMagasins));
        p->magdest =
            infostock.remplissage_Magasin(FMagDest, defaut(8, "magdest"), p->magdest, true, l->LesMagasins);
        p->catpayrem = infostock.remplissage_Remise(Fcatpayrem, defaut(0xC, "catpayrem"), p->catpayrem, true,
                                                    *l->Remises);
        p->codereglement = infostock.remplissage_modereglement(FCodeReglement, defaut(0xD, "codereglement"),
                                                               p->codereglement, true, *l->Reglements);
        p->SetCatStock(
            infostock.remplissage_catstock(FStock, defaut(6, "catstock"), p->CatStock(), true, *l->Stocks));
        p->catcli =
            infostock.remplissage_CatCli(FCatClient, defaut(9, "catcli"), p->catcli, true, *l->CatCli);
        // Kept for the next AppliquerVisibilites, which uses it once in place of a query.
        FCommercialLu = TInfoStock::CommercialDe(*l->Commercial);
    } else {
        p->Setmag(infostock.remplissage_Magasin(FMagExp, defaut(7, "Mag"), p->mag(), true));
        p->magdest = infostock.remplissage_Magasin(FMagDest, defaut(8, "magdest"), p->magdest, true);
        p->catpayrem = infostock.remplissage_Remise(Fcatpayrem, defaut(0xC, "catpayrem"), p->catpayrem, true);
        p->codereglement = infostock.remplissage_modereglement(FCodeReglement, defaut(0xD, "codereglement"),
                                                               p->codereglement, true);
        p->SetCatStock(infostock.remplissage_catstock(FStock, defaut(6, "catstock"), p->CatStock(), true));
        p->catcli = infostock.remplissage_CatCli(
            FCatClient, defaut(9, "catcli"), p->catcli,
            TMetadataRegistry::GetInstance()->GetOperTypeDocCli(TypeOperEffectif()), true);
        // Forgets an earlier answer, so that AppliquerVisibilites asks the database itself.
        FCommercialLu.reset();
    }

    const int index =
        RemplirComboTypesDocFamille(FTypefactCombo, p->TypeX().value_or(0), p->TypeOper().value_or(0));
    // The kind is read back from the entry chosen, so the parameter holds a kind that the combo
    // really offers for this family.
    p->SetTypeX(TypexCombo(FTypefactCombo, index));

    // Emptied first, so that a second initialisation does not list the categories twice.
    FbtAjouter->Clear();
    // The menu entry that was clicked is passed on to NouveauClick, which can tell from it what to
    // create. TraiterAction wraps the call as it does for the other user actions.
    auto nouveau = [this](QObject *s) { TraiterAction([this, s] { NouveauClick(s); }); };
    if (l)
        RemplirMenuCategoriesDocuments(FbtAjouter, nouveau, *l->Categories);
    else
        RemplirMenuCategoriesDocuments(p->TypeOper().value_or(0), FbtAjouter, nouveau);
}

// One routine for both directions: ARestore tells whether the filters are read from the store or
// written to it. Sharing the table of names guarantees that a filter is read back under the name
// it was saved with.
void TFrKvListeFactures::StockerFiltres(bool ARestore) {
    TFrBasekvSqlGrid::StockerFiltres(ARestore);
    TListeFacturesInfoParams *p = GetInfoParams();
    // Each stored name is paired with its field through a pointer to member. The names are storage
    // keys: changing one means that values saved under the old name are no longer found.
    for (const auto &[nom, champ] : {std::pair{"codecli", &TListeFacturesInfoParams::codecli},
                                     std::pair{"coderep", &TListeFacturesInfoParams::coderep},
                                     std::pair{"codeart", &TListeFacturesInfoParams::codeart},
                                     std::pair{"commercial", &TListeFacturesInfoParams::commercial},
                                     std::pair{"catcli", &TListeFacturesInfoParams::catcli},
                                     std::pair{"magdest", &TListeFacturesInfoParams::magdest},
                                     std::pair{"codereglement", &TListeFacturesInfoParams::codereglement},
                                     std::pair{"catpayrem", &TListeFacturesInfoParams::catpayrem}})
        p->*champ = FiltreListeGuid(QLatin1String(nom), p->*champ, ARestore);
    // When restoring, the default comes from slot 3, the one TypefactComboClick fills. An empty
    // parameter is passed as nullopt, which keeps "no kind set" apart from kind 0.
    const std::optional<int> typex = FiltreListeEntierOpt(
        QStringLiteral("TypeX"), p->TypeX() ? std::optional<int>(*p->TypeX()) : std::nullopt, ARestore,
        ARestore ? DefautFiltreListe(kvSt()->idx(3), QString()) : -1);
    // SetTypeX is called only for a value that differs from the current one or when none is set.
    if (typex && (!p->TypeX() || *p->TypeX() != *typex))
        p->SetTypeX(*typex);
    const std::optional<int> typecli = FiltreListeEntierOpt(
        QStringLiteral("typecli"), p->typecli ? std::optional<int>(*p->typecli) : std::nullopt, ARestore, -1);
    // An empty answer leaves typecli as it was and does not reset it.
    if (typecli)
        p->typecli = *typecli;
}

// The JSON object is built inside the callback, so it reflects the parameters at the time the
// query asks for them. Filter handlers just update the parameter object and refresh.
void TFrKvListeFactures::LoadParams() {
    view()->NeedParam(
        [this](TKvPgSql &q) { ParametreDocLight(*GetInfoParams())->ApplyTo(&q, QStringLiteral("param")); });
}

// Answers -1 when the column does not exist.
int TFrKvListeFactures::IndexColonneDate() {
    TGridColumn *c = view()->ColByName(QStringLiteral("DATEFACT"));
    return c ? c->Index() : -1;
}

// The subscription is made for the family code, or 0 when the parameters name none.
void TFrKvListeFactures::InscrireNotifications() {
    SubscribeEvents(this, THookRefreshWindow(this, &TFrBaseFiche::RecevoirEvenements),
                    GetInfoParams()->TypeOper().value_or(0), TGUID::Empty(), {6});
}

// ---------------------------------------------------------------------------------------------
// Refresh

void TFrKvListeFactures::AppliquerVisibilites() {
    TListeFacturesInfoParams *p = GetInfoParams();
    const int code = TypeOperEffectif();
    // The receiving store applies to code 103 itself and to the codes the registry places under
    // it. For the others the filter is emptied as well as hidden; otherwise an invisible value
    // would still go out as "magdests" and narrow the list without explanation. This has to happen
    // before the query parameter is built.
    const bool destinataire = code == 103 || TMetadataRegistry::GetInstance()->IsTypeDocIn(code, 103);
    if (!destinataire)
        p->magdest = TGUID::Empty();
    FItmMagDest->SetVisible(destinataire);
    // Read with the filters when the list was just set up; at each refresh after that.
    const bool commercial = FCommercialLu ? *FCommercialLu : infostock.CheckCommercial();
    FCommercialLu.reset();
    FItemCommerciale->setVisible(commercial);
    // Comes after the visibility changes above, since what counts as an empty group depends on
    // them.
    MasquerGroupesVides(FPanneau);
}

// The highlights follow the parameters, not the controls, so they show what the query is filtered
// on. For dates and the document kind a value above 0 counts as a filter; for the others, a GUID
// that is not empty.
void TFrKvListeFactures::ActualiserFiltresSurlignes() {
    const TListeFacturesInfoParams *p = GetInfoParams();
    SurlignerFiltre(FTypefactCombo, p->TypeX().value_or(0) > 0);
    SurlignerFiltre(Datedeb(), p->Datedeb > 0);
    SurlignerFiltre(DateFin(), p->DateFin > 0);
    SurlignerFiltre(FCatfactcombo, !p->CodeCat().IsEmpty());
    SurlignerFiltre(FStock, !p->CatStock().IsEmpty());
    SurlignerFiltre(FMagExp, !p->mag().IsEmpty());
    SurlignerFiltre(FMagDest, !p->magdest.IsEmpty());
    SurlignerFiltre(FCodeReglement, !p->codereglement.IsEmpty());
    SurlignerFiltre(FRepresentant, !p->coderep.IsEmpty());
    SurlignerFiltre(FCatClient, !p->catcli.IsEmpty());
    SurlignerFiltre(FClients, !p->codecli.IsEmpty());
    SurlignerFiltre(FArticles, !p->codeart.IsEmpty());
    SurlignerFiltre(FCommerciale, !p->commercial.IsEmpty());
    SurlignerFiltre(Fcatpayrem, !p->catpayrem.IsEmpty());
}

// Updates the title, filters and category SQL, then fills the grid in one of two ways. On first
// opening the first page may be requested without waiting, and TerminerActualisation completes the
// work later; otherwise the filling is done here and FinirActualisation follows at once. AId is
// the document to focus afterwards.
void TFrKvListeFactures::Actualiser(const TGUID &AId) {
    TListeFacturesInfoParams *p = GetInfoParams();
    if (p->flgError)
        return;
    TKv7PgSqlGridView *v = view();
    // Holds back the column fitting until the rows are there. Each way out must release it once:
    // the normal end, the outer catch, or TerminerActualisation after the early return below.
    v->BeginBestFitUpdate();
    try {
        SetTitleForm(TMetadataRegistry::GetInstance()->GetDocTitleType(p->TypeX().value_or(0),
                                                                       p->TypeOper().value_or(0)));
        // Has to come before the filling, as it may empty the receiving store filter that the
        // query would otherwise use.
        AppliquerVisibilites();
        // Starts from the text with its marker each time, so the condition of the previous refresh
        // is gone. With a stock category chosen, the marker becomes a subquery on DOCSTOCK;
        // without one it stays a comment and the server ignores it.
        QString sql = FSqlCategoriesInitial.isEmpty() ? SqlCategories() : FSqlCategoriesInitial;
        if (!p->CatStock().IsEmpty())
            RemplacerMarqueurSql(
                sql, QStringLiteral("CATSTOCK"),
                QStringLiteral(
                    "AND C.id IN (SELECT DS.catfact_id FROM DOCSTOCK DS WHERE DS.codecat_id = :STOCK)"));
        FCatfactcombo->Properties().SQL = sql.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        ActualiserFiltresSurlignes();
        // The lines shown belong to the document focused before the refresh, so they are closed
        // first; GetDetail loads those of the new focus at the end.
        FLignes->Fermer();
        {
            // Filling moves the focus, and GetDetail would run for rows that are only passing. The
            // guard blocks it until the grid has settled.
            const TDataChgGuard garde(CompteurDataChg());
            try {
                // The window's first filling: it shows while the server reads the first page,
                // and the rest of the refresh follows the rows (the best fit waits for them).
                if (FPremiereActualisation && EnvoyerPremierePageAuRetour([this, AId](bool ARecue) {
                        TerminerActualisation(AId, ARecue);
                    }))
                    return;
                // Reached on a first opening when the page could not be requested ahead, and on
                // later refreshes through the other branch.
                if (FPremiereActualisation)
                    v->FillGrid();
                else
                    ActualiseGrilleForce();
            } catch (...) {
                // After a failure no document is current and no query stays open, so nothing later
                // acts on an id that the grid does not show. The exception goes on to the outer
                // catch, which releases the best fit.
                p->SetId(TGUID::Empty());
                v->CloseSql();
                throw;
            }
        }
        FinirActualisation(AId);
    } catch (...) {
        v->EndBestFitUpdate();
        throw;
    }
    v->EndBestFitUpdate();
    // Called explicitly because the focus changes made during the filling were ignored under the
    // guard.
    GetDetail();
}

// The steps that need the rows, shared by the direct and the delayed filling: rights on the bar,
// saved view state, then focus.
void TFrKvListeFactures::FinirActualisation(const TGUID &AId) {
    TKv7PgSqlGridView *v = view();
    // CODECAT_ID is used without a null test, so ConstruireColonnes must go on creating it even
    // though the column is hidden. The index lets the rights be worked out per document category.
    AppliquerDroitsBarre(v->ColByName(QStringLiteral("CODECAT_ID"))->Index());
    // The view state is a comfort: a state that cannot be applied leaves the list as it is.
    JournaliserEchec(QStringLiteral("TFrKvListeFactures.EtatVue"), [&] {
        if (FPremiereActualisation && !FxmlDocViewState().isNull()) {
            TcxTableGridViewStateStorage etat;
            etat.LoadStateFromXmlDoc(v, FitemKey, FxmlDocViewState());
        }
    });
    // Cleared even when the view state could not be applied, so that a later refresh neither tries
    // it again nor takes the first-page path.
    FPremiereActualisation = false;
    // Done after the view state has rearranged the grid, so that the requested document ends up
    // focused.
    FocaliserLigne(QStringLiteral("ID"), AId);
}

void TFrKvListeFactures::TerminerActualisation(const TGUID &AId, bool ARecue) {
    // From the event loop: nothing escapes into it. A filling that came first refreshes on its own.
    if (ARecue)
        TraiterAction([this, AId] { FinirActualisation(AId); });
    // Matches the BeginBestFitUpdate made in Actualiser before its early return. It runs whether
    // or not the page was received; leaving it out when ARecue is false would keep the column
    // fitting blocked.
    view()->EndBestFitUpdate();
    if (ARecue)
        TraiterAction([this] { GetDetail(); });
}

// ---------------------------------------------------------------------------------------------
// Filters

void TFrKvListeFactures::TypefactComboClick() {
    if (flgDataChg())
        return;
    const int i = FTypefactCombo->ItemIndex();
    if (i < 0)
        return;
    const int kind = TypexCombo(FTypefactCombo, i);
    if (GetInfoParams()->TypeX() && *GetInfoParams()->TypeX() == kind)
        return;
    GetInfoParams()->SetTypeX(kind);
    // Slot 3 stores the kind itself, unlike the slots written by FiltreCombo, which hold the
    // position of the entry. StockerFiltres reads it back as a kind.
    kvSt()->Setidx(3, kind);
    TFrBaseFiche::Actualiser();
}

void TFrKvListeFactures::CatfactcomboPropertiesSelectRecord(bool AEffacement) {
    ChoixCategorie(FCatfactcombo, AEffacement);
}

void TFrKvListeFactures::ClientsPropertiesSelectRecord(bool AEffacement) {
    // Choosers pass the field to change as a pointer to member, so the four that filter by GUID
    // share one routine. The category goes through ChoixCategorie, as it is reached by an accessor
    // and not held in a field of this class.
    ChoixGuid(FClients, &TListeFacturesInfoParams::codecli, AEffacement);
}

void TFrKvListeFactures::RepresentantPropertiesSelectRecord(bool AEffacement) {
    ChoixGuid(FRepresentant, &TListeFacturesInfoParams::coderep, AEffacement);
}

void TFrKvListeFactures::ArticlesPropertiesSelectRecord(bool AEffacement) {
    ChoixGuid(FArticles, &TListeFacturesInfoParams::codeart, AEffacement);
}

void TFrKvListeFactures::CommercialePropertiesSelectRecord(bool AEffacement) {
    ChoixGuid(FCommerciale, &TListeFacturesInfoParams::commercial, AEffacement);
}

// A combo filter here also applies when the combo shows no item: the filter is then lifted.
void TFrKvListeFactures::FiltreCombo(TKvComboBox *ACombo, const TGUID &AEnVigueur,
                                     const std::function<void(const TGUID &)> &AEcrire, int ASlot) {
    // The value in force and the combo's value are both handed over, and the callback performs the
    // change: it writes the parameter, then remembers the position of the entry. Choosing the
    // third entry of the sending store combo, for instance, stores 2 in slot 7 (positions count
    // from 0).
    AppliquerFiltre(AEnVigueur, GuidCombo(ACombo), [&](const TGUID &g) {
        AEcrire(g);
        kvSt()->Setidx(ASlot, ACombo->ItemIndex());
    });
}

// Besides filtering the list, a new stock category changes the document category chooser, whose
// SQL the next refresh rebuilds with or without the stock condition.
void TFrKvListeFactures::StockClick() {
    TListeFacturesInfoParams *p = GetInfoParams();
    FiltreCombo(
        FStock, p->CatStock(), [p](const TGUID &g) { p->SetCatStock(g); }, 6);
}

void TFrKvListeFactures::MagExpClick() {
    TListeFacturesInfoParams *p = GetInfoParams();
    FiltreCombo(
        FMagExp, p->mag(), [p](const TGUID &g) { p->Setmag(g); }, 7);
}

void TFrKvListeFactures::MagDestClick() {
    TListeFacturesInfoParams *p = GetInfoParams();
    FiltreCombo(
        FMagDest, p->magdest, [p](const TGUID &g) { p->magdest = g; }, 8);
}

void TFrKvListeFactures::CatClientPropertiesEditValueChanged() {
    TListeFacturesInfoParams *p = GetInfoParams();
    FiltreCombo(
        FCatClient, p->catcli, [p](const TGUID &g) { p->catcli = g; }, 9);
}

void TFrKvListeFactures::CodeReglementClick() {
    TListeFacturesInfoParams *p = GetInfoParams();
    FiltreCombo(
        FCodeReglement, p->codereglement, [p](const TGUID &g) { p->codereglement = g; }, 0xD);
}

void TFrKvListeFactures::catpayremPropertiesEditValueChanged() {
    TListeFacturesInfoParams *p = GetInfoParams();
    FiltreCombo(
        Fcatpayrem, p->catpayrem, [p](const TGUID &g) { p->catpayrem = g; }, 0xC);
}

// ---------------------------------------------------------------------------------------------
// Lines panel

void TFrKvListeFactures::btDetailClick() {
    // GetDetail does nothing while the panel is hidden, so when the toggle answers true the lines
    // of the focused document have to be loaded now.
    if (FLignes->Basculer())
        GetDetail();
}

void TFrKvListeFactures::ViewFocusedRecordChanged() {
    GetDetail();
}

// Makes the focused row the current document and loads its lines. While data is changing or the
// panel is hidden it returns first, leaving the current id untouched as well.
void TFrKvListeFactures::GetDetail() {
    if (flgDataChg() || !FLignes->Visible())
        return;
    TListeFacturesInfoParams *p = GetInfoParams();
    const int i = view()->FocusedRecordIndex();
    // Without a focused record the index is negative and the id stays empty. Charger is still
    // called, so the panel does not go on showing the previous document's lines.
    const TGUID id = i >= 0 ? view()->GetGuidByColName(QStringLiteral("ID"), i) : TGUID::Empty();
    p->SetId(id);
    FLignes->Charger(id, p->ArtDepot());
    if (id.IsEmpty() || p->codeart.IsEmpty())
        return;
    // When the list is filtered on an article, the panel goes to the first line that holds it, so
    // the user sees why the document is listed.
    TKv7PgSqlGridView *d = FLignes->Vue();
    for (int r = 0; r < d->DataController()->RecordCount(); ++r)
        if (d->GetGuidByColName(QStringLiteral("CODEART"), r) == p->codeart) {
            TGridColumn *code = d->ColByName(QStringLiteral("CODE"));
            // The line is focused through the value of its CODE column and not by its record
            // number.
            d->SetFocusRecordAt(code, d->GetValueAtRecordIndex(code, r));
            break;
        }
}

// ---------------------------------------------------------------------------------------------
// Choice mode, printing, export

void TFrKvListeFactures::BoutonOk() {
    // Hands the picked documents to the caller. The first one becomes the current id unless the
    // focused row is among them, in which case that row wins and gives its number. With A, B and C
    // picked, focus on B gives id B and B's number; focus on D gives id A and an empty number.
    TKv7PgSqlGridView *v = view();
    TRemplirGrilleCode<TInfoDocTransfert> docs;
    docs.doRemplissage(
        v,
        [v](TInfoDocTransfert &d, TGridDataController *, int r) {
            d.Code = v->GetGuidByColName(QStringLiteral("ID"), r);
            d.cat = v->GetGuidByColName(QStringLiteral("CODECAT_ID"), r);
            // A row without an id is refused, so it does not enter the selection.
            return !d.Code.IsEmpty();
        },
        false);
    // With nothing picked the method stops before the base call, and the parameters keep their
    // previous selection.
    if (docs.isEmpty())
        return;
    TListeFacturesInfoParams *p = GetInfoParams();
    p->SetSelectedCode(docs);
    p->SetId(docs.first().Code);
    // Emptied before the search, so that a number from an earlier choice cannot remain beside a
    // different id.
    p->Numfact.clear();
    const int focus = v->FocusedRecordIndex();
    if (focus >= 0) {
        const TGUID f = v->GetGuidByColName(QStringLiteral("ID"), focus);
        for (const TInfoDocTransfert &d : docs)
            if (d.Code == f) {
                p->SetId(f);
                p->Numfact = v->GetValueByColName(QStringLiteral("NUMFACT"), focus).toString();
                break;
            }
    }
    TFrBasekvSqlGrid::BoutonOk();
}

void TFrKvListeFactures::FermerDonnees() {
    TFrBasekvSqlGrid::FermerDonnees();
}

void TFrKvListeFactures::btImprimerClick() {
    ImprimerDoc(LecteurImpression(view(), ColonnesDocuments()));
}

void TFrKvListeFactures::btExporterClick() {
    ExporterDoc(LecteurExport(view(), ColonnesDocuments()));
}

// ---------------------------------------------------------------------------------------------
// Links

bool TFrKvListeFactures::BoutonActif(TBarButton *ABouton) const {
    // Accepts null and answers false for it, so a failed lookup by name counts as an action that
    // is not offered.
    return ABouton && ABouton->Visible() != ivNever && ABouton->Enabled();
}

void TFrKvListeFactures::RecalculerLiaisons(TBarButton *ABouton) {
    // A write started from the bar runs only while its button is offered to the user.
    if (!BoutonActif(ABouton))
        return;
    // The refresh follows because the recalculation can change what the list shows. If the
    // recalculation throws, the refresh is skipped.
    RecalculerLiaisonsExercice(*GetInfoParams());
    TFrBaseFiche::Actualiser();
}

// Tests the button before asking, so the user is not asked to confirm something that would then
// not run. RecalculerLiaisons tests it again, as it is also reached from updblnfClick.
void TFrKvListeFactures::grpblfactClick() {
    TBarButton *b = Bouton(QStringLiteral("grpblfact"));
    if (!BoutonActif(b))
        return;
    if (Prompts::Confirm(QStringLiteral("Mise à jour des liaisons document\rConfirmer s.v.p ..."), pbYesNo) !=
        TPromptResult::Yes)
        return;
    RecalculerLiaisons(b);
}

void TFrKvListeFactures::updblnfClick() {
    // Runs the same recalculation as "Maj liaisons", but without a confirmation.
    RecalculerLiaisons(Bouton(QStringLiteral("updblnf")));
}

// ---------------------------------------------------------------------------------------------
// Window

TFoKvListeFactures::TFoKvListeFactures(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QStringLiteral("Liste des documents achats ventes"));
}

TFrBaseFicheClass TFoKvListeFactures::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvListeFactures>();
}

// Sends the queries before the base call builds the frame, so the server works on them in the
// meantime, and hands over the answers once the frame is there. This order is what gains the time.
// Nothing is sent when a frame already exists or the parameters are of another class;
// SetAnticipation then receives null and returns.
void TFoKvListeFactures::Loaded() {
    std::unique_ptr<TFrKvListeFactures::TAnticipation> anticipation;
    if (const auto *p = dynamic_cast<const TListeFacturesInfoParams *>(Xinfo()); p && !GetFrame())
        anticipation = TFrKvListeFactures::Anticiper(*p);
    TFoBase::Loaded();
    if (auto *f = dynamic_cast<TFrKvListeFactures *>(GetFrame()))
        f->SetAnticipation(std::move(anticipation));
}

namespace {
// The object's constructor runs during static initialisation, so the window is registered under
// its identifier, with its parameter class, before anything asks for it by that key.
const TInscription gInscription([] {
    InscrireFenetre("{44F5F377-8EB7-4629-B9E7-692AEAE121A8}", FormeClasseOf<TFoKvListeFactures>(),
                    InfoParamsClassOf<TListeFacturesInfoParams>(), true);
});
} // namespace
