/*
 * Edits one row of reglement along two separate paths. The bound editors go through the statements
 * set by InitComponent, while the default box writes a context value through CompteurCategorie as
 * soon as it is toggled. ApresChargement sets that box from EstDefaut, and the toggle handler
 * writes the choice and then reads it back the same way. The change guard tells a box set by the
 * code from one the user clicked.
 */
#include "settings/FicheModereglement.h"

#include "framework/CompteurCategorie.h"
#include "framework/DataChgGuard.h"
#include "framework/SettingsDialogInfos.h"
#include "platform/ErrorSink.h"
#include "platform/Inscription.h"
#include "platform/editors/LookupComboBox.h"
#include "platform/layout/LayoutControl.h"

#include <QtWidgets/QCheckBox>

namespace {
// EstDefaut reads and the toggle handler writes under this one key, so both stay on the same
// context value.
const QString &CleReglementDefaut() {
    static const QString cle = QStringLiteral("REGLEMENT_DEFAULT");
    return cle;
}
} // namespace

// FSrcComptes takes the address of FComptetresorerie, which is declared before it in the class and
// is therefore constructed first.
TFrTaFicheModereglement::TFrTaFicheModereglement(QWidget *aOwner)
    : TFrTaFicheReference(aOwner, InfoParamsClassOf<TFicheModereglementInfoParams>(),
                          QStringLiteral("ModesReglement"), QStringLiteral("Mode de règlement"),
                          QStringLiteral("MODEREGLEMENT"), TChargement::CleDonnee),
      FSrcComptes(&FComptetresorerie) {
    FModereglement = new TKvTextEdit;
    FModereglement->setMaxLength(50);
    Lier(FModereglement, "MODEREGLEMENT", "Règlement", "Mode du règlement (ex chèque, espèces)");
    FLibelle = new TKvTextEdit;
    FLibelle->setMaxLength(128);
    Lier(FLibelle, "LIBELLE", "Libellé", "Libellé du mode de règlement");
    // The encashed box sits beside the account it concerns.
    PlacerDans(Groupe()->AddLigne(QStringLiteral("lgnCompte")));
    FCodecompte =
        LierListe(FComptetresorerie, FSrcComptes, "codecompte_id", "NOMBANQUE", "Banque",
                  "Compte de trésorerie associé au type du reglement \r\n(ce compte sera mouvementé "
                  "chaque fois que ce type de règlement sera sollicité dans un paiement). \r\nCtrl+Suppr "
                  "pour annuler l'association du compte au règlement");
    FCodecompte->setObjectName(QStringLiteral("Codecompte"));
    // Ctrl+Delete empties the account, as the hint tells the user; toCombined() joins the key and
    // its modifier in one number.
    FCodecompte->SetClearKey((Qt::CTRL | Qt::Key_Delete).toCombined());
    FEncaisse = new TKvCheckBox;
    FEncaisse->setText(QStringLiteral("Opération notifiée encaissée"));
    Lier(FEncaisse, "ENCAISSE", nullptr,
         "Est ce que ce mouvement de trésorerie génère une opération notifiée comme encaissée");
    FEncaisse->setObjectName(QStringLiteral("Encaisse"));
    // Ends the line shared by the account and the encashed box, so the editors that follow are not
    // placed on it.
    PlacerDans(nullptr);
    FEspece = new TKvCheckBox;
    FEspece->setText(QStringLiteral("Mode règlement espèces pour le calcul de timbre"));
    Lier(FEspece, "ESPECES", "Espèces", "Mode règlement espèces pour le calcul de timbre");
    FEspece->setObjectName(QStringLiteral("Espece"));
    FFlag = new TKvTextEdit;
    FFlag->setMaxLength(20);
    Lier(FFlag, "FLAG", "Ident", "Un filtre utilisé par les requêtes des rapports");
    FFlag->setObjectName(QStringLiteral("Flag"));
    // Not an editor of the record: the default is written apart from the save.
    Fregldefault = new QCheckBox(QStringLiteral("Mode de règlement par défaut"));
    Placer(Fregldefault, "regldefault", nullptr,
           "Choisir ce mode de règlement par défaut à la création d'un nouveau document.");
    // QCheckBox emits toggled for setChecked as well as for a click, hence the guard test at the
    // start of the handler.
    connect(Fregldefault, &QCheckBox::toggled, this,
            [this] { TraiterAction([this] { regldefaultPropertiesEditValueChanged(); }); });
}

