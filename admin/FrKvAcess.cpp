#include "admin/FrKvAcess.h"

#include "framework/DataChgGuard.h"
#include "platform/Exception.h"
#include "platform/layout/LayoutControl.h"

#include <QtCore/QSet>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace {

constexpr int AcessRoleDonnees = Qt::UserRole + 41;
// Tags of the category rights boxes.
constexpr int AcessTagVisible = 1, AcessTagModifier = 2, AcessTagAjouter = 3, AcessTagSupprimer = 4,
              AcessTagLecture = 5;
constexpr int AcessNbTags = 12;
constexpr int AcessBoutonsParCategorie = 200;

bool &AcessDroitParTag(TEditAcessOper &e, int ATag) {
    switch (ATag) {
    case 1:
        return e.FVisible;
    case 2:
        return e.FModifier;
    case 3:
        return e.FAjouter;
    case 4:
        return e.FSupprimer;
    case 5:
        return e.FLectureSeul;
    case 6:
        return e.FAffMarge;
    case 7:
        return e.FTransfert;
    case 8:
        return e.FModifPrix;
    case 9:
        return e.FModiftarif;
    case 10:
        return e.FDepassCredit;
    case 11:
        return e.FModifTotaux;
    default:
        return e.FAffPrixAchat;
    }
}

// What the boxes show for an entry: a category without entry has every right but read-only.
std::array<bool, AcessNbTags + 1> AcessDroitsAffiches(TEditAcessOper e) {
    std::array<bool, AcessNbTags + 1> r{};
    for (int t = 1; t <= AcessNbTags; ++t)
        r[size_t(t)] = e.FCodeCat < 1 ? t != AcessTagLecture : AcessDroitParTag(e, t);
    return r;
}

// The flags of a new entry from its access value, as the category lists read them.
void AcessDrapeauxDepuisValeur(TEditAcessOper &e) {
    e.FVisible = e.FAttrib != 0;
    e.FLectureSeul = e.FAttrib == 8;
    const bool bits = e.FAttrib != 0 && e.FAttrib != 8;
    e.FAjouter = bits && (e.FAttrib & 1);
    e.FModifier = bits && (e.FAttrib & 2);
    e.FSupprimer = bits && (e.FAttrib & 4);
}

// The entry index of a node, made with every right (value 7, extra rights granted) when missing.
int AcessEntreeOuNouvelle(TAccessManager &AManager, const TNodeInfo &ANode) {
    int idx = AManager.GetEditAcessIndex(ANode.FCompoType, ANode.FCodeCat);
    if (idx >= 0)
        return idx;
    TEditAcessOper e =
        AManager.AddEditOpers(ANode.FCompoType, ANode.FCodeCat, ANode.Fuid, ANode.FCategName, idx);
    AcessDrapeauxDepuisValeur(e);
    AManager.SetEditAccessOper(ANode.FCompoType, idx, e);
    return idx;
}

void AcessCocher(QCheckBox *ABox, bool AChecked) {
    ABox->setTristate(false);
    ABox->setCheckState(AChecked ? Qt::Checked : Qt::Unchecked);
}

void AcessGriser(QCheckBox *ABox) {
    ABox->setTristate(true);
    ABox->setCheckState(Qt::PartiallyChecked);
}

} // namespace

TNodeInfo *DonneesNoeudDroits(const TKvTreeNode *ANode) {
    return ANode ? reinterpret_cast<TNodeInfo *>(ANode->data(0, AcessRoleDonnees).value<quintptr>())
                 : nullptr;
}

void AttacherDonneesNoeudDroits(TKvTreeNode *ANode, TNodeInfo *AInfo) {
    ANode->setData(0, AcessRoleDonnees, QVariant::fromValue(reinterpret_cast<quintptr>(AInfo)));
}

void TAcessInfoParams::assign(const TCustomInfoParams &info) {
    TCustomInfoParams::assign(info);
    if (const auto *p = dynamic_cast<const TAcessInfoParams *>(&info)) {
        FSelectedNodes = p->FSelectedNodes;
        FFocusedNode = p->FFocusedNode;
        FaccManager = p->FaccManager;
    }
}

// ---------------------------------------------------------------------------------------------
// TFrKvAcess

