/*
 * Shows one row of leave counters per employee as of a chosen day, and closes the leave period of
 * one employer. The filter editors are copied into the info parameters, which are turned into one
 * JSON text and bound to the list query, so the parameters stand between the screen and the
 * database. Refreshes pass through Actualiser, which does nothing while the parameters' flgError
 * is set; choosing a filter clears it. FMajFiltres keeps the editors quiet while the code itself
 * fills them. The closing works on the same parameters, asks for a ceiling and a confirmation,
 * then writes and refreshes the list.
 */
#include "payroll/run/ListeConges.h"

#include "data/KvNotifications.h"
#include "data/KvPgErreurUtilisateur.h"
#include "data/KvPgJsonParams.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "data/KvPgText.h"
#include "framework/Formes.h"
#include "kit/ColonnesListe.h"
#include "kit/Kv7PgSqlGridView.h"
#include "payroll/employees/FoFicheEmploye.h"
#include "payroll/logic/SaisiePaie.h"
#include "payroll/run/FiltresPaie.h"
#include "platform/DateTime.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/FormatFloat.h"
#include "platform/FormatSettings.h"
#include "platform/Inscription.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "shell/ActionsRegistry.h"

#include <QtCore/QDate>
#include <QtCore/QScopedValueRollback>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace {

// All the filters travel in one jsonb argument, so a new filter is added in ParametreListe and in
// the database function, not in this text.
const char *const CongesSqlListe = "SELECT * FROM rh_conges_soldes(:param::jsonb)";
// The closing is a function called through SELECT: it does its work and answers one row per
// employee for the final report. The casts give the parameters a type even when a null is bound,
// as happens for report_max when no ceiling was typed.
const char *const CongesSqlCloture =
    "SELECT employe_id, nom, solde_avant, reporte, perdu\n"
    "  FROM rh_conges_cloturer_periode(:employeur, CAST(:date_fin AS date), CAST(:report_max AS numeric), "
    ":observation)";
// Deleted employers are left out, so a saved filter that names one finds no item and falls back to
// "Tous les employeurs".
const char *const CongesSqlEmployeurs =
    "SELECT id, raisonsociale FROM employeur WHERE datesuppression IS NULL ORDER BY raisonsociale";
const char *const CongesSqlCategories = "SELECT id, categorie, nbhrtrav FROM catpersonel ORDER BY categorie";
// The catalogue action whose right governs the closing of a leave period.
const char *const CongesActionCloturer = "charges.conges-cloturer";

// The state codes in the order of the "Salariés" list, with their captions.
const char *const CongesEtats[][2] = {{"P", "Présents"}, {"S", "Sortis"}, {"T", "Tous"}};

// The literals hold accented letters in UTF-8; reading them as Latin-1 would garble the captions.
QString CongesU(const char *s) {
    return QString::fromUtf8(s);
}

QString CongesDateCourte(TDateTime ADate) {
    return PgText::FormatDateTimePattern(FormatSettings().ShortDateFormat, ADate);
}

// The object name is the part of the result other code can look up; the combo gets its place in
// the layout afterwards, from AjouterFiltrePaie.
TKvComboBox *CongesCombo(const char *ANom, int ALargeur) {
    auto *c = new TKvComboBox;
    c->setObjectName(QLatin1String(ANom));
    c->setMaxVisibleItems(20);
    c->setMinimumWidth(ALargeur);
    return c;
}

} // namespace

// Tells "nothing typed" from "zero typed", which the closing treats differently. Blanks only give
// a valid result without a value, "0" gives a valid 0, "12" a valid 12, and "-1" an invalid
// result.
TPlafondReport LirePlafondReport(const QString &ATexte) {
    const QString t = ATexte.trimmed();
    if (t.isEmpty())
        return {true, std::nullopt};
    const std::optional<double> v = SaisiePaie::LireDecimal(t);
    if (!v || *v < 0)
        return {};
    return {true, *v};
}

// ---------------------------------------------------------------------------------------------
// Parameters

TListeCongesInfoParams::TListeCongesInfoParams(IInfoParamsFrame *aFrame)
    : TBasekvSqlGridInfoParams(aFrame), Au(DateTime::Today()) {}

// The source may be another parameter class. The cast then gives null, only the base part is
// copied, and the filters here keep their values.
void TListeCongesInfoParams::assign(const TCustomInfoParams &info) {
    TBasekvSqlGridInfoParams::assign(info);
    if (const auto *p = dynamic_cast<const TListeCongesInfoParams *>(&info)) {
        Au = p->Au;
        Employeur = p->Employeur;
        Categorie = p->Categorie;
        Etat = p->Etat;
    }
}

