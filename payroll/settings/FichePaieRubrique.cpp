/*
 * Builds an entry form for one row of article_paie and the designation of its article. The
 * constructor names the dataset and lays out the editors, InitComponent supplies the statements,
 * and CreateFrame then loads the record, so the statements must be in place before CreateFrame
 * runs. The editors exchange values with the dataset through the shared source FSrc. Loading and
 * saving are delegated to PaieReglage, whose save ends by calling Actualiser to read the stored
 * record back.
 */
#include "payroll/settings/FichePaieRubrique.h"

#include "data/KvPgConnectionAccessor.h"
#include "framework/DataChgGuard.h"
#include "framework/SettingsDialogInfos.h"
#include "payroll/settings/PaieReglage.h"
#include "platform/Inscription.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"

#include <QtWidgets/QLabel>

// FSrc takes the address of FRubrique, which the header declares first and which is therefore
// already constructed here. Construire comes last because it binds the editors to FSrc.
TFrKvFichePaieRubrique::TFrKvFichePaieRubrique(QWidget *aOwner)
    : TFrBaseFiche(aOwner, InfoParamsClassOf<TFichePaieRubriqueInfoParams>()), FSrc(&FRubrique) {
    FRubrique.SetName(QStringLiteral("Rubrique"));
    FRubrique.SetKeyFieldName(QStringLiteral("id"));
    Construire();
}

TFrKvFichePaieRubrique::~TFrKvFichePaieRubrique() = default;

// Gives two columns, the key and the text shown. A code PANIER with the designation PRIME DE
// PANIER reads "PANIER - PRIME DE PANIER". Items whose article carries a datesuppression are left
// out by the join, and equal ordre values are settled by code.
QString TFrKvFichePaieRubrique::SqlListeReglage() {
    return QStringLiteral(
        "SELECT r.id, r.code || ' - ' || a.designation\r\nFROM article_paie r\r\nJOIN article a "
        "ON a.id = r.article_id AND a.datesuppression IS NULL\r\nORDER BY r.ordre, r.code");
}

// The key travels as the named parameter :id, as in the dataset's own delete statement in
// InitComponent, so both ways of deleting go through the same server function.
QString TFrKvFichePaieRubrique::SqlSuppressionReglage() {
    return QStringLiteral("SELECT paie_rubrique_supprimer(:id)");
}

