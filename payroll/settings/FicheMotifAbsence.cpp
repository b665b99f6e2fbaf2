/*
 * Edits one absence reason through a single dataset, to which the editors are bound by column
 * name. The constructor names the dataset and lays out the editors, InitComponent supplies the
 * database and the SQL, and CreateFrame then triggers the first load. Loading and saving go
 * through the shared PaieReglage helpers, which receive the page, its dataset and a callback for
 * the part specific to this page. A global object at the end makes the page known to the settings
 * window.
 */
#include "payroll/settings/FicheMotifAbsence.h"

#include "data/KvPgConnectionAccessor.h"
#include "framework/DataChgGuard.h"
#include "framework/SettingsDialogInfos.h"
#include "payroll/settings/PaieReglage.h"
#include "platform/Inscription.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"

#include <QtWidgets/QLabel>

// FSrc takes the address of FMotifAbsence, so the header must keep declaring the dataset before
// the data source: members are constructed in declaration order.
TFrKvFicheMotifAbsence::TFrKvFicheMotifAbsence(QWidget *aOwner)
    : TFrBaseFiche(aOwner, InfoParamsClassOf<TFicheMotifAbsenceInfoParams>()), FSrc(&FMotifAbsence) {
    FMotifAbsence.SetName(QStringLiteral("MotifAbsence"));
    FMotifAbsence.SetKeyFieldName(QStringLiteral("id"));
    Construire();
}

TFrKvFicheMotifAbsence::~TFrKvFicheMotifAbsence() = default;

QString TFrKvFicheMotifAbsence::SqlListeReglage() {
    // The label joins both columns, so code CP with libelle Congés payés reads "CP - Congés
    // payés".
    return QStringLiteral("SELECT id, code || ' - ' || libelle FROM motifabsence ORDER BY code");
}

QString TFrKvFicheMotifAbsence::SqlSuppressionReglage() {
    return QStringLiteral("DELETE FROM motifabsence WHERE id = :id");
}

void TFrKvFicheMotifAbsence::Construire() {
    TLayoutGroup *root = GrpRoot();
    root->SetShowCaption(false);
    TLayoutGroup *fiche = root->AddGroup(QStringLiteral("grpMotif"), QStringLiteral("Motif d'absence"));

    FCode = new TKvTextEdit;
    FCode->setObjectName(QStringLiteral("code"));
    FCode->setMaxLength(10);
    FCode->SetDataBinding(&FSrc, QStringLiteral("code"));
    // Typed in capitals as the time-clocking grid shows it; the server trims and upper-cases too.
    PaieReglage::ForcerMajuscules(FCode);
    fiche->AddItem(QStringLiteral("itmCode"), FCode, QStringLiteral("Code"));

    FLibelle = new TKvTextEdit;
    FLibelle->setObjectName(QStringLiteral("libelle"));
    FLibelle->setMaxLength(80);
    FLibelle->SetDataBinding(&FSrc, QStringLiteral("libelle"));
    fiche->AddItem(QStringLiteral("itmLibelle"), FLibelle, QStringLiteral("Libellé"));

    // ANom serves as object name, bound column and suffix of the layout item's name ("conge" gives
    // "itmconge"), so it has to match a column returned by the SELECT in InitComponent. The item's
    // caption is hidden because the box carries its own text; a null AHint leaves out the tooltip.
    auto coche = [&](const char *ANom, const char *ATexte, const char *AHint) {
        auto *c = new TKvCheckBox;
        c->setObjectName(QLatin1String(ANom));
        c->setText(QString::fromUtf8(ATexte));
        if (AHint)
            c->setToolTip(QString::fromUtf8(AHint));
        c->SetDataBinding(&FSrc, QLatin1String(ANom));
        fiche->AddItem(QStringLiteral("itm") + QLatin1String(ANom), c)->SetShowCaption(false);
        return c;
    };
    FPayee = coche("payee", "Absence payée", nullptr);
    FConge = coche("conge", "Décomptée des congés",
                   "Chaque journée pointée avec ce motif est déduite du solde de congés payés du salarié.");
    FSuspendConge =
        coche("suspend_conge", "Suspend l'acquisition des congés",
              "Les journées pointées avec ce motif (ex. congé sans solde, absence injustifiée) ne "
              "génèrent pas de droits à congés payés.");

    auto *observation = new TKvTextEdit;
    observation->setObjectName(QStringLiteral("observation"));
    observation->SetDataBinding(&FSrc, QStringLiteral("observation"));
    fiche->AddItem(QStringLiteral("itmObservation"), observation, QStringLiteral("Observation"));

    auto *aide = new QLabel(QStringLiteral("Le code se saisit dans la grille de pointage (par exemple CP). « "
                                           "Décomptée des congés » : diminue le "
                                           "solde de congés. « Suspend l'acquisition des congés » : réduit "
                                           "les jours ouvrant droit à congés (ex. "
                                           "sans solde)."));
    aide->setObjectName(QStringLiteral("lblAide"));
    aide->setWordWrap(true);
    root->AddItem(QStringLiteral("itmAide"), aide)->SetShowCaption(false);

    // Fires on each new record, whichever path starts the insertion, so the defaults don't depend
    // on the caller.
    FMotifAbsence.AfterInsert = [this](TDataSet *) { MotifAbsenceAfterInsert(); };
}

