/*
 * Lists pay slip lines month by month for a range of months and, if chosen, one employer, and
 * opens or prints the slips behind them. The filter editors feed the info params, which are turned
 * into one JSON text, the sole parameter of the SQL function that fills the grid. A filter change
 * goes through FiltreModifie, LireFiltres and then Actualiser, so the params, not the editors, are
 * what a refresh reads. Two flags steer this: FMajFiltres silences the editors while code fills
 * them, and flgError stops refreshes after a failure. The last lines register the window with its
 * frame's params class.
 */
#include "payroll/run/PaieLivre.h"

#include "data/KvNotifications.h"
#include "data/KvPgErreurUtilisateur.h"
#include "data/KvPgJsonParams.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/Formes.h"
#include "framework/documents/Docs.h"
#include "kit/ColonnesListe.h"
#include "kit/Kv7PgSqlGridView.h"
#include "payroll/printouts/BulletinPaie.h"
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

#include <QtCore/QSet>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace {

// The placeholder's name is the one LoadParams looks up, so the two must change together. The cast
// lets the JSON be bound as a plain string.
const char *const LivrePaieSql = "SELECT * FROM paie_livre(:param::jsonb)";
// Deleted employers are left out of the choice. The two columns are read by position in
// ChargerFiltres: the id first, then the name.
const char *const LivrePaieSqlEmployeurs =
    "SELECT id, raisonsociale FROM employeur WHERE datesuppression IS NULL ORDER BY raisonsociale";

// The first day of the month of a date.
TDateTime LivrePaiePremierJour(TDateTime ADate) {
    // Going through QDate drops any time of day as well as the day: 17/03/2024 14:30 becomes
    // 01/03/2024 00:00. Both bounds of the list are kept in this form, so they can be compared
    // directly.
    const QDate d = DateTime::ToQDate(ADate);
    return DateTime::FromQDate(QDate(d.year(), d.month(), 1));
}

TDateTime LivrePaieMoisCourant() {
    return LivrePaiePremierJour(DateTime::Today());
}

