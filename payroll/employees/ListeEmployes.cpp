/*
 * Lists the employees in a read-only grid filtered by employer, staff category and state, and
 * opens their files. The choices live in the combo boxes and in the parameters: LireFiltres copies
 * the first to the second, and ParametreListe turns them into the JSON argument of the SQL
 * function. The window may read ahead before its frame exists; CreateFrame uses up that result
 * while filling the filters, then asks for the first refresh. Rows are identified by third party,
 * not by employee file, so a person without a file can be listed and opened too.
 */
#include "payroll/employees/ListeEmployes.h"

#include "data/KvNotifications.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgErreurUtilisateur.h"
#include "data/KvPgJsonParams.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/DataChgGuard.h"
#include "framework/Formes.h"
#include "kit/ColonnesListe.h"
#include "kit/Kv7PgSqlGridView.h"
#include "kit/Kv7PropertiesStore.h"
#include "payroll/employees/FoFicheEmploye.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace {

// The read-ahead and the ordinary reads share these texts, so rows from either path fill the same
// controls. In the two look-ups the id must stay first and the caption second, because
// ListeEmpLignes reads them by position.
const char *const ListeEmpSql = "SELECT * FROM rh_liste_employes(:param::jsonb)";
const char *const ListeEmpSqlEmployeurs =
    "SELECT id, raisonsociale FROM employeur WHERE datesuppression IS NULL ORDER BY raisonsociale";
const char *const ListeEmpSqlCategories =
    "SELECT id, categorie, nbhrtrav FROM catpersonel ORDER BY categorie";

// Reads from the current record to the end, so the query must already hold its result and is used
// up afterwards. No rows give an empty list.
QList<QPair<TGUID, QString>> ListeEmpLignes(TKvPgSql &AQ) {
    QList<QPair<TGUID, QString>> r;
    for (; !AQ.Eof(); AQ.Next())
        r.append({AQ.AsUuid(0), AQ.AsString(1)});
    return r;
}

// The state codes in the order of the "Salariés" list, with their captions.
const char *const ListeEmpEtats[][2] = {
    {"P", "Présents"}, {"S", "Sortis"}, {"D", "Sans dossier"}, {"T", "Tous"}};

// The match is exact: "S" gives 1, "s" gives -1, and the caller chooses the fallback. The bound 4
// is the size of the table above and is repeated in LireFiltres, so a new state means changing
// both.
int ListeEmpPositionEtat(const QString &AEtat) {
    for (int i = 0; i < 4; ++i)
        if (AEtat == QLatin1String(ListeEmpEtats[i][0]))
            return i;
    return -1;
}

