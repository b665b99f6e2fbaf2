/*
 * Shows the movements of one treasury account, with its balances, and edits their encashment.
 * Initialisation loads the account into FTresoreInfo, which decides the operation filters offered,
 * the transfer menu, the encashment columns and the categories of new documents, so it must run
 * before any of these is used. Filters go through the parameters object to LoadParams and
 * calmvtbanque; once the rows are in, AfficherPied takes the opening and closing balances from
 * them. An edited encashment cell is checked by RefusEncaissement, then written directly to the
 * database. Transfers lead to the partner account's own movements window.
 */
#include "treasury/MvtBanque.h"
#include "treasury/ActionsDocuments.h"

#include "data/KvGroupRights.h"
#include "data/KvNotifications.h"
#include "data/KvPgJsonParams.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/DataChgGuard.h"
#include "framework/Formes.h"
#include "framework/documents/Docs.h"
#include "kit/Kv7EditMontant.h"
#include "kit/Kv7PgSqlGridView.h"
#include "kit/Kv7PropertiesStore.h"
#include "platform/DateTime.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "treasury/FicheBanque.h"

#include <QtWidgets/QTableView>

namespace {

const QString SqlMouvements = QStringLiteral("SELECT * FROM calmvtbanque(:P_PARAMS)\n");

// The receiving categories of transfers from an account that the user's group may reach.
const QString SqlTransferts =
    QStringLiteral("SELECT cf.id, cf.categorie\r\n"
                   "FROM doclienfacture dlf\r\n"
                   "JOIN catlienfacture clf ON clf.id = dlf.codecat_id AND clf.typex = :typex\r\n"
                   "JOIN catfacture cf ON cf.id = clf.catfact_id AND cf.typex = 18\r\n"
                   "JOIN tresorerie tr ON tr.catfact_id = cf.id\r\n"
                   "JOIN dra_tresorerie dra ON dra.codecat_id = tr.id\r\n"
                   "     AND dra.usergroup_id = (SELECT u.usergroup_id FROM utilisateurs u\r\n"
                   "                             WHERE u.id = public.get_current_user_id())\r\n"
                   "WHERE dlf.catfact_id = :catfact\r\n"
                   "ORDER BY cf.categorie\r\n");

// The flag is derived from the date, so the two cannot disagree: a date sets it, null clears it.
// The first write for a document inserts a row with the document's exercise; later ones update
// only the flag and date. An unknown document selects no row, so nothing is written and no error
// is raised. ON CONFLICT relies on a unique key on facture_id.
const QString SqlEncaissement =
    QStringLiteral("INSERT INTO facture_echeancier (facture_id, codeperiode_id, chqescompte, dateesc)\r\n"
                   "SELECT f.id, f.codeperiode_id, CAST(:dateesc AS timestamptz) IS NOT NULL, CAST(:dateesc "
                   "AS timestamptz)\r\n"
                   "FROM facture f WHERE f.id = :id\r\n"
                   "ON CONFLICT (facture_id) DO UPDATE SET chqescompte = excluded.chqescompte, dateesc = "
                   "excluded.dateesc\r\n");

// The left join keeps a document that has no matching exercise, which then counts as open. Column
// 0 is the document's lock and column 1 the closing of its exercise; RefusEncaissement reads them
// by position.
const QString SqlEtatDocument =
    QStringLiteral("SELECT coalesce(f.verrou, false), coalesce(pc.cloture, false)\r\n"
                   "FROM facture f LEFT JOIN periodeclotures pc ON pc.id = f.codeperiode_id\r\n"
                   "WHERE f.id = :id\r\n");

const QString FormatMontant = QStringLiteral("#,0.00");

// The position in the array is the filter's value, the same number that is sent to the database.
// TexteFiltreMvt indexes it directly, so the order must not change and its upper bound of 6 must
// follow the length.
const char *const TextesFiltres[] = {"0. Global",
                                     "1. Opérations déjà pointées avec date de pointage",
                                     "2. Opérations déjà pointées avec date de création",
                                     "3. Opérations non pointées avec date de création",
                                     "4. Opérations déjà transférées avec date de transfert",
                                     "5. Opérations déjà transférées avec date de création",
                                     "6. Opérations non transférées avec date de création"};

// An empty text counts as missing, like an invalid or null value. A numeric 0 counts as filled,
// since its text is "0".
bool Renseigne(const QVariant &v) {
    return v.isValid() && !v.isNull() && !v.toString().isEmpty();
}

// The field belongs to AOwner as its parent, so the caller need not delete it. The object name
// serves to find the control.
TKvTextEdit *Lecture(QWidget *AOwner, const QString &AName, const QString &AHint) {
    auto *e = new TKvTextEdit(AOwner);
    e->setObjectName(AName);
    e->setToolTip(AHint);
    e->SetReadOnly(true);
    return e;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Parameters and rules

TMvtBanqueInfoParams::TMvtBanqueInfoParams(IInfoParamsFrame *aFrame) : TBasekvSqlGridInfoParams(aFrame) {
    FCompoType = TCT_TRESOR;
    FindexAccList = TSTRL_MVT;
}

// Parameters of another list bring only the part they share with the base; the filter and the
// document then keep their values.
void TMvtBanqueInfoParams::assign(const TCustomInfoParams &info) {
    TBasekvSqlGridInfoParams::assign(info);
    if (const auto *p = dynamic_cast<const TMvtBanqueInfoParams *>(&info)) {
        filtre = p->filtre;
        Codefact = p->Codefact;
    }
}

// Only the account counts: two sets with the same Id but other dates, filter, exercise or document
// compare as equal.
bool TMvtBanqueInfoParams::Compare(const TCustomInfoParams &info) const {
    return info.Id() == Id();
}

// The name is lowered first, so "Codefact", as GotoMvtBanque writes it, matches. This is how a
// caller that sees only TCustomInfoParams can set the fields of this class. A filter that is not a
// number becomes 0, the global one.
void TMvtBanqueInfoParams::SetChamp(const QString &ANom, const QVariant &AValeur) {
    const QString nom = ANom.toLower();
    if (nom == QLatin1String("filtre"))
        filtre = AValeur.toInt();
    else if (nom == QLatin1String("codefact"))
        Codefact = VarVersGuid(AValeur);
    else
        TBasekvSqlGridInfoParams::SetChamp(ANom, AValeur);
}

// The account is sent as codetresor_id and comes from Id(), not from a field of its own. The
// filter is sent as its value, never as its position in the combo.
IKvPgJsonParamsPtr ParametreMvtBanque(const TMvtBanqueInfoParams &p) {
    IKvPgJsonParamsPtr j = TKvPgJsonParams::New();
    j->Add(QStringLiteral("codeperiode_id"), kjtGuid, p.CodePeriode())
        .Add(QStringLiteral("idcess"), kjtGuid, p.IdCession())
        .Add(QStringLiteral("codetresor_id"), kjtGuid, p.Id())
        .Add(QStringLiteral("datedeb"), kjtDateTime, double(p.Datedeb))
        .Add(QStringLiteral("datefin"), kjtDateTime, double(p.DateFin))
        .Add(QStringLiteral("filtre"), kjtInteger, int32_t(p.filtre));
    return j;
}

// Filter 0 is offered for every account. Filters 1 to 3 need the encashment flag and 4 to 6 an
// account of type 2, so an account of type 2 without the flag gets 0, 4, 5, 6. Position and value
// then differ: filter 5 stands at position 2.
QList<int> FiltresMvtOfferts(const TTresoreInfo &ACompte) {
    QList<int> f{0};
    if (ACompte.FlgEsc())
        f << 1 << 2 << 3;
    if (ACompte.Type() == 2)
        f << 4 << 5 << 6;
    return f;
}

QString TexteFiltreMvt(int AFiltre) {
    return AFiltre >= 0 && AFiltre <= 6 ? QString::fromUtf8(TextesFiltres[AFiltre]) : QString();
}

// Guards against a filter remembered or passed in that this account does not offer: 5 with only 0,
// 1, 2, 3 on offer becomes 0. Without it the query would apply a filter the combo cannot show.
int FiltreMvtRetenu(int AFiltre, const QList<int> &AOfferts) {
    return AOfferts.contains(AFiltre) ? AFiltre : 0;
}

// The order of the tests matters: a movement with both a sender and a receiver must be caught
// before the tests for one of them alone. The operation type counts only when neither is present,
// and an invalid colour tells the drawing code to leave the text as it is.
QColor CouleurMouvement(bool AExp, bool ADes, int ATypeOper) {
    if (AExp && ADes)
        return QColor(0, 0, 255);
    if (ADes)
        return QColor(0, 128, 0);
    if (AExp)
        return QColor(0, 0, 192);
    switch (ATypeOper) {
    case 0:
        return QColor(0, 255, 0);
    case 1:
        return QColor(128, 0, 128);
    case 3:
        return QColor(0, 128, 128);
    default:
        return QColor();
    }
}

// Returns the reason for refusing, or an empty text when the change is allowed. The account rights
// come first, so a user without them costs no document query and learns nothing about the
// document. A closed exercise is reported before a lock when both apply.
QString RefusEncaissement(const TGUID &ACompte, const TGUID &ACodefact) {
    const TAccessCompe droits = GetAccessCompe(TCT_TRESOR, ACompte);
    // The bit of value 2 must be set: an Attrib of 3 passes this test, one of 5 does not.
    if (!(droits.Attrib & 2) || droits.Attrib == 8)
        return QStringLiteral("Vous n'avez pas l'autorisation de modifier les opérations de ce compte.");
    auto q = TKvPgSql::CreateRead(SqlEtatDocument, true);
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(ACodefact);
    q->Execute();
    if (q->Eof())
        return QStringLiteral("Document introuvable ou supprimé.");
    if (q->AsBoolean(1))
        return QStringLiteral(
            "L'exercice de cette opération est clôturé : son encaissement ne peut être modifié.");
    if (q->AsBoolean(0))
        return QStringLiteral("Ce document est verrouillé : son encaissement ne peut être modifié.");
    return {};
}

// A date of 0 or less stands for no encashment and is stored as null, which also clears the flag
// in the statement. The rights and the state of the document are not checked here, so the caller
// must have asked RefusEncaissement first.
void EcrireEncaissement(const TGUID &ACodefact, TDateTime ADate) {
    auto q = TKvPgSql::CreateWrite(SqlEncaissement, true);
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(ACodefact);
    if (ADate > 0)
        q->ParamByName(QStringLiteral("dateesc"))->SetAsDateTime(ADate);
    else
        q->ParamByName(QStringLiteral("dateesc"))->SetNull();
    q->Execute();
}

// ---------------------------------------------------------------------------------------------
// Construction

TFrKvMvtBanque::TFrKvMvtBanque(QWidget *aOwner)
    : TFrBasekvSqlGrid(aOwner, InfoParamsClassOf<TMvtBanqueInfoParams>()),
      Maintenant([] { return DateTime::Now(); }) {
    // Maintenant, set just above to the system clock, is the one source of the time stamped when a
    // box is ticked; replacing that function changes the time used.
    TKv7PgSqlGridView *v = view();
    v->SetKeyFieldName(QStringLiteral("id"));
    v->SetSQL({SqlMouvements});
    ConstruireColonnes();
    ConstruireEntete();
    ConstruireBarre();
    // Each account keeps its own layout and filters.
    kvSt()->OnGetCategoprie = [this](Tkv7PropertiesStore *, TGUID &cat) { cat = GetInfoParams()->Id(); };
    // The handler already in place is kept and called first, then the filter is added to what is
    // saved. Assigning without this copy would drop the values the earlier handler stores.
    auto sauver = kvSt()->OnSaveValues;
    kvSt()->OnSaveValues = [this, sauver](QObject *s) {
        if (sauver)
            sauver(s);
        kvSt()->Setidx(3, GetInfoParams()->filtre);
    };
    v->OnCustomDrawCell = [this](TGridTableView *, TGridCellDrawInfo &cell) {
        // The general drawing goes first, so the movement colour set afterwards wins. Rows with a
        // negative index hold no record and keep the general look.
        viewCustomDrawCell(cell);
        if (cell.RecordIndex < 0)
            return;
        const QColor c =
            CouleurMouvement(Renseigne(view()->GetValueAtRecordIndex(FColExp, cell.RecordIndex)),
                             Renseigne(view()->GetValueAtRecordIndex(FColDes, cell.RecordIndex)),
                             view()->GetValueAtRecordIndex(FColTypeOper, cell.RecordIndex).toInt());
        if (c.isValid())
            cell.TextColor = c;
    };
    v->OnEditValueChanged = [this](TGridTableView *, TGridColumn *AColumn, int ARecord,
                                   const QVariant &AValue) {
        if (!AColumn)
            return;
        // Both editable columns arrive here and are told apart by their full name, the view's name
        // followed by the field. The flag passed on says whether the new value is a date or a
        // tick.
        const QString nom = AColumn->Name();
        if (nom == view()->objectName() + QStringLiteral("CHQESC"))
            TraiterAction([&] { EncaissementModifie(ARecord, false, AValue); });
        else if (nom == view()->objectName() + QStringLiteral("DATEESC"))
            TraiterAction([&] { EncaissementModifie(ARecord, true, AValue); });
    };
}

// Both handlers capture this. They are cleared so that the view cannot call into the frame while
// it is being torn down, when its own members are already going.
TFrKvMvtBanque::~TFrKvMvtBanque() {
    if (view()) {
        view()->OnCustomDrawCell = nullptr;
        view()->OnEditValueChanged = nullptr;
    }
}

void TFrKvMvtBanque::ConstruireColonnes() {
    TKv7PgSqlGridView *v = view();
    // Every column starts read-only, and only the two encashment columns are opened to editing
    // further down. A column added here is therefore protected unless its line says otherwise.
    auto colonne = [v](const char *AField, const char *ACaption, bool AShown, bool AOffered = true) {
        TGridColumn *c = v->CreateColumn();
        c->SetName(v->objectName() + QLatin1String(AField));
        c->SetCaption(QString::fromUtf8(ACaption));
        c->SetVisible(AShown);
        c->SetVisibleForCustomization(AOffered);
        c->SetEditing(false);
        return c;
    };
    // Debits and credits are summed in the footer, but the balances are not. Each row carries its
    // own opening and closing balance, so adding them would count the same money again: rows
    // closing at 150 and 120 do not make 270.
    auto montant = [](TGridColumn *c, bool ASomme) {
        c->SetWidth(120);
        c->SetDisplayFormat(FormatMontant);
        c->SetAlignment(TGridAlign::Right);
        if (ASomme)
            c->SetFooterSummary(TGridSummaryKind::Sum, FormatMontant);
    };
    // The grid lays its columns out once, when they are all made.
    v->BeginUpdate();
    colonne("id", "CODE", false, false);
    TGridColumn *date = colonne("DATEFACT", "Date", true);
    date->SetEditorKind(TGridEditorKind::Date);
    date->SetWidth(110);
    colonne("NUMFACT", "N° Pièce", true)->SetWidth(110);
    colonne("LIBELLE", "Libellé", true)->SetWidth(280);
    montant(colonne("SOLDEINIT", "Solde init", true), false);
    montant(colonne("DEBIT", "Débit", true), true);
    montant(colonne("CREDIT", "Crédit", true), true);
    montant(colonne("SOLDEFINAL", "Solde final", true), false);
    // Hidden at first, like the date after it; Initialisation shows both when the account has the
    // encashment flag.
    TGridColumn *chq = colonne("CHQESC", "Encaissé", false);
    chq->SetEditorKind(TGridEditorKind::CheckBox);
    chq->SetEditing(true);
    TGridColumn *dateEsc = colonne("DATEESC", "Date encais.", false);
    dateEsc->SetEditorKind(TGridEditorKind::Date);
    dateEsc->SetValueType(TGridValueType::DateTime);
    dateEsc->Properties().ShowTime = true;
    dateEsc->SetEditing(true);
    dateEsc->SetWidth(150);
    colonne("ORDRE", "Ordre", false);
    colonne("CODECLIENT", "Code tièrs", false);
    colonne("RAISONSOCIALE", "Raison sociale", false);
    colonne("MAGASIN", "Magasin", false);
    montant(colonne("TTC", "TTC", false), false);
    montant(colonne("MONTANTPAYE", "Montant payé", false), false);
    colonne("MODEREGLEMENT", "Mode règlement", false);
    colonne("CODEGRP", "CodeGrp", false);
    colonne("GRPOS", "Gr Pos", false);
    // The document's identifier, distinct from the row key "id". The handlers read it to open the
    // document or write its encashment, and Codefact, which CreateFrame hands to Actualiser, is a
    // document of the same sort.
    FitemKey = colonne("CODEFACT_ID", "", false, false);
    colonne("CODECLI_ID", "", false, false);
    colonne("TYPEX", "", false, false);
    colonne("EXP", "", false, false);
    colonne("DES", "", false, false);
    colonne("TYPEOPER", "Type opération", false);
    colonne("CATFACT_ID", "CATFACT", false, false);
    colonne("DATEREMIS", "DATEREMIS", false)->SetEditorKind(TGridEditorKind::Date);
    colonne("NUMEXP", "Expéditeur", false);
    colonne("NUMDES", "Destinataire", false);
    v->EndUpdate();
    // Only the encashment cells are edited; no row is added or deleted.
    TGridOptionsData &d = v->OptionsData();
    d.Editing = true;
    d.Inserting = false;
    d.Deleting = false;
    d.Appending = false;
    v->OptionsView().Footer = true;
    v->OptionsChanged();
    // Found once: every painted cell reads them.
    FColExp = v->ColByName(QStringLiteral("EXP"));
    FColDes = v->ColByName(QStringLiteral("DES"));
    FColTypeOper = v->ColByName(QStringLiteral("TYPEOPER"));
}

void TFrKvMvtBanque::ConstruireEntete() {
    TLayoutGroup *root = GrpRoot();
    TLayoutGroup *panneau =
        root->AddGroup(QStringLiteral("grpFiltrage"), QStringLiteral("Panneau de filtrage"), 1);
    // The account fields and the filters stand side by side in this panel, each in a group without
    // border or caption.
    panneau->SetDirection(ldHorizontal);
    panneau->SetButtonsVisible(true);
    TLayoutGroup *compte = panneau->AddGroup(QStringLiteral("grpCompteTresor"));
    compte->SetShowBorder(false);
    compte->SetShowCaption(false);
    FNombanque = Lecture(this, QStringLiteral("Nombanque"),
                         QStringLiteral("Nom du compte de trésorerie ou de la banque"));
    FNoCompte = Lecture(this, QStringLiteral("NoCompte"),
                        QStringLiteral("Rib de la banque ou numéro de compte de trésorerie"));
    FCpnocompte =
        Lecture(this, QStringLiteral("Cpnocompte"),
                QStringLiteral("No Compte Comptable associé au compte de tresorerie ou à la banque"));
    compte->AddItem(QStringLiteral("itmNombanque"), FNombanque, QStringLiteral("Nom"));
    compte->AddItem(QStringLiteral("itmNoCompte"), FNoCompte, QStringLiteral("R.I.B"));
    compte->AddItem(QStringLiteral("itmCpnocompte"), FCpnocompte, QStringLiteral("N° Compte"));
    TLayoutGroup *filtres = panneau->AddGroup(QStringLiteral("grpFiltresMvt"));
    filtres->SetShowBorder(false);
    filtres->SetShowCaption(false);
    // The period of the list frame comes with the operation filter.
    if (Container())
        Container()->Parent()->MoveTo(Container(), filtres);
    FOperation = new TKvComboBox(this);
    FOperation->setObjectName(QStringLiteral("Operation"));
    FOperation->setToolTip(
        QStringLiteral("Option de filtrage du transfert ou de pointage (opérarion transférée ou "
                       "pointée rapprochement)"));
    FOperation->setMinimumWidth(340);
    filtres->AddItem(QStringLiteral("itmOperation"), FOperation,
                     QStringLiteral("Opération transfert - pointage"));
    // Also fires when the code fills or selects entries, so OperationClick checks the change
    // counter before acting.
    FOperation->OnEditValueChanged = [this](QObject *) { TraiterAction([this] { OperationClick(); }); };

    TLayoutGroup *pied = root->AddGroup(QStringLiteral("grpSoldesMvt"));
    pied->SetDirection(ldHorizontal);
    pied->SetShowBorder(false);
    pied->SetShowCaption(false);
    // The footer controls are read-only: AfficherPied is the one that sets them, from the loaded
    // rows.
    auto date = [this](const char *AName) {
        auto *d = new TKvDateEdit(this);
        d->setObjectName(QLatin1String(AName));
        d->SetReadOnly(true);
        return d;
    };
    auto solde = [this](const char *AName) {
        auto *s = new Tkv7EditMontant(this);
        s->setObjectName(QLatin1String(AName));
        s->Properties().SetReadOnly(true);
        return s;
    };
    FDateinit = date("Dateinit");
    FSoldeinit = solde("Soldeinit");
    FDatefinale = date("Datefinale");
    FSoldefinal = solde("Soldefinal");
    pied->AddItem(QStringLiteral("itmDateinit"), FDateinit, QStringLiteral("Date début période et solde"));
    pied->AddItem(QStringLiteral("itmSoldeinit"), FSoldeinit)->SetShowCaption(false);
    TLayoutGroup *droite = pied->AddGroup(QStringLiteral("grpSoldeFinal"));
    droite->SetDirection(ldHorizontal);
    droite->SetShowBorder(false);
    droite->SetShowCaption(false);
    droite->SetAlignHorz(ahRight);
    droite->AddItem(QStringLiteral("itmDatefinale"), FDatefinale,
                    QStringLiteral("Date fin période et solde"));
    droite->AddItem(QStringLiteral("itmSoldefinal"), FSoldefinal)->SetShowCaption(false);
}

void TFrKvMvtBanque::ConstruireBarre() {
    TBarManager *bm = dxBarManager();
    TBar *bar = mainbar();
    // The action is copied into the click handler, so it outlives this call, and each click runs
    // it through TraiterAction. The lambda itself captures by reference and is used only while the
    // bar is being built.
    auto bouton = [&](const char *AName, const char *ACaption, const char *AHint,
                      std::function<void()> AClick) {
        auto *b = new TBarButton(bm, QLatin1String(AName));
        b->SetCaption(QString::fromUtf8(ACaption));
        b->SetHint(QString::fromUtf8(AHint));
        b->OnClick = [AClick](QObject *) { TraiterAction(AClick); };
        return b;
    };
    auto *ajouter = new TBarSubItem(bm, QStringLiteral("btNewOperTresor"));
    ajouter->SetCaption(QStringLiteral("Ajouter"));
    ajouter->SetHint(QStringLiteral("Ajouter une nouvelle opération de trésorerie"));
    ajouter->AddItem(bouton("btAjoutSoldeinit", "Solde initial",
                            "nouveau solde initial du compte de trésorerie",
                            [this] { btAjoutSoldeinitClick(); }));
    // Kept in a variable because the same button goes both into the "Ajouter" submenu and directly
    // on the bar.
    TBarButton *regul = bouton("btAjoutRegul", "Régularisation", "Régularisation de compte banque",
                               [this] { btAjoutRegulClick(); });
    ajouter->AddItem(regul);
    ajouter->AddItem(bouton("btAjoutOperTres", "Opération", "Opération de trésorerie",
                            [this] { btAjoutOperTresClick(); }));
    bar->AddItem(ajouter, true);
    // Left empty here, since the entries depend on the account; RemplirTransferts fills it, and
    // hides it when there is none.
    FbtTranfert = new TBarSubItem(bm, QStringLiteral("btTranfert"));
    FbtTranfert->SetCaption(QStringLiteral("Transfert"));
    FbtTranfert->SetHint(QStringLiteral("Opération de transfert de compte à compte"));
    bar->AddItem(FbtTranfert, false);
    bar->AddItem(regul, false);
    TBarButton *document =
        bouton("btDocument", "Document",
               "Edition ou modification du document achat/vente à l''origine de cette opération",
               [this] { btDocumentClick(); });
    bar->AddItem(document, true);
    TBarButton *dest = bouton("btgotoDest", "Compte destinataire",
                              "Aller au compte destinataire lié à cette opération (transfert/ remise",
                              [this] { btgotoDestClick(); });
    bar->AddItem(dest, true);
    TBarButton *exp = bouton("btCompteExp", "Compte expéditeur",
                             "Aller au compte expéditeur lié à cette opération (transfert/ remise)",
                             [this] { btCompteExpClick(); });
    bar->AddItem(exp, false);

    // The context menu shares the item objects of the bar, so the transfer entries filled in later
    // and the visibility of their submenu apply in both places.
    auto *popup = new TBarPopupMenu(bm, QStringLiteral("PopupMouvements"));
    for (TBarItem *item :
         {static_cast<TBarItem *>(ajouter), static_cast<TBarItem *>(FbtTranfert),
          static_cast<TBarItem *>(document), static_cast<TBarItem *>(dest), static_cast<TBarItem *>(exp)})
        popup->AddItem(item);
    for (const char *n : {"bActualiser", "ResertManager", "PrintView", "ExportCsv", "ExportToExcel"})
        if (TBarItem *item = bm->ItemByName(QLatin1String(n)))
            popup->AddItem(item, QLatin1String(n) == QLatin1String("bActualiser"));
    MenuContextuelGrille(this, view(), popup);
}

// ---------------------------------------------------------------------------------------------
// Set-up and refresh

void TFrKvMvtBanque::CreateFrame() {
    TFrBasekvSqlGrid::CreateFrame();
    // Codefact is set when another account's window sent the user here, so that the fill is given
    // the linked document; otherwise it is empty.
    Actualiser(GetInfoParams()->Codefact);
}

// The account is loaded first, then the controls that depend on it. The guard lasts to the end of
// the method: filling the combo raises its change event, and OperationClick would otherwise store
// a filter and start a refresh half way through.
void TFrKvMvtBanque::Initialisation() {
    TFrBasekvSqlGrid::Initialisation();
    const TDataChgGuard garde(CompteurDataChg());
    TMvtBanqueInfoParams *p = GetInfoParams();
    FTresoreInfo = std::make_unique<TTresoreInfo>(p->Id());
    FNombanque->SetEditValue(FTresoreInfo->NomBanque());
    FNoCompte->SetEditValue(FTresoreInfo->NoCompte());
    FCpnocompte->SetEditValue(FTresoreInfo->cpnumero());

    // The filter is corrected before any use, then selected by its position among the offered
    // values: with 0, 4, 5, 6 on offer, filter 5 selects index 2. With the global filter alone
    // there is nothing to choose and the combo is disabled.
    const QList<int> offerts = FiltresMvtOfferts(*FTresoreInfo);
    FOperation->ClearItems();
    for (int f : offerts)
        FOperation->AddItem(TexteFiltreMvt(f), f);
    FOperation->setEnabled(offerts.size() > 1);
    p->filtre = FiltreMvtRetenu(p->filtre, offerts);
    FOperation->setCurrentIndex(int(offerts.indexOf(p->filtre)));

    // Needs FTresoreInfo, which supplies the transfer type and the sending category of the query.
    RemplirTransferts();
    const bool esc = FTresoreInfo->FlgEsc();
    view()->ColByName(view()->objectName() + QStringLiteral("CHQESC"))->SetVisible(esc);
    view()->ColByName(view()->objectName() + QStringLiteral("DATEESC"))->SetVisible(esc);
    SetTitleForm(FTresoreInfo->NoCompte());
}

// Rebuilds the menu and the list of receiving categories together, since a button knows its
// category only by its index in FCatTransfert. Both are emptied first, so no button is left with
// an index from another account.
void TFrKvMvtBanque::RemplirTransferts() {
    FCatTransfert.clear();
    FbtTranfert->Clear();
    auto q = TKvPgSql::CreateRead(SqlTransferts, true);
    q->ParamByName(QStringLiteral("typex"))->SetAsInteger(FTresoreInfo->TypeTransfert());
    q->ParamByName(QStringLiteral("catfact"))->SetAsGuid(FTresoreInfo->CatFact());
    for (q->Execute(); !q->Eof(); q->Next()) {
        const TGUID cat = q->AsUuid(0);
        if (!GetAccessCompe(TCT_DOCUMENT, cat).Transfert)
            continue;
        // Taken after the rights test, so the skipped categories leave no gap. With A, B and C
        // read and B refused, the buttons get 0 and 1 and the list holds A and C.
        const int index = int(FCatTransfert.size());
        auto *b = new TBarButton(dxBarManager(), QStringLiteral("btTransfert%1").arg(index));
        b->SetCaption(q->AsString(1));
        b->OnClick = [this, index](QObject *) { TraiterAction([this, index] { OnNewTransfert(index); }); };
        FbtTranfert->AddItem(b);
        FCatTransfert.append(cat);
    }
    FbtTranfert->SetVisible(FCatTransfert.isEmpty() ? ivNever : ivAlways);
}

// The base handles its own filters first, then this one joins them. The store's slot 3 is read as
// the default only when restoring; a save passes -1, and the slot itself is written by the
// OnSaveValues handler.
void TFrKvMvtBanque::StockerFiltres(bool ARestore) {
    TFrBasekvSqlGrid::StockerFiltres(ARestore);
    TMvtBanqueInfoParams *p = GetInfoParams();
    p->filtre = FiltreListeEntier(QStringLiteral("filtre"), p->filtre, ARestore,
                                  ARestore ? DefautFiltreListe(kvSt()->idx(3), QString()) : -1);
}

void TFrKvMvtBanque::LoadParams() {
    // The parameters are read when the lambda runs, so a filter changed just before the refresh is
    // the one sent.
    view()->NeedParam([this](TKvPgSql &q) {
        ParametreMvtBanque(*GetInfoParams())->ApplyTo(&q, QStringLiteral("P_PARAMS"));
    });
}

// Gives -1 when the column is not found, so a caller must test it before using it as an index.
int TFrKvMvtBanque::IndexColonneDate() {
    TGridColumn *c = view()->ColByName(view()->objectName() + QStringLiteral("DATEFACT"));
    return c ? c->Index() : -1;
}

void TFrKvMvtBanque::InscrireNotifications() {
    // Subscribes for this account alone, by its identifier.
    SubscribeEvents(this, THookRefreshWindow(this, &TFrBaseFiche::RecevoirEvenements), 0,
                    GetInfoParams()->Id(), {19});
}

void TFrKvMvtBanque::Actualiser(const TGUID &AId) {
    const TMvtBanqueInfoParams *p = GetInfoParams();
    TEtapesRemplissage etapes;
    // Captures by reference and so must run before this call returns, unlike the step below.
    etapes.Avant = [&] {
        SurlignerFiltre(Datedeb(), p->Datedeb > 0);
        SurlignerFiltre(DateFin(), p->DateFin > 0);
    };
    // Runs once the last rows are in, after this call returned: nothing of its frame is held.
    etapes.Apres = [this, p] {
        // The rights of the account are applied again after each fill.
        AppliquerDroitsCategorie(p->Id());
        AfficherPied();
    };
    RemplirGrille(AId, QStringLiteral("TFrKvMvtBanque"), etapes);
}

// Takes the opening date and balance from the first record and the closing ones from the last. For
// rows going 100 to 150 and 150 to 120, the footer shows 100 and 120. The guard keeps these
// assignments from passing for edits by the user.
void TFrKvMvtBanque::AfficherPied() {
    const TDataChgGuard garde(CompteurDataChg());
    TKv7PgSqlGridView *v = view();
    const int n = v->DataController()->RecordCount();
    // Without rows the fields are emptied, so the balances of the previous filter do not stay on
    // display.
    if (n == 0) {
        FDateinit->SetEditValue(QVariant());
        FSoldeinit->SetEditValue(QVariant());
        FDatefinale->SetEditValue(QVariant());
        FSoldefinal->SetEditValue(QVariant());
        return;
    }
    // The order of the function, whatever the sort of the grid.
    FDateinit->SetEditValue(v->GetValueByColName(QStringLiteral("DATEFACT"), 0));
    FSoldeinit->SetEditValue(v->GetValueByColName(QStringLiteral("SOLDEINIT"), 0));
    FDatefinale->SetEditValue(v->GetValueByColName(QStringLiteral("DATEFACT"), n - 1));
    FSoldefinal->SetEditValue(v->GetValueByColName(QStringLiteral("SOLDEFINAL"), n - 1));
    // The balances are the statement's own: nothing to compare them with.
    for (Tkv7EditMontant *s : {FSoldeinit, FSoldefinal})
        s->Properties().SetValueCalculated(s->EditValue().toDouble());
}

// ---------------------------------------------------------------------------------------------
// Handlers

void TFrKvMvtBanque::OperationClick() {
    // Leaves while the code itself is filling the combo, or when nothing is selected. The cast
    // below counts on each entry holding an int, as Initialisation adds them.
    if (CompteurDataChg() > 0 || FOperation->currentIndex() < 0)
        return;
    GetInfoParams()->filtre = std::any_cast<int>(FOperation->ItemObject(FOperation->currentIndex()));
    // The overload without arguments is hidden by the Actualiser declared in this class, hence the
    // explicit base.
    TFrBaseFiche::Actualiser();
}

// Reduces both kinds of edit to one date, then brings both cells in line with it. Ticking gives
// the current time, unticking gives 0; entering a date keeps it, emptying the date gives 0.
// Clearing the date therefore also unticks the box, and entering one ticks it. Rows without a
// document are left alone.
void TFrKvMvtBanque::EncaissementModifie(int ARecord, bool AColonneDate, const QVariant &AValue) {
    if (CompteurDataChg() > 0 || ARecord < 0)
        return;
    TKv7PgSqlGridView *v = view();
    const TGUID doc = v->GetGuidByColName(QStringLiteral("CODEFACT_ID"), ARecord);
    if (doc.IsEmpty())
        return;
    TDateTime date = 0;
    if (AColonneDate)
        date = Renseigne(AValue) ? AValue.toDouble() : 0;
    else if (AValue.toBool())
        date = Maintenant();
    const TGUID compte = GetInfoParams()->Id();
    TGridColumn *chq = v->ColByName(v->objectName() + QStringLiteral("CHQESC"));
    TGridColumn *dateEsc = v->ColByName(v->objectName() + QStringLiteral("DATEESC"));
    const QString refus = RefusEncaissement(compte, doc);
    // Must be taken before the cells are set below: SetValue could raise the edit event again, and
    // this method would then call itself for its own changes.
    const TDataChgGuard garde(CompteurDataChg());
    if (!refus.isEmpty()) {
        // The cells show again what is stored.
        auto q = TKvPgSql::CreateRead(
            QStringLiteral("SELECT chqescompte, dateesc FROM facture_echeancier WHERE facture_id = :id"),
            true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(doc);
        q->Execute();
        // A document that never had an encashment has no row here, and shows as unticked with no
        // date.
        const bool cochee = !q->Eof() && q->AsBoolean(0);
        const QVariant stockee = q->Eof() || q->AsIsNull(1) ? QVariant() : QVariant(q->AsDateTime(1));
        v->DataController()->SetValue(ARecord, chq->Index(), cochee);
        v->DataController()->SetValue(ARecord, dateEsc->Index(), stockee);
        // Shown once the cells are back to the stored values, so the refused entry is no longer in
        // the grid while the message is read.
        Prompts::ShowError(refus);
        return;
    }
    // Written before the cells are set. If it throws, the lines below do not run and the date and
    // box are not brought in line with a value that was never stored.
    EcrireEncaissement(doc, date);
    v->DataController()->SetValue(ARecord, chq->Index(), date > 0);
    v->DataController()->SetValue(ARecord, dateEsc->Index(), date > 0 ? QVariant(date) : QVariant());
}

// Always reports true, whether or not the row had a document to open; the button number is not
// used.
bool TFrKvMvtBanque::OuvrirEnregistrement(int) {
    OuvrirDocument();
    return true;
}

void TFrKvMvtBanque::OuvrirDocument() {
    TKv7PgSqlGridView *v = view();
    const int r = v->DataController()->FocusedRecordIndex();
    if (r < 0)
        return;
    const TGUID doc = v->GetGuidByColName(QStringLiteral("CODEFACT_ID"), r);
    const TGUID exp = v->GetGuidByColName(QStringLiteral("EXP"), r);
    const TGUID des = v->GetGuidByColName(QStringLiteral("DES"), r);
    // The sender is tried first: a transfer has an EXP identifier and opens from that side, even
    // when the row has a document of its own. Other rows open their own document, and a row with
    // neither opens nothing.
    if (!exp.IsEmpty()) {
        // The transfer opens on its sender, with this movement's partner.
        GetDocument(exp, [des](TDocInfoParams &p) {
            if (auto *b = dynamic_cast<TBanqueInfoParams *>(&p))
                b->SetCodeDest(des);
        });
    } else if (!doc.IsEmpty()) {
        GetDocument(doc);
    }
}

// Receives a document, not an account: the account is looked up from it. Nothing opens when the
// document is empty, has no treasury account or belongs to the account already shown.
void TFrKvMvtBanque::GotoMvtBanque(const TGUID &ACodefact) {
    if (ACodefact.IsEmpty())
        return;
    TTresoreInfo autre;
    autre.LoadInfoFromCodefact(ACodefact);
    if (autre.CodeTresor().IsEmpty() || autre.CodeTresor() == GetInfoParams()->Id())
        return;
    const TGUID periode = GetInfoParams()->CodePeriode();
    const TGUID compte = autre.CodeTresor();
    // The new window gets the same exercise and the linked document, so it can start from the
    // other side of the transfer. The dates are not passed on. The values are captured by copy and
    // need nothing from this frame.
    Formes().execute(
        FormeClasseOf<TFoKvMvtBanque>(),
        [periode, compte, ACodefact](TCustomInfoParams &p) {
            if (p.CodePeriode() != periode)
                p.SetCodePeriode(periode);
            p.SetId(compte);
            p.SetChamp(QStringLiteral("Codefact"), QVariant::fromValue(ACodefact));
        },
        {}, false);
}

void TFrKvMvtBanque::btgotoDestClick() {
    const int r = view()->DataController()->FocusedRecordIndex();
    if (r >= 0)
        GotoMvtBanque(view()->GetGuidByColName(QStringLiteral("DES"), r));
}

void TFrKvMvtBanque::btCompteExpClick() {
    const int r = view()->DataController()->FocusedRecordIndex();
    if (r >= 0)
        GotoMvtBanque(view()->GetGuidByColName(QStringLiteral("EXP"), r));
}

// The one way to a new document for the three "Ajouter" entries. An account without a category for
// the operation raises here, with a message for the user, instead of asking for a document without
// one; the exception leaves through the TraiterAction around the click.
void TFrKvMvtBanque::NouveauDocument(const TGUID &ACategorie) {
    if (ACategorie.IsEmpty())
        throw Exception(
            QStringLiteral("Ce compte de trésorerie n'a pas de catégorie pour ce type d'opération."));
    GetNewDocument(ACategorie);
}

// An ordinary operation uses the account's main category, the same one that OnNewTransfert uses
// for the sending side.
void TFrKvMvtBanque::btAjoutOperTresClick() {
    NouveauDocument(FTresoreInfo->CatFact());
}

void TFrKvMvtBanque::btAjoutRegulClick() {
    NouveauDocument(FTresoreInfo->CatRegu());
}

void TFrKvMvtBanque::btAjoutSoldeinitClick() {
    NouveauDocument(FTresoreInfo->CatInit());
}

void TFrKvMvtBanque::OnNewTransfert(int AIndex) {
    // The index was fixed when the button was made, so it is checked against the list as it stands
    // now.
    if (AIndex < 0 || AIndex >= FCatTransfert.size())
        return;
    const TGUID dest = FCatTransfert.at(AIndex);
    // The document is created in this account's category and the chosen one becomes its
    // destination. The cast leaves other kinds of document parameters unchanged.
    GetNewDocument(FTresoreInfo->CatFact(), [dest](TDocInfoParams &p) {
        if (auto *b = dynamic_cast<TBanqueInfoParams *>(&p))
            b->SetCatFactDest(dest);
    });
}

// ---------------------------------------------------------------------------------------------
// Window

TFoKvMvtBanque::TFoKvMvtBanque(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QStringLiteral("Mouvement compte trésorerie"));
}

TFrBaseFicheClass TFoKvMvtBanque::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvMvtBanque>();
}

namespace {
// Registers the window so that its identifier leads to this form and its parameters class. The
// object is never used by name; constructing it is what matters.
const TInscription gInscription([] {
    InscrireFenetre("{E03C6F86-0FB3-45B9-BA6B-A286BFE66C84}", FormeClasseOf<TFoKvMvtBanque>(),
                    InfoParamsClassOf<TMvtBanqueInfoParams>(), false);
});
} // namespace