TFrKvAcess::TFrKvAcess(QWidget *aOwner) : TFrBaseFiche(aOwner, InfoParamsClassOf<TAcessInfoParams>()) {
    setObjectName(QStringLiteral("FrKvAcess"));
    TLayoutGroup *root = GrpRoot();
    root->SetShowCaption(false);
    FGrpBody = root->AddGroup(QStringLiteral("GrpBody"));
    FGrpBody->SetShowCaption(false);
    FGrpBody->SetShowBorder(false);
    FGrpBody->SetAlignHorz(ahClient);
    FGrpBody->SetAlignVert(avClient);
    FGrpButtons = FGrpBody->AddGroup(QStringLiteral("GrpButtons"));
    FGrpButtons->SetShowCaption(false);
    FGrpButtons->SetAlignHorz(ahClient);
    FGrpButtons->SetAlignVert(avClient);
    FGrpFooter = root->AddLigne(QStringLiteral("GrpFooter"));
    auto bouton = [&](const char *AName, const QString &ACaption, const QString &AHint) {
        auto *b = new QPushButton(ACaption);
        b->setObjectName(QLatin1String(AName));
        b->setToolTip(AHint);
        FGrpFooter->AddItem(QStringLiteral("itm") + QLatin1String(AName), b)->SetShowCaption(false);
        return b;
    };
    FbtActiveALL = bouton("btActiveALL", QStringLiteral("Activer tous"),
                          QStringLiteral("Activer tous les éléments des noeuds sélectionés"));
    FbtDeactiveALL = bouton("btDeactiveALL", QStringLiteral("Désactiver tous"),
                            QStringLiteral("Désactiver tous les éléments des noeuds sélectionés"));
    FbtDenyAllDelete = bouton("btDenyAllDelete", QStringLiteral("Suppr; interdites"),
                              QStringLiteral("Désavtiver la suppression pour tous"));
    FbtReadonlyAll = bouton("btReadonlyAll", QStringLiteral("Lectures Seules"),
                            QStringLiteral("Activer la lecture seule pour tous les droits d'accès"));
    LayoutBase()->FindItem(QStringLiteral("itmbtDenyAllDelete"))->SetVisible(false);
    LayoutBase()->FindItem(QStringLiteral("itmbtReadonlyAll"))->SetVisible(false);

    connect(FbtActiveALL, &QPushButton::clicked, this,
            [this] { AppliquerGlobal([this](const TNodeInfo *n) { AccessManager()->GrantAcess(n); }); });
    connect(FbtDeactiveALL, &QPushButton::clicked, this, [this] {
        AppliquerGlobal([this](const TNodeInfo *n) { AccessManager()->SetAcess(n, ASA_DENYALL); });
    });
    connect(FbtDenyAllDelete, &QPushButton::clicked, this, [this] {
        AppliquerGlobal([this](const TNodeInfo *n) { AccessManager()->SetAcess(n, ASA_DENYDELALL); });
    });
    connect(FbtReadonlyAll, &QPushButton::clicked, this, [this] {
        AppliquerGlobal([this](const TNodeInfo *n) { AccessManager()->SetAcess(n, ASA_READONLYALL); });
    });
}

TFrKvAcess::~TFrKvAcess() {
    // The resources go with the frame; their links to the boxes must not outlive them.
    for (auto &r : Frub)
        if (r)
            r->clearCheckBox();
}

void TFrKvAcess::CreateFrame() {
    FNoSaveLayoutForm = true;
    TFrBaseFiche::CreateFrame();
    const TKvTreeNode *n = InfoParams()->FFocusedNode;
    const TNodeInfo *d = DonneesNoeudDroits(n);
    Frub[TSTRL_LIST] =
        std::make_unique<TBarManRessources>(d ? d->FCompoType : TCT_MAIN, TSTRL_LIST, d ? d->FTypeCat : 0);
    CreerCasesBoutons();
}

bool TFrKvAcess::MultiSelection() const {
    const TAcessInfoParams *p = InfoParams();
    return p->FFocusedNode && p->FFocusedNode->checkState(0) == Qt::Checked && p->FSelectedNodes &&
           !p->FSelectedNodes->isEmpty();
}

void TFrKvAcess::CreerCasesBoutons() {
    detruireGrpButoonsChild(FGrpButtons);
    FGrpButtons->SetDirection(ldVertical);
    AjouterCasesRessource(Frub[TSTRL_LIST].get(), FGrpButtons);
}