void TFrKvFichePaieRubrique::Construire() {
    TLayoutGroup *root = GrpRoot();
    root->SetShowCaption(false);
    TLayoutGroup *fiche = root->AddGroup(QStringLiteral("grpRubrique"), QStringLiteral("Rubrique de paie"));

    FCode = new TKvTextEdit;
    FCode->setObjectName(QStringLiteral("code"));
    FCode->setMaxLength(20);
    PaieReglage::ForcerMajuscules(FCode);
    FCode->SetDataBinding(&FSrc, QStringLiteral("code"));
    fiche->AddItem(QStringLiteral("itmCode"), FCode, QStringLiteral("Code"));

    FDesignation = new TKvTextEdit;
    FDesignation->setObjectName(QStringLiteral("designation"));
    FDesignation->setMaxLength(255);
    PaieReglage::ForcerMajuscules(FDesignation);
    FDesignation->SetDataBinding(&FSrc, QStringLiteral("designation"));
    fiche->AddItem(QStringLiteral("itmDesignation"), FDesignation, QStringLiteral("Libellé"));

    FNature = new TKvPaieComboValeurs;
    FNature->setObjectName(QStringLiteral("nature"));
    // The integers are what the nature field stores. They must agree with the default set in
    // RubriqueAfterInsert and with the help text below. A stored 2 is compared as the text "2" and
    // selects Retenue.
    FNature->AjouterValeur(QStringLiteral("Gain"), 1);
    FNature->AjouterValeur(QStringLiteral("Retenue"), 2);
    FNature->AjouterValeur(QStringLiteral("Information"), 3);
    FNature->SetDataBinding(&FSrc, QStringLiteral("nature"));
    fiche->AddItem(QStringLiteral("itmNature"), FNature, QStringLiteral("Nature"));

    FOrdre = new TKvSpinEdit;
    FOrdre->setObjectName(QStringLiteral("ordre"));
    FOrdre->setDecimals(0);
    // Whole numbers from 0 to 9999, which fit the CAST to integer made when the record is written.
    FOrdre->setRange(0, 9999);
    FOrdre->SetDataBinding(&FSrc, QStringLiteral("ordre"));
    fiche->AddItem(QStringLiteral("itmOrdre"), FOrdre, QStringLiteral("Ordre"));

    TLayoutGroup *drapeaux = fiche->AddLigne(QStringLiteral("grpDrapeaux"));
    FCotisable = new TKvCheckBox;
    FCotisable->setObjectName(QStringLiteral("cotisable"));
    FCotisable->setText(QStringLiteral("Cotisable"));
    FCotisable->SetDataBinding(&FSrc, QStringLiteral("cotisable"));
    // The check box already carries its own text, so the layout's caption is hidden to avoid
    // showing the label twice.
    drapeaux->AddItem(QStringLiteral("itmCotisable"), FCotisable)->SetShowCaption(false);
    FImposable = new TKvCheckBox;
    FImposable->setObjectName(QStringLiteral("imposable"));
    FImposable->setText(QStringLiteral("Imposable"));
    FImposable->SetDataBinding(&FSrc, QStringLiteral("imposable"));
    drapeaux->AddItem(QStringLiteral("itmImposable"), FImposable)->SetShowCaption(false);

    FCpNumero = new TKvTextEdit;
    FCpNumero->setObjectName(QStringLiteral("cpnumero"));
    FCpNumero->setMaxLength(20);
    FCpNumero->SetDataBinding(&FSrc, QStringLiteral("cpnumero"));
    fiche->AddItem(QStringLiteral("itmCpnumero"), FCpNumero, QStringLiteral("Compte comptable"));

    FTypeDeclar = new TKvPaieComboValeurs;
    FTypeDeclar->setObjectName(QStringLiteral("type_declar"));
    // Captions contain accented letters and are decoded as UTF-8, while the stored codes are plain
    // ASCII. The code is what reaches the field, so a caption can be reworded freely but changing
    // a code would leave existing rows without a matching item. A stored "IRG" selects the third
    // entry, index 2.
    for (const auto &[texte, valeur] :
         {std::pair{"Standard (aucune déclaration spécifique)", ""},
          std::pair{"CNAS (Sécurité sociale)", "CNAS"}, std::pair{"IRG (Impôt sur le revenu global)", "IRG"},
          std::pair{"CACOBATPH (Congés / intempéries BTP)", "CACOBATPH"},
          std::pair{"Mutuelle / Prévoyance", "MUTUELLE"}, std::pair{"Autre organisme", "AUTRE"}})
        FTypeDeclar->AjouterValeur(QString::fromUtf8(texte), QString::fromLatin1(valeur));
    FTypeDeclar->setToolTip(QStringLiteral(
        "Qualification déclarative de la rubrique pour les états CNAS, IRG et cumuls du bulletin."));
    FTypeDeclar->SetDataBinding(&FSrc, QStringLiteral("type_declar"));
    fiche->AddItem(QStringLiteral("itmTypeDeclar"), FTypeDeclar, QStringLiteral("Type déclaratif"));

    FObservation = new TKvMemo;
    FObservation->setObjectName(QStringLiteral("observation"));
    FObservation->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FObservation->SetDataBinding(&FSrc, QStringLiteral("observation"));
    fiche->AddItem(QStringLiteral("itmObservation"), FObservation, QStringLiteral("Observation"));

    auto *aide = new QLabel(QStringLiteral(
        "Le code sert dans les formules : RUB.CODE.MONTANT, RUB.CODE.BASE, SAISIE.CODE.MONTANT... Un gain "
        "cotisable (imposable) augmente l'assiette cotisable (imposable) ; une retenue cotisable (imposable) "
        "la "
        "diminue. Une information ne change pas le net."));
    aide->setObjectName(QStringLiteral("lblAide"));
    aide->setWordWrap(true);
    root->AddItem(QStringLiteral("itmAide"), aide)->SetShowCaption(false);

    // Installed at construction so that it is in place before the first Append, which ChargerFiche
    // makes when the page opens without an id.
    FRubrique.AfterInsert = [this](TDataSet *) { RubriqueAfterInsert(); };
}

