/*
 * Reads documents out of the treasury grids to open, print, export, transfer or settle them, and
 * drives a panel that shows the lines of one document. The readers are lambdas that fill one
 * record from one grid row and return false to reject the row; the functions pass them to a
 * TRemplirGrilleCode, which collects the records. The panel starts as an empty hidden placeholder
 * and creates its grid at the first call of Vue, so the database and the request to remember the
 * SQL may arrive earlier and are kept until then. Charger then rebuilds the statement, binds its
 * parameters and fills the grid. The remaining functions set grid options, a context menu and a
 * clearing shortcut.
 */
#include "treasury/ActionsDocuments.h"

#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/FrBaseKvSqlGrid.h"
#include "framework/FrameRoutines.h"
#include "kit/Kv7ComboGrid.h"
#include "kit/Kv7NumberFormats.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/Exception.h"
#include "platform/bars/Bars.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QTableView>

namespace {

// The document filter sits in the inner join, so no WHERE is needed, while the left join keeps
// lines that have no MARQUE. The two markers are ordinary SQL comments, so the text also runs with
// nothing inserted; Charger names the DEPOT one. Each line ends in \r\n because the panel splits
// the text on that pair.
const char *const SqlLignesTexte =
    "SELECT LF.id AS CODE, LF.codefact_id AS CODEFACT, LF.codeart_id AS CODEART, LF.QUANTUNITE,\r\n"
    "       LF.QUANTCARTON, LF.QUTCARTON, LF.QUANTITE, LF.LARGEUR, LF.LONGUEUR, LF.HAUTEUR, LF.NOMBRE,\r\n"
    "       LF.PRIXUHT, LF.REMISE, LF.TVA, LF.TAXE, LF.MONTANTHT, LF.CUMP, LF.PUACHAT, LF.LIBELLE,\r\n"
    "       LF.NUMSERIE, LF.PUADEVISE, LF.THTDEVISE, LF.DATESAISIE, LF.QUANTFACT, LF.QUANTRECU,\r\n"
    "       LF.QUANTAVAR, LF.QUNTCOMM, LF.QUNTLIVREE, LF.QUNTREST, LF.NORDRE, A.CODEARTICLE,\r\n"
    "       A.REFERENCE, A.DESIGNATION, A.UNITE, A.RAYONNAGE, M.NOM AS MARQUE\r\n"
    "FROM ARTICLE A\r\n"
    "JOIN V_LISTFACTURE_COMPLETE LF ON A.id = LF.codeart_id AND LF.codefact_id = :codefact\r\n"
    "LEFT JOIN MARQUE M ON M.id = LF.codemark_id\r\n"
    "/*DEPOT*/\r\n"
    "/*PARAMART*/\r\n"
    "ORDER BY LF.codefact_id, LF.NORDRE, LF.id\r\n";

const QString FormatMontant = QStringLiteral("#,0.00");

// The name is the view's object name followed by the field, so viewdetail and QUANTITE give
// viewdetailQUANTITE; the object name must therefore be set before the first column is made.
// AShown decides the initial display, AOffered whether the user can find the column in the
// customization list.
TGridColumn *Colonne(TKv7PgSqlGridView *AView, const QString &AField, const QString &ACaption, bool AShown,
                     bool AOffered = true) {
    TGridColumn *c = AView->CreateColumn();
    c->SetName(AView->objectName() + AField);
    c->SetCaption(ACaption);
    c->SetVisible(AShown);
    c->SetVisibleForCustomization(AOffered);
    return c;
}

} // namespace

// Only the document id is required: a row with an empty category or client is still accepted, and
// callers must test those themselves. The column names are captured by copy, but the view by
// pointer, so it must outlive the reader.
TRemplirGrilleT<TInfoDocTransfert> LecteurDocuments(TKv7PgSqlGridView *v, const TColonnesDocuments &c) {
    return [v, c](TInfoDocTransfert &d, TGridDataController *, int r) {
        d.Code = v->GetGuidByColName(c.Id, r);
        d.cat = v->GetGuidByColName(c.Cat, r);
        d.codecli = v->GetGuidByColName(c.Cli, r);
        return !d.Code.IsEmpty();
    };
}

