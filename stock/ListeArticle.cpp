/*
 * Shows the stock articles in a grid fed by one database function, and lets the user narrow them,
 * open them or gather them in a basket with quantities. The parameter object is the shared state:
 * filter handlers write their choice into it and ask for a refresh, and LoadParams turns it into
 * the single JSON argument of the query. Filter controls set by the code itself are changed under
 * a TDataChgGuard, so that their handlers do not refresh the list again. A new document and the OK
 * button take their articles from the basket when it holds rows, else from the grid's selection.
 */
#include "stock/ListeArticle.h"

#include "data/KvCoreTypes.h"
#include "data/KvMetadataRegistry.h"
#include "data/KvNotifications.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/DataChgGuard.h"
#include "framework/Formes.h"
#include "framework/FrameRoutines.h"
#include "framework/IndiceCompte.h"
#include "framework/KindFilterCombos.h"
#include "framework/TailleFenetre.h"
#include "framework/documents/DocInfoParams.h"
#include "framework/documents/Docs.h"
#include "framework/documents/FenetresDocuments.h"
#include "kit/GridViewState.h"
#include "kit/Kv7ComboGrid.h"
#include "kit/Kv7PgSqlGridView.h"
#include "kit/Kv7ScanCodeBarres.h"
#include "kit/KvSearchCodeBarre.h"
#include "platform/DateTime.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/grid/GridMemorySource.h"
#include "platform/grid/GridTableView.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "shell/ActionsRegistry.h"
#include "stock/FicheArticle.h"
#include "stock/ImporterPhotos.h"
#include "stock/ListeArtFour.h"

#include <QtCore/QLocale>
#include <QtCore/QScopeGuard>
#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>