TKvComboBox *ListeEmpCombo(const char *ANom) {
    auto *c = new TKvComboBox;
    c->setObjectName(QLatin1String(ANom));
    c->setMaxVisibleItems(20);
    c->setMinimumWidth(200);
    return c;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Parameters

TListeEmployesInfoParams::TListeEmployesInfoParams(IInfoParamsFrame *aFrame)
    : TBasekvSqlGridInfoParams(aFrame) {}

void TListeEmployesInfoParams::assign(const TCustomInfoParams &info) {
    TBasekvSqlGridInfoParams::assign(info);
    // Parameters of another type copy only their base part and leave the three filters as they
    // were.
    if (const auto *p = dynamic_cast<const TListeEmployesInfoParams *>(&info)) {
        Employeur = p->Employeur;
        Categorie = p->Categorie;
        Etat = p->Etat;
    }
}

// Names match whatever their case, and an unknown one goes to the base with its original spelling.
// The state is stored unchecked here; RemplirFiltres later brings an unknown code back to the
// first entry.
void TListeEmployesInfoParams::SetChamp(const QString &ANom, const QVariant &AValeur) {
    const QString nom = ANom.toLower();
    if (nom == QLatin1String("employeur"))
        Employeur = VarVersGuid(AValeur);
    else if (nom == QLatin1String("categorie"))
        Categorie = VarVersGuid(AValeur);
    else if (nom == QLatin1String("etat"))
        Etat = AValeur.toString();
    else
        TBasekvSqlGridInfoParams::SetChamp(ANom, AValeur);
}

// ---------------------------------------------------------------------------------------------
// Design

TFrKvListeEmployes::TFrKvListeEmployes(QWidget *aOwner)
    : TFrBasekvSqlGrid(aOwner, InfoParamsClassOf<TListeEmployesInfoParams>()) {
    // Employees belong to no exercise nor period.
    FSansPeriode = true;
    TKv7PgSqlGridView *v = view();
    v->SetKeyFieldName(QStringLiteral("id"));
    using enum TColonneListe::TVue;
    // ID holds the third party and is what GuidFocus reads to open a row or keep the focus, so it
    // has to remain a column although it is not displayed. EMPLOYE_ID is the file, a different
    // identifier.
    CreerColonnesListe(v, {
                              {"ID", "Identifiant", Jamais, TGridEditorKind::Text, 0},
                              {"EMPLOYE_ID", "Dossier", Jamais, TGridEditorKind::Text, 0},
                              {"CODECAT_ID", "Catégorie de tiers", Jamais, TGridEditorKind::Text, 0},
                              {"MATRICULE", "Matricule", Montree, TGridEditorKind::Text, 90},
                              {"NOM", "Nom", Montree, TGridEditorKind::Text, 160},
                              {"PRENOM", "Prénom", Montree, TGridEditorKind::Text, 140},
                              {"ETAT", "État", Montree, TGridEditorKind::Text, 90},
                              {"EMPLOYEUR", "Employeur", Montree, TGridEditorKind::Text, 160},
                              {"CATEGORIE", "Catégorie", Montree, TGridEditorKind::Text, 140},
                              {"QUALITE", "Poste", Montree, TGridEditorKind::Text, 150},
                              {"TYPECONTRAT", "Contrat", Montree, TGridEditorKind::Text, 70},
                              {"DATEENTREE", "Entrée", Montree, TGridEditorKind::Date, 90},
                              {"DATESORTIE", "Sortie", Montree, TGridEditorKind::Date, 90},
                              {"FINPREVUE", "Fin de contrat prévue", Montree, TGridEditorKind::Date, 120},
                              {"SALAIRE", "Salaire de base", Cachee, TGridEditorKind::Calc, 110},
                              {"CODECLIENT", "Code tiers", Cachee, TGridEditorKind::Text, 90},
                              {"DATENAIS", "Naissance", Cachee, TGridEditorKind::Date, 90},
                              {"NOSS", "N° sécurité sociale", Cachee, TGridEditorKind::Text, 130},
                              {"TEL", "Téléphone", Montree, TGridEditorKind::Text, 120},
                              {"EMAIL", "E-mail", Cachee, TGridEditorKind::Text, 160},
                              {"ISCOMMERCIAL", "Commercial", Cachee, TGridEditorKind::CheckBox, 80},
                          });
    // The result is used without a test, so this name must stay in the column list above.
    TGridColumn *salaire = v->ColByName(QStringLiteral("SALAIRE"));
    salaire->SetDisplayFormat(QStringLiteral("#,0.00"));
    salaire->SetAlignment(TGridAlign::Right);
    FitemKey = v->ColByName(QStringLiteral("ID"));
    GrilleEnLecture(v);

    TBarManager *bm = dxBarManager();
    // The columns above include no creation or modification date, so these two menu entries are
    // hidden where the menu has them.
    for (const char *n : {"tridatecreation", "trierdatemodif"})
        if (TBarItem *b = bm->ItemByName(QLatin1String(n)))
            b->SetVisible(ivNever);

    // The filters, on the list's filter row.
    TLayoutGroup *filtres = LayoutBase()->FindGroup(QStringLiteral("grpFiltres"));
    // Reuses the filter row if the layout already has one, so that a second group of the same name
    // is not made.
    if (!filtres)
        filtres = GrpRoot()->AddLigne(QStringLiteral("grpFiltres"));
    FcbEmployeur = ListeEmpCombo("cbEmployeur");
    filtres->AddItem(QStringLiteral("itmcbEmployeur"), FcbEmployeur, QStringLiteral("Employeur"));
    FcbCategorie = ListeEmpCombo("cbCategorie");
    filtres->AddItem(QStringLiteral("itmcbCategorie"), FcbCategorie,
                     QString::fromUtf8("Catégorie du personnel"));
    FcbEtat = ListeEmpCombo("cbEtat");
    FcbEtat->setMinimumWidth(130);
    // Items are added in table order, so a position in the combo is also an index into
    // ListeEmpEtats.
    for (const auto &e : ListeEmpEtats)
        FcbEtat->AddItem(QString::fromUtf8(e[1]));
    filtres->AddItem(QStringLiteral("itmcbEtat"), FcbEtat, QString::fromUtf8("Salariés"));
    // The three combos share one handler, which rereads all the filters instead of tracking which
    // one changed. Filling them by code can raise the same event; FMajFiltres is there to silence
    // it.
    for (TKvComboBox *c : {FcbEmployeur, FcbCategorie, FcbEtat})
        c->OnEditValueChanged = [this](QObject *) { TraiterAction([this] { FiltreModifie(); }); };

    // Under the grid: the buttons, then the status line.
    TLayoutGroup *boutons = GrpRoot()->AddLigne(QStringLiteral("grpBoutons"));
    // The layout item takes its name from the button: "btDossier" gives "itmbtDossier".
    auto bouton = [boutons](const char *ANom, const char *ATexte) {
        auto *b = new QPushButton(QString::fromUtf8(ATexte));
        b->setObjectName(QLatin1String(ANom));
        b->setAutoDefault(false);
        b->setMinimumWidth(130);
        boutons->AddItem(QStringLiteral("itm") + QLatin1String(ANom), b)->SetShowCaption(false);
        return b;
    };
    FbtNouveau = bouton("btNouveau", "Nouveau salarié");
    FbtDossier = bouton("btDossier", "Ouvrir le dossier");
    connect(FbtNouveau, &QPushButton::clicked, this, [this] { TraiterAction([this] { NouveauClick(); }); });
    connect(FbtDossier, &QPushButton::clicked, this, [this] { TraiterAction([this] { DossierClick(); }); });
    FlbEtat = new QLabel(QString::fromUtf8("Employés"));
    FlbEtat->setObjectName(QStringLiteral("lbEtat"));
    FlbEtat->setWordWrap(true);
    GrpRoot()->AddItem(QStringLiteral("itmlbEtat"), FlbEtat)->SetShowCaption(false);
}

// ---------------------------------------------------------------------------------------------
// Opening and filters

void TFrKvListeEmployes::CreateFrame() {
    TFrBasekvSqlGrid::CreateFrame();
    TKv7PgSqlGridView *v = view();
    v->SetKeyFieldName(QStringLiteral("id"));
    v->SetSQL({QString::fromLatin1(ListeEmpSql)});
    // While this flag is up FiltreModifie returns at once; otherwise filling one combo could read
    // the others half filled and start a refresh. It is lowered on failure too, or the filters
    // would stay dead after an error.
    FMajFiltres = true;
    try {
        RemplirFiltres();
    } catch (...) {
        FMajFiltres = false;
        throw;
    }
    FMajFiltres = false;
    // Sent for the parameters the window was made with: the filling runs the list again when the
    // saved filters gave others.
    if (FAnticipation && FAnticipation->Liste)
        v->AdopterRequete(std::move(FAnticipation->Liste));
    // Dropped only after both the filters and the view have taken their share. Any later filling
    // then reads the database rather than these old rows.
    FAnticipation.reset();
    FPremiereActualisation = true;
    Actualiser(GetInfoParams()->Id());
}

// Defined here, where TKvPgSql is a complete type, because destroying the pending list statement
// needs it.
TListeEmployesAnticipee::TListeEmployesAnticipee() = default;
TListeEmployesAnticipee::~TListeEmployesAnticipee() = default;

// Needs no frame, only the parameters. Null means that nothing was read ahead and the frame does
// all the reads itself; a result whose Liste is null means that only the look-ups succeeded.
std::unique_ptr<TListeEmployesAnticipee>
TFrKvListeEmployes::Anticiper(const TListeEmployesInfoParams &AInfo) {
    TKvPgDataBase *db = GetFactDatabase();
    // Inside a transaction a failure sent ahead would abort it for whatever command comes next.
    if (!db || !db->Connected() || !db->Idle())
        return nullptr;
    auto a = std::make_unique<TListeEmployesAnticipee>();
    // A failure here is left to the frame, which reads the same again and reports it.
    try {
        // The two look-ups are not executed one by one: LireAvance receives them with the name of
        // the frame's class, and their rows are collected once it returns.
        const std::unique_ptr<TKvPgSql> employeurs = TKvPgSql::CreateRead(
                                            QString::fromLatin1(ListeEmpSqlEmployeurs), true),
                                        categories = TKvPgSql::CreateRead(
                                            QString::fromLatin1(ListeEmpSqlCategories), true);
        a->Lectures = LireAvance(AInfo, Kv7Store::ClassNameOf(typeid(TFrKvListeEmployes)),
                                 {employeurs.get(), categories.get()});
        a->Employeurs = ListeEmpLignes(*employeurs);
        a->Categories = ListeEmpLignes(*categories);
    } catch (const std::exception &) {
        return nullptr;
    }
    // Kept apart from the first block so that a failure here does not throw away the look-ups
    // already read. Liste then stays null, CreateFrame adopts nothing, and its refresh goes the
    // ordinary way.
    try {
        auto q = TKvPgSql::CreateRead(QString::fromLatin1(ListeEmpSql), true);
        q->ParamByName(QStringLiteral("param"))->SetAsString(ParametreListe(AInfo));
        // Sent without waiting for the rows: the server can work on the list while the window is
        // being built. It comes last, after the look-ups have been read.
        q->Send();
        a->Liste = std::move(q);
    } catch (const std::exception &) {
    }
    return a;
}

// The general readings go to the base at once, while the combo rows and the list statement wait
// here for CreateFrame, so this must be called before it. Null is accepted and means an ordinary
// opening.
void TFrKvListeEmployes::SetAnticipation(std::unique_ptr<TListeEmployesAnticipee> AAnticipation) {
    FAnticipation = std::move(AAnticipation);
    if (FAnticipation)
        SetLecturesAvance(std::move(FAnticipation->Lectures));
}

void TFrKvListeEmployes::RemplirFiltres() {
    const TListeEmployesInfoParams *p = GetInfoParams();
    auto lire = [](const char *ASql) {
        auto q = TKvPgSql::CreateRead(QString::fromLatin1(ASql), true);
        q->Execute();
        return ListeEmpLignes(*q);
    };
    auto remplir = [](TKvComboBox *ACombo, QList<TGUID> &AIds, const QString &ATous,
                      const QList<QPair<TGUID, QString>> &ALignes, const TGUID &AChoix) {
        AIds.clear();
        ACombo->BeginUpdate();
        ACombo->ClearItems();
        // The "all" entry takes position 0 in both lists, which keeps ids and captions aligned.
        // With two employers the ids are empty, first, second, and choosing item 2 gives the
        // second employer.
        AIds << TGUID::Empty();
        ACombo->AddItem(ATous);
        for (const auto &[id, texte] : ALignes) {
            AIds << id;
            ACombo->AddItem(texte);
        }
        // A saved choice that is no longer among the rows gives -1 and falls back to "all".
        const int i = AChoix.IsEmpty() ? 0 : int(AIds.indexOf(AChoix));
        ACombo->SetItemIndex(i < 0 ? 0 : i);
        ACombo->EndUpdate();
    };
    // The test is on the read-ahead itself, not on its lists: an empty list read ahead counts as
    // read and is not asked for again.
    const bool lus = bool(FAnticipation);
    remplir(FcbEmployeur, FEmployeurs, QStringLiteral("Tous les employeurs"),
            lus ? FAnticipation->Employeurs : lire(ListeEmpSqlEmployeurs), p->Employeur);
    remplir(FcbCategorie, FCategories, QString::fromUtf8("Toutes les catégories"),
            lus ? FAnticipation->Categories : lire(ListeEmpSqlCategories), p->Categorie);
    const int etat = ListeEmpPositionEtat(p->Etat);
    FcbEtat->SetItemIndex(etat < 0 ? 0 : etat);
    // Copies the positions back to the parameters. Without this, a saved employer that has
    // disappeared would go on filtering the rows while the combo shows "all".
    LireFiltres();
}

// Position 0 and "nothing selected" (-1) both give the empty GUID, meaning no filter. The upper
// bounds protect the lookup if the ids and the combo ever differ in length. With no state
// selected, the code is "P".
void TFrKvListeEmployes::LireFiltres() {
    TListeEmployesInfoParams *p = GetInfoParams();
    const int e = FcbEmployeur->ItemIndex();
    p->Employeur = e >= 1 && e < FEmployeurs.size() ? FEmployeurs.at(e) : TGUID::Empty();
    const int c = FcbCategorie->ItemIndex();
    p->Categorie = c >= 1 && c < FCategories.size() ? FCategories.at(c) : TGUID::Empty();
    const int s = FcbEtat->ItemIndex();
    p->Etat = s >= 0 && s < 4 ? QLatin1String(ListeEmpEtats[s][0]) : QStringLiteral("P");
}

void TFrKvListeEmployes::FiltreModifie() {
    if (FMajFiltres || flgDataChg())
        return;
    LireFiltres();
    // A refresh that failed once would otherwise leave the list empty for the window's life: a new
    // choice of filters is a new request.
    GetInfoParams()->flgError = false;
    // The empty id asks for no particular row, so Actualiser tries to stay on the one that has the
    // focus.
    Actualiser(TGUID::Empty());
}

// One body serves both directions: ARestore tells the helpers whether to read the stored values or
// to keep the current ones. The base goes first with the same flag.
void TFrKvListeEmployes::StockerFiltres(bool ARestore) {
    TFrBasekvSqlGrid::StockerFiltres(ARestore);
    TListeEmployesInfoParams *p = GetInfoParams();
    p->Employeur = FiltreListeGuid(QStringLiteral("Employeur"), p->Employeur, ARestore);
    p->Categorie = FiltreListeGuid(QStringLiteral("Categorie"), p->Categorie, ARestore);
    p->Etat = FiltreListeTexte(QStringLiteral("Etat"), p->Etat, ARestore);
    // A first opening has no stored state, and a value made of spaces counts as none; both become
    // "P".
    if (ARestore && p->Etat.trimmed().isEmpty())
        p->Etat = QStringLiteral("P");
}

// Takes the parameters as an argument so that Anticiper can build the same text before a frame
// exists. With unchanged filters, both paths therefore send the same argument.
QString TFrKvListeEmployes::ParametreListe(const TListeEmployesInfoParams &AInfo) {
    TKvPgJsonParams json;
    json.Add(QStringLiteral("employeur"), AInfo.Employeur);
    json.Add(QStringLiteral("categorie"), AInfo.Categorie);
    json.Add(QStringLiteral("etat"), AInfo.Etat);
    return json.ToJson();
}

QString TFrKvListeEmployes::ParametreListe() const {
    return ParametreListe(*GetInfoParams());
}

void TFrKvListeEmployes::LoadParams() {
    // The view gets a callback, not a value: the JSON is built from the filters as they stand when
    // the statement is bound.
    view()->NeedParam(
        [this](TKvPgSql &q) { q.ParamByName(QStringLiteral("param"))->SetAsString(ParametreListe()); });
}

// ---------------------------------------------------------------------------------------------
// Refresh

void TFrKvListeEmployes::Actualiser(const TGUID &AId) {
    // After a failure the flag blocks further refreshes, so the same error is not shown again and
    // again. A new filter choice clears it.
    if (GetInfoParams()->flgError)
        return;
    // The steps can run after this method has returned, so they capture the frame and no local
    // variable or argument.
    TEtapesRemplissage etapes;
    etapes.Avant = [this] { LoadParams(); };
    // Once every row is in.
    etapes.Apres = [this] {
        FlbEtat->setText(
            QString::number(view()->DataController()->RecordCount()) + QStringLiteral(" employé(s). ") +
            QString::fromUtf8("Double-cliquez sur une ligne pour ouvrir le dossier du salarié."));
    };
    // The grid is closed first so that it does not stay on a failed statement. The prompt comes
    // last, once the message is already in the status line and the log.
    etapes.Echec = [this](const std::exception &e) {
        TKv7PgSqlGridView *v = view();
        JournaliserEchec(QStringLiteral("TFrKvListeEmployes.Actualiser"), [v] { v->CloseSql(); });
        FlbEtat->setText(MessageUtilisateur(e));
        ErrorSink::Journaliser(e, QStringLiteral("TFrKvListeEmployes.Actualiser"));
        Prompts::ShowError(MessageUtilisateur(e));
    };
    // The statement sent before the window was built fills the grid when the server answers.
    RemplirGrilleAuRetour(AId.IsEmpty() ? GuidFocus(QStringLiteral("ID")) : AId,
                          QStringLiteral("TFrKvListeEmployes"), etapes);
}

void TFrKvListeEmployes::InscrireNotifications() {
    SubscribeEvents(this, THookRefreshWindow(this, &TFrBaseFiche::RecevoirEvenements),
                    GetInfoParams()->TypeOper().value_or(0), TGUID::Empty(), {3});
}

void TFrKvListeEmployes::AppliquerLectureSeule(bool) {
    // The list is never edited, whatever the rights.
    GrilleEnLecture(view());
}

void TFrKvListeEmployes::BoutonCancel(TCloseAction &Action) {
    // A modal list is only hidden and keeps its data open; otherwise the frame is to be freed, and
    // its data is closed here first.
    Action = FlgModale ? caHide : caFree;
    if (Action == caFree)
        FermerDonnees();
}

// ---------------------------------------------------------------------------------------------
// Files

bool TFrKvListeEmployes::OuvrirEnregistrement(int) {
    // Answers true even when no row has the focus, so opening a record counts as handled here in
    // every case.
    DossierClick();
    return true;
}

void TFrKvListeEmployes::DossierClick() {
    // Empty when no row has the focus, and then nothing opens. A row in the state "Sans dossier"
    // still has a third party, for which FicheEmployeTiers starts a new file.
    const TGUID tiers = GuidFocus(QStringLiteral("ID"));
    if (tiers.IsEmpty())
        return;
    // Only an accepted dialog reruns the list, which then returns to the same person.
    if (FicheEmployeTiers(tiers))
        Actualiser(tiers);
}

void TFrKvListeEmployes::NouveauClick() {
    // The id handed back is the third party linked during the save. It matches the key of this
    // grid, so the refresh can go to the new row.
    const TGUID tiers = FicheEmployeNouveau();
    if (!tiers.IsEmpty())
        Actualiser(tiers);
}

// ---------------------------------------------------------------------------------------------
// Window

TFoKvListeEmployes::TFoKvListeEmployes(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QString::fromUtf8("Employés"));
    resize(1180, 680);
}

TFrBaseFicheClass TFoKvListeEmployes::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvListeEmployes>();
}

// The order matters: the reads start before the base creates the frame, and the result is handed
// over once the frame exists but before its CreateFrame uses it. If a frame is already there, or
// the parameters are of another type, nothing is read ahead and the frame receives null.
void TFoKvListeEmployes::Loaded() {
    std::unique_ptr<TListeEmployesAnticipee> anticipation;
    if (const auto *p = dynamic_cast<const TListeEmployesInfoParams *>(Xinfo()); p && !GetFrame())
        anticipation = TFrKvListeEmployes::Anticiper(*p);
    TFoBase::Loaded();
    if (auto *f = dynamic_cast<TFrKvListeEmployes *>(GetFrame()))
        f->SetAnticipation(std::move(anticipation));
}

namespace {
// The parameter class given here must stay the one the frame's constructor names: Loaded looks for
// that type before reading ahead, and the filters are stored in it.
const TInscription gInscriptionListeEmployes([] {
    InscrireFenetre("{6B0D7C1E-2F43-4C8A-9E55-3A1D2B7C9F02}", FormeClasseOf<TFoKvListeEmployes>(),
                    InfoParamsClassOf<TListeEmployesInfoParams>(), true);
});
} // namespace