bool OuvrirDocumentsListe(TKv7PgSqlGridView *AView, const TColonnesDocuments &ACols,
                          const std::function<void(const TGUID &)> &AOuvrir) {
    TRemplirGrilleCode<TInfoDocTransfert> docs;
    docs.SetconfirmMessage(QStringLiteral("Vous allez ouvrir %d document%s. Confirmer ?"));
    docs.SetMinItemsForConfirmMessage(2);
    // Captures by reference, so this callback is valid only while OuvrirDocumentsListe is running.
    docs.Setdoexecute([&docs, &AOuvrir](bool &) {
        for (const TInfoDocTransfert &d : docs)
            AOuvrir(d.Code);
    });
    docs.doRemplissage(AView, LecteurDocuments(AView, ACols), true);
    // Tells whether documents were collected, not whether they opened: AOuvrir reports nothing
    // back.
    return !docs.isEmpty();
}

void RemplirMenuTransfert(TBarSubItem *AMenu, TKv7PgSqlGridView *AView, const TColonnesDocuments &ACols,
                          const std::function<void(QObject *)> &AClick) {
    QList<TGUID> categories;
    TRemplirGrilleCode<TInfoDocTransfert> docs;
    docs.doRemplissage(AView, LecteurDocuments(AView, ACols), false);
    // Keeps each category once, because the size of this list is compared with a distinct count in
    // the query. A selection with categories A, B, A gives A and B, hence nb = 2.
    for (const TInfoDocTransfert &d : docs)
        if (!d.cat.IsEmpty() && !categories.contains(d.cat))
            categories << d.cat;
    QStringList textes;
    for (const TGUID &g : categories)
        textes << GuidToText(g);
    // Cleared before the empty test, so a selection without categories leaves an empty menu rather
    // than the previous entries.
    AMenu->Clear();
    if (categories.isEmpty())
        return;
    // HAVING keeps only the links attached to every selected category: with A and B selected, a
    // link known for A alone counts 1 against nb = 2 and drops out. The ids travel as one
    // comma-separated text that the query turns back into a uuid array.
    RemplirMenu(AMenu,
                {QStringLiteral("SELECT clf.id, cf.categorie || ' (' || clf.categorie || ')' AS nom\r\n"
                                "FROM catlienfacture clf\r\n"
                                "JOIN catfacture cf ON cf.id = clf.catfact_id\r\n"
                                "JOIN doclienfacture dlf ON dlf.codecat_id = clf.id\r\n"
                                "WHERE dlf.catfact_id = ANY (string_to_array(:cats, ',')::uuid[])\r\n"
                                "GROUP BY clf.id, cf.categorie, clf.categorie\r\n"
                                "HAVING count(DISTINCT dlf.catfact_id) = :nb\r\n"
                                "ORDER BY 2"),
                 [&](TKvPgSql &q) {
                     q.ParamByName(QStringLiteral("cats"))->SetAsString(textes.join(QLatin1Char(',')));
                     q.ParamByName(QStringLiteral("nb"))->SetAsInteger(int32_t(categories.size()));
                 }},
                AClick);
}

// An empty link and a link not found both give an empty GUID, so the caller can't tell them apart.
// The empty one is answered without a query.
TGUID CategorieCibleLien(const TGUID &ACatLien) {
    if (ACatLien.IsEmpty())
        return TGUID::Empty();
    std::unique_ptr<TKvPgSql> q =
        TKvPgSql::CreateRead(QStringLiteral("SELECT catfact_id FROM catlienfacture WHERE id = :id"), true);
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(ACatLien);
    q->Execute();
    // Eof is tested first because a column can be read only when a row came back.
    const TGUID cible = q->Eof() ? TGUID::Empty() : q->AsUuid(0);
    q->Close();
    return cible;
}

