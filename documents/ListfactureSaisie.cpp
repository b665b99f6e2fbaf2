// How articles enter the line grid: the article search popup of the code column over the
// dossier's search_art, the brand and lot popups, the rows chosen there and the articles handed by
// the editor, all inserted after the current event by one pass that ends in the lines module's
// InsertOrUpdateArt, with the stocks read once at the end.

#include "documents/ListfactureView.h"

#include "data/KvPgDataSet.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "documents/ModuleListFacture.h"
#include "framework/DataChgGuard.h"
#include "framework/documents/CatFactureInfo.h"
#include "framework/documents/DocInfoParams.h"
#include "framework/documents/ModuleFacture.h"
#include "kit/Kv7ComboGrid.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/messenger/Messenger.h"
#include "platform/prompts/Prompts.h"

#include <QtWidgets/QToolButton>
#include <algorithm>

namespace {

const QString FormatNombre = QStringLiteral("#,0.####");

// Adds one drop-down column. A numeric column is right-aligned with the shared number format,
// whatever AAlign says.
void Colonne(TGridColItems &ACols, const char *ANom, const QString &ATitre, bool AVisible, int ALargeur,
             bool ANombre = false, TGridAlign AAlign = TGridAlign::Left) {
    TGridColItem &c = ACols.Add();
    c.Name = QLatin1String(ANom);
    c.Title = ATitre;
    c.Visible = AVisible;
    c.Width = ALargeur;
    c.Alignment = ANombre ? TGridAlign::Right : AAlign;
    if (ANombre)
        c.Format = FormatNombre;
}

// A parameter of the statement, added when the statement does not name it.
TKvPgParam *Parametre(TKvPgSql &AStatement, const char *ANom) {
    return AStatement.ParamByName(QLatin1String(ANom));
}

// The value a popup cell keeps while its drop-down is open: the line's own, unless the popup's
// choice is its value.
const char *const ValeurInitiale = "velmorValeurInitiale";

} // namespace

// ---------------------------------------------------------------------------------------------
// Popups

void Tkv7ListfactureView::InstallerPopup(Tkv7GridLFColumnn *ALf) {
    // Gives the column an editor that is built each time the grid asks for one. The callbacks
    // outlive this call, so they capture the suffix and the search flag by value rather than the
    // line column.
    TGridEditProperties &props = ALf->Column()->Properties();
    const QString suffixe = ALf->Suffixe();
    ALf->Column()->SetEditorKind(TGridEditorKind::Custom);
    props.CreateEditor = [this, suffixe](TGridColumn *, QWidget *AParent) -> QWidget * {
        auto *e = new Tkv7ComboGrid(AParent);
        ConfigurerPopup(e, suffixe);
        return e;
    };
    props.SetEditorValue = [](QWidget *AEditor, const QVariant &AValue) {
        auto *e = static_cast<Tkv7ComboGrid *>(AEditor);
        // The value the cell had is stored on the editor before it is shown, so that EditorValue
        // can return it when the line has no code to read.
        e->setProperty(ValeurInitiale, AValue);
        e->SetEditValue(AValue);
    };
    // The article search changes the line through the insertion, never through the cell; the
    // brand and the lot take the text of the chosen row.
    const bool recherche = suffixe == QLatin1String("Col_Codeart");
    props.EditorValue = [this, recherche](QWidget *AEditor) -> QVariant {
        auto *e = static_cast<Tkv7ComboGrid *>(AEditor);
        if (recherche) {
            // The line's code as the insertion left it: an editor opened before the article
            // was put on the line must not write the old code back over it.
            TDataSet *ds = Lignes();
            TField *code = ds && ds->Active() ? ds->FindField(QStringLiteral("codearticle")) : nullptr;
            return code ? (code->IsNull() ? QVariant() : QVariant(code->AsString()))
                        : e->property(ValeurInitiale);
        }
        // An emptied cell is written as null, not as an empty text.
        return e->text().isEmpty() ? QVariant() : QVariant(e->text());
    };
}

