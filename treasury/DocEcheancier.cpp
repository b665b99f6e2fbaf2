/*
 * Edits a document's payment schedule: the instalments live in an in-memory grid and reach the
 * database when the document is saved. LierEntete loads the payment modes, then the source
 * document with its amount due, then the stored instalments. User edits and the generation command
 * go through the same loop: LireEcheances turns the grid into TEcheance rows, EcheancierCalcul
 * works on them, and EcrireEcheances puts them back. The change counter read by flgDataChg
 * separates the program's own writes from the user's, so handlers skip the former. UpdateListDoc
 * compares the grid with the stored rows to delete, update or insert, and UpdateDoc then reloads
 * the grid.
 */
#include "treasury/DocEcheancier.h"

#include "data/KvPgDataBase.h"
#include "data/KvPgDataSet.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/DataChgGuard.h"
#include "framework/documents/CatFactureInfo.h"
#include "framework/documents/Docs.h"
#include "framework/documents/ModuleFacture.h"
#include "kit/Kv7EditMontant.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/FormatFloat.h"
#include "platform/Inscription.h"
#include "platform/JsonFull.h"
#include "platform/dataset/DataSet.h"
#include "platform/editors/Editors.h"
#include "platform/editors/NumberEdit.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridMemorySource.h"
#include "platform/grid/GridTableView.h"
#include "platform/layout/LayoutControl.h"

#include <QtCore/QSet>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <algorithm>
#include <tuple>