void TFrKvAcess::AjouterCasesRessource(TBarManRessources *ARes, TLayoutGroup *AGroup) {
    if (!ARes)
        return;
    const TDataChgGuard g(CompteurDataChg());
    const TNodeInfo *d = DonneesNoeudDroits(InfoParams()->FFocusedNode);
    const bool main = d && d->FCompoType == TCT_MAIN;
    const TTypeStringList liste = ARes == Frub[TSTRL_ETAT].get()  ? TSTRL_ETAT
                                  : ARes == Frub[TSTRL_MVT].get() ? TSTRL_MVT
                                                                  : TSTRL_LIST;
    QSet<QString> noms;
    for (QCheckBox *c : findChildren<QCheckBox *>())
        noms.insert(c->objectName());
    for (int cat = 0; cat < ARes->CatsCount(); ++cat) {
        if (main && (!d || cat != d->FCodeCat - 1))
            continue;
        TBarManCategorie *categorie = ARes->GetBarManCategorie(cat);
        if (!categorie)
            continue;
        for (int b = 0; b < categorie->Count(); ++b) {
            if (b >= AcessBoutonsParCategorie)
                throw Exception(QStringLiteral("Erreur Interne"));
            TBarManResBarButon *bouton = categorie->Item(b);
            QString nom = bouton->FName;
            for (int i = 1; nom.isEmpty() || noms.contains(nom); ++i)
                nom = bouton->FName + QString::number(i);
            noms.insert(nom);
            auto *box = new QCheckBox(bouton->Fcaption);
            box->setObjectName(nom);
            box->setToolTip(bouton->Fhint);
            box->setProperty("Tag", 100 + AcessBoutonsParCategorie * cat + b);
            box->setProperty("ListeBouton", int(liste));
            auto *label = new QLabel(bouton->Fdescription.isEmpty() ? bouton->Fhint : bouton->Fdescription);
            label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            QFont f = label->font();
            f.setItalic(true);
            label->setFont(f);
            label->setStyleSheet(QStringLiteral("color: #0000FF"));
            const int n = FNomsCases++;
            TLayoutGroup *ligne = AGroup->AddLigne(QStringLiteral("grpBtn%1").arg(n));
            ligne->AddItem(QStringLiteral("itmBtn%1").arg(n), box)->SetShowCaption(false);
            TLayoutItem *itLabel = ligne->AddItem(QStringLiteral("itmLbl%1").arg(n), label);
            itLabel->SetShowCaption(false);
            itLabel->SetAlignHorz(ahClient);
            bouton->Fcheckbox = box;
            connect(box, &QCheckBox::stateChanged, this, [this, box] { CaseBoutonChange(box); });
        }
    }
}

bool TFrKvAcess::BoutonAutorise(const TKvTreeNode *ANode, TTypeStringList AList, const QString &AName) const {
    const TNodeInfo *d = DonneesNoeudDroits(ANode);
    if (!d || d->FCodeCat < 1)
        return true;
    const int idx = AccessManager()->GetEditAcessIndex(d->FCompoType, d->FCodeCat);
    return idx < 0 || !AccessManager()->getAccList(d->FCompoType, idx, AList).contains(AName);
}

QCheckBox *TFrKvAcess::CaseBouton(TTypeStringList AList, int ACat, int AButton) const {
    TBarManRessources *r = Frub[AList].get();
    TBarManCategorie *c = r ? r->GetBarManCategorie(ACat) : nullptr;
    if (!c || AButton < 0 || AButton >= c->Count())
        return nullptr;
    return qobject_cast<QCheckBox *>(c->Item(AButton)->Fcheckbox);
}

void TFrKvAcess::AfficherEtatBoutons(TTypeStringList AList) {
    const TNodeInfo *d = DonneesNoeudDroits(InfoParams()->FFocusedNode);
    TBarManRessources *r = Frub[AList].get();
    if (!d || !r)
        return;
    const TDataChgGuard g(CompteurDataChg());
    TBarManCategorie *c = r->GetBarManCategorie(d->FCodeCat - 1);
    for (int b = 0; c && b < c->Count(); ++b)
        if (auto *box = qobject_cast<QCheckBox *>(c->Item(b)->Fcheckbox))
            AcessCocher(box, BoutonAutorise(InfoParams()->FFocusedNode, TSTRL_LIST, c->Item(b)->FName));
}

TTypeStringList TFrKvAcess::ListeDeCase(QCheckBox *) const {
    return TSTRL_LIST;
}