// Sets up the popup for one of three columns: the article search, the brand, and for any other
// suffix the lot. In each branch ProcSqlParametres fills the query and remembers the values used,
// and ProcCheckParamsChanged compares them with the present ones to tell whether the rows must be
// read again.
void Tkv7ListfactureView::ConfigurerPopup(Tkv7ComboGrid *AEdit, const QString &ASuffixe) {
    Tkv7CustomComboGridProperties &p = AEdit->Properties();
    p.SetKvPropStore(FkvSt);
    p.SetDatabase(nullptr); // the dossier connection
    TGridColItems &cols = p.GridCols;
    cols.Clear();
    if (ASuffixe == QLatin1String("Col_Codeart")) {
        AEdit->setObjectName(objectName() + QStringLiteral("CODEARTICLE"));
        p.SQL = FSqlSearchArt;
        p.EditField = QStringLiteral("CODEARTICLE");
        p.KeyField = QStringLiteral("id");
        // Several articles can be chosen at once; each chosen row becomes one entry of the waiting
        // list that InsertSelectedRecords works through.
        p.MultiSelect = true;
        p.SetButtonClear(false);
        p.SetButtonAddElem(true);
        p.FilterCaption = QStringLiteral("stk");
        p.FilterHint = QStringLiteral("Filtrer stock positif");
        const TEntreePlanLF e = EntreePlan();
        Colonne(cols, "TYPEART", QStringLiteral("typeart"), false, 150);
        Colonne(cols, "CATARTICLE", QStringLiteral("Catégorie"), false, 150);
        Colonne(cols, "CODEARTICLE", QStringLiteral("Code"), true, 60);
        Colonne(cols, "CODEABARRE", QStringLiteral("Code à barres"), false, 60);
        Colonne(cols, "CODESOUSCAT", QStringLiteral("Sous/catégorie"), false, 150);
        Colonne(cols, "REFERENCE", QStringLiteral("Réf"), false, 120);
        Colonne(cols, "DESIGNATION", QStringLiteral("Désignation"), true, 250);
        Colonne(cols, "UNITE", QStringLiteral("Unité"), false, 60, false, TGridAlign::Center);
        if (ColonnesStockRecherche()) {
            Colonne(cols, "STFINAL", QStringLiteral("Stock"), true, 80, true);
            Colonne(cols, "QTRESERVSOM", QStringLiteral("Qt réservée"), false, 80, true);
            Colonne(cols, "STFINALAR", QStringLiteral("Stock AR"), true, 80, true);
        }
        if (e.SupportMark)
            Colonne(cols, "MARQUE", QStringLiteral("Marque"), false, 120);
        // Shown: an article with lots has a row of its own and one per lot, which only this
        // column tells apart.
        if (ColonneLotRecherche())
            Colonne(cols, "LOT", QStringLiteral("Lot"), true, 120);
        // The editor is captured because the state of its filter button is a parameter of the
        // query: pressed, it sets FINAL to 1.
        p.ProcSqlParametres = [this, AEdit](TKvPgSql &q) {
            RemplirParamsRecherche(q, AEdit->ButonFIlterGridState());
        };
        p.ProcCheckParamsChanged = [this] { return ParamsRechercheChanges(); };
        // The key of the line's present article, or null when the line has none.
        p.GetOldKeyValue = [this]() -> QVariant {
            const TGUID art = ChampCourant("codeart_id");
            return art.IsEmpty() ? QVariant() : QVariant(GuidToText(art));
        };
        // The rows are read from the view now and inserted later by a posted message. The adapter
        // swaps the arguments: the reader takes row then column, the view column then row.
        p.OnSelectRecord = [this](TKv7PgSqlGridView *AView, const TSelectedRecords &ARecords) {
            if (ARecords.empty())
                return;
            ChoixRecherche([AView](int r, const QString &c) { return AView->GetValueByColName(c, r); },
                           ARecords);
        };
        // The add button hands the editor the text of the focused line's code cell, through
        // SearchInfo.
        p.OnAddElem = [this](QObject *) {
            DemanderArticle(ColonneParSuffixe(QStringLiteral("Col_Codeart")));
        };
        p.OnTextNotFound = [](const QString &ACode) {
            Prompts::ShowWarning(QStringLiteral("Article introuvable : ") + ACode);
        };
    } else if (ASuffixe == QLatin1String("Col_Marque")) {
        AEdit->setObjectName(objectName() + QStringLiteral("MARQUE"));
        // The brands offered are those linked to both the line's article and the document's
        // client, each with its price from that link.
        p.SQL = QStringList{QStringLiteral(
            "select m.id, m.nom, lm.prix from lien_marque lm join marque m on m.id = lm.codemar_id where "
            "lm.codeart_id = :codeart and lm.codecli_id = :codecli")};
        p.EditField = QStringLiteral("NOM");
        p.KeyField = QStringLiteral("id");
        p.SetButtonClear(false);
        Colonne(cols, "nom", QStringLiteral("Marque/format"), true, 150);
        Colonne(cols, "prix", QStringLiteral("Prix"), true, 80, true);
        // No OnSelectRecord is set for the brand: the cell simply takes the chosen row's text
        // through EditorValue.
        p.ProcSqlParametres = [this](TKvPgSql &q) { RemplirParamsMarque(q); };
        p.ProcCheckParamsChanged = [this] { return ParamsMarqueChanges(); };
    } else {
        AEdit->setObjectName(objectName() + QStringLiteral("NUMLOT"));
        p.SQL =
            QStringList{QStringLiteral("Select l.id, l.NOM, l.DATELOT, l.DATEPEREMPT from lot l where "
                                       "l.codeart_id = :codeart::uuid and l.codemark_id = :codemark::uuid "
                                       "order by L.nom\r\n")};
        p.EditField = QStringLiteral("NOM");
        p.KeyField = QStringLiteral("id");
        // The clear button matters for the lot: it leads to an empty selection, which removes the
        // lot from the line.
        p.SetButtonClear(true);
        const TCategorieFacture *cat = modListfact ? modListfact->CatInfo() : nullptr;
        // A lot can be added from the popup only when the category is a purchase document; without
        // a category the button is off.
        p.SetButtonAddElem(cat && cat->IsDocAchat());
        Colonne(cols, "NOM", QStringLiteral("Lot"), true, 150);
        Colonne(cols, "DATELOT", QStringLiteral("Date Fab."), false, 150);
        Colonne(cols, "DATEPEREMPT", QStringLiteral("Date Pér"), false, 150);
        p.ProcSqlParametres = [this](TKvPgSql &q) { RemplirParamsLot(q); };
        p.ProcCheckParamsChanged = [this] { return ParamsLotChanges(); };
        p.GetOldKeyValue = [this]() -> QVariant {
            const TGUID lot = ChampCourant("lot_id");
            return lot.IsEmpty() ? QVariant() : QVariant(GuidToText(lot));
        };
        p.OnSelectRecord = [this](TKv7PgSqlGridView *AView, const TSelectedRecords &ARecords) {
            // Unlike in the article search, an empty selection is a choice here: it takes the lot
            // off the line.
            if (ARecords.empty()) {
                ChoixLot(false, QString(), QString());
                return;
            }
            // A line holds one lot, so the first selected row is the one used.
            const int r = ARecords.front();
            ChoixLot(true, AView->GetValueByColName(QStringLiteral("id"), r).toString(),
                     AView->GetValueByColName(QStringLiteral("NOM"), r).toString());
        };
        p.OnAddElem = [this](QObject *) { AjouterLot(); };
    }
    // Until the user sizes it, the drop-down is wide enough for the columns it shows.
    int largeur = 60; // row indicator, check boxes and scroll bar
    for (int i = 0; i < cols.Count(); ++i)
        if (cols.Items(i).Visible)
            largeur += cols.Items(i).Width;
    AEdit->SetPopupMinSize(QSize(largeur, 200));
}

