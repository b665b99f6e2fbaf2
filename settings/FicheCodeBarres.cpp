#include "settings/FicheCodeBarres.h"

#include "framework/DataChgGuard.h"
#include "framework/SettingsDialogInfos.h"
#include "kit/Kv7ScanCodeBarres.h"
#include "platform/Inscription.h"
#include "platform/editors/Editors.h"
#include "platform/editors/RadioGroup.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

namespace {
constexpr int RoleIndexLecteur = Qt::UserRole + 1;
} // namespace

TFrKvFicheCodeBarres::TFrKvFicheCodeBarres(QWidget *aOwner)
    : TFrBaseFiche(aOwner, InfoParamsClassOf<TFicheCodeBarresInfoParams>()) {
    TLayoutGroup *root = GrpRoot();
    root->SetShowCaption(false);
    TLayoutGroup *g =
        root->AddGroup(QStringLiteral("grpCodeBarres"), QStringLiteral("Lecteur Code à barres"));

    FBareCodes = new QListWidget;
    FBareCodes->setObjectName(QStringLiteral("BareCodes"));
    FBareCodes->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FBareCodes->setToolTip(QStringLiteral("Liste des lecteurs code-barres"));
    FBareCodes->setMinimumHeight(120);
    g->AddItem(QStringLiteral("itmBareCodes"), FBareCodes, QStringLiteral("Liste des lecteurs code-barres"));
    QObject::connect(FBareCodes, &QListWidget::itemClicked, this,
                     [this](QListWidgetItem *) { BareCodesClick(); });
    QObject::connect(FBareCodes, &QListWidget::currentRowChanged, this, [this](int) { BareCodesClick(); });
    QObject::connect(FBareCodes, &QListWidget::itemChanged, this,
                     [this](QListWidgetItem *i) { BareCodesClickCheck(i); });

    TLayoutGroup *boutons = g->AddLigne(QStringLiteral("grpBoutons"));
    boutons->SetShowCaption(false);
    FDelAll = new QPushButton(QStringLiteral("Supprimer tout"));
    FDelAll->setObjectName(QStringLiteral("DelAll"));
    FDelAll->setToolTip(QStringLiteral("Supprimer tous les lecteurs code-barres"));
    boutons->AddItem(QStringLiteral("itmDelAll"), FDelAll);
    Fdelbarecode = new QPushButton(QStringLiteral("Supprimer"));
    Fdelbarecode->setObjectName(QStringLiteral("delbarecode"));
    Fdelbarecode->setToolTip(QStringLiteral("Supprimer le ou les lecteurs sélectionnés"));
    boutons->AddItem(QStringLiteral("itmdelbarecode"), Fdelbarecode);
    QObject::connect(FDelAll, &QPushButton::clicked, this, [this] { DelAllClick(); });
    QObject::connect(Fdelbarecode, &QPushButton::clicked, this, [this] { delbarecodeClick(); });

    FTimeOut = new TKvSpinEdit;
    FTimeOut->setObjectName(QStringLiteral("TimeOut"));
    FTimeOut->setDecimals(0);
    FTimeOut->setRange(0, 100000);
    FTimeOut->setValue(50);
    FTimeOut->setToolTip(QStringLiteral("Intervalle de temps minimum séparant 2 lectures du code à barres"));
    FTimeOut->OnEditValueChanged = [this](QObject *) { TimeOutPropertiesEditValueChanged(); };
    g->AddItem(QStringLiteral("itmTimeOut"), FTimeOut,
               QStringLiteral("Intervalle de temps minimum séparant de lecture du code à barres"));

    FIdlangues = new TKvRadioGroup(QStringLiteral("Langue clavier du lecteur code à barres"));
    FIdlangues->setObjectName(QStringLiteral("Idlangues"));
    FIdlangues->setToolTip(QStringLiteral("Choisir la langue clavier du lecteur code à barres"));
    FIdlangues->AddItem(QStringLiteral("Français"), 0);
    FIdlangues->AddItem(QStringLiteral("Anglais Us"), 1);
    FIdlangues->SetItemIndex(0);
    FIdlangues->OnEditValueChanged = [this](QObject *) { IdlanguesPropertiesEditValueChanged(); };
    g->AddItem(QStringLiteral("itmIdlangues"), FIdlangues);

    Flecture = new TKvTextEdit;
    Flecture->setObjectName(QStringLiteral("lecture"));
    Flecture->SetReadOnly(true);
    Flecture->SetTextHint(QStringLiteral("Code-barres"));
    g->AddItem(QStringLiteral("itmlecture"), Flecture, QStringLiteral("Lecture code-barres"));

    FStartScan = new QPushButton(
        QStringLiteral("Appuyer sur le bouton pour commencer la détection du lecteur code-barres"));
    FStartScan->setObjectName(QStringLiteral("StartScan"));
    QObject::connect(FStartScan, &QPushButton::clicked, this, [this] { StartScanClick(); });
    FItmStartScan = g->AddItem(QStringLiteral("ItmStartScan"), FStartScan);

    FInfo =
        new QLabel(QStringLiteral("Pour recenser un nouveau lecteur code-barres, branchez-le puis scanner "
                                  "une étiquette code -barres."));
    FInfo->setObjectName(QStringLiteral("Info"));
    FInfo->setWordWrap(true);
    FItmInfo = g->AddItem(QStringLiteral("ItmInfo"), FInfo);
    FItmInfo->SetVisible(false);
    FcxLabel1 =
        new QLabel(QStringLiteral("Attention, ne pas utiliser le clavier pendant le scan du code-barres ."));
    FcxLabel1->setObjectName(QStringLiteral("cxLabel1"));
    FcxLabel1->setWordWrap(true);
    FItmWarning = g->AddItem(QStringLiteral("ItmWarning"), FcxLabel1);
    FItmWarning->SetVisible(false);

    FScanCodeBarres = new Tkv7ScanCodeBarres(this);
    FScanCodeBarres->setObjectName(QStringLiteral("ScanCodeBarres"));
    FScanCodeBarres->OnGetCodeBarresEvent = [this](int AIndex, const QString &ACode) {
        ScanCodeBarresGetCodeBarresEvent(AIndex, ACode);
    };
}

