/*
 * Lets the user derive a custom dashboard source from a delivered one and hands the result back to
 * the caller. EditerSourcePersonnalisee copies the variant into the window's parameters; the
 * frame's CreateFrame and Actualiser put it into the controls, and AfficherSource rebuilds
 * whatever depends on the chosen base source. SauverFiche goes the other way, from controls to a
 * working copy, then to the dossier, then back into the parameters. FSources runs parallel to the
 * combo's items and FIds to the rows of each filter list, so they have to be refilled together.
 * FChargement and FCodeParTitre tell the handlers that a change comes from the code.
 */
#include "dashboards/editors/TdbSource.h"

#include "dashboards/render/TdbIndicateur.h"
#include "data/KvPgErreurUtilisateur.h"
#include "framework/DataChgGuard.h"
#include "framework/Formes.h"
#include "framework/TailleFenetre.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"

#include <QtCore/QRegularExpression>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <algorithm>
#include <cmath>

namespace {

// The two strings are parallel: the letter at a position in the first becomes the one at the same
// position in the second, so an addition must go into both at the same place. They are decoded
// from UTF-8 before being indexed, since an accented letter takes two bytes there.
const char *const SrcAccents = "àâäáãéèêëíìîïóòôöõúùûüç";
const char *const SrcPlates = "aaaaaeeeeiiiiooooouuuuc";
// Has to agree with the pattern in CodeSourceValide, which takes one first character and up to 39
// more.
constexpr int SrcLongueurCode = 40;
constexpr int SrcJoursMax = 3650;

// Filling controls by code: the change handlers stay silent and nothing counts as the user's.
class TChargementSource {
public:
    // FAncien takes the flag's value before the body raises it. The destructor puts that value
    // back rather than false, so a nested guard leaves the outer one in force.
    TChargementSource(bool &AFlag, int &ACompteur) : FFlag(AFlag), FAncien(AFlag), FGarde(ACompteur) {
        FFlag = true;
    }
    ~TChargementSource() { FFlag = FAncien; }
    TChargementSource(const TChargementSource &) = delete;
    TChargementSource &operator=(const TChargementSource &) = delete;

private:
    bool &FFlag;
    bool FAncien;
    TDataChgGuard FGarde;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Codes

QString CodeSourceDepuisTitre(const QString &ATitre) {
    static const QString accents = QString::fromUtf8(SrcAccents);
    static const QString plates = QString::fromUtf8(SrcPlates);
    QString code;
    // For example "Marge (%) été" gives "marge-ete": the first blank adds a "-", the signs and the
    // blank after it add nothing because the code already ends with one, and each "é" is found in
    // the table.
    for (const QChar c : ATitre) {
        const char16_t u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9'))
            code += c;
        else if (u >= 'A' && u <= 'Z')
            code += QChar(char16_t(u - 'A' + 'a'));
        else if (const qsizetype i = accents.indexOf(c); i >= 0)
            code += plates.at(i);
        else if (!code.isEmpty() && !code.endsWith(QLatin1Char('-')))
            code += QLatin1Char('-');
    }
    // The cut comes before the trailing "-" is removed, because cutting at 40 may itself leave one
    // at the end. A title without a usable character gives an empty code, which CodeSourceValide
    // refuses.
    code.truncate(SrcLongueurCode);
    while (code.endsWith(QLatin1Char('-')))
        code.chop(1);
    return code;
}

bool CodeSourceValide(const QString &ACode) {
    // The first character must be a letter or a digit, so an empty code or "-ventes" fails while
    // "v" and "ventes-2" pass. Capitals fail too, which is why SauverFiche lowers the text before
    // asking.
    static const QRegularExpression forme(QStringLiteral("^[a-z0-9][a-z0-9-]{0,39}$"));
    return forme.match(ACode).hasMatch();
}

// ---------------------------------------------------------------------------------------------
// Parameters

void TTdbSourceInfoParams::assign(const TCustomInfoParams &info) {
    TCustomInfoParams::assign(info);
    // The cast on a pointer yields null for another kind of parameters instead of throwing; then
    // just the base part is copied and Variante keeps its value.
    if (const auto *p = dynamic_cast<const TTdbSourceInfoParams *>(&info))
        Variante = p->Variante;
}

// ---------------------------------------------------------------------------------------------
// Design

TFrKvTdbSource::TFrKvTdbSource(QWidget *aOwner)
    : TFrBaseFiche(aOwner, InfoParamsClassOf<TTdbSourceInfoParams>()) {
    TLayoutGroup *root = GrpRoot();
    root->SetShowCaption(false);
    // Adds a control to a group under the item name "itm" plus its own name. The hint goes on both
    // the control and its layout item, and a null hint sets neither.
    auto ajouter = [](TLayoutGroup *AGroupe, QWidget *AControle, const char *ANom, const QString &ACaption,
                      const char *AHint) {
        AControle->setObjectName(QLatin1String(ANom));
        TLayoutItem *item =
            AGroupe->AddItem(QStringLiteral("itm") + QLatin1String(ANom), AControle, ACaption);
        if (AHint) {
            AControle->setToolTip(QString::fromUtf8(AHint));
            item->SetHint(QString::fromUtf8(AHint));
        }
        return item;
    };
    auto etiquette = [&](TLayoutGroup *AGroupe, QLabel *&ALabel, const char *ANom) {
        ALabel = new QLabel;
        ALabel->setWordWrap(true);
        ajouter(AGroupe, ALabel, ANom, QString(), nullptr)->SetShowCaption(false);
    };

    etiquette(root, FLblAide, "LblAide");
    FCbSource = new TKvComboBox;
    FCbSource->setMaxVisibleItems(20);
    ajouter(root, FCbSource, "CbSource", QStringLiteral("Source adaptée"),
            "Source livrée à adapter ; elle ne change plus une fois la source personnalisée enregistrée");
    etiquette(root, FLblSource, "LblSource");
    FEdTitre = new TKvTextEdit;
    FEdTitre->setMaxLength(128);
    ajouter(root, FEdTitre, "EdTitre", QStringLiteral("Titre"),
            "Titre proposé dans l'assistant et affiché par défaut sur les éléments");
    FEdCode = new TKvTextEdit;
    FEdCode->setMaxLength(SrcLongueurCode);
    ajouter(
        root, FEdCode, "EdCode", QStringLiteral("Code"),
        "Code court unique : lettres minuscules sans accent, chiffres et tiret (40 caractères au plus) ; les "
        "tableaux y font référence");
    FCbDomaine = new TKvComboBox;
    FCbDomaine->setEditable(true);
    FCbDomaine->setMaxVisibleItems(10);
    FCbDomaine->lineEdit()->setMaxLength(32);
    // A typed domain stays free text: it is read from the edit line when saving and is not added
    // to the list.
    FCbDomaine->setInsertPolicy(QComboBox::NoInsert);
    for (const QString &d : TdbDomaines())
        FCbDomaine->AddItem(d);
    ajouter(root, FCbDomaine, "CbDomaine", QStringLiteral("Domaine"),
            "Domaine de l'arbre de l'assistant (vide : celui de la source livrée)");
    FMmDescription = new TKvMemo;
    FMmDescription->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FMmDescription->setMaximumHeight(80);
    ajouter(root, FMmDescription, "MmDescription", QStringLiteral("Description"),
            "Description affichée dans l'assistant (vide : celle de la source livrée)");

    FGrpReglages = root->AddGroup(QStringLiteral("grpReglages"), QStringLiteral("Réglages figés"));
    FGrpReglages->SetDirection(ldHorizontal);
    FCbCa = new TKvComboBox;
    // The position of each item is used as a TTdbCa value, by Actualiser to select and by
    // SauverFiche to read, so the order of these texts must follow the enumeration.
    for (const char *t : {"Au choix de chaque élément", "CA comptable", "CA livré"})
        FCbCa->AddItem(QString::fromUtf8(t));
    ajouter(FGrpReglages, FCbCa, "CbCa", QStringLiteral("Chiffre d'affaires"),
            "CA figé pour tous les éléments qui utilisent cette source");
    FEdJours = new TKvSpinEdit;
    FEdJours->setDecimals(0);
    FEdJours->setRange(0, SrcJoursMax);
    // No caption here: AfficherSource writes it, as it quotes the default number of days of the
    // chosen source.
    ajouter(FGrpReglages, FEdJours, "EdJours", QString(),
            "Nombre de jours de la règle de la source (couverture du stock, stock dormant)");

    FGrpFiltres =
        root->AddGroup(QStringLiteral("grpFiltres"),
                       QStringLiteral("Filtres figés (aucune case cochée dans une liste : pas de filtre)"));
    FGrpFiltres->SetDirection(ldHorizontal);
    FGrpFiltres->SetAlignVert(avClient);
    // Position i means the same filter in these names and hints, in FLstFiltres and FIds, and in
    // TdbFiltreCles and TdbFiltreLibelles. A new filter needs an entry at the same position in
    // each, and a higher NbFiltres.
    const char *noms[NbFiltres] = {"LstCategories", "LstCategoriesTiers", "LstCommerciaux", "LstFamilles"};
    const char *hints[NbFiltres] = {
        "Aucune case cochée : toutes les catégories", "Aucune case cochée : toutes les catégories de tiers",
        "Aucune case cochée : tous les commerciaux", "Aucune case cochée : toutes les familles"};
    for (int i = 0; i < NbFiltres; ++i) {
        auto *l = new QListWidget;
        // Rows must stay in the order they were added, because SauverFiche finds the id of a row
        // by its number in FIds. Sorting would attach ticks to the wrong ids.
        l->setSortingEnabled(false);
        l->setMinimumHeight(120);
        FLstFiltres.at(size_t(i)) = l;
        TLayoutItem *item = ajouter(FGrpFiltres, l, noms[i], QString(), hints[i]);
        item->SetAlignVert(avClient);
        // caption above the list, as the group's columns are narrow
        if (auto *box = qobject_cast<QBoxLayout *>(item->Widget()->layout()))
            box->setDirection(QBoxLayout::TopToBottom);
    }

    FCbSource->OnEditValueChanged = [this](QObject *) {
        TraiterAction([this] { CbSourcePropertiesEditValueChanged(); });
    };
    FEdTitre->OnEditValueChanged = [this](QObject *) {
        TraiterAction([this] { EdTitrePropertiesChange(); });
    };
    FEdCode->OnEditValueChanged = [this](QObject *) { TraiterAction([this] { EdCodePropertiesChange(); }); };
    // itemChanged is also emitted when AfficherSource sets the flags and ticks of a row, hence the
    // test of FChargement: without it, opening the editor would already count as a change.
    for (QListWidget *l : FLstFiltres)
        connect(l, &QListWidget::itemChanged, this, [this] {
            if (!FChargement)
                SetModifiedByUser(true);
        });
}

TLayoutItem *TFrKvTdbSource::ItemDe(const QWidget *AControle) const {
    return LayoutBase()->ItemOf(AControle);
}

// ---------------------------------------------------------------------------------------------
// Opening and loading

void TFrKvTdbSource::CreateFrame() {
    TFrBaseFiche::CreateFrame();
    const TTdbVariante &v = Params()->Variante;
    if (v.Id.IsEmpty()) {
        SetTitleForm(QStringLiteral("Nouvelle source personnalisée"));
        FLblAide->setText(QStringLiteral("Une source personnalisée adapte une source livrée : elle fige le "
                                         "CA, un nombre de jours ou des filtres "
                                         "(catégories, familles, commerciaux) et prend place dans "
                                         "l'assistant des tableaux de bord. Les droits "
                                         "de chaque utilisateur s'appliquent toujours."));
    } else {
        SetTitleForm(QStringLiteral("Source personnalisée « ") + v.Titre + QStringLiteral(" »"));
        FLblAide->setText(
            QStringLiteral("La source adaptée et le code ne changent pas : les tableaux de bord y font "
                           "référence. Les éléments "
                           "qui utilisent cette source sont recalculés à leur prochaine ouverture."));
    }
    // The lists were created without captions; they get them here, before Actualiser decides which
    // ones are visible.
    for (int i = 0; i < NbFiltres; ++i)
        ItemDe(FLstFiltres.at(size_t(i)))->SetCaption(TdbFiltreLibelles().at(i));
    Actualiser();
}

// The id received is ignored: the values shown come from the variant in the parameters. The
// controls are filled first, then AfficherSource reads the combo's index to build the rest.
void TFrKvTdbSource::Actualiser(const TGUID &) {
    const TTdbVariante &v = Params()->Variante;
    {
        const TChargementSource chargement(FChargement, CompteurDataChg());
        FSources.clear();
        FCbSource->BeginUpdate();
        FCbSource->ClearItems();
        int choisi = -1;
        for (const TTdbSource &s : ChargerSources(true)) {
            // Custom sources are left out, so a custom source is based on a delivered one and not
            // on another custom one.
            if (s.Perso)
                continue;
            // The size before the append is the index this source is about to get, in FSources and
            // in the combo alike: with two sources already listed, a match gives 2. Without a
            // match choisi stays -1 and the user is asked to choose.
            if (s.Code.compare(v.Source, Qt::CaseInsensitive) == 0)
                choisi = int(FSources.size());
            FSources << s;
            FCbSource->AddItem(s.Domaine + QStringLiteral(" — ") + s.Titre);
        }
        FCbSource->SetItemIndex(choisi);
        FCbSource->EndUpdate();
        const bool nouveau = v.Id.IsEmpty();
        FCbSource->setEnabled(nouveau);
        FEdCode->setEnabled(nouveau);
        FEdTitre->setText(v.Titre);
        FEdCode->setText(v.Code);
        FCbDomaine->setEditText(v.Domaine);
        FMmDescription->setPlainText(v.Description);
        // A code that is already there counts as typed, so that editing the title does not replace
        // it.
        FCodeSaisi = !v.Code.isEmpty();
        FCbCa->SetItemIndex(int(v.Ca));
        FEdJours->setValue(v.Jours);
    }
    AfficherSource(v);
    // Comes last, once both filling steps are over, so that the editor starts without a pending
    // change.
    SetModifiedByUser(false);
}

// Adapts the editor to the source selected in the combo. AValeurs supplies just the filter ticks;
// the turnover kind, days and texts are left alone. The visibility set here is more than display:
// SauverFiche reads it to decide which settings belong to the source.
void TFrKvTdbSource::AfficherSource(const TTdbVariante &AValeurs) {
    const TChargementSource chargement(FChargement, CompteurDataChg());
    LayoutBase()->BeginUpdate();
    const int index = FCbSource->ItemIndex();
    const bool choisie = index >= 0 && index < FSources.size();
    const TTdbSource source = choisie ? FSources.at(index) : TTdbSource();
    FLblSource->setText(choisie ? source.Description
                                : QStringLiteral("Choisissez la source livrée à adapter."));

    ItemDe(FCbCa)->SetVisible(source.AvecCa);
    ItemDe(FEdJours)->SetVisible(source.Jours > 0);
    // A source with a day count of 90 shows "Nombre de jours (0 : 90 par défaut)": 0 in the
    // control means that the source's own number applies.
    if (source.Jours > 0)
        ItemDe(FEdJours)->SetCaption(QStringLiteral("Nombre de jours (0 : %1 par défaut)").arg(source.Jours));
    FGrpReglages->SetVisible(source.AvecCa || source.Jours > 0);

    QList<TTdbChoixFiltre> choix;
    if (choisie && !source.Filtres.isEmpty()) {
        // A failed read does not close the editor. The choices are then empty, but the values
        // already saved are still listed and ticked further down, so a later save keeps them.
        try {
            choix = LireChoixFiltres(source.Code);
        } catch (const std::exception &e) {
            ErrorSink::Journaliser(e, QStringLiteral("TFrKvTdbSource.AfficherSource"));
            Prompts::ShowWarning(QStringLiteral("Les valeurs des filtres ne peuvent pas être lues :\n") +
                                 MessageUtilisateur(e));
            choix.clear();
        }
    }
    bool unFiltre = false;
    for (int i = 0; i < NbFiltres; ++i) {
        const QString cle = TdbFiltreCles().at(i);
        const bool montre = choisie && source.Filtres.contains(cle, Qt::CaseInsensitive);
        ItemDe(FLstFiltres.at(size_t(i)))->SetVisible(montre);
        unFiltre = unFiltre || montre;
        QListWidget *l = FLstFiltres.at(size_t(i));
        QList<TGUID> &ids = FIds.at(size_t(i));
        // Lists that are about to be hidden are emptied too, so that no row or id of the previous
        // source remains.
        l->clear();
        ids.clear();
        if (!montre)
            continue;
        const QList<TGUID> valeurs = AValeurs.Valeurs(cle);
        // Adds the row and its id in one step, which keeps row r and ids[r] together. The list
        // given to the constructor owns the item and deletes it on clear.
        auto ajouter = [&](const QString &ALibelle, const TGUID &AId, bool ACoche) {
            auto *item = new QListWidgetItem(ALibelle, l);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(ACoche ? Qt::Checked : Qt::Unchecked);
            ids << AId;
        };
        for (const TTdbChoixFiltre &c : choix)
            if (c.Filtre.compare(cle, Qt::CaseInsensitive) == 0)
                ajouter(c.Libelle, c.Id, valeurs.contains(c.Id));
        // Saved values that are no longer offered get a ticked row of their own; otherwise saving
        // would drop them silently. With A and B saved and A and C offered, the list shows A
        // ticked, C unticked, then B ticked as "(valeur non proposée)". The test on ids also keeps
        // a value saved twice from appearing twice.
        for (const TGUID &g : valeurs)
            if (!ids.contains(g))
                ajouter(QStringLiteral("(valeur non proposée)"), g, true);
    }
    FGrpFiltres->SetVisible(unFiltre);
    LayoutBase()->EndUpdate();
}

// ---------------------------------------------------------------------------------------------
// Handlers

void TFrKvTdbSource::CbSourcePropertiesEditValueChanged() {
    // Actualiser sets the combo's index as well; going on in that case would rebuild the lists
    // from an empty variant and mark the editor as modified.
    if (FChargement)
        return;
    // Another base source: its filters start empty; the turnover kind and days stay as shown.
    AfficherSource(TTdbVariante());
    SetModifiedByUser(true);
}

void TFrKvTdbSource::EdTitrePropertiesChange() {
    if (FChargement)
        return;
    SetModifiedByUser(true);
    // The code follows the title just for a new source whose code has not been typed; a saved code
    // is referred to by dashboards and must not move.
    if (!Params()->Variante.Id.IsEmpty() || FCodeSaisi)
        return;
    const bool ancien = FCodeParTitre;
    // Tells EdCodePropertiesChange that this text is not typed. Without it, the first letter of
    // the title would set FCodeSaisi and the code would stop following.
    FCodeParTitre = true;
    FEdCode->setText(CodeSourceDepuisTitre(FEdTitre->text()));
    FCodeParTitre = ancien;
}

void TFrKvTdbSource::EdCodePropertiesChange() {
    if (FChargement || FCodeParTitre)
        return;
    const QString bas = FEdCode->text().toLower();
    if (bas != FEdCode->text()) {
        // Setting the text moves the cursor to the end, so its position is kept and put back;
        // otherwise a capital typed in the middle of the code would send the next letters to the
        // end. The flag stops the handler from running again on its own change.
        const int curseur = FEdCode->cursorPosition();
        const bool ancien = FCodeParTitre;
        FCodeParTitre = true;
        FEdCode->setText(bas);
        FEdCode->setCursorPosition(curseur);
        FCodeParTitre = ancien;
    }
    // Stays set even if the user empties the field: the title does not propose a code again until
    // Actualiser reloads the editor.
    FCodeSaisi = true;
    SetModifiedByUser(true);
}

// ---------------------------------------------------------------------------------------------
// Saving and cancelling

bool TFrKvTdbSource::Refuser(const QString &AMessage, QWidget *AControle) {
    // Returns false in every case, so that SauverFiche can report and leave in a single statement.
    // The focus is moved only to a control that can take it: the code and the base source are
    // disabled once the source is saved.
    FInfo->flgError = true;
    Prompts::ShowWarning(AMessage);
    if (AControle && AControle->isEnabled() && AControle->isVisibleTo(this))
        AControle->setFocus();
    return false;
}

bool TFrKvTdbSource::SauverFiche() {
    // Works on a copy, so a refusal at any later step leaves the variant in the parameters as it
    // was.
    TTdbVariante v = Params()->Variante;
    const int index = FCbSource->ItemIndex();
    if (index < 0 || index >= FSources.size())
        return Refuser(QStringLiteral("Choisissez la source livrée à adapter."), FCbSource);
    v.Source = FSources.at(index).Code;
    v.Titre = FEdTitre->text().trimmed();
    if (v.Titre.isEmpty())
        return Refuser(QStringLiteral("Le titre de la source personnalisée est obligatoire."), FEdTitre);
    v.Code = FEdCode->text().trimmed().toLower();
    if (!CodeSourceValide(v.Code))
        return Refuser(QStringLiteral("Code invalide : lettres minuscules sans accent, chiffres et tiret, 40 "
                                      "caractères au plus, en commençant par une lettre ou un chiffre."),
                       FEdCode);
    v.Domaine = FCbDomaine->currentText().trimmed();
    v.Description = FMmDescription->toPlainText().trimmed();
    // A hidden control keeps the value set for an earlier base source, so visibility decides what
    // is saved. If "CA livré" was chosen and the user then moves to a source without a turnover
    // kind, tcaDefaut is stored.
    const bool caMontre = ItemDe(FCbCa)->Visible() && FGrpReglages->Visible();
    const int ca = FCbCa->ItemIndex();
    v.Ca = caMontre && (ca == tcaComptable || ca == tcaLivre) ? TTdbCa(ca) : tcaDefaut;
    v.Jours = 0;
    // The control holds a floating-point value: it is rounded, then kept between 0 and
    // SrcJoursMax. A source without a day rule stores 0.
    if (ItemDe(FEdJours)->Visible() && FGrpReglages->Visible())
        v.Jours = std::clamp(int(std::lround(FEdJours->value())), 0, SrcJoursMax);
    // The filters are rebuilt from the visible lists, so those of a former base source do not
    // survive.
    v.Filtres.clear();
    for (int i = 0; i < NbFiltres; ++i) {
        if (!ItemDe(FLstFiltres.at(size_t(i)))->Visible())
            continue;
        TTdbFiltreVariante f;
        f.Cle = TdbFiltreCles().at(i);
        QListWidget *l = FLstFiltres.at(size_t(i));
        for (int r = 0; r < l->count(); ++r)
            if (l->item(r)->checkState() == Qt::Checked)
                f.Valeurs << FIds.at(size_t(i)).value(r);
        // A list without a tick leaves no entry, which stands for no filter rather than a filter
        // that lets nothing through.
        if (!f.Valeurs.isEmpty())
            v.Filtres << f;
    }
    if (v.Ca == tcaDefaut && v.Jours == 0 && v.Filtres.isEmpty())
        return Refuser(
            QStringLiteral("Fixez au moins un réglage ou cochez au moins un filtre : sans eux, la source "
                           "personnalisée serait la source livrée."),
            FCbSource);
    try {
        // The id returned goes into the copy, so that once it is stored in the parameters the
        // source is no longer taken for a new one.
        v.Id = EnregistrerVariante(v);
    } catch (const std::exception &e) {
        ErrorSink::Journaliser(e, QStringLiteral("TFrKvTdbSource.SauverFiche"));
        // The user sees the short part of the message; the exception itself has gone to the log
        // above.
        QString court, detail;
        SeparerMessageErreur(MessageUtilisateur(e), court, detail);
        return Refuser(QStringLiteral("La source personnalisée n'est pas enregistrée :\n") + court, FEdCode);
    }
    // Reached only after a successful write: this is the value EditerSourcePersonnalisee copies
    // back to its caller.
    Params()->Variante = v;
    SetModifiedByUser(false);
    return true;
}

void TFrKvTdbSource::BoutonCancel(TCloseAction &Action) {
    // The modified mark is cleared before the base handler runs, while Action is set after it, so
    // caFree holds whatever the base put there.
    SetModifiedByUser(false);
    TFrBaseFiche::BoutonCancel(Action);
    Action = caFree;
}

// ---------------------------------------------------------------------------------------------
// Window and entry point

TFoKvTdbSource::TFoKvTdbSource(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QStringLiteral("Source personnalisée"));
    resize(TailleDansEcran(QSize(780, 660)));
    SetFormStyle(fsNormal);
    TLayoutGroup *boutons = GrpRoot()->AddLigne(QStringLiteral("grpBoutons"));
    boutons->SetAlignHorz(ahRight);
    boutons->SetAlignVert(avBottom);
    GrpRoot()->MoveTo(ItmValider(), boutons);
    ItmValider()->SetVisible(true);
    btValider()->setText(QStringLiteral("Enregistrer"));
    // Qt lets Enter press an auto-default button in a dialog; with this off, Enter in a field does
    // not trigger the save that way.
    btValider()->setAutoDefault(false);
}

TFrBaseFicheClass TFoKvTdbSource::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvTdbSource>();
}

bool EditerSourcePersonnalisee(TTdbVariante &AVariante) {
    // The callbacks exchange values through the parameters, and the result waits in copie until
    // execute returns. AVariante is thus assigned in one place, and only if the second callback
    // has found parameters of the expected type.
    TTdbVariante copie;
    bool valide = false;
    Formes().execute(
        FormeClasseOf<TFoKvTdbSource>(),
        [&](TCustomInfoParams &p) {
            if (auto *s = dynamic_cast<TTdbSourceInfoParams *>(&p))
                s->Variante = AVariante;
        },
        [&](TCustomInfoParams &p) {
            if (auto *s = dynamic_cast<TTdbSourceInfoParams *>(&p)) {
                copie = s->Variante;
                valide = true;
            }
        },
        false);
    if (valide)
        AVariante = copie;
    return valide;
}

namespace {
// Constructed during static initialisation, it pairs the window's identifier with its form class
// and its parameter class.
const TInscription gInscriptionTdbSource([] {
    InscrireFenetre("{4B99DBFA-2C55-4508-BF87-C842A3B7658A}", FormeClasseOf<TFoKvTdbSource>(),
                    InfoParamsClassOf<TTdbSourceInfoParams>());
});
} // namespace