// Without a module or a category the stock columns are left out.
bool Tkv7ListfactureView::ColonnesStockRecherche() const {
    const TCategorieFacture *cat = modListfact ? modListfact->CatInfo() : nullptr;
    return cat && cat->SupportStock();
}

bool Tkv7ListfactureView::ColonneLotRecherche() const {
    const TCategorieFacture *cat = modListfact ? modListfact->CatInfo() : nullptr;
    return cat && cat->SupportLot();
}

// Reads an id from the current line. No dataset, a closed one or an unknown field gives an empty
// id, so callers can compare the result without testing first.
TGUID Tkv7ListfactureView::ChampCourant(const char *AChamp) const {
    TDataSet *ds = Lignes();
    if (!ds || !ds->Active())
        return TGUID();
    TField *f = ds->FindField(QLatin1String(AChamp));
    return f ? f->AsGuid() : TGUID();
}

// Fills the article search and remembers the document values it used. ParamsRechercheChanges
// compares against these Fold fields, so a document value added to the query that must cause a new
// read has to be remembered here and compared there.
void Tkv7ListfactureView::RemplirParamsRecherche(TKvPgSql &AStatement, bool AStockPositif) {
    TDocInfoParams *p = modListfact ? modListfact->infoparams : nullptr;
    FoldFlgcarton = p ? p->Flgcarton() : TIntegerKvor();
    FoldCodePeriode = p ? p->CodePeriode() : TGUID();
    Foldcatstock = p ? p->CatStock() : TGUID();
    FoldMag = modListfact ? modListfact->Fmag : TGUID();
    Foldtypelistfact = modListfact ? modListfact->TypeListfact() : 0;
    // The rows are about to be read again, so the request for a forced read is met.
    TableArtChange = false;
    Parametre(AStatement, "CODEPERIODE")->SetAsGuid(FoldCodePeriode);
    TKvPgParam *date = Parametre(AStatement, "DATEFACT");
    TField *datefact = modfact && modfact->Facture()->Active()
                           ? modfact->Facture()->FindField(QStringLiteral("DATEFACT"))
                           : nullptr;
    // The document's date is read from its dataset; when that is closed or the date is empty, the
    // query gets NULL rather than a default date.
    if (datefact && !datefact->IsNull())
        date->SetAsDateTime(datefact->AsDateTime());
    else
        date->SetNull();
    Parametre(AStatement, "MAG")->SetAsGuid(FoldMag);
    Parametre(AStatement, "TYPEDOC")->SetAsInteger(Foldtypelistfact);
    Parametre(AStatement, "CATART")->SetAsGuid(TGUID());
    Parametre(AStatement, "DEPOT")->SetAsGuid(TGUID());
    Parametre(AStatement, "CATSTOCK")->SetAsGuid(Foldcatstock);
    // An unset carton flag is sent as 0.
    Parametre(AStatement, "CARTON")->SetAsInteger(FoldFlgcarton.HasValue() ? int(FoldFlgcarton) : 0);
    // 1 restricts the search to articles with stock, as the filter button's hint says; 0 lets the
    // others in.
    Parametre(AStatement, "FINAL")->SetAsInteger(AStockPositif ? 1 : 0);
}

