/*
 * Runs the monthly payroll screen: a read-only grid of employees and their slips, filtered by
 * month and employer, with buttons that prepare, recalculate, print, lock and pay. The filter
 * editors are copied into the parameter object by LireFiltres, and the list, the lock query and
 * the commands take the month and employer from there. The calculations are left to server
 * functions; each writing handler checks its input, asks for confirmation or a form, runs one
 * statement, then calls ApresAction to reload the list before reporting. The window can send the
 * first reads ahead, before the frame exists, and ChargerFiltres uses those results once.
 * FMajFiltres silences the filter handlers during filling, and flgError blocks further refreshes
 * after a failed one until a filter change or an action clears it.
 */
#include "payroll/run/PaiePreparation.h"

#include "data/KvNotifications.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgErreurUtilisateur.h"
#include "data/KvPgJsonParams.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/Formes.h"
#include "framework/documents/Docs.h"
#include "kit/ColonnesListe.h"
#include "kit/Kv7PgSqlGridView.h"
#include "kit/Kv7PropertiesStore.h"
#include "payroll/logic/SaisiePaie.h"
#include "payroll/printouts/BulletinPaie.h"
#include "platform/DateTime.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/FormatFloat.h"
#include "platform/Inscription.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "shell/ActionsRegistry.h"

#include <QtCore/QSet>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace {

// Both the grid and the read-ahead in Anticiper use this text with the same JSON builder, so the
// query sent early matches the one the grid would run itself. Keep the two uses on this constant.
const char *const PrepPaieSqlListe = "SELECT * FROM paie_liste_fiches(:param::jsonb)";
// Its single boolean only feeds the state label under the grid. Whether one slip may be
// recalculated is decided from the VERROU column of its row.
const char *const PrepPaieSqlVerrou = "SELECT paie_periode_verrouillee(:employeur, CAST(:periode AS date))";
// PreparerClick reads "nom" and "message" by name to build its report, one line per returned row.
const char *const PrepPaieSqlPreparer =
    "SELECT employe_id, nom, facture_id, message FROM paie_preparer(:param::jsonb)";
// The wording of "message" matters here: RecalculerClick tells success from error by how that text
// begins.
const char *const PrepPaieSqlRecalculer =
    "SELECT facture_id, message FROM paie_recalculer(CAST(:ids AS uuid[]))";
// One statement serves both directions: :verrou is true to lock the month and false to unlock it.
const char *const PrepPaieSqlVerrouiller =
    "SELECT paie_verrouiller_periode(:employeur, CAST(:periode AS date), :verrou)";
// "montant" may be null for a slip, in which case ReglerClick still reports the row but adds
// nothing to the total.
const char *const PrepPaieSqlRegler =
    "SELECT facture_id, nom, reglement_id, montant, message\r\n"
    "  FROM paie_regler(CAST(:ids AS uuid[]), :reglement, CAST(:date AS date))";
// The advance is tied to an employee and a date, not to a slip, so it can be recorded before the
// month has been prepared.
const char *const PrepPaieSqlAcompte =
    "SELECT paie_creer_acompte(:employe, :reglement, CAST(:date AS date), :montant, :observation)";
// The id must stay first and the text second, here and in the two statements below: PrepPaieLignes
// reads the columns by position.
const char *const PrepPaieSqlEmployeurs =
    "SELECT id, raisonsociale FROM employeur WHERE datesuppression IS NULL ORDER BY raisonsociale";
// A code "A1" with the label "Cadre" shows as "A1 - Cadre". In SQL the || operator gives null when
// either side is null, so such a template would have no text.
const char *const PrepPaieSqlModeles = "SELECT id, (code || ' - ' || libelle)::varchar(120) AS libelle FROM "
                                       "paie_modele WHERE datesuppression IS NULL ORDER BY code";
const char *const PrepPaieSqlModesRegl =
    "SELECT r.id, r.modereglement FROM reglement r ORDER BY r.modereglement";

// Money-moving and closing commands are rights of their own, beside the right to open the window.
const char *const PrepPaieActionVerrouiller = "charges.paie-verrouiller";
const char *const PrepPaieActionRegler = "charges.paie-regler";
const char *const PrepPaieActionAcompte = "charges.paie-acompte";

// Brings a date to the first day of its month, which is how the screen holds a payroll period:
// 17/03/2025 becomes 01/03/2025. A time of day is dropped on the way.
TDateTime PrepPaiePremierJour(TDateTime ADate) {
    const QDate d = DateTime::ToQDate(ADate);
    return DateTime::FromQDate(QDate(d.year(), d.month(), 1));
}

// Source texts with accents are UTF-8, so they must pass through here; reading them as Latin-1
// would break each accented letter into two characters.
QString PrepPaieU(const char *AText) {
    return QString::fromUtf8(AText);
}

// Any answer other than Yes counts as a refusal, including closing the question if that gives
// another result.
bool PrepPaieOui(const QString &AQuestion) {
    return Prompts::Confirm(AQuestion) == TPromptResult::Yes;
}

// Logs the exception under its origin first, then shows the user the text made for them. Handlers
// call this and return, so an error leaves the list as it was.
void PrepPaieErreur(const std::exception &e, const char *AOrigine) {
    ErrorSink::Journaliser(e, QLatin1String(AOrigine));
    Prompts::ShowError(MessageUtilisateur(e));
}

// Reads from the current row to the end, so the query must already have been executed and not yet
// walked through. An empty result gives an empty list.
QList<QPair<TGUID, QString>> PrepPaieLignes(TKvPgSql &AQ) {
    QList<QPair<TGUID, QString>> r;
    for (; !AQ.Eof(); AQ.Next())
        r.append({AQ.AsUuid(0), AQ.AsString(1)});
    return r;
}

// The synchronous way to fill a filter: it is used when nothing was read ahead, and on each later
// filling.
QList<QPair<TGUID, QString>> PrepPaieLire(const char *ASql) {
    auto q = TKvPgSql::CreateRead(QString::fromLatin1(ASql), true);
    q->Execute();
    return PrepPaieLignes(*q);
}

// The employer the list opens on: the one given, else a dossier's single employer.
TGUID PrepPaieEmployeurOuvert(const TGUID &AEmployeur, const QList<QPair<TGUID, QString>> &AEmployeurs) {
    // Has to agree with the choice ChargerFiltres makes in the combo. If the two differed, the
    // list sent ahead would be for another employer than the one the screen opens on.
    if (AEmployeur.IsEmpty() && AEmployeurs.size() == 1)
        return AEmployeurs.first().first;
    return AEmployeur;
}