void TFrKvAcess::CaseBoutonChange(QCheckBox *ABox) {
    if (flgDataChg() || !AccessManager())
        return;
    {
        const TDataChgGuard g(CompteurDataChg());
        AccessManager()->SetModified(true);
        const int tag = ABox->property("Tag").toInt();
        const int cat = (tag - 100) / AcessBoutonsParCategorie;
        const int b = (tag - 100) % AcessBoutonsParCategorie;
        if (tag < 100 || cat < 0 || b < 0)
            return;
        const TTypeStringList liste = ListeDeCase(ABox);
        const bool checked = ABox->checkState() == Qt::Checked;
        for (TKvTreeNode *n : NoeudsCibles())
            if (const TNodeInfo *d = DonneesNoeudDroits(n))
                ChangerBouton(liste, d, checked, b, cat);
        AfficherEtatBoutons(liste);
    }
}

void TFrKvAcess::ChangerBouton(TTypeStringList AList, const TNodeInfo *ANode, bool AChecked, int AButton,
                               int ACat) {
    TBarManRessources *r = Frub[AList].get();
    TBarManCategorie *c = r ? r->GetBarManCategorie(ACat) : nullptr;
    if (!c || AButton >= c->Count() || ANode->FCodeCat < 1)
        return;
    const QString nom = c->Item(AButton)->FName;
    TAccessManager &m = *AccessManager();
    int idx = m.GetEditAcessIndex(ANode->FCompoType, ANode->FCodeCat);
    if (idx < 0) {
        if (AChecked)
            return; // everything is allowed already
        idx = AcessEntreeOuNouvelle(m, *ANode);
    }
    QStringList &liste = m.AccList(ANode->FCompoType, idx, AList);
    if (AChecked)
        liste.removeAll(nom);
    else if (!liste.contains(nom))
        liste.append(nom);
    TEditAcessOper e = m.GetEditAccessOper(ANode->FCompoType, ANode->FCodeCat);
    e.SetArrtib();
    m.SetEditAccessOper(ANode->FCompoType, idx, e);
}

void TFrKvAcess::ShowAuto() {
    LayoutBase()->BeginUpdate();
    AfficherEtatBoutons(TSTRL_LIST);
    LayoutBase()->EndUpdate();
}

QList<TKvTreeNode *> TFrKvAcess::NoeudsCibles() const {
    if (MultiSelection())
        return *InfoParams()->FSelectedNodes;
    if (InfoParams()->FFocusedNode)
        return {InfoParams()->FFocusedNode};
    return {};
}

QList<TKvTreeNode *> TFrKvAcess::NoeudsBoutonsGlobaux() const {
    const TAcessInfoParams *p = InfoParams();
    if (p->FSelectedNodes && !p->FSelectedNodes->isEmpty())
        return *p->FSelectedNodes;
    if (p->FFocusedNode)
        return {p->FFocusedNode};
    return {};
}

void TFrKvAcess::AppliquerGlobal(const std::function<void(const TNodeInfo *)> &AOperation) {
    if (!AccessManager())
        return;
    LayoutBase()->BeginUpdate();
    for (TKvTreeNode *n : NoeudsBoutonsGlobaux())
        if (const TNodeInfo *d = DonneesNoeudDroits(n))
            AOperation(d);
    ShowAuto();
    LayoutBase()->EndUpdate();
}

void TFrKvAcess::detruireGrpButoonsChild(TLayoutGroup *AGroup) {
    if (!AGroup)
        return;
    LayoutBase()->BeginUpdate();
    for (int i = AGroup->Count() - 1; i >= 0; --i) {
        TLayoutElement *e = AGroup->Child(i);
        if (auto *g = dynamic_cast<TLayoutGroup *>(e))
            detruireGrpButoonsChild(g);
        delete e; // an item frees its control with it
    }
    LayoutBase()->EndUpdate();
    // The links of the resources pointed at the boxes just freed.
    for (auto &r : Frub)
        if (r)
            r->clearCheckBox();
}

void TFrKvAcess::detruireLayoutItem(TLayoutItem *AItem) {
    if (!AItem)
        return;
    QWidget *c = AItem->Control();
    if (!c)
        return;
    c->hide();
    c->setParent(nullptr);
    delete c;
}

// ---------------------------------------------------------------------------------------------
// TFrKvAcessArticle

