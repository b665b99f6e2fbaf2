/*
 * Shows one row for each treasury account returned by caletatbanque, with opening balance, debits,
 * credits and closing balance. The constructor sets the statement, columns and toolbar;
 * CreateFrame then starts the first fill through Actualiser. LoadParams supplies the exercise and
 * dates as JSON from the parameters object. A double click or the "Mouvement" button ends in
 * OuvrirEnregistrement, which opens the movements window for the focused account with the same
 * exercise and dates, so both windows cover the same span.
 */
#include "treasury/ListeTresorerie.h"
#include "treasury/ActionsDocuments.h"

#include "data/KvNotifications.h"
#include "data/KvPgSql.h"
#include "framework/Formes.h"
#include "framework/FrameRoutines.h"
#include "framework/IndiceCompte.h"
#include "kit/Kv7PgSqlGridView.h"
#include "kit/Kv7PropertiesStore.h"
#include "platform/ErrorSink.h"
#include "platform/Guid.h"
#include "platform/Inscription.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "treasury/MvtBanque.h"

#include <QtWidgets/QTableView>

namespace {

const char *const SqlEtatTresorerie = "SELECT * FROM caletatbanque(:P_PARAMS)";

// Shared by the amount cells and their footer sums, so a total reads like the figures above it:
// grouped thousands and two decimals.
const QString FormatMontantTresorerie = QStringLiteral("#,0.00");

} // namespace

// ---------------------------------------------------------------------------------------------
// Parameters

TListeTresorerieInfoParams::TListeTresorerieInfoParams(IInfoParamsFrame *aFrame)
    : TBasekvSqlGridInfoParams(aFrame) {
    FCompoType = TCT_TRESOR;
    FindexAccList = TSTRL_LIST;
}

// The names are the keys the database function looks up, so a rename here must be matched there.
// The dates go out as plain numbers.
IKvPgJsonParamsPtr ParametreEtatTresorerie(const TListeTresorerieInfoParams &p) {
    IKvPgJsonParamsPtr j = TKvPgJsonParams::New();
    j->Add(QStringLiteral("codeperiode_id"), kjtGuid, p.CodePeriode())
        .Add(QStringLiteral("datedeb"), kjtDateTime, double(p.Datedeb))
        .Add(QStringLiteral("datefin"), kjtDateTime, double(p.DateFin));
    return j;
}

// ---------------------------------------------------------------------------------------------
// Construction

TFrKvListeTresorerie::TFrKvListeTresorerie(QWidget *aOwner)
    : TFrBasekvSqlGrid(aOwner, InfoParamsClassOf<TListeTresorerieInfoParams>()) {
    TKv7PgSqlGridView *v = view();
    v->SetKeyFieldName(QStringLiteral("codetresor_id"));
    v->SetSQL({QString::fromLatin1(SqlEtatTresorerie)});
    // The columns come before the bar, since ConstruireBarre ends by attaching the context menu to
    // the finished grid.
    ConstruireColonnes();
    ConstruireBarre();
}

void TFrKvListeTresorerie::ConstruireColonnes() {
    TKv7PgSqlGridView *v = view();
    // The column name is the view's object name followed by the field name. AShown decides whether
    // the column is visible at first, AOffered whether the user may bring it in through
    // customization.
    auto colonne = [v](const char *AField, const char *ACaption, bool AShown, bool AOffered = true) {
        TGridColumn *c = v->CreateColumn();
        c->SetName(v->objectName() + QLatin1String(AField));
        c->SetCaption(QString::fromUtf8(ACaption));
        c->SetVisible(AShown);
        c->SetVisibleForCustomization(AOffered);
        return c;
    };
    // The four amounts can be added over the rows because each row is a different account:
    // balances of 100 and 250 give a footer of 350.
    auto montant = [](TGridColumn *c) {
        c->SetWidth(130);
        c->SetDisplayFormat(FormatMontantTresorerie);
        c->SetAlignment(TGridAlign::Right);
        c->SetFooterSummary(TGridSummaryKind::Sum, FormatMontantTresorerie);
    };
    colonne("NOCOMPTE", "N° Compte", true)->SetWidth(160);
    colonne("NOMBANQUE", "Nom", false)->SetAlignment(TGridAlign::Right);
    montant(colonne("SOLDEINIT", "Solde initial", true));
    montant(colonne("DEBIT", "Débit (+)", true));
    montant(colonne("CREDIT", "Crédit (-)", true));
    montant(colonne("SOLDEFINAL", "Solde Final", true));
    TGridColumn *creation = colonne("DATECREATION", "Date Création", false);
    creation->SetEditorKind(TGridEditorKind::Date);
    creation->SetValueType(TGridValueType::DateTime);
    // Hidden and not offered for customization, but needed: OuvrirEnregistrement reads the
    // account's identifier from this field.
    FitemKey = colonne("CODETRESOR_ID", "Code", false, false);
    TGridColumn *compte = colonne("CPNUMERO", "Compta compte", false);
    // The name of the account over each account number.
    IndiceCompte().Brancher({compte});
    GrilleEnConsultation(v);
}