QList<TInfoDocTransfert> DocumentsAReglementer(TKv7PgSqlGridView *v, const TColonnesDocuments &c) {
    TRemplirGrilleCode<TInfoDocTransfert> docs;
    const TRemplirGrilleT<TInfoDocTransfert> lecteur = LecteurDocuments(v, c);
    // Wraps the common reader with a test on the raw cell text, so a blank or all-zero id is
    // refused before any field of the record is filled.
    docs.doRemplissage(
        v,
        [v, c, lecteur](TInfoDocTransfert &d, TGridDataController *dc, int r) {
            const QString id = v->GetValueByColName(c.Id, r).toString().trimmed();
            if (id.isEmpty() || id == QStringLiteral("{00000000-0000-0000-0000-000000000000}"))
                return false;
            return lecteur(d, dc, r);
        },
        false);
    return docs;
}

// Needs both the document and its category, unlike LecteurDocuments. Id and category columns come
// from the caller, but the number, date, amounts and client are read under fixed names, so the
// grid has to use those names too.
TRemplirGrilleT<TPrnCodeRap> LecteurImpression(TKv7PgSqlGridView *v, const TColonnesDocuments &c) {
    return [v, c](TPrnCodeRap &d, TGridDataController *, int r) {
        d.codefact = v->GetGuidByColName(c.Id, r);
        d.CatFact = v->GetGuidByColName(c.Cat, r);
        if (d.codefact.IsEmpty() || d.CatFact.IsEmpty())
            return false;
        d.Categorie = v->GetValueByColName(c.Categorie, r).toString();
        d.Numero = v->GetValueByColName(QStringLiteral("NUMFACT"), r).toString();
        const QVariant date = v->GetValueByColName(QStringLiteral("DATEFACT"), r);
        // The date is carried as a number; a value that QVariant can't convert, such as an invalid
        // one, gives 0.
        d.DateFact = date.canConvert<double>() ? date.toDouble() : 0;
        d.ttc = v->GetValueByColName(QStringLiteral("TTC"), r).toDouble();
        d.paye = v->GetValueByColName(QStringLiteral("MONTANTPAYE"), r).toDouble();
        d.Client = v->GetValueByColName(QStringLiteral("RAISONSOCIALE"), r).toString();
        return true;
    };
}

TRemplirGrilleT<TCodeExp> LecteurExport(TKv7PgSqlGridView *v, const TColonnesDocuments &c) {
    return [v, c](TCodeExp &d, TGridDataController *, int r) {
        d.Id = v->GetGuidByColName(c.Id, r);
        return !d.Id.IsEmpty();
    };
}

// Both refusals are raised before the write query is created, so a missing or closed period
// changes nothing. Errors from the database also reach the caller as exceptions.
void RecalculerLiaisonsExercice(TBasekvSqlGridInfoParams &p) {
    const TGUID periode = p.CodePeriode();
    if (periode.IsEmpty())
        throw Exception(QStringLiteral("Sélectionnez un exercice avant de recalculer les liaisons."));
    // The closed flag held in ExerciceDatePeriode counts only if it belongs to the selected
    // period; for another period the state is asked from ExerciceCloture instead.
    if (p.ExerciceDatePeriode.FCodePeriode == periode ? p.ExerciceDatePeriode.FClotureExercice
                                                      : p.ExerciceCloture())
        throw Exception(
            QStringLiteral("L'exercice sélectionné est clôturé : ses liaisons ne peuvent plus être "
                           "recalculées."));
    // Opened for writing although the text is a SELECT, since the work is done by the function it
    // calls.
    std::unique_ptr<TKvPgSql> q =
        TKvPgSql::CreateWrite(QStringLiteral("SELECT RECALCUL_LIAISONS(:CODEPERIODE)"), true);
    q->ParamByName(QStringLiteral("CODEPERIODE"))->SetAsGuid(periode);
    q->Execute();
    q->Close();
}