TFrKvAcessArticle::TFrKvAcessArticle(QWidget *aOwner) : TFrKvAcess(aOwner) {
    setObjectName(QStringLiteral("FrKvAcessArticle"));
    FbtDenyAllDelete->setText(QStringLiteral("Supp. interdites"));
    LayoutBase()->FindItem(QStringLiteral("itmbtDenyAllDelete"))->SetVisible(true);
    LayoutBase()->FindItem(QStringLiteral("itmbtReadonlyAll"))->SetVisible(true);
    FGrpDroits = FGrpBody->AddGroup(QStringLiteral("GrpDroits"), QString(), 0);
    FGrpDroits->SetShowCaption(false);
    FGrpDroits->SetDirection(ldHorizontal);
    AjouterCaseDroit(FGrpDroits, "cbVisible", QStringLiteral("Visible"), AcessTagVisible);
    AjouterCaseDroit(FGrpDroits, "cbModifier", QStringLiteral("Modifier"), AcessTagModifier);
    AjouterCaseDroit(FGrpDroits, "cbAjouter", QStringLiteral("Ajouter"), AcessTagAjouter);
    AjouterCaseDroit(FGrpDroits, "cbSupprimer", QStringLiteral("Supprimer"), AcessTagSupprimer);
    AjouterCaseDroit(FGrpDroits, "cbLectureSeul", QStringLiteral("Lecture seule"), AcessTagLecture);
}

QCheckBox *TFrKvAcessArticle::AjouterCaseDroit(TLayoutGroup *AGroup, const char *AName,
                                               const QString &ACaption, int ATag) {
    auto *box = new QCheckBox(ACaption);
    box->setObjectName(QLatin1String(AName));
    box->setProperty("Tag", ATag);
    AGroup->AddItem(QStringLiteral("itm") + QLatin1String(AName), box)->SetShowCaption(false);
    connect(box, &QCheckBox::stateChanged, this, [this, box] { CaseDroitChange(box); });
    return box;
}

void TFrKvAcessArticle::CreateFrame() {
    const TNodeInfo *d = DonneesNoeudDroits(InfoParams()->FFocusedNode);
    const TCompoType kind = d ? d->FCompoType : TCT_MAIN;
    const int typeCat = d ? d->FTypeCat : 0;
    Frub[TSTRL_ETAT] = std::make_unique<TBarManRessources>(kind, TSTRL_ETAT, typeCat);
    Frub[TSTRL_MVT] = std::make_unique<TBarManRessources>(kind, TSTRL_MVT, typeCat);
    FCheckBoxs.clear();
    std::function<void(TLayoutGroup *)> parcourir = [&](TLayoutGroup *g) {
        for (int i = 0; i < g->Count(); ++i) {
            if (auto *sg = dynamic_cast<TLayoutGroup *>(g->Child(i)))
                parcourir(sg);
            else if (auto *it = dynamic_cast<TLayoutItem *>(g->Child(i)))
                if (auto *c = qobject_cast<QCheckBox *>(it->Control());
                    c && c->property("Tag").toInt() >= 1 && c->property("Tag").toInt() <= AcessNbTags)
                    FCheckBoxs.append(c);
        }
    };
    parcourir(FGrpDroits->Parent());
    TFrKvAcess::CreateFrame();
}

QCheckBox *TFrKvAcessArticle::CaseDroit(int ATag) const {
    for (QCheckBox *c : FCheckBoxs)
        if (c->property("Tag").toInt() == ATag)
            return c;
    return nullptr;
}

void TFrKvAcessArticle::CreerCasesBoutons() {
    detruireGrpButoonsChild(FGrpButtons);
    FGrpButtons->SetDirection(ldTabbed);
    for (TTypeStringList l : {TSTRL_LIST, TSTRL_ETAT, TSTRL_MVT}) {
        TBarManRessources *r = Frub[l].get();
        if (!r || r->CatsCount() < 1)
            continue;
        TLayoutGroup *tab = FGrpButtons->AddGroup(QStringLiteral("grpTab%1").arg(int(l)), r->TabName());
        tab->SetShowBorder(false);
        tab->SetAlignHorz(ahClient);
        tab->SetAlignVert(avClient);
        AjouterCasesRessource(r, tab);
    }
}

TTypeStringList TFrKvAcessArticle::ListeDeCase(QCheckBox *ABox) const {
    return TTypeStringList(ABox->property("ListeBouton").toInt());
}