void TFrKvListeTresorerie::ConstruireBarre() {
    TBarManager *bm = dxBarManager();
    TBar *bar = mainbar();
    FBtMvtCompte = new TBarButton(bm, QStringLiteral("btMvtCompte"));
    FBtMvtCompte->SetCaption(QStringLiteral("Mouvement"));
    FBtMvtCompte->SetHint(QStringLiteral("Acceder au mouvement du compte"));
    FBtMvtCompte->OnClick = [this](QObject *) { TraiterAction([this] { btMvtCompteClick(); }); };
    bar->AddItem(FBtMvtCompte, true);
    // The standard buttons are looked up by name and one that is not found is skipped, so the bar
    // is still built without it.
    for (const char *n : {"bActualiser", "ResertManager", "btFullScreen"})
        if (TBarItem *item = bm->ItemByName(QLatin1String(n)))
            bar->AddItem(item, QLatin1String(n) == QLatin1String("bActualiser"));

    // Reuses the same button objects as the bar, so the caption and click action of "Mouvement"
    // are defined once for both places.
    auto *popup = new TBarPopupMenu(bm, QStringLiteral("PopupTresorerie"));
    popup->AddItem(FBtMvtCompte);
    for (const char *n : {"PrintView", "ExportCsv", "ExportToExcel", "bActualiser", "ResertManager"})
        if (TBarItem *item = bm->ItemByName(QLatin1String(n)))
            popup->AddItem(item, QLatin1String(n) == QLatin1String("PrintView") ||
                                     QLatin1String(n) == QLatin1String("bActualiser"));
    MenuContextuelGrille(this, view(), popup);
}

// ---------------------------------------------------------------------------------------------
// Set-up and refresh

void TFrKvListeTresorerie::CreateFrame() {
    // The list opens as a child of the main window: its size is kept all the same.
    if (TFoBase *host = HostWindow())
        kvSt()->AddComponent(host, {QStringLiteral("Width"), QStringLiteral("Height")});
    TFrBasekvSqlGrid::CreateFrame();
    // The first fill, asked for once the base has finished its own set-up.
    Actualiser(GetInfoParams()->Id());
}

void TFrKvListeTresorerie::LoadParams() {
    // The lambda reads the parameters when it runs, so the query takes the dates and exercise in
    // force at that moment.
    view()->NeedParam([this](TKvPgSql &q) {
        ParametreEtatTresorerie(*GetInfoParams())->ApplyTo(&q, QStringLiteral("P_PARAMS"));
    });
}

void TFrKvListeTresorerie::InscrireNotifications() {
    // Subscribes with an empty identifier because the list covers many accounts; the movements
    // window passes the identifier of its single account instead.
    SubscribeEvents(this, THookRefreshWindow(this, &TFrBaseFiche::RecevoirEvenements), 0, TGUID::Empty(),
                    {11});
}

void TFrKvListeTresorerie::Actualiser(const TGUID &AId) {
    const TListeTresorerieInfoParams *p = GetInfoParams();
    TEtapesRemplissage etapes;
    // Captures by reference, so it may only run inside RemplirGrille, before this call returns. A
    // date of 0 means no limit, and its editor is then not highlighted.
    etapes.Avant = [&] {
        SurlignerFiltre(Datedeb(), p->Datedeb > 0);
        SurlignerFiltre(DateFin(), p->DateFin > 0);
    };
    RemplirGrille(AId, QStringLiteral("TFrKvListeTresorerie"), etapes);
}

// ---------------------------------------------------------------------------------------------
// Movements

bool TFrKvListeTresorerie::OuvrirEnregistrement(int) {
    // Returns true on every path, even when nothing opens: no focused row, a blank identifier or a
    // text that is not an identifier. The mouse button plays no part.
    TKv7PgSqlGridView *v = view();
    const int r = v->DataController()->FocusedRecordIndex();
    if (r < 0)
        return true;
    const QString texte = v->GetValueByColName(QStringLiteral("CODETRESOR_ID"), r).toString();
    if (texte.trimmed().isEmpty())
        return true;
    const TGUID compte = TextToGuidDef(texte.trimmed(), TGUID::Empty());
    if (compte.IsEmpty())
        return true;
    const TListeTresorerieInfoParams *p = GetInfoParams();
    // Copied into locals and captured by value, so the callback that fills the new window's
    // parameters depends on nothing in this frame.
    const TGUID periode = p->CodePeriode();
    const TDateTime deb = p->Datedeb, fin = p->DateFin;
    Formes().execute(
        FormeClasseOf<TFoKvMvtBanque>(),
        [periode, compte, deb, fin](TCustomInfoParams &m) {
            if (m.CodePeriode() != periode)
                m.SetCodePeriode(periode);
            m.SetId(compte);
            // The callback receives the general parameters type, which is cast to the grid
            // parameters to reach the dates. TMvtBanqueInfoParams derives from them, so the
            // movements open on this list's dates.
            if (auto *l = dynamic_cast<TBasekvSqlGridInfoParams *>(&m)) {
                l->Datedeb = deb;
                l->DateFin = fin;
            }
        },
        {}, false);
    return true;
}

// The argument is ignored by OuvrirEnregistrement; 0 only fills the place of the button number.
void TFrKvListeTresorerie::btMvtCompteClick() {
    OuvrirEnregistrement(0);
}

// ---------------------------------------------------------------------------------------------
// Window

TFoKvListeTresorerie::TFoKvListeTresorerie(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QStringLiteral("Comptes de trésoreries"));
    // The list has nothing to confirm, so the validation button is hidden.
    ItmValider()->SetVisible(false);
}

TFrBaseFicheClass TFoKvListeTresorerie::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvListeTresorerie>();
}

namespace {
const TInscription gInscription([] {
    InscrireFenetre("{19A03C1F-E79A-4F3C-B08B-B4A369CCEE62}", FormeClasseOf<TFoKvListeTresorerie>(),
                    InfoParamsClassOf<TListeTresorerieInfoParams>(), false);
});
} // namespace
