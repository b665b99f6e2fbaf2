#pragma once
// The wizard centre: one card per registered set-up wizard with the live preparation score of its
// domain, an overall gauge, and the buttons that launch each wizard or open its illustrated guide.
// The cards are built at run time from the registry, one or two per row by the width; a refresh
// runs every audit again. A launch goes through the registry (administrators only); after a
// wizard applied its set-up the main window rebuilds its menus and the centre refreshes once the
// wizard's window has closed.

#include "framework/FoBase.h"
#include "framework/FrBaseFiche.h"
#include "framework/InfoParams.h"
#include "shell/Aide.h"
#include "wizards/AssistantsRegistre.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <functional>
#include <vector>

class QPushButton;
class TLayoutGroup;
class TLayoutItem;
class TLayoutLookAndFeel;
class TLayoutProgressBar;

class TAssistantsHubInfoParams : public TCustomInfoParams {
public:
    using TCustomInfoParams::TCustomInfoParams;
};

class TFrAssistantsHub : public TFrBaseFiche, public IAideContextuelle {
public:
    // Private message: rebuild the centre (posted, so that it runs after the click or the resize,
    // and after a modal wizard has closed).
    static constexpr int WM_RAFRAICHIR = 0x8000 + 101;

    explicit TFrAssistantsHub(QWidget *aOwner);
    ~TFrAssistantsHub() override;

    // Rebuilds everything: audits, gauge, cards. Does nothing while a rebuild runs.
    void Rafraichir();

    void CreateFrame() override;
    void Actualiser(const TGUID &) override { Rafraichir(); }
    using TFrBaseFiche::Actualiser;
    QString GetTitleNode() override;
    void AppliquerLectureSeule(bool) override {}
    bool Getreadonly() override { return false; }
    void BoutonCancel(TCloseAction &Action) override;
    bool TraiterMessage(int AMsg, qintptr AWParam, qintptr ALParam) override;
    QString PageAide(const QPoint &AEcran) const override;

    // Handlers.
    void btActualiserClick() { Rafraichir(); }
    void btAideClick();
    void LayoutBaseResize();
    void LancerClick(QObject *Sender);
    void DocumentationClick(QObject *Sender);

    // Where the rows come from (the registry's list; tests give theirs).
    void SetSourceAssistants(std::function<std::vector<TAssistantDescripteur>()> ASource) {
        FSource = std::move(ASource);
    }

    // What a refresh built.
    const std::vector<TAssistantDescripteur> &Descripteurs() const { return FDescripteurs; }
    const std::vector<TAssistantEtat> &Etats() const { return FEtats; }
    const QList<TLayoutGroup *> &GroupesCartes() const { return FGroupesCartes; }
    int Colonnes() const { return FColonnes; }
    bool EnConstruction() const { return FEnConstruction; }
    TLayoutGroup *grpCartes() const { return FgrpCartes; }
    TLayoutItem *lbKpiScore() const { return FlbKpiScore; }
    TLayoutItem *lbKpiDetail() const { return FlbKpiDetail; }
    TLayoutItem *lbMeta() const { return FlbMeta; }
    TLayoutItem *lbPied() const { return FlbPied; }
    TLayoutItem *itmGlobal() const { return FitmGlobal; }
    TLayoutProgressBar *pbGlobal() const { return FpbGlobal; }
    QPushButton *btActualiser() const { return FbtActualiser; }
    QPushButton *btAide() const { return FbtAide; }
    // The look of the score label, by band (tests compare identities).
    TLayoutLookAndFeel *LookScore() const;
    TLayoutLookAndFeel *FLafHeroTitre = nullptr;
    TLayoutLookAndFeel *FLafKpiScoreOk = nullptr, *FLafKpiScoreWarn = nullptr, *FLafKpiScoreLow = nullptr;
    TLayoutLookAndFeel *FLafBadgeOk = nullptr, *FLafBadgeWarn = nullptr, *FLafBadgeLow = nullptr,
                       *FLafBadgeInfo = nullptr;

protected:
    bool eventFilter(QObject *AObjet, QEvent *AEvenement) override;

private:
    void CreerLooks();
    void ViderCartes();
    void CreerCarte(int k, const TAssistantDescripteur &d, const TAssistantEtat &e);
    int Echelle(int APixels) const;
    int ColonnesPourLargeur() const;

    std::function<std::vector<TAssistantDescripteur>()> FSource;
    std::vector<TAssistantDescripteur> FDescripteurs;
    std::vector<TAssistantEtat> FEtats;
    QList<TLayoutGroup *> FGroupesCartes;
    QList<QPointer<QWidget>> FControlesCartes;
    int FColonnes = 2;
    bool FEnConstruction = false;
    bool FDestruction = false;

    TLayoutGroup *FgrpEntete, *FgrpHeroKpi, *FgrpCartes;
    TLayoutItem *FlbTitre, *FlbSousTitre, *FlbMeta, *FlbKpiTitre, *FlbKpiScore, *FlbKpiDetail, *FlbPied;
    TLayoutItem *FitmGlobal;
    TLayoutProgressBar *FpbGlobal;
    QPushButton *FbtActualiser, *FbtAide;

    TLayoutLookAndFeel *FLafFond = nullptr, *FLafHero = nullptr, *FLafHeroKpi = nullptr,
                       *FLafHeroSousTitre = nullptr, *FLafHeroMeta = nullptr, *FLafKpiLabel = nullptr,
                       *FLafCarte = nullptr, *FLafCarteTitre = nullptr, *FLafCarteModule = nullptr,
                       *FLafCarteDesc = nullptr, *FLafCarteDetail = nullptr, *FLafPied = nullptr,
                       *FLafEspaceCartes = nullptr;
};

class TFoAssistantsHub : public TFoBase {
public:
    explicit TFoAssistantsHub(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
    TCustomInfoParams *GetInfoParams() override;
    TFrAssistantsHub *Cadre() const;
};