namespace {

// Every payment mode, with what the schedule needs of it in one read: the deferred mode is the
// first by name without treasury account, the default real mode the first by name with one.
const char *const SqlReglementsEch =
    "SELECT id, MODEREGLEMENT AS NOM, coalesce(nullif(libelle, ''), modereglement) AS libelle,\r\n"
    "       codecompte_id IS NOT NULL AS reel\r\n"
    "FROM REGLEMENT ORDER BY MODEREGLEMENT, id";

// The left joins keep an instalment that has no payment mode, or whose settlement document was
// deleted; in the second case numfact comes back null while codefactcolle_id still holds its id.
// The id breaks ties between equal order numbers, so the rows come in the same order at each load.
const char *const SqlEcheancesDoc =
    "select E.id, E.codefact_id, E.dateecheance, E.datepaiement, E.montantdu, E.modereglement,\r\n"
    "       E.codereglement_id, R.modereglement as catreglement, E.montantpaye, E.monaieversee,\r\n"
    "       E.monaierendue, E.nordre, E.codefactcolle_id, F.numfact\r\n"
    "from ECHEANCES E\r\n"
    "left join REGLEMENT R on R.id = E.codereglement_id\r\n"
    "left join FACTURE F on F.id = E.codefactcolle_id and F.datesuppression is null\r\n"
    "where E.codefact_id = :code and E.datesuppression is null\r\n"
    "order by E.nordre, E.id";

// A schedule can be linked to several source documents; the one shown on reopening is the oldest
// live link whose source is itself not deleted. The link id settles equal creation dates.
const char *const SqlSourceEcheancier =
    "select L.codefactcopie_id from LIENFACT L\r\n"
    "join FACTURE F on F.id = L.codefactcopie_id and F.datesuppression is null\r\n"
    "where L.codefactcolle_id = :code and L.datesuppression is null\r\n"
    "order by L.datecreation, L.id limit 1";

// ChargerDocumentSource reads these columns by position, so changing their order here means
// changing the indexes there.
const char *const SqlInfoSource = "select CF.categorie, F.datefact, F.numfact, F.ttc, F.montantpaye\r\n"
                                  "from FACTURE F left join CATFACTURE CF on CF.id = F.codecat_id\r\n"
                                  "where F.id = :code";

// UpdateListDoc compares these ids with the ids left in the grid to find the instalments the user
// removed.
const char *const SqlEcheancesStockees =
    "select id from ECHEANCES where codefact_id = :code and datesuppression is null";

// Deletion is a mark, not a removal. The test on datesuppression keeps the time of the first
// deletion if the row was already marked, and codefact_id limits the mark to this schedule's rows.
const char *const SqlSupprimerEcheance =
    "update ECHEANCES set datesuppression = CURRENT_TIMESTAMP\r\n"
    "where id = :id and codefact_id = :codefact_id and datesuppression is null";

// An instalment is only ever updated through its own schedule: an id read from an edited
// recovery copy cannot reach another schedule's row.
const char *const SqlModifierEcheance =
    "update ECHEANCES set dateecheance = :dateecheance, datepaiement = :datepaiement,\r\n"
    "  montantdu = :montantdu, modereglement = :modereglement, codereglement_id = :codereglement_id,\r\n"
    "  montantpaye = :montantpaye, monaieversee = :monaieversee, monaierendue = :monaierendue,\r\n"
    "  nordre = :nordre\r\n"
    "where id = :id and codefact_id = :codefact_id and datesuppression is null";

// No id is given, so a new instalment's id is known to the grid after UpdateDoc reloads it.
// Neither this statement nor the update writes codefactcolle_id: saving a schedule leaves the link
// to a settlement document as it is stored.
const char *const SqlAjouterEcheance =
    "insert into ECHEANCES (iduser_id, codefact_id, dateecheance, datepaiement, montantdu, modereglement,\r\n"
    "  codereglement_id, montantpaye, monaieversee, monaierendue, nordre)\r\n"
    "values (public.get_current_user_id(), :codefact_id, :dateecheance, :datepaiement, :montantdu,\r\n"
    "  :modereglement, :codereglement_id, :montantpaye, :monaieversee, :monaierendue, :nordre)";

// The period is copied from the schedule's own document, so nothing is inserted when that document
// does not exist. The "not exists" test makes repeated saves harmless: a live link between the
// same two documents is not added twice, while a deleted link can be made again.
const char *const SqlLienSource =
    "insert into LIENFACT (iduser_id, codeperiode_id, codefactcopie_id, codefactcolle_id)\r\n"
    "select public.get_current_user_id(), F.codeperiode_id, :copie::uuid, F.id\r\n"
    "from FACTURE F\r\n"
    "where F.id = :colle::uuid and not exists (select 1 from LIENFACT L\r\n"
    "  where L.codefactcopie_id = :copie::uuid and L.codefactcolle_id = F.id and L.datesuppression is null)";

// The kind of a column decides its editor, value type and alignment in the frame's constructor.
// Guid and Texte have no case of their own there and are held as plain strings.
enum class TGenreEch { Guid, Date, Montant, Texte, Mode, Bouton, Entier };

// One grid column: the field its name is built from, its heading, kind, visibility and width. The
// texts are UTF-8 and are decoded as such when the columns are made.
struct TColonneEch {
    const char *Champ;
    const char *Titre;
    TGenreEch Genre;
    bool Visible;
    int Largeur;
};

// In grid order; the names of the columns (view + field) are the keys of the recovery copy.
const TColonneEch ColonnesEch[] = {
    {"CODE", "Code", TGenreEch::Guid, false, 260},
    {"CODEFACT", "Codefact", TGenreEch::Guid, false, 260},
    {"DATEECHEANCE", "Date échéance", TGenreEch::Date, true, 150},
    {"MONTANTDU", "Montant dû", TGenreEch::Montant, true, 120},
    {"DATEPAIEMENT", "Date paiement", TGenreEch::Date, true, 150},
    {"MONTANTPAYE", "montant payé", TGenreEch::Montant, true, 120},
    {"CATREGLEMENT", "Cat règlement", TGenreEch::Mode, true, 140},
    {"MODEREGLEMENT", "Libellé règlement", TGenreEch::Texte, true, 160},
    {"MONAIEVERSEE", "monaie versée", TGenreEch::Montant, false, 110},
    {"MONAIERENDUE", "monaie rendu", TGenreEch::Montant, false, 110},
    {"NUMFACT", "Doc règlement", TGenreEch::Bouton, true, 130},
    {"NORDRE", "N° ordre", TGenreEch::Entier, true, 70},
    {"CODEFACTCOLLE", "Codefactcolle", TGenreEch::Guid, false, 260},
    {"CODEREGLEMENT", "Codereglement", TGenreEch::Guid, false, 260},
};

// These values are column indexes, so they must follow the order of ColonnesEch exactly:
// ceMontantDu is 3 because MONTANTDU is the fourth entry. A column inserted in one list and not in
// the other would make every later value be read from its neighbour.
enum TColEch {
    ceCode,
    ceCodeFact,
    ceDateEcheance,
    ceMontantDu,
    ceDatePaiement,
    ceMontantPaye,
    ceCatReglement,
    ceModeReglement,
    ceMonaieVersee,
    ceMonaieRendue,
    ceNumFact,
    ceNordre,
    ceCodeFactColle,
    ceCodeReglement,
};

// The rows of the grid: kept in memory, appended and deleted by the navigator.
class TSourceEcheances : public TGridMemorySource {
public:
    using TGridMemorySource::TGridMemorySource;
    // AppliquerLectureSeule turns this off with the cell editing, so the navigator cannot change
    // the number of rows of a read-only schedule.
    bool CanAppendDelete() const override { return FModifiable; }
    void AppendRecord() override {
        // The old count is the index of the new row: with 3 rows, the added one is row 3. It is
        // read before the count grows so that OnAjout can focus that row.
        const int n = GetRecordCount();
        SetRecordCount(n + 1);
        if (OnAjout)
            OnAjout(n);
    }
    void DeleteRecord(int ARecord) override {
        // The row is not removed here. The handler, SupprimerEcheance, first checks the read-only
        // state and then calls Retirer itself.
        if (OnSupprime)
            OnSupprime(ARecord);
    }
    // Removes one row, the following ones moving up.
    void Retirer(int ARecord, int AColonnes) {
        const int n = GetRecordCount();
        if (ARecord < 0 || ARecord >= n)
            return;
        // Shifts the values up, then drops the last row. With 4 rows and row 1 removed, row 2 is
        // copied to 1 and row 3 to 2, and the count becomes 3. For the last row the loop does
        // nothing and the count alone changes.
        for (int r = ARecord; r + 1 < n; ++r)
            for (int c = 0; c < AColonnes; ++c)
                SetValue(r, c, GetValue(r + 1, c));
        SetRecordCount(n - 1);
    }
    bool FModifiable = true;
    std::function<void(int)> OnAjout;
    std::function<void(int)> OnSupprime;
};

// An instalment that was not saved yet has an empty id and so gets an empty cell; UpdateListDoc
// later takes the empty id as the sign of a row to insert.
QVariant GuidCellule(const TGUID &AId) {
    return AId.IsEmpty() ? QVariant() : QVariant(GuidToText(AId));
}

// Zero or less means "no date" throughout this code, and shows as an empty cell instead of the
// calendar's origin.
QVariant DateCellule(TDateTime ADate) {
    return ADate > 0 ? QVariant(ADate) : QVariant();
}

// A cell may hold the number written by DateCellule or a QDateTime, and both give a TDateTime.
// Null, text that is not a number, and values of zero or less give 0, meaning no date.
TDateTime DateDeCellule(const QVariant &AValeur) {
    if (!AValeur.isValid() || AValeur.isNull())
        return 0;
    if (AValeur.typeId() == QMetaType::QDateTime)
        return DateTime::FromQDateTime(AValeur.toDateTime());
    bool ok = false;
    const double d = AValeur.toDouble(&ok);
    return ok && d > 0 ? d : 0;
}

// An empty cell stays distinct from a typed 0, which the calculations receive as different values.
// A text that does not convert to a number counts as empty.
std::optional<double> MontantCellule(const QVariant &AValeur) {
    if (!AValeur.isValid() || AValeur.isNull())
        return std::nullopt;
    bool ok = false;
    const double d = AValeur.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

QVariant CelluleMontant(const std::optional<double> &AMontant) {
    return AMontant ? QVariant(*AMontant) : QVariant();
}

// The unset date 0 is stored as null, so that a later load finds no date rather than a real day.
void LierDateEch(TKvPgSql &AQuery, const char *ANom, TDateTime ADate) {
    if (ADate > 0)
        AQuery.ParamByName(QLatin1String(ANom))->SetAsDateTime(ADate);
    else
        AQuery.ParamByName(QLatin1String(ANom))->SetNull();
}

// Binds what the insert and the update have in common, so both statements must use the same
// parameter names. The update's :id is left to the caller because the insert has no such
// parameter. Amounts that are unset are stored as 0, so an empty amount comes back as 0 after the
// reload.
void LierValeursEch(TKvPgSql &AQuery, const TEcheance &AEch, const TGUID &AEcheancier, int APosition) {
    AQuery.ParamByName(QStringLiteral("codefact_id"))->SetAsGuid(AEcheancier);
    LierDateEch(AQuery, "dateecheance", AEch.DateEcheance);
    LierDateEch(AQuery, "datepaiement", AEch.DatePaiement);
    AQuery.ParamByName(QStringLiteral("montantdu"))->SetAsDouble(AEch.MontantDu.value_or(0));
    AQuery.ParamByName(QStringLiteral("modereglement"))->SetAsString(AEch.ModeReglement);
    if (AEch.CodeReglement.IsEmpty())
        AQuery.ParamByName(QStringLiteral("codereglement_id"))->SetNull();
    else
        AQuery.ParamByName(QStringLiteral("codereglement_id"))->SetAsGuid(AEch.CodeReglement);
    AQuery.ParamByName(QStringLiteral("montantpaye"))->SetAsDouble(AEch.MontantPaye.value_or(0));
    AQuery.ParamByName(QStringLiteral("monaieversee"))->SetAsDouble(AEch.MonaieVersee.value_or(0));
    AQuery.ParamByName(QStringLiteral("monaierendue"))->SetAsDouble(AEch.MonaieRendue.value_or(0));
    // NordreSauve receives the row together with its 1-based position in the grid; the value it
    // returns is what is stored and what orders the rows at the next load.
    AQuery.ParamByName(QStringLiteral("nordre"))
        ->SetAsInteger(EcheancierCalcul::NordreSauve(AEch, APosition));
}

// The cast is unchecked: it holds because the constructor gives this view a TSourceEcheances.
// Installing another source on the view would require changing this function too.
TSourceEcheances *SourceEch(TGridTableView *AView) {
    return static_cast<TSourceEcheances *>(AView->DataController()->CustomDataSource());
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Frame

TFrDocEcheancier::TFrDocEcheancier(QWidget *AOwner) : TFrBaseDoc(AOwner) {
    // Moves an item made by the base frame into one of this frame's groups instead of creating a
    // second editor, so its binding is kept. The name must be that of an existing item, as the
    // result is used directly. Without a caption the item keeps its own.
    auto placer = [this](TLayoutGroup *AGroupe, const char *AItem, const char *ACaption = nullptr) {
        TLayoutItem *it = LayoutItem(QLatin1String(AItem));
        it->Parent()->MoveTo(it, AGroupe);
        if (ACaption)
            it->SetCaption(QString::fromUtf8(ACaption));
        return it;
    };

    // Header: the third party, the source document and the references.
    grpheader()->SetDirection(ldHorizontal);
    TLayoutGroup *tiers = grpheader()->AddGroup(QStringLiteral("grpTiersEch"), QStringLiteral("Tièrs"));
    tiers->SetDirection(ldVertical);
    TLayoutGroup *code = tiers->AddLigne(QStringLiteral("grpCodeTiersEch"));
    placer(code, "itmCodeclient", "Code tièrs");
    placer(code, "itmChoixRepresentant", "Choix rep");
    placer(tiers, "itmRaisonSociale", "Raison sociale");
    placer(tiers, "itmAdresse", "Adresse");
    TLayoutGroup *lie = grpheader()->AddGroup(QStringLiteral("grpDocLie"), QStringLiteral("Doc lié"));
    lie->SetDirection(ldVertical);
    const char *const titresSource[3][2] = {{"lblCatSource", "Catégorie du doc lié"},
                                            {"lblNumSource", "Numéro du doc lié"},
                                            {"lblDateSource", "Date du doc lié"}};
    // The order of the labels is fixed: 0 category, 1 number, 2 date. ChargerDocumentSource fills
    // them, and LibelleSource answers them, by these indexes.
    for (int i = 0; i < 3; ++i) {
        FSource[i] = new QLabel(this);
        FSource[i]->setObjectName(QLatin1String(titresSource[i][0]));
        lie->AddItem(QStringLiteral("itm") + QLatin1String(titresSource[i][0]), FSource[i],
                     QString::fromUtf8(titresSource[i][1]));
    }
    placer(lie, "itmDesignation", "Désignation");
    TLayoutGroup *refs = grpheader()->AddGroup(QStringLiteral("grpRefsEch"), QStringLiteral("Rèfs"));
    refs->SetDirection(ldVertical);
    for (const char *ref : {"itmref1", "itmRef2", "itmRef3", "itmRef4", "itmRef5"})
        placer(refs, ref);

    // Body: the schedule's number, date and generation settings, then the instalments.
    grpBody()->SetDirection(ldVertical);
    grpBody()->SetAlignVert(avClient);
    TLayoutGroup *params = grpBody()->AddLigne(QStringLiteral("grpParamsEch"));
    params->SetWrap(true);
    placer(params, "itmNumfact", "N°");
    placer(params, "itmDateOper", "Date");
    // Makes a whole-number editor bound to a header field, between 0 and 9999, and adds it to the
    // settings line.
    auto spin = [&](const char *ANom, const char *AChamp, const char *ACaption, const char *AHint) {
        auto *s = new TKvSpinEdit(this);
        s->setObjectName(QLatin1String(ANom));
        s->setDecimals(0);
        s->setRange(0, 9999);
        s->SetDataBinding(dsFacture(), QLatin1String(AChamp));
        s->setToolTip(QString::fromUtf8(AHint));
        // While flgDataChg is set the new value comes from the program, for example from a load,
        // and must not mark the document as modified.
        s->OnEditValueChanged = [this](QObject *) {
            if (!flgDataChg())
                SetModifiedByUser(true);
        };
        params->AddItem(QStringLiteral("itm") + QLatin1String(ANom), s, QString::fromUtf8(ACaption));
        return s;
    };
    // Changing the count or the period marks the document modified but leaves the instalments as
    // they are; the values are used at the next click on the generate button.
    spin("NBECHEANCES", "NBECHEANCES", "Nb échéances", "Nombre d'échances");
    spin("NBJOURSECH", "NBJOURSECH", "Période", "Période en jours de l'échéance");
    placer(params, "itmdelailivriason", "Nb éch.")
        ->Control()
        ->setToolTip(QStringLiteral("Nombre des périodes échéances"));
    FbtGenerer = new QPushButton(QStringLiteral("Générer"), this);
    FbtGenerer->setObjectName(QStringLiteral("btGenerer"));
    FbtGenerer->setToolTip(QStringLiteral("Gnénrer les périodes d'échéances"));
    connect(FbtGenerer, &QPushButton::clicked, this, [this] { TraiterAction([&] { btGenererClick(); }); });
    params->AddItem(QStringLiteral("itmbtGenerer"), FbtGenerer)->SetShowCaption(false);

    Fview = new TGridTableView(this);
    Fview->setObjectName(QStringLiteral("view"));
    TGridDataController *dc = Fview->DataController();
    for (const TColonneEch &c : ColonnesEch) {
        TGridColumn *col = Fview->CreateColumn();
        col->SetName(QStringLiteral("view") + QLatin1String(c.Champ));
        col->SetCaption(QString::fromUtf8(c.Titre));
        col->SetVisible(c.Visible);
        // A hidden column is also kept out of the column chooser, so the ids and change amounts
        // that travel with each row cannot be brought into view by the user.
        col->SetVisibleForCustomization(c.Visible);
        col->SetWidth(c.Largeur);
        switch (c.Genre) {
        case TGenreEch::Date:
            col->SetEditorKind(TGridEditorKind::Date);
            col->SetValueType(TGridValueType::DateTime);
            col->Properties().ShowTime = true;
            break;
        case TGenreEch::Montant:
            col->SetValueType(TGridValueType::Float);
            col->SetDisplayFormat(QStringLiteral("#,0.00"));
            col->SetAlignment(TGridAlign::Right);
            // Each amount column gets a footer sum, the hidden ones included. These sums belong to
            // the grid and are separate from the totals worked out by EcheancierCalcul.
            dc->FooterSummaryItems().push_back({col, TGridSummaryKind::Sum, QStringLiteral("#,0.00")});
            break;
        case TGenreEch::Mode:
            col->SetEditorKind(TGridEditorKind::ComboBox);
            col->SetValueType(TGridValueType::String);
            col->SetHeaderHint(QStringLiteral("Liste des modes de règlement"));
            break;
        case TGenreEch::Bouton:
            col->SetEditorKind(TGridEditorKind::Button);
            col->SetValueType(TGridValueType::String);
            col->Properties().OnButtonClick = [this](TGridColumn *, int ARecord, const QString &) {
                TraiterAction([&] { viewNUMFACTPropertiesButtonClick(ARecord); });
            };
            break;
        case TGenreEch::Entier:
            col->SetEditorKind(TGridEditorKind::Spin);
            col->SetValueType(TGridValueType::Integer);
            col->SetAlignment(TGridAlign::Right);
            break;
        default:
            col->SetValueType(TGridValueType::String);
        }
    }
    Fview->OptionsData().Editing = true;
    Fview->OptionsData().Appending = true;
    Fview->OptionsData().Inserting = false;
    Fview->OptionsData().Deleting = true;
    Fview->OptionsSelection().MultiSelect = true;
    Fview->OptionsSelection().CheckBoxIndicator = true;
    Fview->OptionsView().Footer = true;
    Fview->OptionsView().Indicator = true;
    Fview->OptionsView().GroupByBox = false;
    Fview->OptionsView().NoDataToDisplayInfoText = QStringLiteral("Pas de données à afficher");
    Fview->Navigator().Visible = true;
    Fview->Navigator().ConfirmDelete = true;
    Fview->Navigator().ButtonVisible[6] = false; // rows are appended, never inserted
    Fview->Navigator().InfoPanelVisible = true;
    Fview->Navigator().InfoPanelDisplayMask = QStringLiteral("[RecordIndex] / [RecordCount]");
    Fview->OptionsChanged();
    auto *source = new TSourceEcheances(Fview);
    dc->SetCustomDataSource(source);
    // A new row has no amounts yet, so adding it marks the document modified without asking for a
    // recalculation; that comes with the first cell edited.
    source->OnAjout = [this](int ARecord) {
        Fview->SetFocusedRecordIndex(ARecord);
        if (!flgDataChg())
            SetModifiedByUser(true);
    };
    source->OnSupprime = [this](int ARecord) { SupprimerEcheance(ARecord); };
    Fview->OnEditValueChanged = [this](TGridTableView *, TGridColumn *AColumn, int ARecord,
                                       const QVariant &) {
        // The payment mode has its own handler because choosing one also changes other cells of
        // the row. For the other columns the edited value is already in place and the amounts just
        // need to be worked out again.
        TraiterAction([&] {
            if (AColumn->Index() == ceCatReglement)
                viewCATREGLEMENTPropertiesEditValueChanged(ARecord);
            else
                viewEditValueChanged(AColumn, ARecord);
        });
    };
    TLayoutItem *grille = grpBody()->AddItem(QStringLiteral("itmview"), Fview);
    grille->SetAlignHorz(ahClient);
    grille->SetAlignVert(avClient);
    grille->SetShowCaption(false);

    // The totals, under the instalments.
    grpFooter()->SetVisible(false);
    TLayoutGroup *totaux = grpBody()->AddLigne(QStringLiteral("grpTotauxEch"));
    totaux->SetWrap(true);
    placer(totaux, "itmNetAPayer", "Montant dû")->Control()->setToolTip(QStringLiteral("Montant dù"));
    placer(totaux, "itmMONTANTPAYE", "Total réglements")
        ->Control()
        ->setToolTip(QStringLiteral("Total des réglements effectués"));
    // The base frame made these two editors for the header's fields. Here they show sums of the
    // instalments, so typing in them is turned off.
    for (const char *n : {"NetAPayer", "MONTANTPAYE"})
        if (auto *m = findChild<Tkv7DBEditMontant *>(QLatin1String(n))) {
            m->Properties().SetReadOnly(true);
            m->setMinimumWidth(125);
        }
    for (const auto &[nom, titre] :
         {std::pair{"MontantDu", "Montant dù"}, std::pair{"ResteApayer", "Reste à payer"}}) {
        auto *m = new Tkv7EditMontant(this);
        m->setObjectName(QLatin1String(nom));
        m->Properties().SetReadOnly(true);
        m->setMinimumWidth(125);
        if (QLatin1String(nom) == QLatin1String("MontantDu"))
            m->setToolTip(QStringLiteral("Montant total dù de l'échéancier"));
        totaux->AddItem(QStringLiteral("itm") + QLatin1String(nom), m, QString::fromUtf8(titre));
    }
    // A rate, not an amount: it keeps its percent format when the amounts take the currency.
    FTauxRecouvre = new TCurrencyEdit(this);
    FTauxRecouvre->setObjectName(QStringLiteral("TauxRecouvre"));
    FTauxRecouvre->setReadOnly(true);
    FTauxRecouvre->SetDisplayFormat(QStringLiteral("#,0.00%"));
    FTauxRecouvre->setPlaceholderText(QStringLiteral("Taux de recouvrement"));
    FTauxRecouvre->setToolTip(QStringLiteral("Taux de recouvrement"));
    FTauxRecouvre->setMinimumWidth(90);
    totaux->AddItem(QStringLiteral("itmTauxRecouvre"), FTauxRecouvre, QStringLiteral("Taux de recouvrement"));
}

TFrDocEcheancier::~TFrDocEcheancier() = default;

// Null when no editor of this type has that name, which callers test before using it. The editors
// bound to the header are of another type and are looked up separately.
Tkv7EditMontant *TFrDocEcheancier::EditeurMontant(const char *AName) const {
    return findChild<Tkv7EditMontant *>(QLatin1String(AName));
}

double TFrDocEcheancier::TauxRecouvre() const {
    return FTauxRecouvre->Value();
}

QString TFrDocEcheancier::LibelleSource(int AIndex) const {
    return AIndex >= 0 && AIndex < 3 ? FSource[AIndex]->text() : QString();
}

double TFrDocEcheancier::MontantDu() const {
    return FMontantDu;
}

int TFrDocEcheancier::NombreEcheances() const {
    // Answers 0 while the header's dataset is closed, since its fields cannot be read then.
    TKvPgDataSet *f = ModFact()->Facture();
    return f->Active() ? f->FieldByName(QStringLiteral("NBECHEANCES"))->AsInteger() : 0;
}

int TFrDocEcheancier::PeriodeJours() const {
    TKvPgDataSet *f = ModFact()->Facture();
    return f->Active() ? f->FieldByName(QStringLiteral("NBJOURSECH"))->AsInteger() : 0;
}

// ---- grid rows

std::vector<TEcheance> TFrDocEcheancier::LireEcheances() const {
    // Values are read from the controller, so a cell still being edited may hold its previous
    // value. Callers that need the text being typed call CommitEdit first.
    TGridDataController *dc = Fview->DataController();
    std::vector<TEcheance> lignes;
    const int n = dc->RecordCount();
    lignes.reserve(size_t(n));
    for (int r = 0; r < n; ++r) {
        auto v = [&](int c) { return dc->Value(r, c); };
        TEcheance e;
        e.Id = VarVersGuid(v(ceCode));
        e.DateEcheance = DateDeCellule(v(ceDateEcheance));
        e.DatePaiement = DateDeCellule(v(ceDatePaiement));
        e.MontantDu = MontantCellule(v(ceMontantDu));
        e.MontantPaye = MontantCellule(v(ceMontantPaye));
        e.CodeReglement = VarVersGuid(v(ceCodeReglement));
        e.ModeReglement = v(ceModeReglement).toString();
        e.CatReglement = v(ceCatReglement).toString();
        e.MonaieVersee = MontantCellule(v(ceMonaieVersee));
        e.MonaieRendue = MontantCellule(v(ceMonaieRendue));
        // An empty or non-numeric order number leaves Nordre unset, which is not the same as order
        // 0: NordreSauve can tell the two apart when saving.
        const QVariant ordre = v(ceNordre);
        bool ok = false;
        const int o = ordre.toInt(&ok);
        if (!ordre.isNull() && ok)
            e.Nordre = o;
        e.CodeFactColle = VarVersGuid(v(ceCodeFactColle));
        e.NumFact = v(ceNumFact).toString();
        lignes.push_back(e);
    }
    return lignes;
}

void TFrDocEcheancier::EcrireEcheances(const std::vector<TEcheance> &ALignes) {
    // Writing cells must not look like typing. Without this guard an edit event raised by these
    // writes could mark the document modified and ask for another recalculation, which would write
    // the grid again.
    const TDataChgGuard garde(CompteurDataChg());
    TSourceEcheances *s = SourceEch(Fview);
    // Each row receives the id of the schedule on screen, whatever the column held before;
    // LireEcheances does not read it back.
    const TGUID echeancier = InfoParams()->Id();
    Fview->BeginUpdate();
    try {
        // The count is set before the values so that each row exists when it is written; rows
        // beyond the new size disappear.
        s->SetRecordCount(int(ALignes.size()));
        for (int r = 0; r < int(ALignes.size()); ++r) {
            const TEcheance &e = ALignes[size_t(r)];
            s->SetValue(r, ceCode, GuidCellule(e.Id));
            s->SetValue(r, ceCodeFact, GuidCellule(echeancier));
            s->SetValue(r, ceDateEcheance, DateCellule(e.DateEcheance));
            s->SetValue(r, ceMontantDu, CelluleMontant(e.MontantDu));
            s->SetValue(r, ceDatePaiement, DateCellule(e.DatePaiement));
            s->SetValue(r, ceMontantPaye, CelluleMontant(e.MontantPaye));
            s->SetValue(r, ceCatReglement, e.CatReglement.isEmpty() ? QVariant() : QVariant(e.CatReglement));
            s->SetValue(r, ceModeReglement,
                        e.ModeReglement.isEmpty() ? QVariant() : QVariant(e.ModeReglement));
            s->SetValue(r, ceMonaieVersee, CelluleMontant(e.MonaieVersee));
            s->SetValue(r, ceMonaieRendue, CelluleMontant(e.MonaieRendue));
            s->SetValue(r, ceNumFact, e.NumFact.isEmpty() ? QVariant() : QVariant(e.NumFact));
            s->SetValue(r, ceNordre, e.Nordre ? QVariant(qlonglong(*e.Nordre)) : QVariant());
            s->SetValue(r, ceCodeFactColle, GuidCellule(e.CodeFactColle));
            s->SetValue(r, ceCodeReglement, GuidCellule(e.CodeReglement));
        }
        s->DataChanged();
    } catch (...) {
        // BeginUpdate must be matched on the failing path too, otherwise the view would stay
        // suspended after the exception.
        Fview->EndUpdate();
        throw;
    }
    Fview->EndUpdate();
}

// ---- loading

void TFrDocEcheancier::ChargerReglements() {
    // Everything is emptied first because this runs at each load of a document: a mode deleted
    // since, or a default that no longer applies, must not remain.
    FCatReglements.clear();
    FContexte.Differe = TModeEcheance();
    FContexte.ReelDefaut = TModeEcheance();
    auto q = TKvPgSql::CreateRead(QString::fromLatin1(SqlReglementsEch), true);
    q->Execute();
    QStringList noms;
    bool differe = false, reel = false;
    while (!q->Eof()) {
        TModeEcheance m;
        m.Id = q->AsUuid(0);
        m.Nom = q->AsString(1);
        m.Libelle = q->AsString(2);
        m.Reel = q->AsBoolean(3);
        // The statement sorts by name, so the first match wins. With modes A (no account), B
        // (account) and C (account), Differe is A and ReelDefaut is B. If a kind has no mode, its
        // default stays blank.
        if (!m.Reel && !differe) {
            FContexte.Differe = m;
            differe = true;
        }
        if (m.Reel && !reel) {
            FContexte.ReelDefaut = m;
            reel = true;
        }
        FCatReglements.push_back(m);
        noms << m.Nom;
        q->Next();
    }
    q->Close();
    // The list offers names, while a row stores the id. The way back is a search by name in
    // FCatReglements, so of two modes with the same name the first one is chosen.
    Fview->Columns(ceCatReglement)->Properties().Items = noms;
    // Given as a function so that the server's date is asked for when a calculation needs it, not
    // at each load.
    if (!FContexte.DateServeur)
        FContexte.DateServeur = [this] { return ModFact()->GetServeurDate(); };
}

void TFrDocEcheancier::ChargerDocumentSource(const TGUID &ASource) {
    auto q = TKvPgSql::CreateRead(QString::fromLatin1(SqlInfoSource), true);
    q->ParamByName(QStringLiteral("code"))->SetAsGuid(ASource);
    q->Execute();
    // When the source cannot be found the labels stay blank and the amount due stays 0, as
    // LierEntete set them before the call; the minimum is then not checked.
    if (q->Eof())
        return;
    FSource[0]->setText(q->AsString(0));
    FSource[1]->setText(q->AsString(2));
    FSource[2]->setText(
        q->AsIsNull(1)
            ? QString()
            : DateTime::ToQDateTime(q->AsDateTime(1)).toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
    const double ttc = q->AsIsNull(3) ? 0 : q->AsFloat64(3);
    const double paye = q->AsIsNull(4) ? 0 : q->AsFloat64(4);
    // The subtraction is done on cents to keep binary rounding out of the result: 1200.00 due and
    // 200.50 paid give 120000 - 20050 = 99950, that is 999.50. Null amounts count as 0.
    FMontantDu =
        EcheancierCalcul::EnMontant(EcheancierCalcul::Centimes(ttc) - EcheancierCalcul::Centimes(paye));
    if (Tkv7EditMontant *m = EditeurMontant("MontantDu"))
        m->SetValue(FMontantDu);
    // The minimum applies to creation. A stored schedule must still open when its source has been
    // paid since and little or nothing remains due.
    if (!InfoParams()->IsNewDoc())
        return;
    const double minimum = CatInfo() ? CatInfo()->MontMinEcheancier() : 0;
    // An amount equal to the minimum is accepted. Without category information the minimum is 0,
    // so a fully paid source passes and a negative balance is refused. The exception leaves
    // LierEntete before the default settings and the instalments are written.
    if (FMontantDu < minimum)
        throw Exception(
            QStringLiteral("Le Montant dû (") + FormatFloat(QStringLiteral("#,0.00"), FMontantDu) +
            QStringLiteral(") est insuffisant pour créer un échéancier\rle montant minimal est de ") +
            FormatFloat(QStringLiteral("#,0.00"), minimum));
}

void TFrDocEcheancier::ChargerEcheances() {
    std::vector<TEcheance> lignes;
    const TGUID id = InfoParams()->Id();
    // A new document has nothing stored yet: the empty list is still written below, which clears
    // rows left from a document shown before.
    if (!InfoParams()->IsNewDoc() && !id.IsEmpty()) {
        auto q = TKvPgSql::CreateRead(QString::fromLatin1(SqlEcheancesDoc), true);
        q->ParamByName(QStringLiteral("code"))->SetAsGuid(id);
        q->Execute();
        // Keeps a null amount as unset instead of turning it into 0.
        auto montant = [&](const char *c) {
            const QString n = QLatin1String(c);
            return q->AsIsNull(n) ? std::optional<double>() : std::optional<double>(q->AsFloat64(n));
        };
        auto date = [&](const char *c) {
            const QString n = QLatin1String(c);
            return q->AsIsNull(n) ? TDateTime(0) : q->AsDateTime(n);
        };
        while (!q->Eof()) {
            TEcheance e;
            e.Id = q->AsUuid(QStringLiteral("id"));
            e.DateEcheance = date("dateecheance");
            e.DatePaiement = date("datepaiement");
            e.MontantDu = montant("montantdu");
            e.ModeReglement = q->AsString(QStringLiteral("modereglement"));
            e.CodeReglement = q->AsUuid(QStringLiteral("codereglement_id"));
            e.CatReglement = q->AsString(QStringLiteral("catreglement"));
            e.MontantPaye = montant("montantpaye");
            e.MonaieVersee = montant("monaieversee");
            e.MonaieRendue = montant("monaierendue");
            if (!q->AsIsNull(QStringLiteral("nordre")))
                e.Nordre = q->AsInt32(QStringLiteral("nordre"));
            e.CodeFactColle = q->AsUuid(QStringLiteral("codefactcolle_id"));
            e.NumFact = q->AsString(QStringLiteral("numfact"));
            lignes.push_back(e);
            q->Next();
        }
        q->Close();
    }
    EcrireEcheances(lignes);
}

void TFrDocEcheancier::LierEntete() {
    TFrBaseDoc::LierEntete();
    // The modes come before anything that may recalculate, since the calculations take their
    // default modes and the server's date from FContexte.
    ChargerReglements();
    // These are cleared before the source is looked up because both branches below can end without
    // finding one, and the previous document's amount and labels would otherwise remain.
    FMontantDu = 0;
    FCodeFactCopie = TGUID();
    for (QLabel *l : FSource)
        l->clear();
    if (Tkv7EditMontant *m = EditeurMontant("MontantDu"))
        m->SetValue(0);
    TDocInfoParams *p = InfoParams();
    if (p->IsNewDoc()) {
        // The first selected document alone gives the labels and the amount due, although
        // UpdateListDoc links the schedule to every selected document that has an id.
        if (!p->Codefacts().isEmpty())
            ChargerDocumentSource(p->Codefacts().first().Code);
        // A new schedule starts with 3 instalments 30 days apart; the user can change both before
        // generating.
        EcrireEntete([](TKvPgDataSet *f) {
            f->FieldByName(QStringLiteral("NBECHEANCES"))->SetAsInteger(3);
            f->FieldByName(QStringLiteral("NBJOURSECH"))->SetAsInteger(30);
        });
    } else {
        auto q = TKvPgSql::CreateRead(QString::fromLatin1(SqlSourceEcheancier), true);
        q->ParamByName(QStringLiteral("code"))->SetAsGuid(p->Id());
        q->Execute();
        if (!q->Eof())
            FCodeFactCopie = q->AsUuid(0);
        q->Close();
        if (!FCodeFactCopie.IsEmpty())
            ChargerDocumentSource(FCodeFactCopie);
    }
    ChargerEcheances();
    // A new document needs its header totals worked out and written. An existing one just has its
    // totals shown, so opening it does not change its header.
    if (p->IsNewDoc())
        ActualiseMontantsLater();
    else
        AfficherTotauxEcheancier();
}

// ---- commands

void TFrDocEcheancier::btGenererClick() {
    if (Getreadonly())
        return;
    // Brings the cell being typed into the source first; otherwise LireEcheances would miss it and
    // writing the generated rows back would lose it.
    Fview->CommitEdit();
    std::vector<TEcheance> lignes = LireEcheances();
    const TDateTime dateDoc = ModFact()->Facture()->FieldByName(QStringLiteral("DATEFACT"))->AsDateTime();
    // The current rows are handed over and changed in place, with the source's amount due, the two
    // settings of the header, the document's date and the deferred mode as the default.
    EcheancierCalcul::Generer(lignes, FMontantDu, NombreEcheances(), PeriodeJours(), dateDoc,
                              FContexte.Differe);
    EcrireEcheances(lignes);
    SetModifiedByUser(true);
    ActualiseMontantsLater();
}

void TFrDocEcheancier::viewCATREGLEMENTPropertiesEditValueChanged(int ARecord) {
    if (flgDataChg())
        return;
    std::vector<TEcheance> lignes = LireEcheances();
    if (ARecord < 0 || ARecord >= int(lignes.size()))
        return;
    // A reference into the list, so what ChoisirMode changes in this row is what EcrireEcheances
    // writes back.
    TEcheance &e = lignes[size_t(ARecord)];
    const auto mode = std::find_if(FCatReglements.begin(), FCatReglements.end(),
                                   [&](const TModeEcheance &m) { return m.Nom == e.CatReglement; });
    if (mode == FCatReglements.end()) {
        // A text that names no mode changes nothing: the cell shows the row's mode again.
        const auto avant = std::find_if(FCatReglements.begin(), FCatReglements.end(),
                                        [&](const TModeEcheance &m) { return m.Id == e.CodeReglement; });
        // The id in the hidden column still tells the previous mode, because typing changed the
        // text alone. A row without a known mode gets an empty cell, and the document is not
        // marked modified.
        e.CatReglement = avant == FCatReglements.end() ? QString() : avant->Nom;
        EcrireEcheances(lignes);
        return;
    }
    EcheancierCalcul::ChoisirMode(e, *mode, FContexte);
    EcrireEcheances(lignes);
    SetModifiedByUser(true);
    ActualiseMontantsLater();
}

void TFrDocEcheancier::viewEditValueChanged(TGridColumn *, int) {
    if (flgDataChg())
        return;
    // The recalculation is handed to ActualiseMontantsLater because it rewrites the whole grid,
    // the cell that raised this event included.
    SetModifiedByUser(true);
    ActualiseMontantsLater();
}

void TFrDocEcheancier::SupprimerEcheance(int ARecord) {
    if (Getreadonly())
        return;
    // All columns are moved, the hidden ones too: an id left behind would join one instalment's id
    // to another's values at the next save. The stored row is untouched until then, when
    // UpdateListDoc finds its id missing from the grid.
    SourceEch(Fview)->Retirer(ARecord, Fview->DataController()->ColumnCount());
    if (flgDataChg())
        return;
    SetModifiedByUser(true);
    ActualiseMontantsLater();
}

void TFrDocEcheancier::viewNUMFACTPropertiesButtonClick(int ARecord) {
    const std::vector<TEcheance> lignes = LireEcheances();
    // A row that was not settled through a document has nothing to open.
    if (ARecord < 0 || ARecord >= int(lignes.size()) || lignes[size_t(ARecord)].CodeFactColle.IsEmpty())
        return;
    GetDocument(lignes[size_t(ARecord)].CodeFactColle);
}

void TFrDocEcheancier::AppliquerLectureSeule(bool Value) {
    TFrBaseDoc::AppliquerLectureSeule(Value);
    // The editing option covers the cells; adding and deleting rows is decided by the source, so
    // both must change together.
    SourceEch(Fview)->FModifiable = !Value;
    Fview->OptionsData().Editing = !Value;
    Fview->OptionsChanged();
    FbtGenerer->setEnabled(!Value);
}

void TFrDocEcheancier::ValiderSaisieEnCours() {
    TFrBaseDoc::ValiderSaisieEnCours();
    // Puts the cell in progress into the grid along with the base frame's pending input, so that
    // what follows works on the latest values.
    Fview->CommitEdit();
}

// ---- amounts

void TFrDocEcheancier::AfficherTotaux(const TTotauxEcheancier &ATotaux) {
    if (Tkv7EditMontant *m = EditeurMontant("ResteApayer"))
        m->SetValue(ATotaux.Reste);
    FTauxRecouvre->SetValue(ATotaux.Taux);
    // These two editors are bound to header fields, so they are given calculated values for
    // display; writing the fields themselves is left to ActualiseMontants.
    for (const auto &[nom, valeur] :
         {std::pair{"NetAPayer", ATotaux.Du}, std::pair{"MONTANTPAYE", ATotaux.Paye}})
        if (auto *m = findChild<Tkv7DBEditMontant *>(QLatin1String(nom)))
            m->Properties().SetValueCalculated(valeur);
}

void TFrDocEcheancier::AfficherTotauxEcheancier() {
    AfficherTotaux(EcheancierCalcul::Totaux(LireEcheances()));
}

void TFrDocEcheancier::ActualiseMontants() {
    // The base runs first, so the totals of the instalments written below are the ones that remain
    // in the header.
    TFrBaseDoc::ActualiseMontants();
    // Covers the header as well as the grid: the settings' editors are bound to the header and
    // would otherwise take this write for a user's change.
    const TDataChgGuard garde(CompteurDataChg());
    std::vector<TEcheance> lignes = LireEcheances();
    EcheancierCalcul::Recalculer(lignes, FContexte);
    EcrireEcheances(lignes);
    const TTotauxEcheancier t = EcheancierCalcul::Totaux(lignes);
    TKvPgDataSet *f = ModFact()->Facture();
    // A read-only or closed document keeps its header as stored, while the totals on screen are
    // still brought up to date.
    if (f->Active() && !Getreadonly())
        EcrireEntete([&](TKvPgDataSet *e) {
            e->FieldByName(QStringLiteral("TTC"))->SetAsFloat(t.Du);
            e->FieldByName(QStringLiteral("MONTANTPAYE"))->SetAsFloat(t.Paye);
        });
    AfficherTotaux(t);
}

// ---- saving

void TFrDocEcheancier::UpdateListDoc() {
    TFrBaseDoc::UpdateListDoc();
    Fview->CommitEdit();
    const TGUID echeancier = InfoParams()->Id();
    TKvPgDataBase *db = ModFact()->Facture()->Database();
    const std::vector<TEcheance> lignes = LireEcheances();
    // Ids still present in the grid. Rows without one are new and are not looked for among the
    // stored instalments.
    QSet<TGUID> gardees;
    for (const TEcheance &e : lignes)
        if (!e.Id.IsEmpty())
            gardees.insert(e.Id);

    // With A, B and C stored and the grid holding A, C and a new row, B is marked deleted, A and C
    // are updated and the new row is inserted. The statements use the header's own database
    // connection.
    auto stockees = TKvPgSql::CreateRead(db, QString::fromLatin1(SqlEcheancesStockees));
    stockees->ParamByName(QStringLiteral("code"))->SetAsGuid(echeancier);
    stockees->Execute();
    QList<TGUID> retirees;
    while (!stockees->Eof()) {
        const TGUID id = stockees->AsUuid(0);
        if (!gardees.contains(id))
            retirees << id;
        stockees->Next();
    }
    stockees->Close();
    if (!retirees.isEmpty()) {
        auto suppr = TKvPgSql::CreateWrite(db, QString::fromLatin1(SqlSupprimerEcheance));
        for (const TGUID &id : retirees) {
            suppr->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
            suppr->ParamByName(QStringLiteral("codefact_id"))->SetAsGuid(echeancier);
            suppr->Execute();
        }
    }

    auto modif = TKvPgSql::CreateWrite(db, QString::fromLatin1(SqlModifierEcheance));
    auto ajout = TKvPgSql::CreateWrite(db, QString::fromLatin1(SqlAjouterEcheance));
    for (int r = 0; r < int(lignes.size()); ++r) {
        const TEcheance &e = lignes[size_t(r)];
        // The id alone decides: empty means insert, anything else means update. Both statements
        // are made once and bound again for each row.
        TKvPgSql &q = e.Id.IsEmpty() ? *ajout : *modif;
        // The position is counted from 1, so the first row of the grid passes 1 to NordreSauve.
        LierValeursEch(q, e, echeancier, r + 1);
        if (!e.Id.IsEmpty())
            q.ParamByName(QStringLiteral("id"))->SetAsGuid(e.Id);
        q.Execute();
    }

    auto lien = TKvPgSql::CreateWrite(db, QString::fromLatin1(SqlLienSource));
    // Runs at each save; the statement itself skips links that already exist. Entries without a
    // document id have nothing to link.
    for (const TInfoDocTransfert &source : InfoParams()->Codefacts()) {
        if (source.Code.IsEmpty())
            continue;
        lien->ParamByName(QStringLiteral("copie"))->SetAsGuid(source.Code);
        lien->ParamByName(QStringLiteral("colle"))->SetAsGuid(echeancier);
        lien->Execute();
    }
}

bool TFrDocEcheancier::UpdateDoc() {
    const bool sauve = TFrBaseDoc::UpdateDoc();
    if (sauve) {
        // Rows just inserted have no id in the grid. Without this reload the next save would take
        // them for new ones and insert them a second time. After a failed save the grid is kept,
        // so the user's input is not lost.
        ChargerEcheances();
        AfficherTotauxEcheancier();
    }
    return sauve;
}

// ---- recovery copy

void TFrDocEcheancier::EcrireSaisie(TJsonValue &ASections) {
    TFrBaseDoc::EcrireSaisie(ASections);
    // The value still being typed must reach the grid before the grid is copied, or the recovery
    // copy would lack it.
    Fview->CommitEdit();
    ASections["echeances"] = GrilleVersJson(Fview);
}

void TFrDocEcheancier::LireSaisie(const TJsonValue &ASections) {
    TFrBaseDoc::LireSaisie(ASections);
    {
        // The guard ends with this block: the restored cells are not taken for typing, and the
        // totals are shown once it is released.
        const TDataChgGuard garde(CompteurDataChg());
        JsonVersGrille(Fview, TableauRecuperation(ASections, QStringLiteral("echeances")));
    }
    // The header was restored by the base frame, so the totals are shown from the restored rows
    // without recalculating or writing anything.
    AfficherTotauxEcheancier();
}

// ---------------------------------------------------------------------------------------------
// Window

TfoKvDocEchencier::TfoKvDocEchencier(QWidget *AOwner) : TfoCustomDocument(AOwner) {
    setWindowTitle(QStringLiteral("Edition des documents achats ventes"));
}

TFrBaseFicheClass TfoKvDocEchencier::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrDocEcheancier>();
}

namespace {
// The window is reached through this registration. Whatever parameters it is opened with,
// GetFrameClass ignores them and gives the schedule's frame.
const TInscription gInscription([] {
    InscrireEditeurDocument(FormeClasseOf<TfoKvDocEchencier>(), DocInfoParamsClassOf<TDocInfoParams>(), {19});
});
} // namespace
