/*
 * Implements a generic page for a coded record and its rows that take effect from a date, driven
 * by a description that gives the tables, the link column, the value columns and the texts.
 * Construire derives the grid's columns from that description and InitComponent derives the SQL
 * from the same list of values, so the two agree on the field names. Actualiser loads the record
 * before its rows, because the rows are looked up by the record's id. Saving and closing pass
 * through FMaitreDetail, which keeps the rows cached until the record is written.
 */
#include "payroll/settings/PaieValeursDatees.h"

#include "data/KvPgConnectionAccessor.h"
#include "framework/DataChgGuard.h"
#include "payroll/settings/PaieReglage.h"
#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataSetSource.h"
#include "platform/grid/GridTableView.h"
#include "platform/layout/LayoutControl.h"

#include <QtWidgets/QLabel>

// FMaitreDetail receives this page while it is still being constructed; that works because its
// constructor only stores the references. The datasets are named before Construire binds editors
// and the grid to them.
TFrKvFichePaieDatee::TFrKvFichePaieDatee(QWidget *aOwner, TCustomInfoParamsClass AInfoClass,
                                         const TPaieDescriptionDatee &ADescription)
    : TFrBaseFiche(aOwner, AInfoClass), FDesc(ADescription), FSrcEntete(&FEntete), FSrcDetail(&FDetail),
      FMaitreDetail(*this, FEntete, FDetail, QLatin1String(ADescription.Lien), CompteurDataChg()) {
    FEntete.SetName(QLatin1String(FDesc.NomEntete));
    FEntete.SetKeyFieldName(QStringLiteral("id"));
    FDetail.SetName(QLatin1String(FDesc.NomDetail));
    FDetail.SetKeyFieldName(QStringLiteral("id"));
    Construire();
}

TFrKvFichePaieDatee::~TFrKvFichePaieDatee() = default;

void TFrKvFichePaieDatee::Construire() {
    TLayoutGroup *root = GrpRoot();
    root->SetShowCaption(false);
    TLayoutGroup *entete = root->AddGroup(QStringLiteral("grpEntete"), QString::fromUtf8(FDesc.TitreEntete));

    FCode = new TKvTextEdit;
    FCode->setObjectName(QStringLiteral("code"));
    FCode->setMaxLength(20);
    FCode->SetDataBinding(&FSrcEntete, QStringLiteral("code"));
    PaieReglage::ForcerMajuscules(FCode);
    entete->AddItem(QStringLiteral("itmCode"), FCode, QStringLiteral("Code"));

    FLibelle = new TKvTextEdit;
    FLibelle->setObjectName(QStringLiteral("libelle"));
    FLibelle->setMaxLength(80);
    FLibelle->SetDataBinding(&FSrcEntete, QStringLiteral("libelle"));
    entete->AddItem(QStringLiteral("itmLibelle"), FLibelle, QStringLiteral("Libellé"));

    FObservation = new TKvMemo;
    FObservation->setObjectName(QStringLiteral("observation"));
    FObservation->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FObservation->setMaximumHeight(60);
    FObservation->SetDataBinding(&FSrcEntete, QStringLiteral("observation"));
    entete->AddItem(QStringLiteral("itmObservation"), FObservation, QStringLiteral("Observation"));

    TLayoutGroup *detail = root->AddGroup(QStringLiteral("grpDetail"), QString::fromUtf8(FDesc.TitreDetail));
    const QString nomVue = QLatin1String(FDesc.NomVue);
    TGridTableView *vue = FMaitreDetail.CreerGrille(this, nomVue, QString::fromUtf8(FDesc.TexteVide));
    TGridColumn *date = vue->CreateColumn();
    // Column names are prefixed with the view's name: a view "vue" gives "vuedateeffet" here, and
    // "vuetaux" for a value field "taux".
    date->SetName(nomVue + QStringLiteral("dateeffet"));
    date->SetFieldName(QStringLiteral("dateeffet"));
    date->SetCaption(QStringLiteral("En vigueur à partir du"));
    date->SetEditorKind(TGridEditorKind::Date);
    date->SetWidth(150);
    // One right-aligned column for each described value, in the description's order, after the
    // fixed date column. Titles may hold accents and are read as UTF-8, field names and formats as
    // Latin-1.
    for (const TPaieColonneDatee &c : FDesc.Valeurs) {
        TGridColumn *g = vue->CreateColumn();
        g->SetName(nomVue + QLatin1String(c.Champ));
        g->SetFieldName(QLatin1String(c.Champ));
        g->SetCaption(QString::fromUtf8(c.Titre));
        g->SetEditorKind(TGridEditorKind::Calc);
        g->SetDisplayFormat(QLatin1String(c.Format));
        g->SetAlignment(TGridAlign::Right);
        g->SetWidth(180);
    }
    // Connects the grid to the detail dataset once its columns exist. The page owns this object
    // through FSourceDetail, so the link lasts as long as the page.
    FSourceDetail = std::make_unique<TGridDataSetSource>(vue->DataController(), &FSrcDetail);
    // Both the group and the item inside it are set to fill the height; the grid stretches with
    // the page only if the two agree.
    detail->SetAlignVert(avClient);
    TLayoutItem *itmDetail = detail->AddItem(QStringLiteral("itmDetail"), vue);
    itmDetail->SetShowCaption(false);
    itmDetail->SetAlignVert(avClient);
    vue->setMinimumHeight(180);

    auto *aide = new QLabel(QString::fromUtf8(FDesc.Aide));
    aide->setObjectName(QStringLiteral("lblAide"));
    aide->setWordWrap(true);
    root->AddItem(QStringLiteral("itmAide"), aide)->SetShowCaption(false);

    // The record has its key as soon as it is inserted, and DetailAfterInsert copies that key into
    // rows entered before the first save.
    FEntete.AfterInsert = [this](TDataSet *) {
        const TDataChgGuard g(CompteurDataChg());
        FEntete.FieldByName(QStringLiteral("id"))->SetAsGuid(TGUID::New());
    };
    FDetail.AfterInsert = [this](TDataSet *) { DetailAfterInsert(); };
    FDetail.BeforePost = [this](TDataSet *) { DetailBeforePost(); };
}

