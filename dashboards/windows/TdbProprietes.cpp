/*
 * Runs the dashboard properties dialog from opening to result. Executer copies the caller's
 * dashboard and configuration into the parameters, Actualiser fills the controls from them, and
 * SauverFiche checks the controls, saves in the two creating modes and writes the parameters back
 * for Executer to hand over. FChargement marks the moments when code fills the controls, and
 * FCodeSaisi stops the title from proposing a code once there is one. Both are read by the change
 * handlers, so code that writes to the title or the code has to hold a TChargementProprietes.
 */
#include "dashboards/windows/TdbProprietes.h"

#include "dashboards/render/TdbIndicateur.h"
#include "framework/DataChgGuard.h"
#include "framework/Formes.h"
#include "framework/TailleFenetre.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace {

// Brackets code filling the controls: the change handlers and the change tracking ignore it.
class TChargementProprietes {
public:
    // The previous value is read before the body sets the flag, so an instance nested in another
    // one leaves loading on when it ends.
    TChargementProprietes(bool &AChargement, int &ACompteur)
        : FChargement(AChargement), FAvant(AChargement), FGarde(ACompteur) {
        FChargement = true;
    }
    ~TChargementProprietes() { FChargement = FAvant; }
    // A copy would restore the flag a second time, at the end of its own scope.
    TChargementProprietes(const TChargementProprietes &) = delete;
    TChargementProprietes &operator=(const TChargementProprietes &) = delete;

private:
    bool &FChargement;
    bool FAvant;
    // Destroyed after the destructor's body, so the flag has its earlier value again before the
    // counter's guard ends.
    TDataChgGuard FGarde;
};

// A combo box that only allows picking from its list. With ALignes at 0 the combo keeps its
// default number of visible lines.
TKvComboBox *ListeFixeProprietes(int ALignes) {
    auto *c = new TKvComboBox;
    c->setEditable(false);
    if (ALignes > 0)
        c->setMaxVisibleItems(ALignes);
    return c;
}

} // namespace

// ---- parameters

void TTdbProprietesInfoParams::assign(const TCustomInfoParams &info) {
    TCustomInfoParams::assign(info);
    // Parameters of another class only give their base part: the cast yields null and the three
    // members keep their values.
    if (auto *p = dynamic_cast<const TTdbProprietesInfoParams *>(&info)) {
        Mode = p->Mode;
        Tableau = p->Tableau;
        Config = p->Config;
    }
}

// ---- the frame

TFrKvTdbProprietes::TFrKvTdbProprietes(QWidget *aOwner)
    : TFrBaseFiche(aOwner, InfoParamsClassOf<TTdbProprietesInfoParams>()) {
    Construire();
}