TFrTaFicheModereglement::~TFrTaFicheModereglement() = default;

void TFrTaFicheModereglement::InitComponent() {
    FixerRequetes(
        QStringLiteral("SELECT id, modereglement, libelle, codecompte_id, especes, encaisse, flag\r\nFROM "
                       "reglement\r\nWHERE id = :id\r\n"),
        QStringLiteral("INSERT INTO reglement (modereglement, libelle, codecompte_id, especes, encaisse, "
                       "flag)\r\nVALUES (:modereglement, :libelle, :codecompte_id, :especes, :encaisse, "
                       ":flag)\r\nRETURNING id\r\n"),
        QStringLiteral("UPDATE reglement SET\r\n   modereglement = :modereglement,\r\n   libelle = "
                       ":libelle,\r\n   codecompte_id = :codecompte_id,\r\n   especes = :especes,\r\n   "
                       "encaisse = :encaisse,\r\n   flag = :flag\r\nWHERE (id = :id)\r\n"),
        QStringLiteral("DELETE FROM reglement WHERE (id = :id)\r\n"));
    // The list shows the bank name but is ordered by account number.
    PreparerListe(FComptetresorerie, QStringLiteral("Comptetresorerie"),
                  QStringLiteral("SELECT id, nombanque, typex FROM tresorerie ORDER BY nocompte\r\n"));
}

void TFrTaFicheModereglement::FermerListes() {
    FComptetresorerie.Close();
}

void TFrTaFicheModereglement::OuvrirApres() {
    FComptetresorerie.Open();
}

// If this changes the box, toggled fires; the change guard must be held at that point for the
// handler to take it as a load and write nothing.
void TFrTaFicheModereglement::ApresChargement() {
    Fregldefault->setChecked(EstDefaut());
}

// The two boxes get false only if the base has really added a record. They are set through
// AvecDataChg, as a change made by the code and not by the user.
bool TFrTaFicheModereglement::AjouterFiche() {
    const bool ajoute = TFrTaFicheReference::AjouterFiche();
    if (ajoute) {
        AvecDataChg([this] {
            Table().FieldByName(QStringLiteral("ESPECES"))->SetAsBoolean(false);
            Table().FieldByName(QStringLiteral("ENCAISSE"))->SetAsBoolean(false);
        });
    }
    return ajoute;
}

// The key is tested first: a record not yet saved has an empty key, which would otherwise equal a
// default that reads as empty.
bool TFrTaFicheModereglement::EstDefaut() const {
    const TGUID cle = CleEnregistrement();
    return !cle.IsEmpty() && CompteurCategorie::LireDefaut(CleReglementDefaut()) == cle;
}

// One value holds the default for the whole table, so ticking the box on a second payment mode
// takes the default away from the first without touching its row.
void TFrTaFicheModereglement::regldefaultPropertiesEditValueChanged() {
    if (flgDataChg())
        return;
    const TGUID cle = CleEnregistrement();
    // Written at once, braced in upper case; the empty text when unticked.
    if (!cle.IsEmpty())
        CompteurCategorie::EcrireDefaut(CleReglementDefaut(), Fregldefault->isChecked() ? cle : TGUID());
    // Shows what is really stored: on a record without a key nothing was written, and the tick is
    // taken back. The guard makes the toggled signal sent by this line return at the first test
    // instead of writing again.
    AvecDataChg([this] { Fregldefault->setChecked(EstDefaut()); });
}

namespace {
const TInscription gInscriptionModereglement([] {
    InscrirePage(PageClasseOf<TFrTaFicheModereglement>(), TSD_MODEREGLEMENT);
});
} // namespace