// Shared by the month column and the status text, so that both write a month the same way,
// 01/03/2024 giving 03/2024.
QString LivrePaieMois(TDateTime ADate) {
    return DateTime::ToQDate(ADate).toString(QStringLiteral("MM/yyyy"));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Parameters

TPaieLivreInfoParams::TPaieLivreInfoParams(IInfoParamsFrame *aFrame)
    : TBasekvSqlGridInfoParams(aFrame), Du(LivrePaieMoisCourant()), Au(LivrePaieMoisCourant()) {}

// Params of another class still pass their base fields; the months and the employer are copied
// only when the source is of this class, and otherwise keep their present values.
void TPaieLivreInfoParams::assign(const TCustomInfoParams &info) {
    TBasekvSqlGridInfoParams::assign(info);
    if (const auto *p = dynamic_cast<const TPaieLivreInfoParams *>(&info)) {
        Du = p->Du;
        Au = p->Au;
        Employeur = p->Employeur;
    }
}

// Field names are matched without regard to case; a name not handled here goes to the base class
// as it was given.
void TPaieLivreInfoParams::SetChamp(const QString &ANom, const QVariant &AValeur) {
    const QString nom = ANom.toLower();
    const auto mois = [&AValeur] {
        // A month may arrive as a QDate or as the numeric form of TDateTime, and either is brought
        // back to the first of its month.
        return LivrePaiePremierJour(AValeur.typeId() == QMetaType::QDate
                                        ? DateTime::FromQDate(AValeur.toDate())
                                        : AValeur.toDouble());
    };
    // "mois" is a shortcut that sets both bounds: given 17/03/2024, Du and Au both become
    // 01/03/2024 and the list covers March alone.
    if (nom == QLatin1String("du"))
        Du = mois();
    else if (nom == QLatin1String("au"))
        Au = mois();
    else if (nom == QLatin1String("mois"))
        Du = Au = mois();
    else if (nom == QLatin1String("employeur"))
        Employeur = VarVersGuid(AValeur);
    else
        TBasekvSqlGridInfoParams::SetChamp(ANom, AValeur);
}

// ---------------------------------------------------------------------------------------------
// Design

TFrKvPaieLivre::TFrKvPaieLivre(QWidget *aOwner)
    : TFrBasekvSqlGrid(aOwner, InfoParamsClassOf<TPaieLivreInfoParams>()) {
    // The months are the list's own filters: no exercise, session nor period of the list frame.
    FSansPeriode = true;
    TKv7PgSqlGridView *v = view();
    v->SetKeyFieldName(QStringLiteral("id"));
    using enum TColonneListe::TVue;
    // The columns marked Jamais stay hidden but can still be read by name: ID identifies the line
    // when the focus is restored, and FACTURE_ID gives the slip to open or print. Removing them as
    // unused would break those actions.
    CreerColonnesListe(v, {
                              {"ID", "Ligne", Jamais, TGridEditorKind::Text, 0},
                              {"FACTURE_ID", "Fiche", Jamais, TGridEditorKind::Text, 0},
                              {"PERIODE", "Mois", Montree, TGridEditorKind::Date, 80},
                              {"MATRICULE", "Matricule", Montree, TGridEditorKind::Text, 90},
                              {"NOM", "Nom", Montree, TGridEditorKind::Text, 150},
                              {"PRENOM", "Prénom", Montree, TGridEditorKind::Text, 130},
                              {"NUMFACT", "N° de fiche", Montree, TGridEditorKind::Text, 100},
                              {"ORDRE", "Ordre", Jamais, TGridEditorKind::Text, 0},
                              {"CODE", "Code", Montree, TGridEditorKind::Text, 80},
                              {"RUBRIQUE", "Rubrique", Montree, TGridEditorKind::Text, 240},
                              {"NATURE", "Nature", Montree, TGridEditorKind::Text, 90},
                              {"NOMBRE", "Nombre", Montree, TGridEditorKind::Calc, 80},
                              {"BASE", "Base", Montree, TGridEditorKind::Calc, 110},
                              {"TAUX", "Taux (%)", Montree, TGridEditorKind::Calc, 80},
                              {"GAIN", "Gain", Montree, TGridEditorKind::Calc, 110},
                              {"RETENUE", "Retenue", Montree, TGridEditorKind::Calc, 110},
                              {"PATRONAL", "Part patronale", Montree, TGridEditorKind::Calc, 110},
                              {"VERROU", "Verrou", Jamais, TGridEditorKind::CheckBox, 0},
                          });
    // A slip's month, not its first day.
    v->ColByName(QStringLiteral("PERIODE"))
        ->SetOnGetDisplayText(
            [v](TGridColumn *c, int ARecord, QString &text) {
                // The text is replaced only for a value that converts to a non-zero number; an
                // empty or non-numeric cell keeps the text the grid had prepared.
                bool ok = false;
                const double d = v->DataController()->Value(ARecord, c->Index()).toDouble(&ok);
                if (ok && d != 0)
                    text = LivrePaieMois(d);
            },
            this);
    // Amounts get two fixed decimals, while quantities and rates show up to three and four
    // decimals and only those that are needed.
    for (const char *n : {"NOMBRE", "BASE", "TAUX", "GAIN", "RETENUE", "PATRONAL"}) {
        TGridColumn *c = v->ColByName(QLatin1String(n));
        c->SetAlignment(TGridAlign::Right);
        c->SetDisplayFormat(QLatin1String(n) == QLatin1String("NOMBRE") ? QStringLiteral("#,0.###")
                            : QLatin1String(n) == QLatin1String("TAUX") ? QStringLiteral(",0.####")
                                                                        : QStringLiteral("#,0.00"));
    }
    FitemKey = v->ColByName(QStringLiteral("ID"));
    GrilleEnLecture(v);

    TBarManager *bm = dxBarManager();
    // These two bar items are hidden if the inherited bar has them; a missing one is simply passed
    // over.
    for (const char *n : {"tridatecreation", "trierdatemodif"})
        if (TBarItem *b = bm->ItemByName(QLatin1String(n)))
            b->SetVisible(ivNever);

    // A filter group already present in the layout is reused, and one is created only when none is
    // found.
    TLayoutGroup *filtres = LayoutBase()->FindGroup(QStringLiteral("grpFiltres"));
    if (!filtres)
        filtres = GrpRoot()->AddLigne(QStringLiteral("grpFiltres"));
    // Each filter with its label above it: a column of two items.
    auto filtre = [filtres](QWidget *AEditeur, const char *ALegende) {
        // Every layout name is built from the editor's object name, which must therefore be set
        // before this call: edDu gives grpedDu, lbedDu, itmlbedDu and itmedDu.
        const QString nom = AEditeur->objectName();
        TLayoutGroup *g = filtres->AddGroup(QStringLiteral("grp") + nom);
        g->SetShowCaption(false);
        g->SetShowBorder(false);
        g->SetDirection(ldVertical);
        auto *l = new QLabel(QString::fromUtf8(ALegende));
        l->setObjectName(QStringLiteral("lb") + nom);
        g->AddItem(QStringLiteral("itmlb") + nom, l)->SetShowCaption(false);
        g->AddItem(QStringLiteral("itm") + nom, AEditeur)->SetShowCaption(false);
    };
    auto mois = [&filtre](const char *ANom, const char *ALegende) {
        auto *e = new TKvDateEdit;
        e->setObjectName(QLatin1String(ANom));
        e->SetDisplayFormat(QStringLiteral("MM/yyyy"));
        e->setMinimumWidth(110);
        filtre(e, ALegende);
        return e;
    };
    FedDu = mois("edDu", "Du mois");
    FedAu = mois("edAu", "Au mois");
    FcbEmployeur = new TKvComboBox;
    FcbEmployeur->setObjectName(QStringLiteral("cbEmployeur"));
    FcbEmployeur->setMaxVisibleItems(20);
    FcbEmployeur->setMinimumWidth(220);
    filtre(FcbEmployeur, "Employeur");
    // The editors also fire this when ChargerFiltres fills them, which is why FiltreModifie tests
    // FMajFiltres.
    for (TCustomEdit *e : std::initializer_list<TCustomEdit *>{FedDu, FedAu, FcbEmployeur})
        e->OnEditValueChanged = [this](QObject *) { TraiterAction([this] { FiltreModifie(); }); };
    auto bouton = [filtres](const char *ANom, const char *ATexte) {
        auto *b = new QPushButton(QString::fromUtf8(ATexte));
        b->setObjectName(QLatin1String(ANom));
        // Without this, Enter pressed in a filter could trigger the button when the frame is shown
        // in a dialog.
        b->setAutoDefault(false);
        b->setMinimumWidth(120);
        filtres->AddItem(QStringLiteral("itm") + QLatin1String(ANom), b)->SetShowCaption(false);
        return b;
    };
    FbtOuvrir = bouton("btOuvrir", "Ouvrir la fiche");
    FbtBulletins = bouton("btBulletins", "Bulletins");
    connect(FbtOuvrir, &QPushButton::clicked, this, [this] { TraiterAction([this] { OuvrirClick(); }); });
    connect(FbtBulletins, &QPushButton::clicked, this,
            [this] { TraiterAction([this] { BulletinsClick(); }); });

    // This text stands only until the first refresh, which replaces it with the range and line
    // count or with the error.
    FlbEtat = new QLabel(QStringLiteral("Livre de paie"));
    FlbEtat->setObjectName(QStringLiteral("lbEtat"));
    FlbEtat->setWordWrap(true);
    GrpRoot()->AddItem(QStringLiteral("itmlbEtat"), FlbEtat)->SetShowCaption(false);
}

// ---------------------------------------------------------------------------------------------
// Opening and filters

void TFrKvPaieLivre::CreateFrame() {
    TFrBasekvSqlGrid::CreateFrame();
    TKv7PgSqlGridView *v = view();
    v->SetKeyFieldName(QStringLiteral("id"));
    FitemKey = v->ColByName(QStringLiteral("ID"));
    v->SetSQL({QString::fromLatin1(LivrePaieSql)});
    // Setting the editors would otherwise start a refresh for each one, with the params half read.
    // The flag is lowered on the failure path too, or later filter changes would be ignored for
    // good.
    FMajFiltres = true;
    try {
        ChargerFiltres();
    } catch (...) {
        FMajFiltres = false;
        throw;
    }
    FMajFiltres = false;
    FPremiereActualisation = true;
    // The single opening refresh, run once the SQL text and all the filters are in place.
    Actualiser(TGUID::Empty());
}

void TFrKvPaieLivre::ChargerFiltres() {
    const TPaieLivreInfoParams *p = GetInfoParams();
    FedDu->SetDate(p->Du);
    FedAu->SetDate(p->Au);
    FEmployeurs.clear();
    FcbEmployeur->BeginUpdate();
    FcbEmployeur->ClearItems();
    // FEmployeurs runs parallel to the combo's items, position for position. Index 0 is the empty
    // id that stands for all employers, so both lists must be filled together and in the same
    // order.
    FEmployeurs << TGUID::Empty();
    FcbEmployeur->AddItem(QStringLiteral("Tous les employeurs"));
    {
        auto q = TKvPgSql::CreateRead(QString::fromLatin1(LivrePaieSqlEmployeurs), true);
        q->Execute();
        for (; !q->Eof(); q->Next()) {
            FEmployeurs << q->AsUuid(0);
            FcbEmployeur->AddItem(q->AsString(1));
        }
    }
    // A dossier's single employer is not chosen by itself: only a saved or given filter names it.
    const int i = p->Employeur.IsEmpty() ? 0 : int(FEmployeurs.indexOf(p->Employeur));
    // An employer no longer in the list, such as a deleted one, gives -1 and falls back to the
    // entry for all employers.
    FcbEmployeur->SetItemIndex(i < 0 ? 0 : i);
    FcbEmployeur->EndUpdate();
    // Reading the editors back aligns the params with what is displayed: months cut to their first
    // day, an inverted range corrected, an employer not found cleared.
    LireFiltres();
}

void TFrKvPaieLivre::LireFiltres() {
    TPaieLivreInfoParams *p = GetInfoParams();
    // An empty start means the current month, and an empty end means the start month. With 03/2024
    // and 01/2024 typed, Au is then raised to 03/2024.
    p->Du = LivrePaiePremierJour(FedDu->IsNull() ? DateTime::Today() : FedDu->Date());
    p->Au = FedAu->IsNull() ? p->Du : LivrePaiePremierJour(FedAu->Date());
    // An inverted range lists the first month alone; the editors keep what was typed.
    if (p->Du > p->Au)
        p->Au = p->Du;
    const int e = FcbEmployeur->ItemIndex();
    // Index 0 and -1 both give the empty id, meaning no employer filter; index 2 gives the second
    // employer read from the query.
    p->Employeur = e >= 1 && e < FEmployeurs.size() ? FEmployeurs.at(e) : TGUID::Empty();
}

void TFrKvPaieLivre::FiltreModifie() {
    // Nothing is done while the filters are being filled by code or while flgDataChg() reports
    // true.
    if (FMajFiltres || flgDataChg())
        return;
    LireFiltres();
    // Actualiser returns at once while this flag is up, so it has to be cleared first; changing a
    // filter is thus how the user retries after an error.
    GetInfoParams()->flgError = false;
    Actualiser(TGUID::Empty());
}

void TFrKvPaieLivre::StockerFiltres(bool ARestore) {
    TFrBasekvSqlGrid::StockerFiltres(ARestore);
    TPaieLivreInfoParams *p = GetInfoParams();
    // Only the employer is stored or restored here. The months are not, so without given values
    // they start from the current month set by the constructor.
    p->Employeur = FiltreListeGuid(QStringLiteral("Employeur"), p->Employeur, ARestore);
}

QString TFrKvPaieLivre::ParametreListe(const TPaieLivreInfoParams &AInfo) {
    // The keys are those the SQL function reads from its JSON argument. An empty employer id
    // stands for all of them.
    TKvPgJsonParams json;
    json.Add(QStringLiteral("employeur"), AInfo.Employeur);
    json.Add(QStringLiteral("du"), AInfo.Du, false);
    json.Add(QStringLiteral("au"), AInfo.Au, false);
    return json.ToJson();
}

void TFrKvPaieLivre::LoadParams() {
    // The callback looks up the params when it runs, not when it is registered, so it sends the
    // filters as they are at that moment.
    view()->NeedParam([this](TKvPgSql &q) {
        q.ParamByName(QStringLiteral("param"))->SetAsString(ParametreListe(*GetInfoParams()));
    });
}

// ---------------------------------------------------------------------------------------------
// Refresh

void TFrKvPaieLivre::Actualiser(const TGUID &AId) {
    // After a failure, further refreshes do nothing until the flag is cleared, which avoids
    // repeating the same query and the same message.
    if (GetInfoParams()->flgError)
        return;
    TEtapesRemplissage etapes;
    etapes.Avant = [this] { LoadParams(); };
    etapes.Apres = [this] {
        // The two months are substituted in one call and the count in the next, which fills the
        // remaining %3. The count comes from the grid, so this step has to follow the filling.
        const TPaieLivreInfoParams *p = GetInfoParams();
        FlbEtat->setText(
            QString::fromUtf8("Livre de paie de %1 à %2 : %3 ligne(s). Regroupez par salarié ou par "
                              "rubrique en faisant glisser l'en-tête d'une colonne.")
                .arg(LivrePaieMois(p->Du), LivrePaieMois(p->Au))
                .arg(view()->DataController()->RecordCount()));
    };
    etapes.Echec = [this](const std::exception &e) {
        TKv7PgSqlGridView *v = view();
        // Raised before anything else, so that a refresh requested during the rest of this step
        // returns at once.
        GetInfoParams()->flgError = true;
        JournaliserEchec(QStringLiteral("TFrKvPaieLivre.Actualiser"), [v] { v->CloseSql(); });
        FlbEtat->setText(MessageUtilisateur(e));
        ErrorSink::Journaliser(e, QStringLiteral("TFrKvPaieLivre.Actualiser"));
        Prompts::ShowError(MessageUtilisateur(e));
    };
    // With no id given, the line focused now is the one to find again after the refill, so a
    // filter change keeps the user's place if that line is still listed.
    RemplirGrilleAuRetour(AId.IsEmpty() ? GuidFocus(QStringLiteral("ID")) : AId,
                          QStringLiteral("TFrKvPaieLivre"), etapes);
}

void TFrKvPaieLivre::InscrireNotifications() {
    SubscribeEvents(this, THookRefreshWindow(this, &TFrBaseFiche::RecevoirEvenements),
                    GetInfoParams()->TypeOper().value_or(0), TGUID::Empty(), {6});
}

// The argument is ignored: the list is read-only whatever the frame's state, since its lines are
// only consulted here.
void TFrKvPaieLivre::AppliquerLectureSeule(bool) {
    GrilleEnLecture(view());
}

void TFrKvPaieLivre::BoutonCancel(TCloseAction &Action) {
    // A modal window is only hidden, so it still exists when control returns to its caller;
    // otherwise it is freed, and its data is closed first.
    Action = FlgModale ? caHide : caFree;
    if (Action == caFree)
        FermerDonnees();
}

// ---------------------------------------------------------------------------------------------
// Slips

bool TFrKvPaieLivre::OuvrirEnregistrement(int AButton) {
    // Only the left button opens the slip, but the result is true for any button.
    if (AButton == Qt::LeftButton)
        OuvrirClick();
    return true;
}

void TFrKvPaieLivre::OuvrirClick() {
    // The line's own id would not do: many lines belong to one slip, and the document to open is
    // that slip. With no slip id under the focus, the click does nothing.
    const TGUID fiche = GuidFocus(QStringLiteral("FACTURE_ID"));
    if (fiche.IsEmpty())
        return;
    try {
        OpenDocument(fiche);
    } catch (const std::exception &e) {
        ErrorSink::Journaliser(e, QStringLiteral("TFrKvPaieLivre.OuvrirClick"));
        Prompts::ShowError(MessageUtilisateur(e));
    }
}

QList<TGUID> TFrKvPaieLivre::FichesDeLaListe() const {
    // A slip has one line per item, so its id recurs down the list. The set drops the repeats and
    // the list keeps the order of first appearance: A, A, B, A gives A, B. Records without a slip
    // id are skipped.
    QList<TGUID> r;
    QSet<TGUID> vues;
    TKv7PgSqlGridView *v = const_cast<TFrKvPaieLivre *>(this)->view();
    const int n = v->DataController()->RecordCount();
    for (int i = 0; i < n; ++i) {
        const TGUID g = v->GetGuidByColName(QStringLiteral("FACTURE_ID"), i);
        if (!g.IsEmpty() && !vues.contains(g)) {
            vues.insert(g);
            r << g;
        }
    }
    return r;
}

void TFrKvPaieLivre::BulletinsClick() {
    // Printing takes in every slip in the list, not just the focused one; an empty list ends with
    // a message and prints nothing.
    const QList<TGUID> fiches = FichesDeLaListe();
    if (fiches.isEmpty()) {
        Prompts::ShowInformation(QStringLiteral("Aucune fiche de paye sur la période."));
        return;
    }
    try {
        ImprimerBulletins(fiches, this);
    } catch (const std::exception &e) {
        ErrorSink::Journaliser(e, QStringLiteral("TFrKvPaieLivre.BulletinsClick"));
        Prompts::ShowError(MessageUtilisateur(e));
    }
}

// ---------------------------------------------------------------------------------------------
// Window

TFoKvPaieLivre::TFoKvPaieLivre(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QStringLiteral("Livre de paie"));
    resize(1240, 700);
    SetFormStyle(fsMDIChild);
}

TFrBaseFicheClass TFoKvPaieLivre::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvPaieLivre>();
}

void TFoKvPaieLivre::FormCreate() {
    TFoBase::FormCreate();
    // The validation item is of use only when the window is opened modally, so it is hidden in the
    // ordinary child window.
    ItmValider()->SetVisible(IsModal());
    if (TFrKvPaieLivre *f = Frame())
        f->view()->setFocus();
}

namespace {
// The registration runs during static initialisation, as the program loads, so no other code has
// to call it. The identifier is the key under which the window is registered and must stay
// unchanged for whatever refers to it.
const TInscription gInscriptionPaieLivre([] {
    InscrireFenetre("{BA33921C-879B-471D-8F60-F752BB916BED}", FormeClasseOf<TFoKvPaieLivre>(),
                    InfoParamsClassOf<TPaieLivreInfoParams>(), true);
});
} // namespace
