#pragma once
// TFrKvAccueil: the home page. A header greets the user with the date, the dossier and the
// exercise, shows the group's message, offers the switch between home mode and the full
// interface and, to administrators, the preparation of the groups' home pages; a search box finds
// the permitted actions; tile sections launch the actions of the catalogue that the user may run.
// Opened with a user group's id in its parameters, the same frame shows that group's model (its
// editor builds on that mode). The tile area, the texts and the search are built from FConfig.

#include "framework/FrBaseFiche.h"
#include "framework/InfoParams.h"
#include "shell/accueil/AccueilConfig.h"

#include <QtCore/QDateTime>
#include <QtCore/QPointer>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class TLayoutGroup;
class TLayoutItem;
class TLayoutSplitterItem;
class TTileControl;
class TTileItem;

// The parameters of the home window: Id empty for the user's own home, else the group whose
// model is shown.
class TAccueilInfoParams : public TCustomInfoParams {
public:
    using TCustomInfoParams::TCustomInfoParams;
};

class TFrKvAccueil : public TFrBaseFiche {
public:
    explicit TFrKvAccueil(QWidget *aOwner);
    ~TFrKvAccueil() override;

    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;
    // Reloads the lines of the widgets (only the recent and favourite ones with AElementsSeulement).
    void RafraichirWidgets(bool AElementsSeulement);
    void MettreAJourCommandes();
    // The help page of a point of the screen: "actions/" + the action of the tile under it.
    QString PageAide(const QPoint &AEcran) const;

    // The clock of the greeting and the date (tests set theirs).
    void SetHorloge(std::function<QDateTime()> AHorloge) { FHorloge = std::move(AHorloge); }
    bool ModeleGroupe() const { return FModeleGroupe; }
    bool Edition() const { return FEdition; }
    const TAccueilConfig &Config() const { return FConfig; }
    const QList<TAccueilTuile> &TuilesAffichees() const { return FTuiles; }
    const QStringList &Resultats() const { return FResultats; }

    // Handlers.
    void EdRecherchePropertiesChange();
    // true when the key was consumed.
    bool EdRechercheKeyDown(int AKey);
    void BtInterfaceClick();
    void BtConfigurerClick();

    // Components.
    QLabel *LblBienvenue() const { return FLblBienvenue; }
    QLabel *LblContexte() const { return FLblContexte; }
    QLabel *LblMessage() const { return FLblMessage; }
    QLabel *LblRecherche() const { return FLblRecherche; }
    QLineEdit *EdRecherche() const { return FEdRecherche; }
    QPushButton *BtInterface() const { return FBtInterface; }
    QPushButton *BtConfigurer() const { return FBtConfigurer; }
    TTileControl *Tuiles() const { return FTuilesCtl; }
    TLayoutItem *ItmTuiles() const { return FItmTuiles; }
    TLayoutItem *ItmRecherche() const { return FItmRecherche; }
    TLayoutItem *ItmInterface() const { return FItmInterface; }
    TLayoutItem *ItmConfigurer() const { return FItmConfigurer; }
    TLayoutItem *ItmLblRecherche() const { return FItmLblRecherche; }
    TLayoutGroup *GrpMessage() const { return FGrpMessage; }
    TLayoutGroup *GrpModele() const { return FGrpModele; }
    TLayoutGroup *GrpWidgets() const { return FGrpWidgets; }
    TLayoutItem *ItmArbre() const { return FItmArbre; }

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void Construire();
    void ConstruireEntete();
    void ConstruireTuiles();
    void ConstruireWidgets();
    void AfficherResultats();
    void Rechercher();
    void ChargerConfig();
    bool ActionDisponible(const QString &AId) const;
    void ConfigurerTuile(TTileItem *AItem, const TAccueilSection &ASection, const TAccueilTuile &ATuile);
    TTileItem *CreerTuile(const TAccueilSection &ASection, const TAccueilTuile &ATuile,
                          class TTileGroup *AGroupe);
    void TuileClick(TTileItem *AItem);
    void TuilesMouseMove(const QPoint &APos);
    void TuilesResize();
    void SauverVolets();
    void RestaurerVolets();

    QList<TAccueilTuile> FTuiles;
    TAccueilConfig FConfig;
    bool FModeleGroupe = false;
    TGUID FGroupe;
    QString FNomGroupe;
    QList<TAccueilGroupe> FGroupes;
    bool FEdition = false;
    QString FRecherche;
    QStringList FResultats;
    QPointer<TTileItem> FTuileSurvolee;
    std::function<QDateTime()> FHorloge;

    TLayoutGroup *FGrpEntete, *FGrpSalut, *FGrpMessage, *FGrpModele, *FGrpCorps, *FGrpWidgets;
    TLayoutItem *FItmConfigurer, *FItmInterface, *FItmRecherche, *FItmMessage, *FItmMemMessage,
        *FItmLblRecherche, *FItmArbre, *FItmTuiles;
    TLayoutSplitterItem *FSplCorps, *FSplWidgets;
    QLabel *FLblBienvenue, *FLblContexte, *FLblMessage, *FLblRecherche;
    QPushButton *FBtConfigurer, *FBtInterface;
    QLineEdit *FEdRecherche;
    QPlainTextEdit *FMemMessage;
    QCheckBox *FChkDemarrage, *FChkInterface;
    QTreeWidget *FArbre;
    TTileControl *FTuilesCtl;
};