// Names are compared in lower case, so "Au" and "au" set the same field. A QDate is converted,
// while any other value for the day is read as a number, as a TDateTime is. A name unknown here
// goes to the base class with its spelling untouched.
void TListeCongesInfoParams::SetChamp(const QString &ANom, const QVariant &AValeur) {
    const QString nom = ANom.toLower();
    if (nom == QLatin1String("au"))
        Au =
            AValeur.typeId() == QMetaType::QDate ? DateTime::FromQDate(AValeur.toDate()) : AValeur.toDouble();
    else if (nom == QLatin1String("employeur"))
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

TFrKvListeConges::TFrKvListeConges(QWidget *aOwner)
    : TFrBasekvSqlGrid(aOwner, InfoParamsClassOf<TListeCongesInfoParams>()) {
    // The reference day is the list's own filter: no exercise, session nor period of the list frame.
    FSansPeriode = true;
    // The key is the employee's id; the view uses it to tell the rows apart from one refresh to
    // the next.
    TKv7PgSqlGridView *v = view();
    v->SetKeyFieldName(QStringLiteral("id"));
    using enum TColonneListe::TVue;
    // The names must match the fields that rh_conges_soldes returns. ID and CODECLI_ID are there
    // for the code rather than the user: Actualiser reads the first to stay on the same row,
    // DossierClick reads the second to open the employee's file.
    CreerColonnesListe(v, {
                              {"ID", "Identifiant", Jamais, TGridEditorKind::Text, 0},
                              {"CODECLI_ID", "Tiers", Jamais, TGridEditorKind::Text, 0},
                              {"MATRICULE", "Matricule", Montree, TGridEditorKind::Text, 90},
                              {"NOM", "Nom", Montree, TGridEditorKind::Text, 150},
                              {"PRENOM", "Prénom", Montree, TGridEditorKind::Text, 130},
                              {"EMPLOYEUR", "Employeur", Montree, TGridEditorKind::Text, 150},
                              {"CATEGORIE", "Catégorie", Montree, TGridEditorKind::Text, 120},
                              {"DATEENTREE", "Entrée", Montree, TGridEditorKind::Date, 85},
                              {"DATESORTIE", "Sortie", Montree, TGridEditorKind::Date, 85},
                              {"PERIODE_CODE", "Période", Montree, TGridEditorKind::Text, 80},
                              {"PERIODE_DEBUT", "Début réf.", Cachee, TGridEditorKind::Date, 85},
                              {"PERIODE_FIN", "Fin réf.", Cachee, TGridEditorKind::Date, 85},
                              {"RELIQUAT", "Reliquat (j)", Montree, TGridEditorKind::Calc, 85},
                              {"ACQUIS_PERIODE", "Acquis pér. (j)", Montree, TGridEditorKind::Calc, 95},
                              {"PRIS_PERIODE", "Pris pér. (j)", Montree, TGridEditorKind::Calc, 85},
                              {"ACQUIS", "Acquis cum. (j)", Cachee, TGridEditorKind::Calc, 95},
                              {"AJUSTEMENTS", "Ajustements (j)", Montree, TGridEditorKind::Calc, 95},
                              {"PRIS", "Pris cum. (j)", Cachee, TGridEditorKind::Calc, 85},
                              {"SOLDE", "Solde (j)", Montree, TGridEditorKind::Calc, 80},
                          });
    for (const char *n :
         {"RELIQUAT", "ACQUIS_PERIODE", "PRIS_PERIODE", "ACQUIS", "AJUSTEMENTS", "PRIS", "SOLDE"}) {
        // The column is used without a null test, so each name in this loop must also stand in the
        // list above; rename both together.
        TGridColumn *c = v->ColByName(QLatin1String(n));
        c->SetAlignment(TGridAlign::Right);
        // At most two decimals and no trailing zeros: 12 stays 12 and 2.5 keeps its single
        // decimal, which suits half days.
        c->SetDisplayFormat(QStringLiteral("#,0.##"));
    }
    FitemKey = v->ColByName(QStringLiteral("ID"));
    GrilleEnLecture(v);

    TBarManager *bm = dxBarManager();
    // The bar may lack one of these items, hence the test before hiding it.
    for (const char *n : {"tridatecreation", "trierdatemodif"})
        if (TBarItem *b = bm->ItemByName(QLatin1String(n)))
            b->SetVisible(ivNever);

    // The filter row is taken from the base layout when it already has one, so that the editors do
    // not end up in a second row of the same name.
    TLayoutGroup *filtres = LayoutBase()->FindGroup(QStringLiteral("grpFiltres"));
    if (!filtres)
        filtres = GrpRoot()->AddLigne(QStringLiteral("grpFiltres"));
    FedAu = new TKvDateEdit;
    FedAu->setObjectName(QStringLiteral("edAu"));
    FedAu->setMinimumWidth(120);
    AjouterFiltrePaie(filtres, FedAu, QStringLiteral("Au"));
    FcbEmployeur = CongesCombo("cbEmployeur", 220);
    AjouterFiltrePaie(filtres, FcbEmployeur, QStringLiteral("Employeur"));
    FcbCategorie = CongesCombo("cbCategorie", 200);
    AjouterFiltrePaie(filtres, FcbCategorie, CongesU("Catégorie du personnel"));
    FcbEtat = CongesCombo("cbEtat", 120);
    // Items are added in the order of CongesEtats, so an item's index is also its index in that
    // table: 0 is "P", 1 is "S", 2 is "T". ChargerFiltres and LireFiltres both count on it.
    for (const auto &e : CongesEtats)
        FcbEtat->AddItem(CongesU(e[1]));
    AjouterFiltrePaie(filtres, FcbEtat, CongesU("Salariés"));
    // The handlers are set once the state items are in, so building that list starts no refresh.
    // The explicit list type is needed because the editors are of two classes with a common base.
    for (TCustomEdit *e : std::initializer_list<TCustomEdit *>{FedAu, FcbEmployeur, FcbCategorie, FcbEtat})
        e->OnEditValueChanged = [this](QObject *) { TraiterAction([this] { FiltreModifie(); }); };

    // Answers both the button and its layout item, because hiding a command is done on the item,
    // as CreateFrame does for the closing.
    auto bouton = [filtres](const char *ANom, const char *ATexte, const char *AAide) {
        auto *b = new QPushButton(CongesU(ATexte));
        b->setObjectName(QLatin1String(ANom));
        // In a dialog, Qt lets an auto-default button answer the Enter key; Enter typed in a
        // filter must not start a command.
        b->setAutoDefault(false);
        b->setMinimumWidth(130);
        b->setToolTip(CongesU(AAide));
        TLayoutItem *i = filtres->AddItem(QStringLiteral("itm") + QLatin1String(ANom), b);
        i->SetShowCaption(false);
        // The editors have their caption above them, so the buttons are set at the bottom to stand
        // level with the fields.
        i->SetAlignVert(avBottom);
        return std::pair{b, i};
    };
    FbtDossier = bouton("btDossier", "Ouvrir le dossier",
                        "Ouvre le dossier complet du salarié sélectionné (contrats, ajustements, prêts)")
                     .first;
    // Both halves of the pair are kept for this button only, since its visibility depends on the
    // user's rights.
    std::tie(FbtCloturerPeriode, FItmCloturer) =
        bouton("btCloturerPeriode", "Clôturer la période",
               "Fige les reports et pertes de droits à la fin de la période de référence des congés pour "
               "l'employeur sélectionné");
    connect(FbtDossier, &QPushButton::clicked, this, [this] { TraiterAction([this] { DossierClick(); }); });
    connect(FbtCloturerPeriode, &QPushButton::clicked, this,
            [this] { TraiterAction([this] { CloturerPeriodeClick(); }); });

    // This text only stands until the first refresh ends; after that the label shows either the
    // count of employees or the failure message.
    FlbEtat = new QLabel(CongesU("Congés"));
    FlbEtat->setObjectName(QStringLiteral("lbEtat"));
    FlbEtat->setWordWrap(true);
    GrpRoot()->AddItem(QStringLiteral("itmlbEtat"), FlbEtat)->SetShowCaption(false);
}

// ---------------------------------------------------------------------------------------------
// Opening and filters

void TFrKvListeConges::CreateFrame() {
    TFrBasekvSqlGrid::CreateFrame();
    TKv7PgSqlGridView *v = view();
    v->SetKeyFieldName(QStringLiteral("id"));
    FitemKey = v->ColByName(QStringLiteral("ID"));
    v->SetSQL({QString::fromLatin1(CongesSqlListe)});
    // The closing is offered to those who may close.
    FItmCloturer->SetVisible(RegistreActions().Autorisee(QLatin1String(CongesActionCloturer)));
    {
        // Without this flag, setting the day would fire FiltreModifie while the combos are still
        // empty, and LireFiltres would overwrite the saved employer with "all". The rollback
        // restores the flag even if a query throws.
        const QScopedValueRollback remplissage(FMajFiltres, true);
        ChargerFiltres();
    }
    FPremiereActualisation = true;
    Actualiser(TGUID::Empty());
}

// Goes from the parameters to the editors, then back through LireFiltres, so that the parameters
// end up holding just what the editors show. A saved employer that is no longer in the list thus
// becomes the empty GUID instead of filtering unseen.
void TFrKvListeConges::ChargerFiltres() {
    const TListeCongesInfoParams *p = GetInfoParams();
    FedAu->SetDate(p->Au);
    // A dossier's single employer is not chosen by itself: only a saved or given filter names it.
    RemplirComboFiltre(FcbEmployeur, FEmployeurs, QStringLiteral("Tous les employeurs"), CongesSqlEmployeurs,
                       p->Employeur);
    RemplirComboFiltre(FcbCategorie, FCategories, CongesU("Toutes les catégories"), CongesSqlCategories,
                       p->Categorie);
    // An unknown state code leaves the index at 0, so the list falls back to the employees
    // present.
    int etat = 0;
    for (int i = 0; i < 3; ++i)
        if (p->Etat == QLatin1String(CongesEtats[i][0]))
            etat = i;
    FcbEtat->SetItemIndex(etat);
    LireFiltres();
}

// Goes from the editors to the parameters. Only the whole part of the day is compared: if Au is
// 45000.75 and the editor gives 45000, the day is the same and Au keeps its .75; if the editor
// gives 45001, Au is replaced.
void TFrKvListeConges::LireFiltres() {
    TListeCongesInfoParams *p = GetInfoParams();
    // The day itself, not the first of its month; a time given with it is kept.
    if (FedAu->IsNull())
        p->Au = DateTime::Today();
    else if (int64_t(FedAu->Date()) != int64_t(p->Au))
        p->Au = FedAu->Date();
    // Item 0 is "all" and -1 means no selection, so real rows start at 1; anything outside the
    // list also gives the empty GUID, that is, no filter.
    const int e = FcbEmployeur->ItemIndex();
    p->Employeur = e >= 1 && e < FEmployeurs.size() ? FEmployeurs.at(e) : TGUID::Empty();
    const int c = FcbCategorie->ItemIndex();
    p->Categorie = c >= 1 && c < FCategories.size() ? FCategories.at(c) : TGUID::Empty();
    const int s = FcbEtat->ItemIndex();
    p->Etat = s >= 0 && s < 3 ? QLatin1String(CongesEtats[s][0]) : QStringLiteral("P");
}

// Changes made by the code itself are ignored, whether flagged by FMajFiltres or by the base
// class's data-change state. The error flag must be cleared before Actualiser, which would
// otherwise return at once.
void TFrKvListeConges::FiltreModifie() {
    if (FMajFiltres || flgDataChg())
        return;
    LireFiltres();
    // A refresh that failed once would otherwise leave the list empty for the window's life: a new
    // choice of filters is a new request.
    GetInfoParams()->flgError = false;
    Actualiser(TGUID::Empty());
}

// The same calls save and restore, depending on ARestore, and each field takes back the value it
// is given. The reference day is not among them, so it is not remembered here as a filter.
void TFrKvListeConges::StockerFiltres(bool ARestore) {
    TFrBasekvSqlGrid::StockerFiltres(ARestore);
    TListeCongesInfoParams *p = GetInfoParams();
    p->Employeur = FiltreListeGuid(QStringLiteral("Employeur"), p->Employeur, ARestore);
    p->Categorie = FiltreListeGuid(QStringLiteral("Categorie"), p->Categorie, ARestore);
    p->Etat = FiltreListeTexte(QStringLiteral("Etat"), p->Etat, ARestore);
    // A blank stored state matches no code, so the default is put back.
    if (ARestore && p->Etat.trimmed().isEmpty())
        p->Etat = QStringLiteral("P");
}

// The key names are a contract with rh_conges_soldes: a key renamed on one side only would no
// longer reach its filter. The method is static and depends on AInfo alone, so the text can be
// built without a window.
QString TFrKvListeConges::ParametreListe(const TListeCongesInfoParams &AInfo) {
    TKvPgJsonParams json;
    json.Add(QStringLiteral("date"), AInfo.Au, false);
    json.Add(QStringLiteral("employeur"), AInfo.Employeur);
    json.Add(QStringLiteral("categorie"), AInfo.Categorie);
    json.Add(QStringLiteral("etat"), AInfo.Etat);
    return json.ToJson();
}

// The view gets a callback rather than a value, so the JSON is built from the parameters as they
// stand when the query asks for them.
void TFrKvListeConges::LoadParams() {
    view()->NeedParam([this](TKvPgSql &q) {
        q.ParamByName(QStringLiteral("param"))->SetAsString(ParametreListe(*GetInfoParams()));
    });
}

// ---------------------------------------------------------------------------------------------
// Refresh

void TFrKvListeConges::Actualiser(const TGUID &AId) {
    // After a failure the flag stays set, so later refreshes do not bring up the same error box
    // again and again.
    if (GetInfoParams()->flgError)
        return;
    // The steps are handed over as callbacks. The text is built in Apres because the record count
    // only means something once the grid is filled.
    TEtapesRemplissage etapes;
    etapes.Avant = [this] { LoadParams(); };
    etapes.Apres = [this] {
        FlbEtat->setText(
            CongesU("%1 salarié(s) au %2. Période de référence annuelle paramétrée sur l'employeur "
                    "(1er juillet – 30 juin, plafond 30 j/an par défaut), avec déduction des "
                    "absences suspendant les congés et report des clôtures précédentes.")
                .arg(view()->DataController()->RecordCount())
                .arg(CongesDateCourte(GetInfoParams()->Au)));
    };
    etapes.Echec = EchecListePaie(this, FlbEtat, QStringLiteral("TFrKvListeConges.Actualiser"));
    // With no id given, the focused row's id is taken before the grid is refilled, so the user
    // stays on the same employee.
    RemplirGrilleAuRetour(AId.IsEmpty() ? GuidFocus(QStringLiteral("ID")) : AId,
                          QStringLiteral("TFrKvListeConges"), etapes);
}

void TFrKvListeConges::InscrireNotifications() {
    SubscribeEvents(this, THookRefreshWindow(this, &TFrBaseFiche::RecevoirEvenements),
                    GetInfoParams()->TypeOper().value_or(0), TGUID::Empty(), {3});
}

void TFrKvListeConges::AppliquerLectureSeule(bool) {
    // The counters are never edited, whatever the rights.
    GrilleEnLecture(view());
}

// A modal window is only hidden and its data stay open; a non-modal one is freed, and its data are
// closed first.
void TFrKvListeConges::BoutonCancel(TCloseAction &Action) {
    Action = FlgModale ? caHide : caFree;
    if (Action == caFree)
        FermerDonnees();
}

// ---------------------------------------------------------------------------------------------
// Files and closing

bool TFrKvListeConges::OuvrirEnregistrement(int) {
    // Opens the file whatever the button, and answers true even when no row is focused.
    DossierClick();
    return true;
}

// An empty GUID means that no row is focused or that the employee has no such link, and nothing
// happens. The list is refreshed only when the file answers true, and the empty id keeps the focus
// on the same employee.
void TFrKvListeConges::DossierClick() {
    const TGUID tiers = GuidFocus(QStringLiteral("CODECLI_ID"));
    if (tiers.IsEmpty())
        return;
    if (FicheEmployeTiers(tiers))
        Actualiser(TGUID::Empty());
}

// Runs as a chain of checks, each of which can stop it before the write: right, employer, form,
// ceiling, confirmation. The right is tested here as well as in CreateFrame, because this public
// method can be called without the button.
void TFrKvListeConges::CloturerPeriodeClick() {
    if (!RegistreActions().Autorisee(QLatin1String(CongesActionCloturer))) {
        Prompts::ShowWarning(
            CongesU("Votre groupe d'utilisateurs n'a pas le droit de clôturer les périodes de congés."));
        return;
    }
    // Reads the editors again so that the closing applies to the employer and day now on screen.
    LireFiltres();
    TListeCongesInfoParams *p = GetInfoParams();
    if (p->Employeur.IsEmpty()) {
        Prompts::ShowInformation(
            CongesU("Sélectionnez d'abord un employeur dans le filtre avant de clôturer sa "
                    "période de référence des congés."));
        return;
    }
    const QString employeur = FcbEmployeur->Text();
    const QString au = CongesDateCourte(p->Au);
    // The list carries the starting values in and the typed ones out, in the order of the
    // captions: 0 is the ceiling, 1 the observation.
    QStringList valeurs{QString(), CongesU("Clôture annuelle au ") + au};
    if (!Prompts::InputForm(
            CongesU("Clôturer la période de référence des congés — ") + employeur,
            {CongesU("Plafond de report max en jours (vide = paramètre employeur ou illimité)"),
             QStringLiteral("Observation")},
            valeurs))
        return;
    const TPlafondReport plafond = LirePlafondReport(valeurs.value(0));
    if (!plafond.Valide) {
        Prompts::ShowWarning(
            CongesU("Le plafond de report doit être un nombre positif ou nul (ou laissé vide)."));
        return;
    }
    // Passing both texts to a single arg call replaces them in one pass, so an employer's name
    // that happens to contain "%2" is left as it is.
    if (Prompts::Confirm(CongesU("Clôturer la période de référence des congés de %1 contenant le %2 ?\r\nLes "
                                 "soldes reportés et les éventuels jours perdus seront figés pour tous les "
                                 "salariés de cet employeur.")
                             .arg(employeur, au)) != TPromptResult::Yes)
        return;

    QStringList lignes;
    try {
        auto q = TKvPgSql::CreateWrite(QString::fromLatin1(CongesSqlCloture), true);
        q->Prepare();
        q->ParamByName(QStringLiteral("employeur"))->SetAsGuid(p->Employeur);
        // The day sent is the one of the filter, which the confirmation presents as a day within
        // the period.
        q->ParamByName(QStringLiteral("date_fin"))->SetAsDate(p->Au);
        // Null and 0 are different orders: null says that no ceiling was typed, whereas 0 is sent
        // as a real ceiling of zero days.
        if (plafond.Valeur)
            q->ParamByName(QStringLiteral("report_max"))->SetAsDouble(*plafond.Valeur);
        else
            q->ParamByName(QStringLiteral("report_max"))->SetNull();
        q->ParamByName(QStringLiteral("observation"))->SetAsString(valeurs.value(1).trimmed());
        q->Execute();
        const QString jours = QStringLiteral("0.##");
        // The rows are read inside the try block, so an error while reading them is logged and
        // shown like a refusal of the closing itself.
        for (; !q->Eof(); q->Next())
            lignes << CongesU("%1 : solde %2 j -> reporté %3 j, perdu %4 j")
                          .arg(q->AsString(QStringLiteral("nom")),
                               FormatFloat(jours, q->AsNumeric(QStringLiteral("solde_avant"))),
                               FormatFloat(jours, q->AsNumeric(QStringLiteral("reporte"))),
                               FormatFloat(jours, q->AsNumeric(QStringLiteral("perdu"))));
    } catch (const std::exception &e) {
        // A refusal of the dossier is its sentence alone; the log keeps the server's whole text.
        ErrorSink::Journaliser(e, QStringLiteral("TFrKvListeConges.CloturerPeriodeClick"));
        Prompts::ShowError(MessageUtilisateur(e));
        return;
    }
    Actualiser(TGUID::Empty());
    // No row is not a failure: the function ran without an error and had no employee to report.
    if (lignes.isEmpty()) {
        Prompts::ShowInformation(CongesU("Période clôturée (aucun salarié actif sur la période)."));
        return;
    }
    QString texte = CongesU("Période de congés clôturée :\r\n");
    for (const QString &l : lignes)
        texte += l + QStringLiteral("\r\n");
    Prompts::ShowInformation(texte);
}

// ---------------------------------------------------------------------------------------------
// Window

TFoKvListeConges::TFoKvListeConges(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(CongesU("Congés du personnel"));
    resize(1180, 680);
    SetFormStyle(fsMDIChild);
}

TFrBaseFicheClass TFoKvListeConges::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvListeConges>();
}

void TFoKvListeConges::FormCreate() {
    TFoBase::FormCreate();
    // The validation button only makes sense when a caller waits for an answer, that is, in a
    // modal window.
    ItmValider()->SetVisible(IsModal());
    // Frame() is a dynamic cast and can give null, hence the test. The focus goes to the grid so
    // that the keyboard works on the rows at once.
    if (TFrKvListeConges *f = Frame())
        f->view()->setFocus();
}

namespace {
// The constructor of this constant does the registration during static initialisation. The
// identifier is the key the window is registered under, so changing it cuts off whatever opens the
// window by it.
const TInscription gInscriptionListeConges([] {
    InscrireFenetre("{6B0D7C1E-2F43-4C8A-9E55-3A1D2B7C9F08}", FormeClasseOf<TFoKvListeConges>(),
                    InfoParamsClassOf<TListeCongesInfoParams>(), true);
});
} // namespace
