/*
 * Carries the load and save sequences that settings pages share, and a combo box that maps its
 * items to stored values. ChargerFiche opens the dataset on an id or begins a new record;
 * SauverFiche runs the page's base save and then calls the page's Actualiser, which leads back to
 * ChargerFiche. Errors in the save are reported through the page parameters' flgError as well as
 * the returned value.
 */
#include "payroll/settings/PaieReglage.h"

#include "data/KvPgDataSet.h"
#include "data/KvPgParams.h"
#include "framework/CompteurCategorie.h"
#include "framework/DataChgGuard.h"
#include "framework/FrBaseFiche.h"
#include "kit/ValidateurMajuscules.h"
#include "platform/ErrorSink.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QLineEdit>

namespace PaieReglage {

namespace {
// Clears the page's user-modified flag when the loading ends, normally or by an exception.
class TPaieFinChargement {
public:
    explicit TPaieFinChargement(TFrBaseFiche &AFiche) : FFiche(AFiche) {}
    ~TPaieFinChargement() { FFiche.SetModifiedByUser(false); }
    TPaieFinChargement(const TPaieFinChargement &) = delete;
    TPaieFinChargement &operator=(const TPaieFinChargement &) = delete;

private:
    TFrBaseFiche &FFiche;
};
} // namespace

bool SauverFiche(TFrBaseFiche &AFiche, TKvPgDataSet &ADataSet, const std::function<bool()> &ABase) {
    // A new record takes its key from the dossier before it is written: the dataset reads its
    // row again after the save through its id parameter, which must then name the new row.
    if (ADataSet.Active() && ADataSet.State() == dsInsert && !AFiche.isEmpty()) {
        TField *cle = ADataSet.FieldByName(QStringLiteral("id"));
        // A key already given when the row was inserted is kept; a new one is asked for when the
        // field is still empty.
        if (cle->AsGuid().IsEmpty()) {
            try {
                cle->SetAsGuid(CompteurCategorie::NouvelleCle());
            } catch (const std::exception &e) {
                AFiche.InfoParams()->flgError = true;
                ErrorSink::Traiter(&e);
                return false;
            }
        }
        ADataSet.ParamByName(QStringLiteral("id"))->SetAsGuid(cle->AsGuid());
    }
    // The base save can answer true and still have raised flgError, so both are tested before the
    // record is read again.
    if (!ABase() || AFiche.InfoParams()->flgError)
        return false;
    const TGUID id = ADataSet.Active() ? ADataSet.FieldByName(QStringLiteral("id"))->AsGuid() : TGUID();
    // Without a key there is nothing to read again, and the save itself has succeeded.
    if (id.IsEmpty())
        return true;
    try {
        AFiche.InfoParams()->SetId(id);
        AFiche.Actualiser(id);
    } catch (const std::exception &e) {
        AFiche.InfoParams()->flgError = true;
        ErrorSink::Traiter(&e);
        return false;
    }
    return true;
}

void ForcerMajuscules(QLineEdit *AEdit) {
    // setValidator does not take ownership; passing the editor as parent is what makes Qt delete
    // the validator with it.
    AEdit->setValidator(new TValidateurMajuscules(AEdit));
}

void ChargerFiche(TFrBaseFiche &AFiche, TKvPgDataSet &ADataSet, int &ACompteurDataChg, const TGUID &AId,
                  const std::function<void()> &AOuvert) {
    // Declared before the guard so that it is destroyed after it: the counter is lowered first and
    // the modified flag is cleared as the very last step.
    const TPaieFinChargement fin(AFiche);
    const TDataChgGuard garde(ACompteurDataChg);
    ADataSet.Close();
    const TGUID id = AId.IsEmpty() ? AFiche.InfoParams()->Id() : AId;
    // The empty GUID binds as NULL: the statement reads no row.
    ADataSet.ParamByName(QStringLiteral("id"))->SetAsGuid(id);
    ADataSet.Open();
    // An empty std::function would throw if called. The callback precedes the Append, so the field
    // flags are set before a new row exists.
    if (AOuvert)
        AOuvert();
    // Only the lack of any id begins a new record. An id that matches no row leaves the dataset
    // open and empty.
    if (id.IsEmpty())
        ADataSet.Append();
}

} // namespace PaieReglage

TKvPaieComboValeurs::TKvPaieComboValeurs(QWidget *parent) : TKvComboBox(parent) {}

// The item at index i stands for FValeurs[i], so the two lists must grow together. Qt selects the
// first item added to an empty combo box; the last call undoes that, and also drops any current
// choice, so values are to be added before a field is loaded.
void TKvPaieComboValeurs::AjouterValeur(const QString &ATexte, const QVariant &AValeur) {
    AddItem(ATexte);
    FValeurs.push_back(AValeur);
    setCurrentIndex(-1);
}

void TKvPaieComboValeurs::ViderValeurs() {
    ClearItems();
    FValeurs.clear();
}

// When the value sought reads as a GUID, items are compared as parsed keys; otherwise the texts
// must be equal, case included. An integer 3 thus finds an item holding 3 through "3". With
// duplicates the first item wins, and -1 means no match.
int TKvPaieComboValeurs::IndexDeValeur(const QVariant &AValeur) const {
    const QString texte = AValeur.isValid() && !AValeur.isNull() ? AValeur.toString() : QString();
    TGUID cle;
    const bool estCle = TryTextToGuid(texte, cle);
    for (size_t i = 0; i < FValeurs.size(); ++i) {
        const QString v = FValeurs[i].toString();
        TGUID g;
        if (estCle ? (TryTextToGuid(v, g) && g == cle) : v == texte)
            return int(i);
    }
    return -1;
}

// An invalid QVariant stands for no choice.
QVariant TKvPaieComboValeurs::ValeurChoisie() const {
    const int i = currentIndex();
    return i < 0 || size_t(i) >= FValeurs.size() ? QVariant() : FValeurs[size_t(i)];
}

void TKvPaieComboValeurs::LoadFieldValue(const QVariant &v) {
    // No change event: the field already holds the value.
    setCurrentIndex(IndexDeValeur(v));
}

void TKvPaieComboValeurs::keyPressEvent(QKeyEvent *e) {
    // The choice is cleared by code here, so UserChanged is called to report it as the user's own
    // change. With the option off or the editor read-only, the key goes to the base class.
    if (EffacerParSuppr && e->key() == Qt::Key_Delete && !ReadOnly()) {
        setCurrentIndex(-1);
        UserChanged();
        e->accept();
        return;
    }
    TKvComboBox::keyPressEvent(e);
}