void TFrKvTdbProprietes::Construire() {
    TLayoutGroup *root = GrpRoot();
    root->SetShowCaption(false);
    auto ajouter = [](TLayoutGroup *AGroupe, QWidget *AControle, const char *ANom, const char *ACaption,
                      const char *AHint) {
        AControle->setObjectName(QLatin1String(ANom));
        // Hints and captions carry accents and are read as UTF-8; the object names are plain
        // ASCII, for which Latin-1 is enough.
        const QString hint = QString::fromUtf8(AHint);
        AControle->setToolTip(hint);
        // The item's name drops the first two characters of the control's name: "EdTitre" gives
        // "itmTitre".
        TLayoutItem *item = AGroupe->AddItem(QStringLiteral("itm") + QLatin1String(ANom).mid(2), AControle,
                                             QString::fromUtf8(ACaption));
        item->SetHint(hint);
        return item;
    };

    FLblAide = root->AddItem(QStringLiteral("LblAide"));
    FLblAide->SetWordWrap(true);

    FEdTitre = new TKvTextEdit;
    FEdTitre->setMaxLength(80);
    ajouter(root, FEdTitre, "EdTitre", "Titre",
            "Titre affiché dans la liste, l'accueil et la fenêtre du tableau");

    FEdCode = new TKvTextEdit;
    FEdCode->setMaxLength(30);
    ajouter(root, FEdCode, "EdCode", "Code",
            "Code court unique : lettres majuscules, chiffres, tiret et souligné (30 caractères au plus)");
    // Typed in upper case, as the code is kept.
    connect(FEdCode, &QLineEdit::textEdited, this, [this](const QString &ATexte) {
        const QString majuscules = ATexte.toUpper();
        if (majuscules == ATexte)
            return;
        // setText sends the cursor to the end, which would disturb typing in the middle of the
        // code, so its place is put back. setText does not emit textEdited, so this handler is not
        // entered again.
        const int curseur = FEdCode->cursorPosition();
        FEdCode->setText(majuscules);
        FEdCode->setCursorPosition(curseur);
    });

    FCbDomaine = new TKvComboBox;
    FCbDomaine->setEditable(true);
    FCbDomaine->setMaxVisibleItems(10);
    // A free text confirmed with Enter stays in the edit field and is not added to the list.
    FCbDomaine->setInsertPolicy(QComboBox::NoInsert);
    // lineEdit() is null until the combo is editable, so this has to follow setEditable(true).
    FCbDomaine->lineEdit()->setMaxLength(30);
    ajouter(root, FCbDomaine, "CbDomaine", "Domaine", "Domaine de gestion du tableau (liste ou texte libre)");

    FMmDescription = new TKvMemo;
    FMmDescription->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ajouter(root, FMmDescription, "MmDescription", "Description",
            "Infobulle du tableau dans la liste et dans sa fenêtre");

    TLayoutGroup *filtres =
        root->AddGroup(QStringLiteral("grpFiltres"), QStringLiteral("Filtres par défaut"));
    FCbPeriode = ListeFixeProprietes(12);
    ajouter(filtres, FCbPeriode, "CbPeriode", "Période", "Période proposée à l'ouverture du tableau");
    FCbComparaison = ListeFixeProprietes(0);
    ajouter(filtres, FCbComparaison, "CbComparaison", "Comparer à",
            "Comparaison proposée à l'ouverture du tableau");

    TLayoutGroup *actualisation =
        root->AddGroup(QStringLiteral("grpActualisation"), QStringLiteral("Actualisation automatique"));
    FCbMinutes = ListeFixeProprietes(0);
    ajouter(actualisation, FCbMinutes, "CbMinutes", "Périodique",
            "Recalcule le tableau périodiquement tant que sa fenêtre est ouverte");
    FChkModification = new TKvCheckBox;
    FChkModification->setText(QStringLiteral("Après une modification des données"));
    ajouter(actualisation, FChkModification, "ChkModification", "",
            "Recalcule le tableau quand des documents, le stock, les comptes ou la trésorerie changent : une "
            "minute au plus après la première modification, une fois les saisies apaisées")
        ->SetShowCaption(false);

    // Both handlers also receive changes made by code; they tell them from the user's by
    // FChargement.
    FEdTitre->OnEditValueChanged = [this](QObject *) { EdTitrePropertiesChange(); };
    FEdCode->OnEditValueChanged = [this](QObject *) { EdCodePropertiesChange(); };
}

void TFrKvTdbProprietes::CreateFrame() {
    TFrBaseFiche::CreateFrame();
    // Actualiser reads everything from Params() and ignores its id, so an empty one will do.
    Actualiser(TGUID::Empty());
}