void TFrKvFichePaieRubrique::InitComponent() {
    FRubrique.SetDatabase(GetFactDatabase());
    // The designation comes from the joined article and is not a column of article_paie. The cast
    // of nature to integer gives the combo box a value whose text equals that of its items. Unlike
    // the list, this read does not test the article's datesuppression.
    FRubrique.SetSQL(QStringLiteral(
        "SELECT r.id, r.code, a.designation, r.nature::integer AS nature, r.cotisable, r.imposable, r.ordre, "
        "r.cpnumero,\r\n  COALESCE(r.type_declar, '')::varchar(20) AS type_declar, r.observation\r\nFROM "
        "article_paie r\r\nJOIN article a ON a.id = r.article_id\r\nWHERE r.id = :id"));
    // Insert and update call the same server function with the same arguments, so a parameter
    // added to one must be added to the other. Here the result is named id, like the dataset's key
    // field.
    FRubrique.SetSQLInsert(QStringLiteral(
        "SELECT paie_rubrique_enregistrer(:id, :code, :designation, CAST(:nature AS integer), :cotisable, "
        ":imposable,\r\n  CAST(:ordre AS integer), :cpnumero, :observation, :type_declar) AS id"));
    FRubrique.SetSQLUpdate(QStringLiteral(
        "SELECT paie_rubrique_enregistrer(:id, :code, :designation, CAST(:nature AS integer), :cotisable, "
        ":imposable,\r\n  CAST(:ordre AS integer), :cpnumero, :observation, :type_declar)"));
    FRubrique.SetSQLDelete(QStringLiteral("SELECT paie_rubrique_supprimer(:id)"));
}

void TFrKvFichePaieRubrique::CreateFrame() {
    TFrBaseFiche::CreateFrame();
    // This overload without argument comes from the base class through the header's using
    // declaration; the override taking a TGUID would otherwise hide it.
    Actualiser();
}

void TFrKvFichePaieRubrique::Actualiser(const TGUID &AId) {
    // The required flags belong to fields that exist once the dataset is open, hence the callback.
    // It runs at each load, and before the Append of a new record, so new and existing records get
    // the same flags.
    PaieReglage::ChargerFiche(*this, FRubrique, CompteurDataChg(), AId, [this] {
        FRubrique.FieldByName(QStringLiteral("code"))->SetRequired(true);
        FRubrique.FieldByName(QStringLiteral("designation"))->SetRequired(true);
    });
}

QString TFrKvFichePaieRubrique::GetTitleNode() {
    // Reading a field needs an open dataset, so a page not yet loaded answers an empty title.
    if (!FRubrique.Active())
        return QString();
    return FRubrique.FieldByName(QStringLiteral("code"))->AsString() + QStringLiteral(" - ") +
           FRubrique.FieldByName(QStringLiteral("designation"))->AsString();
}

bool TFrKvFichePaieRubrique::SauverFiche() {
    // The qualified call reaches the base class's save; an unqualified one would come back to this
    // override and recurse without end.
    return PaieReglage::SauverFiche(*this, FRubrique, [this] { return TFrBaseFiche::SauverFiche(); });
}

bool TFrKvFichePaieRubrique::isEmpty() const {
    // True for a new record the user has not touched. PaieReglage::SauverFiche then skips the key
    // step. A closed dataset answers false.
    return FRubrique.Active() && FRubrique.State() == dsInsert && !ModifiedByUser();
}

void TFrKvFichePaieRubrique::RubriqueAfterInsert() {
    // The defaults below are changes made by code, so the page's change counter stays raised while
    // they are set.
    const TDataChgGuard g(CompteurDataChg());
    // The client makes the key: saving twice calls the function with the same id, which updates.
    FRubrique.FieldByName(QStringLiteral("id"))->SetAsGuid(TGUID::New());
    // 1 is Gain in the combo box's list, so a new item starts as a gain that is neither cotisable
    // nor imposable.
    FRubrique.FieldByName(QStringLiteral("nature"))->SetAsInteger(1);
    FRubrique.FieldByName(QStringLiteral("ordre"))->SetAsInteger(0);
    FRubrique.FieldByName(QStringLiteral("cotisable"))->SetAsBoolean(false);
    FRubrique.FieldByName(QStringLiteral("imposable"))->SetAsBoolean(false);
    FRubrique.FieldByName(QStringLiteral("type_declar"))->SetAsString(QString());
}

namespace {
// Constructed with this source's static objects, so the link between the page class and
// TSD_PAIERUBRIQUE is declared here and no other function of the page has to do it.
const TInscription gInscriptionPaieRubrique([] {
    InscrirePage(PageClasseOf<TFrKvFichePaieRubrique>(), TSD_PAIERUBRIQUE);
});
} // namespace