TFrKvFicheCodeBarres::~TFrKvFicheCodeBarres() {
    // no new device is recorded once the page is gone
    if (FScanCodeBarres)
        FScanCodeBarres->SetAllowANewScan(false);
}

QString TFrKvFicheCodeBarres::GetTitleNode() {
    return QStringLiteral("Lecteur Code à barres");
}

void TFrKvFicheCodeBarres::CreateFrame() {
    TFrBaseFiche::CreateFrame();
    FScanCodeBarres->SetActive(true);
    Actualiser();
}

void TFrKvFicheCodeBarres::Actualiser(const TGUID &) {
    {
        const TDataChgGuard g(CompteurDataChg());
        FScanCodeBarres->LirePiloteCodeBarres();
        RemplirListe();
    }
    SetModifiedByUser(false);
}

void TFrKvFicheCodeBarres::RemplirListe() {
    const TDataChgGuard g(CompteurDataChg());
    FBareCodes->clear();
    for (int i = 0; i < FScanCodeBarres->Count(); ++i) {
        if (!FScanCodeBarres->Registred(i))
            continue;
        auto *item = new QListWidgetItem(FScanCodeBarres->name(i));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setData(RoleIndexLecteur, i);
        item->setCheckState(FScanCodeBarres->Enabled(i) ? Qt::Checked : Qt::Unchecked);
        FBareCodes->addItem(item);
    }
    if (FBareCodes->count() > 0) {
        FBareCodes->setCurrentRow(0);
        MontrerLecteur(0);
    }
}

int TFrKvFicheCodeBarres::IndexAppareil(const QListWidgetItem *AItem) const {
    return AItem ? AItem->data(RoleIndexLecteur).toInt() : -1;
}

void TFrKvFicheCodeBarres::MontrerLecteur(int ARow) {
    const int i = IndexAppareil(FBareCodes->item(ARow));
    if (i < 0 || i >= FScanCodeBarres->Count())
        return;
    const TDataChgGuard g(CompteurDataChg());
    FTimeOut->SetEditValue(FScanCodeBarres->TimeOut(i));
    FIdlangues->SetItemIndex(FScanCodeBarres->GetIndexofStaticIdLangue(FScanCodeBarres->IdLangue(i)));
}

void TFrKvFicheCodeBarres::BareCodesClick() {
    if (flgDataChg())
        return;
    MontrerLecteur(FBareCodes->currentRow());
}

void TFrKvFicheCodeBarres::BareCodesClickCheck(QListWidgetItem *AItem) {
    if (flgDataChg() || !AItem)
        return;
    FScanCodeBarres->SetEnabled(IndexAppareil(AItem), AItem->checkState() == Qt::Checked);
    SetModifiedByUser(true);
}

void TFrKvFicheCodeBarres::TimeOutPropertiesEditValueChanged() {
    if (flgDataChg() || FBareCodes->currentRow() < 0)
        return;
    SetModifiedByUser(true);
    FScanCodeBarres->SetTimeOut(IndexAppareil(FBareCodes->currentItem()), int(FTimeOut->value()));
}

void TFrKvFicheCodeBarres::IdlanguesPropertiesEditValueChanged() {
    if (flgDataChg() || FBareCodes->currentRow() < 0)
        return;
    SetModifiedByUser(true);
    if (FIdlangues->ItemIndex() >= 0)
        FScanCodeBarres->SetIdLangue(IndexAppareil(FBareCodes->currentItem()),
                                     FScanCodeBarres->GetStaticIdLangue(FIdlangues->ItemIndex()));
}

void TFrKvFicheCodeBarres::AttendreScan(bool AAttendre) {
    FItmStartScan->SetVisible(!AAttendre);
    FItmInfo->SetVisible(AAttendre);
    FItmWarning->SetVisible(AAttendre);
    FScanCodeBarres->SetAllowANewScan(AAttendre);
}