void TFrKvFicheMotifAbsence::InitComponent() {
    FMotifAbsence.SetDatabase(GetFactDatabase());
    // A NULL suspend_conge is read as FALSE, so the check box gets a plain yes or no.
    FMotifAbsence.SetSQL(QStringLiteral(
        "SELECT id, code, libelle, payee, conge, COALESCE(suspend_conge, FALSE) AS suspend_conge, "
        "observation\r\nFROM motifabsence\r\nWHERE id = :id"));
    // MotifAbsenceAfterInsert sets no id, so COALESCE lets the server generate one and RETURNING
    // gives it back. The code is normalised on writing: " cp " is stored as "CP". Flags left NULL
    // become FALSE.
    FMotifAbsence.SetSQLInsert(QStringLiteral(
        "INSERT INTO motifabsence (id, code, libelle, payee, conge, suspend_conge, observation)\r\nVALUES "
        "(COALESCE(:id, uuidv7()), upper(btrim(:code)), :libelle, COALESCE(:payee, FALSE), COALESCE(:conge, "
        "FALSE),\r\n  "
        "COALESCE(:suspend_conge, FALSE), :observation)\r\nRETURNING id"));
    // Applies the same normalising as the insert; a rule changed in one statement has to be
    // changed in the other.
    FMotifAbsence.SetSQLUpdate(QStringLiteral(
        "UPDATE motifabsence SET\r\n  code = upper(btrim(:code)),\r\n  libelle = :libelle,\r\n  payee = "
        "COALESCE(:payee, FALSE),\r\n  conge = COALESCE(:conge, FALSE),\r\n  suspend_conge = "
        "COALESCE(:suspend_conge, FALSE),\r\n  observation = :observation\r\nWHERE id = :id"));
    FMotifAbsence.SetSQLDelete(QStringLiteral("DELETE FROM motifabsence WHERE id = :id"));
}

void TFrKvFicheMotifAbsence::CreateFrame() {
    TFrBaseFiche::CreateFrame();
    // The overload without argument comes from TFrBaseFiche; the using declaration in the header
    // keeps the override below from hiding it.
    Actualiser();
}

void TFrKvFicheMotifAbsence::Actualiser(const TGUID &AId) {
    PaieReglage::ChargerFiche(*this, FMotifAbsence, CompteurDataChg(), AId, [this] {
        FMotifAbsence.FieldByName(QStringLiteral("code"))->SetRequired(true);
        FMotifAbsence.FieldByName(QStringLiteral("libelle"))->SetRequired(true);
    });
}

QString TFrKvFicheMotifAbsence::GetTitleNode() {
    // A closed dataset has no current record to read, hence the empty title.
    if (!FMotifAbsence.Active())
        return QString();
    return FMotifAbsence.FieldByName(QStringLiteral("code"))->AsString() + QStringLiteral(" - ") +
           FMotifAbsence.FieldByName(QStringLiteral("libelle"))->AsString();
}

bool TFrKvFicheMotifAbsence::SauverFiche() {
    // The callback names TFrBaseFiche explicitly, so the helper reaches the inherited save instead
    // of calling this override again without end.
    return PaieReglage::SauverFiche(*this, FMotifAbsence, [this] { return TFrBaseFiche::SauverFiche(); });
}

bool TFrKvFicheMotifAbsence::isEmpty() const {
    // A new record on which the user has changed nothing counts as empty; an existing record does
    // not, even if its fields are blank.
    return FMotifAbsence.Active() && FMotifAbsence.State() == dsInsert && !ModifiedByUser();
}

void TFrKvFicheMotifAbsence::MotifAbsenceAfterInsert() {
    // Held until the function returns, so the three default values are written under the page's
    // change guard and not as user input.
    const TDataChgGuard g(CompteurDataChg());
    for (const char *champ : {"payee", "conge", "suspend_conge"})
        FMotifAbsence.FieldByName(QLatin1String(champ))->SetAsBoolean(false);
}

namespace {
// Nothing else in the program text calls this registration: it hangs on the construction of this
// global, so the object must stay although its name is not used again.
const TInscription gInscriptionMotifAbsence([] {
    InscrirePage(PageClasseOf<TFrKvFicheMotifAbsence>(), TSD_MOTIFABSENCE);
});
} // namespace