// True when the article rows must be read again: on request through TableArtChange, or when a
// document value differs from the one RemplirParamsRecherche remembered.
bool Tkv7ListfactureView::ParamsRechercheChanges() const {
    if (TableArtChange)
        return true;
    TDocInfoParams *p = modListfact ? modListfact->infoparams : nullptr;
    // Without parameters or with an unset carton flag there is nothing reliable to compare, so the
    // rows are read again. This test also protects the return below: a non-null p implies that
    // modListfact exists.
    if (!p || !p->Flgcarton().HasValue() || int(p->Flgcarton()) != int(FoldFlgcarton))
        return true;
    return p->CodePeriode() != FoldCodePeriode || p->CatStock() != Foldcatstock ||
           modListfact->Fmag != FoldMag || modListfact->TypeListfact() != Foldtypelistfact;
}

// The article and the client are remembered together with the query, so that moving to a line with
// another article makes ParamsMarqueChanges true.
void Tkv7ListfactureView::RemplirParamsMarque(TKvPgSql &AStatement) {
    FoldCodeart = ChampCourant("codeart_id");
    FoldClient = modListfact && modListfact->infoparams ? modListfact->infoparams->CodeCli() : TGUID();
    Parametre(AStatement, "codeart")->SetAsGuid(FoldCodeart);
    Parametre(AStatement, "codecli")->SetAsGuid(FoldClient);
}

bool Tkv7ListfactureView::ParamsMarqueChanges() const {
    const TGUID client =
        modListfact && modListfact->infoparams ? modListfact->infoparams->CodeCli() : TGUID();
    return ChampCourant("codeart_id") != FoldCodeart || client != FoldClient;
}