void TFrKvFicheCodeBarres::StartScanClick() {
    // Without access to the input devices no scan can come: say why rather than wait.
    const QString diagnostic = FScanCodeBarres->Diagnostic();
    if (!diagnostic.isEmpty()) {
        Prompts::ShowWarning(diagnostic);
        return;
    }
    AttendreScan(true);
    FScanCodeBarres->EnumerateDevices(
        int(FTimeOut->value()), FScanCodeBarres->GetStaticIdLangue(std::max(0, FIdlangues->ItemIndex())));
}

void TFrKvFicheCodeBarres::ScanCodeBarresGetCodeBarresEvent(int AIndex, const QString &ACode) {
    AttendreScan(false);
    {
        const TDataChgGuard g(CompteurDataChg());
        Flecture->SetEditValue(ACode);
    }
    if (AIndex < 0 || AIndex >= FScanCodeBarres->Count())
        return;
    if (FScanCodeBarres->Registred(AIndex)) {
        const QString nom = FScanCodeBarres->name(AIndex);
        for (int r = 0; r < FBareCodes->count(); ++r)
            if (FBareCodes->item(r)->text() == nom) {
                const TDataChgGuard g(CompteurDataChg());
                FBareCodes->setCurrentRow(r);
                MontrerLecteur(r);
            }
        Prompts::ShowInformation(QStringLiteral("Le lecteur de code-barres : ") + nom + QStringLiteral("\r") +
                                 QStringLiteral("est déjà enregistré..."));
        return;
    }
    QString nom = QStringLiteral("Scanner %1").arg(FBareCodes->count() + 1);
    if (!Prompts::InputText(QStringLiteral("Nom du lecteur code-barres"), QStringLiteral("Entrer le nom"),
                            nom))
        return;
    nom.remove(QLatin1Char('_'));
    // A name that would be empty or that another reader uses would overwrite that reader's
    // values in the registry (they are kept under the name).
    if (nom.trimmed().isEmpty()) {
        Prompts::ShowError(QStringLiteral("Le nom du lecteur code-barres ne peut pas être vide."));
        return;
    }
    for (int i = 0; i < FScanCodeBarres->Count(); ++i)
        if (i != AIndex && FScanCodeBarres->Registred(i) &&
            FScanCodeBarres->name(i).compare(nom, Qt::CaseInsensitive) == 0) {
            Prompts::ShowError(QStringLiteral("Un lecteur code-barres porte déjà le nom « %1 ».").arg(nom));
            return;
        }
    {
        const TDataChgGuard g(CompteurDataChg());
        auto *item = new QListWidgetItem(nom);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setData(RoleIndexLecteur, AIndex);
        item->setCheckState(Qt::Checked);
        FBareCodes->addItem(item);
    }
    FScanCodeBarres->AjouterPiloteCodeBarres(
        AIndex, nom, int(FTimeOut->value()), true,
        FScanCodeBarres->GetStaticIdLangue(std::max(0, FIdlangues->ItemIndex())));
    SetModifiedByUser(true);
}

void TFrKvFicheCodeBarres::DelAllClick() {
    {
        const TDataChgGuard g(CompteurDataChg());
        FBareCodes->selectAll();
    }
    delbarecodeClick();
}

void TFrKvFicheCodeBarres::delbarecodeClick() {
    QList<int> lignes;
    for (int r = 0; r < FBareCodes->count(); ++r)
        if (FBareCodes->item(r)->isSelected())
            lignes << r;
    if (lignes.isEmpty())
        return;
    const QString question =
        lignes.size() == 1 ? QStringLiteral("Voulez-vous supprimer le lecteur sélectionné ?")
                           : QStringLiteral("Voulez-vous supprimer les ") + QString::number(lignes.size()) +
                                 QStringLiteral(" lecteurs sélectionnés ?");
    if (Prompts::Confirm(question, pbYesNo) != TPromptResult::Yes)
        return;
    // From the last to the first: a removal shifts the devices after it.
    std::sort(lignes.begin(), lignes.end(), [this](int a, int b) {
        return IndexAppareil(FBareCodes->item(a)) > IndexAppareil(FBareCodes->item(b));
    });
    for (int r : lignes) {
        FScanCodeBarres->SupprimerPiloteCodeBarres(IndexAppareil(FBareCodes->item(r)));
        FScanCodeBarres->EcrirePiloteCodeBarres();
    }
    RemplirListe();
}

bool TFrKvFicheCodeBarres::SauverFiche() {
    FScanCodeBarres->EcrirePiloteCodeBarres();
    SetModifiedByUser(false);
    {
        const TDataChgGuard g(CompteurDataChg());
        FScanCodeBarres->LirePiloteCodeBarres();
        RemplirListe();
    }
    return true;
}

void TFrKvFicheCodeBarres::BoutonCancel(TCloseAction &Action) {
    TFrBaseFiche::BoutonCancel(Action);
    if (Action != caNone)
        FScanCodeBarres->LirePiloteCodeBarres();
}

namespace {
const TInscription gInscriptionCodeBarres([] {
    InscrirePage(PageClasseOf<TFrKvFicheCodeBarres>(), TSD_CODEABARRES);
});
} // namespace