namespace {

// An invalid or null value means "not set" and gives nullopt, which the filters keep apart from 0.
// Text that is no number still counts as set: "abc" gives 0, because toInt answers 0 when it
// cannot convert.
TOptionalInt EntierOpt(const QVariant &v) {
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toInt();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Parameters

TListeArticleInfoParams::TListeArticleInfoParams(IInfoParamsFrame *aFrame)
    : TBasekvSqlGridInfoParams(aFrame) {
    FCompoType = TCT_ARTICLE;
    FindexAccList = TSTRL_LIST;
}

// The base part is copied from whatever parameters come in, the article filters only when the
// source is an article list's too; with another source these filters keep their present values. A
// filter added to the class must be added here as well, or it is lost when parameters are copied
// from one object to another.
void TListeArticleInfoParams::assign(const TCustomInfoParams &info) {
    TBasekvSqlGridInfoParams::assign(info);
    if (const auto *p = dynamic_cast<const TListeArticleInfoParams *>(&info)) {
        Setmag(p->mag());
        flgCarton = p->flgCarton;
        SetCatStock(p->CatStock());
        catprix = p->catprix;
        dateprix = p->dateprix;
        codecli = p->codecli;
        codefour = p->codefour;
        Actif = p->Actif;
        codemark = p->codemark;
        codearticle = p->codearticle;
        ref = p->ref;
        des = p->des;
        SetCodeArts(p->CodeArts());
        expand = p->expand;
        Listmags = p->Listmags;
        flgNoStock = p->flgNoStock;
    }
}

// Only the kind of operation counts. Two lists of the same kind compare equal even when their
// search text, store or category differ, and two whose kind is unset are equal as well.
bool TListeArticleInfoParams::Compare(const TCustomInfoParams &info) const {
    return TypeOper() == info.TypeOper();
}

// The list of chosen articles is the one value that can be read by name, in any letter case.
// Another name raises an exception instead of giving an empty value, so a misspelt field shows up
// at the first call. Unlike SetChamp, this does not fall back on the base class.
QVariant TListeArticleInfoParams::Champ(const QString &ANom) const {
    if (ANom.compare(QLatin1String("codearts"), Qt::CaseInsensitive) == 0)
        return QVariant::fromValue(FCodeArts);
    throw Exception(
        QStringLiteral("Erreur interne : les paramètres de la fenêtre n'ont pas de champ « %1 »").arg(ANom));
}

// Lets another window fill the filters without knowing this class. The name is looked up group by
// group, one group for each value type: it selects a pointer to a member, and a single conversion
// then serves the whole group. Names are compared in lower case, so "flgCarton" and "FLGCARTON"
// reach the same field. A name not found here goes to the base class with its original spelling.
void TListeArticleInfoParams::SetChamp(const QString &ANom, const QVariant &AValeur) {
    const QString nom = ANom.toLower();
    TGUID TListeArticleInfoParams::*guid = nullptr;
    if (nom == QLatin1String("catprix"))
        guid = &TListeArticleInfoParams::catprix;
    else if (nom == QLatin1String("codecli"))
        guid = &TListeArticleInfoParams::codecli;
    else if (nom == QLatin1String("codefour"))
        guid = &TListeArticleInfoParams::codefour;
    else if (nom == QLatin1String("codemark"))
        guid = &TListeArticleInfoParams::codemark;
    if (guid) {
        this->*guid = VarVersGuid(AValeur);
        return;
    }
    // A null value clears one of these filters, since EntierOpt gives nullopt; a plain toInt would
    // set it to 0 instead.
    TOptionalInt TListeArticleInfoParams::*entier = nullptr;
    if (nom == QLatin1String("flgcarton"))
        entier = &TListeArticleInfoParams::flgCarton;
    else if (nom == QLatin1String("expand"))
        entier = &TListeArticleInfoParams::expand;
    else if (nom == QLatin1String("actif"))
        entier = &TListeArticleInfoParams::Actif;
    if (entier) {
        this->*entier = EntierOpt(AValeur);
        return;
    }
    QString TListeArticleInfoParams::*texte = nullptr;
    if (nom == QLatin1String("codearticle"))
        texte = &TListeArticleInfoParams::codearticle;
    else if (nom == QLatin1String("ref"))
        texte = &TListeArticleInfoParams::ref;
    else if (nom == QLatin1String("des"))
        texte = &TListeArticleInfoParams::des;
    if (texte) {
        this->*texte = AValeur.toString();
        return;
    }
    if (nom == QLatin1String("listmags")) {
        Listmags = AValeur.toBool();
        return;
    }
    if (nom == QLatin1String("flgnostock")) {
        flgNoStock = AValeur.toBool();
        return;
    }
    // The price date travels as its number of days. A value that cannot be converted gives 0,
    // which StockerFiltres takes as "no date given" and RemplirDatesTarifs turns into the current
    // price, -1.
    if (nom == QLatin1String("dateprix")) {
        dateprix = AValeur.toDouble();
        return;
    }
    if (nom == QLatin1String("codearts")) {
        SetCodeArts(AValeur.value<TInfoArticleList>());
        return;
    }
    TBasekvSqlGridInfoParams::SetChamp(ANom, AValeur);
}

// Builds the argument of LISTEARTICLE_NEW from the parameters. The key names are the contract with
// that function, so a key renamed here must be renamed there too. An unset carton flag goes out as
// 0, hence the function cannot tell "unset" from 0. The stock key is the opposite of flgNoStock:
// it is true when stock is wanted.
IKvPgJsonParamsPtr ParametreListeArticle(const TListeArticleInfoParams &p) {
    // Actif is the index of the activity combo plus one. "Articles Non Actifs" has index 1, is
    // held as 2 and goes out as "N"; 1 gives "O", and 3, 0 or an unset value gives "A", which
    // stands for all articles.
    const int actif = p.Actif.value_or(0);
    IKvPgJsonParamsPtr j = TKvPgJsonParams::New();
    j->Add(QStringLiteral("codeperiode"), kjtGuid, p.CodePeriode())
        .Add(QStringLiteral("typeoper"), kjtInteger, int32_t(p.ParamTypeOper()))
        .Add(QStringLiteral("mag"), kjtGuid, p.mag())
        .Add(QStringLiteral("catart"), kjtGuid, p.CodeCat())
        .Add(QStringLiteral("depot"), kjtGuid, p.ArtDepot())
        .Add(QStringLiteral("catstock"), kjtGuid, p.CatStock())
        .Add(QStringLiteral("catprix"), kjtGuid, p.catprix)
        .Add(QStringLiteral("datefin"), kjtDateTime, double(p.DateFin))
        .Add(QStringLiteral("datepris"), kjtDateTime, double(p.dateprix))
        .Add(QStringLiteral("codefour"), kjtGuid, p.codefour)
        .Add(QStringLiteral("carton"), kjtInteger, int32_t(p.flgCarton.value_or(0)))
        .Add(QStringLiteral("search"), p.des.trimmed())
        .Add(QStringLiteral("actif"), actif == 1   ? "O"
                                      : actif == 2 ? "N"
                                                   : "A")
        .Add(QStringLiteral("stock"), kjtBoolean, !p.flgNoStock)
        .Add(QStringLiteral("listmag"), kjtBoolean, p.Listmags);
    return j;
}

// Makes a field name of a store's name: upper case by the default locale, then only unaccented
// letters, digits and the underscore are kept. Accented letters are dropped, not replaced: "Dépôt
// n° 2" becomes "DÉPÔT N° 2", then "DPTN2". A name with none of the kept characters gives an empty
// string, and the caller has to provide another.
QString NomChampMagasin(const QString &ANom) {
    const QString haut = QLocale().toUpper(ANom);
    QString r;
    for (const QChar c : haut) {
        // The limit of 32 counts the characters kept, not those read, so spaces and accents that
        // are dropped use up none of it.
        if (r.size() >= 32)
            break;
        const char16_t u = c.unicode();
        if ((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'_')
            r += c;
    }
    return r;
}

// Gives one field name per store, in the order received, each different from the fixed fields and
// from the other stores. The stores "Paris", "paris", "Cump" and "!!" give PARIS, PARIS_2, CUMP_2
// and MAG. The order of the names matters, because the first store of a pair keeps the plain name.
// The suffix comes after the cut at 32 characters, so a result can be a little longer than that.
QStringList NomsChampsMagasins(const QStringList &ANoms) {
    // The fields LISTEARTICLE_NEW answers besides the stores (velmor_runtime.
    // champs_fixes_liste_articles): a store named like one of them takes a suffix there too.
    static const QStringList fixes = {
        "ID",           "CODECAT_ID",   "TYPEX",       "CODEARTICLE", "DESIGNATION",   "UNITE",
        "PRIXTTC",      "STFINAL",      "STFINALAR",   "CATARTICLE",  "TYPEART",       "CODEABARRE",
        "CODEABARRE2",  "CODEABARRE3",  "CODEABARRE4", "CODESOUSCAT", "REFERENCE",     "CODEDOUANE",
        "CPNUMERO",     "REFA",         "DESA",        "UNITEA",      "RAYONNAGE",     "ARTDEPOT",
        "RUBRIQUE",     "FLAG",         "FABRICANT",   "IDUSER",      "NOEUD",         "MAGS",
        "CODETVAVENTE", "CODETVAACHAT", "ISACTIF",     "CHARGEFIXE",  "FLGCUMP",       "INVENTORIE",
        "QUTCARTON",    "QUTSACHET",    "QUTPALETTE",  "POIDS",       "VOLUME",        "LONGUEUR",
        "LARGEUR",      "HAUTEUR",      "QUTMAX",      "QTRESERVSOM", "STOCKSECURITE", "STPREVISION",
        "QTCOMMCLISOM", "QTCOMMFOUSOM", "TVAACHAT",    "TVAVENTE",    "TAXE",          "PUAREF",
        "PUAREFDEVISE", "TAXEPOIDS",    "TAXEVOLUME",  "TAXEUNIP",    "TAXEUNIQ",      "PRIXUHT",
        "CUMP",         "PUACHAT",      "CUACHAT",     "DATEPRIX",    "DATECREATION",  "DATEMODIF"};
    // The names already taken start with the fixed fields and grow with each name given out. A
    // third "Paris" therefore finds PARIS and PARIS_2 taken, and the loop stops at PARIS_3.
    QStringList pris = fixes;
    QStringList r;
    for (const QString &nom : ANoms) {
        QString base = NomChampMagasin(nom);
        if (base.isEmpty())
            base = QStringLiteral("MAG");
        QString champ = base;
        for (int n = 2; pris.contains(champ); ++n)
            champ = base + QLatin1Char('_') + QString::number(n);
        pris << champ;
        r << champ;
    }
    return r;
}

// ---------------------------------------------------------------------------------------------
// Construction

namespace {

// The filters all travel inside the one JSON parameter, so a new filter is added in
// ParametreListeArticle and this statement stays as it is. The name :param must match the one
// LoadParams fills.
const char *const SqlListe = "SELECT * FROM LISTEARTICLE_NEW(:param::jsonb)\n";

// The two choosers differ only in the TYPEX values they accept; a third party of type 2 appears in
// both. Those with a deletion date are left out of both. The line ends are not decoration: Choix
// cuts the statement into lines at each of them.
const char *const SqlFournisseurs = "SELECT C.id, C.CODECLIENT, C.RAISONSOCIALE, C.ADRESSE, C.VILLE\r\n"
                                    "FROM CLIENT C\r\n"
                                    "JOIN CATCLIENT CC ON CC.id = C.codecat_id\r\n"
                                    "WHERE CC.TYPEX IN (2, 3) AND C.datesuppression IS NULL\r\n"
                                    "ORDER BY C.RAISONSOCIALE\r\n";
const char *const SqlClientsMarque = "SELECT C.id, C.CODECLIENT, C.RAISONSOCIALE, C.ADRESSE, C.VILLE\r\n"
                                     "FROM CLIENT C\r\n"
                                     "JOIN CATCLIENT CC ON CC.id = C.codecat_id\r\n"
                                     "WHERE CC.TYPEX IN (1, 2) AND C.datesuppression IS NULL\r\n"
                                     "ORDER BY C.RAISONSOCIALE\r\n";

// Columns of the basket.
enum { PCodeart, PCode, PReference, PDesignation, PUnite, PStFinal, PQuantite, PColonnes };

constexpr int NavSupprimer = 8; // the navigator's delete button
// The basket's height until the user drags it.
constexpr int HauteurPanierInitiale = 180;

const QString FormatQuantite = QStringLiteral("#,0.###");
const QString FormatMontant = QStringLiteral("#,0.00");

// The column's name is the view's object name followed by the field, and CreerColonnesMagasins
// names its columns in the same way. AShown is only the first state, which the user can change;
// AOffered set to false also keeps the column out of the list of columns to choose from, as is
// done for the internal keys.
TGridColumn *Colonne(TKv7PgSqlGridView *AView, const QString &AField, const QString &ACaption, bool AShown,
                     bool AOffered = true) {
    TGridColumn *c = AView->CreateColumn();
    c->SetName(AView->objectName() + AField);
    c->SetCaption(ACaption);
    c->SetVisible(AShown);
    c->SetVisibleForCustomization(AOffered);
    return c;
}

void Nombre(TGridColumn *c, const QString &AFormat) {
    c->SetDisplayFormat(AFormat);
    c->Properties().EditFormat = AFormat;
    c->SetAlignment(TGridAlign::Right);
    c->SetValueType(TGridValueType::Float);
}

TKvComboBox *Combo(QWidget *AOwner, const QString &AName, const QString &AHint) {
    auto *c = new TKvComboBox(AOwner);
    c->setObjectName(AName);
    c->setToolTip(AHint);
    c->setMinimumWidth(150);
    return c;
}

// Builds a chooser of third parties whose key is the id and whose shown text is the company name,
// so ASql must return both fields. The chooser has no database yet: CreateFrame gives it one
// before it sets a value.
Tkv7ComboGrid *Choix(QWidget *AOwner, const QString &AName, const QString &AStoring, const char *ASql) {
    auto *c = new Tkv7ComboGrid(AOwner);
    c->setObjectName(AName);
    Tkv7CustomComboGridProperties &p = c->Properties();
    p.KeyField = QStringLiteral("id");
    p.EditField = QStringLiteral("RAISONSOCIALE");
    p.StoringName = AStoring;
    p.SetButtonClear(true);
    for (const auto &[name, title, visible, width] :
         {std::tuple{"CODECLIENT", "Code Fou", true, 200},
          std::tuple{"RAISONSOCIALE", "Raison sociale", true, 250}, std::tuple{"ADRESSE", "Adresse", true, 0},
          std::tuple{"VILLE", "Ville", false, 0}}) {
        TGridColItem &col = p.GridCols.Add();
        col.Name = QLatin1String(name);
        col.Title = QString::fromUtf8(title);
        col.Visible = visible;
        // A width of 0 in the table above means that the column keeps its default width.
        if (width)
            col.Width = width;
    }
    p.SQL = QString::fromUtf8(ASql).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    return c;
}

// An empty GUID stands for "no filter", so the callers can write the result straight into the
// parameters. The index is tested at both ends, because -1 means that nothing is chosen and an
// index past the last entry has no GUID to read.
TGUID GuidItem(const TKvComboBox *ACombo) {
    if (!ACombo || ACombo->ItemIndex() < 0 || ACombo->ItemIndex() >= ACombo->ItemCount())
        return TGUID::Empty();
    return GetComboItemGuid(ACombo, ACombo->ItemIndex());
}

// Menu entries carry their category in a std::any. The cast is made on its address, so data of
// another type gives a null pointer rather than an exception, and the result is then the empty
// GUID. NouveauDocumentClick ignores that value.
TGUID GuidMenu(QObject *ASender) {
    if (auto *b = qobject_cast<TBarItem *>(ASender))
        if (const auto *g = std::any_cast<TGUIDItem>(&b->Data()))
            return g->Id;
    return TGUID::Empty();
}

// Opens a window of another area by its class name; a class not in this program yet answers with
// the notice of a feature to come.
void OuvrirFenetre(const QString &AClassName, const QString &AFonction, const TFillInfoParamsProc &AIn,
                   bool AMulti = false) {
    // With AMulti, set by the callers when Ctrl is held down, a registered class is run directly
    // with the last argument true. A class the registry does not know falls through to the
    // ordinary opening below, and so to the same notice.
    if (AMulti)
        if (TFormeItem *item = Formes().ActionByClassName(AClassName)) {
            item->execute(AIn, {}, true);
            return;
        }
    OuvrirFenetreDocument(AClassName, AFonction, AIn);
}

} // namespace

// Builds the controls and links them, but the articles are first read in CreateFrame. The handlers
// the base frame has already put on the view are captured and called from the new ones; replacing
// them without that call would drop what the base does on those events.
TFrKvListeArticle::TFrKvListeArticle(QWidget *aOwner)
    : TFrBasekvSqlGrid(aOwner, InfoParamsClassOf<TListeArticleInfoParams>()) {
    TKv7PgSqlGridView *v = view();
    v->SetKeyFieldName(QStringLiteral("id"));
    v->SetSQL({QString::fromLatin1(SqlListe)});
    ConstruireColonnes();
    ConstruireFiltres();
    ConstruireBarre();
    ConstruirePanier();

    // The settings of the list are kept per article category, else per family.
    kvSt()->OnGetCategoprie = [this](Tkv7PropertiesStore *, TGUID &cat) {
        if (!GetInfoParams()->CodeCat().IsEmpty()) {
            cat = GetInfoParams()->CodeCat();
            return;
        }
        // Without a category, the family number goes into the first 32 bits of an otherwise zero
        // GUID, so that it can serve as a key of the same type: family 5 gives a GUID whose D1 is
        // 5 and whose other parts are 0. An unset family leaves the empty GUID.
        cat = TGUID::Empty();
        cat.D1 = uint32_t(GetInfoParams()->TypeOper().value_or(0));
    };
    // The per-store columns exist before the saved layout is applied, so that it finds them.
    kvSt()->OnBeforeRestore = [this](QObject *) { CreerColonnesMagasins(); };
    // The base handler runs first, then the id of the focused article goes into the parameters. A
    // negative record, meaning that no row has the focus, clears the id; otherwise the parameters
    // would still name the article of the row left behind.
    v->OnFocusedRecordChanged = [this, liste = v->OnFocusedRecordChanged](TGridTableView *s, int prev,
                                                                          int rec) {
        if (liste)
            liste(s, prev, rec);
        GetInfoParams()->SetId(rec >= 0 ? view()->GetGuidByColName(QStringLiteral("ID"), rec)
                                        : TGUID::Empty());
    };
    v->OnKeyDown = [this, avant = v->OnKeyDown](TGridTableView *s, QKeyEvent *k, bool &handled) {
        // Only the presence of Ctrl is tested, so Ctrl+Shift+Enter fills the basket too. The key
        // is marked as handled and the earlier handler is skipped, so that one press does not also
        // do what Enter does in the list.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
            (k->modifiers() & Qt::ControlModifier)) {
            handled = true;
            TraiterAction([this] { AddSelectionToPanier(); });
            return;
        }
        if (avant)
            avant(s, k, handled);
    };
    // The frame watches the focus of the table in eventFilter. The destructor takes this filter
    // off again.
    v->Table()->installEventFilter(this);

    FTimerSearch = new QTimer(this);
    FTimerSearch->setObjectName(QStringLiteral("MinuterieRecherche"));
    // The timer fires once, 400 ms after the last keystroke, because TextSearchChange starts it
    // afresh each time. Letters typed at 0, 200 and 350 ms give a single query at about 750 ms
    // instead of three.
    FTimerSearch->setInterval(400);
    FTimerSearch->setSingleShot(true);
    connect(FTimerSearch, &QTimer::timeout, this,
            [this] { TraiterAction([this] { RechercheTemporisee(); }); });

    FScanner = new Tkv7ScanCodeBarres(this);
    FScanner->OnGetCodeBarresEvent = [this](int, const QString &ACode) {
        TraiterAction([this, ACode] { CodeBarreLu(ACode); });
    };
}

// The hooks set on the view capture this frame, and the view is destroyed after this destructor
// has run. They are taken off here, so that a change of focus while the widgets are torn down does
// not call into an object already half destroyed.
TFrKvListeArticle::~TFrKvListeArticle() {
    if (FTimerSearch)
        FTimerSearch->stop();
    if (view()) {
        view()->OnFocusedRecordChanged = nullptr;
        view()->OnKeyDown = nullptr;
        view()->Table()->removeEventFilter(this);
    }
}

// The field names are those LISTEARTICLE_NEW answers. A column added here also needs its field in
// the fixed list of NomsChampsMagasins, or a store of that name could be given the same field.
void TFrKvListeArticle::ConstruireColonnes() {
    TKv7PgSqlGridView *v = view();
    // The grid lays its columns out once, when they are all made.
    v->BeginUpdate();
    // Kept in a member because Actualiser needs the key column to match the rows when it applies a
    // view state held in an XML document.
    FitemKey = Colonne(v, QStringLiteral("ID"), QStringLiteral("ID"), false, false);
    Colonne(v, QStringLiteral("CODECAT_ID"), QStringLiteral("CODECAT_ID"), false, false);
    Colonne(v, QStringLiteral("TYPEX"), QStringLiteral("TYPEX"), false, false);
    Colonne(v, QStringLiteral("CODEARTICLE"), QStringLiteral("Code"), true)->SetWidth(132);
    Colonne(v, QStringLiteral("DESIGNATION"), QStringLiteral("Désignation"), true)->SetWidth(406);
    TGridColumn *unite = Colonne(v, QStringLiteral("UNITE"), QStringLiteral("Unité"), true);
    unite->SetWidth(107);
    unite->SetAlignment(TGridAlign::Center);
    TGridColumn *ttc = Colonne(v, QStringLiteral("PRIXTTC"), QStringLiteral("Prix TTC"), true);
    Nombre(ttc, FormatMontant);
    ttc->SetWidth(170);
    TGridColumn *stfinal = Colonne(v, QStringLiteral("STFINAL"), QStringLiteral("St Final"), true);
    Nombre(stfinal, FormatQuantite);
    stfinal->SetWidth(115);
    TGridColumn *ar = Colonne(v, QStringLiteral("STFINALAR"), QStringLiteral("St Final AR"), true);
    Nombre(ar, FormatQuantite);
    ar->SetWidth(115);
    ar->SetHeaderHint(QStringLiteral("Stock final après résrevation"));

    TGridColumn *cpnumero = nullptr;
    for (const auto &[f, c] : {std::pair{"CATARTICLE", "Catégorie"},
                               std::pair{"TYPEART", "Type art"},
                               std::pair{"CODEABARRE", "Code à barres"},
                               std::pair{"CODEABARRE2", "Code à barres 2"},
                               std::pair{"CODEABARRE3", "Code à barres 3"},
                               std::pair{"CODEABARRE4", "Code à barres 4"},
                               std::pair{"CODESOUSCAT", "Sous-categorie"},
                               std::pair{"REFERENCE", "Référence"},
                               std::pair{"CODEDOUANE", "Position Tarifaire"},
                               std::pair{"CPNUMERO", "Compta compte"},
                               std::pair{"REFA", "Ref 1"},
                               std::pair{"DESA", "Dés 1"},
                               std::pair{"UNITEA", "Unité 1"},
                               std::pair{"RAYONNAGE", "Rayonnage"},
                               std::pair{"ARTDEPOT", "Dépot"},
                               std::pair{"RUBRIQUE", "Rubrique"},
                               std::pair{"FLAG", "Ident"},
                               std::pair{"FABRICANT", "Fabricant"},
                               std::pair{"IDUSER", "Utilisateur"},
                               std::pair{"NOEUD", "Noeud"},
                               std::pair{"MAGS", "MAGS"},
                               std::pair{"CODETVAVENTE", "Cat TVA Vente"},
                               std::pair{"CODETVAACHAT", "Cat TVA acht"}}) {
        TGridColumn *col = Colonne(v, QLatin1String(f), QString::fromUtf8(c), false);
        if (QLatin1String(f) == QLatin1String("CPNUMERO"))
            cpnumero = col;
    }
    IndiceCompte().Brancher({cpnumero});
    for (const auto &[f, c] : {std::pair{"ISACTIF", "Actif"}, std::pair{"CHARGEFIXE", "Charge fixe ?"},
                               std::pair{"FLGCUMP", "Flg Cump"}, std::pair{"INVENTORIE", "Inventorié ?"}}) {
        TGridColumn *col = Colonne(v, QLatin1String(f), QString::fromUtf8(c), false);
        col->SetEditorKind(TGridEditorKind::CheckBox);
        // These fields hold the text "O" or "N", not a boolean, so the check box is told which
        // text stands for each state.
        col->Properties().ValueChecked = QStringLiteral("O");
        col->Properties().ValueUnchecked = QStringLiteral("N");
    }
    for (const auto &[f, c, hint] :
         {std::tuple{"QUTCARTON", "Qt /carton", ""}, std::tuple{"QUTSACHET", "Qt / sachet", ""},
          std::tuple{"QUTPALETTE", "Qt / palette", ""}, std::tuple{"POIDS", "Poids", ""},
          std::tuple{"VOLUME", "Volume", ""}, std::tuple{"LONGUEUR", "Longueur", ""},
          std::tuple{"LARGEUR", "Largeur", ""}, std::tuple{"HAUTEUR", "Hauteur", ""},
          std::tuple{"QUTMAX", "Qut Max", ""}, std::tuple{"QTRESERVSOM", "Qt rés", "Somme quantité réservée"},
          std::tuple{"STOCKSECURITE", "St Sécurité", "Stock de sécurité"},
          std::tuple{"STPREVISION", "St prévisionnel", ""},
          std::tuple{"QTCOMMCLISOM", "Qt cmd cli", "Quantité commandée client"},
          std::tuple{"QTCOMMFOUSOM", "qt cmd fou", "Quantite commandée fournisseur"}}) {
        TGridColumn *col = Colonne(v, QLatin1String(f), QString::fromUtf8(c), false);
        Nombre(col, FormatQuantite);
        if (*hint)
            col->SetHeaderHint(QString::fromUtf8(hint));
    }
    for (const auto &[f, c] : {std::pair{"TVAACHAT", "Tva Achat"}, std::pair{"TVAVENTE", "Tva Vente"}})
        Nombre(Colonne(v, QLatin1String(f), QString::fromUtf8(c), false), QStringLiteral("#,0.##"));
    for (const auto &[f, c, achat] :
         {std::tuple{"TAXE", "Taxe", false}, std::tuple{"PUAREF", "Pu achat référence", true},
          std::tuple{"PUAREFDEVISE", "Pu A € référence", true}, std::tuple{"TAXEPOIDS", "Taxe Poids", false},
          std::tuple{"TAXEVOLUME", "Taxe Volume", false}, std::tuple{"TAXEUNIP", "Taxe Uni P", false},
          std::tuple{"TAXEUNIQ", "Taxe Uni Q", false}, std::tuple{"PRIXUHT", "Prix HT", false},
          std::tuple{"CUMP", "Cump", true}, std::tuple{"PUACHAT", "PUACHAT", true},
          std::tuple{"CUACHAT", "CUACHAT", true}}) {
        TGridColumn *col = Colonne(v, QLatin1String(f), QString::fromUtf8(c), false);
        Nombre(col, FormatMontant);
        // Tag 1 marks the purchase prices and costs. MasquerAchat finds its columns by this tag
        // alone, so a new cost column left without it would stay visible to users who must not see
        // it.
        if (achat)
            col->SetTag(1);
    }
    v->ColByName(QStringLiteral("CUMP"))->SetHeaderHint(QStringLiteral("Coùt unitaire moyen pondéré"));
    for (const auto &[f, c] :
         {std::pair{"DATEPRIX", "Date Tarif"}, std::pair{"DATECREATION", "Date création"},
          std::pair{"DATEMODIF", "Date Modif"}}) {
        TGridColumn *col = Colonne(v, QLatin1String(f), QString::fromUtf8(c), false);
        col->SetEditorKind(TGridEditorKind::Date);
        col->Properties().ShowTime = true;
    }
    for (const char *f : {"STOCKSECURITE", "STFINAL", "STFINALAR"})
        v->ColByName(QLatin1String(f))->SetFooterSummary(TGridSummaryKind::Sum, FormatQuantite);
    v->ColByName(QStringLiteral("STFINALAR"))->SetGroupFooterSummary(TGridSummaryKind::Sum, FormatQuantite);
    v->EndUpdate();
    // The options are changed in place through references, and OptionsChanged, called after them,
    // makes the grid take them up. The list is read-only, as articles are changed in their own
    // record. Multiple selection is what lets LignesChoisies return several rows.
    TGridOptionsData &d = v->OptionsData();
    d.Editing = false;
    d.Inserting = false;
    d.Deleting = false;
    d.Appending = false;
    v->OptionsSelection().MultiSelect = true;
    v->OptionsView().Footer = true;
    v->OptionsChanged();
}

// Creates the filter controls and places them; their contents come later, in Initialisation. The
// item and group names are more than labels: CreateFrame and AppliquerVisibiliteFiltres look the
// items up by these very strings, so a name must be changed in those places at the same time.
void TFrKvListeArticle::ConstruireFiltres() {
    TLayoutGroup *root = GrpRoot();
    FPanneau = root->AddGroup(QStringLiteral("grpFiltrage"), QStringLiteral("Panneau de filtrage"), 1);
    FPanneau->SetDirection(ldHorizontal);
    FPanneau->SetButtonsVisible(true);
    auto groupe = [](TLayoutGroup *AParent, const QString &AName) {
        TLayoutGroup *g = AParent->AddGroup(AName);
        g->SetDirection(ldVertical);
        g->SetShowBorder(false);
        g->SetShowCaption(false);
        return g;
    };
    // Four columns, so that the panel holds in a 1024-pixel wide window: the kind, unit, category
    // and search; the stock and store; the prices; the supplier, depot, activity and brands.
    TLayoutGroup *grp1 = groupe(FPanneau, QStringLiteral("grp1"));
    TLayoutGroup *col2 = groupe(FPanneau, QStringLiteral("grpColonne2"));
    TLayoutGroup *grp2 = groupe(col2, QStringLiteral("grp2"));
    TLayoutGroup *grpmag = groupe(col2, QStringLiteral("grpmag"));
    TLayoutGroup *grp5 = groupe(FPanneau, QStringLiteral("grp5"));
    TLayoutGroup *col4 = groupe(FPanneau, QStringLiteral("grpColonne4"));
    TLayoutGroup *grp3 = groupe(col4, QStringLiteral("Grp3"));
    TLayoutGroup *grp4 = groupe(col4, QStringLiteral("Grp4"));

    FType_article = Combo(this, QStringLiteral("Type_article"), QStringLiteral("Type d'article"));
    grp1->AddItem(QStringLiteral("ItmType_article"), FType_article, QStringLiteral("Type article"));
    FQtCarton = new QPushButton(this);
    FQtCarton->setObjectName(QStringLiteral("QtCarton"));
    grp1->AddItem(QStringLiteral("ItmQtCarton"), FQtCarton)->SetShowCaption(false);
    Fcatarticle = Combo(this, QStringLiteral("catarticle"), QStringLiteral("Catégorie d'articles"));
    grp1->AddItem(QStringLiteral("Itmcatarticle"), Fcatarticle, QStringLiteral("Cat. Articles"));
    FTextSearch = new TKvTextEdit(this);
    FTextSearch->setObjectName(QStringLiteral("TextSearch"));
    FTextSearch->SetTextHint(QStringLiteral("Code, référence, désignation ou code à barres"));
    grp1->AddItem(QStringLiteral("ItmTextSearch"), FTextSearch, QStringLiteral("Chercher"));

    FCatstock = Combo(this, QStringLiteral("Catstock"), QStringLiteral("Catégorie de stock"));
    grp2->AddItem(QStringLiteral("Itmcatstock"), FCatstock, QStringLiteral("Stock"));
    FCatmag = Combo(this, QStringLiteral("Catmag"), QStringLiteral("Magasin"));
    grpmag->AddItem(QStringLiteral("ItmMagasin"), FCatmag, QStringLiteral("Mag"));
    // The stock date of the list frame goes with the store, as "Au".
    if (TLayoutItem *fin = LayoutBase()->FindItem(QStringLiteral("ItmDateFin"))) {
        fin->Parent()->MoveTo(fin, grpmag);
        fin->SetCaption(QStringLiteral("Au"));
    }
    // The query takes an end date only, sent as datefin, so the start date the base frame offers
    // would have no effect on this list.
    if (TLayoutItem *deb = LayoutBase()->FindItem(QStringLiteral("itmDateDeb")))
        deb->SetVisible(false);

    FCatprix = Combo(this, QStringLiteral("Catprix"), QStringLiteral("Catégorie de prix"));
    grp5->AddItem(QStringLiteral("ItmCatprix"), FCatprix, QStringLiteral("Tarif"));
    FDatePrix = Combo(this, QStringLiteral("DatePrix"), QStringLiteral("Date des prix"));
    grp5->AddItem(QStringLiteral("ItmDatePrix"), FDatePrix, QStringLiteral("Dates"));

    FFournisseur = Choix(this, QStringLiteral("Fournisseur"), QStringLiteral("FOURNISSEURRAISONSOCIALE"),
                         SqlFournisseurs);
    grp3->AddItem(QStringLiteral("itmfour"), FFournisseur, QStringLiteral("Fournis."));
    Fartdepot = Combo(this, QStringLiteral("artdepot"), QStringLiteral("Dépôt des articles"));
    grp3->AddItem(QStringLiteral("itmartdepot"), Fartdepot, QStringLiteral("dépot"));
    // The order of these three entries is data. ActifArtChange stores the index plus one, and the
    // query parameter is chosen from that number, so moving an entry would change the meaning of
    // filters already saved.
    FActifArt = Combo(this, QStringLiteral("ActifArt"), QStringLiteral("Articles actifs ou non"));
    for (const char *t : {"1.-Articles Actifs", "2.-Articles Non Actifs", "2.-Tous les articles"})
        FActifArt->AddItem(QString::fromUtf8(t));
    grp3->AddItem(QStringLiteral("ItmActifArt"), FActifArt, QStringLiteral("Actifs"));

    FEclater_formats = new TKvCheckBox(this);
    FEclater_formats->setObjectName(QStringLiteral("Eclater_formats"));
    FEclater_formats->setText(QStringLiteral("Rendre visible  les formats / marques"));
    grp4->AddItem(QStringLiteral("ItmEclater_formats"), FEclater_formats)->SetShowCaption(false);
    FMarque = Combo(this, QStringLiteral("Marque"), QStringLiteral("Marque"));
    grp4->AddItem(QStringLiteral("ItmMarques"), FMarque, QStringLiteral("Marque"))->SetShowCaption(false);
    Fclientmarque = Choix(this, QStringLiteral("clientmarque"), QStringLiteral("clientmarqueRAISONSOCIALE"),
                          SqlClientsMarque);
    grp4->AddItem(QStringLiteral("itmclimark"), Fclientmarque)->SetShowCaption(false);

    // Links a combo to one of the frame's methods, run inside TraiterAction. The event also comes
    // when the code fills or sets the combo, which is why the handlers test flgDataChg before they
    // do anything.
    auto combo = [this](TKvComboBox *c, void (TFrKvListeArticle::*AHandler)()) {
        c->OnEditValueChanged = [this, AHandler](QObject *) {
            TraiterAction([this, AHandler] { (this->*AHandler)(); });
        };
    };
    combo(FType_article, &TFrKvListeArticle::Type_articleChange);
    combo(Fcatarticle, &TFrKvListeArticle::catarticleChange);
    combo(FCatstock, &TFrKvListeArticle::CatstockChange);
    combo(FCatmag, &TFrKvListeArticle::CatmagChange);
    combo(FCatprix, &TFrKvListeArticle::CatprixChange);
    combo(FDatePrix, &TFrKvListeArticle::DatePrixChange);
    combo(FActifArt, &TFrKvListeArticle::ActifArtChange);
    combo(Fartdepot, &TFrKvListeArticle::artdepotChange);
    combo(FMarque, &TFrKvListeArticle::MarqueChange);
    connect(FQtCarton, &QPushButton::clicked, this, [this] { TraiterAction([this] { QtCartonClick(); }); });
    connect(FEclater_formats, &QCheckBox::toggled, this,
            [this] { TraiterAction([this] { Eclater_formatsClick(); }); });
    // Qt sends textEdited for the user's typing only, not for setText, so putting the saved search
    // back in CreateFrame does not start the timer.
    connect(FTextSearch, &QLineEdit::textEdited, this,
            [this] { TraiterAction([this] { TextSearchChange(); }); });
    FFournisseur->Properties().OnSelectRecord = [this](TKv7PgSqlGridView *, const TSelectedRecords &r) {
        // An empty set of records means that the chooser was cleared. Only this flag is passed on;
        // when a record was chosen, ChoixGuid reads its key from the chooser itself.
        const bool effacement = r.empty();
        TraiterAction([this, effacement] { FournisseurSelect(effacement); });
    };
    Fclientmarque->Properties().OnSelectRecord = [this](TKv7PgSqlGridView *, const TSelectedRecords &r) {
        const bool effacement = r.empty();
        TraiterAction([this, effacement] { clientmarqueSelect(effacement); });
    };
}

void TFrKvListeArticle::ConstruireBarre() {
    TBarManager *bm = dxBarManager();
    TBar *bar = mainbar();
    // Makes a button whose caption is also its hint. Key_unknown stands for "no shortcut". With
    // ABarre set to false the button exists in the manager but not on the bar, as is wanted for
    // the two commands of the basket's menu.
    auto bouton = [&](const char *AName, const char *ACaption, QKeyCombination AShortCut,
                      void (TFrKvListeArticle::*AClick)(), bool AGroupe, bool ABarre = true) {
        auto *b = new TBarButton(bm, QLatin1String(AName));
        b->SetCaption(QString::fromUtf8(ACaption));
        b->SetHint(QString::fromUtf8(ACaption));
        if (AShortCut.key() != Qt::Key_unknown)
            b->SetShortCut(AShortCut.toCombined());
        b->OnClick = [this, AClick](QObject *) { TraiterAction([this, AClick] { (this->*AClick)(); }); };
        if (ABarre)
            bar->AddItem(b, AGroupe);
        return b;
    };
    const QKeyCombination aucun(Qt::Key_unknown);
    FbtAjoutArticles = new TBarSubItem(bm, QStringLiteral("btAjoutArticles"));
    FbtAjoutArticles->SetCaption(QStringLiteral("Ajouter"));
    FbtAjoutArticles->SetHint(QStringLiteral("Ajouter un article dans une catégorie"));
    bar->AddItem(FbtAjoutArticles, true);
    TBarButton *editer = bouton("btEditerArticle", "Editer", Qt::CTRL | Qt::Key_E,
                                &TFrKvListeArticle::btEditerArticleClick, false);
    TBarButton *panier = bouton("btajouterSelectionPanier", "Ajouter au panier", Qt::CTRL | Qt::Key_Insert,
                                &TFrKvListeArticle::AddSelectionToPanier, false);
    TBarButton *stock = bouton("btFicheStock", "Stock", Qt::CTRL | Qt::ALT | Qt::Key_S,
                               &TFrKvListeArticle::btFicheStockClick, true);
    TBarButton *init = bouton("btStockInit", "Stock init", Qt::CTRL | Qt::ALT | Qt::Key_I,
                              &TFrKvListeArticle::btStockInitClick, false);
    TBarButton *four = bouton("btartfour", "Art<->Four", aucun, &TFrKvListeArticle::btartfourClick, false);
    TBarButton *images = bouton("btimporterImage", "Importer Images", Qt::CTRL | Qt::SHIFT | Qt::Key_I,
                                &TFrKvListeArticle::btimporterImageClick, false);
    TBarButton *docs = bouton("btListedoc", "Documents", Qt::CTRL | Qt::ALT | Qt::Key_D,
                              &TFrKvListeArticle::btListedocClick, true);
    TBarButton *prod = bouton("btProduction", "Production", Qt::CTRL | Qt::ALT | Qt::Key_P,
                              &TFrKvListeArticle::btProductionClick, false);
    TBarButton *compos = bouton("btCompos", "Composition", Qt::CTRL | Qt::ALT | Qt::Key_C,
                                &TFrKvListeArticle::btComposClick, false);
    TBarButton *ft =
        bouton("btRemplirArtft", "Articles Ft", aucun, &TFrKvListeArticle::btRemplirArtftClick, true);
    FbtRaccDoc = new TBarSubItem(bm, QStringLiteral("btRaccDoc"));
    FbtRaccDoc->SetCaption(QStringLiteral("Raccourcis doc"));
    FbtNouvDoc = new TBarSubItem(bm, QStringLiteral("btNouvDoc"));
    FbtNouvDoc->SetCaption(QStringLiteral("Nouveau document"));
    // The basket's own commands, in its pop-up menu; their keys (Ctrl+A, Ctrl+Delete) act in the
    // basket only, so that Ctrl+A in the article grid still selects the articles.
    TBarButton *tout = bouton("btSelectionnerTout", "Sélectionner tout  (Ctrl+A)", aucun,
                              &TFrKvListeArticle::SelectionnerToutPanier, false, false);
    TBarButton *supprimer = bouton("btSupprimerSelection", "Supprimer la sélection  (Ctrl+Suppr)", aucun,
                                   &TFrKvListeArticle::SupprimerSelectionPanier, false, false);
    FPopupPanier = new TBarPopupMenu(bm, QStringLiteral("PopupPanier"));
    FPopupPanier->AddItem(tout);
    FPopupPanier->AddItem(supprimer);

    // The menu holds the same item objects as the bar, so a button disabled or hidden by the
    // user's rights is so in both places, with no second list to keep in step.
    FPopupGrille = new TBarPopupMenu(bm, QStringLiteral("PopupGrille"));
    for (TBarItem *b :
         std::initializer_list<TBarItem *>{FbtAjoutArticles, editer, panier, stock, init, four, images, docs,
                                           prod, compos, ft, FbtRaccDoc, FbtNouvDoc})
        FPopupGrille->AddItem(b);
    // These buttons belong to the base frame and are found by name; one that is not there is
    // simply left out of the menu.
    for (const char *n : {"tridatecreation", "trierdatemodif", "bActualiser", "ResertManager", "PrintView",
                          "ExportCsv", "ExportToExcel"})
        if (TBarItem *item = bm->ItemByName(QLatin1String(n)))
            FPopupGrille->AddItem(item, QLatin1String(n) == QLatin1String("tridatecreation"));
    QTableView *table = view()->Table();
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area such as QTableView, Qt gives the point in the coordinates of the viewport.
    // Mapping it from the table itself would shift the menu by the size of the headers.
    connect(table, &QWidget::customContextMenuRequested, this,
            [this, table](const QPoint &p) { FPopupGrille->Popup(table->viewport()->mapToGlobal(p)); });
}

void TFrKvListeArticle::ConstruirePanier() {
    TLayoutGroup *root = GrpRoot();
    // The basket keeps the height the user drags it to (the window's layout store remembers it, as
    // it remembers the filter panel folded or not); the list above takes the rest.
    FSepSelection = root->AddSplitter(QStringLiteral("SepSelection"));
    FSepSelection->SetResizesNext(true);
    FViewsel = new TGridTableView(this);
    FViewsel->setObjectName(QStringLiteral("Viewsel"));
    FItmgridSelect = root->AddItem(QStringLiteral("ItmgridSelect"), FViewsel);
    FItmgridSelect->SetShowCaption(false);
    FItmgridSelect->SetSize(HauteurPanierInitiale);
    // The frame owns the rows of the basket, while the grid's controller only receives a plain
    // pointer to them. The source must therefore live as long as the grid uses it.
    FPanier = std::make_unique<TGridMemorySource>();
    FViewsel->DataController()->SetCustomDataSource(FPanier.get());
    auto col = [this](const char *AName, const char *ACaption, int AWidth, bool AVisible) {
        TGridColumn *c = FViewsel->CreateColumn();
        c->SetName(QLatin1String(AName));
        c->SetCaption(QString::fromUtf8(ACaption));
        c->SetWidth(AWidth);
        c->SetVisible(AVisible);
        c->SetEditing(false);
        return c;
    };
    // The columns are created in the order of the enum that runs from PCodeart to PQuantite,
    // because the memory source is read and written by those positions. A column added in the
    // middle must be added at the same place in both.
    col("ViewSelCodeart", "Code interne", 100, false)->SetVisibleForCustomization(false);
    col("ViewselCodeArticle", "Code", 111, true);
    col("ViewSelReference", "Référence", 150, false);
    col("ViewselDesignation", "Désignation", 353, true);
    col("ViewselUnite", "Unité", 60, true);
    Nombre(col("ViewselStFinal", "St Final", 124, true), FormatQuantite);
    TGridColumn *q = col("ViewselQuantite", "Quantité", 98, true);
    Nombre(q, FormatQuantite);
    q->SetEditing(true);
    // In this grid tag 1 marks the column where Enter stops, which PasserQuantiteSuivante looks
    // for. It has nothing to do with the tag 1 of the article list, which marks purchase prices.
    q->SetTag(1);
    TGridOptionsData &d = FViewsel->OptionsData();
    d.Editing = true;
    d.Inserting = false;
    d.Appending = false;
    // Rows leave the basket without a question, since taking one out deletes nothing but a choice
    // the user can make again.
    d.Deleting = true;
    d.DeletingConfirmation = false;
    FViewsel->OptionsSelection().MultiSelect = true;
    FViewsel->OptionsView().Footer = true;
    FViewsel->OptionsView().NoDataToDisplayInfoText = QStringLiteral("Pas de données à afficher");
    TGridNavigatorOptions &nav = FViewsel->Navigator();
    nav.Visible = true;
    nav.InfoPanelVisible = true;
    nav.InfoPanelDisplayMask = QStringLiteral("[RecordIndex] / [RecordCount]");
    // The navigator's buttons are first all turned off, then the delete button alone is turned on
    // again, so the grid's other commands are not offered here.
    for (int i = 0; i < int(std::size(nav.ButtonVisible)); ++i)
        nav.ButtonVisible[i] = false;
    nav.ButtonVisible[NavSupprimer] = true;
    FViewsel->FilterRow().Visible = true;
    FViewsel->FindPanel().InfoText = QStringLiteral("Chercher");
    FViewsel->OptionsChanged();
    // The navigator's delete removes the selected rows, then hides an empty basket.
    FViewsel->OnNavigatorButtonClick = [this](TGridTableView *, int AButton, bool &AHandled) {
        if (AButton != NavSupprimer)
            return;
        AHandled = true;
        TraiterAction([this] { SupprimerSelectionPanier(); });
    };
    // Enter in a cell goes to the next row's quantity once the editor has written its value.
    FViewsel->OnEditKeyDown = [this](TGridTableView *, TGridColumn *, QKeyEvent *k) {
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && k->modifiers() == Qt::NoModifier)
            QMetaObject::invokeMethod(
                this, [this] { TraiterAction([this] { PasserQuantiteSuivante(); }); }, Qt::QueuedConnection);
    };
    // Enter counts as handled only when the focus really moved; on the last quantity
    // PasserQuantiteSuivante answers false and the grid deals with the key itself. The modifiers
    // are compared exactly, so Ctrl+Shift+A is not taken for Ctrl+A.
    FViewsel->OnKeyDown = [this](TGridTableView *, QKeyEvent *k, bool &AHandled) {
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && k->modifiers() == Qt::NoModifier)
            AHandled = PasserQuantiteSuivante();
        else if (k->modifiers() == Qt::ControlModifier &&
                 (k->key() == Qt::Key_A || k->key() == Qt::Key_Delete)) {
            AHandled = true;
            TraiterAction([this, k] {
                if (k->key() == Qt::Key_A)
                    SelectionnerToutPanier();
                else
                    SupprimerSelectionPanier();
            });
        }
    };
    QTableView *table = FViewsel->Table();
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(table, &QWidget::customContextMenuRequested, this,
            [this, table](const QPoint &p) { FPopupPanier->Popup(table->viewport()->mapToGlobal(p)); });
    // The basket is empty at this point, so this hides it together with its splitter until a first
    // article is added.
    MontrerPanier();
}