void TFrKvTdbProprietes::Actualiser(const TGUID &) {
    const TTdbProprietesInfoParams *p = Params();
    switch (p->Mode) {
    case tpmNouveau:
        SetTitleForm(QStringLiteral("Nouveau tableau de bord"));
        FLblAide->SetCaption(QStringLiteral(
            "Le tableau est enregistré vide puis ouvert en configuration pour y ajouter ses éléments. Il est "
            "partagé avec votre groupe ; les autres groupes se choisissent ensuite."));
        break;
    case tpmDupliquer:
        SetTitleForm(QStringLiteral("Dupliquer un tableau de bord"));
        FLblAide->SetCaption(QStringLiteral(
            "La copie reprend les éléments du tableau ; elle est enregistrée puis ouverte en configuration. "
            "Elle est partagée avec votre groupe ; les autres groupes se choisissent ensuite."));
        break;
    case tpmModifier:
        SetTitleForm(QStringLiteral("Propriétés du tableau de bord"));
        FLblAide->SetCaption(
            QStringLiteral("Les propriétés sont enregistrées avec le tableau (Enregistrer, ou "
                           "fermeture de la fenêtre du tableau)."));
        break;
    }
    {
        // The enclosing braces end the loading before the modified flag is cleared below.
        const TChargementProprietes chargement(FChargement, CompteurDataChg());
        FEdTitre->SetEditValue(p->Tableau.Titre);
        FEdCode->SetEditValue(p->Tableau.Code);
        // A dashboard that arrives with a code keeps it whatever its title becomes. With an empty
        // code, the title goes on proposing one in the creating modes.
        FCodeSaisi = !p->Tableau.Code.isEmpty();

        FCbDomaine->BeginUpdate();
        FCbDomaine->ClearItems();
        for (const QString &d : TdbDomaines())
            FCbDomaine->AddItem(d);
        // The stored domain may be free text absent from the list, so no item is selected and
        // setEditText shows the text as it stands.
        FCbDomaine->SetItemIndex(-1);
        FCbDomaine->EndUpdate();
        FCbDomaine->setEditText(p->Tableau.Domaine);

        FMmDescription->SetEditValue(p->Tableau.Description);

        // Custom dates are never a default: such a period shows as the current month.
        FCbPeriode->BeginUpdate();
        FCbPeriode->ClearItems();
        // Items are added in enum order, so an item's index is the period's value; SauverFiche
        // casts the index straight back. Reordering the items would change what is saved.
        for (int i = 0; i < tpPersonnalisee; ++i)
            FCbPeriode->AddItem(TdbPeriodeLibelles().at(i));
        FCbPeriode->SetItemIndex(p->Config.Periode == tpPersonnalisee ? int(tpMoisEnCours)
                                                                      : int(p->Config.Periode));
        FCbPeriode->EndUpdate();

        FCbComparaison->BeginUpdate();
        FCbComparaison->ClearItems();
        for (const QString &c : TdbComparaisonLibelles())
            FCbComparaison->AddItem(c);
        // Here too the index is the enum value, and SauverFiche relies on it.
        FCbComparaison->SetItemIndex(int(p->Config.Comparaison));
        FCbComparaison->EndUpdate();

        FCbMinutes->BeginUpdate();
        FCbMinutes->ClearItems();
        // Stays -1 when the configured interval is not offered, which can happen for a value below
        // 0, since MinutesProposees only adds positive ones. SauverFiche then keeps the configured
        // value.
        int choisi = -1;
        for (int m : MinutesProposees(p->Config.Minutes)) {
            // The item carries its minutes as its object: the list is sorted and may hold an extra
            // interval, so the index does not tell the interval.
            const int i = FCbMinutes->AddItem(LibelleMinutes(m), m);
            if (m == p->Config.Minutes)
                choisi = i;
        }
        FCbMinutes->SetItemIndex(choisi);
        FCbMinutes->EndUpdate();

        FChkModification->SetEditValue(p->Config.SurModification);
    }
    // Filling the controls is not an edit: the dialog starts out unmodified.
    SetModifiedByUser(false);
}

void TFrKvTdbProprietes::EdTitrePropertiesChange() {
    if (FChargement || FCodeSaisi)
        return;
    // In tpmModifier the title does not propose a code, even when the dashboard has none.
    const TTdbProprietesMode mode = Params()->Mode;
    if (mode != tpmNouveau && mode != tpmDupliquer)
        return;
    // Without this bracket the proposed code would count as typed in EdCodePropertiesChange, and
    // the proposals would stop after the first change of the title.
    const TChargementProprietes chargement(FChargement, CompteurDataChg());
    FEdCode->SetEditValue(CodeDepuisTitre(FEdTitre->text()));
}

// A change by the user, erasing the code included, ends the proposals until the next Actualiser
// sets FCodeSaisi again.
void TFrKvTdbProprietes::EdCodePropertiesChange() {
    if (!FChargement)
        FCodeSaisi = true;
}

// The result is false in all cases, so SauverFiche can return it directly. AChamp may be null, and
// it takes the focus only while visible and enabled.
bool TFrKvTdbProprietes::Refuser(const QString &ATexte, QWidget *AChamp) {
    FInfo->flgError = true;
    Prompts::ShowWarning(ATexte);
    if (AChamp && AChamp->isVisible() && AChamp->isEnabled())
        AChamp->setFocus();
    return false;
}