void TFrKvAcessArticle::AfficherEtatBoutons(TTypeStringList AList) {
    TBarManRessources *r = Frub[AList].get();
    if (!r)
        return;
    const TDataChgGuard g(CompteurDataChg());
    const bool multi = MultiSelection();
    const QList<TKvTreeNode *> noeuds =
        multi ? *InfoParams()->FSelectedNodes : QList<TKvTreeNode *>{InfoParams()->FFocusedNode};
    for (int cat = 0; cat < r->CatsCount(); ++cat) {
        TBarManCategorie *c = r->GetBarManCategorie(cat);
        for (int b = 0; c && b < c->Count(); ++b) {
            auto *box = qobject_cast<QCheckBox *>(c->Item(b)->Fcheckbox);
            if (!box)
                continue;
            const QString nom = c->Item(b)->FName;
            const bool premier = BoutonAutorise(noeuds.value(0), AList, nom);
            AcessCocher(box, premier);
            for (int i = 1; i < noeuds.size(); ++i)
                if (BoutonAutorise(noeuds[i], AList, nom) != premier) {
                    AcessGriser(box);
                    break;
                }
        }
    }
}

void TFrKvAcessArticle::ShowAuto() {
    LayoutBase()->BeginUpdate();
    AfficherDroits();
    for (TTypeStringList l : {TSTRL_LIST, TSTRL_ETAT, TSTRL_MVT})
        AfficherEtatBoutons(l);
    LayoutBase()->EndUpdate();
}

void TFrKvAcessArticle::AfficherDroits() {
    if (!AccessManager())
        return;
    const TDataChgGuard g(CompteurDataChg());
    auto entree = [this](const TKvTreeNode *n) {
        const TNodeInfo *d = DonneesNoeudDroits(n);
        return d ? AccessManager()->GetEditAccessOper(d->FCompoType, d->FCodeCat) : TEditAcessOper{};
    };
    const bool multi = MultiSelection();
    const QList<TKvTreeNode *> noeuds =
        multi ? *InfoParams()->FSelectedNodes : QList<TKvTreeNode *>{InfoParams()->FFocusedNode};
    const auto premier = AcessDroitsAffiches(entree(noeuds.value(0)));
    for (QCheckBox *c : FCheckBoxs)
        AcessCocher(c, premier[size_t(c->property("Tag").toInt())]);
    for (int i = 1; i < noeuds.size(); ++i) {
        const auto autre = AcessDroitsAffiches(entree(noeuds[i]));
        for (QCheckBox *c : FCheckBoxs) {
            const int t = c->property("Tag").toInt();
            if (autre[size_t(t)] != premier[size_t(t)])
                AcessGriser(c);
        }
    }
    ActiverCases();
}

void TFrKvAcessArticle::CaseDroitChange(QCheckBox *ABox) {
    if (flgDataChg() || !AccessManager())
        return;
    {
        const TDataChgGuard g(CompteurDataChg());
        AccessManager()->SetModified(true);
        const bool checked = ABox->checkState() == Qt::Checked;
        const int tag = ABox->property("Tag").toInt();
        for (TKvTreeNode *n : NoeudsCibles())
            if (const TNodeInfo *d = DonneesNoeudDroits(n))
                ChangerDroit(d, tag, checked);
    }
    AfficherDroits();
}

void TFrKvAcessArticle::ChangerDroit(const TNodeInfo *ANode, int ATag, bool AChecked) {
    if (ANode->FCodeCat < 1 || ATag < 1 || ATag > AcessNbTags)
        return;
    TAccessManager &m = *AccessManager();
    const int idx = AcessEntreeOuNouvelle(m, *ANode);
    TEditAcessOper e = m.GetEditAccessOper(ANode->FCompoType, ANode->FCodeCat);
    e.FCatuid = ANode->Fuid;
    e.FCatName = ANode->FCategName;
    AcessDroitParTag(e, ATag) = AChecked;
    if (ATag == AcessTagVisible && !AChecked)
        e.FLectureSeul = false;
    e.SetArrtib();
    m.SetEditAccessOper(ANode->FCompoType, idx, e);
}

bool TFrKvAcessArticle::PeriodeCloturee() const {
    if (!MultiSelection()) {
        const TNodeInfo *d = DonneesNoeudDroits(InfoParams()->FFocusedNode);
        return d && d->FCloture;
    }
    for (TKvTreeNode *n : *InfoParams()->FSelectedNodes) {
        const TNodeInfo *d = DonneesNoeudDroits(n);
        if (!d || !d->FCloture)
            return false;
    }
    return true;
}