// Gives a null pointer when no item has this name, and also when the item is of another type, such
// as a submenu. Callers must test the result.
TBarButton *TFrKvListeArticle::Bouton(const QString &AName) const {
    return qobject_cast<TBarButton *>(dxBarManager()->ItemByName(AName));
}

TLayoutItem *TFrKvListeArticle::Item(const QString &AName) const {
    return LayoutBase()->FindItem(AName);
}

// The same number goes to the query as typeoper, so the categories offered, the filters shown and
// the rows read all follow one kind of article.
int TFrKvListeArticle::TypeOperEffectif() const {
    return GetInfoParams()->ParamTypeOper();
}

// ---------------------------------------------------------------------------------------------
// Creation and initialisation

void TFrKvListeArticle::CreateFrame() {
    TFrBasekvSqlGrid::CreateFrame();
    TListeArticleInfoParams *p = GetInfoParams();
    {
        // The controls below are set from the parameters under this guard, else each of them would
        // ask for a refresh of its own. The block closes before the call to Actualiser, so the
        // list is loaded once, with all filters in place and the guard released.
        const TDataChgGuard garde(CompteurDataChg());
        TKvPgDataBase *db = GetFactDatabase();
        // The database and the settings store come first: further down the choosers receive a key,
        // and they need the database to find the name that goes with it.
        for (Tkv7ComboGrid *c : {FFournisseur, Fclientmarque}) {
            c->Properties().SetDatabase(db);
            c->Properties().SetKvPropStore(kvSt());
        }
        AddConditinalFormatting(QStringLiteral("[St Final]<0"), QStringLiteral("red"));
        AfficherUnite();
        // The brand client can be chosen only while the formats are expanded. A list opened with
        // such a client therefore turns the expansion on, or its filter would apply with no
        // control to show it.
        if (infostock.flgMarque && !p->codecli.IsEmpty())
            p->expand = 1;
        FEclater_formats->setChecked(p->expand.value_or(0) == 1);
        FTextSearch->setText(p->des);
        FScanner->SetActive(true);
        TLayoutItem *four = Item(QStringLiteral("itmfour"));
        if (four && four->Visible() && !p->codefour.IsEmpty())
            FFournisseur->SetKeyFieldValue(GUIDToString(p->codefour));
        TLayoutItem *climark = Item(QStringLiteral("itmclimark"));
        if (climark && climark->Visible() && !p->codecli.IsEmpty())
            Fclientmarque->SetKeyFieldValue(GUIDToString(p->codecli));
        // An activity that is unset, zero or negative becomes 3, all articles, which is entry 2 of
        // the combo. Subtracting one from such a value would otherwise give a negative index,
        // hence nothing selected.
        if (p->Actif.value_or(0) < 1)
            p->Actif = 3;
        FActifArt->SetItemIndex(*p->Actif - 1);
    }
    Actualiser(p->Id());
}

