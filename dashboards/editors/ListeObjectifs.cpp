/*
 * Lets the user enter sales objectives per store and salesman in a grid of twelve months and a
 * yearly total, for one indicator and one year. A month's edit recomputes the total, a total's
 * edit is spread over the months, and either one records the row's number in FModifiees.
 * SauverFiche sends those rows as one JSON document, and both a reload and a close go through it
 * first. FSourceCourante, FMesureCourante and FAnneeCourante describe what the grid holds, not
 * what the controls show, so a save that follows a change of indicator still goes to the former
 * one.
 */
#include "dashboards/editors/ListeObjectifs.h"

#include "dashboards/engine/TdbSources.h"
#include "dashboards/render/TdbIndicateur.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/DataChgGuard.h"
#include "framework/Formes.h"
#include "kit/ColonnesListe.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/JsonFull.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"

#include <QtCore/QDate>
#include <QtWidgets/QLabel>
#include <cmath>

namespace {

// The row key is the md5 of the text in ligne, whose 32 hexadecimal digits cast to a uuid, so the
// same ligne gives the same id at each load. The three pieces are the three lines handed to
// SetSQL.
const char *const SqlGrilleObjectifs[] = {
    "SELECT CAST(md5(ligne) AS uuid) AS id, mag_id, commercial_id, magasin, commercial, m01, m02, m03, m04, "
    "m05, m06, m07, m08, m09,",
    "m10, m11, m12, total", "FROM public.tdb_objectifs_grille(:source, :mesure, CAST(:annee AS integer))"};
// An empty :mag becomes NULL before the cast, because casting an empty string to uuid would raise
// an error.
const QString SqlSaisonnaliteObjectifs =
    QStringLiteral("SELECT mois, poids\r\n"
                   "FROM public.tdb_objectifs_saisonnalite(:source, :mesure, CAST(:annee AS integer), "
                   "CAST(NULLIF(:mag, '') AS uuid))");
const QString SqlEnregistrerObjectifs =
    QStringLiteral("SELECT public.tdb_objectifs_enregistrer(CAST(:p AS jsonb))");

const char *const AideObjectifs =
    "Un mois vide n'a pas d'objectif. Saisir le total de l'année le répartit sur les mois. Les tableaux de "
    "bord prennent l'objectif de tous les magasins, sinon la somme des magasins, des commerciaux, puis des "
    "magasins par commercial ; une période en cours compte au prorata des jours. Fermer la fenêtre, "
    "Actualiser ou changer d'indicateur enregistre la saisie.";
const char *const MoisObjectifs[] = {"Janv.", "Févr.", "Mars",  "Avr.", "Mai",  "Juin",
                                     "Juil.", "Août",  "Sept.", "Oct.", "Nov.", "Déc."};

// The id of a store or salesman as the dossier's functions take it: lower case, no braces; empty
// for none.
QString IdTexteObjectifs(const TGUID &AId) {
    // Empty text rather than a string of zeros: the JSON then leaves the key out, and the
    // seasonality query turns it into NULL.
    if (AId.IsEmpty())
        return QString();
    // GUIDToString wraps the 36 characters in braces; mid drops the first and the last of the 38.
    QString t = GUIDToString(AId).toLower();
    return t.mid(1, t.size() - 2);
}

int64_t UnitesObjectifs(double AValeur) {
    return int64_t(std::llround(AValeur * 10000.0));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The spread

std::optional<double> ValeurObjectif(const QVariant &AValeur) {
    // An empty cell gives nullopt, which the rest of the code keeps distinct from an objective of
    // 0.
    if (!AValeur.isValid() || AValeur.isNull())
        return std::nullopt;
    if (AValeur.typeId() == QMetaType::QString) {
        QString t = AValeur.toString().trimmed();
        if (t.isEmpty())
            return std::nullopt;
        // Text typed with a decimal comma is read as well: "1250,5" gives 1250.5. Text that still
        // isn't a number, such as one with a space between its digits, counts as no value.
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double d = t.toDouble(&ok);
        return ok ? std::optional<double>(d) : std::nullopt;
    }
    bool ok = false;
    const double d = AValeur.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

// Adds the months that have a value. Twelve empty months give nullopt and so an empty total, while
// a single month at 0 gives a total of 0.
std::optional<double> TotalObjectifs(const TMoisObjectifs &AMois) {
    std::optional<double> total;
    int64_t unites = 0;
    for (const std::optional<double> &m : AMois)
        if (m) {
            unites += UnitesObjectifs(*m);
            // Only marks that at least one month is filled; the real sum replaces it after the
            // loop.
            total = 0.0;
        }
    if (total)
        total = double(unites) / 10000.0;
    return total;
}

// Rounds to the hundredth, with exact halves going to the even one: 0.125 gives 12.5 hundredths
// and so 0.12, while 0.375 gives 37.5 and so 0.38. Taking the floor first makes the parity test
// work for negative amounts too: -0.125 has a floor of -13, which is odd, and gives -0.12.
double ArrondiObjectif(double AValeur) {
    const double centiemes = AValeur * 100.0;
    const double bas = std::floor(centiemes);
    const double reste = centiemes - bas;
    double r;
    // A half up to the binary noise of the product is a half: it goes to the even hundredth.
    if (std::fabs(reste - 0.5) < 1e-7)
        r = std::fmod(bas, 2.0) == 0.0 ? bas : bas + 1.0;
    else
        r = std::round(centiemes);
    return r / 100.0;
}

// Turns the months already entered into weights and returns their sum in ten-thousandths. Empty,
// zero and negative months weigh nothing, so a result below 1 tells the caller that the row gives
// no proportions to follow.
int64_t PoidsObjectifs(const TMoisObjectifs &AMois, std::array<double, 12> &APoids) {
    int64_t somme = 0;
    for (std::size_t i = 0; i < 12; ++i) {
        APoids[i] = AMois[i] && *AMois[i] > 0 ? *AMois[i] : 0.0;
        somme += UnitesObjectifs(APoids[i]);
    }
    return somme;
}

// Shares ATotal in proportion to the weights. ASomme must be the sum of the weights in
// ten-thousandths and must not be zero, since it is the divisor; RepartirTotal ensures this with
// its equal-parts fallback.
TMoisObjectifs RepartirObjectifs(double ATotal, const std::array<double, 12> &APoids, int64_t ASomme) {
    TMoisObjectifs mois;
    int64_t cumul = 0;
    for (std::size_t i = 0; i < 11; ++i) {
        const double v = ArrondiObjectif(ATotal * double(UnitesObjectifs(APoids[i])) / double(ASomme));
        mois[i] = v;
        cumul += UnitesObjectifs(v);
    }
    // December takes what the eleven rounded months leave, so the rounding differences don't get
    // lost. With a total of 100 and equal weights, eleven months get 8.33, which makes 91.63, and
    // December gets 8.37.
    mois[11] = ArrondiObjectif(ATotal - double(cumul) / 10000.0);
    return mois;
}

// ---------------------------------------------------------------------------------------------
// Design

TFrKvListeObjectifs::TFrKvListeObjectifs(QWidget *aOwner)
    : TFrBasekvSqlGrid(aOwner, InfoParamsClassOf<TListeObjectifsInfoParams>()) {
    // Objectives belong to a year, not to an exercise nor a period.
    FSansPeriode = true;
    TKv7PgSqlGridView *v = view();
    using enum TColonneListe::TVue;
    using K = TGridEditorKind;
    // The two id columns stay hidden but have to be in the grid: saving and the seasonality query
    // read the store and the salesman of a row from them.
    CreerColonnesListe(v, {
                              {"ID", "Identifiant", Jamais, K::Text, 0},
                              {"MAG_ID", "Magasin (id)", Jamais, K::Text, 0},
                              {"COMMERCIAL_ID", "Commercial (id)", Jamais, K::Text, 0},
                              {"MAGASIN", "Magasin", Montree, K::Text, 180},
                              {"COMMERCIAL", "Commercial", Montree, K::Text, 160},
                          });
    // The number is padded to two digits, as in M03, to match the fields m01 to m12 of the query;
    // ColonneMois builds the same name to find the column again.
    for (int m = 1; m <= 12; ++m) {
        TGridColumn *c = v->CreateColumn();
        c->SetName(v->objectName() + QStringLiteral("M%1").arg(m, 2, 10, QLatin1Char('0')));
        c->SetCaption(QString::fromUtf8(MoisObjectifs[m - 1]));
        c->SetEditorKind(K::Calc);
        c->SetWidth(90);
    }
    TGridColumn *total = v->CreateColumn();
    total->SetName(v->objectName() + QStringLiteral("TOTAL"));
    total->SetCaption(QStringLiteral("Total année"));
    total->SetEditorKind(K::Calc);
    total->SetWidth(110);
    total->SetHeaderHint(QStringLiteral("Saisir le total le répartit sur les mois : au prorata des mois déjà "
                                        "saisis, sinon selon l'année précédente, sinon à parts égales"));
    // The thirteenth turn handles the total, which is editable like the months and has the same
    // format.
    for (int m = 1; m <= 13; ++m) {
        TGridColumn *c = m <= 12 ? ColonneMois(m) : total;
        c->SetAlignment(TGridAlign::Right);
        c->SetDisplayFormat(QStringLiteral("#,0.00"));
        c->SetEditing(true);
    }
    // The rows come from the query, and the user can only change their cells. FModifiees relies on
    // this, as it refers to rows by record number.
    TGridOptionsData &d = v->OptionsData();
    d.Editing = true;
    d.Appending = false;
    d.Inserting = false;
    d.Deleting = false;
    TGridOptionsSelection &s = v->OptionsSelection();
    s.CellSelect = true;
    s.CellMultiSelect = false;
    s.MultiSelect = false;
    s.CheckBoxIndicator = false;
    s.CheckBoxDataRows = s.CheckBoxGroupRows = s.CheckBoxColumnHeader = false;
    // an entry grid: its lines stay in the dossier's order, never grouped
    v->OptionsView().GroupByBox = false;
    v->OptionsCustomize().ColumnGrouping = false;
    v->OptionsBehavior().GoToNextCellOnEnter = true;
    v->OptionsBehavior().FocusCellOnCycle = true;
    v->OptionsChanged();
    v->SetSQL({QString::fromUtf8(SqlGrilleObjectifs[0]), QString::fromUtf8(SqlGrilleObjectifs[1]),
               QString::fromUtf8(SqlGrilleObjectifs[2])});
    // One line a store and salesman: no document dates to sort on.
    for (const char *n : {"tridatecreation", "trierdatemodif"})
        if (TBarItem *b = dxBarManager()->ItemByName(QLatin1String(n)))
            b->SetVisible(ivNever);

    // The indicator, the year and the help line above the grid.
    TLayoutGroup *groupe = GrpRoot()->AddGroup(QStringLiteral("grpObjectifs"), QString(), 0);
    groupe->SetShowCaption(false);
    groupe->SetShowBorder(false);
    groupe->SetDirection(ldHorizontal);
    groupe->SetWrap(true);
    FCbIndicateur = new TKvComboBox;
    FCbIndicateur->setObjectName(QStringLiteral("CbIndicateur"));
    FCbIndicateur->setMaxVisibleItems(12);
    FCbIndicateur->setFixedWidth(300);
    FCbIndicateur->setToolTip(QStringLiteral("Mesure d'un indicateur du catalogue qui accepte un objectif"));
    groupe->AddItem(QStringLiteral("itmCbIndicateur"), FCbIndicateur, QStringLiteral("Indicateur"))
        ->SetHint(FCbIndicateur->toolTip());
    FEdAnnee = new TKvSpinEdit;
    FEdAnnee->setObjectName(QStringLiteral("EdAnnee"));
    FEdAnnee->setDecimals(0);
    FEdAnnee->setRange(2000, 2100);
    // The year is read once typed, not at each digit.
    FEdAnnee->setKeyboardTracking(false);
    FEdAnnee->setToolTip(QStringLiteral("Année des objectifs"));
    groupe->AddItem(QStringLiteral("itmEdAnnee"), FEdAnnee, QStringLiteral("Année"))
        ->SetHint(FEdAnnee->toolTip());
    FLblAide = new QLabel(QString::fromUtf8(AideObjectifs));
    FLblAide->setObjectName(QStringLiteral("LblAide"));
    FLblAide->setWordWrap(true);
    TLayoutItem *aide = groupe->AddItem(QStringLiteral("itmLblAide"), FLblAide);
    aide->SetShowCaption(false);
    // the help takes what the line leaves, wrapping within the window
    aide->SetAlignHorz(ahClient);

    // The handlers are attached last, so setting up the controls above, such as limiting the
    // year's range, can't start a load on a frame that is still being built.
    FCbIndicateur->OnEditValueChanged = [this](QObject *) { TraiterAction([this] { ParametreModifie(); }); };
    FEdAnnee->OnEditValueChanged = [this](QObject *) { TraiterAction([this] { ParametreModifie(); }); };
    v->OnEditValueChanged = [this](TGridTableView *, TGridColumn *AColumn, int ARecord, const QVariant &) {
        TraiterAction([&] { viewEditValueChanged(AColumn, ARecord); });
    };
}

TFrKvListeObjectifs::~TFrKvListeObjectifs() = default;

TGridColumn *TFrKvListeObjectifs::ColonneMois(int AMois) const {
    return view()->ColByName(QStringLiteral("M%1").arg(AMois, 2, 10, QLatin1Char('0')));
}

// ---------------------------------------------------------------------------------------------
// Opening and loading

void TFrKvListeObjectifs::CreateFrame() {
    TFrBasekvSqlGrid::CreateFrame();
    TKv7PgSqlGridView *v = view();
    v->SetKeyFieldName(QStringLiteral("id"));
    FitemKey = v->ColByName(QStringLiteral("ID"));
    // The indicator list and the year must be filled before Actualiser, which reads them to know
    // what to load. FChargement makes ParametreModifie ignore the changes made here, so there is
    // one load, the explicit one after the block.
    FPremiereActualisation = true;
    {
        FChargement = true;
        const TDataChgGuard garde(CompteurDataChg());
        FEdAnnee->setValue(QDate::currentDate().year());
        RemplirIndicateurs();
        FChargement = false;
    }
    Actualiser(InfoParams()->Id());
}

// Offers each measure that a source of the catalogue lists as accepting an objective. FSources,
// FMesures and the items of the combo box go together by position: item i stands for FSources[i]
// and FMesures[i].
void TFrKvListeObjectifs::RemplirIndicateurs() {
    FSources.clear();
    FMesures.clear();
    FCbIndicateur->BeginUpdate();
    FCbIndicateur->ClearItems();
    for (const TTdbSource &s : ChargerSources())
        for (const QString &m : s.Objectifs) {
            TTdbColonne c;
            // A name that matches no column of its source is skipped before anything is added,
            // which keeps the three lists aligned.
            if (!s.Colonne(m, c))
                continue;
            FSources << s.Code;
            FMesures << c.Nom;
            FCbIndicateur->AddItem(s.Titre + QStringLiteral(" — ") + c.Titre);
        }
    FCbIndicateur->SetItemIndex(FSources.isEmpty() ? -1 : 0);
    FCbIndicateur->EndUpdate();
}

// Puts the controls back on the indicator and year of the grid after a failed save. Without
// FChargement, setting them would call Actualiser again, which would retry the failing save.
void TFrKvListeObjectifs::RemettreParametres() {
    FChargement = true;
    const TDataChgGuard garde(CompteurDataChg());
    int index = -1;
    for (int i = 0; i < FSources.size(); ++i)
        if (FSources.at(i) == FSourceCourante && FMesures.at(i) == FMesureCourante) {
            index = i;
            break;
        }
    FCbIndicateur->SetItemIndex(index);
    // The year is left alone as long as no load has set a valid one.
    if (FAnneeCourante >= 2000)
        FEdAnnee->setValue(FAnneeCourante);
    FChargement = false;
}

// The query takes its parameters from the current fields rather than from the controls, so the
// rows loaded and the document saved later refer to the same indicator and year.
void TFrKvListeObjectifs::LoadParams() {
    view()->NeedParam([this](TKvPgSql &q) {
        q.ParamByName(QStringLiteral("source"))->SetAsString(FSourceCourante);
        q.ParamByName(QStringLiteral("mesure"))->SetAsString(FMesureCourante);
        q.ParamByName(QStringLiteral("annee"))->SetAsInteger(FAnneeCourante);
    });
}

// Saves pending input, then adopts the indicator and year of the controls, then reloads. The save
// has to come first because DocumentEnregistrement uses the current fields, which the lines below
// overwrite.
void TFrKvListeObjectifs::Actualiser(const TGUID &AId) {
    InfoParams()->flgError = false;
    if (!SauverFiche()) {
        // The grid keeps its input and the controls show again what the grid holds, so that
        // later edits are never sent under another indicator or year.
        RemettreParametres();
        return;
    }
    const int i = FCbIndicateur->ItemIndex();
    // The index is -1 when the catalogue offers no indicator. The source then stays empty, which
    // makes SauverFiche return without writing.
    const bool avecIndicateur = i >= 0 && i < FSources.size();
    FSourceCourante = avecIndicateur ? FSources.at(i) : QString();
    FMesureCourante = avecIndicateur ? FMesures.at(i) : QString();
    const int annee = int(std::lround(FEdAnnee->value()));
    FAnneeCourante = annee >= 2000 && annee <= 2100 ? annee : QDate::currentDate().year();
    SetTitleForm(QStringLiteral("Objectifs ") + QString::number(FAnneeCourante));
    if (!avecIndicateur) {
        FLblAide->setText(
            QStringLiteral("Aucun indicateur du catalogue n'accepte d'objectif dans ce dossier."));
        return;
    }
    // Restores the help text, which the message about a missing indicator may have replaced.
    FLblAide->setText(QString::fromUtf8(AideObjectifs));
    TEtapesRemplissage etapes;
    etapes.Avant = [this] { LoadParams(); };
    etapes.Apres = [this] {
        // The record numbers pointed to the rows of the former fill and mean nothing for the new
        // ones.
        FModifiees.clear();
        SetModifiedByUser(false);
    };
    etapes.Echec = [](const std::exception &e) {
        QString court, detail;
        SeparerMessageErreur(MessageException(e), court, detail);
        Prompts::ShowWarning(QStringLiteral("Les objectifs ne peuvent pas être lus :\r\n") + court);
    };
    RemplirGrille(AId, QStringLiteral("TFrKvListeObjectifs"), etapes);
}

void TFrKvListeObjectifs::ParametreModifie() {
    if (FChargement)
        return;
    Actualiser(TGUID::Empty());
}

// ---------------------------------------------------------------------------------------------
// Input

TMoisObjectifs TFrKvListeObjectifs::MoisLigne(int ARecord) const {
    TMoisObjectifs mois;
    TGridDataController *dc = view()->DataController();
    for (int m = 1; m <= 12; ++m)
        mois[std::size_t(m - 1)] = ValeurObjectif(dc->Value(ARecord, ColonneMois(m)->Index()));
    return mois;
}

// Writes all twelve months, an empty one as a null cell. It doesn't set FCalcul itself: the caller
// does, so that these writes aren't taken for input.
void TFrKvListeObjectifs::EcrireMois(int ARecord, const TMoisObjectifs &AMois) {
    TGridDataController *dc = view()->DataController();
    for (int m = 1; m <= 12; ++m) {
        const std::optional<double> &v = AMois[std::size_t(m - 1)];
        dc->SetValue(ARecord, ColonneMois(m)->Index(), v ? QVariant(*v) : QVariant());
    }
}

// FCalcul keeps this write from being handled as a typed total, which would spread it over the
// months and overwrite them. The former value is restored rather than false, so a caller that had
// already set the flag keeps it.
void TFrKvListeObjectifs::EcrireTotal(int ARecord) {
    const std::optional<double> total = TotalObjectifs(MoisLigne(ARecord));
    const bool avant = FCalcul;
    FCalcul = true;
    view()->DataController()->SetValue(ARecord, view()->ColByName(QStringLiteral("TOTAL"))->Index(),
                                       total ? QVariant(*total) : QVariant());
    FCalcul = avant;
}

// Reads monthly weights from the database for the store of the row; the salesman plays no part.
// The caller must pass weights and a sum at zero, since months missing from the result are left as
// they are and the sum is added to.
void TFrKvListeObjectifs::PoidsAnneePrecedente(int ARecord, std::array<double, 12> &APoids, int64_t &ASomme) {
    try {
        std::unique_ptr<TKvPgSql> q = TKvPgSql::CreateRead(SqlSaisonnaliteObjectifs, true);
        q->ParamByName(QStringLiteral("source"))->SetAsString(FSourceCourante);
        q->ParamByName(QStringLiteral("mesure"))->SetAsString(FMesureCourante);
        q->ParamByName(QStringLiteral("annee"))->SetAsInteger(FAnneeCourante);
        q->ParamByName(QStringLiteral("mag"))
            ->SetAsString(IdTexteObjectifs(view()->GetGuidByColName(QStringLiteral("MAG_ID"), ARecord)));
        q->Execute();
        for (int i = 0; i < q->RecordCount(); ++i) {
            if (q->AsIsNull(0, i) || q->AsIsNull(1, i))
                continue;
            const int mois = q->AsInt32(0, i);
            // The month becomes an array index, so a number outside 1 to 12 must not get through.
            if (mois < 1 || mois > 12)
                continue;
            const double poids = q->AsFloat64(1, i);
            APoids[std::size_t(mois - 1)] = poids;
            ASomme += UnitesObjectifs(poids);
        }
        q->Close();
    } catch (const std::exception &e) {
        // A failure is logged without a message to the user: the total can still be spread, in
        // equal parts if no weight was read.
        ErrorSink::Journaliser(e, QStringLiteral("Objectifs : saisonnalite de l'annee precedente"));
    }
}

// Spreads the typed total by the first weights that add up to something: the months already in the
// row, then the seasonality from the database, then equal parts. With January at 100, February at
// 300 and a new total of 1200, the sum is 4000000 units and the months become 300 and 900; the
// empty months become 0.
void TFrKvListeObjectifs::RepartirTotal(int ARecord) {
    const bool avant = FCalcul;
    FCalcul = true;
    const std::optional<double> total = ValeurObjectif(
        view()->DataController()->Value(ARecord, view()->ColByName(QStringLiteral("TOTAL"))->Index()));
    // Clearing the total clears the twelve months as well.
    if (!total) {
        EcrireMois(ARecord, TMoisObjectifs());
        FCalcul = avant;
        return;
    }
    std::array<double, 12> poids{};
    int64_t somme = PoidsObjectifs(MoisLigne(ARecord), poids);
    if (somme < 1) {
        poids.fill(0.0);
        somme = 0;
        PoidsAnneePrecedente(ARecord, poids, somme);
    }
    if (somme < 1) {
        poids.fill(1.0);
        // Twelve weights of 1.0 at 10000 units each, the unit RepartirObjectifs expects for the
        // sum.
        somme = 120000;
    }
    EcrireMois(ARecord, RepartirObjectifs(*total, poids, somme));
    FCalcul = avant;
}

void TFrKvListeObjectifs::viewEditValueChanged(TGridColumn *AColumn, int ARecord) {
    // While FCalcul is set, the change comes from the code's own writes. Without this test a month
    // and the total would keep recomputing each other.
    if (FCalcul || ARecord < 0 || !AColumn)
        return;
    // The typed value has to reach the data controller first, because the calculations below read
    // the cells from there and not from the open editor.
    view()->CommitEdit();
    if (view()->NomChampColonne(AColumn).compare(QStringLiteral("total"), Qt::CaseInsensitive) == 0)
        RepartirTotal(ARecord);
    else
        EcrireTotal(ARecord);
    // A row edited several times is listed once, so the document carries it once, with the values
    // it has when saved.
    if (!FModifiees.contains(ARecord))
        FModifiees.append(ARecord);
    SetModifiedByUser(true);
}

// Rows waiting to be saved count as input in progress even when no cell is being edited.
bool TFrKvListeObjectifs::SaisieEnCours() {
    return TFrBasekvSqlGrid::SaisieEnCours() || !FModifiees.isEmpty();
}

// ---------------------------------------------------------------------------------------------
// Saving and closing

QString TFrKvListeObjectifs::DocumentEnregistrement() const {
    TJsonValue doc = TJsonValue::object();
    doc["source"] = Json::ToStd(FSourceCourante);
    doc["mesure"] = Json::ToStd(FMesureCourante);
    doc["annee"] = FAnneeCourante;
    TJsonValue lignes = TJsonValue::array();
    TKv7PgSqlGridView *v = view();
    const int n = v->DataController()->RecordCount();
    for (int r : FModifiees) {
        // A record number beyond the current rows is skipped rather than read.
        if (r < 0 || r >= n)
            continue;
        TJsonValue l = TJsonValue::object();
        const QString mag = IdTexteObjectifs(v->GetGuidByColName(QStringLiteral("MAG_ID"), r));
        const QString commercial = IdTexteObjectifs(v->GetGuidByColName(QStringLiteral("COMMERCIAL_ID"), r));
        // A row without a store or without a salesman leaves the key out instead of sending an
        // empty text.
        if (!mag.isEmpty())
            l["mag_id"] = Json::ToStd(mag);
        if (!commercial.isEmpty())
            l["commercial_id"] = Json::ToStd(commercial);
        // The array has twelve entries in month order, with null for an empty month, so that
        // position gives the month: January at 100 and nothing else gives 100 followed by eleven
        // nulls. The total is not sent.
        TJsonValue valeurs = TJsonValue::array();
        for (const std::optional<double> &m : MoisLigne(r))
            valeurs.push_back(m ? TJsonValue(*m) : TJsonValue(nullptr));
        l["valeurs"] = valeurs;
        lignes.push_back(l);
    }
    doc["lignes"] = lignes;
    return Json::Dump(doc, -1, true);
}

// Sends the modified rows in one call and returns false if it fails. With no modified row or no
// indicator there is nothing to write, and it succeeds without touching the database.
bool TFrKvListeObjectifs::SauverFiche() {
    // Closes the cell still being typed, so that its value is taken into account before FModifiees
    // is tested.
    view()->CommitEdit();
    if (FModifiees.isEmpty() || FSourceCourante.isEmpty()) {
        SetModifiedByUser(false);
        return true;
    }
    try {
        std::unique_ptr<TKvPgSql> q = TKvPgSql::CreateWrite(SqlEnregistrerObjectifs, true);
        q->ParamByName(QStringLiteral("p"))->SetAsString(DocumentEnregistrement());
        q->Execute();
        q->Close();
    } catch (const std::exception &e) {
        // FModifiees is kept on failure, so the next save sends the same rows again. Actualiser
        // and BoutonCancel reset flgError before each attempt.
        InfoParams()->flgError = true;
        ErrorSink::Journaliser(e, QStringLiteral("TFrKvListeObjectifs.SauverFiche"));
        QString court, detail;
        SeparerMessageErreur(MessageException(e), court, detail);
        Prompts::ShowWarning(QStringLiteral("Les objectifs ne sont pas enregistrés :\r\n") + court);
        return false;
    }
    FModifiees.clear();
    SetModifiedByUser(false);
    return true;
}

// Closing saves the input too, so this button doesn't discard anything. If the save fails, caNone
// keeps the window open with what was typed.
void TFrKvListeObjectifs::BoutonCancel(TCloseAction &Action) {
    InfoParams()->flgError = false;
    if (!SauverFiche()) {
        Action = caNone;
        return;
    }
    // A modal window is only hidden, its data left open; otherwise the window is freed and its
    // data is closed first.
    Action = FlgModale ? caHide : caFree;
    if (Action == caFree)
        FermerDonnees();
}

// ---------------------------------------------------------------------------------------------
// The window

TFoKvListeObjectifs::TFoKvListeObjectifs(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QStringLiteral("Objectifs"));
    resize(1120, 640);
}

TFrBaseFicheClass TFoKvListeObjectifs::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvListeObjectifs>();
}

// Null as long as the window has no frame, or if its frame is of another type.
TFrKvListeObjectifs *TFoKvListeObjectifs::FrameObjectifs() const {
    return dynamic_cast<TFrKvListeObjectifs *>(FFrame);
}

// Null if the window obtained is not of this type, so callers must test the result.
TFoKvListeObjectifs *OuvrirListeObjectifs() {
    return dynamic_cast<TFoKvListeObjectifs *>(Formes().execute(FormeClasseOf<TFoKvListeObjectifs>()));
}

namespace {
// Runs during static initialisation and ties the identifier to the window class and its parameter
// class.
const TInscription gInscriptionListeObjectifs([] {
    InscrireFenetre("{3E96EBC1-0817-4ECA-B9AC-07015BD13E47}", FormeClasseOf<TFoKvListeObjectifs>(),
                    InfoParamsClassOf<TListeObjectifsInfoParams>());
});
} // namespace