// A lot belongs to an article and a brand, so both are sent and both are remembered for
// ParamsLotChanges.
void Tkv7ListfactureView::RemplirParamsLot(TKvPgSql &AStatement) {
    FoldCodeartlot = ChampCourant("codeart_id");
    FoldMark = ChampCourant("codemark_id");
    Parametre(AStatement, "codeart")->SetAsGuid(FoldCodeartlot);
    Parametre(AStatement, "codemark")->SetAsGuid(FoldMark);
}

bool Tkv7ListfactureView::ParamsLotChanges() const {
    return ChampCourant("codeart_id") != FoldCodeartlot || ChampCourant("codemark_id") != FoldMark;
}

// ---------------------------------------------------------------------------------------------
// Choices

std::vector<TInfoUpdorInsRec> Tkv7ListfactureView::LireChoixRecherche(const TLecteurCellule &ALire,
                                                                      const std::vector<int> &ARecords) {
    // Reads one id from a row. A key column must hold a valid, non-empty id or the whole choice is
    // refused by an exception. An optional column may be empty, which gives an empty id, but text
    // that is not an id is refused there too.
    auto guid = [&ALire](int r, const char *colonne, bool cle) {
        const QString nom = QLatin1String(colonne);
        const QVariant v = ALire(r, nom);
        const QString texte = v.isNull() ? QString() : v.toString().trimmed();
        if (texte.isEmpty()) {
            if (cle)
                throw Exception(QStringLiteral("SEARCH_ART : identifiant %1 absent").arg(nom));
            return TGUID();
        }
        TGUID g;
        if (!TryTextToGuid(texte, g))
            throw Exception(QStringLiteral("SEARCH_ART : identifiant %1 invalide").arg(nom));
        if (cle && g.IsEmpty())
            throw Exception(QStringLiteral("SEARCH_ART : identifiant %1 vide").arg(nom));
        return g;
    };
    std::vector<TInfoUpdorInsRec> r;
    // The quantity starts at 0: the search gives none, and InsertSelectedRecords turns it into 1
    // for a cashier.
    for (const int record : ARecords)
        r.push_back({nullptr, guid(record, "id", true), guid(record, "codemark_id", false),
                     guid(record, "lot_id", false), 0});
    return r;
}

// Keeps the chosen rows and lets the message do the insertion, so that lines do not change while
// the popup is still handling its selection.
void Tkv7ListfactureView::ChoixRecherche(const TLecteurCellule &ALire, const std::vector<int> &ARecords) {
    if (ARecords.empty())
        return;
    // The rows are read completely before the list is replaced: when one of them has a bad id the
    // exception leaves the previous list as it was.
    FSelectedRecords = LireChoixRecherche(ALire, ARecords);
    FHandleWndProc->Post(MessagesLF::Insertion);
}

// Writes the chosen lot on the current line, or clears it when AChoisi is false, then tells
// OnEditLotChange. The line is left in edit state; nothing is posted here.
void Tkv7ListfactureView::ChoixLot(bool AChoisi, const QString &AId, const QString &ANom) {
    TDataSet *ds = Lignes();
    if (!ds || !ds->Active())
        return;
    TGUID lot;
    {
        // The field writes and the handler run under the guard, so an edit event they cause starts
        // no calculation.
        const TDataChgGuard garde(FCountDataChg);
        if (ds->State() != dsEdit && ds->State() != dsInsert)
            ds->Edit();
        if (AChoisi) {
            // Text that is not an id gives an empty lot id, while the name is still written.
            if (!TryTextToGuid(AId.trimmed(), lot))
                lot = TGUID();
            ds->FieldByName(QStringLiteral("lot_id"))->SetAsGuid(lot);
            ds->FieldByName(QStringLiteral("numlot"))->SetAsString(ANom);
            ds->FieldByName(QStringLiteral("flaglot"))->SetAsString(QStringLiteral("O"));
        } else {
            ds->FieldByName(QStringLiteral("lot_id"))->Clear();
            ds->FieldByName(QStringLiteral("numlot"))->SetAsString(QString());
        }
        if (OnEditLotChange)
            OnEditLotChange(this, lot);
    }
}