void TFrKvListeArticle::Initialisation() {
    TFrBasekvSqlGrid::Initialisation();
    // The guard covers the whole filling, as each combo sends its change event while entries are
    // added and selected.
    const TDataChgGuard garde(CompteurDataChg());
    TListeArticleInfoParams *p = GetInfoParams();
    auto defaut = [this](int ASlot, const char *AName) {
        return DefautFiltreListe(kvSt()->idx(ASlot), QLatin1String(AName));
    };
    // The kind of article comes first, because the menu of additions and the list of categories
    // below are both built from it.
    const int index =
        RemplirComboTypesArticles(FType_article, p->TypeX().value_or(0), p->TypeOper().value_or(0));
    p->SetTypeX(TypexCombo(FType_article, index));
    RemplirMenuAjouter();
    // Each filling method receives the saved default and the wanted value, and returns the value
    // it settled on. That result is written back into the parameters, so that the query uses what
    // the combo shows and not a value the combo does not offer.
    p->SetCodeCat(infostock.remplissage_CatArticle(Fcatarticle, defaut(0xA, "Codecat"), p->CodeCat(),
                                                   TypeOperEffectif(), true));
    p->codemark = infostock.remplissage_Marques(FMarque, defaut(6, "codemark"), p->codemark, true);
    p->SetCatStock(infostock.remplissage_catstock(FCatstock, defaut(3, "catstock"), p->CatStock(), false));
    p->Setmag(infostock.remplissage_Magasin(FCatmag, defaut(5, "mag"), p->mag(), true));
    p->catprix = infostock.remplissage_catprix(FCatprix, defaut(4, "catprix"), p->catprix, false);
    // When entries exist, one price category is always selected, the first by default. The
    // parameter is then read back from the combo; if the combo is empty, GuidItem gives the empty
    // GUID.
    if (FCatprix->ItemIndex() < 0 && FCatprix->ItemCount() > 0)
        FCatprix->SetItemIndex(0);
    p->catprix = GuidItem(FCatprix);
    p->SetArtDepot(infostock.remplissage_Depots(Fartdepot, defaut(0xB, "artdepot"), p->ArtDepot(), true));
    // The price dates depend on the category selected in the combo, so they are read only after it
    // has been settled.
    RemplirDatesTarifs();
    RemplirMenuRaccourcisDocuments(FbtRaccDoc, [this](QObject *s) {
        TraiterAction([s] {
            Prompts::ShowInformation(
                QStringLiteral("Vente comptoir (raccourci document, tag : ") +
                QString::number(qobject_cast<TBarItem *>(s) ? qobject_cast<TBarItem *>(s)->Tag() : 0) +
                QStringLiteral(")"));
        });
    });
    // An empty shortcut menu is not offered.
    FbtRaccDoc->SetVisible(FbtRaccDoc->ItemCount() > 0 ? ivAlways : ivNever);
    // Emptied before it is filled, so that running the initialisation again does not list the
    // categories twice.
    FbtNouvDoc->Clear();
    RemplirMenuCategoriesDocuments(100, FbtNouvDoc, [this](QObject *s) {
        TraiterAction([this, s] { NouveauDocumentClick(GuidMenu(s)); });
    });
}

