#pragma once
// "Edition d'un utilisateur": one user of the open dossier. A user lives in three places that the
// save keeps together, each in its own transaction and in this order: the row of utilisateurs
// (group, names, flags, restrictions, filters, hours, free JSON information), the login row of
// the parameter database (users) and the PostgreSQL login role of the same name.
//
// The password read from the parameter database stays in the frame: it is never shown, not even
// masked. An existing user's password boxes start empty, and leaving both empty keeps that
// password.

#include "data/KvPgDataSet.h"
#include "framework/FoBase.h"
#include "framework/FrBaseFiche.h"
#include "platform/dataset/DataSet.h"

#include <vector>

class QPushButton;
class TKvCalcEdit;
class TKvCheckBox;
class TKvComboBox;
class TKvDateTimeEdit;
class TKvSpinEdit;
class TKvTextEdit;
class TLayoutGroup;
class TLayoutItem;
class Tkv7ComboGrid;
class Tkv7SynEdit;

class TFrKvUserEditgroup : public TFrBaseFiche {
public:
    explicit TFrKvUserEditgroup(QWidget *aOwner);
    ~TFrKvUserEditgroup() override;

    void CreateFrame() override;
    void InitComponent() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;
    bool SauverFiche() override;
    bool Getreadonly() override { return false; }
    TKvPgDataSet *GetDataSet() override { return &FUser; }
    TKvPgDataSet &User() { return FUser; }

    // Handlers (public so that the window and tests drive them as the user would).
    void cbChoixGrpPropertiesEditValueChanged();
    void editgroupeClick();
    void UsernamePropertiesChange();
    void UsernamePropertiesEditValueChanged();
    void passwrdPropertiesChange();
    void CofMotdepassePropertiesChange();
    void NomPropertiesChange();
    void FonctionPropertiesChange();
    void cbModifDateSaisePropertiesEditValueChanged(TKvCheckBox *ABox);
    void TypeCessionUserPropertiesEditValueChanged();
    void magazinPropertiesSelectRecord();
    void ArtdepotPropertiesSelectRecord();
    void CatClientsPropertiesSelectRecord();
    void CommercialePropertiesSelectRecord();
    void PeriodesPropertiesSelectRecord();
    void PeriodeDebPropertiesEditValueChanged(TKvDateTimeEdit *ASender);
    void EditjsonInfoChange();
    void EditjsonInfoEnter();
    void EditjsonInfoExit();
    void btOkClick();

    // "Ok" is enabled exactly when the record can be saved.
    void ActiverOk();
    // Fills the group combo again (after the groups editor).
    void RemplirGroupes();

    // State.
    bool MotDePasseConnu() const { return !FMotdepasse.isEmpty(); }
    const QString &UsernameInitial() const { return FUsernameInitial; }
    bool flgName() const { return FflgName; }
    bool flgfonction() const { return FflgFonction; }

    // Components.
    TKvComboBox *cbChoixGrp() const { return FcbChoixGrp; }
    TKvTextEdit *Username() const { return FUsername; }
    TKvTextEdit *Nom() const { return FNom; }
    TKvTextEdit *Fonction() const { return FFonction; }
    TKvTextEdit *passwrd() const { return Fpasswrd; }
    TKvTextEdit *CofMotdepasse() const { return FCofMotdepasse; }
    TKvCheckBox *Case(const QString &AColumn) const;
    TKvComboBox *TypeCessionUser() const { return FTypeCessionUser; }
    TKvComboBox *magazin() const { return Fmagazin; }
    TKvComboBox *Artdepot() const { return FArtdepot; }
    TKvComboBox *CatClients() const { return FCatClients; }
    TKvComboBox *Periodes() const { return FPeriodes; }
    Tkv7ComboGrid *Commerciale() const { return FCommerciale; }
    TKvDateTimeEdit *PeriodeDeb() const { return FPeriodeDeb; }
    TKvDateTimeEdit *PeriodeFin() const { return FPeriodeFin; }
    TLayoutItem *ItmPeriodeFin() const { return FItmPeriodeFin; }
    TLayoutItem *ItmNbJours() const { return FItmNbJours; }
    Tkv7SynEdit *EditjsonInfo() const { return FEditjsonInfo; }
    QPushButton *btOk() const { return FbtOk; }
    QPushButton *editgroupe() const { return Feditgroupe; }
    TLayoutGroup *Onglets() const { return FOnglets; }

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void Construire();
    void UserAfterInsert();
    void EditerLigne();
    void CopierDefautsGroupe();
    void ChargerMotDePasse();
    void LibellesCases();
    void AfficherPeriode();
    TGUID GroupeChoisi() const;
    // A combo filled with (uuid, name) rows; the selection follows the column.
    void RemplirCombo(TKvComboBox *ACombo, const QString &ASql);
    void MontrerColonne(TKvComboBox *ACombo, const QString &AColumn);
    void ChoixCombo(TKvComboBox *ACombo, const QString &AColumn);
    bool NouvelUtilisateur() const;

    TKvPgDataSet FUser;
    TDataSource FSrc;
    QString FMotdepasse;
    QString FUsernameInitial;
    bool FflgName = false;
    bool FflgFonction = false;
    struct TPeriodeChoix {
        TDateTime Debut = 0, Fin = 0;
        bool DebutNul = true, FinNul = true;
    };
    std::vector<TPeriodeChoix> FPeriodesChoix;

    TKvComboBox *FcbChoixGrp = nullptr;
    QPushButton *Feditgroupe = nullptr;
    TKvTextEdit *FUsername = nullptr;
    TKvTextEdit *FNom = nullptr;
    TKvTextEdit *FFonction = nullptr;
    TKvTextEdit *Fpasswrd = nullptr;
    TKvTextEdit *FCofMotdepasse = nullptr;
    std::vector<TKvCheckBox *> FCases;
    TKvComboBox *FTypeCessionUser = nullptr;
    TKvComboBox *Fmagazin = nullptr;
    TKvComboBox *FArtdepot = nullptr;
    TKvComboBox *FCatClients = nullptr;
    TKvComboBox *FPeriodes = nullptr;
    Tkv7ComboGrid *FCommerciale = nullptr;
    TKvDateTimeEdit *FPeriodeDeb = nullptr;
    TKvDateTimeEdit *FPeriodeFin = nullptr;
    TLayoutItem *FItmPeriodeFin = nullptr;
    TLayoutItem *FItmNbJours = nullptr;
    Tkv7SynEdit *FEditjsonInfo = nullptr;
    QPushButton *FbtOk = nullptr;
    TLayoutGroup *FOnglets = nullptr;
};

class TFoKvUserEditGroup : public TFoBase {
public:
    explicit TFoKvUserEditGroup(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
    TFrKvUserEditgroup *Fiche() { return static_cast<TFrKvUserEditgroup *>(GetFrame()); }

protected:
    void FormCreate() override;
};