// ---------------------------------------------------------------------------------------------
// Lines panel

TPanneauLignesDocument::TPanneauLignesDocument(QWidget *AOwner, TLayoutGroup *ARoot) : FOwner(AOwner) {
    FSplitter = ARoot->AddSplitter(QStringLiteral("SplitterListFactures"));
    FPlace = new QWidget(AOwner);
    FPlace->setObjectName(QStringLiteral("viewdetail"));
    FItem = ARoot->AddItem(QStringLiteral("ItmListFactures"), FPlace);
    FItem->SetShowCaption(false);
    FItem->SetVisible(false);
    FSplitter->SetVisible(false);
}

TPanneauLignesDocument::~TPanneauLignesDocument() = default;

// The methods that need the grid to exist go through here; those that can do without it test FVue
// and leave it unbuilt.
TKv7PgSqlGridView *TPanneauLignesDocument::Vue() {
    if (!FVue)
        Construire();
    return FVue;
}

// Runs once, from Vue. FVue is assigned first because MemoriserSql, called near the end, tests it.
void TPanneauLignesDocument::Construire() {
    FVue = new TKv7PgSqlGridView(FOwner);
    FVue->setObjectName(QStringLiteral("viewdetail"));
    FVue->setToolTip(QStringLiteral("Liste des articles contenus dans le document"));
    // The item takes the grid before the placeholder is deleted, so it is never left pointing at a
    // destroyed widget.
    FItem->SetControl(FVue);
    delete FPlace;
    FPlace = nullptr;
    FVue->SetSQL(SqlLignes().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
    TKv7PgSqlGridView *d = FVue;
    // The grid lays its columns out once, when they are all made.
    d->BeginUpdate();
    // Keys for the code, neither shown nor offered to the user.
    for (const char *f : {"CODE", "CODEFACT", "CODEART"})
        Colonne(d, QLatin1String(f), QString(), false, false);
    // Giving a format also aligns the column to the right, so numeric columns pass one and text
    // columns don't. The captions go through fromUtf8 because of their accents.
    auto col = [d](const char *f, const char *c, bool shown, const char *format = nullptr) {
        TGridColumn *g = Colonne(d, QLatin1String(f), QString::fromUtf8(c), shown);
        if (format) {
            g->SetDisplayFormat(QLatin1String(format));
            g->SetAlignment(TGridAlign::Right);
        }
        return g;
    };
    col("CODEARTICLE", "Code article", true)->SetWidth(100);
    col("REFERENCE", "Référence", false);
    col("DESIGNATION", "Désignation", true)->SetWidth(260);
    col("LIBELLE", "Libellé", false);
    col("UNITE", "Unité", false);
    col("RAYONNAGE", "Rayonnage", false);
    col("MARQUE", "Marque (format)", false);
    col("QUANTUNITE", "Quantité (unité)", false, "#,0.###");
    col("QUANTCARTON", "Quantité(en cartons)", false, "#,0.###");
    col("QUTCARTON", "Quantité/carton", false, "#,0.###");
    col("QUANTITE", "Quantité totale", true, "#,0.###")->SetWidth(110);
    col("LONGUEUR", "Longueur", false, "#,0.###");
    col("LARGEUR", "Largeur", false, "#,0.###");
    col("HAUTEUR", "Hauteur", false, "#,0.###");
    col("NOMBRE", "Nombre", false, "#,0.###");
    col("PRIXUHT", "Prix HT", true, "#,0.00")->SetWidth(110);
    col("REMISE", "Remise %", false, "#,0.00%");
    col("TVA", "", false, "#,0.00%");
    col("TAXE", "Taxe", false, "#,0.00");
    col("MONTANTHT", "Montant HT", true, "#,0.00")->SetWidth(120);
    d->ColByName(QStringLiteral("MONTANTHT"))->SetFooterSummary(TGridSummaryKind::Sum, FormatMontant);
    col("NUMSERIE", "N° série", false);
    col("PUADEVISE", "Prix achat €", false, "#,0.00");
    col("THTDEVISE", "Montant €", false, "#,0.00")->SetFooterSummary(TGridSummaryKind::Sum, FormatMontant);
    TGridColumn *saisie = col("DATESAISIE", "Date saisie", false);
    saisie->SetEditorKind(TGridEditorKind::Date);
    saisie->SetDisplayFormat(QStringLiteral("dd/mm/yy hh:mm"));
    saisie->Properties().ShowTime = true;
    col("QUANTFACT", "Qte facturée", false, "#,0.###");
    col("QUANTRECU", "Qte reçue", false, "#,0.###");
    col("QUANTAVAR", "Qte avariée", false, "#,0.###");
    col("QUNTCOMM", "Qte commandée", false, "#,0.###");
    col("QUNTLIVREE", "Qte livrée", false, "#,0.###");
    col("QUNTREST", "Qte restante", false, "#,0.###");
    col("NORDRE", "N° Ordre", false);
    d->EndUpdate();
    TGridOptionsData &o = d->OptionsData();
    o.Editing = false;
    o.Inserting = false;
    o.Deleting = false;
    o.Appending = false;
    TGridNavigatorOptions &nav = d->Navigator();
    nav.Visible = true;
    nav.InfoPanelVisible = true;
    nav.InfoPanelDisplayMask = QStringLiteral("[RecordIndex] / [RecordCount]");
    for (int i : {6, 8, 9, 10, 11, 12})
        nav.ButtonVisible[i] = false;
    d->FindPanel().InfoText = QStringLiteral("Chercher");
    d->FindPanel().UseExtendedSyntax = true;
    d->FilterRow().InfoText = QStringLiteral("Cliquer ici pour appliquer un filtre");
    d->FilterRow().Visible = true;
    d->OptionsView().Footer = true;
    d->OptionsChanged();
    // Paints the whole focused record, not just the focused cell. The test for a negative index
    // keeps cells without a record from matching when no record is focused.
    d->OnCustomDrawCell = [d](TGridTableView *, TGridCellDrawInfo &cell) {
        if (cell.RecordIndex >= 0 && cell.RecordIndex == d->FocusedRecordIndex()) {
            cell.Background = QColor(0, 139, 139);
            cell.TextColor = Qt::white;
        }
    };
    // Applies what SetDatabase received before the grid existed.
    if (FDatabase)
        d->SetDatabase(FDatabase);
    // Must come after SetSQL above, since it stores the statement the grid holds at this moment.
    if (FMemoriser)
        MemoriserSql();
    // The formats a list gives its grids when it creates itself, which this one missed.
    AppliquerFormatsVue(d);
}

bool TPanneauLignesDocument::Visible() const {
    return FItem->Visible();
}

// Returns the new state. The splitter follows the item so that no loose handle remains, and hiding
// keeps the grid and its data.
bool TPanneauLignesDocument::Basculer() {
    const bool visible = !FItem->Visible();
    // Never shown without its grid.
    if (visible)
        Vue();
    FItem->SetVisible(visible);
    FSplitter->SetVisible(visible);
    return visible;
}

// The pointer is kept even when the grid exists, and the panel doesn't own it.
void TPanneauLignesDocument::SetDatabase(TKvPgDataBase *ADb) {
    FDatabase = ADb;
    if (FVue)
        FVue->SetDatabase(ADb);
}

void TPanneauLignesDocument::MemoriserSql() {
    // Before the grid is made its statement is still the one it is made with: kept then.
    FMemoriser = !FVue;
    // Joined with the same separator that Charger splits on, so the statement goes back and forth
    // unchanged.
    if (FVue)
        FSqlInitial = FVue->GetSQL().join(QStringLiteral("\r\n"));
}

void TPanneauLignesDocument::Fermer() {
    if (FVue)
        FVue->CloseSql();
}

// Loads even when the panel is hidden, creating the grid if needed. An empty document closes the
// current data and creates nothing.
void TPanneauLignesDocument::Charger(const TGUID &ADoc, const TGUID &ADepot) {
    if (ADoc.IsEmpty()) {
        Fermer();
        return;
    }
    Vue();
    // Works on a copy, so the condition added below never piles up: loading with a depot and then
    // without one starts again from the unfiltered statement.
    QString sql = FSqlInitial.isEmpty() ? SqlLignes() : FSqlInitial;
    if (!ADepot.IsEmpty()) {
        bool premier = true;
        InsererConditionSql(sql, QStringLiteral("DEPOT"), QStringLiteral("A.codeartdepot_id = :DEPOT"),
                            premier);
    }
    FVue->CloseSql();
    FVue->SetSQL(sql.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
    // The ids are captured by value, so the callback stays valid after this method returns. DEPOT
    // is bound only when its condition was inserted, as the statement has no such parameter
    // otherwise.
    FVue->NeedParam([ADoc, ADepot](TKvPgSql &q) {
        if (!ADepot.IsEmpty())
            q.ParamByName(QStringLiteral("DEPOT"))->SetAsGuid(ADepot);
        q.ParamByName(QStringLiteral("CODEFACT"))->SetAsGuid(ADoc);
    });
    try {
        FVue->FillGrid();
    } catch (...) {
        // A failed load leaves the grid closed instead of half open, and the caller still receives
        // the original exception.
        FVue->CloseSql();
        throw;
    }
}

QString TPanneauLignesDocument::SqlLignes() {
    return QString::fromUtf8(SqlLignesTexte);
}

// ---------------------------------------------------------------------------------------------
// What the treasury lists set up alike

void GrilleEnConsultation(TKv7PgSqlGridView *AView, bool APied) {
    TGridOptionsData &d = AView->OptionsData();
    d.Editing = false;
    d.Inserting = false;
    d.Deleting = false;
    d.Appending = false;
    AView->OptionsView().Footer = APied;
    AView->OptionsChanged();
}

void MenuContextuelGrille(QObject *AContexte, TKv7PgSqlGridView *AView, TBarPopupMenu *AMenu) {
    QTableView *table = AView->Table();
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    // Qt gives the position in viewport coordinates for scroll areas such as QTableView, hence the
    // mapping through the viewport. The connection ends with AContexte, but AMenu is a bare
    // pointer and must live as long as it.
    QObject::connect(table, &QWidget::customContextMenuRequested, AContexte,
                     [AMenu, table](const QPoint &p) { AMenu->Popup(table->viewport()->mapToGlobal(p)); });
}

namespace {
// Ctrl+D reaches the combo in two steps. Accepting ShortcutOverride makes Qt deliver the key as a
// normal KeyPress instead of firing a shortcut bound to it, and the KeyPress then clears the
// choice. Being a child of the combo, the filter is destroyed with it.
class TViderParCtrlD : public QObject {
public:
    explicit TViderParCtrlD(Tkv7ComboGrid *AChoix) : QObject(AChoix), FChoix(AChoix) {}
    bool eventFilter(QObject *, QEvent *AEvent) override {
        if (AEvent->type() != QEvent::ShortcutOverride && AEvent->type() != QEvent::KeyPress)
            return false;
        const auto *k = static_cast<QKeyEvent *>(AEvent);
        // Only the Ctrl bit is tested, so Ctrl+Shift+D matches as well.
        if (k->key() != Qt::Key_D || !(k->modifiers() & Qt::ControlModifier))
            return false;
        AEvent->accept();
        // Clears on the KeyPress alone; doing it on both events would clear twice for one
        // keystroke.
        if (AEvent->type() == QEvent::KeyPress)
            FChoix->ClickClearButton();
        return true;
    }

private:
    Tkv7ComboGrid *FChoix;
};
} // namespace

void ViderParCtrlD(Tkv7ComboGrid *AChoix) {
    AChoix->installEventFilter(new TViderParCtrlD(AChoix));
}