void Tkv7ListfactureView::AjouterLot() {
    // With the remembered article emptied, ParamsLotChanges finds a difference on a line that has
    // an article.
    FoldCodeartlot = TGUID(); // the new lot is read at the next opening
    if (OnEditLot)
        OnEditLot(this);
}

// Without a handler the request is dropped. A null column is accepted: SearchInfo then returns an
// empty search.
void Tkv7ListfactureView::DemanderArticle(const Tkv7GridLFColumnn *AColumn) {
    if (OnAddArticle)
        OnAddArticle(this, SearchInfo(AColumn));
}

// ---------------------------------------------------------------------------------------------
// Insertion

void Tkv7ListfactureView::InsertSelectedRecords() {
    // Inserts the waiting articles one by one: each is put on a line by InsertOrUpdateArt,
    // recomputed and posted. Stocks, totals and focus come once, after the loop. It runs from the
    // Insertion message, and a message that finds an empty list does nothing.
    if (!modListfact || FSelectedRecords.empty())
        return;
    TDataSet *ds = Lignes();
    // Taken before the insertion, because the inserted lines may move the focus. Without a focused
    // line, -1 becomes 0.
    const int ligne = std::max(0, FocusedRecordIndex());
    TDocInfoParams *p = modListfact->infoparams;
    const bool caissier = p && p->Caissier();
    // Taken out of the waiting list: a second message can never insert the same articles again.
    const std::vector<TInfoUpdorInsRec> lignes = std::move(FSelectedRecords);
    // A moved-from vector has no guaranteed content; the clear makes it surely empty.
    FSelectedRecords.clear();
    {
        // The guard covers only the insertion and ends before the stocks are read and the totals
        // asked for.
        const TDataChgGuard garde(FCountDataChg);
        // The controls are turned back on in both ways out of the loop; without the call in the
        // catch the grid would stay frozen after an error.
        ds->DisableControls();
        try {
            // False for the first article and true once one has been accepted, so
            // InsertOrUpdateArt can tell the first insertion from the following ones.
            bool a = false;
            // Each record is copied because the cashier defaults below change it.
            for (TInfoUpdorInsRec r : lignes) {
                // At the till nobody fills in the line afterwards: a quantity of 0 becomes 1 and
                // an empty lot is asked from choisirLot. A given quantity, for instance 3, is
                // kept.
                if (caissier) {
                    if (r.quantite == 0)
                        r.quantite = 1;
                    if (r.codelot.IsEmpty())
                        r.codelot = modListfact->choisirLot(r.codeart, r.codeMark);
                }
                // A refused article is skipped and the following ones are still tried.
                if (!modListfact->InsertOrUpdateArt(r.codeart, r.codeMark, r.codelot, r.quantite, a, false))
                    continue;
                a = true;
                // An id that names no article puts nothing on a line.
                if (ds->State() != dsEdit && ds->State() != dsInsert)
                    continue;
                // The amounts are computed while the line is still in edit state, so that the post
                // stores them with the article.
                modListfact->calculHorizontal();
                ds->Post();
            }
        } catch (...) {
            ds->EnableControls();
            throw;
        }
        ds->EnableControls();
    }
    // One pass over the stocks for the whole batch: 20 inserted articles cost one call here, not
    // 20.
    modListfact->calculStocksVert();
    DemanderTotaux();
    // Posted rather than done at once, so the focus moves after the current event. It returns to
    // the line that was focused at the start, on its next stop column.
    FHandleWndProc->Post(MessagesLF::FocusLigne, ligne);
}

// Takes the articles handed by the editor, with their quantities, down the same path as the
// search. The list still waiting is replaced, not extended, and an empty AInfo posts no message.
void Tkv7ListfactureView::AddArticlesFromInfoArts(const QList<TInfoArticle> &AInfo) {
    FSelectedRecords.clear();
    for (const TInfoArticle &a : AInfo)
        FSelectedRecords.push_back(TInfoUpdorInsRec{nullptr, a.codeart, a.codemark, a.codelot, a.quantite});
    if (!FSelectedRecords.empty())
        FHandleWndProc->Post(MessagesLF::Insertion);
}
