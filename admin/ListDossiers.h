#pragma once
// "Liste des dossiers utilisateurs": the administrator's window over the parameter database. It
// lists the registered dossiers (upper-cased, by stored name) with the login accounts and the
// observation of the selected one, remembers the selection under "Codedossier", opens the chosen
// dossier, and carries the commands on the entries and on their databases: add, edit, remove,
// users, schema updates, index rebuild, vacuum, scripts, replication triggers, the
// administrator's password and the parameter database's test. Closing it without opening a
// dossier ends the administrator mode. Its buttons are bound to the action catalogue, which
// hides those the group may not use.

#include "framework/FoBase.h"
#include "framework/FrBaseFiche.h"

#include <QtCore/QStringList>
#include <memory>

class QListWidget;
class TBar;
class TBarButton;
class TBarManager;
class TBarPopupMenu;
class TInfoUserDossierUIHelper;
class TKvButtonEdit;
class TKvMemo;
class TLayoutItem;

class TFrKvListeDossiers : public TFrBaseFiche {
    // The class name is what the catalogue's links name ("TFrKvListeDossiers.btOpen").
    Q_OBJECT
public:
    explicit TFrKvListeDossiers(QWidget *aOwner);
    ~TFrKvListeDossiers() override;

    void CreateFrame() override;
    void Actualiser(const TGUID &) override {}
    using TFrBaseFiche::Actualiser;
    bool Getreadonly() override { return false; }
    void BoutonOk() override;
    void BoutonCancel(TCloseAction &Action) override;

    // The lists again from the parameter database (nothing while it is not connected).
    void Rafraichir();
    // A row clicked: its users and observation (the remembered selection stays).
    void LbDossiersClick();
    // Opens the selected dossier; without one the window closes with Cancel.
    void btOpenClick();
    void btAjoutClick();
    void btEditerClick();
    void btEffaceerDossierClick();
    void btAssistantModelRemplissageClick();
    void btAddUserClick();
    void btMajVelmorClick();
    void majversClick();
    void btConstruitIndexClick();
    void btMajParamdbClick();
    void btScriptClick();
    void btdbrepaireClick();
    void btDelSymTriggersClick();
    void btMotDePasseAdminClick();
    void btTestInterfaceClick();
    void EditCurrentButtonClick();
    void EditParamButtonClick();

    int codedossier() const { return Fcodedossier; }
    // The database path of each listed dossier (its host, port and database) and its observation.
    const QStringList &PathDossier() const { return FPathDossier; }
    const QStringList &Observation() const { return FObservation; }
    // The dossier id of a row (the selected one with -1), 0 when none.
    int IdDossier(int ARow = -1) const;

    QListWidget *LbDossiers() const { return FLbDossiers; }
    QListWidget *LBDossierUsers() const { return FLBDossierUsers; }
    TKvMemo *Memo() const { return FMemo; }
    TKvButtonEdit *EditCurrent() const { return FEditCurrent; }
    TKvButtonEdit *EditParam_vl6() const { return FEditParam; }
    TLayoutItem *ItmCurrent() const { return FItmCurrent; }
    TLayoutItem *ItmParam() const { return FItmParam; }
    TBarManager *BarManager() const { return FBarManager; }
    TBar *BarMain() const { return FBarMain; }
    TBar *BarTool() const { return FBarTool; }
    TBarPopupMenu *PopupListe() const { return FPopup; }
    TBarButton *Bouton(const QString &AName) const;
    // The administration operations the commands run (tests set their seams on it).
    TInfoUserDossierUIHelper &Helper() { return *FHelper; }

private:
    void ChargerUtilisateurs();
    void AfficherObservation();
    // The edited folder or parameter database becomes the session's and the registry's.
    void AppliquerRepertoire();
    void AppliquerBaseParam();
    // The selected row's database path; '' without a selection.
    QString CheminSelection() const;
    // The dossier a command made becomes the remembered one.
    void RetenirDossierCree(int AIdAssistant);
    static void EcrireCodeDossier(int AId);

    int Fcodedossier = 0;
    // Whether the window was opened in the administrator mode (after the administrator's login)
    // and the session's user name before it took "ADMIN".
    bool FModeAdministrateur = false;
    QString FUtilisateurAvant;
    QStringList FPathDossier;
    QStringList FObservation;
    std::unique_ptr<TInfoUserDossierUIHelper> FHelper;
    QListWidget *FLbDossiers;
    QListWidget *FLBDossierUsers;
    TKvMemo *FMemo;
    TKvButtonEdit *FEditCurrent;
    TKvButtonEdit *FEditParam;
    TLayoutItem *FItmCurrent;
    TLayoutItem *FItmParam;
    TBarManager *FBarManager;
    TBar *FBarMain;
    TBar *FBarTool;
    TBarPopupMenu *FPopup;
};

class TFoKvListDossiers : public TFoBase {
public:
    explicit TFoKvListDossiers(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
    TFrKvListeDossiers *Liste() { return static_cast<TFrKvListeDossiers *>(GetFrame()); }
};