void TFrKvListeArticle::RemplirMenuAjouter() {
    // Refilled at the start and each time the kind of article changes, since the categories in
    // which an article can be added depend on that kind.
    FbtAjoutArticles->Clear();
    RemplirMenuCategoriesArticles(TypeOperEffectif(), FbtAjoutArticles, [this](QObject *s) {
        if (flgDataChg())
            return;
        TraiterAction([this, s] { AjouterArticleClick(GuidMenu(s)); });
    });
}

// Works in both directions: with ARestore it brings the saved filters back, without it the present
// ones are saved. Each helper receives the present value and returns the one to keep, so the same
// lines serve both ways. A filter added to the list needs its line here, or it is forgotten from
// one opening to the next.
void TFrKvListeArticle::StockerFiltres(bool ARestore) {
    TFrBasekvSqlGrid::StockerFiltres(ARestore);
    TListeArticleInfoParams *p = GetInfoParams();
    p->SetCodeCat(FiltreListeGuid(QStringLiteral("Codecat"), p->CodeCat(), ARestore));
    for (const auto &[nom, champ] : {std::pair{"codemark", &TListeArticleInfoParams::codemark},
                                     std::pair{"catprix", &TListeArticleInfoParams::catprix},
                                     std::pair{"codefour", &TListeArticleInfoParams::codefour},
                                     std::pair{"codecli", &TListeArticleInfoParams::codecli}})
        p->*champ = FiltreListeGuid(QLatin1String(nom), p->*champ, ARestore);
    p->SetArtDepot(FiltreListeGuid(QStringLiteral("artdepot"), p->ArtDepot(), ARestore));
    p->Actif = FiltreListeEntierOpt(QStringLiteral("Actif"), p->Actif, ARestore, -1);
    // On restoring, the fallback comes from a numbered slot of the settings: 8 for the unit, 9 for
    // the expansion and 0xC for the kind of article. QtCartonClick, Eclater_formatsClick and
    // Type_articleChange write these same slots, so the numbers must agree.
    p->flgCarton = FiltreListeEntierOpt(QStringLiteral("flgCarton"), p->flgCarton, ARestore,
                                        ARestore ? DefautFiltreListe(kvSt()->idx(8), QString()) : -1);
    p->expand = FiltreListeEntierOpt(QStringLiteral("expand"), p->expand, ARestore,
                                     ARestore ? DefautFiltreListe(kvSt()->idx(9), QString()) : -1);
    const std::optional<int> typex = FiltreListeEntierOpt(
        QStringLiteral("typeX"), p->TypeX() ? std::optional<int>(*p->TypeX()) : std::nullopt, ARestore,
        ARestore ? DefautFiltreListe(kvSt()->idx(0xC), QString()) : -1);
    if (typex && (!p->TypeX() || *p->TypeX() != *typex))
        p->SetTypeX(*typex);
    if (ARestore) {
        // A text given by the caller wins. Otherwise, when no DES entry was ever saved, the text
        // in slot 1, written by RechercheTemporisee, is used; if that leaves the search empty, the
        // saved filter is read.
        if (p->des.isEmpty()) {
            const QVariant saved = kvSt()->GetDico(QStringLiteral("ListFilters"), QStringLiteral("DES"));
            if (!saved.isValid() || saved.isNull())
                p->des = kvSt()->st(1);
            if (p->des.isEmpty())
                p->des = FiltreListeTexte(QStringLiteral("des"), p->des, true);
        }
        // Only 0 means that no date was given. The value -1, the current price, and a date set by
        // the caller are both kept. A missing or unreadable entry fails the conversion and leaves
        // 0 in place.
        if (p->dateprix == 0) {
            bool ok = false;
            const double d = FiltreListeTexte(QStringLiteral("DATEPRIX"), QString(), true).toDouble(&ok);
            if (ok)
                p->dateprix = d;
        }
    } else {
        FiltreListeTexte(QStringLiteral("des"), p->des, false);
        // Seventeen significant digits bring a double back exactly. RemplirDatesTarifs looks for
        // the date by equality, and with the default of six digits 45000.123 would come back as
        // 45000.1, match no entry and be added as an extra one.
        FiltreListeTexte(QStringLiteral("DATEPRIX"), QString::number(double(p->dateprix), 'g', 17), false);
    }
}

void TFrKvListeArticle::LoadParams() {
    // The JSON is built inside the callback, from the parameters as they stand when the view asks
    // for them, so a filter changed since the last load is taken into account.
    view()->NeedParam([this](TKvPgSql &q) {
        ParametreListeArticle(*GetInfoParams())->ApplyTo(&q, QStringLiteral("param"));
    });
}

void TFrKvListeArticle::InscrireNotifications() {
    SubscribeEvents(this, THookRefreshWindow(this, &TFrBaseFiche::RecevoirEvenements),
                    GetInfoParams()->TypeOper().value_or(0), TGUID::Empty(), {0, 9});
}