// The array of slip ids as the statements take it, in the text format the server casts.
void PrepPaieIds(TKvPgSql &q, const QList<TGUID> &AIds) {
    // The statement is prepared before the parameter's type is asked for, because the array is
    // sent as text under that same type.
    q.Prepare();
    TKvPgParam *ids = q.ParamByName(QStringLiteral("ids"));
    ids->SetAsText(GuidsEnTableauPg(AIds), ids->OidType());
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Parameters

TPaiePreparationInfoParams::TPaiePreparationInfoParams(IInfoParamsFrame *aFrame)
    : TBasekvSqlGridInfoParams(aFrame), Periode(PrepPaiePremierJour(DateTime::Today())) {}

// The base part is copied for any kind of parameters, the three payroll fields only when the
// source is of this class. Anticiper relies on this to work on a copy.
void TPaiePreparationInfoParams::assign(const TCustomInfoParams &info) {
    TBasekvSqlGridInfoParams::assign(info);
    if (const auto *p = dynamic_cast<const TPaiePreparationInfoParams *>(&info)) {
        Periode = p->Periode;
        Employeur = p->Employeur;
        Modele = p->Modele;
    }
}

// Names are compared in lower case, so "Periode" and "PERIODE" are the same field. The month may
// come as a QDate or as a numeric date, and either is brought to the first of its month. A name
// not handled here goes to the base class with its original spelling.
void TPaiePreparationInfoParams::SetChamp(const QString &ANom, const QVariant &AValeur) {
    const QString nom = ANom.toLower();
    if (nom == QLatin1String("periode") || nom == QLatin1String("mois"))
        Periode =
            PrepPaiePremierJour(AValeur.typeId() == QMetaType::QDate ? DateTime::FromQDate(AValeur.toDate())
                                                                     : AValeur.toDouble());
    else if (nom == QLatin1String("employeur"))
        Employeur = VarVersGuid(AValeur);
    else if (nom == QLatin1String("modele"))
        Modele = VarVersGuid(AValeur);
    else
        TBasekvSqlGridInfoParams::SetChamp(ANom, AValeur);
}

// ---------------------------------------------------------------------------------------------
// Design

TFrKvPaiePreparation::TFrKvPaiePreparation(QWidget *aOwner)
    : TFrBasekvSqlGrid(aOwner, InfoParamsClassOf<TPaiePreparationInfoParams>()) {
    // The month is the list's own filter: no exercise, session nor period of the list frame.
    FSansPeriode = true;
    // Key and columns are set up at construction, while the SQL is given to the view later, in
    // CreateFrame.
    TKv7PgSqlGridView *v = view();
    v->SetKeyFieldName(QStringLiteral("id"));
    using enum TColonneListe::TVue;
    // Columns marked Jamais are not shown but still needed: the handlers read FACTURE_ID,
    // EMPLOYE_ID and VERROU from the row. Renaming or removing one breaks the choice of slips, the
    // opening of a slip or the advance, although nothing changes on screen.
    CreerColonnesListe(v, {
                              {"ID", "Identifiant", Jamais, TGridEditorKind::Text, 0},
                              {"FACTURE_ID", "Fiche", Jamais, TGridEditorKind::Text, 0},
                              {"EMPLOYE_ID", "Salarié", Jamais, TGridEditorKind::Text, 0},
                              {"MATRICULE", "Matricule", Montree, TGridEditorKind::Text, 80},
                              {"NOM", "Nom", Montree, TGridEditorKind::Text, 120},
                              {"PRENOM", "Prénom", Montree, TGridEditorKind::Text, 100},
                              {"CATEGORIE", "Catégorie", Montree, TGridEditorKind::Text, 120},
                              {"MODELE", "Modèle de paie", Montree, TGridEditorKind::Text, 140},
                              {"NUMFACT", "N° de fiche", Montree, TGridEditorKind::Text, 80},
                              {"BRUT", "Brut", Montree, TGridEditorKind::Calc, 90},
                              {"COTISABLE", "Cotisable", Montree, TGridEditorKind::Calc, 90},
                              {"IMPOSABLE", "Imposable", Montree, TGridEditorKind::Calc, 90},
                              {"RETENUES", "Retenues", Montree, TGridEditorKind::Calc, 90},
                              {"NET", "Net à payer", Montree, TGridEditorKind::Calc, 90},
                              {"PATRONAL", "Charges patronales", Montree, TGridEditorKind::Calc, 90},
                              {"VERROU", "Verrou", Jamais, TGridEditorKind::CheckBox, 0},
                              {"DATECALCUL", "Calculée le", Montree, TGridEditorKind::Date, 100},
                              {"ETAT", "État", Montree, TGridEditorKind::Text, 110},
                              {"ACOMPTES", "Acomptes", Montree, TGridEditorKind::Calc, 90},
                              {"REGLE", "Salaire réglé", Montree, TGridEditorKind::Calc, 90},
                              {"RESTE", "Reste à payer", Montree, TGridEditorKind::Calc, 90},
                          });
    // The grid lays its columns out once, after the last setting.
    v->BeginUpdate();
    // Amounts share one look, right aligned with thousands separators and two decimals. A new
    // money column has to be added to this list as well as to the one above.
    for (const char *n :
         {"BRUT", "COTISABLE", "IMPOSABLE", "RETENUES", "NET", "PATRONAL", "ACOMPTES", "REGLE", "RESTE"}) {
        TGridColumn *c = v->ColByName(QLatin1String(n));
        c->SetAlignment(TGridAlign::Right);
        c->SetDisplayFormat(QStringLiteral("#,0.00"));
    }
    FitemKey = v->ColByName(QStringLiteral("ID"));
    GrilleEnLecture(v);
    v->EndUpdate();

    // The two date sorting commands of the common list bar are hidden, and a bar that lacks one of
    // them is accepted.
    TBarManager *bm = dxBarManager();
    for (const char *n : {"tridatecreation", "trierdatemodif"})
        if (TBarItem *b = bm->ItemByName(QLatin1String(n)))
            b->SetVisible(ivNever);

    // The filter row is reused when the base layout already has one and is created at the top
    // otherwise. The command and payment rows follow at positions 1 and 2.
    TLayoutGroup *filtres = LayoutBase()->FindGroup(QStringLiteral("grpFiltres"));
    if (!filtres)
        filtres = GrpRoot()->AddLigne(QStringLiteral("grpFiltres"), 0);
    filtres->SetWrap(true);
    TLayoutGroup *actions = GrpRoot()->AddLigne(QStringLiteral("grpActions"), 1);
    actions->SetWrap(true);
    TLayoutGroup *reglement = GrpRoot()->AddLigne(QStringLiteral("grpReglement"), 2);
    reglement->SetWrap(true);
    // Each editor with its label above it: a column of two items.
    auto editeur = [](TLayoutGroup *ALigne, QWidget *AEditeur, const char *ALegende, const char *AAide) {
        // Layout names derive from the editor's object name, so it must be set before this call:
        // "edPeriode" gives the group "grpedPeriode", the label "lbedPeriode" and the items
        // "itmlbedPeriode" and "itmedPeriode". Two editors with one name would collide.
        const QString nom = AEditeur->objectName();
        TLayoutGroup *g = ALigne->AddGroup(QStringLiteral("grp") + nom);
        g->SetShowCaption(false);
        g->SetShowBorder(false);
        g->SetDirection(ldVertical);
        auto *l = new QLabel(PrepPaieU(ALegende));
        l->setObjectName(QStringLiteral("lb") + nom);
        g->AddItem(QStringLiteral("itmlb") + nom, l)->SetShowCaption(false);
        g->AddItem(QStringLiteral("itm") + nom, AEditeur)->SetShowCaption(false);
        if (AAide)
            AEditeur->setToolTip(PrepPaieU(AAide));
    };
    auto date = [](const char *ANom, const char *AFormat, int ALargeur) {
        auto *e = new TKvDateEdit;
        e->setObjectName(QLatin1String(ANom));
        // A null format leaves the editor on its own default display, as for the payment date; the
        // month filter asks for "MM/yyyy".
        if (AFormat)
            e->SetDisplayFormat(QLatin1String(AFormat));
        e->setMinimumWidth(ALargeur);
        return e;
    };
    auto combo = [](const char *ANom, int ALargeur) {
        auto *c = new TKvComboBox;
        c->setObjectName(QLatin1String(ANom));
        c->setMaxVisibleItems(20);
        c->setMinimumWidth(ALargeur);
        return c;
    };
    auto bouton = [this](TLayoutGroup *ALigne, const char *ANom, const char *ATexte, const char *AAide) {
        auto *b = new QPushButton(PrepPaieU(ATexte));
        b->setObjectName(QLatin1String(ANom));
        // In a dialog, Qt lets Enter press an auto-default button. These buttons move money or
        // lock a month, so that behaviour is switched off.
        b->setAutoDefault(false);
        b->setToolTip(PrepPaieU(AAide));
        TLayoutItem *i = ALigne->AddItem(QStringLiteral("itm") + QLatin1String(ANom), b);
        i->SetShowCaption(false);
        // The button is remembered with its layout item, because hiding it by right is done on the
        // item. ItemBouton finds only the buttons made through this lambda.
        FItemsBoutons.append({b, i});
        return b;
    };

    FedPeriode = date("edPeriode", "MM/yyyy", 120);
    editeur(filtres, FedPeriode, "Mois", "Une date du mois de paie");
    FcbEmployeur = combo("cbEmployeur", 220);
    editeur(filtres, FcbEmployeur, "Employeur", nullptr);
    FcbModele = combo("cbModele", 220);
    editeur(filtres, FcbModele, "Modèle à défaut",
            "Modèle appliqué aux salariés sans modèle dans leur dossier ni dans leur catégorie");
    // Month and employer reload the list as soon as they change. The default template has no such
    // handler because ParametreListe does not send it: it affects preparation alone, and
    // PreparerClick reads the filters again to pick it up.
    for (TCustomEdit *e : std::initializer_list<TCustomEdit *>{FedPeriode, FcbEmployeur})
        e->OnEditValueChanged = [this](QObject *) { TraiterAction([this] { FiltreModifie(); }); };

    FbtPreparer =
        bouton(actions, "btPreparer", "Préparer le mois",
               "Crée et calcule les fiches de paye manquantes pour les salariés sous contrat sur ce mois");
    FbtRecalculer =
        bouton(actions, "btRecalculer", "Recalculer",
               "Recalcule les fiches non verrouillées sélectionnées (ou tout le mois si la case est "
               "cochée)");
    FbtOuvrir =
        bouton(actions, "btOuvrir", "Ouvrir la fiche",
               "Ouvre la fiche de paye du salarié sélectionné pour consulter les lignes ou saisir des "
               "éléments variables");
    FbtBulletins =
        bouton(actions, "btBulletins", "Bulletins",
               "Affiche l'aperçu avant impression des bulletins de paie sélectionnés (ou de tout le mois)");
    FbtVerrouiller =
        bouton(actions, "btVerrouiller", "Verrouiller le mois",
               "Verrouille la paie et le pointage du mois pour cet employeur afin d'autoriser le "
               "règlement des salaires");
    FbtDeverrouiller =
        bouton(actions, "btDeverrouiller", "Déverrouiller le mois",
               "Déverrouille le mois pour reprendre le calcul (refusé si des salaires sont déjà "
               "réglés ou comptabilisés)");
    FchkToutLeMois = new QCheckBox(QStringLiteral("Tout le mois"));
    FchkToutLeMois->setObjectName(QStringLiteral("chkToutLeMois"));
    FchkToutLeMois->setToolTip(PrepPaieU("Cochez cette case pour appliquer Recalculer, Bulletins et Régler à "
                                         "l'ensemble des salariés du mois"));
    actions->AddItem(QStringLiteral("itmchkToutLeMois"), FchkToutLeMois)->SetShowCaption(false);

    FcbModeRegl = combo("cbModeRegl", 180);
    editeur(reglement, FcbModeRegl, "Mode de règlement",
            "Mode de règlement des salaires : son compte de trésorerie reçoit le règlement");
    FedDateRegl = date("edDateRegl", nullptr, 120);
    editeur(reglement, FedDateRegl, "Date du règlement", "Date des règlements créés");
    FbtRegler = bouton(reglement, "btRegler", "Régler les salaires",
                       "Crée un règlement employé par fiche verrouillée pour son reste à payer, après les "
                       "acomptes du mois");
    FbtAcompte = bouton(reglement, "btAcompte", "Verser un acompte",
                        "Enregistre un acompte explicite sur salaire pour le salarié sélectionné (déduit "
                        "automatiquement au règlement)");

    connect(FbtPreparer, &QPushButton::clicked, this, [this] { TraiterAction([this] { PreparerClick(); }); });
    connect(FbtRecalculer, &QPushButton::clicked, this,
            [this] { TraiterAction([this] { RecalculerClick(); }); });
    connect(FbtOuvrir, &QPushButton::clicked, this, [this] { TraiterAction([this] { OuvrirClick(); }); });
    connect(FbtBulletins, &QPushButton::clicked, this,
            [this] { TraiterAction([this] { BulletinsClick(); }); });
    // Both buttons lead to one handler, which tells them apart by the button passed to it. The
    // lambda captures b by value, since the loop variable is gone by the time of a click.
    for (QPushButton *b : {FbtVerrouiller, FbtDeverrouiller})
        connect(b, &QPushButton::clicked, this,
                [this, b] { TraiterAction([this, b] { VerrouillerClick(b); }); });
    connect(FbtRegler, &QPushButton::clicked, this, [this] { TraiterAction([this] { ReglerClick(); }); });
    connect(FbtAcompte, &QPushButton::clicked, this, [this] { TraiterAction([this] { AcompteClick(); }); });

    FlbEtat = new QLabel(QStringLiteral("Préparation de la paie"));
    FlbEtat->setObjectName(QStringLiteral("lbEtat"));
    FlbEtat->setWordWrap(true);
    GrpRoot()->AddItem(QStringLiteral("itmlbEtat"), FlbEtat)->SetShowCaption(false);
}

// Returns null for a button that was not made by the constructor's "bouton" lambda. CreateFrame
// uses the result without a test, so the buttons it names must be created that way.
TLayoutItem *TFrKvPaiePreparation::ItemBouton(const QPushButton *AButton) const {
    for (const auto &[b, i] : FItemsBoutons)
        if (b == AButton)
            return i;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Opening and filters

void TFrKvPaiePreparation::CreateFrame() {
    // The order counts: the base frame comes first, then the key and SQL, then the filters, and
    // the single refresh last, once the parameters hold what the combos show.
    TFrBasekvSqlGrid::CreateFrame();
    TKv7PgSqlGridView *v = view();
    v->SetKeyFieldName(QStringLiteral("id"));
    FitemKey = v->ColByName(QStringLiteral("ID"));
    v->SetSQL({QString::fromLatin1(PrepPaieSqlListe)});
    // The closing and paying buttons are shown to those who may use them.
    const TVelmorRegistreActions &droits = RegistreActions();
    // Hiding a button is only the first barrier. The matching handlers ask for the same right
    // again through ActionAutorisee before doing anything.
    ItemBouton(FbtVerrouiller)->SetVisible(droits.Autorisee(QLatin1String(PrepPaieActionVerrouiller)));
    ItemBouton(FbtDeverrouiller)->SetVisible(droits.Autorisee(QLatin1String(PrepPaieActionVerrouiller)));
    ItemBouton(FbtRegler)->SetVisible(droits.Autorisee(QLatin1String(PrepPaieActionRegler)));
    ItemBouton(FbtAcompte)->SetVisible(droits.Autorisee(QLatin1String(PrepPaieActionAcompte)));
    // Filling the editors fires their change handlers. While this flag is set FiltreModifie
    // returns at once, so the list is not run for each value set or with half-filled filters.
    FMajFiltres = true;
    try {
        ChargerFiltres();
    } catch (...) {
        // Without this reset a failed filling would leave the flag set, and later changes to the
        // month or employer would be ignored.
        FMajFiltres = false;
        throw;
    }
    FMajFiltres = false;
    FPremiereActualisation = true;
    // The empty id means that no particular line is asked for, so Actualiser falls back on the
    // focused one.
    Actualiser(TGUID::Empty());
}

// Fills a combo and its id list in step, so that the item index is also the index in AIds. Entry 0
// is the "all" or "default" choice and carries the empty GUID. With two rows there are three
// entries, and the second row sits at index 2.
void TFrKvPaiePreparation::RemplirComboFiltre(TKvComboBox *ACombo, QList<TGUID> &AIds, const QString &ATous,
                                              const QList<QPair<TGUID, QString>> &ALignes,
                                              const TGUID &AChoix) {
    AIds.clear();
    ACombo->BeginUpdate();
    ACombo->ClearItems();
    AIds << TGUID::Empty();
    ACombo->AddItem(ATous);
    for (const auto &[id, texte] : ALignes) {
        AIds << id;
        ACombo->AddItem(texte);
    }
    // A remembered id that is no longer among the rows, such as a deleted employer, gives -1 from
    // indexOf and falls back to entry 0.
    const int i = AChoix.IsEmpty() ? 0 : int(AIds.indexOf(AChoix));
    ACombo->SetItemIndex(i < 0 ? 0 : i);
    ACombo->EndUpdate();
}

// Fills the editors from the parameters, then writes the result back to the parameters. The caller
// holds FMajFiltres during this, as the values set here would otherwise each start a refresh.
void TFrKvPaiePreparation::ChargerFiltres() {
    const TPaiePreparationInfoParams *p = GetInfoParams();
    // Read ahead for the window's creation only; a later filling reads again.
    const std::unique_ptr<TPaiePreparationAnticipee> lus = std::move(FAnticipation);
    // The read-ahead results have just been moved into a local variable, so the member is empty
    // from here on and the results are released when the method ends.
    FedPeriode->SetDate(p->Periode);
    const QList<QPair<TGUID, QString>> employeurs =
        lus ? lus->Employeurs : PrepPaieLire(PrepPaieSqlEmployeurs);
    // Entry 0 counts as one of the ids, so a size of 2 below means exactly one real employer, who
    // is then selected at index 1.
    RemplirComboFiltre(FcbEmployeur, FEmployeurs, QStringLiteral("Tous les employeurs"), employeurs,
                       p->Employeur);
    // The payroll of a dossier's single employer is the one meant.
    if (FcbEmployeur->ItemIndex() == 0 && FEmployeurs.size() == 2)
        FcbEmployeur->SetItemIndex(1);
    RemplirComboFiltre(FcbModele, FModeles, PrepPaieU("Modèle du dossier ou de la catégorie"),
                       lus ? lus->Modeles : PrepPaieLire(PrepPaieSqlModeles), p->Modele);

    // The payment method is not part of the parameters, so the current choice is kept by id across
    // a refill. Its position may have changed when methods were added or removed.
    const int choisi = FcbModeRegl->ItemIndex();
    const TGUID mode = choisi >= 0 && choisi < FModesRegl.size() ? FModesRegl.at(choisi) : TGUID::Empty();
    // Unlike the two filters, this list has no leading "all" entry: item 0 is the first real
    // method, and the handlers accept an index from 0 up to the size minus one.
    FModesRegl.clear();
    FcbModeRegl->BeginUpdate();
    FcbModeRegl->ClearItems();
    for (const auto &[id, texte] : lus ? lus->ModesRegl : PrepPaieLire(PrepPaieSqlModesRegl)) {
        FModesRegl << id;
        FcbModeRegl->AddItem(texte);
    }
    const int i = mode.IsEmpty() ? -1 : int(FModesRegl.indexOf(mode));
    // The earlier method is selected when it still exists, else the first one. With no method at
    // all the index is -1, which ReglerClick and AcompteClick refuse.
    FcbModeRegl->SetItemIndex(i >= 0 ? i : (FModesRegl.isEmpty() ? -1 : 0));
    FcbModeRegl->EndUpdate();
    // A date the user has already typed survives a refill; today's date is put in only when there
    // is none.
    if (FedDateRegl->IsNull() || FedDateRegl->Date() <= 0)
        FedDateRegl->SetDate(DateTime::Today());
    // The parameters must follow the corrections made above, such as an unknown employer replaced
    // by "all" or the single employer selected. The list query is built from them, not from the
    // combos.
    LireFiltres();
    // Sent for the parameters the window was made with: the filling runs the list again when the
    // saved filters gave others.
    if (lus && lus->Liste)
        view()->AdopterRequete(std::move(lus->Liste));
}

TPaiePreparationAnticipee::TPaiePreparationAnticipee() = default;
TPaiePreparationAnticipee::~TPaiePreparationAnticipee() = default;

// Runs the filter queries and sends the list query before the frame exists. A null result is a
// normal outcome when the connection is missing or busy, or when a filter read fails:
// ChargerFiltres then reads everything itself. Errors are not shown here, as the ordinary reads
// that follow would meet and report them.
std::unique_ptr<TPaiePreparationAnticipee>
TFrKvPaiePreparation::Anticiper(const TPaiePreparationInfoParams &AInfo) {
    TKvPgDataBase *db = GetFactDatabase();
    // Inside a transaction a failure sent ahead would abort it for whatever command comes next.
    if (!db || !db->Connected() || !db->Idle())
        return nullptr;
    auto a = std::make_unique<TPaiePreparationAnticipee>();
    try {
        const std::unique_ptr<TKvPgSql> employeurs = TKvPgSql::CreateRead(
                                            QString::fromLatin1(PrepPaieSqlEmployeurs), true),
                                        modeles = TKvPgSql::CreateRead(
                                            QString::fromLatin1(PrepPaieSqlModeles), true),
                                        modes = TKvPgSql::CreateRead(
                                            QString::fromLatin1(PrepPaieSqlModesRegl), true);
        // LireAvance gets plain pointers, so the three statements stay owned by this block and
        // must live until their rows have been copied below.
        a->Lectures = LireAvance(AInfo, Kv7Store::ClassNameOf(typeid(TFrKvPaiePreparation)),
                                 {employeurs.get(), modeles.get(), modes.get()});
        // Rows are copied into plain lists, so the statements can end with this block and
        // ChargerFiltres needs no open query.
        a->Employeurs = PrepPaieLignes(*employeurs);
        a->Modeles = PrepPaieLignes(*modeles);
        a->ModesRegl = PrepPaieLignes(*modes);
    } catch (const std::exception &) {
        return nullptr;
    }
    // The list has its own try block: if sending it fails, the filter rows already read are still
    // returned and Liste simply stays null.
    try {
        TPaiePreparationInfoParams ouvert;
        // A copy is changed, not the caller's parameters. The employer is resolved in advance
        // because the frame would select a dossier's single employer anyway.
        ouvert.assign(AInfo);
        ouvert.Employeur = PrepPaieEmployeurOuvert(AInfo.Employeur, a->Employeurs);
        auto q = TKvPgSql::CreateRead(QString::fromLatin1(PrepPaieSqlListe), true);
        q->ParamByName(QStringLiteral("param"))->SetAsString(ParametreListe(ouvert));
        // The query is sent without waiting for its rows, so the server can work while the window
        // is being built. ChargerFiltres hands it to the view later.
        q->Send();
        a->Liste = std::move(q);
    } catch (const std::exception &) {
    }
    return a;
}

// To have any effect this must come before the frame first fills its filters. Null is accepted and
// means nothing was read ahead. The Lectures part goes to the base class at once, the rest waits
// for ChargerFiltres.
void TFrKvPaiePreparation::SetAnticipation(std::unique_ptr<TPaiePreparationAnticipee> AAnticipation) {
    FAnticipation = std::move(AAnticipation);
    if (FAnticipation)
        SetLecturesAvance(std::move(FAnticipation->Lectures));
}

// Brings the editors into the parameters. Index 0 and -1 both give the empty GUID, meaning all
// employers or no default template. An empty month means the current one, and any day typed is
// brought to the first of its month.
void TFrKvPaiePreparation::LireFiltres() {
    TPaiePreparationInfoParams *p = GetInfoParams();
    p->Periode = PrepPaiePremierJour(FedPeriode->IsNull() ? DateTime::Today() : FedPeriode->Date());
    const int e = FcbEmployeur->ItemIndex();
    p->Employeur = e >= 1 && e < FEmployeurs.size() ? FEmployeurs.at(e) : TGUID::Empty();
    const int m = FcbModele->ItemIndex();
    p->Modele = m >= 1 && m < FModeles.size() ? FModeles.at(m) : TGUID::Empty();
}

// Ignored while the filters are being filled or while flgDataChg reports true. Clearing flgError
// matters: after a failed refresh Actualiser returns at once, so a new filter value is the user's
// way to try again.
void TFrKvPaiePreparation::FiltreModifie() {
    if (FMajFiltres || flgDataChg())
        return;
    LireFiltres();
    GetInfoParams()->flgError = false;
    Actualiser(TGUID::Empty());
}

// The same calls save or restore, depending on ARestore, and the value returned replaces the one
// in the parameters. The month is not handled here, only the employer and the template.
void TFrKvPaiePreparation::StockerFiltres(bool ARestore) {
    TFrBasekvSqlGrid::StockerFiltres(ARestore);
    TPaiePreparationInfoParams *p = GetInfoParams();
    p->Employeur = FiltreListeGuid(QStringLiteral("Employeur"), p->Employeur, ARestore);
    p->Modele = FiltreListeGuid(QStringLiteral("Modele"), p->Modele, ARestore);
}

// Static and free of any editor, so that Anticiper can build the same JSON when no frame exists
// yet.
QString TFrKvPaiePreparation::ParametreListe(const TPaiePreparationInfoParams &AInfo) {
    TKvPgJsonParams json;
    json.Add(QStringLiteral("employeur"), AInfo.Employeur);
    json.Add(QStringLiteral("periode"), AInfo.Periode, false);
    return json.ToJson();
}

// Same object as for the list plus the default template, which only the preparation needs.
QString TFrKvPaiePreparation::ParametrePreparation(const TPaiePreparationInfoParams &AInfo) {
    TKvPgJsonParams json;
    json.Add(QStringLiteral("employeur"), AInfo.Employeur);
    json.Add(QStringLiteral("periode"), AInfo.Periode, false);
    json.Add(QStringLiteral("modele"), AInfo.Modele);
    return json.ToJson();
}

void TFrKvPaiePreparation::LoadParams() {
    // The parameters are read when the view calls back, so each run of the list uses the current
    // month and employer.
    view()->NeedParam([this](TKvPgSql &q) {
        q.ParamByName(QStringLiteral("param"))->SetAsString(ParametreListe(*GetInfoParams()));
    });
}

QString TFrKvPaiePreparation::TexteMois() const {
    // March 2025 reads "03/2025", in the same form as the month editor.
    return DateTime::ToQDate(GetInfoParams()->Periode).toString(QStringLiteral("MM/yyyy"));
}

// ---------------------------------------------------------------------------------------------
// Refresh

void TFrKvPaiePreparation::Actualiser(const TGUID &AId) {
    // Once a refresh has failed, further ones stop here so that the same error message is not
    // shown again and again. FiltreModifie and ApresAction clear the flag.
    if (GetInfoParams()->flgError)
        return;
    TEtapesRemplissage etapes;
    // The month's lock state is asked for before the rows are put in the grid, so the server
    // answers while they are.
    auto etatVerrou = std::make_shared<std::unique_ptr<TKvPgSql>>();
    // Both steps hold the same shared slot, which stays alive even if they run after Actualiser
    // has returned. With no employer chosen there is no single lock state to ask for, so the slot
    // stays empty and the label says nothing about a lock.
    etapes.Avant = [this, etatVerrou] {
        LoadParams();
        const TPaiePreparationInfoParams *p = GetInfoParams();
        if (p->Employeur.IsEmpty())
            return;
        *etatVerrou = TKvPgSql::CreateRead(QString::fromLatin1(PrepPaieSqlVerrou), true);
        TKvPgSql &q = **etatVerrou;
        q.ParamByName(QStringLiteral("employeur"))->SetAsGuid(p->Employeur);
        q.ParamByName(QStringLiteral("periode"))->SetAsDate(p->Periode);
        q.Send();
    };
    etapes.Apres = [this, etatVerrou] {
        QString verrou;
        // Execute collects the answer to the query sent in the step before. No row, a null or
        // false all mean that the month is not shown as locked.
        if (TKvPgSql *q = etatVerrou->get()) {
            q->Execute();
            if (!q->Eof() && !q->IsNull(0, 0) && q->AsBoolean(0))
                verrou = PrepPaieU(" Mois verrouillé : fiches en lecture seule.");
        }
        // The count comes from the grid, so the text can only be built after the rows are in. For
        // March with 12 rows it starts "Paie de 03/2025 : 12 salarié(s)."
        FlbEtat->setText(
            PrepPaieU("Paie de %1 : %2 salarié(s).%3 Préparer crée les fiches manquantes des "
                      "salariés sous contrat ; Recalculer, Bulletins et Régler portent sur les "
                      "lignes sélectionnées (ou sur tout le mois lorsque la case « Tout le mois » "
                      "est cochée).")
                .arg(TexteMois())
                .arg(view()->DataController()->RecordCount())
                .arg(verrou));
    };
    // The flag is set before anything is shown, so a refresh triggered while the message is open
    // returns at once. The grid's query is closed, and the label keeps the error text after the
    // message has been dismissed.
    etapes.Echec = [this](const std::exception &e) {
        TKv7PgSqlGridView *v = view();
        GetInfoParams()->flgError = true;
        JournaliserEchec(QStringLiteral("TFrKvPaiePreparation.Actualiser"), [v] { v->CloseSql(); });
        FlbEtat->setText(MessageUtilisateur(e));
        ErrorSink::Journaliser(e, QStringLiteral("TFrKvPaiePreparation.Actualiser"));
        Prompts::ShowError(MessageUtilisateur(e));
    };
    // Without a given id, the focused line's own ID is passed, so the user stays on the same
    // employee after a reload.
    RemplirGrilleAuRetour(AId.IsEmpty() ? GuidFocus(QStringLiteral("ID")) : AId,
                          QStringLiteral("TFrKvPaiePreparation"), etapes);
}

// Common end of the commands that write. The error flag is cleared first, as a refresh that failed
// earlier would otherwise keep the result of the action from being shown.
void TFrKvPaiePreparation::ApresAction() {
    GetInfoParams()->flgError = false;
    Actualiser(TGUID::Empty());
    // The report that follows counts on the list as it now stands.
    TerminerChargement();
}

void TFrKvPaiePreparation::InscrireNotifications() {
    SubscribeEvents(this, THookRefreshWindow(this, &TFrBaseFiche::RecevoirEvenements),
                    GetInfoParams()->TypeOper().value_or(0), TGUID::Empty(), {3, 6});
}

// The requested state is ignored: this grid is read-only in either case, and changes go through
// the buttons.
void TFrKvPaiePreparation::AppliquerLectureSeule(bool) {
    GrilleEnLecture(view());
}

void TFrKvPaiePreparation::BoutonCancel(TCloseAction &Action) {
    // A modal window is hidden, so its caller can still read from it, and its data stay open.
    // Otherwise the window is freed and its data are closed first.
    Action = FlgModale ? caHide : caFree;
    if (Action == caFree)
        FermerDonnees();
}

// ---------------------------------------------------------------------------------------------
// Choosing the slips

QList<TGUID> TFrKvPaiePreparation::FichesSelectionnees(bool ALesVerrouillees) const {
    // Candidates come from the first source that applies: the whole month if the box is ticked,
    // else the selected rows, else the focused row. With the box ticked, a selection has no
    // influence. With no row at all the result is empty, and callers must handle that.
    TKv7PgSqlGridView *v = view();
    TGridDataController *dc = v->DataController();
    QList<int> candidats;
    if (FchkToutLeMois->isChecked()) {
        for (int i = 0; i < dc->RecordCount(); ++i)
            candidats << i;
    } else if (dc->SelectedRecordCount() > 0) {
        // The selection holds data rows only: group rows are never part of it.
        for (int i = 0; i < dc->SelectedRecordCount(); ++i)
            candidats << dc->SelectedRecordIndex(i);
    } else if (dc->FocusedRecordIndex() >= 0) {
        candidats << dc->FocusedRecordIndex();
    }
    // The column position is looked up once, before the loop over the rows.
    const int verrou = v->ColByName(QStringLiteral("VERROU"))->Index();
    QList<TGUID> r;
    QSet<TGUID> vues;
    for (const int i : candidats) {
        // An employee without a slip has an empty FACTURE_ID and is skipped, and a slip met twice
        // is kept once, so the size of the result is the number of slips announced to the user.
        const TGUID g = v->GetGuidByColName(QStringLiteral("FACTURE_ID"), i);
        if (g.IsEmpty() || vues.contains(g))
            continue;
        // True means locked slips as well, not locked slips alone. Of five rows with one lacking a
        // slip and two locked, true returns four ids and false returns two.
        if (!ALesVerrouillees && dc->Value(i, verrou).toBool())
            continue;
        vues.insert(g);
        r << g;
    }
    return r;
}

// Tests the parameters, not the combo, so handlers call LireFiltres first.
bool TFrKvPaiePreparation::VerifierEmployeur() {
    if (!GetInfoParams()->Employeur.IsEmpty())
        return true;
    Prompts::ShowInformation(
        PrepPaieU("Choisissez l'employeur : la paie se prépare et se verrouille par employeur."));
    return false;
}

void TFrKvPaiePreparation::AfficherCompteRendu(const QString &ATitre, const QStringList &ALignes) {
    QString texte = ATitre + QStringLiteral("\r\n");
    if (ALignes.isEmpty())
        texte += PrepPaieU("Rien à traiter.");
    else {
        // Up to 25 lines are shown in full. With 26 lines, 25 are shown followed by "… et 1
        // autre(s).", and with 40 the rest is 15. This keeps the message box within the height of
        // a screen.
        const qsizetype montrees = ALignes.size() < 26 ? ALignes.size() : 25;
        for (qsizetype i = 0; i < montrees; ++i)
            texte += ALignes.at(i) + QStringLiteral("\r\n");
        if (montrees < ALignes.size())
            texte += PrepPaieU("… et %1 autre(s).").arg(ALignes.size() - montrees);
    }
    Prompts::ShowInformation(texte);
}

// Tells the user why the command is refused, then returns false; the caller has only to leave.
bool TFrKvPaiePreparation::ActionAutorisee(const char *AAction, const char *ARefus) {
    if (RegistreActions().Autorisee(QLatin1String(AAction)))
        return true;
    Prompts::ShowWarning(PrepPaieU(ARefus));
    return false;
}

bool TFrKvPaiePreparation::OuvrirEnregistrement(int AButton) {
    // Opening a line with the left button does the same as the "Ouvrir la fiche" button. True is
    // returned for the other buttons too, though nothing is opened.
    if (AButton == Qt::LeftButton)
        OuvrirClick();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Actions

void TFrKvPaiePreparation::PreparerClick() {
    // Read again because a change of the default template is not noticed by itself; without this
    // the preparation would send the former template.
    LireFiltres();
    if (!VerifierEmployeur())
        return;
    if (!PrepPaieOui(PrepPaieU("Créer les fiches de paye de %1 des salariés de %2 qui n'en ont pas ?")
                         .arg(TexteMois(), FcbEmployeur->ItemText(FcbEmployeur->ItemIndex()))))
        return;
    // Declared outside the try block, since the report is shown after the reload, once the write
    // has succeeded.
    QStringList lignes;
    try {
        auto q = TKvPgSql::CreateWrite(QString::fromLatin1(PrepPaieSqlPreparer), true);
        q->ParamByName(QStringLiteral("param"))->SetAsString(ParametrePreparation(*GetInfoParams()));
        q->Execute();
        for (; !q->Eof(); q->Next())
            lignes << q->AsString(QStringLiteral("nom")) + QStringLiteral(" : ") +
                          q->AsString(QStringLiteral("message"));
    } catch (const std::exception &e) {
        PrepPaieErreur(e, "TFrKvPaiePreparation.PreparerClick");
        return;
    }
    // Reload first, report second: when the user reads the message, the new slips are already in
    // the grid behind it.
    ApresAction();
    AfficherCompteRendu(QStringLiteral("Préparation de la paie"), lignes);
}

void TFrKvPaiePreparation::RecalculerClick() {
    // Locked slips are left out here, so a fully locked month gives an empty list and the message
    // suggests unlocking it.
    const QList<TGUID> ids = FichesSelectionnees(false);
    if (ids.isEmpty()) {
        Prompts::ShowInformation(
            PrepPaieU("Aucune fiche à recalculer : préparez la paie du mois ou déverrouillez-le."));
        return;
    }
    if (!PrepPaieOui(PrepPaieU("Recalculer %1 fiche(s) de paye ? Les montants reprennent les formules, "
                               "constantes et éléments saisis.")
                         .arg(ids.size())))
        return;
    QStringList erreurs;
    try {
        auto q = TKvPgSql::CreateWrite(QString::fromLatin1(PrepPaieSqlRecalculer), true);
        PrepPaieIds(*q, ids);
        q->Execute();
        for (; !q->Eof(); q->Next()) {
            const QString m = q->AsString(QStringLiteral("message"));
            // The server answers each success with a text that begins "Net a payer", without an
            // accent; any other text is treated as an error. The prefix must stay identical to
            // what paie_recalculer returns, or successes would be listed as errors.
            if (!m.startsWith(QLatin1String("Net a payer")))
                erreurs << m;
        }
    } catch (const std::exception &e) {
        PrepPaieErreur(e, "TFrKvPaiePreparation.RecalculerClick");
        return;
    }
    // Slips recalculated without error are the ids sent less the error messages: 10 ids with 2
    // errors give "8 fiche(s) recalculée(s), 2 en erreur". The list is reloaded in both cases.
    ApresAction();
    if (erreurs.isEmpty())
        Prompts::ShowInformation(PrepPaieU("%1 fiche(s) recalculée(s).").arg(ids.size()));
    else
        AfficherCompteRendu(PrepPaieU("%1 fiche(s) recalculée(s), %2 en erreur :")
                                .arg(ids.size() - erreurs.size())
                                .arg(erreurs.size()),
                            erreurs);
}

void TFrKvPaiePreparation::OuvrirClick() {
    // Works on the focused row alone, whatever is selected or ticked. A row without a slip gets an
    // explanation, since there is no document to open.
    if (view()->DataController()->FocusedRecordIndex() < 0)
        return;
    const TGUID fiche = GuidFocus(QStringLiteral("FACTURE_ID"));
    if (fiche.IsEmpty()) {
        Prompts::ShowInformation(
            PrepPaieU("Ce salarié n'a pas de fiche de paye ce mois : utilisez Préparer."));
        return;
    }
    try {
        OpenDocument(fiche);
    } catch (const std::exception &e) {
        PrepPaieErreur(e, "TFrKvPaiePreparation.OuvrirClick");
    }
}

void TFrKvPaiePreparation::BulletinsClick() {
    // Locked and unlocked slips are both taken, because printing changes no amount. Nothing is
    // written, so the list is not reloaded afterwards.
    const QList<TGUID> ids = FichesSelectionnees(true);
    if (ids.isEmpty()) {
        Prompts::ShowInformation(QStringLiteral("Aucune fiche de paye à imprimer."));
        return;
    }
    try {
        ImprimerBulletins(ids, this);
    } catch (const std::exception &e) {
        PrepPaieErreur(e, "TFrKvPaiePreparation.BulletinsClick");
    }
}

// Sender decides the direction: FbtVerrouiller locks, any other object unlocks. The right is
// checked before the filters are read or any question is asked.
void TFrKvPaiePreparation::VerrouillerClick(QObject *Sender) {
    if (!ActionAutorisee(PrepPaieActionVerrouiller,
                         "Votre groupe d'utilisateurs n'a pas le droit de verrouiller la paie."))
        return;
    LireFiltres();
    if (!VerifierEmployeur())
        return;
    const bool verrouiller = Sender == FbtVerrouiller;
    const QString employeur = FcbEmployeur->ItemText(FcbEmployeur->ItemIndex());
    const QString question =
        verrouiller ? PrepPaieU("Verrouiller la paie de %1 pour %2 ? Les fiches ne pourront plus être "
                                "recalculées ni modifiées.")
                    : PrepPaieU("Déverrouiller la paie de %1 pour %2 ? Les fiches redeviennent modifiables.");
    // The two-argument form of arg replaces both markers in one pass, so a percent sign followed
    // by a digit in an employer's name is left as it is.
    if (!PrepPaieOui(question.arg(TexteMois(), employeur)))
        return;
    try {
        auto q = TKvPgSql::CreateWrite(QString::fromLatin1(PrepPaieSqlVerrouiller), true);
        q->ParamByName(QStringLiteral("employeur"))->SetAsGuid(GetInfoParams()->Employeur);
        q->ParamByName(QStringLiteral("periode"))->SetAsDate(GetInfoParams()->Periode);
        q->ParamByName(QStringLiteral("verrou"))->SetAsBoolean(verrouiller);
        q->Execute();
        q->Close();
    } catch (const std::exception &e) {
        PrepPaieErreur(e, "TFrKvPaiePreparation.VerrouillerClick");
        return;
    }
    ApresAction();
}

void TFrKvPaiePreparation::ReglerClick() {
    if (!ActionAutorisee(PrepPaieActionRegler,
                         "Votre groupe d'utilisateurs n'a pas le droit de régler les salaires."))
        return;
    // Unlocked slips are sent too and counted in the question, which warns that they are ignored.
    // Sorting them out is left to paie_regler.
    const QList<TGUID> ids = FichesSelectionnees(true);
    if (ids.isEmpty()) {
        Prompts::ShowInformation(
            PrepPaieU("Aucune fiche de paye à régler : préparez et verrouillez la paie du mois."));
        return;
    }
    // The index is checked against FModesRegl because it is used below to fetch the id; -1 stands
    // for no choice.
    const int mode = FcbModeRegl->ItemIndex();
    if (mode < 0 || mode >= FModesRegl.size()) {
        Prompts::ShowInformation(PrepPaieU("Choisissez le mode de règlement des salaires."));
        return;
    }
    if (FedDateRegl->IsNull()) {
        Prompts::ShowInformation(PrepPaieU("Saisissez la date du règlement."));
        return;
    }
    // Held in a variable so that the date shown in the question is the very one sent to the
    // server.
    const TDateTime jour = FedDateRegl->Date();
    if (!PrepPaieOui(
            PrepPaieU(
                "Régler %1 fiche(s) de paye par « %2 » le %3 ?\r\nChaque fiche verrouillée reçoit un "
                "règlement employé pour son reste à payer, après imputation FIFO des acomptes antérieurs et "
                "du mois (le surplus éventuel est automatiquement reporté sur le mois suivant). Les fiches "
                "non verrouillées sont ignorées.")
                .arg(ids.size())
                .arg(FcbModeRegl->ItemText(mode),
                     DateTime::ToQDate(jour).toString(QStringLiteral("dd/MM/yyyy")))))
        return;
    // Adds up the amounts returned by the server for the title of the report. Rows of 50000, null
    // and 42000 give 92000, and all three appear in the lines.
    double total = 0;
    QStringList lignes;
    try {
        auto q = TKvPgSql::CreateWrite(QString::fromLatin1(PrepPaieSqlRegler), true);
        PrepPaieIds(*q, ids);
        q->ParamByName(QStringLiteral("reglement"))->SetAsGuid(FModesRegl.at(mode));
        q->ParamByName(QStringLiteral("date"))->SetAsDate(jour);
        q->Execute();
        for (; !q->Eof(); q->Next()) {
            if (!q->AsIsNull(QStringLiteral("montant")))
                total += q->AsFloat64(QStringLiteral("montant"));
            lignes << q->AsString(QStringLiteral("nom")) + QStringLiteral(" : ") +
                          q->AsString(QStringLiteral("message"));
        }
    } catch (const std::exception &e) {
        PrepPaieErreur(e, "TFrKvPaiePreparation.ReglerClick");
        return;
    }
    // Reloaded before the report, so the paid and remaining columns already take the new payments
    // into account.
    ApresAction();
    AfficherCompteRendu(
        PrepPaieU("Règlement des salaires : %1 versé(s).").arg(FormatFloat(QStringLiteral(",0.00"), total)),
        lignes);
}

void TFrKvPaiePreparation::AcompteClick() {
    if (!ActionAutorisee(PrepPaieActionAcompte,
                         "Votre groupe d'utilisateurs n'a pas le droit de verser des acomptes."))
        return;
    TKv7PgSqlGridView *v = view();
    // An advance goes to the employee of the focused row; the selection and the "Tout le mois" box
    // play no part. The row number is kept and used for the id and the name, before any reload can
    // change it.
    const int ligne = v->DataController()->FocusedRecordIndex();
    if (ligne < 0) {
        Prompts::ShowInformation(PrepPaieU("Sélectionnez le salarié bénéficiaire de l'acompte."));
        return;
    }
    // The employee's id is used rather than the slip's, so an advance can be paid to someone who
    // has no slip for the month.
    const TGUID employe = v->GetGuidByColName(QStringLiteral("EMPLOYE_ID"), ligne);
    if (employe.IsEmpty())
        return;
    const int mode = FcbModeRegl->ItemIndex();
    if (mode < 0 || mode >= FModesRegl.size()) {
        Prompts::ShowInformation(PrepPaieU("Choisissez le mode de règlement de l'acompte."));
        return;
    }
    if (FedDateRegl->IsNull()) {
        Prompts::ShowInformation(PrepPaieU("Saisissez la date de l'acompte."));
        return;
    }
    TGridDataController *dc = v->DataController();
    // Trimmed because a missing first name would leave a space at the end.
    const QString nom =
        (dc->Value(ligne, v->ColByName(QStringLiteral("NOM"))->Index()).toString() + QLatin1Char(' ') +
         dc->Value(ligne, v->ColByName(QStringLiteral("PRENOM"))->Index()).toString())
            .trimmed();
    // One empty value for each of the two prompts, in the same order: index 0 is the amount, index
    // 1 the note.
    QStringList valeurs{QString(), QString()};
    if (!Prompts::InputForm(
            PrepPaieU("Verser un acompte sur salaire — ") + nom,
            {QStringLiteral("Montant de l'acompte (DA)"), QStringLiteral("Observation (facultatif)")},
            valeurs))
        return;
    // A text that cannot be read as a number gives no value, and zero or a negative amount is
    // refused as well. The user then has to start the command again, as the form is not reopened.
    const std::optional<double> montant = SaisiePaie::LireDecimal(valeurs.value(0));
    if (!montant || *montant <= 0) {
        Prompts::ShowWarning(PrepPaieU("Saisissez un montant d'acompte strictement positif."));
        return;
    }
    try {
        auto q = TKvPgSql::CreateWrite(QString::fromLatin1(PrepPaieSqlAcompte), true);
        q->ParamByName(QStringLiteral("employe"))->SetAsGuid(employe);
        q->ParamByName(QStringLiteral("reglement"))->SetAsGuid(FModesRegl.at(mode));
        q->ParamByName(QStringLiteral("date"))->SetAsDate(FedDateRegl->Date());
        q->ParamByName(QStringLiteral("montant"))->SetAsFloat(*montant);
        // The note is optional, and spaces alone are sent as an empty text.
        q->ParamByName(QStringLiteral("observation"))->SetAsString(valeurs.value(1).trimmed());
        q->Execute();
        q->Close();
    } catch (const std::exception &e) {
        PrepPaieErreur(e, "TFrKvPaiePreparation.AcompteClick");
        return;
    }
    // The grid is reloaded before the confirmation, so the advances column is up to date when the
    // message appears.
    ApresAction();
    Prompts::ShowInformation(
        PrepPaieU("Acompte de %1 DA enregistré pour %2 (%3). Il sera imputé automatiquement en FIFO sur la "
                  "prochaine paie (avec report automatique de l'excédent éventuel sur le mois suivant).")
            .arg(FormatFloat(QStringLiteral(",0.00"), *montant), nom, FcbModeRegl->ItemText(mode)));
}

// ---------------------------------------------------------------------------------------------
// Window

TFoKvPaiePreparation::TFoKvPaiePreparation(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QStringLiteral("Préparation de la paie"));
    resize(1240, 700);
    SetFormStyle(fsMDIChild);
}

TFrBaseFicheClass TFoKvPaiePreparation::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvPaiePreparation>();
}

// Order matters: the reads are sent before the base class goes on loading, and the results are
// handed to the frame afterwards. If a frame already exists nothing is read ahead, and if none
// results the answers are simply released here.
void TFoKvPaiePreparation::Loaded() {
    std::unique_ptr<TPaiePreparationAnticipee> anticipation;
    if (const auto *p = dynamic_cast<const TPaiePreparationInfoParams *>(Xinfo()); p && !GetFrame())
        anticipation = TFrKvPaiePreparation::Anticiper(*p);
    TFoBase::Loaded();
    // Passing null is fine, as SetAnticipation accepts it and the frame then reads its filters
    // itself.
    if (auto *f = dynamic_cast<TFrKvPaiePreparation *>(GetFrame()))
        f->SetAnticipation(std::move(anticipation));
}

void TFoKvPaiePreparation::FormCreate() {
    TFoBase::FormCreate();
    // The validate button has a use only when the window was opened as a dialog. The focus then
    // goes to the grid, so the keyboard works on the list at once.
    ItmValider()->SetVisible(IsModal());
    if (TFrKvPaiePreparation *f = Frame())
        f->view()->setFocus();
}

namespace {
// A namespace-level object whose constructor runs at program start, which registers the window
// with its parameter class under this identifier. Code that opens the window by the identifier
// depends on it, so it must not change.
const TInscription gInscriptionPaiePreparation([] {
    InscrireFenetre("{6BC81C4E-1E07-44DB-AF4B-6F11F912BC57}", FormeClasseOf<TFoKvPaiePreparation>(),
                    InfoParamsClassOf<TPaiePreparationInfoParams>(), true);
});
} // namespace