void TFrKvFichePaieDatee::InitComponent() {
    TKvPgDataBase *db = GetFactDatabase();
    const QString entete = QLatin1String(FDesc.Entete);
    const QString table = QLatin1String(FDesc.Detail);
    const QString lien = QLatin1String(FDesc.Lien);
    // Four lists filled in step, one entry per value. A field "taux" gives "taux", "taux::float8
    // AS taux", ":taux" and "taux = :taux". Their common order is what makes the columns and the
    // parameters of the INSERT correspond.
    QStringList champs, lecture, valeurs, affectations;
    for (const TPaieColonneDatee &c : FDesc.Valeurs) {
        const QString n = QLatin1String(c.Champ);
        champs << n;
        lecture << QStringLiteral("%1::float8 AS %1").arg(n);
        valeurs << QLatin1Char(':') + n;
        affectations << QStringLiteral("%1 = :%1").arg(n);
    }
    FEntete.SetDatabase(db);
    // Table and column names cannot be bound as parameters, so they are put into the text from the
    // description, while what the user types travels as named parameters.
    FEntete.SetSQL(
        QStringLiteral("SELECT id, code, libelle, observation FROM %1 WHERE id = :id").arg(entete));
    // The server trims and capitalises the code: " smic " is stored as "SMIC". The page shows that
    // form because the record is read again after its save.
    FEntete.SetSQLInsert(QStringLiteral("INSERT INTO %1 (id, code, libelle, observation)\r\nVALUES (:id, "
                                        "upper(btrim(:code)), :libelle, :observation)\r\nRETURNING id")
                             .arg(entete));
    FEntete.SetSQLUpdate(QStringLiteral("UPDATE %1 SET code = upper(btrim(:code)), libelle = :libelle, "
                                        "observation = :observation\r\n WHERE id = :id")
                             .arg(entete));
    // Deleting stamps the row instead of removing it, and the test on NULL keeps the first stamp
    // if the statement runs twice.
    FEntete.SetSQLDelete(
        QStringLiteral(
            "UPDATE %1 SET datesuppression = CURRENT_TIMESTAMP WHERE id = :id AND datesuppression IS NULL")
            .arg(entete));
    FDetail.SetDatabase(db);
    // With table t, link l and values a and b, this reads id, l, dateeffet, a and b from t where l
    // = :l, ordered by dateeffet, a. A single value adds no second sort key. The link's name is
    // also the parameter's name, which is how FMaitreDetail finds it.
    FDetail.SetSQL(
        QStringLiteral("SELECT id, %2, dateeffet, %3\r\nFROM %1\r\n WHERE %2 = :%2 AND datesuppression "
                       "IS NULL\r\n ORDER BY dateeffet%4")
            .arg(table, lien, lecture.join(QStringLiteral(", ")),
                 champs.size() > 1 ? QStringLiteral(", ") + champs.first() : QString()));
    // Names and parameters come from champs and valeurs. For values a and b the columns end in "a,
    // b" and the parameters in ":a, :b".
    FDetail.SetSQLInsert(
        QStringLiteral("INSERT INTO %1 (id, %2, dateeffet, %3)\r\nVALUES (:id, :%2, "
                       "CAST(:dateeffet AS date), %4)\r\nRETURNING id")
            .arg(table, lien, champs.join(QStringLiteral(", ")), valeurs.join(QStringLiteral(", "))));
    // The link column is left out, so editing a row cannot move it to another record.
    FDetail.SetSQLUpdate(
        QStringLiteral("UPDATE %1 SET dateeffet = CAST(:dateeffet AS date), %2 WHERE id = :id")
            .arg(table, affectations.join(QStringLiteral(", "))));
    // A stamped row is no longer returned by the SELECT above, which keeps rows whose
    // datesuppression is NULL.
    FDetail.SetSQLDelete(
        QStringLiteral(
            "UPDATE %1 SET datesuppression = CURRENT_TIMESTAMP WHERE id = :id AND datesuppression IS NULL")
            .arg(table));
}