// Hides the columns marked with tag 1 and also withdraws them from the list of columns to choose
// from. Hiding alone would not do, since the user could put them back.
void TFrKvListeArticle::MasquerAchat() {
    TKv7PgSqlGridView *v = view();
    for (int i = 0; i < v->ColumnCount(); ++i) {
        TGridColumn *c = v->Columns(i);
        if (c->Tag() == 1) {
            c->SetVisible(false);
            c->SetVisibleForCustomization(false);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Per-store stock columns

void TFrKvListeArticle::CreerColonnesMagasins() {
    TListeArticleInfoParams *p = GetInfoParams();
    // Per-store columns are made on request and once only: the restoring of a layout can happen
    // again, and a second pass would add every store a second time.
    if (!p->Listmags || FMagasinsCrees)
        return;
    // Set before the queries run, so a database error or a single store also counts as done, and
    // later restorations do not try again.
    FMagasinsCrees = true;
    std::unique_ptr<TKvPgSql> n = TKvPgSql::CreateRead(QStringLiteral("SELECT COUNT(*) FROM MAGAZIN"), true);
    n->Execute();
    const int count = int(n->AsInt64(0));
    n->Close();
    // With fewer than two stores the split would only repeat the total. Turning Listmags off also
    // makes AppliquerVisibiliteFiltres show the store and date filters again, which it hides when
    // there are per-store columns.
    if (count < 2) {
        p->Listmags = false;
        return;
    }
    // The id settles the order of stores with the same name. Without it, two of them could change
    // places from one run to the next and with them the suffixed field names, so the saved layout
    // would go to the wrong store.
    std::unique_ptr<TKvPgSql> q = TKvPgSql::CreateRead(
        QStringLiteral("SELECT id, NOM FROM MAGAZIN ORDER BY NOM, id LIMIT :MAXMAG"), true);
    q->ParamByName(QStringLiteral("MAXMAG"))->SetAsInteger(std::min(count, MaxMagasins));
    q->Execute();
    QList<TGUID> ids;
    QStringList noms;
    while (!q->Eof()) {
        ids << q->AsUuid(QStringLiteral("id"));
        noms << q->AsString(QStringLiteral("NOM"));
        q->Next();
    }
    q->Close();
    // From here ids, names and fields run in parallel: position i of each list is the same store.
    const QStringList champs = NomsChampsMagasins(noms);
    TKv7PgSqlGridView *v = view();
    // The grid lays its columns out once, when they are all made.
    v->BeginUpdate();
    // The scope guard ends the update even if making a column throws; otherwise the grid would
    // stay locked and no longer redraw.
    const auto fin = qScopeGuard([v] { v->EndUpdate(); });
    for (int i = 0; i < ids.size(); ++i) {
        TGridColumn *c = v->CreateColumn();
        c->SetName(v->objectName() + champs[i]);
        c->SetCaption(noms[i]);
        c->SetWidth(100);
        Nombre(c, FormatQuantite);
        c->SetEditorKind(TGridEditorKind::Calc);
        c->SetVisible(true);
        FcolsAdded << c;
        FIdsMagasins << ids[i];
    }
    p->Listmags = true;
}

// ---------------------------------------------------------------------------------------------
// Refresh

void TFrKvListeArticle::AppliquerVisibiliteFiltres() {
    TListeArticleInfoParams *p = GetInfoParams();
    const TMetadataRegistry *reg = TMetadataRegistry::GetInstance();
    const int code = TypeOperEffectif();
    // A filter is shown on two conditions: the company's settings include the feature, and this
    // kind of article uses it. Suppliers depend on the kind alone. The store filter also goes away
    // when the stock is split by store, as the columns then show each one.
    const bool prix = infostock.flgcatprix && reg->IsTypeArtHasTarif(code);
    const bool stock = infostock.flgStock && reg->IsTypeArtStockable(code);
    const bool mag = infostock.flgMag && !p->Listmags;
    const bool four = reg->IsTypeArtHasFournisseur(code);
    Item(QStringLiteral("ItmCatprix"))->SetVisible(prix);
    Item(QStringLiteral("ItmDatePrix"))->SetVisible(prix);
    Item(QStringLiteral("Itmcatstock"))->SetVisible(stock);
    Item(QStringLiteral("ItmMagasin"))->SetVisible(mag);
    Item(QStringLiteral("itmfour"))->SetVisible(four);
    if (!stock)
        for (TGridColumn *c : FcolsAdded)
            c->SetVisible(false);
    // The price columns are only hidden here. They are not shown again when prices apply, which
    // leaves the user's own choice alone; CatprixChange brings them back when a price category is
    // chosen.
    if (!prix)
        for (const char *f : {"PRIXUHT", "PRIXTTC"})
            view()->ColByName(QLatin1String(f))->SetVisible(false);
    TLayoutControl *lc = LayoutBase();
    auto groupe = [lc](const char *AName) { return lc->FindGroup(QLatin1String(AName)); };
    if (TLayoutItem *fin = Item(QStringLiteral("ItmDateFin")))
        fin->SetVisible(!p->Listmags);
    groupe("grpmag")->SetVisible(!p->Listmags);
    groupe("grp2")->SetVisible(stock || mag);
    groupe("grp5")->SetVisible(prix);
    groupe("Grp3")->SetVisible(four || infostock.flgDepot);
    const bool marques = infostock.flgMarque;
    groupe("Grp4")->SetVisible(marques);
    Item(QStringLiteral("ItmMarques"))->SetVisible(p->expand.value_or(0) == 1);
    Item(QStringLiteral("itmclimark"))->SetVisible(p->expand.value_or(0) == 1);
    // Without brands, the expansion and the brand client are reset along with the hidden controls,
    // so that no filter stays active out of sight. The guard is needed because unticking the box
    // would start another refresh from inside this one.
    if (!marques) {
        p->expand = 0;
        p->codecli = TGUID::Empty();
        const TDataChgGuard garde(CompteurDataChg());
        FEclater_formats->setChecked(false);
    }
    MasquerGroupesVides(FPanneau);
}

// Reloads the articles and gives the user back the view as it was. The order matters: the view
// state is saved before the rows are replaced, the visibility of the filters is settled before the
// query because it can reset some of them, and the state and focus are put back once the new rows
// are there. After an error flagged in the parameters nothing is loaded.
void TFrKvListeArticle::Actualiser(const TGUID &AId) {
    TListeArticleInfoParams *p = GetInfoParams();
    if (p->flgError)
        return;
    TKv7PgSqlGridView *v = view();
    v->BeginBestFitUpdate();
    try {
        // An empty grid has no state worth keeping. It is what the first load finds, and in that
        // case the state held in the XML document is used further down.
        const bool avaitLignes = v->DataController()->RecordCount() > 0;
        TcxTableGridViewStateStorage etat;
        if (avaitLignes)
            etat.SaveState(v, true);
        SetTitleForm(TMetadataRegistry::GetInstance()->GetArtTitleType(0, p->TypeOper().value_or(0)));
        AppliquerVisibiliteFiltres();
        SurlignerFiltre(FTextSearch, !p->des.isEmpty());
        SurlignerFiltre(FType_article, p->TypeX().value_or(0) > 0);
        SurlignerFiltre(FCatprix, !p->catprix.IsEmpty());
        SurlignerFiltre(FCatstock, !p->CatStock().IsEmpty());
        SurlignerFiltre(Fcatarticle, !p->CodeCat().IsEmpty());
        SurlignerFiltre(FCatmag, !p->mag().IsEmpty());
        SurlignerFiltre(FMarque, !p->codemark.IsEmpty());
        SurlignerFiltre(Fartdepot, !p->ArtDepot().IsEmpty());
        {
            // Filling moves the focus and can touch controls; under the guard, the handlers that
            // test flgDataChg stay quiet until the rows are in.
            const TDataChgGuard garde(CompteurDataChg());
            v->FillGrid(true);
        }
        AppliquerDroitsBarre(v->ColByName(QStringLiteral("CODECAT_ID"))->Index());
        // The view state is a comfort: a state that cannot be applied leaves the list as it is.
        JournaliserEchec(QStringLiteral("TFrKvListeArticle.EtatVue"), [&] {
            if (avaitLignes)
                etat.LoadState(v, true);
            else if (!FxmlDocViewState().isNull()) {
                TcxTableGridViewStateStorage doc;
                doc.LoadStateFromXmlDoc(v, FitemKey, FxmlDocViewState());
            }
        });
        // Comes after the view state, which can move the focus, so that the article asked for by
        // the caller has the last word.
        FocaliserLigne(QStringLiteral("ID"), AId);
    } catch (...) {
        // The best-fit update must be closed on both paths, so it is ended here before the error
        // goes on to the caller, and once more at the normal end.
        v->EndBestFitUpdate();
        throw;
    }
    v->EndBestFitUpdate();
}

void TFrKvListeArticle::Actualisation() {
    // The class name is required: Actualiser(const TGUID &), declared in this class, hides the
    // base version without argument.
    TFrBaseFiche::Actualiser();
}

// ---------------------------------------------------------------------------------------------
// Filters

void TFrKvListeArticle::ComboGuid(TKvComboBox *ACombo, const std::function<void(const TGUID &)> &AEcrire) {
    // Common path of the simple GUID filters: the choice is written first, then the list is
    // refreshed. An index below 0 means that no entry is selected, as while the combo is being
    // emptied, and must not be taken for a choice to remove the filter.
    if (flgDataChg() || ACombo->ItemIndex() < 0)
        return;
    AEcrire(GuidItem(ACombo));
    Actualisation();
}

void TFrKvListeArticle::Type_articleChange() {
    if (flgDataChg() || FType_article->ItemIndex() < 0)
        return;
    TListeArticleInfoParams *p = GetInfoParams();
    {
        // The new kind is stored before the menu and the categories are rebuilt, as both are read
        // for the kind in the parameters. The guard keeps the refilled category combo from
        // starting a refresh, so the whole change costs one query, made after the block.
        const TDataChgGuard garde(CompteurDataChg());
        const int kind = TypexCombo(FType_article, FType_article->ItemIndex());
        p->SetTypeX(kind);
        kvSt()->Setidx(0xC, kind);
        RemplirMenuAjouter();
        infostock.remplissage_CatArticle(Fcatarticle,
                                         DefautFiltreListe(kvSt()->idx(0xA), QStringLiteral("Codecat")),
                                         p->CodeCat(), TypeOperEffectif(), true);
        // A category of another family is not kept.
        p->SetCodeCat(GuidItem(Fcatarticle));
    }
    Actualisation();
}

void TFrKvListeArticle::AfficherUnite() {
    // Shows the present unit on the button without changing it: the first argument is false and
    // the result is not used. QtCartonClick makes the same call with true, and stores the unit it
    // returns.
    TInfoUniteCarton info =
        TInfoUniteCarton::Create(GetInfoParams()->flgCarton.value_or(0), FQtCarton, 0, 0, 0);
    BasculerUniteQuantite(false, info);
}

void TFrKvListeArticle::QtCartonClick() {
    if (flgDataChg())
        return;
    TListeArticleInfoParams *p = GetInfoParams();
    TInfoUniteCarton info = TInfoUniteCarton::Create(p->flgCarton.value_or(0), FQtCarton, 0, 0, 0);
    p->flgCarton = BasculerUniteQuantite(true, info);
    kvSt()->Setidx(8, *p->flgCarton);
    Actualisation();
}

void TFrKvListeArticle::catarticleChange() {
    ComboGuid(Fcatarticle, [this](const TGUID &g) { GetInfoParams()->SetCodeCat(g); });
}

void TFrKvListeArticle::CatstockChange() {
    ComboGuid(FCatstock, [this](const TGUID &g) { GetInfoParams()->SetCatStock(g); });
}

void TFrKvListeArticle::CatmagChange() {
    ComboGuid(FCatmag, [this](const TGUID &g) { GetInfoParams()->Setmag(g); });
}

void TFrKvListeArticle::CatprixChange() {
    if (flgDataChg() || FCatprix->ItemIndex() < 0)
        return;
    TListeArticleInfoParams *p = GetInfoParams();
    // Does more than ComboGuid, because the dates belong to a price category. They are reloaded
    // under the guard, as selecting a date would otherwise run DatePrixChange and refresh the list
    // twice.
    p->catprix = GuidItem(FCatprix);
    kvSt()->Setidx(4, FCatprix->ItemIndex());
    {
        const TDataChgGuard garde(CompteurDataChg());
        RemplirDatesTarifs();
    }
    // Choosing a price category brings both price columns back, even if they were hidden by the
    // user or for a kind of article without prices.
    for (const char *f : {"PRIXUHT", "PRIXTTC"})
        view()->ColByName(QLatin1String(f))->SetVisible(true);
    Actualisation();
}

void TFrKvListeArticle::DatePrixChange() {
    if (flgDataChg())
        return;
    const int i = FDatePrix->ItemIndex();
    // Entry i of the combo goes with FDateTarifs[i]. No selection, or an index past the list,
    // gives -1, which is the value of the entry "Actuel".
    GetInfoParams()->dateprix = i < 0 || i >= FDateTarifs.size() ? -1 : FDateTarifs[i];
    Actualisation();
}

// Fills the combo and FDateTarifs together, and they must stay in step: each entry added to one is
// added to the other. Entry 0 is always "Actuel", worth -1, followed by the dates of the selected
// category, newest first. With two dates the older one is therefore entry 2. Without a category
// only "Actuel" is offered.
void TFrKvListeArticle::RemplirDatesTarifs() {
    TListeArticleInfoParams *p = GetInfoParams();
    FDatePrix->BeginUpdate();
    FDatePrix->ClearItems();
    FDateTarifs.clear();
    FDatePrix->AddItem(QStringLiteral("Actuel"));
    FDateTarifs << TDateTime(-1);
    const TGUID cat = GuidItem(FCatprix);
    if (!cat.IsEmpty()) {
        // Prices due to start within the next ten days are offered too, so that they can be looked
        // at ahead of time; later ones are left out.
        std::unique_ptr<TKvPgSql> q = TKvPgSql::CreateRead(
            QStringLiteral("SELECT DISTINCT DATEPRIX FROM LISTPRIX WHERE codecat_id = :CATPRIX_ID "
                           "AND DATEPRIX <= NOW() + INTERVAL '10 days' ORDER BY DATEPRIX DESC"),
            true);
        q->ParamByName(QStringLiteral("CATPRIX_ID"))->SetAsGuid(cat);
        q->Execute();
        while (!q->Eof()) {
            const TDateTime d = q->AsDateTime(0);
            FDatePrix->AddItem(DateTime::ToQDateTime(d).toString(QStringLiteral("dd/MM/yyyy")));
            FDateTarifs << d;
            q->Next();
        }
        q->Close();
    }
    int choix = -1;
    for (int i = 0; i < FDateTarifs.size(); ++i)
        if (FDateTarifs[i] == p->dateprix)
            choix = i;
    // A date the category does not have is kept as one more entry at the end rather than dropped
    // in silence: if the list holds three entries, it becomes entry 3 and is selected. A value of
    // 0 is not kept and ends up on "Actuel", and the last line then writes -1 back.
    if (choix < 0 && p->dateprix > 0) {
        FDatePrix->AddItem(DateTime::ToQDateTime(p->dateprix).toString(QStringLiteral("dd/MM/yyyy")));
        FDateTarifs << p->dateprix;
        choix = FDateTarifs.size() - 1;
    }
    if (choix < 0)
        choix = 0;
    FDatePrix->SetItemIndex(choix);
    FDatePrix->EndUpdate();
    p->dateprix = FDateTarifs[choix];
}

// Shared by the two choosers, with the filter to write given as a pointer to a member. Clearing a
// filter that is already empty stops early, so it does not cost a query for the same rows.
void TFrKvListeArticle::ChoixGuid(TGUID TListeArticleInfoParams::*AChamp, Tkv7ComboGrid *AChoix,
                                  bool AEffacement) {
    if (flgDataChg())
        return;
    TListeArticleInfoParams *p = GetInfoParams();
    if (AEffacement) {
        if ((p->*AChamp).IsEmpty())
            return;
        p->*AChamp = TGUID::Empty();
    } else {
        p->*AChamp = VarVersGuid(AChoix->KeyFieldValue());
    }
    Actualisation();
}

void TFrKvListeArticle::FournisseurSelect(bool AEffacement) {
    ChoixGuid(&TListeArticleInfoParams::codefour, FFournisseur, AEffacement);
}

void TFrKvListeArticle::clientmarqueSelect(bool AEffacement) {
    ChoixGuid(&TListeArticleInfoParams::codecli, Fclientmarque, AEffacement);
}

void TFrKvListeArticle::ActifArtChange() {
    if (flgDataChg() || FActifArt->ItemIndex() < 0)
        return;
    GetInfoParams()->Actif = FActifArt->ItemIndex() + 1;
    Actualisation();
}

void TFrKvListeArticle::artdepotChange() {
    ComboGuid(Fartdepot, [this](const TGUID &g) { GetInfoParams()->SetArtDepot(g); });
}

void TFrKvListeArticle::MarqueChange() {
    ComboGuid(FMarque, [this](const TGUID &g) { GetInfoParams()->codemark = g; });
}

void TFrKvListeArticle::Eclater_formatsClick() {
    if (flgDataChg())
        return;
    TListeArticleInfoParams *p = GetInfoParams();
    p->expand = FEclater_formats->isChecked() ? 1 : 0;
    kvSt()->Setidx(9, *p->expand);
    // The brand client's chooser disappears when the box is unticked, so its filter is removed
    // with it; otherwise the list would stay restricted by a choice no longer on screen.
    if (!FEclater_formats->isChecked())
        p->codecli = TGUID::Empty();
    Actualisation();
}

void TFrKvListeArticle::TextSearchChange() {
    if (flgDataChg())
        return;
    FTimerSearch->stop();
    FTimerSearch->start();
}

void TFrKvListeArticle::RechercheTemporisee() {
    // Reads the field when the wait is over, not at each key, so the last text typed is the one
    // searched. Spaces at both ends are dropped, and a text made only of spaces removes the
    // search. Slot 1 keeps the text for StockerFiltres.
    FTimerSearch->stop();
    TListeArticleInfoParams *p = GetInfoParams();
    p->des = FTextSearch->text().trimmed();
    kvSt()->Setst(1, p->des);
    Actualisation();
}

// ---------------------------------------------------------------------------------------------
// Commands

QList<int> TFrKvListeArticle::LignesChoisies() {
    // Gives the record numbers of the selected rows, or of the focused row when nothing is
    // selected. A row without an article id is skipped and a record is listed once, so the result
    // can be empty and the callers simply loop over it.
    TKv7PgSqlGridView *v = view();
    TGridDataController *dc = v->DataController();
    QList<int> r;
    auto ajouter = [&](int ARecord) {
        if (ARecord >= 0 && !v->GetGuidByColName(QStringLiteral("ID"), ARecord).IsEmpty() &&
            !r.contains(ARecord))
            r << ARecord;
    };
    if (dc->SelectedRecordCount() == 0) {
        ajouter(v->FocusedRecordIndex());
        return r;
    }
    // Selected groups stand for their rows: open them so that their rows are taken too.
    if (dc->Options().MultiSelectionSyncGroupWithChildren)
        dc->FullExpand();
    // The number of selected records is read at each turn, after the groups have been opened,
    // since opening them can add their rows to the selection.
    for (int i = 0; i < dc->SelectedRecordCount(); ++i)
        ajouter(dc->SelectedRecordIndex(i));
    return r;
}

void TFrKvListeArticle::btEditerArticleClick() {
    TKv7PgSqlGridView *v = view();
    const int r = v->FocusedRecordIndex();
    if (r < 0)
        return;
    const TGUID id = v->GetGuidByColName(QStringLiteral("ID"), r);
    if (id.IsEmpty())
        return;
    OuvrirFicheArticle(id, VarVersGuid(v->GetValueByColName(QStringLiteral("CODECAT_ID"), r)));
}

void TFrKvListeArticle::OuvrirFicheArticle(const TGUID &AId, const TGUID &ACodeCat) {
    FicheArticleEdit(AId, ACodeCat);
}

void TFrKvListeArticle::NouvelleFicheArticle(const TGUID &ACodeCat) {
    // The list follows the new article through the change notifications.
    FicheArticleNew(ACodeCat);
}

void TFrKvListeArticle::NouveauDocument(const TGUID &ACodeCat, const TInfoArticleList &ALignes) {
    // The lines are captured by value, so the procedure that fills the new document has its own
    // copy and does not depend on the basket or on this call still being there.
    GetNewDocument(ACodeCat, [ALignes](TDocInfoParams &d) { d.SetCodeArts(ALignes); });
}

void TFrKvListeArticle::AffecterCodeBarres(const QString &ACode) {
    // A dialog: the output procedure makes the registry show it modally; it hands nothing back.
    OuvrirFenetreDocument(
        QStringLiteral("TfoKvAffecterCodeBarres"), QStringLiteral("Affectation de code-barres"),
        [ACode](TCustomInfoParams &c) {
            c.SetChamp(QStringLiteral("codeart"), QVariant::fromValue(TGUID::Empty()));
            c.SetChamp(QStringLiteral("codebarres"), ACode);
        },
        [](TCustomInfoParams &) {});
}

// A double click does what the Edit button does, and only if that button could be used: when
// rights have hidden or disabled it, the answer is false and the record is not opened this way.
bool TFrKvListeArticle::OnDoubleClick(int AButton) {
    TBarButton *b = Bouton(QStringLiteral("btEditerArticle"));
    if (AButton != Qt::LeftButton || !b || b->Visible() == ivNever || !b->Enabled())
        return false;
    btEditerArticleClick();
    return true;
}

void TFrKvListeArticle::btFicheStockClick() {
    const int r = view()->FocusedRecordIndex();
    const TGUID id = r >= 0 ? view()->GetGuidByColName(QStringLiteral("ID"), r) : TGUID::Empty();
    if (id.IsEmpty())
        return;
    const TListeArticleInfoParams *p = GetInfoParams();
    OuvrirFenetre(
        QStringLiteral("TFoKvMvtStock"), QStringLiteral("Fiche de stock"), [p, id](TCustomInfoParams &c) {
            // The stock sheet takes over the list's stock category, end date and unit, but its
            // store and brand are emptied on purpose, so that it covers them all even when the
            // list is filtered.
            c.SetCatStock(p->CatStock());
            c.Setmag(TGUID::Empty());
            c.SetChamp(QStringLiteral("codeart"), QVariant::fromValue(id));
            c.SetChamp(QStringLiteral("codemark"), QVariant::fromValue(TGUID::Empty()));
            // The end date is not a field set by name here. It exists only in the parameters of
            // grid windows, so parameters of another type go on without it.
            if (auto *g = dynamic_cast<TBasekvSqlGridInfoParams *>(&c))
                g->DateFin = p->DateFin;
            // An unset value is passed as a null variant, so that the receiver can tell it from an
            // explicit 0.
            c.SetChamp(QStringLiteral("expand"), p->expand ? QVariant(*p->expand) : QVariant());
            c.SetChamp(QStringLiteral("flgCarton"), p->flgCarton ? QVariant(*p->flgCarton) : QVariant());
        });
}

void TFrKvListeArticle::OuvrirDocumentsArticle(int ATypeOper) {
    const int r = view()->FocusedRecordIndex();
    const TGUID id = r >= 0 ? view()->GetGuidByColName(QStringLiteral("ID"), r) : TGUID::Empty();
    if (id.IsEmpty())
        return;
    const TGUID periode = GetInfoParams()->CodePeriode();
    OuvrirFenetre(
        QStringLiteral("TFoKvListeFactures"), QStringLiteral("Liste des documents"),
        [periode, id, ATypeOper](TCustomInfoParams &c) {
            // The period is written only when it differs from the one the window already has. The
            // document type and the article are then set in all cases. Holding Ctrl while clicking
            // asks for a further window.
            if (c.CodePeriode() != periode)
                c.SetCodePeriode(periode);
            c.SetTypeOper(ATypeOper);
            c.SetChamp(QStringLiteral("codeart"), QVariant::fromValue(id));
        },
        ToucheCtrlEnfoncee());
}

void TFrKvListeArticle::btProductionClick() {
    const int r = view()->FocusedRecordIndex();
    const TGUID id = r >= 0 ? view()->GetGuidByColName(QStringLiteral("ID"), r) : TGUID::Empty();
    if (id.IsEmpty())
        return;
    const TGUID periode = GetInfoParams()->CodePeriode();
    OuvrirFenetre(
        QStringLiteral("TFoKvListeProduction"), QStringLiteral("Liste des productions"),
        [periode, id](TCustomInfoParams &c) {
            if (c.CodePeriode() != periode)
                c.SetCodePeriode(periode);
            c.SetChamp(QStringLiteral("codeart"), QVariant::fromValue(id));
        },
        ToucheCtrlEnfoncee());
}

void TFrKvListeArticle::btStockInitClick() {
    // Unlike OuvrirDocumentsArticle, this command concerns no article in particular: it needs no
    // focused row and sets only the period and the document type.
    const TGUID periode = GetInfoParams()->CodePeriode();
    OuvrirFenetre(
        QStringLiteral("TFoKvListeFactures"), QStringLiteral("Liste des documents"),
        [periode](TCustomInfoParams &c) {
            if (c.CodePeriode() != periode)
                c.SetCodePeriode(periode);
            c.SetTypeOper(8);
        },
        ToucheCtrlEnfoncee());
}

void TFrKvListeArticle::btartfourClick() {
    // All three fields are set, the two filters to the empty GUID, so that the links open
    // unfiltered and grouped by article.
    Formes().execute(FormeClasseOf<TFoKvListeArtFour>(), [](TCustomInfoParams &c) {
        c.SetChamp(QStringLiteral("codecli"), QVariant::fromValue(TGUID::Empty()));
        c.SetChamp(QStringLiteral("codeart"), QVariant::fromValue(TGUID::Empty()));
        c.SetChamp(QStringLiteral("typeaff"), int(TA_ARTFOUR));
    });
}

void TFrKvListeArticle::btimporterImageClick() {
    Formes().execute(FormeClasseOf<TFoKvImporterPhotos>());
}

void TFrKvListeArticle::btRemplirArtftClick() {
    // Both statements or neither: a failed insert must not leave the table emptied unseen.
    TKvPgTransaction transaction(*GetFactDatabase());
    TKvPgSql::CreateWrite(QStringLiteral("DELETE FROM ARTICLE_FT"), true)->Execute();
    // An article can have several media rows, hence DISTINCT. A sheet that is NULL is left out
    // like an empty one, because the comparison of its length with 0 is then not true.
    TKvPgSql::CreateWrite(
        QStringLiteral("INSERT INTO ARTICLE_FT (codeart_id) "
                       "SELECT DISTINCT m.article_id FROM media_article m "
                       "JOIN article a ON a.id = m.article_id "
                       "WHERE octet_length(m.fichetechnique) > 0 AND m.datesuppression IS NULL"),
        true)
        ->Execute();
    transaction.Commit();
}

void TFrKvListeArticle::AjouterArticleClick(const TGUID &ACodeCat) {
    NouvelleFicheArticle(ACodeCat);
}

void TFrKvListeArticle::NouveauDocumentClick(const TGUID &ACodeCat) {
    if (ACodeCat.IsEmpty())
        return;
    NouveauDocument(ACodeCat, ArticlesChoisis(0));
}

// The basket comes first and replaces the selection entirely: with two basket rows of quantities 3
// and 1 and five rows selected in the list, the result is those two articles with 3 and 1. Only
// with an empty basket are the rows of the list taken, each with AQuantiteSelection.
TInfoArticleList TFrKvListeArticle::ArticlesChoisis(double AQuantiteSelection) {
    TInfoArticleList r;
    const int n = LignesPanier();
    if (n > 0) {
        for (int i = 0; i < n; ++i) {
            const QString code = FPanier->GetValue(i, PCodeart).toString();
            if (code.isEmpty())
                continue;
            TInfoArticle a;
            // The basket holds ids as text, because its cells are plain values, so they are
            // converted back here. Rows without an id have been skipped just above.
            a.codeart = TextToGuid(code);
            a.quantite = FPanier->GetValue(i, PQuantite).toDouble();
            r << a;
        }
        return r;
    }
    for (int rec : LignesChoisies()) {
        TInfoArticle a;
        a.codeart = view()->GetGuidByColName(QStringLiteral("ID"), rec);
        a.quantite = AQuantiteSelection;
        r << a;
    }
    return r;
}

void TFrKvListeArticle::BoutonOk() {
    TKv7PgSqlGridView *v = view();
    TListeArticleInfoParams *p = GetInfoParams();
    const int r = v->FocusedRecordIndex();
    // The focused row gives the category and the id handed back to the caller; without a row both
    // are emptied, so that no earlier value passes for a choice.
    p->SetCodeCat(r >= 0 ? VarVersGuid(v->GetValueByColName(QStringLiteral("CODECAT_ID"), r))
                         : TGUID::Empty());
    p->codemark = TGUID::Empty();
    p->SetId(r >= 0 ? v->GetGuidByColName(QStringLiteral("ID"), r) : TGUID::Empty());
    // The articles are appended, so those already in the list stay in front. This must be done
    // before the base method, which ends the choice with the parameters as they are.
    p->CodeArts().append(ArticlesChoisis(0));
    TFrBasekvSqlGrid::BoutonOk();
}

// ---------------------------------------------------------------------------------------------
// Basket

int TFrKvListeArticle::LignesPanier() const {
    return FPanier ? FPanier->GetRecordCount() : 0;
}

void TFrKvListeArticle::MontrerPanier() {
    const bool visible = LignesPanier() > 0;
    FItmgridSelect->SetVisible(visible);
    FSepSelection->SetVisible(visible);
}

// Copies the chosen articles into the basket, each one once. An article already there is skipped,
// and the quantity the user typed for it stays as it is. The ids are compared as text, the form
// the basket keeps them in, and each new id joins the set at once.
void TFrKvListeArticle::AddSelectionToPanier() {
    TKv7PgSqlGridView *v = view();
    QSet<QString> presents;
    for (int i = 0; i < LignesPanier(); ++i)
        presents.insert(FPanier->GetValue(i, PCodeart).toString());
    FViewsel->BeginUpdate();
    for (int rec : LignesChoisies()) {
        const QString id = GUIDToString(v->GetGuidByColName(QStringLiteral("ID"), rec));
        if (presents.contains(id))
            continue;
        presents.insert(id);
        const int n = LignesPanier();
        // The row is created first, then filled: its index n is the former count. The quantity
        // starts at 1, and the stock is a copy taken now, which later refreshes of the list do not
        // update.
        FPanier->SetRecordCount(n + 1);
        FPanier->SetValue(n, PCodeart, id);
        FPanier->SetValue(n, PCode, v->GetValueByColName(QStringLiteral("CODEARTICLE"), rec));
        FPanier->SetValue(n, PReference, v->GetValueByColName(QStringLiteral("REFERENCE"), rec));
        FPanier->SetValue(n, PDesignation, v->GetValueByColName(QStringLiteral("DESIGNATION"), rec));
        FPanier->SetValue(n, PUnite, v->GetValueByColName(QStringLiteral("UNITE"), rec));
        FPanier->SetValue(n, PQuantite, 1.0);
        FPanier->SetValue(n, PStFinal, v->GetValueByColName(QStringLiteral("STFINAL"), rec));
    }
    FViewsel->EndUpdate();
    MontrerPanier();
}

// Acts in two steps. With rows in the basket it empties the basket and leaves the selection of the
// list alone; called again, it finds the basket empty and clears that selection.
void TFrKvListeArticle::ClearVentes() {
    if (LignesPanier() == 0) {
        view()->DataController()->ClearSelection();
        return;
    }
    FPanier->SetRecordCount(0);
    MontrerPanier();
}

void TFrKvListeArticle::SelectionnerToutPanier() {
    FViewsel->DataController()->SelectAll();
}

void TFrKvListeArticle::SupprimerSelectionPanier() {
    TGridDataController *dc = FViewsel->DataController();
    QSet<int> supprimees;
    for (int i = 0; i < dc->SelectedRecordCount(); ++i)
        supprimees.insert(dc->SelectedRecordIndex(i));
    // When no row is selected the focused one is removed, so the delete button works without a
    // selection. Using a set means that a row listed twice is counted once.
    if (supprimees.isEmpty() && FViewsel->FocusedRecordIndex() >= 0)
        supprimees.insert(FViewsel->FocusedRecordIndex());
    if (supprimees.isEmpty())
        return;
    // The rows to keep are copied out and the source is rebuilt from them, so no index shifts
    // during the removal. With rows 0 to 4 and 1 and 3 selected, the old rows 0, 2 and 4 become 0,
    // 1 and 2.
    std::vector<std::vector<QVariant>> gardees;
    for (int r = 0; r < LignesPanier(); ++r) {
        if (supprimees.contains(r))
            continue;
        std::vector<QVariant> ligne;
        for (int c = 0; c < PColonnes; ++c)
            ligne.push_back(FPanier->GetValue(r, c));
        gardees.push_back(std::move(ligne));
    }
    // The selection refers to row numbers that are about to change, so it is cleared before the
    // rebuild; kept, it would point to other articles.
    dc->ClearSelection();
    FViewsel->BeginUpdate();
    FPanier->SetRecordCount(0);
    FPanier->SetRecordCount(int(gardees.size()));
    for (int r = 0; r < int(gardees.size()); ++r)
        for (int c = 0; c < PColonnes; ++c)
            FPanier->SetValue(r, c, gardees[size_t(r)][size_t(c)]);
    FViewsel->EndUpdate();
    MontrerPanier();
}

// Moves the focus to the next cell to fill in, the next visible column with tag 1, and says
// whether it found one. From the quantity of row 0 no such column follows, so the second pass
// starts again at the first column of row 1 and stops on its quantity. From the last row, or when
// the quantity column is hidden, the answer is false.
bool TFrKvListeArticle::PasserQuantiteSuivante() {
    const std::vector<TGridColumn *> colonnes = FViewsel->VisibleColumns();
    TGridColumn *courante = FViewsel->FocusedColumn();
    int rec = FViewsel->FocusedRecordIndex();
    if (rec < 0)
        return false;
    auto pos = std::find(colonnes.begin(), colonnes.end(), courante);
    // The search starts after the focused column, so that Enter moves on instead of finding the
    // same cell. If no visible column has the focus it starts at the first one, still in the
    // current row.
    size_t depart = pos == colonnes.end() ? 0 : size_t(pos - colonnes.begin()) + 1;
    // After the last column the search goes on in the next row.
    for (int tour = 0; tour < 2; ++tour) {
        for (size_t i = depart; i < colonnes.size(); ++i)
            if (colonnes[i]->Tag() == 1) {
                FViewsel->SetFocusedRecordIndex(rec);
                FViewsel->SetFocusedColumn(colonnes[i]);
                return true;
            }
        if (rec + 1 >= LignesPanier())
            return false;
        ++rec;
        depart = 0;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Barcodes and focus

void TFrKvListeArticle::CodeBarreLu(const QString &ACode) {
    QString code = ACode;
    TSearchCodeBarre recherche(code, GetFactDatabase());
    const TCodeBarresInfo &info = recherche.Info();
    // An empty article id means that the code is unknown. The user may then assign it to an
    // article; a refusal drops the code. Either way no record is opened for this reading.
    if (info.CodeArt.IsEmpty()) {
        if (Prompts::Confirm(QStringLiteral("Le Code-Barres: ") + code +
                                 QStringLiteral("\r n'est attribué à aucun article") +
                                 QStringLiteral("\rVoulez vous l'affecter à un article?"),
                             pbYesNo) != TPromptResult::Yes)
            return;
        AffecterCodeBarres(code);
        return;
    }
    // An article's barcode, and a lot's too: the record opened is the article's.
    OuvrirFicheArticle(info.CodeArt, TGUID::Empty());
}

// Only watches the table: the shortcuts are switched off while it has the focus and on again when
// it loses it. The event then goes on to the base class, whose answer is returned, so the grid
// still receives it.
bool TFrKvListeArticle::eventFilter(QObject *AWatched, QEvent *AEvent) {
    if (AWatched == view()->Table()) {
        if (AEvent->type() == QEvent::FocusIn)
            DesactiverRaccourcis();
        else if (AEvent->type() == QEvent::FocusOut)
            ActiverRaccourcis();
    }
    return TFrBasekvSqlGrid::eventFilter(AWatched, AEvent);
}

// ---------------------------------------------------------------------------------------------
// Window

TFoKvListeArticle::TFoKvListeArticle(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QStringLiteral("Liste des articles"));
    // Opened as the chooser of a document's lines, it must show a page of articles below its
    // filters, with their codes, even on a 1024x768 screen.
    resize(TailleDansEcran(QSize(1000, 700)));
}

TFrBaseFicheClass TFoKvListeArticle::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvListeArticle>();
}

namespace {
// This object is built when the program starts, and it is what makes the window known to the
// registry with its parameter class. The identifier in braces is the window's key there, so it
// must stay unique and unchanged.
const TInscription gInscription([] {
    InscrireFenetre("{235019CF-F679-46D3-9F80-DB8F3A16AA92}", FormeClasseOf<TFoKvListeArticle>(),
                    InfoParamsClassOf<TListeArticleInfoParams>(), true);
});
} // namespace