// Works on copies of the dashboard and the configuration, so a refused title or code leaves the
// parameters untouched. The configuration is stored once the checks pass, but the dashboard only
// after a successful save, so a failed one does not leave a half-made identity in p->Tableau.
bool TFrKvTdbProprietes::SauverFiche() {
    TTdbProprietesInfoParams *p = Params();
    TTdbTableau t = p->Tableau;
    t.Titre = FEdTitre->text().trimmed();
    t.Code = FEdCode->text().trimmed().toUpper();
    t.Domaine = FCbDomaine->currentText().trimmed();
    t.Description = FMmDescription->toPlainText().trimmed();
    if (t.Titre.isEmpty())
        return Refuser(QStringLiteral("Le titre du tableau de bord est obligatoire."), FEdTitre);
    // The code was trimmed and put in upper case above, as CodeTableauValide expects.
    if (!CodeTableauValide(t.Code))
        return Refuser(QStringLiteral("Code invalide : lettres majuscules, chiffres, tiret et souligné, 30 "
                                      "caractères au plus, en commençant par une lettre ou un chiffre."),
                       FEdCode);

    TTdbConfig c = p->Config;
    // An index of -1 means that nothing is chosen; the value from p->Config is then kept. The same
    // holds for the two lists below.
    if (FCbPeriode->ItemIndex() >= 0)
        c.Periode = TTdbPeriodeNommee(FCbPeriode->ItemIndex());
    if (FCbComparaison->ItemIndex() >= 0)
        c.Comparaison = TTdbComparaison(FCbComparaison->ItemIndex());
    // The object must be the int given to AddItem in Actualiser; any_cast throws for another type.
    if (FCbMinutes->ItemIndex() >= 0)
        c.Minutes = std::any_cast<int>(FCbMinutes->ItemObject(FCbMinutes->ItemIndex()));
    c.SurModification = FChkModification->isChecked();
    p->Config = c;

    // In tpmModifier this block is skipped: the id stays as it was and the changes only go back
    // through the parameters.
    if (p->Mode == tpmNouveau || p->Mode == tpmDupliquer) {
        try {
            // The id comes from the save and reaches the caller through p->Tableau;
            // CreerTableauBord returns it as AId.
            t.Id = EnregistrerTableau(t, c, p->Mode == tpmDupliquer);
        } catch (const Exception &e) {
            QString court, detail;
            SeparerMessageErreur(MessageException(e), court, detail);
            // Only the short part of the message is shown, and the dialog stays open on the code
            // field so that the user can try again.
            return Refuser(QStringLiteral("Le tableau de bord n'est pas enregistré :\r\n") + court, FEdCode);
        }
    }
    p->Tableau = t;
    SetModifiedByUser(false);
    return true;
}

void TFrKvTdbProprietes::BoutonCancel(TCloseAction &Action) {
    // Cleared before the base handler runs, so that it finds no change by the user to deal with.
    SetModifiedByUser(false);
    TFrBaseFiche::BoutonCancel(Action);
}

// ---- the window

TFoKvTdbProprietes::TFoKvTdbProprietes(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QStringLiteral("Propriétés du tableau de bord"));
    resize(TailleDansEcran(QSize(540, 560)));
    SetFormStyle(fsNormal);
    TLayoutGroup *boutons = GrpRoot()->AddLigne(QStringLiteral("grpBoutons"));
    boutons->SetAlignHorz(ahRight);
    boutons->SetAlignVert(avBottom);
    // The base window's own validation item is moved into the button row, so its existing
    // behaviour is kept.
    GrpRoot()->MoveTo(ItmValider(), boutons);
    ItmValider()->SetVisible(true);
    btValider()->setText(QStringLiteral("Valider"));
    // In a Qt dialog an auto-default button can be pressed by Enter typed in a field.
    btValider()->setAutoDefault(false);
}

TFrBaseFicheClass TFoKvTdbProprietes::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvTdbProprietes>();
}

// ---- routines

bool Executer(TTdbProprietesMode AMode, TTdbTableau &ATableau, TTdbConfig &AConfig) {
    // The results go through locals, so the caller's objects change only when the second callback
    // has run and set valide.
    TTdbTableau tableau;
    TTdbConfig config;
    bool valide = false;
    Formes().execute(
        FormeClasseOf<TFoKvTdbProprietes>(),
        [&](TCustomInfoParams &p) {
            // Parameters of another class are left alone: the cast yields null.
            if (auto *e = dynamic_cast<TTdbProprietesInfoParams *>(&p)) {
                e->Mode = AMode;
                e->Tableau = ATableau;
                e->Config = AConfig;
            }
        },
        [&](TCustomInfoParams &p) {
            if (auto *e = dynamic_cast<TTdbProprietesInfoParams *>(&p)) {
                tableau = e->Tableau;
                config = e->Config;
                valide = true;
            }
        });
    if (valide) {
        ATableau = tableau;
        AConfig = config;
    }
    return valide;
}

bool ProprietesTableauBord(TTdbTableau &ATableau, TTdbConfig &AConfig) {
    return Executer(tpmModifier, ATableau, AConfig);
}

void CreerTableauBord(TGUID &AId, TTdbTableau &ATableau, const TTdbConfig &AConfig, bool ADuplication) {
    // Executer writes the configuration back, while AConfig is const: the copy takes that result
    // and is dropped.
    TTdbConfig copie = AConfig;
    AId = Executer(ADuplication ? tpmDupliquer : tpmNouveau, ATableau, copie) ? ATableau.Id : TGUID::Empty();
}

namespace {
// Built with the program's static objects, so the window is registered with its parameter class
// without any explicit call.
const TInscription gInscriptionTdbProprietes([] {
    InscrireFenetre("{F3CAEBF8-7498-4BE1-B865-D0BC7C555931}", FormeClasseOf<TFoKvTdbProprietes>(),
                    InfoParamsClassOf<TTdbProprietesInfoParams>());
});
} // namespace