void TFrKvFichePaieDatee::CreateFrame() {
    TFrBaseFiche::CreateFrame();
    Actualiser();
}

// The record comes first because ChargerDetail takes the id from it. The required flags are set
// again at each load, once the fields exist.
void TFrKvFichePaieDatee::Actualiser(const TGUID &AId) {
    PaieReglage::ChargerFiche(*this, FEntete, CompteurDataChg(), AId, [this] {
        FEntete.FieldByName(QStringLiteral("code"))->SetRequired(true);
        FEntete.FieldByName(QStringLiteral("libelle"))->SetRequired(true);
    });
    // Read again after its own save, the record keeps its rows cached until they are written.
    if (!FMaitreDetail.RelectureApresSauvegarde())
        FMaitreDetail.ChargerDetail();
}

QString TFrKvFichePaieDatee::GetTitleNode() {
    if (!FEntete.Active())
        return QString();
    return FEntete.FieldByName(QStringLiteral("code"))->AsString() + QStringLiteral(" - ") +
           FEntete.FieldByName(QStringLiteral("libelle"))->AsString();
}

bool TFrKvFichePaieDatee::isEmpty() const {
    // Rows entered alone are enough to make a new page count as filled, so it is not taken for an
    // untouched one.
    return FEntete.Active() && FEntete.State() == dsInsert && !ModifiedByUser() && !DetailEnAttente();
}

bool TFrKvFichePaieDatee::SauverFiche() {
    // Three nested steps: Sauver handles the rows around the record's save,
    // PaieReglage::SauverFiche sets the key and reads the record again, and the innermost call is
    // the base class's save, qualified so that it does not return to this override.
    return FMaitreDetail.Sauver([this] {
        return PaieReglage::SauverFiche(*this, FEntete, [this] { return TFrBaseFiche::SauverFiche(); });
    });
}

void TFrKvFichePaieDatee::Cancel(TCloseAction &Action) {
    // The base class's close query is passed in so that Annuler can mark the page modified before
    // it and drop the rows after it.
    FMaitreDetail.Annuler(Action, [this](TCloseAction &a) { TFrBaseFiche::Cancel(a); });
}

void TFrKvFichePaieDatee::DetailAfterInsert() {
    const TDataChgGuard g(CompteurDataChg());
    FDetail.FieldByName(QStringLiteral("id"))->SetAsGuid(TGUID::New());
    // The link is taken from the record on screen, whose id is set even when it has not been saved
    // yet.
    FDetail.FieldByName(QLatin1String(FDesc.Lien))
        ->SetAsGuid(FEntete.FieldByName(QStringLiteral("id"))->AsGuid());
    // Today is a starting proposal which the user can change in the date column.
    FDetail.FieldByName(QStringLiteral("dateeffet"))->SetAsDateTime(DateTime::Today());
    // Without ZeroInitial the values stay null, and DetailBeforePost refuses the row until each
    // one has been typed.
    if (FDesc.ZeroInitial)
        for (const TPaieColonneDatee &c : FDesc.Valeurs)
            FDetail.FieldByName(QLatin1String(c.Champ))->SetAsFloat(0);
}

void TFrKvFichePaieDatee::DetailBeforePost() {
    // Throwing stops the Post. When the Post comes from FMaitreDetail.Sauver, the message is shown
    // and the save ends before the record is written.
    if (FDetail.FieldByName(QStringLiteral("dateeffet"))->IsNull())
        throw Exception(QString::fromUtf8(FDesc.SansDate));
    // Null is refused, zero is accepted: a row of two values with 0 and 5 passes, one with 0 and
    // nothing does not.
    for (const TPaieColonneDatee &c : FDesc.Valeurs)
        if (FDetail.FieldByName(QLatin1String(c.Champ))->IsNull())
            throw Exception(QString::fromUtf8(FDesc.SansValeur));
}