void TFrKvAcessArticle::ActiverCases() {
    const TDataChgGuard g(CompteurDataChg());
    QCheckBox *visible = CaseDroit(AcessTagVisible), *lecture = CaseDroit(AcessTagLecture);
    const QList<QCheckBox *> trois = {CaseDroit(AcessTagModifier), CaseDroit(AcessTagAjouter),
                                      CaseDroit(AcessTagSupprimer)};
    for (QCheckBox *c : FCheckBoxs)
        if (c->property("Tag").toInt() <= AcessTagLecture)
            c->setEnabled(true);
    if (lecture->checkState() == Qt::Checked) {
        visible->setEnabled(false);
        for (QCheckBox *c : trois)
            c->setEnabled(false);
    } else if (visible->checkState() == Qt::Unchecked) {
        lecture->setEnabled(false);
        for (QCheckBox *c : trois)
            c->setEnabled(false);
    }
    if (PeriodeCloturee()) {
        // Only the visibility of a closed period can change: it is read-only whenever it shows.
        AcessCocher(lecture, visible->checkState() != Qt::Unchecked);
        lecture->setEnabled(false);
        for (QCheckBox *c : trois)
            c->setEnabled(false);
        visible->setEnabled(true);
    }
}

// ---------------------------------------------------------------------------------------------
// TFrKvAcessDocument and TFrKvAcessTresor

TFrKvAcessDocument::TFrKvAcessDocument(QWidget *aOwner) : TFrKvAcessArticle(aOwner) {
    setObjectName(QStringLiteral("FrKvAcessDocument"));
    TLayoutGroup *extra = FGrpBody->AddGroup(QStringLiteral("GrpDroitsDoc"), QString(), 1);
    extra->SetShowCaption(false);
    TLayoutGroup *l1 = extra->AddLigne(QStringLiteral("GrpDroitsDoc1"));
    TLayoutGroup *l2 = extra->AddLigne(QStringLiteral("GrpDroitsDoc2"));
    TLayoutGroup *l3 = extra->AddLigne(QStringLiteral("GrpDroitsDoc3"));
    TLayoutGroup *l4 = extra->AddLigne(QStringLiteral("GrpDroitsDoc4"));
    AjouterCaseDroit(l1, "cbAffMarge", QStringLiteral("Affichage des marges"), 6);
    AjouterCaseDroit(l1, "cbAccTransf", QStringLiteral("Transfert document"), 7);
    AjouterCaseDroit(l2, "cbModifPrix", QStringLiteral("Modification des prix"), 8);
    AjouterCaseDroit(l2, "cbModifTarif", QStringLiteral("Modification des tarifs"), 9);
    AjouterCaseDroit(l3, "cbDepCreditAut", QStringLiteral("Dépassement de crédit autorisé"), 10);
    AjouterCaseDroit(l4, "cbModifTotaux", QStringLiteral("Modification des totaux est autorisé"), 11);
    AjouterCaseDroit(l4, "cbAffPrixAchat", QStringLiteral("Affichage des prix d'achats autorisé"), 12);
}

void TFrKvAcessDocument::ActiverCases() {
    TFrKvAcessArticle::ActiverCases();
    const TDataChgGuard g(CompteurDataChg());
    for (int t = 6; t <= AcessNbTags; ++t)
        if (QCheckBox *c = CaseDroit(t))
            c->setEnabled(true);
    if (CaseDroit(AcessTagLecture)->checkState() == Qt::Checked) {
        for (int t : {8, 9, 10, 11})
            CaseDroit(t)->setEnabled(false);
    } else if (CaseDroit(AcessTagVisible)->checkState() == Qt::Unchecked) {
        for (int t = 6; t <= AcessNbTags; ++t)
            CaseDroit(t)->setEnabled(false);
    }
}

TFrKvAcessTresor::TFrKvAcessTresor(QWidget *aOwner) : TFrKvAcessArticle(aOwner) {
    setObjectName(QStringLiteral("FrKvAcessTresor"));
    TLayoutGroup *g = FGrpBody->AddGroup(QStringLiteral("GrpTresor"), QStringLiteral("Tresorerie"), 1);
    AjouterCaseDroit(g, "cbtransf", QStringLiteral("Transfert de compte à compte"), 7);
}
